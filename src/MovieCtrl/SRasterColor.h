#pragma once
// One fill as the rasterizer sees it. The rasterizer owns the visible-list link, the on/winding
// byte and the position key while it paints.
#include <cstdint>

#include "MovieCtrl/SGradient.h"
#include "MovieCtrl/SRGBA16.h"

namespace movie {

class SRaster;

enum SColorKind { kColorSolid = 0, kColorBitmap = 1, kColorGradient = 2, kColorClip = 3 };

struct SRasterColor {
  SRaster* raster;
  SRasterColor* nextVisible;  // the raster's visible-colour list
  SRasterColor* nextObject;   // the owner object's colour list
  uint32_t order;             // high half: layer stamped by AddEdges; low half: builder's ordinal
  SRasterColor* clipChain;    // first clip colour this fill lies inside, or none
  SRasterColor* nextClip;     // for clip colours: the next clip of the chain (null ends it)
  uint8_t transparent;
  int8_t on;  // on flag or winding count
  uint8_t kind;
  uint8_t cacheBuilt;
  SRGBA16 color;  // premultiplied
  // Gradient fills: the description and its ramp (built by the owner before painting).
  const SGradient* gradient;
  const uint32_t* ramp;
};

void InitRasterColor(SRasterColor* color, SRaster* raster);
// An opaque or transparent solid fill from straight (not premultiplied) channels.
void SetSolidColor(SRasterColor* color, uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha);

// A gradient fill over a ramp the caller keeps alive while painting.
void SetGradientColor(SRasterColor* color, const SGradient* g, const uint32_t* ramp);
// The fill's colour at pixel (x, y), premultiplied.
SRGBA16 SampleColor(const SRasterColor& color, int32_t x, int32_t y);

}  // namespace movie
