// swfrender MOVIE.swf --frames N --out DIR [--quality low|high]
// Plays a movie through the native test host at the movie's own size and writes each frame as
// DIR/frame0001.png onwards; prints the frame count and the time per frame.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "MovieCtrl/STimeline.h"
#include "support/SPngFile.h"
#include "support/STestHost.h"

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

  movie_test::TestHost host(static_cast<uint32_t>(w), static_cast<uint32_t>(h));
  host.AddMovie(moviePath, movie);
  auto start = std::chrono::steady_clock::now();
  host.Open(moviePath);
  if (!high) host.ControlLowQuality();
  host.Paint(true);
  if (!host.movieStarted) {
    std::fprintf(stderr, "swfrender: the movie does not start\n");
    return 1;
  }
  int written = 0;
  for (int f = 0; f < frames; f++) {
    if (f > 0) {
      host.StepFrame();
      host.Paint();
    }
    movie_test::RgbImage image;
    if (!movie_test::BitsToImage(host.bits, static_cast<uint32_t>(w), static_cast<uint32_t>(h), &image)) {
      std::fprintf(stderr, "swfrender: no bits to save\n");
      return 1;
    }
    char name[32];
    std::snprintf(name, sizeof name, "/frame%04d.png", f + 1);
    if (!movie_test::WritePng(std::string(outDir) + name, image)) {
      std::fprintf(stderr, "swfrender: cannot write %s%s\n", outDir, name);
      return 1;
    }
    written++;
  }
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::printf("%d frames, %.3f ms per frame (%dx%d, %s quality)\n", written, ms / written, w, h,
              high ? "high" : "low");
  return 0;
}
