// Bitmap fills: pixels worked out from the sampling rules, and the intake's own point sampler as
// an independent reference for every pixmap format.
#include <cmath>
#include <algorithm>
#include <gtest/gtest.h>

#include <cstring>

#include "MovieCtrl/geom/SAssert.h"
#include "MovieCtrl/raster/SBitmapFill.h"
#include "MovieCtrl/raster/SColorCache.h"
#include "support/STestRenderer.h"

using namespace movie;
using movie_test::TestRenderer;

namespace {

const uint32_t kWhite = 0xffffffffu;

struct Pixmap {
  SPixmap pm;
  Pixmap(int format, int w, int h, const uint32_t* table = nullptr) { EXPECT_TRUE(PixmapInit(&pm, format, w, h, table)); }
  ~Pixmap() { PixmapFree(&pm); }
  void Set32(int x, int y, uint32_t argb) {
    uint8_t* p = pm.bits + (size_t)y * pm.rowBytes + 4 * x;
    p[0] = (uint8_t)argb, p[1] = (uint8_t)(argb >> 8), p[2] = (uint8_t)(argb >> 16), p[3] = (uint8_t)(argb >> 24);
  }
};

// Texel (x, y) of the test pattern: distinct opaque colours.
uint32_t Texel(int x, int y) { return 0xff000000u | (uint32_t)(x * 60 + 7) << 16 | (uint32_t)(y * 50 + 9) << 8 | 33; }

void FillPattern(Pixmap& p) {
  for (int y = 0; y < p.pm.height; ++y)
    for (int x = 0; x < p.pm.width; ++x) p.Set32(x, y, Texel(x, y));
}

SMatrix Translate(double x, double y, double sx = 1, double sy = 1) {
  SMatrix m = {(SFixed)(sx * 65536), 0, 0, (SFixed)(sy * 65536), (int32_t)(x * 65536), (int32_t)(y * 65536)};
  return m;
}

void Cover(TestRenderer& r, int fill, double w, double h) {
  r.Rect(0, 0, w, h);
  r.EndObject(fill, kRuleToggle);
}

int Mod(int v, int m) { return ((v % m) + m) % m; }
int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

TEST(BitmapFill, NearestTiledAndClippedEdges) {
  Pixmap p(kPixmap32, 4, 4);
  FillPattern(p);
  for (bool tiled : {true, false}) {
    TestRenderer r(16, 12);
    r.Clear(kWhite);
    int f = r.AddBitmap(&p.pm, Translate(5, 3), false, tiled);
    Cover(r, f, 16, 12);
    r.Paint();
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 16; ++x) {
        uint32_t want = tiled ? Texel(Mod(x - 5, 4), Mod(y - 3, 4)) : Texel(Clamp(x - 5, 0, 3), Clamp(y - 3, 0, 3));
        ASSERT_EQ(r.Pixel(x, y), want) << tiled << " " << x << "," << y;
      }
  }
}

TEST(BitmapFill, ScaledAndMirroredTiles) {
  Pixmap p(kPixmap32, 4, 3);
  FillPattern(p);
  TestRenderer r(24, 12);
  r.Clear(kWhite);
  r.raster.smoothBitmaps = true;  // smoothing is refused for both: one is 1:1, the other asks for none
  int twice = r.AddBitmap(&p.pm, Translate(0, 0, 2, 2), false, true);
  Cover(r, twice, 24, 6);
  // Mirrored 1:1: texel x maps to pixel 4 - x; every block boundary stays within columns 0..3.
  int mirror = r.AddBitmap(&p.pm, Translate(4, 6, -1, 1), true, true);
  r.Rect(0, 6, 24, 12);
  r.EndObject(mirror, kRuleToggle);
  r.Paint();
  EXPECT_FALSE(r.Color(mirror)->smoothing);
  for (int x = 0; x < 24; ++x) {
    for (int y = 0; y < 6; ++y) ASSERT_EQ(r.Pixel(x, y), Texel((x / 2) % 4, (y / 2) % 3)) << x << "," << y;
    for (int y = 6; y < 12; ++y) ASSERT_EQ(r.Pixel(x, y), Texel(Mod(4 - x, 4), (y - 6) % 3)) << x << "," << y;
  }
}

