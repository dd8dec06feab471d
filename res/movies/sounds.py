"""The installer's movie sounds, synthesised from the parameters below (numpy; lame for the MP3
music).  Each maker returns 16-bit samples; the coders turn them into what the movies store.

  ambience   start page: a pad in D minor with a breath of wind, 4 s, exactly periodic so that it
             loops without a seam (5512 Hz ADPCM, about 11 KB)
  hover      REPLAY button, mouse over: a soft two-partial shimmer (11025 Hz ADPCM, under 1 KB)
  press      REPLAY button, pressed: a short wooden knock (11025 Hz ADPCM, under 1 KB)
  chime      install page, the airship moors: a bell (11025 Hz raw 8-bit, about 9 KB)
  music      install page: a plucked arpeggio over a bass line, 6 s for the movie's 72 frames
             (22050 Hz mono MP3 at 24 kbit/s, about 18 KB), stored as the movie's stream sound
"""

import os
import subprocess
import tempfile

import numpy as np

AMBIENCE_RATE, AMBIENCE_SECONDS = 5512, 4
BUTTON_RATE = 11025
CHIME_RATE, CHIME_SECONDS = 11025, 0.8
MUSIC_RATE, MUSIC_BITRATE = 22050, 24
# lame's encoder delay (576) and the decoder's (529): the first decoded samples before the music.
MP3_DELAY = 1105


def to_pcm16(x, peak):
    """Scales a float signal so that its largest magnitude is `peak` (of full scale)."""
    x = np.asarray(x, dtype=np.float64)
    x = x * (peak / max(1e-9, np.max(np.abs(x))))
    return np.clip(np.round(x * 32767), -32768, 32767).astype(np.int16)


def decay(t, seconds):
    return np.exp(-t / seconds)


