// Display-list operations, damage merging, the view matrix, recursion limits, references to
// freed characters, hit tests, buttons and the action queue.
#include <gtest/gtest.h>

#include <cstring>

#include "MovieCtrl/geom/SAssert.h"
#include "StageBytes.h"

using namespace stage_test;
using movie::SPlacedObject;
using movie::SRect;

namespace {

const std::vector<int32_t> kFull = {0, 1280, 0, 1280};

std::vector<uint8_t> Tag(int code, const std::vector<uint8_t>& body) {
  SwfBytes t;
  t.Tag(code, body);
  return t.b;
}
std::vector<uint8_t> Show() { return Tag(1, {}); }
std::vector<uint8_t> End() { return Tag(0, {}); }

std::vector<uint8_t> Square(uint16_t id, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t rgb) {
  Shape s;
  s.Rect(x0, y0, x1, y1, 1);
  return DefineShape(2, id, {x0, x1, y0, y1}, Cat({{1}, SolidFill(rgb >> 16, (rgb >> 8) & 255, rgb & 255)}), {}, s);
}

std::vector<uint8_t> Sprite(uint16_t id, const std::vector<uint8_t>& tags, int frames = 1) {
  return Tag(39, Cat({U16(id), U16(frames), tags}));
}

// A backward seek: the level's list is rebuilt from frame 0.
void SeekBackToFrame0(Harness& h) {
  h.timeline.readPos = h.timeline.firstFrameStart;
  h.timeline.currentFrame = -1;
  h.timeline.atEnd = false;
  h.stage->BeginRebuild(h.level);
  h.timeline.RunToFrame(0);
  h.stage->EndRebuild(h.level);
}

std::vector<uint16_t> Depths(const SPlacedObject* parent) {
  std::vector<uint16_t> d;
  for (const SPlacedObject* o = parent->firstChild; o; o = o->next) d.push_back(o->depth);
  return d;
}

TEST(StageList, PlaceMoveRemoveByDepth) {
  auto tags = Cat({Square(1, 0, 0, 640, 640, 0xFF0000), Square(2, 640, 640, 1280, 1280, 0x0000FF),
                   PlaceObject2(2, 5, 1), PlaceObject2(2, 2, 2), PlaceObject2(2 | 16, 9, 1, {}, 300), Show(),
                   PlaceObject2(1 | 4, 5, 0, MatrixBytes(65536, 65536, 100, 0)), PlaceObject2(1 | 4, 7, 0, {0}),
                   Tag(28, U16(2)), Show(), PlaceObject2(1 | 2, 9, 2), Show(), End()});
  Harness h(tags, 3);
  h.Frame(0);
  EXPECT_EQ(Depths(h.level), (std::vector<uint16_t>{2, 5, 9}));
  EXPECT_EQ(h.stage->FindObject(h.level, 9)->ratio, 300);
  h.Frame(1);
  EXPECT_EQ(Depths(h.level), (std::vector<uint16_t>{5, 9}));  // a move at an empty depth does nothing
  EXPECT_EQ(h.stage->FindObject(h.level, 5)->matrix.tx, 100);
  h.Frame(2);
  SPlacedObject* o = h.stage->FindObject(h.level, 9);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->character->id, 2);  // replaced character
  EXPECT_EQ(o->ratio, 300);
}

TEST(StageList, ManyChildrenWithAReplacedDepthStayInOrder) {
  // 40 children: the parent gets its depth index. A second object at depth 20 goes before the
  // first; removing it leaves the first findable, and later placements keep the order.
  std::vector<uint8_t> tags = Square(1, 0, 0, 640, 640, 0xFF0000);
  for (uint16_t d = 1; d <= 40; ++d) tags = Cat({tags, PlaceObject2(2, d, 1)});
  tags = Cat({tags, Show(), PlaceObject2(2 | 32, 20, 1, {}, 0, "second"), Show(), Tag(28, U16(20)), Tag(28, U16(21)),
              PlaceObject2(2, 21, 1), Show(), Tag(28, U16(20)), Show(), End()});
  Harness h(tags, 4);
  h.Frame(0);
  SPlacedObject* first = h.stage->FindObject(h.level, 20);
  ASSERT_NE(first, nullptr);
  uint32_t stops = movie::AssertStopCount();
  h.Frame(1);
  EXPECT_EQ(movie::AssertStopCount(), stops + 1);  // two objects at one depth
  ASSERT_NE(h.stage->FindObject(h.level, 20), nullptr);
  EXPECT_STREQ(h.stage->FindObject(h.level, 20)->name, "second");
  h.Frame(2);
  EXPECT_EQ(h.stage->FindObject(h.level, 20), first);
  std::vector<uint16_t> want;
  for (uint16_t d = 1; d <= 40; ++d) want.push_back(d);
  EXPECT_EQ(Depths(h.level), want);
  h.Frame(3);
  EXPECT_EQ(h.stage->FindObject(h.level, 20), nullptr);
  want.erase(want.begin() + 19);
  EXPECT_EQ(Depths(h.level), want);
}

