/*
 * Creates and frees the off-screen pixel memory, and maps pixel-format codes and screen depths to
 * bits per pixel and format codes. CreateBits always frees the old bits first, so a buffer holds
 * at most one allocation and a failed call leaves it empty.
 */
#include "MovieCtrl/raster/CBitBuffer.h"

#include <cstdlib>

#include "MovieCtrl/geom/SAssert.h"

namespace movie {

int FormatBitsPerPixel(int format) {
  static const int kBits[9] = {1, 2, 4, 8, 16, 16, 24, 32, 32};
  // Codes outside 0-8 give 0, which CreateBits rejects.
  return format >= 0 && format <= 8 ? kBits[format] : 0;
}

bool BitsByteCount(uint32_t rowBytes, uint32_t height, size_t* bytes) {
  // The product is taken in 64 bits, so on a 32-bit build anything over SIZE_MAX fails instead of
  // wrapping.
  uint64_t n = uint64_t(rowBytes) * height;
  if (n > SIZE_MAX) return false;
  *bytes = static_cast<size_t>(n);
  return true;
}

int DepthToBitmapFormat(int depth) {
  switch (depth) {
    case 1: return kPix1;
    case 4: return kPix4;
    case 8: return kPix8;
    case 16: return kPix555;
    case 24: return kPix24;
    case 32: return kPix32;
  }
  AssertStop("unknown screen depth");
  return -1;
}

CBitBuffer::CBitBuffer()
    : format(0), depth(0), width(0), height(0), rowBytes(0), bits(nullptr), bottomUp(1),
      colorInfo(nullptr), originOffset(0) {}

CBitBuffer::~CBitBuffer() { FreeBits(); }

bool CBitBuffer::CreateBits(uint32_t w, uint32_t h, int fmt, const SColorTable* palette,
                            bool bottomUpRows) {
  FreeBits();
  int bpp = FormatBitsPerPixel(fmt);
  if (w < 1 || h < 1 || w > 0x8000 || h > 0x8000 || bpp == 0) {
    AssertStop("bits of impossible size or format");
    return false;
  }
  if (fmt <= kPix8) {
    SColorTable empty = {0, {0}};
    colorInfo = ColorInfoCreate(palette ? *palette : empty);
    if (!colorInfo) return false;
  }
  format = fmt;
  depth = bpp;
  // Width rounds up to a multiple of 4: 13 pixels at 4 bpp become 16, and rowBytes is (64 + 7) / 8
  // = 8.
  width = (w + 3) & ~3u;
  height = h;
  rowBytes = (int32_t)((width * bpp + 7) / 8);
  bottomUp = bottomUpRows ? 1 : 0;
  size_t bytes = 0;
  // The largest bits (32768 rows of 128 KiB) are 4 GiB: more than a 32-bit program can hold.
  if (BitsByteCount(uint32_t(rowBytes), height, &bytes)) bits = static_cast<uint8_t*>(std::calloc(bytes, 1));
  if (!bits) {
    // Also releases the colour info made above.
    FreeBits();
    return false;
  }
  return true;
}

void CBitBuffer::FreeBits() {
  std::free(bits);
  bits = nullptr;
  ColorInfoRelease(colorInfo);
  colorInfo = nullptr;
  rowBytes = 0;
}

}  // namespace movie
