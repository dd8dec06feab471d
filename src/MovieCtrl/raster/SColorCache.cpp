/*
 * Builds what the rasterizer needs before painting a colour. BuildColorCache makes the shared
 * tables once, then builds per colour one of three things: a 4 x 4 two-colour pattern cell for
 * solids, a pooled ramp for gradients, or the sampling choices and an optional pooled transform
 * table for bitmaps. FreeRasterColor hands the pooled parts back and clears cacheBuilt so the
 * cache is rebuilt.
 */
#include "MovieCtrl/raster/SColorCache.h"

#include <cstdlib>
#include <cstring>

#include "MovieCtrl/geom/SAssert.h"
#include "MovieCtrl/raster/SBitmapFill.h"
#include "MovieCtrl/raster/SRaster.h"

namespace movie {

// Each entry holds four weights that add to exactly 8, indexed by 8 * x fraction + y fraction, in
// eighths.
uint32_t g_bilinearWeights[64][4];
// i squared, capped at 65535 from i = 256 on.
uint16_t g_squareTable[258];
// Index 0 makes a cell all of the first colour, and index 16 makes it all of the second.
const uint16_t g_patternLevels[17] = {0xffff, 0x7fff, 0x7fdf, 0x5fdf, 0x5f5f, 0x5b5f, 0x5b5e, 0x5a5e, 0x5a5a,
                                      0x1a5a, 0x1a4a, 0x0a4a, 0x0a0a, 0x020a, 0x0208, 0x0008, 0x0000};

namespace {
bool g_tablesBuilt = false;

inline SRGBA16 FromEngineWord(uint32_t v) {
  // blue in the low byte, then green, red, alpha
  SRGBA16 p;
  p.gb = (v & 0xff00) << 8 | (v & 0xff);
  p.ar = (v >> 8 & 0xff0000) | (v >> 16 & 0xff);
  return p;
}

inline uint32_t Abs32(int32_t v) { return (uint32_t)(v < 0 ? -v : v); }

// Summed channel error between a palette entry and a wanted colour.
int32_t PaletteError(const SColorInfo& info, int index, int32_t r, int32_t g, int32_t b, int32_t e[3]) {
  // Indexes past the table compare against black; e holds palette minus wanted for each channel.
  uint32_t pc = index < (int)info.table.count ? info.table.colors[index] : 0;
  e[0] = (int32_t)((pc >> 16) & 255) - r;
  e[1] = (int32_t)((pc >> 8) & 255) - g;
  e[2] = (int32_t)(pc & 255) - b;
  return (int32_t)(Abs32(e[0]) + Abs32(e[1]) + Abs32(e[2]));
}

int InverseOf(const SColorInfo& info, int32_t r, int32_t g, int32_t b) {
  r = r < 0 ? 0 : (r > 255 ? 255 : r);
  g = g < 0 ? 0 : (g > 255 ? 255 : g);
  b = b < 0 ? 0 : (b > 255 ? 255 : b);
  return info.inverse[InverseIndex((uint32_t)r, (uint32_t)g, (uint32_t)b)];
}

// The pixel value of a colour in a true-colour format, without dither.
uint32_t TruePixel(int format, uint32_t r, uint32_t g, uint32_t b) {
  switch (format) {
    // For example, r 255, g 128, b 8 give 0x7C00 | 0x200 | 1 = 0x7E01.
    case kPix555: return ((r & 0xf8) << 7) | ((g & 0xf8) << 2) | (b >> 3);
    case kPix565: return ((r & 0xf8) << 8) | ((g & 0xfc) << 3) | (b >> 3);
    default: return 0xffu << 24 | r << 16 | g << 8 | b;
  }
}

void BuildSolidPattern(SRasterColor* c, const SRaster& raster) {
  c->patterned = 0;
  int format = raster.DestFormat();
  const SColorInfo* info = raster.DestColorInfo();
  // solidDither 2 sends plain solid colours through the buffered path; marked ones keep their
  // two-colour pattern.
  if (c->transparent || (raster.solidDither == 2 && c->specialMode == kSpecialNone)) return;
  int32_t r = (int32_t)c->color.Red(), g = (int32_t)c->color.Green(), b = (int32_t)c->color.Blue();
  if (format > kPix8) {
    // True colour: the colour itself in every cell pixel (16 bpp truncated, not dithered); a
    // selection or focus mark alternates it with white or with its inverse.
    uint32_t v = TruePixel(format, (uint32_t)r, (uint32_t)g, (uint32_t)b), other = v;
    uint16_t mask = 0xffff;
    if (c->specialMode == kSpecialLighten) {
      other = TruePixel(format, 255, 255, 255);
      mask = 0xa5a5;
    } else if (c->specialMode != kSpecialNone) {
      other = TruePixel(format, (uint32_t)r ^ 255, (uint32_t)g ^ 255, (uint32_t)b ^ 255);
      mask = c->specialMode == kSpecialInvert1 ? 0x33cc : 0x39c6;
    }
    // patternX & 3 rotates each row of the cell.
    BuildPatternCell(mask, raster.patternX & 3, v, other, format, c->pattern);
    c->patterned = 1;
    return;
  }
  if (!info) return;
  uint32_t a, bb = 0;
  uint16_t mask = 0xffff;
  if (c->specialMode == kSpecialNone) {
    if (format == kPix1) {
      a = (uint32_t)InverseOf(*info, 0, 0, 0);
      if (raster.solidDither) {
        // Brightness picks the level: white gives (768 + 3) / 48 = 16, an all-white cell, and
        // black gives 0, an all-black cell.
        mask = g_patternLevels[(r + g + b + 3) / 48];
        bb = (uint32_t)InverseOf(*info, 255, 255, 255);
      }
    } else {
      a = (uint32_t)InverseOf(*info, r, g, b);
      int32_t e[3], e2[3];
      int32_t e1 = PaletteError(*info, (int)a, r, g, b, e);
      if (raster.solidDither && e1 > 7) {
        // The second colour is looked up at the wanted colour reflected past the nearest entry (2r
        // - pa), so it lies on the other side of the wanted colour.
        bb = (uint32_t)InverseOf(*info, r - e[0], g - e[1], b - e[2]);
        int32_t es = PaletteError(*info, (int)bb, r, g, b, e2);
        // The second colour's share grows with the first colour's error: e1 = 12 and es = 4 give
        // level 12, and the cap at 15 keeps some of the first colour.
        int32_t level = e1 * 16 / (e1 + es);
        mask = g_patternLevels[level < 15 ? level : 15];
      }
    }
  } else {
    a = (uint32_t)InverseOf(*info, r, g, b);
    if (c->specialMode == kSpecialLighten) {
      bb = (uint32_t)InverseOf(*info, 255, 255, 255);
      mask = 0xa5a5;
    } else {
      bb = (uint32_t)InverseOf(*info, r ^ 255, g ^ 255, b ^ 255);
      mask = c->specialMode == kSpecialInvert1 ? 0x33cc : 0x39c6;
    }
  }
  BuildPatternCell(mask, raster.patternX & 3, a, bb, format, c->pattern);
  c->patterned = 1;
}

}  // namespace

void BuildDitherTables() {
  if (g_tablesBuilt) return;
  for (int k = 0; k < 8; ++k) {
    for (int j = 0; j < 8; ++j) {
      uint32_t w[4] = {(uint32_t)((8 - k) * (8 - j)), (uint32_t)(k * (8 - j)), (uint32_t)(j * (8 - k)),
                       (uint32_t)(j * k)};
      uint32_t sum = 0;
      int largest = 0;
      for (int i = 0; i < 4; ++i) {
        // The exact weights add to 64 and are rounded to eighths. Rounding can miss 8, so the
        // largest weight takes the difference: k = j = 2 gives 5, 2, 2, 1 (10), corrected to 3, 2,
        // 2, 1.
        w[i] = (w[i] + 4) >> 3;
        sum += w[i];
        if (w[i] > w[largest]) largest = i;
      }
      w[largest] += 8 - sum;
      for (int i = 0; i < 4; ++i) g_bilinearWeights[8 * k + j][i] = w[i];
    }
  }
  for (uint32_t i = 0; i < 258; ++i) g_squareTable[i] = (uint16_t)(i * i > 65535 ? 65535 : i * i);
  g_tablesBuilt = true;
}

void BuildPatternCell(uint16_t mask, int phase, uint32_t a, uint32_t b, int format, uint8_t cell[4][16]) {
  std::memset(cell, 0, 4 * 16);
  phase &= 3;
  for (int r = 0; r < 4; ++r) {
    // Row r takes the mask's nibble from the top down, rotated left by phase; for pixel k, a set
    // bit 3 - k picks a and a clear one picks b.
    uint32_t n = (mask >> (12 - 4 * r)) & 15;
    n = ((n << phase) | (n >> (4 - phase))) & 15;
    uint32_t px[4];
    for (int k = 0; k < 4; ++k) px[k] = (n >> (3 - k)) & 1 ? a : b;
    uint8_t* row = cell[r];
    switch (format) {
      case kPix1: {
        uint8_t byte = 0;
        // A 1-bit byte holds eight pixels, so the four pixels fill both halves; 2- and 4-bit rows
        // likewise repeat their bytes across the four bytes.
        for (int k = 0; k < 4; ++k) byte = (uint8_t)(byte | (px[k] & 1) << (7 - k) | (px[k] & 1) << (3 - k));
        std::memset(row, byte, 4);
        break;
      }
      case kPix2: {
        uint8_t byte = 0;
        for (int k = 0; k < 4; ++k) byte = (uint8_t)(byte | (px[k] & 3) << (6 - 2 * k));
        std::memset(row, byte, 4);
        break;
      }
      case kPix4: {
        uint8_t b0 = (uint8_t)((px[0] & 15) << 4 | (px[1] & 15)), b1 = (uint8_t)((px[2] & 15) << 4 | (px[3] & 15));
        row[0] = row[2] = b0;
        row[1] = row[3] = b1;
        break;
      }
      case kPix8:
        for (int k = 0; k < 4; ++k) row[k] = (uint8_t)px[k];
        break;
      case kPix555:
      case kPix565:
        for (int k = 0; k < 4; ++k) {
          // 16- and 24-bit pixels are written low byte first; a 32-bit row takes all 16 bytes.
          row[2 * k] = (uint8_t)px[k];
          row[2 * k + 1] = (uint8_t)(px[k] >> 8);
        }
        break;
      case kPix24:
        for (int k = 0; k < 4; ++k) {
          row[3 * k] = (uint8_t)px[k];
          row[3 * k + 1] = (uint8_t)(px[k] >> 8);
          row[3 * k + 2] = (uint8_t)(px[k] >> 16);
        }
        break;
      default:
        for (int k = 0; k < 4; ++k) std::memcpy(row + 4 * k, &px[k], 4);
        break;
    }
  }
}

void ApplySpecialMode(uint32_t mode, int32_t x1, int32_t y, SRGBA16* p, int count) {
  if (mode == kSpecialLighten) {
    // Lighten halves each channel toward white: 0 becomes 128, and 255 stays 255.
    for (int i = 0; i < count; ++i)
      p[i].Set((p[i].Red() >> 1) + 128, (p[i].Green() >> 1) + 128, (p[i].Blue() >> 1) + 128, 255);
  } else if (mode == kSpecialInvert1 || mode == kSpecialInvert2) {
    uint32_t mask = mode == kSpecialInvert1 ? 0x33cc : 0x39c6;
    // Inversion uses nibble y & 3 of the mask, counted from the bottom, and for pixel x & 3 its
    // bit from the low end.
    uint32_t row = (mask >> (4 * (y & 3))) & 15;
    for (int i = 0; i < count; ++i)
      if (row & (1u << ((x1 + i) & 3)))
        p[i].Set(p[i].Red() ^ 255, p[i].Green() ^ 255, p[i].Blue() ^ 255, 255);
  }
}

void GradientSampleSpan(const SRasterColor& c, int32_t x1, int32_t x2, int32_t y, SRGBA16* out) {
  int n = x2 - x1;
  if (n > kSpanMax) {
    AssertStop("gradient span over 256 pixels");
    n = kSpanMax;
  }
  if (n <= 0) return;
  // Without a ramp, for instance when its pool was exhausted, the span is the plain colour.
  if (!c.ramp || !c.gradient) {
    for (int i = 0; i < n; ++i) out[i] = c.color;
    return;
  }
  uint16_t index[kSpanMax];
  GradientIndexes(*c.gradient, x1, y, n, index);
  for (int i = 0; i < n; ++i) out[i] = FromEngineWord(c.ramp[index[i]]);
}

void BuildColorCache(SRasterColor* c) {
  if (c->cacheBuilt) return;
  BuildDitherTables();
  SRaster* raster = c->raster;
  switch (c->kind) {
    case kColorSolid:
      c->patterned = 0;
      if (raster) BuildSolidPattern(c, *raster);
      break;
    case kColorGradient: {
      // A ramp that is already set is kept; only a missing one is built from the pool and recorded
      // as pooled.
      if (!c->ramp) {
        if (!c->gradient || !raster) return;
        uint32_t* ramp = static_cast<uint32_t*>(ChunkAlloc(&raster->rampPool));
        if (!ramp) return;  // stays unbuilt: painted with the solid colour, tried again later
        BuildGradientRamp(*c->gradient, ramp);
        c->ramp = c->pooledRamp = ramp;
        c->transparent = 0;
        // 257 entries are checked, and any alpha below 255 marks the colour transparent.
        for (int i = 0; i <= 256; ++i)
          if ((ramp[i] >> 24) < 255) c->transparent = 1;
      }
      break;
    }
    case kColorBitmap: {
      const SPixmap* pm = c->pixmap;
      if (!pm || !pm->bits || pm->width <= 0 || pm->height <= 0) {
        // A bitmap fill with no usable pixmap falls back to its solid colour.
        c->kind = kColorSolid;
        c->patterned = 0;
        break;
      }
      c->pixmapOpaque = !pm->hasAlpha;
      c->transparent = pm->hasAlpha;
      c->cxTable = nullptr;
      if (c->cxform.flags) {
        if (c->cxform.alphaMul < 256 || c->cxform.alphaAdd < 0) c->transparent = 1;
        // Without a pool entry, the transform is skipped rather than failing the build.
        SCxformTable* t = raster ? static_cast<SCxformTable*>(ChunkAlloc(&raster->cxformPool)) : nullptr;
        if (t) {
          BuildCxformTable(c->cxform, c->transparent != 0, t);
          c->cxTable = t;
        }
      }
      const SMatrix& m = c->bitmapMatrix;
      int64_t absA = m.a < 0 ? -(int64_t)m.a : m.a;
      // An x scale within -15/+16 of 65536 in size, with b and c zero, counts as one to one and is
      // not smoothed.
      bool oneToOne = absA >= 0xfff1 && absA <= 0x10010 && m.b == 0 && m.c == 0;
      c->smoothing = raster && raster->smoothBitmaps && !(c->bitmapFlags & kBitmapNoSmooth) && !oneToOne;
      c->directCopy = 0;
      // Direct copy is allowed only for fills that are unsmoothed, untransformed, opaque and
      // unmarked, and whose source and destination formats are in these lists.
      if (raster && !c->smoothing && c->specialMode == kSpecialNone && !c->cxTable && !c->transparent) {
        int f = raster->DestFormat();
        bool destOk = (f == kPix8 && raster->ditherMode < 2) || f == kPix555 || f == kPix565 || f == kPix32 ||
                      f == kPix32A;
        bool srcOk = pm->format == kPixmap8 || pm->format == kPixmap16 || pm->format == kPixmap32;
        c->directCopy = destOk && srcOk;
      }
      break;
    }
    default:
      break;
  }
  c->cacheBuilt = 1;
  c->positionKey = kNoPositionKey;
}

void FreeRasterColor(SRasterColor* c) {
  if (!c->cacheBuilt && !c->pooledRamp && !c->cxTable) return;
  c->cacheBuilt = 0;
  if (c->raster) {
    if (c->pooledRamp) {
      ChunkFree(&c->raster->rampPool, c->pooledRamp);
      // The ramp pointer is cleared only when it is the pooled one; a ramp supplied elsewhere
      // stays.
      if (c->ramp == c->pooledRamp) c->ramp = nullptr;
    }
    if (c->cxTable) ChunkFree(&c->raster->cxformPool, c->cxTable);
  }
  // These are cleared even without a raster, so a later build starts from scratch.
  c->pooledRamp = nullptr;
  c->cxTable = nullptr;
  c->patterned = 0;
}

}  // namespace movie
