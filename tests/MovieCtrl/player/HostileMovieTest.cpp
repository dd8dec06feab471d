// Movies that ask unbounded work or memory of the player, written at test time by
// tools/swfwriter/hostile_movies.py: each plays its frames in bounded time and memory and says
// whether a frame was drawn short. Their timings and peak memory are in the scaling benchmark's
// neighbourhood (run swfrender on them from a Release build); here only the outcome is checked.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "MovieCtrl/actions/Actions.h"
#include "support/STestHost.h"

namespace {

bool Shell(const std::string& cmd) { return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0; }

std::vector<uint8_t> Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class HostileMovies : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char tmpl[] = "/tmp/hostile-movies-XXXXXX";
    if (!mkdtemp(tmpl)) return;
    dir_ = tmpl;
    if (!Shell(std::string(PYTHON_EXE) + " " SOURCE_DIR "/tools/swfwriter/hostile_movies.py " + dir_)) dir_.clear();
  }
  static void TearDownTestSuite() {
    if (!dir_.empty()) Shell("rm -rf " + dir_);
  }
  static std::string dir_;
};
std::string HostileMovies::dir_;

}  // namespace

TEST_F(HostileMovies, EachPlaysItsFramesWithItsStatedResult) {
  if (dir_.empty()) GTEST_SKIP() << "python3 could not write the movies";
  struct Case {
    const char* name;
    bool incomplete;  // the first frame is drawn short
  } cases[] = {
      {"deep-fanout", true},    // 2^28 instances asked: the object bound refuses the rest
      {"wide-fanout", true},    // 9^10 instances asked
      {"many-objects", false},  // 65,535 objects: within the bound, all drawn
      {"many-edges", false},    // a million edges: within the edge budget, drawn whole
  };
  for (const Case& c : cases) {
    for (bool high : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (high ? " high" : " low"));
      std::vector<uint8_t> movie = Read(dir_ + "/" + c.name + ".swf");
      ASSERT_FALSE(movie.empty());
      movie_test::TestHost host(400, 300);
      host.AddMovie("m.swf", movie);
      host.Open("m.swf");
      if (!high) host.ControlLowQuality();
      host.Paint(true);
      ASSERT_TRUE(host.movieStarted);
      EXPECT_EQ(host.FrameIncomplete(), c.incomplete);
      for (int f = 1; f < 4; f++) {
        EXPECT_TRUE(host.StepFrame());
        host.Paint();
      }
      // Something of the movie shows: a pixel that is not the white background.
      bool drawn = false;
      for (uint32_t i = 0; i < host.bits.width * host.bits.height && !drawn; i++)
        drawn = (reinterpret_cast<const uint32_t*>(host.bits.bits)[i] & 0xffffff) != 0xffffff;
      EXPECT_TRUE(drawn);
    }
  }
}

