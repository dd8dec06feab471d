#include "MovieCtrl/sound/SMp3Decoder.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "MovieCtrl/geom/STrace.h"
#include "mp3/Mp3Dec.h"
#include "mp3/MpegHeader.h"

namespace movie {
namespace {
// A stream's bytes held at once, at most: a few of the largest blocks the feeder keeps. Only
// blocks that carry far more data than their sample counts use come near it (the oldest go).
constexpr uint32_t kMaxQueuedBytes = 2u << 20;
// Bytes fed in one call without a frame coming out: past this the call gives silence and the
// search for a frame goes on in the next call. Searching damaged or foreign data goes bit by bit,
// and a whole sound of it in one mixing pass would hold the mixer's lock for longer than a buffer
// plays (16 KiB take about 2 ms).
constexpr uint32_t kSearchBytesPerCall = 16u << 10;
}  // namespace

SMp3Decoder::SMp3Decoder() {
  Mp3DecHandle* h = nullptr;
  Mp3Ssc s = Mp3DecOpen(&h, 0, 0, 0, 0);
  if (Mp3SscSeverity(s) <= 1) {
    m_handle = h;
  } else if (h) {
    Mp3DecClose(h);
  }
}

SMp3Decoder::~SMp3Decoder() {
  if (m_handle) Mp3DecClose(m_handle);
}

void SMp3Decoder::SetupBlock(const SSound& sound, bool reset) {
  m_sound = sound;
  // The decoder writes 16-bit samples whatever the format byte says.
  m_sound.format |= kSound16Bit;
  if (!m_sound.data) m_sound.length = 0;
  m_offset = 0;
  if (reset) {
    // A new start: forget decoded samples and the decoder's input. A stream's next block keeps
    // both, since its frames continue the ones before.
    m_fill = m_read = 0;
    m_ended = m_streamEnded = false;
    m_queuedRead = m_queuedBytes = 0;
    if (m_handle) Mp3DecReset(m_handle);
  }
  m_aligned = reset && !sound.streamBlock;
  if (sound.streamBlock) {
    QueueStreamBytes(m_sound.data, m_sound.length);
    m_sound.data = nullptr;
    m_sound.length = 0;
  }
}

void SMp3Decoder::Setup(const SSound& sound, bool reset) {
  SetupBlock(sound, reset);
  if (sound.mp3Skip) Decompress(nullptr, sound.mp3Skip);
}

bool SMp3Decoder::ReadAhead(const SSound& block) {
  if (!block.streamBlock || !m_sound.streamBlock) return false;
  QueueStreamBytes(block.data, block.data ? block.length : 0);
  return true;
}

void SMp3Decoder::EndOfStream() { m_streamEnded = true; }

void SMp3Decoder::ReserveStream(uint32_t bytes) {
  bytes = std::min(bytes, kMaxQueuedBytes);
  if (bytes <= m_queueSize) return;
  std::unique_ptr<uint8_t[]> ring(new (std::nothrow) uint8_t[bytes]);
  if (!ring) {
    Trace("mp3 stream: out of memory for %u bytes of blocks", unsigned(bytes));
    return;
  }
  for (uint32_t i = 0; i < m_queuedBytes; i++) ring[i] = m_queue[(m_queuedRead + i) % m_queueSize];
  m_queue = std::move(ring);
  m_queueSize = bytes;
  m_queuedRead = 0;
}

void SMp3Decoder::QueueStreamBytes(const uint8_t* data, uint32_t length) {
  if (!data || !length) return;
  uint32_t n = std::min(length, m_queueSize);
  if (n < length) Trace("mp3 stream: a block of %u bytes is cut to %u", unsigned(length), unsigned(n));
  if (!n) return;
  if (m_queuedBytes + n > m_queueSize) {
    // The oldest bytes go: they belong to blocks whose samples were played already.
    uint32_t drop = m_queuedBytes + n - m_queueSize;
    m_queuedRead = (m_queuedRead + drop) % m_queueSize;
    m_queuedBytes -= drop;
  }
  uint32_t at = (m_queuedRead + m_queuedBytes) % m_queueSize;
  uint32_t first = std::min(n, m_queueSize - at);
  std::memcpy(m_queue.get() + at, data, first);
  std::memcpy(m_queue.get(), data + first, n - first);
  m_queuedBytes += n;
}

uint32_t SMp3Decoder::MatchChannels(uint32_t produced) {
  uint32_t channels = 0;
  Mp3DecFrameChannels(m_handle, &channels);
  const uint32_t wanted = (m_sound.format & kSoundStereo) ? 2 : 1;
  if (!channels || channels == wanted) return produced;
  int16_t* pcm = reinterpret_cast<int16_t*>(m_pcm);
  if (wanted == 2) {
    // Mono to stereo, from the end (a mono frame is at most half the buffer).
    uint32_t n = std::min<uint32_t>(produced / 2, sizeof m_pcm / 4);
    for (uint32_t i = n; i-- > 0;) pcm[2 * i] = pcm[2 * i + 1] = pcm[i];
    return n * 4;
  }
  // Stereo to mono: the average of the two sides, as the mixer mixes stereo down.
  uint32_t n = produced / 4;
  for (uint32_t i = 0; i < n; i++) pcm[i] = int16_t((pcm[2 * i] + pcm[2 * i + 1]) / 2);
  return n * 2;
}

uint32_t SMp3Decoder::Drain(uint8_t* out, uint32_t wanted) {
  uint32_t n = m_fill - m_read;
  if (n > wanted) n = wanted;
  if (out && n) std::memcpy(out, m_pcm + m_read, n);
  m_read += n;
  if (m_read >= m_fill) m_read = m_fill = 0;
  return n;
}

void SMp3Decoder::SkipWholeFrames(uint32_t* frames) {
  // Only valid while the read offset stands at a header that nothing was fed from: after a
  // partial feed the bytes there are the middle of a frame.
  if (!m_aligned) return;
  while (*frames && m_sound.length >= 4 && m_offset <= m_sound.length - 4) {
    const uint8_t* p = m_sound.data + m_offset;
    CMpegHeader header;
    if (!header.Parse(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3])) break;
    int spf = header.SamplesPerFrame();
    uint32_t bytes = header.FrameLength() / 8;
    // The last frames before the target are decoded: as many samples as the sound's skip count
    // and one frame more, so that the target frame has its reservoir and overlap.
    if (spf <= 0 || bytes < 4 || uint64_t(m_sound.mp3Skip) + uint32_t(spf) >= *frames) break;
    if (bytes > m_sound.length - m_offset) break;
    m_offset += bytes;
    *frames -= uint32_t(spf);
  }
}

