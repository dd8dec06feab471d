#pragma once
// A run of quarter pixels of one pixel row, with the colour stack of each sub-row that covered it
// (anti-aliasing only).
#include <cstdint>

namespace movie {

struct SRasterColor;

const int kRunStackMax = 12;

struct SRunSpan {
  int32_t x0, x1;  // quarter pixels, x1 exclusive
  SRunSpan* next;
  uint8_t subRows;      // 0..4
  uint8_t kinds;        // nonzero when a colour other than solid is present
  uint8_t identical;    // every sub-row's stack equals the first
  uint8_t transparent;  // some colour has alpha below 255
  uint8_t depth[4];
  SRasterColor* stack[4][kRunStackMax];  // top first
};

}  // namespace movie
