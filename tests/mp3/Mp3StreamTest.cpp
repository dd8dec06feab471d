#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "mp3/Mp3BitBuffer.h"
#include "mp3/Mp3Debug.h"
#include "mp3/Mp3Ssc.h"
#include "mp3/MpegHeader.h"

namespace {

// MPEG-1 Layer III, no CRC, 128 kbit/s, 44.1 kHz, joint stereo.
const uint32_t kHeader128 = 0xFFFB9064u;

void PutWord(std::vector<uint8_t>& v, size_t at, uint32_t w) {
  v[at] = uint8_t(w >> 24);
  v[at + 1] = uint8_t(w >> 16);
  v[at + 2] = uint8_t(w >> 8);
  v[at + 3] = uint8_t(w);
}

// Frames of the given header words back to back, their bodies zero.
std::vector<uint8_t> Frames(const std::vector<uint32_t>& words) {
  std::vector<uint8_t> out;
  for (uint32_t w : words) {
    CMpegHeader h;
    EXPECT_TRUE(h.Parse(w));
    size_t at = out.size();
    out.resize(at + h.FrameLength() / 8);
    PutWord(out, at, w);
  }
  return out;
}

TEST(Mp3Ssc, TextsAndSeverity) {
  EXPECT_STREQ(Mp3SscText(0), "(Mp3Ssc) success: no error");
  EXPECT_STREQ(Mp3SscText(0xC0000003u), "(Mp3Ssc) error: invalid handle");
  EXPECT_STREQ(Mp3SscText(0x41010002u), "(Mp3Ssc) info: Decoder - not enough main data present");
  EXPECT_STREQ(Mp3SscText(0x81010003u), "(Mp3Ssc) warning: Decoder - sync need data");
  EXPECT_STREQ(Mp3SscText(0x80010004u), "(Mp3Ssc) error: I/O - read error");
  EXPECT_EQ(Mp3SscText(MP3SSC_W_DECODER_ENDOFSTREAM), nullptr);
  EXPECT_EQ(Mp3SscSeverity(MP3SSC_I_DECODER_CRCERROR), 1u);
  EXPECT_EQ(Mp3SscSeverity(MP3SSC_W_DECODER_SYNCLOST), 2u);
  EXPECT_EQ(Mp3SscSeverity(MP3SSC_E_DECODER_WRONGLAYER), 3u);
}

TEST(MpegHeader, DerivedValues) {
  CMpegHeader h;
  ASSERT_TRUE(h.Parse(kHeader128));
  EXPECT_EQ(h.versionIndex, 0u);
  EXPECT_EQ(h.layer, 3u);
  EXPECT_EQ(h.crcPresent, 0u);
  EXPECT_EQ(h.sampleRate, 44100u);
  EXPECT_EQ(h.bitRate, 128000u);
  EXPECT_EQ(h.mode, 1u);
  EXPECT_EQ(h.modeExtension, 2u);
  EXPECT_EQ(h.channels, 2u);
  EXPECT_EQ(h.FrameLength(), 3336);
  EXPECT_EQ(h.SamplesPerFrame(), 1152);
  EXPECT_NEAR(h.FrameDuration(), 1152000.0 / 44100, 1e-9);
  ASSERT_TRUE(h.Parse(kHeader128 | 0x200));  // padding
  EXPECT_EQ(h.FrameLength(), 418 * 8);

  // MPEG-2, 22.05 kHz, 64 kbit/s, mono, CRC present.
  ASSERT_TRUE(h.Parse(0xFFF280C0u));
  EXPECT_EQ(h.versionIndex, 1u);
  EXPECT_EQ(h.crcPresent, 1u);
  EXPECT_EQ(h.sampleRate, 22050u);
  EXPECT_EQ(h.bitRate, 64000u);
  EXPECT_EQ(h.channels, 1u);
  EXPECT_EQ(h.SamplesPerFrame(), 576);
  EXPECT_EQ(h.FrameLength(), (64000 / 8 * 576 / 22050) * 8);

  // MPEG-2.5, 8 kHz, 8 kbit/s.
  ASSERT_TRUE(h.Parse(0xFFE31800u | 0xC0));
  EXPECT_EQ(h.versionIndex, 2u);
  EXPECT_EQ(h.sampleRate, 8000u);
  EXPECT_EQ(h.bitRate, 8000u);
  EXPECT_EQ(h.FrameLength(), 72 * 8);
}

TEST(MpegHeader, RefusedHeaders) {
  CMpegHeader h;
  EXPECT_FALSE(h.Parse(kHeader128 & ~0xF000u));          // free format
  EXPECT_FALSE(h.Parse(kHeader128 | 0xF000u));           // bit-rate index 15
  EXPECT_FALSE(h.Parse(kHeader128 | 0x0C00u));           // sample-rate index 3
  EXPECT_FALSE(h.Parse((kHeader128 & ~0x60000u) | 0x60000u));  // Layer I
  EXPECT_FALSE(h.Parse((kHeader128 & ~0x60000u) | 0x40000u));  // Layer II
  EXPECT_FALSE(h.Parse(kHeader128 & ~0x100000u));        // reserved version
  EXPECT_FALSE(h.Parse(0x12345678u));
  EXPECT_EQ(h.sampleRate, 0u);
  EXPECT_EQ(h.valid, 0u);
  // Every bit-rate index: only 1..14 are frames.
  for (uint32_t i = 0; i < 16; ++i)
    EXPECT_EQ(h.Parse((kHeader128 & ~0xF000u) | (i << 12)), i >= 1 && i <= 14) << i;
}

TEST(Mp3BitBuffer, SizeReadsAndWrap) {
  Mp3BitBuffer b(100);
  EXPECT_EQ(b.SizeBytes(), 128u);
  Mp3BitBuffer big(1u << 20);
  EXPECT_EQ(big.SizeBytes(), 65536u);

  Mp3BitBuffer r(8);
  const uint8_t first[8] = {0, 0, 0, 0, 0, 0, 0xAB, 0xCD};
  EXPECT_EQ(r.Fill(first, 8), 8u);
  EXPECT_EQ(r.Fill(first, 1), 0u);
  r.Skip(48);
  EXPECT_EQ(r.FreeBytes(), 6u);
  const uint8_t more[2] = {0xEF, 0x12};
  EXPECT_EQ(r.Fill(more, 2), 2u);
  r.Skip(4);
  // A read at the ring's last even byte continues at byte 0.
  EXPECT_EQ(r.GetBits(16), 0xBCDEu);
  EXPECT_EQ(r.GetBits(4), 0xFu);
  r.Rewind(20);
  EXPECT_EQ(r.GetBits(12), 0xBCDu);
  EXPECT_EQ(r.ConsumedBits(), 48u + 4 + 16 + 4 - 20 + 12);
  EXPECT_EQ(r.BufferedBits(), 64u - 48 + 16 - 4 - 16 - 4 + 20 - 12);

  Mp3BitBuffer src(16), dst(4);
  const uint8_t bytes[6] = {1, 2, 3, 4, 5, 6};
  src.Fill(bytes, 6);
  EXPECT_EQ(dst.FillFrom(src, 10), 4u);
  EXPECT_EQ(dst.Get32(), 0x01020304u);
  EXPECT_EQ(src.BufferedBits(), 16u);
}

// Hands out its bytes at most chunk at a time.
class ChunkSource : public Mp3ByteSource {
 public:
  ChunkSource(std::vector<uint8_t> bytes, unsigned chunk) : bytes_(std::move(bytes)), chunk_(chunk) {}
  unsigned Read(uint8_t* out, unsigned n) override {
    ++reads;
    unsigned k = n < chunk_ ? n : chunk_;
    if (k > bytes_.size() - at_) k = unsigned(bytes_.size() - at_);
    std::memcpy(out, bytes_.data() + at_, k);
    at_ += k;
    return k;
  }
  bool AtEnd() const override { return at_ == bytes_.size(); }
  int reads = 0;

