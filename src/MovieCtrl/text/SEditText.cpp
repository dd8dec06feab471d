// Edit text fields: the record, the font, the text, line breaking, scrolling and the mouse.
#include "MovieCtrl/text/SEditText.h"

#include <cstdlib>
#include <cstring>

#include "MovieCtrl/stage/SFieldHooks.h"
#include "MovieCtrl/stage/SPlacedObject.h"
#include "MovieCtrl/stage/SStage.h"
#include "MovieCtrl/swf/SBitReader.h"
#include "MovieCtrl/swf/STagCode.h"
#include "MovieCtrl/swf/STimeline.h"
#include "MovieCtrl/text/SFontMovie.h"

namespace movie {

namespace {

const int32_t kFirstLineCapacity = 16;
// Field bounds are clamped to plus or minus 2^26 (67108864) twips, so sums of bounds, inset,
// margins and indent stay inside int32.
const int32_t kFieldLimit = 1 << 26;

bool IsBreak(uint16_t c) { return c == 10 || c == 13; }
bool IsWordEnd(uint16_t c) { return c == ' ' || c == '-' || IsBreak(c); }

// Case-insensitive for a-z only, as the engine compares names.
bool NameIs(const char* a, const char* b) {
  // Folds a-z to upper case on both sides, then compares; it stops at the first difference or at a
  // shared terminator, so "_Sans" matches "_sans" but "_san" does not.
  for (;; ++a, ++b) {
    char x = *a >= 'a' && *a <= 'z' ? *a - 32 : *a;
    char y = *b >= 'a' && *b <= 'z' ? *b - 32 : *b;
    if (x != y) return false;
    if (!x) return true;
  }
}

// Every read of font bytes goes through this check first: a font character whose script is present
// and whose body [data, tagEnd) lies inside that script.
bool FontUsable(const SCharDef* f) {
  return f && f->kind == kCharFont && f->timeline && f->timeline->script && f->data <= f->tagEnd &&
         f->tagEnd <= f->timeline->scriptLength;
}

uint32_t Word(const uint8_t* p) { return static_cast<uint32_t>(p[0] | p[1] << 8); }

// The entry of the font's offset table at index (u16, or u32 with wide offsets); -1 outside.
int64_t OffsetEntry(const SCharDef* f, uint32_t index) {
  bool wide = (f->fontFlags & 0x08) != 0;
  // Computed in 64 bits so a large index cannot wrap; for example, index 3 with wide offsets reads
  // the 4 bytes at data + 12.
  uint64_t at = static_cast<uint64_t>(f->data) + static_cast<uint64_t>(index) * (wide ? 4 : 2);
  if (at + (wide ? 4 : 2) > f->tagEnd) return -1;
  const uint8_t* p = f->timeline->script + at;
  return wide ? static_cast<int64_t>(Word(p) | static_cast<uint64_t>(Word(p + 2)) << 16) : Word(p);
}

// Each array holds cap + 1 entries, because lineStarts keeps the text end after the last line's
// start.
bool GrowLines(SEditText* f, int32_t need) {
  if (need <= f->lineCapacity) return true;
  // Starts at 16 and doubles until the need is met; for example, a need of 40 from zero capacity
  // gives 16, 32, then 64.
  int32_t cap = f->lineCapacity ? f->lineCapacity : kFirstLineCapacity;
  while (cap < need) cap *= 2;
  int32_t* starts = static_cast<int32_t*>(std::realloc(f->lineStarts, sizeof(int32_t) * (cap + 1)));
  if (!starts) return false;
  f->lineStarts = starts;
  bool* indented = static_cast<bool*>(std::realloc(f->lineIndented, sizeof(bool) * (cap + 1)));
  if (!indented) return false;
  f->lineIndented = indented;
  int32_t* xs = static_cast<int32_t*>(std::realloc(f->lineX, sizeof(int32_t) * (cap + 1)));
  if (!xs) return false;
  f->lineX = xs;
  f->lineCapacity = cap;
  return true;
}

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The line that holds character index i (the caret before it).
int32_t LineOf(const SEditText* f, int32_t i) {
  int32_t line = 0;
  while (line + 1 < f->lineCount && f->lineStarts[line + 1] <= i) ++line;
  return line;
}

}  // namespace

bool ParseEditText(SEditText* f, SPlacedObject* object) {
  // All state is zeroed before the defaults are set, so FreeEditText works after any early return
  // below.
  std::memset(f, 0, sizeof *f);
  f->object = object;
  f->character = object ? object->character : nullptr;
  f->textColor = 0xFF000000u;  // black
  f->layoutStale = true;
  f->fontId = 1;
  // A one-element zero buffer, so the text is never null, even when empty.
  f->text = static_cast<uint16_t*>(std::calloc(1, sizeof(uint16_t)));
  if (!f->text) return false;
  const SCharDef* ch = f->character;
  // A character that is not an edit text, or whose body falls outside its script, leaves the field
  // empty with default state, and the call still succeeds.
  if (!ch || ch->kind != kCharEditText || !ch->timeline || !ch->timeline->script ||
      ch->tagEnd > ch->timeline->scriptLength || ch->data > ch->tagEnd)
    return true;
  SBitReader r(ch->timeline->script, ch->data, ch->tagEnd);
  // The record's groups are read in stream order, and each optional group is present only when its
  // flag is set, so reordering these reads would misread everything after.
  f->flags = r.GetWord();
  if (f->flags & kEditHasFont) {
    f->fontId = r.GetWord();
    f->fontHeight = r.GetWord();
  }
  if (f->flags & kEditHasColor) {
    uint32_t red = r.GetByte(), green = r.GetByte(), blue = r.GetByte(), alpha = r.GetByte();
    f->textColor = red | green << 8 | blue << 16 | alpha << 24;
  }
  if (f->flags & kEditHasMaxLength) f->maxLength = r.GetWord();
  if (f->flags & kEditHasLayout) {
    f->align = r.GetByte();
    f->leftMargin = r.GetWord();
    f->rightMargin = r.GetWord();
    f->indent = r.GetWord();
    f->leading = static_cast<int16_t>(r.GetWord());
  }
  // Both strings point into the script rather than being copied.
  f->variable = r.ReadString();
  if (f->flags & kEditHasText) f->initialText = r.ReadString();
  // Far beyond anything drawn, and room for the arithmetic of layout in 32 bits.
  int32_t b[4];
  for (int i = 0; i < 4; ++i) b[i] = Clamp(ch->bounds[i], -kFieldLimit, kFieldLimit);
  // Rect order is xmin, xmax, ymin, ymax; for example, bounds 0..2000 become 40..1960 on each
  // axis.
  f->fieldRect = {b[0] + kFieldInset, b[1] - kFieldInset, b[2] + kFieldInset, b[3] - kFieldInset};
  // A field narrower or shorter than twice the inset collapses to zero size instead of inverting.
  if (f->fieldRect.xmax < f->fieldRect.xmin) f->fieldRect.xmax = f->fieldRect.xmin;
  if (f->fieldRect.ymax < f->fieldRect.ymin) f->fieldRect.ymax = f->fieldRect.ymin;
  return true;
}

// Safe to call after a failed parse, because free ignores null. Pointers are nulled and counts
// zeroed so a later free or reuse finds nothing stale.
void FreeEditText(SEditText* f) {
  std::free(f->text);
  std::free(f->lineStarts);
  std::free(f->lineIndented);
  std::free(f->lineX);
  std::free(f->widths);
  f->text = nullptr;
  f->lineStarts = f->lineX = f->widths = nullptr;
  f->lineIndented = nullptr;
  f->length = f->lineCount = f->lineCapacity = f->widthsCapacity = 0;
}

void ChooseDeviceFont(SEditText* field, SFontMovie* fonts, SFontRecord* out) {
  std::memset(out, 0, sizeof *out);
  // Stays -1 unless a DefineFont2 offset table provides the code table.
  out->codeTableOffset = -1;
  out->height = field->fontHeight;
  uint16_t id = field->fontId;
  const SCharDef* f = nullptr;
  if (field->flags & kEditHasFont) {
    const STimeline* dictionary = field->character ? field->character->timeline : nullptr;
    f = dictionary ? dictionary->FindCharacter(id) : nullptr;
  } else {
    // Without an own font, the id (1 by default) names a font of the device-font movie.
    f = fonts ? fonts->Font(id) : nullptr;
  }
  if (!FontUsable(f)) {
    // No usable font: the name and size fall back to 360 twips, and font stays null, so no glyphs
    // are found.
    std::strcpy(out->name, "Times New Roman");
    out->height = 360;
    return;
  }
  const uint8_t* script = f->timeline->script;
  if (f->tagCode == kTagDefineFont2) {
    // The name block (a length byte, the name, the glyph count) ends where the offsets start.
    uint32_t block = f->data - f->nameBlockLength;
    if (f->nameBlockLength >= 3 && f->nameBlockLength <= f->data && block < f->tagEnd) {
      uint32_t n = script[block];
      if (n > 255) n = 255;
      // A name that would run past the tag becomes empty.
      if (block + 1 + n > f->tagEnd) n = 0;
      std::memcpy(out->name, script + block + 1, n);
      out->name[n] = 0;
    }
    out->bold = (f->fontFlags & 0x01) != 0;
    out->italic = (f->fontFlags & 0x02) != 0;
    out->doubleByte = (f->fontFlags & 0x40) != 0;
  } else if (f->fontInfo != kNoData && f->fontInfo < f->fontInfoEnd && f->fontInfoEnd <= f->timeline->scriptLength) {
    uint32_t n = script[f->fontInfo];
    uint32_t at = f->fontInfo + 1;
    // Room is needed for the name and its flags byte; otherwise the name is left empty.
    if (at + n + 1 > f->fontInfoEnd) n = 0;
    std::memcpy(out->name, script + at, n);
    out->name[n] = 0;
    if (at + n < f->fontInfoEnd) {
      uint8_t flags = script[at + n];
      out->bold = (flags & 0x02) != 0;
      out->italic = (flags & 0x04) != 0;
    }
  }
  if (!(field->flags & kEditUseOutlines)) {
    // A device font of the font movie: the family by name, the style by offset.
    uint16_t base = kFontTimes;
    if (NameIs(out->name, "_sans")) base = kFontArial;
    else if (NameIs(out->name, "_typewriter")) base = kFontCourier;
    uint16_t style = (out->bold ? kFontBold : 0) + (out->italic ? kFontItalic : 0);
    f = fonts ? fonts->Font(static_cast<uint16_t>(base + style)) : nullptr;
    if (!FontUsable(f)) {
      // A missing device font keeps the name and style but draws no glyphs.
      out->font = nullptr;
      return;
    }
  }
  out->font = f;
  // The code table follows the glyph shapes; its offset is the offset-table entry at index
  // glyphCount, one past the last glyph.
  out->codeTableOffset = f->tagCode == kTagDefineFont2 ? OffsetEntry(f, f->glyphCount) : -1;
}

// Binary search over the font's code table, which must be sorted ascending; the matching position
// is the glyph index.
uint16_t FindGlyph(uint16_t code, const SFontRecord& fr) {
  const SCharDef* f = fr.font;
  if (!f) return kNoGlyph;
  const uint8_t* script = f->timeline->script;
  uint64_t table;
  uint64_t end;
  bool wide;
  if (f->tagCode == kTagDefineFont2) {
    if (fr.codeTableOffset < 0) return kNoGlyph;
    table = static_cast<uint64_t>(f->data) + static_cast<uint64_t>(fr.codeTableOffset);
    end = f->tagEnd;
    wide = (f->fontFlags & 0x04) != 0;
  } else {
    // A DefineFont's codes come with its DefineFontInfo, after the name and the flags.
    if (f->fontInfo == kNoData || f->fontInfo >= f->fontInfoEnd) return kNoGlyph;
    uint32_t n = script[f->fontInfo];
    // The codes start after the length byte, the name and the flags byte; bit 0x01 of that flags
    // byte selects 16-bit codes.
    table = static_cast<uint64_t>(f->fontInfo) + 1 + n + 1;
    end = f->fontInfoEnd;
    if (table > end) return kNoGlyph;
    wide = (script[table - 1] & 0x01) != 0;
  }
  uint32_t size = wide ? 2 : 1;
  uint64_t count = f->glyphCount;
  // The count is cut to the entries that fit; for example, a table at 100, an end at 110 and
  // 16-bit codes give at most 5 entries.
  if (table + count * size > end) count = table < end ? (end - table) / size : 0;
  int64_t lo = 0, hi = static_cast<int64_t>(count) - 1;
  while (lo <= hi) {
    int64_t mid = (lo + hi) / 2;
    const uint8_t* p = script + table + static_cast<uint64_t>(mid) * size;
    uint32_t c = wide ? Word(p) : p[0];
    if (c == code) return static_cast<uint16_t>(mid);
    if (c < code) lo = mid + 1;
    else hi = mid - 1;
  }
  return kNoGlyph;
}

void SetEditTextString(SEditText* f, const char* s, int32_t most) {
  if (!s) s = "";
  size_t n = std::strlen(s);
  // The cap keeps (n + 1) * 2 bytes below 0x7FFFFFF0 and the length inside int32.
  if (n > 0x7FFFFFF0u / sizeof(uint16_t)) n = 0x7FFFFFF0u / sizeof(uint16_t);
  // A zero or negative limit gives empty text.
  if (n > static_cast<size_t>(most > 0 ? most : 0)) n = static_cast<size_t>(most > 0 ? most : 0);
  uint16_t* text = static_cast<uint16_t*>(std::malloc((n + 1) * sizeof(uint16_t)));
  if (!text) return;  // the old text stays
  // Each byte is widened unsigned, so 0xE9 becomes 233, not a negative value.
  for (size_t i = 0; i < n; ++i) text[i] = static_cast<uint8_t>(s[i]);
  text[n] = 0;
  std::free(f->text);
  f->text = text;
  f->length = static_cast<int32_t>(n);
  f->layoutStale = true;
  // The layout is now stale and is rebuilt by the next draw or mouse event, but the selection must
  // already lie inside the new length.
  f->selStart = Clamp(f->selStart, 0, f->length);
  f->selEnd = Clamp(f->selEnd, 0, f->length);
}

bool EditTextEquals(const SEditText* f, const char* s) {
  if (!s) s = "";
  int32_t i = 0;
  // Compares widened bytes and stops at the first difference; for example, "ab" against the text
  // "abc" is false, because both must end together.
  for (; s[i] && i < f->length; ++i)
    if (f->text[i] != static_cast<uint8_t>(s[i])) return false;
  return !s[i] && i == f->length;
}

bool BuildLineStarts(SEditText* f, int32_t avail) {
  if (avail < 0) avail = 0;
  f->lineCount = 0;
  // Ensures the arrays exist even for empty text, which still yields one line.
  if (!GrowLines(f, 1)) return false;
  bool wrap = (f->flags & kEditWordWrap) != 0;
  int32_t start = 0;
  bool indented = true;
  int64_t x = f->indent;
  int32_t i = 0;
  // Records the current line and starts the next; growing for lineCount + 2 leaves room for the
  // end entry written after the loop. After a CR the next line begins at the indent; after an LF
  // or a wrap it begins at 0.
  auto endLine = [&](int32_t next, bool nextIndented) -> bool {
    if (!GrowLines(f, f->lineCount + 2)) return false;
    f->lineStarts[f->lineCount] = start;
    f->lineIndented[f->lineCount] = indented;
    ++f->lineCount;
    start = next;
    indented = nextIndented;
    x = nextIndented ? f->indent : 0;
    return true;
  };
  while (i < f->length) {
    uint16_t c = f->text[i];
    if (c == 10 || c == 13) {
      // Each break ends a line: CR LF leaves an empty line between.
      if (!endLine(i + 1, c == 13)) return false;
      ++i;
      continue;
    }
    int64_t w = f->widths ? f->widths[i] : 0;
    // Wrap only with word wrap, only on overflow, and only when the line already holds a
    // character; a space never triggers it. For example, "ab cd" with 100-twip widths and 350
    // available: 'c' at x = 300 overflows, and the line breaks after the space at index 3.
    if (wrap && x + w > avail && i > start && c != ' ') {
      // Break after the last space or '-' of the line, else before this character; a line
      // always keeps at least one character, and spaces may hang past the edge.
      int32_t brk = i;
      for (int32_t k = i - 1; k >= start; --k) {
        if (f->text[k] == ' ' || f->text[k] == '-') {
          brk = k + 1;
          break;
        }
      }
      if (!endLine(brk, false)) return false;
      i = brk;
      continue;
    }
    x += w;
    ++i;
  }
  // The last line is always closed, so empty text gives one line from 0 to 0, followed by the end
  // entry.
  if (!endLine(f->length, false)) return false;
  f->lineStarts[f->lineCount] = f->length;
  return true;
}

int32_t VisibleLines(const SEditText* f) {
  // Counts the first line plus each full line height that fits below the first ascent; for
  // example, a 1000-twip field with ascent 200 and line height 300 gives 800 / 300 = 2, plus 1,
  // for 3 lines.
  if (f->lineHeight <= 0) return 0;
  int32_t h = f->fieldRect.ymax - f->fieldRect.ymin - f->ascent;
  int32_t n = h / f->lineHeight;
  return (n > 0 ? n : 0) + 1;
}

int32_t GetMaxScroll(const SEditText* f) {
  int32_t m = f->lineCount - VisibleLines(f);
  return m > 0 ? m : 0;
}

void EditTextMouse(SEditText* f, const SPoint& point, bool down, uint32_t now) {
  // The lines of a replaced text are built before the mouse walks them; a field that cannot be
  // laid out now ignores the mouse.
  if (f->layoutStale && f->object && f->object->stage && f->object->stage->fields)
    f->object->stage->fields->LayOutField(f->object);
  if (f->layoutStale) return;
  if ((f->flags & kEditNoSelect) || f->lineHeight <= 0 || f->lineCount <= 0) return;
  // Times are kept to 31 bits, and the masked difference stays small when the clock wraps.
  now &= 0x7FFFFFFFu;
  // A double click is a new press at the exact raster point of the last press, within
  // kDoubleClickMs of it.
  if (down && !f->mouseDown && f->hasLastClick && point.x == f->lastClickPoint.x && point.y == f->lastClickPoint.y &&
      ((now - f->lastClickTime) & 0x7FFFFFFFu) < kDoubleClickMs) {
    // A double click: the word around the caret.
    int32_t a = f->selEnd, b = f->selEnd;
    while (b < f->length && !IsWordEnd(f->text[b])) ++b;
    while (a > 0 && !IsWordEnd(f->text[a - 1])) --a;
    f->selStart = a;
    f->selEnd = b;
    f->dragging = false;
    f->mouseDown = false;
    // Cleared so that a third press starts a new click instead of another double click.
    f->hasLastClick = false;
    return;
  }
  if (down && !f->mouseDown) {
    f->lastClickPoint = point;
    f->lastClickTime = now;
    f->hasLastClick = true;
  }
  f->mouseDown = down;
  SMatrix inv;
  // Maps the raster point back into field twips through the inverse of the last draw's matrix.
  MatrixInvert(f->matrix, &inv);
  SPoint p;
  MatrixTransformPoint(inv, point, &p);
  f->mousePoint = p;
  int32_t visible = VisibleLines(f);
  // The row under the point, computed in 64 bits, is limited to the visible rows; the vertical
  // scroll is then added and the result clamped to existing lines.
  int64_t down64 = (static_cast<int64_t>(p.y) - f->fieldRect.ymin) / f->lineHeight;
  int32_t line = static_cast<int32_t>(down64 < 0 ? 0 : (down64 > visible ? visible : down64));
  line = Clamp(line, 0, visible > 0 ? visible - 1 : 0) + f->vScroll;
  line = Clamp(line, 0, f->lineCount - 1);
  int32_t i = f->lineStarts[line];
  int32_t end = f->lineStarts[line + 1];
  // Without word wrap, the horizontal scroll skips the same number of characters on every line.
  if (!(f->flags & kEditWordWrap)) i = Clamp(i + f->hScroll, i, end);
  int64_t x = f->lineX[line];
  int32_t right = f->fieldRect.xmax - f->rightMargin;
  while (i < end) {
    int32_t w = f->widths ? f->widths[i] : 0;
    // The caret lands before the first character whose midpoint lies right of the point; for
    // example, a 100-twip glyph at x = 0 puts the caret before it for a point at 40 and after it
    // for a point at 60. The walk also stops past the right margin.
    if (p.x < x + w / 2 || x > right) break;
    x += w;
    ++i;
  }
  // The caret goes before a line's break, not after it.
  if (i == end && i > f->lineStarts[line] && line + 1 < f->lineCount) {
    if (IsBreak(f->text[i - 1])) --i;
  }
  // A drag moves only the caret end, and a release ends the drag; a press that is not a drag
  // collapses the selection at the caret and starts one.
  if (f->dragging) {
    f->selEnd = i;
    if (!down) f->dragging = false;
    f->scrollToCaret = true;
  } else if (down) {
    f->selStart = f->selEnd = i;
    f->dragging = true;
    f->scrollToCaret = true;
  }
}

// One step per call: a line vertically and a character horizontally, towards the last mouse point,
// while a drag is held outside the field.
bool ScrollEditText(SEditText* f) {
  if (!f->mouseDown || !f->dragging || f->lineCount <= 0) return false;
  const SPoint& p = f->mousePoint;
  const SRect& r = f->fieldRect;
  bool changed = false;
  // Scrolls up only while the point is above the field, the caret can still move back, and a line
  // is hidden above.
  if (p.y < r.ymin && f->selEnd > 0 && f->vScroll > 0) {
    --f->vScroll;
    changed = true;
  } else if (p.y > r.ymax && f->selEnd < f->length) {
    int32_t limit = GetMaxScroll(f);
    if (limit > f->lineCount - 1) limit = f->lineCount - 1;
    if (f->vScroll < limit) {
      ++f->vScroll;
      changed = true;
    }
  }
  if (!(f->flags & kEditWordWrap)) {
    // Horizontal scrolling uses the caret's line, measured without its break characters.
    int32_t line = LineOf(f, f->selEnd);
    int32_t start = f->lineStarts[line], end = f->lineStarts[line + 1];
    while (end > start && IsBreak(f->text[end - 1])) --end;
    if (p.x > r.xmax && f->selEnd < end && start + f->hScroll < end) {
      ++f->hScroll;
      changed = true;
    } else if (p.x < r.xmin && f->selEnd > start && f->hScroll > 0) {
      --f->hScroll;
      changed = true;
    }
  }
  return changed;
}

}  // namespace movie
