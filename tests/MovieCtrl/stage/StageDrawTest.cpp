// Shapes drawn through the stage into 32-bit bits: every fill kind, curves, clipping, clamping,
// clip layers, morphs and texts, compared with the pixels the definitions call for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "MovieCtrl/geom/SAssert.h"
#include "MovieCtrl/shape/SShapeParser.h"
#include "StageBytes.h"

using namespace stage_test;
using movie::SPlacedObject;

namespace {

const std::vector<int32_t> kFull = {0, 1280, 0, 1280};

std::vector<uint8_t> ShowEnd() {
  SwfBytes t;
  t.Tag(1, {}).Tag(0, {});
  return t.b;
}

// A movie with one shape of the given fills covering (x0, y0)-(x1, y1) twips, placed at depth 1.
std::vector<uint8_t> OneShape(const std::vector<uint8_t>& fills, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                              int code = 2) {
  Shape s;
  s.Rect(x0, y0, x1, y1, 1);
  return Cat({DefineShape(code, 1, kFull, fills, {}, s), PlaceObject2(2, 1, 1), ShowEnd()});
}

int Red(uint32_t p) { return (p >> 16) & 255; }
int Blue(uint32_t p) { return p & 255; }

TEST(StageDraw, SolidFillCoversItsRectangleOnTheBackground) {
  // The fill count as one byte, and as 255 then a 16-bit count (in DefineShape too).
  for (bool wide : {false, true}) {
    std::vector<uint8_t> count = wide ? Cat({{255}, U16(1)}) : std::vector<uint8_t>{1};
    Harness h(OneShape(Cat({count, SolidFill(200, 10, 30)}), 320, 320, 960, 960));
    h.Frame(0);
    EXPECT_EQ(h.Pixel(32, 32), 0xC80A1Eu);
    EXPECT_EQ(h.Pixel(17, 17), 0xC80A1Eu);
    EXPECT_EQ(h.Pixel(46, 46), 0xC80A1Eu);
    EXPECT_EQ(h.Pixel(10, 10), 0xFFFFFFu);  // white background
    EXPECT_EQ(h.Pixel(50, 32), 0xFFFFFFu);
  }
}

TEST(StageDraw, BackgroundTagAndTransparentFill) {
  SwfBytes bg;
  bg.Tag(9, {0, 0, 255});
  Harness h(Cat({bg.b, OneShape(Cat({{1}, SolidFill(255, 0, 0, 128)}), 0, 0, 640, 1280, 32)}));
  h.Frame(0);
  EXPECT_EQ(h.Pixel(50, 10), 0x0000FFu);
  uint32_t mixed = h.Pixel(10, 10);
  EXPECT_NEAR(Red(mixed), 128, 3);
  EXPECT_NEAR(Blue(mixed), 127, 3);
}

TEST(StageDraw, FocusRectangleIsAYellowFrameInside) {
  Harness h(OneShape(Cat({{1}, SolidFill(0, 0, 255)}), 0, 0, 1280, 1280));
  h.Frame(0);
  for (bool show : {true, false}) {
    h.stage->showFocus = show;
    h.stage->focusRect = {8, 40, 8, 40};
    h.stage->DamageAll();
    h.stage->DrawStage();
    uint32_t frame = show ? 0xFFFF00u : 0x0000FFu;
    EXPECT_EQ(h.Pixel(8, 20), frame);
    EXPECT_EQ(h.Pixel(10, 20), frame);
    EXPECT_EQ(h.Pixel(39, 20), frame);
    EXPECT_EQ(h.Pixel(20, 37), frame);
    EXPECT_EQ(h.Pixel(11, 20), 0x0000FFu);
    EXPECT_EQ(h.Pixel(7, 20), 0x0000FFu);
    EXPECT_EQ(h.Pixel(20, 20), 0x0000FFu);
  }
}

TEST(StageDraw, LinearGradientRunsAcrossTheShape) {
  // The gradient square (-16384..16384) scaled onto 0..1280 twips.
  auto g = GradientFill(0x10, MatrixBytes(2560, 2560, 640, 640), {{0, 0x000000}, {255, 0xFFFFFF}}, false);
  Harness h(OneShape(Cat({{1}, g}), 0, 0, 1280, 1280));
  h.Frame(0);
  int left = Red(h.Pixel(1, 30)), mid = Red(h.Pixel(32, 30)), right = Red(h.Pixel(62, 30));
  EXPECT_LT(left, 16);
  EXPECT_NEAR(mid, 128, 10);
  EXPECT_GT(right, 240);
  EXPECT_EQ(Red(h.Pixel(32, 2)), Red(h.Pixel(32, 60)));  // constant along y
}

TEST(StageDraw, RadialGradientFromTheCentre) {
  auto g = GradientFill(0x12, MatrixBytes(2560, 2560, 640, 640), {{0, 0xFF0000}, {255, 0x0000FF}}, false);
  Harness h(OneShape(Cat({{1}, g}), 0, 0, 1280, 1280));
  h.Frame(0);
  uint32_t c = h.Pixel(32, 32), edge = h.Pixel(63, 32), corner = h.Pixel(1, 1);
  EXPECT_GT(Red(c), 240);
  EXPECT_LT(Blue(c), 16);
  EXPECT_GT(Blue(edge), 230);
  EXPECT_EQ(corner, 0x0000FFu);  // beyond the last stop
}

TEST(StageDraw, GradientWithMoreThanEightStopsKeepsEightAndReadsOn) {
  std::vector<std::pair<int, uint32_t>> stops;
  for (int i = 0; i < 10; ++i) stops.push_back({i * 28, 0x00FF00});
  auto g = GradientFill(0x10, MatrixBytes(2560, 2560, 640, 640), stops, false);
  // The second fill must still be read correctly after the ten stops.
  Shape s;
  s.Rect(0, 0, 640, 1280, 1).Rect(640, 0, 1280, 1280, 2);
  auto tags = Cat({DefineShape(2, 1, kFull, Cat({{2}, g, SolidFill(0, 0, 255)}), {}, s), PlaceObject2(2, 1, 1),
                   ShowEnd()});
  Harness h(tags);
  h.Frame(0);
  EXPECT_EQ(h.Pixel(10, 30), 0x00FF00u);
  EXPECT_EQ(h.Pixel(50, 30), 0x0000FFu);
}

TEST(StageDraw, GradientWithoutStopsIsTransparent) {
  auto g = GradientFill(0x10, MatrixBytes(2560, 2560, 640, 640), {}, false);
  Harness h(OneShape(Cat({{1}, g}), 0, 0, 1280, 1280));
  h.Frame(0);
  EXPECT_EQ(h.Pixel(32, 32), 0xFFFFFFu);
}

std::vector<uint8_t> LosslessBitmap(uint16_t id) {
  // 2 x 2 texels, format 5 (pad, red, green, blue): red, green / blue, white.
  std::vector<uint8_t> raw = {255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255};
  std::vector<uint8_t> body = Cat({U16(id), {5}, U16(2), U16(2), Deflate(raw)});
  SwfBytes t;
  t.Tag(20, body, true);
  return t.b;
}

TEST(StageDraw, ClippedBitmapFillMapsTexels) {
  // One texel = 640 twips = 32 pixels.
  std::vector<uint8_t> fill = Cat({{0x41}, U16(7), MatrixBytes(640 << 16, 640 << 16, 0, 0)});
  Harness h(Cat({LosslessBitmap(7), OneShape(Cat({{1}, fill}), 0, 0, 1280, 1280)}));
  h.Frame(0);
  EXPECT_EQ(h.Pixel(10, 10), 0xFF0000u);
  EXPECT_EQ(h.Pixel(50, 10), 0x00FF00u);
  EXPECT_EQ(h.Pixel(10, 50), 0x0000FFu);
  EXPECT_EQ(h.Pixel(50, 50), 0xFFFFFFu);
}

TEST(StageDraw, BitmapFillNamingNoBitmapIsRed) {
  // A missing id, and the id of a shape.
  for (uint16_t id : {99, 4}) {
    std::vector<uint8_t> fill = Cat({{0x40}, U16(id), MatrixBytes(640 << 16, 640 << 16, 0, 0)});
    Shape other;
    other.Rect(0, 0, 20, 20, 1);
    Harness h(Cat({DefineShape(2, 4, {0, 20, 0, 20}, Cat({{1}, SolidFill(0, 0, 255)}), {}, other),
                   OneShape(Cat({{1}, fill}), 0, 0, 1280, 1280)}));
    h.Frame(0);
    EXPECT_EQ(h.Pixel(32, 32), 0xFF0000u) << id;
  }
}

TEST(StageDraw, CurveAnchorIsRelativeToItsControlPoint) {
  // (0,0) -> control (1280,0) -> anchor (1280,1280), then back along the bottom and left sides.
  Shape s;
  s.Style(1, 0, 0, 1, -1).CurveTo(1280, 0, 1280, 1280).LineTo(0, 1280).LineTo(0, 0);
  Harness h(Cat({DefineShape(2, 1, kFull, Cat({{1}, SolidFill(0, 0, 0)}), {}, s), PlaceObject2(2, 1, 1), ShowEnd()}));
  h.Frame(0);
  EXPECT_EQ(h.Pixel(58, 50), 0x000000u);  // inside the curve's bulge
  EXPECT_EQ(h.Pixel(60, 4), 0xFFFFFFu);   // outside, above the curve
  EXPECT_EQ(h.Pixel(4, 60), 0x000000u);
}

TEST(StageDraw, OutOfRangeFillIndexDrawsNothing) {
  Shape s;
  s.fillBits = 3;
  s.Rect(0, 0, 1280, 1280, 5);
  Harness h(Cat({DefineShape(2, 1, kFull, Cat({{1}, SolidFill(0, 0, 0)}), {}, s), PlaceObject2(2, 1, 1), ShowEnd()}));
  h.Frame(0);
  EXPECT_EQ(h.Pixel(32, 32), 0xFFFFFFu);
}

TEST(StageDraw, ShapeFarBeyondItsStatedBoundsIsClampedByItsRealCoordinates) {
  // Bounds say 0..640 twips, the rectangle runs to x = 20000 twips, placed 100 times wider:
  // 100000 pixels, far beyond 16-bit edge coordinates.
  Shape s;
  s.Rect(0, 0, 20000, 1280, 1);
  Harness h(Cat({DefineShape(2, 1, {0, 640, 0, 640}, Cat({{1}, SolidFill(0, 128, 0)}), {}, s),
                 PlaceObject2(2 | 4, 1, 1, MatrixBytes(100 << 16, 1 << 16, 0, 0)), ShowEnd()}));
  h.Frame(0);
  EXPECT_EQ(h.Pixel(5, 30), 0x008000u);
  EXPECT_EQ(h.Pixel(30, 30), 0x008000u);
  EXPECT_EQ(h.Pixel(62, 60), 0x008000u);
}

TEST(StageDraw, ShapeRecordsStopAtTheTagEnd) {
  // The shape's records are cut off inside the tag: the reader stops there, the next tag's
  // bytes (a big black shape) are not read as records.
  Shape cut;
  cut.Rect(0, 0, 640, 640, 1);
  auto first = DefineShape(2, 1, kFull, Cat({{1}, SolidFill(0, 0, 0)}), {}, cut);
  first[0] = static_cast<uint8_t>((first[0] & ~63) | ((first[0] & 63) - 3));  // drop the last 3 bytes
  first.resize(first.size() - 3);
  Shape other;
  other.Rect(0, 0, 1280, 1280, 1);
  auto second = DefineShape(2, 2, kFull, Cat({{1}, SolidFill(0, 0, 0)}), {}, other);
  Harness h(Cat({first, second, PlaceObject2(2, 1, 1), ShowEnd()}));
  h.Frame(0);
  EXPECT_EQ(h.Pixel(50, 50), 0xFFFFFFu);
}

TEST(StageDraw, ClipLayerMasksItsSiblings) {
  Shape mask, big;
  mask.Rect(0, 0, 640, 1280, 1);
  big.Rect(0, 0, 1280, 640, 1);
  auto tags = Cat({DefineShape(2, 1, kFull, Cat({{1}, SolidFill(0, 0, 0)}), {}, mask),
                   DefineShape(2, 2, kFull, Cat({{1}, SolidFill(255, 0, 0)}), {}, big),
                   PlaceObject2(2 | 64, 1, 1, {}, 0, nullptr, 5), PlaceObject2(2, 2, 2), ShowEnd()});
  Harness h(tags);
  h.Frame(0);
  EXPECT_EQ(h.Pixel(10, 10), 0xFF0000u);  // inside mask and shape
  EXPECT_EQ(h.Pixel(50, 10), 0xFFFFFFu);  // outside the mask
  EXPECT_EQ(h.Pixel(10, 50), 0xFFFFFFu);  // the mask itself never paints
  // Hidden by a script, the layer still masks: visibility is the painting's, and a mask paints
  // nothing anyway.
  h.stage->FindObject(h.level, 1)->visible = false;
  h.stage->DamageAll();
  h.stage->DrawStage();
  EXPECT_EQ(h.Pixel(10, 10), 0xFF0000u);
  EXPECT_EQ(h.Pixel(50, 10), 0xFFFFFFu);
  // A clip layer whose clip depth masks nobody adds its mask alone; the shape above it is whole.
  Harness alone(Cat({DefineShape(2, 1, kFull, Cat({{1}, SolidFill(0, 0, 0)}), {}, mask),
                     DefineShape(2, 2, kFull, Cat({{1}, SolidFill(255, 0, 0)}), {}, big),
                     PlaceObject2(2 | 64, 1, 1, {}, 0, nullptr, 1), PlaceObject2(2, 2, 2), ShowEnd()}));
  alone.Frame(0);
  EXPECT_EQ(alone.Pixel(10, 10), 0xFF0000u);
  EXPECT_EQ(alone.Pixel(50, 10), 0xFF0000u);
  EXPECT_EQ(alone.Pixel(10, 50), 0xFFFFFFu);
}

TEST(StageDraw, NestedClipLayersMaskTogether) {
  Shape left, top, full;
  left.Rect(0, 0, 640, 1280, 1);
  top.Rect(0, 0, 1280, 640, 1);
  full.Rect(0, 0, 1280, 1280, 1);
  auto tags = Cat({DefineShape(2, 1, kFull, Cat({{1}, SolidFill(0, 0, 0)}), {}, left),
                   DefineShape(2, 2, kFull, Cat({{1}, SolidFill(0, 0, 0)}), {}, top),
                   DefineShape(2, 3, kFull, Cat({{1}, SolidFill(255, 0, 0)}), {}, full),
                   PlaceObject2(2 | 64, 1, 1, {}, 0, nullptr, 10), PlaceObject2(2 | 64, 2, 2, {}, 0, nullptr, 5),
                   PlaceObject2(2, 3, 3), ShowEnd()});
  Harness h(tags);
  h.Frame(0);
  EXPECT_EQ(h.Pixel(10, 10), 0xFF0000u);
  EXPECT_EQ(h.Pixel(50, 10), 0xFFFFFFu);
  EXPECT_EQ(h.Pixel(10, 50), 0xFFFFFFu);
  EXPECT_EQ(h.Pixel(50, 50), 0xFFFFFFu);
  SPlacedObject* red = h.stage->FindObject(h.level, 3);
  EXPECT_EQ(h.stage->HitObject({10, 10}), red);
  EXPECT_EQ(h.stage->HitObject({50, 10}), nullptr);
  EXPECT_EQ(h.stage->HitObject({10, 50}), nullptr);
}

// A morph from a square at 0..320 twips to one at 960..1280 (x), full height.
std::vector<uint8_t> MorphMovie(uint16_t ratio) {
  Shape start, end;
  start.fillBits = end.fillBits = 1;
  start.lineBits = end.lineBits = 0;
  start.Rect(0, 0, 320, 1280, 1);
  end.Rect(960, 0, 1280, 1280, 1);
  auto startRec = start.End(), endRec = end.End();
  std::vector<uint8_t> styles = Cat({{1}, {0, 255, 0, 0, 255, 0, 0, 255, 255}, {0}});
  std::vector<uint8_t> afterOffset = Cat({styles, {0x10}, startRec});
  std::vector<uint8_t> body = Cat({U16(1), RectBytes(20, 0, 320, 0, 1280), RectBytes(20, 960, 1280, 0, 1280)});
  uint32_t offset = static_cast<uint32_t>(afterOffset.size());
  body = Cat({body, {static_cast<uint8_t>(offset), static_cast<uint8_t>(offset >> 8), 0, 0}, afterOffset, {0x10},
              endRec});
  SwfBytes t;
  t.Tag(46, body);
  return Cat({t.b, PlaceObject2(2 | 16, 1, 1, {}, ratio), ShowEnd()});
}

TEST(StageDraw, MorphAtRatiosZeroHalfAndOne) {
  Harness a(MorphMovie(0));
  a.Frame(0);
  EXPECT_EQ(a.Pixel(8, 30), 0xFF0000u);
  EXPECT_EQ(a.Pixel(56, 30), 0xFFFFFFu);
  Harness b(MorphMovie(32768));
  b.Frame(0);
  EXPECT_EQ(b.Pixel(8, 30), 0xFFFFFFu);
  EXPECT_EQ(b.Pixel(32, 30), b.Pixel(32, 40));
  uint32_t m = b.Pixel(32, 30);
  EXPECT_NEAR(Red(m), 128, 3);
  EXPECT_NEAR(Blue(m), 128, 3);
  EXPECT_EQ(b.Pixel(56, 30), 0xFFFFFFu);
  Harness c(MorphMovie(65535));
  c.Frame(0);
  EXPECT_EQ(c.Pixel(8, 30), 0xFFFFFFu);
  EXPECT_GE(Blue(c.Pixel(56, 30)), 254);  // 65535 / 65536 of the way
  EXPECT_LT(Red(c.Pixel(56, 30)), 2);
}

TEST(StageDraw, LineStyleStrokesTheOutline) {
  // No fill, a line of 80 twips (4 pixels) along a square's sides.
  Shape s;
  s.Style(1, 320, 320, -1, -1, 1);
  s.LineTo(960, 320).LineTo(960, 960).LineTo(320, 960).LineTo(320, 320);
  std::vector<uint8_t> lines = Cat({{1}, U16(80), {0, 0, 0}});
  Harness h(Cat({DefineShape(2, 1, {240, 1040, 240, 1040}, {0}, lines, s), PlaceObject2(2, 1, 1), ShowEnd()}));
  h.Frame(0);
  EXPECT_EQ(h.Pixel(32, 16), 0x000000u);  // top side
  EXPECT_EQ(h.Pixel(48, 32), 0x000000u);  // right side
  EXPECT_EQ(h.Pixel(32, 32), 0xFFFFFFu);  // inside stays clear
  EXPECT_EQ(h.Pixel(32, 8), 0xFFFFFFu);
}

TEST(StageDraw, NewStylesRecordSelectsItsFillsInTheNewArrays) {
  // Two style groups as authoring tools write them: the record that brings the second group
  // selects fill 1 and line 1 of that group in the same record.
  Shape s;
  s.Rect(0, 0, 640, 1280, -1, 1);
  s.NewStyles(Cat({{2}, SolidFill(0, 0, 255), SolidFill(0, 255, 0)}), Cat({{1}, U16(40), {0, 0, 0}}), 2, 1, 2, 1);
  s.Style(1, 640, 0, -1, -1);
  s.LineTo(1280, 0).LineTo(1280, 1280).LineTo(640, 1280).LineTo(640, 0);
  Harness h(Cat({DefineShape(2, 1, kFull, Cat({{1}, SolidFill(255, 0, 0)}), {0}, s), PlaceObject2(2, 1, 1), ShowEnd()}));
  h.Frame(0);
  EXPECT_EQ(h.Pixel(16, 32), 0xFF0000u);  // first group
  EXPECT_EQ(h.Pixel(48, 32), 0x00FF00u);  // second group, fill 2
  EXPECT_EQ(h.Pixel(48, 0), 0x000000u);   // its line
}

TEST(StageDraw, MoveToKeepsTheLineStyle) {
  // One line along y = 10 px, a move-to, then a line along y = 50 px with no line change.
  Shape s;
  s.Style(1, 200, 200, -1, -1, 1);
  s.LineTo(1080, 200);
  s.Style(1, 200, 1000, -1, -1);
  s.LineTo(1080, 1000);
  std::vector<uint8_t> lines = Cat({{1}, U16(60), {0, 0, 0}});
  Harness h(Cat({DefineShape(2, 1, {100, 1180, 100, 1100}, {0}, lines, s), PlaceObject2(2, 1, 1), ShowEnd()}));
  h.Frame(0);
  EXPECT_EQ(h.Pixel(32, 10), 0x000000u);
  EXPECT_EQ(h.Pixel(32, 50), 0x000000u);
  EXPECT_EQ(h.Pixel(32, 30), 0xFFFFFFu);
}

// DefineFont with one glyph (a 1024-unit square) and a DefineText of two glyphs.
// More records may follow the first.
std::vector<uint8_t> TextMovie(bool withFont, uint32_t firstGlyph = 0, const std::vector<uint8_t>& more = {}) {
  Shape glyph;
  glyph.fillBits = 1;
  glyph.lineBits = 0;
  glyph.Rect(0, -1024, 1024, 0, 1);
  std::vector<uint8_t> g = Cat({{0x10}, glyph.End()});
  SwfBytes font;
  font.Tag(10, Cat({U16(5), U16(2), g}));
  Bits glyphs;
  glyphs.U(firstGlyph, 1).S(320, 12).U(0, 1).S(320, 12).Flush();
  std::vector<uint8_t> rec;
  if (withFont) rec = Cat({{0x0F}, U16(5), {0, 0, 255}, U16(0), U16(640), U16(320), {2}, glyphs.out});
  else rec = Cat({{0x07}, {0, 0, 255}, U16(0), U16(640), {2}, glyphs.out});
  std::vector<uint8_t> body =
      Cat({U16(6), RectBytes(20, 0, 1280, 0, 1280), IdentityMatrix(), {1, 12}, rec, more, {0}});
  SwfBytes text;
  text.Tag(11, body);
  return Cat({font.b, text.b, PlaceObject2(2, 1, 6), ShowEnd()});
}

TEST(StageDraw, TextGlyphsTakeTheRecordColourAndAdvance) {
  Harness h(TextMovie(true));
  h.Frame(0);
  // Glyphs of height 320 twips (16 px) with baseline y = 640 (32 px), at x = 0 and 320.
  EXPECT_EQ(h.Pixel(4, 24), 0x0000FFu);
  EXPECT_EQ(h.Pixel(20, 24), 0x0000FFu);
  EXPECT_EQ(h.Pixel(40, 24), 0xFFFFFFu);
  EXPECT_EQ(h.Pixel(4, 36), 0xFFFFFFu);
}

TEST(StageDraw, RecordWithAFontAndNoColourKeepsTheColour) {
  // A second record: font and y offset (baseline 1200 twips), no colour, no x offset.
  Bits one;
  one.U(0, 1).S(320, 12).Flush();
  Harness h(TextMovie(true, 0, Cat({{0x0A}, U16(5), U16(1200), U16(320), {1}, one.out})));
  h.Frame(0);
  EXPECT_EQ(h.Pixel(20, 24), 0x0000FFu);
  EXPECT_EQ(h.Pixel(40, 52), 0x0000FFu);  // x went on from the first record's 640
  EXPECT_EQ(h.Pixel(20, 52), 0xFFFFFFu);
}

TEST(StageDraw, GlyphIndexBeyondTheFontIsSkipped) {
  Harness h(TextMovie(true, 1));  // the font has one glyph
  h.Frame(0);
  EXPECT_EQ(h.Pixel(4, 24), 0xFFFFFFu);   // skipped, but x still advanced
  EXPECT_EQ(h.Pixel(20, 24), 0x0000FFu);  // the second glyph at x = 320
}

TEST(StageDraw, TextWithoutAFontProducesNoEdges) {
  Harness h(TextMovie(false));
  h.Frame(0);
  SPlacedObject* o = h.stage->FindObject(h.level, 1);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->edges, nullptr);
  EXPECT_EQ(h.Pixel(4, 24), 0xFFFFFFu);
}

