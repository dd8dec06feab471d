/*
 * Holds the Layer III constant tables and the numeric helpers the header declares: band
 * boundaries, scale-factor lengths and partitions, a table-driven CRC-16, a cube root built on
 * frexp, power-of-two scaling, and the conversion of 32 synthesis sums to 16-bit samples. CubeRoot
 * depends on ScaleByPowerOf2 for its exponent part, and the CRC table is built on first use.
 */
#include "mp3/Mp3Tables.h"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Each row's long boundaries run from 0 to 576 in 22 bands, and its short boundaries run from 0 to
// 192, the lines of one window; rows follow the header's sample-rate numbering.
const Mp3BandTable kMp3Bands[9] = {
    // MPEG-1 44100
    {{0, 4, 8, 12, 16, 20, 24, 30, 36, 44, 52, 62, 74, 90, 110, 134, 162, 196, 238, 288, 342, 418, 576},
     {0, 4, 8, 12, 16, 22, 30, 40, 52, 66, 84, 106, 136, 192}},
    // MPEG-1 48000
    {{0, 4, 8, 12, 16, 20, 24, 30, 36, 42, 50, 60, 72, 88, 106, 128, 156, 190, 230, 276, 330, 384, 576},
     {0, 4, 8, 12, 16, 22, 28, 38, 50, 64, 80, 100, 126, 192}},
    // MPEG-1 32000
    {{0, 4, 8, 12, 16, 20, 24, 30, 36, 44, 54, 66, 82, 102, 126, 156, 194, 240, 296, 364, 448, 550, 576},
     {0, 4, 8, 12, 16, 22, 30, 42, 58, 78, 104, 138, 180, 192}},
    // MPEG-2 22050
    {{0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 576},
     {0, 4, 8, 12, 18, 24, 32, 42, 56, 74, 100, 132, 174, 192}},
    // MPEG-2 24000
    {{0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 114, 136, 162, 194, 232, 278, 332, 394, 464, 540, 576},
     {0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 136, 180, 192}},
    // MPEG-2 16000
    {{0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 576},
     {0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 134, 174, 192}},
    // MPEG-2.5 11025
    {{0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 576},
     {0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 134, 174, 192}},
    // MPEG-2.5 12000
    {{0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 576},
     {0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 134, 174, 192}},
    // MPEG-2.5 8000
    {{0, 12, 24, 36, 48, 60, 72, 88, 108, 132, 160, 192, 232, 280, 336, 400, 476, 566, 568, 570, 572, 574, 576},
     {0, 8, 16, 24, 36, 52, 72, 96, 124, 160, 162, 164, 166, 192}},
};

const uint8_t kMp3Slen[2][16] = {{0, 0, 0, 0, 3, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4},
                                 {0, 1, 2, 3, 0, 1, 2, 3, 1, 2, 3, 1, 2, 3, 2, 3}};

const uint8_t kMp3LsfPartitions[6][3][4] = {
    {{6, 5, 5, 5}, {9, 9, 9, 9}, {6, 9, 9, 9}},     {{6, 5, 7, 3}, {9, 9, 12, 6}, {6, 9, 12, 6}},
    {{11, 10, 0, 0}, {18, 18, 0, 0}, {15, 18, 0, 0}}, {{7, 7, 7, 0}, {12, 12, 12, 0}, {6, 15, 12, 0}},
    {{6, 6, 6, 3}, {12, 9, 9, 6}, {6, 12, 9, 6}},   {{8, 8, 5, 0}, {15, 12, 9, 0}, {6, 18, 9, 0}},
};

const uint8_t kMp3Pretab[22] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 3, 3, 3, 2, 0};

namespace {
struct CrcTable {
  uint16_t t[256];
  CrcTable() {
    for (unsigned i = 0; i < 256; ++i) {
      // Byte i starts in the high half and is shifted eight times, with the polynomial folded in
      // whenever bit 15 drops out; the uint16_t store cuts the bits above 15.
      unsigned c = i << 8;
      for (int k = 0; k < 8; ++k) c = (c & 0x8000) ? ((c << 1) ^ 0x8005) : (c << 1);
      t[i] = uint16_t(c);
    }
  }
};
const CrcTable& Crc() {
  static const CrcTable table;
  return table;
}
}  // namespace

