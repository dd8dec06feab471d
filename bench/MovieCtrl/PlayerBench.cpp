// Player benchmark: frames per second playing whole movies through the native test host into a
// 688x340 32-bit surface, aliased and anti-aliased, and the process's peak memory.
//   movie_player_bench [MOVIE.swf...]
// Without arguments it makes two movies in a temporary folder: one written by ffmpeg (JPEG
// frames) and a vector-heavy one from tools/swfwriter/bench_movie.py. Run it from a Release build.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/STestHost.h"

namespace {

const uint32_t kWidth = 688, kHeight = 340;
const int kFrames = 96;

bool Shell(const std::string& cmd) { return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0; }

double Run(const std::vector<uint8_t>& movie, bool high, int* frames) {
  movie_test::TestHost host(kWidth, kHeight);
  host.AddMovie("bench.swf", movie);
  auto start = std::chrono::steady_clock::now();
  host.Open("bench.swf");
  if (!high) host.ControlLowQuality();
  host.Paint(true);
  int n = 1;
  for (; n < kFrames; n++) {
    // One frame interval of ticks, then the paint that a window would get.
    host.clock += static_cast<uint32_t>(host.level0.frameInterval > 0 ? host.level0.frameInterval : 83);
    host.AdvanceFrames(true);
    host.Paint();
  }
  *frames = n;
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return n / s;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> paths(argv + 1, argv + argc);
  std::string d;
  if (paths.empty()) {
    char dir[] = "/tmp/player-bench-XXXXXX";
    if (!mkdtemp(dir)) return 1;
    d = dir;
    if (Shell("ffmpeg -nostdin -y -f lavfi -i testsrc2=size=688x340:rate=12 -t 4 -c:v mjpeg -q:v 4 -f swf " + d +
              "/ffmpeg.swf"))
      paths.push_back(d + "/ffmpeg.swf");
    else
      std::printf("ffmpeg missing: no ffmpeg movie\n");
    if (Shell("python3 " SOURCE_DIR "/tools/swfwriter/bench_movie.py " + d + "/vectors.swf"))
      paths.push_back(d + "/vectors.swf");
  }
  for (const std::string& p : paths) {
    std::ifstream in(p, std::ios::binary);
    std::vector<uint8_t> movie((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (movie.empty()) {
      std::printf("%s: cannot read\n", p.c_str());
      continue;
    }
    for (bool high : {false, true}) {
      int frames = 0;
      double fps = Run(movie, high, &frames);
      std::printf("%-40s %4s quality: %5d frames, %8.1f frames/s at %ux%u\n", p.c_str(), high ? "high" : "low",
                  frames, fps, kWidth, kHeight);
    }
  }
  if (!d.empty()) Shell("rm -rf " + d);
  struct rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  std::printf("peak memory (max RSS): %ld KiB\n", ru.ru_maxrss);
  return 0;
}