TEST(BitmapFill, OneToOneIsNeverSmoothed) {
  Pixmap p(kPixmap32, 4, 4);
  FillPattern(p);
  TestRenderer r(8, 8);
  r.raster.smoothBitmaps = true;
  int exact = r.AddBitmap(&p.pm, Translate(0.5, 0.25), true, true);
  int nearly = r.AddBitmap(&p.pm, Translate(0, 0, 1.0002, 1), true, true);
  int scaled = r.AddBitmap(&p.pm, Translate(0, 0, 1.5, 1.5), true, true);
  BuildColorCache(r.Color(exact));
  BuildColorCache(r.Color(nearly));
  BuildColorCache(r.Color(scaled));
  EXPECT_FALSE(r.Color(exact)->smoothing);
  EXPECT_FALSE(r.Color(nearly)->smoothing);
  EXPECT_TRUE(r.Color(scaled)->smoothing);
  r.raster.smoothBitmaps = false;
  FreeRasterColor(r.Color(scaled));
  BuildColorCache(r.Color(scaled));
  EXPECT_FALSE(r.Color(scaled)->smoothing);
}

TEST(BitmapFill, BilinearWeightsAndWrapping) {
  // 2 x 2 texels drawn four times larger: sub-texel positions in quarters.
  Pixmap p(kPixmap32, 2, 2);
  const uint32_t t[2][2] = {{0xff000000u, 0xffc80000u}, {0xff0064f0u, 0xff40a000u}};  // [y][x]
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) p.Set32(x, y, t[y][x]);
  for (bool tiled : {true, false}) {
    TestRenderer r(8, 8);
    r.raster.smoothBitmaps = true;
    int f = r.AddBitmap(&p.pm, Translate(0, 0, 4, 4), true, tiled);
    Cover(r, f, 8, 8);
    r.Paint();
    for (int py = 0; py < 8; ++py)
      for (int px = 0; px < 8; ++px) {
        // The pixel's centre in texels less half a texel (texel centres sit at i + 0.5), 16.16:
        // (p + 0.5) / 4 - 0.5. Tiled it wraps; clipped it is held inside [0, width - 1].
        auto pos = [tiled](int p) {
          int u = p * 0x4000 + 0x2000 - 0x8000;
          return tiled ? (u % 0x20000 + 0x20000) % 0x20000 : std::clamp(u, 0, 0x10000);
        };
        int u = pos(px), v = pos(py);
        int tx = u >> 16, ty = v >> 16, k = (u >> 13) & 7, j = (v >> 13) & 7;
        int w[4] = {((8 - k) * (8 - j) + 4) >> 3, (k * (8 - j) + 4) >> 3, (j * (8 - k) + 4) >> 3, (j * k + 4) >> 3};
        int sum = w[0] + w[1] + w[2] + w[3], big = 0;
        for (int i = 1; i < 4; ++i)
          if (w[i] > w[big]) big = i;
        w[big] += 8 - sum;
        int x1 = tiled ? (tx + 1) % 2 : std::min(tx + 1, 1), y1 = tiled ? (ty + 1) % 2 : std::min(ty + 1, 1);
        if (!tiled && (tx >= 1 || ty >= 1)) {
          // Past the usable size (width - 1) the edge texels are clamped: no fraction there.
          if (tx >= 1) k = 0, x1 = 1;
          if (ty >= 1) j = 0, y1 = 1;
          int ww[4] = {((8 - k) * (8 - j) + 4) >> 3, (k * (8 - j) + 4) >> 3, (j * (8 - k) + 4) >> 3, (j * k + 4) >> 3};
          int s2 = ww[0] + ww[1] + ww[2] + ww[3], b2 = 0;
          for (int i = 1; i < 4; ++i)
            if (ww[i] > ww[b2]) b2 = i;
          ww[b2] += 8 - s2;
          std::memcpy(w, ww, sizeof w);
          tx = std::min(tx, 1), ty = std::min(ty, 1);
        }
        uint32_t want = 0xff000000u;
        for (int ch = 0; ch < 24; ch += 8) {
          uint32_t c = w[0] * ((t[ty][tx] >> ch) & 255) + w[1] * ((t[ty][x1] >> ch) & 255) +
                       w[2] * ((t[y1][tx] >> ch) & 255) + w[3] * ((t[y1][x1] >> ch) & 255);
          want |= (c >> 3) << ch;
        }
        ASSERT_EQ(r.Pixel(px, py), want) << tiled << " " << px << "," << py;
      }
  }
}

