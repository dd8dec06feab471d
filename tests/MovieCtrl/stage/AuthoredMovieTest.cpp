// A movie written the way authoring tools write them, played frame by frame and checked against
// the pixels its definitions call for: shapes of several style groups, JPEG images sharing one
// set of tables (one of them broken), a sprite and its clone, a movie loaded into a sprite and a
// clone of that, and a parent of 40 children whose depths are replaced and removed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "../intake/JpegBytes.h"
#include "StageBytes.h"

using namespace stage_test;
using movie::SPlacedObject;

namespace {

std::vector<uint8_t> Tag(int code, const std::vector<uint8_t>& body, bool forceLong = false) {
  SwfBytes t;
  t.Tag(code, body, forceLong);
  return t.b;
}
std::vector<uint8_t> Show() { return Tag(1, {}); }

// A square of one solid colour, (x0, y0) to (x1, y1) twips.
std::vector<uint8_t> Square(uint16_t id, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t rgb) {
  Shape s;
  s.Rect(x0, y0, x1, y1, 1);
  return DefineShape(2, id, {x0, x1, y0, y1}, Cat({{1}, SolidFill(rgb >> 16, (rgb >> 8) & 255, rgb & 255)}), {}, s);
}

std::vector<uint8_t> SolidJpeg(uint8_t r, uint8_t g, uint8_t b) {
  std::vector<uint8_t> pixels;
  for (int i = 0; i < 64; ++i) pixels.insert(pixels.end(), {r, g, b});
  return EncodeJpeg(8, 8, 3, pixels);
}

// Where the frame header (SOF0) of a JPEG stream starts.
size_t FrameHeaderAt(const std::vector<uint8_t>& j) {
  size_t p = 2;
  while (p + 4 < j.size() && j[p] == 0xFF && j[p + 1] != 0xC0) p += 2 + (j[p + 2] << 8 | j[p + 3]);
  return p;
}

// A square filled with bitmap id, one texel = 20 twips.
std::vector<uint8_t> BitmapSquare(uint16_t id, uint16_t bitmap, int32_t x0, int32_t y0) {
  Shape s;
  s.Rect(x0, y0, x0 + 160, y0 + 160, 1);
  std::vector<uint8_t> fill = Cat({{0x41}, U16(bitmap), MatrixBytes(20 << 16, 20 << 16, x0, y0)});
  return DefineShape(2, id, {x0, x0 + 160, y0, y0 + 160}, Cat({{1}, fill}), {}, s);
}

std::vector<uint8_t> AuthoredMovie() {
  // Shape 1, two style groups: red at 0..320 twips, then a record that brings the second group's
  // arrays and selects green and a black line of it at once, for 320..640.
  Shape groups;
  groups.Rect(0, 20, 320, 140, -1, 1);
  groups.NewStyles(Cat({{2}, SolidFill(0, 0, 255), SolidFill(0, 255, 0)}), Cat({{1}, U16(20), {0, 0, 0}}), 2, 1, 2,
                   1);
  groups.Style(1, 320, 20, -1, -1);
  groups.LineTo(640, 20).LineTo(640, 140).LineTo(320, 140).LineTo(320, 20);
  std::vector<uint8_t> shapes =
      DefineShape(2, 1, {0, 640, 0, 160}, Cat({{1}, SolidFill(255, 0, 0)}), {}, groups);

  // Blue and yellow images share the tables of one JPEGTables tag; the image between them is cut
  // off inside its frame header.
  std::vector<uint8_t> blue = SolidJpeg(0, 0, 255), yellow = SolidJpeg(255, 255, 0);
  size_t at = FrameHeaderAt(blue);
  std::vector<uint8_t> tables(blue.begin(), blue.begin() + static_cast<long>(at));
  tables.insert(tables.end(), {0xFF, 0xD9});
  auto image = [](const std::vector<uint8_t>& j) {
    std::vector<uint8_t> v = {0xFF, 0xD8};
    v.insert(v.end(), j.begin() + static_cast<long>(FrameHeaderAt(j)), j.end());
    return v;
  };
  std::vector<uint8_t> bitmaps =
      Cat({Tag(8, tables), Tag(6, Cat({U16(10), image(blue)}), true),
           Tag(6, Cat({U16(11), {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 0x08}}), true),
           Tag(6, Cat({U16(12), image(yellow)}), true), BitmapSquare(13, 10, 0, 160), BitmapSquare(14, 11, 160, 160),
           BitmapSquare(15, 12, 320, 160)});

  // Sprite 20 holds a cyan square at 0..160; sprite 21 is empty (a movie is loaded into it).
  std::vector<uint8_t> sprites =
      Cat({Square(2, 0, 0, 160, 160, 0x00FFFF), Tag(39, Cat({U16(20), U16(1), PlaceObject2(2, 1, 2), Show(), Tag(0, {})})),
           Tag(39, Cat({U16(21), U16(1), Show(), Tag(0, {})}))});

  // Grey and black bars 80 x 160 twips for 40 children: 16 a row from y = 640.
  std::vector<uint8_t> children = Cat({Square(30, 0, 0, 80, 160, 0x808080), Square(31, 0, 0, 80, 160, 0x000000)});
  for (int k = 0; k < 40; ++k)
    children = Cat({children, PlaceObject2(2 | 4, static_cast<uint16_t>(100 + k), 30,
                                           MatrixBytes(1 << 16, 1 << 16, (k % 16) * 80, 640 + (k / 16) * 160))});
  auto childMatrix = [](int k) { return MatrixBytes(1 << 16, 1 << 16, (k % 16) * 80, 640 + (k / 16) * 160); };

  return Cat({shapes, bitmaps, sprites, children, PlaceObject2(2, 1, 1), PlaceObject2(2, 2, 13),
              PlaceObject2(2, 3, 14), PlaceObject2(2, 4, 15),
              PlaceObject2(2 | 4 | 32, 50, 20, MatrixBytes(1 << 16, 1 << 16, 0, 320), 0, "cyan"),
              PlaceObject2(2 | 4 | 32, 51, 21, MatrixBytes(1 << 16, 1 << 16, 0, 480), 0, "target"), Show(),
              // Frame 1: child 20 removed and placed again as black, child 21 replaced by a move
              // that brings another character, child 25 removed.
              Tag(28, U16(120)), PlaceObject2(2 | 4, 120, 31, childMatrix(20)), PlaceObject2(1 | 2, 121, 31),
              Tag(28, U16(125)), Show(), Tag(0, {})});
}

// The loaded movie: its id 1 is a magenta square at 0..160, in its own dictionary.
std::vector<uint8_t> LoadedMovie() {
  return Movie(Cat({Square(1, 0, 0, 160, 160, 0xFF00FF), PlaceObject2(2, 1, 1), Show(), Tag(0, {})}), 1, 0x0C00, 1280,
               1280);
}

bool Near(uint32_t got, uint32_t want, int tolerance = 10) {
  for (int shift = 0; shift < 24; shift += 8) {
    int a = (got >> shift) & 255, b = (want >> shift) & 255;
    if (std::abs(a - b) > tolerance) return false;
  }
  return true;
}

TEST(AuthoredMovie, PlaysAsItsDefinitionsSay) {
  std::vector<uint8_t> tags = AuthoredMovie();
  if (const char* dir = std::getenv("AUTHORED_MOVIE_OUT")) {
    // Writes the movies for the fuzz seeds.
    std::vector<uint8_t> m = Movie(tags, 2, 0x0C00, 1280, 1280), loaded = LoadedMovie();
    for (const auto& f : {std::make_pair(std::string("authored.bin"), m), std::make_pair(std::string("loaded.bin"), loaded)}) {
      FILE* out = std::fopen((std::string(dir) + "/" + f.first).c_str(), "wb");
      ASSERT_NE(out, nullptr);
      std::fwrite(f.second.data(), 1, f.second.size(), out);
      std::fclose(out);
    }
  }
  Harness h(tags, 2, false, 128);  // 10 twips a pixel
  h.Frame(0);
  // Two style groups: the second group's fill and line are its own.
  EXPECT_EQ(h.Pixel(16, 8), 0xFF0000u);
  EXPECT_EQ(h.Pixel(48, 8), 0x00FF00u);
  EXPECT_EQ(h.Pixel(48, 2), 0x000000u);
  // Shared JPEG tables: blue, the broken image red, and the image after it yellow.
  EXPECT_TRUE(Near(h.Pixel(8, 24), 0x0000FFu)) << std::hex << h.Pixel(8, 24);
  EXPECT_EQ(h.Pixel(24, 24), 0xFF0000u);
  EXPECT_TRUE(Near(h.Pixel(40, 24), 0xFFFF00u)) << std::hex << h.Pixel(40, 24);

  // A clone of the sprite, moved right.
  SPlacedObject* cyan = h.stage->FindObject(h.level, 50);
  ASSERT_NE(cyan, nullptr);
  SPlacedObject* copy = h.stage->CloneSprite(cyan, "copy", 16384);
  ASSERT_NE(copy, nullptr);
  copy->matrix.tx = 320;
  h.stage->InvalidateObject(copy);
  // A movie loaded into the empty sprite, and a clone of it moved right: both draw the loaded
  // movie's own square, not the outer movie's character 1.
  SPlacedObject* target = h.stage->FindObject(h.level, 51);
  ASSERT_NE(target, nullptr);
  STimeline* loaded = h.stage->ReloadSprite(target, 1);
  ASSERT_NE(loaded, nullptr);
  std::vector<uint8_t> m = LoadedMovie();
  loaded->AppendMovieData(m.data(), static_cast<uint32_t>(m.size()));
  loaded->RunToFrame(0);
  SPlacedObject* loadedCopy = h.stage->CloneSprite(h.stage->FindObject(h.level, 51), "loadedCopy", 16385);
  ASSERT_NE(loadedCopy, nullptr);
  loadedCopy->matrix.tx = 320;
  h.stage->InvalidateObject(loadedCopy);

  // Frame 1: the children's replaced and removed depths.
  h.Frame(1);
  EXPECT_EQ(h.Pixel(8, 40), 0x00FFFFu);
  EXPECT_EQ(h.Pixel(40, 40), 0x00FFFFu);
  EXPECT_EQ(h.Pixel(8, 56), 0xFF00FFu);
  EXPECT_EQ(h.Pixel(40, 56), 0xFF00FFu);
  EXPECT_EQ(h.Pixel(24, 56), 0xFFFFFFu);
  for (int k = 0; k < 40; ++k) {
    uint32_t want = k == 20 || k == 21 ? 0x000000u : k == 25 ? 0xFFFFFFu : 0x808080u;
    EXPECT_EQ(h.Pixel((k % 16) * 8 + 4, 64 + (k / 16) * 16 + 8), want) << "child " << k;
  }
  std::vector<uint16_t> depths;
  for (const SPlacedObject* o = h.level->firstChild; o; o = o->next)
    if (o->depth >= 100 && o->depth < 140) depths.push_back(o->depth);
  EXPECT_EQ(depths.size(), 39u);
  EXPECT_TRUE(std::is_sorted(depths.begin(), depths.end()));
  EXPECT_EQ(h.stage->FindObject(h.level, 125), nullptr);
  ASSERT_NE(h.stage->FindObject(h.level, 120), nullptr);
  EXPECT_EQ(h.stage->FindObject(h.level, 120)->character->id, 31);
}

}  // namespace
