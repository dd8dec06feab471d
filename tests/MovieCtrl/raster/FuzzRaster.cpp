// Bytes become edges (lines and curves) and fills (solid, gradient, bitmap), painted aliased and
// anti-aliased into a small surface of a format the bytes choose.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "MovieCtrl/raster/SRaster.h"

using namespace movie;

namespace {

// Hands out the input front to back; once it runs dry every read yields 0, so inputs of any
// length, even empty, give complete shapes.
struct Reader {
  const uint8_t* p;
  size_t n;
  uint8_t U8() { return n ? (--n, *p++) : 0; }
  int16_t S16() { return (int16_t)(U8() | U8() << 8); }
  int32_t S32() { return (int32_t)((uint32_t)U8() | (uint32_t)U8() << 8 | (uint32_t)U8() << 16 | (uint32_t)U8() << 24); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader rd = {data, size};
  static const int kFormats[] = {kPix1, kPix2, kPix4, kPix8, kPix555, kPix565, kPix24, kPix32};
  // The low three bits pick one of the eight surface formats.
  int format = kFormats[rd.U8() & 7];
  // Width runs 1 to 64 and height 1 to 32, so the surface is never empty.
  uint32_t w = 1 + (rd.U8() & 63), h = 1 + (rd.U8() & 31);
  uint8_t flags = rd.U8();
  SColorTable palette = {256, {0}};
  for (uint32_t i = 0; i < 256; ++i) palette.colors[i] = 0xff000000u | (i * 0x010305u & 0xffffff);
  CBitBuffer bits;
  // Flag bit 0 is passed to CreateBits; if the surface cannot be made, the input is dropped.
  if (!bits.CreateBits(w, h, format, &palette, flags & 1)) return 0;

  // Three pixmaps shared by the bitmap fills.
  uint32_t table[257] = {256};
  // Entry 0 holds the count 256 and entries 1 to 256 are grey ramps, e.g. entry 2 is 0x02020202.
  for (int i = 1; i <= 256; ++i) table[i] = (uint32_t)i * 0x01010101u;
  SPixmap pms[3];
  const int pmFormats[3] = {kPixmap4 + (rd.U8() & 1), kPixmap16, kPixmap32};
  for (int k = 0; k < 3; ++k) {
    int pw = 1 + (rd.U8() & 15), ph = 1 + (rd.U8() & 15);
    if (!PixmapInit(&pms[k], pmFormats[k], pw, ph, table)) return 0;
    // Every pixmap byte comes from the input, so each pixmap's content is fuzzed too.
    for (int i = 0; i < pms[k].rowBytes * ph; ++i) pms[k].bits[i] = rd.U8();
    if (pmFormats[k] == kPixmap32) {
      // Premultiplied: colour channels no higher than alpha.
      for (int i = 0; i < pms[k].rowBytes * ph; i += 4)
        for (int c = 0; c < 3; ++c)
          if (pms[k].bits[i + c] > pms[k].bits[i + 3]) pms[k].bits[i + c] = pms[k].bits[i + 3];
      pms[k].hasAlpha = true;
    }
  }
  // Flag bit 1 alone decides whether the first pixmap has alpha.
  pms[0].hasAlpha = (flags & 2) != 0;

  SRaster raster;
  // Flags bits 2-3 set the dither mode, bit 4 smoothing, bits 5-6 solid dithering and bit 7
  // bitsValid.
  raster.ditherMode = (flags >> 2) & 3;
  raster.smoothBitmaps = (flags & 16) != 0;
  raster.solidDither = (flags >> 5) & 3;
  std::vector<SGradient> grads(8);
  std::vector<SRasterColor> colors(8);
  std::vector<SRasterEdge> edges(64);
  for (int pass = 0; pass < 2; ++pass) {
    // A copy, so both passes decode the same colours and edges from the same bytes.
    Reader r = rd;  // both passes read the same shapes
    // The third argument is true on the second pass only, which gives the anti-aliased painting.
    raster.AttachBits(&bits, nullptr, pass == 1);
    raster.AllocYIndex();
    raster.bitsValid = (flags & 128) != 0;
    int ncolors = 1 + (r.U8() & 7);
    for (int i = 0; i < ncolors; ++i) {
      SRasterColor* c = &colors[(size_t)i];
      InitRasterColor(c, &raster);
      uint8_t kind = r.U8();
      // Only when both top bits of the kind byte are set is a special mode 0 to 3 read.
      c->specialMode = (kind >> 6) == 3 ? (uint32_t)(r.U8() & 3) : 0;
      switch (kind & 3) {
        case 0:
          SetSolidColor(c, r.U8(), r.U8(), r.U8(), r.U8());
          break;
        case 1: {
          SGradient& g = grads[(size_t)i];
          g.fillType = (kind & 4) ? kGradientRadial : 0;
          // The count runs 0 to 9, while all kMaxGradientStops entries are read anyway.
          g.stopCount = r.U8() % 10;
          for (int s = 0; s < kMaxGradientStops; ++s) {
            g.ratios[s] = r.U8();
            g.colors[s] = (uint32_t)r.S32();
          }
          // The off-diagonal terms are shifted right by 0 to 31 bits taken from the input.
          g.matrix = {r.S32(), r.S32() >> (r.U8() & 31), r.S32() >> (r.U8() & 31), r.S32(), r.S32(), r.S32()};
          SetGradientColor(c, &g, nullptr);
          break;
        }
        default: {
          SMatrix m = {r.S32() >> (r.U8() & 31), r.S16(), r.S16(), r.S32() >> (r.U8() & 31), r.S32(), r.S32()};
          SColorTransform cx = {0, r.S16(), r.S16(), r.S16(), r.S16(), r.S16(), r.S16(), r.S16(), r.S16()};
          CxformSetFlags(&cx);
          // The colour transform applies only when kind bit 3 is set.
          SetBitmapColorInverse(c, &pms[r.U8() % 3], m, r.U8() & 3, (kind & 8) ? &cx : nullptr);
          break;
        }
      }
    }
    size_t nedges = 0;
    int objects = 1 + (r.U8() & 3);
    for (int o = 0; o < objects && r.n; ++o) {
      SRasterEdge* first = nullptr;
      int count = 1 + (r.U8() & 15);
      // The 64 edges are shared by all objects; once they are used up, later objects get none.
      for (int k = 0; k < count && nedges < edges.size(); ++k) {
        SRasterEdge* e = &edges[nedges++];
        e->x0 = r.S16();
        e->y0 = r.S16();
        e->cx = r.S16();
        e->cy = r.S16();
        e->x1 = r.S16();
        e->y1 = r.S16();
        uint8_t b = r.U8();
        if (b & 0x80) {
          // Small coordinates near the surface, so that most edges paint something.
          e->x0 = (int16_t)(e->x0 % 300);
          e->x1 = (int16_t)(e->x1 % 300);
          e->cx = (int16_t)(e->cx % 300);
          e->y0 = (int16_t)(e->y0 % 150);
          e->y1 = (int16_t)(e->y1 % 150);
          e->cy = (int16_t)(e->cy % 150);
        }
        if (e->y0 > e->y1) {
          int16_t t = e->y0;
          e->y0 = e->y1, e->y1 = t;
          t = e->x0;
          e->x0 = e->x1, e->x1 = t;
        }
        // A control point outside the edge's y range forces a straight line.
        e->isLine = (b & 1) || e->cy < e->y0 || e->cy > e->y1;
        // A flat edge gets one unit of height, except at 32767 where it cannot grow.
        if (e->y0 == e->y1) e->y1 = (int16_t)(e->y0 < 32767 ? e->y0 + 1 : e->y0);
        e->rule = (uint8_t)((b >> 1) % 3);
        e->direction = (b & 8) ? 1 : -1;
        // Fill indices wrap by the colour count, so they never reach an uninitialised colour.
        e->fill0 = &colors[(size_t)((b >> 4) & 7) % (size_t)ncolors];
        e->fill1 = (b & 64) ? &colors[(size_t)(b & 7) % (size_t)ncolors] : nullptr;
        e->next = first;
        first = e;
      }
      // The object links are cleared before each AddEdges.
      for (int i = 0; i < ncolors; ++i) colors[(size_t)i].nextObject = nullptr;
      raster.AddEdges(first, &colors[(size_t)(o % ncolors)], nullptr);
    }
    raster.PaintBits();
    raster.AllocYIndex();
    // The colours are freed each pass, since the next pass initialises them again.
    for (int i = 0; i < ncolors; ++i) FreeRasterColor(&colors[(size_t)i]);
  }
  for (SPixmap& pm : pms) PixmapFree(&pm);
  return 0;
}
