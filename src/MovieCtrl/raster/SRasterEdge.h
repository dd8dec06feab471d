#pragma once
// An edge handed to the rasterizer: a line or a quadratic curve in raster units, monotone in y
// with y0 < y1, carrying the fills it separates.
#include <cstdint>

namespace movie {

struct SRasterColor;

enum SFillRule { kRuleBoth = 0, kRuleToggle = 1, kRuleWinding = 2 };

struct SRasterEdge {
  SRasterEdge* next;
  SRasterEdge* bucketNext;  // written by the rasterizer only
  SRasterColor* fill0;
  SRasterColor* fill1;      // rule 0 only
  int16_t x0, y0, cx, cy, x1, y1;
  uint8_t isLine;
  uint8_t rule;
  int8_t direction;  // +1 or -1, for the winding rule
};

}  // namespace movie
