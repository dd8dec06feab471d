#pragma once
// Decompressors: each playing channel owns one that turns its sound's bytes into samples in the
// sound's own format (interleaved left, right), or skips samples without producing them.
#include <cstdint>

#include "MovieCtrl/sound/SSound.h"

namespace movie {

class SSoundDecoder {
 public:
  virtual ~SSoundDecoder() = default;
  // Starts at the beginning of the record's data. reset asks a decoder that carries state from one
  // block to the next (MP3) to forget it; a stream's later blocks come with reset false.
  virtual void Setup(const SSound& sound, bool reset) = 0;
  // Writes count sample frames to out, or skips them when out is null. What the data cannot
  // supply is silence.
  virtual void Decompress(uint8_t* out, uint32_t count) = 0;
  // A stream's next block, handed over before its turn to a decoder that reads across block
  // ends (an MP3 frame is only known to end where the next header starts); its own turn then
  // comes without a Setup. False when the decoder takes one block at a time.
  virtual bool ReadAhead(const SSound& block) {
    (void)block;
    return false;
  }
  // No block follows the ones given: what the decoder holds back is decoded to its end.
  virtual void EndOfStream() {}
  // Room for this many bytes of a stream's blocks held at once, made ahead (window thread, under
  // the mixer's lock) so that taking blocks on the mixing thread never allocates.
  virtual void ReserveStream(uint32_t bytes) { (void)bytes; }
};

// The decompressor for a codec (format & 0xF0), or null for an unknown codec or no memory.
SSoundDecoder* MakeSoundDecoder(uint32_t codec);

// Writes count frames of silence in the given format.
void FillSilence(uint8_t* out, uint32_t count, uint32_t format);

}  // namespace movie
