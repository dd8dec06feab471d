#pragma once
#include <cstddef>
#include <cmath>
#include <cstdint>

// Constant tables of Layer III and the small numeric helpers that the decoder and its tests share.

// One Huffman code book: size x size pairs (x * size + y), the escape width (linbits) and the
// code words with their lengths. Entry 32 is count1 table A; entries 0, 4, 14 and 33 have no codes.
struct Mp3HuffSource {
  unsigned size;
  unsigned linbits;
  const uint16_t* codes;
  const uint8_t* lengths;
};
extern const Mp3HuffSource kMp3HuffSources[34];

// Scale-factor band boundaries (lines within one granule, or within one short window) by
// sample-rate number 0..8 (44100, 48000, 32000, 22050, 24000, 16000, 11025, 12000, 8000).
struct Mp3BandTable {
  uint16_t longBands[23];
  uint16_t shortBands[14];
};
extern const Mp3BandTable kMp3Bands[9];

extern const uint8_t kMp3Slen[2][16];           // MPEG-1 slen1 / slen2 by scalefac_compress
extern const uint8_t kMp3LsfPartitions[6][3][4];  // by partition index, block kind (long, short, mixed)
extern const uint8_t kMp3Pretab[22];

// CRC-16 with polynomial 0x8005 over `bits` bits (most significant first), starting from `crc`.
uint16_t Mp3Crc16(const uint8_t* bytes, size_t bits, uint16_t crc = 0xFFFF);

// Cube root of |x| with the sign of x; close to float precision over the whole float range.
float CubeRoot(float x);
// x * 2^n by repeated doubling or halving in powers (0 gives x).
float ScaleByPowerOf2(float x, int n);

// A synthesis sum turned into an output sample: rounded to nearest, clipped to -32767..32767.
inline int16_t Mp3ToSample(double v) {
  v = v > -32767.0 ? v : -32767.0;
  v = v < 32767.0 ? v : 32767.0;
  // Half away from zero.
  return int16_t(int(v + std::copysign(0.5, v)));
}

// 32 sums at once, with the same result as Mp3ToSample on each: the synthesis's own conversion.
void Mp3ToSamples32(const double* sums, int16_t* samples);
