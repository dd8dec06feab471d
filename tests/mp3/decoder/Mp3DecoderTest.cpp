#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "mp3/Mp3Dec.h"
#include "mp3/Mp3Ssc.h"
#include "mp3/Mp3Tables.h"
#include "mp3/MpegHeader.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Hand-built Layer III frames.

struct BitWriter {
  std::vector<uint8_t> bytes;
  size_t bits = 0;
  void Put(uint32_t value, unsigned n) {
    for (unsigned i = n; i-- > 0;) {
      if (bits % 8 == 0) bytes.push_back(0);
      if ((value >> i) & 1) bytes.back() |= uint8_t(0x80 >> (bits % 8));
      ++bits;
    }
  }
  void PutCode(const char* code) {
    for (const char* c = code; *c; ++c) Put(*c == '1', 1);
  }
};

struct GranuleSpec {
  unsigned part23 = 0, bigValues = 0, globalGain = 0, sfCompress = 0;
  unsigned table[3] = {0, 0, 0};
  unsigned region0 = 0, region1 = 0;
  unsigned count1Table = 0;
  unsigned blockType = 0;  // nonzero: window switching (two tables, subblock gains 0)
  unsigned mixed = 0;
};

struct FrameSpec {
  bool mono = true;
  bool crc = false;
  bool badCrc = false;
  unsigned mode = 3;     // 0 stereo, 1 joint stereo, 3 single channel
  unsigned modeExt = 0;  // bit 1 mid/side, bit 0 intensity
  unsigned mainDataBegin = 0;
  GranuleSpec gr[2][2];
  BitWriter main;  // main data of this frame, granule by granule
};

// Independent bit-at-a-time CRC-16 (polynomial x^16 + x^15 + x^2 + 1, start 0xFFFF).
uint16_t BitwiseCrc(const std::vector<uint8_t>& bytes, size_t bits) {
  unsigned crc = 0xFFFF;
  for (size_t i = 0; i < bits; ++i) {
    const unsigned bit = (bytes[i / 8] >> (7 - i % 8)) & 1;
    const unsigned feedback = ((crc >> 15) & 1) ^ bit;
    crc = (crc << 1) & 0xFFFF;
    if (feedback) crc ^= 0x8005;
  }
  return uint16_t(crc);
}

// MPEG-1, 128 kbit/s, 44.1 kHz: 417 bytes without padding.
std::vector<uint8_t> BuildFrame(const FrameSpec& f) {
  const unsigned nch = f.mono ? 1 : 2;
  uint32_t header = 0xFFFA9000u | (f.crc ? 0 : 0x10000u) | (f.mode << 6) | (f.modeExt << 4) | 4;
  BitWriter side;
  side.Put(f.mainDataBegin, 9);
  side.Put(0, nch == 1 ? 5 : 3);
  for (unsigned ch = 0; ch < nch; ++ch) side.Put(0, 4);
  for (int g = 0; g < 2; ++g)
    for (unsigned ch = 0; ch < nch; ++ch) {
      const GranuleSpec& s = f.gr[g][ch];
      side.Put(s.part23, 12);
      side.Put(s.bigValues, 9);
      side.Put(s.globalGain, 8);
      side.Put(s.sfCompress, 4);
      if (s.blockType) {
        side.Put(1, 1);
        side.Put(s.blockType, 2);
        side.Put(s.mixed, 1);
        for (int i = 0; i < 2; ++i) side.Put(s.table[i], 5);
        side.Put(0, 9);
      } else {
        side.Put(0, 1);  // no window switching
        for (int i = 0; i < 3; ++i) side.Put(s.table[i], 5);
        side.Put(s.region0, 4);
        side.Put(s.region1, 3);
      }
      side.Put(0, 1);  // preflag
      side.Put(0, 1);  // scalefac_scale
      side.Put(s.count1Table, 1);
    }
  EXPECT_EQ(side.bits, nch == 1 ? 136u : 256u);
  std::vector<uint8_t> out(417, 0);
  out[0] = uint8_t(header >> 24);
  out[1] = uint8_t(header >> 16);
  out[2] = uint8_t(header >> 8);
  out[3] = uint8_t(header);
  size_t at = 4;
  if (f.crc) {
    std::vector<uint8_t> covered = {out[2], out[3]};
    covered.insert(covered.end(), side.bytes.begin(), side.bytes.end());
    uint16_t crc = BitwiseCrc(covered, covered.size() * 8);
    if (f.badCrc) crc ^= 0x0101;
    out[4] = uint8_t(crc >> 8);
    out[5] = uint8_t(crc);
    at = 6;
  }
  std::memcpy(out.data() + at, side.bytes.data(), side.bytes.size());
  at += side.bytes.size();
  EXPECT_LE(at + f.main.bytes.size(), out.size());
  if (!f.main.bytes.empty()) std::memcpy(out.data() + at, f.main.bytes.data(), f.main.bytes.size());
  return out;
}

