// Quadratic curve operations and the ray-crossing count.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "MovieCtrl/geom/SCurve.h"
#include "MovieCtrl/geom/STrace.h"

using namespace movie;

TEST(Curve, ConstructDivideReverse) {
  SCurve line, a, b;
  CurveSetLine({0, 0}, {11, 21}, &line);
  EXPECT_EQ(line.control.x, 5);
  EXPECT_EQ(line.control.y, 10);
  EXPECT_EQ(CurveFlatness(line), 0);
  CurveDivide(line, &a, &b);
  EXPECT_EQ(a.isLine, 1);
  EXPECT_EQ(b.isLine, 1);
  SCurve c;
  CurveSet({0, 0}, {100, 200}, {200, 0}, &c);
  CurveDivide(c, &a, &b);
  EXPECT_EQ(a.anchor2.x, 100);
  EXPECT_EQ(a.anchor2.y, 100);
  EXPECT_EQ(a.control.x, 50);
  EXPECT_EQ(b.control.x, 150);
  CurveDivideAt(c, 0x8000, &a, &b);
  EXPECT_EQ(a.anchor2.y, 100);
  CurveDivideAt(c, 0x4000, &a, &b);  // t = 1/4: y = 2 * 0.25 * 0.75 * 200 = 75
  EXPECT_EQ(a.anchor2.y, 75);
  EXPECT_EQ(a.anchor2.x, 50);
  CurveReverse(c, &c);
  EXPECT_EQ(c.anchor1.x, 200);
  EXPECT_EQ(c.anchor2.x, 0);
  SRect r;
  CurveBounds(c, &r);
  EXPECT_EQ(r.ymax, 200);
  CurveBounds(line, &r);
  EXPECT_EQ(r.ymax, 21);
  EXPECT_EQ(CurveFlatness(c), 200);
}

// A control point outside the anchors' rows: snapped within 2 units, split at the y extremum
// beyond, left alone inside.
TEST(Curve, ControlClampSnapsOrSplitsAtTheExtremum) {
  struct Case {
    movie::SPoint control;
    int result;
    int32_t controlY;  // after the call
    movie::SFixed t;   // with kCurveSplit
  } const cases[] = {
      {{50, 50}, movie::kCurveMonotone, 50, 0},
      {{50, 102}, movie::kCurveSnapped, 100, 0},
      {{50, -2}, movie::kCurveSnapped, 0, 0},
      // y(t) = 2t(1-t)150 + t^2 100: extremum at t = 150/200.
      {{50, 150}, movie::kCurveSplit, 150, 0xC000},
      // Below the start: y0 - cy = 100 over y0 - 2cy + y1 = 300.
      {{50, -100}, movie::kCurveSplit, -100, 0x5555},
  };
  for (const Case& c : cases) {
    movie::SCurve curve;
    movie::CurveSet({0, 0}, c.control, {100, 100}, &curve);
    movie::SFixed t = -1;
    EXPECT_EQ(movie::CurveClampControl(&curve, &t), c.result) << c.control.y;
    EXPECT_EQ(curve.control.y, c.controlY);
    if (c.result == movie::kCurveSplit) {
      EXPECT_EQ(t, c.t) << c.control.y;
    }
  }
  movie::SCurve line;
  movie::CurveSetLine({0, 0}, {0, 100}, &line);
  movie::SFixed t = -1;
  EXPECT_EQ(movie::CurveClampControl(&line, &t), movie::kCurveMonotone);
}

TEST(Curve, AdjustAndSharpness) {
  SCurve c, out;
  CurveSet({0, 0}, {30, 40}, {100, 0}, &c);
  CurveAdjust(c, c.anchor1, c.anchor2, &out);
  EXPECT_EQ(out.control.x, 30);
  EXPECT_EQ(out.control.y, 40);
  CurveAdjust(c, {0, 0}, {200, 0}, &out);  // twice as long: the longer offset (from anchor 2) doubles
  EXPECT_EQ(out.control.x, 200 - 140);
  EXPECT_EQ(out.control.y, 80);
  SCurve flat;
  CurveSet({0, 0}, {50, 13}, {100, 0}, &flat);
  EXPECT_FALSE(CurveIsSharp(flat));
  SCurve sharp;
  CurveSet({0, 0}, {5, 100}, {10, 0}, &sharp);
  EXPECT_TRUE(CurveIsSharp(sharp));
}

TEST(Curve, RayCrossingsOfLines) {
  SCurve l;
  CurveSetLine({5, 0}, {5, 10}, &l);
  EXPECT_EQ(CurveXRaySect(l, {0, 10}, 0), 0);
  EXPECT_EQ(CurveXRaySect(l, {0, 0}, 0), 1);
  EXPECT_EQ(CurveXRaySect(l, {6, 5}, 0), 0);
  SCurve h;
  CurveSetLine({0, 5}, {10, 5}, &h);
  EXPECT_EQ(CurveXRaySect(h, {-5, 5}, 0), 0);
}

TEST(Curve, RayCrossingsOfCurveMatchGeometry) {
  // A bulge from (0, 0) to (0, 400) through control (400, 200): x(y) on the curve is
  // 2 t (1 - t) 400 with t = y / 400. Points left of it cross once, right of it never (beyond the 4-unit leaf size).
  SCurve c;
  CurveSet({0, 0}, {400, 200}, {0, 400}, &c);
  for (int y = 10; y < 400; y += 37) {
    double t = y / 400.0, x = 2 * t * (1 - t) * 400;
    EXPECT_EQ(CurveXRaySect(c, {(int32_t)x - 10, y}, 0), 1) << y;
    EXPECT_EQ(CurveXRaySect(c, {(int32_t)x + 10, y}, 0), 0) << y;
  }
}

namespace {
std::string g_lastTrace;
void Capture(const char* line) { g_lastTrace = line; }
}  // namespace

TEST(Curve, DepthLimitTraces) {
  SetTraceSink(Capture);
  g_lastTrace.clear();
  // Huge curve: 12 halvings leave pieces far larger than 4 units.
  SCurve c;
  CurveSet({0, 0}, {2000000000, 1000000000}, {0, 2000000000}, &c);
  CurveXRaySect(c, {999999999, 1000000000}, 0);
  EXPECT_EQ(g_lastTrace.rfind("XRay point in, depth=12, size=", 0), 0u) << g_lastTrace;
  SetTraceSink(nullptr);
}
