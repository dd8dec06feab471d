#include "MovieCtrl/sound/SStreamSound.h"

#include <algorithm>

#include "MovieCtrl/sound/SSoundDecoder.h"
#include "MovieCtrl/swf/STagCode.h"
#include "MovieCtrl/swf/STimeline.h"

namespace movie {
namespace {
// Frames read ahead of the sound: more than the 32 buffers (1.5 s) the device may hold queued.
constexpr size_t kFramesAhead = 96;
// Bytes of one block kept at most (a hostile length is cut; the decoders see the cut data).
constexpr uint32_t kMaxBlockBytes = 1u << 20;
}  // namespace

SStreamSound::~SStreamSound() { Stop(); }

bool SStreamSound::Start(uint32_t tagStart) {
  const SSoundStreamHead& head = m_timeline->streamHead;
  // A stream without samples per block would never advance; unknown codecs do not play.
  if (!head.samplesPerBlock || (head.format >> 4) > 3) return false;
  SSound s;
  s.format = head.format;
  s.sampleCount = head.samplesPerBlock;
  s.streamBlock = true;
  m_mp3 = (head.format & kSoundCodecMask) == kSoundCodecMp3;
  if (m_mp3) s.format |= kSound16Bit;
  m_channel = NewSoundChannel(s, m_timeline, false);
  if (!m_channel) return false;
  m_channel->stream = this;
  m_channel->firstBlock = true;
  int frame = std::max(m_timeline->currentFrame, 0);
  m_channel->played = uint32_t(frame) * head.samplesPerBlock;
  m_scanPos = tagStart;
  m_streamFrame = frame;
  m_waiting = true;
  m_ended = false;
  m_queueEnded = false;
  m_frame = Block();
  m_largestBlock = 0;
  Pump();
  // Under the lock from the start to the decoder's room, or the mixing thread could take the
  // first blocks before there is room for them.
  m_mixer->SoundLock();
  m_mixer->StartChannel(m_channel);
  ReserveBlockRoom();
  bool started = m_channel->mixer != nullptr;
  m_mixer->SoundUnlock();
  return started;
}

void SStreamSound::Stop() {
  if (!m_channel) return;
  m_mixer->StopChannel(m_channel);
  ChannelRelease(m_channel);
  m_channel = nullptr;
  m_mixer->SoundLock();
  m_queue.clear();
  m_queueEnded = false;
  m_current = Block();
  m_mixer->SoundUnlock();
}

bool SStreamSound::Active() { return m_channel && m_mixer->IsStreamActive(m_channel); }

int SStreamSound::Position() { return m_channel ? m_mixer->StreamPosition(m_channel) : 0; }

void SStreamSound::Pump() {
  if (!m_channel || m_ended) return;
  const uint8_t* script = m_timeline->script;
  const uint32_t length = m_timeline->scriptLength;
  if (!script) return;
  if (m_waiting && m_preloadFrames > 0) {
    bool whole = m_timeline->totalLength >= 0 && int64_t(length) >= m_timeline->totalLength;
    if (!whole && int64_t(m_timeline->framesLoaded) < int64_t(m_streamFrame) + m_preloadFrames) return;
  }
  m_waiting = false;
  m_mixer->SoundLock();
  size_t queued = m_queue.size();
  m_mixer->SoundUnlock();
  std::deque<Block> ready;
  while (queued + ready.size() < kFramesAhead) {
    SBitReader r(script, m_scanPos, length);
    uint32_t start = 0, end = 0;
    int code = r.ReadTagHeader(length, &start, &end);
    if (code < 0 || end > length) {  // the rest has not arrived yet
      m_waiting = true;
      break;
    }
    m_scanPos = end;
    if (code == kTagEnd) {
      m_ended = true;
      break;
    }
    if (code == kTagShowFrame) {
      ++m_streamFrame;
      ready.push_back(std::move(m_frame));
      m_frame = Block();
    } else if (code == kTagSoundStreamBlock && m_frame.empty) {
      uint32_t body = r.Pos();
      if (m_mp3) {
        if (end - body < 4) continue;
        m_frame.samples = int32_t(script[body] | script[body + 1] << 8);
        m_frame.seek = int16_t(uint16_t(script[body + 2] | script[body + 3] << 8));
        body += 4;
      } else {
        m_frame.samples = int32_t(m_timeline->streamHead.samplesPerBlock);
      }
      uint32_t n = std::min(end - body, kMaxBlockBytes);
      m_frame.bytes.assign(script + body, script + body + n);
      m_largestBlock = std::max(m_largestBlock, n);
      m_frame.empty = false;
    }
  }
  if (ready.empty() && !m_ended) return;
  m_mixer->SoundLock();
  ReserveBlockRoom();
  for (auto& b : ready) m_queue.push_back(std::move(b));
  m_queueEnded = m_ended;
  m_mixer->SoundUnlock();
}

void SStreamSound::ReserveBlockRoom() {
  // The decoder holds what is left of the blocks before and the block read ahead.
  if (m_channel && m_channel->decoder) m_channel->decoder->ReserveStream(3 * m_largestBlock);
}

bool SStreamSound::NextStreamBlock(SSoundChannel* ch) {
  if (ch != m_channel || m_queue.empty()) return false;
  m_current = std::move(m_queue.front());
  m_queue.pop_front();
  if (m_current.empty) {  // a frame of silence
    ReadAhead(ch);
    return true;
  }
  if (!m_current.fed) {
    SSound block = ch->sound;
    block.data = m_current.bytes.data();
    block.length = uint32_t(m_current.bytes.size());
    block.mp3Skip = 0;
    ch->decoder->Setup(block, false);
  }
  ReadAhead(ch);
  int32_t samples = m_current.samples;
  if (m_mp3 && ch->firstBlock) {
    // The first block's seek samples are decoded and dropped; a negative seek is silence first.
    if (m_current.seek > 0) {
      int32_t skip = std::min(m_current.seek, samples);
      ch->decoder->Decompress(nullptr, uint32_t(skip));
      samples -= skip;
    } else if (m_current.seek < 0) {
      ch->blockSkip = m_current.seek;
    }
  }
  if (samples > 0) ch->firstBlock = false;
  ch->samplesLeft = samples;
  return true;
}

void SStreamSound::ReadAhead(SSoundChannel* ch) {
  for (Block& b : m_queue) {
    if (b.empty) continue;
    if (!b.fed) {
      SSound block = ch->sound;
      block.data = b.bytes.data();
      block.length = uint32_t(b.bytes.size());
      block.mp3Skip = 0;
      b.fed = ch->decoder->ReadAhead(block);
    }
    return;
  }
  if (m_queueEnded) ch->decoder->EndOfStream();
}

}  // namespace movie
