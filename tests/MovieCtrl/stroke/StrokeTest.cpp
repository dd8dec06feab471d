// The line stroker against the geometric definition of a round-capped, round-joined stroke: a
// point is covered when its distance from the path is at most half the width. Strokes are filled
// by the real rasterizer (aliased rows, pixels sampled at (x + 0.5, y)) and, where the raster
// cannot show it (quarter-pixel units, coordinates far outside any surface), by a winding count
// taken directly from the edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "MovieCtrl/geom/SAssert.h"
#include "MovieCtrl/shape/SStroker.h"
#include "support/STestRenderer.h"

using namespace movie;
using movie_test::TestRenderer;

namespace {
const uint32_t kWhite = 0xffffffffu;
const uint32_t kRed = 0xffff0000u;

struct Path {
  std::vector<double> x, y;  // a dense polyline: the exact path, curves sampled finely
};

double SegmentDistance(double px, double py, double x0, double y0, double x1, double y1) {
  double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((px - x0) * dx + (py - y0) * dy) / len2 : 0;
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  return std::hypot(px - x0 - t * dx, py - y0 - t * dy);
}

double PathDistance(const Path& p, double px, double py) {
  double best = std::hypot(px - p.x[0], py - p.y[0]);
  for (size_t i = 1; i < p.x.size(); ++i)
    best = std::fmin(best, SegmentDistance(px, py, p.x[i - 1], p.y[i - 1], p.x[i], p.y[i]));
  return best;
}

void AppendQuad(Path* p, double x0, double y0, double cx, double cy, double x1, double y1) {
  for (int i = 1; i <= 400; ++i) {
    double t = i / 400.0, u = 1 - t;
    p->x.push_back(u * u * x0 + 2 * u * t * cx + t * t * x1);
    p->y.push_back(u * u * y0 + 2 * u * t * cy + t * t * y1);
  }
}

SPoint P(int32_t x, int32_t y) { return {x, y}; }

SCurve Line(const SPoint& a, const SPoint& b) {
  SCurve c;
  CurveSetLine(a, b, &c);
  return c;
}

SCurve Quad(const SPoint& a, const SPoint& c, const SPoint& b) {
  SCurve q;
  CurveSet(a, c, b, &q);
  return q;
}

// A stroker over its own edge pool.
struct StrokeFixture {
  StrokeFixture(bool antialias = false) {
    ChunkAllocInit(&pool, sizeof(SRasterEdge), 256, false, 0x45444745);
    InitStroker(&s, &pool, &edges);
    s.antialias = antialias;
  }
  ~StrokeFixture() { ChunkAllocFreeAll(&pool); }
  void Polyline(int32_t width, const std::vector<SPoint>& pts, SRasterColor* color = nullptr) {
    BeginStroke(&s, width, color);
    for (size_t i = 1; i < pts.size(); ++i) AddStrokeCurve(&s, Line(pts[i - 1], pts[i]));
    EndStroke(&s);
  }
  int Count(bool curvesOnly = false) const {
    int n = 0;
    for (const SRasterEdge* e = edges; e; e = e->next) n += curvesOnly ? !e->isLine : 1;
    return n;
  }
  // Winding number of the edges at (px, py), with the rasterizer's row rule y0 <= y < y1.
  int Winding(double px, double py) const {
    int w = 0;
    for (const SRasterEdge* e = edges; e; e = e->next) {
      if (py < e->y0 || py >= e->y1) continue;
      double x;
      if (e->isLine) {
        x = e->x0 + (e->x1 - e->x0) * (py - e->y0) / (double)(e->y1 - e->y0);
      } else {
        double a = e->y0 - 2.0 * e->cy + e->y1, b = 2.0 * (e->cy - e->y0), c = e->y0 - py, t;
        if (std::fabs(a) < 1e-9) {
          t = -c / b;
        } else {
          double disc = std::sqrt(std::fmax(0, b * b - 4 * a * c));
          t = (-b + disc) / (2 * a);
          if (t < -1e-9 || t > 1 + 1e-9) t = (-b - disc) / (2 * a);
        }
        double u = 1 - t;
        x = u * u * e->x0 + 2 * u * t * e->cx + t * t * e->x1;
      }
      if (x > px) w += e->direction;
    }
    return w;
  }
  SChunkAlloc pool;
  SRasterEdge* edges = nullptr;
  SStroker s;
};

void Fill(StrokeFixture& f, TestRenderer& r, int color) {
  SRasterColor* c = r.Color(color);
  c->nextObject = nullptr;
  for (SRasterEdge* e = f.edges; e; e = e->next) e->fill0 = c;
  r.raster.AddEdges(f.edges, c, nullptr);
  r.Paint();
}

// Fills the stroker's edges into a surface and counts the pixels that disagree with "distance
// from the path <= radius" by more than the tolerance.
int CompareFilled(StrokeFixture& f, TestRenderer& r, int color, const Path& path, double radius, double tol,
                  const char* png = nullptr) {
  Fill(f, r, color);
  const char* dir = std::getenv("MOVIE_TEST_PNG_DIR");
  if (dir && png) r.SavePng(std::string(dir) + "/" + png + ".png");
  int bad = 0;
  for (uint32_t y = 0; y < r.bits.height; ++y)
    for (uint32_t x = 0; x < r.bits.width; ++x) {
      double d = PathDistance(path, x + 0.5, y);
      bool want = d <= radius, got = r.Pixel(x, y) == kRed;
      if (want != got && std::fabs(d - radius) > tol) {
        if (++bad <= 10) ADD_FAILURE() << "pixel " << x << "," << y << " at " << d << " from the path";
      }
    }
  return bad;
}

int StrokeAndCompare(int32_t width, const std::vector<SPoint>& pts, double tol, uint32_t size = 160,
                     const char* png = nullptr) {
  StrokeFixture f;
  TestRenderer r(size, size);
  r.Clear(kWhite);
  int red = r.AddSolid(255, 0, 0);
  f.Polyline(width, pts, r.Color(red));
  Path path;
  for (const SPoint& p : pts) path.x.push_back(p.x), path.y.push_back(p.y);
  return CompareFilled(f, r, red, path, (width >> 1), tol, png);
}

// Every edge as the rasterizer needs it.
void ExpectWellFormed(const StrokeFixture& f) {
  for (const SRasterEdge* e = f.edges; e; e = e->next) {
    ASSERT_LT(e->y0, e->y1);
    ASSERT_LE(e->y1 - e->y0, 256);
    ASSERT_TRUE(e->cy >= e->y0 && e->cy <= e->y1);
    for (int v : {e->x0, e->x1, e->cx, e->y0, e->y1, e->cy}) {
      ASSERT_GE(v, -32000);
      ASSERT_LE(v, 32000);
    }
    ASSERT_EQ(e->rule, kRuleWinding);
    ASSERT_TRUE(e->direction == 1 || e->direction == -1);
    ASSERT_EQ(e->fill1, nullptr);
  }
}
}  // namespace

