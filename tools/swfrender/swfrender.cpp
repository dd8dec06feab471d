// swfrender MOVIE.swf --frames N --out DIR [--quality low|high]
// swfrender MOVIE.swf --audio OUT.wav [--seconds S] [--rate 44|22|11|5]: the sound mix instead.
// Plays a movie through the native test host at the movie's own size and writes each frame as
// DIR/frame0001.png onwards; prints the frame count and the time per frame.
#include <algorithm>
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
#include "support/SAudioRender.h"
#include "support/SPngFile.h"
#include "support/SRenderMovie.h"

namespace {

// The largest surface side swfrender draws (a 4096 x 4096 frame is 64 MiB of 32-bit pixels).
const int32_t kMaxSide = 4096;

int Usage() {
  std::fprintf(stderr, "usage: swfrender MOVIE.swf --frames N --out DIR [--quality low|high]\n"
                       "       swfrender MOVIE.swf --audio OUT.wav [--seconds S] [--rate 44|22|11|5]\n");
  return 2;
}

}  // namespace

// Plays the movie with the offline mixer and writes what the sound device would have played.
int RenderAudioFile(const char* moviePath, const char* wavPath, double seconds, uint32_t format) {
  std::ifstream in(moviePath, std::ios::binary);
  std::vector<uint8_t> movie((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  STimeline header;
  header.AppendMovieData(movie.data(), static_cast<uint32_t>(std::min<size_t>(movie.size(), 64)));
  if (movie.empty() || header.error || !header.headerParsed) {
    std::fprintf(stderr, "swfrender: %s is not a movie\n", moviePath);
    return 1;
  }
  if (seconds <= 0) seconds = 10;
  movie_test::AudioRender render;
  render.format = format;
  std::string error;
  if (!movie_test::RenderAudio(movie, static_cast<uint32_t>(seconds * 1000), &render, &error)) {
    std::fprintf(stderr, "swfrender: %s: %s\n", moviePath, error.c_str());
    return 1;
  }
  if (!movie_test::WriteWav(wavPath, render)) {
    std::fprintf(stderr, "swfrender: cannot write %s\n", wavPath);
    return 1;
  }
  std::printf("%zu bytes of sound\n", render.pcm.size());
  return 0;
}

int main(int argc, char** argv) {
  const char* moviePath = nullptr;
  const char* outDir = nullptr;
  const char* audioPath = nullptr;
  double seconds = 0;
  uint32_t audioFormat = 11;
  int frames = 1;
  bool high = true;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    if (a == "--frames" && i + 1 < argc) {
      frames = std::atoi(argv[++i]);
    } else if (a == "--audio" && i + 1 < argc) {
      audioPath = argv[++i];
    } else if (a == "--seconds" && i + 1 < argc) {
      seconds = std::atof(argv[++i]);
    } else if (a == "--rate" && i + 1 < argc) {
      int k = std::atoi(argv[++i]);
      audioFormat = (k == 44 ? 15u : k == 11 ? 7u : k == 5 ? 3u : 11u);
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
  if (moviePath && audioPath) return RenderAudioFile(moviePath, audioPath, seconds, audioFormat);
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
  if (w < 1 || h < 1 || w > 65535 || h > 65535) {
    std::fprintf(stderr, "swfrender: movie size %dx%d out of range\n", w, h);
    return 1;
  }
  // The surface is bounded whatever the header declares: a larger movie is shown scaled down
  // to fit (the player scales it like a window of that size would).
  if (w > kMaxSide || h > kMaxSide) {
    double k = std::min(double(kMaxSide) / w, double(kMaxSide) / h);
    int32_t sw = std::max(1, int32_t(w * k)), sh = std::max(1, int32_t(h * k));
    std::fprintf(stderr, "swfrender: movie size %dx%d is over %dx%d; rendering it scaled to %dx%d\n", w, h, kMaxSide,
                 kMaxSide, sw, sh);
    w = sw;
    h = sh;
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
