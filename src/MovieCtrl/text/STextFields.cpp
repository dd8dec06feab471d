// The player's text fields: making and freeing them with their objects, drawing, the binding to
// variables and the focus.
#include "MovieCtrl/text/STextFields.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "MovieCtrl/actions/Actions.h"
#include "MovieCtrl/stage/SStage.h"
#include "MovieCtrl/swf/STimeline.h"
#include "MovieCtrl/text/SFontMovie.h"

namespace movie {

// Each object's editText is cleared before its field is freed, so no placed object keeps pointing
// at a freed field.
STextFields::~STextFields() {
  ClearSavedFocus();
  while (SEditText* f = first_) {
    first_ = f->nextField;
    if (f->object) f->object->editText = nullptr;
    FreeEditText(f);
    delete f;
  }
}

void STextFields::Attach(SActionHost* host, SFontMovie* fonts) {
  host_ = host;
  fonts_ = fonts;
}

// The search starts at the parent, not the object itself, and returns the nearest ancestor's
// timeline, or null.
STimeline* STextFields::FieldTimeline(const SPlacedObject* object) {
  for (const SPlacedObject* p = object ? object->parent : nullptr; p; p = p->parent)
    if (p->timeline) return p->timeline;
  return nullptr;
}

void STextFields::FieldPlaced(SPlacedObject* object) {
  // Objects that already have a field, and temporary ones, get none; a field whose parse fails is
  // freed at once.
  if (!object || object->editText || object->temporary) return;
  SEditText* f = new (std::nothrow) SEditText;
  if (!f) return;
  if (!ParseEditText(f, object)) {
    FreeEditText(f);
    delete f;
    return;
  }
  f->nextField = first_;
  if (first_) first_->prevField = f;
  first_ = f;
  ++liveFields;
  object->editText = f;
  // Fields placed while their parent is rebuilt are filled once the rebuild is over.
  SStage* stage = object->stage;
  // When the stage is rebuilding this object's parent, RefillAfterRebuild refreshes the field
  // later instead.
  if (!stage || !stage->rebuildObject || stage->rebuildObject != object->parent) RefreshEditText(f);
}

void STextFields::FieldRemoved(SPlacedObject* object) {
  SEditText* f = object ? object->editText : nullptr;
  if (!f) return;
  if (f->prevField) f->prevField->nextField = f->nextField;
  else first_ = f->nextField;
  if (f->nextField) f->nextField->prevField = f->prevField;
  --liveFields;
  // Its text leaves the shared budget that SetText charges, so other fields regain that room.
  heldText_ -= f->length;
  object->editText = nullptr;
  if (focused == object) {
    focused = nullptr;
    caretVisible = false;
  }
  FreeEditText(f);
  delete f;
}

void STextFields::BuildFieldEdges(SPlacedObject* object, const SMatrix& matrix, const SColorTransform& cxform) {
  SEditText* f = object ? object->editText : nullptr;
  if (!f) return;
  SFieldContext context = {fonts_, focused == object && caretVisible};
  DrawEditText(f, matrix, cxform, true, context);
}

void STextFields::LayOutField(SPlacedObject* object) {
  SEditText* f = object ? object->editText : nullptr;
  // Nothing is done unless the layout is stale; the field's own matrix, an identity colour
  // transform and no caret are used.
  if (!f || !f->layoutStale) return;
  SColorTransform none;
  CxformClear(&none);
  SFieldContext context = {fonts_, false};
  DrawEditText(f, f->matrix, none, false, context);
}

void STextFields::RefreshEditText(SEditText* f) {
  STimeline* timeline = FieldTimeline(f->object);
  const char* name = nullptr;
  // Resolved only when the field names a variable and has a timeline; SplitVarPath yields the
  // target timeline and last name.
  STimeline* target = f->variable && timeline ? SplitVarPath(host_, f->variable, timeline, &name) : nullptr;
  if (target && name && *name) {
    // A plain name's value is read where it is (many fields on one long variable copy nothing).
    char* copy = std::strchr(name, '.') ? GetVariable(host_, timeline, f->variable) : nullptr;
    SVariable* v = copy ? nullptr : FindTimelineVariable(target, name);
    const char* value = copy ? copy : (v ? v->value : nullptr);
    if (value) {
      if (!EditTextEquals(f, value)) SetText(f, value);
    } else if (f->initialText) {
      SetText(f, f->initialText);
      SetVariablePath(host_, timeline, f->variable, f->initialText, 0);
    }
    FreeStr(copy);
  } else if (f->initialText) {
    SetText(f, f->initialText);
  }
  RestoreFocus(f);
}

void STextFields::SetText(SEditText* f, const char* value) {
  // room is the budget minus what other fields hold: with 1,048,000 held, 100 of them here, room
  // is 676, so a 1,000-character value is traced and cut.
  int64_t room = kMaxFieldText - (heldText_ - f->length);
  size_t n = value ? std::strlen(value) : 0;
  if (static_cast<int64_t>(n) > room)
    TraceRefused(&textRefused_, "a field's text was cut: the fields hold all the text they may");
  // The old length comes out before and the new one goes in after, so heldText_ follows the
  // field's actual text.
  heldText_ -= f->length;
  SetEditTextString(f, value, static_cast<int32_t>(room < INT32_MAX ? room : INT32_MAX));
  heldText_ += f->length;
}

bool STextFields::RestoreFocus(SEditText* f) {
  SPlacedObject* o = f->object;
  if (!saved.variable || !o || !f->variable || o->depth != saved.depth || !StrEqualNoCase(f->variable, saved.variable) ||
      !StrEqualNoCase(saved.variable, f->variable))
    return false;
  // The saved selection is clamped to the new text: saved 10 to 12 on a 5-character text becomes 5
  // to 5.
  f->selStart = saved.selStart < f->length ? saved.selStart : f->length;
  f->selEnd = saved.selEnd < f->length ? saved.selEnd : f->length;
  f->dragging = saved.dragging;
  focused = o;
  if (o->stage) o->stage->InvalidateObject(o);
  return true;
}

bool STextFields::BoundTo(SEditText* f, STimeline* timeline, const char* name) {
  if (!f->variable || !*f->variable) return false;
  STimeline* base = FieldTimeline(f->object);
  if (!base) return false;
  const char* own = nullptr;
  STimeline* target = SplitVarPath(host_, f->variable, base, &own);
  // True only when the field's own path resolves to the same timeline and its last name matches
  // name, case aside.
  return target == timeline && own && StrEqualNoCase(own, name) && StrEqualNoCase(name, own);
}

void STextFields::RefreshBound(STimeline* timeline, const char* name, int refresh) {
  if (!first_) return;
  // The work counter restarts whenever the host's run count changes, so the cap counts per action
  // run.
  if (host_ && host_->actionState.runs != refreshRun_) {
    refreshRun_ = host_->actionState.runs;
    refreshWork_ = 0;
  }
  SVariable* v = FindTimelineVariable(timeline, name);
  const char* value = v ? v->value : nullptr;
  // One unit per 64 characters of value: a 1,000-character value adds 15 per bound field.
  uint32_t copyWork = value ? static_cast<uint32_t>(std::strlen(value) / 64) : 0;
  for (SEditText* f = first_; f; f = f->nextField) {
    if (refreshWork_ >= kMaxRefreshWorkPerRun) {
      TraceRefused(&refreshRefused_, "text fields not refreshed: the run's refresh work is spent");
      return;
    }
    refreshWork_++;
    // The focused field keeps its text unless refresh is non-zero.
    if ((f->object == focused && !refresh) || !BoundTo(f, timeline, name)) continue;
    refreshWork_ += copyWork;
    if (EditTextEquals(f, value)) continue;
    SetText(f, value);
    if (f->object->stage) f->object->stage->InvalidateObject(f->object);
  }
}

SEditText* STextFields::FindBound(SPlacedObject* o, STimeline* timeline, const char* name) {
  // Depth-first below o, o itself excluded; the first bound field found wins.
  for (SPlacedObject* c = o->firstChild; c; c = c->next) {
    if (c->editText && BoundTo(c->editText, timeline, name)) return c->editText;
    if (SEditText* f = FindBound(c, timeline, name)) return f;
  }
  return nullptr;
}

bool STextFields::ScrollProperty(STimeline* timeline, const char* name, int operation, int32_t value, int32_t* out) {
  if (!first_ || !host_ || !host_->stage) return false;
  SEditText* f = FindBound(&host_->stage->root, timeline, name);
  if (!f) return false;
  // The lines as they are now (the text may have changed since the last draw).
  LayOutField(f->object);
  int32_t maxScroll = GetMaxScroll(f);
  // Operation 0 reads the 1-based scroll, 1 sets it, any other returns the 1-based maximum.
  switch (operation) {
    case 0:
      *out = f->vScroll + 1;
      break;
    case 1: {
      // 64-bit so value - 1 cannot overflow; clamped to 0..maxScroll, so value 0 gives scroll 0
      // and reports 1.
      int64_t s = static_cast<int64_t>(value) - 1;
      f->vScroll = static_cast<int32_t>(s < 0 ? 0 : (s > maxScroll ? maxScroll : s));
      if (f->object->stage) f->object->stage->InvalidateObject(f->object);
      *out = f->vScroll + 1;
      break;
    }
    default:
      *out = maxScroll + 1;
      break;
  }
  return true;
}

void STextFields::SaveFocus(const SPlacedObject* rebuilt) {
  ClearSavedFocus();
  if (!focused || !focused->editText || !focused->editText->variable) return;
  bool inside = false;
  // Focus is saved only when the focused field lies somewhere below rebuilt.
  for (const SPlacedObject* p = focused->parent; p; p = p->parent)
    if (p == rebuilt) inside = true;
  if (!inside) return;
  const SEditText* f = focused->editText;
  // An owned copy, so the saved variable outlives the field; ClearSavedFocus frees it.
  saved.variable = CreateStr(f->variable);
  saved.depth = focused->depth;
  saved.selStart = f->selStart;
  saved.selEnd = f->selEnd;
  saved.dragging = f->dragging;
}

void STextFields::RefillAfterRebuild(SPlacedObject* rebuilt) {
  // Kept or new, every field of the rebuilt object shows its variable; the one that had the
  // focus before takes it back.
  if (rebuilt) {
    // Only direct children are refilled; each RefreshEditText may take back the saved focus
    // through RestoreFocus.
    for (SPlacedObject* c = rebuilt->firstChild; c; c = c->next)
      if (c->editText) RefreshEditText(c->editText);
  }
  ClearSavedFocus();
}

void STextFields::ClearSavedFocus() {
  FreeStr(saved.variable);
  saved = SSavedFocus{};
}

}  // namespace movie
