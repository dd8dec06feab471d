// The decoder's public interface over bad and damaged input: status words, termination, output
// sizes, and that damage costs only the frames it touches. Runs natively and under Wine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "DecodeLoop.h"
#include "FrameCensus.h"
#include "mp3/MpegHeader.h"

namespace {

#include "DamagedStreams.inc"

using mp3test::DecodeBytes;
using mp3test::DecodeRun;
using mp3test::FeedPlan;
using Bytes = std::vector<uint8_t>;

template <size_t N>
Bytes StreamOf(const unsigned char (&a)[N]) {
  return Bytes(a, a + N);
}
Bytes StreamA() { return StreamOf(kStreamA); }  // MPEG-1 stereo, no CRC
Bytes StreamB() { return StreamOf(kStreamB); }  // MPEG-2 mono, CRC
Bytes StreamC() { return StreamOf(kStreamC); }  // MPEG-2.5 stereo, no CRC

struct Rng {
  uint32_t s;
  explicit Rng(uint32_t seed) : s(seed * 2654435761u + 12345u) {}
  uint32_t Next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  }
};

uint32_t WordAt(const Bytes& b, size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}
void PutWord(Bytes& b, size_t at, uint32_t w) {
  b[at] = uint8_t(w >> 24);
  b[at + 1] = uint8_t(w >> 16);
  b[at + 2] = uint8_t(w >> 8);
  b[at + 3] = uint8_t(w);
}

bool KnownStatus(Mp3Ssc s) {
  switch (s) {
    case MP3SSC_SUCCESS:
    case MP3SSC_I_DECODER_CRCERROR:
    case MP3SSC_I_DECODER_NOMAINDATA:
    case MP3SSC_W_DECODER_SYNCSEARCHED:
    case MP3SSC_W_DECODER_SYNCLOST:
    case MP3SSC_W_DECODER_SYNCNEEDDATA:
    case MP3SSC_W_DECODER_ENDOFSTREAM:
      return true;
    default:
      return false;
  }
}

// Statuses of the calls that produced a frame, in order.
std::vector<Mp3Ssc> FrameStatuses(const DecodeRun& r) {
  std::vector<Mp3Ssc> out;
  for (Mp3Ssc s : r.statuses)
    if (Mp3SscSeverity(s) <= 1) out.push_back(s);
  return out;
}

// What every run over any input must satisfy.
void ExpectSaneRun(const DecodeRun& r, const char* what) {
  SCOPED_TRACE(what);
  EXPECT_TRUE(r.bounded) << "the decode loop did not end";
  EXPECT_TRUE(r.ended) << "no end-of-stream status";
  EXPECT_EQ(r.firstError, 0u) << std::hex << "error status 0x" << r.firstError;
  size_t total = 0, bad = 0;
  for (size_t i = 0; i < r.statuses.size(); ++i) {
    const Mp3Ssc s = r.statuses[i];
    if (!KnownStatus(s) && bad++ < 3) ADD_FAILURE() << "call " << i << ": unexpected status 0x" << std::hex << s;
    const uint32_t p = r.produced[i];
    if (Mp3SscSeverity(s) <= 1) {
      if (p != 576 * 2 && p != 576 * 4 && p != 1152 * 2 && p != 1152 * 4 && bad++ < 3)
        ADD_FAILURE() << "call " << i << " produced " << p << " bytes";
      total += p;
    } else if (p != 0 && bad++ < 3) {
      ADD_FAILURE() << "call " << i << " with status 0x" << std::hex << s << " produced " << std::dec << p;
    }
  }
  EXPECT_EQ(r.pcm.size() * 2, total);
  // Output saturates at -32767, never -32768.
  EXPECT_EQ(std::count(r.pcm.begin(), r.pcm.end(), int16_t(-32768)), 0);
  EXPECT_EQ(r.statuses.empty() ? 0u : r.statuses.back(), MP3SSC_W_DECODER_ENDOFSTREAM);
}

// Samples (all channels) of the frame that starts at |offset|.
size_t FrameSamples(const Bytes& s, size_t offset) {
  CMpegHeader h;
  h.Parse(WordAt(s, offset));
  return size_t(h.SamplesPerFrame()) * h.channels;
}

