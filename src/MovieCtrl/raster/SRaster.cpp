/*
 * Scan-converts filled shapes into a CBitBuffer row by row. AttachBits sets the clip and row
 * count, in quarter pixels when anti-aliased, and AllocYIndex clears the per-row index. AddEdges
 * then files each object's edges under their first row and stamps its colours with a layer, and
 * PaintBits or FlushRaster walks the rows. On each row the active edges, kept sorted by x, are
 * crossed left to right: each crossing paints the run since the previous one from the visible
 * colours, then switches its own colours on or off. Work is counted as painting goes, and painting
 * stops once workLeft is spent.
 */
#include "MovieCtrl/raster/SRaster.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "MovieCtrl/geom/SAssert.h"
#include "MovieCtrl/raster/SBitmapFill.h"
#include "MovieCtrl/raster/SColorCache.h"

namespace movie {

// An edge while it crosses the rows being painted: x is its rounded column on the current row, and
// the edge is dropped after row endY - 1 is painted. Lines keep fx as 16.16 fixed x and dx as its
// change per row. Curves also keep fy and step by forward differences: dx and dy carry eight more
// fraction bits than fx and fy, ddx and ddy are added to them at every step, and there are at most
// steps steps.
struct SActiveEdge {
  SActiveEdge* next;
  SActiveEdge* prev;
  int32_t x;
  int32_t endY;
  // Stepping state, 64-bit so that wide edges and wide shallow curves cannot overflow.
  int64_t dx, dy, ddx, ddy, fx, fy;
  int32_t steps;
  SRasterColor* fill0;
  SRasterColor* fill1;
  int8_t direction;
  uint8_t rule;
  uint8_t isLine;
};

namespace {
// Rounds 16.16 fixed point to the nearest integer, with halves going up: 0x18000 (1.5) gives 2,
// and 0x17fff gives 1.
int32_t RoundFixed(int64_t f) { return (int32_t)((f + 32768) >> 16); }
}  // namespace

// workLeft starts at UINT64_MAX, so PaintBits never stops for work until the owner lowers it.
SRaster::SRaster()
    : antialias(false), bitsValid(false), smoothBitmaps(false), ditherMode(1), solidDither(1), edgesAdded(false), incomplete(false), workLeft(UINT64_MAX), workDone(0),
      layer(0), patternX(0), patternY(0), bits_(nullptr), visible_(nullptr), lastX_(0), subRow_(0),
      active_(nullptr), work_(0), yIndex_(nullptr), yCapacity_(0), rowCount_(0), runs_(nullptr), runCursor_(nullptr),
      pendingOn_(false), pendingX_(0) {
  // target_ is zeroed because AttachBits and the destructor pass it to RowTargetFree, which can
  // happen before any RowTargetInit.
  std::memset(&target_, 0, sizeof target_);
  pendingSum_.gb = pendingSum_.ar = 0;
  RectSetEmpty(&clip_);
  BuildDitherTables();
  ChunkAllocInit(&edgePool_, sizeof(SActiveEdge), 64, true, 0x33333333);
  ChunkAllocInit(&runPool_, sizeof(SRunSpan), 128, true, 0x55555555);
  ChunkAllocInit(&rampPool, sizeof(uint32_t) * 257, 16, true, 0xeeeeeeee);
  ChunkAllocInit(&cxformPool, sizeof(SCxformTable), 8, true, 0);
}

SRaster::~SRaster() {
  FreeActiveEdges();
  FreeRuns();
  std::free(yIndex_);
  RowTargetFree(&target_);
  ChunkAllocFreeAll(&edgePool_);
  ChunkAllocFreeAll(&runPool_);
  ChunkAllocFreeAll(&rampPool);
  ChunkAllocFreeAll(&cxformPool);
}

// Only the edge and run pools are capped; the colour cache's ramp and transform pools are left as
// they are.
void SRaster::LimitPools(uint32_t items) {
  edgePool_.maxItems = items;
  runPool_.maxItems = items;
}

// Afterwards clip_ and rowCount_ are in raster units, which are pixels, or quarter pixels when
// anti-aliased: bits of 100 x 50 with aa and no clip give clip_ 0..400 by 0..200 and 200 rows.
// Bits that are not valid, or an empty clip, leave rowCount_ at 0, and then AddEdges and PaintBits
// do nothing.
void SRaster::AttachBits(CBitBuffer* bits, const SRect* clip, bool aa) {
  bits_ = bits;
  incomplete = false;
  antialias = aa;
  RowTargetFree(&target_);
  RowTargetInit(&target_, *bits, ditherMode);
  SRect full = {0, (int32_t)bits->width, 0, (int32_t)bits->height};
  if (clip) RectIntersect(full, *clip, &clip_);
  else clip_ = full;
  rowCount_ = RectIsEmpty(clip_) ? 0 : clip_.ymax - clip_.ymin;
  if (!bits->BitsValid() || rowCount_ < 1) {
    AssertStop("raster attached to no rows");
    rowCount_ = 0;
  }
  if (aa && rowCount_ > 0) {
    clip_.xmin *= 4;
    clip_.xmax *= 4;
    clip_.ymin *= 4;
    clip_.ymax *= 4;
    rowCount_ *= 4;
  }
}

// Must follow AttachBits and precede AddEdges, because buckets are counted from clip_.ymin over
// rowCount_ rows. The index only ever grows; a failed malloc leaves yCapacity_ at 0, and AddEdges
// then marks the raster incomplete. Dropping the active edges and resetting layer starts a new
// batch of objects.
void SRaster::AllocYIndex() {
  if (rowCount_ > yCapacity_) {
    std::free(yIndex_);
    yIndex_ = static_cast<SRasterEdge**>(std::malloc(sizeof(SRasterEdge*) * (size_t)rowCount_));
    yCapacity_ = yIndex_ ? rowCount_ : 0;
  }
  if (yIndex_) std::memset(yIndex_, 0, sizeof(SRasterEdge*) * (size_t)yCapacity_);
  FreeActiveEdges();
  edgesAdded = false;
  layer = 0;
}

// Each edge is pushed onto the head of its first row's bucket. An edge starting above the clip
// goes to bucket 0 and is stepped down when it is activated: with clip_.ymin 10, y0 4 is filed
// under bucket 0 and y0 15 under bucket 5. Horizontal edges (y0 == y1) and edges wholly above or
// below the clip are skipped.
void SRaster::AddEdges(SRasterEdge* edges, SRasterColor* colors, SRasterColor* clipChain) {
  for (SRasterEdge* e = edges; e; e = e->next) {
    if (rowCount_ == 0) break;
    if (yCapacity_ < rowCount_) {  // no row index: nothing can be filed
      incomplete = true;
      break;
    }
    if (e->y0 >= e->y1) continue;
    if (e->y0 > clip_.ymax || e->y1 <= clip_.ymin) continue;
    int32_t bucket = e->y0 - clip_.ymin;
    if (bucket < 0) bucket = 0;
    if (bucket >= rowCount_) continue;
    e->bucketNext = yIndex_[bucket];
    yIndex_[bucket] = e;
    edgesAdded = true;
  }
  for (SRasterColor* c = colors; c; c = c->nextObject) {
    c->clipChain = clipChain;
    // The layer sits in the upper 16 bits of order and rises by 0x10000 per call. Colours of later
    // objects therefore sort above earlier ones in the visible list, whatever their low 16 bits.
    c->order = (c->order & 0xffff) | layer;
  }
  layer += 0x10000;
}

void SRaster::SetupActiveEdge(SActiveEdge* a, const SRasterEdge* e, int32_t row) {
  a->endY = e->y1;
  a->fill0 = e->fill0;
  a->fill1 = e->fill1;
  a->direction = e->direction;
  a->rule = e->rule;
  a->isLine = e->isLine;
  if (e->isLine) {
    a->dx = ((int64_t)(e->x1 - e->x0) * 65536) / (e->y1 - e->y0);
    a->fx = (int64_t)e->x0 * 65536;
    if (row != e->y0) a->fx += a->dx * (row - e->y0);
    a->x = RoundFixed(a->fx);
    return;
  }
  int32_t n = 2 * (e->y1 - e->y0);
  int64_t h = 0x1000000 / n;
  int64_t h2 = (h * h) >> 24;
  a->steps = n;
  a->dx = h * 2 * (e->cx - e->x0);
  a->dy = h * 2 * (e->cy - e->y0);
  a->ddx = 2 * (int64_t)(e->x0 - 2 * e->cx + e->x1) * h2;
  a->ddy = 2 * (int64_t)(e->y0 - 2 * e->cy + e->y1) * h2;
  a->fx = (int64_t)e->x0 * 65536;
  a->fy = (int64_t)e->y0 * 65536;
  a->x = e->x0;
  // Such a curve could end StepEdge's walk only by running out of steps.
  if (a->dy < 1 && a->ddy < 1) AssertStop("curve does not advance in y");
  // An edge filed under bucket 0 from above the clip is brought down to the first row here.
  if (row > e->y0) StepEdge(a, row);
}

// A line moves one row per call whatever row says, so it must be called once per row, as PaintRuns
// does. A curve takes forward-difference steps until fy reaches row or its steps run out.
void SRaster::StepEdge(SActiveEdge* a, int32_t row) {
  if (a->isLine) {
    a->fx += a->dx;
    a->x = RoundFixed(a->fx);
    return;
  }
  int64_t target = (int64_t)row * 65536;
  int64_t fx0 = a->fx, fy0 = a->fy;
  while (a->fy < target && a->steps > 0) {
    fx0 = a->fx;
    fy0 = a->fy;
    a->fx += a->dx >> 8;
    a->fy += a->dy >> 8;
    a->dx += a->ddx;
    a->dy += a->ddy;
    a->steps--;
  }
  // Without anti-aliasing, x is interpolated back along the last step to exactly the row: for a
  // step from (0, 0) to (2, 2) in pixels with the row at 1, corr is -65536 and x is 1. With
  // anti-aliasing, or when no step changed y, x is the rounded end of the step.
  if (!antialias && a->fy != fy0) {
    int64_t corr = (((target - a->fy) * (a->fx - fx0)) >> 16) * 65536 / (a->fy - fy0);
    a->x = RoundFixed(a->fx + corr);
  } else {
    a->x = RoundFixed(a->fx);
  }
}

namespace {

// Stable merge of two lists ordered by x (linked by next only); on equal x the first list's
// edge comes first.
SActiveEdge* MergeByX(SActiveEdge* a, SActiveEdge* b) {
  // head is a dummy whose next collects the result; its other fields are never read.
  SActiveEdge head;
  SActiveEdge* tail = &head;
  while (a && b) {
    if (b->x < a->x) {
      tail->next = b;
      b = b->next;
    } else {
      tail->next = a;
      a = a->next;
    }
    tail = tail->next;
  }
  tail->next = a ? a : b;
  return head.next;
}

// Stable merge sort of a list linked by next: O(n log n) whatever the order, recursion depth
// log2(n).
SActiveEdge* SortByX(SActiveEdge* list) {
  if (!list || !list->next) return list;
  SActiveEdge* slow = list;
  // fast moves two links for each one slow moves, so slow stops at the middle: five edges split
  // into halves of three and two.
  for (SActiveEdge* fast = list->next; fast && fast->next; fast = fast->next->next) slow = slow->next;
  SActiveEdge* second = slow->next;
  slow->next = nullptr;
  return MergeByX(SortByX(list), SortByX(second));
}

// Sorting and merging relink only next, so prev is rebuilt from it so that PaintRuns can unlink an
// edge in place.
void RelinkPrev(SActiveEdge* head) {
  SActiveEdge* prev = nullptr;
  for (SActiveEdge* a = head; a; a = a->next) {
    a->prev = prev;
    prev = a;
  }
}

}  // namespace

// The row's new edges are sorted among themselves and merged into the active list, which
// SortActiveEdges has put in order, in one pass: O(n + k log k) for n active and k new edges.
void SRaster::AddNewEdges(int32_t row) {
  int32_t bucket = row - clip_.ymin;
  // A row with no index, outside the index, or with no edges filed adds nothing.
  if (!yIndex_ || bucket < 0 || bucket >= yCapacity_ || !yIndex_[bucket]) return;
  SActiveEdge* fresh = nullptr;
  SActiveEdge** tail = &fresh;
  for (SRasterEdge* e = yIndex_[bucket]; e; e = e->bucketNext) {
    SActiveEdge* a = static_cast<SActiveEdge*>(ChunkAlloc(&edgePool_));
    // When the pool is exhausted, the row's remaining edges are never activated; those already set
    // up are still merged.
    if (!a) {
      incomplete = true;
      break;
    }
    SetupActiveEdge(a, e, row);
    a->next = nullptr;
    *tail = a;
    tail = &a->next;
  }
  if (!fresh) return;
  // The active list is passed first, so at equal x the edges already active stay ahead of the new
  // ones.
  active_ = MergeByX(active_, SortByX(fresh));
  RelinkPrev(active_);
}

// Stepping to the next row keeps most of the list in order: one pass finds that out, and only a
// list out of order (edges crossing) is sorted, in O(n log n).
void SRaster::SortActiveEdges() {
  bool sorted = true;
  for (SActiveEdge* a = active_; a && a->next; a = a->next) {
    if (a->next->x < a->x) {
      sorted = false;
      break;
    }
  }
  if (sorted) return;
  active_ = SortByX(active_);
  RelinkPrev(active_);
}

// The visible list runs from highest order to lowest. A new colour goes after every colour whose
// order is at or above its own, so among equal orders the latest one added ends up lowest.
void SRaster::InsertVisible(SRasterColor* c) {
  SRasterColor** link = &visible_;
  while (*link && (*link)->order >= c->order) {
    link = &(*link)->nextVisible;
    work_ += kWorkListStep;
  }
  c->nextVisible = *link;
  *link = c;
}

// Searches linearly from the top; a colour that is not found is reported.
void SRaster::RemoveVisible(SRasterColor* c) {
  for (SRasterColor** link = &visible_; *link; link = &(*link)->nextVisible) {
    work_ += kWorkListStep;
    if (*link == c) {
      *link = c->nextVisible;
      c->nextVisible = nullptr;
      return;
    }
  }
  AssertStop("colour missing from the visible list");
}

// The run up to x is painted first, with the colours as they stood left of this edge, and only
// then is c switched.
void SRaster::ToggleColor(SRasterColor* c, int32_t x) {
  if (!c) return;
  PaintRunTo(x);
  if (c->on) RemoveVisible(c);
  else InsertVisible(c);
  c->on = !c->on;
}

// on holds the winding count: two crossings with dir +1 make it 2, and c stays visible until
// crossings with -1 bring it back to 0.
void SRaster::WindColor(SRasterColor* c, int32_t dir, int32_t x) {
  if (!c) return;
  PaintRunTo(x);
  if (c->on == 0) {
    InsertVisible(c);
    c->on = (int8_t)dir;
    return;
  }
  c->on = (int8_t)(c->on + dir);
  if (c->on == 0) RemoveVisible(c);
}

// kRuleBoth switches both fills of the edge, kRuleToggle switches only fill0, and any other rule
// winds fill0 by the edge's direction.
void SRaster::ApplyRule(SActiveEdge* a) {
  switch (a->rule) {
    case kRuleBoth:
      ToggleColor(a->fill0, a->x);
      ToggleColor(a->fill1, a->x);
      break;
    case kRuleToggle:
      ToggleColor(a->fill0, a->x);
      break;
    default:
      WindColor(a->fill0, a->direction, a->x);
      break;
  }
}

// Walks the visible colours from the top and leaves out clip colours and any colour with a clip
// that is off. It stops after the first opaque colour, so stack[0] is the top and stack[count - 1]
// the bottom. A colour's cache is built here the first time it is shown.
int SRaster::CollectStack(SRasterColor** stack, int max) {
  int count = 0;
  for (SRasterColor* c = visible_; c; c = c->nextVisible) {
    work_ += kWorkListStep;
    if (c->kind == kColorClip) continue;
    bool shown = true;
    for (SRasterColor* k = c->clipChain; k; k = k->nextClip)
      if (!k->on) shown = false;
    if (!shown) continue;
    if (!c->cacheBuilt) BuildColorCache(c);
    // Past the limit the last entry is overwritten: the bottom colour always ends the stack.
    stack[count < max ? count++ : max - 1] = c;
    if (!c->transparent) break;
  }
  return count;
}

void SRaster::PaintRunTo(int32_t x) {
  int32_t x1 = lastX_, x2 = x;
  // lastX_ moves even when nothing is visible, so the next run starts at this edge.
  lastX_ = x;
  if (!visible_) return;
  if (x1 < clip_.xmin) x1 = clip_.xmin;
  if (x2 > clip_.xmax) x2 = clip_.xmax;
  if (x1 >= x2) return;
  // Anti-aliased runs are only recorded, with at most kRunStackMax colours, and are painted once
  // their pixel row is complete. Work is charged per quarter-pixel sample here and per pixel
  // otherwise: 10 pixels of 2 colours cost 10 * 2 * 16 = 320.
  if (antialias) {
    SRasterColor* stack[kRunStackMax];
    int count = CollectStack(stack, kRunStackMax);
    work_ += (uint64_t)(x2 - x1) * (uint64_t)count * kWorkSample;
    if (count) RecordRun(x1, x2, stack, count);
    return;
  }
  SRasterColor* stack[255];
  int count = CollectStack(stack, 255);
  work_ += (uint64_t)(x2 - x1) * (uint64_t)count * kWorkPixel;
  if (count) PaintStack(x1, x2, stack, count);
}

void SRaster::PaintPattern(int32_t x1, int32_t x2, const SRasterColor* c) {
  // The pattern has four rows, chosen by the target row plus patternY, and four pixels per row,
  // chosen by column.
  const uint8_t* cell = c->pattern[(target_.y + patternY) & 3];
  int bits = FormatBitsPerPixel(target_.format);
  uint8_t* row = target_.row;
  if ((bits == 32 || bits == 16) && !c->specialMode) {
    // One colour throughout: the first pattern pixel stored in every pixel.
    uint8_t* p = row + (size_t)(bits / 8) * (size_t)(target_.offset + x1);
    int32_t n = x2 - x1;
    if (bits == 32) {
      uint32_t v;
      std::memcpy(&v, cell, 4);
      for (int32_t i = 0; i < n; ++i) std::memcpy(p + 4 * (size_t)i, &v, 4);
    } else {
      uint16_t v;
      std::memcpy(&v, cell, 2);
      for (int32_t i = 0; i < n; ++i) std::memcpy(p + 2 * (size_t)i, &v, 2);
    }
    return;
  }
  if (bits >= 16) {
    // The row's four pixels copied cyclically from the drawing column.
    size_t bytes = (size_t)bits / 8;
    for (int32_t i = x1; i < x2; ++i) {
      int32_t px = target_.offset + i;
      std::memcpy(row + bytes * (size_t)px, cell + bytes * (size_t)(px & 3), bytes);
    }
    return;
  }
  // Pixels narrower than a byte are packed from the high bit down: with 2 bits at pixel 5, the
  // value comes from bits 5..4 of cell[0] and is stored in bits 5..4 of row[1].
  uint8_t valueMask = (uint8_t)((1u << bits) - 1);
  for (int32_t i = x1; i < x2; ++i) {
    int32_t px = target_.offset + i;
    int32_t cellBit = (px & 3) * bits;
    uint8_t v = (uint8_t)((cell[cellBit >> 3] >> (8 - bits - (cellBit & 7))) & valueMask);
    if (bits == 8) {
      row[px] = v;
      continue;
    }
    int32_t bit = px * bits;
    int shift = 8 - bits - (bit & 7);
    uint8_t& b = row[bit >> 3];
    b = (uint8_t)((b & ~(valueMask << shift)) | (v << shift));
  }
}

void SRaster::PaintBitmapSpan(const SRasterColor* c, int32_t x1, int32_t x2) {
  // Without colour work the texels are copied as they are: 16-bit screens take each channel's top
  // bits, 8-bit screens the ordered dither (never the diffusion writer, whose error rows belong
  // to the raster's own target).
  SRowTarget directTarget = target_;
  if (c->directCopy) directTarget.ditherMode = target_.format == kPix8 ? 1 : 0;
  SRGBA16 buf[kSpanMax];
  // Spans are sampled and written kSpanMax pixels at a time because buf holds only that many.
  for (int32_t bx = x1; bx < x2; bx += kSpanMax) {
    int32_t ex = x2 - bx > kSpanMax ? bx + kSpanMax : x2;
    SampleSpan(*c, bx, ex, target_.y, buf);
    WriteSpan(c->directCopy ? &directTarget : &target_, bx, ex, buf);
  }
}

void SRaster::PaintGradientSpan(const SRasterColor* c, int32_t x1, int32_t x2) {
  SRGBA16 buf[kSpanMax];
  for (int32_t bx = x1; bx < x2; bx += kSpanMax) {
    int32_t ex = x2 - bx > kSpanMax ? bx + kSpanMax : x2;
    SampleSpan(*c, bx, ex, target_.y, buf);
    WriteSpan(&target_, bx, ex, buf);
  }
}

void SRaster::PaintGradientSpanBlend(const SRasterColor* c, int32_t x1, int32_t x2, SRGBA16* buf) {
  SRGBA16 tmp[kSpanMax];
  int n = x2 - x1;
  // Callers pass at most one kSpanMax block; a longer span is cut to its first kSpanMax pixels.
  if (n > kSpanMax) {
    AssertStop("composite span over 256 pixels");
    n = kSpanMax;
  }
  SampleSpan(*c, x1, x1 + n, target_.y, tmp);
  BlendPixels(tmp, buf, n);
}

// stack[0] is the top colour and stack[count - 1] the bottom, as CollectStack builds it.
void SRaster::PaintStack(int32_t x1, int32_t x2, SRasterColor** stack, int count) {
  SRGBA16 buf[kSpanMax], tmp[kSpanMax];
  SRasterColor* bottom = stack[count - 1];
  if (count == 1 && !bottom->transparent) {
    // One opaque fill: its direct procedure.
    if (bottom->kind == kColorSolid && bottom->patterned) {
      PaintPattern(x1, x2, bottom);
      return;
    }
    if (bottom->kind == kColorBitmap) {
      PaintBitmapSpan(bottom, x1, x2);
      return;
    }
    if (bottom->kind == kColorGradient) {
      PaintGradientSpan(bottom, x1, x2);
      return;
    }
  }
  // Each block starts from its bottom colour: the target's current pixels when that colour is
  // transparent, one merged colour when it is a plain solid, and otherwise its samples. The
  // colours above are then laid over it one by one, up to stack[0].
  for (int32_t bx = x1; bx < x2; bx += kSpanMax) {
    int32_t ex = x2 - bx > kSpanMax ? bx + kSpanMax : x2;
    int n = ex - bx;
    int i = count - 1;
    if (bottom->transparent) {
      // Until the bits hold the background, transparent bottoms are blended over ReadSpanBlank's
      // pixels instead of the target's.
      if (bitsValid) ReadSpan(target_, bx, ex, buf);
      else ReadSpanBlank(target_, bx, ex, buf);
    } else if (bottom->kind == kColorSolid && !bottom->specialMode) {
      // The opaque bottom and every solid colour above it merge into one colour.
      SRGBA16 c = bottom->color;
      // With a stack of [translucent solid A, translucent solid B, opaque solid C], c becomes C,
      // then B over it, then A, and i ends at -1, so nothing is left to blend. A gradient or
      // bitmap stops the merge, and the loop below carries on from it.
      for (--i; i >= 0 && stack[i]->kind == kColorSolid && !stack[i]->specialMode; --i) BlendOver(stack[i]->color, &c);
      for (int k = 0; k < n; ++k) buf[k] = c;
    } else {
      SampleSpan(*bottom, bx, ex, target_.y, buf);
      --i;
    }
    for (; i >= 0; --i) {
      SRasterColor* c = stack[i];
      if (c->kind == kColorSolid && !c->specialMode) {
        BlendSolid(c->color, buf, n);
      } else if (c->kind == kColorGradient) {
        PaintGradientSpanBlend(c, bx, ex, buf);
      } else {
        // Bitmaps (and marked solids) sampled into a second buffer, then over the first.
        SampleSpan(*c, bx, ex, target_.y, tmp);
        BlendPixels(tmp, buf, n);
      }
    }
    WriteSpan(&target_, bx, ex, buf);
  }
}

// On the anti-aliased path PaintBits sets the target row, once per four sub-rows.
void SRaster::PaintRuns(int32_t y) {
  if (!antialias) RowTargetSetY(&target_, *bits_, y);
  runCursor_ = runs_;
  // Colours left on by the previous row are switched off, so every row starts with nothing
  // visible. lastX_ at INT32_MIN means the first crossing paints nothing.
  for (SRasterColor* c = visible_; c; c = c->nextVisible) c->on = 0;
  visible_ = nullptr;
  lastX_ = INT32_MIN;
  SActiveEdge* a = active_;
  while (a) {
    if (work_ >= workLeft) {  // spent inside the row: the rest of it stays as it was
      incomplete = true;
      break;
    }
    // next is saved first because a finished edge is freed below.
    SActiveEdge* next = a->next;
    work_ += kWorkEdge;
    ApplyRule(a);
    // An edge ending at y + 1 has crossed its last row. The others are stepped here, which can
    // leave the list out of x order until SortActiveEdges runs on the next row.
    if (a->endY <= y + 1) {
      if (a->prev) a->prev->next = a->next;
      else active_ = a->next;
      if (a->next) a->next->prev = a->prev;
      ChunkFree(&edgePool_, a);
    } else {
      StepEdge(a, y + 1);
    }
    a = next;
  }
  // Colours left on at the row's end (open outlines) are closed without painting further.
  for (SRasterColor* c = visible_; c; c = c->nextVisible) c->on = 0;
  visible_ = nullptr;
}

void SRaster::FreeActiveEdges() {
  while (active_) {
    SActiveEdge* n = active_->next;
    ChunkFree(&edgePool_, active_);
    active_ = n;
  }
}

// Rows run in raster units from clip_.ymin. Each row first re-sorts the edges stepped on the
// previous row, then merges the edges that start on it, and only then paints.
void SRaster::PaintBits() {
  if (!bits_ || rowCount_ == 0 || !yIndex_) return;
  work_ = 0;
  for (int32_t y = clip_.ymin; y < clip_.ymax; ++y) {
    if (work_ >= workLeft) {
      incomplete = true;
      break;
    }
    SortActiveEdges();
    AddNewEdges(y);
    subRow_ = y;
    if (!antialias) {
      PaintRuns(y);
      continue;
    }
    // Four sub-rows are gathered, then resolved into their pixel row.
    if ((y & 3) == 0 || y == clip_.ymin) RowTargetSetY(&target_, *bits_, y >> 2);
    PaintRuns(y);
    if ((y & 3) == 3 || y == clip_.ymax - 1) PaintAntialiasRows(y >> 2);
  }
  // Edges, runs and the row target are freed even when work ran out, so the next batch starts with
  // none left over.
  FreeActiveEdges();
  FreeRuns();
  RowTargetFree(&target_);
  workDone = work_;
  // workLeft drops by the work done and stops at 0: 1000 left with 1200 done leaves 0.
  workLeft -= work_ < workLeft ? work_ : workLeft;
}

// Paints the batch filed so far, then clears the index for the next one. From then on, transparent
// colours blend over the painted bits instead of ReadSpanBlank's pixels.
void SRaster::FlushRaster() {
  if (!edgesAdded) return;
  PaintBits();
  AllocYIndex();
  bitsValid = true;
}

}  // namespace movie
