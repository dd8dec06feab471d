// Anti-aliased rows: runs of four quarter-pixel sub-rows are recorded with their colour stacks,
// then each pixel becomes the average of its 4 x 4 samples.
#include <cstring>

#include "MovieCtrl/geom/SAssert.h"
#include "MovieCtrl/raster/SRaster.h"

namespace movie {

namespace {

// Each word of the colour holds two 16-bit lanes, and each lane is multiplied by k. A sum of up to
// 16 samples of 255 (4080) still fits in a lane.
inline SRGBA16 Times(const SRGBA16& c, uint32_t k) {
  SRGBA16 r;
  r.gb = c.gb * k;
  r.ar = c.ar * k;
  return r;
}

inline void Add(SRGBA16* sum, const SRGBA16& c) {
  sum->gb += c.gb;
  sum->ar += c.ar;
}

// Each lane is shifted on its own; the mask clears bits that fall from the upper lane into the
// lower one. A shift of 4 averages 16 samples, and a shift of 2 averages four.
inline SRGBA16 Shifted(const SRGBA16& c, int s) {
  SRGBA16 r;
  r.gb = (c.gb >> s) & kLaneMask;
  r.ar = (c.ar >> s) & kLaneMask;
  return r;
}

bool SameStack(const SRunSpan& s, int row, SRasterColor** stack, int count) {
  if (s.depth[row] != count) return false;
  for (int i = 0; i < count; ++i)
    if (s.stack[row][i] != stack[i]) return false;
  return true;
}

}  // namespace

void SRaster::FreeRuns() {
  while (runs_) {
    SRunSpan* n = runs_->next;
    ChunkFree(&runPool_, runs_);
    runs_ = n;
  }
  runCursor_ = nullptr;
  pendingOn_ = false;
}

// The new span copies s whole, stacks included, and takes [at, x1), while s keeps [x0, at).
SRunSpan* SRaster::SplitRun(SRunSpan* s, int32_t at) {
  SRunSpan* t = static_cast<SRunSpan*>(ChunkAlloc(&runPool_));
  if (!t) {
    incomplete = true;
    return nullptr;
  }
  std::memcpy(t, s, sizeof *t);
  t->x0 = at;
  s->x1 = at;
  s->next = t;
  return t;
}

// The first run of a pixel row creates one span across the whole clip, with no sub-rows. Runs then
// split spans so that span bounds meet x1 and x2: spans [0, 400) and a run [10, 20) leave [0, 10),
// [10, 20) and [20, 400). Every span inside the run gets this sub-row's stack.
void SRaster::RecordRun(int32_t x1, int32_t x2, SRasterColor** stack, int count) {
  if (!runs_) {
    SRunSpan* s = static_cast<SRunSpan*>(ChunkAlloc(&runPool_));
    if (!s) {
      incomplete = true;
      return;
    }
    std::memset(s, 0, sizeof *s);
    s->x0 = clip_.xmin;
    s->x1 = clip_.xmax;
    s->identical = 1;
    runs_ = runCursor_ = s;
  }
  // The runs of a sub-row arrive left to right, so the search starts from the last span touched,
  // unless that span lies right of x1, as it does when a new sub-row begins.
  SRunSpan* s = runCursor_ && runCursor_->x0 <= x1 ? runCursor_ : runs_;
  while (s && s->x1 <= x1) s = s->next;
  if (!s) return;
  if (s->x0 < x1) {
    s = SplitRun(s, x1);
    if (!s) return;  // no span for the run: it is dropped
  }
  SRunSpan* last = s;
  while (last->x1 < x2 && last->next) last = last->next;
  if (last->x1 > x2 && !SplitRun(last, x2)) return;
  for (SRunSpan* r = s;; r = r->next) {
    if (r->subRows >= 4) {
      AssertStop("more than four sub-rows in a run span");
    } else {
      int row = r->subRows++;
      r->depth[row] = (uint8_t)count;
      for (int i = 0; i < count; ++i) {
        r->stack[row][i] = stack[i];
        // kinds marks a span that holds any colour other than a plain solid, and transparent marks
        // one that holds any transparent colour. identical is cleared when a later sub-row's stack
        // differs from the first one recorded.
        if (stack[i]->kind != kColorSolid || stack[i]->specialMode) r->kinds = 1;
        if (stack[i]->transparent) r->transparent = 1;
      }
      if (row > 0 && r->identical && !SameStack(*r, 0, stack, count)) r->identical = 0;
    }
    runCursor_ = r;
    if (r == last) break;
  }
}

// A colour that is not a plain solid keeps its last sample keyed by pixel, so the sub-rows of one
// pixel sample it once: x 5 and y 3 give key 0x00030005.
SRGBA16 SRaster::ColorAtPixel(SRasterColor* c, int32_t x, int32_t y) {
  if (c->kind == kColorSolid && !c->specialMode) return c->color;
  uint32_t key = (uint32_t)y << 16 | ((uint32_t)x & 0xffff);
  if (c->positionKey != key) {
    c->sample = SampleColor(*c, x, y);
    c->positionKey = key;
  }
  return c->sample;
}

// The sum over the span's sub-rows of each sub-row's colour at pixel (x, y).
SRGBA16 SRaster::RunColor(const SRunSpan& s, int32_t x, int32_t y) {
  SRGBA16 sum;
  sum.gb = sum.ar = 0;
  int rows = s.identical ? 1 : s.subRows;
  for (int r = 0; r < rows; ++r) {
    int depth = s.depth[r];
    if (!depth) continue;
    SRGBA16 c;
    // With no transparent colour the top colour covers the rest, and its alpha lane is set to 255.
    if (!s.transparent) {
      c = ColorAtPixel(s.stack[r][0], x, y);
      c.ar = (c.ar & 0xffff) | 0xff0000;
    } else {
      c = ColorAtPixel(s.stack[r][depth - 1], x, y);
      for (int i = depth - 2; i >= 0; --i) BlendOver(ColorAtPixel(s.stack[r][i], x, y), &c);
    }
    Add(&sum, c);
  }
  // Identical sub-rows are computed once and multiplied by their count.
  return s.identical ? Times(sum, s.subRows) : sum;
}

// The sum holds 16 quarter-pixel samples, so a shift of 4 averages it: a pixel covered by opaque
// white in 8 samples gets alpha 2040 >> 4 = 127 and is blended over the pixel already there.
void SRaster::FlushPending() {
  if (!pendingOn_) return;
  pendingOn_ = false;
  SRGBA16 v = Shifted(pendingSum_, 4);
  uint32_t a = v.Alpha();
  if (a == 0) return;
  if (a < 255) {
    SRGBA16 d;
    if (bitsValid) ReadSpan(target_, pendingX_, pendingX_ + 1, &d);
    else ReadSpanBlank(target_, pendingX_, pendingX_ + 1, &d);
    BlendOver(v, &d);
    v = d;
  }
  WriteSpan(&target_, pendingX_, pendingX_ + 1, &v);
}

void SRaster::AddPending(int32_t x, const SRGBA16& sum, uint32_t times) {
  // Spans that meet inside one pixel add to its sum; moving on to a new pixel writes the previous
  // one first.
  if (pendingOn_ && pendingX_ != x) FlushPending();
  if (!pendingOn_) {
    pendingOn_ = true;
    pendingX_ = x;
    pendingSum_.gb = pendingSum_.ar = 0;
  }
  Add(&pendingSum_, Times(sum, times));
}

void SRaster::PaintAntialiasRows(int32_t y) {
  // Discards any pixel left pending from an earlier row.
  pendingOn_ = false;
  SRGBA16 buf[kSpanMax], dst[kSpanMax];
  while (runs_) {
    SRunSpan* s = runs_;
    runs_ = s->next;
    if (s->subRows > 0) {
      // Span bounds split into pixel and quarter: [5, 18) gives pixel 1 with 3 quarters, pixels 2
      // and 3 whole, and pixel 4 with 2 quarters.
      int32_t p0 = s->x0 >> 2, p1 = s->x1 >> 2, f0 = s->x0 & 3, f1 = s->x1 & 3;
      if (p0 == p1) {
        AddPending(p0, RunColor(*s, p0, y), (uint32_t)(f1 - f0));
      } else {
        if (f0 > 0) {
          AddPending(p0, RunColor(*s, p0, y), (uint32_t)(4 - f0));
          ++p0;
        }
        if (p0 < p1) {
          FlushPending();
          if (s->identical && s->subRows == 4) {
            // Whole pixels covered alike by all four sub-rows: the aliased path's speed.
            if (!s->transparent) PaintStack(p0, p1, s->stack[0], 1);
            else PaintStack(p0, p1, s->stack[0], s->depth[0]);
          } else {
            // Plain solids give the same colour at every pixel, so it is computed once. Dividing
            // by 4 averages the sub-rows; fewer than four sub-rows leave a partial alpha, which is
            // blended over the target.
            bool once = !s->kinds;
            SRGBA16 solid;
            if (once) solid = Shifted(RunColor(*s, p0, y), 2);
            bool opaque = s->subRows == 4 && !s->transparent;
            for (int32_t bx = p0; bx < p1; bx += kSpanMax) {
              int32_t ex = p1 - bx > kSpanMax ? bx + kSpanMax : p1;
              int n = ex - bx;
              for (int k = 0; k < n; ++k) buf[k] = once ? solid : Shifted(RunColor(*s, bx + k, y), 2);
              if (!opaque) {
                if (bitsValid) ReadSpan(target_, bx, ex, dst);
                else ReadSpanBlank(target_, bx, ex, dst);
                BlendPixels(buf, dst, n);
                WriteSpan(&target_, bx, ex, dst);
              } else {
                WriteSpan(&target_, bx, ex, buf);
              }
            }
          }
        }
        if (f1 > 0) AddPending(p1, RunColor(*s, p1, y), (uint32_t)f1);
      }
    }
    ChunkFree(&runPool_, s);
  }
  FlushPending();
  runCursor_ = nullptr;
}

}  // namespace movie