// Header word with a new layer III bit-rate index (and keeping the rest).
uint32_t WithBitrateIndex(uint32_t w, unsigned index) { return (w & ~0xF000u) | (index << 12); }

// Frames of |word| with all-zero bodies: silent frames (no main data, zero side information).
Bytes ZeroFrames(uint32_t word, int count, size_t lengthIfInvalid = 417) {
  CMpegHeader h;
  const size_t len = h.Parse(word) ? size_t(h.FrameLength() / 8) : lengthIfInvalid;
  Bytes out(len * size_t(count), 0);
  for (int i = 0; i < count; ++i) PutWord(out, len * size_t(i), word);
  return out;
}

// ---------------------------------------------------------------------------------------------
// Handle interface

TEST(Mp3DecHandle, NullAndForeignHandlesAreRefused) {
  EXPECT_EQ(Mp3DecOpen(nullptr, 0, 0, 0, 0), MP3SSC_E_INVALIDPARAMETER);
  uint8_t bytes[16] = {};
  uint32_t n = 77;
  uint8_t pcm[64];
  EXPECT_EQ(Mp3DecClose(nullptr), MP3SSC_E_INVALIDHANDLE);
  EXPECT_EQ(Mp3DecReset(nullptr), MP3SSC_E_INVALIDHANDLE);
  EXPECT_EQ(Mp3DecFeed(nullptr, bytes, sizeof(bytes), &n), MP3SSC_E_INVALIDHANDLE);
  EXPECT_EQ(Mp3DecInputSpace(nullptr, &n), MP3SSC_E_INVALIDHANDLE);
  EXPECT_EQ(Mp3DecEndOfInput(nullptr), MP3SSC_E_INVALIDHANDLE);
  n = 77;
  EXPECT_EQ(Mp3DecDecode(nullptr, pcm, sizeof(pcm), &n), MP3SSC_E_INVALIDHANDLE);
  EXPECT_EQ(n, 0u) << "produced is cleared first";

  // A foreign object: zeroed memory with no magic word.
  alignas(16) uint8_t foreign[256] = {};
  Mp3DecHandle* f = reinterpret_cast<Mp3DecHandle*>(foreign);
  EXPECT_EQ(Mp3DecClose(f), MP3SSC_E_INVALIDHANDLE);
  EXPECT_EQ(Mp3DecReset(f), MP3SSC_E_INVALIDHANDLE);
  EXPECT_EQ(Mp3DecFeed(f, bytes, sizeof(bytes), &n), MP3SSC_E_INVALIDHANDLE);
  EXPECT_EQ(Mp3DecInputSpace(f, &n), MP3SSC_E_INVALIDHANDLE);
  EXPECT_EQ(Mp3DecEndOfInput(f), MP3SSC_E_INVALIDHANDLE);
  EXPECT_EQ(Mp3DecDecode(f, pcm, sizeof(pcm), &n), MP3SSC_E_INVALIDHANDLE);

  Mp3DecHandle* h = nullptr;
  ASSERT_EQ(Mp3DecOpen(&h, 0, 0, 0, 0), MP3SSC_SUCCESS);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(Mp3DecFeed(h, bytes, sizeof(bytes), nullptr), MP3SSC_E_INVALIDPARAMETER);
  EXPECT_EQ(Mp3DecInputSpace(h, nullptr), MP3SSC_E_INVALIDPARAMETER);
  // Decoding without an out pointer for the byte count is allowed.
  EXPECT_EQ(Mp3DecDecode(h, pcm, sizeof(pcm), nullptr), MP3SSC_W_DECODER_SYNCSEARCHED);
  EXPECT_EQ(Mp3DecClose(h), MP3SSC_SUCCESS);
}

