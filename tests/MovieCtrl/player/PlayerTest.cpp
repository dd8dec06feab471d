// The player core over the test host: levels, streams, the frame clock, control commands.
#include <gtest/gtest.h>

#include <memory>

#include "../intake/SwfBytes.h"
#include "../support/STestHost.h"
#include "MovieCtrl/player/SPlayerTime.h"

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

TEST(PlayerLevels, VersionText) {
  EXPECT_STREQ(movie::kPlayerPlatform, "WIN");
  EXPECT_STREQ(movie::kPlayerVersion, "4.1001");
}
