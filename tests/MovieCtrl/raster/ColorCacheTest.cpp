// Tables of the colour caches, palette patterns, special modes, pooled and radial gradients.
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

#include <cstdlib>

#include "MovieCtrl/raster/SBitmapFill.h"
#include "MovieCtrl/raster/SColorCache.h"
#include "support/STestRenderer.h"

using namespace movie;
using movie_test::TestRenderer;

TEST(ColorCacheTables, BilinearWeightsAndSquares) {
  BuildDitherTables();
  for (int e = 0; e < 64; ++e) {
    const uint32_t* w = g_bilinearWeights[e];
    EXPECT_EQ(w[0] + w[1] + w[2] + w[3], 8u) << e;
  }
  auto eq = [](int e, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    const uint32_t* w = g_bilinearWeights[e];
    EXPECT_TRUE(w[0] == a && w[1] == b && w[2] == c && w[3] == d) << e << ": " << w[0] << w[1] << w[2] << w[3];
  };
  eq(0, 8, 0, 0, 0);
  eq(8 * 4 + 4, 2, 2, 2, 2);
  eq(8 * 1 + 0, 7, 1, 0, 0);
  eq(8 * 0 + 1, 7, 0, 1, 0);
  eq(8 * 1 + 1, 6, 1, 1, 0);
  eq(8 * 3 + 5, 2, 1, 3, 2);
  eq(8 * 7 + 7, 0, 1, 1, 6);  // the first largest takes the remainder
  EXPECT_EQ(g_squareTable[0], 0);
  EXPECT_EQ(g_squareTable[255], 65025);
  EXPECT_EQ(g_squareTable[256], 65535);
  EXPECT_EQ(g_squareTable[257], 65535);
  EXPECT_EQ(g_patternLevels[0], 0xffff);
  EXPECT_EQ(g_patternLevels[8], 0x5a5a);
  EXPECT_EQ(g_patternLevels[16], 0x0000);
}

TEST(ColorCacheTables, PatternCellsPerFormat) {
  uint8_t cell[4][16];
  BuildPatternCell(0x5a5a, 0, 1, 2, kPix8, cell);
  // Row 0 nibble 0101: B A B A; row 1 nibble 1010: A B A B.
  EXPECT_EQ(cell[0][0], 2);
  EXPECT_EQ(cell[0][1], 1);
  EXPECT_EQ(cell[0][3], 1);
  EXPECT_EQ(cell[1][0], 1);
  EXPECT_EQ(cell[1][1], 2);
  BuildPatternCell(0x5a5a, 1, 1, 2, kPix8, cell);  // rotated left by one pixel
  EXPECT_EQ(cell[0][0], 1);
  EXPECT_EQ(cell[0][1], 2);
  BuildPatternCell(0x5a5a, 0, 1, 0, kPix1, cell);
  EXPECT_EQ(cell[0][0], 0x55);
  EXPECT_EQ(cell[0][3], 0x55);
  EXPECT_EQ(cell[1][2], 0xaa);
  BuildPatternCell(0x5a5a, 0, 1, 1, kPix1, cell);
  EXPECT_EQ(cell[2][1], 0xff);
  BuildPatternCell(0x5a5a, 0, 0, 1, kPix1, cell);
  EXPECT_EQ(cell[0][0], 0xaa);
  BuildPatternCell(0x8000, 0, 3, 1, kPix2, cell);
  EXPECT_EQ(cell[0][0], 0xd5);  // 11 01 01 01
  EXPECT_EQ(cell[1][0], 0x55);
  BuildPatternCell(0x4000, 0, 0xa, 0x5, kPix4, cell);
  EXPECT_EQ(cell[0][0], 0x5a);
  EXPECT_EQ(cell[0][1], 0x55);
  EXPECT_EQ(cell[0][2], 0x5a);
  BuildPatternCell(0x1000, 0, 0x1234, 0xbeef, kPix565, cell);
  EXPECT_EQ(cell[0][6], 0x34);
  EXPECT_EQ(cell[0][7], 0x12);
  EXPECT_EQ(cell[0][0], 0xef);
  BuildPatternCell(0x1000, 0, 0x11223344, 0, kPix32, cell);
  EXPECT_EQ(cell[0][12], 0x44);
  EXPECT_EQ(cell[0][15], 0x11);
}

namespace {
void CoverAll(TestRenderer& r, int fill, double w, double h) {
  r.Rect(0, 0, w, h);
  r.EndObject(fill, kRuleToggle);
}
}  // namespace

