#pragma once
// The mixer without a sound device: buffers "play" when the owner advances a simulated clock, and
// what they held is collected, exactly the bytes a device would have been given. Used by the
// native tools and tests; a device that cannot open is simulated too.
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "MovieCtrl/sound/SSoundMixer.h"

namespace movie {

class SOfflineSound : public SSoundMixer {
 public:
  // format: the output format code the "device" takes (11: 22.05 kHz 16-bit stereo).
  explicit SOfflineSound(uint32_t format = 11) : m_deviceFormat(format) {}

  // Plays buffers for ms milliseconds of simulated time; every finished buffer is reported and
  // refilled as the mixing thread would, and the device closes itself after a run of silence.
  void Advance(uint32_t ms);
  // Simulated time in milliseconds (starts at 0).
  uint32_t Now() const { return m_now; }
  void SetDeviceMissing(bool missing) { m_missing = missing; }

  // Everything played so far, in the output format; bytes per sample frame in FrameBytes().
  const std::vector<uint8_t>& Played() const { return m_played; }
  int FrameBytes() const { return SoundFrameBytes(m_deviceFormat); }
  int Opens() const { return m_opens; }

  void NativeSoundInit() override {}
  void NativeSoundTerm() override {}
  void SoundLock() override { m_lock.lock(); }
  void SoundUnlock() override { m_lock.unlock(); }
  void SubmitBuffer(SMixBufferRecord* record, bool silent) override;
  void GetBestSoundFormat(uint32_t* format) override { *format = m_deviceFormat; }
  bool OpenSoundDevice(uint32_t* format) override;
  void StartMixThread() override {}
  void CloseSoundDevice() override;
  bool IsOpen() override { return m_open; }
  void InitBufferHeaders() override {}
  uint32_t SoundTime() override { return m_now & 0x7fffffff; }

 private:
  void PlayOne();

  uint32_t m_deviceFormat;
  std::recursive_mutex m_lock;
  bool m_open = false;
  bool m_missing = false;
  int m_opens = 0;
  uint32_t m_now = 0;
  double m_clockFrames = 0;
  std::deque<int> m_queue;      // submitted buffers in play order
  std::vector<uint8_t> m_played;
};

}  // namespace movie
