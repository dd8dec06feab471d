#pragma once
// One fill as the rasterizer sees it. The rasterizer owns the visible-list link, the on/winding
// byte and the position key while it paints.
#include <cstdint>

#include "MovieCtrl/geom/SColorTransform.h"
#include "MovieCtrl/raster/SGradient.h"
#include "MovieCtrl/geom/SMatrix.h"
#include "MovieCtrl/raster/SPixmap.h"
#include "MovieCtrl/geom/SRGBA16.h"

namespace movie {

class SRaster;
struct SCxformTable;

enum SColorKind { kColorSolid = 0, kColorBitmap = 1, kColorGradient = 2, kColorClip = 3 };

// Bitmap fill flags.
const uint8_t kBitmapClipped = 1;    // else tiled
const uint8_t kBitmapNoSmooth = 2;   // never bilinear, whatever the raster allows

// Special modes for text selection and focus marks.
enum SSpecialMode { kSpecialNone = 0, kSpecialLighten = 1, kSpecialInvert1 = 2, kSpecialInvert2 = 3 };

const uint32_t kNoPositionKey = 0x80008000u;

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
  uint32_t specialMode;
  // Solid fills on paletted screens: a 4 x 4 cell of two palette colours (4 pixels of the
  // destination format per row), used when patterned is set.
  uint8_t patterned;
  uint8_t pattern[4][16];
  // Anti-aliasing: the last per-pixel sample and where it was taken (row << 16 | column).
  uint32_t positionKey;
  SRGBA16 sample;
  // Gradient fills: the description and its ramp. A ramp given by the owner is kept by the owner;
  // without one the colour cache builds it in the raster's ramp pool.
  const SGradient* gradient;
  const uint32_t* ramp;
  uint32_t* pooledRamp;
  // Bitmap fills.
  const SPixmap* pixmap;     // kept alive by the owner until FreeRasterColor
  SMatrix bitmapMatrix;      // surface pixels to texels, both in 16.16
  uint8_t bitmapFlags;       // kBitmapClipped, kBitmapNoSmooth
  uint8_t smoothing;         // bilinear sampling in use (set by the colour cache)
  uint8_t directCopy;        // the span may be copied without colour work (set by the cache)
  uint8_t pixmapOpaque;      // every texel has alpha 255
  SColorTransform cxform;
  SCxformTable* cxTable;     // from the raster's table pool, or none
};

void InitRasterColor(SRasterColor* color, SRaster* raster);
// An opaque or transparent solid fill from straight (not premultiplied) channels.
void SetSolidColor(SRasterColor* color, uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha);

// A gradient fill. With a ramp, the caller keeps it alive while painting; with none, the colour
// cache builds one from the gradient in the raster's pool (the gradient must then stay alive).
void SetGradientColor(SRasterColor* color, const SGradient* g, const uint32_t* ramp);
// A bitmap fill. bitmapToRaster maps texel positions to surface pixel positions (a, b, c, d in
// 16.16; tx, ty in 1/65536 pixel, whatever the raster units); the fill keeps its inverse. Smooth
// asks for bilinear sampling where the raster allows it; tiled repeats the bitmap, else its edge
// texels extend outwards. cx may be null. The pixmap must outlive the colour's use.
void SetBitmapColor(SRasterColor* color, const SPixmap* pixmap, const SMatrix& bitmapToRaster, bool smooth,
                    bool tiled, const SColorTransform* cx);
// The same with the surface-to-texel matrix given directly (texel and pixel positions in 16.16).
void SetBitmapColorInverse(SRasterColor* color, const SPixmap* pixmap, const SMatrix& rasterToBitmap,
                           uint8_t flags, const SColorTransform* cx);

// Prepares the fill for painting into the raster's bits (lookup tables, ramps, samplers).
void BuildColorCache(SRasterColor* color);
// Returns what the cache took from the raster's pools; the colour can be built again.
void FreeRasterColor(SRasterColor* color);

// The fill's colour at pixel (x, y), premultiplied.
SRGBA16 SampleColor(const SRasterColor& color, int32_t x, int32_t y);
// The fill's colours at pixels [x1, x2) of row y (at most 256), premultiplied.
void SampleSpan(const SRasterColor& color, int32_t x1, int32_t x2, int32_t y, SRGBA16* out);

}  // namespace movie