TEST(SolidPatterns, PaletteColoursArePureOthersMixTwoEntries) {
  SColorTable greys = {16, {0}};  // 16 greys, 17 apart
  for (uint32_t i = 0; i < 16; ++i) greys.colors[i] = 0xff000000u | (i * 17) * 0x010101u;
  TestRenderer r(8, 8, kPix8, &greys);
  const SColorInfo* info = r.bits.colorInfo;
  ASSERT_NE(info, nullptr);
  int exactIndex = info->inverse[InverseIndex(0x90, 0x90, 0x90)];
  uint32_t exact = info->table.colors[exactIndex] & 255;
  int pure = r.AddSolid(exact, exact, exact);
  r.Rect(0, 0, 8, 4);
  r.EndObject(pure, kRuleToggle);
  // A colour the grey palette lacks: a two-colour pattern whose average comes close.
  int mixed = r.AddSolid(0x80, 0x80, 0x80);
  r.Rect(0, 4, 8, 8);
  r.EndObject(mixed, kRuleToggle);
  r.Paint();
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(r.bits.Row((uint32_t)y)[x], exactIndex) << x << "," << y;
  int values[256] = {0}, distinct = 0;
  for (int y = 4; y < 8; ++y)
    for (int x = 0; x < 4; ++x)
      if (!values[r.bits.Row((uint32_t)y)[x]]++) ++distinct;
  EXPECT_EQ(distinct, 2);
  int sum = 0;
  for (int y = 4; y < 8; ++y)
    for (int x = 0; x < 4; ++x) sum += (int)(greys.colors[r.bits.Row((uint32_t)y)[x]] & 255);
  EXPECT_NEAR(sum / 16.0, 128.0, 4.0);
  // The pattern repeats every 4 pixels in both directions.
  for (int y = 4; y < 8; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(r.bits.Row((uint32_t)y)[x], r.bits.Row((uint32_t)y)[x + 4]);
}

// Alone, a marked solid is painted by its two-colour pattern on every screen: mode 1 alternates
// the colour with white (mask 0xa5a5), modes 2 and 3 with its inverse (0x33cc, 0x39c6). On a
// paletted screen solidDither 2 sends only unmarked solids through the buffered path. In a stack
// the mark is applied to the span: mode 1 goes half-way to white.
TEST(SpecialModes, MarkedSolidsAlternateWithWhiteOrTheirInverse) {
  const struct {
    uint32_t mode;
    uint16_t mask;
    uint32_t other;
  } cases[] = {{kSpecialLighten, 0xa5a5, 0xffffff}, {kSpecialInvert1, 0x33cc, 0xcfbfaf}, {kSpecialInvert2, 0x39c6, 0xcfbfaf}};
  for (const auto& k : cases) {
    for (int format : {kPix32, kPix565}) {
      TestRenderer r(8, 8, format);
      int fill = r.AddSolid(0x30, 0x40, 0x50);
      r.Color(fill)->specialMode = k.mode;
      CoverAll(r, fill, 8, 8);
      r.Paint();
      for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x) {
          bool first = (k.mask >> (12 - 4 * (y & 3))) & (8 >> (x & 3));
          uint32_t want = first ? 0x304050 : k.other;
          if (format == kPix565) {
            const uint8_t* p = r.bits.Row(y) + 2 * x;
            uint32_t v = p[0] | p[1] << 8;
            uint32_t w = ((want >> 16 & 0xf8) << 8) | ((want >> 8 & 0xfc) << 3) | ((want & 0xff) >> 3);
            ASSERT_EQ(v, w) << k.mode << " 565 " << x << "," << y;
          } else {
            ASSERT_EQ(r.Pixel(x, y) & 0xffffff, want) << k.mode << " " << x << "," << y;
          }
        }
    }
  }
  SColorTable greys = {16, {0}};
  for (uint32_t i = 0; i < 16; ++i) greys.colors[i] = 0xff000000u | (i * 17) * 0x010101u;
  TestRenderer p(8, 8, kPix8, &greys);
  p.raster.solidDither = 2;
  int marked = p.AddSolid(0x88, 0x88, 0x88);
  p.Color(marked)->specialMode = kSpecialLighten;
  p.Rect(0, 4, 8, 8);
  p.EndObject(marked, kRuleToggle);
  p.Paint();
  const SColorInfo* info = p.bits.colorInfo;
  int grey = info->inverse[InverseIndex(0x88, 0x88, 0x88)], white = info->inverse[InverseIndex(255, 255, 255)];
  for (uint32_t y = 4; y < 8; ++y)
    for (uint32_t x = 0; x < 8; ++x)
      ASSERT_EQ(p.bits.Row(y)[x], ((0xa5a5 >> (12 - 4 * (y & 3))) & (8 >> (x & 3))) ? grey : white) << x << "," << y;
  SRGBA16 px[4];
  for (SRGBA16& q : px) q.Set(0, 0, 0, 255);
  ApplySpecialMode(kSpecialLighten, 0, 0, px, 4);
  EXPECT_EQ(px[1].Red(), 128u);
  EXPECT_EQ(px[1].Blue(), 128u);
  for (SRGBA16& q : px) q.Set(10, 20, 30, 255);
  ApplySpecialMode(kSpecialInvert1, 0, 0, px, 4);  // row 0 of 0x33cc: nibble 0xc, pixels 2 and 3
  EXPECT_EQ(px[0].Red(), 10u);
  EXPECT_EQ(px[2].Red(), 245u);
  EXPECT_EQ(px[3].Blue(), 225u);
}

