#pragma once
// Morph interpolation by a 16.16 ratio: 0 gives the first operand, 0x10000 the second.
#include "MovieCtrl/geom/SMatrix.h"
#include "MovieCtrl/geom/SRGBA16.h"

namespace movie {

void InterpolateRect(const SRect& a, const SRect& b, SFixed r, SRect* out);
void InterpolateMatrix(const SMatrix& a, const SMatrix& b, SFixed r, SMatrix* out);
// Channels of an RGBA16 colour; the caller premultiplies afterwards.
void InterpolateColor16(const SRGBA16& a, const SRGBA16& b, SFixed r, SRGBA16* out);
// The four bytes of an RGBA word; r < 1 gives a, r >= 0x10000 gives b.
uint32_t InterpolateColor(uint32_t a, uint32_t b, SFixed r);

}  // namespace movie
