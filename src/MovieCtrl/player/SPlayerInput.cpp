// Mouse input: button tracking under the mouse, panning a zoomed view, dragging a sprite and its
// drop target, and the text caret's blink.
#include <algorithm>

#include "MovieCtrl/geom/SAssert.h"
#include "MovieCtrl/player/SPlayer.h"
#include "MovieCtrl/player/SPlayerStage.h"
#include "MovieCtrl/stage/Stage.h"

namespace movie {

namespace {
// True only for a placed object whose character is an edit text field; a null object or one
// without a character gives false.
bool IsEditText(const SPlacedObject* o) { return o && o->character && o->character->kind == kCharEditText; }

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }
}  // namespace

// Installed as the stage's removal callback by WatchRemovals. It clears the dragged object, the
// drop-target entry and the text focus when they point at the removed object, so none of them
// refers to it afterwards.
void SPlayer::ObjectRemovedHook(SStage*, SPlacedObject* object, void* context) {
  SPlayer* player = static_cast<SPlayer*>(context);
  if (!player) return;
  if (player->draggedObject == object) player->draggedObject = nullptr;
  player->dropTargets.erase(object);
  if (player->textFields.focused == object) {
    player->textFields.focused = nullptr;
    player->textFields.caretVisible = false;
  }
}

// Setting the hook again each time only writes the same function and context; it runs before mouse
// tracking and before a drag starts.
void SPlayer::WatchRemovals() {
  if (!stage) return;
  stage->objectRemoved = &SPlayer::ObjectRemovedHook;
  stage->objectRemovedContext = this;
}

void SPlayer::DropTextFocus() {
  SPlacedObject* focused = textFields.focused;
  if (!focused) return;
  textFields.caretVisible = false;
  // Clearing dragging ends any selection in the field, so SelectingField returns null afterwards.
  if (focused->editText) focused->editText->dragging = focused->editText->mouseDown = false;
  if (stage) stage->InvalidateObject(focused);
  textFields.focused = nullptr;
}

SEditText* SPlayer::SelectingField() {
  SPlacedObject* focused = textFields.focused;
  return focused && focused->editText && focused->editText->dragging ? focused->editText : nullptr;
}

SPoint SPlayer::StagePoint(const SPoint& pixels) const {
  // With antialiasing the stage works at four times the pixel resolution; for example pixel (10,
  // 5) becomes (40, 20).
  if (stage && stage->antialias) return SPoint{pixels.x * 4, pixels.y * 4};
  return pixels;
}

void SPlayer::MouseAt(const SPoint& pt, bool down, bool redraw) {
  if (!stage) return;
  WatchRemovals();
  SPlacedObject* hit = stage->HitButton(pt);
  SPlacedObject* candidate = nullptr;
  if (!IsEditText(hit)) {
    textActive = false;
    // A press off any text field drops the focus. pressing is set only inside HandleMouseDown, so
    // moves and releases never change the focus.
    if (down && pressing) DropTextFocus();
    candidate = hit;
  } else {
    // A press on a field takes the focus and starts its mouse handling, unless a selection drag is
    // already under way.
    if (down && pressing && !SelectingField()) {
      if (textFields.focused != hit) DropTextFocus();
      textFields.focused = hit;
      if (hit->editText) EditTextMouse(hit->editText, StagePoint(pt), true, Now());
      stage->InvalidateObject(hit);
    }
    textActive = true;
  }
  // An edit text field is never passed as the button candidate, so over a field the button tracker
  // receives null.
  if (stage->TrackButtons(candidate, down)) {
    // When tracking reports a change, the focus rectangle's area is damaged so it gets redrawn,
    // and the rectangle is then cleared.
    if (!RectIsEmpty(stage->focusRect)) {
      stage->AddDamage(stage->focusRect);
      RectSetEmpty(&stage->focusRect);
    }
    RunActionLists();
    // Actions may have destroyed the player or removed the stage, so nothing below may touch them
    // in that case.
    if (destroying || !stage) return;
    if (redraw) DrawPlayer();
    UpdateCursor();
  }
  SPoint units = pt;
  // Uses the same four-times scaling as StagePoint, because stageRect is in stage units.
  if (stage->antialias) units = {pt.x * 4, pt.y * 4};
  // Off the stage lastMouseState becomes -1, which stops the frame loop from replaying the mouse
  // position.
  if (RectPointIn(stage->stageRect, units)) {
    lastMouseState = down ? 1 : 0;
    lastMousePoint = pt;
  } else {
    lastMouseState = -1;
  }
}