TEST(StageDraw, AntialiasedEdgesBlend) {
  Harness h(OneShape(Cat({{1}, SolidFill(0, 0, 0)}), 0, 0, 650, 1280), 1, true);
  h.Frame(0);
  EXPECT_EQ(h.Pixel(10, 30), 0x000000u);
  EXPECT_EQ(h.Pixel(40, 30), 0xFFFFFFu);
  int edge = Red(h.Pixel(32, 30));  // half covered
  EXPECT_GT(edge, 40);
  EXPECT_LT(edge, 220);
}

TEST(StageDraw, AntialiasedGradientAndBitmapFillsMapAsAliasedOnes) {
  auto g = GradientFill(0x10, MatrixBytes(2560, 2560, 640, 640), {{0, 0x000000}, {255, 0xFFFFFF}}, false);
  Harness a(OneShape(Cat({{1}, g}), 0, 0, 1280, 1280), 1, true);
  a.Frame(0);
  EXPECT_LT(Red(a.Pixel(1, 30)), 16);
  EXPECT_NEAR(Red(a.Pixel(32, 30)), 128, 10);
  EXPECT_GT(Red(a.Pixel(62, 30)), 240);
  std::vector<uint8_t> fill = Cat({{0x41}, U16(7), MatrixBytes(640 << 16, 640 << 16, 0, 0)});
  Harness b(Cat({LosslessBitmap(7), OneShape(Cat({{1}, fill}), 0, 0, 1280, 1280)}), 1, true);
  // A movie of many frames in high quality: bitmaps are not smoothed.
  b.stage->manyFrames = true;
  b.stage->ComputeViewMatrix({0, 1280, 0, 1280}, {0, 64, 0, 64}, true, movie::kScaleExactFit);
  EXPECT_FALSE(b.stage->smoothBitmaps);
  b.Frame(0);
  EXPECT_EQ(b.Pixel(10, 10), 0xFF0000u);
  EXPECT_EQ(b.Pixel(50, 10), 0x00FF00u);
  EXPECT_EQ(b.Pixel(10, 50), 0x0000FFu);
}

