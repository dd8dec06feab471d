// Edit text fields in movies written by tools/swfwriter/text_movies.py at test time, played through
// the test host: results read back through variables, the fields' state and the display's pixels;
// mouse selection through the player's mouse entry; glyph layout against FreeType.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../support/SPngFile.h"
#include "../support/STestHost.h"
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

struct Check {
  int ticks;
  std::string key, want;
};

// The first field (depth first) whose variable is the name.
movie::SEditText* FindField(movie::SPlacedObject* o, const std::string& variable) {
  for (movie::SPlacedObject* c = o->firstChild; c; c = c->next) {
    if (c->editText && c->editText->variable && movie::StrEqualNoCase(c->editText->variable, variable.c_str()))
      return c->editText;
    if (movie::SEditText* f = FindField(c, variable)) return f;
  }
  return nullptr;
}

std::string FieldText(const movie::SEditText* f) {
  std::string s;
  for (int32_t i = 0; i < f->length; i++) s += static_cast<char>(f->text[i]);
  return s;
}

std::string Ints(const int32_t* v, int32_t n) {
  std::string s;
  for (int32_t i = 0; i < n; i++) s += (i ? "," : "") + std::to_string(v[i]);
  return s;
}

movie_test::RgbImage Image(TestHost* host) {
  movie_test::RgbImage image;
  movie_test::BitsToImage(host->bits, host->clientWidth, host->clientHeight, &image);
  return image;
}

class EditTextMovies : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char dir[] = "/tmp/text-movies-XXXXXX";
    if (!mkdtemp(dir)) return;
    dir_ = dir;
    std::string cmd = std::string(SYSTEM_PYTHON) + " " SOURCE_DIR "/tools/swfwriter/text_movies.py " + dir_;
    if (std::system(cmd.c_str()) != 0) return;
    std::vector<uint8_t> text = ReadFile(dir_ + "/expect.tsv");
    std::istringstream in(std::string(text.begin(), text.end()));
    std::string line;
    while (std::getline(in, line)) {
      std::vector<std::string> f;
      size_t at = 0;
      for (int i = 0; i < 3; i++) {
        size_t tab = line.find('\t', at);
        f.push_back(line.substr(at, tab - at));
        at = tab + 1;
      }
      f.push_back(line.substr(at));
      checks_[f[0]].push_back(Check{std::atoi(f[1].c_str()), f[2], f[3]});
    }
  }
  static void TearDownTestSuite() {
    if (!dir_.empty()) std::system(("rm -rf " + dir_).c_str());
  }

  static std::unique_ptr<TestHost> Play(const std::string& name) {
    auto host = std::make_unique<TestHost>(200, 150);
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

  static std::string Same(TestHost* host, const std::string& args) {
    int x0, y0, x1, y1, dx, dy;
    if (std::sscanf(args.c_str(), "%d,%d,%d,%d,%d,%d", &x0, &y0, &x1, &y1, &dx, &dy) != 6) return "bad key";
    movie_test::RgbImage image = Image(host);
    if (image.rgb.empty()) return "no bits";
    bool ink = false;
    for (int y = y0; y < y1; y++)
      for (int x = x0; x < x1; x++) {
        const uint8_t* a = &image.rgb[(static_cast<size_t>(y) * image.width + x) * 3];
        const uint8_t* b = &image.rgb[(static_cast<size_t>(y + dy) * image.width + x + dx) * 3];
        if (a[0] != b[0] || a[1] != b[1] || a[2] != b[2]) return "differs at " + std::to_string(x) + "," + std::to_string(y);
        if (a[0] != 255 || a[1] != 255 || a[2] != 255) ink = true;
      }
    return ink ? "1" : "all white";
  }

  static std::string Observe(TestHost* host, const std::string& key) {
    if (key.compare(0, 6, "@same:") == 0) return Same(host, key.substr(6));
    size_t colon = key.find(':');
    if (key[0] != '@' || colon == std::string::npos) return Variable(host, key);
    std::string what = key.substr(0, colon), var = key.substr(colon + 1);
    movie::SEditText* f = FindField(&host->stage->root, var);
    if (!f) return "no field";
    if (what == "@field") return FieldText(f);
    if (what == "@lines") return Ints(f->lineStarts, f->lineCount);
    if (what == "@linex") return Ints(f->lineX, f->lineCount);
    if (what == "@metrics") return std::to_string(f->ascent) + "," + std::to_string(f->lineHeight);
    if (what == "@font") return f->fontRecord.font ? std::to_string(f->fontRecord.font->id) : "none";
    return "unknown key";
  }

  static std::string dir_;
  static std::map<std::string, std::vector<Check>> checks_;
};
std::string EditTextMovies::dir_;
std::map<std::string, std::vector<Check>> EditTextMovies::checks_;
#endif

}  // namespace

#ifndef _WIN32
// Line breaking, fonts and metrics, binding both ways, password fields, scrolling by script,
// margins, alignment and indent: every movie's checks, frame by frame.
TEST_F(EditTextMovies, ResultsMatchTheirExpectations) {
  ASSERT_GE(checks_.size(), 6u) << "the movie writer did not run (" SYSTEM_PYTHON ")";
  for (const auto& entry : checks_) {
    auto host = Play(entry.first);
    int ticks = 0;
    for (const Check& c : entry.second) {
      for (; ticks < c.ticks; ticks++) host->Tick(kTickMs);
      EXPECT_EQ(Observe(host.get(), c.key), c.want) << entry.first << " after " << c.ticks << " frames: " << c.key;
    }
  }
}
#endif
