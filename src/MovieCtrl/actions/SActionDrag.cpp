// The dragged object of StartDrag and EndDrag, and the drop target under it.
#include "MovieCtrl/actions/Actions.h"
#include "MovieCtrl/actions/SActionPaths.h"
#include "MovieCtrl/stage/Stage.h"

namespace movie {

void ActionsForgetObject(SActionHost* host, SPlacedObject* object) {
  SDragState& d = host->actionState.drag;
  for (SPlacedObject* o = d.object; o; o = o->parent)
    if (o == object) {
      d.object = nullptr;
      d.dragging = false;
      return;
    }
}

void UpdateDropTarget(SActionHost* host) {
  SDragState& d = host->actionState.drag;
  FreeStr(d.dropTarget);
  d.dropTarget = nullptr;
  if (!d.object || !host->stage) return;
  // The topmost sprite under the mouse other than the dragged one (hidden while we look).
  bool visible = d.object->visible;
  d.object->visible = false;
  SPlacedObject* hit = host->stage->HitObject(host->ActionMousePoint());
  d.object->visible = visible;
  for (; hit; hit = hit->parent)
    if (IsSpriteKind(hit) && !IsLevelRoot(host, hit)) break;
  if (hit) d.dropTarget = ComputeTargetPath(host, hit);
}

}  // namespace movie
