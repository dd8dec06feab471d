// Anti-aliased coverage against a supersampled reference of the same outline.
//
// The reference takes 16 x 16 samples per pixel of the outline as given to the rasterizer
// (quarter-pixel vertices; curves flattened finely) with an even-odd or nonzero point test. The
// rasterizer samples 4 x 4: each sub-row takes its edges' x at the sub-row's top, rounded to a
// quarter pixel, so an edge crossing a sub-row of a pixel is wrong by at most one quarter cell
// (1/16 of the pixel) plus its drift across the sub-row. Bounds used:
// - per pixel: 5/16 (up to two edges near a vertex, or one shallow edge sliding across a whole
//   sub-row, each 1/16 per sub-row it crosses), plus 1/255 for the blend's truncation;
// - summed over the shape, signed errors of straight edges cancel (sampling at the sub-row's top
//   is the outline moved down by 1/8 pixel): within 1/32 pixel per pixel of outline plus 1;
// - curves are stepped in half sub-rows and take x at the first step at or below the sub-row
//   without interpolating back to it, so their outline may sit up to 1/8 pixel off: 1/8 pixel per
//   pixel of outline.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "MovieCtrl/geom/SAssert.h"
#include "support/STestRenderer.h"

using namespace movie;
using movie_test::TestRenderer;

namespace {

const uint32_t kWhite = 0xffffffffu;

struct Seg {
  double x0, y0, x1, y1;
};

// An outline in pixels, built with the renderer's pen calls and kept as fine line segments.
class Outline {
 public:
  explicit Outline(TestRenderer* r) : r_(r) {}
  static double Q(double v) { return std::round(v * 4) / 4; }
  void MoveTo(double x, double y) {
    x = Q(x), y = Q(y);
    sx_ = px_ = x, sy_ = py_ = y;
    if (r_) r_->MoveTo(x, y);
  }
  void LineTo(double x, double y) {
    x = Q(x), y = Q(y);
    segs.push_back({px_, py_, x, y});
    px_ = x, py_ = y;
    if (r_) r_->LineTo(x, y);
  }
  void QuadTo(double cx, double cy, double x, double y) {
    cx = Q(cx), cy = Q(cy), x = Q(x), y = Q(y);
    const int n = 64;
    double lx = px_, ly = py_;
    for (int i = 1; i <= n; ++i) {
      double t = (double)i / n, u = 1 - t;
      double qx = u * u * px_ + 2 * u * t * cx + t * t * x, qy = u * u * py_ + 2 * u * t * cy + t * t * y;
      segs.push_back({lx, ly, qx, qy});
      lx = qx, ly = qy;
    }
    if (r_) r_->QuadTo(cx, cy, x, y);
    curved = true;
    px_ = x, py_ = y;
  }
  void Close() {
    if (px_ != sx_ || py_ != sy_) LineTo(sx_, sy_);
  }
  void Rect(double x0, double y0, double x1, double y1) {
    MoveTo(x0, y0);
    LineTo(x1, y0);
    LineTo(x1, y1);
    LineTo(x0, y1);
    Close();
  }
  void Circle(double cx, double cy, double rad) {
    const double kPi = 3.14159265358979323846, k = std::tan(kPi / 8), d = std::sqrt(1 + k * k);
    MoveTo(cx + rad, cy);
    for (int i = 0; i < 8; ++i) {
      double a1 = (i + 1) * kPi / 4, am = (i + 0.5) * kPi / 4;
      QuadTo(cx + rad * d * std::cos(am), cy + rad * d * std::sin(am), cx + rad * std::cos(a1),
             cy + rad * std::sin(a1));
    }
  }
  double Length() const {
    double l = 0;
    for (const Seg& s : segs) l += std::hypot(s.x1 - s.x0, s.y1 - s.y0);
    return l;
  }
  std::vector<Seg> segs;
  bool curved = false;

