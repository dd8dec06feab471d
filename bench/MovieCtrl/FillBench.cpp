// Fill rate of a full 688 x 340 32-bit surface of mixed shapes (solid, gradient and bitmap fills),
// aliased and anti-aliased: frames per second and Mpixels/s.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/STestRenderer.h"

using namespace movie;

namespace {

// Chooses whether every shape gets a solid colour (kSolidOnly) or some shapes get gradient and
// bitmap fills instead (kMixed).
enum Mix { kSolidOnly, kMixed };

// Holds two gradients and two pixmaps. RunFrames keeps them in a function-local static, so they
// are built once and shared by every run. The destructor frees both pixmaps at program exit.
struct Assets {
  SGradient linear, radial;
  SPixmap tile, photo;
  Assets() {
    linear = {};
    linear.stopCount = 3;
    linear.ratios[0] = 0, linear.ratios[1] = 128, linear.ratios[2] = 255;
    linear.colors[0] = 0xff2040f0u, linear.colors[1] = 0xff40f0f0u, linear.colors[2] = 0xfff08020u;
    linear.matrix = {1 << 22, 1 << 20, -(1 << 20), 1 << 22, 0, 0};
    // The radial gradient copies the linear one's stops. It then changes only its fill type, the
    // alpha of the last colour and its matrix.
    radial = linear;
    radial.fillType = kGradientRadial;
    radial.colors[2] = 0x80f08020u;
    radial.matrix = {1 << 24, 0, 0, 1 << 24, 0, 0};
    uint32_t table[257] = {256};
    for (int i = 1; i <= 256; ++i) table[i] = 0xff000000u | (uint32_t)(i * 0x030507);
    PixmapInit(&tile, kPixmap8, 32, 32, table);
    // Fills all rowBytes * height bytes of the 8-bit tile, including any bytes past the 32 pixels
    // of a row.
    for (int i = 0; i < tile.rowBytes * tile.height; ++i) tile.bits[i] = (uint8_t)(i * 7 + i / 32);
    PixmapInit(&photo, kPixmap32, 64, 48, nullptr);
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) {
        uint8_t* p = photo.bits + y * photo.rowBytes + 4 * x;
        // The byte casts wrap. For example, at x = 40, y = 30 the third byte is 1200 mod 256 =
        // 176. The fourth byte is always 255.
        p[0] = (uint8_t)(x * 4), p[1] = (uint8_t)(y * 5), p[2] = (uint8_t)(x * y), p[3] = 255;
      }
  }
  ~Assets() {
    PixmapFree(&tile);
    PixmapFree(&photo);
  }
};