TEST(StageList, ClipDepthAndNamesFromTags) {
  // Sprite 3 places an unnamed sprite of its own: the instance counter is the stage's, shared by
  // the level's timeline and the sprites'.
  auto inner = Cat({PlaceObject2(2, 1, 5), Show(), End()});
  auto tags = Cat({Square(1, 0, 0, 640, 640, 0), Sprite(5, Cat({Show(), End()})), Sprite(3, inner),
                   PlaceObject2(2 | 64, 1, 1, {}, 0, nullptr, 4), PlaceObject2(2, 2, 3), PlaceObject2(2, 3, 3),
                   PlaceObject2(2 | 32, 4, 3, {}, 0, "named"), Show(), End()});
  Harness h(tags);
  h.Frame(0);
  EXPECT_EQ(h.stage->FindObject(h.level, 1)->clipDepth, 4);
  SPlacedObject* first = h.stage->FindObject(h.level, 2);
  SPlacedObject* second = h.stage->FindObject(h.level, 3);
  EXPECT_STREQ(first->name, "instance1");
  EXPECT_STREQ(h.stage->FindObject(first, 1)->name, "instance2");
  EXPECT_STREQ(second->name, "instance3");
  EXPECT_STREQ(h.stage->FindObject(second, 1)->name, "instance4");
  EXPECT_STREQ(h.stage->FindObject(h.level, 4)->name, "named");
  EXPECT_EQ(h.stage->FindObject(h.level, 2)->clipDepth, 0);
}

TEST(StageList, RebuildReplacesTheSameSpriteWithAnotherClipDepth) {
  // Frame 0 has sprite 3 at depth 2 as a clip layer, frame 1 the same sprite without clipping.
  auto inner = Cat({Show(), End()});
  auto tags = Cat({Sprite(3, inner), PlaceObject2(2 | 64, 2, 3, {}, 0, nullptr, 5), Show(), Tag(28, U16(2)),
                   PlaceObject2(2, 2, 3), Show(), End()});
  Harness h(tags, 2);
  h.Frame(1);
  SPlacedObject* plain = h.stage->FindObject(h.level, 2);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->clipDepth, 0);
  SeekBackToFrame0(h);
  SPlacedObject* layer = h.stage->FindObject(h.level, 2);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->clipDepth, 5);
  EXPECT_EQ(Depths(h.level), std::vector<uint16_t>{2});
}

TEST(StageList, SpriteThatPlacesItselfIsRefused) {
  auto self = Cat({PlaceObject2(2, 1, 3), Show(), End()});
  Harness h(Cat({Sprite(3, self), PlaceObject2(2, 1, 3), Show(), End()}));
  h.Frame(0);
  SPlacedObject* s = h.stage->FindObject(h.level, 1);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->firstChild, nullptr);
  // Through another sprite: 3 places 4, 4 places 3.
  auto a = Cat({PlaceObject2(2, 1, 4), Show(), End()}), b = Cat({PlaceObject2(2, 1, 3), Show(), End()});
  Harness k(Cat({Sprite(3, a), Sprite(4, b), PlaceObject2(2, 1, 3), Show(), End()}));
  k.Frame(0);
  SPlacedObject* top = k.stage->FindObject(k.level, 1);
  ASSERT_NE(top, nullptr);
  ASSERT_NE(top->firstChild, nullptr);
  EXPECT_EQ(top->firstChild->firstChild, nullptr);
}

TEST(StageList, NestingStopsAtThirtyTwoLevels) {
  std::vector<uint8_t> tags;
  for (int i = 40; i >= 1; --i) tags = Cat({tags, Sprite(static_cast<uint16_t>(i), Cat({PlaceObject2(2, 1, static_cast<uint16_t>(i + 1)), Show(), End()}))});
  tags = Cat({tags, Square(41, 0, 0, 640, 640, 0), PlaceObject2(2, 1, 1), Show(), End()});
  Harness h(tags);
  h.Frame(0);
  int deepest = 0;
  for (SPlacedObject* o = h.level; o; o = o->firstChild) deepest = o->nesting;
  EXPECT_EQ(deepest, movie::kMaxNesting);
}

