/*
 * Counts every debug-break request in an atomic counter. It traps only when a debugger is found:
 * through IsDebuggerPresent on Windows, elsewhere through a nonzero TracerPid in
 * /proc/self/status.
 */
#include "mp3/Mp3Debug.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
extern "C" __declspec(dllimport) int __stdcall IsDebuggerPresent(void);
extern "C" __declspec(dllimport) void __stdcall DebugBreak(void);
#else
#include <csignal>
#endif

namespace {
std::atomic<unsigned> g_breaks{0};

bool DebuggerAttached() {
#ifdef _WIN32
  return IsDebuggerPresent() != 0;
#else
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return false;
  char line[256];
  bool traced = false;
  while (std::fgets(line, sizeof line, f)) {
    if (std::strncmp(line, "TracerPid:", 10) == 0) {
      // A missing file or field is treated as no debugger.
      traced = std::strtol(line + 10, nullptr, 10) != 0;
      break;
    }
  }
  std::fclose(f);
  return traced;
#endif
}
}  // namespace

void Mp3DebugBreak() {
  // The count includes calls made without a debugger.
  ++g_breaks;
  if (!DebuggerAttached()) return;
#ifdef _WIN32
  DebugBreak();
#else
  std::raise(SIGTRAP);
#endif
}

unsigned Mp3DebugBreakCount() { return g_breaks.load(); }