TEST(Stroke, WidthFloorAndStartState) {
  StrokeFixture f;
  BeginStroke(&f.s, 0, nullptr);
  EXPECT_EQ(f.s.width, 1);
  EXPECT_FALSE(f.s.thick);
  EXPECT_EQ(f.s.lastPoint.x, kStrokeNoPoint);
  BeginStroke(&f.s, 3, nullptr);
  EXPECT_FALSE(f.s.thick);
  BeginStroke(&f.s, 4, nullptr);
  EXPECT_TRUE(f.s.thick);
  StrokeFixture aa(true);
  BeginStroke(&aa.s, 0, nullptr);
  EXPECT_EQ(aa.s.width, 4);
  EXPECT_TRUE(aa.s.thick);
  BeginStroke(&aa.s, -100, nullptr);
  EXPECT_EQ(aa.s.width, 4);
  EndStroke(&aa.s);  // nothing was added: nothing drawn
  EXPECT_EQ(aa.Count(), 0);
}

TEST(Stroke, ThickLinesInEveryDirection) {
  EXPECT_EQ(StrokeAndCompare(20, {P(20, 80), P(140, 80)}, 0.75), 0);
  EXPECT_EQ(StrokeAndCompare(20, {P(80, 20), P(80, 140)}, 0.75), 0);
  EXPECT_EQ(StrokeAndCompare(21, {P(30, 130), P(130, 25)}, 0.75), 0);
  EXPECT_EQ(StrokeAndCompare(16, {P(140, 100), P(20, 60)}, 0.75), 0);
  EXPECT_EQ(StrokeAndCompare(9, {P(100, 150), P(90, 10)}, 0.75), 0);
}