// One granule of a single line pair (x, y) in 0..1 through table 1, with a sign for each.
void PutTable1Pair(BitWriter& w, int x, int y) {
  static const char* kCodes[2][2] = {{"1", "001"}, {"01", "000"}};
  w.PutCode(kCodes[x != 0][y != 0]);
  if (x) w.Put(x < 0, 1);
  if (y) w.Put(y < 0, 1);
}
unsigned Table1PairBits(int x, int y) {
  static const unsigned kLen[2][2] = {{1, 3}, {2, 3}};
  return kLen[x != 0][y != 0] + (x != 0) + (y != 0);
}

// A granule holding the value `q` (0..1) on line 0 through table 1.
GranuleSpec OneLine(BitWriter& w, int q, unsigned gain) {
  GranuleSpec g;
  g.bigValues = 1;
  g.globalGain = gain;
  g.table[0] = g.table[1] = g.table[2] = 1;
  g.part23 = Table1PairBits(q, 0);
  PutTable1Pair(w, q, 0);
  return g;
}

struct Decoded {
  std::vector<Mp3Ssc> status;
  std::vector<std::vector<int16_t>> frames;
};

// Feeds everything, marks the end, and decodes until the end of the stream.
Decoded DecodeAll(const std::vector<uint8_t>& stream) {
  Decoded d;
  Mp3DecHandle* h = nullptr;
  EXPECT_EQ(Mp3DecOpen(&h, 0, 0, 0, 0), MP3SSC_SUCCESS);
  uint32_t accepted = 0;
  EXPECT_EQ(Mp3DecFeed(h, stream.data(), uint32_t(stream.size()), &accepted), MP3SSC_SUCCESS);
  EXPECT_EQ(accepted, stream.size());
  EXPECT_EQ(Mp3DecEndOfInput(h), MP3SSC_SUCCESS);
  for (int guard = 0; guard < 100; ++guard) {
    std::vector<int16_t> pcm(MP3DEC_MAX_FRAME_BYTES / 2);
    uint32_t produced = 0;
    const Mp3Ssc s = Mp3DecDecode(h, pcm.data(), MP3DEC_MAX_FRAME_BYTES, &produced);
    if (s == MP3SSC_W_DECODER_ENDOFSTREAM) break;
    d.status.push_back(s);
    pcm.resize(produced / 2);
    d.frames.push_back(pcm);
  }
  Mp3DecClose(h);
  return d;
}

std::vector<uint8_t> Concat(const std::vector<std::vector<uint8_t>>& frames) {
  std::vector<uint8_t> out;
  for (const auto& f : frames) out.insert(out.end(), f.begin(), f.end());
  return out;
}

int MaxAbs(const std::vector<int16_t>& v, size_t from, size_t to) {
  int m = 0;
  for (size_t i = from; i < to && i < v.size(); ++i) m = std::max(m, std::abs(int(v[i])));
  return m;
}

// ---------------------------------------------------------------------------------------------

TEST(Mp3Numeric, Crc16AgreesWithBitwiseFormula) {
  const std::vector<uint8_t> data = {0x90, 0x64, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0xFF, 0x00, 0x5A};
  for (size_t bits = 0; bits <= data.size() * 8; ++bits)
    EXPECT_EQ(Mp3Crc16(data.data(), bits), BitwiseCrc(data, bits)) << bits;
  // The check value of this CRC (ASCII "123456789", start 0xFFFF, no reflection) is 0xAEE7.
  const uint8_t digits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(Mp3Crc16(digits, 72), 0xAEE7);
}

TEST(Mp3Numeric, CubeRootGivesFourThirdsPowerToFloatPrecision) {
  for (int i = 1; i <= 8206; ++i) {
    const double want = std::pow(double(i), 4.0 / 3.0);
    const double got = double(i) * CubeRoot(float(i));
    EXPECT_NEAR(got, want, want * 4e-7) << i;
  }
  for (float x : {1e-30f, 3.5e-7f, 0.001f, 0.5f, 0.75f, 2.0f, 1e10f, 3e38f}) {
    EXPECT_NEAR(CubeRoot(x), std::cbrt(double(x)), std::cbrt(double(x)) * 3e-7) << x;
    EXPECT_NEAR(CubeRoot(-x), -std::cbrt(double(x)), std::cbrt(double(x)) * 3e-7) << x;
  }
  EXPECT_EQ(CubeRoot(0.0f), 0.0f);
  EXPECT_EQ(ScaleByPowerOf2(3.0f, 0), 3.0f);
  EXPECT_EQ(ScaleByPowerOf2(3.0f, 1), 6.0f);
  EXPECT_EQ(ScaleByPowerOf2(3.0f, -2), 0.75f);
}

