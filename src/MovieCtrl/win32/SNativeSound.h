#pragma once
// The mixer on the Windows wave output device: the device's callback reports finished buffers,
// a mixing thread refills them, and a critical section is the mixer's lock. A device that cannot
// open leaves the mixer closed and every sound stopped; nothing is shown.
#include <windows.h>
#include <mmsystem.h>

#include <atomic>

#include "MovieCtrl/sound/Sound.h"

class SNativeSound final : public movie::SSoundMixer {
 public:
  SNativeSound() = default;
  ~SNativeSound() override;

  void NativeSoundInit() override;
  void NativeSoundTerm() override;
  void SoundLock() override {
    EnterCriticalSection(&m_lock);
    if (m_lockDepth++ == 0) m_lockOwner = GetCurrentThreadId();
  }
  void SoundUnlock() override {
    if (--m_lockDepth == 0) m_lockOwner = 0;
    LeaveCriticalSection(&m_lock);
  }
  void SubmitBuffer(movie::SMixBufferRecord* record, bool silent) override;
  void GetBestSoundFormat(uint32_t* format) override;
  bool OpenSoundDevice(uint32_t* format) override;
  void StartMixThread() override;
  void CloseSoundDevice() override;
  bool IsOpen() override { return m_open; }
  void InitBufferHeaders() override;
  uint32_t SoundTime() override { return timeGetTime() & 0x7fffffff; }
  // The output format for a device's format flags (WAVE_FORMAT_*): 22 kHz 16-bit, stereo when
  // it plays that in stereo; without 22 kHz 16-bit mono, 11 kHz 8-bit.
  static uint32_t FormatForDevice(DWORD formats);

  // The result of the last waveOutOpen (MMSYSERR_NOERROR when it opened).
  MMRESULT LastOpenResult() const { return m_openResult; }
  // Mixing threads started so far, and those still running.
  int ThreadsStarted() const { return m_threadsStarted; }
  int ThreadsRunning() const { return m_threadsRunning.load(); }
  // Retired mixing threads whose handles are still held (those not yet seen to end).
  int RetiredThreads() const { return m_retiredCount; }
  // Tests: the next mixing thread cannot be made, as when the system is out of threads.
  void FailNextThreadStart() { m_failThreadStart = true; }

 private:
  struct ThreadArgs {
    SNativeSound* sound;
    uint32_t generation;
    HANDLE event;
  };
  static DWORD WINAPI MixThreadProc(LPVOID args);
  static void CALLBACK WaveOutCallback(HWAVEOUT device, UINT message, DWORD_PTR instance, DWORD_PTR p1, DWORD_PTR p2);
  void MixLoop(uint32_t generation, HANDLE event);
  void JoinRetiredThreads();
  // Closes the retired threads that have ended, without waiting (under the lock).
  void ReapEndedThreads();

  bool m_initialised = false;
  UINT m_period = 1;
  HWAVEOUT m_device = nullptr;
  WAVEHDR m_headers[movie::kMaxMixBuffers] = {};
  CRITICAL_SECTION m_lock;
  int m_lockDepth = 0;
  DWORD m_lockOwner = 0;
  bool m_open = false;
  MMRESULT m_openResult = MMSYSERR_NOERROR;
  // The running thread and its wake-up event; a closed device retires them, and a thread whose
  // generation is no longer the current one ends at its next wake-up.
  HANDLE m_thread = nullptr;
  DWORD m_threadId = 0;
  std::atomic<HANDLE> m_event{nullptr};
  uint32_t m_generation = 0;
  struct Retired {
    HANDLE thread;
    DWORD id;
    HANDLE event;
    bool joining;  // being waited for by a join outside the lock
  };
  static constexpr int kMaxRetired = 8;
  Retired m_retired[kMaxRetired] = {};
  int m_retiredCount = 0;
  int m_threadsStarted = 0;
  bool m_failThreadStart = false;
  std::atomic<int> m_threadsRunning{0};
};

// The process's mixer on the wave device, made as the players' sound before any player exists.
SNativeSound& NativeSoundMixer();
bool InstallNativeSound();
