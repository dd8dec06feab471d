#pragma once
// Plays a movie through the test host at the movie's own size (or a given one) and collects its
// frames as images: the first frame as opened, then one frame per frame step.
#include <cstdint>
#include <string>
#include <vector>

#include "SPngFile.h"

namespace movie_test {

struct RenderOptions {
  int frames = 1;
  bool highQuality = true;
  uint32_t width = 0;  // 0: the movie's own size
  uint32_t height = 0;
};

// False with a message when the movie cannot be read or does not start.
bool RenderMovie(const std::vector<uint8_t>& movie, const RenderOptions& options, std::vector<RgbImage>* frames,
                 std::string* error);

}  // namespace movie_test
