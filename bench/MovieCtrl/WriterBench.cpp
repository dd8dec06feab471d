// Writer benchmark: nanoseconds a pixel for the writers that turn the rasterizer's spans into
// screen bits: 32-bit, dithered 5-5-5, ordered and diffused 8-bit (a 6x6x6 cube palette).
//   movie_writer_bench [ROWS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "MovieCtrl/raster/SPixelWriter.h"

using namespace movie;

int main(int argc, char** argv) {
  const int rows = argc > 1 ? std::atoi(argv[1]) : 20000;
  const uint32_t w = 688, h = 340;
  SColorTable cube = {256, {0}};
  for (int i = 0; i < 256; ++i)
    cube.colors[i] = 0xff000000u | (i % 6 * 51u) << 16 | (i / 6 % 6 * 51u) << 8 | (i / 36 % 6 * 51u);
  std::vector<SRGBA16> span(w);
  uint32_t seed = 1;
  for (uint32_t x = 0; x < w; ++x) {
    seed = seed * 1103515245u + 12345u;
    // A gradient with some noise, like a painted backdrop.
    span[x] = MakeRGBA16((x * 255 / w + (seed >> 28)) & 255, (x / 3 + (seed >> 27)) & 255, 160, 255);
  }
  struct Case {
    const char* name;
    int format, dither;
  } cases[] = {{"32-bit", kPix32, 0}, {"5-5-5 dithered", kPix555, 1}, {"8-bit ordered", kPix8, 1},
               {"8-bit diffused", kPix8, 2}};
  for (const Case& c : cases) {
    CBitBuffer bits;
    if (!bits.CreateBits(w, h, c.format, c.format == kPix8 ? &cube : nullptr, true)) return 1;
    SRowTarget t;
    RowTargetInit(&t, bits, c.dither);
    auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < rows; ++r) {
      RowTargetSetY(&t, bits, r % int32_t(h));
      for (uint32_t x = 0; x < w; x += kSpanMax) {
        uint32_t e = x + kSpanMax < w ? x + kSpanMax : w;
        WriteSpan(&t, int32_t(x), int32_t(e), span.data() + x);
      }
    }
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-16s %6.2f ns a pixel\n", c.name, s * 1e9 / (double(rows) * w));
    RowTargetFree(&t);
  }
  return 0;
}
