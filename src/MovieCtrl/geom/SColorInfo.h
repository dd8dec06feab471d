#pragma once
// The screen's colour table (up to 256 engine colour words: blue in the low byte, then green,
// red, alpha) and the inverse table that maps an RGB444 cell to the nearest palette index.
#include <cstdint>

namespace movie {

struct SColorTable {
  uint32_t count;
  uint32_t colors[256];
};

struct SColorInfo {
  SColorInfo* next;  // always null
  uint32_t refCount;
  SColorTable table;
  uint8_t inverse[4096];  // index (red >> 4) << 8 | (green >> 4) << 4 | (blue >> 4)
  // The same cells' palette index << 24 | that entry's red << 16 | green << 8 | blue: one look
  // gives a dithering writer both the index and the colour it shows.
  uint32_t inverseColor[4096];
};

// A new object with reference count 1 and its inverse table built; null when memory runs out.
SColorInfo* ColorInfoCreate(const SColorTable& table);
// Null does nothing; frees the object when the count reaches 0.
void ColorInfoRelease(SColorInfo* info);
void BuildInverseTable(const SColorTable& table, uint8_t inverse[4096]);
inline int InverseIndex(uint32_t red, uint32_t green, uint32_t blue) {
  return (int)((red >> 4) << 8 | (green >> 4) << 4 | (blue >> 4));
}

}  // namespace movie
