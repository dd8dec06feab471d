// Fixed-point trigonometry: exact values from the table formulas and the stated rounding.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "MovieCtrl/geom/SAssert.h"
#include "MovieCtrl/geom/SFixed.h"

using namespace movie;

namespace {
// One degree in 16.16 fixed point; angles in these tests are in degrees, not radians.
const int32_t kDeg = 1 << 16;
const double kPi = 3.14159265358979323846;
double Degrees(int32_t v) { return v / 65536.0; }
}  // namespace

TEST(FixedSinCos, ExactAnglesAndFolding) {
  // The last argument is the result's fraction bits, as 632 shows, so 0x10000 is exactly 1.0; 450
  // degrees folds to 90.
  EXPECT_EQ(FixedSin(90 * kDeg, 16, 16), 0x10000);
  EXPECT_EQ(FixedSin(-90 * kDeg, 16, 16), -0x10000);
  EXPECT_EQ(FixedCos(0, 16, 16), 0x10000);
  EXPECT_EQ(FixedSin(450 * kDeg, 16, 16), FixedSin(90 * kDeg, 16, 16));
  // sin 30 degrees: table entry 120 is exactly 2^30; (2^30 + 2^14) >> 15 = 0x8000.
  EXPECT_EQ(FixedSin(30 * kDeg, 16, 16), 0x8000);
  EXPECT_EQ(FixedCos(60 * kDeg, 16, 16), 0x8000);
  // Quadrant folding gives the negative signs: cos 120 and sin 210 are both -0.5.
  EXPECT_EQ(FixedCos(120 * kDeg, 16, 16), -0x8000);
  EXPECT_EQ(FixedSin(210 * kDeg, 16, 16), -0x8000);
  EXPECT_EQ(FixedSin(0, 16, 16), 0);
  EXPECT_EQ(FixedSin(180 * kDeg, 16, 16), 0);
}

TEST(FixedSinCos, TableEntriesAreExact) {
  // The table steps by quarter degrees (entry 120 is 30 degrees, entry 360 is 90) scaled by 2^31,
  // so sin 90 fills all 32 bits of the unsigned entry.
  EXPECT_EQ(g_sinTable[0], 0u);
  EXPECT_EQ(g_sinTable[120], 0x40000000u);
  EXPECT_EQ(g_sinTable[360], 0x80000000u);
  // sin(0.25 degree) * 2^31 = 9370135.6...
  EXPECT_EQ(g_sinTable[1], 9370135u);
  // The hypot table is checked at its start and at entries 64 and 65, which hold the same value.
  EXPECT_EQ(g_hypotTable[0], 0x100000u);
  EXPECT_EQ(g_hypotTable[64], 0x16a09eu);
  EXPECT_EQ(g_hypotTable[65], 0x16a09eu);
}

TEST(FixedSinCos, InterpolatesBetweenQuarterDegrees) {
  // 10.125 degrees lies halfway between entries 40 and 41.
  int32_t a = 10 * kDeg + kDeg / 8;
  // A table step spans 2^14 units of 16.16 degrees, so the 8192 units past entry 40 weigh the
  // difference by 8192 >> 14, one half.
  int64_t s = g_sinTable[40] + (((int64_t)(kDeg / 8) * (g_sinTable[41] - g_sinTable[40])) >> 14);
  // Rounding from 2^31 to 2^16 scale adds 2^14 before shifting by 15.
  EXPECT_EQ(FixedSin(a, 16, 16), (int32_t)((s + (1 << 14)) >> 15));
  // Sweeping two full turns both ways at odd 7-degree steps checks every quadrant against the
  // library within 2 units of 1/65536.
  for (int d = -720; d <= 720; d += 7) {
    double want = std::sin(d * kPi / 180) * 65536;
    EXPECT_NEAR(FixedSin(d * kDeg, 16, 16), want, 2) << d;
    EXPECT_NEAR(FixedCos(d * kDeg, 16, 16), std::cos(d * kPi / 180) * 65536, 2) << d;
  }
}

TEST(FixedSinCos, MostNegativeAngleDoesNotOverflow) {
  // -2^31 in 16.16 degrees is -32768 degrees = 352 degrees after floor modulo 360.
  int32_t want = FixedSin(352 * kDeg, 16, 16);
  // sin 352 = -sin 8, so the folded result can be checked against a small angle.
  EXPECT_EQ(want, -FixedSin(8 * kDeg, 16, 16));
  EXPECT_EQ(FixedSin(INT32_MIN, 16, 16), want);
  EXPECT_EQ(FixedCos(INT32_MIN, 16, 16), FixedCos(352 * kDeg, 16, 16));
  // The largest angle must equal its remainder modulo 360 degrees.
  EXPECT_EQ(FixedSin(INT32_MAX, 16, 16), FixedSin(INT32_MAX % (360 * kDeg), 16, 16));
}