TEST(GradientCache, PooledRampIsBuiltAndReturned) {
  SGradient g = {};
  g.stopCount = 2;
  g.ratios[0] = 0;
  g.ratios[1] = 255;
  g.colors[0] = 0xff0000ffu;  // red (red in the low byte)
  g.colors[1] = 0xffff0000u;  // blue
  MatrixIdentity(&g.matrix);
  g.matrix.a = 1 << 27;  // ramp across 16 pixels: index = ((x * 256 * a >> 16) >> 15) + 128 = 16 x
  g.matrix.tx = -128 * 32768;
  TestRenderer r(16, 2);
  int f = r.AddGradient(&g);
  CoverAll(r, f, 16, 2);
  r.Paint();
  SRasterColor* c = r.Color(f);
  ASSERT_NE(c->ramp, nullptr);
  EXPECT_EQ(c->ramp, c->pooledRamp);
  // Pixel 0's centre is index 8 of 256: nearly all red.
  uint32_t first = r.Pixel(0, 0);
  EXPECT_GT((first >> 16) & 255, 240u);
  EXPECT_LT(first & 255, 16u);
  uint32_t last = r.Pixel(15, 1);
  EXPECT_GT(last & 255, 200u);
  EXPECT_LT((last >> 16) & 255, 60u);
  FreeRasterColor(c);
  EXPECT_EQ(c->ramp, nullptr);
  EXPECT_EQ(c->pooledRamp, nullptr);
  EXPECT_EQ(c->cacheBuilt, 0);
}

TEST(GradientCache, RadialIndexTrackedBySquares) {
  BuildDitherTables();
  SGradient g = {};
  g.fillType = kGradientRadial;
  g.stopCount = 2;
  g.ratios[0] = 0;
  g.ratios[1] = 255;
  g.colors[0] = 0xff000000u;
  g.colors[1] = 0xffffffffu;
  // Radius 32 pixels around (40, 30): (x << 8) x a >> 16 = (x - 40) x 2^22 / 32.
  g.matrix = {1 << 25, 0, 0, 1 << 25, -40 * 131072, -30 * 131072};
  uint32_t ramp[257];
  BuildGradientRamp(g, ramp);
  SRasterColor c;
  InitRasterColor(&c, nullptr);
  SetGradientColor(&c, &g, ramp);
  SRGBA16 out[96];
  // Each pixel takes the ramp index nearest its centre's ratio, 255 ratios over 32 pixels,
  // exactly, except within 1/16 of a step of a half (the squares keep 1/16 of a step).
  for (int y = 0; y < 70; y += 3) {
    GradientSampleSpan(c, -8, 88, y, out);
    for (int i = 0; i < 96; ++i) {
      double d = std::hypot(-8 + i + 0.5 - 40, y + 0.5 - 30) * 255 / 32 + 0.5;
      int ref = std::min(256, (int)std::floor(d));
      int got = -1;
      for (int k = 0; k <= 256; ++k)
        if ((ramp[k] & 255) == out[i].Blue() && (ramp[k] >> 24) == out[i].Alpha()) {
          // Ramp entries are monotone: take the nearest index with this colour.
          if (got < 0 || std::abs(k - ref) < std::abs(got - ref)) got = k;
        }
      ASSERT_GE(got, 0);
      double frac = d - std::floor(d);
      if (ref < 256 && (frac < 0.0625 || frac > 0.9375)) {
        ASSERT_LE(std::abs(got - ref), 1) << i << "," << y;
      } else {
        ASSERT_EQ(got, ref) << i << "," << y;
      }
    }
  }
}

