// Decompressors against real references: ffmpeg's adpcm_swf encoder makes ADPCM data and ffmpeg's
// decoding of it must equal ours sample for sample; lame makes MP3 data and mp3dec's decoding of
// it must equal the MP3 decompressor's. Hand-made streams cover what ffmpeg does not write.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "MovieCtrl/sound/Sound.h"
#include "MovieCtrl/sound/SMp3Decoder.h"
#include "mp3/MpegHeader.h"
#include "sound/SoundTestTools.h"

using namespace movie;
using namespace sound_test;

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
  d->Setup(block, true);
  std::vector<int16_t> one(spf * 2, 7);
  d->Decompress(reinterpret_cast<uint8_t*>(one.data()), spf);
  EXPECT_TRUE(std::all_of(one.begin(), one.end(), [](int16_t v) { return v == 0; }));
  d->EndOfStream();
  d->Decompress(reinterpret_cast<uint8_t*>(one.data()), spf);
  EXPECT_TRUE(std::equal(one.begin(), one.end(), ref.begin()));

  // Garbage where the headers were: no crash, no endless loop, silence or decoded noise only
  // within the request.
  std::vector<uint8_t> bad(mp3.size());
  for (size_t i = 0; i < bad.size(); i++) bad[i] = uint8_t(i * 131 + (i >> 7));
  for (size_t i = 0; i + 4 < bad.size(); i += 417) std::memcpy(&bad[i], "\xff\xfb\x00\x00", 4);
  s.data = bad.data();
  s.length = uint32_t(bad.size());
  d->Setup(s, true);
  d->Decompress(nullptr, 50000);
  out = Decode(d.get(), s, 20000, 4096);
  EXPECT_EQ(out.size(), 40000u);
}

}  // namespace
