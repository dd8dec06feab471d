#pragma once
// Program-wide tables of the fills (bilinear weights, squares for radial stepping, two-colour
// patterns for paletted screens) and the span work shared by the fill kinds.
#include <cstdint>

#include "MovieCtrl/raster/SRasterColor.h"

namespace movie {

// Entry 8k + j (k: x eighth of a texel, j: y eighth): weights of the texel, its right, lower and
// lower-right neighbours, summing to 8.
extern uint32_t g_bilinearWeights[64][4];
// i * i for i = 0..257, capped at 65535. Nothing reads it while painting: radial gradients track
// their index in sixteenths of a step (GradientIndexes), which whole squares cannot hold.
extern uint16_t g_squareTable[258];
// Pattern masks for levels 0..16; a set bit picks the first colour. Bits 15..12 are row 0.
extern const uint16_t g_patternLevels[17];

// Builds the weight and square tables once (later calls do nothing).
void BuildDitherTables();

// Four rows of four pixels in the destination format: pixel k of row r is A where bit 3 - k of
// the row's nibble (rotated left by phase within 4 bits) is set, else B. Sub-byte formats pack
// the row into whole bytes and replicate them across 4 bytes (1 bpp: the nibble twice per byte).
void BuildPatternCell(uint16_t mask, int phase, uint32_t a, uint32_t b, int format, uint8_t cell[4][16]);

// Selection and focus marks on an RGBA16 span that starts at pixel x1 of row y.
void ApplySpecialMode(uint32_t mode, int32_t x1, int32_t y, SRGBA16* p, int count);

// Gradient samples over [x1, x2) of row y (at most 256), by the ramp indexes of GradientIndexes.
void GradientSampleSpan(const SRasterColor& c, int32_t x1, int32_t x2, int32_t y, SRGBA16* out);

}  // namespace movie
