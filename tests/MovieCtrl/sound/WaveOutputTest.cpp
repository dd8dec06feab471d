// The wave device path under Wine. Without a sound driver waveOutOpen fails (2) and the player
// goes on silently on its timer. With Wine's ALSA driver writing to a file (the capture prefix
// made by wine-capture.sh), the bytes that reach the device must equal the offline mix, the
// device closes itself after silence, a new sound reopens it with a thread of its own, and the
// shutdown joins every mixing thread.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "MovieCtrl/sound/Sound.h"
#include "MovieCtrl/win32/SNativeSound.h"
#include "support/SAudioRender.h"
#include "support/STestHost.h"

namespace {

void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
void Tag(std::vector<uint8_t>& b, int code, const std::vector<uint8_t>& body) {
  Put16(b, uint32_t(code << 6 | 63));
  Put32(b, uint32_t(body.size()));
  b.insert(b.end(), body.begin(), body.end());
}

// A 12 fps movie of `frames` frames with a 22 kHz 16-bit mono raw stream (a tone) and an event
// sound started on frame 0.
std::vector<uint8_t> ToneMovie(int frames) {
  std::vector<uint8_t> tags;
  Tag(tags, 18, {0x0A, 0x0A, uint8_t(1837 & 0xFF), uint8_t(1837 >> 8)});
  std::vector<uint8_t> ev = {1, 0, 0x0A};
  Put32(ev, 4000);
  for (int i = 0; i < 4000; i++) Put16(ev, uint32_t(uint16_t(int16_t((i % 50) * 200 - 5000))));
  Tag(tags, 14, ev);
  Tag(tags, 15, {1, 0, 0});
  int n = 0;
  for (int f = 0; f < frames; f++) {
    std::vector<uint8_t> block;
    for (int i = 0; i < 1837; i++, n++) Put16(block, uint32_t(uint16_t(int16_t(((n % 100) - 50) * 300))));
    Tag(tags, 19, block);
    tags.push_back(0x40);  // ShowFrame
    tags.push_back(0x00);
  }
  tags.push_back(0);
  tags.push_back(0);
  std::vector<uint8_t> m = {'F', 'W', 'S', 4, 0, 0, 0, 0, 0x00, 0, 12};
  Put16(m, uint32_t(frames));
  m.insert(m.end(), tags.begin(), tags.end());
  uint32_t len = uint32_t(m.size());
  std::memcpy(&m[4], &len, 4);
  return m;
}

struct NativeRun {
  SNativeSound mixer;
  NativeRun() {
    movie::MovieSound().SetMixer(&mixer);
    movie::SetTimelineSound(&movie::MovieSound());
  }
  ~NativeRun() {
    movie::SetTimelineSound(nullptr);
    movie::MovieSound().SetMixer(nullptr);
  }
};

TEST(WaveOutput, NoDeviceTheMovieGoesOnSilently) {
  if (std::getenv("SOUND_CAPTURE_FILE")) GTEST_SKIP() << "a capture device is configured";
  NativeRun run;
  movie_test::TestHost host(64, 48);
  host.AddMovie("m.swf", ToneMovie(36));
  host.Open("m.swf");
  EXPECT_EQ(run.mixer.LastOpenResult(), MMRESULT(2));  // MMSYSERR_BADDEVICEID: no driver
  EXPECT_FALSE(run.mixer.IsOpen());
  EXPECT_EQ(run.mixer.Channels(), nullptr);
  EXPECT_EQ(run.mixer.ThreadsStarted(), 0);
  for (int t = 0; t < 400; t++) host.Tick(5);
  // 2 s on the 12 fps timer.
  EXPECT_NEAR(host.level0.currentFrame, 24, 2);
}

std::vector<uint8_t> ReadFile(const char* path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

size_t FirstSound(const std::vector<uint8_t>& b) {
  size_t i = 0;
  while (i < b.size() && b[i] == 0) i++;
  return i & ~size_t(3);
}

// The sound from byte `from` on with every run of 64 or more silent stereo frames taken out.
std::vector<uint8_t> WithoutGaps(const std::vector<uint8_t>& b, size_t from) {
  const size_t kGap = 64 * 4;
  std::vector<uint8_t> out;
  size_t i = from;
  while (i + 4 <= b.size()) {
    size_t j = i;
    while (j + 4 <= b.size() && !(b[j] | b[j + 1] | b[j + 2] | b[j + 3])) j += 4;
    if (j - i < kGap) out.insert(out.end(), b.begin() + i, b.begin() + j);
    if (j + 4 > b.size()) break;
    out.insert(out.end(), b.begin() + j, b.begin() + j + 4);
    i = j + 4;
  }
  return out;
}

// What the device's format flags give: 22 kHz 16-bit (stereo with the stereo flag), else
// 11 kHz 8-bit (stereo only with the 22 kHz 16-bit stereo flag).
TEST(WaveOutput, FormatFollowsTheDeviceFlags) {
  const struct {
    DWORD flags;
    uint32_t format;
  } cases[] = {
      {WAVE_FORMAT_2M16 | WAVE_FORMAT_2S16, 11},
      {WAVE_FORMAT_2M16, 10},
      {WAVE_FORMAT_2S16, 5},
      {0, 4},
      {WAVE_FORMAT_2S08 | WAVE_FORMAT_2M08 | WAVE_FORMAT_1S16 | WAVE_FORMAT_4S16, 4},
      {0xFFFFFFFFu, 11},
  };
  for (const auto& c : cases) EXPECT_EQ(SNativeSound::FormatForDevice(c.flags), c.format) << std::hex << c.flags;
}

TEST(WaveCapture, DeviceBytesEqualTheOfflineMixAndThreadsEndWithTheDevice) {
  const char* capture = std::getenv("SOUND_CAPTURE_FILE");
  if (!capture) GTEST_SKIP() << "no capture device (run through wine-capture.sh)";
  std::vector<uint8_t> movie = ToneMovie(36);
  std::vector<uint8_t> got;
  {
    NativeRun run;
    {
      movie_test::TestHost host(64, 48);
      host.AddMovie("m.swf", movie);
      host.Open("m.swf");
      ASSERT_TRUE(run.mixer.IsOpen()) << "waveOutOpen: " << run.mixer.LastOpenResult();
      for (int t = 0; t < 500 && host.level0.currentFrame < 30; t++) {
        Sleep(5);
        host.Tick(5);
      }
      host.StopPlaying(&host.level0);
      // The device closes itself after a run of silent buffers, and its thread ends.
      for (int t = 0; t < 400 && run.mixer.IsOpen(); t++) Sleep(5);
      EXPECT_FALSE(run.mixer.IsOpen());
      for (int t = 0; t < 200 && run.mixer.ThreadsRunning(); t++) Sleep(5);
      EXPECT_EQ(run.mixer.ThreadsRunning(), 0);
      // Wine has written the file when its device closed (a new open starts it again).
      got = ReadFile(capture);
      // A new sound reopens the device with a new thread, never beside the old one.
      movie::SSound s;
      std::vector<uint8_t> pcm(4000, 0x40);
      s.format = 0x0A;
      s.data = pcm.data();
      s.length = uint32_t(pcm.size());
      s.sampleCount = 2000;
      auto start = [&] {
        movie::SSoundChannel* ch = movie::NewSoundChannel(s, nullptr, true);
        run.mixer.StartChannel(ch);
        movie::ChannelRelease(ch);
      };
      auto waitClosed = [&] {
        for (int t = 0; t < 1000 && run.mixer.IsOpen(); t++) Sleep(5);
        return !run.mixer.IsOpen();
      };
      start();
      EXPECT_TRUE(run.mixer.IsOpen());
      EXPECT_EQ(run.mixer.ThreadsStarted(), 2);
      EXPECT_LE(run.mixer.ThreadsRunning(), 1);
      // Without a mixing thread the device does not stay open (nothing would ever refill it):
      // the sound is dropped and the next one plays.
      ASSERT_TRUE(waitClosed());
      run.mixer.FailNextThreadStart();
      start();
      EXPECT_FALSE(run.mixer.IsOpen());
      EXPECT_EQ(run.mixer.Channels(), nullptr);
      start();
      EXPECT_TRUE(run.mixer.IsOpen());
      // Many silences and restarts on the mixing thread alone (no close from this thread joins
      // the ended threads): the handles of ended threads and their events are given back as
      // they end, not kept (nor lost) until the mixer shuts down. (Wine counts no handles.)
      for (int cycle = 0; cycle < 12; cycle++) {
        ASSERT_TRUE(waitClosed()) << cycle;
        start();
      }
      EXPECT_LE(run.mixer.RetiredThreads(), 2);
      // The mixing thread added a buffer whenever fewer than two were queued, never past 32.
      EXPECT_GE(run.mixer.BufferCount(), 3);
      EXPECT_LE(run.mixer.BufferCount(), movie::kMaxMixBuffers);
    }
    // The player is gone: the mixer shut down and joined its thread.
    EXPECT_FALSE(run.mixer.IsOpen());
    EXPECT_EQ(run.mixer.ThreadsRunning(), 0);
  }
  movie_test::AudioRender offline;
  offline.format = 11;
  std::string error;
  ASSERT_TRUE(movie_test::RenderAudio(movie, 2000, &offline, &error)) << error;
  // A device left waiting by a busy machine plays silence until the next buffer comes: that is
  // time lost, not sound. Long runs of silence are taken out of both sides (the tone itself has
  // none); every sample the movie made must then reach the device unchanged and in order.
  std::vector<uint8_t> heard = WithoutGaps(got, FirstSound(got));
  std::vector<uint8_t> made = WithoutGaps(offline.pcm, FirstSound(offline.pcm));
  // One second of sound from its first sample on.
  const size_t n = 22050 * 4;
  ASSERT_GE(heard.size(), n);
  ASSERT_GE(made.size(), n);
  size_t diff = 0;
  while (diff < n && heard[diff] == made[diff]) diff++;
  EXPECT_EQ(diff, n) << "first difference at byte " << diff << " (" << got.size() - heard.size()
                     << " bytes of silence before or between the sound in the capture)";
}

}  // namespace
