// Mouse input of the player: dragging with and without a lock and a constraint, panning a zoomed
// view within the movie, and input before the movie has started.
#include <gtest/gtest.h>

#include <memory>

#include "../intake/SwfBytes.h"
#include "../stage/StageBytes.h"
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

TEST(PlayerInput, EachDraggedObjectKeepsItsOwnDropTarget) {
  // 400 x 300 pixels, 20 twips a pixel: sprite "pad" (a 32-pixel square at 100, 100) and two
  // sprites "a" and "b" (16-pixel squares at the origin).
  using namespace stage_test;
  auto tag = [](int code, const std::vector<uint8_t>& body) {
    SwfBytes t;
    t.Tag(code, body);
    return t.b;
  };
  auto square = [&](uint16_t id, int32_t size) {
    Shape s;
    s.Rect(0, 0, size, size, 1);
    return DefineShape(2, id, {0, size, 0, size}, Cat({{1}, SolidFill(0, 0, 255)}), {}, s);
  };
  auto sprite = [&](uint16_t id, uint16_t shape) {
    return tag(39, Cat({U16(id), U16(1), PlaceObject2(2, 1, shape), tag(1, {}), tag(0, {})}));
  };
  auto tags = Cat({square(1, 640), square(2, 320), sprite(3, 1), sprite(4, 2),
                   PlaceObject2(2 | 4 | 32, 1, 3, MatrixBytes(65536, 65536, 2000, 2000), 0, "pad"),
                   PlaceObject2(2 | 32, 2, 4, {}, 0, "a"), PlaceObject2(2 | 32, 3, 4, {}, 0, "b"), tag(1, {}),
                   tag(0, {})});
  auto host = std::make_unique<TestHost>(400, 300);
  host->AddMovie("m.swf", Movie(tags, 1, 0x0C00, 8000, 6000));
  host->Open("m.swf");
  host->Paint(true);
  ASSERT_TRUE(host->movieStarted);
  auto* level = host->level0Entry.object;
  movie::SPlacedObject* a = host->stage->FindObject(level, 2);
  movie::SPlacedObject* b = host->stage->FindObject(level, 3);
  ASSERT_TRUE(a && b);
  auto dropOf = [&](movie::SPlacedObject* o) {
    char* s = movie::GetPropertyString(host.get(), o->timeline, 14);
    std::string text = s ? s : "?";
    movie::FreeStr(s);
    return text;
  };

  host->HandleMouseMove(300, 250, false);
  host->StartDrag(a, true, nullptr);
  EXPECT_EQ(a->matrix.tx, 0) << "a locked centre moved before the mouse did";
  host->HandleMouseMove(110, 110, false);  // over the pad
  EXPECT_NEAR(a->matrix.tx, 110 * 20, 2);
  host->StopDrag();  // the drag ends over the pad, whatever the last move saw
  // (The object hit is the pad's shape: its path goes through the pad.)
  EXPECT_EQ(dropOf(a).compare(0, 4, "/pad"), 0) << dropOf(a);
  EXPECT_EQ(dropOf(b), "") << "an object never dragged has a drop target";
  host->StartDrag(b, false, nullptr);
  host->HandleMouseMove(300, 250, false);
  host->StopDrag();
  EXPECT_EQ(dropOf(b), "");
  EXPECT_EQ(dropOf(a).compare(0, 4, "/pad"), 0) << "a later drag changed another object's drop target";
}

TEST(PlayerInput, TextCursorOverASelectableFieldEvenInAZoomedView) {
  // A field without text over the left half of the movie (4000 x 3000 twips in 200 x 150 pixels).
  SwfBytes t;
  t.Tag(37, SwfBytes().U16(3).Bytes(RectBytes(13, 0, 2000, 0, 3000)).U16(0).b);
  t.Tag(26, SwfBytes().U8(2).U16(1).U16(3).b);
  t.Tag(1, {}).Tag(0, {});
  TestHost host(200, 150);
  host.AddMovie("m.swf", Movie(t.b, 1, 0x0C00, 4000, 3000));
  host.Open("m.swf");
  host.Paint(true);
  ASSERT_TRUE(host.movieStarted);
  struct {
    bool zoomed;
    int x, kind;
  } cases[] = {{false, 20, 3}, {false, 180, 0}, {true, 20, 3}, {true, 180, 1}};
  for (const auto& c : cases) {
    if (c.zoomed && RectIsEmpty(host.zoomRect)) host.ControlZoomIn();
    host.HandleMouseMove(c.x, 75, false);
    EXPECT_EQ(host.GetCursorKind(), c.kind) << "x " << c.x << (c.zoomed ? " zoomed" : "");
  }
}
