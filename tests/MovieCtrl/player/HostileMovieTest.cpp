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
#include "MovieCtrl/sound/Sound.h"
#include "MovieCtrl/stage/Stage.h"
#include "support/SAudioRender.h"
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
    if (mkdtemp(tmpl)) dir_ = tmpl;
  }
  static void TearDownTestSuite() {
    if (!dir_.empty()) Shell("rm -rf " + dir_);
  }
  // The named movie, written at the first asking; empty when python3 could not write it.
  static std::vector<uint8_t> Movie(const std::string& name) {
    std::string path = dir_ + "/" + name + ".swf";
    if (dir_.empty()) return {};
    if (!std::ifstream(path).good() &&
        !Shell(std::string(PYTHON_EXE) + " " SOURCE_DIR "/tools/swfwriter/hostile_movies.py " + dir_ + " " + name))
      return {};
    return Read(path);
  }
  static std::string dir_;
};
std::string HostileMovies::dir_;

}  // namespace

struct Drawing {
  const char* name;
  bool incomplete;  // the first frame is drawn short
};
void PrintTo(const Drawing& c, std::ostream* out) { *out << c.name; }
const Drawing kDrawings[] = {
    {"deep-fanout", true},    // 2^28 instances asked: the object bound refuses the rest
    {"wide-fanout", true},    // 9^10 instances asked
    {"many-objects", false},  // 65,535 objects: within the bound, all drawn
    {"many-edges", false},    // a million edges: within the edge budget, drawn whole
};

// Test names from the movies' names.
template <typename T>
std::string CaseName(const ::testing::TestParamInfo<T>& info) {
  std::string n = info.param.name;
  for (char& ch : n)
    if (ch == '-') ch = '_';
  return n;
}

class HostileDrawing : public HostileMovies, public ::testing::WithParamInterface<Drawing> {};

