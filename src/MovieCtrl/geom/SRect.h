#pragma once
// A closed rectangle (a point on an edge is inside); empty when xmin is kRectEmpty.
#include <cstdint>

#include "MovieCtrl/geom/SPoint.h"

namespace movie {

const int32_t kRectEmpty = INT32_MIN;

struct SRect {
  int32_t xmin;
  int32_t xmax;
  int32_t ymin;
  int32_t ymax;
};

inline bool RectIsEmpty(const SRect& r) { return r.xmin == kRectEmpty; }
void RectFromPoints(int32_t x1, int32_t y1, int32_t x2, int32_t y2, SRect* out);
void RectSetPoint(const SPoint& p, SRect* out);
void RectSetEmpty(SRect* r);
void RectOffset(SRect* r, int32_t dx, int32_t dy);
void RectInset(SRect* r, int32_t d);
void RectValidate(SRect* r);
// Corner k: 0 (xmin, ymax), 1 (xmax, ymax), 2 (xmax, ymin), 3 (xmin, ymin), 4..7 edge midpoints,
// anything else the centre.
void RectCorner(const SRect& r, int k, SPoint* out);
void RectUnion(const SRect& r, const SRect& s, SRect* out);
void RectUnionPoint(const SPoint& p, SRect* r);
void RectIntersect(const SRect& r, const SRect& s, SRect* out);
bool RectOverlap(const SRect& r, const SRect& s);
bool RectPointIn(const SRect& r, const SPoint& p);
int32_t RectDiagonal(const SRect& r);

}  // namespace movie
