/*
 * Builds, for a colour table, a 16×16×16 map from RGB444 cells to the nearest palette index, plus
 * a matching table of index and displayed colour. Both live in a reference-counted object that
 * ColorInfoRelease frees when its count reaches 0.
 */
#include "MovieCtrl/geom/SColorInfo.h"

#include <cstring>
#include <new>

#include "MovieCtrl/geom/SAssert.h"

namespace movie {

namespace {
// A cell's representative channel level: 0 for 0, 16·i in between, and 255 for 15.
int Rep(int index) { return index == 15 ? 255 : index * 16; }
int Abs(int v) { return v < 0 ? -v : v; }
}  // namespace

void BuildInverseTable(const SColorTable& table, uint8_t inverse[4096]) {
  uint8_t dist[4096];
  std::memset(dist, 255, sizeof dist);
  std::memset(inverse, 0, 4096);
  int unfilled = 4096;
  uint32_t n = table.count > 256 ? 256 : table.count;
  // Grows a cube of radius r cells around each palette colour, and radius 15 spans the whole grid,
  // so any non-empty table fills every cell; e.g. red 200 lies in cell 12, and r = 3 covers cells
  // 9 to 15.
  for (int r = 3; r <= 15 && unfilled > 0; ++r) {
    for (uint32_t j = 0; j < n; ++j) {
      uint32_t c = table.colors[j];
      int red = (c >> 16) & 255, green = (c >> 8) & 255, blue = c & 255;
      int ri0 = red >> 4, gi0 = green >> 4, bi0 = blue >> 4;
      for (int ri = ri0 - r < 0 ? 0 : ri0 - r; ri <= 15 && ri <= ri0 + r; ++ri) {
        for (int gi = gi0 - r < 0 ? 0 : gi0 - r; gi <= 15 && gi <= gi0 + r; ++gi) {
          for (int bi = bi0 - r < 0 ? 0 : bi0 - r; bi <= 15 && bi <= bi0 + r; ++bi) {
            int d = Abs(Rep(ri) - red) + Abs(Rep(gi) - green) + Abs(Rep(bi) - blue);
            if (d > 254) d = 254;
            int cell = ri << 8 | gi << 4 | bi;
            // The distance is the Manhattan distance to the cell's levels; strict less-than leaves
            // ties to the earlier entry.
            if (d < dist[cell]) {
              if (dist[cell] == 255) --unfilled;
              dist[cell] = (uint8_t)d;
              inverse[cell] = (uint8_t)j;
            }
          }
        }
      }
    }
  }
}

SColorInfo* ColorInfoCreate(const SColorTable& table) {
  SColorInfo* info = new (std::nothrow) SColorInfo;
  if (!info) return nullptr;
  info->next = nullptr;
  info->refCount = 1;
  info->table = table;
  // Clamped before building so that entry indices stay inside colors.
  if (info->table.count > 256) info->table.count = 256;
  BuildInverseTable(info->table, info->inverse);
  for (int cell = 0; cell < 4096; cell++) {
    uint32_t index = info->inverse[cell];
    info->inverseColor[cell] = index << 24 | (info->table.colors[index] & 0xFFFFFFu);
  }
  return info;
}

void ColorInfoRelease(SColorInfo* info) {
  if (!info) return;
  if (info->refCount == 0) {
    AssertStop("SColorInfo released too often");
    return;
  }
  if (--info->refCount == 0) delete info;
}

}  // namespace movie
