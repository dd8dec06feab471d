// The player core over the test host: levels, streams, the frame clock, control commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "../intake/SwfBytes.h"
#include "../stage/StageBytes.h"
#include "../support/STestHost.h"
#include "MovieCtrl/player/SPlayerStage.h"
#include "MovieCtrl/player/SPlayerTime.h"
#include "MovieCtrl/sound/Sound.h"
#include "MovieCtrl/stage/Stage.h"

using movie_test::TestHost;

namespace {

std::vector<uint8_t> Frames(int n, uint16_t rate = 0x0C00) {
  SwfBytes t;
  for (int i = 0; i < n; i++) t.Tag(1, {});
  t.Tag(0, {});
  return Movie(t.b, n, rate, 4000, 3000);
}

std::unique_ptr<TestHost> Opened(const std::vector<uint8_t>& movie, uint32_t clock = 1000) {
  auto host = std::make_unique<TestHost>(200, 150);
  host->clock = clock;
  host->AddMovie("m.swf", movie);
  host->Open("m.swf");
  return host;
}

// Tags made with the stage tests' builders.
std::vector<uint8_t> TagBytes(int code, const std::vector<uint8_t>& body) {
  SwfBytes t;
  t.Tag(code, body);
  return t.b;
}

std::vector<uint8_t> RedSquare(uint16_t id) {
  stage_test::Shape s;
  s.Rect(0, 0, 640, 640, 1);
  return stage_test::DefineShape(2, id, {0, 640, 0, 640}, stage_test::Cat({{1}, stage_test::SolidFill(255, 0, 0)}),
                                 {}, s);
}

// The sprite timelines on the stage (every timeline but level 0's).
std::vector<STimeline*> Sprites(TestHost& host) {
  std::vector<STimeline*> all, sprites;
  host.StageTimelineList(&all);
  for (STimeline* t : all)
    if (t != &host.level0) sprites.push_back(t);
  return sprites;
}

}  // namespace

TEST(PlayerTime, WrappedDifferences) {
  using movie::TimeBefore;
  using movie::TimeDiff;
  using movie::TimeElapsed;
  EXPECT_EQ(TimeDiff(100, 40), 60);
  EXPECT_EQ(TimeDiff(40, 100), -60);
  // 0x10 comes 0x20 ms after 0x7FFFFFF0 once the 31-bit clock has wrapped.
  EXPECT_EQ(TimeDiff(0x10, 0x7FFFFFF0u), 0x20);
  EXPECT_TRUE(TimeBefore(0x7FFFFFF0u, 0x10));
  EXPECT_FALSE(TimeBefore(0x10, 0x7FFFFFF0u));
  EXPECT_EQ(TimeElapsed(0x5, 0x7FFFFFFBu), 10u);
  EXPECT_EQ(movie::MaskTime(0x80000005u), 5u);
}

TEST(PlayerFrames, TwelveFramesPerSecondTiming) {
  auto host = Opened(Frames(5));
  ASSERT_TRUE(host->movieStarted);
  EXPECT_EQ(host->level0.frameInterval, 83);
  EXPECT_TRUE(host->timersRunning);
  EXPECT_EQ(host->framePeriod, 8);
  EXPECT_EQ(host->caretPeriod, 400);
  EXPECT_EQ(host->level0.currentFrame, 0);
  host->Tick(8);  // the first tick after the timers start is due at once
  EXPECT_EQ(host->level0.currentFrame, 1);
  host->Tick(40);  // 40 ms after the last frame: nothing happens
  EXPECT_EQ(host->level0.currentFrame, 1);
  host->Tick(43);
  EXPECT_EQ(host->level0.currentFrame, 2);
  host->Tick(82);
  EXPECT_EQ(host->level0.currentFrame, 2);
  host->Tick(1);
  EXPECT_EQ(host->level0.currentFrame, 3);
}

TEST(PlayerFrames, ClockWrapDoesNotFreezeTheMovie) {
  // Start 200 ms before the 31-bit clock wraps; a host clock with the top bit set is masked too.
  for (uint32_t base : {0x7FFFFF38u, 0xFFFFFF38u}) {
    auto host = Opened(Frames(40), base);
    ASSERT_TRUE(host->movieStarted);
    int frames = 0;
    for (int i = 0; i < 30; i++) {
      int before = host->level0.currentFrame;
      host->Tick(83);
      frames += host->level0.currentFrame != before;
    }
    EXPECT_EQ(frames, 30) << std::hex << base;
    EXPECT_EQ(host->level0.currentFrame, 30);
  }
}