// Edge splitting directly.
TEST(StageEdges, ControlJustBelowTheLowerEndIsSnappedOntoIt) {
  movie::SStage stage;
  SPlacedObject o = {};
  o.stage = &stage;
  movie::SShapeParser p;
  p = movie::SShapeParser();
  p.sink = stage.SinkFor(&o);
  movie::SCurve c;
  movie::CurveSet({0, 0}, {50, 102}, {100, 100}, &c);
  movie::AddCurveEdges(&p, c);
  ASSERT_NE(o.edges, nullptr);
  EXPECT_EQ(o.edges->next, nullptr);
  EXPECT_EQ(o.edges->cy, 100);
  movie::FreeObjectEdges(&o);
  // Further outside: split at the extremum into two monotone pieces.
  movie::CurveSet({0, 0}, {50, 150}, {100, 100}, &c);
  movie::AddCurveEdges(&p, c);
  int n = 0;
  for (movie::SRasterEdge* e = o.edges; e; e = e->next, ++n) EXPECT_LE(e->y0, e->y1);
  EXPECT_EQ(n, 2);
  movie::FreeObjectEdges(&o);
  // Horizontal pieces are dropped; tall ones split into 256-unit pieces.
  movie::CurveSetLine({0, 5}, {100, 5}, &c);
  movie::AddCurveEdges(&p, c);
  EXPECT_EQ(o.edges, nullptr);
  movie::CurveSetLine({0, 0}, {0, 1000}, &c);
  movie::AddCurveEdges(&p, c);
  n = 0;
  for (movie::SRasterEdge* e = o.edges; e; e = e->next, ++n) EXPECT_LE(e->y1 - e->y0, 256);
  EXPECT_EQ(n, 4);
  movie::FreeObjectEdges(&o);
  // Far to the right: a vertical line at 32000.
  movie::CurveSetLine({100000, 0}, {100000, 200}, &c);
  movie::AddCurveEdges(&p, c);
  ASSERT_NE(o.edges, nullptr);
  EXPECT_EQ(o.edges->x0, 32000);
  EXPECT_EQ(o.edges->x1, 32000);
  movie::FreeObjectEdges(&o);
  // Reaching far out in y costs a few edges: the parts beyond 16000 are dropped before the
  // short-piece split.
  movie::CurveSetLine({100, -100000000}, {100, 100000000}, &c);
  movie::AddCurveEdges(&p, c);
  n = 0;
  for (movie::SRasterEdge* e = o.edges; e; e = e->next, ++n) EXPECT_LE(e->y1 - e->y0, 256);
  EXPECT_GT(n, 100);
  EXPECT_LT(n, 300);
  movie::FreeObjectEdges(&o);
}

}  // namespace

