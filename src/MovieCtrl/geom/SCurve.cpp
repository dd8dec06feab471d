/*
 * Quadratic curve operations on points: building, bounding, splitting at de Casteljau midpoints,
 * reversing, refitting to moved anchors and counting ray crossings. A line uses the same
 * three-point form with isLine set and its control at the chord midpoint, so splitting works the
 * same on it. Sums and differences go through 64 bits and saturate.
 */
#include "MovieCtrl/geom/SCurve.h"

#include "MovieCtrl/geom/STrace.h"

namespace movie {

namespace {
// Halved in 64 bits so that two large coordinates cannot overflow.
int32_t Half(int64_t a, int64_t b) { return (int32_t)((a + b) >> 1); }
SPoint MidPoint(const SPoint& p, const SPoint& q) { return {Half(p.x, q.x), Half(p.y, q.y)}; }
SPoint Sub(const SPoint& p, const SPoint& q) { return {Saturate32((int64_t)p.x - q.x), Saturate32((int64_t)p.y - q.y)}; }
SPoint Add(const SPoint& p, const SPoint& q) { return {Saturate32((int64_t)p.x + q.x), Saturate32((int64_t)p.y + q.y)}; }
}  // namespace

void CurveSet(const SPoint& a1, const SPoint& c, const SPoint& a2, SCurve* out) {
  *out = {a1, c, a2, 0};
}

void CurveSetLine(const SPoint& a1, const SPoint& a2, SCurve* out) {
  *out = {a1, MidPoint(a1, a2), a2, 1};
}

void CurveBounds(const SCurve& curve, SRect* out) {
  RectFromPoints(curve.anchor1.x, curve.anchor1.y, curve.anchor2.x, curve.anchor2.y, out);
  if (!curve.isLine) RectUnionPoint(curve.control, out);
}

int32_t CurveFlatness(const SCurve& curve) {
  if (curve.isLine) return 0;
  // Distance from the chord midpoint to the control point; 0 for a line.
  return PointFastLength(Sub(MidPoint(curve.anchor1, curve.anchor2), curve.control));
}

void CurveDivide(const SCurve& curve, SCurve* first, SCurve* second) {
  SPoint p01 = MidPoint(curve.anchor1, curve.control);
  SPoint p12 = MidPoint(curve.control, curve.anchor2);
  SPoint m = MidPoint(p01, p12);
  SCurve a = {curve.anchor1, p01, m, curve.isLine}, b = {m, p12, curve.anchor2, curve.isLine};
  *first = a;
  *second = b;
}

void CurveDivideAt(const SCurve& curve, SFixed t, SCurve* first, SCurve* second) {
  SPoint p01, p12, m;
  PointInterpolate(curve.control, curve.anchor1, t, &p01);
  PointInterpolate(curve.anchor2, curve.control, t, &p12);
  PointInterpolate(p12, p01, t, &m);
  SCurve a = {curve.anchor1, p01, m, curve.isLine}, b = {m, p12, curve.anchor2, curve.isLine};
  *first = a;
  *second = b;
}

int CurveClampControl(SCurve* c, SFixed* t) {
  if (c->isLine) return kCurveMonotone;
  const int32_t y0 = c->anchor1.y, y1 = c->anchor2.y, cy = c->control.y;
  if (cy >= y0 && cy <= y1) return kCurveMonotone;
  int64_t out = cy < y0 ? (int64_t)y0 - cy : (int64_t)cy - y1;
  if (out < 3) {
    c->control.y = cy < y0 ? y0 : y1;
    return kCurveSnapped;
  }
  int64_t den = (int64_t)y0 - 2 * (int64_t)cy + y1;
  *t = den ? Saturate32(((int64_t)y0 - cy) * 65536 / den) : kFixedHalf;
  return kCurveSplit;
}

void CurveReverse(const SCurve& curve, SCurve* out) {
  SCurve r = {curve.anchor2, curve.control, curve.anchor1, curve.isLine};
  *out = r;
}

void CurveAdjust(const SCurve& curve, const SPoint& newA1, const SPoint& newA2, SCurve* out) {
  int32_t oldLen = PointDistance(curve.anchor1, curve.anchor2);
  // Ratio of the new chord to the old one in 16.16; 100 to 50 gives 0x8000. The control keeps its
  // scaled offset from whichever anchor it is farther from.
  SFixed r = oldLen < 1 ? 0x10000 : Saturate32(((int64_t)PointDistance(newA1, newA2) << 16) / oldLen);
  SPoint u = Sub(curve.control, curve.anchor1), v = Sub(curve.control, curve.anchor2), s;
  SPoint c;
  if (PointFastLength(u) > PointFastLength(v)) {
    PointScale(u, r, &s);
    c = Add(newA1, s);
  } else {
    PointScale(v, r, &s);
    c = Add(newA2, s);
  }
  CurveSet(newA1, c, newA2, out);
}

bool CurveIsSharp(const SCurve& curve) {
  if (curve.isLine) return false;
  int32_t d = PointFastDistance(curve.control, MidPoint(curve.anchor1, curve.anchor2));
  // Sharp means at least 7 units off the chord midpoint, with that offset more than half the
  // chord.
  if (d < 7) return false;
  return 2 * (int64_t)d > PointFastDistance(curve.anchor1, curve.anchor2);
}

int16_t CurveXRaySect(const SCurve& curve, const SPoint& p, int depth) {
  SRect b;
  CurveBounds(curve, &b);
  // A box wholly left of the point, or a point row outside [ymin, ymax), gives no crossing.
  if (b.xmax < p.x || p.y < b.ymin || p.y >= b.ymax) return 0;
  if (RectPointIn(b, p)) {
    int32_t diag = RectDiagonal(b);
    // Near the curve, it halves the curve until a piece's diagonal is at most 4 units or 12 levels
    // deep.
    if (depth < 12 && diag > 4) {
      SCurve first, second;
      CurveDivide(curve, &first, &second);
      return (int16_t)(CurveXRaySect(first, p, depth + 1) + CurveXRaySect(second, p, depth + 1));
    }
    if (diag > 4) Trace("XRay point in, depth=%i, size=%i", depth, diag);
  }
  int32_t y1 = curve.anchor1.y, y2 = curve.anchor2.y;
  if (y1 == y2) return 0;
  int32_t lo = y1 < y2 ? y1 : y2, hi = y1 < y2 ? y2 : y1;
  // The half-open row range counts a vertex shared by two segments only once.
  return (lo <= p.y && p.y < hi) ? 1 : 0;
}

}  // namespace movie
