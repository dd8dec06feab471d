#pragma once
// The small records that tags share: MATRIX, CXFORM (with or without alpha) and RGB/RGBA colours.
#include <cstdint>

#include "MovieCtrl/geom/SColorTransform.h"
#include "MovieCtrl/geom/SMatrix.h"
#include "MovieCtrl/swf/SBitReader.h"

namespace movie {

void ReadMatrix(SBitReader& r, SMatrix* out);
void ReadCxform(SBitReader& r, bool withAlpha, SColorTransform* out);
// An RGB or RGBA colour as a word with red in the low byte (alpha 255 for RGB).
uint32_t ReadRgba(SBitReader& r, bool withAlpha);
// The same colour in the rasterizer's 16-bit channels (not premultiplied).
SRGBA16 ReadColor(SBitReader& r, bool withAlpha);
// A NUL-terminated string copied out of the movie (the caller frees it with free), or null when
// it has no NUL before the end or memory ran out.
char* ReadStringDup(SBitReader& r);

}  // namespace movie
