#include "MovieCtrl/sound/SOfflineSound.h"

#include <cstring>

namespace movie {

bool SOfflineSound::OpenSoundDevice(uint32_t* format) {
  if (m_open) return true;
  if (m_missing) return false;
  *format = m_deviceFormat;
  m_open = true;
  m_opens++;
  m_queue.clear();
  return true;
}

void SOfflineSound::CloseSoundDevice() {
  SoundLock();
  m_open = false;
  m_queue.clear();
  SoundUnlock();
}

void SOfflineSound::SubmitBuffer(SMixBufferRecord* record, bool silent) {
  if (!record->buffer) return;
  if (silent)
    std::memset(record->buffer, (OutputFormat() & kSound16Bit) ? 0 : 0x80, size_t(BufferBytes()));
  else
    MixSoundBuffer(record->index);
  m_queue.push_back(record->index);
}

void SOfflineSound::PlayOne() {
  int index = m_queue.front();
  m_queue.pop_front();
  const uint8_t* b = m_buffers[index];
  m_played.insert(m_played.end(), b, b + BufferBytes());
  BufferDone(index);
  // The mixing thread's pass: refill the finished buffer, then close after a run of silence.
  SubmitBuffer(&m_records[index], false);
  if (IdleCount() > BufferCount()) CloseSoundDevice();
}

void SOfflineSound::Advance(uint32_t ms) {
  SoundLock();
  const double rate = SoundRate(m_deviceFormat);
  const int frames = kSamples44PerBuffer >> SoundRateShift(m_deviceFormat);
  // Buffers finish when the clock passes their end; time is kept in frames so nothing drifts.
  for (uint32_t t = 0; t < ms; t++) {
    m_now++;
    m_clockFrames += rate / 1000.0;
    while (m_open && !m_queue.empty() && m_clockFrames >= double(frames)) {
      m_clockFrames -= frames;
      PlayOne();
    }
    if (!m_open || m_queue.empty()) m_clockFrames = 0;
  }
  SoundUnlock();
}

}  // namespace movie
