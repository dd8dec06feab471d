/*
 * Converts between rows of a CBitBuffer in any pixel format and spans of SRGBA16 pixels.
 * SRowTarget carries the state between calls: RowTargetInit first, RowTargetSetY before each row,
 * ReadSpan or WriteSpan on spans of that row, and RowTargetFree at the end to release the error
 * rows. Paletted writes go through IndexRow, which picks the nearest, ordered or error-diffusion
 * indexer by ditherMode. The 16-bit writers add a 4 x 4 ordered offset whenever ditherMode is
 * nonzero. The diffusion indexer keeps its error between spans and rows in errCur and errNext.
 */
#include "MovieCtrl/raster/SPixelWriter.h"

#include <cstdlib>
#include <cstring>

#include "MovieCtrl/geom/SAssert.h"

namespace movie {

// Turns a 5-bit channel into 8 bits; ReadSpan uses it for all three 555 channels and for red and
// blue of 565.
const uint8_t g_expand5[32] = {0,   15,  23,  31,  39,  47,  55,  63,  71,  79,  87,
                               95,  95,  111, 119, 127, 135, 143, 151, 159, 167, 175,
                               183, 191, 199, 207, 215, 223, 223, 239, 247, 255};
// Offsets 0..7, indexed [y & 3][x & 3], added to an 8-bit channel before its low 3 bits are
// dropped. For example, 250 + 7 = 257 gives 257 >> 3 = 32, which Min caps at 31.
const uint8_t g_ditherCell4[4][4] = {{7, 0, 5, 1}, {2, 6, 4, 3}, {4, 3, 7, 2}, {0, 6, 1, 5}};
// Offsets added to each channel before its low 4 bits are dropped in WriteIndexOrdered.
const uint8_t g_ditherCell8[8][8] = {
    {0, 8, 0, 8, 1, 9, 15, 7},   {10, 6, 2, 14, 11, 7, 3, 13}, {4, 14, 10, 2, 5, 15, 11, 1},
    {12, 4, 12, 6, 13, 3, 5, 9}, {1, 9, 15, 7, 2, 10, 0, 6},   {11, 7, 3, 13, 12, 8, 4, 12},
    {5, 15, 9, 1, 6, 14, 10, 0}, {13, 3, 11, 5, 14, 2, 4, 8}};
// Every entry is 0 or 7; it is added to each channel before the diffusion writer quantises it to 4
// bits.
const uint8_t g_noiseCell8[8][8] = {
    {7, 0, 0, 7, 0, 7, 7, 0}, {0, 7, 0, 7, 0, 7, 0, 7}, {0, 7, 7, 0, 7, 0, 7, 7},
    {0, 7, 7, 0, 7, 0, 7, 7}, {7, 0, 7, 0, 0, 7, 0, 7}, {0, 7, 0, 7, 7, 0, 7, 0},
    {7, 7, 0, 7, 0, 7, 0, 0}, {0, 7, 7, 0, 7, 0, 7, 7}};

namespace {

uint32_t Min(uint32_t a, uint32_t b) { return a < b ? a : b; }
int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Only meaningful for the sub-byte formats; every other format also gets 4, so callers use it only
// for kPix1, kPix2 and kPix4.
int SubBits(int format) { return format == kPix1 ? 1 : (format == kPix2 ? 2 : 4); }

// Without colour info every pixel becomes index 0.
uint8_t PaletteEntryIndex(const SRowTarget& t, uint32_t red, uint32_t green, uint32_t blue) {
  return t.colorInfo ? t.colorInfo->inverse[InverseIndex(red, green, blue)] : 0;
}

// ditherMode 0 is nearest, 1 is ordered and any other value is diffusion.
void IndexRow(SRowTarget* t, int32_t x1, int32_t x2, const SRGBA16* buf, uint8_t* out) {
  if (t->ditherMode == 0) WriteIndexNearest(t, x1, x2, buf, out);
  else if (t->ditherMode == 1) WriteIndexOrdered(t, x1, x2, buf, out);
  else WriteIndexDiffused(t, x1, x2, buf, out);
}

}  // namespace

// The memset leaves errCur and errNext null, so the diffusion writer allocates them on first use.
// y stays 0 until RowTargetSetY.
void RowTargetInit(SRowTarget* t, const CBitBuffer& bits, int ditherMode) {
  std::memset(t, 0, sizeof *t);
  t->format = bits.format;
  t->offset = bits.originOffset;
  t->ditherMode = ditherMode;
  t->colorInfo = bits.colorInfo;
  t->row = bits.bits;
  t->width = (int32_t)bits.width;
}

// Leaves no error rows, so a later diffused write allocates them again.
void RowTargetFree(SRowTarget* t) {
  std::free(t->errCur);
  std::free(t->errNext);
  t->errCur = t->errNext = nullptr;
  t->errPixels = 0;
}

// The errors carried down into errNext become the current row's, and the new errNext is cleared
// (12 bytes is three int32 values a pixel).
void RowTargetSetY(SRowTarget* t, const CBitBuffer& bits, int32_t y) {
  t->y = y;
  t->row = bits.Row((uint32_t)y);
  if (t->errCur) {
    int32_t* swap = t->errCur;
    t->errCur = t->errNext;
    t->errNext = swap;
    std::memset(t->errNext, 0, (size_t)t->errPixels * 12);
  }
}

// With dithering, each channel plus the cell offset is shifted down by 3 and capped at 31; for
// example r = 100, d = 5 gives 13. Without it, the top 5 bits are kept, with red in bits 14..10.
uint16_t Pixel555(const SRGBA16& p, int32_t x, int32_t y, int ditherMode) {
  uint32_t r = p.Red(), g = p.Green(), b = p.Blue();
  if (ditherMode) {
    uint32_t d = g_ditherCell4[y & 3][x & 3];
    return (uint16_t)(Min(31, (r + d) >> 3) << 10 | Min(31, (g + d) >> 3) << 5 | Min(31, (b + d) >> 3));
  }
  return (uint16_t)(((r & 0xf8) << 7) | ((g & 0xf8) << 2) | (b >> 3));
}

// Green keeps 6 bits, so it gets half the offset. A channel that reaches 255 or more fills its
// whole field.
uint16_t Pixel565(const SRGBA16& p, int32_t x, int32_t y, int ditherMode) {
  uint32_t r = p.Red(), g = p.Green(), b = p.Blue();
  if (ditherMode) {
    uint32_t d = g_ditherCell4[y & 3][x & 3];
    uint32_t rr = r + d, gg = g + (d >> 1), bb = b + d;
    uint32_t v = rr < 255 ? (rr & 0xf8) << 8 : 0xf800;
    v |= gg < 255 ? (gg & 0xfc) << 3 : 0x07e0;
    v |= bb < 255 ? bb >> 3 : 31;
    return (uint16_t)v;
  }
  return (uint16_t)(((r & 0xf8) << 8) | ((g & 0xfc) << 3) | (b >> 3));
}

void WriteIndexNearest(SRowTarget* t, int32_t x1, int32_t x2, const SRGBA16* buf, uint8_t* out) {
  for (int32_t x = x1; x < x2; ++x, ++buf) *out++ = PaletteEntryIndex(*t, buf->Red(), buf->Green(), buf->Blue());
}

// Each channel plus its 8 x 8 offset becomes 4 bits, and those three form a 12-bit inverse index.
// For example, red 200 with d = 8 gives 208 >> 4 = 13 in bits 11..8.
void WriteIndexOrdered(SRowTarget* t, int32_t x1, int32_t x2, const SRGBA16* buf, uint8_t* out) {
  // Locals: the byte stores below could otherwise alias the target's fields.
  const uint8_t* inverse = t->colorInfo ? t->colorInfo->inverse : nullptr;
  const uint8_t* cell = g_ditherCell8[t->y & 7];
  if (!inverse) {
    std::memset(out, 0, (size_t)(x2 > x1 ? x2 - x1 : 0));
    return;
  }
  for (int32_t x = x1; x < x2; ++x, ++buf) {
    uint32_t d = cell[x & 7];
    uint32_t qr = Min(15, (buf->Red() + d) >> 4), qg = Min(15, (buf->Green() + d) >> 4),
             qb = Min(15, (buf->Blue() + d) >> 4);
    *out++ = inverse[qr << 8 | qg << 4 | qb];
  }
}

// Each pixel adds the error carried into it, then is quantised with noise through inverseColor.
// Its top byte is the palette index and its low three bytes are the colour shown. Half the
// difference goes to the next pixel on the right, and a quarter each to the pixels below-left and
// below.
void WriteIndexDiffused(SRowTarget* t, int32_t x1, int32_t x2, const SRGBA16* buf, uint8_t* out) {
  if (!t->colorInfo) {
    std::memset(out, 0, (size_t)(x2 - x1));
    return;
  }
  if (!t->errCur) {
    // Every column of the bits, the drawing offset and one pixel of margin on each side.
    int32_t pixels = t->width + std::abs(t->offset) + 2;
    // 12 bytes a pixel: the red, green and blue error.
    t->errCur = static_cast<int32_t*>(std::calloc((size_t)pixels, 12));
    t->errNext = static_cast<int32_t*>(std::calloc((size_t)pixels, 12));
    // On allocation failure this span is written with ordered dither. errCur stays null, so the
    // next span tries the allocation again.
    if (!t->errCur || !t->errNext) {
      RowTargetFree(t);
      WriteIndexOrdered(t, x1, x2, buf, out);
      return;
    }
    t->errPixels = pixels;
  }
  // Locals: the byte stores below could otherwise alias the target's fields.
  const SColorInfo* info = t->colorInfo;
  const uint8_t* inverse = info->inverse;
  const uint32_t* inverseColor = info->inverseColor;
  const uint8_t* noise = g_noiseCell8[t->y & 7];
  // Columns 0 .. errPixels - 3 have error cells (cell x + 1, one margin cell each side); columns
  // outside them take the nearest colour.
  const int32_t end = x2 < t->errPixels - 2 ? x2 : t->errPixels - 2;
  int32_t x = x1;
  // Negative columns have no error cell.
  for (; x < x2 && x < 0; ++x, ++buf) *out++ = inverse[InverseIndex(buf->Red(), buf->Green(), buf->Blue())];
  if (x < end) {
    // Column x uses cell x + 1, since cell 0 is the left margin.
    int32_t* cur = t->errCur + 3 * (x + 1);
    int32_t* below = t->errNext + 3 * (x + 1);
    // The error carried to the right stays in registers (written back once, at the span's end),
    // so no pixel waits for the store of the one before.
    int32_t cr = cur[0], cg = cur[1], cb = cur[2];
    for (; x < end; ++x, ++buf, cur += 3, below += 3) {
      const int32_t r = (int32_t)buf->Red() + cr, g = (int32_t)buf->Green() + cg, b = (int32_t)buf->Blue() + cb;
      const int32_t d = noise[x & 7];
      // For example, r = 130 shown as red 128 gives er = 2: 1 goes to the right and 2 >> 2 = 0
      // goes below. The shifts round negative errors down.
      const uint32_t shown = inverseColor[Clamp((r + d) >> 4, 0, 15) << 8 | Clamp((g + d) >> 4, 0, 15) << 4 |
                                          Clamp((b + d) >> 4, 0, 15)];
      *out++ = (uint8_t)(shown >> 24);
      const int32_t er = r - (int32_t)((shown >> 16) & 255), eg = g - (int32_t)((shown >> 8) & 255),
                    eb = b - (int32_t)(shown & 255);
      // cur[3..5] already holds what the previous row passed down to the next column; this adds
      // the half carried right.
      cr = cur[3] + (er >> 1);
      cg = cur[4] + (eg >> 1);
      cb = cur[5] + (eb >> 1);
      // below[-3..-1] is the previous column's cell in the next row; below[0..2] is this column's.
      below[-3] += er >> 2;
      below[-2] += eg >> 2;
      below[-1] += eb >> 2;
      below[0] += er >> 2;
      below[1] += eg >> 2;
      below[2] += eb >> 2;
    }
    // cur now points at column end's cell; storing the carried error there lets a span that starts
    // at end pick it up.
    cur[0] = cr;
    cur[1] = cg;
    cur[2] = cb;
  }
  // Columns from end onward lie past the error cells.
  for (; x < x2; ++x, ++buf) *out++ = inverse[InverseIndex(buf->Red(), buf->Green(), buf->Blue())];
}

// Opaque white with zero alpha, whatever the row holds.
void ReadSpanBlank(const SRowTarget&, int32_t x1, int32_t x2, SRGBA16* buf) {
  for (int32_t x = x1; x < x2; ++x) (buf++)->Set(255, 255, 255, 0);
}

// Column x = offset + i. Sub-byte pixels are read from the high bits down; for 2 bpp at x = 5, bit
// = 10 selects byte 1, shifted right by 8 - 2 - 2 = 4. An index at or past the palette's count
// reads as 0.
void ReadSpan(const SRowTarget& t, int32_t x1, int32_t x2, SRGBA16* buf) {
  const uint8_t* row = t.row;
  for (int32_t i = x1; i < x2; ++i, ++buf) {
    int32_t x = t.offset + i;
    switch (t.format) {
      case kPix1:
      case kPix2:
      case kPix4:
      case kPix8: {
        uint32_t index;
        if (t.format == kPix8) {
          index = row[x];
        } else {
          int bits = SubBits(t.format);
          int32_t bit = x * bits;
          index = (row[bit >> 3] >> (8 - bits - (bit & 7))) & ((1u << bits) - 1);
        }
        uint32_t c = t.colorInfo && index < t.colorInfo->table.count ? t.colorInfo->table.colors[index] : 0;
        // The palette entry's bytes in order: blue, green, red, alpha.
        buf->Set((c >> 16) & 255, (c >> 8) & 255, c & 255, c >> 24);
        break;
      }
      case kPix555: {
        // 16-bit pixels are stored low byte first.
        uint32_t v = row[2 * x] | row[2 * x + 1] << 8;
        buf->Set(g_expand5[(v >> 10) & 31], g_expand5[(v >> 5) & 31], g_expand5[v & 31], 255);
        break;
      }
      case kPix565: {
        uint32_t v = row[2 * x] | row[2 * x + 1] << 8;
        // The 6 green bits move to the top of a byte. Any nonzero value gets its low two bits set,
        // so 63 becomes 255, while 0 stays 0.
        uint32_t g = (v >> 3) & 0xfc;
        buf->Set(g_expand5[v >> 11], g ? g | 3 : 0, g_expand5[v & 31], 255);
        break;
      }
      case kPix24:
        // Bytes in memory are blue, green, red.
        buf->Set(row[3 * x + 2], row[3 * x + 1], row[3 * x], 255);
        break;
      // Every other format is read as 4 bytes: blue, green, red, alpha.
      default: {
        const uint8_t* p = row + 4 * x;
        buf->Set(p[2], p[1], p[0], p[3]);
        break;
      }
    }
  }
}

void WriteSpan(SRowTarget* t, int32_t x1, int32_t x2, const SRGBA16* buf) {
  // The cap also bounds the local index buffer below.
  if (x2 - x1 > kSpanMax) {
    AssertStop("span over 256 pixels");
    x2 = x1 + kSpanMax;
  }
  uint8_t* row = t->row;
  switch (t->format) {
    case kPix1:
    case kPix2:
    case kPix4: {
      uint8_t index[kSpanMax];
      // The whole span is indexed first. Each pixel's bits are then merged under a mask, so the
      // other pixels sharing its byte keep theirs.
      IndexRow(t, x1, x2, buf, index);
      int bits = SubBits(t->format);
      for (int32_t i = x1; i < x2; ++i) {
        int32_t bit = (t->offset + i) * bits;
        int shift = 8 - bits - (bit & 7);
        uint8_t mask = (uint8_t)(((1u << bits) - 1) << shift);
        uint8_t& b = row[bit >> 3];
        b = (uint8_t)((b & ~mask) | ((index[i - x1] << shift) & mask));
      }
      break;
    }
    case kPix8:
      // 8-bit indexes go straight into the row.
      IndexRow(t, x1, x2, buf, row + t->offset + x1);
      break;
    case kPix555:
      if (t->ditherMode) {
        // The 4 x 4 cell's row for this pixel row; locals, since the byte stores could alias *t.
        const uint8_t* cell = g_ditherCell4[t->y & 3];
        const int32_t offset = t->offset;
        for (int32_t i = x1; i < x2; ++i, ++buf) {
          const int32_t x = offset + i;
          const uint32_t d = cell[x & 3];
          const uint32_t v = Min(31, (buf->Red() + d) >> 3) << 10 | Min(31, (buf->Green() + d) >> 3) << 5 |
                             Min(31, (buf->Blue() + d) >> 3);
          row[2 * x] = (uint8_t)v;
          row[2 * x + 1] = (uint8_t)(v >> 8);
        }
        break;
      }
      // Reached only with ditherMode 0, so Pixel555 takes its plain path.
      [[fallthrough]];
    // 565 is dithered inside Pixel565 whenever ditherMode is nonzero.
    case kPix565:
      for (int32_t i = x1; i < x2; ++i, ++buf) {
        int32_t x = t->offset + i;
        uint16_t v = t->format == kPix555 ? Pixel555(*buf, x, t->y, t->ditherMode)
                                          : Pixel565(*buf, x, t->y, t->ditherMode);
        row[2 * x] = (uint8_t)v;
        row[2 * x + 1] = (uint8_t)(v >> 8);
      }
      break;
    case kPix24:
      for (int32_t i = x1; i < x2; ++i, ++buf) {
        uint8_t* p = row + 3 * (t->offset + i);
        p[0] = (uint8_t)buf->Blue();
        p[1] = (uint8_t)buf->Green();
        p[2] = (uint8_t)buf->Red();
      }
      break;
    // Only this 4-byte path stores alpha; the 24-bit and 16-bit paths drop it.
    default:
      for (int32_t i = x1; i < x2; ++i, ++buf) {
        uint8_t* p = row + 4 * (t->offset + i);
        p[0] = (uint8_t)buf->Blue();
        p[1] = (uint8_t)buf->Green();
        p[2] = (uint8_t)buf->Red();
        p[3] = (uint8_t)buf->Alpha();
      }
      break;
  }
}

}  // namespace movie
