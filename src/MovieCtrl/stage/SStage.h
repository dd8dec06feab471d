#pragma once
// The stage: the tree of placed objects of all levels and sprites, the dirty rectangles, the view
// matrix that maps the movie into the window, the background, the button tracker and the queue of
// pending action lists. Frame tags change the tree through the display-list operations;
// DrawStage repaints what changed through the rasterizer.
#include <cstdint>
#include <unordered_map>

#include "MovieCtrl/raster/CBitBuffer.h"
#include "MovieCtrl/geom/SChunkAlloc.h"
#include "MovieCtrl/geom/SColorTransform.h"
#include "MovieCtrl/geom/SMatrix.h"
#include "MovieCtrl/stage/SFieldHooks.h"
#include "MovieCtrl/stage/SPlacedObject.h"
#include "MovieCtrl/raster/SRaster.h"
#include "MovieCtrl/geom/SRect.h"

class STimeline;

namespace movie {

// Work one frame may do (see SRaster::workLeft), painting and building the edges of the objects
// it draws (kWork*Built): at most about a quarter of a second of a Release build; over 50 times
// what the installer's own movies need for their largest frame in either quality (about 4.6
// million), and enough for 65,535 objects or a million edges at once.
const uint64_t kFrameWork = 1ull << 28;
// Work one hit test may do, in the same units (objects visited, edges built and crossed): about
// 4 ms of a Release build. The installer's movies need under 10,000 for their buttons; a walk
// over 65,536 objects with an edge each fits. Past it the test stops with what it has found.
const uint64_t kHitWork = 1ull << 22;
const uint64_t kWorkHitObject = 32;
const uint64_t kWorkHitEdge = 8;

const uint32_t kBackgroundWhite = 0xFFFFFFFFu;  // packed: red low byte, then green, blue, alpha
const int kMaxDamage = 4;

// Dirty rectangles in raster units (x4 when antialiased), at most four.
struct SDamageList {
  int count;
  SRect rects[kMaxDamage];
  int32_t areas[kMaxDamage];
};
void DamageClear(SDamageList* d);
// One merge step; true when two rectangles were merged.
bool MergeDamage(SDamageList* d, bool force);
// Merges while merging pays, then splits every overlapping pair into bands.
void FinalMergeDamage(SDamageList* d);
int32_t RectArea(const SRect& r);  // saturated; 0 for an empty rectangle

// One queued action list: its bytes [start, end) in the script of source, run for timeline.
struct SActionEntry {
  STimeline* timeline;  // null: an empty (purged) entry
  STimeline* source;
  uint32_t start;
  uint32_t end;
};
// A ring of entries; 32 to start with, doubling up to 4096.
struct SActionQueue {
  SActionEntry* ring;
  uint32_t capacity;
  uint32_t head;  // counters; the index is counter & (capacity - 1)
  uint32_t tail;
};
const uint32_t kActionQueueStart = 32;
const uint32_t kActionQueueMax = 4096;
bool ActionQueueInit(SActionQueue* q);
void ActionQueueFree(SActionQueue* q);
// Appends when there is room (growing the ring when it can); false when the entry was dropped.
bool ActionQueuePush(SActionQueue* q, const SActionEntry& e);
// Takes the oldest entry; false when the queue is empty. Purged entries come out empty.
bool ActionQueuePop(SActionQueue* q, SActionEntry* out);
// Empties the entries of a timeline (as runner or as source) in place.
void ActionQueuePurge(SActionQueue* q, const STimeline* timeline);
inline uint32_t ActionQueueCount(const SActionQueue* q) { return q->tail - q->head; }

// Scale modes (low 4 bits) and alignment bits of ComputeViewMatrix.
enum {
  kScaleShowAll = 0,
  kScaleNoBorder = 1,
  kScaleExactFit = 2,
  kScaleNoScale = 3,
  kAlignLeft = 0x10,
  kAlignRight = 0x20,
  kAlignTop = 0x40,
  kAlignBottom = 0x80,
};

// Button transitions (the condition numbers of button actions).
enum {
  kIdleToOverUp = 0,
  kOverUpToIdle = 1,
  kOverUpToOverDown = 2,
  kOverDownToOverUp = 3,
  kOverDownToOutDown = 4,
  kOutDownToOverDown = 5,
  kOutDownToIdle = 6,
  kIdleToOverDown = 7,
  kOverDownToIdle = 8,
};

struct SButtonTracker {
  SPlacedObject* object;  // null: idle
  int state;
  SPlacedObject* parent;
  SCharDef* character;
  uint16_t depth;
  uint16_t ratio;
};

// A timeline linked to the stage, with the object its frames fill.
struct STimelineLink {
  STimeline* timeline;
  SPlacedObject* object;
  STimelineLink* next;
  STimelineLink* prev;
};

class SStage final : public STagListener {
 public:
  SStage();
  ~SStage();
  SStage(const SStage&) = delete;
  SStage& operator=(const SStage&) = delete;

