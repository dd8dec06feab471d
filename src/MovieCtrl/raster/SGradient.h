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
// Ramp index (0..256) at pixel (x, y).
int GradientIndex(const SGradient& g, int32_t x, int32_t y);

}  // namespace movie
