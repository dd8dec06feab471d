// The view: zooming about the centre, its limits, show all, cursor kinds, and the paint path
// (bits made lazily, damage copied to the window).
#include <gtest/gtest.h>

#include <memory>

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
