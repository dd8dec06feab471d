#include "MovieCtrl/shape/SStroker.h"

#include "MovieCtrl/geom/SAssert.h"
#include "MovieCtrl/geom/SFixed.h"

#include <initializer_list>

namespace movie {

namespace {

const int32_t kCoordLimit = 32000;  // edges keep their coordinates inside +-kCoordLimit
const int32_t kFarLimit = 16000;    // pieces wholly beyond this are out of any surface
const int32_t kMaxEdgeSpan = 256;   // the longest piece in y
const int kMaxEdgeLevels = 16;
const int kMaxThickLevels = 5;
const int kMaxThinLevels = 10;
const SFixed kDegree = 0x10000;

SPoint Add(const SPoint& p, const SPoint& q) {
  return {Saturate32((int64_t)p.x + q.x), Saturate32((int64_t)p.y + q.y)};
}
SPoint Sub(const SPoint& p, const SPoint& q) {
  return {Saturate32((int64_t)p.x - q.x), Saturate32((int64_t)p.y - q.y)};
}
SPoint Mid(const SPoint& p, const SPoint& q) {
  return {(int32_t)(((int64_t)p.x + q.x) >> 1), (int32_t)(((int64_t)p.y + q.y) >> 1)};
}
bool Same(const SPoint& p, const SPoint& q) { return p.x == q.x && p.y == q.y; }

int16_t Coord16(int64_t v) {
  return (int16_t)(v < -kCoordLimit ? -kCoordLimit : (v > kCoordLimit ? kCoordLimit : v));
}

void StoreEdge(SStroker* s, const SCurve& c, int8_t direction) {
  if (!s->edgePool || !s->edgeList) return;
  SRasterEdge* e = static_cast<SRasterEdge*>(ChunkAlloc(s->edgePool));
  if (!e) {  // pool exhausted: the piece is skipped
    if (s->incomplete) *s->incomplete = true;
    return;
  }
  e->next = *s->edgeList;
  e->bucketNext = nullptr;
  e->fill0 = s->color;
  e->fill1 = nullptr;
  e->x0 = Coord16(c.anchor1.x);
  e->y0 = Coord16(c.anchor1.y);
  e->cx = Coord16(c.control.x);
  e->cy = Coord16(c.control.y);
  e->x1 = Coord16(c.anchor2.x);
  e->y1 = Coord16(c.anchor2.y);
  e->isLine = (uint8_t)(c.isLine || CurveFlatness(c) < 2);
  e->rule = kRuleWinding;
  e->direction = direction;
  *s->edgeList = e;
}

// x of a line at y (y0 < y1); the products can exceed 64 bits, so in double.
int64_t LineXAt(const SCurve& c, int64_t y) {
  double x0 = c.anchor1.x, y0 = c.anchor1.y, x1 = c.anchor2.x, y1 = c.anchor2.y;
  return (int64_t)(x0 + (x1 - x0) * ((double)y - y0) / (y1 - y0));
}

int32_t ClampX(int64_t x) { return (int32_t)(x < -kCoordLimit ? -kCoordLimit : (x > kCoordLimit ? kCoordLimit : x)); }

void AddPiece(SStroker* s, SCurve c, int8_t direction, int level);

// A vertical line at x between y0 and y1 (y0 < y1), standing in for a piece far to one side.
void AddVertical(SStroker* s, int32_t x, int64_t y0, int64_t y1, int8_t direction, int level) {
  if (y0 < -kCoordLimit) y0 = -kCoordLimit;
  if (y1 > kCoordLimit) y1 = kCoordLimit;
  if (y0 >= y1) return;
  SCurve v;
  CurveSetLine({x, (int32_t)y0}, {x, (int32_t)y1}, &v);
  AddPiece(s, v, direction, level + 1);
}

// A downward line (y0 < y1) that reaches beyond the limits: cut to the rows that matter and to
// the three x zones; the parts far left or right become vertical lines at the limit.
void AddClippedLine(SStroker* s, const SCurve& c, int8_t direction, int level) {
  int64_t ya = c.anchor1.y < -kCoordLimit ? -kCoordLimit : c.anchor1.y;
  int64_t yb = c.anchor2.y > kCoordLimit ? kCoordLimit : c.anchor2.y;
  if (ya >= yb) return;
  int64_t xa = LineXAt(c, ya), xb = LineXAt(c, yb);
  // Cut points where the line crosses x = -limit and x = +limit, in y order.
  int64_t cuts[4] = {ya, 0, 0, yb};
  int n = 1;
  for (int64_t lim : {(int64_t)-kCoordLimit, (int64_t)kCoordLimit}) {
    if ((xa < lim) != (xb < lim) && xa != xb) {
      int64_t y = ya + (int64_t)((double)(lim - xa) * (double)(yb - ya) / (double)(xb - xa));
      if (y > ya && y < yb) cuts[n++] = y;
    }
  }
  if (n == 3 && cuts[1] > cuts[2]) {
    int64_t t = cuts[1];
    cuts[1] = cuts[2];
    cuts[2] = t;
  }
  cuts[n] = yb;
  for (int i = 0; i < n; ++i) {
    int64_t y0 = cuts[i], y1 = cuts[i + 1];
    if (y0 >= y1) continue;
    int64_t xm = LineXAt(c, (y0 + y1) / 2);
    if (xm < -kCoordLimit) {
      AddVertical(s, -kCoordLimit, y0, y1, direction, level);
    } else if (xm > kCoordLimit) {
      AddVertical(s, kCoordLimit, y0, y1, direction, level);
    } else {
      SCurve part;
      CurveSetLine({ClampX(LineXAt(c, y0)), (int32_t)y0}, {ClampX(LineXAt(c, y1)), (int32_t)y1}, &part);
      AddPiece(s, part, direction, level + 1);
    }
  }
}

// One piece on its way to the edge list: made to run downwards, monotone in y, clamped, and cut
// into spans of at most kMaxEdgeSpan rows.
void AddPiece(SStroker* s, SCurve c, int8_t direction, int level) {
  if (level > 2 * kMaxEdgeLevels) {
    AssertStop("stroke edge split too deep");
    return;
  }
  if (level >= kMaxEdgeLevels && !c.isLine) CurveSetLine(c.anchor1, c.anchor2, &c);  // split enough: its chord
  if (c.anchor1.y > c.anchor2.y) {
    CurveReverse(c, &c);
    direction = (int8_t)-direction;
  }
  const int32_t y0 = c.anchor1.y, y1 = c.anchor2.y;
  SFixed t;
  if (CurveClampControl(&c, &t) == kCurveSplit) {
    if (t < 1) t = 1;
    if (t > 0xffff) t = 0xffff;
    SCurve a, b;
    CurveDivideAt(c, t, &a, &b);
    // The split point is the extremum: both halves meet it with a flat tangent.
    a.control.y = a.anchor2.y;
    b.control.y = b.anchor1.y;
    AddPiece(s, a, direction, level + 1);
    AddPiece(s, b, direction, level + 1);
    return;
  }
  if (y0 == y1) return;  // horizontal pieces cross no row

  SRect bounds;
  CurveBounds(c, &bounds);
  const bool beyond = bounds.xmin < -kCoordLimit || bounds.xmax > kCoordLimit || bounds.ymin < -kCoordLimit ||
                      bounds.ymax > kCoordLimit;
  if (s->clamp || beyond) {
    if (bounds.ymax < -kFarLimit || bounds.ymin > kFarLimit) return;
    if (beyond) {
      if (bounds.xmax < -kFarLimit) {
        AddVertical(s, -kCoordLimit, y0, y1, direction, level);
        return;
      }
      if (bounds.xmin > kFarLimit) {
        AddVertical(s, kCoordLimit, y0, y1, direction, level);
        return;
      }
      if (c.isLine) {
        AddClippedLine(s, c, direction, level);
        return;
      }
      if (level < kMaxEdgeLevels) {
        SCurve a, b;
        CurveDivide(c, &a, &b);
        AddPiece(s, a, direction, level + 1);
        AddPiece(s, b, direction, level + 1);
      } else {
        SCurve chord;
        CurveSetLine(c.anchor1, c.anchor2, &chord);
        AddClippedLine(s, chord, direction, level);
      }
      return;
    }
  }
  if ((int64_t)y1 - y0 > kMaxEdgeSpan) {
    // Inside the limits a piece spans at most 64000 rows: these halvings end on their own and do
    // not count against the splitting depth.
    SCurve a, b;
    CurveDivide(c, &a, &b);
    AddPiece(s, a, direction, level);
    AddPiece(s, b, direction, level);
    return;
  }
  StoreEdge(s, c, direction);
}

void AddStraight(SStroker* s, const SPoint& p, const SPoint& q) {
  SCurve c;
  CurveSetLine(p, q, &c);
  AddStrokeEdge(s, c);
}

// c + len (cos angle, sin angle), rounded to the nearest unit.
void Polar(const SPoint& c, int32_t len, int64_t angle, SPoint* out) {
  int64_t x = (int64_t)len * FixedCos((int32_t)angle, 16, 16), y = (int64_t)len * FixedSin((int32_t)angle, 16, 16);
  auto round16 = [](int64_t v) { return v < 0 ? -((-v + 0x8000) >> 16) : (v + 0x8000) >> 16; };
  out->x = Saturate32(c.x + round16(x));
  out->y = Saturate32(c.y + round16(y));
}

int32_t Radius(const SStroker* s) { return s->width >> 1; }

// A normal of half the width, to the left of the direction (x, y) in the angle's sense.
SPoint Normal(int64_t x, int64_t y, int32_t radius) {
  // Keep the direction well inside 32 bits so that the turn cannot overflow.
  while (Abs64(x) > 0x3fffffff || Abs64(y) > 0x3fffffff) {
    x >>= 1;
    y >>= 1;
  }
  // Scaled with rounding: a truncated normal would make every thick line up to a unit thinner.
  int64_t len = PointLength((int32_t)-y, (int32_t)x);
  if (len < 1) return {0, 0};
  // |v| < 2^30 and radius < 2^31: the product fits 64 bits.
  auto scale = [radius, len](int64_t v) {
    int64_t p = v * radius;
    return Saturate32(p < 0 ? -((-p + len / 2) / len) : (p + len / 2) / len);
  };
  return {scale(-y), scale(x)};
}

void ThinSegment(SStroker* s, const SPoint& a, const SPoint& b) {
  if (Same(a, b)) return;
  int64_t dx = (int64_t)b.x - a.x, dy = (int64_t)b.y - a.y;
  // Side shifts, left then right, in whole units.
  int32_t k1 = 1, k2 = 0;
  if (s->width == 2) k2 = -1;
  if (s->width >= 3) k2 = -2;
  SPoint l0, l1, r0, r1;
  if (Abs64(dy) > Abs64(dx)) {
    int32_t sg = dy < 0 ? 1 : -1;
    SPoint sl = {k1 * sg, 0}, sr = {k2 * sg, 0};
    l0 = Add(a, sl), l1 = Add(b, sl), r0 = Add(a, sr), r1 = Add(b, sr);
  } else {
    int32_t sg = dx < 0 ? -1 : 1;
    SPoint sl = {0, k1 * sg}, sr = {0, k2 * sg};
    l0 = Add(a, sl), l1 = Add(b, sl), r0 = Add(a, sr), r1 = Add(b, sr);
  }
  AddStraight(s, l0, l1);
  AddStraight(s, r1, r0);
  if (s->hasSegment) {
    AddStraight(s, s->lastLeft, l0);
    AddStraight(s, r0, s->lastRight);
  } else {
    s->firstLeft = l0;
    s->firstCenter = a;
    s->firstRight = r0;
    s->hasSegment = true;
  }
  s->lastLeft = l1;
  s->lastCenter = b;
  s->lastRight = r1;
}

int64_t RoundDiv(int64_t v, int shift) {
  int64_t half = (int64_t)1 << (shift - 1);
  return v < 0 ? -((-v + half) >> shift) : (v + half) >> shift;
}

// The piece of the curve between t = i / 2^levels and (i + 1) / 2^levels, each point computed
// from the whole curve and rounded once, so that splitting adds no drift.
void CurvePiece(const SCurve& c, int64_t i, int levels, SCurve* out) {
  if (levels == 0) {
    *out = c;
    return;
  }
  const int64_t n = (int64_t)1 << levels, a = i, b = i + 1;
  const int64_t cx = (int64_t)c.control.x - c.anchor1.x, cy = (int64_t)c.control.y - c.anchor1.y;
  const int64_t ex = (int64_t)c.anchor2.x - c.anchor1.x, ey = (int64_t)c.anchor2.y - c.anchor1.y;
  // Polar form of the quadratic: B(u, v) = P0 + (u (1 - v) + v (1 - u)) (C - P0) + u v (P1 - P0).
  auto at = [&](int64_t u, int64_t v, SPoint* q) {
    int64_t wc = u * (n - v) + v * (n - u), we = u * v;
    q->x = Saturate32(c.anchor1.x + RoundDiv(wc * cx + we * ex, 2 * levels));
    q->y = Saturate32(c.anchor1.y + RoundDiv(wc * cy + we * ey, 2 * levels));
  };
  SPoint p0, ctl, p1;
  at(a, a, &p0);
  at(a, b, &ctl);
  at(b, b, &p1);
  CurveSet(p0, ctl, p1, out);
  out->isLine = c.isLine;
}

// How many halvings make the curve's pieces flat (each halving quarters the flatness).
int FlatLevels(const SCurve& c, int most) {
  if (c.isLine) return 0;
  int levels = 0;
  SCurve piece = c;
  while (levels < most && CurveFlatness(piece) >= 2) CurvePiece(c, 0, ++levels, &piece);
  return levels;
}

void ThinCurve(SStroker* s, const SCurve& c) {
  s->depth = FlatLevels(c, kMaxThinLevels);
  for (int64_t i = 0; i < ((int64_t)1 << s->depth); ++i) {
    SCurve piece;
    CurvePiece(c, i, s->depth, &piece);
    ThinSegment(s, piece.anchor1, piece.anchor2);
  }
  s->depth = 0;
}

// Thick anti-aliased lines along an axis are crisp: widths 4 and 12 (1 and 3 pixels) are centred
// on a pixel, width 8 (2 pixels) on a pixel edge.
void SnapLine(const SStroker* s, SCurve* c) {
  int32_t* v0;
  int32_t* v1;
  int64_t len;
  if (c->anchor1.x == c->anchor2.x) {
    v0 = &c->anchor1.x, v1 = &c->anchor2.x;
    len = Abs64((int64_t)c->anchor2.y - c->anchor1.y);
  } else if (c->anchor1.y == c->anchor2.y) {
    v0 = &c->anchor1.y, v1 = &c->anchor2.y;
    len = Abs64((int64_t)c->anchor2.x - c->anchor1.x);
  } else {
    return;
  }
  if (len <= 12) return;
  int32_t v = *v0;
  if (s->width == 4 || s->width == 12) {
    v = (int32_t)(((int64_t)v & ~(int64_t)3) + 2);
  } else if (s->width == 8) {
    v = Saturate32(((int64_t)v + 2) & ~(int64_t)3);
  } else {
    return;
  }
  *v0 = *v1 = v;
  c->control = Mid(c->anchor1, c->anchor2);
}

}  // namespace

void InitStroker(SStroker* s, SChunkAlloc* edgePool, SRasterEdge** edgeList) {
  *s = SStroker();
  s->edgePool = edgePool;
  s->edgeList = edgeList;
  s->width = 1;
  s->lastPoint = {kStrokeNoPoint, kStrokeNoPoint};
}

void BeginStroke(SStroker* s, int32_t width, SRasterColor* color) {
  int32_t least = s->antialias ? 4 : 1;
  s->width = width < least ? least : width;
  s->thick = s->width > 3;
  s->color = color;
  s->hasSegment = false;
  s->depth = 0;
  s->lastPoint = {kStrokeNoPoint, kStrokeNoPoint};
}

void AddStrokeEdge(SStroker* s, const SCurve& curve) { AddPiece(s, curve, 1, 0); }

void StrokeRoundJoin(SStroker* s, const SPoint& p, const SPoint& q, const SPoint& c) {
  if (PointFastDistance(p, q) < 4) {
    AddStraight(s, p, q);
    return;
  }
  int64_t a = PointAngle(p, &c), b = PointAngle(q, &c);
  while (a < b) a += 360 * (int64_t)kDegree;
  int64_t d = a - b;
  if (d <= kDegree || d > 180 * (int64_t)kDegree) {
    AddStraight(s, p, q);
    return;
  }
  int64_t n = (d + 44 * (int64_t)kDegree) / (45 * (int64_t)kDegree);
  if (n < 1) n = 1;
  int64_t step = d / n;
  int32_t cosHalf = FixedCos((int32_t)(step / 2), 16, 16);
  if (cosHalf < 1) cosHalf = 1;
  int32_t rc = Saturate32(((int64_t)Radius(s) << 16) / cosHalf);
  SPoint from = p;
  for (int64_t k = 0; k < n; ++k) {
    SPoint ctrl, to = q;
    Polar(c, rc, a - step / 2 - k * step, &ctrl);
    if (k + 1 < n) Polar(c, Radius(s), a - (k + 1) * step, &to);
    SCurve arc;
    CurveSet(from, ctrl, to, &arc);
    AddStrokeEdge(s, arc);
    from = to;
  }
}

namespace {
struct SDir {
  int64_t x, y;
};

// Tangent of the curve at t = i / 2^levels, exact (any positive scale); the chord where the
// curve has no tangent (its control point on the anchor).
SDir Tangent(const SCurve& c, int64_t i, int levels) {
  const int64_t n = (int64_t)1 << levels;
  SDir d = {(n - i) * ((int64_t)c.control.x - c.anchor1.x) + i * ((int64_t)c.anchor2.x - c.control.x),
            (n - i) * ((int64_t)c.control.y - c.anchor1.y) + i * ((int64_t)c.anchor2.y - c.control.y)};
  if (c.isLine || (d.x == 0 && d.y == 0))
    d = {(int64_t)c.anchor2.x - c.anchor1.x, (int64_t)c.anchor2.y - c.anchor1.y};
  return d;
}

void StrokeSides(SStroker* s, const SCurve& curve, SDir dir0, SDir dir1);
}  // namespace

void SubdivideStroke(SStroker* s, const SCurve& curve) {
  // Every piece is cut from the whole curve, and its end tangents are the whole curve's: short
  // pieces with rounded control points would otherwise tilt their normals.
  int levels = s->depth == 0 ? FlatLevels(curve, kMaxThickLevels) : 0;
  s->depth = levels;
  for (int64_t i = 0; i < ((int64_t)1 << levels); ++i) {
    SCurve piece;
    CurvePiece(curve, i, levels, &piece);
    StrokeSides(s, piece, Tangent(curve, i, levels), Tangent(curve, i + 1, levels));
  }
  s->depth = 0;
}

namespace {
void StrokeSides(SStroker* s, const SCurve& curve, SDir dir0, SDir dir1) {
  const SPoint& p0 = curve.anchor1;
  const SPoint& p1 = curve.anchor2;
  if (Same(p0, p1) && (curve.isLine || Same(p0, curve.control))) return;
  const int32_t r = Radius(s);
  if (dir0.x == 0 && dir0.y == 0) dir0 = {(int64_t)p1.x - p0.x, (int64_t)p1.y - p0.y};
  if (dir1.x == 0 && dir1.y == 0) dir1 = dir0;
  SPoint n0 = Normal(dir0.x, dir0.y, r), n1 = curve.isLine ? n0 : Normal(dir1.x, dir1.y, r);
  SPoint l0 = Add(p0, n0), l1 = Add(p1, n1), r0 = Sub(p0, n0), r1 = Sub(p1, n1);
  SCurve left, right;
  if (curve.isLine) {
    CurveSetLine(l0, l1, &left);
    CurveSetLine(r1, r0, &right);
  } else {
    CurveAdjust(curve, l0, l1, &left);
    SCurve rf;
    CurveAdjust(curve, r0, r1, &rf);
    CurveReverse(rf, &right);
  }
  AddStrokeEdge(s, left);
  AddStrokeEdge(s, right);
  if (s->hasSegment) {
    StrokeRoundJoin(s, s->lastLeft, l0, s->lastCenter);
    StrokeRoundJoin(s, r0, s->lastRight, s->lastCenter);
  } else {
    s->firstLeft = l0;
    s->firstCenter = p0;
    s->firstRight = r0;
    s->hasSegment = true;
  }
  s->lastLeft = l1;
  s->lastCenter = p1;
  s->lastRight = r1;
}

}  // namespace

void AddStrokeCurve(SStroker* s, const SCurve& curve) {
  // A curve of no length adds nothing and leaves the last point where it is.
  if (Same(curve.anchor1, curve.anchor2) && (curve.isLine || Same(curve.anchor1, curve.control))) return;
  s->depth = 0;
  if (!s->thick) {
    if (curve.isLine)
      ThinSegment(s, curve.anchor1, curve.anchor2);
    else
      ThinCurve(s, curve);
  } else if (s->antialias && curve.isLine) {
    SCurve snapped = curve;
    SnapLine(s, &snapped);
    SubdivideStroke(s, snapped);
  } else {
    SubdivideStroke(s, curve);
  }
  s->lastPoint = curve.anchor2;
}

void EndStroke(SStroker* s) {
  const bool noPoint = s->lastPoint.x == kStrokeNoPoint && s->lastPoint.y == kStrokeNoPoint;
  if (!s->hasSegment) {
    if (noPoint) return;
    const SPoint& pt = s->lastPoint;
    if (!s->thick) {
      int32_t w = s->width, h = w >> 1;
      SPoint a = {Saturate32((int64_t)pt.x - h), Saturate32((int64_t)pt.y - h)};
      SPoint b = {Saturate32((int64_t)a.x + w), Saturate32((int64_t)a.y + w)};
      AddStraight(s, a, {a.x, b.y});
      AddStraight(s, b, {b.x, a.y});
    } else {
      int32_t r = Radius(s);
      SPoint top = {pt.x, Saturate32((int64_t)pt.y - r)}, bottom = {pt.x, Saturate32((int64_t)pt.y + r)};
      StrokeRoundJoin(s, top, bottom, pt);
      StrokeRoundJoin(s, bottom, top, pt);
    }
  } else if (Same(s->firstCenter, s->lastCenter)) {
    // A closed path: the last segment meets the first one in a join.
    if (s->thick) {
      StrokeRoundJoin(s, s->lastLeft, s->firstLeft, s->lastCenter);
      StrokeRoundJoin(s, s->firstRight, s->lastRight, s->lastCenter);
    } else {
      AddStraight(s, s->lastLeft, s->firstLeft);
      AddStraight(s, s->firstRight, s->lastRight);
    }
  } else if (s->thick) {
    StrokeRoundJoin(s, s->lastLeft, s->lastRight, s->lastCenter);
    StrokeRoundJoin(s, s->firstRight, s->firstLeft, s->firstCenter);
  } else {
    AddStraight(s, s->lastLeft, s->lastRight);
    AddStraight(s, s->firstRight, s->firstLeft);
  }
  s->hasSegment = false;
  s->lastPoint = {kStrokeNoPoint, kStrokeNoPoint};
}

}  // namespace movie
