// Laying a field out and drawing it: metrics and widths from the font, lines, scrolling to the
// caret, then border, selection bars, glyphs and the caret as edges of the field's object.
#include <cstdlib>
#include <cstring>

#include "MovieCtrl/shape/SShapeParser.h"
#include "MovieCtrl/stage/SStage.h"
#include "MovieCtrl/swf/STagCode.h"
#include "MovieCtrl/swf/STimeline.h"
#include "MovieCtrl/text/SEditText.h"
#include "MovieCtrl/text/SFontMovie.h"

namespace movie {

namespace {

// Without a layout block a font says nothing of its size: these stand in (per 1024 of the height).
const int32_t kFallbackAscent = 922;
// Per 1024 of the height; for example, at height 240 they give ascent 216, descent 48 and advance
// 120.
const int32_t kFallbackDescent = 205;
const int32_t kFallbackAdvance = 512;

uint32_t Word(const uint8_t* p) { return static_cast<uint32_t>(p[0] | p[1] << 8); }

bool IsBreak(uint16_t c) { return c == 10 || c == 13; }

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Multiplies in 64 bits, then truncates toward zero.
int32_t Scaled(int64_t units, int32_t height) { return static_cast<int32_t>(units * height / 1024); }

// Where a DefineFont2's layout block starts (its ascent), or 0 when the font has none.
uint64_t LayoutBlock(const SFontRecord& fr) {
  // After the code table comes the layout block: ascent, descent, leading (6 bytes), then one
  // 16-bit advance per glyph. All of it must fit inside the tag, or 0 is returned.
  const SCharDef* f = fr.font;
  if (!f || f->tagCode != kTagDefineFont2 || !(f->fontFlags & 0x80) || fr.codeTableOffset < 0) return 0;
  uint64_t codes = static_cast<uint64_t>(f->glyphCount) * ((f->fontFlags & 0x04) ? 2 : 1);
  uint64_t at = static_cast<uint64_t>(f->data) + static_cast<uint64_t>(fr.codeTableOffset) + codes;
  if (at + 6 + 2ull * f->glyphCount > f->tagEnd) return 0;
  return at;
}

bool GrowWidths(SEditText* f, int32_t n) {
  if (n <= f->widthsCapacity) return true;
  int32_t cap = f->widthsCapacity ? f->widthsCapacity : 16;
  while (cap < n) cap = cap > 0x3FFFFFFF ? n : cap * 2;
  int32_t* w = static_cast<int32_t*>(std::realloc(f->widths, sizeof(int32_t) * cap));
  if (!w) return false;
  f->widths = w;
  f->widthsCapacity = cap;
  return true;
}

// The character shown at i: a '*' for every character of a password field.
uint16_t Shown(const SEditText* f, int32_t i) { return (f->flags & kEditPassword) ? '*' : f->text[i]; }

int32_t LineOf(const SEditText* f, int32_t i) {
  int32_t line = 0;
  while (line + 1 < f->lineCount && f->lineStarts[line + 1] <= i) ++line;
  return line;
}

int32_t AvailableWidth(const SEditText* f) {
  // The field width minus both margins, clamped to [0, INT32_MAX].
  int64_t w = static_cast<int64_t>(f->fieldRect.xmax) - f->fieldRect.xmin - f->leftMargin - f->rightMargin;
  return w > 0 ? static_cast<int32_t>(w > INT32_MAX ? INT32_MAX : w) : 0;
}

// The end of a line without its break characters.
int32_t DrawnEnd(const SEditText* f, int32_t line) {
  int32_t start = f->lineStarts[line], end = f->lineStarts[line + 1];
  while (end > start && IsBreak(f->text[end - 1])) --end;
  return end;
}

// The first character drawn on a line: without word wrap it is shifted by hScroll, but never past
// the line's end.
int32_t FirstDrawn(const SEditText* f, int32_t line) {
  int32_t start = f->lineStarts[line];
  if (f->flags & kEditWordWrap) return start;
  int64_t first = static_cast<int64_t>(start) + f->hScroll;
  int32_t end = f->lineStarts[line + 1];
  return first > end ? end : static_cast<int32_t>(first);
}

void PlaceLines(SEditText* f) {
  int32_t avail = AvailableWidth(f);
  for (int32_t line = 0; line < f->lineCount; ++line) {
    // Left-aligned lines start at the left margin, plus the indent when flagged.
    int64_t x = static_cast<int64_t>(f->fieldRect.xmin) + f->leftMargin + (f->lineIndented[line] ? f->indent : 0);
    if (f->align == kAlignRightText || f->align == kAlignCenterText) {
      // Right and center alignment share out the room left by the drawn characters; for example,
      // 1000 available with 600 used moves a centered line by 200.
      int64_t used = f->lineIndented[line] ? f->indent : 0;
      for (int32_t i = FirstDrawn(f, line), end = DrawnEnd(f, line); i < end; ++i) used += f->widths[i];
      int64_t room = avail - used;
      if (room > 0) x += f->align == kAlignRightText ? room : room / 2;
    }
    f->lineX[line] = static_cast<int32_t>(x > INT32_MAX ? INT32_MAX : (x < INT32_MIN ? INT32_MIN : x));
  }
}

// The vertical scroll is fixed first, so the caret's line is visible; then, without word wrap, the
// horizontal scroll.
void ScrollToCaret(SEditText* f) {
  int32_t visible = VisibleLines(f);
  int32_t line = LineOf(f, f->selEnd);
  if (line < f->vScroll) f->vScroll = line;
  else if (visible > 0 && line >= f->vScroll + visible) f->vScroll = line - visible + 1;
  if (f->flags & kEditWordWrap) return;
  int32_t start = f->lineStarts[line];
  int32_t col = f->selEnd - start;
  int32_t width = AvailableWidth(f);
  if (col < f->hScroll) {
    // Back: keep a quarter of the width of text left of the caret.
    int32_t k = f->selEnd;
    int64_t w = 0;
    while (k > start && w + f->widths[k - 1] <= width / 4) w += f->widths[--k];
    f->hScroll = k - start;
    return;
  }
  // Sums the widths from the first visible character to the caret, then drops characters on the
  // left until the sum fits the width.
  int64_t w = 0;
  for (int32_t i = start + f->hScroll; i < f->selEnd; ++i) w += f->widths[i];
  while (w > width && f->hScroll < col) w -= f->widths[start + f->hScroll++];
}

// Holds the sink, matrix and colour transform for one draw, and adds every shape as edges to the
// object's edge list.
struct Painter {
  SEditText* field;
  SPlacedObject* object;
  SEdgeSink sink;
  SMatrix matrix;
  SColorTransform cxform;
  SRasterColor* colors[4];  // 0 white, 1 text, 2 black, 3 white (selected glyphs)