double RunFrames(bool antialias, Mix mix, bool smooth, int frames) {
  // Constructed on the first call and reused by later calls. The gradients' tx and ty are
  // overwritten for each shape that uses them, so no run depends on the values left by an earlier
  // one.
  static Assets assets;
  movie_test::TestRenderer r(688, 340);
  r.SetAntialias(antialias);
  r.raster.smoothBitmaps = smooth;
  auto start = std::chrono::steady_clock::now();
  for (int f = 0; f < frames; ++f) {
    // Reset at the start of each frame, so every frame draws the same number of objects instead of
    // piling up the previous frame's shapes.
    r.Reset();
    int bg;
    if (mix == kMixed) {
      SMatrix m = {3 << 16, 0, 0, 3 << 16, 0, 0};  // the tile three times larger, repeated
      bg = r.AddBitmap(&assets.tile, m, true, true);
    } else {
      bg = r.AddSolid(255, 255, 255);
    }
    // The background rectangle covers the whole 688 x 340 surface, so every pixel is filled at
    // least once per frame.
    r.Rect(0, 0, 688, 340);
    r.EndObject(bg, kRuleToggle);
    for (int k = 0; k < 24; ++k) {
      // f moves each shape one pixel right per frame, wrapping within 600. For example, k = 1, f =
      // 0 gives cx = 40 + 97 = 137 and cy = 30 + 61 = 91, and cx always stays between 40 and 639.
      double cx = 40 + (k * 97 + f) % 600, cy = 30 + (k * 61) % 280;
      int c;
      // In mixed runs, k = 1, 9, 17 take the linear gradient and k = 5, 13, 21 the radial one. k =
      // 2, 6, 10, ... take the photo bitmap, and all other k take solid colours.
      if (mix == kMixed && k % 4 == 1) {
        SGradient& g = k % 8 == 1 ? assets.linear : assets.radial;
        // Moves the gradient's origin to the shape's centre, scaled by the matrix scale. For the
        // radial gradient, a / 65536 = 256, so cx = 137 gives tx = -137 * 65536.
        g.matrix.tx = (int32_t)(-cx * 256 * (g.matrix.a / 65536.0));
        g.matrix.ty = (int32_t)(-cy * 256 * (g.matrix.d / 65536.0));
        c = r.AddGradient(&g);
      } else if (mix == kMixed && k % 4 == 2) {
        // Uses 16.16 fixed point: a 1.7 scale with a 0.3 shear, with the bitmap's corner placed at
        // (cx - 50, cy - 40).
        SMatrix m = {(int32_t)(1.7 * 65536), (int32_t)(0.3 * 65536), (int32_t)(-0.3 * 65536), (int32_t)(1.7 * 65536),
                     (int32_t)((cx - 50) * 65536), (int32_t)((cy - 40) * 65536)};
        c = r.AddBitmap(&assets.photo, m, true, k % 8 == 2);
      } else {
        // Every third k (k divisible by 3) gets alpha 160 and so is blended; the rest are opaque.
        c = r.AddSolid((k * 37) & 255, (k * 91) & 255, (k * 53) & 255, k % 3 ? 255 : 160);
      }
      // Odd k draw ellipses that grow with k; even k draw the same closed triangle shifted to (cx,
      // cy).
      if (k & 1) {
        r.Ellipse(cx, cy, 30 + k, 20 + k);
      } else {
        r.MoveTo(cx - 50, cy - 30);
        r.LineTo(cx + 60, cy - 10);
        r.LineTo(cx + 10, cy + 40);
        r.Close();
      }
      // Every fourth shape uses the winding rule and the others the toggle rule, so both fill
      // rules are timed.
      r.EndObject(c, k % 4 == 0 ? kRuleWinding : kRuleToggle);
    }
    r.Paint();
  }
  // MOVIE_BENCH_PNG=folder keeps the last frame of each run for a look.
  if (const char* dir = std::getenv("MOVIE_BENCH_PNG"))
    r.SavePng(std::string(dir) + "/fill-" + std::to_string((int)mix) + (smooth ? "s" : "") + (antialias ? "-aa" : "") + ".png");
  std::chrono::duration<double> s = std::chrono::steady_clock::now() - start;
  return s.count();
}
}  // namespace

// Mpixels/s counts every surface pixel each frame. For example, 200 frames in 1 s gives 200 * 688
// * 340 / 1e6 = 46.8.
int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 200;
  struct {
    const char* name;
    Mix mix;
    bool smooth;
  } runs[] = {{"solid", kSolidOnly, false}, {"mixed", kMixed, false}, {"mixed, smoothed bitmaps", kMixed, true}};
  for (const auto& run : runs)
    for (bool aa : {false, true}) {
      // Three configurations, each aliased and anti-aliased, give six timed runs. Each run builds
      // its own renderer.
      double s = RunFrames(aa, run.mix, run.smooth, frames);
      std::printf("%-24s %-13s %7.1f frames/s, %7.1f Mpixels/s\n", run.name, aa ? "anti-aliased" : "aliased",
                  frames / s, frames * 688.0 * 340.0 / s / 1e6);
    }
  return 0;
}
