#pragma once
// The built-in device-font movie: twelve fonts (Times New Roman, Arial and Courier New, each plain,
// bold, italic and bold italic) that the program carries zlib-compressed. Text fields without
// their own outlines draw with them. Inflated and loaded on first need, at most once.
#include <cstdint>

#include "MovieCtrl/swf/Swf.h"

namespace movie {

// Font ids in the movie: a family's base id (1 Times New Roman, 9 Arial, 17 Courier New) plain,
// + 2 bold, + 4 italic, + 6 bold italic.
const uint16_t kFontTimes = 1, kFontArial = 9, kFontCourier = 17;
const uint16_t kFontBold = 2, kFontItalic = 4;

// The inflated movie in a new buffer (freed by the caller) and its size, or -1.
int32_t UncompressFontMovie(uint8_t** out);

class SFontMovie {
 public:
  SFontMovie() = default;
  SFontMovie(const SFontMovie&) = delete;
  SFontMovie& operator=(const SFontMovie&) = delete;

  // True when the fonts are available; a failure is final.
  bool Load();
  // A font of the movie by id (null when missing or not loaded).
  const SCharDef* Font(uint16_t id) const;
  int State() const { return state_; }

 private:
  enum { kNotTried = 0, kLoaded = 1, kFailed = 2 };
  int state_ = kNotTried;
  STimeline timeline_;
};

}  // namespace movie