TEST(PlayerFrames, FrameRateZeroPlaysAtTwelve) {
  auto host = Opened(Frames(3, 0));
  ASSERT_TRUE(host->movieStarted);
  EXPECT_EQ(host->level0.frameInterval, 83);
  EXPECT_EQ(host->framePeriod, 8);
  host->Tick(83);
  EXPECT_EQ(host->level0.currentFrame, 1);
}

TEST(PlayerFrames, VeryHighRateKeepsAOneMillisecondTimer) {
  auto host = Opened(Frames(3, 0xFFFF));  // about 256 fps: interval 3 ms, period 0 -> 1
  ASSERT_TRUE(host->movieStarted);
  EXPECT_EQ(host->framePeriod, 1);
}

TEST(PlayerFrames, LoopingAndOneFrameMovies) {
  auto host = Opened(Frames(3));
  for (int i = 0; i < 3; i++) host->Tick(83);
  // Frame 2 was the last; the End tag loops back to frame 0.
  EXPECT_EQ(host->level0.currentFrame, 0);
  EXPECT_TRUE(host->level0Entry.playing);

  auto one = Opened(Frames(1));
  one->Tick(83);
  // The End tag of a one-frame movie stops it even with loop set (its frame is 0).
  EXPECT_FALSE(one->level0Entry.playing);
  EXPECT_EQ(one->level0.currentFrame, 0);
}

TEST(PlayerFrames, StreamedMovieStartsWithItsFirstFrame) {
  auto host = std::make_unique<TestHost>(200, 150);
  host->chunk = 3;
  host->AddMovie("m.swf", Frames(4));
  host->Open("m.swf");
  EXPECT_TRUE(host->movieStarted);
  EXPECT_EQ(host->level0.framesLoaded, kFramesAllLoaded);
  EXPECT_EQ(host->resizedWidth, 200);
  EXPECT_EQ(host->resizedHeight, 150);
}

TEST(PlayerFrames, BrokenHeaderNeverStarts) {
  std::vector<uint8_t> bad = Frames(2);
  bad[0] = 'X';
  auto host = Opened(bad);
  EXPECT_FALSE(host->movieStarted);
  EXPECT_EQ(host->timerStarts, 0);
  host->Tick(100);
  EXPECT_EQ(host->level0.currentFrame, -1);
  auto missing = std::make_unique<TestHost>(100, 100);
  missing->Open("nothing.swf");
  EXPECT_FALSE(missing->movieStarted);
  EXPECT_EQ(missing->timerStarts, 0);
}

TEST(PlayerFrames, AutoQualityDropsOnASlowMachine) {
  auto host = Opened(Frames(50));
  host->autoQuality = true;
  host->highQuality = true;
  host->timeStep = 100;  // every reading of the clock costs 100 ms: each tick is slow
  for (int i = 0; i < 4; i++) host->Tick(200);
  EXPECT_EQ(host->measuredTicks, 4);
  EXPECT_TRUE(host->highQuality);
  host->Tick(200);
  EXPECT_EQ(host->measuredTicks, 5);
  EXPECT_FALSE(host->highQuality);
  EXPECT_EQ(host->ticksSinceQualitySwitch, 1);
}

TEST(PlayerFrames, AutoQualityRisesOnAFastMachine) {
  auto host = Opened(Frames(50));
  host->autoQuality = true;
  host->highQuality = false;
  for (int i = 0; i < 5; i++) host->Tick(83);
  EXPECT_TRUE(host->highQuality);
}

TEST(PlayerStreams, DestroyingWithAPendingStreamAsksNothingOfTheHost) {
  bool gone = false;
  auto* host = new TestHost(100, 100);
  host->goneFlag = &gone;
  host->keepStreamsOpen = true;
  host->AddMovie("m.swf", Frames(2));
  host->Open("m.swf");
  ASSERT_NE(host->level0.pendingStream, nullptr);
  int aborts = host->aborts;
  // The host part is destroyed first; a host call from the player's own destructor would be a
  // pure virtual call and end the process.
  delete host;
  EXPECT_TRUE(gone);
  EXPECT_EQ(aborts, 0);
}