 private:
  std::vector<uint8_t> bytes_;
  size_t at_ = 0;
  unsigned chunk_;
};

TEST(Mp3BitBuffer, BorrowedMemoryAndAttachedSource) {
  // Over the caller's memory, which it never frees (the sanitizer build would see a bad free).
  {
    uint8_t mem[16];
    Mp3BitBuffer b(mem, 16);
    EXPECT_TRUE(b.Ok());
    EXPECT_FALSE(b.OwnsData());
    const uint8_t x[2] = {0x12, 0x34};
    b.Fill(x, 2);
    EXPECT_EQ(mem[1], 0x34);
    EXPECT_EQ(b.GetBits(16), 0x1234u);
    EXPECT_FALSE(Mp3BitBuffer(mem, 12).Ok());
    EXPECT_TRUE(Mp3BitBuffer(8).OwnsData());
  }
  // A fill step reads while the source delivers all that was asked, wrapping round the ring,
  // and marks the end once the source has none left.
  std::vector<uint8_t> bytes(40);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i);
  ChunkSource src(bytes, 100);
  Mp3BitBuffer r(16);
  EXPECT_EQ(r.FillFromSource(), 0u);  // nothing attached
  r.Attach(&src);
  EXPECT_EQ(r.FillFromSource(), 16u);
  EXPECT_EQ(r.FillFromSource(), 0u);  // full
  std::vector<uint8_t> seen;
  for (int i = 0; i < 12; ++i) seen.push_back(uint8_t(r.GetBits(8)));
  EXPECT_EQ(r.FillFromSource(), 12u);
  EXPECT_FALSE(r.EndOfInput());
  for (int i = 0; i < 16; ++i) seen.push_back(uint8_t(r.GetBits(8)));
  // 4 bytes up to the ring's end, then 8 of the 12 asked at its start: a short read ends it.
  const int readsBefore = src.reads;
  EXPECT_EQ(r.FillFromSource(), 12u);
  EXPECT_EQ(src.reads - readsBefore, 2);
  EXPECT_TRUE(r.EndOfInput());
  while (r.BufferedBits() >= 8) seen.push_back(uint8_t(r.GetBits(8)));
  EXPECT_EQ(seen, bytes);

