// The installer's own movies through the offline device. The start page's ambience swells in
// and loops on, seamlessly, after the movie has stopped on its last frame; the install page's
// music is its MP3 stream (what the device plays is mp3dec's decoding of the movie's blocks,
// sample for sample), its clock paces the frames, and the bell that rings when the airship moors
// rings on as the movie comes round (only the stream ends with the timeline).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "sound/SoundTestTools.h"
#include "support/SAudioRender.h"

using namespace sound_test;

namespace {

constexpr int kRate = 22050;
constexpr size_t kBuffer = 1024;     // device frames of one output buffer at 22 kHz
constexpr size_t kLead = 2 * kBuffer;  // the device starts on two silent buffers

std::vector<uint8_t> Movie(const char* name) { return ReadFile(std::string(INSTALLER_MOVIES_DIR) + "/" + name); }

// RMS of the left channel of 16-bit stereo between two times.
double Rms(const std::vector<int16_t>& s, double from, double to) {
  size_t a = size_t(from * kRate), b = std::min(size_t(to * kRate), s.size() / 2);
  double sum = 0;
  for (size_t i = a; i < b; i++) sum += double(s[2 * i]) * s[2 * i];
  return b > a ? std::sqrt(sum / double(b - a)) : 0;
}

// The movie with the actions of its last DoAction tag blanked (an action list that ends at once).
std::vector<uint8_t> WithoutLastAction(std::vector<uint8_t> f) {
  size_t nbits = f[8] >> 3, pos = 8 + (5 + 4 * nbits + 7) / 8 + 4, body = 0, length = 0;
  while (pos + 2 <= f.size()) {
    unsigned h = f[pos] | f[pos + 1] << 8;
    pos += 2;
    size_t len = h & 63;
    if (len == 63) {
      len = size_t(f[pos]) | size_t(f[pos + 1]) << 8 | size_t(f[pos + 2]) << 16 | size_t(f[pos + 3]) << 24;
      pos += 4;
    }
    if ((h >> 6) == 0 || pos + len > f.size()) break;
    if ((h >> 6) == 12) body = pos, length = len;
    pos += len;
  }
  std::fill(f.begin() + long(body), f.begin() + long(body + length), 0);
  return f;
}

TEST(InstallerMovieSound, StartPageAmbienceSwellsAndLoopsOnPastTheStop) {
  std::vector<uint8_t> movie = Movie("start.swf");
  ASSERT_FALSE(movie.empty());
  movie_test::AudioRender render;
  std::string error;
  ASSERT_TRUE(movie_test::RenderAudio(movie, 12000, &render, &error)) << error;
  std::vector<int16_t> got = ToSamples(render.pcm);
  ASSERT_GE(got.size() / 2, size_t(11.5 * kRate));
  EXPECT_EQ(render.frameAtTick.back(), 47);  // stopped on its last frame after 4 s
  // The envelope swells it in over its first seconds.
  EXPECT_LT(Rms(got, 0.1, 0.4) * 4, Rms(got, 4.5, 5.5));
  EXPECT_GT(Rms(got, 10, 11.5), 1000);
  // Past the envelope's last point, the 4 s loop (22048 samples at 5512 Hz, four device frames
  // each) repeats exactly.
  const size_t period = 22048 * 4 * 2, from = size_t(5 * kRate) * 2, to = size_t(7 * kRate) * 2;
  size_t diff = to;
  for (size_t i = from; i < to; i++)
    if (got[i] != got[i + period]) {
      diff = i;
      break;
    }
  EXPECT_EQ(diff, to) << "first difference at device frame " << diff / 2;
}

TEST(InstallerMovieSound, InstallPageMusicIsItsStreamPacesItsFramesAndTheBellRingsOnRound) {
  if (Mp3DecPath().empty()) GTEST_SKIP() << "mp3dec missing";
  std::vector<uint8_t> movie = Movie("install.swf");
  ASSERT_FALSE(movie.empty());
  std::string dir = ScratchDir("installer-music");
  uint16_t spf = 0;
  WriteFile(dir + "/s.mp3", StreamMp3(movie, &spf));
  ASSERT_EQ(spf, 1837);
  ASSERT_TRUE(Shell(Mp3DecPath() + " " + dir + "/s.mp3 " + dir + "/ref.raw"));
  std::vector<int16_t> ref = ToSamples(ReadFile(dir + "/ref.raw"));  // mono
  const size_t delay = 1105;  // the first block's seek: the coder's delay
  ASSERT_GT(ref.size(), delay + 72 * size_t(spf));

  // The movie comes round by its last frame's action, and without it by its timeline's end.
  std::vector<uint8_t> endLoops = WithoutLastAction(movie);
  ASSERT_NE(endLoops, movie);
  for (const std::vector<uint8_t>* m : {&movie, &endLoops}) {
    SCOPED_TRACE(m == &movie ? "comes round by its action" : "comes round at its end");
    movie_test::AudioRender render;
    std::string error;
    ASSERT_TRUE(movie_test::RenderAudio(*m, 8000, &render, &error)) << error;
    std::vector<int16_t> got = ToSamples(render.pcm);
    ASSERT_GE(got.size() / 2, kLead + 90 * size_t(spf));
    for (size_t i = 0; i < kLead * 2; i++) ASSERT_EQ(got[i], 0) << i;
    // Both channels at device frame `at` against stream sample `i`.
    auto same = [&](size_t at, size_t i) { return got[at * 2] == ref[delay + i] && got[at * 2 + 1] == ref[delay + i]; };
    // From the end of the faded-in first buffer until the bell (frame 66), both channels are the
    // decoded stream; after it, the bell is what differs.
    const size_t bell = 66 * size_t(spf);
    size_t first = bell;
    for (size_t i = kBuffer; i < bell - spf; i++)
      if (!same(kLead + i, i)) {
        first = i;
        break;
      }
    EXPECT_EQ(first, bell) << "first difference at stream sample " << first;
    double residual = 0;
    for (size_t i = bell; i < bell + kRate / 2; i++) residual += std::abs(double(got[(kLead + i) * 2]) - ref[delay + i]);
    EXPECT_GT(residual / (kRate / 2), 300) << "no bell";

    // Coming round, the stream starts again from its first block (found where frames 6 to 14 of
    // the second pass are the stream's), and the bell, 0.8 s long, rings on into it.
    size_t round = 0;
    for (size_t d = kLead + 71 * size_t(spf); d < kLead + 75 * size_t(spf) && !round; d++) {
      size_t i = 6 * size_t(spf);
      while (i < 14 * size_t(spf) && same(d + i, i)) i++;
      if (i == 14 * size_t(spf)) round = d;
    }
    ASSERT_NE(round, 0u) << "the stream did not start again";
    residual = 0;
    for (size_t i = kBuffer; i < size_t(spf); i++) residual += std::abs(double(got[(round + i) * 2]) - ref[delay + i]);
    EXPECT_GT(residual / double(spf - kBuffer), 300) << "the bell stopped as the movie came round";

    // The frame shown is the frame whose sound is heard, within one; then the movie comes round.
    int worst = 0;
    for (size_t t = 0; t < render.frameAtTick.size(); t++) {
      double heard = (double(t + 1) * render.tickMs * kRate / 1000.0 - double(kLead)) / spf;
      if (heard < 1 || heard > 70) continue;
      worst = std::max(worst, int(std::abs(render.frameAtTick[t] - heard) + 0.5));
    }
    EXPECT_LE(worst, 1);
    EXPECT_GE(*std::max_element(render.frameAtTick.begin(), render.frameAtTick.end()), 70);  // 71 goes to 0 at once
    EXPECT_LT(render.frameAtTick.back(), 30);
  }
}

}  // namespace