TEST(PlayerStreams, ReopeningAbortsOnlyAPendingStream) {
  TestHost host(100, 100);
  host.AddMovie("a.swf", Frames(2));
  host.AddMovie("b.swf", Frames(3));
  host.Open("a.swf");
  host.Open("b.swf");
  EXPECT_EQ(host.aborts, 0);  // a's stream had ended: nothing to abort
  host.keepStreamsOpen = true;
  host.Open("a.swf");
  EXPECT_EQ(host.aborts, 0);
  host.Open("b.swf");
  EXPECT_EQ(host.aborts, 1);  // a was still streaming
  EXPECT_EQ(host.level0.frameCount, 3);
}

TEST(PlayerStreams, AbortedStreamRefusesData) {
  TestHost host(100, 100);
  movie::SStreamRecord s = {};
  host.StreamInNew(&s, "x.swf", nullptr);
  ASSERT_EQ(s.timeline, &host.level0);
  host.HostAbortStream(&s);
  std::vector<uint8_t> m = Frames(1);
  EXPECT_EQ(host.StreamInWrite(&s, m.data(), static_cast<uint32_t>(m.size())), -1);
  host.StreamInDestroy(&s);
  EXPECT_FALSE(host.movieStarted);
}

TEST(PlayerControl, PlayOnTheLastFrameOfANonLoopingMovieRewinds) {
  auto host = Opened(Frames(3));
  host->ControlLoop();
  EXPECT_FALSE(host->level0Entry.loop);
  for (int i = 0; i < 4; i++) host->Tick(83);
  EXPECT_EQ(host->level0.currentFrame, 2);
  EXPECT_FALSE(host->level0Entry.playing);
  host->ControlPlay();
  EXPECT_EQ(host->level0.currentFrame, 0);
  EXPECT_TRUE(host->level0Entry.playing);
  EXPECT_TRUE(host->lastState.playing);
  host->ControlPlay();
  EXPECT_FALSE(host->level0Entry.playing);
}

TEST(PlayerControl, ForwardBackRewind) {
  auto host = Opened(Frames(4));
  host->ControlBack();
  EXPECT_EQ(host->level0.currentFrame, 0);
  EXPECT_FALSE(host->level0Entry.playing);  // going to a frame stops the movie
  host->ControlForward();
  host->ControlForward();
  EXPECT_EQ(host->level0.currentFrame, 2);
  EXPECT_TRUE(host->lastState.pastFirstFrame[0]);
  host->ControlBack();
  EXPECT_EQ(host->level0.currentFrame, 1);
  host->ControlRewind();
  EXPECT_EQ(host->level0.currentFrame, 0);
  EXPECT_FALSE(host->lastState.pastFirstFrame[0]);
  for (int i = 0; i < 6; i++) host->ControlForward();
  EXPECT_EQ(host->level0.currentFrame, 3);
  EXPECT_FALSE(host->lastState.notAtEnd);
}

TEST(PlayerControl, QualityCommandsAndHostState) {
  auto host = Opened(Frames(2));
  int updates = host->stateUpdates;
  host->autoQuality = true;
  host->ControlHighQuality();
  EXPECT_FALSE(host->autoQuality);
  EXPECT_FALSE(host->highQuality);
  EXPECT_FALSE(host->lastState.highQuality);
  host->ControlHighQuality();
  EXPECT_TRUE(host->highQuality);
  host->ControlLowQuality();
  EXPECT_FALSE(host->highQuality);
  EXPECT_EQ(host->stateUpdates, updates + 3);
  EXPECT_TRUE(host->lastState.loaded[0] && host->lastState.loaded[3]);
  EXPECT_TRUE(host->lastState.manyFrames[0]);
  EXPECT_TRUE(host->lastState.loop);
  EXPECT_FALSE(host->lastState.zoomed);
  EXPECT_TRUE(host->lastState.showAllAvailable);
}

