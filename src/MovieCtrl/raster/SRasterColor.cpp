/*
 * Sets up the fill colours the raster paints with, and samples them. Solid colours are stored
 * premultiplied, gradients read a 257-entry ramp with alpha in the top byte, and bitmaps keep a
 * raster-to-bitmap matrix. Each setter recomputes transparent and sets or clears cacheBuilt, which
 * CollectStack reads to build the colour cache before first use. SampleColor gives one pixel and
 * SampleSpan up to kSpanMax pixels, and both apply any special mode last.
 */
#include "MovieCtrl/raster/SRasterColor.h"

#include <cstring>

#include "MovieCtrl/raster/SBitmapFill.h"
#include "MovieCtrl/raster/SColorCache.h"

namespace movie {

// positionKey starts as kNoPositionKey, so the first ColorAtPixel lookup samples the colour.
void InitRasterColor(SRasterColor* color, SRaster* raster) {
  std::memset(color, 0, sizeof *color);
  color->raster = raster;
  color->kind = kColorSolid;
  color->color.Set(0, 0, 0, 255);
  color->positionKey = kNoPositionKey;
  MatrixIdentity(&color->bitmapMatrix);
  CxformClear(&color->cxform);
}

// Channels are premultiplied by (alpha + 1) / 256: red 255 at alpha 128 is stored as 255 * 129 >>
// 8 = 128.
void SetSolidColor(SRasterColor* color, uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha) {
  color->kind = kColorSolid;
  color->transparent = alpha < 255;
  color->cacheBuilt = 0;
  if (alpha == 0) {
    color->color.Set(0, 0, 0, 0);
  } else if (alpha < 255) {
    uint32_t k = alpha + 1;
    color->color.Set((red * k) >> 8, (green * k) >> 8, (blue * k) >> 8, alpha);
  } else {
    color->color.Set(red, green, blue, 255);
  }
}

// Any ramp entry with alpha below 255 makes the gradient transparent. With a ramp the cache counts
// as built; without one, CollectStack builds it.
void SetGradientColor(SRasterColor* color, const SGradient* g, const uint32_t* ramp) {
  color->kind = kColorGradient;
  color->gradient = g;
  color->ramp = ramp;
  color->transparent = 0;
  if (ramp) {
    for (int i = 0; i <= 256; ++i)
      if ((ramp[i] >> 24) < 255) color->transparent = 1;
    color->cacheBuilt = 1;
  } else {
    color->cacheBuilt = 0;
  }
}

void SetBitmapColorInverse(SRasterColor* color, const SPixmap* pixmap, const SMatrix& rasterToBitmap,
                           uint8_t flags, const SColorTransform* cx) {
  color->kind = kColorBitmap;
  color->pixmap = pixmap;
  color->bitmapMatrix = rasterToBitmap;
  color->bitmapFlags = flags;
  if (cx) color->cxform = *cx;
  else CxformClear(&color->cxform);
  color->transparent = pixmap && pixmap->hasAlpha;
  color->cacheBuilt = 0;
}

// The given matrix maps bitmap to raster and is inverted for sampling. An untiled bitmap is marked
// clipped, and an unsmoothed one no-smooth.
void SetBitmapColor(SRasterColor* color, const SPixmap* pixmap, const SMatrix& bitmapToRaster, bool smooth,
                    bool tiled, const SColorTransform* cx) {
  SMatrix inverse;
  MatrixInvert(bitmapToRaster, &inverse);
  uint8_t flags = (uint8_t)((tiled ? 0 : kBitmapClipped) | (smooth ? 0 : kBitmapNoSmooth));
  SetBitmapColorInverse(color, pixmap, inverse, flags, cx);
}

SRGBA16 SampleColor(const SRasterColor& color, int32_t x, int32_t y) {
  SRGBA16 p;
  switch (color.kind) {
    case kColorGradient:
      if (color.ramp && color.gradient) {
        uint32_t v = color.ramp[GradientIndex(*color.gradient, x, y)];
        p = MakeRGBA16((v >> 16) & 255, (v >> 8) & 255, v & 255, v >> 24);
      } else {
        p = color.color;
      }
      break;
    case kColorBitmap:
      p = BitmapSamplePixel(color, x, y);
      break;
    default:
      p = color.color;
      break;
  }
  if (color.specialMode) ApplySpecialMode(color.specialMode, x, y, &p, 1);
  return p;
}

void SampleSpan(const SRasterColor& color, int32_t x1, int32_t x2, int32_t y, SRGBA16* out) {
  int n = x2 - x1;
  if (n <= 0) return;
  // out must hold kSpanMax entries; a longer span is cut, and an empty or reversed span leaves out
  // untouched.
  if (n > kSpanMax) n = kSpanMax;
  switch (color.kind) {
    case kColorGradient:
      GradientSampleSpan(color, x1, x1 + n, y, out);
      break;
    case kColorBitmap:
      BitmapSampleSpan(color, x1, x1 + n, y, out);
      break;
    default:
      for (int i = 0; i < n; ++i) out[i] = color.color;
      break;
  }
  if (color.specialMode) ApplySpecialMode(color.specialMode, x1, y, out, n);
}

}  // namespace movie