TEST(StageList, FreedCharacterStaysWhilePlaced) {
  auto tags = Cat({Square(1, 0, 0, 1280, 1280, 0x00FF00), PlaceObject2(2, 1, 1), Show(), Tag(3, U16(1)), Show(),
                   Tag(28, U16(1)), Show(), End()});
  Harness h(tags, 3);
  h.Frame(0);
  SPlacedObject* o = h.stage->FindObject(h.level, 1);
  ASSERT_NE(o, nullptr);
  SCharDef* ch = o->character;
  EXPECT_EQ(ch->refCount, 1);
  h.Frame(1);
  EXPECT_EQ(h.timeline.FindCharacter(1), nullptr);  // unlinked from the dictionary at once
  ASSERT_EQ(h.stage->FindObject(h.level, 1), o);
  EXPECT_TRUE(o->character->unlinked);
  h.stage->DamageAll();
  h.stage->DrawStage();
  EXPECT_EQ(h.Pixel(30, 30), 0x00FF00u);  // still drawn from the kept definition
  h.Frame(2);  // removal releases it (the sanitizer sees any use after free or leak)
  EXPECT_EQ(h.stage->FindObject(h.level, 1), nullptr);
}

TEST(StageList, RebuildKeepsUnchangedObjects) {
  auto inner = Cat({Show(), Show(), End()});
  auto tags = Cat({Square(1, 0, 0, 640, 640, 0), Sprite(3, inner, 2), PlaceObject2(2, 1, 1), PlaceObject2(2, 2, 3),
                   Show(), PlaceObject2(2, 3, 1), Show(), End()});
  Harness h(tags, 2);
  h.Frame(1);
  SPlacedObject* shape = h.stage->FindObject(h.level, 1);
  SPlacedObject* sprite = h.stage->FindObject(h.level, 2);
  ASSERT_NE(h.stage->FindObject(h.level, 3), nullptr);
  SeekBackToFrame0(h);
  EXPECT_EQ(h.stage->FindObject(h.level, 1), shape);
  EXPECT_EQ(h.stage->FindObject(h.level, 2), sprite);
  EXPECT_EQ(h.stage->FindObject(h.level, 3), nullptr);
}

TEST(StageList, CloneAndReload) {
  auto inner = Cat({Show(), End()});
  Harness h(Cat({Sprite(3, inner), PlaceObject2(2, 1, 3), Show(), End()}));
  h.Frame(0);
  SPlacedObject* s = h.stage->FindObject(h.level, 1);
  SPlacedObject* c = h.stage->CloneSprite(s, "copy", 16384);
  ASSERT_NE(c, nullptr);
  EXPECT_STREQ(c->name, "copy");
  EXPECT_EQ(c->ratio, 65535);
  EXPECT_NE(c->timeline, nullptr);
  STimeline* loaded = h.stage->ReloadSprite(c, 1);
  ASSERT_NE(loaded, nullptr);
  SPlacedObject* r = h.stage->FindObject(h.level, 16384);
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(r->name, "copy");
  EXPECT_EQ(r->character->id, movie::kLoadedCharId);
  h.stage->ReloadSprite(r, 0);
  EXPECT_EQ(h.stage->FindObject(h.level, 16384), nullptr);
}

TEST(StageList, CloneOntoItsOwnDepthOfAFreedSprite) {
  // The sprite's definition is freed while it is placed; a clone onto the sprite's own depth
  // replaces it and still has the character.
  auto inner = Cat({Show(), End()});
  Harness h(Cat({Sprite(3, inner), PlaceObject2(2, 1, 3), Show(), Tag(3, U16(3)), Show(), End()}), 2);
  h.Frame(1);
  EXPECT_EQ(h.timeline.FindCharacter(3), nullptr);
  SPlacedObject* s = h.stage->FindObject(h.level, 1);
  ASSERT_NE(s, nullptr);
  SPlacedObject* c = h.stage->CloneSprite(s, "copy", 1);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(h.stage->FindObject(h.level, 1), c);
  ASSERT_NE(c->character, nullptr);
  EXPECT_EQ(c->character->id, 3);
  EXPECT_EQ(c->character->refCount, 1);
  ASSERT_NE(c->timeline, nullptr);
  EXPECT_EQ(h.stage->spriteCount, 1u);
}

