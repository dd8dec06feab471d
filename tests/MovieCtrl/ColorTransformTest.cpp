// Colour transforms and premultiplied blending.
#include <gtest/gtest.h>

#include "MovieCtrl/geom/SColorTransform.h"

using namespace movie;

TEST(ColorTransform, ConcatWithIdentityAndFlags) {
  SColorTransform id, t, o;
  CxformClear(&id);
  // Multipliers are 8.8 fixed point, 256 being 1.0 as 378 uses; a cleared transform has no flag
  // set.
  EXPECT_EQ(id.flags, 0u);
  t = id;
  t.redMul = 128;
  t.blueAdd = 10;
  // CxformSetFlags derives the flags from the fields: a multiplier other than 256 sets kCxformMul,
  // a nonzero offset kCxformAdd.
  CxformSetFlags(&t);
  EXPECT_EQ(t.flags, kCxformMul | kCxformAdd);
  o = id;
  CxformConcat(&o, t);
  EXPECT_TRUE(CxformEqual(o, t));
  o = t;
  CxformConcat(&o, id);
  EXPECT_TRUE(CxformEqual(o, t));
  // outer (mul 128, add 10 on blue) after inner (add 20 on blue, mul 512 on red).
  SColorTransform inner = id;
  inner.blueAdd = 20;
  inner.redMul = 512;
  CxformSetFlags(&inner);
  o = t;
  CxformConcat(&o, inner);
  // The inner offset passes through the outer blue multiplier (256) before the outer offset: 10 +
  // 20 = 30; red: 512 * 128 >> 8 = 256.
  EXPECT_EQ(o.blueAdd, 10 + ((20 * 256) >> 8));
  EXPECT_EQ(o.redMul, (512 * 128) >> 8);
}

TEST(ColorTransform, OffsetsClamp) {
  SColorTransform t;
  CxformClear(&t);
  t.redAdd = 10;
  CxformSetFlags(&t);
  // Red is the low byte of the packed pixel: 0xfa = 250, plus 10 is 260, clamped to 255; -260
  // clamps to 0.
  EXPECT_EQ(CxformApply(t, 0xff0000fau) & 0xff, 255u);
  t.redAdd = -260;
  EXPECT_EQ(CxformApply(t, 0xff0000fau) & 0xff, 0u);
  SRGBA16 px = MakeRGBA16(250, 3, 100, 255);
  t.redAdd = 10;
  t.greenAdd = -5;
  CxformSetFlags(&t);
  // The 16-bit span clamps the same way: red 250 + 10 gives 255, green 3 - 5 gives 0, blue without
  // offset stays 100.
  CxformApplySpan(t, &px, 1);
  EXPECT_EQ(px.Red(), 255u);
  EXPECT_EQ(px.Green(), 0u);
  EXPECT_EQ(px.Blue(), 100u);
  t.alphaMul = 128;
  CxformSetFlags(&t);
  CxformApplySpan(t, &px, 1);
  // Alpha 255 * 128 >> 8 = 127 in both the span and the packed form.
  EXPECT_EQ(px.Alpha(), 127u);
  EXPECT_EQ(CxformApply(t, 0xff000000u) >> 24, 127u);
}

TEST(Blend, OpaqueReplacesZeroKeeps) {
  SRGBA16 d[2] = {MakeRGBA16(10, 20, 30, 255), MakeRGBA16(10, 20, 30, 255)};
  SRGBA16 s[2] = {MakeRGBA16(200, 100, 50, 255), MakeRGBA16(0, 0, 0, 0)};
  // An opaque source replaces the destination; a source with alpha 0 leaves it as it was.
  BlendPixels(s, d, 2);
  EXPECT_EQ(d[0].Red(), 200u);
  EXPECT_EQ(d[0].Blue(), 50u);
  EXPECT_EQ(d[1].Red(), 10u);
  EXPECT_EQ(d[1].Blue(), 30u);
  // Half-transparent white over black: 128 + 0.
  SRGBA16 b = MakeRGBA16(0, 0, 0, 255);
  BlendOver(MakeRGBA16(128, 128, 128, 128), &b);
  EXPECT_EQ(b.Red(), 128u);
  // The source is premultiplied: red 128 + black, and alpha 128 plus the destination's 255 scaled
  // by the remaining 128/256, which is 127.
  EXPECT_EQ(b.Alpha(), 128u + ((255 * 128) >> 8));
}
