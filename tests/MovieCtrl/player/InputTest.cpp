// Mouse input of the player: dragging with and without a lock and a constraint, panning a zoomed
// view within the movie, and input before the movie has started.
#include <gtest/gtest.h>

#include <memory>

#include "../intake/SwfBytes.h"
#include "../support/STestHost.h"
#include "MovieCtrl/stage/Stage.h"

using movie_test::TestHost;

namespace {

// 400 x 300 pixels showing 8000 x 6000 twips: 20 twips a pixel.
std::unique_ptr<TestHost> Opened() {
  SwfBytes t;
  t.Tag(1, {}).Tag(1, {}).Tag(0, {});
  auto host = std::make_unique<TestHost>(400, 300);
  host->AddMovie("m.swf", Movie(t.b, 2, 0x0C00, 8000, 6000));
  host->Open("m.swf");
  host->Paint(true);
  return host;
}

}  // namespace

TEST(PlayerInput, DragFollowsTheMouseInsideItsConstraint) {
  auto host = Opened();
  ASSERT_TRUE(host->movieStarted);
  movie::SPlacedObject* o = host->level0Entry.object;
  ASSERT_NE(o, nullptr);
  movie::SRect box = {0, 2000, 0, 1000};
  host->StartDrag(o, true, &box);
  host->HandleMouseMove(50, 25, false);  // inside: the centre goes to the mouse
  EXPECT_NEAR(o->matrix.tx, 1000, 2);
  EXPECT_NEAR(o->matrix.ty, 500, 2);
  host->HandleMouseMove(300, 250, false);  // outside: held at the corner, the mouse point follows it
  EXPECT_EQ(o->matrix.tx, 2000);
  EXPECT_EQ(o->matrix.ty, 1000);
  // (The view matrix holds 1/20 only to 16.16 precision: a pixel or a twip of slack.)
  EXPECT_NEAR(host->dragPoint.x, 100, 1);
  EXPECT_NEAR(host->dragPoint.y, 50, 1);
  host->StopDrag();
  host->HandleMouseMove(10, 10, false);
  EXPECT_EQ(o->matrix.tx, 2000) << "moved after the drag ended";

  // Without a lock the object keeps its offset from the mouse.
  host->HandleMouseMove(100, 100, false);
  host->StartDrag(o, false, nullptr);
  host->HandleMouseMove(110, 95, false);
  EXPECT_NEAR(o->matrix.tx, 2000 + 200, 2);
  EXPECT_NEAR(o->matrix.ty, 1000 - 100, 2);
  host->StopDrag();
}

TEST(PlayerInput, PanningStaysInsideTheMovie) {
  auto host = Opened();
  host->ControlZoomIn();
  ASSERT_FALSE(RectIsEmpty(host->zoomRect));
  host->HandleMouseDown(200, 150);
  EXPECT_TRUE(host->panning);
  host->HandleMouseMove(-5000, -5000, true);  // drags the view right and down as far as it goes
  EXPECT_LE(host->zoomRect.xmax, 8000 + 20);
  EXPECT_LE(host->zoomRect.ymax, 6000 + 20);
  EXPECT_GE(host->zoomRect.xmin, 4000 - 40);
  host->HandleMouseMove(5000, 5000, true);
  EXPECT_GE(host->zoomRect.xmin, -20);
  EXPECT_GE(host->zoomRect.ymin, -20);
  host->HandleMouseUp(5000, 5000);
  EXPECT_FALSE(host->panning);
  // Without a zoom a press pans nothing.
  host->ControlShowAll();
  host->HandleMouseDown(200, 150);
  EXPECT_FALSE(host->panning);
  host->HandleMouseUp(200, 150);
}

TEST(PlayerInput, InputBeforeTheMovieStartsIsIgnored) {
  TestHost host(400, 300);
  host.HandleMouseDown(10, 10);
  host.HandleMouseMove(20, 20, true);
  host.HandleMouseUp(20, 20);
  host.BlinkCaret();
  EXPECT_EQ(host.lastMouseState, -1);
  EXPECT_FALSE(host.panning);
  // A point on the movie is remembered once it plays; one off it is not.
  auto opened = Opened();
  opened->HandleMouseMove(10, 10, false);
  EXPECT_EQ(opened->lastMouseState, 0);
  opened->HandleMouseMove(1000, 10, false);
  EXPECT_EQ(opened->lastMouseState, -1);
}
