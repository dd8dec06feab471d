// Decompressors against real references: ffmpeg's adpcm_swf encoder makes ADPCM data and ffmpeg's
// decoding of it must equal ours sample for sample; lame makes MP3 data and mp3dec's decoding of
// it must equal the MP3 decompressor's. Hand-made streams cover what ffmpeg does not write.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>

#include "MovieCtrl/sound/Sound.h"
#include "MovieCtrl/sound/SMp3Decoder.h"
#include "mp3/MpegHeader.h"
#include "sound/SoundTestTools.h"

using namespace movie;
using namespace sound_test;

// Allocations counted (through the address sanitizer's hooks), for the test that the mixing
// thread's decoding allocates nothing.
#if defined(__SANITIZE_ADDRESS__)
#define COUNTS_ALLOCATIONS 1
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*));
#endif
namespace {
std::atomic<long> g_allocations{0};
#if defined(COUNTS_ALLOCATIONS)
void CountAllocation(const volatile void*, size_t) { g_allocations.fetch_add(1, std::memory_order_relaxed); }
void NoteFree(const volatile void*) {}
const int g_hooked = __sanitizer_install_malloc_and_free_hooks(&CountAllocation, &NoteFree);
#else
const int g_hooked = 0;
#endif
}  // namespace

namespace {

// Runs a decoder over a record: count frames in pieces of `piece`.
std::vector<int16_t> Decode(SSoundDecoder* d, const SSound& s, uint32_t count, uint32_t piece = 700) {
  int channels = (s.format & kSoundStereo) ? 2 : 1;
  std::vector<int16_t> out(size_t(count) * channels);
  d->Setup(s, true);
  for (uint32_t at = 0; at < count; at += piece) {
    uint32_t n = std::min(piece, count - at);
    d->Decompress(reinterpret_cast<uint8_t*>(out.data() + size_t(at) * channels), n);
  }
  return out;
}

struct AdpcmCase {
  int rate;
  int channels;
};

class AdpcmReference : public ::testing::TestWithParam<AdpcmCase> {};

TEST_P(AdpcmReference, EqualsFfmpegDecodingAndSkipsStayOnBlocks) {
  if (!HaveTool("ffmpeg") || !HaveTool("sox")) GTEST_SKIP() << "ffmpeg or sox missing";
  const AdpcmCase c = GetParam();
  std::string dir = ScratchDir("adpcm-" + std::to_string(c.rate) + "-" + std::to_string(c.channels));
  // A sweep with noise on top moves the step index over most of its range.
  ASSERT_TRUE(Shell("sox -n -r " + std::to_string(c.rate) + " -c " + std::to_string(c.channels) + " -b 16 " + dir +
                    "/in.wav synth 3 sine 100-8000 synth 3 pinknoise mix vol 0.7"));
  ASSERT_TRUE(Shell("ffmpeg -y -i " + dir + "/in.wav -c:a adpcm_swf " + dir + "/a.flv"));
  ASSERT_TRUE(Shell("ffmpeg -y -i " + dir + "/a.flv -f s16le -acodec pcm_s16le " + dir + "/ref.raw"));
  std::vector<int16_t> ref = ToSamples(ReadFile(dir + "/ref.raw"));
  auto packets = FlvAudioPackets(ReadFile(dir + "/a.flv"));
  ASSERT_GT(packets.size(), 2u);

  uint32_t fmt = kSoundCodecAdpcm | kSound16Bit | (c.channels == 2 ? uint32_t(kSoundStereo) : 0u) |
                 uint32_t((c.rate == 44100 ? 3 : c.rate == 22050 ? 2 : c.rate == 11025 ? 1 : 0) << 2);
  std::unique_ptr<SSoundDecoder> d(MakeSoundDecoder(kSoundCodecAdpcm));
  std::vector<int16_t> ours;
  for (const auto& p : packets) {
    // Each packet is a block of its own: code size, headers, then codes.
    uint32_t bits = uint32_t(p.size()) * 8, ch = uint32_t(c.channels);
    uint32_t codeBits = ((p[0] >> 6) + 2) * ch;
    uint32_t frames = std::min((bits - 2 - 22 * ch) / codeBits + 1, 4096u);  // the rest is padding
    SSound s;
    s.format = uint8_t(fmt);
    s.data = p.data();
    s.length = uint32_t(p.size());
    auto part = Decode(d.get(), s, frames);
    ours.insert(ours.end(), part.begin(), part.end());
  }
  ASSERT_GE(ours.size(), ref.size());
  ours.resize(ref.size());
  size_t first = 0;
  while (first < ref.size() && ours[first] == ref[first]) first++;
  ASSERT_EQ(first, ref.size()) << "first difference of " << ref.size() << " samples";

  // The same data as one sound record: the skip goes by whole blocks where it can and decodes
  // within a block, landing on exactly the samples a full decoding gives.
  const auto& p0 = packets[0];
  SSound one;
  one.format = uint8_t(fmt);
  one.data = p0.data();
  one.length = uint32_t(p0.size());
  uint32_t frames0 = ref.size() / c.channels < 1000 ? 0 : 1000;
  if (frames0) {
    auto full = Decode(d.get(), one, frames0);
    d->Setup(one, true);
    d->Decompress(nullptr, 300);
    std::vector<int16_t> rest(size_t(frames0 - 300) * c.channels);
    d->Decompress(reinterpret_cast<uint8_t*>(rest.data()), frames0 - 300);
    EXPECT_TRUE(std::equal(rest.begin(), rest.end(), full.begin() + 300 * c.channels));
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, AdpcmReference,
                         ::testing::Values(AdpcmCase{11025, 1}, AdpcmCase{22050, 2}, AdpcmCase{44100, 1},
                                           AdpcmCase{44100, 2}),
                         [](const auto& info) {
                           return std::to_string(info.param.rate) + (info.param.channels == 2 ? "Stereo" : "Mono");
                         });

// Writes bits most significant first.
struct BitWriter {
  std::vector<uint8_t> bytes;
  int used = 0;
  void Put(uint32_t v, int n) {
    for (int i = n - 1; i >= 0; i--) {
      if (!used) bytes.push_back(0);
      if ((v >> i) & 1) bytes.back() |= uint8_t(0x80 >> used);
      used = (used + 1) & 7;
    }
  }
};

TEST(AdpcmDecoder, HandMadeStreamsBlocksAndBounds) {
  // 2-bit stereo: header (left then right), then codes; index moves by -1 and 2 only.
  BitWriter w;
  w.Put(0, 2);                 // 2-bit codes
  w.Put(uint16_t(1000), 16);   // left sample
  w.Put(10, 6);                // left index (step 19)
  w.Put(uint16_t(-500), 16);   // right sample
  w.Put(0, 6);                 // right index (step 7)
  w.Put(1, 2);                 // left: magnitude 1 -> +19 + 9 = +28, index 12
  w.Put(2, 2);                 // right: sign, no magnitude -> -(7 >> 1) = -3, index 0 (clamped)
  w.Put(3, 2);                 // left: -(21 + 10) = -31 (step at index 12 is 23: 23 + 11 = 34)
  w.Put(0, 2);                 // right: +3
  SSound s;
  s.format = kSoundCodecAdpcm | kSound16Bit | kSoundStereo;
  s.data = w.bytes.data();
  s.length = uint32_t(w.bytes.size());
  std::unique_ptr<SSoundDecoder> d(MakeSoundDecoder(s.format));
  auto out = Decode(d.get(), s, 5, 2);
  // Left: 1000, 1000 + 19 + 9 = 1028, then step 23 (index 12): 1028 - (23 + 11) = 994.
  // Right: -500, -500 - 3 = -503, then +3 = -500; past the data: silence.
  std::vector<int16_t> expect = {1000, -500, 1028, -503, 994, -500, 0, 0, 0, 0};
  EXPECT_EQ(out, expect);

  // Frame 4097 starts a new block: a header with its own sample; a skip of 8192 + 10 frames
  // passes two blocks by bit count.
  BitWriter big;
  big.Put(2, 2);  // 4-bit codes
  for (int block = 0; block < 3; block++) {
    big.Put(uint16_t(block * 1000 + 7), 16);
    big.Put(20, 6);
    for (int i = 0; i < 4095; i++) big.Put(i & 1 ? 0x1 : 0x9, 4);  // +, - alternating
  }
  SSound b;
  b.format = kSoundCodecAdpcm | kSound16Bit;
  b.data = big.bytes.data();
  b.length = uint32_t(big.bytes.size());
  auto all = Decode(d.get(), b, 3 * 4096, 1000);
  EXPECT_EQ(all[4096], 1007);
  EXPECT_EQ(all[8192], 2007);
  d->Setup(b, true);
  d->Decompress(nullptr, 8192 + 10);
  int16_t after[5];
  d->Decompress(reinterpret_cast<uint8_t*>(after), 5);
  EXPECT_TRUE(std::equal(after, after + 5, all.begin() + 8202));

  // A sound claiming more samples than its data holds reads nothing beyond it (ASan watches the
  // exact-size copy) and plays silence for the rest.
  std::vector<uint8_t> exact(big.bytes.begin(), big.bytes.begin() + 100);
  b.data = exact.data();
  b.length = uint32_t(exact.size());
  auto cut = Decode(d.get(), b, 4096, 4096);
  EXPECT_EQ(cut[4095], 0);
}

TEST(PcmDecoder, BothRawCodecsPlayTheBytesAndStopAtTheData) {
  std::vector<uint8_t> data = {1, 2, 3, 4, 5, 6};
  for (uint8_t codec : {kSoundCodecRaw, kSoundCodecRawLE}) {
    SSound s;
    s.format = uint8_t(codec | kSound16Bit);
    s.data = data.data();
    s.length = 5;  // an odd tail byte is no sample
    std::unique_ptr<SSoundDecoder> d(MakeSoundDecoder(codec));
    ASSERT_TRUE(d);
    d->Setup(s, true);
    d->Decompress(nullptr, 1);
    int16_t out[3];
    d->Decompress(reinterpret_cast<uint8_t*>(out), 3);
    EXPECT_EQ(out[0], 0x0403);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 0);
  }
  SSound s8;
  s8.format = kSoundCodecRaw;
  s8.data = data.data();
  s8.length = 1;
  std::unique_ptr<SSoundDecoder> d(MakeSoundDecoder(0));
  uint8_t b[2];
  d->Setup(s8, true);
  d->Decompress(b, 2);
  EXPECT_EQ(b[0], 1);
  EXPECT_EQ(b[1], 0x80);
  EXPECT_EQ(MakeSoundDecoder(0x40), nullptr);
}

TEST(Mp3Decoder, EqualsMp3decWithSkipsAndGoesSilentOnCorruptData) {
  if (!HaveTool("lame") || !HaveTool("sox") || Mp3DecPath().empty()) GTEST_SKIP() << "lame, sox or mp3dec missing";
  std::string dir = ScratchDir("mp3-event");
  ASSERT_TRUE(Shell("sox -n -r 22050 -c 2 -b 16 " + dir + "/in.wav synth 2 sine 300-3000 sine 440 vol 0.6"));
  ASSERT_TRUE(Shell("lame --quiet -t -b 64 " + dir + "/in.wav " + dir + "/a.mp3"));
  ASSERT_TRUE(Shell(Mp3DecPath() + " " + dir + "/a.mp3 " + dir + "/ref.raw"));
  std::vector<uint8_t> mp3 = ReadFile(dir + "/a.mp3");
  std::vector<int16_t> ref = ToSamples(ReadFile(dir + "/ref.raw"));
  ASSERT_GT(ref.size(), 40000u);
  uint32_t frames = uint32_t(ref.size() / 2);

  SSound s;
  s.format = kSoundCodecMp3 | kSound16Bit | kSoundStereo | (2 << 2);
  s.data = mp3.data();
  s.length = uint32_t(mp3.size());
  std::unique_ptr<SSoundDecoder> d(MakeSoundDecoder(s.format));
  auto out = Decode(d.get(), s, frames + 500, 1000);
  EXPECT_TRUE(std::equal(ref.begin(), ref.end(), out.begin()));
  // Past the end of the data: silence, not the last frame again.
  for (size_t i = ref.size(); i < out.size(); i++) ASSERT_EQ(out[i], 0) << i;

  // A skip count of 576: those samples are never heard; a reset start plays the same again.
  s.mp3Skip = 576;
  out = Decode(d.get(), s, frames - 576, 999);
  EXPECT_TRUE(std::equal(out.begin(), out.end(), ref.begin() + 576 * 2));
  out = Decode(d.get(), s, 2000, 999);
  EXPECT_TRUE(std::equal(out.begin(), out.end(), ref.begin() + 576 * 2));
  // A skip longer than one (576-sample) frame still decodes the first frame: the frame the
  // sound starts in needs its predecessor's reservoir and overlap.
  s.mp3Skip = 577;
  out = Decode(d.get(), s, 1500, 999);
  EXPECT_TRUE(std::equal(out.begin(), out.end(), ref.begin() + 577 * 2));

  // Skips by frame headers: a skip of 10 frames' samples lands on frame 10's first sample
  // (decoded without its reservoir, so only the frames after it are compared).
  s.mp3Skip = 0;
  d->Setup(s, true);
  d->Decompress(nullptr, 1152 * 10);
  std::vector<int16_t> later(1152 * 2 * 4);
  d->Decompress(reinterpret_cast<uint8_t*>(later.data()), 1152 * 4);
  EXPECT_TRUE(std::equal(later.begin() + 1152 * 2 * 2, later.end(), ref.begin() + 1152 * 2 * 12));

  // A stream whose only block holds one frame: nothing shows where that frame ends until the
  // stream is known to end, then the frame is heard whole.
  CMpegHeader header;
  ASSERT_TRUE(header.Parse(uint32_t(mp3[0]) << 24 | uint32_t(mp3[1]) << 16 | uint32_t(mp3[2]) << 8 | mp3[3]));
  const uint32_t spf = uint32_t(header.SamplesPerFrame());
  SSound block = s;
  block.mp3Skip = 0;
  block.length = header.FrameLength() / 8;
  block.streamBlock = true;
  d->ReserveStream(4096);
  d->Setup(block, true);
  std::vector<int16_t> one(spf * 2, 7);
  d->Decompress(reinterpret_cast<uint8_t*>(one.data()), spf);
  EXPECT_TRUE(std::all_of(one.begin(), one.end(), [](int16_t v) { return v == 0; }));
  d->EndOfStream();
  d->Decompress(reinterpret_cast<uint8_t*>(one.data()), spf);
  EXPECT_TRUE(std::equal(one.begin(), one.end(), ref.begin()));

  // Garbage where the headers were: no crash, no endless loop, and what comes out within the
  // request is what mp3dec makes of the same bytes (it skips what does not parse).
  std::vector<uint8_t> bad(mp3.size());
  for (size_t i = 0; i < bad.size(); i++) bad[i] = uint8_t(i * 131 + (i >> 7));
  for (size_t i = 0; i + 4 < bad.size(); i += 417) std::memcpy(&bad[i], "\xff\xfb\x00\x00", 4);
  s.data = bad.data();
  s.length = uint32_t(bad.size());
  d->Setup(s, true);
  d->Decompress(nullptr, 50000);
  WriteFile(dir + "/bad.mp3", bad);
  Shell(Mp3DecPath() + " " + dir + "/bad.mp3 " + dir + "/bad.raw");  // fails when it finds no frame
  std::vector<int16_t> badRef = ToSamples(ReadFile(dir + "/bad.raw"));
  ASSERT_LT(badRef.size(), 40000u);
  std::vector<int16_t> garbage(40000, 7);
  d->Setup(s, true);
  d->Decompress(reinterpret_cast<uint8_t*>(garbage.data()), 20000);
  EXPECT_TRUE(std::equal(badRef.begin(), badRef.end(), garbage.begin()));
  EXPECT_TRUE(std::all_of(garbage.begin() + long(badRef.size()), garbage.end(), [](int16_t v) { return v == 0; }));
}

// A stream's blocks go through the decoder's ring, which wraps many times here, without an
// allocation once its room is made, and come out as mp3dec's decoding of the whole stream.
TEST(Mp3Decoder, StreamBlocksPassTheRingWithoutAllocating) {
  if (!g_hooked) GTEST_SKIP() << "allocations are counted in the sanitizer build only";
  if (!HaveTool("lame") || !HaveTool("sox") || Mp3DecPath().empty()) GTEST_SKIP() << "lame, sox or mp3dec missing";
  std::string dir = ScratchDir("mp3-ring");
  ASSERT_TRUE(Shell("sox -n -r 44100 -c 2 -b 16 " + dir + "/in.wav synth 3 sine 300-3000 vol 0.6"));
  ASSERT_TRUE(Shell("lame --quiet -t -b 96 " + dir + "/in.wav " + dir + "/a.mp3"));
  ASSERT_TRUE(Shell(Mp3DecPath() + " " + dir + "/a.mp3 " + dir + "/ref.raw"));
  std::vector<uint8_t> mp3 = ReadFile(dir + "/a.mp3");
  std::vector<int16_t> ref = ToSamples(ReadFile(dir + "/ref.raw"));
  // Blocks of one, two and three frames in turn.
  std::vector<std::pair<size_t, size_t>> blocks;  // offset, bytes
  std::vector<uint32_t> samples;
  size_t largest = 0;
  for (size_t at = 0, n = 0; at + 4 <= mp3.size(); n++) {
    size_t start = at;
    uint32_t count = 0;
    for (size_t f = 0; f <= n % 3 && at + 4 <= mp3.size(); f++) {
      CMpegHeader h;
      ASSERT_TRUE(h.Parse(uint32_t(mp3[at]) << 24 | uint32_t(mp3[at + 1]) << 16 | uint32_t(mp3[at + 2]) << 8 | mp3[at + 3]));
      at += size_t(h.FrameLength() / 8);
      count += uint32_t(h.SamplesPerFrame());
    }
    at = std::min(at, mp3.size());
    blocks.push_back({start, at - start});
    samples.push_back(count);
    largest = std::max(largest, at - start);
  }
  ASSERT_GT(blocks.size(), 20u);
  std::unique_ptr<SSoundDecoder> d(MakeSoundDecoder(kSoundCodecMp3));
  auto block = [&](size_t i) {
    SSound b;
    b.format = kSoundCodecMp3 | kSound16Bit | kSoundStereo | (3 << 2);
    b.data = mp3.data() + blocks[i].first;
    b.length = uint32_t(blocks[i].second);
    b.streamBlock = true;
    return b;
  };
  std::vector<int16_t> out(ref.size() + 8192);
  d->Setup(block(0), true);  // the first start may set its decoder up
  d->ReserveStream(uint32_t(3 * largest));
  g_allocations = 0;
  d->Setup(block(0), true);
  size_t written = 0;
  for (size_t i = 0; i < blocks.size(); i++) {
    if (i + 1 < blocks.size())
      d->ReadAhead(block(i + 1));
    else
      d->EndOfStream();
    uint32_t n = std::min<uint32_t>(samples[i], uint32_t((out.size() - written) / 2));
    d->Decompress(reinterpret_cast<uint8_t*>(out.data() + written), n);
    written += size_t(n) * 2;
  }
  EXPECT_EQ(g_allocations.load(), 0);
  ASSERT_GE(written, ref.size());
  EXPECT_TRUE(std::equal(ref.begin(), ref.end(), out.begin()));
}

// The sound's format byte, not the coded frames, says what comes out: 16-bit always, with the
// sound's channel count.
TEST(Mp3Decoder, OutputFollowsTheSoundFormatWhateverTheFramesAre) {
  if (!HaveTool("lame") || !HaveTool("sox") || Mp3DecPath().empty()) GTEST_SKIP() << "lame, sox or mp3dec missing";
  std::string dir = ScratchDir("mp3-format");
  ASSERT_TRUE(Shell("sox -n -r 22050 -c 2 -b 16 " + dir + "/st.wav synth 1 sine 300 sine 2000 vol 0.6"));
  ASSERT_TRUE(Shell("sox -n -r 22050 -c 1 -b 16 " + dir + "/mo.wav synth 1 sine 500 vol 0.6"));
  ASSERT_TRUE(Shell("lame --quiet -t -b 64 " + dir + "/st.wav " + dir + "/st.mp3"));
  ASSERT_TRUE(Shell("lame --quiet -t -m m -b 32 " + dir + "/mo.wav " + dir + "/mo.mp3"));
  ASSERT_TRUE(Shell(Mp3DecPath() + " " + dir + "/st.mp3 " + dir + "/st.raw"));
  ASSERT_TRUE(Shell(Mp3DecPath() + " " + dir + "/mo.mp3 " + dir + "/mo.raw"));
  std::vector<uint8_t> st = ReadFile(dir + "/st.mp3"), mo = ReadFile(dir + "/mo.mp3");
  std::vector<int16_t> stRef = ToSamples(ReadFile(dir + "/st.raw")), moRef = ToSamples(ReadFile(dir + "/mo.raw"));
  ASSERT_GT(moRef.size(), 20000u);
  std::unique_ptr<SSoundDecoder> d(MakeSoundDecoder(kSoundCodecMp3));
  auto record = [](const std::vector<uint8_t>& data, uint32_t format) {
    SSound s;
    s.format = uint8_t(kSoundCodecMp3 | (2 << 2) | format);
    s.data = data.data();
    s.length = uint32_t(data.size());
    return s;
  };
  // No 16-bit flag: 16-bit samples all the same.
  auto out = Decode(d.get(), record(st, kSoundStereo), uint32_t(stRef.size() / 2), 1000);
  EXPECT_EQ(out, stRef);
  // Mono frames in a stereo sound: each sample on both sides.
  out = Decode(d.get(), record(mo, kSoundStereo | kSound16Bit), uint32_t(moRef.size()), 1000);
  ASSERT_EQ(out.size(), moRef.size() * 2);
  size_t wrong = 0;
  for (size_t i = 0; i < moRef.size(); i++) wrong += out[2 * i] != moRef[i] || out[2 * i + 1] != moRef[i];
  EXPECT_EQ(wrong, 0u);
  // Stereo frames in a mono sound: the average of the sides.
  out = Decode(d.get(), record(st, kSound16Bit), uint32_t(stRef.size() / 2), 1000);
  wrong = 0;
  for (size_t i = 0; i < out.size(); i++) wrong += out[i] != (stRef[2 * i] + stRef[2 * i + 1]) / 2;
  EXPECT_EQ(wrong, 0u);
}

// A damaged frame header costs that frame only: the decoder searches again, as mp3dec does,
// and what follows is mp3dec's decoding of the same bytes. Data that holds no frame at all is
// searched a bounded piece per call, so one mixing pass never scans a whole sound of it.
TEST(Mp3Decoder, DamagedHeaderCostsOneFrameAndSearchesAreBoundedPerCall) {
  if (!HaveTool("lame") || !HaveTool("sox") || Mp3DecPath().empty()) GTEST_SKIP() << "lame, sox or mp3dec missing";
  std::string dir = ScratchDir("mp3-damaged");
  ASSERT_TRUE(Shell("sox -n -r 44100 -c 2 -b 16 " + dir + "/in.wav synth 4 sine 200-4000 vol 0.6"));
  ASSERT_TRUE(Shell("lame --quiet -t -b 128 " + dir + "/in.wav " + dir + "/a.mp3"));
  std::vector<uint8_t> mp3 = ReadFile(dir + "/a.mp3");
  // Frame 40's header loses its sync bits.
  size_t at = 0;
  for (int frame = 0; frame < 40; frame++) {
    CMpegHeader h;
    ASSERT_TRUE(h.Parse(uint32_t(mp3[at]) << 24 | uint32_t(mp3[at + 1]) << 16 | uint32_t(mp3[at + 2]) << 8 | mp3[at + 3]));
    at += size_t(h.FrameLength() / 8);
  }
  mp3[at] = 0x12;
  WriteFile(dir + "/bad.mp3", mp3);
  ASSERT_TRUE(Shell(Mp3DecPath() + " " + dir + "/bad.mp3 " + dir + "/ref.raw"));
  std::vector<int16_t> ref = ToSamples(ReadFile(dir + "/ref.raw"));
  ASSERT_GT(ref.size(), 2u * 1152 * 100);
  SSound s;
  s.format = kSoundCodecMp3 | kSound16Bit | kSoundStereo | (3 << 2);
  s.data = mp3.data();
  s.length = uint32_t(mp3.size());
  std::unique_ptr<SSoundDecoder> d(MakeSoundDecoder(s.format));
  auto out = Decode(d.get(), s, uint32_t(ref.size() / 2), 1024);
  size_t first = 0;
  while (first < ref.size() && out[first] == ref[first]) first++;
  EXPECT_EQ(first, ref.size()) << "first difference at frame " << first / 2 / 1152;

  // 256 KiB without a sync word, then the sound: the first call gives up with silence, and the
  // sound comes within the calls that the bounded search needs to pass the rest.
  std::vector<uint8_t> junk(256 << 10);
  for (size_t i = 0; i < junk.size(); i++) junk[i] = uint8_t((i * 2654435761u) >> 13) & 0x7f;
  std::vector<uint8_t> good = ReadFile(dir + "/a.mp3");
  junk.insert(junk.end(), good.begin(), good.end());
  s.data = junk.data();
  s.length = uint32_t(junk.size());
  d->Setup(s, true);
  std::vector<int16_t> piece(1024 * 2, 7);
  d->Decompress(reinterpret_cast<uint8_t*>(piece.data()), 1024);
  EXPECT_TRUE(std::all_of(piece.begin(), piece.end(), [](int16_t v) { return v == 0; }));
  int calls = 1;
  while (calls < 40 && std::all_of(piece.begin(), piece.end(), [](int16_t v) { return v == 0; })) {
    d->Decompress(reinterpret_cast<uint8_t*>(piece.data()), 1024);
    calls++;
  }
  EXPECT_GT(calls, 8);
  EXPECT_LT(calls, 40);
}

}  // namespace