TEST(Mp3DecHandle, StatusBeforeInputAndAtTheEnd) {
  Mp3DecHandle* h = nullptr;
  ASSERT_EQ(Mp3DecOpen(&h, 0, 0, 0, 0), MP3SSC_SUCCESS);
  uint8_t pcm[MP3DEC_MAX_FRAME_BYTES];
  uint32_t produced = 99;
  EXPECT_EQ(Mp3DecDecode(h, pcm, sizeof(pcm), &produced), MP3SSC_W_DECODER_SYNCSEARCHED);
  EXPECT_EQ(produced, 0u);
  EXPECT_EQ(Mp3DecEndOfInput(h), MP3SSC_SUCCESS);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Mp3DecDecode(h, pcm, sizeof(pcm), &produced), MP3SSC_W_DECODER_ENDOFSTREAM) << i;
    EXPECT_EQ(produced, 0u);
  }
  // Feeding after the end changes nothing until a reset.
  const Bytes a = StreamA();
  uint32_t accepted = 0;
  Mp3DecFeed(h, a.data(), uint32_t(a.size()), &accepted);
  EXPECT_EQ(Mp3DecDecode(h, pcm, sizeof(pcm), &produced), MP3SSC_W_DECODER_ENDOFSTREAM);
  EXPECT_EQ(Mp3DecReset(h), MP3SSC_SUCCESS);
  EXPECT_EQ(Mp3DecDecode(h, pcm, sizeof(pcm), &produced), MP3SSC_W_DECODER_SYNCSEARCHED);
  EXPECT_EQ(Mp3DecClose(h), MP3SSC_SUCCESS);
}

TEST(Mp3DecHandle, InputSpaceFollowsTheRing) {
  Mp3DecHandle* h = nullptr;
  ASSERT_EQ(Mp3DecOpen(&h, 0, 0, 0, 0), MP3SSC_SUCCESS);
  uint32_t space = 0, accepted = 0;
  ASSERT_EQ(Mp3DecInputSpace(h, &space), MP3SSC_SUCCESS);
  EXPECT_EQ(space, 8192u);
  Bytes junk(10000, 0x55);
  ASSERT_EQ(Mp3DecFeed(h, junk.data(), 100, &accepted), MP3SSC_SUCCESS);
  EXPECT_EQ(accepted, 100u);
  Mp3DecInputSpace(h, &space);
  EXPECT_EQ(space, 8092u);
  ASSERT_EQ(Mp3DecFeed(h, junk.data(), uint32_t(junk.size()), &accepted), MP3SSC_SUCCESS);
  EXPECT_EQ(accepted, 8092u);
  Mp3DecInputSpace(h, &space);
  EXPECT_EQ(space, 0u);
  ASSERT_EQ(Mp3DecFeed(h, junk.data(), 10, &accepted), MP3SSC_SUCCESS);
  EXPECT_EQ(accepted, 0u);
  // A null byte pointer with length 0 is harmless.
  EXPECT_EQ(Mp3DecFeed(h, nullptr, 0, &accepted), MP3SSC_SUCCESS);
  EXPECT_EQ(accepted, 0u);
  Mp3DecReset(h);
  Mp3DecInputSpace(h, &space);
  EXPECT_EQ(space, 8192u);
  Mp3DecClose(h);
}

// ---------------------------------------------------------------------------------------------
// Clean streams (the baseline the damaged cases compare with)

TEST(Mp3DecClean, EveryFrameOfEachStreamDecodes) {
  for (const Bytes& s : {StreamA(), StreamB(), StreamC()}) {
    const mp3test::SideInfoCensus c = mp3test::CensusOf(s);
    ASSERT_FALSE(c.badFrame);
    const DecodeRun r = DecodeBytes(s.data(), s.size());
    ExpectSaneRun(r, "clean");
    EXPECT_EQ(r.frames, size_t(c.frames));
    for (Mp3Ssc st : FrameStatuses(r)) EXPECT_EQ(st, MP3SSC_SUCCESS);
    EXPECT_EQ(r.pcm.size(), size_t(c.frames) * size_t(c.samplesPerFrame) * size_t(c.channels));
    // Real audio, not silence.
    EXPECT_GT(std::count_if(r.pcm.begin(), r.pcm.end(), [](int16_t v) { return v > 100 || v < -100; }), 100);
  }
}

TEST(Mp3DecClean, FeedChunkSizeDoesNotChangeTheOutput) {
  for (const Bytes& s : {StreamA(), StreamB(), StreamC()}) {
    const DecodeRun whole = DecodeBytes(s.data(), s.size());
    for (uint32_t chunk : {1u, 3u, 7u, 64u, 417u}) {
      FeedPlan plan;
      plan.chunks = {chunk};
      const DecodeRun r = DecodeBytes(s.data(), s.size(), plan);
      ExpectSaneRun(r, "chunked");
      EXPECT_EQ(r.pcm, whole.pcm) << "feed chunk " << chunk;
    }
  }
}