// A movie loaded into a sprite names its characters in its own dictionary, and so does a clone of
// it, which plays its own copy of the movie.
TEST(StageList, LoadedMovieAndItsCloneUseTheirOwnDictionary) {
  auto inner = Cat({Show(), End()});
  Harness h(Cat({Square(1, 0, 0, 640, 640, 0xFF0000), Sprite(3, inner), PlaceObject2(2, 1, 3), Show(), End()}));
  h.Frame(0);
  SPlacedObject* s = h.stage->FindObject(h.level, 1);
  ASSERT_NE(s, nullptr);
  STimeline* loaded = h.stage->ReloadSprite(s, 1);
  ASSERT_NE(loaded, nullptr);
  SPlacedObject* r = h.stage->FindObject(h.level, 1);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->character->kind, kCharSprite);
  EXPECT_EQ(r->character->id, movie::kLoadedCharId);
  EXPECT_EQ(r->character->timeline, loaded);
  // The loaded movie's shape 1 is green and lies at the right half.
  std::vector<uint8_t> m = Movie(Cat({Square(1, 640, 0, 1280, 1280, 0x00FF00), PlaceObject2(2, 1, 1), Show(), End()}),
                                 1, 0x0C00, 1280, 1280);
  loaded->AppendMovieData(m.data(), static_cast<uint32_t>(m.size()));
  loaded->RunToFrame(0);
  ASSERT_NE(r->firstChild, nullptr);
  EXPECT_EQ(r->firstChild->character->timeline, loaded);
  SPlacedObject* c = h.stage->CloneSprite(r, "copy", 16384);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->character->kind, kCharClone);
  EXPECT_EQ(c->character->id, movie::kCloneCharId);
  ASSERT_NE(c->timeline, nullptr);
  EXPECT_NE(c->timeline, loaded);
  EXPECT_EQ(c->character->timeline, c->timeline);
  ASSERT_NE(c->firstChild, nullptr);
  EXPECT_EQ(c->firstChild->character->timeline, c->timeline);
  h.stage->DamageAll();
  h.stage->DrawStage();
  EXPECT_EQ(h.Pixel(48, 32), 0x00FF00u);
  EXPECT_EQ(h.Pixel(16, 32), 0xFFFFFFu);
  // Clone onto its own depth, then remove both: the sanitizer sees any use after free or leak.
  SPlacedObject* again = h.stage->CloneSprite(c, "again", 16384);
  ASSERT_NE(again, nullptr);
  ASSERT_NE(again->firstChild, nullptr);
  h.stage->ReloadSprite(again, 0);
  h.stage->ReloadSprite(r, 0);
  EXPECT_EQ(h.level->firstChild, nullptr);
  EXPECT_EQ(h.stage->spriteScriptBytes, 0u);
}

TEST(StageList, SpriteTagCopiesAreBounded) {
  // Every instance copies the sprite's tags: placements beyond the bytes allowed are refused.
  auto inner = Cat({Tag(24, std::vector<uint8_t>(100, 0)), Show(), End()});
  auto tags = Cat({Sprite(3, inner), PlaceObject2(2, 1, 3), PlaceObject2(2, 2, 3), PlaceObject2(2, 3, 3), Show(),
                   Tag(28, U16(1)), PlaceObject2(2, 4, 3), Show(), End()});
  Harness h(tags, 2);
  uint32_t each = static_cast<uint32_t>(inner.size());
  h.stage->spriteScriptBudget = 2 * each + each / 2;
  h.Frame(0);
  EXPECT_NE(h.stage->FindObject(h.level, 1), nullptr);
  EXPECT_NE(h.stage->FindObject(h.level, 2), nullptr);
  EXPECT_EQ(h.stage->FindObject(h.level, 3), nullptr);
  EXPECT_EQ(h.stage->spriteScriptBytes, 2 * each);
  EXPECT_TRUE(h.stage->frameIncomplete);
  h.Frame(1);
  EXPECT_NE(h.stage->FindObject(h.level, 4), nullptr);  // room again after a removal
  EXPECT_EQ(h.stage->spriteScriptBytes, 2 * each);
}

TEST(StageDamage, FourthRectangleAlwaysMerges) {
  movie::SStage stage;
  stage.damage.count = 0;
  stage.AddDamage({10, 20, 10, 20});
  stage.AddDamage({500, 520, 10, 20});
  stage.AddDamage({10, 20, 500, 520});
  EXPECT_EQ(stage.damage.count, 3);  // far apart: merging would waste area
  stage.AddDamage({1500, 1520, 1500, 1520});
  EXPECT_EQ(stage.damage.count, 3);
  // Grown by 2 on each side and clipped to the stage.
  movie::SStage s2;
  s2.damage.count = 0;
  s2.AddDamage({-50, 5, -50, 5});
  ASSERT_EQ(s2.damage.count, 1);
  EXPECT_EQ(s2.damage.rects[0].xmin, 0);
  EXPECT_EQ(s2.damage.rects[0].xmax, 7);
  // Outside the stage: nothing.
  s2.AddDamage({3000, 3100, 3000, 3100});
  EXPECT_EQ(s2.damage.count, 1);
}