// One unit for rounding the outline to whole units, half a unit more where an arc piece of a cap
// or join, flatter than two units, is drawn as its chord.
const double kJoinTolerance = 1.5;

TEST(Stroke, PolylinesWithSharpAndShallowJoins) {
  // Shallow bends, a right angle, and turns back onto the line itself (the inner sides cross).
  EXPECT_EQ(StrokeAndCompare(18, {P(15, 100), P(60, 90), P(100, 95), P(145, 70)}, kJoinTolerance), 0);
  EXPECT_EQ(StrokeAndCompare(18, {P(30, 30), P(130, 30), P(130, 130)}, kJoinTolerance), 0);
  EXPECT_EQ(StrokeAndCompare(18, {P(20, 40), P(140, 80), P(20, 120)}, kJoinTolerance), 0);
  EXPECT_EQ(StrokeAndCompare(14, {P(20, 80), P(140, 84), P(20, 88)}, kJoinTolerance), 0);
  EXPECT_EQ(StrokeAndCompare(24, {P(20, 20), P(140, 140), P(140, 20), P(20, 140), P(80, 10)}, kJoinTolerance, 160, "zigzag"),
            0);
  // Turning exactly back: a round cap at the turn.
  EXPECT_EQ(StrokeAndCompare(20, {P(30, 80), P(120, 80), P(60, 80)}, kJoinTolerance), 0);
}

TEST(Stroke, JoinArcPiecesFollowTheTurn) {
  // Two arc pieces for a right angle, one for a turn of 30 degrees.
  StrokeFixture f;
  BeginStroke(&f.s, 40, nullptr);
  StrokeRoundJoin(&f.s, P(100, 120), P(120, 100), P(100, 100));
  EXPECT_EQ(f.Count(), 2);
  StrokeFixture g;
  BeginStroke(&g.s, 40, nullptr);
  double a = 30 * 3.14159265358979 / 180;
  StrokeRoundJoin(&g.s, P(120, 100), P(100 + (int32_t)std::lround(20 * std::cos(a)), 100 - (int32_t)std::lround(20 * std::sin(a))),
                  P(100, 100));
  EXPECT_EQ(g.Count(), 1);
  // A turn beyond half a circle, or one too small to see, is a straight edge.
  StrokeFixture h;
  BeginStroke(&h.s, 40, nullptr);
  StrokeRoundJoin(&h.s, P(120, 100), P(100, 120), P(100, 100));
  StrokeRoundJoin(&h.s, P(100, 120), P(100, 123), P(100, 100));
  EXPECT_EQ(h.Count(), 2);
  for (const SRasterEdge* e = h.edges; e; e = e->next) EXPECT_TRUE(e->isLine);
}

TEST(Stroke, ClosedPathJoinsInsteadOfCaps) {
  std::vector<SPoint> rect = {P(40, 40), P(120, 40), P(120, 120), P(40, 120), P(40, 40)};
  EXPECT_EQ(StrokeAndCompare(20, rect, 1.0), 0);
  StrokeFixture closed;
  closed.Polyline(20, rect);
  // The two upright sides on both edges of the band, a straight edge at each inner corner and
  // two arc pieces at each outer corner (the level sides cross no row); no caps.
  EXPECT_EQ(closed.Count(), 4 + 4 + 8);
  // The hole stays empty, the outside too.
  EXPECT_EQ(closed.Winding(80, 80), 0);
  EXPECT_NE(closed.Winding(40, 80), 0);
  EXPECT_EQ(closed.Winding(25, 25), 0);  // beyond the rounded corner
  StrokeFixture open;
  open.Polyline(20, {P(40, 40), P(120, 40), P(120, 120), P(40, 120), P(40, 41)});
  EXPECT_GT(open.Count(), 4 + 4 + 8);
}

