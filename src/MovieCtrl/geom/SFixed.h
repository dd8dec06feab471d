#pragma once
// Number formats of the movie engine and fixed-point trigonometry.
//   twips: 32-bit signed, 1/20 pixel.   16.16: 32-bit signed, 0x10000 = 1.0.
//   8.8: 16-bit, 256 = 1.0.             angle: degrees with a caller-given count of fraction bits.
#include <climits>
#include <cstdint>

namespace movie {

typedef int32_t STwips;
typedef int32_t SFixed;    // 16.16
typedef int16_t SFixed8;   // 8.8

const SFixed kFixedOne = 0x10000;
const SFixed kFixedHalf = 0x8000;

// 64-bit product shifted right arithmetically by 16 (rounds toward minus infinity).
inline SFixed FixedMul(int32_t a, int32_t b) {
  return (SFixed)(((int64_t)a * b) >> 16);
}
// Dividend shifted left by 16 in 64 bits, truncated toward zero; a zero divisor yields 0.
inline SFixed FixedDiv(int32_t a, int32_t b) {
  return b ? (SFixed)(((int64_t)a * 65536) / b) : 0;
}

// 64-bit intermediates brought back to 32 bits without wrapping.
inline int32_t Saturate32(int64_t v) {
  return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : (int32_t)v);
}
inline int64_t Abs64(int64_t v) { return v < 0 ? -v : v; }

// Sine of an angle in [0, 90] degrees: n fraction bits in, o (below 31) out.
int32_t SinLookup(int32_t angle, int n, int o);
int32_t FixedSin(int32_t angle, int n, int o);
int32_t FixedCos(int32_t angle, int n, int o);
// Arctangent in degrees of x in [0, 1] (n fraction bits), o fraction bits out.
int32_t FixedAtanCore(int32_t x, int n, int o);
// Arctangent in degrees of any x, in (-90, 90).
int32_t FixedAtan(int32_t x, int n, int o);
// Angle of (x, y) in degrees, in [-180, 180].
int32_t FixedAtan2(int32_t y, int32_t x, int n, int o);

extern const uint32_t g_sinTable[512];
extern const uint32_t g_hypotTable[66];

}  // namespace movie
