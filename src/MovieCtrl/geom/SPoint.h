#pragma once
// A point in twips (or any integer unit) and its operations.
#include <cstdint>

#include "MovieCtrl/geom/SFixed.h"

namespace movie {

struct SPoint {
  int32_t x;
  int32_t y;
};

void PointScale(const SPoint& p, SFixed r, SPoint* out);
// p0 + (p1 - p0) * r: r = 0 gives p0, 0x10000 gives p1.
void PointInterpolate(const SPoint& p1, const SPoint& p0, SFixed r, SPoint* out);
bool PointNearEqual(const SPoint& p, const SPoint& q, int32_t tol);
int32_t PointFastLength(const SPoint& v);
int32_t PointLength(int32_t x, int32_t y);
inline int32_t PointLength(const SPoint& v) { return PointLength(v.x, v.y); }
int32_t PointDistance(const SPoint& p, const SPoint& q);
int32_t PointFastDistance(const SPoint& p, const SPoint& q);
// Angle of the vector (from origin when given) in 16.16 degrees.
SFixed PointAngle(const SPoint& v, const SPoint* origin);
void PointPolar(int32_t len, SFixed angle, const SPoint* origin, SPoint* out);
void PointNormalize(SPoint* v, int32_t len);

}  // namespace movie
