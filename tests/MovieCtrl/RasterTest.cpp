// The rasterizer against analytic references: every pixel whose centre lies clearly inside
// (or outside) a shape must be painted (or not); only pixels within a pixel of an edge may differ.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "support/STestRenderer.h"

using namespace movie;
using movie_test::TestRenderer;

namespace {
const double kPi = 3.14159265358979323846;
const uint32_t kWhite = 0xffffffffu;
const uint32_t kRed = 0xffff0000u;

struct Poly {
  std::vector<double> x, y;
};

// Crossing number and winding number of (px, py) against a closed polygon.
void Classify(const Poly& p, double px, double py, int* crossings, int* winding) {
  *crossings = *winding = 0;
  size_t n = p.x.size();
  for (size_t i = 0; i < n; ++i) {
    double x0 = p.x[i], y0 = p.y[i], x1 = p.x[(i + 1) % n], y1 = p.y[(i + 1) % n];
    if ((y0 <= py) == (y1 <= py)) continue;
    double xc = x0 + (py - y0) * (x1 - x0) / (y1 - y0);
    if (xc > px) {
      ++*crossings;
      *winding += y1 > y0 ? 1 : -1;
    }
  }
}

double EdgeDistance(const Poly& p, double px, double py) {
  double best = 1e30;
  size_t n = p.x.size();
  for (size_t i = 0; i < n; ++i) {
    double x0 = p.x[i], y0 = p.y[i], x1 = p.x[(i + 1) % n], y1 = p.y[(i + 1) % n];
    double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((px - x0) * dx + (py - y0) * dy) / len2 : 0;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    best = std::fmin(best, std::hypot(px - x0 - t * dx, py - y0 - t * dy));
  }
  return best;
}

Poly Star(double cx, double cy, double r, int points, int step) {
  Poly p;
  for (int i = 0; i < points; ++i) {
    double a = 2 * kPi * (i * step % points) / points - kPi / 2;
    p.x.push_back(cx + r * std::cos(a));
    p.y.push_back(cy + r * std::sin(a));
  }
  return p;
}

void DrawPoly(TestRenderer& r, const Poly& p, int fill, int rule, int clip = -1) {
  r.MoveTo(p.x[0], p.y[0]);
  for (size_t i = 1; i < p.x.size(); ++i) r.LineTo(p.x[i], p.y[i]);
  r.Close();
  r.EndObject(fill, rule, clip);
}

// Pixels (x, y) are sampled at (x + 0.5, y): the row is the edge's integer row.
int CountMismatches(const TestRenderer& r, const std::function<int(double, double)>& inside,
                    const std::function<double(double, double)>& distance, double tolerance = 1.0) {
  int bad = 0;
  for (uint32_t y = 0; y < r.bits.height; ++y)
    for (uint32_t x = 0; x < r.bits.width; ++x) {
      double px = x + 0.5, py = y;
      int want = inside(px, py);
      bool got = r.Pixel(x, y) == kRed;
      if (want != (int)got && distance(px, py) > tolerance) {
        ++bad;
        ADD_FAILURE() << "pixel " << x << "," << y << " at " << distance(px, py) << " from the edge";
      }
    }
  return bad;
}
}  // namespace

TEST(Raster, StarUnderEachFillRule) {
  Poly star = Star(64, 64, 60, 5, 2);
  for (int rule : {kRuleToggle, kRuleWinding}) {
    TestRenderer r(128, 128);
    r.Clear(kWhite);
    int red = r.AddSolid(255, 0, 0);
    DrawPoly(r, star, red, rule);
    r.Paint();
    int bad = CountMismatches(
        r,
        [&](double x, double y) {
          int c, w;
          Classify(star, x, y, &c, &w);
          return rule == kRuleToggle ? (c & 1) : (w != 0);
        },
        [&](double x, double y) { return EdgeDistance(star, x, y); });
    EXPECT_EQ(bad, 0) << "rule " << rule;
    // The centre pentagon is a hole under the even-odd rule only.
    EXPECT_EQ(r.Pixel(64, 64) == kRed, rule == kRuleWinding);
  }
}

