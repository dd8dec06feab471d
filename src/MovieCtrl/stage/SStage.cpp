// The stage's life, its bits and view, the background and the timelines whose frames fill it.
#include "MovieCtrl/stage/SStage.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "MovieCtrl/geom/SAssert.h"
#include "MovieCtrl/geom/STrace.h"
#include "MovieCtrl/stage/SDepthIndex.h"
#include "MovieCtrl/shape/SShapeParser.h"
#include "MovieCtrl/swf/STimeline.h"

namespace movie {

// Zeroes the whole record, then sets the matrix to identity and the colour transform to cleared,
// because an all-zero matrix would map every point to the origin.
void InitPlaceRecord(SPlaceRecord* rec) {
  std::memset(rec, 0, sizeof *rec);
  MatrixIdentity(&rec->matrix);
  CxformClear(&rec->cxform);
}

// The root is wired to this stage and given identity transforms and an empty bounds.
// StageRectFromBits runs last because it reads bits (still null) and antialias (still false), so a
// new stage starts with a 2000 by 2000 stage rectangle.
SStage::SStage() {
  MatrixIdentity(&viewMatrix);
  CxformClear(&viewCxform);
  std::memset(&root, 0, sizeof root);
  root.stage = this;
  MatrixIdentity(&root.matrix);
  MatrixIdentity(&root.worldMatrix);
  MatrixIdentity(&root.edgeMatrix);
  CxformClear(&root.cxform);
  root.visible = true;
  RectSetEmpty(&root.bounds);
  // The pools hand out edges 600 at a time, objects 32 at a time and colour entries 64 at a time.
  ChunkAllocInit(&edgePool, sizeof(SRasterEdge), 600, false, 0x45444745u);
  ChunkAllocInit(&objectPool, sizeof(SPlacedObject), 32, false, 0x4f424a53u);
  ChunkAllocInit(&colorPool, sizeof(SObjectColor), 64, false, 0x434f4c52u);
  std::memset(&actions, 0, sizeof actions);
  ActionQueueInit(&actions);
  DamageClear(&damage);
  RectSetEmpty(&damageBounds);
  RectSetEmpty(&drawnArea);
  RectSetEmpty(&focusRect);
  RectSetEmpty(&drawArea);
  std::memset(&tracker, 0, sizeof tracker);
  // Dither mode 1 goes with plain drawing; ComputeViewMatrix switches it to 2 when antialiasing is
  // turned on.
  raster.ditherMode = 1;
  StageRectFromBits();
}

// Children are removed through the root's first-child link until none is left. Timelines are
// unlinked only after that, and each unlink purges that timeline's queued actions. The queue and
// the pools that held the objects' memory are freed last.
SStage::~SStage() {
  while (root.firstChild) RemoveObject(&root.firstChild);
  DropDepthIndex(&root);
  while (timelines) RemoveTimeline(timelines->timeline);
  ActionQueueFree(&actions);
  ChunkAllocFreeAll(&edgePool);
  ChunkAllocFreeAll(&objectPool);
  ChunkAllocFreeAll(&colorPool);
}

// Gives the stage rectangle in raster units: the bits' size in pixels, or 2000 by 2000 without
// valid bits, then four times larger when antialiased. For example, 550 by 400 bits with
// antialiasing give 0..2200 by 0..1600.
void SStage::StageRectFromBits() {
  if (bits && bits->BitsValid()) {
    stageRect = {0, (int32_t)bits->width, 0, (int32_t)bits->height};
  } else {
    stageRect = {0, 2000, 0, 2000};
  }
  if (antialias) {
    stageRect.xmax *= 4;
    stageRect.ymax *= 4;
  }
}

// The sink points at the stage's shared pools and raster but at the object's own lists. The edge
// and colour budgets are copied as they stand at this call.
SEdgeSink SStage::SinkFor(SPlacedObject* object) {
  SEdgeSink sink;
  sink.edgePool = &edgePool;
  sink.colorPool = &colorPool;
  sink.raster = &raster;
  sink.edgeBudget = edgeBudget;
  sink.colorBudget = colorBudget;
  sink.antialias = antialias;
  sink.edges = &object->edges;
  sink.colors = &object->colors;
  sink.incomplete = &object->edgesIncomplete;
  sink.work = &buildWork;
  return sink;
}

void SStage::AttachBits(CBitBuffer* newBits) {
  bits = newBits;
  StageRectFromBits();
  DamageAll();
}

// Clears first, so the list then holds just the one stage-sized rectangle.
void SStage::DamageAll() {
  DamageClear(&damage);
  RectSetEmpty(&damageBounds);
  AddDamage(stageRect);
}

// Marks every descendant dirty but not o itself; Update is later told to run through needsUpdate.
void SStage::DamageObjectTree(SPlacedObject* o) {
  for (SPlacedObject* c = o->firstChild; c; c = c->next) {
    c->dirty = true;
    DamageObjectTree(c);
  }
  needsUpdate = true;
}

void SStage::ComputeViewMatrix(const SRect& movie, const SRect& client, bool aa, int scaleMode) {
  SRect c = client;
  if (aa) {
    c.xmin *= 4;
    c.xmax *= 4;
    c.ymin *= 4;
    c.ymax *= 4;
  }
  // Sizes of 16 or less, including zero or negative ones, become 16, which keeps the divisions
  // below off zero.
  int64_t cw = (int64_t)c.xmax - c.xmin, ch = (int64_t)c.ymax - c.ymin;
  int64_t mw = (int64_t)movie.xmax - movie.xmin, mh = (int64_t)movie.ymax - movie.ymin;
  if (cw < 17) cw = 16;
  if (ch < 17) ch = 16;
  if (mw < 17) mw = 16;
  if (mh < 17) mh = 16;
  // The scale is 16.16 fixed: client size over movie size. For example, a 640-pixel client over an
  // 11000-twip movie gives 640*65536/11000 = 3813 for sx.
  SFixed sx = Saturate32(cw * 65536 / mw), sy = Saturate32(ch * 65536 / mh);
  switch (scaleMode & 15) {
    case kScaleShowAll:
      sx = sy = sx < sy ? sx : sy;
      break;
    case kScaleNoBorder:
      sx = sy = sx > sy ? sx : sy;
      break;
    case kScaleNoScale:
      // No-scale ignores both sizes and uses one pixel per 20 twips, times four (13107) when
      // antialiased.
      sx = sy = aa ? 13107 : 3276;
      break;
    default:
      break;  // exact fit
  }
  int64_t cx, mx, cy, my;
  // Each alignment picks the matching edge of both the client and the movie, or their centres when
  // no bit is set. The translation then makes the movie's anchor land on the client's anchor.
  if (scaleMode & kAlignLeft) {
    cx = c.xmin;
    mx = movie.xmin;
  } else if (scaleMode & kAlignRight) {
    cx = c.xmax;
    mx = movie.xmax;
  } else {
    cx = ((int64_t)c.xmin + c.xmax) / 2;
    mx = ((int64_t)movie.xmin + movie.xmax) / 2;
  }
  if (scaleMode & kAlignTop) {
    cy = c.ymin;
    my = movie.ymin;
  } else if (scaleMode & kAlignBottom) {
    cy = c.ymax;
    my = movie.ymax;
  } else {
    cy = ((int64_t)c.ymin + c.ymax) / 2;
    my = ((int64_t)movie.ymin + movie.ymax) / 2;
  }
  // The scale is truncated to 16.16 (20 twips a pixel is 3276.8 / 65536); the anchor's image is
  // rounded, not truncated, so that a movie shown at its own size lands on pixel 0, not 1.
  SMatrix m = {sx, 0, 0, sy, Saturate32(cx - ((mx * sx + 0x8000) >> 16)), Saturate32(cy - ((my * sy + 0x8000) >> 16))};
  // Bitmap smoothing is used only when antialiased and the movie is not flagged as having many
  // frames.
  bool smooth = aa && !manyFrames;
  // When matrix, quality and smoothing are all unchanged, nothing is repainted.
  if (std::memcmp(&m, &viewMatrix, sizeof m) == 0 && aa == antialias && smooth == smoothBitmaps) return;
  viewMatrix = m;
  antialias = aa;
  smoothBitmaps = smooth;
  raster.smoothBitmaps = smooth;
  raster.ditherMode = aa ? 2 : 1;
  // The stage rectangle is redone after antialias is stored, since its x4 depends on it.
  StageRectFromBits();
  DamageAll();
  // Every object's raster coordinates change with the view, so the whole tree is marked dirty.
  DamageObjectTree(&root);
}

// A colour is taken only at a higher priority than the current one. Frame tags use 1, so the first
// tag wins, and a priority of 2 or more survives ResetBackground. Damage happens only when the
// colour actually changes.
void SStage::SetBackground(uint32_t color, int priority) {
  if (priority <= backgroundPriority) return;
  if (color != background) {
    DamageAll();
    background = color;
  }
  backgroundPriority = priority;
}

void SStage::ResetBackground() {
  if (backgroundPriority >= 2) return;
  background = kBackgroundWhite;
  backgroundPriority = 0;
  DamageAll();
}

// ---- Timelines ---------------------------------------------------------------------------------

STimelineLink* SStage::FindTimeline(const STimeline* timeline) const {
  auto at = timelineIndex.find(timeline);
  return at == timelineIndex.end() ? nullptr : at->second;
}

// Linking the same timeline twice keeps the one link and only refreshes its object and dictionary.
// A timeline given as its own dictionary is stored with none.
void SStage::AddTimeline(STimeline* timeline, SPlacedObject* object, STimeline* dictionary) {
  if (!timeline) return;
  if (STimelineLink* l = FindTimeline(timeline)) {
    AssertStop("timeline linked twice");
    l->object = object;
    timeline->dictionaryTimeline = dictionary != timeline ? dictionary : nullptr;
    return;
  }
  // When this allocation fails, the timeline stays unlinked without any trace.
  STimelineLink* l = static_cast<STimelineLink*>(std::malloc(sizeof(STimelineLink)));
  if (!l) return;
  try {
    // The index entry is made before the list is touched, so a failed insert leaves the list as it
    // was.
    timelineIndex.emplace(timeline, l);
  } catch (const std::bad_alloc&) {
    Trace("stage: out of memory linking a timeline; its frames are not played");
    std::free(l);
    return;
  }
  l->timeline = timeline;
  l->object = object;
  timeline->dictionaryTimeline = dictionary != timeline ? dictionary : nullptr;
  l->next = nullptr;
  l->prev = lastTimeline;
  if (lastTimeline) lastTimeline->next = l;
  else timelines = l;
  lastTimeline = l;
  // From here on the timeline's frame tags arrive in PlaceTag, RemoveTag, ActionTag and
  // BackgroundTag.
  timeline->listener = this;
}

void SStage::RemoveTimeline(STimeline* timeline) {
  STimelineLink* l = FindTimeline(timeline);
  if (!l) {
    AssertStop("unlinking a timeline that is not linked");
    return;
  }
  timelineIndex.erase(timeline);
  if (l->prev) l->prev->next = l->next;
  else timelines = l->next;
  if (l->next) l->next->prev = l->prev;
  else lastTimeline = l->prev;
  std::free(l);
  // Another listener the timeline may have been given is left alone. Queued action lists that name
  // this timeline as runner or source are blanked.
  if (timeline->listener == this) timeline->listener = nullptr;
  PurgeActions(timeline);
  timelineRemovals++;
}

// A level's root is the root's child at depth = level. An object of the same timeline there is
// reused, and one of another timeline is removed first. The new root is linked with its timeline
// as its own dictionary.
SPlacedObject* SStage::PlaceLevelRoot(STimeline* timeline, int level) {
  SPlacedObject* o = FindObject(&root, level);
  if (o && o->timeline == timeline) return o;
  if (o) RemoveObjectAtDepth(&root, level);
  o = InsertObject(&root, (uint16_t)level);
  if (!o) return nullptr;
  o->timeline = timeline;
  AddTimeline(timeline, o, timeline);
  return o;
}

SPlacedObject* SStage::ObjectOf(const STimeline* timeline) const {
  STimelineLink* l = FindTimeline(timeline);
  return l ? l->object : nullptr;
}

// A character is looked up only when the tag names one, and an unknown id drops the whole tag. A
// move tag goes to MoveObject even without a character, to change the object already at that
// depth; a plain placement needs a character.
void SStage::PlaceTag(STimeline* timeline, const SPlaceTag& tag) {
  STimelineLink* link = FindTimeline(timeline);
  if (!link || !link->object) return;
  const STimeline* dict = timeline->Dictionary();
  SPlaceRecord rec;
  InitPlaceRecord(&rec);
  rec.fromTag = true;
  rec.flags = tag.flags;
  rec.depth = tag.depth;
  if (tag.flags & kPlaceCharacter) {
    rec.character = dict->FindCharacter(tag.characterId);
    if (!rec.character) return;
  }
  rec.matrix = tag.matrix;
  rec.cxform = tag.cxform;
  rec.ratio = tag.ratio;
  rec.name = tag.name;
  rec.clipDepth = tag.clipDepth;
  if (tag.move)
    MoveObject(link->object, rec);
  else if (rec.character)
    PlaceObject(link->object, rec);
}

void SStage::RemoveTag(STimeline* timeline, uint16_t depth) {
  STimelineLink* link = FindTimeline(timeline);
  if (!link || !link->object) return;
  RemoveObjectAtDepth(link->object, depth);
}

void SStage::ActionTag(STimeline* timeline, uint32_t start, uint32_t end) {
  STimelineLink* link = FindTimeline(timeline);
  if (!link || !link->object) return;
  // While the timeline is seeking, its action lists are not queued at all. The timeline is both
  // the runner and the source of its own lists.
  if (!timeline->seeking) QueueActions(timeline, timeline, start, end);
}

void SStage::BackgroundTag(STimeline* timeline, uint32_t color) {
  STimelineLink* link = FindTimeline(timeline);
  if (!link || !link->object) return;
  SetBackground(color, 1);  // from a level or a sprite alike: the first one wins
}

}  // namespace movie