  void MakeColors() {
    std::memset(colors, 0, sizeof colors);
    // A clip object fills all four slots with one clip colour, so everything drawn only forms its
    // mask.
    if (object->clipDepth) {
      SRasterColor* clip = NewClipColor(sink);
      for (SRasterColor*& c : colors) c = clip;
      return;
    }
    const uint32_t packed[4] = {0xFFFFFFFFu, field->textColor, 0xFF000000u, 0xFFFFFFFFu};
    for (uint32_t i = 0; i < 4; ++i) {
      SObjectColor* oc = NewObjectColor(sink, i);
      // A slot whose colour could not be made stays null, and Rect, Glyph and Caret skip null
      // colours.
      if (!oc) continue;
      uint32_t c = CxformApply(cxform, packed[i]);
      SetSolidColor(&oc->color, c & 255, (c >> 8) & 255, (c >> 16) & 255, c >> 24);
      BuildColorCache(&oc->color);
      colors[i] = &oc->color;
    }
  }

  void Rect(const SRect& r, SRasterColor* color, bool stroke) {
    if (color && r.xmin < r.xmax && r.ymin < r.ymax) AddRectEdges(object->stage, r, matrix, color, &object->edges, stroke);
  }

  void Glyph(const SFontRecord& fr, uint16_t glyph, int32_t x, int32_t y, SRasterColor* color) {
    const SCharDef* font = fr.font;
    // The glyph's shape offset is read from the offset table (4-byte entries with flag 0x08), and
    // both the entry and the shape start are checked against the tag end.
    if (!font || !color || glyph >= font->glyphCount) return;
    bool wide = (font->fontFlags & 0x08) != 0;
    uint64_t entry = static_cast<uint64_t>(font->data) + static_cast<uint64_t>(glyph) * (wide ? 4 : 2);
    if (entry + (wide ? 4 : 2) > font->tagEnd) return;
    const uint8_t* e = font->timeline->script + entry;
    uint64_t offset = wide ? (Word(e) | static_cast<uint64_t>(Word(e + 2)) << 16) : Word(e);
    uint64_t at = static_cast<uint64_t>(font->data) + offset;
    if (at >= font->tagEnd) return;
    // The product is taken in 64 bits and capped at INT32_MAX before it becomes the matrix scale.
    SFixed scale = static_cast<SFixed>(static_cast<int64_t>(fr.height) * 64 > INT32_MAX ? INT32_MAX : fr.height * 64);
    // Translates the glyph to the pen position and baseline, then applies the draw matrix.
    SMatrix gm = {scale, 0, 0, scale, x, y}, full;
    MatrixConcat(gm, matrix, &full);
    SShapeParser p;
    if (ParserInit(&p, sink, font, static_cast<uint32_t>(at), full, cxform)) {
      p.glyphColor = color;
      BuildShape(&p, false);
    }
  }

