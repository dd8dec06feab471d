/*
 * Blends rectangles, matrices and colours between two keys by a 16.16 ratio, passing every field
 * through the one Lerp, a + (b - a) * r in 64 bits.
 */
#include "MovieCtrl/geom/SInterpolate.h"

namespace movie {

namespace {
// The shift floors: a = 0, b = 3, r = 0x8000 gives 1.
int64_t Lerp(int64_t a, int64_t b, SFixed r) { return a + (((b - a) * r) >> 16); }
}  // namespace

void InterpolateRect(const SRect& a, const SRect& b, SFixed r, SRect* out) {
  out->xmin = (int32_t)Lerp(a.xmin, b.xmin, r);
  out->xmax = (int32_t)Lerp(a.xmax, b.xmax, r);
  out->ymin = (int32_t)Lerp(a.ymin, b.ymin, r);
  out->ymax = (int32_t)Lerp(a.ymax, b.ymax, r);
}

void InterpolateMatrix(const SMatrix& a, const SMatrix& b, SFixed r, SMatrix* out) {
  out->a = (SFixed)Lerp(a.a, b.a, r);
  out->b = (SFixed)Lerp(a.b, b.b, r);
  out->c = (SFixed)Lerp(a.c, b.c, r);
  out->d = (SFixed)Lerp(a.d, b.d, r);
  // tx and ty in twips blend the same way as the 16.16 entries, because Lerp only scales the
  // difference.
  out->tx = (int32_t)Lerp(a.tx, b.tx, r);
  out->ty = (int32_t)Lerp(a.ty, b.ty, r);
}

void InterpolateColor16(const SRGBA16& a, const SRGBA16& b, SFixed r, SRGBA16* out) {
  out->Set((uint16_t)Lerp(a.Red(), b.Red(), r), (uint16_t)Lerp(a.Green(), b.Green(), r),
           (uint16_t)Lerp(a.Blue(), b.Blue(), r), (uint16_t)Lerp(a.Alpha(), b.Alpha(), r));
}

uint32_t InterpolateColor(uint32_t a, uint32_t b, SFixed r) {
  if (r < 1) return a;
  if (r >= 0x10000) return b;
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8)
    out |= ((uint32_t)Lerp((a >> shift) & 255, (b >> shift) & 255, r) & 255) << shift;
  return out;
}

}  // namespace movie
