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
}

void SetSolidColor(SRasterColor* color, uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha) {
  color->kind = kColorSolid;
  color->transparent = alpha < 255;
  if (alpha == 0) {
    color->color.Set(0, 0, 0, 0);
  } else if (alpha < 255) {
    uint32_t k = alpha + 1;
    color->color.Set((red * k) >> 8, (green * k) >> 8, (blue * k) >> 8, alpha);
  } else {
    color->color.Set(red, green, blue, 255);
  }
}

}  // namespace movie
