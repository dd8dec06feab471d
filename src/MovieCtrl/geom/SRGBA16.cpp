/*
 * Blends spans of premultiplied pixels; an opaque solid source is copied, since BlendOver would
 * give the same pixels.
 */
#include "MovieCtrl/geom/SRGBA16.h"

namespace movie {

void BlendPixels(const SRGBA16* src, SRGBA16* dst, int count) {
  for (int i = 0; i < count; ++i) BlendOver(src[i], dst + i);
}

void BlendSolid(const SRGBA16& src, SRGBA16* dst, int count) {
  if (src.Alpha() >= 255) {
    for (int i = 0; i < count; ++i) dst[i] = src;
    return;
  }
  for (int i = 0; i < count; ++i) BlendOver(src, dst + i);
}

}  // namespace movie
