// Movies written by ffmpeg's SWF muxer (JPEG frames as bitmap-filled shapes, placed, shown,
// removed and freed every frame, with MP3 stream sound) rendered by the player and compared with
// the frames ffmpeg itself decodes from the same movie.
//
// Bound: each frame's PSNR over RGB must be at least kMinPsnr (25 dB). The two sides decode the
// same JPEG with different decoders (libjpeg's integer IDCT, fancy chroma upsampling and colour
// conversion against ffmpeg's own IDCT and swscale): on this test pattern those alone differ by
// about 34.6 dB; as measured the frames come out at 32.6 dB (320x240) and 30.2 dB (176x144). A
// frame shifted by a whole pixel falls to about 19 dB; a stale frame (the previous one kept) to
// about 17 dB, swapped channels or a misplaced bitmap far lower. Against libjpeg's own decoding
// (the engine's decoder) the frames must be identical.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "../support/SRenderMovie.h"

namespace {

#ifndef _WIN32
const double kMinPsnr = 25.0;

bool Shell(const std::string& cmd) { return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0; }

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Binary PPM (P6, maxval 255) as an image.
bool ReadPpm(const std::string& path, movie_test::RgbImage* out) {
  std::vector<uint8_t> f = ReadFile(path);
  if (f.size() < 2 || f[0] != 'P' || f[1] != '6') return false;
  int fields[3] = {0, 0, 0}, n = 0;
  size_t i = 2;
  while (n < 3 && i < f.size()) {
    if (f[i] == '#') {
      while (i < f.size() && f[i] != '\n') i++;
    } else if (f[i] >= '0' && f[i] <= '9') {
      int v = 0;
      while (i < f.size() && f[i] >= '0' && f[i] <= '9') v = v * 10 + (f[i++] - '0');
      fields[n++] = v;
      continue;
    }
    i++;
  }
  i++;
  if (n < 3 || fields[2] != 255 || i > f.size()) return false;
  out->width = static_cast<uint32_t>(fields[0]);
  out->height = static_cast<uint32_t>(fields[1]);
  out->rgb.assign(f.begin() + static_cast<long>(i), f.end());
  return out->rgb.size() == static_cast<size_t>(out->width) * out->height * 3;
}

double Psnr(const movie_test::RgbImage& a, const movie_test::RgbImage& b) {
  double sum = 0;
  for (size_t i = 0; i < a.rgb.size(); i++) {
    double d = static_cast<double>(a.rgb[i]) - b.rgb[i];
    sum += d * d;
  }
  double mse = sum / static_cast<double>(a.rgb.size());
  return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// Which decoding of the movie's JPEG frames the rendering is compared with, and how closely.
struct Reference {
  bool libjpeg;    // libjpeg's own decoding (djpeg) of each frame's JPEG, else ffmpeg's
  double minPsnr;  // 99: identical
};

void CheckMovie(const std::string& makeArgs, int frames, bool high, Reference want = {false, kMinPsnr}) {
  char dir[] = "/tmp/player-ffmpeg-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string d = dir, swf = d + "/movie.swf";
  ASSERT_TRUE(Shell("ffmpeg -nostdin -y " + makeArgs + " -f swf " + swf));
  if (want.libjpeg) {
    ASSERT_TRUE(Shell("ffmpeg -nostdin -y -i " + swf + " -c:v copy -f image2 " + d + "/jpg%04d.jpg"));
    for (int f = 1; f <= frames; f++) {
      char in[32], out[32];
      std::snprintf(in, sizeof in, "/jpg%04d.jpg", f);
      std::snprintf(out, sizeof out, "/ref%04d.ppm", f);
      ASSERT_TRUE(Shell("djpeg -ppm -outfile " + d + out + " " + d + in)) << f;
    }
  } else {
    ASSERT_TRUE(Shell("ffmpeg -nostdin -y -i " + swf +
                      " -sws_flags bilinear+accurate_rnd+full_chroma_int -f image2 -pix_fmt rgb24 " + d + "/ref%04d.ppm"));
  }
  std::vector<uint8_t> movie = ReadFile(swf);
  ASSERT_GT(movie.size(), 1000u);
  {
    SCOPED_TRACE(high ? "high quality" : "low quality");
    movie_test::RenderOptions options;
    options.frames = frames;
    options.highQuality = high;
    std::vector<movie_test::RgbImage> ours;
    std::string error;
    ASSERT_TRUE(movie_test::RenderMovie(movie, options, &ours, &error)) << error;
    double worst = 99;
    for (int f = 0; f < frames; f++) {
      char name[32];
      std::snprintf(name, sizeof name, "/ref%04d.ppm", f + 1);
      movie_test::RgbImage ref;
      ASSERT_TRUE(ReadPpm(d + name, &ref)) << name;
      ASSERT_EQ(ours[f].width, ref.width);
      ASSERT_EQ(ours[f].height, ref.height);
      double p = Psnr(ours[f], ref);
      worst = std::min(worst, p);
      EXPECT_GE(p, want.minPsnr) << "frame " << f + 1;
    }
    std::printf("[ ffmpeg   ] %s, %s quality against %s: worst frame PSNR %.2f dB over %d frames\n",
                makeArgs.c_str(), high ? "high" : "low", want.libjpeg ? "libjpeg" : "ffmpeg", worst, frames);
  }
  if (!::testing::Test::HasFailure()) Shell("rm -rf " + d);
}
#endif

}  // namespace

#ifndef _WIN32
const char kJpegMovie[] = "-f lavfi -i testsrc2=size=320x240:rate=12 -t 2 -c:v mjpeg -q:v 2";
const char kSoundMovie[] =
    "-f lavfi -i testsrc2=size=176x144:rate=10 -f lavfi -i sine=frequency=440:sample_rate=22050 -t 2 "
    "-c:v mjpeg -q:v 3 -c:a libmp3lame -b:a 32k";
#endif

TEST(FfmpegRender, JpegFramesMatchFfmpegsDecoding) {
#ifdef _WIN32
  GTEST_SKIP() << "reference tools run natively";
#else
  if (!Shell("ffmpeg -version")) GTEST_SKIP() << "ffmpeg missing: cannot make or decode the reference movies";
  CheckMovie(kJpegMovie, 24, true);
#endif
}

TEST(FfmpegRender, MovieWithMp3StreamSoundPlaysItsFrames) {
#ifdef _WIN32
  GTEST_SKIP() << "reference tools run natively";
#else
  if (!Shell("ffmpeg -version")) GTEST_SKIP() << "ffmpeg missing: cannot make or decode the reference movies";
  if (!Shell("ffmpeg -hide_banner -h encoder=libmp3lame")) GTEST_SKIP() << "ffmpeg has no MP3 encoder";
  CheckMovie(kSoundMovie, 20, true);
#endif
}

// Shown at its own size the movie lands pixel for pixel on the surface: in low quality every
// frame is exactly libjpeg's decoding of its JPEG, and in high quality too: smoothing samples
// at texel centres, so a texel drawn one to one is its own colour.
TEST(FfmpegRender, FramesAtTheirOwnSizeAreLibjpegsDecoding) {
#ifdef _WIN32
  GTEST_SKIP() << "reference tools run natively";
#else
  if (!Shell("ffmpeg -version")) GTEST_SKIP() << "ffmpeg missing: cannot make or decode the reference movies";
  if (!Shell("djpeg -version </dev/null")) GTEST_SKIP() << "djpeg missing: no libjpeg reference";
  CheckMovie(kJpegMovie, 24, false, {true, 99.0});
  CheckMovie(kJpegMovie, 24, true, {true, 99.0});
  CheckMovie("-f lavfi -i testsrc2=size=352x288:rate=12 -t 1 -c:v mjpeg -q:v 2", 12, false, {true, 99.0});
#endif
}