TEST(Stroke, CurvesAgainstTheExactCurve) {
  struct Case {
    SPoint a, c, b;
    int32_t width;
  } cases[] = {
      {P(20, 140), P(80, -60), P(140, 140), 16},   // a tight arch
      {P(20, 80), P(80, 79), P(140, 80), 12},      // nearly straight
      {P(20, 20), P(140, 20), P(140, 140), 24},    // a quarter turn
      {P(30, 30), P(150, 150), P(30, 140), 10},    // a sharp hairpin
  };
  for (const Case& k : cases) {
    StrokeFixture f;
    TestRenderer r(160, 160);
    r.Clear(kWhite);
    int red = r.AddSolid(255, 0, 0);
    BeginStroke(&f.s, k.width, r.Color(red));
    AddStrokeCurve(&f.s, Quad(k.a, k.c, k.b));
    EndStroke(&f.s);
    Path p = {{(double)k.a.x}, {(double)k.a.y}};
    AppendQuad(&p, k.a.x, k.a.y, k.c.x, k.c.y, k.b.x, k.b.y);
    // Offsetting a quadratic by a quadratic is an approximation: 1.5 pixels on top of the rows.
    std::string png = "curve" + std::to_string(&k - cases);
    EXPECT_EQ(CompareFilled(f, r, red, p, k.width >> 1, 1.5, png.c_str()), 0) << k.c.x << "," << k.c.y;
  }
}

TEST(Stroke, CurveAfterLineAndClosedCircle) {
  // A circle drawn as eight quadratic arcs is a closed ring.
  StrokeFixture f;
  TestRenderer r(200, 200);
  r.Clear(kWhite);
  int red = r.AddSolid(255, 0, 0);
  BeginStroke(&f.s, 14, r.Color(red));
  const double k = std::tan(3.14159265358979 / 8), d = std::sqrt(1 + k * k);
  SPoint prev = P(170, 100);
  for (int i = 0; i < 8; ++i) {
    double a1 = (i + 1) * 3.14159265358979 / 4, am = (i + 0.5) * 3.14159265358979 / 4;
    SPoint c = P((int32_t)std::lround(100 + 70 * d * std::cos(am)), (int32_t)std::lround(100 + 70 * d * std::sin(am)));
    SPoint e = i == 7 ? P(170, 100) : P((int32_t)std::lround(100 + 70 * std::cos(a1)), (int32_t)std::lround(100 + 70 * std::sin(a1)));
    AddStrokeCurve(&f.s, Quad(prev, c, e));
    prev = e;
  }
  EndStroke(&f.s);
  EXPECT_EQ(f.Winding(100, 100), 0);
  // The ring: |distance from the centre - 70| <= 7, with the arcs' own 0.2% and a pixel.
  SRasterColor* c = r.Color(red);
  c->nextObject = nullptr;
  for (SRasterEdge* e = f.edges; e; e = e->next) e->fill0 = c;
  r.raster.AddEdges(f.edges, c, nullptr);
  r.Paint();
  int bad = 0;
  for (uint32_t y = 0; y < 200; ++y)
    for (uint32_t x = 0; x < 200; ++x) {
      double dd = std::fabs(std::hypot(x + 0.5 - 100, y - 100.0) - 70);
      if ((dd <= 7) != (r.Pixel(x, y) == kRed) && std::fabs(dd - 7) > 1.5) ++bad;
    }
  EXPECT_EQ(bad, 0);
}

