#include "MovieCtrl/win32/SNativeSound.h"

#include <cstring>
#include <new>

#include "MovieCtrl/geom/SAssert.h"

using namespace movie;

SNativeSound::~SNativeSound() {
  if (m_initialised) MixerTerm();
}

void SNativeSound::NativeSoundInit() {
  if (m_initialised) return;
  m_open = false;
  m_device = nullptr;
  std::memset(m_headers, 0, sizeof m_headers);
  InitializeCriticalSection(&m_lock);
  m_thread = nullptr;
  m_event = nullptr;
  TIMECAPS caps;
  m_period = timeGetDevCaps(&caps, sizeof caps) == TIMERR_NOERROR ? caps.wPeriodMin : 1;
  if (m_period < 1) m_period = 1;
  timeBeginPeriod(m_period);
  m_initialised = true;
}

void SNativeSound::NativeSoundTerm() {
  if (!m_initialised) return;
  CloseSoundDevice();
  JoinRetiredThreads();
  timeEndPeriod(m_period);
  DeleteCriticalSection(&m_lock);
  m_initialised = false;
}

void SNativeSound::GetBestSoundFormat(uint32_t* format) {
  WAVEOUTCAPSW caps;
  // Without readable capabilities the common 22 kHz 16-bit stereo is asked for.
  if (waveOutGetDevCapsW(WAVE_MAPPER, &caps, sizeof caps) != MMSYSERR_NOERROR) {
    *format = 11;
    return;
  }
  *format = FormatForDevice(caps.dwFormats);
}

uint32_t SNativeSound::FormatForDevice(DWORD formats) {
  uint32_t f = 11;
  if (!(formats & WAVE_FORMAT_2M16)) f = 7;
  if (!(formats & WAVE_FORMAT_2S16)) f &= ~1u;
  if (!(formats & WAVE_FORMAT_2M16)) f &= ~2u;
  return f;
}

bool SNativeSound::OpenSoundDevice(uint32_t* format) {
  if (m_open) return true;
  WAVEFORMATEX wf = {};
  wf.wFormatTag = WAVE_FORMAT_PCM;
  wf.nChannels = (*format & 1) ? 2 : 1;
  wf.nSamplesPerSec = DWORD(SoundRate(*format));
  wf.wBitsPerSample = (*format & 2) ? 16 : 8;
  wf.nBlockAlign = WORD(wf.wBitsPerSample * wf.nChannels / 8);
  wf.nAvgBytesPerSec = wf.nBlockAlign * wf.nSamplesPerSec;
  HWAVEOUT device = nullptr;
  m_openResult = waveOutOpen(&device, WAVE_MAPPER, &wf, DWORD_PTR(&WaveOutCallback), DWORD_PTR(this), CALLBACK_FUNCTION);
  m_open = m_openResult == MMSYSERR_NOERROR;
  m_device = m_open ? device : nullptr;
  return m_open;
}

void SNativeSound::InitBufferHeaders() {
  for (int i = 0; i < kMaxMixBuffers; i++) {
    m_headers[i].lpData = reinterpret_cast<LPSTR>(m_buffers[i]);
    m_headers[i].dwBufferLength = DWORD(m_bufferBytes);
    m_headers[i].dwUser = DWORD_PTR(i);
  }
}

void SNativeSound::SubmitBuffer(SMixBufferRecord* record, bool silent) {
  if (!m_device || !record->buffer) return;
  WAVEHDR* h = &m_headers[record->index];
  MOVIE_ASSERT(waveOutUnprepareHeader(m_device, h, sizeof *h) == MMSYSERR_NOERROR);
  if (silent)
    std::memset(record->buffer, (m_format & kSound16Bit) ? 0 : 0x80, size_t(m_bufferBytes));
  else
    MixSoundBuffer(record->index);
  MOVIE_ASSERT(waveOutPrepareHeader(m_device, h, sizeof *h) == MMSYSERR_NOERROR);
  MOVIE_ASSERT(waveOutWrite(m_device, h, sizeof *h) == MMSYSERR_NOERROR);
}

void CALLBACK SNativeSound::WaveOutCallback(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR p1, DWORD_PTR) {
  if (message != WOM_DONE) return;
  SNativeSound* self = reinterpret_cast<SNativeSound*>(instance);
  const WAVEHDR* h = reinterpret_cast<const WAVEHDR*>(p1);
  // Takes no lock: the close holds it while the device resets, which calls back here.
  self->BufferDone(int(h->dwUser));
  if (HANDLE e = self->m_event.load()) SetEvent(e);
}

void SNativeSound::StartMixThread() {
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  ThreadArgs* args = event ? new (std::nothrow) ThreadArgs{this, m_generation + 1, event} : nullptr;
  DWORD id = 0;
  HANDLE thread = args && !m_failThreadStart ? CreateThread(nullptr, 0, &MixThreadProc, args, 0, &id) : nullptr;
  m_failThreadStart = false;
  if (!thread) {
    // Without a thread nothing would refill the device: close it, so that the sounds stop now
    // and the next start tries again.
    delete args;
    if (event) CloseHandle(event);
    CloseSoundDevice();
    return;
  }
  m_generation++;
  m_threadsStarted++;
  m_thread = thread;
  m_threadId = id;
  m_event = event;
  SetThreadPriority(thread, THREAD_PRIORITY_TIME_CRITICAL);
}

