#pragma once
// Bitmap fills: colour-transform lookup tables, texel samplers (point and bilinear) and the span
// walk that maps surface pixels back to texels, tiled or edge-clamped.
#include <cstdint>

#include "MovieCtrl/geom/SColorTransform.h"
#include "MovieCtrl/raster/SPixmap.h"
#include "MovieCtrl/geom/SRGBA16.h"
#include "MovieCtrl/raster/SRasterColor.h"

namespace movie {

// A colour transform as four 256-entry tables (red, green, blue, alpha by old value).
struct SCxformTable {
  uint8_t red[256];
  uint8_t green[256];
  uint8_t blue[256];
  uint8_t alpha[256];
  uint8_t premultiplied;  // alpha may change: colours are un- and re-premultiplied
};

// entry i = clamp(add + (i * mul) >> 8, 0, 255).
void BuildRampTable(int32_t mul, int32_t add, uint8_t table[256]);
void BuildCxformTable(const SColorTransform& cx, bool transparentFill, SCxformTable* t);
void ApplyCxformTable(const SCxformTable& t, SRGBA16* p);
void ApplyCxformTableSpan(const SCxformTable& t, SRGBA16* p, int count);

// The texel at (x, y) (inside the bitmap) as premultiplied RGBA16.
SRGBA16 PixmapTexel(const SPixmap& pm, int32_t x, int32_t y);
// Point and bilinear samples at a 16.16 texel position inside [0, width) x [0, height).
// Bilinear neighbours past the last column or row wrap to column or row 0.
SRGBA16 BitmapPointSample(const SPixmap& pm, int32_t u, int32_t v);
SRGBA16 BitmapSmoothSample(const SPixmap& pm, int32_t u, int32_t v, bool opaque);
// The same at any position, the bitmap's edge texels extending outwards.
SRGBA16 BitmapClampedSample(const SPixmap& pm, int64_t u, int64_t v, bool smooth, bool opaque);

// Samples of a bitmap fill over [x1, x2) of row y (at most 256), through its lookup table.
void BitmapSampleSpan(const SRasterColor& c, int32_t x1, int32_t x2, int32_t y, SRGBA16* out);
SRGBA16 BitmapSamplePixel(const SRasterColor& c, int32_t x, int32_t y);

}  // namespace movie