TEST(PlayerControl, OpenResizesAndCommandsReachTheHost) {
  auto host = Opened(Frames(2));
  EXPECT_EQ(host->resizedWidth, 200);
  EXPECT_EQ(host->resizedHeight, 150);
  host->DispatchGetURL("fscommand:quit", "now", nullptr, 0, 0);
  host->DispatchGetURL("FSCommand:allowscale", "true", nullptr, 0, 0);
  ASSERT_EQ(host->commands.size(), 2u);
  EXPECT_EQ(host->commands[0], "quit|now");
  EXPECT_EQ(host->commands[1], "allowscale|true");
  const uint8_t post[] = {1, 2};
  host->DispatchGetURL("http://example.invalid/", "", post, 2, 0);
  EXPECT_EQ(host->posts, 1);
}

TEST(PlayerLevels, CreateFindRemove) {
  auto host = Opened(Frames(2));
  uint32_t sets = host->versionSets;
  STimeline* one = host->CreateLevel(1, false);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(host->versionSets, sets + 1);  // "$version" on every new level
  EXPECT_EQ(host->FindLevel(1)->timeline, one);
  EXPECT_EQ(host->CreateLevel(1, true), one);
  EXPECT_EQ(host->CreateLevel(-1, false), nullptr);
  host->RemoveLevel(1);
  EXPECT_EQ(host->FindLevel(1), nullptr);
  host->CreateLevel(2, false);
  host->ResetMovie();
  EXPECT_EQ(host->FindLevel(2), nullptr);
  EXPECT_FALSE(host->movieStarted);
  EXPECT_FALSE(host->timersRunning);
  EXPECT_EQ(host->level0.script, nullptr);
}

TEST(PlayerLevels, VersionTextOnEveryLevel) {
  auto host = Opened(Frames(2));
  host->DispatchGetURL("m.swf", "_level2", nullptr, 0, 0);
  ASSERT_NE(host->FindLevel(2), nullptr);
  for (STimeline* t : {&host->level0, host->FindLevel(2)->timeline}) {
    const movie::SVariable* v = movie::FindTimelineVariable(t, "$version");
    ASSERT_NE(v, nullptr);
    EXPECT_STREQ(v->value, "WIN 4.1001");
  }
}

TEST(PlayerFrames, EveryLiveSpriteAdvancesEachTick) {
  // 300 two-frame sprites under a one-frame movie.
  using namespace stage_test;
  std::vector<uint8_t> tags = Cat({RedSquare(1), TagBytes(39, Cat({U16(2), U16(2), TagBytes(1, {}), TagBytes(1, {}),
                                                                 TagBytes(0, {})}))});
  for (int d = 1; d <= 300; d++) tags = Cat({tags, PlaceObject2(2, static_cast<uint16_t>(d), 2)});
  tags = Cat({tags, TagBytes(1, {}), TagBytes(0, {})});
  auto host = Opened(Movie(tags, 1, 0x0C00, 4000, 3000));
  ASSERT_TRUE(host->movieStarted);
  ASSERT_EQ(Sprites(*host).size(), 300u);
  host->Tick(8);
  int behind = 0;
  for (STimeline* t : Sprites(*host)) behind += t->currentFrame != 1;
  EXPECT_EQ(behind, 0) << "sprites left on frame 0";
}

TEST(PlayerInput, ButtonsFollowContentMovingUnderAStillMouse) {
  // Frame 0 has the button far from the mouse; frame 1 moves it under the mouse and stops.
  using namespace stage_test;
  auto rec = [](int flags, uint16_t id) { return Cat({{static_cast<uint8_t>(flags)}, U16(id), U16(1), {0}, {0}}); };
  auto button = TagBytes(34, Cat({U16(10), {0}, U16(0), rec(1 | 2 | 4 | 8, 1), {0}}));
  for (bool antialias : {true, false}) {
    auto tags = Cat({RedSquare(1), button, PlaceObject2(2 | 4, 1, 10, MatrixBytes(65536, 65536, 2000, 2000)),
                     TagBytes(1, {}), PlaceObject2(1 | 4, 1, 0, MatrixBytes(65536, 65536, 0, 0)),
                     TagBytes(12, {0x07, 0x00}), TagBytes(1, {}), TagBytes(0, {})});
    auto host = Opened(Movie(tags, 2, 0x0C00, 4000, 3000));
    if (!antialias) host->ControlLowQuality();
    host->Paint(true);
    ASSERT_TRUE(host->movieStarted);
    host->HandleMouseMove(10, 10, false);
    ASSERT_FALSE(movie::StageTracksButton(host->stage));
    EXPECT_EQ(host->GetCursorKind(), 0);
    host->Tick(8);
    ASSERT_EQ(host->level0.currentFrame, 1);
    EXPECT_TRUE(movie::StageTracksButton(host->stage)) << "antialias " << antialias;
    EXPECT_EQ(host->GetCursorKind(), 2);
  }
}