DWORD WINAPI SNativeSound::MixThreadProc(LPVOID p) {
  ThreadArgs args = *static_cast<ThreadArgs*>(p);
  delete static_cast<ThreadArgs*>(p);
  args.sound->m_threadsRunning++;
  args.sound->MixLoop(args.generation, args.event);
  args.sound->m_threadsRunning--;
  return 0;
}

void SNativeSound::MixLoop(uint32_t generation, HANDLE event) {
  for (;;) {
    WaitForSingleObject(event, 10000);
    SoundLock();
    // Ends with its device: closed, or reopened with a thread of its own.
    if (!m_device || generation != m_generation) {
      // A thread that did not fit in the retired list closes its own event; the list's threads
      // are closed by whoever reaps or joins them.
      bool listed = false;
      for (int i = 0; i < m_retiredCount; i++) listed |= m_retired[i].id == GetCurrentThreadId();
      if (!listed) CloseHandle(event);
      SoundUnlock();
      return;
    }
    int free = 0;
    for (int i = 0; i < m_bufferCount; i++) {
      const WAVEHDR& h = m_headers[i];
      if ((h.dwFlags & WHDR_DONE) || !(h.dwFlags & WHDR_PREPARED)) {
        if (m_buffers[i]) SubmitBuffer(&m_records[i], false);
        free++;
      }
    }
    if (free > m_bufferCount - 2) AllocMixBuffer();
    if (m_idleCount > m_bufferCount) CloseSoundDevice();
    SoundUnlock();
  }
}

void SNativeSound::CloseSoundDevice() {
  if (!m_initialised || !m_open) {
    JoinRetiredThreads();
    return;
  }
  if (HANDLE e = m_event.load()) SetEvent(e);
  SoundLock();
  if (!m_open) {
    SoundUnlock();
    JoinRetiredThreads();
    return;
  }
  HWAVEOUT device = m_device;
  m_open = false;
  m_device = nullptr;
  MOVIE_ASSERT(waveOutReset(device) == MMSYSERR_NOERROR);
  for (int i = 0; i < m_bufferCount; i++) {
    MMRESULT r = MMSYSERR_NOERROR;
    for (int tries = 0; tries < 50; tries++) {
      r = waveOutUnprepareHeader(device, &m_headers[i], sizeof m_headers[i]);
      if (r != WAVERR_STILLPLAYING) break;
      Sleep(1);
    }
    MOVIE_ASSERT(r == MMSYSERR_NOERROR || r == WAVERR_STILLPLAYING);
  }
  MOVIE_ASSERT(waveOutClose(device) == MMSYSERR_NOERROR);
  // The thread is retired: it ends at its next wake-up, and is joined by whoever closes next
  // from another thread (never by itself).
  if (m_thread) {
    HANDLE event = m_event.load();
    SetEvent(event);
    ReapEndedThreads();
    if (m_retiredCount < kMaxRetired) {
      m_retired[m_retiredCount++] = {m_thread, m_threadId, event, false};
    } else {
      CloseHandle(m_thread);  // its event it closes itself when it ends
    }
    m_thread = nullptr;
    m_threadId = 0;
    m_event = nullptr;
    m_generation++;
  }
  SoundUnlock();
  JoinRetiredThreads();
}

void SNativeSound::ReapEndedThreads() {
  int kept = 0;
  for (int i = 0; i < m_retiredCount; i++) {
    Retired r = m_retired[i];
    if (!r.joining && WaitForSingleObject(r.thread, 0) == WAIT_OBJECT_0) {
      CloseHandle(r.thread);
      CloseHandle(r.event);
    } else {
      m_retired[kept++] = r;
    }
  }
  m_retiredCount = kept;
}

void SNativeSound::JoinRetiredThreads() {
  DWORD self = GetCurrentThreadId();
  // Retired threads take the lock once more to see that they are done: never wait for them while
  // holding it, nor from a mixing thread.
  if (!m_initialised || m_lockOwner == self || self == m_threadId) return;
  // The threads stay listed while they are joined: a listed thread leaves its event to the list,
  // and a joined one is not reaped by a close on another thread meanwhile.
  Retired joining[kMaxRetired];
  int count = 0;
  SoundLock();
  for (int i = 0; i < m_retiredCount; i++) {
    Retired& r = m_retired[i];
    if (r.joining || r.id == self) continue;  // joined elsewhere; a thread cannot wait for itself
    r.joining = true;
    joining[count++] = r;
  }
  SoundUnlock();
  if (count == 0) return;
  for (int i = 0; i < count; i++) {
    SetEvent(joining[i].event);
    WaitForSingleObject(joining[i].thread, INFINITE);
  }
  SoundLock();
  int kept = 0;
  for (int i = 0; i < m_retiredCount; i++) {
    bool joined = false;
    for (int j = 0; j < count; j++) joined |= m_retired[i].thread == joining[j].thread;
    if (!joined) m_retired[kept++] = m_retired[i];
  }
  m_retiredCount = kept;
  SoundUnlock();
  for (int i = 0; i < count; i++) {
    CloseHandle(joining[i].thread);
    CloseHandle(joining[i].event);
  }
}

SNativeSound& NativeSoundMixer() {
  static SNativeSound mixer;
  return mixer;
}

bool InstallNativeSound() {
  // The mixer is made first so that it is destroyed last: the movies' sound still stops its
  // streams on it when it goes.
  SNativeSound& mixer = NativeSoundMixer();
  MovieSound().SetMixer(&mixer);
  SetTimelineSound(&MovieSound());
  return true;
}
