// Decodes lame-encoded test signals with our decoder and with mpg123 (32-bit float, every frame)
// and compares them sample by sample. Targets, relative to full scale:
//   RMS error <= 1.1 x 2^-15/sqrt(12)  (within 10% of exact rounding to 16 bits)
//   max error <= 2^-14
//   and never worse than 2^-11/sqrt(12) RMS on any file.
// Some files are rewritten after encoding into intensity-stereo and mixed-block streams, which the
// encoder never writes (see Edit). Skips when lame or the reference decoder (mpg123; ffmpeg for
// the files marked [ff]) is missing. MP3REF_KEEP=1 keeps the work folders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "DecodeLoop.h"
#include "RefTools.h"
#include "mp3/MpegHeader.h"

namespace {

using mp3test::Signal;

const double kRoundingRms = std::ldexp(1.0, -15) / std::sqrt(12.0);
const double kRmsLimit = 1.1 * kRoundingRms;
const double kMaxLimit = std::ldexp(1.0, -14);
const double kLimitedRms = std::ldexp(1.0, -11) / std::sqrt(12.0);
const double kClip = 32767.0 / 32768.0;

// Rewrites of an encoder-made MPEG-1 file into other valid streams the encoder never writes
// (both decoders get the rewritten file):
//  kIntensity: every joint-stereo frame also switches intensity stereo on; the bands above the
//              right channel's last nonzero band then take the right scale factors as positions.
//  kMixed:     short-block granules whose first scale-factor group has 0 bits become mixed
//              blocks; with slen1 = 0 the scale-factor bits and the Huffman regions stay where
//              they were, so the stream stays well-formed, the lowest 36 lines now read as long.
//  kIntensityMixed: both of the above on a signal that is the same in both channels: the side
//              channel is silent, so intensity stereo covers the whole of the mixed blocks,
//              their long part included.
//  kLsfIntensity: MPEG-2/2.5 joint-stereo frames whose right channel has scalefac_compress 0
//              switch intensity stereo on; with IS the right channel's scale factors are read
//              through the intensity partition table, still with 0 bits, so the stream stays
//              well-formed. Every band then holds position 0, which with 0-bit scale factors
//              is the illegal position: the bands fall back to mid/side or plain stereo.
enum class Edit { kNone, kIntensity, kMixed, kIntensityMixed, kLsfIntensity };

// The reference decoder: mpg123 everywhere, except
//  - intensity stereo in MPEG-1 short blocks, where mpg123 departs from ffmpeg's decoder and
//    madplay (which agree with each other): checked against ffmpeg;
//  - intensity stereo over the whole of MPEG-1 mixed blocks (their long part included), where
//    mpg123 departs as in short blocks and ffmpeg's decoder a little: checked against madplay;
//  - MPEG-2/2.5 intensity positions with 0-bit scale factors, which mpg123 and ffmpeg both take
//    as a legal position 0 while the standard's illegal position is 2^slen - 1 = 0 there:
//    checked against madplay, which follows the standard.
enum class Ref { kMpg123, kFfmpeg, kMadplay };

struct Case {
  const char* name;
  Signal signal;
  int inputRate;
  int channels;
  const char* outRate;  // lame --resample value in kHz
  const char* lameArgs;
  double seconds;
  bool expectShort;  // the encoder is known to choose short blocks for this signal
  bool expectMs;     // mid/side frames expected
  uint32_t feedChunk;  // largest feed chunk (0: what the ring takes)
  Edit edit = Edit::kNone;
  Ref ref = Ref::kMpg123;
  bool sameChannels = false;  // the right channel is a copy of the left
};

const Case kCases[] = {
    // MPEG-1, 44.1 kHz
    {"m1_44k_sweep_stereo_cbr128", Signal::kSweep, 44100, 2, "44.1", "-b 128 -m s", 2, false, false, 0},
    {"m1_44k_white_joint_cbr320", Signal::kWhite, 44100, 2, "44.1", "-b 320 -m j", 1.5, false, false, 0},
    {"m1_44k_pink_joint_cbr192", Signal::kPink, 44100, 2, "44.1", "-b 192 -m j", 2, false, false, 333},
    {"m1_44k_transients_joint_cbr128", Signal::kTransients, 44100, 2, "44.1", "-b 128 -m j", 2, true, false, 0},
    {"m1_44k_transients_stereo_cbr32", Signal::kTransients, 44100, 2, "44.1", "-b 32 -m s", 2, true, false, 17},
    {"m1_44k_mix_forcedms_cbr96", Signal::kMix, 44100, 2, "44.1", "-b 96 -m f", 2, false, true, 0},
    {"m1_44k_mix_dual_cbr160", Signal::kMix, 44100, 2, "44.1", "-b 160 -m d", 1.5, false, false, 0},
    {"m1_44k_sweep_mono_cbr64", Signal::kSweep, 44100, 1, "44.1", "-b 64 -m m", 2, false, false, 1},
    {"m1_44k_mix_joint_vbr0", Signal::kMix, 44100, 2, "44.1", "-V 0 -m j", 2, false, false, 0},
    {"m1_44k_pink_joint_vbr6", Signal::kPink, 44100, 2, "44.1", "-V 6 -m j", 2, false, false, 0},
    {"m1_44k_transients_joint_vbr9", Signal::kTransients, 44100, 2, "44.1", "-V 9", 2, true, false, 0},
    {"m1_44k_mix_nores_cbr128", Signal::kMix, 44100, 2, "44.1", "--nores -b 128", 2, false, false, 0},
    {"m1_44k_mix_crc_cbr128", Signal::kMix, 44100, 2, "44.1", "-p -b 128", 2, false, false, 0},
    {"m1_44k_fullscale_stereo_cbr192", Signal::kFullScale, 44100, 2, "44.1", "-b 192 -m s", 1, false, false, 0},
    {"m1_44k_clicks_mono_cbr48", Signal::kSilenceClicks, 44100, 1, "44.1", "-b 48 -m m", 1.5, true, false, 0},
    // MPEG-1, 48 and 32 kHz
    {"m1_48k_mix_joint_cbr256", Signal::kMix, 48000, 2, "48", "-b 256 -m j", 1.5, false, false, 0},
    {"m1_48k_transients_joint_vbr2", Signal::kTransients, 48000, 2, "48", "-V 2", 2, true, false, 0},
    {"m1_32k_pink_joint_cbr96", Signal::kPink, 32000, 2, "32", "-b 96 -m j", 2, false, false, 0},
    {"m1_32k_transients_mono_cbr40", Signal::kTransients, 32000, 1, "32", "-b 40 -m m", 2, true, false, 0},
    // MPEG-2
    {"m2_22k_mix_joint_cbr64", Signal::kMix, 22050, 2, "22.05", "-b 64 -m j", 2, false, true, 0},
    {"m2_22k_transients_stereo_vbr4", Signal::kTransients, 22050, 2, "22.05", "-V 4 -m s", 2, true, false, 0},
    {"m2_24k_white_stereo_cbr160", Signal::kWhite, 24000, 2, "24", "-b 160 -m s", 2, false, false, 0},
    {"m2_24k_sweep_joint_crc_cbr96", Signal::kSweep, 24000, 2, "24", "-p -b 96 -m j", 2, false, false, 0},
    {"m2_16k_sweep_mono_cbr8", Signal::kSweep, 16000, 1, "16", "-b 8 -m m", 2, false, false, 0},
    {"m2_16k_transients_joint_cbr32", Signal::kTransients, 16000, 2, "16", "-b 32 -m j", 2, true, false, 0},
    {"m2_16k_pink_joint_nores_cbr48", Signal::kPink, 16000, 2, "16", "--nores -b 48", 2, false, false, 0},
    // MPEG-2.5
    {"m25_11k_mix_joint_cbr32", Signal::kMix, 11025, 2, "11.025", "-b 32 -m j", 3, false, true, 0},
    {"m25_12k_transients_stereo_cbr64", Signal::kTransients, 12000, 2, "12", "-b 64 -m s", 3, true, false, 0},
    {"m25_8k_sweep_mono_cbr8", Signal::kSweep, 8000, 1, "8", "-b 8 -m m", 3, false, false, 0},
    {"m25_8k_transients_joint_cbr16", Signal::kTransients, 8000, 2, "8", "-b 16 -m j", 3, true, false, 0},
    {"m25_8k_white_joint_vbr5", Signal::kWhite, 8000, 2, "8", "-V 5", 3, false, false, 0},
    // Rewritten streams: intensity stereo and mixed blocks
    {"m1_44k_mix_intensity_cbr64", Signal::kMix, 44100, 2, "44.1", "-b 64 -m j", 2, false, false, 0, Edit::kIntensity},
    {"m1_44k_pink_intensity_cbr96", Signal::kPink, 44100, 2, "44.1", "-b 96 -m j", 2, false, false, 0, Edit::kIntensity},
    {"m1_32k_sweep_intensity_cbr48", Signal::kSweep, 32000, 2, "32", "-b 48 -m j", 2, false, false, 0, Edit::kIntensity},
    {"m1_48k_transients_intensity_vbr5", Signal::kTransients, 48000, 2, "48", "-V 5 -m j", 2, true, false, 0, Edit::kIntensity, Ref::kFfmpeg},
    {"m1_44k_transients_intensity_cbr128", Signal::kTransients, 44100, 2, "44.1", "-b 128 -m j", 2, true, false, 0, Edit::kIntensity, Ref::kFfmpeg},
    {"m1_44k_transients_mixed_cbr128", Signal::kTransients, 44100, 2, "44.1", "-b 128 -m j", 2, true, false, 0, Edit::kMixed},
    {"m1_44k_transients_mixed_cbr32", Signal::kTransients, 44100, 2, "44.1", "-b 32 -m s", 2, true, false, 0, Edit::kMixed},
    {"m1_48k_transients_mixed_vbr2", Signal::kTransients, 48000, 2, "48", "-V 2", 2, true, false, 0, Edit::kMixed},
    {"m1_32k_transients_mixed_mono_cbr40", Signal::kTransients, 32000, 1, "32", "-b 40 -m m", 2, true, false, 0, Edit::kMixed},
    {"m1_44k_transients_intensitymixed_cbr128", Signal::kTransients, 44100, 2, "44.1", "-b 128 -m j", 2, true, false, 0, Edit::kIntensityMixed, Ref::kMadplay, true},
    {"m2_16k_transients_lsfintensity_cbr32", Signal::kTransients, 16000, 2, "16", "-b 32 -m j", 2, true, false, 0, Edit::kLsfIntensity, Ref::kMadplay},
    {"m25_8k_transients_lsfintensity_cbr16", Signal::kTransients, 8000, 2, "8", "-b 16 -m j", 3, true, false, 0, Edit::kLsfIntensity, Ref::kMadplay},
    {"m2_22k_pink_lsfintensity_cbr48", Signal::kPink, 22050, 2, "22.05", "-b 48 -m j", 2, false, false, 0, Edit::kLsfIntensity, Ref::kMadplay},
    // Resampled by the encoder
    {"resample_44k_to_22k_cbr48", Signal::kMix, 44100, 2, "22.05", "-b 48", 2, false, false, 0},
    {"resample_48k_to_11k_vbr4", Signal::kTransients, 48000, 2, "11.025", "-V 4", 2, true, false, 0},
    {"resample_32k_to_8k_mono_cbr16", Signal::kPink, 32000, 1, "8", "-b 16 -m m", 2, false, false, 0},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

struct Row {
  std::string name;
  int rate = 0, channels = 0, frames = 0, kbMin = 0, kbMax = 0;
  double rms = 0, max = 0;
  mp3test::SideInfoCensus census;
};

std::mutex g_rowsLock;
std::vector<Row> g_rows;

void PrintHeader() {
  printf("%-43s %6s %2s %5s %7s %10s %8s %10s %8s  %s\n", "file", "rate", "ch", "frm", "kbit/s",
         "rms", "x round", "max", "LSB", "short/start/stop/mixed  ms/is  crc  resv  maxgain");
}

void PrintRow(const Row& r) {
  char kb[16];
  if (r.kbMin == r.kbMax)
    snprintf(kb, sizeof(kb), "%d", r.kbMin);
  else
    snprintf(kb, sizeof(kb), "%d-%d", r.kbMin, r.kbMax);
  const mp3test::SideInfoCensus& c = r.census;
  printf("%-43s %6d %2d %5d %7s %10.3e %8.3f %10.3e %8.3f  %d/%d/%d/%d  %d/%d  %d  %d  %d\n",
         r.name.c_str(), r.rate, r.channels, r.frames, kb, r.rms, r.rms / kRoundingRms, r.max,
         r.max * 32768.0, c.shortBlocks, c.startBlocks, c.stopBlocks, c.mixedBlocks, c.msFrames,
         c.isFrames, c.crcFrames, c.reservoirFrames, c.maxGlobalGain);
}

// Prints the whole table when the executable runs every case in one process.
class TableEnvironment : public ::testing::Environment {
 public:
  void TearDown() override {
    std::lock_guard<std::mutex> lock(g_rowsLock);
    if (g_rows.size() < 2) return;
    printf("\nReference comparison (errors relative to full scale; rounding RMS = %.3e)\n",
           kRoundingRms);
    PrintHeader();
    for (const Row& r : g_rows) PrintRow(r);
    int shortTotal = 0, mixedTotal = 0, isTotal = 0;
    for (const Row& r : g_rows) {
      shortTotal += r.census.shortBlocks;
      mixedTotal += r.census.mixedBlocks;
      isTotal += r.census.isFrames;
    }
    printf("granules with short blocks: %d, mixed blocks: %d, intensity-stereo frames: %d\n",
           shortTotal, mixedTotal, isTotal);
    printf("[ff]: compared with ffmpeg's decoder, [mad]: with madplay, instead of mpg123\n");
  }
};
const ::testing::Environment* const g_env =
    ::testing::AddGlobalTestEnvironment(new TableEnvironment);

bool ToolsPresent(std::string* missing, Ref ref = Ref::kMpg123) {
  for (const char* p : {"lame", ref == Ref::kMpg123 ? "mpg123" : ref == Ref::kFfmpeg ? "ffmpeg" : "madplay"}) {
    if (!mp3test::HaveProgram(p)) {
      *missing = p;
      return false;
    }
  }
  return true;
}

struct WorkDir {
  std::string path;
  explicit WorkDir(const char* tag) : path(mp3test::MakeTempDir(tag)) {}
  ~WorkDir() {
    const char* keep = std::getenv("MP3REF_KEEP");
    if (keep && *keep == '1')
      printf("kept %s\n", path.c_str());
    else
      mp3test::RemoveTree(path);
  }
};

// Encodes the case's signal and decodes it with both decoders.
struct Decoded {
  std::vector<uint8_t> mp3;
  std::vector<float> ref;  // interleaved, as mpg123 wrote it
  mp3test::DecodeRun ours;
  int edited = 0;  // frames or granules the edit changed
};

struct BitCursor {
  std::vector<uint8_t>& b;
  size_t pos;  // bits
  unsigned Get(int n) {
    unsigned v = 0;
    for (int i = 0; i < n; ++i, ++pos) v = (v << 1) | ((b[pos >> 3] >> (7 - (pos & 7))) & 1u);
    return v;
  }
  void SetBit(size_t at) { b[at >> 3] = uint8_t(b[at >> 3] | (0x80u >> (at & 7))); }
};

// Applies |edit| to every frame it fits; returns the number of frames or granules changed.
int ApplyEdit(Edit edit, std::vector<uint8_t>& mp3) {
  static const int kSlen1[16] = {0, 0, 0, 0, 3, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4};
  int changed = 0;
  for (size_t off : mp3test::FrameOffsets(mp3)) {
    CMpegHeader h;
    h.Parse(uint32_t(mp3[off]) << 24 | uint32_t(mp3[off + 1]) << 16 | uint32_t(mp3[off + 2]) << 8 | mp3[off + 3]);
    if (h.crcPresent) continue;  // the CRC covers the header and the side information
    if (edit == Edit::kLsfIntensity) {
      if (h.versionIndex == 0 || h.mode != 1) continue;
      // MPEG-2 side information: main-data begin 8, private 2, then per channel 12+9+8 bits
      // before scalefac_compress (9), window switching (1), 22 bits of blocks, 2 more bits.
      BitCursor c{mp3, (off + 4) * 8};
      c.Get(8 + 2 + 12 + 9 + 8 + 9 + 1 + 22 + 2 + 12 + 9 + 8);
      if (c.Get(9) == 0) {
        mp3[off + 3] = uint8_t(mp3[off + 3] | 0x10);
        ++changed;
      }
      continue;
    }
    if (h.versionIndex != 0) continue;  // the MPEG-1 rewrites
    if (edit == Edit::kIntensity) {
      if (h.mode == 1) {
        mp3[off + 3] = uint8_t(mp3[off + 3] | 0x10);
        ++changed;
      }
      continue;
    }
    if (edit == Edit::kIntensityMixed) {
      if (h.mode != 1) continue;
      mp3[off + 3] = uint8_t(mp3[off + 3] | 0x10);
    }
    // In joint stereo both channels of a granule must keep the same block type and mixing, so
    // a granule is rewritten there only when both channels qualify.
    const int nch = int(h.channels);
    BitCursor c{mp3, (off + 4) * 8};
    c.Get(9);
    c.Get(nch == 1 ? 5 : 3);
    c.Get(4 * nch);
    for (int gr = 0; gr < 2; ++gr) {
      size_t mixedBit[2] = {0, 0};
      bool fits[2] = {false, false};
      for (int ch = 0; ch < nch; ++ch) {
        c.Get(12 + 9 + 8);
        const unsigned compress = c.Get(4);
        if (c.Get(1)) {
          const unsigned type = c.Get(2);
          fits[ch] = type == 2 && kSlen1[compress] == 0;
          mixedBit[ch] = c.pos;
          c.Get(1 + 10 + 9);
        } else {
          c.Get(22);
        }
        c.Get(3);
      }
      const bool joint = nch == 2 && h.mode == 1;
      for (int ch = 0; ch < nch; ++ch) {
        if (fits[ch] && (!joint || fits[1 - ch])) {
          c.SetBit(mixedBit[ch]);
          ++changed;
        }
      }
    }
  }
  return changed;
}

bool EncodeAndDecode(const Case& c, const std::string& dir, Decoded* d) {
  std::vector<int16_t> pcm =
      mp3test::MakeSignal(c.signal, c.inputRate, c.channels, c.seconds, uint32_t(std::strlen(c.name)));
  if (c.sameChannels)
    for (size_t i = 0; i + 1 < pcm.size(); i += 2) pcm[i + 1] = pcm[i];
  const std::string wav = dir + "/in.wav", mp3 = dir + "/out.mp3", f32 = dir + "/ref.f32";
  if (!mp3test::WriteWav(wav, pcm, c.inputRate, c.channels)) {
    ADD_FAILURE() << "cannot write " << wav;
    return false;
  }
  // -t: no info frame, so both decoders see exactly the same audio frames.
  const std::string enc = std::string("lame --quiet -t --resample ") + c.outRate + " " + c.lameArgs +
                          " '" + wav + "' '" + mp3 + "'";
  if (!mp3test::Run(enc)) {
    ADD_FAILURE() << "encoder failed: " << enc;
    return false;
  }
  if (!mp3test::ReadFile(mp3, &d->mp3)) {
    ADD_FAILURE() << "cannot read the encoded file";
    return false;
  }
  std::string decodeFrom = mp3;
  if (c.edit != Edit::kNone) {
    d->edited = ApplyEdit(c.edit, d->mp3);
    decodeFrom = dir + "/edited.mp3";
    FILE* f = fopen(decodeFrom.c_str(), "wb");
    if (!f || fwrite(d->mp3.data(), 1, d->mp3.size(), f) != d->mp3.size() || fclose(f) != 0) {
      ADD_FAILURE() << "cannot write " << decodeFrom;
      return false;
    }
  }
  const std::string dec =
      c.ref == Ref::kMpg123
          ? "mpg123 -q --no-gapless -e f32 -s '" + decodeFrom + "' > '" + f32 + "'"
      : c.ref == Ref::kFfmpeg
          ? "ffmpeg -nostdin -v error -i '" + decodeFrom + "' -f f32le -c:a pcm_f32le -y '" + f32 + "'"
          : "madplay -q -b 32 -d -o 'raw:" + f32 + "' '" + decodeFrom + "'";
  if (!mp3test::Run(dec)) {
    ADD_FAILURE() << "reference decoder failed: " << dec;
    return false;
  }
  std::vector<uint8_t> raw;
  if (!mp3test::ReadFile(f32, &raw)) {
    ADD_FAILURE() << "cannot read the decoded file";
    return false;
  }
  d->ref.resize(raw.size() / 4);
  if (c.ref == Ref::kMadplay) {
    // 32-bit signed samples, little-endian.
    for (size_t i = 0; i < d->ref.size(); ++i) {
      const uint32_t u = uint32_t(raw[4 * i]) | uint32_t(raw[4 * i + 1]) << 8 |
                         uint32_t(raw[4 * i + 2]) << 16 | uint32_t(raw[4 * i + 3]) << 24;
      d->ref[i] = float(double(int32_t(u)) / 2147483648.0);
    }
  } else if (!raw.empty()) {
    std::memcpy(d->ref.data(), raw.data(), d->ref.size() * sizeof(float));
  }
  mp3test::FeedPlan plan;
  if (c.feedChunk) plan.chunks = {c.feedChunk, c.feedChunk * 3 + 1, 4096};
  d->ours = mp3test::DecodeBytes(d->mp3.data(), d->mp3.size(), plan);
  return true;
}

double RefSample(float v) {
  double x = v;
  if (x > kClip) x = kClip;
  if (x < -kClip) x = -kClip;
  return x;
}

class Mp3Reference : public ::testing::TestWithParam<Case> {};

TEST_P(Mp3Reference, MatchesReferenceDecoder) {
  const Case& c = GetParam();
  std::string missing;
  if (!ToolsPresent(&missing, c.ref)) GTEST_SKIP() << missing << " is not installed: no reference to compare with";
  WorkDir dir(c.name);
  ASSERT_FALSE(dir.path.empty());
  Decoded d;
  ASSERT_TRUE(EncodeAndDecode(c, dir.path, &d));

  Row row;
  row.name = std::string(c.name) + (c.ref == Ref::kFfmpeg ? " [ff]" : c.ref == Ref::kMadplay ? " [mad]" : "");
  row.census = mp3test::CensusOf(d.mp3);
  const mp3test::SideInfoCensus& cs = row.census;
  ASSERT_FALSE(cs.badFrame) << "the encoder's file is not a plain sequence of Layer III frames";
  ASSERT_GT(cs.frames, 0);
  row.rate = cs.sampleRate;
  row.channels = cs.channels;
  row.frames = cs.frames;
  row.kbMin = cs.bitrateMin;
  row.kbMax = cs.bitrateMax;

  // The file exercises what it was made for.
  if (c.edit != Edit::kNone) {
    EXPECT_GE(d.edited, 3) << "the rewrite found almost nothing to change";
  }
  if (c.expectShort) {
    EXPECT_GT(cs.shortBlocks, 0) << "no short blocks in a transient file";
  }
  if (c.expectMs) {
    EXPECT_GT(cs.msFrames, 0) << "no mid/side frames";
  }
  if (std::strstr(c.lameArgs, "-p ")) {
    EXPECT_EQ(cs.crcFrames, cs.frames);
  }
  if (std::strstr(c.lameArgs, "--nores")) {
    EXPECT_EQ(cs.reservoirFrames, 0);
  } else if (cs.frames > 10) {
    EXPECT_GT(cs.reservoirFrames, 0) << "the bit reservoir is never used";
  }

  // Our decoder: every frame decoded with success, the stream ends cleanly.
  const mp3test::DecodeRun& ours = d.ours;
  EXPECT_TRUE(ours.bounded) << "decode loop did not terminate";
  EXPECT_TRUE(ours.ended) << "no end-of-stream status; first error 0x" << std::hex << ours.firstError;
  EXPECT_EQ(ours.firstError, 0u);
  EXPECT_EQ(ours.frames, size_t(cs.frames));
  size_t bad = 0;
  for (size_t i = 0; i < ours.statuses.size(); ++i) {
    const Mp3Ssc s = ours.statuses[i];
    if (Mp3SscSeverity(s) <= 1) {
      if (s != MP3SSC_SUCCESS && bad++ < 3) ADD_FAILURE() << "decode call " << i << " gave 0x" << std::hex << s;
      EXPECT_EQ(ours.produced[i], uint32_t(cs.samplesPerFrame * cs.channels * 2)) << "call " << i;
    }
  }

  // Both decoders emit every frame: the sample counts must agree exactly.
  const size_t expected = size_t(cs.frames) * size_t(cs.samplesPerFrame) * size_t(cs.channels);
  ASSERT_EQ(d.ref.size(), expected) << "reference decoder did not give every frame";
  ASSERT_EQ(ours.pcm.size(), expected);

  double sum = 0, maxErr = 0;
  size_t maxAt = 0;
  for (size_t i = 0; i < expected; ++i) {
    const double e = std::fabs(ours.pcm[i] / 32768.0 - RefSample(d.ref[i]));
    sum += e * e;
    if (e > maxErr) {
      maxErr = e;
      maxAt = i;
    }
  }
  row.rms = std::sqrt(sum / double(expected));
  row.max = maxErr;
  PrintHeader();
  PrintRow(row);
  {
    std::lock_guard<std::mutex> lock(g_rowsLock);
    g_rows.push_back(row);
  }

  const size_t perFrame = size_t(cs.samplesPerFrame) * size_t(cs.channels);
  EXPECT_LE(row.rms, kLimitedRms) << "worse than limited accuracy";
  EXPECT_LE(row.rms, kRmsLimit) << "RMS error " << row.rms / kRoundingRms << " x rounding RMS";
  EXPECT_LE(row.max, kMaxLimit) << "max error " << row.max * 32768 << " LSB at frame "
                                << maxAt / perFrame << ", channel " << maxAt % size_t(cs.channels)
                                << ", sample " << (maxAt % perFrame) / size_t(cs.channels)
                                << ": ours " << ours.pcm[maxAt] << ", reference "
                                << d.ref[maxAt] * 32768.0;

}

// Built twice: against the decoder's vector path and, with MP3REF_PORTABLE, its plain path.
#ifdef MP3REF_PORTABLE
#define MP3REF_FILES PortablePathFiles
#else
#define MP3REF_FILES Files
#endif
INSTANTIATE_TEST_SUITE_P(MP3REF_FILES, Mp3Reference, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

#ifndef MP3REF_PORTABLE
// Both decoders start at the first sample of the first frame: the cross-correlation of the two
// outputs of a sweep peaks at lag 0 (the sweep makes every other lag clearly worse).
TEST(Mp3ReferenceAlignment, CrossCorrelationPeaksAtLagZero) {
  std::string missing;
  if (!ToolsPresent(&missing)) GTEST_SKIP() << missing << " is not installed: no reference to compare with";
  const Case c = {"align_sweep_mono", Signal::kSweep, 44100, 1, "44.1", "-b 128 -m m", 1, false, false, 0};
  WorkDir dir(c.name);
  Decoded d;
  ASSERT_TRUE(EncodeAndDecode(c, dir.path, &d));
  ASSERT_GT(d.ours.pcm.size(), 20000u);
  ASSERT_GT(d.ref.size(), 20000u);
  const int maxLag = 1152 + 576;
  const size_t from = 4096, len = 8192;
  int best = 0x7FFFFFFF;
  double bestCorr = -1e300;
  for (int lag = -maxLag; lag <= maxLag; ++lag) {
    double corr = 0, energy = 0;
    for (size_t i = from; i < from + len; ++i) {
      const double a = d.ours.pcm[i] / 32768.0;
      const double b = d.ref[size_t(ptrdiff_t(i) + lag)];
      corr += a * b;
      energy += b * b;
    }
    const double norm = energy > 0 ? corr / std::sqrt(energy) : 0;
    if (norm > bestCorr) {
      bestCorr = norm;
      best = lag;
    }
  }
  EXPECT_EQ(best, 0) << "our output is shifted against the reference by " << best << " samples";
}

#endif

}  // namespace