  // An input stream with a source attached pulls its input at each sync step: a source that
  // gives 100 bytes a read still yields every frame, then the end of the stream.
  Mp3InputStream s;
  ChunkSource frames(Frames({kHeader128, kHeader128, kHeader128 | 0x200}), 100);
  s.Attach(&frames);
  int decoded = 0;
  for (int i = 0; i < 100; ++i) {
    const Mp3Ssc st = s.Sync();
    if (st == MP3SSC_W_DECODER_ENDOFSTREAM) break;
    if (st == MP3SSC_SUCCESS) {
      ++decoded;
      s.Skip(32);
      s.AdvanceFrame();
    }
  }
  EXPECT_EQ(decoded, 3);
  EXPECT_EQ(s.Sync(), MP3SSC_W_DECODER_ENDOFSTREAM);
}

TEST(Mp3InputStream, SyncSearchAndCheck) {
  Mp3InputStream s;
  EXPECT_EQ(s.Sync(), MP3SSC_W_DECODER_SYNCSEARCHED);

  // A garbage byte costs eight one-bit search steps.
  std::vector<uint8_t> data = {0x00};
  std::vector<uint8_t> f = Frames({kHeader128, kHeader128 | 0x200, kHeader128});
  data.insert(data.end(), f.begin(), f.end());
  ASSERT_EQ(s.Fill(data.data(), unsigned(data.size())), data.size());
  ASSERT_EQ(s.Sync(), MP3SSC_SUCCESS);
  EXPECT_EQ(s.skipped, 8u);
  EXPECT_EQ(s.header.bitRate, 128000u);
  s.Skip(32);
  s.AdvanceFrame();
  ASSERT_EQ(s.Sync(), MP3SSC_SUCCESS);
  EXPECT_EQ(s.header.padding, 1u);
  s.AdvanceFrame();
  // The last frame is whole but has no header after it: it decodes.
  EXPECT_EQ(s.Sync(), MP3SSC_SUCCESS);
  s.AdvanceFrame();
  EXPECT_EQ(s.Sync(), MP3SSC_W_DECODER_SYNCNEEDDATA);
  s.SetEndOfInput();
  EXPECT_EQ(s.Sync(), MP3SSC_W_DECODER_ENDOFSTREAM);
  EXPECT_EQ(s.Sync(), MP3SSC_W_DECODER_ENDOFSTREAM);
}

