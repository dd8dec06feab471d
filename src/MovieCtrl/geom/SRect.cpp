/*
 * Rectangle operations that treat xmin == kRectEmpty as empty. Empty operands pass through or
 * short-circuit, sums that could overflow are taken in 64 bits and saturated, and offset and inset
 * nudge an xmin that lands on the sentinel.
 */
#include "MovieCtrl/geom/SRect.h"

namespace movie {

namespace {
// The sum is taken in 64 bits, so INT32_MAX and INT32_MAX give INT32_MAX.
int32_t Mid(int32_t a, int32_t b) { return (int32_t)(((int64_t)a + b) >> 1); }
}  // namespace

void RectFromPoints(int32_t x1, int32_t y1, int32_t x2, int32_t y2, SRect* out) {
  out->xmin = x1 < x2 ? x1 : x2;
  out->xmax = x1 < x2 ? x2 : x1;
  out->ymin = y1 < y2 ? y1 : y2;
  out->ymax = y1 < y2 ? y2 : y1;
}

void RectSetPoint(const SPoint& p, SRect* out) {
  out->xmin = out->xmax = p.x;
  out->ymin = out->ymax = p.y;
}

void RectSetEmpty(SRect* r) { r->xmin = r->xmax = r->ymin = r->ymax = kRectEmpty; }

void RectOffset(SRect* r, int32_t dx, int32_t dy) {
  // An empty rectangle is not moved, so its sentinel survives.
  if (RectIsEmpty(*r)) return;
  r->xmin = Saturate32((int64_t)r->xmin + dx);
  r->xmax = Saturate32((int64_t)r->xmax + dx);
  r->ymin = Saturate32((int64_t)r->ymin + dy);
  r->ymax = Saturate32((int64_t)r->ymax + dy);
  // Saturating at the bottom would give xmin == kRectEmpty and make the rectangle read as empty,
  // so xmin is moved up by one.
  if (r->xmin == kRectEmpty) r->xmin = kRectEmpty + 1;
}

void RectInset(SRect* r, int32_t d) {
  // A negative d grows the rectangle; an inset past the centre empties it, as a width of 10 inset
  // by 6 does.
  if (RectIsEmpty(*r)) return;
  int64_t xmin = (int64_t)r->xmin + d, xmax = (int64_t)r->xmax - d;
  int64_t ymin = (int64_t)r->ymin + d, ymax = (int64_t)r->ymax - d;
  if (xmin > xmax || ymin > ymax) {
    RectSetEmpty(r);
    return;
  }
  r->xmin = Saturate32(xmin);
  r->xmax = Saturate32(xmax);
  r->ymin = Saturate32(ymin);
  r->ymax = Saturate32(ymax);
  if (r->xmin == kRectEmpty) r->xmin = kRectEmpty + 1;
}

void RectValidate(SRect* r) {
  // Only an inverted rectangle is emptied; a single point (min equal to max) is kept.
  if (r->xmin > r->xmax || r->ymin > r->ymax) RectSetEmpty(r);
}

void RectCorner(const SRect& r, int k, SPoint* out) {
  switch (k) {
    case 0: *out = {r.xmin, r.ymax}; break;
    case 1: *out = {r.xmax, r.ymax}; break;
    case 2: *out = {r.xmax, r.ymin}; break;
    case 3: *out = {r.xmin, r.ymin}; break;
    case 4: *out = {Mid(r.xmin, r.xmax), r.ymax}; break;
    case 5: *out = {r.xmax, Mid(r.ymin, r.ymax)}; break;
    case 6: *out = {Mid(r.xmin, r.xmax), r.ymin}; break;
    case 7: *out = {r.xmin, Mid(r.ymin, r.ymax)}; break;
    default: *out = {Mid(r.xmin, r.xmax), Mid(r.ymin, r.ymax)}; break;
  }
}

void RectUnion(const SRect& r, const SRect& s, SRect* out) {
  // An empty operand leaves the union equal to the other one.
  if (RectIsEmpty(r)) {
    *out = s;
    return;
  }
  if (RectIsEmpty(s)) {
    *out = r;
    return;
  }
  SRect u;
  u.xmin = r.xmin < s.xmin ? r.xmin : s.xmin;
  u.xmax = r.xmax > s.xmax ? r.xmax : s.xmax;
  u.ymin = r.ymin < s.ymin ? r.ymin : s.ymin;
  u.ymax = r.ymax > s.ymax ? r.ymax : s.ymax;
  *out = u;
}

void RectUnionPoint(const SPoint& p, SRect* r) {
  // An empty rectangle grows from the point itself, not from the sentinel.
  if (RectIsEmpty(*r)) {
    RectSetPoint(p, r);
    return;
  }
  if (p.x < r->xmin) r->xmin = p.x;
  if (p.x > r->xmax) r->xmax = p.x;
  if (p.y < r->ymin) r->ymin = p.y;
  if (p.y > r->ymax) r->ymax = p.y;
}

void RectIntersect(const SRect& r, const SRect& s, SRect* out) {
  if (RectIsEmpty(r) || RectIsEmpty(s)) {
    RectSetEmpty(out);
    return;
  }
  SRect i;
  i.xmin = r.xmin > s.xmin ? r.xmin : s.xmin;
  i.xmax = r.xmax < s.xmax ? r.xmax : s.xmax;
  i.ymin = r.ymin > s.ymin ? r.ymin : s.ymin;
  i.ymax = r.ymax < s.ymax ? r.ymax : s.ymax;
  // Disjoint inputs give inverted bounds, which RectValidate turns into the empty rectangle.
  RectValidate(&i);
  *out = i;
}

bool RectOverlap(const SRect& r, const SRect& s) {
  if (RectIsEmpty(r) || RectIsEmpty(s)) return false;
  // Edges are closed, so rectangles that only touch still overlap.
  return !(r.xmin > s.xmax || s.xmin > r.xmax || r.ymin > s.ymax || s.ymin > r.ymax);
}

bool RectPointIn(const SRect& r, const SPoint& p) {
  return !RectIsEmpty(r) && r.xmin <= p.x && p.x <= r.xmax && r.ymin <= p.y && p.y <= r.ymax;
}

int32_t RectDiagonal(const SRect& r) {
  // The width and height saturate, then PointLength measures the (width, height) vector.
  return PointLength(Saturate32((int64_t)r.xmax - r.xmin), Saturate32((int64_t)r.ymax - r.ymin));
}

}  // namespace movie
