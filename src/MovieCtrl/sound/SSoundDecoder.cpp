/*
 * Holds format helpers and the decoder factory. The rate comes from a table indexed by the two
 * rate bits, and silence is 0 for 16-bit and 0x80, the centre, for unsigned 8-bit samples.
 * MakeSoundDecoder chooses a decoder from the codec bits.
 */
#include "MovieCtrl/sound/SSoundDecoder.h"

#include <cstring>
#include <new>

#include "MovieCtrl/sound/SAdpcmDecoder.h"
#include "MovieCtrl/sound/SMp3Decoder.h"
#include "MovieCtrl/sound/SPcmDecoder.h"

namespace movie {

int SoundRate(uint32_t format) {
  static const int kRates[4] = {5512, 11025, 22050, 44100};
  return kRates[SoundRateIndex(format)];
}

void FillSilence(uint8_t* out, uint32_t count, uint32_t format) {
  // Fills count frames, each SoundFrameBytes(format) long.
  std::memset(out, (format & kSound16Bit) ? 0 : 0x80, size_t(count) * SoundFrameBytes(format));
}

// Both raw codes share SPcmDecoder. An unknown codec or a failed allocation gives null, and the
// caller owns the new decoder.
SSoundDecoder* MakeSoundDecoder(uint32_t codec) {
  switch (codec & kSoundCodecMask) {
    case kSoundCodecRaw:
    case kSoundCodecRawLE:
      return new (std::nothrow) SPcmDecoder;
    case kSoundCodecAdpcm:
      return new (std::nothrow) SAdpcmDecoder;
    case kSoundCodecMp3:
      return new (std::nothrow) SMp3Decoder;
    default:
      return nullptr;
  }
}

}  // namespace movie