  // ---- Bits and view ------------------------------------------------------------------------
  // Attaches the output bits (null for none): the stage rectangle follows and all of it is dirty.
  void AttachBits(CBitBuffer* bits);
  // movie: twips; client: pixels. Changes invalidate the whole stage.
  void ComputeViewMatrix(const SRect& movie, const SRect& client, bool antialias, int scaleMode);
  void SetBackground(uint32_t color, int priority);
  void ResetBackground();

  // ---- Timelines ----------------------------------------------------------------------------
  // Links a timeline whose frames fill object (its placement tags then reach the stage).
  void AddTimeline(STimeline* timeline, SPlacedObject* object, STimeline* dictionary);
  void RemoveTimeline(STimeline* timeline);
  STimelineLink* FindTimeline(const STimeline* timeline) const;
  // The root object of a level (depth = level under the root), made and linked when missing.
  SPlacedObject* PlaceLevelRoot(STimeline* timeline, int level);
  // The object a linked timeline's frames fill, or null.
  SPlacedObject* ObjectOf(const STimeline* timeline) const;
  // What a linked timeline's frames say: placements, removals, action lists, the background.
  void PlaceTag(STimeline* timeline, const SPlaceTag& tag) override;
  void RemoveTag(STimeline* timeline, uint16_t depth) override;
  void ActionTag(STimeline* timeline, uint32_t start, uint32_t end) override;
  void BackgroundTag(STimeline* timeline, uint32_t color) override;
  void DeviceFontsNeeded(STimeline*) override { needsDeviceFonts = true; }

  // ---- Display list -------------------------------------------------------------------------
  SPlacedObject* PlaceObject(SPlacedObject* parent, const SPlaceRecord& rec);
  SPlacedObject* MoveObject(SPlacedObject* parent, const SPlaceRecord& rec);
  void RemoveObjectAtDepth(SPlacedObject* parent, int depth);
  // Frees the object the link points to and its subtree, and unlinks it.
  void RemoveObject(SPlacedObject** link);
  SPlacedObject* FindObject(SPlacedObject* parent, int depth) const;
  void BeginRebuild(SPlacedObject* object);
  void EndRebuild(SPlacedObject* object);
  SPlacedObject* CloneSprite(SPlacedObject* source, const char* name, int depth);
  // flag 0 removes the sprite; flag 1 replaces it by a fresh instance for a movie loaded into it
  // and returns that instance's timeline.
  STimeline* ReloadSprite(SPlacedObject* sprite, int flag);
  // Marks the object dirty and the stage as needing an update.
  void InvalidateObject(SPlacedObject* object);

