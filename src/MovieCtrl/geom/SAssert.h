#pragma once
// The movie engine's assertion stop: an impossible state breaks into an attached debugger and
// processing goes on with the caller's fallback. Without a debugger it is a no-op that is counted,
// so tests can see that a fallback was taken.
#include <cstdint>

namespace movie {

void AssertStop(const char* what);
// Number of assertion stops since start (or since the last reset).
uint32_t AssertStopCount();
void ResetAssertStopCount();

}  // namespace movie

#define MOVIE_ASSERT(cond)                                  \
  do {                                                      \
    if (!(cond)) ::movie::AssertStop(#cond);                \
  } while (0)