TEST(Raster, CircleFromQuadraticArcs) {
  TestRenderer r(200, 200);
  r.Clear(kWhite);
  int red = r.AddSolid(255, 0, 0);
  r.Ellipse(100, 100, 80, 80);
  r.EndObject(red, kRuleToggle);
  r.Paint();
  // Eight quadratic arcs stay within 0.2% of the radius of the true circle, on top of the
  // one-pixel resolution of aliased rows.
  int bad = CountMismatches(
      r, [](double x, double y) { return std::hypot(x - 100, y - 100) < 80; },
      [](double x, double y) { return std::fabs(std::hypot(x - 100, y - 100) - 80); }, 1.0 + 0.002 * 80);
  EXPECT_EQ(bad, 0);
  const char* out = std::getenv("MOVIE_TEST_PNG_DIR");
  if (out) r.SavePng(std::string(out) + "/circle.png");
}

TEST(Raster, LayersAndOpaqueTop) {
  TestRenderer r(64, 64);
  r.Clear(kWhite);
  int red = r.AddSolid(255, 0, 0), blue = r.AddSolid(0, 0, 255), half = r.AddSolid(0, 255, 0, 128);
  Poly a = {{10, 40, 40, 10}, {10, 10, 40, 40}}, b = {{20, 50, 50, 20}, {20, 20, 50, 50}};
  Poly c = {{0, 64, 64, 0}, {30, 30, 35, 35}};
  DrawPoly(r, a, red, kRuleToggle);
  DrawPoly(r, b, blue, kRuleToggle);
  DrawPoly(r, c, half, kRuleToggle);
  r.Paint();
  EXPECT_EQ(r.Pixel(15, 15), kRed);
  EXPECT_EQ(r.Pixel(30, 25), 0xff0000ffu);  // later layer on top
  EXPECT_EQ(r.Pixel(45, 45), 0xff0000ffu);
  // Half green over blue: blue lane 255 * 127 >> 8 = 126, green 128 * 129 >> 8 = 64 + 0.
  uint32_t p = r.Pixel(45, 32);
  EXPECT_EQ(p & 0xff, (255u * (256 - 128)) >> 8);
  EXPECT_EQ((p >> 8) & 0xff, (255u * 129) >> 8);
  EXPECT_EQ(r.Pixel(5, 32) & 0xff, (255u * 128 >> 8) + 0);
}

TEST(Raster, ThinSliversAndOffSurfaceShapes) {
  TestRenderer r(64, 64);
  r.Clear(kWhite);
  int red = r.AddSolid(255, 0, 0), red2 = r.AddSolid(255, 0, 0), red3 = r.AddSolid(255, 0, 0);
  // Zero-width and zero-height shapes paint nothing; shapes off every side are clipped.
  Poly zero = {{10, 10, 10}, {5, 30, 50}};
  DrawPoly(r, zero, red, kRuleToggle);
  Poly flat = {{5, 60, 30}, {20, 20, 20}};
  DrawPoly(r, flat, red, kRuleToggle);
  Poly off = {{-30000, 30000, 30000, -30000}, {-30000, -30000, -20000, -20000}};
  DrawPoly(r, off, red, kRuleToggle);
  Poly huge = {{-32768, 32767, 32767, -32768}, {60, 60, 32767, 32767}};
  DrawPoly(r, huge, red2, kRuleWinding);
  Poly sliver = {{0, 64, 64}, {0, 0, 63}};
  DrawPoly(r, sliver, red3, kRuleToggle);
  r.Paint();
  EXPECT_EQ(r.Pixel(10, 30), kWhite);
  EXPECT_EQ(r.Pixel(10, 20), kWhite);
  EXPECT_EQ(r.Pixel(5, 61), kRed);
  EXPECT_EQ(r.Pixel(63, 61), kRed);
  EXPECT_EQ(r.Pixel(5, 59), kWhite);
  EXPECT_EQ(r.Pixel(60, 10), kRed);
  EXPECT_EQ(r.Pixel(10, 60), kRed);
}

