// Dirty rectangles: kept to four by merging the pair that wastes least, split into bands before
// drawing so that no pixel is drawn twice; and the drawing of each rectangle.
#include <climits>
#include <cstring>

#include "MovieCtrl/geom/SAssert.h"
#include "MovieCtrl/shape/SShapeParser.h"
#include "MovieCtrl/stage/SStage.h"

namespace movie {

// The area is 0 for an empty or inverted rectangle. The product is computed in 64 bits so that
// wide rectangles do not overflow before Saturate32.
int32_t RectArea(const SRect& r) {
  if (RectIsEmpty(r) || r.xmax < r.xmin || r.ymax < r.ymin) return 0;
  return Saturate32(((int64_t)r.xmax - r.xmin) * ((int64_t)r.ymax - r.ymin));
}

// Zeroing the whole list resets count, rects and areas together.
void DamageClear(SDamageList* d) { std::memset(d, 0, sizeof *d); }

namespace {

// Later entries shift down by one, keeping their order, and rects[] and areas[] stay paired index
// by index.
void RemoveAt(SDamageList* d, int j) {
  for (int k = j; k + 1 < d->count; ++k) {
    d->rects[k] = d->rects[k + 1];
    d->areas[k] = d->areas[k + 1];
  }
  d->count--;
}

// Cuts an overlapping pair into two rectangles that do not overlap (or one).
void SplitDamage(SDamageList* d, int i, int j) {
  const SRect& a = d->rects[i];
  const SRect& b = d->rects[j];
  const SRect& upper = a.ymin <= b.ymin ? a : b;
  const SRect& lower = a.ymin <= b.ymin ? b : a;
  const SRect& deeper = a.ymax >= b.ymax ? a : b;
  // The middle band runs from the lower rectangle's top to the shallower bottom and takes the
  // union of both x ranges. For example, with a={0,10,0,10} and b={5,20,5,20}: top={0,10,0,5},
  // mid={0,20,5,10}, bottom={5,20,10,20}.
  int32_t midTop = lower.ymin, midBottom = a.ymax < b.ymax ? a.ymax : b.ymax;
  SRect top, mid, bottom;
  RectSetEmpty(&top);
  RectSetEmpty(&bottom);
  if (upper.ymin < midTop) top = {upper.xmin, upper.xmax, upper.ymin, midTop};
  mid = {a.xmin < b.xmin ? a.xmin : b.xmin, a.xmax > b.xmax ? a.xmax : b.xmax, midTop, midBottom};
  if (midBottom < deeper.ymax) bottom = {deeper.xmin, deeper.xmax, midBottom, deeper.ymax};
  SRect tm, mb;
  RectUnion(top, mid, &tm);
  RectUnion(mid, bottom, &mb);
  // Each save is the area that merging mid with that side would spare, so it is 0 or negative. In
  // the example, saveTop = 50+100-200 = -50 and saveBottom = 150+100-300 = -50. The tie keeps top
  // apart and merges mid into the bottom.
  int64_t saveTop = (int64_t)RectArea(top) + RectArea(mid) - RectArea(tm);
  int64_t saveBottom = (int64_t)RectArea(bottom) + RectArea(mid) - RectArea(mb);
  SRect first, second;
  if (saveTop <= saveBottom) {
    first = top;
    second = mb;
  } else {
    first = tm;
    second = bottom;
  }
  // When there is no top band, the merged rectangle replaces i and j is dropped, so the pair
  // becomes one rectangle.
  if (RectIsEmpty(first)) {
    d->rects[i] = second;
    d->areas[i] = RectArea(second);
    RemoveAt(d, j);
    return;
  }
  d->rects[i] = first;
  d->areas[i] = RectArea(first);
  if (RectIsEmpty(second)) {
    RemoveAt(d, j);
    return;
  }
  d->rects[j] = second;
  d->areas[j] = RectArea(second);
}

// Edges filed for one damage rectangle join the temporary owner's list, which frees them.
static void KeepForFreeing(SRasterEdge* edges, SPlacedObject* owner) {
  // Each edge moves to the head of owner->edges, so the order is reversed; the caller's list
  // pointer is not updated.
  while (edges) {
    SRasterEdge* e = edges;
    edges = e->next;
    e->next = owner->edges;
    owner->edges = e;
  }
}

// Rectangles that share more than a boundary line.
bool Overlap(const SRect& a, const SRect& b) {
  // The comparisons are strict, so rectangles that only touch along an edge do not count as
  // overlapping.
  return a.xmin < b.xmax && b.xmin < a.xmax && a.ymin < b.ymax && b.ymin < a.ymax;
}

}  // namespace

bool MergeDamage(SDamageList* d, bool force) {
  if (d->count < 2) return false;
  // Without force, best starts at 0, so only pairs whose union is smaller than their two areas
  // combined (waste < 0, meaning they overlap) are merged. For example, {0,10,0,10} and
  // {0,10,5,15} have a union of 150 against 200, so waste is -50. With force, the pair with the
  // least waste is chosen, and ties keep the first pair found.
  int64_t best = force ? INT32_MAX : 0;
  int bi = -1, bj = -1;
  for (int i = 0; i < d->count; ++i) {
    for (int j = i + 1; j < d->count; ++j) {
      SRect u;
      RectUnion(d->rects[i], d->rects[j], &u);
      int64_t waste = (int64_t)RectArea(u) - d->areas[i] - d->areas[j];
      if (waste < best) {
        best = waste;
        bi = i;
        bj = j;
      }
    }
  }
  if (bi < 0) return false;
  // bj > bi, so the union written into bi keeps its index when bj is removed.
  RectUnion(d->rects[bi], d->rects[bj], &d->rects[bi]);
  d->areas[bi] = RectArea(d->rects[bi]);
  RemoveAt(d, bj);
  return true;
}

void FinalMergeDamage(SDamageList* d) {
  // Merging runs first, until no merge reduces the area; the splits that follow never add
  // rectangles.
  while (MergeDamage(d, false)) {
  }
  // Each split leaves its pair apart; a few passes settle every pair.
  for (int pass = 0; pass < 8; ++pass) {
    bool split = false;
    for (int i = 0; i < d->count; ++i)
      for (int j = i + 1; j < d->count; ++j)
        if (Overlap(d->rects[i], d->rects[j])) {
          SplitDamage(d, i, j);
          split = true;
        }
    if (!split) break;
  }
}

void SStage::AddDamage(const SRect& units) {
  if (RectIsEmpty(units)) return;
  SRect r = units;
  // The rectangle grows by 8 units with antialiasing (2 pixels at 4 units per pixel) and by 2
  // otherwise, with saturating arithmetic.
  int32_t grow = antialias ? 8 : 2;
  r.xmin = Saturate32((int64_t)r.xmin - grow);
  r.ymin = Saturate32((int64_t)r.ymin - grow);
  r.xmax = Saturate32((int64_t)r.xmax + grow);
  r.ymax = Saturate32((int64_t)r.ymax + grow);
  if (!RectOverlap(r, stageRect)) return;
  // The forced merge at the end leaves the count at kMaxDamage-1, so this branch makes room only
  // when that invariant has been broken.
  if (damage.count >= kMaxDamage) {
    AssertStop("fifth dirty rectangle");
    MergeDamage(&damage, true);
  }
  RectIntersect(r, stageRect, &r);
  damage.rects[damage.count] = r;
  damage.areas[damage.count] = RectArea(r);
  damage.count++;
  RectUnion(damageBounds, r, &damageBounds);
  // Forcing the merge when the list becomes full keeps one free slot for the next call.
  MergeDamage(&damage, damage.count == kMaxDamage);
}

void SStage::Update() {
  UpdateObjectTransforms(&root, viewMatrix, false);
  needsUpdate = false;
}


void SStage::FreeEdgeCaches() { FreeObjectCaches(&root); }

void SStage::DrawStage() {
  if (rebuildEdges) {
    FreeEdgeCaches();
    rebuildEdges = false;
  }
  if (needsUpdate) Update();
  drawnCount = 0;
  // When there is no damage or no valid bits, the pending damage is dropped rather than kept.
  if (damage.count > 0 && bits && bits->BitsValid()) {
    // Placements refused since the last drawing (over the object bound) leave this frame short.
    frameIncomplete = placementsRefused != refusedWhenDrawn;
    refusedWhenDrawn = placementsRefused;
    raster.workLeft = frameWork;
    FinalMergeDamage(&damage);
    RectSetEmpty(&drawnArea);
    // The frame's work spent, the damage not drawn (or cut short) stays for the next frames; a
    // rectangle that had the whole budget to itself and still ran out is not tried again.
    SDamageList undrawn;
    DamageClear(&undrawn);
    for (int i = 0; i < damage.count; ++i) {
      SRect u = damage.rects[i], px;
      if (raster.workLeft == 0) {
        frameIncomplete = true;
        undrawn.rects[undrawn.count] = u;
        undrawn.areas[undrawn.count++] = damage.areas[i];
        continue;
      }
      // Antialiased units are quarter pixels, so the minimum is floored and the maximum is ceiled.
      // For example, x from 13 to 18 becomes pixels 3 to 5.
      if (antialias) px = {u.xmin >> 2, (u.xmax + 3) >> 2, u.ymin >> 2, (u.ymax + 3) >> 2};
      else px = u;
      RectUnion(drawnArea, px, &drawnArea);
      drawnRects[drawnCount++] = px;
      DrawDamageRect(px);
      if (raster.workLeft == 0 && i > 0) {
        undrawn.rects[undrawn.count] = u;
        undrawn.areas[undrawn.count++] = damage.areas[i];
      }
    }
    damage = undrawn;
  } else {
    damage.count = 0;
  }
  RectSetEmpty(&damageBounds);
  // damageBounds is rebuilt from whatever damage remains for the next frames.
  for (int i = 0; i < damage.count; ++i) RectUnion(damageBounds, damage.rects[i], &damageBounds);
}

void SStage::DrawDamageRect(const SRect& pixels) {
  if (!bits || !bits->BitsValid()) return;
  SRect clip = {pixels.xmin, pixels.xmax, pixels.ymin, pixels.ymax};
  SRect full = {0, (int32_t)bits->width, 0, (int32_t)bits->height};
  // The clip area is limited to the bitmap, and drawArea below is the same area in stage units.
  RectIntersect(clip, full, &clip);
  if (RectIsEmpty(clip) || clip.xmin >= clip.xmax || clip.ymin >= clip.ymax) return;
  raster.AttachBits(bits, &clip, antialias);
  raster.AllocYIndex();
  raster.layer = 0;
  int k = antialias ? 4 : 1;
  drawArea = {clip.xmin * k, clip.xmax * k, clip.ymin * k, clip.ymax * k};
  // Temporary fills and edges of this rectangle: background and focus frame.
  SPlacedObject temp;
  std::memset(&temp, 0, sizeof temp);
  temp.stage = this;
  SMatrix identity;
  MatrixIdentity(&identity);
  if (background != 0) {
    SObjectColor* oc = NewObjectColorFor(&temp, 0);
    if (oc) {
      // The background value holds the three color arguments from its low byte upward; it is drawn
      // as an opaque rectangle covering the whole clip area.
      SetSolidColor(&oc->color, background & 255, (background >> 8) & 255, (background >> 16) & 255, 255);
      BuildColorCache(&oc->color);
      SRasterEdge* edges = nullptr;
      AddRectEdges(this, drawArea, identity, &oc->color, &edges, false);
      raster.AddEdges(edges, &oc->color, nullptr);
      KeepForFreeing(edges, &temp);
    }
  }
  AddObjectsToRaster(&root, &raster, viewMatrix, viewCxform, nullptr);
  if (showFocus && !RectIsEmpty(focusRect)) {
    SObjectColor* oc = NewObjectColorFor(&temp, 0xffff);
    if (oc) {
      SetSolidColor(&oc->color, 255, 255, 0, 255);
      BuildColorCache(&oc->color);
      // Each focus bar is 3 pixels thick, which is 12 units when antialiased.
      int32_t w = antialias ? 12 : 3;
      const SRect& f = focusRect;
      SRect bars[4] = {{f.xmin, f.xmax, f.ymin, f.ymin + w},
                       {f.xmin, f.xmax, f.ymax - w, f.ymax},
                       {f.xmin, f.xmin + w, f.ymin, f.ymax},
                       {f.xmax - w, f.xmax, f.ymin, f.ymax}};
      SRasterEdge* edges = nullptr;
      for (const SRect& b : bars) AddRectEdges(this, b, identity, &oc->color, &edges, false);
      raster.AddEdges(edges, &oc->color, nullptr);
      KeepForFreeing(edges, &temp);
    }
  }
  raster.PaintBits();
  // The edge lists of temp, for both the background and the focus frame, are freed here after
  // painting.
  if (raster.incomplete || temp.edgesIncomplete) frameIncomplete = true;
  raster.AllocYIndex();
  FreeObjectEdges(&temp);
}

SObjectColor* SStage::NewObjectColorFor(SPlacedObject* owner, uint32_t index) {
  return NewObjectColor(SinkFor(owner), index);
}

}  // namespace movie
