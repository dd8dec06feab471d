// Buttons following the mouse, hit tests over the object tree, and the queue of action lists.
#include <climits>
#include <cstdlib>
#include <cstring>

#include "MovieCtrl/geom/SAssert.h"
#include "MovieCtrl/geom/STrace.h"
#include "MovieCtrl/shape/SShapeParser.h"
#include "MovieCtrl/stage/SStage.h"
#include "MovieCtrl/swf/STimeline.h"
#include "MovieCtrl/swf/STimelineSound.h"

namespace movie {

namespace {

// One record of a button definition. The low flag bits say which states show it (see kStateMask),
// and bit 8 marks it as part of the hit area.
struct SButtonRecord {
  uint8_t flags;
  uint16_t id;
  uint16_t layer;
  SMatrix matrix;
  SColorTransform cxform;
};

// Walks the records of a button definition, bounded by its tag end (and the cxform data's).
struct SButtonWalker {
  SBitReader r;
  SBitReader cx;
  bool hasCx = false;
  bool two = false;
  bool ok = false;

  // Leaves ok false unless the character is a button whose tag end lies within its timeline's
  // script. The second button form starts with a word (the offset read by ButtonActions), which is
  // skipped. The first form takes its colour transforms from a separate range, when it has one.
  explicit SButtonWalker(const SCharDef* ch) {
    const STimeline* tl = ch ? ch->timeline : nullptr;
    if (!tl || !tl->script || ch->kind != kCharButton || ch->tagEnd > tl->scriptLength) return;
    r.Reset(tl->script, ch->data, ch->tagEnd);
    two = ch->tagCode == kTagDefineButton2;
    if (two) r.GetWord();
    if (!two && ch->buttonCxform != kNoData && ch->buttonCxformEnd <= tl->scriptLength) {
      cx.Reset(tl->script, ch->buttonCxform, ch->buttonCxformEnd);
      hasCx = true;
    }
    ok = true;
  }
  // A zero flags byte ends the records. The colour transform comes from the record itself in the
  // second form and from the parallel reader in the first; otherwise it is cleared.
  bool Next(SButtonRecord* rec) {
    if (!ok) return false;
    rec->flags = r.GetByte();
    if (rec->flags == 0 || r.Overrun()) return false;
    rec->id = r.GetWord();
    rec->layer = r.GetWord();
    ReadMatrix(r, &rec->matrix);
    if (two) ReadCxform(r, true, &rec->cxform);
    else if (hasCx) ReadCxform(cx, false, &rec->cxform);
    else CxformClear(&rec->cxform);
    return !r.Overrun();
  }
};

// Indexed by button state 0..4: state 0 shows no records, and states 2 and 4 share a mask.
const uint8_t kStateMask[5] = {0, 1, 2, 4, 2};
// The state each transition 0..8 leads to.
const int kTransitionState[9] = {kButtonOverUp, kButtonIdle,    kButtonOverDown, kButtonOverUp, kButtonOutDown,
                                 kButtonOverDown, kButtonIdle, kButtonOverDown, kButtonIdle};

bool TrackAsMenu(const SPlacedObject* o) { return o && o->character && o->character->trackAsMenu; }

// The timeline whose variables a button's actions see: the nearest one above it.
STimeline* OwnerTimeline(const SPlacedObject* o) {
  for (const SPlacedObject* a = o->parent; a; a = a->parent)
    if (a->timeline) return a->timeline;
  return nullptr;
}

}  // namespace

// States outside 0..4 are refused, and a stored state of 5 or more counts as 0. The first pass
// removes the children of records shown in the old state but not the new one. The second places
// records shown only in the new state; records shown in both stay as they are. Removing first
// frees a layer that a new record may reuse, and FindObject keeps an occupied depth from being
// placed twice.
void SStage::ButtonStateChange(SPlacedObject* o, int state) {
  if (!o || !o->character || o->character->kind != kCharButton || state == o->buttonState) return;
  if (state < 0 || state > 4) return;
  uint8_t oldMask = kStateMask[o->buttonState < 5 ? o->buttonState : 0], newMask = kStateMask[state];
  SButtonRecord rec;
  for (SButtonWalker w(o->character); w.Next(&rec);)
    if ((rec.flags & oldMask) && !(rec.flags & newMask)) RemoveObjectAtDepth(o, (uint16_t)(rec.layer + o->depth));
  for (SButtonWalker w(o->character); w.Next(&rec);) {
    if (!(rec.flags & newMask) || (rec.flags & oldMask)) continue;
    SCharDef* ch = o->character->timeline->FindCharacter(rec.id);
    if (!ch) continue;
    SPlaceRecord place;
    InitPlaceRecord(&place);
    place.flags = kPlaceCharacter | kPlaceMatrix | kPlaceCxform;
    place.character = ch;
    place.depth = (uint16_t)(rec.layer + o->depth);
    place.matrix = rec.matrix;
    place.cxform = rec.cxform;
    if (!FindObject(o, place.depth)) PlaceObject(o, place);
  }
  o->buttonState = (uint8_t)state;
}

void SStage::ButtonActions(SPlacedObject* o, int transition) {
  const SCharDef* ch = o->character;
  STimeline* owner = OwnerTimeline(o);
  if (!ch || !ch->timeline || !owner) return;
  SButtonWalker w(ch);
  // The sound plays even when the records cannot be walked.
  ButtonSound(ch, transition);
  if (!w.ok) return;
  // The leading word is the offset from the tag data to the first condition entry, and 0 means
  // there are none. Each entry holds a size word (0 for the last), a condition word whose bit
  // number transition selects it, and then its actions. For example, with data 100, offset 20 and
  // size 30, the actions are 124..150 and the next entry starts at 150.
  if (ch->tagCode == kTagDefineButton2) {
    SBitReader r(ch->timeline->script, ch->data, ch->tagEnd);
    uint32_t offset = r.GetWord();
    if (!offset) return;
    uint64_t pos = (uint64_t)ch->data + offset;
    while (pos + 4 <= ch->tagEnd) {
      r.SetPos((uint32_t)pos);
      uint32_t size = r.GetWord(), conditions = r.GetWord();
      uint64_t end = size ? pos + size : ch->tagEnd;
      if (end > ch->tagEnd) end = ch->tagEnd;
      if ((conditions >> transition) & 1) QueueActions(owner, ch->timeline, (uint32_t)pos + 4, (uint32_t)end);
      // A size under 4 would not move past the entry's own header, so the walk ends there too.
      if (!size || size < 4) break;
      pos += size;
    }
  } else if (transition == kOverDownToOverUp) {
    SButtonRecord rec;
    while (w.Next(&rec)) {
    }
    QueueActions(owner, ch->timeline, w.r.Pos(), ch->tagEnd);
  }
}

void SStage::ButtonSound(const SCharDef* ch, int transition) {
  // Four slots: over-up to idle, idle to over-up, over-up to over-down, over-down to over-up.
  static const int kSlot[9] = {1, 0, 2, 3, -1, -1, 0, 1, 0};
  movie::STimelineSound* sound = movie::TimelineSound();
  if (!sound || ch->buttonSound == kNoData || transition < 0 || transition > 8 || kSlot[transition] < 0) return;
  const STimeline* t = ch->timeline;
  if (!t->script || ch->buttonSoundEnd > t->scriptLength) return;
  SBitReader r(t->script, ch->buttonSound, ch->buttonSoundEnd);
  // The data holds a character id word for each slot, and a non-zero id is followed by sound info.
  // Earlier slots are skipped through it. For transition 2 (slot 2), slots 0 and 1 are read past
  // before slot 2 starts from its id word's position.
  for (int slot = 0; slot <= kSlot[transition]; slot++) {
    uint32_t at = r.Pos();
    uint16_t id = r.GetWord();
    if (r.Overrun()) return;
    if (slot == kSlot[transition]) {
      if (id) sound->StartSoundTag(ch->timeline, at, ch->buttonSoundEnd);
      return;
    }
    if (id) ReadSoundInfo(r, nullptr);
  }
}

// Order: the children change, then the actions and sound are queued, then the tracker follows.
// Going idle clears the tracker. Any other state records the button with its parent, character,
// depth and ratio.
void SStage::ButtonTransition(SPlacedObject* o, int transition) {
  if (transition < 0 || transition > 8) return;
  int state = kTransitionState[transition];
  ButtonStateChange(o, state);
  ButtonActions(o, transition);
  if (state == kButtonIdle) {
    std::memset(&tracker, 0, sizeof tracker);
  } else {
    tracker.object = o;
    tracker.state = state;
    tracker.parent = o->parent;
    tracker.character = o->character;
    tracker.depth = o->depth;
    tracker.ratio = o->ratio;
  }
}

// At most two rounds. When the tracked button goes idle because the mouse moved onto another one,
// the second round starts from idle with that hit. For example, tracking A in over-up with B under
// the mouse and no press: A goes over-up to idle, then B goes idle to over-up, and the call
// returns 1.
int SStage::TrackButtons(SPlacedObject* hit, bool down) {
  int result = 0;
  for (int round = 0; round < 2; ++round) {
    SPlacedObject* b = tracker.object;
    int state = b ? tracker.state : kButtonIdle;
    int t = -1;
    switch (state) {
      case kButtonIdle:
        // Pressing over a button while idle engages it only when it tracks as a menu.
        if (hit && !down) t = kIdleToOverUp;
        else if (hit && down && TrackAsMenu(hit)) t = kIdleToOverDown;
        if (t >= 0) b = hit;
        break;
      case kButtonOverUp:
        if (hit != b) t = kOverUpToIdle;
        else if (down) t = kOverUpToOverDown;
        break;
      case kButtonOverDown:
        if (hit != b) t = TrackAsMenu(b) ? kOverDownToIdle : kOverDownToOutDown;
        else if (!down) t = kOverDownToOverUp;
        break;
      case kButtonOutDown:
        if (hit == b) t = kOutDownToOverDown;
        else if (!down) t = kOutDownToIdle;
        break;
      default:
        break;
    }
    if (t < 0 || !b) break;
    ButtonTransition(b, t);
    result = 1;
    // Having left its button, the tracker takes up the one under the mouse.
    if (tracker.object || !hit || hit == b) break;
  }
  return result;
}

// ---- Hit tests --------------------------------------------------------------------------------

namespace {

void HitWalk(SPlacedObject* o, const SMatrix& parent, const SColorTransform& parentCx, const SPoint& pt, bool buttons,
             SPlacedObject** result);

// Walks siblings up to depth limit and returns the first one past it, so the caller goes on from
// there. A clip layer is never a result itself. The siblings it masks, up to its clip depth
// (capped at limit), are tested only when the point is inside its shape, and an invisible clip
// layer masks them all. Later siblings overwrite result, so the highest depth hit wins.
SPlacedObject* HitSiblings(SPlacedObject* c, int32_t limit, const SMatrix& m, const SColorTransform& cx,
                           const SPoint& pt, bool buttons, SPlacedObject** result) {
  while (c && c->depth <= limit) {
    if (!c->clipDepth) {
      HitWalk(c, m, cx, pt, buttons, result);
      c = c->next;
      continue;
    }
    // What a clip layer masks is only tested where the point hits the layer's own shape.
    SMatrix cm;
    MatrixConcat(c->matrix, m, &cm);
    SColorTransform ccx = cx;
    CxformConcat(&ccx, c->cxform);
    bool inside = c->visible && HitTestObject(c, cm, ccx, pt);
    int32_t inner = c->clipDepth < limit ? c->clipDepth : limit;
    if (inside) {
      c = HitSiblings(c->next, inner, m, cx, pt, buttons, result);
    } else {
      for (c = c->next; c && c->depth <= inner; c = c->next) {
      }
    }
  }
  return c;
}

void HitChildren(SPlacedObject* o, const SMatrix& m, const SColorTransform& cx, const SPoint& pt, bool buttons,
                 SPlacedObject** result) {
  HitSiblings(o->firstChild, INT32_MAX, m, cx, pt, buttons, result);
}

// Each record with the hit flag is tested as a temporary child at layer + button depth. The
// temporary object's edges are freed before the next record is tried. The colour transform passed
// in is the button's own.
bool HitButtonShape(SPlacedObject* o, const SMatrix& m, const SColorTransform& cx, const SPoint& pt) {
  SButtonRecord rec;
  for (SButtonWalker w(o->character); w.Next(&rec);) {
    if (!(rec.flags & 8)) continue;
    SCharDef* ch = o->character->timeline->FindCharacter(rec.id);
    if (!ch) continue;
    SPlacedObject temp;
    std::memset(&temp, 0, sizeof temp);
    temp.stage = o->stage;
    temp.parent = o;
    temp.character = ch;
    temp.depth = (uint16_t)(rec.layer + o->depth);
    temp.matrix = rec.matrix;
    temp.cxform = rec.cxform;
    temp.visible = true;
    temp.temporary = true;
    SMatrix tm;
    MatrixConcat(rec.matrix, m, &tm);
    bool hit = HitTestObject(&temp, tm, cx, pt);
    FreeObjectEdges(&temp);
    if (hit) return true;
  }
  return false;
}

void HitWalk(SPlacedObject* o, const SMatrix& parent, const SColorTransform& parentCx, const SPoint& pt, bool buttons,
             SPlacedObject** result) {
  // An invisible object hides its whole subtree from the test.
  if (!o->visible) return;
  SStage* stage = o->stage;
  if (stage->hitWorkLeft == 0) {
    stage->hitIncomplete = true;
    return;
  }
  // Each visit costs kWorkHitObject, clamped so the counter stops at zero instead of wrapping.
  stage->hitWorkLeft -= kWorkHitObject < stage->hitWorkLeft ? kWorkHitObject : stage->hitWorkLeft;
  SMatrix m;
  MatrixConcat(o->matrix, parent, &m);
  SColorTransform cx = parentCx;
  CxformConcat(&cx, o->cxform);
  if (o->character) {
    // For buttons, only button and edit-text objects can become the result; otherwise any object
    // with a character can.
    if (buttons) {
      if (o->character->kind == kCharButton && HitButtonShape(o, m, cx, pt)) *result = o;
      // Text fields take the mouse as buttons do.
      else if (o->character->kind == kCharEditText && HitTestObject(o, m, cx, pt)) *result = o;
    } else if (HitTestObject(o, m, cx, pt)) {
      *result = o;
    }
  }
  // Children are tested after the object itself, so a hit child replaces its parent as the result.
  HitChildren(o, m, cx, pt, buttons, result);
}

}  // namespace

// A hit test has hitWork to spend (objects visited, edges built and crossed); one that runs out
// answers with the topmost object hit among those it tested.
SPlacedObject* SStage::HitObject(const SPoint& pixels) {
  SPoint pt = pixels;
  // Pixels become raster units, as the view matrix maps into them. Unlike HitButton, points
  // outside the stage rectangle are still tested.
  if (antialias) pt = {pixels.x * 4, pixels.y * 4};
  SPlacedObject* result = nullptr;
  BeginHitTest();
  HitWalk(&root, viewMatrix, viewCxform, pt, false, &result);
  EndHitTest();
  return result;
}

SPlacedObject* SStage::HitButton(const SPoint& pixels) {
  SPoint pt = pixels;
  if (antialias) pt = {pixels.x * 4, pixels.y * 4};
  if (!RectPointIn(stageRect, pt)) return nullptr;
  SPlacedObject* result = nullptr;
  BeginHitTest();
  HitWalk(&root, viewMatrix, viewCxform, pt, true, &result);
  EndHitTest();
  return result;
}

void SStage::BeginHitTest() {
  hitWorkLeft = hitWork;
  hitIncomplete = false;
}

void SStage::EndHitTest() {
  // Only the first cut test is traced; hitsCut counts them all.
  if (hitIncomplete && !hitsCut++)
    Trace("stage: a hit test ran past %llu units of work and stopped; later ones stop alike",
          (unsigned long long)hitWork);
}

// ---- Action queue -----------------------------------------------------------------------------

bool ActionQueueInit(SActionQueue* q) {
  // The capacity is a power of two, since indexes are taken by masking. After a failed allocation
  // the capacity is 0, and the next push tries again from 32.
  q->ring = static_cast<SActionEntry*>(std::calloc(kActionQueueStart, sizeof(SActionEntry)));
  q->capacity = q->ring ? kActionQueueStart : 0;
  q->head = q->tail = 0;
  return q->ring != nullptr;
}

void ActionQueueFree(SActionQueue* q) {
  std::free(q->ring);
  q->ring = nullptr;
  q->capacity = q->head = q->tail = 0;
}

// A full ring doubles, up to 4096. The entries are copied oldest first to index 0, and the
// counters restart at 0 and n. For example, full at 32 with head 40 and tail 72 becomes 64 slots
// with head 0 and tail 32. When growth fails or is capped, the entry is dropped. The counters may
// wrap, but tail - head stays right because the capacity divides 2^32.
bool ActionQueuePush(SActionQueue* q, const SActionEntry& e) {
  if (q->tail - q->head >= q->capacity) {
    uint32_t grown = q->capacity ? q->capacity * 2 : kActionQueueStart;
    if (grown <= kActionQueueMax) {
      SActionEntry* ring = static_cast<SActionEntry*>(std::calloc(grown, sizeof(SActionEntry)));
      if (ring) {
        uint32_t n = q->tail - q->head;
        for (uint32_t i = 0; i < n; ++i) ring[i] = q->ring[(q->head + i) & (q->capacity - 1)];
        std::free(q->ring);
        q->ring = ring;
        q->capacity = grown;
        q->head = 0;
        q->tail = n;
      }
    }
  }
  if (!q->ring || q->tail - q->head >= q->capacity) return false;
  q->ring[q->tail & (q->capacity - 1)] = e;
  q->tail++;
  return true;
}

bool ActionQueuePop(SActionQueue* q, SActionEntry* out) {
  if (q->head == q->tail) return false;
  *out = q->ring[q->head & (q->capacity - 1)];
  q->head++;
  return true;
}

void ActionQueuePurge(SActionQueue* q, const STimeline* timeline) {
  for (uint32_t i = q->head; i != q->tail; ++i) {
    SActionEntry& e = q->ring[i & (q->capacity - 1)];
    // Entries are blanked in place rather than taken out, so the order and the counters stay as
    // they were.
    if (e.timeline == timeline || e.source == timeline) e = SActionEntry{nullptr, nullptr, 0, 0};
  }
}

void SStage::QueueActions(STimeline* timeline, STimeline* source, uint32_t start, uint32_t end) {
  // A reversed range is refused, while an empty one (start == end) is still queued. A missing
  // source defaults to the runner.
  if (!timeline || end < start) return;
  ActionQueuePush(&actions, SActionEntry{timeline, source ? source : timeline, start, end});
}

void SStage::PurgeActions(const STimeline* timeline) { ActionQueuePurge(&actions, timeline); }

}  // namespace movie