  // ---- Damage and drawing -------------------------------------------------------------------
  void AddDamage(const SRect& units);
  void DamageAll();
  // Turns changed objects into damage (run before drawing).
  void Update();
  void DrawStage();
  void DrawDamageRect(const SRect& pixels);
  // Drops every cached edge and colour list.
  void FreeEdgeCaches();
  // Where shape building puts an object's edges and colour entries.
  SEdgeSink SinkFor(SPlacedObject* object);

  // ---- Buttons, hit tests -------------------------------------------------------------------
  // Points in pixels. Topmost object / button under the point, or null.
  SPlacedObject* HitObject(const SPoint& pixels);
  SPlacedObject* HitButton(const SPoint& pixels);
  // Drives the tracked button from the button under the mouse; 1 when a transition happened.
  int TrackButtons(SPlacedObject* hit, bool mouseDown);
  void ButtonTransition(SPlacedObject* object, int transition);
  void ButtonStateChange(SPlacedObject* object, int state);
  void ButtonActions(SPlacedObject* object, int transition);
  void ButtonSound(const SCharDef* character, int transition);

  // ---- Actions ------------------------------------------------------------------------------
  void QueueActions(STimeline* timeline, STimeline* source, uint32_t start, uint32_t end);
  void PurgeActions(const STimeline* timeline);

  // ---- State --------------------------------------------------------------------------------
  SMatrix viewMatrix;
  SColorTransform viewCxform;
  SPlacedObject root;
  uint32_t background = kBackgroundWhite;  // 0: no background is painted
  int backgroundPriority = 0;
  CBitBuffer* bits = nullptr;
  bool antialias = false;
  bool smoothBitmaps = false;
  bool manyFrames = false;     // level 0 has more than one frame and best quality is off
  bool rebuildEdges = false;
  bool needsUpdate = false;
  SRect stageRect;             // raster units
  SRect drawnArea;             // pixels: union of what the last DrawStage drew
  SRect drawnRects[kMaxDamage];  // pixels: the rectangles the last DrawStage drew
  int drawnCount = 0;
  SRect damageBounds;          // raster units
  SDamageList damage;
  SRaster raster;
  SChunkAlloc edgePool;        // SRasterEdge, 600 a block
  SChunkAlloc objectPool;      // SPlacedObject, 32 a block
  SChunkAlloc colorPool;       // SObjectColor, 64 a block
  SActionQueue actions;
  STimelineLink* timelines = nullptr;      // in the order they were linked
  STimelineLink* lastTimeline = nullptr;
  std::unordered_map<const STimeline*, STimelineLink*> timelineIndex;
  SPlacedObject* rebuildObject = nullptr;
  SPlacedObject* rebuildSaved = nullptr;
  SButtonTracker tracker;
  SRect focusRect;             // raster units
  bool showFocus = true;
  uint32_t instanceCounter = 0;
  uint32_t objectCount = 0;       // placed objects alive (level roots not counted)
  uint32_t spriteCount = 0;
  uint32_t spriteScriptBytes = 0; // copies of sprite tags held by the sprite instances alive
  uint32_t placementsRefused = 0; // over the object or sprite bound, since the stage was made
  uint32_t refusedWhenDrawn = 0;
  bool needsDeviceFonts = false;  // a field without outlines was defined: the player loads the fonts
  // The text-field code: makes, frees and draws the fields of edit texts (none: they draw nothing).
  SFieldHooks* fields = nullptr;
  // Edges and colour entries all objects together may hold.
  uint32_t edgeBudget = kEdgeBudget;
  uint32_t colorBudget = kColorBudget;
  uint64_t frameWork = kFrameWork;  // painting and edge building of one DrawStage
  uint64_t hitWork = kHitWork;      // one HitObject or HitButton
  uint64_t hitWorkLeft = 0;
  bool hitIncomplete = false;       // the last hit test ran out of work before its end
  uint32_t hitsCut = 0;             // hit tests cut short, since the stage was made
  // Shape records and styles read while building objects' lists (kWorkShapeRecord each).
  uint64_t buildWork = 0;
  uint32_t objectBudget = kMaxObjects;
  uint32_t spriteBudget = kMaxSprites;
  uint32_t spriteScriptBudget = kMaxSpriteScriptBytes;
  // The last drawing pass could not draw everything it was asked to: a pool or a budget ran out.
  bool frameIncomplete = false;
  // Counts timelines taken off the stage, so that a running action list can tell when its own
  // timeline may have gone.
  uint32_t timelineRemovals = 0;
  // Told before an object is freed, so that its owner (the player) can forget its focus, drag
  // target, pressed or over button.
  void (*objectRemoved)(SStage* stage, SPlacedObject* object, void* context) = nullptr;
  void* objectRemovedContext = nullptr;
  // The object being drawn while DrawDamageRect runs (raster units).
  SRect drawArea;