TEST(BitmapFill, EveryPixmapFormatAgainstThePointSampler) {
  uint32_t table[257] = {16};
  for (int i = 1; i <= 16; ++i) table[i] = 0xff000000u | (uint32_t)(i * 15) << 16 | (uint32_t)(255 - i * 13) << 8 | (uint32_t)(i * 7);
  for (int format : {kPixmap1, kPixmap2, kPixmap4, kPixmap8, kPixmap16, kPixmap32}) {
    Pixmap p(format, 7, 5, table);
    for (int i = 0; i < p.pm.rowBytes * p.pm.height; ++i) p.pm.bits[i] = (uint8_t)(i * 37 + 11);
    if (format == kPixmap8)
      for (int i = 0; i < p.pm.rowBytes * p.pm.height; ++i) p.pm.bits[i] &= 15;
    if (format == kPixmap32)
      for (int i = 3; i < p.pm.rowBytes * p.pm.height; i += 4) p.pm.bits[i] = 255;
    TestRenderer r(12, 9);
    r.Clear(kWhite);
    int f = r.AddBitmap(&p.pm, Translate(2, 1), false, false);
    Cover(r, f, 12, 9);
    r.Paint();
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 12; ++x) {
        uint32_t want = PixmapPointSample(&p.pm, x - 2, y - 1);
        if (format == kPixmap32) want |= 0xff000000u;
        ASSERT_EQ(r.Pixel(x, y), want) << format << " " << x << "," << y;
      }
  }
}

TEST(BitmapFill, OpaqueEightBitSmoothingKeepsBlueAtSevenBits) {
  uint32_t table[257] = {2, 0xff10207fu, 0xfff0e0ffu};
  Pixmap p(kPixmap8, 2, 1, table);
  p.pm.bits[0] = 0;
  p.pm.bits[1] = 1;
  TestRenderer r(8, 1);
  r.raster.smoothBitmaps = true;
  int f = r.AddBitmap(&p.pm, Translate(0, 0, 4, 1), true, true);
  Cover(r, f, 8, 1);
  r.Paint();
  // Pixel 3: centre at texel 3.5 / 4 = 0.875, less half a texel 0.375, k = 3: weights 5 and 3.
  uint32_t red = (5 * 0x10 + 3 * 0xf0) >> 3, green = (5 * 0x20 + 3 * 0xe0) >> 3;
  uint32_t blue = ((5 * (0x7f >> 1) + 3 * (0xff >> 1)) >> 3) << 1;
  EXPECT_EQ(r.Pixel(3, 0), 0xff000000u | red << 16 | green << 8 | blue);
}