TEST(Mp3DecClean, ResetPlaysTheStreamAgainIdentically) {
  const Bytes s = StreamA();
  const DecodeRun fresh = DecodeBytes(s.data(), s.size());
  Mp3DecHandle* h = nullptr;
  ASSERT_EQ(Mp3DecOpen(&h, 0, 0, 0, 0), MP3SSC_SUCCESS);
  // Half the stream, then a reset: history, overlap, reservoir and ring are all forgotten.
  DecodeBytes(h, s.data(), s.size() / 2, FeedPlan());
  ASSERT_EQ(Mp3DecReset(h), MP3SSC_SUCCESS);
  DecodeRun again = DecodeBytes(h, s.data(), s.size(), FeedPlan());
  EXPECT_EQ(again.pcm, fresh.pcm);
  // Garbage, then a reset, then the stream.
  Bytes junk(3000);
  Rng rng(5);
  for (uint8_t& b : junk) b = uint8_t(rng.Next());
  DecodeBytes(h, junk.data(), junk.size(), FeedPlan());
  ASSERT_EQ(Mp3DecReset(h), MP3SSC_SUCCESS);
  again = DecodeBytes(h, s.data(), s.size(), FeedPlan());
  EXPECT_EQ(again.pcm, fresh.pcm);
  Mp3DecClose(h);
}

// ---------------------------------------------------------------------------------------------
// Damaged input

TEST(Mp3DecDamaged, BufferTooSmallConsumesNothing) {
  const Bytes s = StreamA();
  const DecodeRun fresh = DecodeBytes(s.data(), s.size());
  ASSERT_GE(fresh.pcm.size(), 2304u);
  Mp3DecHandle* h = nullptr;
  ASSERT_EQ(Mp3DecOpen(&h, 0, 0, 0, 0), MP3SSC_SUCCESS);
  uint32_t accepted = 0, produced = 0;
  Mp3DecFeed(h, s.data(), uint32_t(s.size()), &accepted);
  ASSERT_EQ(accepted, s.size());
  std::vector<int16_t> pcm(2304 + 8, 0x1234);
  produced = 5;
  EXPECT_EQ(Mp3DecDecode(h, pcm.data(), 4607, &produced), MP3SSC_E_DECODER_BUFFERTOOSMALL);
  EXPECT_EQ(produced, 0u);
  EXPECT_EQ(Mp3DecDecode(h, nullptr, 0, &produced), MP3SSC_E_DECODER_BUFFERTOOSMALL);
  EXPECT_EQ(pcm[0], 0x1234) << "a refused decode writes nothing";
  ASSERT_EQ(Mp3DecDecode(h, pcm.data(), 4608, &produced), MP3SSC_SUCCESS);
  EXPECT_EQ(produced, 4608u);
  EXPECT_TRUE(std::equal(pcm.begin(), pcm.begin() + 2304, fresh.pcm.begin())) << "the first frame is decoded after all";
  EXPECT_EQ(pcm[2304], 0x1234) << "nothing written past the frame";
  Mp3DecClose(h);
}

TEST(Mp3DecDamaged, TruncatedAtEveryFewBytes) {
  for (const Bytes& s : {StreamA(), StreamB(), StreamC()}) {
    const DecodeRun fresh = DecodeBytes(s.data(), s.size());
    const std::vector<size_t> offs = mp3test::FrameOffsets(s);
    ASSERT_FALSE(offs.empty());
    for (size_t cut = 0; cut <= s.size(); cut += 5) {
      // Frames wholly inside the prefix decode exactly as in the full stream; the cut one never.
      size_t whole = 0, samples = 0;
      for (size_t i = 0; i < offs.size(); ++i) {
        const size_t end = i + 1 < offs.size() ? offs[i + 1] : s.size();
        if (end <= cut) {
          ++whole;
          samples += FrameSamples(s, offs[i]);
        }
      }
      const DecodeRun r = DecodeBytes(s.data(), cut);
      ExpectSaneRun(r, "truncated");
      ASSERT_EQ(r.frames, whole) << "cut at " << cut;
      ASSERT_EQ(r.pcm.size(), samples);
      ASSERT_TRUE(std::equal(r.pcm.begin(), r.pcm.end(), fresh.pcm.begin())) << "cut at " << cut;
    }
  }
}

