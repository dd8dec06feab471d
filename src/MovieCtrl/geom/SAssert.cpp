/*
 * Tallies assertion stops in a process-wide atomic counter that is read and reset with relaxed
 * ordering, and on Windows it also breaks into an attached debugger.
 */
#include "MovieCtrl/geom/SAssert.h"

#include <atomic>
#if defined(_WIN32)
extern "C" __declspec(dllimport) int __stdcall IsDebuggerPresent(void);
extern "C" __declspec(dllimport) void __stdcall DebugBreak(void);
#endif

namespace movie {
namespace {
std::atomic<uint32_t> g_assertStops{0};
}

void AssertStop(const char* /*what*/) {
  g_assertStops.fetch_add(1, std::memory_order_relaxed);
#if defined(_WIN32)
  if (IsDebuggerPresent()) DebugBreak();
#endif
}

uint32_t AssertStopCount() { return g_assertStops.load(std::memory_order_relaxed); }
void ResetAssertStopCount() { g_assertStops.store(0, std::memory_order_relaxed); }

}  // namespace movie