TEST_P(HostileDrawing, PlaysItsFramesWithItsStatedResult) {
  const Drawing& c = GetParam();
  std::vector<uint8_t> movie = Movie(c.name);
  if (movie.empty()) GTEST_SKIP() << "python3 could not write the movies";
  for (bool high : {false, true}) {
    SCOPED_TRACE(high ? "high" : "low");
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

INSTANTIATE_TEST_SUITE_P(Movies, HostileDrawing, ::testing::ValuesIn(kDrawings), CaseName<Drawing>);

// The action families: each asks without end (strings, stack, variables, fields, seeks, Calls,
// paths, requests, clones) and plays on within its budget. A few frames suffice: the bounds hold
// per run. Each family is a test of its own (they take seconds each on the sanitizer build).
struct FamilyResult {
  size_t s, t;  // lengths of the variables s and t
  std::string v, calls;
  const movie::SActionState* state;
};
struct Family {
  const char* name;
  int frames;
  bool aborted;  // the string work budget stopped the actions
  std::function<void(const movie_test::TestHost&, const FamilyResult&)> check;
};

void PrintTo(const Family& c, std::ostream* out) { *out << c.name; }
const int32_t kMaxString = movie::kMaxStringLength;
const Family kFamilies[] = {
    {"string-loop", 3, true, [](auto&, const FamilyResult& r) { EXPECT_LE(r.s, size_t(kMaxString)); }},
    {"string-frames", 6, false, [](auto&, const FamilyResult& r) { EXPECT_EQ(r.s, size_t(kMaxString)); }},  // cut there
    {"stack-growth", 3, false,
     [](auto&, const FamilyResult& r) {
       EXPECT_LE(r.state->stack.Count(), movie::SActionStack::kMaxValues);
       EXPECT_LE(r.state->stack.Bytes(), movie::SActionStack::kMaxBytes);
       EXPECT_GT(r.state->stack.Refused(), 0u);
     }},
    // Every name found again through the index: the counter went on, one variable a name.
    {"many-names", 3, false,
     [](const movie_test::TestHost& h, const FamilyResult& r) {
       EXPECT_EQ(r.v, "15000");
       EXPECT_EQ(h.level0.variableCount, 15000u + 3);  // and i, n, $version
     }},
    {"long-names", 4, false,
     [](const movie_test::TestHost& h, const FamilyResult& r) {
       EXPECT_LE(h.level0.variableBytes, movie::kMaxVariableBytes);
       EXPECT_GT(r.state->refusedVariables, 0u);
     }},
    {"bound-doubling", 6, false, [](auto&, const FamilyResult& r) { EXPECT_EQ(r.t, size_t(kMaxString)); }},
    {"bound-append", 3, true, [](auto&, const FamilyResult& r) { EXPECT_LE(r.t, size_t(kMaxString)); }},
    {"bound-fields", 3, false, [](auto&, const FamilyResult& r) { EXPECT_EQ(r.v, "999"); }},
    // One field takes the whole longest string, the other 99 what is left of the fields' bound.
    {"field-copies", 3, false,
     [](const movie_test::TestHost& h, const FamilyResult& r) {
       EXPECT_EQ(r.t, size_t(kMaxString));
       EXPECT_EQ(h.textFields.liveFields, 100);
       EXPECT_EQ(h.textFields.HeldText(), movie::STextFields::kMaxFieldText);
     }},
    {"seek-pingpong", 3, false, [](auto&, const FamilyResult& r) { EXPECT_GT(r.state->refusedSeeks, 0u); }},
    // Each seek back replays the tables tags: only the first is set up (and fails), once a seek.
    {"tables-pingpong", 3, false, [](auto&, const FamilyResult& r) { EXPECT_EQ(r.state->refusedSeeks, 0u); }},
    {"call-far", 3, false, [](auto&, const FamilyResult& r) { EXPECT_EQ(r.calls, "3000"); }},
    {"target-paths", 3, false, [](auto&, const FamilyResult&) {}},
    {"long-url", 3, false,
     [](const movie_test::TestHost& h, const FamilyResult& r) {
       EXPECT_EQ(h.requests.size(), 1u);  // the movie's own
       EXPECT_GT(r.state->refusedUrls, 0u);
     }},
    {"post-variables", 3, false,
     [](const movie_test::TestHost& h, const FamilyResult& r) {
       EXPECT_EQ(h.posts, 0);
       EXPECT_GT(r.state->refusedUrls, 0u);
     }},
    // The clones' copies of their sprites' tags (16 MiB a clone) fill the stage's bound by the ninth frame.
    {"clones", 10, false,
     [](const movie_test::TestHost& h, const FamilyResult&) {
       EXPECT_LE(h.stage->spriteScriptBytes, movie::kMaxSpriteScriptBytes);
       EXPECT_GT(h.stage->spriteScriptBytes, movie::kMaxSpriteScriptBytes - (17u << 10));
       EXPECT_GT(h.stage->placementsRefused, 0u);
     }},
};

class HostileFamily : public HostileMovies, public ::testing::WithParamInterface<Family> {};

TEST_P(HostileFamily, StaysWithinItsBudget) {
  const Family& c = GetParam();
  std::vector<uint8_t> movie = Movie(c.name);
  if (movie.empty()) GTEST_SKIP() << "python3 could not write the movies";
  auto variable = [](movie_test::TestHost* host, const char* name) {
    char* v = movie::GetVariable(host, nullptr, name);
    std::string s = v ? v : "";
    movie::FreeStr(v);
    return s;
  };
  movie_test::TestHost host(200, 150);
  host.AddMovie("m.swf", movie);
  host.Open("m.swf");
  host.Paint(true);
  for (int f = 1; f < c.frames; f++) {
    EXPECT_TRUE(host.StepFrame());
    host.Paint();
  }
  FamilyResult r = {variable(&host, "s").size(), variable(&host, "t").size(),
                    variable(&host, c.name[0] == 'm' ? "/:n" : "v"), variable(&host, "/:calls"), &host.actionState};
  EXPECT_EQ(host.actionAbort, c.aborted);
  c.check(host, r);
}

INSTANTIATE_TEST_SUITE_P(Actions, HostileFamily, ::testing::ValuesIn(kFamilies), CaseName<Family>);

// Event sounds started by the thousand: the mixer keeps at most its bound of them alive, and of
// their copies of sound data.
TEST_F(HostileMovies, EventSoundsStayWithinTheMixersBounds) {
  for (const char* name : {"event-sounds", "adpcm-sounds", "mp3-sounds"}) {
    SCOPED_TRACE(name);
    std::vector<uint8_t> movie = Movie(name);
    if (movie.empty()) GTEST_SKIP() << "python3 could not write the movies";
    movie_test::AudioRender render;
    std::string error;
    ASSERT_TRUE(movie_test::RenderAudio(movie, 400, &render, &error)) << error;
    EXPECT_EQ(render.peakEventChannels, movie::SSoundMixer::kMaxEventChannels);
    EXPECT_LE(render.peakEventBytes, movie::SSoundMixer::kMaxEventBytes);
    EXPECT_GT(render.pcm.size(), 0u);
  }
}

// swfrender draws at most 4096 x 4096, scaling a larger declared stage down with a message.
#ifdef SWFRENDER
TEST_F(HostileMovies, HugeStageIsRenderedScaledDown) {
  if (Movie("huge-stage").empty()) GTEST_SKIP() << "python3 could not write the movies";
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
