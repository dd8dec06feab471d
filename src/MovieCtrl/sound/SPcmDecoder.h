#pragma once
// Raw samples as stored (8-bit unsigned or 16-bit little-endian, interleaved).
#include "MovieCtrl/sound/SSoundDecoder.h"

namespace movie {

class SPcmDecoder : public SSoundDecoder {
 public:
  void Setup(const SSound& sound, bool reset) override;
  void Decompress(uint8_t* out, uint32_t count) override;

 private:
  const uint8_t* m_data = nullptr;
  uint32_t m_length = 0;
  uint32_t m_format = 0;
  uint32_t m_frameBytes = 1;
  uint64_t m_position = 0;  // frames
};

}  // namespace movie