uint16_t Mp3Crc16(const uint8_t* bytes, size_t bits, uint16_t crc) {
  const CrcTable& tab = Crc();
  size_t i = 0;
  // Whole bytes go through the table, indexed by crc's high byte xor the input byte. Leftover bits
  // (3 when bits is 19) are taken most significant first from the next byte. Zero bits returns crc
  // unchanged.
  for (; bits >= 8; bits -= 8, ++i) crc = uint16_t((crc << 8) ^ tab.t[((crc >> 8) ^ bytes[i]) & 0xFF]);
  for (size_t b = 0; b < bits; ++b) {
    const unsigned bit = (bytes[i] >> (7 - b)) & 1;
    const unsigned top = (crc >> 15) & 1;
    crc = uint16_t(crc << 1);
    if (top ^ bit) crc ^= 0x8005;
  }
  return crc;
}

float ScaleByPowerOf2(float x, int n) {
  if (n == 0) return x;
  if (n == 1) return x + x;
  // Steps of 30 keep every shift below the width of unsigned: n = 70 becomes x * 2^30 * 2^30 *
  // 2^10.
  while (n > 30) {
    x *= float(1u << 30);
    n -= 30;
  }
  while (n < -30) {
    x /= float(1u << 30);
    n += 30;
  }
  return n > 0 ? x * float(1u << n) : x / float(1u << -n);
}

float CubeRoot(float x) {
  if (x == 0.0f || !std::isfinite(x)) return x;
  const bool neg = x < 0;
  int e = 0;
  // frexp gives |x| = m * 2^e with m in [0.5, 1); the polynomial estimates the cube root of m, and
  // the next two lines refine it by one Halley step.
  const double m = std::frexp(double(neg ? -x : x), &e);
  double r = ((((((-0.14526389938548637 * m + 0.7849323449766392) * m - 1.8346927748361308) * m +
                 2.4469312256353444) * m - 2.114994941673713) * m + 1.508191937815849) * m +
              0.35489576504391984);
  const double r3 = r * r * r;
  r = r * (r3 + 2 * m) / (2 * r3 + m);
  static const double kThirds[5] = {0.6299605249474366, 0.7937005259840998, 1.0, 1.2599210498948732,
                                    1.5874010519681994};
  // e = 3 * (e / 3) + e % 3 with both truncated toward zero, so the index lies in 0..4; for e = -4
  // it is 1, and the power-of-two part is -1.
  r *= kThirds[e % 3 + 2];
  const float f = ScaleByPowerOf2(float(r), e / 3);
  return neg ? -f : f;
}

void Mp3ToSamples32(const float* sum, int16_t* pcm) {
#if defined(__SSE2__)
  const __m128 lo = _mm_set1_ps(-32767.0f), hi = _mm_set1_ps(32767.0f), half = _mm_set1_ps(0.5f);
  const __m128 sign = _mm_set1_ps(-0.0f);
  for (int j = 0; j < 32; j += 8) {
    __m128 a = _mm_min_ps(_mm_max_ps(_mm_loadu_ps(sum + j), lo), hi);
    __m128 b = _mm_min_ps(_mm_max_ps(_mm_loadu_ps(sum + j + 4), lo), hi);
    // OR-ing the clamped value's sign bit into 0.5 adds plus or minus a half, so the truncating
    // conversion rounds half away from zero, as Mp3ToSample does.
    a = _mm_add_ps(a, _mm_or_ps(_mm_and_ps(a, sign), half));
    b = _mm_add_ps(b, _mm_or_ps(_mm_and_ps(b, sign), half));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pcm + j),
                     _mm_packs_epi32(_mm_cvttps_epi32(a), _mm_cvttps_epi32(b)));
  }
#else
  for (int j = 0; j < 32; ++j) pcm[j] = Mp3ToSample(sum[j]);
#endif
}