TEST(Stroke, ThinLinesAreWholeUnits) {
  for (int32_t w : {1, 2, 3}) {
    for (int dir = 0; dir < 2; ++dir) {
      // A steep line covers exactly w pixels in each row; a flat one w in each column.
      StrokeFixture steep, flat;
      TestRenderer rs(100, 100), rf(100, 100);
      rs.Clear(kWhite);
      rf.Clear(kWhite);
      int reds = rs.AddSolid(255, 0, 0), redf = rf.AddSolid(255, 0, 0);
      if (dir == 0) {
        steep.Polyline(w, {P(30, 10), P(60, 90)}, rs.Color(reds));
        flat.Polyline(w, {P(90, 40), P(10, 70)}, rf.Color(redf));
      } else {
        steep.Polyline(w, {P(60, 90), P(30, 10)}, rs.Color(reds));
        flat.Polyline(w, {P(10, 70), P(90, 40)}, rf.Color(redf));
      }
      Fill(steep, rs, reds);
      Fill(flat, rf, redf);
      for (uint32_t y = 12; y < 88; ++y) {
        int n = 0;
        for (uint32_t x = 0; x < 100; ++x) n += rs.Pixel(x, y) == kRed;
        EXPECT_EQ(n, w) << "width " << w << " row " << y;
      }
      for (uint32_t x = 12; x < 88; ++x) {
        int n = 0;
        for (uint32_t y = 0; y < 100; ++y) n += rf.Pixel(x, y) == kRed;
        EXPECT_EQ(n, w) << "width " << w << " column " << x;
      }
    }
  }
}

TEST(Stroke, ThinPolylinesAndCurvesStayConnected) {
  StrokeFixture f;
  TestRenderer r(100, 100);
  r.Clear(kWhite);
  int red = r.AddSolid(255, 0, 0);
  BeginStroke(&f.s, 1, r.Color(red));
  AddStrokeCurve(&f.s, Line(P(10, 10), P(90, 20)));
  AddStrokeCurve(&f.s, Line(P(90, 20), P(50, 90)));
  AddStrokeCurve(&f.s, Quad(P(50, 90), P(0, 90), P(10, 10)));
  EndStroke(&f.s);
  ExpectWellFormed(f);
  Path p = {{10, 90, 50}, {10, 20, 90}};
  AppendQuad(&p, 50, 90, 0, 90, 10, 10);
  Fill(f, r, red);
  const char* dir = std::getenv("MOVIE_TEST_PNG_DIR");
  if (dir) r.SavePng(std::string(dir) + "/thin.png");
  // Every pixel the path passes through is painted or has a painted neighbour, and
  // nothing is painted further than two pixels from the path.
  int far = 0, gaps = 0;
  for (uint32_t y = 0; y < 100; ++y)
    for (uint32_t x = 0; x < 100; ++x) {
      double d = PathDistance(p, x + 0.5, y);
      bool on = r.Pixel(x, y) == kRed;
      if (on && d > 2.0) ++far;
      if (d < 0.5 && !on) {
        bool near = false;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            int nx = (int)x + dx, ny = (int)y + dy;
            near |= nx >= 0 && ny >= 0 && nx < 100 && ny < 100 && r.Pixel(nx, ny) == kRed;
          }
        gaps += !near;
      }
    }
  EXPECT_EQ(far, 0);
  EXPECT_EQ(gaps, 0);
}

TEST(Stroke, ZeroLengthCurvesDrawNothing) {
  // Alone, thick or thin, a line or a curve: no dot.
  for (int32_t w : {30, 1, 3}) {
    StrokeFixture f;
    BeginStroke(&f.s, w, nullptr);
    AddStrokeCurve(&f.s, Line(P(32, 32), P(32, 32)));
    AddStrokeCurve(&f.s, Quad(P(32, 32), P(32, 32), P(32, 32)));
    EndStroke(&f.s);
    EXPECT_EQ(f.Count(), 0) << "width " << w;
  }
  // After a real segment a zero-length piece adds nothing and keeps the last point.
  StrokeFixture g;
  BeginStroke(&g.s, 10, nullptr);
  AddStrokeCurve(&g.s, Line(P(0, 0), P(50, 0)));
  int before = g.Count();
  AddStrokeCurve(&g.s, Line(P(70, 70), P(70, 70)));
  EXPECT_EQ(g.Count(), before);
  EXPECT_EQ(g.s.lastPoint.x, 50);
  EXPECT_EQ(g.s.lastPoint.y, 0);
}

TEST(Stroke, VeryThickAndVeryLongLines) {
  // Wider than the surface.
  EXPECT_EQ(StrokeAndCompare(300, {P(40, 60), P(150, 120)}, 1.0, 200), 0);
  // Far longer than the surface, crossing it diagonally and with a join far outside.
  StrokeFixture f;
  f.s.clamp = true;
  TestRenderer r(128, 128);
  r.Clear(kWhite);
  int red = r.AddSolid(255, 0, 0);
  f.Polyline(12, {P(-900000, -700000), P(700000, 900000), P(-2000000, 300000)}, r.Color(red));
  ExpectWellFormed(f);
  Path p = {{-900000, 700000, -2000000}, {-700000, 900000, 300000}};
  EXPECT_EQ(CompareFilled(f, r, red, p, 6, 1.0), 0);
}