// A drawing pass that runs out of a pool or a budget says so, and what it could not hold is
// missing; the next pass with room draws the whole shape again and clears the flag.
TEST(StageDraw, RunningOutOfAPoolOrABudgetMarksTheFrameIncomplete) {
  struct Case {
    const char* what;
    uint32_t edgeBudget, colorBudget, rasterItems;
    bool antialias;
    bool incomplete;
  };
  const Case cases[] = {
      {"no limit", movie::kEdgeBudget, movie::kColorBudget, 0, false, false},
      {"no limit, anti-aliased", movie::kEdgeBudget, movie::kColorBudget, 0, true, false},
      {"edge budget", 2, movie::kColorBudget, 0, false, true},
      {"colour budget", movie::kEdgeBudget, 1, 0, false, true},
      {"active edges", movie::kEdgeBudget, movie::kColorBudget, 1, false, true},
      {"runs, anti-aliased", movie::kEdgeBudget, movie::kColorBudget, 1, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h(OneShape(Cat({{1}, SolidFill(200, 10, 30)}), 320, 320, 960, 960), 1, c.antialias);
    h.stage->edgeBudget = c.edgeBudget;
    h.stage->colorBudget = c.colorBudget;
    h.stage->raster.LimitPools(c.rasterItems);
    h.Frame(0);
    EXPECT_EQ(h.stage->frameIncomplete, c.incomplete);
    if (!c.incomplete) {
      EXPECT_EQ(h.Pixel(32, 32), 0xC80A1Eu);
    }
    if (c.edgeBudget < movie::kEdgeBudget || c.colorBudget < movie::kColorBudget) {
      EXPECT_EQ(h.Pixel(32, 32), 0xFFFFFFu);  // the shape could not be built
    }
    h.stage->edgeBudget = movie::kEdgeBudget;
    h.stage->colorBudget = movie::kColorBudget;
    h.stage->raster.LimitPools(0);
    h.stage->FreeEdgeCaches();
    h.stage->DamageAll();
    h.stage->DrawStage();
    EXPECT_FALSE(h.stage->frameIncomplete);
    EXPECT_EQ(h.Pixel(32, 32), 0xC80A1Eu);
  }
}

// Damage left undrawn when a frame's work runs out is drawn by the next pass.
TEST(StageDraw, DamageLeftUndrawnWhenTheWorkRunsOutIsDrawnNext) {
  Shape a, b, c, d;
  a.Rect(0, 0, 200, 200, 1);
  b.Rect(1080, 1080, 1280, 1280, 1);
  c.Rect(0, 0, 200, 200, 1);
  d.Rect(1080, 1080, 1280, 1280, 1);
  auto red = Cat({{1}, SolidFill(255, 0, 0)}), blue = Cat({{1}, SolidFill(0, 0, 255)});
  SwfBytes show;
  show.Tag(1, {});
  const std::vector<int32_t> topLeft = {0, 200, 0, 200}, bottomRight = {1080, 1280, 1080, 1280};
  Harness h(Cat({DefineShape(2, 1, topLeft, red, {}, a), DefineShape(2, 2, bottomRight, red, {}, b),
                 DefineShape(2, 3, topLeft, blue, {}, c), DefineShape(2, 4, bottomRight, blue, {}, d),
                 PlaceObject2(2, 1, 1),
                 PlaceObject2(2, 2, 2), show.b, PlaceObject2(1 | 2, 1, 3), PlaceObject2(1 | 2, 2, 4), ShowEnd()}),
            2);
  h.Frame(0);
  EXPECT_EQ(h.Pixel(2, 2), 0xFF0000u);
  EXPECT_EQ(h.Pixel(61, 61), 0xFF0000u);
  h.stage->frameWork = 1;  // the first rectangle spends it all
  h.Frame(1);
  EXPECT_TRUE(h.stage->frameIncomplete);
  ASSERT_EQ(h.stage->drawnCount, 1);
  EXPECT_EQ(h.stage->damage.count, 1);
  bool firstWasTopLeft = h.stage->drawnRects[0].xmin < 32;
  int x = firstWasTopLeft ? 61 : 2;
  EXPECT_EQ(h.Pixel(x, x), 0xFF0000u);  // not drawn yet
  h.stage->frameWork = movie::kFrameWork;
  h.stage->DrawStage();
  EXPECT_FALSE(h.stage->frameIncomplete);
  EXPECT_EQ(h.Pixel(x, x), 0x0000FFu);
  EXPECT_EQ(h.stage->damage.count, 0);
}

// Building objects' edges is part of a frame's work: with the work spent the walk stops, the
// objects not yet built stay without edges and nothing more is painted; a frame with the whole
// budget builds and draws them all.
TEST(StageDraw, BuildingEdgesIsPartOfTheFrameWork) {
  const int kObjects = 400;
  auto fills = Cat({{100}});
  for (int i = 0; i < 100; ++i) fills = Cat({fills, SolidFill(0, 0, i == 0 ? 255 : 0)});
  Shape s;
  s.fillBits = 7;
  s.Rect(0, 0, 1280, 1280, 1);
  std::vector<uint8_t> tags = DefineShape(2, 1, kFull, fills, {}, s);
  for (int d = 1; d <= kObjects; ++d) {
    auto place = PlaceObject2(2, static_cast<uint16_t>(d), 1);
    tags.insert(tags.end(), place.begin(), place.end());
  }
  Harness h(Cat({tags, ShowEnd()}));
  auto built = [&h] {
    int n = 0;
    for (SPlacedObject* o = h.level->firstChild; o; o = o->next) n += o->edges != nullptr;
    return n;
  };
  // One object: its parser, 100 styles and colour entries, a few records and two edges.
  const uint64_t kOne = movie::kWorkObjectBuilt + 100 * (movie::kWorkShapeRecord + movie::kWorkColorBuilt);
  h.stage->frameWork = 10 * kOne;
  h.Frame(0);
  EXPECT_TRUE(h.stage->frameIncomplete);
  EXPECT_EQ(h.stage->raster.workLeft, 0u);
  EXPECT_GE(built(), 1);
  EXPECT_LE(built(), 10);
  EXPECT_NE(h.Pixel(32, 32), 0x0000FFu);
  h.stage->frameWork = movie::kFrameWork;
  h.stage->DamageAll();
  h.stage->DrawStage();
  EXPECT_FALSE(h.stage->frameIncomplete);
  EXPECT_EQ(built(), kObjects);
  EXPECT_EQ(h.Pixel(32, 32), 0x0000FFu);
}

// A radial gradient's colour at each pixel against the definition: ratio 255 x d / R at the
// pixel's centre, linear between the stops. The ramp keeps whole ratios, so a stop pair 64
// ratios apart over 255 levels is 4 levels a ratio: half a ratio is the bound.
TEST(StageDraw, RadialGradientColoursAtKnownRadii) {
  // The gradient square (-16384..16384) at 2560 / 65536: radius 640 twips (32 px) around (32, 32).
  const std::vector<std::pair<int, uint32_t>> stops = {{0, 0xFFFFFF}, {64, 0xFF8000}, {255, 0x2040A0}};
  auto g = GradientFill(0x12, MatrixBytes(2560, 2560, 640, 640), stops, false);
  Harness h(OneShape(Cat({{1}, g}), 0, 0, 1280, 1280));
  h.Frame(0);
  auto exact = [&](double ratio, int shift) {
    if (ratio >= stops.back().first) return (double)((stops.back().second >> shift) & 255);
    size_t k = 1;
    while (ratio > stops[k].first) ++k;
    double r0 = stops[k - 1].first, r1 = stops[k].first, f = (ratio - r0) / (r1 - r0);
    double c0 = (stops[k - 1].second >> shift) & 255, c1 = (stops[k].second >> shift) & 255;
    return c0 + (c1 - c0) * f;
  };
  double worst = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      double d = std::hypot(x + 0.5 - 32, y + 0.5 - 32) / 32;
      uint32_t p = h.Pixel(x, y);
      for (int shift : {16, 8, 0}) {
        double err = std::fabs(((p >> shift) & 255) - exact(255 * d, shift));
        worst = std::max(worst, err);
        ASSERT_LE(err, 2.5) << x << "," << y << " shift " << shift;
      }
    }
  std::printf("[ radial   ] worst channel error %.2f of 255\n", worst);
}

