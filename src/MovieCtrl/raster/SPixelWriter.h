#pragma once
// Readers and writers between rows of the bits (every pixel format) and RGBA16 span buffers,
// with the ordered and error-diffusion dithers of the paletted and 16-bit formats.
#include <cstdint>

#include "MovieCtrl/raster/CBitBuffer.h"
#include "MovieCtrl/geom/SRGBA16.h"

namespace movie {

extern const uint8_t g_expand5[32];
extern const uint8_t g_ditherCell4[4][4];
extern const uint8_t g_ditherCell8[8][8];
extern const uint8_t g_noiseCell8[8][8];

// The row being drawn and how to write it.
struct SRowTarget {
  uint8_t* row;           // current row of the bits
  int32_t y;              // current pixel row
  int32_t offset;         // pixel offset of the drawing origin in a row
  int format;
  int ditherMode;         // 0 nearest, 1 ordered, 2 error diffusion (nonzero dithers 16 bpp too)
  const SColorInfo* colorInfo;
  // Error rows of the diffusion writer: three values per pixel with one pixel of margin each side.
  int32_t* errCur;
  int32_t* errNext;
  int32_t errPixels;
  int32_t width;          // pixels in a row of the bits
};

void RowTargetInit(SRowTarget* t, const CBitBuffer& bits, int ditherMode);
void RowTargetFree(SRowTarget* t);
// Moves to pixel row y and swaps the error rows (when they exist).
void RowTargetSetY(SRowTarget* t, const CBitBuffer& bits, int32_t y);

// Pixels [x1, x2) of the current row, at most kSpanMax of them.
void ReadSpan(const SRowTarget& t, int32_t x1, int32_t x2, SRGBA16* buf);
void ReadSpanBlank(const SRowTarget& t, int32_t x1, int32_t x2, SRGBA16* buf);
void WriteSpan(SRowTarget* t, int32_t x1, int32_t x2, const SRGBA16* buf);

// The 8-bit index of each pixel by ditherMode, into out[0..x2-x1).
void WriteIndexNearest(SRowTarget* t, int32_t x1, int32_t x2, const SRGBA16* buf, uint8_t* out);
void WriteIndexOrdered(SRowTarget* t, int32_t x1, int32_t x2, const SRGBA16* buf, uint8_t* out);
void WriteIndexDiffused(SRowTarget* t, int32_t x1, int32_t x2, const SRGBA16* buf, uint8_t* out);

uint16_t Pixel555(const SRGBA16& p, int32_t x, int32_t y, int ditherMode);
uint16_t Pixel565(const SRGBA16& p, int32_t x, int32_t y, int ditherMode);

}  // namespace movie