TEST(Mp3Numeric, SamplesRoundToNearestAndClip) {
  EXPECT_EQ(Mp3ToSample(1.7f), 2);
  EXPECT_EQ(Mp3ToSample(-1.7f), -2);
  EXPECT_EQ(Mp3ToSample(1.3f), 1);
  EXPECT_EQ(Mp3ToSample(-1.3f), -1);
  EXPECT_EQ(Mp3ToSample(0.4f), 0);
  EXPECT_EQ(Mp3ToSample(-0.4f), 0);
  EXPECT_EQ(Mp3ToSample(2.5f), 3);
  EXPECT_EQ(Mp3ToSample(-2.5f), -3);
  EXPECT_EQ(Mp3ToSample(32766.6f), 32767);
  EXPECT_EQ(Mp3ToSample(40000.0f), 32767);
  EXPECT_EQ(Mp3ToSample(-40000.0f), -32767);
  EXPECT_EQ(Mp3ToSample(-32767.9f), -32767);

  // The block conversion of the synthesis gives the same samples.
  const double edges[32] = {1.7,      -1.7,      1.3,  -1.3, 0.4,     -0.4,    2.5,  -2.5,
                            0.0,      -0.0,      0.5,  -0.5, 32766.6, 40000,   -40000, -32767.9,
                            1e30,     -1e30,     0.49, -0.49, 100.5,  -100.5,  7.0,  -7.0,
                            12345.4, -12345.6, 1.0,  -1.0, 32767.0, -32767.0, 0.49999999999, -0.49999999999};
  int16_t block[32];
  Mp3ToSamples32(edges, block);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(block[i], Mp3ToSample(edges[i])) << edges[i];
  EXPECT_EQ(block[0], 2);
  EXPECT_EQ(block[1], -2);
  uint32_t seed = 1;
  for (int round = 0; round < 200; ++round) {
    double v[32];
    for (double& x : v) {
      seed = seed * 1664525u + 1013904223u;
      x = (double(seed >> 8) / double(1 << 24) - 0.5) * 80000.0;
    }
    Mp3ToSamples32(v, block);
    for (int i = 0; i < 32; ++i) ASSERT_EQ(block[i], Mp3ToSample(v[i])) << v[i];
  }
}

TEST(Mp3Numeric, HuffmanCodeBooksAreCompletePrefixCodes) {
  for (int t = 0; t < 34; ++t) {
    const Mp3HuffSource& s = kMp3HuffSources[t];
    if (!s.codes) continue;
    const unsigned n = s.size * s.size;
    double kraft = 0;
    for (unsigned i = 0; i < n; ++i) {
      ASSERT_LT(s.codes[i], 1u << s.lengths[i]) << t << " " << i;
      kraft += std::ldexp(1.0, -int(s.lengths[i]));
      for (unsigned j = 0; j < n; ++j) {
        if (i == j || s.lengths[j] < s.lengths[i]) continue;
        EXPECT_NE(s.codes[j] >> (s.lengths[j] - s.lengths[i]), s.codes[i])
            << "table " << t << ": code " << i << " is a prefix of " << j;
      }
    }
    EXPECT_DOUBLE_EQ(kraft, 1.0) << t;
  }
  EXPECT_EQ(kMp3HuffSources[16].linbits, 1u);
  EXPECT_EQ(kMp3HuffSources[23].linbits, 13u);
  EXPECT_EQ(kMp3HuffSources[24].linbits, 4u);
  EXPECT_EQ(kMp3HuffSources[31].linbits, 13u);
}

TEST(Mp3Numeric, BandTablesEndAtTheGranule) {
  for (const Mp3BandTable& b : kMp3Bands) {
    EXPECT_EQ(b.longBands[0], 0);
    EXPECT_EQ(b.longBands[22], 576);
    EXPECT_EQ(b.shortBands[13], 192);
    for (int i = 0; i < 22; ++i) EXPECT_LT(b.longBands[i], b.longBands[i + 1]);
    for (int i = 0; i < 13; ++i) EXPECT_LT(b.shortBands[i], b.shortBands[i + 1]);
  }
}

// ---------------------------------------------------------------------------------------------

TEST(Mp3Interface, HandleChecksAndStatusTexts) {
  EXPECT_EQ(Mp3DecOpen(nullptr, 0, 0, 0, 0), 0xC0000001u);
  EXPECT_EQ(Mp3DecClose(nullptr), 0xC0000003u);
  EXPECT_EQ(Mp3DecReset(nullptr), 0xC0000003u);
  EXPECT_EQ(Mp3DecEndOfInput(nullptr), 0xC0000003u);
  uint32_t n = 0;
  EXPECT_EQ(Mp3DecInputSpace(nullptr, &n), 0xC0000003u);
  EXPECT_EQ(Mp3DecDecode(nullptr, nullptr, 0, &n), 0xC0000003u);
  uint32_t foreign[4] = {1, 2, 3, 4};
  EXPECT_EQ(Mp3DecClose(reinterpret_cast<Mp3DecHandle*>(foreign)), 0xC0000003u);

  Mp3DecHandle* h = nullptr;
  ASSERT_EQ(Mp3DecOpen(&h, 0, 0, 0, 0), 0u);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(Mp3DecInputSpace(h, nullptr), 0xC0000001u);
  EXPECT_EQ(Mp3DecFeed(h, "x", 1, nullptr), 0xC0000001u);
  EXPECT_EQ(Mp3DecInputSpace(h, &n), 0u);
  EXPECT_EQ(n, 8192u);
  EXPECT_EQ(Mp3DecClose(h), 0u);

  EXPECT_STREQ(Mp3SscText(0x41010002u), "(Mp3Ssc) info: Decoder - not enough main data present");
  EXPECT_STREQ(Mp3SscText(0xC1010003u), "(Mp3Ssc) error: Decoder - buffer is too small");
  EXPECT_EQ(Mp3SscText(0x81010004u), nullptr);
}

