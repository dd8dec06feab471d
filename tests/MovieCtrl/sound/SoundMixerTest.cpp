// The mixer through the offline device: what reaches the "device" is compared with mixes computed
// here from the sources (envelopes as straight-line ramps, sums clipped), and the channel and
// device rules (loops, points, sync flags, nine channels, no device, closing after silence).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "MovieCtrl/sound/SStreamSound.h"
#include "MovieCtrl/sound/Sound.h"
#include "MovieCtrl/swf/STimeline.h"

using namespace movie;

namespace {

constexpr uint32_t kOut22Stereo16 = 11;
constexpr int kBufferFrames22 = 1024;

std::vector<uint8_t> Samples16(const std::vector<int16_t>& s) {
  std::vector<uint8_t> b(s.size() * 2);
  for (size_t i = 0; i < s.size(); i++) {
    b[2 * i] = uint8_t(uint16_t(s[i]));
    b[2 * i + 1] = uint8_t(uint16_t(s[i]) >> 8);
  }
  return b;
}

std::vector<int16_t> Played16(const SOfflineSound& m) {
  const auto& p = m.Played();
  std::vector<int16_t> s(p.size() / 2);
  for (size_t i = 0; i < s.size(); i++) s[i] = int16_t(uint16_t(p[2 * i] | p[2 * i + 1] << 8));
  return s;
}

struct Fixture {
  SOfflineSound mixer{kOut22Stereo16};
  Fixture() { mixer.MixerInit(); }
  ~Fixture() { mixer.MixerTerm(); }
  SSoundChannel* Start(const SSound& s, uint8_t flags = 0, uint32_t in = 0, uint32_t out = 0x7fffffff,
                       uint32_t loops = 0, const SEnvelope& env = SEnvelope()) {
    SSoundChannel* ch = NewSoundChannel(s, nullptr, true);
    SetChannelInfo(ch, flags, in, out, loops, env);
    mixer.StartChannel(ch);
    bool started = ch->mixer != nullptr;
    ChannelRelease(ch);
    return started ? ch : nullptr;
  }
};

SSound RawSound(const std::vector<uint8_t>& bytes, uint8_t format, const SCharDef* id) {
  SSound s;
  s.format = format;
  s.data = bytes.data();
  s.length = uint32_t(bytes.size());
  s.sampleCount = uint32_t(bytes.size() / SoundFrameBytes(format));
  s.definition = id;
  return s;
}

const SCharDef* Id(int n) { return reinterpret_cast<const SCharDef*>(uintptr_t(0x1000 * n)); }

TEST(SoundMixer, EnvelopedEventSoundsSumAsComputedFromTheirSources) {
  // A: 22 kHz 16-bit mono at 30000, with an envelope given out of order and a level above full.
  // B: 22 kHz 16-bit stereo at 20000, out point 30000 (44 kHz units), played twice.
  const int na = 40000, nb = 20000;
  std::vector<int16_t> a(na), b(2 * nb);
  for (int i = 0; i < na; i++) a[i] = int16_t(30000 * std::sin(i * 0.031));
  for (int i = 0; i < nb; i++) {
    b[2 * i] = int16_t(20000 * std::sin(i * 0.05));
    b[2 * i + 1] = int16_t(-20000 * std::sin(i * 0.017));
  }
  auto ba = Samples16(a), bb = Samples16(b);
  SEnvelope env;
  env.count = 4;
  env.points[0] = {30000, 40000, 0};  // level above full: full
  env.points[1] = {0, 0, 32768};
  env.points[2] = {10001, 16384, 8192};
  env.points[3] = {10002, 32768, 16384};  // closer than one 22 kHz sample to the point before
  Fixture f;
  ASSERT_TRUE(f.Start(RawSound(ba, kSound16Bit | (2 << 2), Id(1)), 0, 0, 0x7fffffff, 1, env));
  ASSERT_TRUE(f.Start(RawSound(bb, kSound16Bit | kSoundStereo | (2 << 2), Id(2)), 0, 0, 30000, 2));
  f.mixer.Advance(3000);
  std::vector<int16_t> got = Played16(f.mixer);

  // Expected: levels as straight lines between the sorted, clamped points (positions in 44 kHz).
  struct P {
    double pos, l, r;
  } pts[] = {{0, 0, 32768}, {10001, 16384, 8192}, {10002, 32768, 16384}, {30000, 32768, 0}};
  auto level = [&](double pos44, bool right) {
    if (pos44 <= pts[0].pos) return right ? pts[0].r : pts[0].l;
    for (int i = 1; i < 4; i++)
      if (pos44 < pts[i].pos) {
        double t = (pos44 - pts[i - 1].pos) / (pts[i].pos - pts[i - 1].pos);
        double x = right ? pts[i - 1].r : pts[i - 1].l, y = right ? pts[i].r : pts[i].l;
        return x + (y - x) * t;
      }
    return right ? pts[3].r : pts[3].l;
  };
  const int lead = 2 * kBufferFrames22;  // the device starts on two silent buffers
  const int bEnd = 15000;                // out point 30000 in 22 kHz samples
  int worst = 0;
  for (int j = 0; j < na; j++) {
    for (int c = 0; c < 2; c++) {
      double va = j < na ? a[j] * level(2.0 * j, c == 1) / 32768.0 : 0;
      int k = j < 2 * bEnd ? j % bEnd : -1;
      double vb = k >= 0 ? b[2 * k + c] : 0;
      int expect = int(std::lround(std::clamp(va + vb, -32768.0, 32767.0)));
      size_t at = size_t(lead + j) * 2 + c;
      ASSERT_LT(at, got.size());
      worst = std::max(worst, std::abs(expect - got[at]));
    }
  }
  // Levels are truncated to 1/32768 and the scaled sample is floored: within 4 of the exact line
  // (a ramp that misses a segment or a wrapped level is off by thousands).
  EXPECT_LE(worst, 4);
  for (int j = 0; j < lead * 2; j++) ASSERT_EQ(got[j], 0);
}

TEST(SoundMixer, ConversionDoublesWithThePreviousBufferWidensAndDuplicates) {
  // 11 kHz mono 8-bit to 22 kHz 16-bit stereo, two buffers in a row.
  std::vector<uint8_t> src(1024);
  for (int i = 0; i < 1024; i++) src[i] = uint8_t(128 + 100 * std::sin(i * 0.2));
  Fixture f;
  ASSERT_TRUE(f.Start(RawSound(src, 1 << 2, Id(3))));
  f.mixer.Advance(400);
  auto got = Played16(f.mixer);
  const int lead = 2 * kBufferFrames22;
  for (int k = 0; k < 1024; k++) {
    // The first buffer's first sample is its own "previous" sample.
    int before = k ? src[k - 1] : src[0];
    int even = ((before + src[k]) >> 1) - 128, odd = src[k] - 128;
    ASSERT_EQ(got[size_t(lead + 2 * k) * 2], even * 256) << k;
    ASSERT_EQ(got[size_t(lead + 2 * k) * 2 + 1], even * 256) << k;
    ASSERT_EQ(got[size_t(lead + 2 * k + 1) * 2], odd * 256) << k;
  }
}

TEST(SoundMixer, LoopsPointsSyncFlagsAndNineChannels) {
  std::vector<int16_t> full(4096, 30000);
  auto bytes = Samples16(full);
  SSound s = RawSound(bytes, kSound16Bit | (3 << 2), Id(4));  // 44 kHz mono
  auto heard = [](const SOfflineSound& m) {
    auto p = Played16(m);
    int n = 0;
    for (size_t i = 0; i < p.size(); i += 2) n += p[i] != 0;
    return n;  // in 22 kHz output frames
  };
  struct {
    uint32_t loops, in, out;
    int frames;
  } cases[] = {{0, 0, 0x7fffffff, 2048}, {1, 0, 0x7fffffff, 2048}, {2, 0, 0x7fffffff, 4096},
               {3, 1000, 3000, 3000}, {1, 4096, 0x7fffffff, 0}, {1, 10, 10, 0}};
  for (const auto& c : cases) {
    Fixture f;
    bool started = f.Start(s, 0, c.in, c.out, c.loops) != nullptr;
    EXPECT_EQ(started, c.frames > 0);
    f.mixer.Advance(1000);
    EXPECT_EQ(heard(f.mixer), c.frames) << c.loops << " " << c.in << " " << c.out;
  }

  Fixture f;
  ASSERT_TRUE(f.Start(s));
  EXPECT_FALSE(f.Start(s, kSoundNoMultiple));  // already playing: nothing happens
  EXPECT_TRUE(f.mixer.IsSoundPlaying(Id(4)));
  EXPECT_FALSE(f.Start(s, kSoundStop));  // stops it, starts nothing
  EXPECT_FALSE(f.mixer.IsSoundPlaying(Id(4)));
  EXPECT_EQ(f.mixer.Channels(), nullptr);

  // Nine at once: eight are heard, summed with saturation; the ninth only advances.
  for (int i = 0; i < 9; i++) ASSERT_TRUE(f.Start(s));
  f.mixer.Advance(200);
  auto p = Played16(f.mixer);
  ASSERT_GT(p.size(), size_t(3 * kBufferFrames22 * 2));
  EXPECT_EQ(p[size_t(2 * kBufferFrames22 + 10) * 2], 32767);
  {
    // Below saturation the ninth is seen to be silent: eight levels of 1000 sum to 8000. It
    // still advances, and ends with the others.
    std::vector<int16_t> level(4096, 1000);
    auto quietBytes = Samples16(level);
    SSound quiet = RawSound(quietBytes, kSound16Bit | (3 << 2), Id(6));
    Fixture n;
    for (int i = 0; i < 9; i++) ASSERT_TRUE(n.Start(quiet));
    n.mixer.Advance(200);
    auto q = Played16(n.mixer);
    ASSERT_GT(q.size(), size_t(3 * kBufferFrames22 * 2));
    EXPECT_EQ(q[size_t(2 * kBufferFrames22 + 10) * 2], 8000);
    EXPECT_EQ(q[size_t(2 * kBufferFrames22 + 10) * 2 + 1], 8000);
    EXPECT_FALSE(n.mixer.IsSoundPlaying(Id(6)));
  }

  // Event sounds alive at once, and the bytes of their copies, are bounded: no room for more.
  Fixture g;
  for (int i = 0; i < SSoundMixer::kMaxEventChannels; i++) {
    ASSERT_TRUE(g.mixer.EventRoom(s.length));
    ASSERT_TRUE(g.Start(s));
  }
  EXPECT_FALSE(g.mixer.EventRoom(s.length));
  g.mixer.StopAllSounds();
  EXPECT_TRUE(g.mixer.EventRoom(s.length));
  EXPECT_FALSE(g.mixer.EventRoom(uint32_t(SSoundMixer::kMaxEventBytes + 1)));
}

TEST(SoundMixer, DeviceMissingClosingAfterSilenceAndReopening) {
  std::vector<int16_t> tone(2000, 1000);
  auto bytes = Samples16(tone);
  SSound s = RawSound(bytes, kSound16Bit | (2 << 2), Id(5));
  {
    Fixture f;
    f.mixer.SetDeviceMissing(true);
    EXPECT_FALSE(f.Start(s));
    EXPECT_FALSE(f.mixer.IsOpen());
    EXPECT_EQ(f.mixer.Channels(), nullptr);
  }
  Fixture f;
  ASSERT_TRUE(f.Start(s));
  EXPECT_TRUE(f.mixer.IsOpen());
  // The sound lasts about 2 buffers; the device closes once more silent buffers than there are
  // buffers were mixed in a row.
  f.mixer.Advance(1000);
  EXPECT_FALSE(f.mixer.IsOpen());
  EXPECT_FALSE(f.mixer.IsSoundPlaying(Id(5)));
  ASSERT_TRUE(f.Start(s));
  EXPECT_TRUE(f.mixer.IsOpen());
  EXPECT_EQ(f.mixer.Opens(), 2);
  // Buffers are added one at a time up to 32, and the count outlives the device: a reopened
  // device is given all of them.
  EXPECT_EQ(f.mixer.BufferCount(), 2);
  for (int i = 0; i < 40; i++) f.mixer.AllocMixBuffer();
  EXPECT_EQ(f.mixer.BufferCount(), kMaxMixBuffers);
  f.mixer.Advance(5000);
  EXPECT_FALSE(f.mixer.IsOpen());
  ASSERT_TRUE(f.Start(s));
  EXPECT_EQ(f.mixer.BufferCount(), kMaxMixBuffers);
  const size_t before = f.mixer.Played().size();
  f.mixer.Advance(100);
  EXPECT_GT(f.mixer.Played().size(), before);
}

// A stream source that hands out blocks of silence-free raw samples.
class CountingStream : public SSoundStreamSource {
 public:
  int blocks = 0;
  int limit = 1000;
  std::vector<uint8_t> data = std::vector<uint8_t>(2 * 1837, 0x10);
  bool NextStreamBlock(SSoundChannel* ch) override {
    if (blocks >= limit) return false;
    blocks++;
    SSound b = ch->sound;
    b.data = data.data();
    b.length = uint32_t(data.size());
    ch->decoder->Setup(b, false);
    ch->samplesLeft = int32_t(ch->sound.sampleCount);
    return true;
  }
};

TEST(SoundMixer, StreamChannelClockAndActivity) {
  Fixture f;
  CountingStream src;
  SSound s;
  s.format = kSound16Bit | (2 << 2);  // 22 kHz mono raw
  s.sampleCount = 0;                 // a stream head with no samples per frame is refused
  SSoundChannel* ch = NewSoundChannel(s, nullptr, false);
  ch->stream = &src;
  f.mixer.StartChannel(ch);
  EXPECT_EQ(ch->mixer, nullptr);
  EXPECT_FALSE(f.mixer.IsStreamActive(ch));
  ChannelRelease(ch);

  s.sampleCount = 1837;  // 22050 / 12 fps
  ch = NewSoundChannel(s, nullptr, false);
  ch->stream = &src;
  f.mixer.StartChannel(ch);
  ASSERT_TRUE(f.mixer.IsStreamActive(ch));
  // The clock follows the samples that finished playing: after 10 s, frame 120 within one.
  f.mixer.Advance(10000);
  int frame = f.mixer.StreamPosition(ch);
  EXPECT_NEAR(frame, 120, 1);
  // Starved (no blocks): the clock stops counting.
  src.limit = src.blocks;
  f.mixer.Advance(300);
  int held = f.mixer.StreamPosition(ch);
  f.mixer.Advance(2000);
  EXPECT_LE(f.mixer.StreamPosition(ch), held + 1);
  // Removed: no longer a clock.
  f.mixer.RemoveChannel(ch);
  EXPECT_FALSE(f.mixer.IsStreamActive(ch));
  ChannelRelease(ch);
}

// The offline mixer on a clock that the test sets, without playing any buffer.
class SetClockMixer : public SOfflineSound {
 public:
  uint32_t now = 0;
  uint32_t SoundTime() override { return now; }
};

// The stream clock: samples played plus what has played since the last buffer ended (at most
// 63 ms of it, none while starved), rounded to the nearest frame.
TEST(SoundMixer, StreamClockRoundsAndExtrapolatesAtMost63Ms) {
  SetClockMixer m;
  m.MixerInit();
  CountingStream src;
  SSound s;
  s.format = kSound16Bit | (2 << 2);  // 22 kHz: 22 samples a millisecond
  s.sampleCount = 22;                 // a frame a millisecond
  SSoundChannel* ch = NewSoundChannel(s, nullptr, false);
  ch->stream = &src;
  m.StartChannel(ch);
  ASSERT_TRUE(m.IsStreamActive(ch));
  struct {
    uint32_t played, since;
    bool starved;
    int frame;
  } cases[] = {
      {10, 0, false, 0},    {11, 0, false, 1},       {32, 0, false, 1},  {33, 0, false, 2},
      {0, 1, false, 1},     {0, 63, false, 63},      {0, 64, false, 63}, {0, 5000, false, 63},
      {220, 63, false, 73}, {220, 63, true, 10},     {0, 30, true, 0},
  };
  for (const auto& c : cases) {
    ch->played = c.played;
    ch->starved = c.starved;
    ch->lastTime = 1000;
    m.now = 1000 + c.since;
    EXPECT_EQ(m.StreamPosition(ch), c.frame) << c.played << " " << c.since << " " << c.starved;
  }
  m.RemoveChannel(ch);
  ChannelRelease(ch);
  m.MixerTerm();
}

// A movie of 20 frames of raw 22 kHz mono stream sound, 100 samples a frame, at 12 fps; the
// offset of its first block's tag.
std::vector<uint8_t> StreamMovie(uint32_t* firstBlock) {
  std::vector<uint8_t> m = {'F', 'W', 'S', 4, 0, 0, 0, 0, 0x00, 0, 12, 20, 0};  // RECT of nbits 0
  auto tag = [&m](int code, const std::vector<uint8_t>& body) {
    m.push_back(uint8_t(code << 6 | 63));
    m.push_back(uint8_t(code >> 2));
    uint32_t n = uint32_t(body.size());
    for (int i = 0; i < 4; i++) m.push_back(uint8_t(n >> (8 * i)));
    m.insert(m.end(), body.begin(), body.end());
  };
  tag(18, {0x0A, 0x0A, 100, 0});
  *firstBlock = uint32_t(m.size()) - 13;  // relative to the first tag
  for (int f = 0; f < 20; f++) {
    tag(19, std::vector<uint8_t>(200, 0x40));
    m.insert(m.end(), {0x40, 0x00});  // ShowFrame
  }
  m.insert(m.end(), {0, 0});
  uint32_t total = uint32_t(m.size());
  for (int i = 0; i < 4; i++) m[4 + i] = uint8_t(total >> (8 * i));
  return m;
}

TEST(SoundMixer, StreamWaitsForItsPreloadWhileTheMovieArrives) {
  // Frames 0-4 have arrived. Without a preload the five blocks play at once; waiting for 8
  // frames past the stream's, nothing plays until the rest of the file is here.
  for (int preload : {0, 8}) {
    SCOPED_TRACE(preload);
    Fixture f;
    uint32_t first = 0;
    std::vector<uint8_t> m = StreamMovie(&first);
    uint32_t fiveFrames = 8 + 5 + 10 + 5 * (206 + 2);
    STimeline tl;
    tl.AppendMovieData(m.data(), fiveFrames);
    ASSERT_TRUE(tl.headerParsed);
    tl.RunToFrame(0);
    SStreamSound stream(&f.mixer, &tl);
    stream.SetPreloadFrames(preload);
    ASSERT_TRUE(stream.Start(tl.firstFrameStart + first));
    stream.Pump();
    f.mixer.Advance(1000);
    EXPECT_EQ(stream.Position(), preload ? 0 : 5);
    tl.AppendMovieData(m.data() + fiveFrames, uint32_t(m.size()) - fiveFrames);
    stream.Pump();
    f.mixer.Advance(3000);
    EXPECT_EQ(stream.Position(), 20);
  }
}

}  // namespace
