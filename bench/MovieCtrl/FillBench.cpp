// Fill rate of a full 688 x 340 32-bit surface of mixed shapes: frames per second and Mpixels/s.
#include <chrono>
#include <cmath>
#include <cstdio>

#include "support/STestRenderer.h"

using namespace movie;

namespace {
double RunFrames(bool antialias, int frames) {
  movie_test::TestRenderer r(688, 340);
  r.scale = antialias ? 4 : 1;
  if (antialias) {
    r.raster.AttachBits(&r.bits, nullptr, true);
    r.raster.AllocYIndex();
  }
  auto start = std::chrono::steady_clock::now();
  for (int f = 0; f < frames; ++f) {
    int bg = r.AddSolid(255, 255, 255);
    r.MoveTo(0, 0);
    r.LineTo(688, 0);
    r.LineTo(688, 340);
    r.LineTo(0, 340);
    r.Close();
    r.EndObject(bg, kRuleToggle);
    for (int k = 0; k < 24; ++k) {
      int c = r.AddSolid((k * 37) & 255, (k * 91) & 255, (k * 53) & 255, k % 3 ? 255 : 160);
      double cx = 40 + (k * 97 + f) % 600, cy = 30 + (k * 61) % 280;
      if (k & 1) {
        r.Ellipse(cx, cy, 30 + k, 20 + k);
      } else {
        r.MoveTo(cx - 50, cy - 30);
        r.LineTo(cx + 60, cy - 10);
        r.LineTo(cx + 10, cy + 40);
        r.Close();
      }
      r.EndObject(c, k % 4 == 0 ? kRuleWinding : kRuleToggle);
    }
    r.Paint();
  }
  std::chrono::duration<double> s = std::chrono::steady_clock::now() - start;
  return s.count();
}
}  // namespace

int main() {
  const int frames = 200;
  for (bool aa : {false, true}) {
    double s = RunFrames(aa, frames);
    std::printf("%s: %.1f frames/s, %.1f Mpixels/s\n", aa ? "anti-aliased" : "aliased", frames / s,
                frames * 688.0 * 340.0 / s / 1e6);
  }
  return 0;
}
