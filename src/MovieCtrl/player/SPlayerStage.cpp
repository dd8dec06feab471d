// The player's calls into the stage.
#include "MovieCtrl/player/SPlayerStage.h"

#include <new>

#include "MovieCtrl/player/SPlayer.h"
#include "MovieCtrl/stage/SStage.h"

namespace movie {

// nothrow new returns null on failure; every helper here treats a null stage as no stage.
SStage* StageCreate(SPlayer*, CBitBuffer*) {
  // The bits are attached once they have pixels (the first paint makes them).
  return new (std::nothrow) SStage;
}

// Deleting null does nothing.
void StageDestroy(SStage* stage) { delete stage; }

void StageResetBackground(SStage* stage) {
  if (stage) stage->ResetBackground();
}

void StageLinkTimeline(SStage*, STimeline*) {
  // A level is linked with its root object when its first frame is drawn (StagePlaceLevelRoot).
}

// Unlinking a timeline that was never linked does nothing.
void StageUnlinkTimeline(SStage* stage, STimeline* timeline) {
  if (stage && stage->FindTimeline(timeline)) stage->RemoveTimeline(timeline);
}

bool StageHasTimeline(SStage* stage, const STimeline* timeline) {
  return stage && stage->FindTimeline(timeline);
}

// With out null only the count is returned. n counts every link, even past max, so a caller can
// size a buffer first and fetch afterwards.
int StageTimelines(SStage* stage, STimeline** out, int max) {
  int n = 0;
  if (!stage) return 0;
  for (STimelineLink* l = stage->timelines; l; l = l->next, n++)
    if (out && n < max) out[n] = l->timeline;
  return n;
}

SPlacedObject* StageObjectOf(SStage* stage, STimeline* timeline) {
  STimelineLink* l = stage ? stage->FindTimeline(timeline) : nullptr;
  return l ? l->object : nullptr;
}

SPlacedObject* StagePlaceLevelRoot(SStage* stage, STimeline* timeline, int level) {
  return stage ? stage->PlaceLevelRoot(timeline, level) : nullptr;
}

// Drops the level's timeline link, then removes the root object at the depth equal to the level
// number under the stage root.
void StageRemoveLevel(SStage* stage, STimeline* timeline, int level) {
  if (!stage) return;
  if (stage->FindTimeline(timeline)) stage->RemoveTimeline(timeline);
  stage->RemoveObjectAtDepth(&stage->root, level);
}

void StageBeginRebuild(SStage* stage, SPlacedObject* object) {
  if (stage && object) stage->BeginRebuild(object);
}

void StageEndRebuild(SStage* stage, SPlacedObject* object) {
  if (stage && object) stage->EndRebuild(object);
}

STimeline* StageLoadIntoSprite(SStage* stage, STimeline* sprite) {
  SPlacedObject* object = StageObjectOf(stage, sprite);
  // Only sprite objects are reloaded; other kinds, and timelines with no object on the stage, give
  // null.
  if (!object || !IsSpriteKind(object)) return nullptr;
  return stage->ReloadSprite(object, 1);
}

void StageAttachBits(SStage* stage, CBitBuffer* bits) {
  if (stage) stage->AttachBits(bits);
}

void StageComputeView(SStage* stage, const SRect& movie, const SRect& client, bool antialias, int scaleMode,
                      bool manyFrames) {
  if (!stage) return;
  stage->manyFrames = manyFrames;
  stage->ComputeViewMatrix(movie, client, antialias, scaleMode);
}

void StageViewMatrix(SStage* stage, SMatrix* out) {
  // Without a stage the view matrix is the identity.
  if (stage)
    *out = stage->viewMatrix;
  else
    MatrixIdentity(out);
}

bool StageAntialias(SStage* stage) { return stage && stage->antialias; }

void StageUpdate(SStage* stage) {
  if (stage) stage->Update();
}

bool StageDamageBounds(SStage* stage, SRect* out) {
  // Zero damage entries or empty bounds both count as no damage, and out is set empty in either
  // case.
  if (!stage || stage->damage.count == 0 || RectIsEmpty(stage->damageBounds)) {
    RectSetEmpty(out);
    return false;
  }
  *out = stage->damageBounds;
  return true;
}

void StageAddDamage(SStage* stage, const SRect& units) {
  if (stage) stage->AddDamage(units);
}

void StageDamageAll(SStage* stage) {
  if (stage) stage->DamageAll();
}

void StageDraw(SStage* stage) {
  if (stage) stage->DrawStage();
}

// Checks at compile time that a buffer of kStageDrawnRectsMax holds all kMaxDamage rectangles the
// stage can draw.
static_assert(kStageDrawnRectsMax == kMaxDamage, "every drawn rectangle is handed out");

int StageDrawnRects(SStage* stage, SRect* out, int max) {
  int n = 0;
  // At most max rectangles are copied, and the number copied is returned.
  if (stage)
    for (int i = 0; i < stage->drawnCount && n < max; i++) out[n++] = stage->drawnRects[i];
  return n;
}

bool StageFrameIncomplete(SStage* stage) { return stage && stage->frameIncomplete; }

bool StageTracksButton(SStage* stage) { return stage && stage->tracker.object; }

bool StageNeedsDeviceFonts(SStage* stage) { return stage && stage->needsDeviceFonts; }

void StageDropActions(SStage* stage) {
  if (!stage) return;
  SActionEntry e;
  // Pops and discards queued actions until the queue is empty.
  while (ActionQueuePop(&stage->actions, &e)) {
  }
}

}  // namespace movie
