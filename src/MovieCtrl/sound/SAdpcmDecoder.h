#pragma once
// The movie format's ADPCM: 2 to 5 bit codes over IMA step sizes, a block header (sample and step
// index per channel) every 4096 frames. Output is always 16-bit signed.
#include "MovieCtrl/sound/SSoundDecoder.h"

namespace movie {

class SAdpcmDecoder : public SSoundDecoder {
 public:
  void Setup(const SSound& sound, bool reset) override;
  void Decompress(uint8_t* out, uint32_t count) override;

 private:
  uint32_t GetBits(int n);
  void SkipBits(uint64_t n);
  void Refill();
  bool ReadCodeSize();
  void DecodeFrames(int16_t* out, uint32_t frames);

  const uint8_t* m_data = nullptr;
  uint32_t m_length = 0;
  uint32_t m_pos = 0;          // next byte to load into the bit buffer
  uint32_t m_bitBuffer = 0;    // left-aligned
  int m_bitCount = 0;
  uint64_t m_bitsLeft = 0;     // bits of data not yet consumed
  bool m_stereo = false;
  int m_bits = 0;              // code size, 0 until read
  int32_t m_sample[2] = {};
  int32_t m_index[2] = {};
  uint32_t m_frame = 0;        // frames decoded since Setup
};

}  // namespace movie
