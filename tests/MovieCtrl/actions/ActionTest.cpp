// Action programs (tools/swfwriter/action_movies.py, written at test time) played through the
// test host; their results are read back through variables, host commands and requests, and the
// pixels of the display.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../support/SPngFile.h"
#include "../support/STestHost.h"
#include "../support/SWrittenMovies.h"
#include "MovieCtrl/player/Player.h"
#include "MovieCtrl/stage/Stage.h"

using movie_test::TestHost;

namespace {

#ifndef _WIN32
const uint32_t kTickMs = 84;  // one frame at 12 frames per second

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

using Check = movie_test::MovieCheck;

std::string Joined(const std::vector<std::string>& v) {
  std::string s;
  for (size_t i = 0; i < v.size(); i++) s += (i ? ";" : "") + v[i];
  return s;
}

class ActionPrograms : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = movie_test::WriteMovies(PYTHON_EXE, SOURCE_DIR "/tools/swfwriter/action_movies.py", "action-movies", &checks_);
  }
  static void TearDownTestSuite() {
    if (!dir_.empty()) std::system(("rm -rf " + dir_).c_str());
  }

  template <class Host = TestHost>
  static std::unique_ptr<Host> Play(const std::string& name) {
    auto host = std::make_unique<Host>(200, 150);
    for (const char* served : {"vars.txt", "child.swf"}) host->AddMovie(served, ReadFile(dir_ + "/serve-" + served));
    host->AddMovie(name + ".swf", ReadFile(dir_ + "/" + name + ".swf"));
    host->Open(name + ".swf");
    host->Paint(true);
    return host;
  }

  static std::string Variable(TestHost* host, const std::string& path) {
    char* v = movie::GetVariable(host, nullptr, path.c_str());
    std::string s = v ? v : "";
    movie::FreeStr(v);
    return s;
  }

  static std::string Pixel(TestHost* host, const std::string& where) {
    int x = 0, y = 0;
    std::sscanf(where.c_str(), "%d,%d", &x, &y);
    movie_test::RgbImage image;
    if (!movie_test::BitsToImage(host->bits, host->clientWidth, host->clientHeight, &image)) return "no bits";
    const uint8_t* p = &image.rgb[(static_cast<size_t>(y) * image.width + x) * 3];
    char text[8];
    std::snprintf(text, sizeof text, "%02x%02x%02x", p[0], p[1], p[2]);
    return text;
  }

  static std::string Observe(TestHost* host, const std::string& key) {
    if (key == "@commands") return Joined(host->commands);
    if (key == "@requests") return Joined(host->requests);
    if (key == "@abort") return host->actionAbort ? "1" : "0";
    if (key.compare(0, 7, "@pixel:") == 0) return Pixel(host, key.substr(7));
    return Variable(host, key);
  }

  static std::string dir_;
  static std::map<std::string, std::vector<Check>> checks_;
};
std::string ActionPrograms::dir_;
std::map<std::string, std::vector<Check>> ActionPrograms::checks_;
#endif

}  // namespace

#ifndef _WIN32
// Number texts, string operations, paths, sprite frames, properties, damaged lists, the loop
// guard and URL requests: every movie's checks, frame by frame.
TEST_F(ActionPrograms, ResultsMatchTheirExpectations) {
  ASSERT_GE(checks_.size(), 8u) << "the movie writer did not run (" PYTHON_EXE ")";
  for (const auto& entry : checks_) {
    auto host = Play(entry.first);
    int ticks = 0;
    for (const Check& c : entry.second) {
      for (; ticks < c.ticks; ticks++) host->Tick(kTickMs);
      EXPECT_EQ(Observe(host.get(), c.key), c.want) << entry.first << " after " << c.ticks << " frames: " << c.key;
    }
  }
}

// A host command asked for by an action reaches the host only after the whole run.
TEST_F(ActionPrograms, HostCommandsComeAfterTheRun) {
  struct CommandHost : TestHost {
    using TestHost::TestHost;
    void HostCommand(const char* command, const char* args) override {
      TestHost::HostCommand(command, args);
      afterAtCommand = Variable(this, "after");
    }
    std::string afterAtCommand = "not called";
  };
  auto host = Play<CommandHost>("command");
  EXPECT_EQ(host->afterAtCommand, "1");
}

// Button conditions: entering, pressing, releasing and leaving run their own actions only.
TEST_F(ActionPrograms, ButtonConditionsRunTheirActions) {
  auto host = Play("buttons");
  movie::SStage* stage = host->stage;
  auto mouse = [&](int x, int y, bool down) {
    stage->TrackButtons(stage->HitButton(movie::SPoint{x, y}), down);
    host->RunActionLists();
  };
  mouse(5, 5, false);
  EXPECT_EQ(Variable(host.get(), "over"), "");
  mouse(20, 20, false);
  EXPECT_EQ(Variable(host.get(), "over"), "1");
  EXPECT_EQ(Variable(host.get(), "press"), "");
  mouse(20, 20, true);
  EXPECT_EQ(Variable(host.get(), "press"), "1");
  EXPECT_EQ(Variable(host.get(), "n"), "1");
  mouse(21, 20, true);  // still down: no second press
  EXPECT_EQ(Variable(host.get(), "n"), "1");
  mouse(21, 20, false);
  EXPECT_EQ(Variable(host.get(), "release"), "1");
  EXPECT_EQ(Variable(host.get(), "out"), "");
  mouse(5, 5, false);
  EXPECT_EQ(Variable(host.get(), "out"), "1");
  // The old-style button runs its actions on release.
  mouse(110, 20, false);
  mouse(110, 20, true);
  EXPECT_EQ(Variable(host.get(), "old"), "");
  mouse(110, 20, false);
  EXPECT_EQ(Variable(host.get(), "old"), "clicked");
}
#endif
