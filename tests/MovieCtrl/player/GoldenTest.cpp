// Hand-made movies (tools/swfwriter/test_movies.py, written at test time) rendered through the
// player must match their golden frames exactly. Regenerate the goldens with
// tools/swfwriter/make_goldens.py after a deliberate change, and look at them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "../support/SRenderMovie.h"

namespace {

#ifndef _WIN32
bool Shell(const std::string& cmd) { return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0; }

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

struct MovieEntry {
  std::string name;
  int frames;
};

class GoldenMovies : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char dir[] = "/tmp/player-golden-XXXXXX";
    if (!mkdtemp(dir)) return;
    dir_ = dir;
    std::string writer = std::string(PYTHON_EXE) + " " SOURCE_DIR "/tools/swfwriter/test_movies.py";
    if (!Shell(writer + " " + dir_)) return;
    std::string list = dir_ + "/list.txt";
    if (std::system((writer + " --list >" + list).c_str()) != 0) return;
    std::vector<uint8_t> text = ReadFile(list);
    std::istringstream in(std::string(text.begin(), text.end()));
    MovieEntry e;
    while (in >> e.name >> e.frames) movies_.push_back(e);
  }
  static void TearDownTestSuite() {
    // Kept when something failed: the rendered frames are written next to the movies.
    if (!dir_.empty() && !::testing::UnitTest::GetInstance()->current_test_suite()->failed_test_count())
      Shell("rm -rf " + dir_);
  }
  static std::string dir_;
  static std::vector<MovieEntry> movies_;
};
std::string GoldenMovies::dir_;
std::vector<MovieEntry> GoldenMovies::movies_;
#endif

}  // namespace

#ifndef _WIN32
TEST_F(GoldenMovies, EveryFrameMatchesItsGolden) {
  ASSERT_GE(movies_.size(), 6u) << "the movie writer did not run (" PYTHON_EXE ")";
  for (const MovieEntry& m : movies_) {
    SCOPED_TRACE(m.name);
    std::vector<uint8_t> movie = ReadFile(dir_ + "/" + m.name + ".swf");
    ASSERT_FALSE(movie.empty());
    movie_test::RenderOptions options;
    options.frames = m.frames;
    std::vector<movie_test::RgbImage> frames;
    std::string error;
    ASSERT_TRUE(movie_test::RenderMovie(movie, options, &frames, &error)) << error;
    for (int f = 0; f < m.frames; f++) {
      char name[64];
      std::snprintf(name, sizeof name, "/frame%04d.png", f + 1);
      std::string golden = std::string(SOURCE_DIR "/tests/MovieCtrl/player/golden/") + m.name + name;
      movie_test::RgbImage want;
      ASSERT_TRUE(movie_test::ReadPng(golden, &want)) << golden;
      ASSERT_EQ(frames[f].width, want.width);
      ASSERT_EQ(frames[f].height, want.height);
      size_t differing = 0, first = 0;
      for (size_t i = 0; i < want.rgb.size(); i++)
        if (frames[f].rgb[i] != want.rgb[i] && !differing++) first = i;
      if (differing) {
        std::string got = dir_ + "/" + m.name + name + ".got.png";
        movie_test::WritePng(got, frames[f]);
        ADD_FAILURE() << golden << ": " << differing << " samples differ, first at pixel "
                      << (first / 3) % want.width << "," << (first / 3) / want.width << "; ours: " << got;
      }
    }
  }
}
#else
TEST(GoldenMovies, EveryFrameMatchesItsGolden) { GTEST_SKIP() << "the movie writer runs natively"; }
#endif

#ifndef _WIN32
namespace {
// The pixel (x, y) of a movie's first frame as 0xRRGGBB, rendered at its own size.
uint32_t FirstFramePixel(const std::string& path, uint32_t x, uint32_t y, bool high) {
  std::vector<uint8_t> movie = ReadFile(path);
  movie_test::RenderOptions options;
  options.highQuality = high;
  std::vector<movie_test::RgbImage> frames;
  std::string error;
  if (!movie_test::RenderMovie(movie, options, &frames, &error) || x >= frames[0].width || y >= frames[0].height)
    return 0xFFFFFFFFu;
  const uint8_t* p = &frames[0].rgb[(static_cast<size_t>(y) * frames[0].width + x) * 3];
  return static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
}
}  // namespace

// A clip layer inside another clip layer's range: its own range is masked by both.
TEST_F(GoldenMovies, NestedClipLayersBothMask) {
  ASSERT_FALSE(movies_.empty());
  for (bool high : {false, true}) {
    std::string m = dir_ + "/nestedclip.swf";
    EXPECT_EQ(FirstFramePixel(m, 50, 50, high), 0x1EAA3Cu);  // inside both masks: green
    EXPECT_EQ(FirstFramePixel(m, 25, 25, high), 0xFFFFFFu);  // inside the square only: background
    EXPECT_EQ(FirstFramePixel(m, 5, 5, high), 0xFFFFFFu);
  }
}

// After a move-to without a line change the line style still holds: the second line is drawn.
TEST_F(GoldenMovies, MoveToKeepsTheLineStyle) {
  ASSERT_FALSE(movies_.empty());
  std::string m = dir_ + "/movekeepsline.swf";
  EXPECT_EQ(FirstFramePixel(m, 50, 10, false), 0x000000u);
  EXPECT_EQ(FirstFramePixel(m, 50, 50, false), 0x000000u);
  EXPECT_EQ(FirstFramePixel(m, 50, 30, false), 0xFFFFFFu);
}
#endif

#ifndef _WIN32
// Damaged copies of the hand-made movies (cut short, a byte changed) play a few frames through
// the whole player without a fault (the sanitizers watch).
TEST_F(GoldenMovies, DamagedMoviesPlayWithoutFaults) {
  ASSERT_FALSE(movies_.empty());
  uint32_t seed = 12345;
  for (const MovieEntry& m : movies_) {
    SCOPED_TRACE(m.name);
    std::vector<uint8_t> movie = ReadFile(dir_ + "/" + m.name + ".swf");
    ASSERT_FALSE(movie.empty());
    for (int k = 0; k < 24; k++) {
      std::vector<uint8_t> bad = movie;
      seed = seed * 1103515245u + 12345u;
      size_t at = 8 + (seed >> 8) % (bad.size() - 8);
      if (k % 2)
        bad.resize(at);  // the header still claims the whole length: the movie stays incomplete
      else
        bad[at] = static_cast<uint8_t>(bad[at] ^ (1u << ((seed >> 4) & 7)));
      movie_test::RenderOptions options;
      options.frames = 3;
      options.highQuality = k % 4 < 2;
      std::vector<movie_test::RgbImage> frames;
      std::string error;
      movie_test::RenderMovie(bad, options, &frames, &error);
    }
  }
}
#endif