namespace {
// DoAction setting variable name to "1".
std::vector<uint8_t> SetFlag(const std::string& name) {
  SwfBytes a;
  a.U8(0x96).U16(static_cast<uint32_t>(name.size() + 2)).U8(0).Str(name);
  a.U8(0x96).U16(3).U8(0).Str("1");
  a.U8(0x1D).U8(0);
  return TagBytes(12, a.b);
}

std::string Variable(const STimeline* t, const char* name) {
  const movie::SVariable* v = t ? movie::FindTimelineVariable(t, name) : nullptr;
  return v && v->value ? v->value : "-";
}
}  // namespace

TEST(PlayerLevels, LoadedMoviesKeepTheirUrlAndQueryAndStartOnTheNextTick) {
  using stage_test::Cat;
  auto host = Opened(Frames(5));
  auto level = Cat({SetFlag("f0"), TagBytes(1, {}), SetFlag("f1"), TagBytes(1, {}), TagBytes(0, {})});
  host->AddMovie("l.swf?who=me&n=2", Movie(level, 2, 0x0C00, 4000, 3000));
  host->AddMovie("s.swf?in=sprite", Movie(Cat({TagBytes(1, {}), TagBytes(0, {})}), 1, 0x0C00, 4000, 3000));
  host->Tick(8);
  host->DispatchGetURL("l.swf?who=me&n=2", "_level1", nullptr, 0, 0);
  movie::SLevel* l1 = host->FindLevel(1);
  ASSERT_NE(l1, nullptr);
  STimeline* t = l1->timeline;
  EXPECT_EQ(Variable(t, "who"), "me");
  EXPECT_EQ(Variable(t, "n"), "2");
  EXPECT_EQ(t->url, "l.swf?who=me&n=2");
  char* url = movie::GetPropertyString(host.get(), t, 15);
  EXPECT_STREQ(url, "l.swf?who=me&n=2") << "_url of level 1";
  movie::FreeStr(url);
  // Its first frame waits for the next tick, and then its actions run alone.
  EXPECT_EQ(t->currentFrame, -1);
  host->Tick(83);
  EXPECT_EQ(t->currentFrame, 0);
  EXPECT_EQ(Variable(t, "f0"), "1");
  EXPECT_EQ(Variable(t, "f1"), "-");
  host->Tick(83);
  EXPECT_EQ(Variable(t, "f1"), "1");

  // A variables load into a level that is not there makes it, by its name as a path too; its
  // text may come in blocks that split names and values.
  const std::string text = "a=b&long=value%20x";
  host->AddMovie("v.txt", std::vector<uint8_t>(text.begin(), text.end()));
  host->chunk = 3;
  host->DispatchGetURL("v.txt", "_level4", nullptr, 0, 0x80);
  host->chunk = 0;
  ASSERT_NE(host->FindLevel(4), nullptr);
  EXPECT_EQ(Variable(host->FindLevel(4)->timeline, "a"), "b");
  EXPECT_EQ(Variable(host->FindLevel(4)->timeline, "long"), "value x");
  // (A path is looked up when the request is made and again when its text has come.)
  movie::SLoadRequest* r = movie::NewLoadRequest(host.get(), -1, "_level6", true);
  ASSERT_NE(r, nullptr);
  r->variables.AppendString("a=b");
  movie::FinishLoadRequest(host.get(), r);
  ASSERT_NE(host->FindLevel(6), nullptr) << "a variables load to the path _level6 made no level";
  EXPECT_EQ(Variable(host->FindLevel(6)->timeline, "a"), "b");
}

