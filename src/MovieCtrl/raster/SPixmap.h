// Decoded bitmap: rows of pixels, top row first, in one of six formats.
#pragma once
#include <cstdint>

enum {
    kPixmap1 = 0,
    kPixmap2 = 1,
    kPixmap4 = 2,
    kPixmap8 = 3,
    kPixmap16 = 4,  // 5-5-5, bit 15 unused
    kPixmap32 = 5,  // 0xAARRGGBB
};

// Largest width or height a movie's bitmap may have.
constexpr int kPixmapMaxSide = 8192;

struct SPixmap {
    uint8_t* bits;
    uint32_t* colorTable;  // count, then 256 entries 0xAARRGGBB (formats 0-3)
    int format;
    int width;
    int height;
    int rowBytes;
    int lockCount;
    bool hasAlpha;
};

void PixmapClear(SPixmap* pm);
// Row bytes of a format and width; 0 for an unknown format.
int PixmapRowBytes(int format, int width);
// Allocates the bits (and copies the colour table for formats 0-3: count + 1
// words, the rest zero). False on a bad size or a failed allocation.
bool PixmapInit(SPixmap* pm, int format, int width, int height, const uint32_t* table);
void PixmapFree(SPixmap* pm);
// Bytes of the pixmap's rows (0 without bits).
inline uint64_t PixmapBytes(const SPixmap& pm)
{
    return pm.bits ? static_cast<uint64_t>(pm.rowBytes) * static_cast<uint64_t>(pm.height) : 0;
}
bool PixmapHasAlpha(const uint32_t* table);
void PixmapSwapBytes(uint8_t* bytes, uint32_t length, int format);
// The pixel at (x, y), coordinates clamped into the bitmap, as 0xAARRGGBB.
uint32_t PixmapPointSample(const SPixmap* pm, int x, int y);