TEST(FixedSinCos, TooManyResultBitsStopsAndGoesOn) {
  uint32_t before = AssertStopCount();
  // Asking for 31 result bits counts one assert stop but still returns a value, near sin 45 at 30
  // fraction bits within 2^12.
  int32_t r = SinLookup(45 * kDeg, 16, 31);
  EXPECT_EQ(AssertStopCount(), before + 1);
  EXPECT_NEAR(r, std::sin(kPi / 4) * (1 << 30), 1 << 12);
}

TEST(FixedAtan, CoreAndReciprocal) {
  // Odd symmetry: atan of -0.5 is minus atan of 0.5; 1.0 gives 45 degrees within 0.002.
  EXPECT_EQ(FixedAtanCore(0, 16, 16), 0);
  EXPECT_NEAR(Degrees(FixedAtanCore(0x10000, 16, 16)), 45.0, 0.002);
  EXPECT_NEAR(Degrees(FixedAtan(0x8000, 16, 16)), std::atan(0.5) * 180 / kPi, 0.002);
  EXPECT_NEAR(Degrees(FixedAtan(-0x8000, 16, 16)), -std::atan(0.5) * 180 / kPi, 0.002);
  // Beyond 1 the reciprocal 2^32 / x is taken in 64 bits.
  EXPECT_NEAR(Degrees(FixedAtan(4 << 16, 16, 16)), std::atan(4.0) * 180 / kPi, 0.002);
  // INT32_MAX is about 32768 in 16.16, so the angle is within 0.01 of 90 degrees.
  EXPECT_NEAR(Degrees(FixedAtan(INT32_MAX, 16, 16)), 90.0, 0.01);
  EXPECT_NEAR(Degrees(FixedAtan(INT32_MIN, 16, 16)), -90.0, 0.01);
  // Result in 20 fraction bits (90 degrees is 0x5a00000): 32768 is 1/32768 radian short of it.
  EXPECT_NEAR(FixedAtan(INT32_MAX, 16, 20), (90 - std::atan(1.0 / 32768) * 180 / kPi) * (1 << 20), 64);
}

TEST(FixedAtan2, QuadrantsAndAxes) {
  // Arguments are (y, x); with x zero the sign of y picks +90 or -90, and (0, 0) takes the +90
  // path.
  EXPECT_EQ(FixedAtan2(0, 0, 16, 16), 90 * kDeg);
  EXPECT_EQ(FixedAtan2(5, 0, 16, 16), 90 * kDeg);
  EXPECT_EQ(FixedAtan2(-5, 0, 16, 16), -90 * kDeg);
  // y zero with negative x gives 180, with positive x 0.
  EXPECT_EQ(FixedAtan2(0, -1, 16, 16), 180 * kDeg);
  EXPECT_EQ(FixedAtan2(0, 7, 16, 16), 0);
  EXPECT_NEAR(Degrees(FixedAtan2(-1, -1, 16, 16)), -135.0, 0.002);
  EXPECT_NEAR(Degrees(FixedAtan2(1, -1, 16, 16)), 135.0, 0.002);
  for (int d = -179; d <= 179; d += 11) {
    double r = d * kPi / 180;
    // Points on a circle of radius 100000, rounded, keep the quotient precise enough for 0.01
    // degrees.
    int32_t y = (int32_t)std::lround(std::sin(r) * 100000), x = (int32_t)std::lround(std::cos(r) * 100000);
    EXPECT_NEAR(Degrees(FixedAtan2(y, x, 16, 16)), d, 0.01) << d;
  }
}

TEST(FixedAtan2, SteepQuotientSaturates) {
  // y / x far beyond 32 bits of 16.16 must give about 90 degrees, not a wrapped quotient.
  EXPECT_NEAR(Degrees(FixedAtan2(1000000, 1, 16, 16)), 90.0, 0.01);
  EXPECT_NEAR(Degrees(FixedAtan2(-1000000, 1, 16, 16)), -90.0, 0.01);
  // Even with x negative, a y this large relative to x gives an angle within 0.01 of 90 degrees.
  EXPECT_NEAR(Degrees(FixedAtan2(INT32_MAX, -1, 16, 16)), 90.0, 0.01);
  EXPECT_NEAR(Degrees(FixedAtan2(INT32_MIN, -1, 16, 16)), -90.0, 0.01);
  // 65536 / 1 in 16.16 is 2^32: exactly the case that truncated to 0.
  EXPECT_NEAR(Degrees(FixedAtan2(65536, 1, 16, 16)), 90.0, 0.01);
}
