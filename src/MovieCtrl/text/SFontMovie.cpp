// Inflating and loading the device-font movie.
#include "MovieCtrl/text/SFontMovie.h"

#include <zlib.h>

#include <cstdlib>

#include "FontMovieData.inc"

namespace movie {

// Allocates the full inflated size up front; uncompress lowers size to the bytes it wrote, and
// that count is returned. On a failed allocation or inflate, *out stays null and the result is -1.
int32_t UncompressFontMovie(uint8_t** out) {
  *out = nullptr;
  uint8_t* buffer = static_cast<uint8_t*>(std::malloc(kFontMovieInflatedSize));
  if (!buffer) return -1;
  uLongf size = kFontMovieInflatedSize;
  if (uncompress(buffer, &size, kFontMovieStored, kFontMovieStoredSize) != Z_OK) {
    std::free(buffer);
    return -1;
  }
  *out = buffer;
  return static_cast<int32_t>(size);
}

bool SFontMovie::Load() {
  // A failure is never retried, so the data is inflated at most once per object.
  if (state_ == kLoaded) return true;
  if (state_ == kFailed) return false;
  uint8_t* data;
  int32_t size = UncompressFontMovie(&data);
  if (size < 1) {
    state_ = kFailed;
    return false;
  }
  // Not on a stage: only the definitions of its first frame matter.
  timeline_.AppendMovieData(data, static_cast<uint32_t>(size));
  std::free(data);
  timeline_.RunToFrame(0);
  // Loaded needs both no timeline error and a parsed header.
  state_ = timeline_.error || !timeline_.headerParsed ? kFailed : kLoaded;
  return state_ == kLoaded;
}

const SCharDef* SFontMovie::Font(uint16_t id) const {
  if (state_ != kLoaded) return nullptr;
  const SCharDef* ch = timeline_.FindCharacter(id);
  return ch && ch->kind == kCharFont ? ch : nullptr;
}

}  // namespace movie