TEST(Mp3Interface, DecodeBeforeFeedAndEndOfInputUntilReset) {
  Mp3DecHandle* h = nullptr;
  ASSERT_EQ(Mp3DecOpen(&h, 0, 0, 0, 0), 0u);
  int16_t pcm[2304];
  uint32_t produced = 99;
  EXPECT_EQ(Mp3DecDecode(h, pcm, sizeof pcm, &produced), 0x81010001u);
  EXPECT_EQ(produced, 0u);
  EXPECT_EQ(Mp3DecEndOfInput(h), 0u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Mp3DecDecode(h, pcm, sizeof pcm, &produced), 0x81010004u);
  EXPECT_EQ(Mp3DecReset(h), 0u);
  EXPECT_EQ(Mp3DecDecode(h, pcm, sizeof pcm, &produced), 0x81010001u);
  Mp3DecClose(h);
}

TEST(Mp3Interface, SmallBufferConsumesNothing) {
  FrameSpec f;
  f.gr[0][0] = OneLine(f.main, 1, 150);
  const std::vector<uint8_t> stream = Concat({BuildFrame(f), BuildFrame(FrameSpec())});
  Mp3DecHandle* h = nullptr;
  ASSERT_EQ(Mp3DecOpen(&h, 0, 0, 0, 0), 0u);
  uint32_t accepted = 0, produced = 7;
  Mp3DecFeed(h, stream.data(), uint32_t(stream.size()), &accepted);
  Mp3DecEndOfInput(h);
  std::vector<int16_t> pcm(1152);
  EXPECT_EQ(Mp3DecDecode(h, pcm.data(), 2303, &produced), 0xC1010003u);
  EXPECT_EQ(produced, 0u);
  EXPECT_EQ(Mp3DecDecode(h, pcm.data(), 2304, &produced), 0u);
  EXPECT_EQ(produced, 2304u);
  EXPECT_GT(MaxAbs(pcm, 0, 1152), 0);
  EXPECT_EQ(Mp3DecDecode(h, pcm.data(), 2304, &produced), 0u);
  EXPECT_EQ(Mp3DecDecode(h, pcm.data(), 2304, &produced), 0x81010004u);
  Mp3DecClose(h);

  // The same two frames decoded without the refusal give the same first frame.
  const Decoded d = DecodeAll(stream);
  ASSERT_EQ(d.frames.size(), 2u);
}

TEST(Mp3Frames, GoodCrcDecodes) {
  FrameSpec f;
  f.crc = true;
  f.gr[0][0] = OneLine(f.main, 1, 150);
  const Decoded d = DecodeAll(Concat({BuildFrame(f)}));
  ASSERT_EQ(d.status.size(), 1u);
  EXPECT_EQ(d.status[0], 0u);
  EXPECT_GT(MaxAbs(d.frames[0], 0, 1152), 0);
}

TEST(Mp3Frames, BadCrcIsSilentAndEmptiesTheReservoir) {
  FrameSpec a;
  a.crc = true;
  a.badCrc = true;
  a.gr[0][0] = OneLine(a.main, 1, 150);
  FrameSpec b;
  b.mainDataBegin = 5;  // would point into the previous frame's main data
  b.gr[0][0] = OneLine(b.main, 1, 150);
  FrameSpec c;
  c.gr[0][0] = OneLine(c.main, 1, 150);
  const Decoded d = DecodeAll(Concat({BuildFrame(a), BuildFrame(b), BuildFrame(c)}));
  ASSERT_EQ(d.status.size(), 3u);
  EXPECT_EQ(d.status[0], 0x41010001u);
  EXPECT_EQ(d.frames[0].size(), 1152u);
  EXPECT_EQ(MaxAbs(d.frames[0], 0, 1152), 0);
  EXPECT_EQ(d.status[1], 0x41010002u);
  EXPECT_EQ(d.frames[1].size(), 1152u);
  EXPECT_EQ(d.status[2], 0u);
  EXPECT_GT(MaxAbs(d.frames[2], 0, 1152), 0);
}

TEST(Mp3Frames, FirstFrameWithMainDataBeginHasNoMainData) {
  FrameSpec f;
  f.mainDataBegin = 10;
  f.gr[0][0] = OneLine(f.main, 1, 150);
  const Decoded d = DecodeAll(Concat({BuildFrame(f)}));
  ASSERT_EQ(d.status.size(), 1u);
  EXPECT_EQ(d.status[0], 0x41010002u);
  EXPECT_EQ(MaxAbs(d.frames[0], 0, 1152), 0);
}

