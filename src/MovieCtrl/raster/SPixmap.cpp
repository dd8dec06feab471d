/*
 * Creates, frees and reads decoded bitmaps. PixmapInit checks the size, copies a paletted format's
 * colour table into 257 zeroed words (the count, then the entries) and allocates zeroed rows of
 * rowBytes each. PixmapFree releases both blocks and zeroes the struct. PixmapPointSample clamps a
 * coordinate into the bitmap and returns its pixel as 0xAARRGGBB.
 */
#include "MovieCtrl/raster/SPixmap.h"

#include <cstdlib>
#include <cstring>

void PixmapClear(SPixmap* pm)
{
    std::memset(pm, 0, sizeof *pm);
}

// Every format but 32-bit is rounded up to whole 4-byte words; for example, 1 bpp with w = 33
// gives (64 >> 3) & ~3 = 8 bytes.
int PixmapRowBytes(int format, int w)
{
    switch (format) {
    case kPixmap1: return ((w + 31) >> 3) & ~3;
    case kPixmap2: return ((w + 15) >> 2) & ~3;
    case kPixmap4: return ((w + 7) >> 1) & ~3;
    case kPixmap8: return (w + 3) & ~3;
    case kPixmap16: return (2 * w + 3) & ~3;
    case kPixmap32: return 4 * w;
    default: return 0;
    }
}

bool PixmapHasAlpha(const uint32_t* table)
{
    if (!table)
        return false;
    // The count is capped at 256, and any entry with an alpha byte below 255 counts.
    uint32_t n = table[0] > 256 ? 256 : table[0];
    for (uint32_t i = 1; i <= n; i++)
        if ((table[i] >> 24) < 255)
            return true;
    return false;
}

bool PixmapInit(SPixmap* pm, int format, int width, int height, const uint32_t* table)
{
    PixmapClear(pm);
    if (width <= 0 || height <= 0 || width > kPixmapMaxSide || height > kPixmapMaxSide)
        return false;
    int rowBytes = PixmapRowBytes(format, width);
    if (rowBytes == 0)
        return false;
    // Formats 0-3 are paletted and need a table. Only count + 1 words are copied; the rest stay
    // zero from calloc.
    if (format <= kPixmap8) {
        if (!table)
            return false;
        pm->colorTable = static_cast<uint32_t*>(std::calloc(257, sizeof(uint32_t)));
        if (!pm->colorTable)
            return false;
        uint32_t n = table[0] > 256 ? 256 : table[0];
        std::memcpy(pm->colorTable, table, (n + 1) * sizeof(uint32_t));
        pm->colorTable[0] = n;
        pm->hasAlpha = PixmapHasAlpha(pm->colorTable);
    }
    // At most 4 * 8192 bytes a row times 8192 rows, which the 64-bit product holds.
    uint64_t size = static_cast<uint64_t>(rowBytes) * static_cast<uint64_t>(height);
    pm->bits = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(size), 1));
    if (!pm->bits) {
        // Also frees the colour table already allocated.
        PixmapFree(pm);
        return false;
    }
    pm->format = format;
    pm->width = width;
    pm->height = height;
    pm->rowBytes = rowBytes;
    return true;
}

void PixmapFree(SPixmap* pm)
{
    std::free(pm->bits);
    std::free(pm->colorTable);
    PixmapClear(pm);
}

// Works in 4-byte groups: 16-bit swaps the bytes of each halfword, 32-bit reverses each word.
// Bytes past the last whole group stay as they are.
void PixmapSwapBytes(uint8_t* b, uint32_t length, int format)
{
    if (format != kPixmap16 && format != kPixmap32)
        return;
    for (uint32_t i = 0; i + 4 <= length; i += 4) {
        uint8_t t;
        if (format == kPixmap16) {
            t = b[i]; b[i] = b[i + 1]; b[i + 1] = t;
            t = b[i + 2]; b[i + 2] = b[i + 3]; b[i + 3] = t;
        } else {
            t = b[i]; b[i] = b[i + 3]; b[i + 3] = t;
            t = b[i + 1]; b[i + 1] = b[i + 2]; b[i + 2] = t;
        }
    }
}

static const uint8_t kExpand5[32] = {0,   15,  23,  31,  39,  47,  55,  63,  71,  79,  87,
                                     95,  95,  111, 119, 127, 135, 143, 151, 159, 167, 175,
                                     183, 191, 199, 207, 215, 223, 223, 239, 247, 255};

uint32_t PixmapPointSample(const SPixmap* pm, int x, int y)
{
    if (!pm->bits)
        return 0;
    // Out-of-range coordinates take the nearest edge pixel; for example, x = -3 reads column 0.
    x = x < 0 ? 0 : (x >= pm->width ? pm->width - 1 : x);
    y = y < 0 ? 0 : (y >= pm->height ? pm->height - 1 : y);
    const uint8_t* row = pm->bits + static_cast<size_t>(y) * pm->rowBytes;
    uint32_t index;
    switch (pm->format) {
    // Sub-byte pixels are read from the high bits down.
    case kPixmap1: index = (row[x >> 3] >> (7 - (x & 7))) & 1; break;
    case kPixmap2: index = (row[x >> 2] >> (6 - 2 * (x & 3))) & 3; break;
    case kPixmap4: index = (row[x >> 1] >> (4 - 4 * (x & 1))) & 15; break;
    case kPixmap8: index = row[x]; break;
    case kPixmap16: {
        // Read low byte first as 5-5-5, with alpha forced to 255.
        uint32_t p = row[2 * x] | (row[2 * x + 1] << 8);
        return 0xFF000000u | (uint32_t(kExpand5[(p >> 10) & 31]) << 16) |
               (uint32_t(kExpand5[(p >> 5) & 31]) << 8) | kExpand5[p & 31];
    }
    default: {
        const uint8_t* p = row + 4 * x;
        // The four bytes read as a little-endian word.
        return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
    }
    }
    // Entries past the table's count are zero (transparent black).
    return pm->colorTable[1 + index];
}