TEST(BitmapFill, ColourTransformTables) {
  Pixmap p(kPixmap32, 2, 1);
  p.Set32(0, 0, 0xffc86432u);  // red 200, green 100, blue 50
  p.Set32(1, 0, 0x00000000u);
  p.pm.hasAlpha = true;
  {
    // Colour only: a plain lookup per channel.
    Pixmap q(kPixmap32, 1, 1);
    q.Set32(0, 0, 0xffc86432u);
    SColorTransform cx;
    CxformClear(&cx);
    cx.redMul = 128;
    cx.blueAdd = 10;
    CxformSetFlags(&cx);
    TestRenderer r(4, 1);
    int f = r.AddBitmap(&q.pm, Translate(0, 0), false, true, &cx);
    Cover(r, f, 4, 1);
    r.Paint();
    EXPECT_EQ(r.Pixel(2, 0), 0xff64643cu);
  }
  {
    // Alpha halved: the premultiplied form; a texel of alpha 0 stays all zero (the white shows).
    SColorTransform cx;
    CxformClear(&cx);
    cx.alphaMul = 128;
    CxformSetFlags(&cx);
    TestRenderer r(4, 1);
    r.Clear(kWhite);
    int f = r.AddBitmap(&p.pm, Translate(0, 0), false, true, &cx);
    Cover(r, f, 4, 1);
    r.Paint();
    // alpha' = 127; k = 65280 / 255 = 256; c' = c x 128 >> 8; over white: 255 x 129 >> 8 + c'.
    EXPECT_EQ(r.Pixel(0, 0), 0xffe4b299u);
    EXPECT_EQ(r.Pixel(1, 0), kWhite);
    EXPECT_EQ(r.Pixel(2, 0), 0xffe4b299u);
  }
  SCxformTable t;
  SColorTransform cx;
  CxformClear(&cx);
  cx.alphaAdd = -20;
  CxformSetFlags(&cx);
  BuildCxformTable(cx, false, &t);
  EXPECT_TRUE(t.premultiplied);
  EXPECT_EQ(t.alpha[0], 0);
  EXPECT_EQ(t.alpha[255], 235);
  SRGBA16 zero = MakeRGBA16(0, 0, 0, 0);
  ApplyCxformTable(t, &zero);
  EXPECT_EQ(zero.gb | zero.ar, 0u);
  uint8_t ramp[256];
  BuildRampTable(300, -20, ramp);
  EXPECT_EQ(ramp[0], 0);
  EXPECT_EQ(ramp[100], 97);  // 100 x 300 >> 8 = 117, less 20
  EXPECT_EQ(ramp[255], 255);
}

TEST(BitmapFill, DirectCopyTo565TruncatesEachChannel) {
  Pixmap p(kPixmap32, 4, 4);
  FillPattern(p);
  TestRenderer r(8, 4, kPix565);
  int f = r.AddBitmap(&p.pm, Translate(0, 0), false, true);
  Cover(r, f, 8, 4);
  r.Paint();
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) {
      uint32_t c = Texel(x % 4, y), red = (c >> 16) & 255, green = (c >> 8) & 255, blue = c & 255;
      uint16_t want = (uint16_t)(((red & 0xf8) << 8) | ((green & 0xfc) << 3) | (blue >> 3));
      const uint8_t* row = r.bits.Row((uint32_t)y);
      ASSERT_EQ((uint16_t)(row[2 * x] | row[2 * x + 1] << 8), want) << x << "," << y;
    }
}

TEST(BitmapFill, AntialiasedInteriorMatchesAliased) {
  Pixmap p(kPixmap32, 5, 3);
  FillPattern(p);
  TestRenderer a(20, 10), b(20, 10);
  a.Clear(kWhite);
  b.Clear(kWhite);
  b.SetAntialias(true);
  for (TestRenderer* r : {&a, &b}) {
    int f = r->AddBitmap(&p.pm, Translate(1, 2, 2, 1), false, true);
    r->Rect(1.5, 1.5, 18.25, 8.75);
    r->EndObject(f, kRuleToggle);
    r->Paint();
  }
  for (int y = 2; y < 8; ++y)
    for (int x = 2; x < 18; ++x) ASSERT_EQ(b.Pixel(x, y), a.Pixel(x, y)) << x << "," << y;
  // The half-covered left column blends half of the texel over white.
  uint32_t t = Texel(0, 2), got = b.Pixel(1, 4);
  uint32_t red = (t >> 16) & 255, want = ((255 * (256 - 127)) >> 8) + ((red * 8) >> 4);
  EXPECT_EQ((got >> 16) & 255, want);
}

TEST(BitmapFill, DegenerateMatricesAndBitmaps) {
  Pixmap p(kPixmap32, 1, 1);
  p.Set32(0, 0, 0xff123456u);
  Pixmap wide(kPixmap16, 3, 1);
  SPixmap none;
  PixmapClear(&none);
  const SMatrix mats[] = {{0, 0, 0, 0, 0, 0},
                          {INT32_MAX, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN},
                          {1, 0, 0, 1, -2000000000, 2000000000},
                          {65536, 65536, 65536, 65536, 0, 0}};
  for (bool aa : {false, true})
    for (const SMatrix& m : mats)
      for (int tiled = 0; tiled < 2; ++tiled) {
        TestRenderer r(12, 6);
        r.raster.smoothBitmaps = true;
        r.SetAntialias(aa);
        int f1 = r.AddBitmap(&p.pm, m, true, tiled);
        int f2 = r.AddBitmap(&wide.pm, m, true, tiled);
        int f3 = r.AddBitmap(&none, m, true, tiled);
        Cover(r, f1, 12, 2);
        r.MoveTo(-5, 2);
        r.LineTo(17, 2);
        r.LineTo(17, 4);
        r.LineTo(-5, 4.5);
        r.Close();
        r.EndObject(f2, kRuleToggle);
        r.Rect(0, 4, 12, 6);
        r.EndObject(f3, kRuleToggle);
        r.Paint();
        // A one-texel bitmap is that texel everywhere; a bitmap without bits paints solid.
        EXPECT_EQ(r.Pixel(5, 0), 0xff123456u);
        EXPECT_EQ(r.Pixel(5, 5), 0xff000000u);
      }
}

