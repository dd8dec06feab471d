#pragma once
// The off-screen bits the rasterizer draws into: pixel memory, format, rows and colour info.
// The copy to a window belongs to the host; here the bits are plain memory.
#include <cstddef>
#include <cstdint>

#include "MovieCtrl/geom/SColorInfo.h"

namespace movie {

// Pixel formats: 0 = 1 bpp, 1 = 2, 2 = 4, 3 = 8 (all paletted), 4 = 16 (5-5-5), 5 = 16 (5-6-5),
// 6 = 24 (bytes blue, green, red), 7 and 8 = 32 (alpha << 24 | red << 16 | green << 8 | blue).
enum SPixelFormat { kPix1 = 0, kPix2, kPix4, kPix8, kPix555, kPix565, kPix24, kPix32, kPix32A };

int FormatBitsPerPixel(int format);
// Bytes of bits with these rows; false when they would not fit in this build's address space.
bool BitsByteCount(uint32_t rowBytes, uint32_t height, size_t* bytes);
// Screen depth to format code; -1 (after an assertion stop) for an unknown depth.
int DepthToBitmapFormat(int depth);

struct CBitBuffer {
  int format;
  int depth;
  uint32_t width;     // requested width rounded up to a multiple of 4
  uint32_t height;
  int32_t rowBytes;   // (width x depth + 7) / 8
  uint8_t* bits;      // null when there are no bits
  uint32_t bottomUp;  // row 0 of the bits is the bottom row
  SColorInfo* colorInfo;  // formats 0-3 only
  int32_t originOffset;   // pixel offset of the drawing origin within a row

  CBitBuffer();
  ~CBitBuffer();
  CBitBuffer(const CBitBuffer&) = delete;
  CBitBuffer& operator=(const CBitBuffer&) = delete;

  // Allocates zeroed bits; a paletted format needs a colour table. False without memory.
  bool CreateBits(uint32_t w, uint32_t h, int fmt, const SColorTable* palette, bool bottomUpRows);
  void FreeBits();
  bool BitsValid() const { return bits != nullptr; }
  uint8_t* Row(uint32_t y) const { return bits + (size_t)rowBytes * (bottomUp ? height - y - 1 : y); }
};

}  // namespace movie
