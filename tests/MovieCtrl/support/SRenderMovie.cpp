/*
 * Plays a movie in a TestHost and turns each drawn frame into an RgbImage, either handing it to a
 * caller's sink or collecting it in a vector. With no size given, it reads the stage size from the
 * movie's header. The first image is the state after opening and a forced paint; each later one
 * follows a frame step and a paint.
 */
#include "SRenderMovie.h"

#include <algorithm>

#include "MovieCtrl/player/Player.h"
#include "STestHost.h"

namespace movie_test {

bool RenderMovie(const std::vector<uint8_t>& movie, const RenderOptions& options, std::vector<RgbImage>* frames,
                 std::string* error) {
  frames->clear();
  return RenderMovie(
      movie, options,
      [frames](int, const RgbImage& frame, std::string*) {
        frames->push_back(frame);
        return true;
      },
      error);
}

bool RenderMovie(const std::vector<uint8_t>& movie, const RenderOptions& options, const FrameSink& sink,
                 std::string* error) {
  uint32_t w = options.width, h = options.height;
  if (!w || !h) {
    STimeline header;
    header.AppendMovieData(movie.data(), static_cast<uint32_t>(std::min<size_t>(movie.size(), 64)));
    if (header.error || !header.headerParsed) {
      *error = "not a movie";
      return false;
    }
    // The rectangle is in twentieths of a pixel, so a width of 11000 gives 550 pixels.
    int32_t mw = (header.movieRect[1] - header.movieRect[0]) / 20;
    int32_t mh = (header.movieRect[3] - header.movieRect[2]) / 20;
    if (mw < 1 || mh < 1 || mw > 8192 || mh > 8192) {
      *error = "movie size out of range";
      return false;
    }
    w = static_cast<uint32_t>(mw);
    h = static_cast<uint32_t>(mh);
  }
  TestHost host(w, h);
  host.AddMovie("movie.swf", movie);
  host.Open("movie.swf");
  if (!options.highQuality) host.ControlLowQuality();
  host.Paint(true);
  if (!host.movieStarted) {
    *error = "the movie does not start";
    return false;
  }
  // StepFrame's result is not checked, so a movie that stops advancing still yields options.frames
  // images.
  for (int f = 0; f < options.frames; f++) {
    if (f > 0) {
      host.StepFrame();
      host.Paint();
    }
    RgbImage image;
    if (!BitsToImage(host.bits, w, h, &image)) {
      *error = "no bits";
      return false;
    }
    if (!sink(f, image, error)) return false;
  }
  return true;
}

}  // namespace movie_test
