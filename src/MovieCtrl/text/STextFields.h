#pragma once
// The player's text fields: every live field of its stage, the focused one with its caret, the
// focus saved across a backward seek, and the binding of fields to their variables.
#include <cstdint>

#include "MovieCtrl/stage/SFieldHooks.h"
#include "MovieCtrl/text/SEditText.h"

class STimeline;

namespace movie {

class SActionHost;
class SFontMovie;
struct SPlacedObject;

// A focused field as it was before its timeline was rebuilt.
struct SSavedFocus {
  char* variable;  // owned; null: nothing saved
  uint16_t depth;
  int32_t selStart, selEnd;
  bool dragging;
};

class STextFields final : public SFieldHooks {
 public:
  STextFields() = default;
  ~STextFields() override;
  STextFields(const STextFields&) = delete;
  STextFields& operator=(const STextFields&) = delete;

  // The player that variables are resolved through, and its device fonts.
  void Attach(SActionHost* host, SFontMovie* fonts);

  void FieldPlaced(SPlacedObject* object) override;
  void FieldRemoved(SPlacedObject* object) override;
  void BuildFieldEdges(SPlacedObject* object, const SMatrix& matrix, const SColorTransform& cxform) override;
  void LayOutField(SPlacedObject* object) override;

  // The text from the bound variable (or the initial text, which then creates the variable); a
  // saved focus that names this field comes back.
  void RefreshEditText(SEditText* field);
  // Beyond kMaxRefreshWorkPerRun units of work in one action run (a field looked at is one, and
  // one more for every 64 characters compared with its text or given to it), the run's sets
  // leave fields as they are.
  void RefreshBound(STimeline* timeline, const char* name, int refresh);
  static constexpr uint32_t kMaxRefreshWorkPerRun = 1 << 20;
  // Characters all live fields hold together, the longest string's length (a character costs its
  // layout about 15 bytes, and every draw lays a field out): a text given beyond is cut to the
  // room left.
  static constexpr int64_t kMaxFieldText = int64_t{1} << 20;
  int64_t HeldText() const { return heldText_; }
  bool ScrollProperty(STimeline* timeline, const char* name, int operation, int32_t value, int32_t* out);
  // The timeline a field's variable is resolved from.
  static STimeline* FieldTimeline(const SPlacedObject* object);

  // Focus across a rebuild of object's children: saved before; after it the object's fields are
  // filled from their variables and the saved focus comes back.
  void SaveFocus(const SPlacedObject* rebuilt);
  void RefillAfterRebuild(SPlacedObject* rebuilt);
  void ClearSavedFocus();

  SPlacedObject* focused = nullptr;
  bool caretVisible = false;
  SSavedFocus saved = {};
  int32_t liveFields = 0;

 private:
  bool BoundTo(SEditText* field, STimeline* timeline, const char* name);
  SEditText* FindBound(SPlacedObject* o, STimeline* timeline, const char* name);
  bool RestoreFocus(SEditText* field);
  // The field's text from value, within the fields' bound.
  void SetText(SEditText* field, const char* value);
  SActionHost* host_ = nullptr;
  SFontMovie* fonts_ = nullptr;
  SEditText* first_ = nullptr;
  uint32_t refreshRun_ = 0, refreshWork_ = 0, refreshRefused_ = 0;
  int64_t heldText_ = 0;
  uint32_t textRefused_ = 0;
};

}  // namespace movie
