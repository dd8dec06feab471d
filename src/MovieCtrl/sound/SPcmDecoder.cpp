#include "MovieCtrl/sound/SPcmDecoder.h"

#include <cstring>

namespace movie {

void SPcmDecoder::Setup(const SSound& sound, bool) {
  m_data = sound.data;
  m_length = sound.data ? sound.length : 0;
  m_format = sound.format;
  m_frameBytes = uint32_t(SoundFrameBytes(sound.format));
  m_position = 0;
}

void SPcmDecoder::Decompress(uint8_t* out, uint32_t count) {
  if (out) {
    // A sample count larger than the data holds plays the frames beyond it as silence.
    uint64_t have = m_length / m_frameBytes;
    uint64_t take = m_position < have ? have - m_position : 0;
    if (take > count) take = count;
    if (take) std::memcpy(out, m_data + m_position * m_frameBytes, size_t(take * m_frameBytes));
    if (take < count) FillSilence(out + take * m_frameBytes, uint32_t(count - take), m_format);
  }
  m_position += count;
}

}  // namespace movie