TEST(StageDamage, OverlapsMergeForFreeAndFinalMergeLeavesNoOverlap) {
  movie::SDamageList d;
  movie::DamageClear(&d);
  d.rects[0] = {0, 100, 0, 100};
  d.rects[1] = {50, 150, 50, 150};
  d.count = 2;
  for (int i = 0; i < 2; ++i) d.areas[i] = movie::RectArea(d.rects[i]);
  movie::FinalMergeDamage(&d);
  // Union 22500 > 10000 + 10000: not merged, split into bands that do not overlap.
  ASSERT_EQ(d.count, 2);
  const SRect& a = d.rects[0];
  const SRect& b = d.rects[1];
  EXPECT_FALSE(a.xmin < b.xmax && b.xmin < a.xmax && a.ymin < b.ymax && b.ymin < a.ymax);
  // Contained rectangles merge (no waste).
  movie::DamageClear(&d);
  d.rects[0] = {0, 100, 0, 100};
  d.rects[1] = {10, 20, 10, 20};
  d.count = 2;
  for (int i = 0; i < 2; ++i) d.areas[i] = movie::RectArea(d.rects[i]);
  EXPECT_TRUE(movie::MergeDamage(&d, false));
  EXPECT_EQ(d.count, 1);
}

TEST(StageView, EachScaleMode) {
  movie::SStage s;
  SRect movieRect = {0, 2000, 0, 1000}, client = {0, 200, 0, 200};
  s.ComputeViewMatrix(movieRect, client, false, movie::kScaleShowAll);
  EXPECT_EQ(s.viewMatrix.a, 6553);  // 200 / 2000
  EXPECT_EQ(s.viewMatrix.d, 6553);
  // Centred: 100 - 1000 x 0.1 and 100 - 500 x 0.1 exactly, whatever the truncated scale.
  EXPECT_EQ(s.viewMatrix.tx, 0);
  EXPECT_EQ(s.viewMatrix.ty, 50);
  s.ComputeViewMatrix(movieRect, client, false, movie::kScaleNoBorder);
  EXPECT_EQ(s.viewMatrix.a, 13107);
  s.ComputeViewMatrix(movieRect, client, false, movie::kScaleExactFit);
  EXPECT_EQ(s.viewMatrix.a, 6553);
  EXPECT_EQ(s.viewMatrix.d, 13107);
  s.ComputeViewMatrix(movieRect, client, false, movie::kScaleNoScale);
  EXPECT_EQ(s.viewMatrix.a, 3276);
  s.ComputeViewMatrix(movieRect, client, true, movie::kScaleNoScale);
  EXPECT_EQ(s.viewMatrix.a, 13107);
  EXPECT_EQ(s.stageRect.xmax, 8000);  // no bits: 2000 x 4
  s.ComputeViewMatrix(movieRect, client, false, movie::kScaleShowAll | movie::kAlignLeft | movie::kAlignTop);
  EXPECT_EQ(s.viewMatrix.tx, 0);
  EXPECT_EQ(s.viewMatrix.ty, 0);
  s.ComputeViewMatrix(movieRect, client, false, movie::kScaleShowAll | movie::kAlignRight | movie::kAlignBottom);
  EXPECT_EQ(s.viewMatrix.tx, 0);  // 200 - 2000 x 0.1
  // A movie narrower than 17 twips scales as 16.
  s.ComputeViewMatrix({0, 10, 0, 10}, client, false, movie::kScaleExactFit);
  EXPECT_EQ(s.viewMatrix.a, 200 * 65536 / 16);
}

