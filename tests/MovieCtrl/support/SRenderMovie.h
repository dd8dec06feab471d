#pragma once
// Plays a movie through the test host at the movie's own size (or a given one) and collects its
// frames as images: the first frame as opened, then one frame per frame step.
#include <cstdint>
#include <functional>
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

// Hands each frame to the sink as soon as it is drawn (index from 0) and keeps none of them; the
// sink returns false to stop with its own message in *error. False with a message when the movie
// cannot be read or does not start.
using FrameSink = std::function<bool(int index, const RgbImage& frame, std::string* error)>;
bool RenderMovie(const std::vector<uint8_t>& movie, const RenderOptions& options, const FrameSink& sink,
                 std::string* error);

// The same, collecting every frame.
bool RenderMovie(const std::vector<uint8_t>& movie, const RenderOptions& options, std::vector<RgbImage>* frames,
                 std::string* error);

}  // namespace movie_test
