// Without the display list the stage keeps nothing: levels load and play, nothing is drawn.
#include "MovieCtrl/SPlayerStage.h"

#include "MovieCtrl/SPlayer.h"

namespace movie {

// The stage is never created, so every other stage function receives a null stage and ignores it.
SStage* StageCreate(SPlayer*, CBitBuffer*) { return nullptr; }
void StageDestroy(SStage*) {}
void StageResetBackground(SStage*) {}
void StageLinkTimeline(SStage*, STimeline*) {}
void StageUnlinkTimeline(SStage*, STimeline*) {}
bool StageHasTimeline(SStage*, const STimeline*) { return false; }
// Reports no timelines and leaves the caller's array untouched.
int StageTimelines(SStage*, STimeline**, int) { return 0; }
SPlacedObject* StageObjectOf(SStage*, STimeline*) { return nullptr; }
SPlacedObject* StagePlaceLevelRoot(SStage*, STimeline*, int) { return nullptr; }
void StageRemoveLevel(SStage*, STimeline*, int) {}
void StageBeginRebuild(SStage*, SPlacedObject*) {}
void StageEndRebuild(SStage*, SPlacedObject*) {}
STimeline* StageLoadIntoSprite(SStage*, STimeline*) { return nullptr; }
void StageAttachBits(SStage*, CBitBuffer*) {}
void StageComputeView(SStage*, const SRect&, const SRect&, bool, int, bool) {}
// The view matrix is set to identity, so callers still get a defined transform.
void StageViewMatrix(SStage*, SMatrix* out) { MatrixIdentity(out); }
bool StageAntialias(SStage*) { return false; }
void StageUpdate(SStage*) {}
// The bounds are emptied as well as returning false, so a caller that reads them without checking
// still sees no damage.
bool StageDamageBounds(SStage*, SRect* out) {
  RectSetEmpty(out);
  return false;
}
void StageAddDamage(SStage*, const SRect&) {}
void StageDamageAll(SStage*) {}
void StageDraw(SStage*) {}
bool StageTracksButton(SStage*) { return false; }
void StageDropActions(SStage*) {}

}  // namespace movie