TEST(Raster, WideEdgesAndWideShallowCurves) {
  // Edges spanning 40,000 raster units: the slope (dx << 16) no longer fits 32 bits.
  TestRenderer r(688, 64);
  r.Clear(kWhite);
  int red = r.AddSolid(255, 0, 0);
  Poly wide = {{-20000, 20000, 20000}, {0, 0, 40}};
  DrawPoly(r, wide, red, kRuleToggle);
  r.Paint();
  for (int y = 1; y < 40; y += 3) {
    double xe = -20000 + 40000.0 * y / 40;  // the hypotenuse at row y
    for (int x = 0; x < 688; x += 17) {
      double px = x + 0.5;
      if (std::fabs(px - xe) < 1) continue;
      EXPECT_EQ(r.Pixel(x, y) == kRed, px > xe) << x << "," << y;
    }
  }
  // A 4000 x 20 ellipse centred on the surface: the curve steps reach about 2^41.
  TestRenderer e(688, 64);
  e.Clear(kWhite);
  red = e.AddSolid(255, 0, 0);
  e.Ellipse(344, 32, 2000, 10);
  e.EndObject(red, kRuleToggle);
  e.Paint();
  for (int y = 23; y <= 41; ++y) {
    double t = (y - 32) / 10.0, half = 2000 * std::sqrt(std::fmax(0, 1 - t * t));
    bool inside = half > 344 + 1;  // wider than the surface at this row
    for (int x = 0; x < 688; x += 43)
      if (inside) {
        EXPECT_EQ(e.Pixel(x, y), kRed) << x << "," << y;
      }
  }
  EXPECT_EQ(e.Pixel(344, 20), kWhite);
  EXPECT_EQ(e.Pixel(344, 44), kWhite);
}

TEST(Raster, LinearGradientFillFollowsTheRamp) {
  TestRenderer r(256, 8);
  r.Clear(kWhite);
  SGradient g = {};
  g.stopCount = 2;
  g.ratios[1] = 255;
  g.colors[0] = 0xff000000u;
  g.colors[1] = 0xffffffffu;
  // u = 128 * (x << 8) - 2^22 = (x - 128) << 15, so the ramp index is x itself.
  g.matrix = {0x800000, 0, 0, 0x10000, -0x400000, 0};
  uint32_t ramp[257];
  BuildGradientRamp(g, ramp);
  int fill = r.AddSolid(0, 0, 0);
  Poly all = {{0, 256, 256, 0}, {0, 0, 8, 8}};
  SRasterColor* c = r.Color(fill);
  SetGradientColor(c, &g, ramp);
  DrawPoly(r, all, fill, kRuleToggle);
  r.Paint();
  for (int x = 0; x < 256; x += 15) {
    EXPECT_EQ(GradientIndex(g, x, 4), x);
    EXPECT_EQ(r.Pixel(x, 4), ramp[x]) << x;
  }
  EXPECT_EQ(r.Pixel(0, 4), 0xff000000u);
  EXPECT_EQ(r.Pixel(255, 4), 0xffffffffu);
}

