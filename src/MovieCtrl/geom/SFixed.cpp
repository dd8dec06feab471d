/*
 * Computes fixed-point sine, cosine and arctangent in degrees, each with n fraction bits in and o
 * fraction bits out. FixedSin and FixedCos fold any angle into [0, 90] and read SinLookup's
 * interpolated table. FixedAtan2 divides y by x and hands the quotient to FixedAtan, which maps
 * magnitudes above one onto FixedAtanCore as 90 minus the angle of the reciprocal.
 */
#include "MovieCtrl/geom/SFixed.h"

#include <climits>

#include "MovieCtrl/geom/SAssert.h"

namespace movie {

const uint32_t g_sinTable[512] = {
#include "MovieCtrl/geom/SSinTable.inc"
};

const uint32_t g_hypotTable[66] = {
#include "MovieCtrl/geom/SHypotTable.inc"
};

namespace {

// Newton form of atan(x) in degrees through 11 knots in [0, 1], all in units of 2^-25.
const int32_t kAtanKnots[11] = {0x0,      0xd1b,    0x4189,    0x8312,    0x51eb8,  0x333333,
                                0x999999, 0x1000000, 0x1666666, 0x1cccccc, 0x2000000};
const int32_t kAtanCoefs[11] = {
    0x0,           0x72977063,           (int32_t)0xfffa2214u, (int32_t)0xd9cd8811u,
    0x440d74,      0x16bc31bb,           (int32_t)0xf9c12219u, (int32_t)0xf59cab63u,
    0xa44f19d,     (int32_t)0xfceb901au, (int32_t)0xfe34e3a5u};

// 90 and 180 degrees (given in 12.20) rounded to o fraction bits.
int64_t DegreesIn(int64_t deg20, int o) {
  // Exact at 20 or more bits; below that, rounded half up by adding half of the dropped unit.
  if (o >= 20) return deg20 << (o - 20);
  return (deg20 + (1LL << (19 - o))) >> (20 - o);
}

// Floor modulo into [0, period).
int64_t FloorMod(int64_t v, int64_t period) {
  // C++ % keeps the dividend's sign, so -30 % 360 is -30 and becomes 330.
  int64_t r = v % period;
  return r < 0 ? r + period : r;
}

}  // namespace

int32_t SinLookup(int32_t angle, int n, int o) {
  // The rounding term 1 << (30 - o) below needs o at most 30.
  if (o >= 31) {
    AssertStop("SinLookup result bits");
    o = 30;
  }
  int64_t a = angle;
  int64_t i;
  int64_t f;
  int64_t s;
  if (n >= 2) {
    // The index counts quarter degrees (a shifted right by n - 2); f is the part of a below that
    // quarter step, in units of 2^-n degrees.
    i = (a >> (n - 2)) & 0x1ff;
    f = a - (i << (n - 2));
  } else {
    i = (a << (2 - n)) & 0x1ff;
    f = 0;
  }
  if (i > 510) i = 510;
  s = g_sinTable[i];
  if (f) {
    int64_t diff = (int64_t)g_sinTable[i + 1] - (int64_t)g_sinTable[i];
    s += (f * diff) >> (n - 2);
  }
  // Entries carry 31 fraction bits, as this shift shows; the result is rounded half up to o bits.
  return (int32_t)(uint32_t)((uint64_t)(s + (1LL << (30 - o))) >> (31 - o));
}

int32_t FixedSin(int32_t angle, int n, int o) {
  const int64_t f90 = 90LL << n, f180 = 180LL << n, f360 = 360LL << n;
  int64_t a = FloorMod(angle, f360);
  bool negate = false;
  // sin(a + 180) = -sin a and sin(180 - a) = sin a, so 200 degrees reads sin 20, negated.
  if (a >= f180) {
    negate = true;
    a -= f180;
  }
  if (a > f90) a = f180 - a;
  int32_t r = SinLookup((int32_t)a, n, o);
  return negate ? -r : r;
}

int32_t FixedCos(int32_t angle, int n, int o) {
  const int64_t f90 = 90LL << n, f180 = 180LL << n, f270 = 270LL << n, f360 = 360LL << n;
  int64_t a = FloorMod(angle, f360);
  // cos a is sin(a - 270) on [270, 360), -sin(a - 90) folded about 90 on [90, 270), and sin(90 -
  // a) below 90; 200 degrees gives -sin 70.
  if (a >= f270) return SinLookup((int32_t)(a - f270), n, o);
  if (a >= f90) {
    int64_t v = a - f90;
    if (v > f90) v = f180 - v;
    return -SinLookup((int32_t)v, n, o);
  }
  return SinLookup((int32_t)(f90 - a), n, o);
}

int32_t FixedAtanCore(int32_t x, int n, int o) {
  // t is put in the knots' 25 fraction bits, then the Newton form is evaluated from the last
  // coefficient down.
  int64_t t = n <= 25 ? (int64_t)x << (25 - n) : (int64_t)x >> (n - 25);
  int64_t v = kAtanCoefs[10];
  for (int k = 9; k >= 0; --k) v = kAtanCoefs[k] + (((t - kAtanKnots[k]) * v) >> 25);
  if (25 - o >= 1) return (int32_t)((v + (1LL << (24 - o))) >> (25 - o));
  return (int32_t)(v << (o - 25));
}

int32_t FixedAtan(int32_t x, int n, int o) {
  int64_t a = x == INT32_MIN ? INT32_MAX : (x < 0 ? -(int64_t)x : x);
  int64_t one = 1LL << n;
  int64_t r;
  // Above one, atan x = 90 - atan(1/x): x = 2.0 at n = 16 gives a reciprocal of 32768 (0.5) and
  // about 63.4 degrees.
  if (a > one) {
    // 1 << n << n overflows 32 bits for n = 16: the reciprocal is formed in 64.
    r = DegreesIn(0x5a00000, o) - FixedAtanCore((int32_t)((one << n) / a), n, o);
  } else {
    r = FixedAtanCore((int32_t)a, n, o);
  }
  return (int32_t)(x < 0 ? -r : r);
}

int32_t FixedAtan2(int32_t y, int32_t x, int n, int o) {
  // A vertical vector gives 90 degrees, or -90 when y is negative.
  if (x == 0) {
    int64_t r = DegreesIn(0x5a00000, o);
    return (int32_t)(y < 0 ? -r : r);
  }
  // The quotient saturates: a steep vector must come out near 90 degrees, not wrap.
  int64_t r = FixedAtan(Saturate32((int64_t)y * (1LL << n) / x), n, o);
  // For negative x, atan(y/x) is off by 180: (x, y) = (-1, 1) gives -45 + 180 = 135.
  if (x < 0) {
    int64_t half = DegreesIn(0xb400000, o);
    r = y < 0 ? r - half : r + half;
  }
  return (int32_t)r;
}

}  // namespace movie
