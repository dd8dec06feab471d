#pragma once
// The player's calls into the stage (display list, damage, view matrix, drawing), gathered in one
// place. Internal to the player.
#include <cstdint>

#include "MovieCtrl/raster/CBitBuffer.h"
#include "MovieCtrl/geom/SMatrix.h"
#include "MovieCtrl/geom/SRect.h"

class STimeline;

namespace movie {

class SPlayer;
class SStage;
struct SPlacedObject;
struct SLevel;

SStage* StageCreate(SPlayer* player, CBitBuffer* bits);
void StageDestroy(SStage* stage);
void StageResetBackground(SStage* stage);
void StageLinkTimeline(SStage* stage, STimeline* timeline);
void StageUnlinkTimeline(SStage* stage, STimeline* timeline);
bool StageHasTimeline(SStage* stage, const STimeline* timeline);
// The timelines linked to the stage, in list order; returns how many (may exceed max).
int StageTimelines(SStage* stage, STimeline** out, int max);
// The display object that a timeline's frames fill (a level's root object, a sprite's object).
SPlacedObject* StageObjectOf(SStage* stage, STimeline* timeline);
// The level's root object at depth = level under the stage root; null without memory.
SPlacedObject* StagePlaceLevelRoot(SStage* stage, STimeline* timeline, int level);
// Takes the level's root object (and everything on it) off the stage and unlinks the timeline.
void StageRemoveLevel(SStage* stage, STimeline* timeline, int level);
void StageBeginRebuild(SStage* stage, SPlacedObject* object);
void StageEndRebuild(SStage* stage, SPlacedObject* object);
// A new timeline that replaces the sprite and receives a loaded movie; null when that fails.
STimeline* StageLoadIntoSprite(SStage* stage, STimeline* sprite);

void StageAttachBits(SStage* stage, CBitBuffer* bits);
void StageComputeView(SStage* stage, const SRect& movie, const SRect& client, bool antialias, int scaleMode,
                      bool manyFrames);
void StageViewMatrix(SStage* stage, SMatrix* out);
bool StageAntialias(SStage* stage);
// Frees stale edge caches and turns changed objects into damage.
void StageUpdate(SStage* stage);
// The pending damage's bounds in stage units; false when there is none.
bool StageDamageBounds(SStage* stage, SRect* out);
void StageAddDamage(SStage* stage, const SRect& units);
void StageDamageAll(SStage* stage);
void StageDraw(SStage* stage);
// The pixel rectangles the last StageDraw drew (at most max); 0 when it drew none.
const int kStageDrawnRectsMax = 4;
int StageDrawnRects(SStage* stage, SRect* out, int max);
// The last drawing pass could not draw everything (a pool or a budget ran out).
bool StageFrameIncomplete(SStage* stage);
bool StageTracksButton(SStage* stage);
// A text field that draws with device fonts was defined.
bool StageNeedsDeviceFonts(SStage* stage);
// Drops queued action lists (nothing runs them yet).
void StageDropActions(SStage* stage);

}  // namespace movie