// Strokes against the definition: a line's width is its full width, centred on the path. A
// horizontal or vertical line covers the rows (columns) it overlaps by exactly their overlap; a
// diagonal one puts its area's worth of ink into a window away from its ends. Anti-aliased axis
// lines of 1 and 3 pixels are centred on a pixel's middle and of 2 pixels on a pixel edge, so that
// they land crisp.
TEST(StageDraw, StrokeWidthsAndPlacementAreExact) {
  struct Case {
    double widthPx, at;  // the line's width and its y (or x) in pixels
    bool vertical, antialias;
  };
  std::vector<Case> cases;
  for (double w : {1.0, 2.0, 3.0, 4.0, 10.0, 40.0})
    for (double at : {32.0, 32.25, 32.5})
      for (bool v : {false, true})
        for (bool aa : {true, false}) cases.push_back({w, at, v, aa});
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.widthPx << " px at " << c.at << (c.vertical ? " vertical" : " horizontal")
                                      << (c.antialias ? " anti-aliased" : " aliased"));
    int32_t p = (int32_t)(c.at * 20);
    Shape s;
    if (c.vertical) {
      s.Style(1, p, 100, -1, -1, 1);
      s.LineTo(p, 1180);
    } else {
      s.Style(1, 100, p, -1, -1, 1);
      s.LineTo(1180, p);
    }
    std::vector<uint8_t> lines = Cat({{1}, U16((uint32_t)(c.widthPx * 20)), {0, 0, 0}});
    Harness h(Cat({DefineShape(2, 1, {0, 1280, 0, 1280}, {0}, lines, s), PlaceObject2(2, 1, 1), ShowEnd()}), 1,
              c.antialias);
    h.Frame(0);
    double centre = c.at;
    if (c.antialias && (c.widthPx == 1 || c.widthPx == 3)) centre = std::floor(c.at) + 0.5;
    if (c.antialias && c.widthPx == 2) centre = std::floor(c.at + 0.5);
    double lo = centre - c.widthPx / 2, hi = centre + c.widthPx / 2, ink = 0, first = -1, last = -1;
    for (int r = 0; r < 64; ++r) {
      uint32_t px = c.vertical ? h.Pixel(r, 32) : h.Pixel(32, r);
      double got = (255 - (px & 255)) / 255.0;
      ink += got;
      if (got > 0 && first < 0) first = r;
      if (got > 0) last = r;
      if (c.antialias) {
        double want = std::max(0.0, std::min<double>(r + 1, hi) - std::max<double>(r, lo));
        EXPECT_NEAR(got, want, 1.0 / 64) << "row " << r;
      } else {
        EXPECT_TRUE(got == 0 || got == 1) << "row " << r;
      }
    }
    EXPECT_NEAR(ink, c.widthPx, 0.02);
    // Aliased: whole pixels, as many as the width, their middle within half a pixel of the path
    // (one pixel for 1 and 3 px lines, whose odd pixel is taken on a side set by the direction).
    if (!c.antialias) {
      EXPECT_LE(std::fabs((first + last + 1) / 2 - c.at), c.widthPx > 1 && c.widthPx != 3 ? 0.5 : 1.0);
    }
  }
  // Diagonal (45 degrees): the ink inside a window far from the ends is the window's length of
  // the line times its width, within what quarter-pixel edge corners allow (each side's offset
  // rounds per axis: up to 0.18 px a side, 0.5 px of ink a row).
  for (double w : {1.0, 4.0, 10.0}) {
    SCOPED_TRACE(::testing::Message() << w << " px diagonal");
    Shape s;
    s.Style(1, 0, 0, -1, -1, 1);
    s.LineTo(1280, 1280);
    std::vector<uint8_t> lines = Cat({{1}, U16((uint32_t)(w * 20)), {0, 0, 0}});
    Harness h(Cat({DefineShape(2, 1, {0, 1280, 0, 1280}, {0}, lines, s), PlaceObject2(2, 1, 1), ShowEnd()}), 1, true);
    h.Frame(0);
    // Rows 20..43, all columns: the band between two horizontals cuts w * sqrt(2) per row.
    double ink = 0;
    for (int y = 20; y < 44; ++y)
      for (int x = 0; x < 64; ++x) ink += (255 - (h.Pixel(x, y) & 255)) / 255.0;
    EXPECT_NEAR(ink / 24, w * std::sqrt(2.0), 0.5);
    std::printf("[ stroke   ] %.0f px at 45 degrees: %.3f px of ink a row, exact %.3f\n", w, ink / 24, w * std::sqrt(2.0));
  }
}