TEST(PlayerProperties, RotationAndScalesUseTheEnginesFixedPointGeometry) {
  // A sprite at the identity, turned by 30 degrees: the fixed-point sine, cosine, arctangent and
  // length read back what they make, not what doubles would.
  using namespace stage_test;
  auto tags = Cat({RedSquare(1), TagBytes(39, Cat({U16(2), U16(1), PlaceObject2(2, 1, 1), TagBytes(1, {}),
                                                    TagBytes(0, {})})),
                   PlaceObject2(2, 1, 2), TagBytes(1, {}), TagBytes(0, {})});
  auto host = Opened(Movie(tags, 1, 0x0C00, 4000, 3000));
  auto sprites = Sprites(*host);
  ASSERT_EQ(sprites.size(), 1u);
  STimeline* t = sprites[0];
  movie::SetProperty(host.get(), t, 10, 30);
  EXPECT_NEAR(movie::GetProperty(host.get(), t, 10), 29.99988, 0.000005);
  EXPECT_NEAR(movie::GetProperty(host.get(), t, 2), 99.99847, 0.000005);
  EXPECT_NEAR(movie::GetProperty(host.get(), t, 3), 99.99847, 0.000005);
  // Halving the width keeps the turn.
  movie::SetProperty(host.get(), t, 2, 50);
  EXPECT_NEAR(movie::GetProperty(host.get(), t, 2), 50, 0.005);
  EXPECT_NEAR(movie::GetProperty(host.get(), t, 10), 30, 0.005);
}

namespace {
// Stream sound of raw 16-bit mono samples at 11 kHz: a head and one block a frame of the given
// number of samples (a square wave, so the device never falls silent).
std::vector<uint8_t> StreamHead(uint16_t samplesPerBlock) {
  return TagBytes(18, SwfBytes().U8(0x36).U8(0x36).U16(samplesPerBlock).b);
}
std::vector<uint8_t> StreamBlock(int samples) {
  SwfBytes b;
  for (int i = 0; i < samples; i++) b.U16((i / 20) % 2 ? 0x0400 : 0xFC00);
  return TagBytes(19, b.b);
}
}  // namespace