 private:
  // A new object linked into the parent's children at the depth; null when the pool is empty.
  SPlacedObject* InsertObject(SPlacedObject* parent, uint16_t depth);
  // The link in the parent's children where an object of the depth is or would go.
  SPlacedObject** DepthLink(SPlacedObject* parent, int depth) const;
  void DropDepthIndex(SPlacedObject* parent) const;
  void FreeObjectState(SPlacedObject* o);
  bool AncestorsHold(const SPlacedObject* parent, const SCharDef* ch) const;
  void StartSprite(SPlacedObject* o);
  // A private character of a loaded movie, in no dictionary, with the bounds of from.
  SCharDef* NewPrivateCharacter(uint16_t id, uint8_t kind, const SCharDef* from);
  // The private character of a clone of a loaded movie, with its own copy of the movie.
  SCharDef* CopyLoadedMovie(const SPlacedObject* source);
  void FinishPlacement(SPlacedObject* o, bool rebuilding);
  void StageRectFromBits();
  SObjectColor* NewObjectColorFor(SPlacedObject* owner, uint32_t index);
  void BeginHitTest();
  void EndHitTest();
  void DamageObjectTree(SPlacedObject* o);
};

// ---- Object walks (shape building) ----------------------------------------------------------
// Builds the object's edge and colour lists unless it has them; matrix maps it to raster units.
void BuildObjectEdges(SPlacedObject* object, const SMatrix& matrix, const SColorTransform& cxform);
// The same, its work (kWork*Built, kWorkShapeRecord) taken from *workLeft; once that is spent
// nothing is built and the answer is false.
bool BuildObjectEdgesWithin(SPlacedObject* object, const SMatrix& matrix, const SColorTransform& cxform,
                            uint64_t* workLeft);
// Drops the object's lists / its subtree's lists.
void FreeObjectEdges(SPlacedObject* object);
void FreeObjectCaches(SPlacedObject* object);
void UpdateObjectTransforms(SPlacedObject* object, const SMatrix& parentMatrix, bool force);
void AddObjectsToRaster(SPlacedObject* object, SRaster* raster, const SMatrix& parentMatrix,
                        const SColorTransform& parentCxform, SRasterColor* clip);
// Union of the bounds of an object and its subtree under matrix (twips to whatever matrix gives).
void ObjectBounds(SPlacedObject* object, const SMatrix& matrix, SRect* out);
// Is the point (raster units) inside the object's own shape?
// cxform is the object's full colour transform, used should its colour list be built here.
// The work (edges built and crossed) is taken from the stage's hitWorkLeft; with none left the
// edges are not built and the answer is no.
bool HitTestObject(SPlacedObject* object, const SMatrix& matrix, const SColorTransform& cxform, const SPoint& point);
// A rectangle through a matrix as four edges (rule 2, colour as fill 0), or as a width-1 closed
// stroke when stroke is set.
void AddRectEdges(SStage* stage, const SRect& rect, const SMatrix& matrix, SRasterColor* color,
                  SRasterEdge** list, bool stroke);

}  // namespace movie