TEST(StageView, BackgroundPriority) {
  movie::SStage s;
  s.SetBackground(0xFF0000FFu, 1);
  EXPECT_EQ(s.background, 0xFF0000FFu);
  s.SetBackground(0xFF00FF00u, 1);  // equal priority: ignored
  EXPECT_EQ(s.background, 0xFF0000FFu);
  s.ResetBackground();
  EXPECT_EQ(s.background, movie::kBackgroundWhite);
  s.SetBackground(0xFF00FF00u, 2);
  s.ResetBackground();
  EXPECT_EQ(s.background, 0xFF00FF00u);
  // A SetBackgroundColor inside a sprite sets the stage's colour too; the level's later one is
  // then ignored.
  Harness h(Cat({Sprite(3, Cat({Tag(9, {0, 0, 255}), Show(), End()})), PlaceObject2(2, 1, 3), Tag(9, {255, 0, 0}),
                 Show(), End()}));
  h.Frame(0);
  EXPECT_EQ(h.stage->background, 0xFFFF0000u);
  EXPECT_EQ(h.Pixel(10, 10), 0x0000FFu);
}

TEST(StageHit, TopmostObjectWinsAndHorizontalEdgesHitNothing) {
  auto tags = Cat({Square(1, 0, 0, 960, 960, 0xFF0000), Square(2, 320, 320, 1280, 1280, 0x0000FF),
                   PlaceObject2(2, 1, 1), PlaceObject2(2, 2, 2), Show(), End()});
  Harness h(tags);
  h.Frame(0);
  SPlacedObject* a = h.stage->FindObject(h.level, 1);
  SPlacedObject* b = h.stage->FindObject(h.level, 2);
  EXPECT_EQ(h.stage->HitObject({5, 5}), a);
  EXPECT_EQ(h.stage->HitObject({30, 30}), b);
  EXPECT_EQ(h.stage->HitObject({60, 5}), nullptr);
  // Square 1 spans 0..48 pixels: its top edge's row is inside, a point on its bottom edge is not
  // (horizontal edges are dropped; only the sides count).
  EXPECT_EQ(h.stage->HitObject({5, 0}), a);
  EXPECT_EQ(h.stage->HitObject({5, 47}), a);
  EXPECT_EQ(h.stage->HitObject({5, 48}), nullptr);
  movie::SRect bounds;
  movie::RectSetEmpty(&bounds);
  movie::ObjectBounds(h.level, h.stage->viewMatrix, &bounds);
  EXPECT_NEAR(bounds.xmin, 0, 1);
  EXPECT_NEAR(bounds.xmax, 64, 1);
}

// A hit test has a bounded amount of work: past it, it answers with what it found so far. The
// button case is a hostile one: thousands of hit-area records of a ring around the point, each
// built and tested on every hit test, are stopped by the default budget.
TEST(StageHit, HitTestsStopWhenTheirWorkIsSpent) {
  const int kSquares = 300;
  std::vector<uint8_t> tags = Square(1, 0, 0, 1280, 1280, 0xFF0000);
  for (int d = 1; d <= kSquares; ++d) {
    auto place = PlaceObject2(2, static_cast<uint16_t>(d), 1);
    tags.insert(tags.end(), place.begin(), place.end());
  }
  Harness h(Cat({tags, Show(), End()}));
  h.Frame(0);
  movie::SStage& s = *h.stage;
  SPlacedObject* top = s.FindObject(h.level, kSquares);
  EXPECT_EQ(s.HitObject({10, 10}), top);
  EXPECT_FALSE(s.hitIncomplete);
  s.hitWork = 100 * (movie::kWorkHitObject + 2 * movie::kWorkHitEdge);
  SPlacedObject* cut = s.HitObject({10, 10});
  EXPECT_TRUE(s.hitIncomplete);
  ASSERT_NE(cut, nullptr);
  EXPECT_GE(cut->depth, 50);
  EXPECT_LE(cut->depth, 100);
  s.hitWork = movie::kHitWork;

  Shape ring;
  ring.Rect(0, 0, 1280, 1280, 1).Rect(320, 320, 960, 960, 1);
  auto rec = Cat({{8}, U16(1), U16(1), {0}, {0}});
  std::vector<uint8_t> records;
  for (int i = 0; i < 5000; ++i) records.insert(records.end(), rec.begin(), rec.end());
  Harness b(Cat({DefineShape(2, 1, kFull, Cat({{1}, SolidFill(255, 0, 0)}), {}, ring),
                 Tag(34, Cat({U16(10), {0}, U16(0), records, {0}})), PlaceObject2(2, 1, 10), Show(), End()}));
  b.Frame(0);
  EXPECT_EQ(b.stage->HitButton({5, 5}), b.stage->FindObject(b.level, 1));
  EXPECT_FALSE(b.stage->hitIncomplete);
  EXPECT_EQ(b.stage->HitButton({32, 32}), nullptr);  // in the hole of every ring
  EXPECT_TRUE(b.stage->hitIncomplete);
  EXPECT_EQ(b.stage->hitWorkLeft, 0u);
  EXPECT_EQ(b.stage->edgePool.inUse, 0u);  // the rings' edges went with each test
}

