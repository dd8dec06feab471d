// The view: zooming about the centre, its limits, show all, cursor kinds, and the paint path
// (bits made lazily, damage copied to the window).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "../intake/SwfBytes.h"
#include "../support/STestHost.h"

using movie_test::TestHost;

namespace {

std::unique_ptr<TestHost> Opened(uint32_t w, uint32_t h, int32_t tw, int32_t th) {
  SwfBytes t;
  t.Tag(1, {}).Tag(1, {}).Tag(0, {});
  auto host = std::make_unique<TestHost>(w, h);
  host->AddMovie("m.swf", Movie(t.b, 2, 0x0C00, tw, th));
  host->Open("m.swf");
  host->Paint(true);
  return host;
}

}  // namespace

TEST(PlayerView, ZoomInHalvesTheVisibleRectangleUntilOneTwipPerPixel) {
  auto host = Opened(400, 300, 8000, 6000);
  ASSERT_TRUE(host->movieStarted);
  EXPECT_TRUE(RectIsEmpty(host->zoomRect));
  host->ControlZoomIn();
  // The view matrix maps 20 twips to a pixel only to 16.16 precision: a twip or two of slack.
  EXPECT_NEAR(host->zoomRect.xmin, 2000, 4);
  EXPECT_NEAR(host->zoomRect.xmax, 6000, 4);
  EXPECT_NEAR(host->zoomRect.ymin, 1500, 4);
  EXPECT_NEAR(host->zoomRect.ymax, 4500, 4);
  EXPECT_TRUE(host->lastState.zoomed);
  EXPECT_EQ(host->GetCursorKind(), 1);
  for (int i = 0; i < 8; i++) host->ControlZoomIn();
  EXPECT_EQ(host->zoomRect.xmax - host->zoomRect.xmin, 400);
  EXPECT_EQ(host->zoomRect.ymax - host->zoomRect.ymin, 300);
  // Still about the movie's centre (within a pixel).
  EXPECT_NEAR((host->zoomRect.xmin + host->zoomRect.xmax) / 2, 4000, 20);
  EXPECT_NEAR((host->zoomRect.ymin + host->zoomRect.ymax) / 2, 3000, 20);
}

TEST(PlayerView, ZoomingOutPastTheMovieShowsAll) {
  auto host = Opened(400, 300, 8000, 6000);
  host->ControlZoomIn();
  host->ControlZoomIn();
  EXPECT_FALSE(RectIsEmpty(host->zoomRect));
  host->ControlZoomOut();
  EXPECT_FALSE(RectIsEmpty(host->zoomRect));
  host->ControlZoomOut();
  EXPECT_TRUE(RectIsEmpty(host->zoomRect));
  EXPECT_EQ(host->GetCursorKind(), 0);
  host->ControlZoomIn();
  host->ControlShowAll();
  EXPECT_TRUE(RectIsEmpty(host->zoomRect));
  EXPECT_TRUE(host->lastState.showAllAvailable);
}

TEST(PlayerView, BitsAreMadeOnTheFirstPaintAndAfterFreeBuffer) {
  auto host = Opened(101, 60, 2020, 1200);
  EXPECT_EQ(host->bitsCreations, 1);
  EXPECT_TRUE(host->bits.BitsValid());
  EXPECT_EQ(host->bits.width, 104u);  // rows are a multiple of 4 pixels
  EXPECT_GT(host->blits, 0);
  host->FreeBuffer();
  EXPECT_FALSE(host->bits.BitsValid());
  host->Paint(true);
  EXPECT_EQ(host->bitsCreations, 2);
  EXPECT_TRUE(host->bits.BitsValid());
}

TEST(PlayerView, AZeroSizedWindowMakesNoBits) {
  auto host = Opened(0, 0, 2000, 2000);
  EXPECT_TRUE(host->movieStarted);
  EXPECT_EQ(host->bitsCreations, 0);
  EXPECT_EQ(host->whiteFills, 0);
  host->Tick(100);
  EXPECT_EQ(host->level0.currentFrame, 1);
}

#ifndef _WIN32
// A rectangle over the whole stage paints every pixel, row 0 and column 0 included, in both
// qualities and at sizes whose twips are not a round number of quarter pixels.
TEST(PlayerView, FullStageRectanglePaintsEveryPixel) {
  for (int w : {40, 37}) {
    for (int h : {30, 23}) {
      std::string path = "/tmp/full-stage-" + std::to_string(getpid()) + ".swf";
      std::string script = "import sys; sys.path.insert(0, '" SOURCE_DIR "/tools/swfwriter'); from swfwriter import *; "
                           "m = Movie(" + std::to_string(w) + ", " + std::to_string(h) + "); "
                           "s = Shape(fills=[Solid((200, 0, 0))]); s.rect(0, 0, " + std::to_string(w * 20) + ", " +
                           std::to_string(h * 20) + ", fill0=1); "
                           "m.add(set_background((255, 255, 255)), define_shape(1, s), place_object(1, 1)); "
                           "m.show_frame(); m.save('" + path + "')";
      ASSERT_EQ(std::system((std::string(PYTHON_EXE) + " -c \"" + script + "\"").c_str()), 0);
      std::ifstream in(path, std::ios::binary);
      std::vector<uint8_t> movie((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      std::remove(path.c_str());
      for (bool high : {false, true}) {
        TestHost host(w, h);
        host.AddMovie("m.swf", movie);
        host.Open("m.swf");
        if (!high) host.ControlLowQuality();
        host.Paint(true);
        ASSERT_TRUE(host.movieStarted);
        int white = 0;  // pixels not the rectangle's red
        for (int y = 0; y < h; y++) {
          const uint32_t* row = reinterpret_cast<const uint32_t*>(host.bits.Row(y));
          for (int x = 0; x < w; x++) white += (row[x] & 0xffffff) != 0xc80000;
        }
        EXPECT_EQ(white, 0) << w << "x" << h << (high ? " high" : " low");
      }
    }
  }
}
#endif
