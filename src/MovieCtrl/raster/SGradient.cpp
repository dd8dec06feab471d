#include "MovieCtrl/raster/SGradient.h"

#include "MovieCtrl/geom/SAssert.h"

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

int GradientIndex(const SGradient& g, int32_t x, int32_t y) {
  SPoint uv;
  MatrixTransformPoint(g.matrix, {(int32_t)((int64_t)x * 256), (int32_t)((int64_t)y * 256)}, &uv);
  int64_t index = g.fillType == kGradientRadial ? (PointLength(uv) >> 14) : ((int64_t)(uv.x >> 15) + 128);
  return index < 0 ? 0 : (index > 256 ? 256 : (int)index);
}

}  // namespace movie
