#pragma once
// Engine times are milliseconds masked to 31 bits, so they wrap about every 24.8 days. Two times
// are compared through their wrapped difference, never directly: after the wrap a "later" time is
// numerically smaller.
#include <cstdint>

namespace movie {

const uint32_t kTimeMask = 0x7FFFFFFFu;

inline uint32_t MaskTime(uint32_t ms) { return ms & kTimeMask; }
// Signed difference a - b of two masked times, in (-2^30, 2^30].
inline int32_t TimeDiff(uint32_t a, uint32_t b) {
  uint32_t d = (a - b) & kTimeMask;
  return d > 0x40000000u ? -static_cast<int32_t>(0x80000000u - d) : static_cast<int32_t>(d);
}
inline bool TimeBefore(uint32_t a, uint32_t b) { return TimeDiff(a, b) < 0; }
// Milliseconds from an earlier time to a later one.
inline uint32_t TimeElapsed(uint32_t later, uint32_t earlier) { return (later - earlier) & kTimeMask; }

}  // namespace movie
