// The built-in device-font movie: inflated only on need, once, with every family and style.
#include <gtest/gtest.h>

#include <cstdlib>

#include "../intake/SwfBytes.h"
#include "../support/STestHost.h"
#include "MovieCtrl/text/Text.h"

TEST(FontMovie, LoadsOnNeedOnceWithTwelveFonts) {
  movie_test::TestHost host(100, 80);
  SwfBytes t;
  t.Tag(1, {}).Tag(0, {});
  host.AddMovie("m.swf", Movie(t.b, 1));
  host.Open("m.swf");
  EXPECT_EQ(host.fontMovie.State(), 0) << "a movie without device text never inflates the fonts";

  uint8_t* data;
  int32_t size = movie::UncompressFontMovie(&data);
  ASSERT_GT(size, 1000);
  EXPECT_EQ(data[0], 'F');
  EXPECT_EQ(data[3], 4);
  std::free(data);

  ASSERT_TRUE(host.fontMovie.Load());
  EXPECT_EQ(host.fontMovie.State(), 1);
  // A second request keeps the fonts it has (an inflation again would make them anew).
  const SCharDef* arial = host.fontMovie.Font(movie::kFontArial);
  const uint8_t* glyphs = arial ? arial->timeline->script : nullptr;
  EXPECT_TRUE(host.fontMovie.Load());
  EXPECT_EQ(host.fontMovie.Font(movie::kFontArial), arial);
  EXPECT_EQ(arial ? arial->timeline->script : nullptr, glyphs) << "the font movie was inflated again";
  for (uint16_t base : {movie::kFontTimes, movie::kFontArial, movie::kFontCourier}) {
    for (uint16_t style : {0, 2, 4, 6}) {
      const SCharDef* f = host.fontMovie.Font(static_cast<uint16_t>(base + style));
      ASSERT_NE(f, nullptr) << base + style;
      EXPECT_EQ(f->glyphCount, 224);
      EXPECT_TRUE(f->fontFlags & 0x80) << "with layout";
      EXPECT_EQ((f->fontFlags & 1) != 0, (style & movie::kFontBold) != 0);
      EXPECT_EQ((f->fontFlags & 2) != 0, (style & movie::kFontItalic) != 0);
    }
  }
  EXPECT_EQ(host.fontMovie.Font(2), nullptr);
}

TEST(FontMovie, ADeviceFieldDefinedLoadsTheFontsForTheNextDrawing) {
  // Fields defined and never placed: one without outlines of its own (flags bit 8 clear) is enough.
  struct {
    uint16_t flags;
    bool device;
  } cases[] = {{0x0000, true}, {0x1000, true}, {0x0100, false}};
  for (const auto& c : cases) {
    SwfBytes t;
    t.Tag(37, SwfBytes().U16(3).Bytes(RectBytes(12, 0, 2000, 0, 400)).U16(c.flags).U8(0).b);
    t.Tag(1, {}).Tag(0, {});
    movie_test::TestHost host(100, 80);
    host.AddMovie("m.swf", Movie(t.b, 1));
    host.Open("m.swf");
    EXPECT_EQ(host.fontMovie.State(), 0) << "loaded before any drawing";
    host.Paint(true);
    EXPECT_EQ(host.fontMovie.State(), c.device ? 1 : 0) << "flags " << c.flags;
  }
}
