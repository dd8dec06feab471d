#include "MovieCtrl/geom/SPoint.h"

namespace movie {

// Points scaled or interpolated land on the nearest unit, as matrix products do: a plain shift
// would put every result up to one unit toward minus infinity, so that a mirrored curve split or
// a stroke side refitted on the left and on the right would not be mirror images.
namespace {
// v * r / 65536 in 64 bits; a product that would not fit (far coordinates, a ratio far from one)
// is held at the limit of the side it falls on.
int64_t ScaledWide(int64_t v, SFixed r) {
  const int64_t limit = (INT64_MAX - 0x8000) / 65536;  // |v * r| stays below 2^63
  if (r != 0 && Abs64(v) > limit / Abs64(r) * 65536) return (v < 0) != (r < 0) ? -limit : limit;
  return (v * r + 0x8000) >> 16;
}
int32_t Scaled(int64_t v, SFixed r) { return Saturate32(ScaledWide(v, r)); }
}  // namespace

void PointScale(const SPoint& p, SFixed r, SPoint* out) {
  out->x = Scaled(p.x, r);
  out->y = Scaled(p.y, r);
}

void PointInterpolate(const SPoint& p1, const SPoint& p0, SFixed r, SPoint* out) {
  out->x = Saturate32(p0.x + ScaledWide((int64_t)p1.x - p0.x, r));
  out->y = Saturate32(p0.y + ScaledWide((int64_t)p1.y - p0.y, r));
}

bool PointNearEqual(const SPoint& p, const SPoint& q, int32_t tol) {
  return Abs64((int64_t)p.x - q.x) <= tol && Abs64((int64_t)p.y - q.y) <= tol;
}

int32_t PointFastLength(const SPoint& v) {
  int64_t a = Abs64(v.x), b = Abs64(v.y);
  return a > b ? Saturate32(a + (b >> 1)) : Saturate32(b + (a >> 1));
}

int32_t PointLength(int32_t x, int32_t y) {
  int64_t a = Abs64(x), b = Abs64(y);
  int64_t big = a > b ? a : b, small = a > b ? b : a;
  if (big == 0) return 0;
  int64_t t = (small << 16) / big;
  int32_t i = (int32_t)(t >> 10), f = (int32_t)(t & 0x3ff);
  uint32_t sum = (uint32_t)(1024 - f) * g_hypotTable[i] + (uint32_t)f * g_hypotTable[i + 1];
  int32_t s = (int32_t)sum >> 14;
  return Saturate32((big * s) >> 16);
}

int32_t PointDistance(const SPoint& p, const SPoint& q) {
  return PointLength(Saturate32((int64_t)p.x - q.x), Saturate32((int64_t)p.y - q.y));
}

int32_t PointFastDistance(const SPoint& p, const SPoint& q) {
  int64_t dx = Abs64((int64_t)p.x - q.x), dy = Abs64((int64_t)p.y - q.y);
  return Saturate32((dx > dy ? dx : dy) >> 1);
}

SFixed PointAngle(const SPoint& v, const SPoint* origin) {
  int64_t x = v.x, y = v.y;
  if (origin) {
    x -= origin->x;
    y -= origin->y;
  }
  return FixedAtan2(Saturate32(y), Saturate32(x), 16, 16);
}

void PointPolar(int32_t len, SFixed angle, const SPoint* origin, SPoint* out) {
  int64_t x = ((int64_t)len * FixedCos(angle, 16, 16)) >> 16;
  int64_t y = ((int64_t)len * FixedSin(angle, 16, 16)) >> 16;
  if (origin) {
    x += origin->x;
    y += origin->y;
  }
  out->x = Saturate32(x);
  out->y = Saturate32(y);
}

void PointNormalize(SPoint* v, int32_t len) {
  int32_t l = PointLength(*v);
  if (l < 1) return;
  int64_t f = ((int64_t)len * 65536) / l;
  v->x = Saturate32((v->x * f) >> 16);
  v->y = Saturate32((v->y * f) >> 16);
}

}  // namespace movie