TEST(Mp3Frames, MainDataFromThePreviousFrame) {
  // Frame 1 is silent and carries at its end the first granule of frame 2.
  FrameSpec a;
  FrameSpec b;
  BitWriter bits;
  b.gr[0][0] = OneLine(bits, -1, 190);
  const unsigned back = 20;
  a.main.bytes.resize(396 - back, 0);
  a.main.bytes.insert(a.main.bytes.end(), bits.bytes.begin(), bits.bytes.end());
  a.main.bytes.resize(396, 0);
  b.mainDataBegin = back;
  // The same granule in the frame's own main data.
  FrameSpec c;
  c.gr[0][0] = OneLine(c.main, -1, 190);
  const Decoded d = DecodeAll(Concat({BuildFrame(a), BuildFrame(b)}));
  const Decoded e = DecodeAll(Concat({BuildFrame(FrameSpec()), BuildFrame(c)}));
  ASSERT_EQ(d.status.size(), 2u);
  ASSERT_EQ(e.status.size(), 2u);
  EXPECT_EQ(d.status[0], 0u);
  EXPECT_EQ(d.status[1], 0u);
  EXPECT_EQ(MaxAbs(d.frames[0], 0, 1152), 0);
  EXPECT_GT(MaxAbs(d.frames[1], 0, 1152), 0);
  EXPECT_EQ(d.frames[1], e.frames[1]);
}

// A granule rejected for big_values above 288 is silent, and the next granule starts after its
// part2_3_length bits.
TEST(Mp3Frames, RejectedGranuleIsSkippedByItsLength) {
  FrameSpec a;
  a.gr[0][0].part23 = 20;
  a.gr[0][0].bigValues = 289;
  a.gr[0][0].globalGain = 190;
  a.gr[0][0].table[0] = 1;
  a.main.Put(0xFFFFF, 20);
  a.gr[1][0] = OneLine(a.main, 1, 190);
  FrameSpec b;
  b.gr[1][0] = OneLine(b.main, 1, 190);
  const Decoded da = DecodeAll(Concat({BuildFrame(a)}));
  const Decoded db = DecodeAll(Concat({BuildFrame(b)}));
  ASSERT_EQ(da.frames.size(), 1u);
  ASSERT_EQ(db.frames.size(), 1u);
  EXPECT_EQ(da.status[0], 0u);
  EXPECT_EQ(MaxAbs(da.frames[0], 0, 576), 0);
  EXPECT_GT(MaxAbs(db.frames[0], 576, 1152), 0);
  EXPECT_EQ(da.frames[0], db.frames[0]);
}

// The gain exponent 210 - global_gain (+ scale factors) has a table of 0..127: global_gain up to
// 210 plays (four steps double the amplitude), above it the exponent is negative and the band
// is silent, 255 included.
TEST(Mp3Frames, GainAboveTheTableTopIsSilent) {
  std::vector<int> peaks;
  for (unsigned gain : {202u, 206u, 210u, 211u, 214u, 255u}) {
    FrameSpec f;
    f.gr[0][0] = OneLine(f.main, 1, gain);
    const Decoded d = DecodeAll(Concat({BuildFrame(f)}));
    ASSERT_EQ(d.frames.size(), 1u);
    peaks.push_back(MaxAbs(d.frames[0], 0, 1152));
  }
  EXPECT_GT(peaks[0], 0);
  EXPECT_NEAR(peaks[1], 2 * peaks[0], 2);
  EXPECT_NEAR(peaks[2], 2 * peaks[1], 2);
  EXPECT_EQ(peaks[3], 0);
  EXPECT_EQ(peaks[4], 0);
  EXPECT_EQ(peaks[5], 0);
}

// Mid/side covers the wider of the two channels: a silent side channel gives L = R = M / sqrt(2).
TEST(Mp3Frames, MidSideCoversTheWiderChannel) {
  FrameSpec f;
  f.mono = false;
  f.mode = 1;
  f.modeExt = 2;
  GranuleSpec& mid = f.gr[0][0];
  mid.bigValues = 40;
  mid.globalGain = 150;
  mid.table[0] = mid.table[1] = mid.table[2] = 1;
  mid.region0 = 15;
  mid.region1 = 7;
  for (int i = 0; i < 40; ++i) {
    PutTable1Pair(f.main, i % 3 == 0 ? 1 : 0, i % 5 == 0 ? -1 : 0);
    mid.part23 += Table1PairBits(i % 3 == 0 ? 1 : 0, i % 5 == 0 ? -1 : 0);
  }
  const Decoded d = DecodeAll(Concat({BuildFrame(f)}));
  ASSERT_EQ(d.frames.size(), 1u);
  ASSERT_EQ(d.frames[0].size(), 2304u);
  int peak = 0;
  for (size_t i = 0; i < 2304; i += 2) {
    EXPECT_EQ(d.frames[0][i], d.frames[0][i + 1]) << i;
    peak = std::max(peak, std::abs(int(d.frames[0][i])));
  }
  EXPECT_GT(peak, 0);

  // Compared with the same spectrum coded as plain mono, each side is 1/sqrt(2) as loud.
  FrameSpec m;
  m.gr[0][0] = mid;
  m.main = f.main;
  const Decoded dm = DecodeAll(Concat({BuildFrame(m)}));
  const int monoPeak = MaxAbs(dm.frames[0], 0, 1152);
  EXPECT_NEAR(peak, monoPeak * 0.70710678, 1.5);
}

