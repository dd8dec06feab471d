#pragma once
// The process's sound mixer: every playing channel mixed into one PCM stream, in fixed-length
// output buffers that the platform side plays. The platform operations (device, lock, mixing
// thread) are virtual; the Windows wave output and the offline renderer implement them.
#include <atomic>
#include <cstdint>

#include "MovieCtrl/sound/SSoundChannel.h"

namespace movie {

struct SMixBufferRecord {
  uint8_t* buffer;
  int index;
};

class SSoundMixer {
 public:
  SSoundMixer() = default;
  virtual ~SSoundMixer() = default;
  SSoundMixer(const SSoundMixer&) = delete;
  SSoundMixer& operator=(const SSoundMixer&) = delete;

  void MixerInit();
  void MixerTerm();

  // Event sounds alive at once and the bytes of their copies of the sound data: a start beyond
  // either is refused (eight are mixed; the rest wait their turn or run out).
  static constexpr int kMaxEventChannels = 64;
  static constexpr uint64_t kMaxEventBytes = uint64_t{1} << 26;
  // Is there room for one more event sound keeping bytes of data?
  bool EventRoom(uint32_t bytes);
  // The event sounds alive and the bytes of their copies of sound data.
  void EventLoad(int* channels, uint64_t* bytes);
  // Starts a channel; the caller keeps its own reference across the call and releases it after.
  void StartChannel(SSoundChannel* channel);
  void StopAllSounds();
  void StopTimelineSounds(const STimeline* owner);
  // Stops every channel that plays this dictionary entry's sound.
  void RemoveSoundChannels(const SCharDef* definition);
  bool IsSoundPlaying(const SCharDef* definition);
  void RemoveChannel(SSoundChannel* channel);
  // Channel teardown: out of the mixer, decoder deleted.
  void StopChannel(SSoundChannel* channel);

  // The SWF frame whose sound a stream channel plays now, rounded to the nearest frame.
  int StreamPosition(SSoundChannel* channel);
  // A stream channel paces frames only while it is in a mixer, not stopped and has a decoder.
  bool IsStreamActive(SSoundChannel* channel);

  // Output buffer index finished playing (device callback; takes no lock).
  void BufferDone(int index);
  // Fills output buffer index (under the lock).
  void MixSoundBuffer(int index);
  void AllocMixBuffer();

  uint32_t OutputFormat() const { return m_format; }
  int BufferCount() const { return m_bufferCount; }
  int BufferBytes() const { return m_bufferBytes; }
  int IdleCount() const { return m_idleCount; }
  const SSoundChannel* Channels() const { return m_channels; }

  // Platform operations.
  virtual void NativeSoundInit() = 0;
  virtual void NativeSoundTerm() = 0;
  virtual void SoundLock() = 0;
  virtual void SoundUnlock() = 0;
  virtual void SubmitBuffer(SMixBufferRecord* record, bool silent) = 0;
  virtual void GetBestSoundFormat(uint32_t* format) = 0;
  virtual bool OpenSoundDevice(uint32_t* format) = 0;
  virtual void StartMixThread() = 0;
  virtual void CloseSoundDevice() = 0;
  virtual bool IsOpen() = 0;
  virtual void InitBufferHeaders() = 0;
  // Milliseconds, masked to 31 bits.
  virtual uint32_t SoundTime() = 0;

 protected:
  void OpenMixer();
  void SetupMixBuffers();
  void FreeMixBuffers();
  void Purge();
  // Credits the samples of the buffers the device finished to their channels (under the lock).
  void ApplyDoneBuffers();

  uint32_t m_format = 0;
  SSoundChannel* m_channels = nullptr;
  int m_idleCount = 0;
  int m_bufferCount = 2;
  bool m_firstOpen = true;
  int m_bufferSamples = 0;
  int m_bufferBytes = 0;
  uint8_t* m_buffers[kMaxMixBuffers] = {};
  int m_scratchTaken = 0;
  uint8_t* m_scratch[8] = {};
  SMixBufferRecord m_records[kMaxMixBuffers] = {};

 private:
  uint8_t* AllocTempBuffer();
  void MixStream(SSoundChannel* ch, uint8_t* buf, int index);
  void MixEvent(SSoundChannel* ch, uint8_t* buf);

  std::atomic<uint32_t> m_doneMask{0};
  std::atomic<uint32_t> m_doneTime{0};
  uint32_t m_staleDone = 0;  // buffers refilled before their completion was reported
};

}  // namespace movie
