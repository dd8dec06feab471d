#pragma once
// Edit text fields: a DefineEditText character placed on the stage, bound to a variable, laid out
// in lines (breaks, word wrap, margins, indent, alignment), scrollable by scripts, selectable with
// the mouse, with a blinking caret. Drawn with the glyphs of its own font (use outlines) or with a
// font of the built-in device-font movie.
#include <cstdint>

#include "MovieCtrl/geom/SColorTransform.h"
#include "MovieCtrl/geom/SMatrix.h"
#include "MovieCtrl/geom/SPoint.h"
#include "MovieCtrl/geom/SRect.h"
#include "MovieCtrl/swf/SCharDef.h"

namespace movie {

struct SPlacedObject;
class SFontMovie;

// Record flags.
enum {
  kEditHasFont = 0x0001,
  kEditHasMaxLength = 0x0002,
  kEditHasColor = 0x0004,
  kEditReadOnly = 0x0008,
  kEditPassword = 0x0010,
  kEditMultiline = 0x0020,
  kEditWordWrap = 0x0040,
  kEditHasText = 0x0080,
  kEditUseOutlines = 0x0100,
  kEditBorder = 0x0800,
  kEditNoSelect = 0x1000,
  kEditHasLayout = 0x2000,
};

enum { kAlignLeftText = 0, kAlignRightText = 1, kAlignCenterText = 2 };

// The fields are inset this far into their bounds (twips).
const int32_t kFieldInset = 40;
// Two presses this close in time at one point are a double click (ms).
const uint32_t kDoubleClickMs = 500;
// No glyph for a code.
const uint16_t kNoGlyph = 65535;

// The font a field draws with.
struct SFontRecord {
  char name[256];
  int32_t height;            // twips
  bool bold, italic, doubleByte;
  const SCharDef* font;      // null: no glyphs
  int64_t codeTableOffset;   // from the font's offset table; -1 without a font
};

struct SEditText {
  uint16_t* text;            // NUL-terminated, owned (never null once parsed)
  int32_t length;
  int32_t selStart, selEnd;  // the end is the caret
  int32_t hScroll;           // first visible character of a line (without word wrap)
  int32_t vScroll;           // first visible line
  SMatrix matrix;            // object to raster units at the last draw
  uint16_t flags;
  uint16_t maxLength;
  uint8_t align;
  int32_t leftMargin, rightMargin, indent, leading;
  uint16_t fontId;
  int32_t fontHeight;
  uint32_t textColor;        // packed rgba, red in the low byte
  const char* variable;      // into the character's script
  const char* initialText;   // into the script, or null
  SPlacedObject* object;
  const SCharDef* character;
  // Layout of the last draw.
  int32_t* lineStarts;       // lineCount starts, then the text end
  bool* lineIndented;        // the line starts at the indent
  int32_t lineCount;
  int32_t lineCapacity;
  bool layoutStale;          // the text changed since the lines were built
  int32_t* lineX;            // x of each line's first drawn character (twips)
  int32_t* widths;           // advance of every character (twips)
  int32_t widthsCapacity;
  // Selection by mouse.
  bool mouseDown, dragging;
  uint32_t lastClickTime;
  bool hasLastClick;
  SPoint lastClickPoint;     // raster units
  SPoint mousePoint;         // field twips, the last mouse position
  bool scrollToCaret;
  SRect fieldRect;           // bounds inset by kFieldInset (twips)
  int32_t ascent, lineHeight;
  SFontRecord fontRecord;
  // The player's list of live fields.
  SEditText* nextField;
  SEditText* prevField;
};

// What a field's layout and drawing need from the player.
struct SFieldContext {
  SFontMovie* fonts;  // the device fonts (loaded on first need)
  bool showCaret;     // this field is focused and the caret is in its visible phase
};

// Reads the record of the object's character: empty text, all state zero. False without memory
// (the field then holds nothing and must still be freed).
bool ParseEditText(SEditText* field, SPlacedObject* object);
void FreeEditText(SEditText* field);
// The font for the field: its own (use outlines) or a device font.
void ChooseDeviceFont(SEditText* field, SFontMovie* fonts, SFontRecord* out);
// The text becomes the 8-bit string widened (one character a byte), at most `most` characters of
// it; the selection is clamped.
void SetEditTextString(SEditText* field, const char* s, int32_t most = INT32_MAX);
// True when the text equals the 8-bit string.
bool EditTextEquals(const SEditText* field, const char* s);
// Glyph index of a character code in the font, or kNoGlyph.
uint16_t FindGlyph(uint16_t code, const SFontRecord& font);
// Lines from the widths: availWidth is clamped at 0; every line holds at least one character.
bool BuildLineStarts(SEditText* field, int32_t availWidth);
// Lays the field out; when drawing, its edges and colours go to the object (matrix: object to
// raster units).
void DrawEditText(SEditText* field, const SMatrix& matrix, const SColorTransform& cxform, bool draw,
                  const SFieldContext& context);
int32_t VisibleLines(const SEditText* field);
int32_t GetMaxScroll(const SEditText* field);
// Clicks, drags and double clicks: point in raster units, now in ms (31 bits).
void EditTextMouse(SEditText* field, const SPoint& point, bool down, uint32_t now);
// While the mouse drags outside the field: scrolls a line or a character towards it.
bool ScrollEditText(SEditText* field);

}  // namespace movie