TEST(Mp3InputStream, FixedBitsDecideSync) {
  // A different sample rate one frame on: no sync.
  {
    Mp3InputStream s;
    std::vector<uint8_t> f = Frames({kHeader128, kHeader128 | 0x400});
    f.resize(f.size() + 4);
    s.Fill(f.data(), unsigned(f.size()));
    EXPECT_NE(s.Sync(), MP3SSC_SUCCESS);
  }
  // A different bit rate and padding: sync.
  {
    Mp3InputStream s;
    std::vector<uint8_t> f = Frames({kHeader128, (kHeader128 & ~0xF000u) | 0x5200u});
    s.Fill(f.data(), unsigned(f.size()));
    EXPECT_EQ(s.Sync(), MP3SSC_SUCCESS);
    EXPECT_EQ(s.skipped, 0u);
  }
  // A synced stream whose next header breaks loses sync.
  {
    Mp3InputStream s;
    std::vector<uint8_t> f = Frames({kHeader128, kHeader128, kHeader128});
    f[417 * 2] = 0;
    s.Fill(f.data(), unsigned(f.size()));
    ASSERT_EQ(s.Sync(), MP3SSC_SUCCESS);
    s.Skip(32);
    s.AdvanceFrame();
    EXPECT_EQ(s.Sync(), MP3SSC_W_DECODER_SYNCLOST);
  }
}

TEST(Mp3InputStream, SingleFrameStreamSyncsAtEnd) {
  Mp3InputStream s;
  std::vector<uint8_t> f = Frames({kHeader128});
  s.Fill(f.data(), unsigned(f.size()));
  EXPECT_EQ(s.Sync(), MP3SSC_W_DECODER_SYNCSEARCHED);  // the next header might still come
  s.SetEndOfInput();
  ASSERT_EQ(s.Sync(), MP3SSC_SUCCESS);
  s.Skip(32);
  s.AdvanceFrame();
  EXPECT_EQ(s.Sync(), MP3SSC_W_DECODER_ENDOFSTREAM);

  // A truncated single frame never counts.
  Mp3InputStream t;
  t.Fill(f.data(), unsigned(f.size()) - 1);
  t.SetEndOfInput();
  EXPECT_EQ(t.Sync(), MP3SSC_W_DECODER_ENDOFSTREAM);
}

TEST(Mp3InputStream, RandomBytesNeverCrash) {
  uint32_t x = 12345;
  for (int round = 0; round < 20; ++round) {
    Mp3InputStream s;
    std::vector<uint8_t> d(3000 + round * 100);
    for (auto& c : d) {
      x = x * 1103515245u + 12345u;
      c = uint8_t(x >> 16);
      if ((x >> 8) % 7 == 0) c = 0xFF;
    }
    s.Fill(d.data(), unsigned(d.size()));
    s.SetEndOfInput();
    for (int i = 0; i < 200; ++i) {
      Mp3Ssc r = s.Sync();
      if (r == MP3SSC_W_DECODER_ENDOFSTREAM) break;
      if (r == MP3SSC_SUCCESS) {
        s.Skip(32);
        s.AdvanceFrame();
      }
    }
    EXPECT_EQ(s.Sync(), MP3SSC_W_DECODER_ENDOFSTREAM);
  }
}

TEST(Mp3Debug, BreakWithoutDebuggerGoesOn) {
  const unsigned before = Mp3DebugBreakCount();
  Mp3DebugBreak();
  Mp3DebugBreak();
  EXPECT_EQ(Mp3DebugBreakCount(), before + 2);
}

}  // namespace