def ambience():
    n = AMBIENCE_RATE * AMBIENCE_SECONDS
    t = np.arange(n) / AMBIENCE_RATE
    # Every frequency is a whole number of cycles over the loop, so the last sample meets the first.
    def cyc(f):
        return round(f * AMBIENCE_SECONDS) / AMBIENCE_SECONDS
    x = np.zeros(n)
    for f, a, lfo in [(73.42, 1.0, 1), (110.0, 0.7, 2), (146.83, 0.5, 1), (174.61, 0.35, 3), (220.0, 0.25, 2),
                      (293.66, 0.12, 1)]:
        f = cyc(f)
        breathe = 0.75 + 0.25 * np.sin(2 * np.pi * lfo * t / AMBIENCE_SECONDS + f)
        x += a * breathe * (np.sin(2 * np.pi * f * t) + 0.3 * np.sin(2 * np.pi * cyc(f * 1.003) * t))
    # Wind: noise shaped in the frequency domain (a band around 400-1200 Hz), periodic by construction.
    rnd = np.random.RandomState(11)
    spec = np.zeros(n // 2 + 1, dtype=complex)
    freqs = np.fft.rfftfreq(n, 1.0 / AMBIENCE_RATE)
    band = np.exp(-((freqs - 700.0) / 350.0) ** 2)
    spec[:] = band * np.exp(2j * np.pi * rnd.rand(len(freqs)))
    wind = np.fft.irfft(spec, n)
    wind *= 0.6 / np.max(np.abs(wind))
    gust = 0.5 + 0.5 * np.sin(2 * np.pi * t / AMBIENCE_SECONDS) ** 2
    x = x / np.max(np.abs(x)) + wind * gust * 0.35
    return to_pcm16(x, 0.35)


def hover():
    n = int(BUTTON_RATE * 0.12)
    t = np.arange(n) / BUTTON_RATE
    envelope = np.minimum(1.0, t / 0.006) * np.clip((n / BUTTON_RATE - t) / 0.02, 0.0, 1.0)
    x = envelope * decay(t, 0.035) * (np.sin(2 * np.pi * 1318.5 * t) + 0.5 * np.sin(2 * np.pi * 1975.5 * t))
    return to_pcm16(x, 0.3)


def press():
    n = int(BUTTON_RATE * 0.14)
    t = np.arange(n) / BUTTON_RATE
    rnd = np.random.RandomState(5)
    pitch = 330.0 * (1 + 0.6 * decay(t, 0.01))  # a knock drops in pitch as it starts
    phase = 2 * np.pi * np.cumsum(pitch) / BUTTON_RATE
    body = decay(t, 0.03) * (np.sin(phase) + 0.4 * np.sin(1.5 * phase))
    click = decay(t, 0.003) * rnd.uniform(-1, 1, n)
    return to_pcm16(body + 0.5 * click, 0.45)


def chime():
    n = int(CHIME_RATE * CHIME_SECONDS)
    t = np.arange(n) / CHIME_RATE
    attack = np.minimum(1.0, t / 0.002)
    x = np.zeros(n)
    for ratio, a, d in [(1.0, 1.0, 0.45), (2.0, 0.5, 0.3), (3.0, 0.25, 0.18), (4.2, 0.2, 0.1)]:
        x += a * decay(t, d) * np.sin(2 * np.pi * 784.0 * ratio * t)
    release = np.clip((CHIME_SECONDS - t) / 0.3, 0.0, 1.0)  # no click where the sound ends
    return to_pcm16(attack * release * x, 0.5)


def music(seconds=6.0):
    """A plucked arpeggio (Dm, Bb, F, C at 80 beats a minute) over a soft bass, fading at its end."""
    rate = MUSIC_RATE
    n = int(round(rate * seconds))
    x = np.zeros(n)
    beat = 0.75
    chords = [(62, 65, 69, 74), (58, 62, 65, 70), (57, 60, 65, 69), (55, 60, 64, 67)]
    bass = [38, 34, 41, 36]

    def note(midi, start, length, amp, harmonics, tau):
        f = 440.0 * 2 ** ((midi - 69) / 12.0)
        i0 = int(start * rate)
        m = min(int(length * rate), n - i0)
        if m <= 0:
            return
        t = np.arange(m) / rate
        # A 4 ms attack and a 30 ms release: a note cut off where it still sounds would click.
        env = np.minimum(1.0, t / 0.004) * np.clip((m / rate - t) / 0.03, 0.0, 1.0) * decay(t, tau)
        v = sum(h_a * np.sin(2 * np.pi * f * h * t) for h, h_a in harmonics)
        x[i0:i0 + m] += amp * env * v

    pluck = [(1, 1.0), (2, 0.45), (3, 0.2), (4, 0.1)]
    for c, (notes, root) in enumerate(zip(chords, bass)):
        start = c * 2 * beat
        note(root, start, 2 * beat, 0.6, [(1, 1.0), (2, 0.3)], 0.9)
        for k in range(4):
            note(notes[k], start + k * beat / 2, beat, 0.35, pluck, 0.35)
    t = np.arange(n) / rate
    fade = np.clip((seconds - t) / 0.5, 0.0, 1.0)
    return to_pcm16(x * fade, 0.5)


# ---- Coders ---------------------------------------------------------------------------------------

STEPS = [7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50, 55, 60, 66, 73, 80, 88,
         97, 107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371, 408, 449, 494, 544, 598, 658,
         724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552, 1707, 1878, 2066, 2272, 2499, 2749, 3024, 3327, 3660,
         4026, 4428, 4871, 5358, 5894, 6484, 7132, 7845, 8630, 9493, 10442, 11487, 12635, 13899, 15289, 16818,
         18500, 20350, 22385, 24623, 27086, 29794, 32767]
ADJUST4 = [-1, -1, -1, -1, 2, 4, 6, 8]


class _Bits:
    def __init__(self):
        self.out, self.acc, self.n = bytearray(), 0, 0

    def put(self, bits, value):
        self.acc = self.acc << bits | (value & ((1 << bits) - 1))
        self.n += bits
        while self.n >= 8:
            self.n -= 8
            self.out.append(self.acc >> self.n & 0xFF)

    def bytes(self):
        return bytes(self.out) + (bytes([self.acc << (8 - self.n) & 0xFF]) if self.n else b"")


def _decode4(sample, index, code):
    step = STEPS[index]
    diff = 0
    for bit in (4, 2, 1):
        if code & bit:
            diff += step
        step >>= 1
    diff += step
    sample = sample - diff if code & 8 else sample + diff
    return max(-32768, min(32767, sample)), max(0, min(88, index + ADJUST4[code & 7]))


def adpcm_mono(samples):
    """The movie format's 4-bit ADPCM of mono samples: each code is the one whose decoding lands
    nearest, so the encoder follows the decoder's state exactly.  A block header (the sample itself
    and the step index) starts every 4096 samples.  The header's index has 6 bits: the coder's
    index, at most 63.  The first block starts with the index that the sound's end leaves, so a
    looping sound comes round without a transient (a small index would lag behind the wave for
    its first samples: a click at every loop)."""
    first = _adpcm_pass(samples, 0)[1]
    return _adpcm_pass(samples, first)[0]


def _adpcm_pass(samples, first_index):
    bits = _Bits()
    bits.put(2, 4 - 2)
    sample, index = 0, first_index
    for i, target in enumerate(int(s) for s in samples):
        if i % 4096 == 0:
            sample, index = target, min(index, 63)
            bits.put(16, sample)
            bits.put(6, index)
            continue
        best = None
        for code in range(16):
            s, ix = _decode4(sample, index, code)
            e = abs(s - target)
            if best is None or e < best[0]:
                best = (e, s, ix, code)
        _, sample, index, code = best
        bits.put(4, code)
    return bits.bytes(), index


def raw8(samples):
    """Unsigned 8-bit samples (silence 128)."""
    return bytes(((np.asarray(samples, dtype=np.int32) >> 8) + 128).astype(np.uint8))


def mp3_frames(samples, rate, kbps):
    """lame's constant-rate mono MP3 of the samples, split into frames (no Info frame)."""
    with tempfile.TemporaryDirectory() as tmp:
        wav, mp3 = os.path.join(tmp, "in.wav"), os.path.join(tmp, "out.mp3")
        write_wav(wav, samples, rate)
        # lame would lower the rate for a low bit rate: the stream's rate is asked for.
        subprocess.run(["lame", "--quiet", "-m", "m", "--cbr", "-b", str(kbps), "--resample", "%g" % (rate / 1000.0),
                        "-t", wav, mp3], check=True)
        data = open(mp3, "rb").read()
    frames, pos = [], 0
    while pos + 4 <= len(data):
        length, count = _mp3_frame(data[pos:pos + 4])
        frames.append((data[pos:pos + length], count))
        pos += length
    if pos != len(data):
        raise ValueError("lame wrote a stream that does not split into whole frames")
    return frames


def _mp3_frame(h):
    """Length in bytes and samples of the MPEG layer III frame whose header is `h`."""
    if h[0] != 0xFF or h[1] & 0xE0 != 0xE0 or (h[1] >> 1) & 3 != 1:
        raise ValueError("not a layer III frame header")
    mpeg1 = (h[1] >> 3) & 3 == 3
    kbps = ([0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320] if mpeg1 else
            [0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160])[h[2] >> 4]
    rate = {3: [44100, 48000, 32000], 2: [22050, 24000, 16000], 0: [11025, 12000, 8000]}[(h[1] >> 3) & 3][h[2] >> 2 & 3]
    padding = h[2] >> 1 & 1
    if mpeg1:
        return 144000 * kbps // rate + padding, 1152
    return 72000 * kbps // rate + padding, 576


def mp3_stream_blocks(samples, rate, kbps, fps, frame_count):
    """The MP3 as one stream block a movie frame: (sample count, seek, data) each.  Block f holds
    the MP3 frames that bring the decoded total past the end of movie frame f, and says how many
    samples frame f plays; the first block also carries the decoder's delay as its seek."""
    total = frame_count * rate // fps + MP3_DELAY
    padded = np.zeros(max(len(samples), total), dtype=np.int16)
    padded[:len(samples)] = samples[:len(padded)]
    frames = mp3_frames(padded, rate, kbps)
    blocks, have, i = [], 0, 0
    for f in range(frame_count):
        before, after = f * rate // fps, (f + 1) * rate // fps
        data = b""
        while have < after + MP3_DELAY and i < len(frames):
            data += frames[i][0]
            have += frames[i][1]
            i += 1
        count = after - before + (MP3_DELAY if f == 0 else 0)
        blocks.append((count, MP3_DELAY if f == 0 else 0, data))
    return blocks


def write_wav(path, samples, rate):
    import wave
    with wave.open(path, "wb") as f:
        f.setnchannels(1)
        f.setsampwidth(2)
        f.setframerate(rate)
        f.writeframes(np.asarray(samples, dtype="<i2").tobytes())


if __name__ == "__main__":
    # sounds.py OUTDIR: the sounds as WAV files, to listen to and to look at.
    import sys
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(out, exist_ok=True)
    for name, maker, rate in [("ambience", ambience, AMBIENCE_RATE), ("hover", hover, BUTTON_RATE),
                              ("press", press, BUTTON_RATE), ("chime", chime, CHIME_RATE),
                              ("music", music, MUSIC_RATE)]:
        write_wav(os.path.join(out, name + ".wav"), maker(), rate)
