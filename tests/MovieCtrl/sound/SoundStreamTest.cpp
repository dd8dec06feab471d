// Stream sound through the player: ffmpeg's SWF muxer writes movies with MP3 stream sound; what
// the offline device plays must equal mp3dec's decoding of the same frames (taken from the
// movie's blocks) at the offset the device's start gives, to the stream's last sample, and the
// frames shown must stay within one frame of the sound heard over a 30 s movie.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "sound/SoundTestTools.h"
#include "support/SAudioRender.h"

using namespace sound_test;

namespace {

struct StreamCase {
  const char* name;
  int rate, channels;
  const char* bitrate;
  int fps, seconds;
  uint16_t samplesPerFrame;
  bool checkClock;
};

// Each movie's sound is heard whole: from the end of the first (faded-in) buffer to the stream's
// last sample, what the device plays is mp3dec's decoding. ffmpeg's first block at 44.1 kHz
// holds a single MP3 frame, whose end only the next block's header shows.
TEST(StreamSound, Mp3StreamEqualsMp3decToItsEndAndFramesFollowTheSound) {
  if (!HaveTool("ffmpeg") || !HaveTool("sox") || Mp3DecPath().empty()) GTEST_SKIP() << "ffmpeg, sox or mp3dec missing";
  const StreamCase cases[] = {
      {"22k-stereo-30s", 22050, 2, "64k", 12, 30, 1837, true},
      {"44k-stereo", 44100, 2, "128k", 12, 5, 3675, false},
      {"44k-mono", 44100, 1, "96k", 10, 4, 4410, false},
  };
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string dir = ScratchDir(std::string("stream-") + c.name);
    const std::string rate = std::to_string(c.rate), secs = std::to_string(c.seconds);
    ASSERT_TRUE(Shell("sox -n -r " + rate + " -c " + std::to_string(c.channels) + " -b 16 " + dir + "/in.wav synth " +
                      secs + " sine 200-4000 sine 440 vol 0.6"));
    ASSERT_TRUE(Shell("ffmpeg -y -f lavfi -i color=c=blue:s=64x48:r=" + std::to_string(c.fps) + ":d=" + secs + " -i " +
                      dir + "/in.wav -c:v mjpeg -c:a libmp3lame -b:a " + c.bitrate + " -ar " + rate + " -f swf " +
                      dir + "/m.swf"));
    std::vector<uint8_t> movie = ReadFile(dir + "/m.swf");
    uint16_t spf = 0;
    WriteFile(dir + "/s.mp3", StreamMp3(movie, &spf));
    ASSERT_EQ(spf, c.samplesPerFrame);
    ASSERT_TRUE(Shell(Mp3DecPath() + " " + dir + "/s.mp3 " + dir + "/ref.raw"));
    std::vector<int16_t> ref = ToSamples(ReadFile(dir + "/ref.raw"));
    if (c.channels == 1) {  // the device plays stereo
      std::vector<int16_t> both;
      for (int16_t v : ref) both.insert(both.end(), {v, v});
      ref.swap(both);
    }
    const size_t frames = ref.size() / 2;
    ASSERT_GT(frames, size_t(c.rate) * size_t(c.seconds - 1));

    movie_test::AudioRender render;  // 16-bit stereo at the stream's rate, as the Windows device takes it
    render.format = c.rate == 44100 ? 15 : 11;
    std::string error;
    ASSERT_TRUE(movie_test::RenderAudio(movie, uint32_t(c.seconds) * 1000 + 1000, &render, &error)) << error;
    std::vector<int16_t> got = ToSamples(render.pcm);

    // The device starts on two silent buffers; the first buffer of the stream fades in.
    const size_t buffer = c.rate == 44100 ? 2048 : 1024, lead = 2 * buffer;
    ASSERT_GE(got.size() / 2, lead + frames);
    for (size_t i = 0; i < lead * 2; i++) ASSERT_EQ(got[i], 0) << i;
    size_t first = frames;
    for (size_t i = buffer * 2; i < frames * 2; i++)
      if (got[lead * 2 + i] != ref[i]) {
        first = i / 2;
        break;
      }
    EXPECT_EQ(first, frames) << "first difference at frame " << first << " of " << frames;
    if (!c.checkClock) continue;

    // The clock: at each tick the frame shown is the frame whose sound is heard, within one.
    int worst = 0;
    for (size_t t = 0; t < render.frameAtTick.size(); t++) {
      double heard = (double(t + 1) * render.tickMs * c.rate / 1000.0 - double(lead)) / spf;
      if (heard < 1 || heard > (c.seconds - 1) * c.fps) continue;
      worst = std::max(worst, int(std::abs(render.frameAtTick[t] - heard) + 0.5));
    }
    EXPECT_LE(worst, 1);
    // (then the movie loops back to its first frame)
    EXPECT_GE(*std::max_element(render.frameAtTick.begin(), render.frameAtTick.end()), (c.seconds - 1) * c.fps);
  }
}

TEST(StreamSound, NoDeviceLeavesFramesOnTheTimer) {
  if (!HaveTool("ffmpeg") || !HaveTool("sox")) GTEST_SKIP() << "ffmpeg or sox missing";
  std::string dir = ScratchDir("stream-nodevice");
  ASSERT_TRUE(Shell("sox -n -r 22050 -c 1 -b 16 " + dir + "/in.wav synth 3 sine 440"));
  ASSERT_TRUE(Shell("ffmpeg -y -f lavfi -i color=c=red:s=32x32:r=12:d=3 -i " + dir +
                    "/in.wav -c:v mjpeg -c:a libmp3lame -ar 22050 -f swf " + dir + "/m.swf"));
  movie_test::AudioRender render;
  render.deviceMissing = true;
  std::string error;
  ASSERT_TRUE(movie_test::RenderAudio(ReadFile(dir + "/m.swf"), 2000, &render, &error)) << error;
  // The stream channel was purged when the device failed: the frames run on the 12 fps timer.
  EXPECT_TRUE(render.pcm.empty());
  EXPECT_NEAR(render.frameAtTick.back(), 24, 2);
  // A mix without sound is written as a wave file of its header alone.
  ASSERT_TRUE(movie_test::WriteWav(dir + "/out.wav", render));
  EXPECT_EQ(ReadFile(dir + "/out.wav").size(), 44u);
}

}  // namespace