TEST(Raster, ClipShapesAndTwoSidedEdges) {
  TestRenderer r(64, 64);
  r.Clear(kWhite);
  int mask = r.AddSolid(0, 0, 0), red = r.AddSolid(255, 0, 0);
  r.Color(mask)->kind = kColorClip;
  Poly clip = {{0, 32, 32, 0}, {0, 0, 64, 64}}, big = {{8, 56, 56, 8}, {8, 8, 56, 56}};
  DrawPoly(r, clip, mask, kRuleToggle);
  DrawPoly(r, big, red, kRuleToggle, mask);
  r.Paint();
  EXPECT_EQ(r.Pixel(2, 30), kWhite);  // the clip shape itself never paints
  EXPECT_EQ(r.Pixel(20, 30), kRed);   // inside both
  EXPECT_EQ(r.Pixel(40, 30), kWhite); // outside the clip
  // Rule 0: one edge separates two fills; a two-colour strip left red, right blue.
  TestRenderer s(64, 8);
  s.Clear(kWhite);
  int left = s.AddSolid(255, 0, 0), right = s.AddSolid(0, 0, 255);
  s.Color(left)->nextObject = s.Color(right);
  SRasterEdge e[3];
  for (int k = 0; k < 3; ++k) {
    e[k] = {k < 2 ? &e[k + 1] : nullptr, nullptr, nullptr, nullptr, (int16_t)(10 + 20 * k), 0,
            (int16_t)(10 + 20 * k), 4, (int16_t)(10 + 20 * k), 8, 1, kRuleBoth, 1};
  }
  e[0].fill0 = s.Color(left);
  e[1].fill0 = s.Color(left);
  e[1].fill1 = s.Color(right);
  e[2].fill0 = s.Color(right);
  s.raster.AddEdges(e, s.Color(left), nullptr);
  s.Paint();
  EXPECT_EQ(s.Pixel(5, 4), kWhite);
  EXPECT_EQ(s.Pixel(20, 4), kRed);
  EXPECT_EQ(s.Pixel(40, 4), 0xff0000ffu);
  EXPECT_EQ(s.Pixel(55, 4), kWhite);
}

TEST(Raster, QuarterPixelUnitsStayInsideTheSurface) {
  // Edges in quarter pixels near the 16-bit limits, on and off every side (ASan checks the writes).
  TestRenderer r(32, 16);
  r.Clear(kWhite);
  r.scale = 4;
  r.raster.AttachBits(&r.bits, nullptr, true);
  r.raster.AllocYIndex();
  int red = r.AddSolid(255, 0, 0);
  Poly huge = {{-8000, 8000, 8000, -8000}, {-8000, -8000, 8000, 8000}};
  DrawPoly(r, huge, red, kRuleWinding);
  r.Paint();
  EXPECT_EQ(r.Pixel(0, 0), kRed);
  EXPECT_EQ(r.Pixel(31, 15), kRed);
}

// Thousands of layers crossing one row, each starting left of the one above it, so that every
// colour turned on walks the whole list of visible colours: a row of quadratic work. The frame's
// work stops inside the row, at most one edge's walk past the budget.
TEST(Raster, ManyLayersCrossingOneRowStopWhenTheWorkIsSpent) {
  const int kLayers = 3000, kWidth = 256;
  const uint64_t kBudget = 200000;
  for (bool antialias : {false, true}) {
    SCOPED_TRACE(antialias ? "anti-aliased" : "aliased");
    TestRenderer r(kWidth, 4);
    r.Clear(kWhite);
    r.SetAntialias(antialias);
    r.raster.bitsValid = true;
    for (int i = 0; i < kLayers; ++i) {
      int fill = r.AddSolid(255, i % 200, 0);
      double x0 = 200.0 * (kLayers - 1 - i) / kLayers;
      r.Rect(x0, 0, kWidth, 4);
      r.EndObject(fill, kRuleToggle);
    }
    r.raster.workLeft = kBudget;
    r.Paint();
    EXPECT_TRUE(r.raster.incomplete);
    // One edge past the budget: a walk over every layer, a run of the whole row, the edge itself.
    uint64_t oneEdge = 2 * kLayers * kWorkListStep + 4 * kWidth * kWorkPixel + kWorkEdge;
    EXPECT_GE(r.raster.workDone, kBudget);
    EXPECT_LE(r.raster.workDone, kBudget + oneEdge);
    EXPECT_EQ(r.raster.workLeft, 0u);
    // Stopped early in the first row: its right end and every later row stay as they were.
    EXPECT_EQ(r.Pixel(kWidth - 1, 0), kWhite);
    EXPECT_EQ(r.Pixel(0, 2), kWhite);
    if (!antialias) {
      EXPECT_NE(r.Pixel(1, 0), kWhite);  // the first layers were painted
    }
  }
}