void SPlayer::HandleMouseMove(int32_t x, int32_t y, bool down) {
  if (!movieStarted) return;
  SPoint pt = {x, y};
  // The drag follows every move before any text-selection or panning handling.
  if (draggedObject) DragSprite(pt);
  if (SEditText* field = SelectingField()) {
    EditTextMouse(field, StagePoint(pt), true, Now());
    stage->InvalidateObject(textFields.focused);
    DrawPlayer();
    return;
  }
  if (panning) {
    if (!down) AssertStop("panning without the button down");
    Pan(pt);
    return;
  }
  MouseAt(pt, down, true);
}

void SPlayer::HandleMouseDown(int32_t x, int32_t y) {
  if (!movieStarted) return;
  SPoint pt = {x, y};
  pressing = true;
  // pressing marks this MouseAt call as a press, the only case in which the text focus can change.
  MouseAt(pt, true, true);
  pressing = false;
  // Actions run by the press may have stopped the movie or removed the stage.
  if (!movieStarted || !stage) return;
  // Panning starts only in a zoomed view, on a press that hit no button and started no text
  // selection.
  if (!StageTracksButton(stage) && !SelectingField() && !RectIsEmpty(zoomRect)) {
    panning = true;
    panStart = pt;
  }
}

void SPlayer::HandleMouseUp(int32_t x, int32_t y) {
  if (!movieStarted) return;
  if (SEditText* field = SelectingField()) {
    EditTextMouse(field, StagePoint(SPoint{x, y}), false, Now());
    field->mouseDown = false;
    stage->InvalidateObject(textFields.focused);
    DrawPlayer();
    return;
  }
  if (panning) {
    // The release that ends a pan is not passed on, so buttons never see it.
    panning = false;
    return;
  }
  MouseAt(SPoint{x, y}, false, true);
}

void SPlayer::Pan(const SPoint& pt) {
  SMatrix m, inv;
  PixelViewMatrix(&m);
  MatrixInvert(m, &inv);
  SRect movie = {level0.movieRect[0], level0.movieRect[1], level0.movieRect[2], level0.movieRect[3]};
  SRect r, client;
  MatrixTransformRect(m, movie, &r);
  GetWindowClientRect(&client);
  // Each offset is clamped to the movie's overhang past the client area on that side, and the
  // range always includes 0. For example, with the movie from -100 to 700 and the client from 0 to
  // 500, dx ranges over -100..200, so a 300-pixel leftward drag gives 200.
  int32_t dx = Clamp(panStart.x - pt.x, std::min(r.xmin - client.xmin, 0), std::max(r.xmax - client.xmax, 0));
  int32_t dy = Clamp(panStart.y - pt.y, std::min(r.ymin - client.ymin, 0), std::max(r.ymax - client.ymax, 0));
  SRect moved = client;
  RectOffset(&moved, dx, dy);
  // The shifted client rectangle, mapped back through the inverse view, becomes the new zoom
  // rectangle in movie units.
  MatrixTransformRect(inv, moved, &zoomRect);
  RecomputeView(1);
  DrawPlayer();
  // The next move pans relative to this point.
  panStart = pt;
}

