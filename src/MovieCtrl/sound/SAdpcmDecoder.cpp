/*
 * Decodes ADPCM sound into 16-bit samples. Setup resets the read position and per-channel state;
 * Decompress reads the 2-bit code size once, then either decodes frames into the caller's buffer
 * or, given a null buffer, advances over them. Bits are read most significant first through a
 * left-aligned 32-bit buffer that Refill tops up, while m_bitsLeft counts the real data bits still
 * unread so that decoding turns to silence when they run out. Each block of 4096 frames starts
 * with a raw 16-bit sample and 6-bit step index per channel, followed by 4095 coded frames.
 */
#include "MovieCtrl/sound/SAdpcmDecoder.h"

#include <algorithm>

namespace movie {
namespace {

const int16_t kStepSizes[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,   876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

// Step index change for each code with its sign bit cleared, one table per code size from 2 to 5
// bits: small magnitudes shrink the step, large ones grow it.
const int8_t kAdjust2[] = {-1, 2};
const int8_t kAdjust3[] = {-1, -1, 2, 4};
const int8_t kAdjust4[] = {-1, -1, -1, -1, 2, 4, 6, 8};
const int8_t kAdjust5[] = {-1, -1, -1, -1, -1, -1, -1, -1, 1, 2, 4, 6, 8, 10, 13, 16};
const int8_t* const kAdjust[] = {kAdjust2, kAdjust3, kAdjust4, kAdjust5};

constexpr uint32_t kBlockFrames = 4096;

}  // namespace

void SAdpcmDecoder::Setup(const SSound& sound, bool) {
  m_data = sound.data;
  m_length = sound.data ? sound.length : 0;
  m_pos = 0;
  m_bitBuffer = 0;
  m_bitCount = 0;
  m_bitsLeft = uint64_t(m_length) * 8;
  m_stereo = (sound.format & kSoundStereo) != 0;
  m_bits = 0;
  m_sample[0] = m_sample[1] = 0;
  m_index[0] = m_index[1] = 0;
  m_frame = 0;
}

void SAdpcmDecoder::Refill() {
  // Past the end of the data the buffer fills with zeros; m_bitsLeft says when that happened.
  while (m_bitCount < 25) {
    uint32_t byte = m_pos < m_length ? m_data[m_pos] : 0;
    if (m_pos < m_length) m_pos++;
    m_bitBuffer |= byte << (24 - m_bitCount);
    m_bitCount += 8;
  }
}

uint32_t SAdpcmDecoder::GetBits(int n) {
  Refill();
  // Takes the top n bits. Callers ask for at most 16, which Refill always makes available.
  uint32_t v = m_bitBuffer >> (32 - n);
  m_bitBuffer <<= n;
  m_bitCount -= n;
  m_bitsLeft = m_bitsLeft > uint64_t(n) ? m_bitsLeft - n : 0;
  return v;
}

void SAdpcmDecoder::SkipBits(uint64_t n) {
  m_bitsLeft = m_bitsLeft > n ? m_bitsLeft - n : 0;
  if (n <= uint64_t(m_bitCount)) {
    // A shift by 32 or more is undefined in C++, hence the explicit zero.
    m_bitBuffer = n >= 32 ? 0 : m_bitBuffer << n;
    m_bitCount -= int(n);
    return;
  }
  n -= uint64_t(m_bitCount);
  m_bitBuffer = 0;
  m_bitCount = 0;
  uint64_t bytes = n / 8;
  // Whole bytes are skipped by moving the byte position, capped at the data length; the leftover
  // bits are dropped from a fresh refill.
  m_pos = uint32_t(std::min<uint64_t>(m_length, m_pos + bytes));
  int rest = int(n % 8);
  if (rest) {
    Refill();
    m_bitBuffer <<= rest;
    m_bitCount -= rest;
  }
}

bool SAdpcmDecoder::ReadCodeSize() {
  if (!m_bits) {
    if (m_bitsLeft < 2) return false;
    // The 2-bit field 0..3 gives a code size of 2..5 bits; it is read once and kept until the next
    // Setup.
    m_bits = int(GetBits(2)) + 2;
  }
  return true;
}

void SAdpcmDecoder::DecodeFrames(int16_t* out, uint32_t frames) {
  const int channels = m_stereo ? 2 : 1;
  const int bits = m_bits;
  const int8_t* adjust = kAdjust[bits - 2];
  // For 4-bit codes signBit is 8 and topBit is 4. Code 0101 with step 16 gives 16 (bit 4) plus 0
  // (bit 2) plus 4 (bit 1) plus the final half step 2, so diff is 22, added because the sign bit
  // is clear; the index then moves by kAdjust4[5], which is 4.
  const uint32_t signBit = 1u << (bits - 1);
  const uint32_t topBit = 1u << (bits - 2);
  const uint64_t codeBits = uint64_t(bits) * uint64_t(channels);
  const uint64_t headerBits = 22u * uint64_t(channels);
  for (uint32_t f = 0; f < frames; f++) {
    m_frame++;
    // m_frame is raised first, so frames 1, 4097, 8193 and so on are headers.
    bool header = (m_frame & 0xFFF) == 1;
    if (m_bitsLeft < (header ? headerBits : codeBits)) {
      // The data ended: the rest is silence.
      std::fill(out, out + size_t(frames - f) * channels, int16_t(0));
      m_bitsLeft = 0;
      return;
    }
    for (int c = 0; c < channels; c++) {
      if (header) {
        m_sample[c] = int16_t(GetBits(16));
        m_index[c] = int32_t(GetBits(6));
        // The 6-bit field can reach 63 only, but the clamp keeps the index inside the 89-entry
        // table.
        if (m_index[c] > 88) m_index[c] = 88;
      } else {
        uint32_t code = GetBits(bits);
        int32_t step = kStepSizes[m_index[c]];
        int32_t diff = 0;
        for (uint32_t mask = topBit; mask; mask >>= 1) {
          if (code & mask) diff += step;
          step >>= 1;
        }
        diff += step;
        int32_t s = (code & signBit) ? m_sample[c] - diff : m_sample[c] + diff;
        m_sample[c] = std::clamp(s, -32768, 32767);
        m_index[c] = std::clamp(m_index[c] + adjust[code & ~signBit], 0, 88);
      }
      *out++ = int16_t(m_sample[c]);
    }
  }
}

void SAdpcmDecoder::Decompress(uint8_t* out, uint32_t count) {
  const int channels = m_stereo ? 2 : 1;
  if (!ReadCodeSize()) {
    // Without a code size there is nothing to decode, so the caller gets count frames of silence.
    if (out) std::fill(reinterpret_cast<int16_t*>(out), reinterpret_cast<int16_t*>(out) + size_t(count) * channels, int16_t(0));
    return;
  }
  if (out) {
    DecodeFrames(reinterpret_cast<int16_t*>(out), count);
    return;
  }
  // Skipping: inside a block decode up to the block's end, then whole blocks by bit count, then
  // decode what is left of the last block, so the frame counter stays on its blocks.
  int16_t scratch[1024];
  const uint32_t piece = m_stereo ? 512 : 1024;
  while (count) {
    uint32_t inBlock = m_frame % kBlockFrames;
    if (inBlock == 0 && count >= kBlockFrames) {
      uint64_t blocks = count / kBlockFrames;
      // Each block costs, per channel, 22 header bits plus 4095 codes; two mono blocks of 4-bit
      // codes skip 2 × (4 × 4095 + 22) = 32804 bits.
      SkipBits(blocks * (uint64_t(m_bits) * 4095 + 22) * uint64_t(channels));
      m_frame += uint32_t(blocks * kBlockFrames);
      count -= uint32_t(blocks * kBlockFrames);
      continue;
    }
    // Capping n at 1024 mono or 512 stereo frames keeps n × channels within the 1024 samples of
    // scratch.
    uint32_t n = std::min(count, piece);
    if (inBlock) n = std::min(n, kBlockFrames - inBlock);
    DecodeFrames(scratch, n);
    count -= n;
  }
}

}  // namespace movie
