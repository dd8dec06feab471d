#pragma once
// A sound as the mixer plays it: the format byte, how many samples it holds and its encoded bytes.
// The same record describes a timeline's stream sound, with the samples of one frame in place of
// the sample count.
#include <cstdint>

struct SCharDef;

namespace movie {

// Format code bits (the low byte is the movie's sound format byte).
enum : uint32_t {
  kSoundStereo = 0x01,
  kSound16Bit = 0x02,
  kSoundRateMask = 0x0C,
  kSoundCodecMask = 0xF0,
  kSoundCodecRaw = 0x00,
  kSoundCodecAdpcm = 0x10,
  kSoundCodecMp3 = 0x20,
  kSoundCodecRawLE = 0x30,
};

// Samples of 44.1 kHz that one output buffer covers, whatever the rates.
constexpr int kSamples44PerBuffer = 2048;

inline int SoundRateIndex(uint32_t format) { return (format >> 2) & 3; }
// Halvings from 44.1 kHz: 3 for 5512 Hz down to 0 for 44100 Hz.
inline int SoundRateShift(uint32_t format) { return 3 - SoundRateIndex(format); }
int SoundRate(uint32_t format);
// Bytes of one sample frame in the decoded format (width x channels).
inline int SoundFrameBytes(uint32_t format) {
  return ((format & kSound16Bit) ? 2 : 1) * ((format & kSoundStereo) ? 2 : 1);
}

struct SSound {
  uint8_t format = 0;
  uint32_t sampleCount = 0;     // event sound: samples; stream sound: samples per frame
  const uint8_t* data = nullptr;
  uint32_t length = 0;          // bytes of data
  uint32_t mp3Skip = 0;         // decoded samples dropped at the start (MP3 only)
  const SCharDef* definition = nullptr;  // which dictionary entry this sound is, for stops
  bool streamBlock = false;     // one block of a stream: more data follows in the next block
};

}  // namespace movie