TEST(PlayerFrames, ASpriteWithItsOwnStreamWaitsForItsSoundAndStopsWithIt) {
  // Level 0's stream is the clock (one frame of sound a frame); the sprite's own stream carries
  // two frames of sound in each of its frames, so its frames come at half the rate.
  using stage_test::Cat;
  using stage_test::U16;
  std::vector<uint8_t> sprite = Cat({U16(5), U16(40), StreamHead(1838)});
  for (int f = 0; f < 40; f++) sprite = Cat({sprite, StreamBlock(1838), TagBytes(1, {})});
  sprite = Cat({sprite, TagBytes(0, {})});
  std::vector<uint8_t> tags = Cat({TagBytes(39, sprite), StreamHead(919)});
  for (int f = 0; f < 48; f++) {
    tags = Cat({tags, StreamBlock(919)});
    if (f == 0) tags = Cat({tags, stage_test::PlaceObject2(2, 1, 5)});
    tags = Cat({tags, TagBytes(1, {})});
  }
  tags = Cat({tags, TagBytes(0, {})});

  movie::SOfflineSound mixer(11);
  movie::MovieSound().SetMixer(&mixer);
  movie::SetTimelineSound(&movie::MovieSound());
  {
    TestHost host(200, 150);
    host.AddMovie("m.swf", Movie(tags, 48, 0x0C00, 4000, 3000));
    host.Open("m.swf");
    ASSERT_TRUE(host.movieStarted);
    auto sprites = Sprites(host);
    ASSERT_EQ(sprites.size(), 1u);
    for (int t = 0; t < 2000; t += 5) {
      mixer.Advance(5);
      host.Tick(5);
    }
    int level = host.level0.currentFrame, own = sprites[0]->currentFrame;
    EXPECT_GE(level, 20);
    EXPECT_LE(own, level * 2 / 3) << "level 0 at " << level;
    EXPECT_GE(own, level / 2 - 3) << "level 0 at " << level;
    // Sound played on with no tick for a while: the next tick catches up by several frames at
    // once, every timeline stepping with the clock, and says so.
    uint32_t skips = host.skippedFrameTraces;
    mixer.Advance(250);
    host.Tick(1);
    EXPECT_GE(host.level0.currentFrame, level + 2);
    EXPECT_EQ(host.skippedFrameTraces, skips + 1);
    // A sprite that cannot go on stops, and its sound with it.
    ASSERT_GE(movie::MovieSound().StreamFrame(sprites[0]), 0);
    sprites[0]->error = kTimelineNoMemory;
    mixer.Advance(100);
    host.Tick(100);
    EXPECT_FALSE(host.IsPlaying(sprites[0]));
    EXPECT_LT(movie::MovieSound().StreamFrame(sprites[0]), 0) << "its stream plays on";
  }
  movie::SetTimelineSound(nullptr);
  movie::MovieSound().SetMixer(nullptr);
}
// A StartSound tag names a sound of the movie's dictionary wherever it stands: in a sprite's
// frame it plays the same as in the level's own.
TEST(PlayerFrames, ASpritesStartSoundPlaysTheLevelsSound) {
  using stage_test::Cat;
  using stage_test::U16;
  SwfBytes wave;
  for (int i = 0; i < 2000; i++) wave.U16((i / 20) % 2 ? 0x0400 : 0xFC00);
  auto sound = TagBytes(14, Cat({U16(3), SwfBytes().U8(0x36).U32(2000).b, wave.b}));
  auto start = TagBytes(15, Cat({U16(3), {0}}));
  auto inSprite = Cat({sound, TagBytes(39, Cat({U16(2), U16(1), start, TagBytes(1, {}), TagBytes(0, {})})),
                       stage_test::PlaceObject2(2, 1, 2), TagBytes(1, {}), TagBytes(0, {})});
  auto inLevel = Cat({sound, start, TagBytes(1, {}), TagBytes(0, {})});
  std::vector<uint8_t> pcm[2];
  for (int i = 0; i < 2; i++) {
    movie::SOfflineSound mixer(11);
    movie::MovieSound().SetMixer(&mixer);
    movie::SetTimelineSound(&movie::MovieSound());
    {
      TestHost host(200, 150);
      host.AddMovie("m.swf", Movie(i ? inLevel : inSprite, 1, 0x0C00, 4000, 3000));
      host.Open("m.swf");
      for (int t = 0; t < 300; t += 5) {
        mixer.Advance(5);
        host.Tick(5);
      }
    }
    pcm[i] = mixer.Played();
    movie::SetTimelineSound(nullptr);
    movie::MovieSound().SetMixer(nullptr);
  }
  EXPECT_TRUE(std::any_of(pcm[1].begin(), pcm[1].end(), [](uint8_t b) { return b != 0; }));
  EXPECT_EQ(pcm[0], pcm[1]) << "the sprite's start was not heard as the level's";
}

TEST(PlayerLevels, MovieLoadedIntoASpriteShowsItsOwnContent) {
  using namespace stage_test;
  auto tags = Cat({TagBytes(39, Cat({U16(2), U16(1), TagBytes(1, {}), TagBytes(0, {})})),
                   PlaceObject2(2 | 4 | 32, 1, 2, MatrixBytes(65536, 65536, 400, 200), 0, "s"), TagBytes(1, {}),
                   TagBytes(0, {})});
  auto host = Opened(Movie(tags, 1, 0x0C00, 4000, 3000));
  host->AddMovie("sq.swf", Movie(Cat({RedSquare(7), PlaceObject2(2, 1, 7), TagBytes(1, {}), TagBytes(0, {})}), 1,
                                 0x0C00, 4000, 3000));
  host->DispatchGetURL("sq.swf", "/s", nullptr, 0, 0x40);
  host->Tick(8);
  movie::SPlacedObject* s = host->stage->FindObject(host->level0Entry.object, 1);
  ASSERT_NE(s, nullptr);
  ASSERT_NE(s->timeline, nullptr);
  EXPECT_EQ(s->timeline->url, "sq.swf");
  EXPECT_STREQ(s->name, "s");
  EXPECT_EQ(s->matrix.tx, 400) << "the loaded movie keeps the sprite's place";
  ASSERT_NE(s->firstChild, nullptr) << "the loaded movie's first frame placed nothing";
  ASSERT_NE(s->firstChild->character, nullptr);
  EXPECT_EQ(s->firstChild->character->id, 7);
  EXPECT_EQ(s->firstChild->character->timeline, s->timeline) << "drawn from the loaded movie's dictionary";
}
