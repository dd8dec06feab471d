#pragma once
// Scan-line rasterizer: an active-edge walk over rows; each colour keeps its own inside state,
// the visible colours at any x form a stack ordered by layer, and each run between two edges is
// painted from that stack.
#include <cstdint>

#include "MovieCtrl/raster/CBitBuffer.h"
#include "MovieCtrl/geom/SChunkAlloc.h"
#include "MovieCtrl/raster/SPixelWriter.h"
#include "MovieCtrl/raster/SRasterColor.h"
#include "MovieCtrl/raster/SRasterEdge.h"
#include "MovieCtrl/geom/SRect.h"
#include "MovieCtrl/raster/SRunSpan.h"

namespace movie {

struct SActiveEdge;

// Painting work, in units of about a nanosecond of a Release build (from a half to one and a
// half, measured on the installer's movies, sprite fan-outs, 65,535 objects and a million edges):
// a quarter-pixel sample of one colour in one sub-row when anti-aliased; a pixel of one colour
// when not (about what its 16 samples cost); a step along the list of visible colours (2 ns when
// the colours lie together, up to 6 when thousands lie spread over their pool); an edge set up or
// applied and stepped to the next row.
const uint64_t kWorkSample = 1;
const uint64_t kWorkPixel = 16;
const uint64_t kWorkListStep = 4;
const uint64_t kWorkEdge = 32;

class SRaster {
 public:
  SRaster();
  ~SRaster();
  SRaster(const SRaster&) = delete;
  SRaster& operator=(const SRaster&) = delete;

  // Takes the bits' format and rows; the clip (pixels) is intersected with the bits.
  void AttachBits(CBitBuffer* bits, const SRect* clip, bool antialias);
  void AllocYIndex();
  // Files the edges of one object; its colours (linked by nextObject) get the next layer.
  void AddEdges(SRasterEdge* edges, SRasterColor* colors, SRasterColor* clipChain);
  void PaintBits();
  void FlushRaster();

  // Caps the active-edge and run pools at this many items each (0: no cap).
  void LimitPools(uint32_t items);

  int DestFormat() const { return target_.format; }
  const SColorInfo* DestColorInfo() const { return target_.colorInfo; }

  bool antialias;
  bool bitsValid;  // the bits already hold the background
  bool smoothBitmaps;  // bilinear bitmap sampling allowed
  int ditherMode;
  int solidDither;  // 1: two-colour patterns for solid colours on paletted screens; 2: never
  bool edgesAdded;
  // Since the last AttachBits an edge or a run could not be held (a pool ran out): the rows
  // painted miss something.
  bool incomplete;
  // Work the painting may still do, counted as it happens (kWork*) and checked after every edge:
  // once it is spent the rest of the row and the remaining rows are left as they were and
  // `incomplete` is set. No limit unless the owner sets one (the stage does, per frame).
  uint64_t workLeft;
  uint64_t workDone;  // counted by the last PaintBits
  uint32_t layer;
  int32_t patternX, patternY;  // origin of the solid patterns
  // Pools of the colour cache: gradient ramps (257 words) and colour-transform lookup tables.
  SChunkAlloc rampPool;
  SChunkAlloc cxformPool;

 private:
  void SetupActiveEdge(SActiveEdge* a, const SRasterEdge* e, int32_t row);
  void StepEdge(SActiveEdge* a, int32_t row);
  void AddNewEdges(int32_t row);
  void SortActiveEdges();
  void PaintRuns(int32_t y);
  void ApplyRule(SActiveEdge* a);
  void ToggleColor(SRasterColor* c, int32_t x);
  void WindColor(SRasterColor* c, int32_t dir, int32_t x);
  void InsertVisible(SRasterColor* c);
  void RemoveVisible(SRasterColor* c);
  void PaintRunTo(int32_t x);
  int CollectStack(SRasterColor** stack, int max);
  void PaintStack(int32_t x1, int32_t x2, SRasterColor** stack, int count);
  void PaintPattern(int32_t x1, int32_t x2, const SRasterColor* c);
  // Direct span procedures of the fill kinds (straight into the current row) and the blending
  // composite of transparent gradients.
  void PaintBitmapSpan(const SRasterColor* c, int32_t x1, int32_t x2);
  void PaintGradientSpan(const SRasterColor* c, int32_t x1, int32_t x2);
  void PaintGradientSpanBlend(const SRasterColor* c, int32_t x1, int32_t x2, SRGBA16* buf);
  // Anti-aliasing: runs of the current pixel row gathered over four sub-rows, then resolved.
  void RecordRun(int32_t x1, int32_t x2, SRasterColor** stack, int count);
  SRunSpan* SplitRun(SRunSpan* s, int32_t at);
  void PaintAntialiasRows(int32_t y);
  SRGBA16 ColorAtPixel(SRasterColor* c, int32_t x, int32_t y);
  SRGBA16 RunColor(const SRunSpan& s, int32_t x, int32_t y);
  void FlushPending();
  void AddPending(int32_t x, const SRGBA16& sum, uint32_t times);
  void FreeRuns();
  void FreeActiveEdges();

  CBitBuffer* bits_;
  SRowTarget target_;
  SRect clip_;  // raster units: [xmin, xmax) x [ymin, ymax)
  SRasterColor* visible_;
  int32_t lastX_;
  int32_t subRow_;
  SActiveEdge* active_;
  uint64_t work_;  // done in this PaintBits
  SRasterEdge** yIndex_;
  int32_t yCapacity_;
  int32_t rowCount_;
  SChunkAlloc edgePool_;
  SChunkAlloc runPool_;
  SRunSpan* runs_;
  SRunSpan* runCursor_;
  bool pendingOn_;
  int32_t pendingX_;
  SRGBA16 pendingSum_;
};

}  // namespace movie