// A run wider than 256 pixels is painted in blocks of 256: every block must sample where it
// lies. Each row band is drawn over a 700-pixel surface and, shifted, over narrow ones (no run
// over 200 pixels) that see the same stretch: an opaque gradient alone, a half-transparent
// gradient over a solid, a half-transparent solid over a gradient, and a tiled bitmap alone.
TEST(Raster, RunsOver256PixelsPaintInBlocksWhereTheyLie) {
  const int kWide = 700, kNarrow = 200;
  SGradient g = {};
  g.stopCount = 2;
  g.ratios[1] = 255;
  g.colors[0] = 0xff000000u;
  g.colors[1] = 0xffffffffu;
  SGradient clear = g;
  clear.colors[0] = 0x80ff0000u;
  clear.colors[1] = 0x8000ff00u;
  SPixmap pm;
  ASSERT_TRUE(PixmapInit(&pm, kPixmap32, 7, 3, nullptr));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 7; ++x) {
      uint8_t* p = pm.bits + (size_t)y * pm.rowBytes + 4 * x;
      p[0] = uint8_t(x * 30 + 5), p[1] = uint8_t(y * 70 + 9), p[2] = uint8_t(200 - x * 20), p[3] = 255;
    }
  auto scene = [&](TestRenderer& r, int offset) {
    r.Clear(kWhite);
    // The ramp index grows by about 0.36 a pixel: 254 at the wide surface's right end.
    const int32_t a = 0x2E8000;
    for (SGradient* gr : {&g, &clear}) gr->matrix = {a, 0, 0, 0x10000, -0x400000 + (a >> 8) * offset, 0};
    const double x0 = -offset, x1 = kWide - offset;
    int ramp = r.AddGradient(&g), blue = r.AddSolid(0, 0, 255), see = r.AddGradient(&clear);
    int half = r.AddSolid(255, 0, 0, 128), ramp2 = r.AddGradient(&g);
    int tiles = r.AddBitmap(&pm, {0x10000, 0, 0, 0x10000, -offset * 0x10000, 0}, false, true);
    r.Rect(x0, 0, x1, 4), r.EndObject(ramp, kRuleToggle);
    r.Rect(x0, 4, x1, 8), r.EndObject(blue, kRuleToggle);
    r.Rect(x0, 4, x1, 8), r.EndObject(see, kRuleToggle);
    r.Rect(x0, 8, x1, 12), r.EndObject(ramp2, kRuleToggle);
    r.Rect(x0, 8, x1, 12), r.EndObject(half, kRuleToggle);
    r.Rect(x0, 12, x1, 16), r.EndObject(tiles, kRuleToggle);
    r.Paint();
  };
  for (bool aa : {false, true}) {
    TestRenderer wide(kWide, 16);
    wide.SetAntialias(aa);
    scene(wide, 0);
    EXPECT_EQ(GradientIndex(g, 0, 2), 0);
    EXPECT_GE(GradientIndex(g, kWide - 1, 2), 250);
    for (int offset : {0, 200, 250, 450, 500}) {
      TestRenderer narrow(kNarrow, 16);
      narrow.SetAntialias(aa);
      scene(narrow, offset);
      int bad = 0;
      for (int y = 1; y < 16; y += 2)
        for (int x = 0; x < kNarrow; ++x)
          if (wide.Pixel(offset + x, y) != narrow.Pixel(x, y) && bad++ < 5)
            ADD_FAILURE() << "aa " << aa << " pixel " << offset + x << "," << y << ": " << std::hex
                          << wide.Pixel(offset + x, y) << " alone " << narrow.Pixel(x, y);
    }
    // The stretches differ: the right end is not a repeat of the first block.
    EXPECT_NE(wide.Pixel(10, 1), wide.Pixel(10 + 256, 1));
    EXPECT_NE(wide.Pixel(10, 5), wide.Pixel(10 + 512, 5));
  }
  PixmapFree(&pm);
}
