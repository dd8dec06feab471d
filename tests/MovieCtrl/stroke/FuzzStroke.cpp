// Arbitrary strokes: widths, coordinates anywhere in 32 bits, lines and curves, both raster units.
// Every edge must be ready for the rasterizer: running down, at most 256 rows, inside +-32000.
#include "MovieCtrl/shape/SStroker.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

using namespace movie;

namespace {
int32_t Take32(const uint8_t*& p, const uint8_t* end) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = v << 8 | (p < end ? *p++ : 0);
  return (int32_t)v;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t* p = data;
  const uint8_t* end = data + size;
  if (size < 2) return 0;
  SChunkAlloc pool;
  ChunkAllocInit(&pool, sizeof(SRasterEdge), 256, false, 0x464b5453);
  SRasterEdge* edges = nullptr;
  SStroker s;
  InitStroker(&s, &pool, &edges);
  uint8_t mode = *p++;
  s.antialias = mode & 1;
  s.clamp = (mode & 2) != 0;
  // Small coordinates unless asked for the full range, so the joins and caps get exercised.
  int shift = (mode & 4) ? 0 : 20;
  int32_t width = Take32(p, end);
  if (!(mode & 8)) width &= 0x3ff;
  BeginStroke(&s, width, nullptr);
  SPoint at = {Take32(p, end) >> shift, Take32(p, end) >> shift};
  int pieces = 0;
  while (p < end && pieces++ < 64) {
    uint8_t kind = *p++;
    SPoint c = {Take32(p, end) >> shift, Take32(p, end) >> shift};
    SPoint to = {Take32(p, end) >> shift, Take32(p, end) >> shift};
    SCurve curve;
    if (kind & 1)
      CurveSetLine(at, to, &curve);
    else
      CurveSet(at, c, to, &curve);
    AddStrokeCurve(&s, curve);
    if (kind & 2) {
      EndStroke(&s);
      BeginStroke(&s, width, nullptr);
    }
    at = to;
  }
  EndStroke(&s);
  for (const SRasterEdge* e = edges; e; e = e->next) {
    bool ok = e->y0 < e->y1 && e->y1 - e->y0 <= 256 && e->cy >= e->y0 && e->cy <= e->y1;
    for (int v : {e->x0, e->x1, e->cx, e->y0, e->y1, e->cy}) ok = ok && v >= -32000 && v <= 32000;
    if (!ok) abort();
  }
  ChunkAllocFreeAll(&pool);
  return 0;
}
