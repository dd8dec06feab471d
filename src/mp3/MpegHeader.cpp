/*
 * Decodes a 32-bit MPEG audio header word into its fields. For a Layer III word that passes the
 * checks, it also works out the channel count, sample rate, bit rate, frame length in bits and
 * duration; any other word leaves every field zero. SamplesPerFrame indexes kSamples by
 * versionIndex and layer and gives 0 on a cleared header.
 */
#include "mp3/MpegHeader.h"

namespace {
const int kSampleRates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
// kbit/s by (0 for MPEG-1, 3 for the lower rates) + layer - 1, and bit-rate index.
const int kBitRates[6][15] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
};
const int kSamples[3][3] = {{384, 1152, 1152}, {384, 1152, 576}, {384, 1152, 576}};
}  // namespace

void CMpegHeader::Clear() {
  sync = versionExt = version = layer = crcPresent = bitRateIndex = sampleRateIndex = padding = 0;
  privateBit = mode = modeExtension = copyright = original = emphasis = valid = 0;
  versionIndex = channels = sampleRate = bitRate = frameLengthBits = 0;
  durationMs = 0.0;
}

bool CMpegHeader::Parse(uint32_t w) {
  sync = w >> 21;
  versionExt = (w >> 20) & 1;
  version = (w >> 19) & 1;
  // The two-bit field counts down, so 1 gives layer 3; crcPresent is set when the protection bit
  // is 0.
  layer = 4 - ((w >> 17) & 3);
  crcPresent = ((w >> 16) & 1) == 0;
  bitRateIndex = (w >> 12) & 15;
  sampleRateIndex = (w >> 10) & 3;
  padding = (w >> 9) & 1;
  privateBit = (w >> 8) & 1;
  mode = (w >> 6) & 3;
  modeExtension = (w >> 4) & 3;
  copyright = (w >> 3) & 1;
  original = (w >> 2) & 1;
  emphasis = w & 3;
  // Refuses bit-rate indices 0 and 15, sample-rate index 3, and versionExt 0 together with version
  // 1.
  bool ok = sync == 0x7FF && layer == 3 && bitRateIndex >= 1 && bitRateIndex <= 14 &&
            sampleRateIndex <= 2 && !(versionExt == 0 && version == 1);
  if (!ok) {
    Clear();
    return false;
  }
  valid = 1;
  versionIndex = version ? 0 : (versionExt ? 1 : 2);
  channels = mode == 3 ? 1 : 2;
  sampleRate = kSampleRates[versionIndex][sampleRateIndex];
  bitRate = kBitRates[(versionIndex == 0 ? 0 : 3) + layer - 1][bitRateIndex] * 1000u;
  const uint32_t slot = layer == 1 ? 32 : 8;
  // Example: MPEG-1 at 128 kbit/s and 44100 Hz without padding gives 128000 / 8 * 1152 / 44100 =
  // 417 slots (truncated), which is 3336 bits, with durationMs about 26.12.
  frameLengthBits = ((bitRate / slot * SamplesPerFrame()) / sampleRate + padding) * slot;
  durationMs = SamplesPerFrame() * 1000.0 / sampleRate;
  return true;
}

int CMpegHeader::SamplesPerFrame() const {
  if (layer < 1 || layer > 3 || versionIndex > 2) return 0;
  return kSamples[versionIndex][layer - 1];
}