 private:
  TestRenderer* r_;
  double sx_ = 0, sy_ = 0, px_ = 0, py_ = 0;
};

// Coverage of each pixel (0..1) by 16 x 16 samples.
std::vector<double> Reference(const Outline& o, int w, int h, bool nonzero) {
  std::vector<double> cov((size_t)w * h, 0.0);
  const int s = 16;
  std::vector<std::pair<double, int>> xs;
  for (int sy = 0; sy < h * s; ++sy) {
    double y = (sy + 0.5) / s;
    xs.clear();
    for (const Seg& g : o.segs) {
      if ((g.y0 <= y) == (g.y1 <= y)) continue;
      double t = (y - g.y0) / (g.y1 - g.y0);
      xs.push_back({g.x0 + t * (g.x1 - g.x0), g.y1 > g.y0 ? 1 : -1});
    }
    std::sort(xs.begin(), xs.end());
    size_t k = 0;
    int wind = 0;
    for (int sx = 0; sx < w * s; ++sx) {
      double x = (sx + 0.5) / s;
      while (k < xs.size() && xs[k].first < x) wind += xs[k++].second;
      bool in = nonzero ? wind != 0 : (wind & 1) != 0;
      if (in) cov[(size_t)(sy / s) * w + sx / s] += 1.0 / (s * s);
    }
  }
  return cov;
}

struct Errors {
  double maxAbs = 0, sum = 0, area = 0;
};

// Black on white: the rendered coverage of a pixel is 1 - red / 255.
Errors Compare(const TestRenderer& r, const std::vector<double>& ref, int w, int h) {
  Errors e;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double got = 1.0 - ((r.Pixel(x, y) >> 16) & 255) / 255.0;
      double d = got - ref[(size_t)y * w + x];
      e.maxAbs = std::max(e.maxAbs, std::fabs(d));
      e.sum += d;
      e.area += ref[(size_t)y * w + x];
    }
  return e;
}

void ExpectCoverage(TestRenderer& r, const Outline& o, int w, int h, bool nonzero, const char* what) {
  std::vector<double> ref = Reference(o, w, h, nonzero);
  Errors e = Compare(r, ref, w, h);
  EXPECT_LE(e.maxAbs, 5.0 / 16 + 1.0 / 255) << what;
  double bound = o.curved ? o.Length() / 8 : o.Length() / 32 + 1;
  EXPECT_LE(std::fabs(e.sum), bound) << what << " area " << e.area;
}

struct Case {
  TestRenderer r;
  Case(int w, int h) : r((uint32_t)w, (uint32_t)h) {
    r.Clear(kWhite);
    r.SetAntialias(true);
  }
};

}  // namespace

TEST(AntialiasCoverage, CirclesFromQuadraticCurves) {
  for (double rad : {3.3, 9.75, 23.4}) {
    Case c(64, 64);
    int black = c.r.AddSolid(0, 0, 0);
    Outline o(&c.r);
    o.Circle(31.6, 32.2, rad);
    c.r.EndObject(black, kRuleToggle);
    c.r.Paint();
    ExpectCoverage(c.r, o, 64, 64, false, "circle");
    if (const char* dir = std::getenv("MOVIE_TEST_PNG_DIR"))
      c.r.SavePng(std::string(dir) + "/aa-circle-" + std::to_string((int)(rad * 100)) + ".png");
    // Real partial coverage: an edge pixel lies strictly between the two colours.
    int partial = 0;
    for (uint32_t x = 0; x < 64; ++x) {
      uint32_t v = c.r.Pixel(x, 32);
      if (v != kWhite && (v & 0xffffff) != 0) ++partial;
    }
    EXPECT_GE(partial, 1) << rad;
  }
}

TEST(AntialiasCoverage, StarUnderEachFillRule) {
  for (int rule : {kRuleBoth, kRuleToggle, kRuleWinding}) {
    Case c(64, 64);
    int black = c.r.AddSolid(0, 0, 0);
    Outline o(&c.r);
    const double kPi = 3.14159265358979323846;
    for (int i = 0; i <= 5; ++i) {
      double a = -kPi / 2 + i * 4 * kPi / 5;
      double x = 32 + 29 * std::cos(a), y = 33 + 29 * std::sin(a);
      if (i == 0) o.MoveTo(x, y);
      else o.LineTo(x, y);
    }
    o.Close();
    c.r.EndObject(black, rule);
    c.r.Paint();
    ExpectCoverage(c.r, o, 64, 64, rule == kRuleWinding, "star");
    // The pentagon in the middle is empty under even-odd, filled under nonzero.
    uint32_t mid = c.r.Pixel(32, 33);
    EXPECT_EQ(mid == kWhite, rule != kRuleWinding) << rule;
  }
}