TEST(Mp3DecDamaged, CutsInsideTheStreamCostOnlyNearbyFrames) {
  const Bytes s = StreamA();
  const std::vector<size_t> offs = mp3test::FrameOffsets(s);
  const size_t n = offs.size();
  ASSERT_GE(n, 6u);
  for (size_t from = offs[2] + 1; from < offs[3] + 40; from += 13) {
    for (size_t len : {1u, 2u, 5u, 40u, 150u}) {
      Bytes d(s.begin(), s.begin() + ptrdiff_t(from));
      if (from + len < s.size()) d.insert(d.end(), s.begin() + ptrdiff_t(from + len), s.end());
      const DecodeRun r = DecodeBytes(d.data(), d.size());
      ExpectSaneRun(r, "spliced");
      // The frames before the cut survive, and sync comes back within two frames after it.
      EXPECT_GE(r.frames, n - 5) << "cut " << len << " at " << from;
      EXPECT_LE(r.frames, n);
    }
  }
}

TEST(Mp3DecDamaged, RandomBytes) {
  for (uint32_t seed = 1; seed <= 24; ++seed) {
    Rng rng(seed);
    Bytes d(1 + rng.Next() % 24000);
    for (uint8_t& b : d) b = uint8_t(rng.Next());
    if (seed % 3 == 0)  // runs of 0xFF make candidate sync words everywhere
      for (size_t i = 0; i < d.size(); i += 7) d[i] = 0xFF;
    FeedPlan plan;
    plan.chunks = {seed * 37 % 5000 + 1};
    const DecodeRun r = DecodeBytes(d.data(), d.size(), plan);
    ExpectSaneRun(r, "random");
  }
}

// Valid headers with the same fixed bits one frame apart, but garbage bodies: every frame syncs
// and decodes garbage side information (any block type, mixed blocks, intensity stereo, huge
// big_values, main-data pointers anywhere) without harm.
TEST(Mp3DecDamaged, FalseSyncsWithGarbageBodies) {
  const uint32_t bases[] = {0xFFFB9064u, 0xFFFA9064u, 0xFFF38064u, 0xFFE36044u, 0xFFFB50C4u, 0xFFE3A0C4u, 0xFFE39864u};
  for (uint32_t base : bases) {
    for (uint32_t seed = 1; seed <= 4; ++seed) {
      Rng rng(seed * 977 + base);
      Bytes d;
      int frames = 0;
      for (int i = 0; i < 30; ++i) {
        // Bit rate, padding, mode and mode extension may change from frame to frame.
        uint32_t w = base;
        w = WithBitrateIndex(w, 1 + rng.Next() % 14);
        w = (w & ~0x2F0u) | (rng.Next() & 0x200u) | ((rng.Next() % 4) << 6) | ((rng.Next() % 4) << 4);
        CMpegHeader h;
        ASSERT_TRUE(h.Parse(w));
        const size_t at = d.size(), len = size_t(h.FrameLength() / 8);
        d.resize(at + len);
        for (size_t k = at + 4; k < at + len; ++k) d[k] = uint8_t(rng.Next());
        PutWord(d, at, w);
        ++frames;
      }
      const DecodeRun r = DecodeBytes(d.data(), d.size());
      ExpectSaneRun(r, "garbage bodies");
      EXPECT_EQ(r.frames, size_t(frames)) << std::hex << "header 0x" << base;
    }
  }
}

TEST(Mp3DecDamaged, EveryBitRateIndex) {
  // MPEG-1 44.1 kHz, MPEG-2 22.05 kHz, MPEG-2.5 11.025 kHz; joint stereo and mono.
  for (uint32_t base : {0xFFFB9064u, 0xFFF390C4u, 0xFFE39064u}) {
    for (unsigned index = 0; index < 16; ++index) {
      const uint32_t w = WithBitrateIndex(base, index);
      const Bytes d = ZeroFrames(w, 6);
      const DecodeRun r = DecodeBytes(d.data(), d.size());
      ExpectSaneRun(r, "bit rate index");
      if (index == 0 || index == 15) {
        EXPECT_EQ(r.frames, 0u) << "free format and index 15 never sync: 0x" << std::hex << w;
      } else {
        EXPECT_EQ(r.frames, 6u) << std::hex << "0x" << w;
        for (Mp3Ssc st : FrameStatuses(r)) EXPECT_EQ(st, MP3SSC_SUCCESS);
        EXPECT_EQ(std::count(r.pcm.begin(), r.pcm.end(), int16_t(0)), ptrdiff_t(r.pcm.size()))
            << "empty frames are silent";
      }
    }
  }
}