void SPlayer::StartDrag(SPlacedObject* object, bool lockCenter, const SRect* constraint) {
  if (!object || !stage) return;
  WatchRemovals();
  draggedObject = object;
  dragLockCenter = lockCenter;
  // An empty constraint means the drag is unconstrained.
  if (constraint)
    dragConstraint = *constraint;
  else
    RectSetEmpty(&dragConstraint);
  // A locked centre jumps to the mouse when the mouse moves, not before.
  dragPoint = lastMousePoint;
}

void SPlayer::StopDrag() {
  UpdateDropTarget();
  draggedObject = nullptr;
}

const char* SPlayer::ActionDropTarget(const SPlacedObject* object) {
  auto it = dropTargets.find(object);
  return it == dropTargets.end() ? nullptr : it->second.c_str();
}

void SPlayer::DragMatrix(SMatrix* out) {
  MatrixIdentity(out);
  // Parent matrices are concatenated up to, but not including, the stage root, and then the pixel
  // view is added; the result maps the object's parent space to pixels.
  for (SPlacedObject* p = draggedObject->parent; p && p != &stage->root; p = p->parent) MatrixConcat(*out, p->matrix, out);
  SMatrix view;
  PixelViewMatrix(&view);
  MatrixConcat(*out, view, out);
}

void SPlayer::DragSprite(const SPoint& mouse) {
  if (!draggedObject || !stage) return;
  SMatrix m, inv;
  DragMatrix(&m);
  MatrixInvert(m, &inv);
  SPoint pos;
  SPoint mousePt = mouse;
  if (dragLockCenter) {
    MatrixTransformPoint(inv, mouse, &pos);
  } else {
    // Without a locked centre, the object moves by the mouse's travel since dragPoint, mapped into
    // parent space.
    SPoint delta = {dragPoint.x - mouse.x, dragPoint.y - mouse.y}, d;
    MatrixDeltaTransform(inv, delta, &d);
    pos = {draggedObject->matrix.tx - d.x, draggedObject->matrix.ty - d.y};
  }
  if (!RectIsEmpty(dragConstraint)) {
    SPoint clamped = {Clamp(pos.x, dragConstraint.xmin, dragConstraint.xmax),
                      Clamp(pos.y, dragConstraint.ymin, dragConstraint.ymax)};
    if (dragLockCenter) {
      // With a locked centre, the clamped position is mapped back to pixels and becomes the
      // effective mouse point.
      MatrixTransformPoint(m, clamped, &mousePt);
    } else {
      // The mouse is taken back by what the clamp took off the object.
      SPoint off = {clamped.x - pos.x, clamped.y - pos.y}, d;
      MatrixDeltaTransform(m, off, &d);
      mousePt = {mouse.x + d.x, mouse.y + d.y};
    }
    pos = clamped;
  }
  draggedObject->matrix.tx = pos.x;
  draggedObject->matrix.ty = pos.y;
  draggedObject->scriptMoved = true;
  stage->InvalidateObject(draggedObject);
  // dragPoint keeps the mouse as corrected by the clamp, so the next move starts from where the
  // object actually is.
  dragPoint = mousePt;
  UpdateDropTarget();
}

void SPlayer::UpdateDropTarget() {
  if (!draggedObject || !stage) return;
  bool was = draggedObject->visible;
  // The dragged object is hidden during the hit test so that it cannot find itself.
  draggedObject->visible = false;
  SPlacedObject* hit = stage->HitObject(lastMousePoint);
  draggedObject->visible = was;
  // The map keeps its own string copy, and the returned path is freed below.
  char* path = hit ? ComputeTargetPath(this, hit) : nullptr;
  if (path)
    dropTargets[draggedObject] = path;
  else
    dropTargets.erase(draggedObject);
  FreeStr(path);
}

void SPlayer::BlinkCaret() {
  if (!textFields.focused || !stage) return;
  // Each call flips the caret's visibility and damages the field so it gets redrawn.
  textFields.caretVisible = !textFields.caretVisible;
  stage->InvalidateObject(textFields.focused);
}

}  // namespace movie
