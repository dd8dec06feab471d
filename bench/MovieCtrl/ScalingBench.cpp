// How drawing time grows with the work in one frame: a shape of N tiny edges with a 1 px line,
// N edges crossing one point, N sprites placed in one frame, and a shape of N fill styles (each
// a colour entry of the object), each at N and 2N, in both
// qualities. The active edge list merges new edges (O(n + k log k) a row) and sorts only when
// edges cross (O(n log n)); placing by depth is O(log n) per object. So doubling N should about
// double the time (a ratio near 2); a quadratic step shows as a ratio near 4.
//   movie_scaling_bench [N]      (default 10000; run it from a Release build)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/STestHost.h"

namespace {

bool Shell(const std::string& cmd) { return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0; }

// Seconds for opening the movie and drawing its first frame.
double FirstFrame(const std::string& path, bool high) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> movie((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (movie.empty()) return -1;
  auto start = std::chrono::steady_clock::now();
  movie_test::TestHost host(400, 300);
  host.AddMovie("bench.swf", movie);
  host.Open("bench.swf");
  if (!high) host.ControlLowQuality();
  host.Paint(true);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  int n = argc > 1 ? std::atoi(argv[1]) : 10000;
  if (n < 4) n = 4;
  char dir[] = "/tmp/scaling-bench-XXXXXX";
  if (!mkdtemp(dir)) return 1;
  std::string d = dir;
  for (int count : {n, 2 * n}) {
    if (!Shell("python3 " SOURCE_DIR "/tools/swfwriter/scaling_movies.py " + d + " " + std::to_string(count))) {
      std::printf("cannot make the movies (python3 and tools/swfwriter needed)\n");
      return 1;
    }
  }
  for (const char* kind : {"edges", "crossing", "sprites", "styles"}) {
    for (bool high : {false, true}) {
      double t1 = FirstFrame(d + "/" + kind + "-" + std::to_string(n) + ".swf", high);
      double t2 = FirstFrame(d + "/" + kind + "-" + std::to_string(2 * n) + ".swf", high);
      std::printf("%-9s %4s quality: N=%6d %8.1f ms, 2N %8.1f ms, ratio %.2f\n", kind, high ? "high" : "low", n,
                  t1 * 1000, t2 * 1000, t1 > 0 ? t2 / t1 : 0.0);
    }
  }
  Shell("rm -rf " + d);
  return 0;
}