// DefineButton2: up state shape 1 (red), over state shape 2 (blue), hit area shape 1; one action
// record for transition 3 (over-down to over-up).
std::vector<uint8_t> ButtonMovie(bool menu) {
  auto rec = [](int flags, uint16_t id) { return Cat({{static_cast<uint8_t>(flags)}, U16(id), U16(1), {0}, {0}}); };
  std::vector<uint8_t> records = Cat({rec(1 | 8, 1), rec(2 | 4, 2), {0}});
  std::vector<uint8_t> actions = Cat({U16(0), U16(1 << 3), {0x07, 0}});  // Stop, End
  uint16_t offset = static_cast<uint16_t>(2 + records.size());
  std::vector<uint8_t> body = Cat({U16(10), {static_cast<uint8_t>(menu ? 1 : 0)}, U16(offset), records, actions});
  return Cat({Square(1, 0, 0, 640, 640, 0xFF0000), Square(2, 0, 0, 640, 640, 0x0000FF), Tag(34, body),
              PlaceObject2(2, 1, 10), Show(), End()});
}

TEST(StageButtons, StatesFollowTheMouseAndQueueActions) {
  Harness h(ButtonMovie(false));
  h.Frame(0);
  movie::SStage& s = *h.stage;
  SPlacedObject* button = s.FindObject(h.level, 1);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->buttonState, movie::kButtonIdle);
  ASSERT_NE(button->firstChild, nullptr);
  EXPECT_EQ(button->firstChild->character->id, 1);
  EXPECT_EQ(s.HitButton({10, 10}), button);
  EXPECT_EQ(s.HitButton({50, 50}), nullptr);
  EXPECT_EQ(s.HitButton({-5, 10}), nullptr);
  EXPECT_EQ(s.TrackButtons(button, false), 1);
  EXPECT_EQ(button->buttonState, movie::kButtonOverUp);
  EXPECT_EQ(button->firstChild->character->id, 2);
  EXPECT_EQ(s.TrackButtons(button, false), 0);
  s.TrackButtons(button, true);
  EXPECT_EQ(button->buttonState, movie::kButtonOverDown);
  uint32_t before = movie::ActionQueueCount(&s.actions);
  s.TrackButtons(button, false);  // release inside: transition 3 queues the action list
  EXPECT_EQ(button->buttonState, movie::kButtonOverUp);
  EXPECT_EQ(movie::ActionQueueCount(&s.actions), before + 1);
  s.TrackButtons(button, true);
  s.TrackButtons(nullptr, true);
  EXPECT_EQ(button->buttonState, movie::kButtonOutDown);
  s.TrackButtons(nullptr, false);
  EXPECT_EQ(button->buttonState, movie::kButtonIdle);
  EXPECT_EQ(s.tracker.object, nullptr);
  // A track-as-menu button pressed from idle goes straight to over-down.
  Harness m(ButtonMovie(true));
  m.Frame(0);
  SPlacedObject* mb = m.stage->FindObject(m.level, 1);
  m.stage->TrackButtons(mb, true);
  EXPECT_EQ(mb->buttonState, movie::kButtonOverDown);
}

TEST(StageButtons, ButtonPlacedAgainTakesOverTheTrackedState) {
  Harness h(ButtonMovie(false));
  h.Frame(0);
  movie::SStage& s = *h.stage;
  SPlacedObject* button = s.FindObject(h.level, 1);
  s.TrackButtons(button, false);
  ASSERT_EQ(button->buttonState, movie::kButtonOverUp);
  movie::SPlaceRecord rec;
  movie::InitPlaceRecord(&rec);
  rec.flags = movie::kPlaceCharacter;
  rec.character = button->character;
  rec.depth = 1;
  s.RemoveObjectAtDepth(h.level, 1);
  EXPECT_EQ(s.tracker.object, nullptr);
  SPlacedObject* again = s.PlaceObject(h.level, rec);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->buttonState, movie::kButtonOverUp);
  EXPECT_EQ(s.tracker.object, again);
}