TEST(BitmapFill, TransparentSmoothingWeighsAlphaToo) {
  Pixmap p(kPixmap32, 2, 1);
  p.Set32(0, 0, 0xffc86432u);  // opaque (200, 100, 50)
  p.Set32(1, 0, 0x00000000u);  // fully transparent
  p.pm.hasAlpha = true;
  TestRenderer r(8, 1);
  r.Clear(0x00000000u);  // transparent black: the blend leaves the sample as it is
  r.raster.smoothBitmaps = true;
  int f = r.AddBitmap(&p.pm, Translate(0, 0, 4, 1), true, true);
  Cover(r, f, 8, 1);
  r.Paint();
  // Pixel 3: texel 0.375, k = 3, weights 5 and 3; every lane (alpha included) is (5 t0 + 3 t1) >> 3.
  EXPECT_EQ(r.Pixel(3, 0), (uint32_t)((5 * 255) >> 3) << 24 | (5 * 200 >> 3) << 16 | (5 * 100 >> 3) << 8 | (5 * 50 >> 3));
  // Pixel 7: texel 1.375, towards texel 0 (wrapped): 5 t1 + 3 t0.
  EXPECT_EQ(r.Pixel(7, 0), (uint32_t)((3 * 255) >> 3) << 24 | (3 * 200 >> 3) << 16 | (3 * 100 >> 3) << 8 | (3 * 50 >> 3));
  // Pixel 0: texel 0.125 - 0.5, wrapped to 1.625: 3 t1 + 5 t0.
  EXPECT_EQ(r.Pixel(0, 0), (uint32_t)((5 * 255) >> 3) << 24 | (5 * 200 >> 3) << 16 | (5 * 100 >> 3) << 8 | (5 * 50 >> 3));
}

// Two texels 50 pixels wide, smoothed and clipped: each texel's middle half is its own colour and
// the ramp between them runs around their boundary (from the first texel's centre at 25 to the
// second's at 75), with the weight of the pixel's centre in eighths.
TEST(BitmapFill, SmoothRampRunsAroundTheTexelBoundary) {
  Pixmap p(kPixmap32, 2, 1);
  p.Set32(0, 0, 0xff000000u);
  p.Set32(1, 0, 0xffff0000u);  // red 255
  TestRenderer r(100, 1);
  r.raster.smoothBitmaps = true;
  int f = r.AddBitmap(&p.pm, Translate(0, 0, 50, 1), true, false);
  Cover(r, f, 100, 1);
  r.Paint();
  for (int x = 0; x < 100; ++x) {
    double u = (x + 0.5) / 50 - 0.5;  // texel position less half a texel
    int k = u <= 0 ? 0 : (u >= 1 ? 8 : (int)(u * 8));
    uint32_t red = (uint32_t)(k * 255) >> 3, got = (r.Pixel(x, 0) >> 16) & 255;
    // On an exact eighth the 16.16 inverse of the scale (1/50) may land just below it.
    bool onEighth = u > 0 && u < 1 && std::fabs(u * 8 - std::round(u * 8)) < 1e-9;
    if (onEighth && got == (uint32_t)((k - 1) * 255) >> 3) continue;
    EXPECT_EQ(got, red) << x;
  }
  EXPECT_EQ((r.Pixel(20, 0) >> 16) & 255, 0u);    // inside the first texel's middle
  EXPECT_EQ((r.Pixel(80, 0) >> 16) & 255, 255u);  // inside the second's
}