TEST(AntialiasCoverage, ThinSliversSelfIntersectionAndOffSurface) {
  {
    // Slivers a fraction of a pixel wide, nearly horizontal and nearly vertical.
    Case c(64, 48);
    int black = c.r.AddSolid(0, 0, 0);
    Outline o(&c.r);
    o.MoveTo(2, 5);
    o.LineTo(62, 9);
    o.LineTo(62, 9.5);
    o.LineTo(2, 5.25);
    o.Close();
    o.MoveTo(20.25, 12);
    o.LineTo(20.75, 12);
    o.LineTo(24, 46);
    o.LineTo(23.75, 46);
    o.Close();
    c.r.EndObject(black, kRuleToggle);
    c.r.Paint();
    ExpectCoverage(c.r, o, 64, 48, false, "slivers");
  }
  {
    // A bow tie crossing itself, under both rules.
    for (int rule : {kRuleToggle, kRuleWinding}) {
      Case c(48, 48);
      int black = c.r.AddSolid(0, 0, 0);
      Outline o(&c.r);
      o.MoveTo(4, 4.5);
      o.LineTo(44, 43.25);
      o.LineTo(44.5, 5);
      o.LineTo(3.75, 42);
      o.Close();
      c.r.EndObject(black, rule);
      c.r.Paint();
      ExpectCoverage(c.r, o, 48, 48, rule == kRuleWinding, "bow tie");
    }
  }
  {
    // Shapes that leave the surface on every side.
    Case c(40, 40);
    int black = c.r.AddSolid(0, 0, 0);
    Outline o(&c.r);
    o.Circle(0.3, 20.1, 12.6);
    o.MoveTo(-30, -10);
    o.LineTo(70, 3.3);
    o.LineTo(71, 8.6);
    o.Close();
    o.MoveTo(25.1, 30.2);
    o.LineTo(80, 90);
    o.LineTo(10, 100);
    o.Close();
    c.r.EndObject(black, kRuleWinding);
    c.r.Paint();
    ExpectCoverage(c.r, o, 40, 40, true, "off surface");
  }
}

// Many edges crossing one point (their order on each row reverses there) and a saw edge of
// thousands of tiny steps (many new edges each row): the active list's merging and sorting must
// keep the coverage exact.
TEST(AntialiasCoverage, ManyCrossingAndTinyEdges) {
  for (int rule : {kRuleToggle, kRuleWinding}) {
    Case c(64, 64);
    int black = c.r.AddSolid(0, 0, 0);
    Outline o(&c.r);
    const double kPi = 3.14159265358979323846;
    for (int i = 0; i < 40; ++i) {  // thin strips through the centre, all directions
      double a = i * kPi / 40, dx = std::cos(a) * 30, dy = std::sin(a) * 30;
      double nx = -std::sin(a) * 0.25, ny = std::cos(a) * 0.25;
      o.MoveTo(32 - dx - nx, 32 - dy - ny);
      o.LineTo(32 + dx - nx, 32 + dy - ny);
      o.LineTo(32 + dx + nx, 32 + dy + ny);
      o.LineTo(32 - dx + nx, 32 - dy + ny);
      o.Close();
    }
    c.r.EndObject(black, rule);
    c.r.Paint();
    ExpectCoverage(c.r, o, 64, 64, rule == kRuleWinding, "crossing strips");
  }
  Case c(64, 64);
  int black = c.r.AddSolid(0, 0, 0);
  Outline o(&c.r);
  o.MoveTo(2, 2);
  o.LineTo(62, 2);
  for (int i = 0; i < 240; ++i) {  // a saw edge down the right side: 480 quarter-pixel steps
    double y = 2 + i * 0.25;
    o.LineTo(i % 2 ? 60 : 61.5, y + 0.25);
  }
  o.LineTo(2, 62);
  o.Close();
  c.r.EndObject(black, kRuleToggle);
  c.r.Paint();
  ExpectCoverage(c.r, o, 64, 64, false, "saw edge");
}

TEST(AntialiasRows, QuarterColumnAndWholeRows) {
  // A shape one quarter pixel wide over the whole pixel row: 4 of 16 samples.
  Case c(16, 4);
  int black = c.r.AddSolid(0, 0, 0);
  Outline o(&c.r);
  o.Rect(5, 0, 5.25, 4);
  // A whole-pixel bar: written unblended, even over a background of another colour.
  o.Rect(8, 1, 12, 2);
  c.r.EndObject(black, kRuleToggle);
  c.r.Paint();
  // Coverage 4/16: alpha 63 (255 x 4 >> 4), white under it: 255 x (256 - 63) >> 8 = 192.
  EXPECT_EQ(c.r.Pixel(5, 2), 0xffc0c0c0u);
  EXPECT_EQ(c.r.Pixel(4, 2), kWhite);
  EXPECT_EQ(c.r.Pixel(6, 2), kWhite);
  EXPECT_EQ(c.r.Pixel(9, 1), 0xff000000u);
  EXPECT_EQ(c.r.Pixel(9, 0), kWhite);
  EXPECT_EQ(c.r.Pixel(9, 2), kWhite);
}