// region0_count 15 with region1_count 7 puts the second boundary past the band table: it ends
// at the granule end instead.
TEST(Mp3Frames, RegionBoundaryPastTheBandTable) {
  FrameSpec f;
  GranuleSpec& g = f.gr[0][0];
  g.bigValues = 288;
  g.globalGain = 200;
  g.table[0] = g.table[1] = g.table[2] = 1;
  g.region0 = 15;
  g.region1 = 7;
  for (int i = 0; i < 288; ++i) {
    PutTable1Pair(f.main, 0, i == 200 ? 1 : 0);
    g.part23 += Table1PairBits(0, i == 200 ? 1 : 0);
  }
  const Decoded d = DecodeAll(Concat({BuildFrame(f)}));
  ASSERT_EQ(d.frames.size(), 1u);
  EXPECT_EQ(d.status[0], 0u);
  EXPECT_GT(MaxAbs(d.frames[0], 0, 1152), 0);
}

// The count1 region ends when the granule's bits run out; a quadruple that runs past them is
// dropped.
TEST(Mp3Frames, Count1QuadrupleOverrunIsDropped) {
  FrameSpec a;
  a.gr[0][0].globalGain = 150;
  // table B: "1110" is the quadruple (0,0,0,1), followed by its sign bit.
  a.main.PutCode("11100");
  a.gr[0][0].count1Table = 1;
  a.gr[0][0].part23 = 4;  // the sign bit lies outside: the quadruple is dropped
  FrameSpec b = a;
  b.gr[0][0].part23 = 5;
  const Decoded da = DecodeAll(Concat({BuildFrame(a)}));
  const Decoded db = DecodeAll(Concat({BuildFrame(b)}));
  EXPECT_EQ(MaxAbs(da.frames[0], 0, 1152), 0);
  EXPECT_GT(MaxAbs(db.frames[0], 0, 1152), 0);
}

// The count1 region stops at index 572: a quadruple there still fills lines 572..575, one more
// is never read, and the reader goes on at the end of part2_3_length.
TEST(Mp3Frames, Count1StopsAtIndex572) {
  auto build = [](bool extra) {
    FrameSpec f;
    f.gr[0][0].globalGain = 150;
    f.gr[0][0].count1Table = 1;
    for (int i = 0; i < 143; ++i) f.main.PutCode("1111");  // table B: (0,0,0,0)
    f.main.PutCode("11100");                               // (0,0,0,1) on line 575, positive
    f.gr[0][0].part23 = 143 * 4 + 5;
    if (extra) {
      f.main.PutCode("11101");  // would be lines 576..579
      f.gr[0][0].part23 += 5;
    }
    return BuildFrame(f);
  };
  const Decoded a = DecodeAll(build(false)), b = DecodeAll(build(true));
  ASSERT_EQ(a.frames.size(), 1u);
  ASSERT_EQ(b.frames.size(), 1u);
  EXPECT_GT(MaxAbs(a.frames[0], 0, 1152), 0);
  EXPECT_EQ(a.frames[0], b.frames[0]);
}

// Subbands past the nonzero ones give out only the overlap of the previous granule, and clear
// it: a high line in the first granule leaves nothing behind once the next granule has played it
// out, so the second frame's last granule (no synthesis history reaches back that far) is the
// same as without that line.
TEST(Mp3Frames, OverlapOnlySubbandsClearTheirOverlap) {
  auto lineAt = [](BitWriter& w, unsigned line, unsigned gain) {
    GranuleSpec g;
    const unsigned pairs = line / 2 + 1;
    g.bigValues = pairs;
    g.globalGain = gain;
    g.table[0] = g.table[1] = g.table[2] = 1;
    for (unsigned i = 0; i < pairs; ++i) {
      const int x = i + 1 == pairs && line % 2 == 0, y = i + 1 == pairs && line % 2 == 1;
      PutTable1Pair(w, x, y);
      g.part23 += Table1PairBits(x, y);
    }
    return g;
  };
  auto build = [&](bool high) {
    FrameSpec a, b;
    a.gr[0][0] = lineAt(a.main, high ? 300 : 0, 200);
    a.gr[1][0] = lineAt(a.main, 0, 200);
    b.gr[0][0] = lineAt(b.main, 0, 200);
    b.gr[1][0] = lineAt(b.main, 0, 200);
    return Concat({BuildFrame(a), BuildFrame(b)});
  };
  const Decoded with = DecodeAll(build(true)), without = DecodeAll(build(false));
  ASSERT_EQ(with.frames.size(), 2u);
  ASSERT_EQ(without.frames.size(), 2u);
  EXPECT_NE(with.frames[0], without.frames[0]);
  for (size_t i = 576; i < 1152; ++i) ASSERT_EQ(with.frames[1][i], without.frames[1][i]) << i;
}