  // A stroke of width 1 from the line's top to its bottom, in raster units.
  void Caret(int32_t x, int32_t top, int32_t bottom, SRasterColor* color) {
    if (!color) return;
    SPoint a, b;
    MatrixTransformPoint(matrix, {x, top}, &a);
    MatrixTransformPoint(matrix, {x, bottom}, &b);
    SStroker s;
    InitStroker(&s, sink.edgePool, &object->edges);
    s.antialias = sink.antialias;
    s.incomplete = sink.incomplete;
    SCurve c;
    CurveSetLine(a, b, &c);
    BeginStroke(&s, 1, color);
    AddStrokeCurve(&s, c);
    EndStroke(&s);
  }
};

}  // namespace

void DrawEditText(SEditText* f, const SMatrix& matrix, const SColorTransform& cxform, bool draw,
                  const SFieldContext& context) {
  if (!f->text) return;
  bool device = !(f->flags & kEditUseOutlines);
  // Without device fonts nothing is laid out, and layoutStale stays set.
  if (device && (!context.fonts || !context.fonts->Load())) return;
  // Only a real draw stores the matrix, which the mouse code inverts.
  if (draw) f->matrix = matrix;
  ChooseDeviceFont(f, context.fonts, &f->fontRecord);
  const SFontRecord& fr = f->fontRecord;
  int32_t height = fr.height;

  // Metrics and advances: a DefineFont2's layout block, else stand-ins.
  uint64_t layout = LayoutBlock(fr);
  const uint8_t* script = fr.font ? fr.font->timeline->script : nullptr;
  int32_t fontAscent = kFallbackAscent, fontDescent = kFallbackDescent;
  if (layout) {
    fontAscent = static_cast<int32_t>(Word(script + layout));
    fontDescent = static_cast<int32_t>(Word(script + layout + 2));
  }
  f->ascent = Scaled(fontAscent, height);
  // Leading plus ascent plus descent, clamped into int32.
  int64_t lh = static_cast<int64_t>(f->leading) + f->ascent + Scaled(fontDescent, height);
  f->lineHeight = static_cast<int32_t>(lh > INT32_MAX ? INT32_MAX : (lh < INT32_MIN ? INT32_MIN : lh));

  // Room for at least one entry, even for empty text.
  if (!GrowWidths(f, f->length + 1)) return;
  for (int32_t i = 0; i < f->length; ++i) {
    int32_t w = 0;
    // Breaks and characters without a glyph are zero width; password fields measure '*'.
    if (fr.font && !IsBreak(f->text[i])) {
      uint16_t g = FindGlyph(Shown(f, i), fr);
      if (g != kNoGlyph) {
        if (layout) w = Scaled(static_cast<int16_t>(Word(script + layout + 6 + 2ull * g)), height);
        else w = Scaled(kFallbackAdvance, height);
      }
    }
    f->widths[i] = w;
  }
  if (!BuildLineStarts(f, AvailableWidth(f))) {
    // With no lines, nothing is drawn and the layout stays stale.
    f->lineCount = 0;
    return;
  }
  PlaceLines(f);
  f->layoutStale = false;
  int32_t visible = VisibleLines(f);
  if (f->scrollToCaret && draw) {
    ScrollToCaret(f);
    f->scrollToCaret = false;
  }
  // Scrolls are clamped after every layout, because the line count may have shrunk.
  f->vScroll = Clamp(f->vScroll, 0, GetMaxScroll(f));
  if (f->hScroll < 0 || (f->flags & kEditWordWrap)) f->hScroll = 0;
  if (!draw) return;

  SPlacedObject* o = f->object;
  if (!o || !o->stage) return;
  Painter paint;
  paint.field = f;
  paint.object = o;
  paint.sink = o->stage->SinkFor(o);
  paint.matrix = matrix;
  paint.cxform = cxform;
  paint.MakeColors();
  const SRect& r = f->fieldRect;
  if (f->flags & kEditBorder) {
    // The border is a white fill, then a black outline.
    paint.Rect(r, paint.colors[0], false);
    paint.Rect(r, paint.colors[2], true);
  }
  int32_t selA = f->selStart < f->selEnd ? f->selStart : f->selEnd;
  int32_t selB = f->selStart < f->selEnd ? f->selEnd : f->selStart;
  // The caret is drawn only in a focused field that is not read-only.
  bool caret = context.showCaret && !(f->flags & kEditReadOnly);
  int32_t caretLine = caret ? LineOf(f, f->selEnd) : -1;
  bool wrap = (f->flags & kEditWordWrap) != 0;
  int32_t right = r.xmax - f->rightMargin;
  int64_t baseline = static_cast<int64_t>(r.ymin) + f->ascent;
  for (int32_t line = f->vScroll; line < f->lineCount && line < f->vScroll + visible; ++line, baseline += f->lineHeight) {
    // Stops before the baseline leaves half the int32 range, so top and bottom stay representable.
    if (baseline > INT32_MAX / 2 || baseline < INT32_MIN / 2) break;
    int32_t y = static_cast<int32_t>(baseline);
    int32_t top = y - f->ascent, bottom = top + f->lineHeight;
    int64_t x = f->lineX[line];
    int32_t end = DrawnEnd(f, line);
    int64_t barFrom = 0, barTo = 0;
    bool bar = false;
    int64_t caretX = -1;
    bool caretHere = line == caretLine;
    for (int32_t i = FirstDrawn(f, line); i < end; ++i) {
      int32_t w = f->widths[i];
      // Without word wrap, characters past the right margin end the line.
      if (!wrap && x + w > right) break;
      if (caretHere && i == f->selEnd) caretX = x;
      bool selected = i >= selA && i < selB;
      if (selected) {
        // One bar spans the selected characters of the line, and selected glyphs use the white
        // slot.
        if (!bar) barFrom = x;
        bar = true;
        barTo = x + w;
      }
      uint16_t g = FindGlyph(Shown(f, i), fr);
      if (g != kNoGlyph)
        paint.Glyph(fr, g, static_cast<int32_t>(x), y, selected ? paint.colors[3] : paint.colors[1]);
      x += w;
    }
    // A caret after the last drawn character sits at the line end, if that end is visible.
    if (caretHere && caretX < 0 && f->selEnd >= FirstDrawn(f, line) && f->selEnd <= end && (wrap || x <= right))
      caretX = x;
    if (bar) paint.Rect(SRect{static_cast<int32_t>(barFrom), static_cast<int32_t>(barTo), top, bottom}, paint.colors[2], false);
    if (caretX >= 0) paint.Caret(static_cast<int32_t>(caretX), top, bottom, paint.colors[1]);
  }
  // When a drag outside the field scrolled a step, the object is invalidated.
  if (!(f->flags & kEditNoSelect) && ScrollEditText(f)) o->stage->InvalidateObject(o);
}

}  // namespace movie