TEST(Stroke, CoordinatesNearTheLimits) {
  const int32_t lo = INT32_MIN, hi = INT32_MAX;
  // A horizontal band through the surface from one end of the number range to the other.
  StrokeFixture f;
  TestRenderer r(64, 64);
  r.Clear(kWhite);
  int red = r.AddSolid(255, 0, 0);
  f.Polyline(20, {P(lo, 32), P(hi, 32)}, r.Color(red));
  ExpectWellFormed(f);
  SRasterColor* c = r.Color(red);
  c->nextObject = nullptr;
  r.raster.AddEdges(f.edges, c, nullptr);
  r.Paint();
  for (uint32_t y = 0; y < 64; ++y)
    for (uint32_t x = 0; x < 64; x += 7) EXPECT_EQ(r.Pixel(x, y) == kRed, y >= 22 && y < 42) << x << "," << y;
  // Corners of the number range, curves among them: well-formed edges, no stop, no crash.
  ResetAssertStopCount();
  const SPoint far[] = {P(lo, lo), P(hi, hi), P(lo, hi), P(hi, lo), P(0, 0), P(hi, 0), P(0, lo), P(17, 33)};
  for (int32_t w : {1, 3, 4, 40, 1 << 20, hi}) {
    for (bool aa : {false, true}) {
      StrokeFixture g(aa);
      BeginStroke(&g.s, w, nullptr);
      for (size_t i = 0; i + 1 < sizeof far / sizeof far[0]; ++i) {
        AddStrokeCurve(&g.s, Line(far[i], far[i + 1]));
        AddStrokeCurve(&g.s, Quad(far[i + 1], far[(i + 3) % 8], far[i]));
      }
      EndStroke(&g.s);
      ExpectWellFormed(g);
    }
  }
  EXPECT_EQ(AssertStopCount(), 0u);
}

TEST(Stroke, AntialiasedAxisLinesSnapToThePixelGrid) {
  // Quarter-pixel units: axis-parallel lines longer than 12 units of 1 and 3 pixels are centred on
  // a pixel's middle, of 2 pixels on a pixel edge; other widths and short lines keep their centre.
  struct Case {
    int32_t width, x, length, centre;
  } cases[] = {{4, 13, 100, 14},  {4, 12, 100, 14},  {4, 16, 100, 18}, {12, 13, 100, 14}, {8, 13, 100, 12},
               {8, 14, 100, 16},  {8, 15, 100, 16},  {16, 13, 100, 13}, {6, 13, 100, 13}, {4, 13, 12, 13},
               {8, 13, 12, 13},   {4, 13, 13, 14}};
  for (const Case& k : cases) {
    for (bool vertical : {true, false}) {
      StrokeFixture f(true);
      if (vertical) f.Polyline(k.width, {P(k.x, 100), P(k.x, 100 + k.length)});
      else f.Polyline(k.width, {P(100, k.x), P(100 + k.length, k.x)});
      int32_t lo = INT32_MAX, hi = INT32_MIN;
      for (const SRasterEdge* e = f.edges; e; e = e->next) {
        lo = std::min<int32_t>(lo, vertical ? std::min(e->x0, e->x1) : std::min(e->y0, e->y1));
        hi = std::max<int32_t>(hi, vertical ? std::max(e->x0, e->x1) : std::max(e->y0, e->y1));
      }
      SCOPED_TRACE(::testing::Message() << "width " << k.width << " at " << k.x << " length " << k.length
                                        << (vertical ? " vertical" : " horizontal"));
      EXPECT_EQ(lo + hi, 2 * k.centre);
      EXPECT_EQ(hi - lo, 2 * (k.width >> 1));
    }
  }
  // A thick anti-aliased polyline, checked by its winding at quarter-pixel sample points.
  StrokeFixture t(true);
  std::vector<SPoint> pts = {P(40, 40), P(400, 90), P(200, 380)};
  t.Polyline(48, pts);
  ExpectWellFormed(t);
  Path p = {{40, 400, 200}, {40, 90, 380}};
  int bad = 0;
  for (int y = 0; y < 440; y += 3)
    for (int x = 0; x < 440; x += 3) {
      double d = PathDistance(p, x + 0.5, y + 0.5);
      if ((t.Winding(x + 0.5, y + 0.5) != 0) != (d <= 24) && std::fabs(d - 24) > 1.0) ++bad;
    }
  EXPECT_EQ(bad, 0);
}

