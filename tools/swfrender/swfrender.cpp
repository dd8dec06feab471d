// swfrender MOVIE.swf --frames N --out DIR [--quality low|high]
// Plays a movie through the native test host at the movie's own size and writes each frame as
// DIR/frame0001.png onwards; prints the frame count and the time per frame.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "MovieCtrl/player/Player.h"
#include "support/SPngFile.h"
#include "support/SRenderMovie.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: swfrender MOVIE.swf --frames N --out DIR [--quality low|high]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const char* moviePath = nullptr;
  const char* outDir = nullptr;
  int frames = 1;
  bool high = true;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    if (a == "--frames" && i + 1 < argc) {
      frames = std::atoi(argv[++i]);
    } else if (a == "--out" && i + 1 < argc) {
      outDir = argv[++i];
    } else if (a == "--quality" && i + 1 < argc) {
      std::string q = argv[++i];
      if (q != "low" && q != "high") return Usage();
      high = q == "high";
    } else if (!moviePath && a.size() && a[0] != '-') {
      moviePath = argv[i];
    } else {
      return Usage();
    }
  }
  if (!moviePath || !outDir || frames < 1) return Usage();
  std::error_code made;
  std::filesystem::create_directories(outDir, made);
  if (made) {
    std::fprintf(stderr, "swfrender: cannot create %s: %s\n", outDir, made.message().c_str());
    return 1;
  }

  std::ifstream in(moviePath, std::ios::binary);
  std::vector<uint8_t> movie((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (movie.empty()) {
    std::fprintf(stderr, "swfrender: cannot read %s\n", moviePath);
    return 1;
  }
  // The movie's own size from its header.
  STimeline header;
  header.AppendMovieData(movie.data(), static_cast<uint32_t>(std::min<size_t>(movie.size(), 64)));
  if (header.error || !header.headerParsed) {
    std::fprintf(stderr, "swfrender: %s is not a movie\n", moviePath);
    return 1;
  }
  int32_t w = (header.movieRect[1] - header.movieRect[0]) / 20;
  int32_t h = (header.movieRect[3] - header.movieRect[2]) / 20;
  if (w < 1 || h < 1 || w > 8192 || h > 8192) {
    std::fprintf(stderr, "swfrender: movie size %dx%d out of range\n", w, h);
    return 1;
  }

  movie_test::RenderOptions options;
  options.frames = frames;
  options.highQuality = high;
  options.width = static_cast<uint32_t>(w);
  options.height = static_cast<uint32_t>(h);
  // Each frame is written as soon as it is drawn and then dropped: a long movie at a large size
  // never holds more than one frame.
  std::string error;
  int written = 0;
  double writeMs = 0;
  auto start = std::chrono::steady_clock::now();
  bool rendered = movie_test::RenderMovie(
      movie, options,
      [&](int index, const movie_test::RgbImage& image, std::string* message) {
        auto writeStart = std::chrono::steady_clock::now();
        char name[32];
        std::snprintf(name, sizeof name, "/frame%04d.png", index + 1);
        if (!movie_test::WritePng(std::string(outDir) + name, image)) {
          *message = std::string("cannot write ") + outDir + name;
          return false;
        }
        ++written;
        writeMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - writeStart).count();
        return true;
      },
      &error);
  if (!rendered) {
    std::fprintf(stderr, "swfrender: %s: %s\n", moviePath, error.c_str());
    return 1;
  }
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() - writeMs;
  std::printf("%d frames, %.3f ms per frame (%dx%d, %s quality)\n", written, ms / written, w, h,
              high ? "high" : "low");
  return 0;
}