TEST(AntialiasRows, AdjacentShapesShareOnePendingPixel) {
  // Two shapes meeting at x = 6.5 inside one pixel column: their halves add up, nothing of the
  // white background shows through.
  Case c(16, 2);
  int red = c.r.AddSolid(255, 0, 0), blue = c.r.AddSolid(0, 0, 255);
  c.r.Rect(2, 0, 6.5, 2);
  c.r.EndObject(red, kRuleToggle);
  c.r.Rect(6.5, 0, 12, 2);
  c.r.EndObject(blue, kRuleToggle);
  c.r.Paint();
  // 8 of 16 samples each: (255 x 8) >> 4 = 127 in red and blue, alpha 255 (written as is).
  EXPECT_EQ(c.r.Pixel(6, 0), 0xff7f007fu);
  EXPECT_EQ(c.r.Pixel(5, 1), 0xffff0000u);
  EXPECT_EQ(c.r.Pixel(7, 1), 0xff0000ffu);
  EXPECT_EQ(c.r.Pixel(1, 1), kWhite);
  EXPECT_EQ(c.r.Pixel(12, 1), kWhite);
}

TEST(AntialiasRows, UntouchedPixelsAndTransparentFills) {
  // A half-transparent fill: its whole pixels blend over the background; the pixels its samples
  // all miss keep the background exactly, whatever the bits hold.
  Case c(16, 4);
  c.r.Clear(0xff204060u);
  int half = c.r.AddSolid(255, 255, 255, 128);
  Outline o(&c.r);
  o.Rect(4, 0, 10, 4);
  c.r.EndObject(half, kRuleToggle);
  c.r.Paint();
  // White at alpha 128, premultiplied (255 x 129) >> 8 = 128; over 0x20: (0x20 x 128 >> 8) + 128.
  EXPECT_EQ(c.r.Pixel(6, 2), 0xff90a0b0u);
  EXPECT_EQ(c.r.Pixel(3, 2), 0xff204060u);
  EXPECT_EQ(c.r.Pixel(10, 2), 0xff204060u);
}

TEST(AntialiasRows, WideShapeAndFarCoordinatesStayInside) {
  // 10,000 pixels wide: 40,000 quarter-pixel units across, centred on the surface.
  Case c(688, 40);
  int black = c.r.AddSolid(0, 0, 0);
  Outline o(&c.r);
  o.MoveTo(-4700, 0);
  o.LineTo(5300, 0);
  o.LineTo(5300, 36);
  o.Close();
  c.r.EndObject(black, kRuleToggle);
  c.r.Paint();
  ExpectCoverage(c.r, o, 688, 40, false, "wide");
  // A 4000 x 20 ellipse: curve steps far beyond 32 bits.
  Case e(688, 40);
  black = e.r.AddSolid(0, 0, 0);
  e.r.Ellipse(344, 20, 2000, 10);
  e.r.EndObject(black, kRuleToggle);
  e.r.Paint();
  EXPECT_EQ(e.r.Pixel(344, 20), 0xff000000u);
  EXPECT_EQ(e.r.Pixel(0, 20), 0xff000000u);
  EXPECT_EQ(e.r.Pixel(344, 5), kWhite);
  EXPECT_EQ(e.r.Pixel(344, 35), kWhite);
  // Coordinates at the 16-bit limits of quarter-pixel units.
  Case f(32, 32);
  black = f.r.AddSolid(0, 0, 0);
  f.r.MoveTo(-8191, -8191);
  f.r.LineTo(8191, -8190);
  f.r.LineTo(8191, 8191);
  f.r.LineTo(-8191.75, 8191.75);
  f.r.Close();
  f.r.EndObject(black, kRuleWinding);
  f.r.Paint();
  EXPECT_EQ(f.r.Pixel(16, 16), 0xff000000u);
}

TEST(AntialiasRows, DegenerateSurfacesAndClips) {
  ResetAssertStopCount();
  for (bool aa : {false, true}) {
    // No bits at all: attaching stops once and painting does nothing.
    CBitBuffer none;
    SRaster raster;
    raster.AttachBits(&none, nullptr, aa);
    raster.AllocYIndex();
    SRasterColor c;
    InitRasterColor(&c, &raster);
    SetSolidColor(&c, 1, 2, 3, 255);
    SRasterEdge e = {nullptr, nullptr, &c, nullptr, 0, 0, 0, 0, 40, 40, 1, kRuleToggle, 1};
    raster.AddEdges(&e, &c, nullptr);
    raster.FlushRaster();
    // A clip outside the bits: nothing is painted, nothing outside is touched.
    TestRenderer r(8, 8);
    r.Clear(kWhite);
    SRect clip = {20, 30, 20, 30};
    r.raster.AttachBits(&r.bits, &clip, aa);
    r.raster.AllocYIndex();
    r.scale = aa ? 4 : 1;
    int black = r.AddSolid(0, 0, 0);
    r.Rect(-100, -100, 100, 100);
    r.EndObject(black, kRuleToggle);
    r.Paint();
    for (uint32_t y = 0; y < 8; ++y)
      for (uint32_t x = 0; x < 8; ++x) ASSERT_EQ(r.Pixel(x, y), kWhite);
  }
  EXPECT_GE(AssertStopCount(), 2u);
}
