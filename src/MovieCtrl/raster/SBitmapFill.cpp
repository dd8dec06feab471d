/*
 * Turns bitmap fills into spans of RGBA16 samples. BitmapSampleSpan maps each surface pixel
 * through the fill's matrix to a 16.16 texel position, and wraps it (tiled) or checks it against
 * the bitmap (clipped). It then reads one texel, or blends four with the shared bilinear weights.
 * Finally it runs the span through the lookup tables that BuildCxformTable fills.
 */
#include "MovieCtrl/raster/SBitmapFill.h"

#include "MovieCtrl/geom/SAssert.h"
#include "MovieCtrl/raster/SColorCache.h"
#include "MovieCtrl/raster/SPixelWriter.h"

namespace movie {

namespace {

inline SRGBA16 FromArgb(uint32_t v) {
  SRGBA16 p;
  // Green joins blue and red joins alpha in one word each, one channel per 16-bit lane; each
  // lane's high byte takes the weighted sums before the >> 3.
  p.gb = (v & 0xff00) << 8 | (v & 0xff);
  p.ar = (v >> 8 & 0xff0000) | (v >> 16 & 0xff);
  return p;
}

inline uint32_t TableEntry(const SPixmap& pm, uint32_t index) {
  // Palette entries start at slot 1; a pixmap without a table reads as 0.
  return pm.colorTable ? pm.colorTable[1 + (index & 255)] : 0;
}

inline int64_t FloorMod(int64_t v, int64_t m) {
  int64_t r = v % m;
  return r < 0 ? r + m : r;
}

inline int64_t Clamp64(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The 8-bit opaque sampler adds the three colour channels in one word: red at bit 21, green at
// bit 10, blue (at 7-bit precision) at bit 0; each sum of weights x channel keeps to its field.
inline uint32_t PackOpaque(uint32_t argb) {
  return ((argb >> 16) & 255) << 21 | ((argb >> 8) & 255) << 10 | (argb & 255) >> 1;
}

SRGBA16 Bilinear(const SPixmap& pm, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int k, int j, bool opaque) {
  // k is the x fraction and j the y fraction, in eighths. The four weights go to (x0,y0), (x1,y0),
  // (x0,y1) and (x1,y1), and they add to 8.
  const uint32_t* w = g_bilinearWeights[8 * k + j];
  if (opaque && pm.format == kPixmap8) {
    const uint8_t* r0 = pm.bits + (size_t)y0 * (size_t)pm.rowBytes;
    const uint8_t* r1 = pm.bits + (size_t)y1 * (size_t)pm.rowBytes;
    uint32_t s = w[0] * PackOpaque(TableEntry(pm, r0[x0])) + w[1] * PackOpaque(TableEntry(pm, r0[x1])) +
                 w[2] * PackOpaque(TableEntry(pm, r1[x0])) + w[3] * PackOpaque(TableEntry(pm, r1[x1]));
    // Because the weights sum to 8, red's sum reaches at most 255 x 8 = 2040 and fits its 11 bits;
    // shifting by 24 rather than 21 also divides by 8.
    return MakeRGBA16(s >> 24, (s >> 13) & 255, ((s >> 3) & 127) << 1, 255);
  }
  SRGBA16 t00 = PixmapTexel(pm, x0, y0), t10 = PixmapTexel(pm, x1, y0), t01 = PixmapTexel(pm, x0, y1),
          t11 = PixmapTexel(pm, x1, y1);
  SRGBA16 p;
  p.gb = ((w[0] * t00.gb + w[1] * t10.gb + w[2] * t01.gb + w[3] * t11.gb) >> 3) & kLaneMask;
  p.ar = ((w[0] * t00.ar + w[1] * t10.ar + w[2] * t01.ar + w[3] * t11.ar) >> 3) & kLaneMask;
  if (opaque) p.ar = (p.ar & 0xffff) | 0xff0000;
  return p;
}

}  // namespace

void BuildRampTable(int32_t mul, int32_t add, uint8_t table[256]) {
  for (int32_t i = 0; i < 256; ++i) {
    // mul 256 is the identity; mul 128 with add 10 maps 200 to 110.
    int32_t v = add + ((i * mul) >> 8);
    table[i] = (uint8_t)(v < 0 ? 0 : (v > 255 ? 255 : v));
  }
}

void BuildCxformTable(const SColorTransform& cx, bool transparentFill, SCxformTable* t) {
  // Colours are un- and re-premultiplied when alpha can fall or the fill is transparent. alpha[0]
  // stays 0, so a clear pixel stays clear whatever alphaAdd is.
  t->premultiplied = cx.alphaMul < 256 || cx.alphaAdd < 0 || transparentFill;
  BuildRampTable(cx.redMul, cx.redAdd, t->red);
  BuildRampTable(cx.greenMul, cx.greenAdd, t->green);
  BuildRampTable(cx.blueMul, cx.blueAdd, t->blue);
  BuildRampTable(cx.alphaMul, cx.alphaAdd, t->alpha);
  t->alpha[0] = 0;
}

void ApplyCxformTable(const SCxformTable& t, SRGBA16* p) {
  uint32_t r = p->Red() & 255, g = p->Green() & 255, b = p->Blue() & 255, a = p->Alpha() & 255;
  if (!t.premultiplied) {
    p->Set(t.red[r], t.green[g], t.blue[b], t.alpha[a]);
    return;
  }
  // After the stop, each colour is clamped to alpha, which keeps the unpremultiplied index (r * k)
  // >> 8 at most 255.
  if (r > a || g > a || b > a) {
    AssertStop("premultiplied colour above its alpha");
    if (r > a) r = a;
    if (g > a) g = a;
    if (b > a) b = a;
  }
  uint32_t na = t.alpha[a];
  if (na == 0 || a == 0) {
    p->Set(0, 0, 0, 0);
    return;
  }
  // k = 65280 / a makes (r * k) >> 8 about r * 255 / a. For example, a = 128 and r = 64 give k =
  // 510 and index 127; with identity tables, 127 * 129 >> 8 returns 64.
  uint32_t k = 65280 / a, m = na + 1;
  p->Set((t.red[(r * k) >> 8] * m) >> 8, (t.green[(g * k) >> 8] * m) >> 8, (t.blue[(b * k) >> 8] * m) >> 8, na);
}

void ApplyCxformTableSpan(const SCxformTable& t, SRGBA16* p, int count) {
  for (int i = 0; i < count; ++i) ApplyCxformTable(t, p + i);
}

SRGBA16 PixmapTexel(const SPixmap& pm, int32_t x, int32_t y) {
  const uint8_t* row = pm.bits + (size_t)y * (size_t)pm.rowBytes;
  switch (pm.format) {
    // Sub-byte formats keep the leftmost pixel in the high bits, and 16-bit pixels are
    // little-endian 5-5-5. The rest are read as 32-bit blue, green, red, alpha bytes.
    case kPixmap1: return FromArgb(TableEntry(pm, (row[x >> 3] >> (7 - (x & 7))) & 1));
    case kPixmap2: return FromArgb(TableEntry(pm, (row[x >> 2] >> (6 - 2 * (x & 3))) & 3));
    case kPixmap4: return FromArgb(TableEntry(pm, (row[x >> 1] >> (4 - 4 * (x & 1))) & 15));
    case kPixmap8: return FromArgb(TableEntry(pm, row[x]));
    case kPixmap16: {
      uint32_t v = row[2 * x] | row[2 * x + 1] << 8;
      return MakeRGBA16(g_expand5[(v >> 10) & 31], g_expand5[(v >> 5) & 31], g_expand5[v & 31], 255);
    }
    default: {
      const uint8_t* p = row + 4 * (size_t)x;
      return MakeRGBA16(p[2], p[1], p[0], p[3]);
    }
  }
}

SRGBA16 BitmapPointSample(const SPixmap& pm, int32_t u, int32_t v) { return PixmapTexel(pm, u >> 16, v >> 16); }

SRGBA16 BitmapSmoothSample(const SPixmap& pm, int32_t u, int32_t v, bool opaque) {
  int32_t x = u >> 16, y = v >> 16;
  int32_t xn = x + 1 >= pm.width ? 0 : x + 1, yn = y + 1 >= pm.height ? 0 : y + 1;
  // The top three fraction bits choose the weights: u = 0x18000 gives x = 1 and k = 4, halfway to
  // x = 2.
  return Bilinear(pm, x, y, xn, yn, (u >> 13) & 7, (v >> 13) & 7, opaque);
}

SRGBA16 BitmapClampedSample(const SPixmap& pm, int64_t u, int64_t v, bool smooth, bool opaque) {
  if (!smooth) {
    int32_t x = (int32_t)Clamp64(u >> 16, 0, pm.width - 1), y = (int32_t)Clamp64(v >> 16, 0, pm.height - 1);
    return PixmapTexel(pm, x, y);
  }
  // Clamping to the last texel's start makes that texel its own neighbour.
  int32_t cu = (int32_t)Clamp64(u, 0, (int64_t)(pm.width - 1) << 16);
  int32_t cv = (int32_t)Clamp64(v, 0, (int64_t)(pm.height - 1) << 16);
  int32_t x = cu >> 16, y = cv >> 16;
  int32_t xn = x + 1 < pm.width ? x + 1 : x, yn = y + 1 < pm.height ? y + 1 : y;
  return Bilinear(pm, x, y, xn, yn, (cu >> 13) & 7, (cv >> 13) & 7, opaque);
}

void BitmapSampleSpan(const SRasterColor& c, int32_t x1, int32_t x2, int32_t y, SRGBA16* out) {
  int n = x2 - x1;
  if (n > kSpanMax) {
    AssertStop("bitmap span over 256 pixels");
    n = kSpanMax;
  }
  if (n <= 0) return;
  const SPixmap* pm = c.pixmap;
  if (!pm || !pm->bits || pm->width <= 0 || pm->height <= 0) {
    for (int i = 0; i < n; ++i) out[i] = c.color;
    return;
  }
  const SMatrix& m = c.bitmapMatrix;
  bool smooth = c.smoothing != 0, opaque = c.pixmapOpaque != 0;
  // Texel position of the pixel (x1, y) and its steps, all in 64 bits. Point sampling takes the
  // texel under the pixel's corner; smoothing weighs the texels around the pixel's centre, whose
  // own centres sit half a texel inside their squares.
  int64_t px = (int64_t)x1 * 65536, py = (int64_t)y * 65536;
  if (smooth) {
    px += 32768;
    py += 32768;
  }
  int64_t u = (((int64_t)m.a * px) >> 16) + (((int64_t)m.c * py) >> 16) + m.tx;
  int64_t v = (((int64_t)m.b * px) >> 16) + (((int64_t)m.d * py) >> 16) + m.ty;
  if (smooth) {
    u -= 32768;
    v -= 32768;
  }
  int64_t su = m.a, sv = m.b;
  if (c.bitmapFlags & kBitmapClipped) {
    // Smooth samples need x + 1 inside the bitmap, so their fast path ends one texel earlier.
    int64_t uw = (int64_t)(smooth ? pm->width - 1 : pm->width) << 16;
    int64_t uh = (int64_t)(smooth ? pm->height - 1 : pm->height) << 16;
    for (int i = 0; i < n; ++i, u += su, v += sv) {
      if (u >= 0 && v >= 0 && u < uw && v < uh)
        out[i] = smooth ? BitmapSmoothSample(*pm, (int32_t)u, (int32_t)v, opaque)
                        : BitmapPointSample(*pm, (int32_t)u, (int32_t)v);
      else
        out[i] = BitmapClampedSample(*pm, u, v, smooth, opaque);
    }
  } else {
    // Tiled: both coordinates stay in [0, size << 16) and wrap as they leave it.
    int64_t w = (int64_t)pm->width << 16, h = (int64_t)pm->height << 16;
    u = FloorMod(u, w);
    v = FloorMod(v, h);
    // The steps wrap too, so each is below the size and one subtraction per pixel keeps the
    // position in range: a step of -0x8000 on a 16-texel row becomes 0xF8000.
    su = FloorMod(su, w);
    sv = FloorMod(sv, h);
    for (int i = 0; i < n; ++i) {
      out[i] = smooth ? BitmapSmoothSample(*pm, (int32_t)u, (int32_t)v, opaque)
                      : BitmapPointSample(*pm, (int32_t)u, (int32_t)v);
      u += su;
      if (u >= w) u -= w;
      v += sv;
      if (v >= h) v -= h;
    }
  }
  // The colour transform runs last, over the whole span.
  if (c.cxTable) ApplyCxformTableSpan(*c.cxTable, out, n);
}

SRGBA16 BitmapSamplePixel(const SRasterColor& c, int32_t x, int32_t y) {
  SRGBA16 p;
  BitmapSampleSpan(c, x, x + 1, y, &p);
  return p;
}

}  // namespace movie