TEST(Mp3DecDamaged, OtherLayersAndReservedFieldsNeverSync) {
  const uint32_t words[] = {
      0xFFFD9064u,  // MPEG-1 Layer II
      0xFFFF9064u,  // MPEG-1 Layer I
      0xFFF59064u,  // MPEG-2 Layer II
      0xFFF99064u,  // reserved layer
      0xFFEB9064u,  // reserved version
      0xFFFB9C64u,  // sample-rate index 3
  };
  for (uint32_t w : words) {
    const Bytes d = ZeroFrames(w, 8, 418);
    const DecodeRun r = DecodeBytes(d.data(), d.size());
    ExpectSaneRun(r, "other layer");
    EXPECT_EQ(r.frames, 0u) << std::hex << "0x" << w;
  }
  // A Layer II frame inside a Layer III stream: sync is lost there and found again after it.
  const Bytes s = StreamA();
  const std::vector<size_t> offs = mp3test::FrameOffsets(s);
  ASSERT_GE(offs.size(), 6u);
  Bytes d(s.begin(), s.begin() + ptrdiff_t(offs[3]));
  const Bytes layer2 = ZeroFrames(0xFFFD9064u, 1, 418);
  d.insert(d.end(), layer2.begin(), layer2.end());
  d.insert(d.end(), s.begin() + ptrdiff_t(offs[3]), s.end());
  const DecodeRun r = DecodeBytes(d.data(), d.size());
  ExpectSaneRun(r, "layer II inside");
  EXPECT_NE(std::find(r.statuses.begin(), r.statuses.end(), MP3SSC_W_DECODER_SYNCLOST), r.statuses.end());
  EXPECT_GE(r.frames, offs.size() - 2);
  EXPECT_LE(r.frames, offs.size());
}

// Main-data begin is 9 bits right after the header of an MPEG-1 frame without CRC.
void SetMainDataBeginMpeg1(Bytes& s, size_t offset, unsigned value) {
  s[offset + 4] = uint8_t(value >> 1);
  s[offset + 5] = uint8_t((s[offset + 5] & 0x7F) | ((value & 1) << 7));
}

TEST(Mp3DecDamaged, MainDataPointerBeyondTheReservoir) {
  const Bytes clean = StreamA();
  const std::vector<size_t> offs = mp3test::FrameOffsets(clean);
  ASSERT_GE(offs.size(), 6u);
  ASSERT_EQ(mp3test::MainDataBegin(clean, offs[0]), 0u);
  // The first frame pointing back into nothing: silence (no overlap yet), then normal frames.
  Bytes s = clean;
  SetMainDataBeginMpeg1(s, offs[0], 1);
  DecodeRun r = DecodeBytes(s.data(), s.size());
  ExpectSaneRun(r, "first frame mdb 1");
  std::vector<Mp3Ssc> st = FrameStatuses(r);
  ASSERT_EQ(st.size(), offs.size());
  EXPECT_EQ(st[0], MP3SSC_I_DECODER_NOMAINDATA);
  for (size_t i = 1; i < st.size(); ++i) EXPECT_EQ(st[i], MP3SSC_SUCCESS) << "frame " << i;
  EXPECT_EQ(std::count(r.pcm.begin(), r.pcm.begin() + 2304, int16_t(0)), 2304);
  // A later frame pointing 511 bytes back, further than the stream has gone.
  s = clean;
  SetMainDataBeginMpeg1(s, offs[3], 511);
  r = DecodeBytes(s.data(), s.size());
  ExpectSaneRun(r, "frame 3 mdb 511");
  st = FrameStatuses(r);
  ASSERT_EQ(st.size(), offs.size());
  for (size_t i = 0; i < st.size(); ++i)
    EXPECT_EQ(st[i], i == 3 ? MP3SSC_I_DECODER_NOMAINDATA : MP3SSC_SUCCESS) << "frame " << i;
}