TEST(SolidPatterns, SixteenBitSolidsAreTruncatedNotDithered) {
  TestRenderer r(8, 8, kPix565);
  r.raster.ditherMode = 1;
  r.SetAntialias(false);  // re-attach so the writers take ditherMode 1
  int f = r.AddSolid(0xf5, 0x83, 0x0e);
  CoverAll(r, f, 8, 8);
  r.Paint();
  uint16_t want = (uint16_t)(((0xf5 & 0xf8) << 8) | ((0x83 & 0xfc) << 3) | (0x0e >> 3));
  for (uint32_t y = 0; y < 8; ++y)
    for (uint32_t x = 0; x < 8; ++x) {
      const uint8_t* row = r.bits.Row(y);
      ASSERT_EQ((uint16_t)(row[2 * x] | row[2 * x + 1] << 8), want) << x << "," << y;
    }
}

TEST(SolidPatterns, OneBitLevelsRunFromBlackToWhite) {
  SColorTable bw = {2, {0xff000000u, 0xffffffffu}};
  for (uint32_t grey : {0u, 0x80u, 0xffu}) {
    TestRenderer r(8, 4, kPix1, &bw);
    int f = r.AddSolid(grey, grey, grey);
    CoverAll(r, f, 8, 4);
    r.Paint();
    int white = 0;
    for (uint32_t y = 0; y < 4; ++y)
      for (uint32_t x = 0; x < 4; ++x) white += (r.bits.Row(y)[0] >> (7 - x)) & 1;
    // Level (3 x grey + 3) / 48: the mask's clear bits (the second colour, white) count the level.
    int level = (int)(3 * grey + 3) / 48;
    int clear = 0;
    for (int bit = 0; bit < 16; ++bit) clear += !((g_patternLevels[level] >> bit) & 1);
    EXPECT_EQ(white, clear) << grey;
    EXPECT_EQ(r.bits.Row(0)[0] >> 4, r.bits.Row(0)[0] & 15);  // 4-pixel period
  }
}

TEST(ColorCachePools, ItemsHoldTheirRecordsOnEveryWordSize) {
  SRaster raster;
  EXPECT_GE(ChunkItemSize(&raster.rampPool), sizeof(uint32_t) * 257);
  EXPECT_GE(ChunkItemSize(&raster.cxformPool), sizeof(SCxformTable));
  // Every ramp and table handed out is usable in full (ASan checks the bounds).
  SRasterColor colors[20];
  SGradient g = {};
  g.stopCount = 1;
  g.colors[0] = 0xff00ff00u;
  for (SRasterColor& c : colors) {
    InitRasterColor(&c, &raster);
    SetGradientColor(&c, &g, nullptr);
    BuildColorCache(&c);
    ASSERT_NE(c.pooledRamp, nullptr);
    EXPECT_EQ(c.pooledRamp[256], 0xff00ff00u);
  }
  for (SRasterColor& c : colors) FreeRasterColor(&c);
  EXPECT_EQ(raster.rampPool.inUse, 0u);
}

// Before the first flush of fresh bits a transparent colour composites over white with alpha 0
// (the bits' old contents are not read); the flush makes the bits the background, and the next
// layer reads them. Aliased and anti-aliased alike.
TEST(BlankBits, TransparentOverBlankThenOverFlushedBits) {
  for (bool aa : {false, true}) {
    TestRenderer r(8, 8);
    r.Clear(0xff000000u);
    r.SetAntialias(aa);
    r.raster.bitsValid = false;
    CoverAll(r, r.AddSolid(255, 0, 0, 128), 8, 8);
    r.Paint();
    // Red 255 at alpha 128 premultiplies to 128; over white at alpha 0: 255 * 128 / 256 + 128.
    EXPECT_EQ(r.Pixel(3, 3), 0x80ff7f7fu) << aa;
    EXPECT_TRUE(r.raster.bitsValid);
    CoverAll(r, r.AddSolid(255, 0, 0, 128), 8, 8);
    r.Paint();
    EXPECT_EQ(r.Pixel(3, 3), 0xc0ff3f3fu) << aa;
  }
}