// MPEG-2.5 at 8000 Hz: the long part of a mixed block spans four subbands (72 lines), and all
// four go through the long window.
TEST(Mp3Frames, MixedBlockAt8000HzHasFourLongSubbands) {
  auto build = [](unsigned line, bool mixed) {
    BitWriter side;
    side.Put(0, 8);   // main_data_begin
    side.Put(0, 1);   // private bit
    BitWriter main;
    const unsigned pairs = line / 2 + 1;
    unsigned part23 = 0;
    for (unsigned i = 0; i < pairs; ++i) {
      const int x = i + 1 == pairs && line % 2 == 0, y = i + 1 == pairs && line % 2 == 1;
      PutTable1Pair(main, x, y);
      part23 += Table1PairBits(x, y);
    }
    side.Put(part23, 12);
    side.Put(pairs, 9);   // big_values
    side.Put(190, 8);     // global_gain
    side.Put(0, 9);       // scalefac_compress: no scale-factor bits
    if (mixed) {
      side.Put(1, 1);     // window switching
      side.Put(2, 2);     // short blocks
      side.Put(1, 1);     // mixed
      side.Put(1, 5);
      side.Put(1, 5);
      side.Put(0, 9);     // subblock gains
    } else {
      side.Put(0, 1);     // long blocks
      for (int i = 0; i < 3; ++i) side.Put(1, 5);
      side.Put(0, 4);     // region0_count
      side.Put(0, 3);     // region1_count
    }
    side.Put(0, 1);       // scalefac_scale
    side.Put(0, 1);       // count1 table
    EXPECT_EQ(side.bits, 72u);
    CMpegHeader h;
    const uint32_t header = 0xFFE388C4u;  // MPEG-2.5, 64 kbit/s, 8000 Hz, single channel
    EXPECT_TRUE(h.Parse(header));
    std::vector<uint8_t> frame(h.FrameLength() / 8, 0);
    for (int i = 0; i < 4; ++i) frame[i] = uint8_t(header >> (24 - 8 * i));
    std::memcpy(frame.data() + 4, side.bytes.data(), side.bytes.size());
    std::memcpy(frame.data() + 13, main.bytes.data(), main.bytes.size());
    return frame;
  };
  for (unsigned line : {10u, 30u, 45u, 60u}) {
    const Decoded d = DecodeAll(build(line, true));
    ASSERT_EQ(d.frames.size(), 1u) << line;
    EXPECT_EQ(d.status[0], 0u);
    EXPECT_EQ(d.frames[0].size(), 576u);
    EXPECT_GT(MaxAbs(d.frames[0], 0, 576), 100) << "line " << line;
  }
  // A line next to one of the three boundaries inside the long part is spread across it by the
  // alias butterflies as in a long block: the mixed block then decodes as the long one does.
  for (unsigned line : {17u, 18u, 35u, 36u, 53u}) {
    const Decoded mixed = DecodeAll(build(line, true)), plain = DecodeAll(build(line, false));
    ASSERT_EQ(mixed.frames.size(), 1u);
    ASSERT_EQ(plain.frames.size(), 1u);
    EXPECT_EQ(mixed.frames[0], plain.frames[0]) << "line " << line;
  }
}

// Intensity stereo: the left channel carries the value, the right channel's scale factor its
// position. Both outputs are then the same signal scaled by the position's ratio pair. The
// right channel's blocks decide where intensity applies, whatever the left channel's block type
// (a start block beside a normal one); in mixed blocks it reaches the long part when the right
// channel has no value there.
TEST(Mp3Frames, IntensityPositionsMpeg1) {
  const double kPi = 3.14159265358979323846;
  const struct {
    unsigned leftType, rightType, mixed;
  } blocks[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 2, 1}};
  for (const auto& bl : blocks) {
  for (unsigned pos = 0; pos <= 7; ++pos) {
    SCOPED_TRACE(testing::Message() << "blocks " << bl.leftType << "/" << bl.rightType << " mixed " << bl.mixed);
    FrameSpec f;
    f.mono = false;
    f.mode = 1;
    f.modeExt = 1;
    f.gr[0][0] = OneLine(f.main, 1, 200);
    f.gr[0][0].blockType = bl.leftType;
    f.gr[0][0].mixed = bl.mixed;
    GranuleSpec& right = f.gr[0][1];
    right.sfCompress = 4;  // slen1 = 3, slen2 = 0
    right.globalGain = 200;
    right.blockType = bl.rightType;
    right.mixed = bl.mixed;
    // Long bands 0-10 with 3 bits; mixed: long bands 0-7, then short bands 3-5 in three windows.
    const unsigned fields = bl.mixed ? 8 + 9 : 11;
    right.part23 = fields * 3;
    f.main.Put(pos, 3);
    for (unsigned band = 1; band < fields; ++band) f.main.Put(0, 3);
    const Decoded d = DecodeAll(Concat({BuildFrame(f)}));
    ASSERT_EQ(d.frames.size(), 1u);
    int l = 0, r = 0;
    for (size_t i = 0; i < 1152; i += 2) {
      l = std::max(l, std::abs(int(d.frames[0][i])));
      r = std::max(r, std::abs(int(d.frames[0][i + 1])));
    }
    if (pos == 7) {  // not an intensity position: the channels stay as coded
      EXPECT_GT(l, 1000);
      EXPECT_EQ(r, 0);
      continue;
    }
    // L : R = tan(pos * pi / 12) : 1, with L + R the coded value.
    const double t = std::tan(pos * kPi / 12);
    const double kl = pos == 6 ? 1.0 : t / (1 + t), kr = pos == 6 ? 0.0 : 1 / (1 + t);
    const int full = l + r;
    EXPECT_NEAR(l, full * kl, 2.0) << pos;
    EXPECT_NEAR(r, full * kr, 2.0) << pos;
  }
  }
}