// The action families: each asks without end (strings, stack, variables, fields, seeks, Calls,
// paths, requests) and plays on within its budget. A few frames suffice: the bounds hold per run.
TEST_F(HostileMovies, ActionFamiliesStayWithinTheirBudgets) {
  if (dir_.empty()) GTEST_SKIP() << "python3 could not write the movies";
  using movie::SActionStack;
  struct Result {
    size_t s, t;  // lengths of the variables s and t
    std::string v, calls;
    bool aborted;
    const movie::SActionState* state;
  };
  struct Case {
    const char* name;
    bool aborted;  // the string work budget stopped the actions
    std::function<void(const movie_test::TestHost&, const Result&)> check;
  };
  const int32_t kMax = movie::kMaxStringLength;
  const Case cases[] = {
      {"string-loop", true, [&](auto&, const Result& r) { EXPECT_LE(r.s, size_t(kMax)); }},
      {"string-frames", false, [&](auto&, const Result& r) { EXPECT_EQ(r.s, size_t(kMax)); }},  // cut there
      {"stack-growth", false,
       [](auto&, const Result& r) {
         EXPECT_LE(r.state->stack.Count(), SActionStack::kMaxValues);
         EXPECT_LE(r.state->stack.Bytes(), SActionStack::kMaxBytes);
         EXPECT_GT(r.state->stack.Refused(), 0u);
       }},
      // Every name found again through the index: the counter went on, one variable a name.
      {"many-names", false,
       [](const movie_test::TestHost& h, const Result& r) {
         EXPECT_EQ(r.v, "15000");
         EXPECT_EQ(h.level0.variableCount, 15000u + 3);  // and i, n, $version
       }},
      {"long-names", false,
       [](const movie_test::TestHost& h, const Result& r) {
         EXPECT_LE(h.level0.variableBytes, movie::kMaxVariableBytes);
         EXPECT_GT(r.state->refusedVariables, 0u);
       }},
      {"bound-doubling", false, [&](auto&, const Result& r) { EXPECT_EQ(r.t, size_t(kMax)); }},
      {"bound-append", true, [&](auto&, const Result& r) { EXPECT_LE(r.t, size_t(kMax)); }},
      {"bound-fields", false, [](auto&, const Result& r) { EXPECT_EQ(r.v, "999"); }},
      {"seek-pingpong", false, [](auto&, const Result& r) { EXPECT_GT(r.state->refusedSeeks, 0u); }},
      {"call-far", false, [](auto&, const Result& r) { EXPECT_EQ(r.calls, "3000"); }},
      {"target-paths", false, [](auto&, const Result&) {}},
      {"long-url", false,
       [](const movie_test::TestHost& h, const Result& r) {
         EXPECT_EQ(h.requests.size(), 1u);  // the movie's own
         EXPECT_GT(r.state->refusedUrls, 0u);
       }},
      {"post-variables", false,
       [](const movie_test::TestHost& h, const Result& r) {
         EXPECT_EQ(h.posts, 0);
         EXPECT_GT(r.state->refusedUrls, 0u);
       }},
  };
  auto variable = [](movie_test::TestHost* host, const char* name) {
    char* v = movie::GetVariable(host, nullptr, name);
    std::string s = v ? v : "";
    movie::FreeStr(v);
    return s;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> movie = Read(dir_ + "/" + c.name + ".swf");
    ASSERT_FALSE(movie.empty());
    movie_test::TestHost host(200, 150);
    host.AddMovie("m.swf", movie);
    host.Open("m.swf");
    host.Paint(true);
    for (int f = 1; f < 3; f++) {
      EXPECT_TRUE(host.StepFrame());
      host.Paint();
    }
    Result r = {variable(&host, "s").size(), variable(&host, "t").size(), variable(&host, c.name[0] == 'm' ? "/:n" : "v"),
                variable(&host, "/:calls"), host.actionAbort, &host.actionState};
    EXPECT_EQ(r.aborted, c.aborted);
    c.check(host, r);
  }
}

// swfrender draws at most 4096 x 4096, scaling a larger declared stage down with a message.
#ifdef SWFRENDER
TEST_F(HostileMovies, HugeStageIsRenderedScaledDown) {
  if (dir_.empty()) GTEST_SKIP() << "python3 could not write the movies";
  std::string log = dir_ + "/huge.log";
  ASSERT_TRUE(std::system((std::string(SWFRENDER) + " " + dir_ + "/huge-stage.swf --frames 1 --quality low --out " +
                           dir_ + "/huge >" + log + " 2>&1")
                              .c_str()) == 0);
  std::string out;
  std::ifstream in(log);
  std::getline(in, out, '\0');
  EXPECT_NE(out.find("is over 4096x4096; rendering it scaled to 4096x4096"), std::string::npos) << out;
  std::ifstream png(dir_ + "/huge/frame0001.png", std::ios::binary);
  EXPECT_TRUE(png.good());
}
#endif
