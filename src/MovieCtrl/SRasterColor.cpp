/*
 * Sets up and samples the fills the rasterizer paints. A fill is first initialized as opaque
 * black, then becomes either a solid colour or a gradient. SampleColor returns the stored colour
 * for every kind except a gradient with a ramp, which it looks up per pixel.
 */
#include "MovieCtrl/SRasterColor.h"

namespace movie {

void InitRasterColor(SRasterColor* color, SRaster* raster) {
  color->raster = raster;
  color->nextVisible = color->nextObject = nullptr;
  color->clipChain = color->nextClip = nullptr;
  color->order = 0;
  color->transparent = 0;
  color->on = 0;
  color->kind = kColorSolid;
  color->cacheBuilt = 0;
  color->color.Set(0, 0, 0, 255);
  color->gradient = nullptr;
  color->ramp = nullptr;
}

void SetSolidColor(SRasterColor* color, uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha) {
  color->kind = kColorSolid;
  color->transparent = alpha < 255;
  if (alpha == 0) {
    color->color.Set(0, 0, 0, 0);
  } else if (alpha < 255) {
    // Premultiplies with (c*(alpha+1))>>8, which avoids a division by 255; e.g. red 200 at alpha
    // 128 gives 200*129>>8 = 100.
    uint32_t k = alpha + 1;
    color->color.Set((red * k) >> 8, (green * k) >> 8, (blue * k) >> 8, alpha);
  } else {
    color->color.Set(red, green, blue, 255);
  }
}

void SetGradientColor(SRasterColor* color, const SGradient* g, const uint32_t* ramp) {
  color->kind = kColorGradient;
  color->gradient = g;
  color->ramp = ramp;
  color->transparent = 0;
  // The ramp has 257 entries with alpha in the top byte; any entry below 255 marks the whole fill
  // transparent.
  for (int i = 0; i <= 256; ++i)
    if ((ramp[i] >> 24) < 255) color->transparent = 1;
  color->cacheBuilt = 1;
}

SRGBA16 SampleColor(const SRasterColor& color, int32_t x, int32_t y) {
  if (color.kind != kColorGradient || !color.ramp) return color.color;
  uint32_t v = color.ramp[GradientIndex(*color.gradient, x, y)];
  return MakeRGBA16((v >> 16) & 255, (v >> 8) & 255, v & 255, v >> 24);
}

}  // namespace movie
