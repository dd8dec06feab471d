/*
 * Walks a byte string as back-to-back Layer III frames from offset 0, parsing each four-byte
 * header with CMpegHeader and reading the side information that follows through the Bits reader.
 * CensusOf tallies what it finds into a SideInfoCensus, stops at the first header that fails to
 * parse or frame that overruns the data, and flags the census bad unless the walk lands exactly on
 * the end. FrameOffsets repeats the same walk but keeps only frame starts, and MainDataBegin reads
 * the first side-information field of one frame.
 */
#include "FrameCensus.h"

#include "mp3/MpegHeader.h"

namespace mp3test {
namespace {

struct Bits {
  const uint8_t* p;
  size_t size, pos = 0;  // pos in bits
  Bits(const uint8_t* d, size_t n) : p(d), size(n) {}
  // Reads n bits most significant first and advances pos; bits past size read as zero, so a short
  // body never reads outside the buffer. Example: byte 0xA0, Get(3) gives binary 101, which is 5.
  unsigned Get(int n) {
    unsigned v = 0;
    for (int i = 0; i < n; ++i, ++pos) {
      const size_t byte = pos >> 3;
      const unsigned bit = byte < size ? (p[byte] >> (7 - (pos & 7))) & 1u : 0u;
      v = (v << 1) | bit;
    }
    return v;
  }
};

}  // namespace

SideInfoCensus CensusOf(const std::vector<uint8_t>& mp3) {
  SideInfoCensus c;
  size_t pos = 0;
  while (pos + 4 <= mp3.size()) {
    const uint32_t word = uint32_t(mp3[pos]) << 24 | uint32_t(mp3[pos + 1]) << 16 |
                          uint32_t(mp3[pos + 2]) << 8 | mp3[pos + 3];
    CMpegHeader h;
    if (!h.Parse(word)) {
      c.badFrame = true;
      break;
    }
    // FrameLength is in bits, so dividing by 8 gives the frame's byte length.
    const size_t len = h.FrameLength() / 8;
    if (pos + len > mp3.size()) {
      c.badFrame = true;
      break;
    }
    ++c.frames;
    c.samplesPerFrame = h.SamplesPerFrame();
    c.channels = int(h.channels);
    c.sampleRate = int(h.sampleRate);
    c.versionIndex = int(h.versionIndex);
    const int kbps = int(h.bitRate / 1000);
    // A bitrateMin of 0 means unset, so the first frame always sets it.
    if (!c.bitrateMin || kbps < c.bitrateMin) c.bitrateMin = kbps;
    if (kbps > c.bitrateMax) c.bitrateMax = kbps;
    if (h.mode == 1 && (h.modeExtension & 2)) ++c.msFrames;
    if (h.mode == 1 && (h.modeExtension & 1)) ++c.isFrames;
    if (h.crcPresent) ++c.crcFrames;
    const bool mpeg1 = h.versionIndex == 0;
    const int nch = int(h.channels);
    Bits b(mp3.data() + pos + 4 + (h.crcPresent ? 2 : 0), len - 4);
    const unsigned mdb = b.Get(mpeg1 ? 9 : 8);
    if (mdb) ++c.reservoirFrames;
    // Skips the private bits: 5 or 3 for MPEG-1 mono or stereo, 1 or 2 otherwise.
    b.Get(mpeg1 ? (nch == 1 ? 5 : 3) : (nch == 1 ? 1 : 2));
    if (mpeg1) b.Get(4 * nch);
    for (int gr = 0; gr < (mpeg1 ? 2 : 1); ++gr) {
      for (int ch = 0; ch < nch; ++ch) {
        ++c.granules;
        b.Get(12);
        b.Get(9);
        const int gain = int(b.Get(8));
        if (gain > c.maxGlobalGain) c.maxGlobalGain = gain;
        b.Get(mpeg1 ? 4 : 9);
        if (b.Get(1)) {
          const unsigned type = b.Get(2), mixed = b.Get(1);
          if (type == 1) ++c.startBlocks;
          if (type == 2) ++c.shortBlocks;
          if (type == 3) ++c.stopBlocks;
          if (mixed) ++c.mixedBlocks;
          // Two 5-bit table selects plus three 3-bit subblock gains.
          b.Get(10 + 9);
        } else {
          // Three 5-bit table selects plus 4- and 3-bit region counts.
          b.Get(15 + 7);
        }
        b.Get(mpeg1 ? 3 : 2);
      }
    }
    pos += len;
  }
  // Catches stray bytes left after the last whole frame.
  if (pos != mp3.size()) c.badFrame = true;
  return c;
}

std::vector<size_t> FrameOffsets(const std::vector<uint8_t>& mp3) {
  std::vector<size_t> out;
  size_t pos = 0;
  while (pos + 4 <= mp3.size()) {
    CMpegHeader h;
    if (!h.Parse(uint32_t(mp3[pos]) << 24 | uint32_t(mp3[pos + 1]) << 16 | uint32_t(mp3[pos + 2]) << 8 |
                 mp3[pos + 3]))
      break;
    const size_t len = h.FrameLength() / 8;
    if (pos + len > mp3.size()) break;
    out.push_back(pos);
    pos += len;
  }
  return out;
}

unsigned MainDataBegin(const std::vector<uint8_t>& mp3, size_t offset) {
  if (offset + 4 > mp3.size()) return 0;
  CMpegHeader h;
  if (!h.Parse(uint32_t(mp3[offset]) << 24 | uint32_t(mp3[offset + 1]) << 16 |
               uint32_t(mp3[offset + 2]) << 8 | mp3[offset + 3]))
    return 0;
  const size_t at = offset + 4 + (h.crcPresent ? 2 : 0);
  // The size is clamped to 0 past the end, so Get then returns 0.
  Bits b(mp3.data() + at, at < mp3.size() ? mp3.size() - at : 0);
  return b.Get(h.versionIndex == 0 ? 9 : 8);
}

}  // namespace mp3test