TEST(Stroke, RandomPathsKeepEdgesWellFormed) {
  std::mt19937 rng(12345);
  ResetAssertStopCount();
  for (int round = 0; round < 300; ++round) {
    bool aa = round & 1;
    StrokeFixture f(aa);
    f.s.clamp = (round & 2) != 0;
    std::uniform_int_distribution<int32_t> small(-200, 400), any(INT32_MIN, INT32_MAX);
    auto pick = [&]() { return (round % 5 == 4) ? P(any(rng), any(rng)) : P(small(rng), small(rng)); };
    BeginStroke(&f.s, std::uniform_int_distribution<int32_t>(-2, 200)(rng), nullptr);
    SPoint at = pick();
    for (int i = 0; i < 12; ++i) {
      SPoint to = (rng() % 7 == 0) ? at : pick();
      if (rng() & 1)
        AddStrokeCurve(&f.s, Line(at, to));
      else
        AddStrokeCurve(&f.s, Quad(at, pick(), to));
      at = to;
    }
    EndStroke(&f.s);
    ExpectWellFormed(f);
    // The outline is closed: far away from everything the winding is zero.
    if (round % 5 != 4) {
      EXPECT_EQ(f.Winding(-5000.5, 100.5), 0);
      EXPECT_EQ(f.Winding(100.5, 20000.5), 0);
    }
  }
  EXPECT_EQ(AssertStopCount(), 0u);
}

TEST(Stroke, EdgeRecordsAreSizedForThePlatform) {
  // The edge pool is made from sizeof, so pointer-sized links fit on 32- and 64-bit builds alike.
  StrokeFixture f;
  EXPECT_GE(ChunkItemSize(&f.pool), sizeof(SRasterEdge));
  EXPECT_GE(sizeof(SRasterEdge), 4 * sizeof(void*) + 6 * sizeof(int16_t));
  EXPECT_EQ(sizeof(f.s.edgeList), sizeof(void*));
  // Enough strokes to fill several pool blocks; every record is distinct and aligned.
  for (int i = 0; i < 60; ++i) f.Polyline(30, {P(i * 10, 0), P(i * 10 + 5, 900), P(i * 10 + 300, 950)});
  std::vector<const SRasterEdge*> seen;
  for (const SRasterEdge* e = f.edges; e; e = e->next) {
    EXPECT_EQ(reinterpret_cast<uintptr_t>(e) % alignof(SRasterEdge), 0u);
    seen.push_back(e);
  }
  EXPECT_GT(seen.size(), 3 * 256u);
  EXPECT_GT(f.pool.blockCount, 3u);
  std::sort(seen.begin(), seen.end());
  for (size_t i = 1; i < seen.size(); ++i)
    EXPECT_GE(reinterpret_cast<const char*>(seen[i]) - reinterpret_cast<const char*>(seen[i - 1]),
              (ptrdiff_t)sizeof(SRasterEdge));
}

TEST(Stroke, NoPoolOrListDrawsNothing) {
  SChunkAlloc pool;
  ChunkAllocInit(&pool, sizeof(SRasterEdge), 256, false, 0x45444745);
  SRasterEdge* list = nullptr;
  for (int which = 0; which < 2; ++which) {
    SStroker s;
    InitStroker(&s, which ? &pool : nullptr, which ? nullptr : &list);
    BeginStroke(&s, 20, nullptr);
    AddStrokeCurve(&s, Line(P(0, 0), P(100, 100)));
    EndStroke(&s);
  }
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(pool.inUse, 0u);
  ChunkAllocFreeAll(&pool);
}
