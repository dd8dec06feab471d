/*
 * Mixes every live channel into the output buffers the platform side plays. StartChannel links a
 * channel at the list's tail under the lock and opens the device on first use. Each MixSoundBuffer
 * call decodes one buffer's length per channel into a scratch buffer, converts it to the output
 * format and sums the scratch buffers with clamping. Stopping only marks a channel; Purge unlinks
 * marked channels and drops the mixer's reference. BufferDone reports finished buffers as a
 * bitmask without the lock; ApplyDoneBuffers credits them to each channel's played count, which
 * StreamPosition turns into a frame number.
 */
#include "MovieCtrl/sound/SSoundMixer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "MovieCtrl/geom/SAssert.h"
#include "MovieCtrl/sound/SSoundDecoder.h"

namespace movie {
namespace {

// Size of each of the eight scratch buffers one mix hands out; AllocTempBuffer allocates them on
// first use and keeps them across mixes.
constexpr int kScratchBytes = 8192;

// The format the decoder writes: ADPCM and MP3 always decode to 16-bit.
uint32_t DecodedFormat(const SSound& s) {
  uint32_t f = s.format;
  uint32_t codec = f & kSoundCodecMask;
  if (codec == kSoundCodecAdpcm || codec == kSoundCodecMp3) f |= kSound16Bit;
  // Drops the codec bits and everything above the low byte, so the result compares with the
  // m_format & 0x0F that ConvertSamples converts to.
  return f & ~kSoundCodecMask & 0xFF;
}

}  // namespace

void SSoundMixer::MixerInit() {
  m_format = 0;
  m_bufferCount = 2;
  m_firstOpen = true;
  m_idleCount = 0;
  m_bufferSamples = m_bufferBytes = 0;
  // Null entries here matter: SetupMixBuffers reuses m_buffers[0] when set, and AllocTempBuffer
  // and AllocMixBuffer allocate only null slots.
  std::fill(std::begin(m_buffers), std::end(m_buffers), nullptr);
  std::fill(std::begin(m_scratch), std::end(m_scratch), nullptr);
  m_scratchTaken = 0;
  m_channels = nullptr;
  m_doneMask = 0;
  m_staleDone = 0;
  NativeSoundInit();
}

void SSoundMixer::MixerTerm() {
  StopAllSounds();
  CloseSoundDevice();
  FreeMixBuffers();
  NativeSoundTerm();
}

void SSoundMixer::FreeMixBuffers() {
  for (auto& b : m_buffers) {
    std::free(b);
    b = nullptr;
  }
  for (auto& b : m_scratch) {
    std::free(b);
    b = nullptr;
  }
  // Every record keeps its index even with no buffer, so a record handed back by the device still
  // names a slot.
  for (int i = 0; i < kMaxMixBuffers; i++) m_records[i] = {nullptr, i};
}

// StopAllSounds and others call this while holding the lock, so SoundLock must let the same thread
// take it again.
void SSoundMixer::Purge() {
  SoundLock();
  SSoundChannel** link = &m_channels;
  while (SSoundChannel* ch = *link) {
    if (!ch->stopped) {
      link = &ch->next;
      continue;
    }
    *link = ch->next;
    // Cleared before the release so that StartChannel, which refuses a channel whose mixer is set,
    // can start it again.
    ch->stopped = false;
    ch->mixer = nullptr;
    ch->next = nullptr;
    MOVIE_ASSERT(ch->refCount >= 1);
    // Drops the list's reference taken in StartChannel.
    ChannelRelease(ch);
  }
  SoundUnlock();
}

void SSoundMixer::StopAllSounds() {
  SoundLock();
  for (SSoundChannel* ch = m_channels; ch; ch = ch->next) ch->stopped = true;
  Purge();
  SoundUnlock();
}

void SSoundMixer::StopTimelineSounds(const STimeline* owner) {
  SoundLock();
  for (SSoundChannel* ch = m_channels; ch; ch = ch->next)
    if (ch->owner == owner) ch->stopped = true;
  Purge();
  SoundUnlock();
}

void SSoundMixer::RemoveSoundChannels(const SCharDef* definition) {
  SoundLock();
  for (SSoundChannel* ch = m_channels; ch; ch = ch->next)
    if (ch->sound.definition == definition) ch->stopped = true;
  Purge();
  SoundUnlock();
}

bool SSoundMixer::IsSoundPlaying(const SCharDef* definition) {
  SoundLock();
  bool playing = false;
  // The loop ends at the first live channel that plays the definition.
  for (SSoundChannel* ch = m_channels; ch && !playing; ch = ch->next)
    playing = !ch->stopped && ch->sound.definition == definition;
  SoundUnlock();
  return playing;
}

void SSoundMixer::RemoveChannel(SSoundChannel* ch) {
  SoundLock();
  // A channel in no mixer, or in another one, is left alone.
  if (ch->mixer == this) {
    ch->stopped = true;
    Purge();
  }
  SoundUnlock();
}

void SSoundMixer::StopChannel(SSoundChannel* ch) {
  // The extra reference keeps the channel alive across the Purge's release while its decoder is
  // deleted; the deletion is under the lock so the mixing thread never decodes with it half gone.
  ChannelAddRef(ch);
  RemoveChannel(ch);
  SoundLock();
  delete ch->decoder;
  ch->decoder = nullptr;
  SoundUnlock();
  ChannelRelease(ch);
}

void SSoundMixer::EventLoad(int* channels, uint64_t* bytes) {
  SoundLock();
  // Purged first so stopped channels count neither as alive nor as held bytes.
  Purge();
  *channels = 0;
  *bytes = 0;
  for (const SSoundChannel* ch = m_channels; ch; ch = ch->next) {
    if (ch->stream) continue;
    ++*channels;
    if (ch->ownedData) *bytes += ch->sound.length;
  }
  SoundUnlock();
}

bool SSoundMixer::EventRoom(uint32_t bytes) {
  int channels;
  uint64_t held;
  EventLoad(&channels, &held);
  // With 60 MiB held, a 5 MiB start gives 65 MiB, above kMaxEventBytes (64 MiB), and is refused.
  return channels < kMaxEventChannels && held + bytes <= kMaxEventBytes;
}

void SSoundMixer::StartChannel(SSoundChannel* ch) {
  // A channel already in a mixer or holding a decoder is running and is not started twice.
  if (!ch || ch->mixer || ch->decoder) return;
  const SSound& s = ch->sound;
  const int shift = SoundRateShift(s.format);
  if (ch->stream) {
    // A stream without samples per frame would never advance.
    if (!s.sampleCount) return;
  } else if (ch->flags & kSoundStop) {
    // A start with kSoundStop stops the sound's channels instead of adding one.
    RemoveSoundChannels(s.definition);
    return;
  } else if ((ch->flags & kSoundNoMultiple) && IsSoundPlaying(s.definition)) {
    return;
  }
  ch->decoder = MakeSoundDecoder(s.format & kSoundCodecMask);
  if (!ch->decoder) return;
  if (ch->stream) {
    std::fill(std::begin(ch->pending), std::end(ch->pending), 0u);
    ch->lastTime = SoundTime();
  } else {
    ch->current = ch->inPoint >> shift;
    // In and out points are shifted by the sound's rate shift, as buffer lengths are: with a shift
    // of 1 an inPoint of 1000 starts at sample 500; end never passes sampleCount.
    ch->end = std::min(ch->outPoint >> shift, s.sampleCount);
    if (ch->current >= ch->end) {
      delete ch->decoder;
      ch->decoder = nullptr;
      return;
    }
    ch->decoder->Setup(s, true);
    // Reaches the in point by decoding without output.
    ch->decoder->Decompress(nullptr, ch->current);
  }
  // The first mixed buffer then seeds previous from its own first frame.
  ch->hasPrevious = false;
  SoundLock();
  Purge();
  SSoundChannel** link = &m_channels;
  while (*link) link = &(*link)->next;
  *link = ch;
  ch->next = nullptr;
  ch->mixer = this;
  ChannelAddRef(ch);
  // Opening is lazy; when the device will not open, every channel, this one too, is stopped.
  if (!IsOpen()) OpenMixer();
  if (!IsOpen()) StopAllSounds();
  SoundUnlock();
}

void SSoundMixer::OpenMixer() {
  SoundLock();
  if (IsOpen()) {
    SoundUnlock();
    return;
  }
  GetBestSoundFormat(&m_format);
  // The device may change m_format to what it actually plays.
  if (!OpenSoundDevice(&m_format)) {
    SoundUnlock();
    return;
  }
  m_idleCount = 0;
  m_doneMask = 0;
  m_staleDone = 0;
  SetupMixBuffers();
  if (m_buffers[0] && m_buffers[1]) {
    // The second SubmitBuffer argument is true for indices below 4 on the first open and below 2
    // on later ones.
    int silentBelow = m_firstOpen ? 4 : 2;
    for (int i = 0; i < m_bufferCount; i++)
      if (m_buffers[i]) SubmitBuffer(&m_records[i], i < silentBelow);
    m_firstOpen = false;
    StartMixThread();
  } else {
    CloseSoundDevice();
  }
  SoundUnlock();
}

void SSoundMixer::SetupMixBuffers() {
  int samples = kSamples44PerBuffer >> SoundRateShift(m_format);
  int bytes = samples * SoundFrameBytes(m_format);
  // Buffers of the same size are kept, so a reopen with the same format allocates nothing.
  if (m_buffers[0] && bytes == m_bufferBytes && samples == m_bufferSamples) return;
  FreeMixBuffers();
  m_bufferSamples = samples;
  m_bufferBytes = bytes;
  // Only the first m_bufferCount slots get memory; the remaining records hold null buffers.
  for (int i = 0; i < m_bufferCount; i++) m_buffers[i] = static_cast<uint8_t*>(std::malloc(size_t(bytes)));
  for (int i = 0; i < kMaxMixBuffers; i++) m_records[i] = {m_buffers[i], i};
  InitBufferHeaders();
}

void SSoundMixer::AllocMixBuffer() {
  if (m_bufferCount >= kMaxMixBuffers) return;
  int i = m_bufferCount;
  // A slot's buffer may survive from before; only a null slot is allocated, and on failure the
  // count stays as it was.
  if (!m_buffers[i]) m_buffers[i] = static_cast<uint8_t*>(std::malloc(size_t(m_bufferBytes)));
  if (!m_buffers[i]) return;
  m_records[i] = {m_buffers[i], i};
  m_bufferCount++;
  InitBufferHeaders();
}

uint8_t* SSoundMixer::AllocTempBuffer() {
  // Eight matches m_scratch and the taken array; the ninth channel gets null and is advanced
  // without being heard.
  if (m_scratchTaken >= 8) return nullptr;
  uint8_t*& b = m_scratch[m_scratchTaken];
  if (!b) b = static_cast<uint8_t*>(std::malloc(kScratchBytes));
  if (!b) return nullptr;
  m_scratchTaken++;
  return b;
}

void SSoundMixer::BufferDone(int index) {
  if (index < 0 || index >= kMaxMixBuffers) return;
  // The time is stored before the release fetch_or, so the acquire exchange in ApplyDoneBuffers
  // sees a time no older than the bits it takes.
  m_doneTime.store(SoundTime(), std::memory_order_relaxed);
  m_doneMask.fetch_or(1u << index, std::memory_order_release);
}

void SSoundMixer::ApplyDoneBuffers() {
  uint32_t mask = m_doneMask.exchange(0, std::memory_order_acquire);
  // A completion that arrives after its buffer was refilled was already credited.
  uint32_t stale = mask & m_staleDone;
  // Example: buffer 3 is refilled before its completion comes, so MixSoundBuffer credits it and
  // sets bit 3 here; when bit 3 later arrives it is dropped once.
  m_staleDone &= ~stale;
  mask &= ~stale;
  if (!mask) return;
  uint32_t now = m_doneTime.load(std::memory_order_relaxed);
  for (SSoundChannel* ch = m_channels; ch; ch = ch->next) {
    // Visits the set bits lowest first; m &= m - 1 clears the lowest.
    for (uint32_t m = mask; m; m &= m - 1) {
      int i = __builtin_ctz(m);
      ch->played += ch->pending[i];
      ch->pending[i] = 0;
    }
    // StreamPosition extrapolates from this completion time.
    ch->lastTime = now;
  }
}

void SSoundMixer::MixStream(SSoundChannel* ch, uint8_t* buf, int index) {
  const SSound& s = ch->sound;
  const uint32_t fmt = DecodedFormat(s);
  const int frameBytes = SoundFrameBytes(fmt);
  int n = kSamples44PerBuffer >> SoundRateShift(s.format);
  int at = 0;
  // This buffer's credit starts from zero and counts only frames from blocks that arrived.
  ch->pending[index] = 0;
  // The guard bounds how many blocks one buffer may run through, so blocks of zero samples cannot
  // loop forever.
  for (int guard = 0; n > 0 && guard < 4096; guard++) {
    int k = std::min(n, std::max(ch->samplesLeft, 0));
    if (k > 0) {
      if (buf) {
        if (ch->silent)
          FillSilence(buf + at * frameBytes, uint32_t(k), fmt);
        else
          ch->decoder->Decompress(buf + at * frameBytes, uint32_t(k));
      } else if (!ch->silent) {
        ch->decoder->Decompress(nullptr, uint32_t(k));
      }
      if (!ch->starved) ch->pending[index] += uint32_t(k);
      at += k;
      n -= k;
      ch->samplesLeft -= k;
    }
    if (ch->samplesLeft > 0) continue;
    // No block from the queue leaves the channel starved: its frames are then not credited, so the
    // position holds still.
    ch->starved = !ch->stream->NextStreamBlock(ch);
    if (ch->samplesLeft < 1) {
      ch->silent = true;
      if (ch->firstBlock) {
        ch->firstBlock = false;
        if (ch->blockSkip < 0) {
          // A negative MP3 seek from the first block plays that many frames of silence first.
          ch->samplesLeft = -ch->blockSkip;
          ch->blockSkip = 0;
        }
      }
      // Otherwise a missing or empty block is one block length of silence.
      if (ch->samplesLeft < 1) ch->samplesLeft = int32_t(s.sampleCount);
    } else {
      ch->silent = false;
    }
  }
  // Only reached when the guard stopped the loop with frames still unfilled.
  if (n > 0 && buf) FillSilence(buf + at * frameBytes, uint32_t(n), fmt);
  if (ch->fadeIn) {
    ch->fadeIn = false;
    if (buf) {
      SEnvelope ramp;
      ramp.count = 2;
      ramp.points[0] = {0, 0, 0};
      // A two-point ramp from 0 at position 0 to 32768 at kSamples44PerBuffer, applied in the
      // decoded format before conversion.
      ramp.points[1] = {uint32_t(kSamples44PerBuffer), 32768, 32768};
      ApplyEnvelope(fmt, buf, kSamples44PerBuffer, 0, ramp);
    }
  }
}

void SSoundMixer::MixEvent(SSoundChannel* ch, uint8_t* buf) {
  const SSound& s = ch->sound;
  const uint32_t fmt = DecodedFormat(s);
  const int frameBytes = SoundFrameBytes(fmt);
  const int shift = SoundRateShift(s.format);
  int n = kSamples44PerBuffer >> shift;
  int at = 0;
  while (n > 0) {
    int k = int(std::min<uint32_t>(uint32_t(n), ch->end > ch->current ? ch->end - ch->current : 0));
    if (k > 0) {
      ch->decoder->Decompress(buf ? buf + at * frameBytes : nullptr, uint32_t(k));
      ch->current += uint32_t(k);
      at += k;
      n -= k;
      continue;
    }
    // loops counts plays: with 3 the sound plays three times, with 1 it stops at its first end.
    if (--ch->loops > 0) {
      ch->current = ch->inPoint >> shift;
      ch->decoder->Setup(s, true);
      ch->decoder->Decompress(nullptr, ch->current);
      if (ch->current < ch->end) continue;
    }
    if (buf) FillSilence(buf + at * frameBytes, uint32_t(n), fmt);
    // A stopped channel stays linked until the next Purge.
    ch->stopped = true;
    break;
  }
}

void SSoundMixer::MixSoundBuffer(int index) {
  SoundLock();
  if (index < 0 || index >= kMaxMixBuffers || !m_buffers[index]) {
    SoundUnlock();
    return;
  }
  ApplyDoneBuffers();
  // The device gives a buffer back before (or without) reporting it: its samples were heard.
  for (SSoundChannel* ch = m_channels; ch; ch = ch->next) {
    // The device handed this buffer back for refilling, so its frames were heard even without a
    // completion yet.
    if (ch->pending[index]) {
      ch->played += ch->pending[index];
      ch->pending[index] = 0;
      m_staleDone |= 1u << index;
    }
  }
  m_scratchTaken = 0;
  uint8_t* taken[8];
  int count = 0;
  bool active = false;
  for (SSoundChannel* ch = m_channels; ch; ch = ch->next) {
    if (ch->stopped || !ch->decoder) continue;
    active = true;
    uint8_t* buf = AllocTempBuffer();
    const uint32_t fmt = DecodedFormat(ch->sound);
    const int frameBytes = SoundFrameBytes(fmt);
    if (ch->stream)
      MixStream(ch, buf, index);
    else
      MixEvent(ch, buf);
    if (buf) {
      int frames = kSamples44PerBuffer >> SoundRateShift(fmt);
      uint8_t last[4] = {};
      // Saved before ConvertSamples rewrites buf; it becomes the previous frame for the next
      // buffer.
      std::memcpy(last, buf + (frames - 1) * frameBytes, size_t(frameBytes));
      if (!ch->hasPrevious) {
        std::memcpy(ch->previous, buf, size_t(frameBytes));
        ch->hasPrevious = true;
      }
      ConvertSamples(buf, kSamples44PerBuffer, fmt, m_format & 0x0F, ch->previous);
      std::memcpy(ch->previous, last, 4);
      taken[count++] = buf;
    }
    if (ch->envelope.count > 0) {
      if (buf) ApplyEnvelope(m_format, buf, kSamples44PerBuffer, ch->envelopePosition, ch->envelope);
      // The envelope position advances even when no scratch buffer was had, so a later buffer
      // stays in step.
      ch->envelopePosition += kSamples44PerBuffer;
    }
  }
  // Counts consecutive buffers mixed with no live channel.
  m_idleCount = active ? 0 : m_idleCount + 1;

  uint8_t* out = m_buffers[index];
  const bool wide = (m_format & kSound16Bit) != 0;
  const int values = m_bufferBytes / (wide ? 2 : 1);
  if (count == 0) {
    // Silence is 0 for signed 16-bit and 0x80 for unsigned 8-bit samples.
    std::memset(out, wide ? 0 : 0x80, size_t(m_bufferBytes));
  } else if (count == 1) {
    std::memcpy(out, taken[0], size_t(m_bufferBytes));
  } else if (wide) {
    int16_t* o = reinterpret_cast<int16_t*>(out);
    for (int v = 0; v < values; v++) {
      int32_t sum = 0;
      for (int c = 0; c < count; c++) sum += reinterpret_cast<const int16_t*>(taken[c])[v];
      o[v] = int16_t(std::clamp(sum, -32768, 32767));
    }
  } else {
    for (int v = 0; v < values; v++) {
      // Each unsigned 8-bit sample carries a bias of 128; removing all but one keeps the centre:
      // values 200 and 100 give 128 - 256 + 300 = 172.
      int32_t sum = 128 - 128 * count;
      for (int c = 0; c < count; c++) sum += taken[c][v];
      out[v] = uint8_t(std::clamp(sum, 0, 255));
    }
  }
  m_scratchTaken = 0;
  SoundUnlock();
}

int SSoundMixer::StreamPosition(SSoundChannel* ch) {
  SoundLock();
  ApplyDoneBuffers();
  int frame = 0;
  if (ch && ch->mixer == this && ch->sound.sampleCount) {
    uint32_t extra = 0;
    if (!ch->starved) {
      // A difference above 2^30 in the 31-bit clock counts as a time before lastTime and adds
      // nothing.
      uint32_t since = (SoundTime() - ch->lastTime) & 0x7fffffff;
      if (since > 0x40000000u) since = 0;
      // At most 63 ms of 44 samples each, shifted to the stream's rate: 20 ms with a shift of 1
      // adds 440.
      extra = (std::min<uint32_t>(since, 63) * 44) >> SoundRateShift(ch->sound.format);
    }
    uint64_t spf = ch->sound.sampleCount;
    // Rounds to the nearest frame: with 1470 samples per frame, 14700 played plus 440 gives (15140
    // + 735) / 1470 = 10.
    frame = int((uint64_t(ch->played) + extra + spf / 2) / spf);
  } else {
    MOVIE_ASSERT(ch && ch->mixer == this);
  }
  SoundUnlock();
  return frame;
}

bool SSoundMixer::IsStreamActive(SSoundChannel* ch) {
  SoundLock();
  bool active = ch && ch->mixer == this && !ch->stopped && ch->decoder;
  SoundUnlock();
  return active;
}

}  // namespace movie
