#include "MovieCtrl/raster/SGradient.h"

#include "MovieCtrl/geom/SAssert.h"
#include "MovieCtrl/geom/SPoint.h"

namespace movie {

void BuildGradientRamp(const SGradient& g, uint32_t ramp[257]) {
  int count = g.stopCount;
  if (count > kMaxGradientStops) {
    AssertStop("gradient with more than 8 stops");
    count = kMaxGradientStops;
  }
  if (count < 1) {
    for (int i = 0; i <= 256; ++i) ramp[i] = 0;
    return;
  }
  int next = 0;
  uint32_t prevColor = g.colors[0], nextColor = g.colors[0];
  int prevRatio = 0, nextRatio = g.ratios[0];
  for (int i = 0; i <= 256; ++i) {
    if (i > nextRatio) {
      prevColor = nextColor;
      prevRatio = nextRatio;
      if (++next < count) {
        nextColor = g.colors[next];
        nextRatio = g.ratios[next];
      } else {
        nextRatio = 256;
      }
    }
    int d = nextRatio - prevRatio;
    uint32_t ch[4];  // red, green, blue, alpha
    for (int k = 0; k < 4; ++k) {
      uint32_t p = (prevColor >> (8 * k)) & 255, n = (nextColor >> (8 * k)) & 255;
      ch[k] = d < 1 ? p : (uint32_t)(((int)n * (i - prevRatio) + (int)p * (nextRatio - i)) / d);
    }
    if (ch[3] == 0) {
      ramp[i] = 0;
      continue;
    }
    if (ch[3] < 255)
      for (int k = 0; k < 3; ++k) ch[k] = (ch[k] * (ch[3] + 1)) >> 8;
    ramp[i] = ch[3] << 24 | ch[0] << 16 | ch[1] << 8 | ch[2];
  }
}

namespace {
inline int32_t ClampIndex(int64_t i) { return i < 0 ? 0 : (i > 256 ? 256 : (int32_t)i); }
inline int32_t Clamp32(int64_t v) { return (int32_t)(v < INT32_MIN ? INT32_MIN : (v > INT32_MAX ? INT32_MAX : v)); }
}  // namespace

void GradientIndexes(const SGradient& g, int32_t x, int32_t y, int n, uint16_t* out) {
  if (n <= 0) return;
  const SMatrix& m = g.matrix;
  int64_t px = (int64_t)x * 256 + 128, py = (int64_t)y * 256 + 128;
  // The products are summed unshifted and stepped by whole pixels, so that pixel i of a span lands
  // where the pixel alone does (a step of a >> 8 would drift by up to a unit a pixel).
  int64_t fu = (int64_t)m.a * px + (int64_t)m.c * py, fv = (int64_t)m.b * px + (int64_t)m.d * py;
  const int64_t su = (int64_t)m.a * 256, sv = (int64_t)m.b * 256;
  if (g.fillType != kGradientRadial) {
    for (int i = 0; i < n; ++i, fu += su) out[i] = (uint16_t)ClampIndex((((fu >> 16) + m.tx) >> 15) + 128);
    return;
  }
  int64_t u = (fu >> 16) + m.tx, v = (fv >> 16) + m.ty;
  // Radial: the index of the first pixel from its length, then tracked by squares. The squares
  // keep 1/16 of an index step (whole steps put the colour up to two steps off near the centre)
  // and the index is the nearest one: k holds while (16 k - 8)^2 <= s < (16 k + 8)^2.
  int32_t index = ClampIndex((((int64_t)PointLength(Clamp32(u), Clamp32(v)) * 255 >> 8) + 8192) >> 14), change = 0;
  auto square = [](int64_t k) { return (k * 16 - 8) * (k * 16 - 8); };
  for (int i = 0; i < n; ++i, fu += su, fv += sv) {
    u = (fu >> 16) + m.tx;
    v = (fv >> 16) + m.ty;
    int64_t qu = u >> 10, qv = v >> 10;
    // Far outside (a square past 62 bits) is past the last stop.
    // The ramp holds the colour of ratio k at index k, and the gradient's edge (length 2^22) is
    // ratio 255: the square is scaled by (255 / 256)^2.
    int64_t s = INT64_MAX;
    if (qu < 0x40000000 && qv < 0x40000000 && qu > -0x40000000 && qv > -0x40000000) {
      s = qu * qu + qv * qv;
      s = s - (s >> 7) + (s >> 16);
    }
    int32_t k = ClampIndex((int64_t)index + change);
    while (k > 0 && s < square(k)) --k;
    while (k < 256 && s >= square(k + 1)) ++k;
    change = i == 0 ? 0 : k - index;
    index = k;
    out[i] = (uint16_t)index;
  }
}

int GradientIndex(const SGradient& g, int32_t x, int32_t y) {
  uint16_t index;
  GradientIndexes(g, x, y, 1, &index);
  return index;
}

}  // namespace movie