void SMp3Decoder::Decompress(uint8_t* out, uint32_t count) {
  const uint32_t frameBytes = uint32_t(SoundFrameBytes(m_sound.format));
  uint32_t wanted = count * frameBytes;
  uint32_t done = Drain(out, wanted);
  uint8_t* at = out ? out + done : nullptr;
  wanted -= done;
  uint32_t searched = 0;  // bytes fed since the last frame came out
  while (wanted && m_handle) {
    uint32_t produced = 0;
    Mp3Ssc s = Mp3DecDecode(m_handle, m_pcm, sizeof m_pcm, &produced);
    if (Mp3SscSeverity(s) <= 1) {
      m_aligned = false;
      if (!produced) {
        Mp3DecEndOfInput(m_handle);
        m_ended = true;
        break;
      }
      searched = 0;
      m_fill = MatchChannels(produced);
      m_read = 0;
      uint32_t n = Drain(at, wanted);
      if (at) at += n;
      wanted -= n;
    } else if (s == MP3SSC_W_DECODER_SYNCSEARCHED || s == MP3SSC_W_DECODER_SYNCNEEDDATA) {
      if (!out) {
        uint32_t frames = wanted / frameBytes;
        uint32_t before = frames;
        SkipWholeFrames(&frames);
        wanted -= (before - frames) * frameBytes;
        if (!wanted) break;
      }
      if (searched >= kSearchBytesPerCall) break;
      uint32_t space = 0;
      Mp3DecInputSpace(m_handle, &space);
      const bool stream = m_sound.streamBlock;
      const uint8_t* from = stream ? m_queue.get() + m_queuedRead : m_sound.data + m_offset;
      uint32_t left = stream ? std::min(m_queuedBytes, m_queueSize - m_queuedRead) : m_sound.length - m_offset;
      if (!space || !left) {
        // An event sound's data is all there, and so is a stream's after its last block: let the
        // decoder finish its last frame. Other stream blocks wait for the next block.
        if (!left && (!stream || m_streamEnded) && !m_ended) {
          Mp3DecEndOfInput(m_handle);
          m_ended = true;
          continue;
        }
        if (!space && !m_ended) {
          Mp3DecEndOfInput(m_handle);
          m_ended = true;
        }
        break;
      }
      uint32_t accepted = 0;
      Mp3DecFeed(m_handle, from, left < space ? left : space, &accepted);
      if (!accepted) break;
      m_aligned = false;
      searched += accepted;
      if (stream) {
        m_queuedRead = (m_queuedRead + accepted) % m_queueSize;
        m_queuedBytes -= accepted;
      } else {
        m_offset += accepted;
      }
    } else if (s == MP3SSC_W_DECODER_SYNCLOST) {
      // A damaged header: the decoder searches again from there, as at the start.
      continue;
    } else if (s == MP3SSC_W_DECODER_ENDOFSTREAM) {
      if (!m_ended) Mp3DecEndOfInput(m_handle);
      m_ended = true;
      break;
    } else {
      // A decoder error: from now on this sound is silent.
      Mp3DecClose(m_handle);
      m_handle = nullptr;
    }
  }
  // Whatever could not be decoded is silence, never what the buffer held before.
  if (at && wanted) std::memset(at, 0, wanted);
}

}  // namespace movie