TEST(StageActions, FrameActionsAreQueuedWithTheirEndAndPurged) {
  auto tags = Cat({Tag(12, {0x06, 0x07, 0x00}), Show(), End()});
  Harness h(tags);
  h.Frame(0);
  movie::SActionEntry e;
  ASSERT_EQ(movie::ActionQueueCount(&h.stage->actions), 1u);
  ASSERT_TRUE(movie::ActionQueuePop(&h.stage->actions, &e));
  EXPECT_EQ(e.timeline, &h.timeline);
  EXPECT_EQ(e.end - e.start, 3u);
  EXPECT_EQ(h.timeline.script[e.start], 0x06);
  // The ring grows to 4096 entries, then drops.
  movie::SActionQueue q;
  movie::ActionQueueInit(&q);
  int kept = 0;
  for (int i = 0; i < 5000; ++i) kept += movie::ActionQueuePush(&q, {&h.timeline, &h.timeline, 0, 1});
  EXPECT_EQ(kept, 4096);
  movie::ActionQueuePurge(&q, &h.timeline);
  ASSERT_TRUE(movie::ActionQueuePop(&q, &e));
  EXPECT_EQ(e.timeline, nullptr);
  movie::ActionQueueFree(&q);
}

}  // namespace

// Thousands of objects placed in scattered depth order, some removed, moved and placed again,
// then a backward seek that rebuilds the list: the children stay sorted by depth, every depth is
// found, and the drawing equals the same survivors placed in ascending order.
TEST(StageList, ManyObjectsInAnyDepthOrder) {
  const int kCount = 3000;
  std::vector<uint16_t> order;
  for (int i = 0; i < kCount; i++) order.push_back(static_cast<uint16_t>(1 + (i * 1237) % kCount));
  auto square = [](uint16_t depth) {  // a small square per depth, in a colour of its own
    int32_t x = (depth % 60) * 20, y = ((depth / 60) % 60) * 20;
    return Square(depth, x, y, x + 40, y + 40, depth * 2654435761u);
  };
  std::vector<std::vector<uint8_t>> parts;
  for (uint16_t d : order) parts.push_back(square(d));
  for (uint16_t d : order) parts.push_back(PlaceObject2(2, d, d));
  parts.push_back(Show());
  std::vector<uint16_t> survivors;
  for (uint16_t d : order) {
    if (d % 3 == 0) parts.push_back(Tag(28, U16(d)));                        // removed
    else if (d % 3 == 1) parts.push_back(PlaceObject2(1 | 4, d, 0, MatrixBytes(65536, 65536, 20, 0)));  // moved
  }
  for (uint16_t d = 1; d <= kCount; d++)
    if (d % 3 != 0) survivors.push_back(d);
  parts.push_back(Show());
  parts.push_back(End());
  std::vector<uint8_t> tags;
  for (auto& p : parts) tags.insert(tags.end(), p.begin(), p.end());
  Harness h(tags, 2);
  h.Frame(1);
  EXPECT_EQ(Depths(h.level), survivors);
  for (uint16_t d = 1; d <= kCount; d++) {
    SPlacedObject* o = h.stage->FindObject(h.level, d);
    ASSERT_EQ(o != nullptr, d % 3 != 0) << d;
    if (o) {
      EXPECT_EQ(o->matrix.tx, d % 3 == 1 ? 20 : 0) << d;
    }
  }

  // The same survivors placed in ascending order, moved the same way.
  std::vector<uint8_t> plain;
  for (uint16_t d : survivors) {
    auto s = square(d);
    plain.insert(plain.end(), s.begin(), s.end());
  }
  for (uint16_t d : survivors) {
    auto p = PlaceObject2(2 | 4, d, d, MatrixBytes(65536, 65536, d % 3 == 1 ? 20 : 0, 0));
    plain.insert(plain.end(), p.begin(), p.end());
  }
  for (auto& p : {Show(), End()}) plain.insert(plain.end(), p.begin(), p.end());
  Harness ascending(plain);
  ascending.Frame(0);
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 64; x++) ASSERT_EQ(h.Pixel(x, y), ascending.Pixel(x, y)) << x << "," << y;

  // Back to frame 0: the rebuild merges the kept objects with the ones placed again.
  SeekBackToFrame0(h);
  std::vector<uint16_t> all;
  for (uint16_t d = 1; d <= kCount; d++) all.push_back(d);
  EXPECT_EQ(Depths(h.level), all);
  for (uint16_t d = 1; d <= kCount; d += 97) EXPECT_NE(h.stage->FindObject(h.level, d), nullptr) << d;
  // Removing every object one by one from the front, the back and the middle keeps the index right.
  for (uint16_t d = 1; d <= kCount; d += 2) h.stage->RemoveObjectAtDepth(h.level, d);
  for (uint16_t d = 1; d <= kCount; d++) ASSERT_EQ(h.stage->FindObject(h.level, d) != nullptr, d % 2 == 0) << d;
}
