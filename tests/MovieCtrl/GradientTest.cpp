// Gradient ramps, worked out from the interpolation and premultiplication rules.
#include <gtest/gtest.h>

#include "MovieCtrl/raster/SGradient.h"
#include "MovieCtrl/raster/SRasterColor.h"

using namespace movie;

TEST(GradientRamp, BlackToWhiteExtendsToTheEnd) {
  SGradient g = {};
  g.stopCount = 2;
  g.ratios[0] = 0;
  g.ratios[1] = 255;
  g.colors[0] = 0xff000000u;
  g.colors[1] = 0xffffffffu;
  uint32_t ramp[257];
  BuildGradientRamp(g, ramp);
  EXPECT_EQ(ramp[0], 0xff000000u);
  EXPECT_EQ(ramp[255], 0xffffffffu);
  EXPECT_EQ(ramp[256], 0xffffffffu);
  // Entry 100: 255 * 100 / 255 = 100 in each channel.
  EXPECT_EQ(ramp[100], 0xff646464u);
}

TEST(GradientRamp, InteriorStopsAndPremultiply) {
  SGradient g = {};
  g.stopCount = 3;
  g.ratios[0] = 64;
  g.ratios[1] = 128;
  g.ratios[2] = 192;
  g.colors[0] = 0xff0000ffu;  // red
  g.colors[1] = 0x00ff0000u;  // blue, alpha 0
  g.colors[2] = 0x8000ff00u;  // green, alpha 128
  uint32_t ramp[257];
  BuildGradientRamp(g, ramp);
  EXPECT_EQ(ramp[0], 0xffff0000u);   // before the first stop: its colour
  EXPECT_EQ(ramp[128], 0u);          // alpha 0 zeroes the entry
  EXPECT_EQ(ramp[256], ramp[192]);   // the last colour extends
  // Entry 96 lies halfway from red to transparent blue: red (0*32 + 255*32)/64 = 127,
  // blue 127, alpha 127; premultiplied by (127 + 1) >> 8: 127 * 128 >> 8 = 63.
  EXPECT_EQ(ramp[96], 127u << 24 | 63u << 16 | 0u << 8 | 63u);
  // Entry 192: green 255 at alpha 128 -> 255 * 129 >> 8 = 128.
  EXPECT_EQ(ramp[192], 128u << 24 | 128u << 8);
}

TEST(GradientIndex, LinearAndRadial) {
  SGradient g = {};
  // Identity device-to-gradient matrix: linear index = ((x << 8) >> 15) + 128, at the centre.
  MatrixIdentity(&g.matrix);
  EXPECT_EQ(GradientIndex(g, 0, 0), 128);
  EXPECT_EQ(GradientIndex(g, 256, 0), 130);
  EXPECT_EQ(GradientIndex(g, -100000, 0), 0);
  EXPECT_EQ(GradientIndex(g, 100000, 0), 256);
  g.fillType = kGradientRadial;
  EXPECT_EQ(GradientIndex(g, 0, 0), 0);
  EXPECT_EQ(GradientIndex(g, 3 * 64, 4 * 64), (5 * 64 * 256) >> 14);
  EXPECT_EQ(GradientIndex(g, 1 << 20, 0), 256);
}

// Anti-aliased edge pixels are sampled one by one, the interior by spans: both give the same
// colour at every pixel, for linear and radial gradients under scales, rotations and offsets.
TEST(GradientIndex, PixelAndSpanSamplesAgree) {
  SGradient g = {};
  g.stopCount = 3;
  g.ratios[1] = 100;
  g.ratios[2] = 255;
  g.colors[0] = 0xff0000ffu;
  g.colors[1] = 0xff00ff00u;
  g.colors[2] = 0x80ff0000u;
  uint32_t ramp[257];
  BuildGradientRamp(g, ramp);
  const SMatrix matrices[] = {
      {0x800000, 0, 0, 0x10000, -0x400000, 0},                        // a ratio step a pixel
      {0x2d413c, 0x2d413c, -0x2d413c, 0x2d413c, -0x300000, 0x120000},  // rotated 45 degrees
      {0x61a8, -0x3a98, 0x3a98, 0x61a8, -0x200000, -0x180000},        // wide and turned
  };
  for (int type : {0, kGradientRadial}) {
    for (const SMatrix& m : matrices) {
      g.fillType = type;
      g.matrix = m;
      SRasterColor c;
      InitRasterColor(&c, nullptr);
      SetGradientColor(&c, &g, ramp);
      for (int32_t y : {0, 7, 40, 131}) {
        SRGBA16 span[256];
        SampleSpan(c, -20, 236, y, span);
        for (int32_t i = 0; i < 256; ++i) {
          SRGBA16 p = SampleColor(c, -20 + i, y);
          ASSERT_TRUE(p.gb == span[i].gb && p.ar == span[i].ar) << type << " x " << -20 + i << " y " << y;
        }
      }
    }
  }
}