TEST(Mp3Frames, IntensityPositionsLowerSampleRates) {
  for (unsigned scale = 0; scale < 2; ++scale)
    for (unsigned pos = 0; pos < 8; ++pos) {
      BitWriter side, main;
      side.Put(0, 8);
      side.Put(0, 2);
      // left: one value on line 0
      side.Put(3, 12);
      side.Put(1, 9);
      side.Put(206, 8);
      side.Put(0, 9);
      side.Put(0, 1);
      for (int i = 0; i < 3; ++i) side.Put(1, 5);
      side.Put(0, 4);
      side.Put(0, 3);
      side.Put(0, 2);
      PutTable1Pair(main, 1, 0);
      // right: scale factors only; halved scalefac_compress 108 gives slen 3 for bands 0-6
      side.Put(7 * 3, 12);
      side.Put(0, 9);
      side.Put(200, 8);
      side.Put(216 + scale, 9);
      side.Put(0, 1);
      for (int i = 0; i < 3; ++i) side.Put(0, 5);
      side.Put(0, 4);
      side.Put(0, 3);
      side.Put(0, 2);
      main.Put(pos, 3);
      for (int band = 1; band < 7; ++band) main.Put(0, 3);
      ASSERT_EQ(side.bits, 136u);
      const uint32_t header = 0xFFF39454u;  // MPEG-2, 80 kbit/s, 24000 Hz, joint stereo, intensity only
      CMpegHeader h;
      ASSERT_TRUE(h.Parse(header));
      std::vector<uint8_t> frame(h.FrameLength() / 8, 0);
      for (int i = 0; i < 4; ++i) frame[i] = uint8_t(header >> (24 - 8 * i));
      std::memcpy(frame.data() + 4, side.bytes.data(), side.bytes.size());
      std::memcpy(frame.data() + 21, main.bytes.data(), main.bytes.size());
      const Decoded d = DecodeAll(frame);
      ASSERT_EQ(d.frames.size(), 1u);
      ASSERT_EQ(d.frames[0].size(), 1152u);
      int l = 0, r = 0;
      for (size_t i = 0; i < 1152; i += 2) {
        l = std::max(l, std::abs(int(d.frames[0][i])));
        r = std::max(r, std::abs(int(d.frames[0][i + 1])));
      }
      if (pos == 7) {  // the illegal position of a 3-bit band: no intensity
        EXPECT_GT(l, 1000);
        EXPECT_EQ(r, 0);
        continue;
      }
      const double io = scale ? std::pow(2.0, -0.5) : std::pow(2.0, -0.25);
      const double kl = (pos & 1) ? std::pow(io, (pos + 1) / 2) : 1.0;
      const double kr = (pos & 1) ? 1.0 : std::pow(io, pos / 2);
      // The unscaled peak is the left peak of position 0.
      static int unit = 0;
      if (pos == 0) unit = l;
      ASSERT_GT(unit, 1000);
      EXPECT_NEAR(l, unit * kl, 2.0) << scale << " " << pos;
      EXPECT_NEAR(r, unit * kr, 2.0) << scale << " " << pos;
    }
}

TEST(Mp3Frames, HeaderUsableOnItsOwn) {
  CMpegHeader h;
  ASSERT_TRUE(h.Parse(0xFFFB9064u));
  EXPECT_EQ(h.FrameLength(), 3336);
  EXPECT_EQ(h.SamplesPerFrame(), 1152);
  ASSERT_TRUE(h.Parse(0xFFE38004u));  // MPEG-2.5, 64 kbit/s, 11025 Hz
  EXPECT_EQ(h.sampleRate, 11025u);
  EXPECT_EQ(h.SamplesPerFrame(), 576);
}

}  // namespace
