#pragma once
// Gradient fills: the 257-entry premultiplied colour ramp and the ramp index of a pixel.
#include <cstdint>

#include "MovieCtrl/geom/SMatrix.h"
#include "MovieCtrl/geom/SRGBA16.h"

namespace movie {

const int kGradientRadial = 18;
const int kMaxGradientStops = 8;

struct SGradient {
  int fillType;       // 18 radial, anything else linear
  SMatrix matrix;     // device to gradient space
  int stopCount;      // at most 8
  uint8_t ratios[kMaxGradientStops];
  uint32_t colors[kMaxGradientStops];  // RGBA words, red in the low byte
};

// Ramp entries as engine colour words (blue low byte, then green, red, alpha), premultiplied.
void BuildGradientRamp(const SGradient& g, uint32_t ramp[257]);
// Ramp indexes (0..256) of the n pixels from (x, y) rightwards, each taken at the pixel's centre.
// A span and a single pixel follow the same rule, so that the anti-aliased edge pixels of a
// gradient match its interior.
void GradientIndexes(const SGradient& g, int32_t x, int32_t y, int n, uint16_t* out);
int GradientIndex(const SGradient& g, int32_t x, int32_t y);

}  // namespace movie