// Main-data bytes a frame carries after its header, CRC and side information.
size_t MainDataBytes(const Bytes& s, size_t offset) {
  CMpegHeader h;
  h.Parse(WordAt(s, offset));
  const size_t side = h.versionIndex == 0 ? (h.channels == 2 ? 32 : 17) : (h.channels == 2 ? 17 : 9);
  return size_t(h.FrameLength() / 8) - 4 - (h.crcPresent ? 2 : 0) - side;
}

// Starting in the middle of a stream: a frame whose main data began in frames that were never
// seen finds the reservoir short and plays silence; the others decode.
TEST(Mp3DecDamaged, ReservoirUnderflowWhenJoiningMidStream) {
  int underflows = 0;
  for (const Bytes& full : {StreamA(), StreamB(), StreamC()}) {
    const std::vector<size_t> offs = mp3test::FrameOffsets(full);
    for (size_t start = 1; start + 1 < offs.size(); ++start) {
      const Bytes s(full.begin() + ptrdiff_t(offs[start]), full.end());
      std::vector<Mp3Ssc> expect;
      size_t held = 0;
      for (size_t i = start; i < offs.size(); ++i) {
        const unsigned mdb = mp3test::MainDataBegin(full, offs[i]);
        expect.push_back(mdb > held ? MP3SSC_I_DECODER_NOMAINDATA : MP3SSC_SUCCESS);
        held += MainDataBytes(full, offs[i]);
      }
      const DecodeRun r = DecodeBytes(s.data(), s.size());
      ExpectSaneRun(r, "joined mid-stream");
      EXPECT_EQ(FrameStatuses(r), expect) << "starting at frame " << start;
      underflows += int(std::count(expect.begin(), expect.end(), MP3SSC_I_DECODER_NOMAINDATA));
    }
  }
  EXPECT_GT(underflows, 0) << "the streams never use the reservoir: the test proves nothing";
}

TEST(Mp3DecDamaged, CrcMismatchSilencesOneFrameAndEmptiesTheReservoir) {
  const Bytes clean = StreamB();
  const std::vector<size_t> offs = mp3test::FrameOffsets(clean);
  ASSERT_GE(offs.size(), 6u);
  ASSERT_EQ(mp3test::CensusOf(clean).crcFrames, int(offs.size()));
  // Flip a bit of the side information (byte 2 after the CRC), then one of the CRC word itself.
  for (size_t flipAt : {size_t(6 + 2), size_t(4)}) {
    for (size_t k = 1; k + 1 < offs.size(); k += 2) {
      Bytes s = clean;
      s[offs[k] + flipAt] ^= 0x10;
      const DecodeRun r = DecodeBytes(s.data(), s.size());
      ExpectSaneRun(r, "crc");
      const std::vector<Mp3Ssc> st = FrameStatuses(r);
      ASSERT_EQ(st.size(), offs.size());
      size_t held = 0;
      for (size_t i = 0; i < st.size(); ++i) {
        // From the failed frame on, the reservoir restarts empty: a frame pointing back further
        // than what came after the failure has no main data.
        Mp3Ssc want = MP3SSC_SUCCESS;
        if (i == k) {
          want = MP3SSC_I_DECODER_CRCERROR;
          held = 0;
        } else if (i > k) {
          if (mp3test::MainDataBegin(clean, offs[i]) > held) want = MP3SSC_I_DECODER_NOMAINDATA;
          held += MainDataBytes(clean, offs[i]);
        }
        EXPECT_EQ(st[i], want) << "flip at +" << flipAt << " of frame " << k << ", frame " << i;
      }
    }
  }
}

TEST(Mp3DecDamaged, BitFlipsAnywhere) {
  for (const Bytes& clean : {StreamA(), StreamB(), StreamC()}) {
    const size_t frames = mp3test::FrameOffsets(clean).size();
    for (uint32_t seed = 1; seed <= 40; ++seed) {
      Rng rng(seed);
      Bytes s = clean;
      const int flips = 1 + int(rng.Next() % 8);
      for (int i = 0; i < flips; ++i) s[rng.Next() % s.size()] ^= uint8_t(1u << (rng.Next() % 8));
      const DecodeRun r = DecodeBytes(s.data(), s.size());
      ExpectSaneRun(r, "bit flips");
      EXPECT_LE(r.frames, frames + size_t(flips));
    }
  }
}

}  // namespace
