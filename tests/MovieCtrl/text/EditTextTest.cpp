// Edit text fields in movies written by tools/swfwriter/text_movies.py at test time, played through
// the test host: results read back through variables, the fields' state and the display's pixels;
// mouse selection through the player's mouse entry; glyph layout against FreeType.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
    dir_ = movie_test::WriteMovies(SYSTEM_PYTHON, SOURCE_DIR "/tools/swfwriter/text_movies.py", "text-movies", &checks_);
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

#ifndef _WIN32
namespace {

// The centre of character i of a single-line field, in window pixels (the movies draw at 1:1).
void CharCentre(const movie::SEditText* f, int32_t i, int32_t* x, int32_t* y) {
  int32_t tx = f->lineX[0];
  for (int32_t k = 0; k < i; k++) tx += f->widths[k];
  tx += f->widths[i] / 2;
  *x = tx / 20;
  *y = (f->fieldRect.ymin + f->lineHeight / 2) / 20;
}

int CountDark(const movie_test::RgbImage& image, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; y++)
    for (int x = x0; x < x1; x++)
      if (image.rgb[(static_cast<size_t>(y) * image.width + x) * 3] < 64) n++;
  return n;
}

}  // namespace

// Clicks, a double click on a word, a drag, the caret's blink and the focus, all through the
// player's mouse entry.
TEST_F(EditTextMovies, MouseSelectsAndTheCaretBlinks) {
  auto host = Play("mouse");
  movie::SEditText* f = FindField(&host->stage->root, "sel");
  ASSERT_TRUE(f);
  int32_t x, y;
  struct Case {
    const char* what;
    int32_t at;       // character clicked
    int clicks;       // at one point, 100 ms apart
    int32_t dragTo;   // -1: no drag
    int32_t start, end;
    bool wiggle = false;  // the last press moves a pixel before its release
  } cases[] = {
      {"a click puts the caret before the character", 2, 1, -1, 2, 2},
      {"a double click selects the word between spaces", 7, 2, -1, 6, 10},
      {"a double click on the last word stops at the end", 13, 2, -1, 11, 16},
      {"a drag selects from the press to the release", 0, 0, 4, 0, 4},
      {"the mouse moving with the button held keeps a double click's word", 1, 2, -1, 0, 5, true},
  };
  for (const Case& c : cases) {
    host->clock += 1000;  // no double click with the case before
    CharCentre(f, c.at, &x, &y);
    // The left half of a character puts the caret before it.
    int32_t px = x - 1;
    for (int k = 0; k < c.clicks; k++) {
      host->HandleMouseDown(px, y);
      if (c.wiggle && k == c.clicks - 1) host->HandleMouseMove(px + 1, y, true);
      host->HandleMouseUp(px, y);
      host->clock += 100;
    }
    if (c.dragTo >= 0) {
      host->HandleMouseDown(px, y);
      int32_t tx, ty;
      CharCentre(f, c.dragTo, &tx, &ty);
      host->HandleMouseMove(tx - 1, ty, true);
      host->HandleMouseUp(tx - 1, ty);
    }
    EXPECT_EQ(f->selStart, c.start) << c.what;
    EXPECT_EQ(f->selEnd, c.end) << c.what;
    EXPECT_EQ(host->textFields.focused, f->object) << c.what;
  }
  // The selection shows as a dark bar under light glyphs: more dark pixels than the word alone.
  host->Paint(true);
  movie_test::RgbImage selected = Image(host.get());
  host->clock += 1000;
  CharCentre(f, 0, &x, &y);
  host->HandleMouseDown(x - 1, y);
  host->HandleMouseUp(x - 1, y);
  host->Paint(true);
  movie_test::RgbImage caretHidden = Image(host.get());
  EXPECT_GT(CountDark(selected, 20, 20, 180, 50), CountDark(caretHidden, 20, 20, 180, 50) + 100);
  // The caret timer shows the caret: a thin upright line where the caret is, nothing else. The
  // field starts at 22 px; the 1 px caret at that edge lands whole on column 22.
  host->BlinkCaret();
  host->Paint(true);
  movie_test::RgbImage caretShown = Image(host.get());
  int changedColumns = 0, changedRows = 0;
  for (int cx = 0; cx < 200; cx++) {
    bool changed = false;
    for (int cy = 0; cy < 150; cy++) {
      size_t at = (static_cast<size_t>(cy) * 200 + cx) * 3;
      if (caretShown.rgb[at] != caretHidden.rgb[at]) {
        changed = true;
        if (cx == 22) changedRows++;
      }
    }
    changedColumns += changed;
  }
  EXPECT_GE(changedColumns, 1);
  EXPECT_EQ(changedColumns, 1);
  EXPECT_GE(changedRows, 14) << "the caret runs the height of the line";
  host->BlinkCaret();
  host->Paint(true);
  EXPECT_EQ(Image(host.get()).rgb, caretHidden.rgb);
  // A read-only field takes the focus but shows no caret.
  movie::SEditText* ro = FindField(&host->stage->root, "ro");
  ASSERT_TRUE(ro);
  CharCentre(ro, 1, &x, &y);
  host->HandleMouseDown(x, y);
  host->HandleMouseUp(x, y);
  EXPECT_EQ(host->textFields.focused, ro->object);
  host->Paint(true);
  movie_test::RgbImage before = Image(host.get());
  host->BlinkCaret();
  host->Paint(true);
  EXPECT_EQ(Image(host.get()).rgb, before.rgb);
  // A press outside every field drops the focus.
  host->HandleMouseDown(190, 140);
  host->HandleMouseUp(190, 140);
  EXPECT_EQ(host->textFields.focused, nullptr);
  EXPECT_FALSE(host->textFields.caretVisible);
}

// A click or double click that comes after the text was replaced and before the next draw
// finds its character in the new text.
TEST_F(EditTextMovies, ClickAfterTheTextWasReplacedUsesTheNewText) {
  for (int clicks : {1, 2}) {
    SCOPED_TRACE(clicks);
    auto host = Play("mouse");
    movie::SEditText* f = FindField(&host->stage->root, "sel");
    ASSERT_TRUE(f);
    int32_t x, y;
    CharCentre(f, 14, &x, &y);  // on "gamma", past the end of the new text
    movie::SetTimelineVariable(host.get(), &host->level0, "sel", "ab", 1);
    ASSERT_EQ(f->length, 2);
    for (int k = 0; k < clicks; k++) {
      host->HandleMouseDown(x, y);
      host->HandleMouseUp(x, y);
      host->clock += 100;
    }
    EXPECT_EQ(f->lineCount, 1);
    EXPECT_EQ(f->selStart, clicks == 1 ? 2 : 0);
    EXPECT_EQ(f->selEnd, 2);
  }
}

// A drag below a field of six lines scrolls it down a line at a draw, up to its maximum scroll;
// one right or left of a long single line scrolls it sideways.
TEST_F(EditTextMovies, DragBelowTheFieldScrollsIt) {
  auto host = Play("mouse");
  movie::SEditText* f = FindField(&host->stage->root, "many");
  ASSERT_TRUE(f);
  int32_t x, y;
  CharCentre(f, 0, &x, &y);
  host->HandleMouseDown(x - 1, y);
  for (int k = 0; k < 10; k++) {
    host->HandleMouseMove(x, 148, true);
    host->Paint(true);
  }
  EXPECT_EQ(f->vScroll, movie::GetMaxScroll(f));
  EXPECT_GT(f->vScroll, 0);
  host->HandleMouseUp(x, 148);
  EXPECT_FALSE(f->dragging);
  EXPECT_EQ(Variable(host.get(), "many.scroll"), std::to_string(f->vScroll + 1));
  // Right of a single line too long for its field: a character at a draw, until the caret
  // reaches the line's end.
  movie::SEditText* wide = FindField(&host->stage->root, "wide");
  ASSERT_TRUE(wide);
  CharCentre(wide, 0, &x, &y);
  host->HandleMouseDown(x - 1, y);
  for (int k = 0; k < 40; k++) {
    host->HandleMouseMove(190, y, true);
    host->Paint(true);
  }
  host->HandleMouseUp(190, y);
  EXPECT_EQ(wide->selStart, 0);
  EXPECT_EQ(wide->selEnd, wide->length);
  EXPECT_GT(wide->hScroll, 5);
  EXPECT_LT(wide->hScroll, wide->length);
  // Back left of it: the line scrolls back to its start.
  // (The field's first shown character is now hScroll: press on it.)
  host->clock += 1000;  // not a double click with the first press
  host->HandleMouseDown(wide->lineX[0] / 20 + 2, y);
  EXPECT_EQ(wide->selEnd, wide->hScroll);
  for (int k = 0; k < 40; k++) {
    host->HandleMouseMove(2, y, true);
    host->Paint(true);
  }
  host->HandleMouseUp(2, y);
  EXPECT_EQ(wide->hScroll, 0);
  EXPECT_EQ(wide->selEnd, 0);
}

// A focused field keeps its focus and selection when its timeline seeks back and is rebuilt,
// whether the rebuild makes it anew (it moved) or keeps it, and shows its variable afterwards.
TEST_F(EditTextMovies, FocusSurvivesABackwardSeek) {
  for (const char* name : {"moved", "still"}) {
    auto host = Play("seek");
    host->Tick(kTickMs);
    ASSERT_EQ(host->level0.currentFrame, 1);
    movie::SEditText* f = FindField(&host->stage->root, name);
    ASSERT_TRUE(f);
    int32_t x, y, tx, ty;
    CharCentre(f, 1, &x, &y);
    CharCentre(f, 4, &tx, &ty);
    host->HandleMouseDown(x - 1, y);
    host->HandleMouseMove(tx - 1, ty, true);
    host->HandleMouseUp(tx - 1, ty);
    ASSERT_EQ(f->selStart, 1) << name;
    ASSERT_EQ(f->selEnd, 4) << name;
    movie::SPlacedObject* before = f->object;
    host->GotoFrame(&host->level0, 0);
    ASSERT_EQ(host->level0.currentFrame, 0);
    movie::SEditText* g = FindField(&host->stage->root, name);
    ASSERT_TRUE(g);
    EXPECT_EQ(host->textFields.focused, g->object) << name;
    EXPECT_EQ(g->selStart, 1) << name;
    EXPECT_EQ(g->selEnd, 4) << name;
    EXPECT_EQ(host->textFields.saved.variable, nullptr);
    EXPECT_EQ(FieldText(g), std::string("second ") + (g->variable[0] == 'm' ? "text" : "still")) << "filled from its variable";
    if (std::string(name) == "still") {
      EXPECT_EQ(g->object, before) << "an unchanged field is kept";
    }
  }
}

// The device font's glyphs against FreeType's rendering of the same font file: the coverage of
// the two images overlaps by at least 85 % (min over max, summed) and their ink differs by less
// than 3 %.
TEST_F(EditTextMovies, GlyphsMatchFreeType) {
  const char* fonts[] = {"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
                         "/usr/share/fonts/truetype/croscore/Arimo-Regular.ttf"};
  std::string font;
  for (const char* f : fonts)
    if (std::ifstream(f)) {
      font = f;
      break;
    }
  if (font.empty()) GTEST_SKIP() << "no Liberation Sans or Arimo";
  const int width = 480, height = 64;
  auto host = std::make_unique<TestHost>(width, height);
  host->AddMovie("freetype.swf", ReadFile(dir_ + "/freetype.swf"));
  host->Open("freetype.swf");
  host->Paint(true);
  movie::SEditText* f = FindField(&host->stage->root, "line");
  ASSERT_TRUE(f);
  ASSERT_EQ(f->lineCount, 1);
  std::string pgm = dir_ + "/freetype.pgm";
  char args[512];
  std::snprintf(args, sizeof args, " %s '%s' %g %g %g %d %d %s", font.c_str(), FieldText(f).c_str(),
                f->fontRecord.height / 20.0, f->lineX[0] / 20.0, f->fieldRect.ymin / 20.0, width, height, pgm.c_str());
  std::string cmd = std::string(SYSTEM_PYTHON) + " " SOURCE_DIR "/tests/MovieCtrl/text/freetype_text.py" + args;
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::vector<uint8_t> reference = ReadFile(pgm);
  std::string header = "P5\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  ASSERT_EQ(reference.size(), header.size() + width * height);
  movie_test::RgbImage ours = Image(host.get());
  ASSERT_EQ(ours.rgb.size(), static_cast<size_t>(width * height * 3));
  double both = 0, either = 0, inkOurs = 0, inkTheirs = 0;
  for (int i = 0; i < width * height; i++) {
    double a = 255 - ours.rgb[i * 3], b = reference[header.size() + i];
    both += std::min(a, b);
    either += std::max(a, b);
    inkOurs += a;
    inkTheirs += b;
  }
  ASSERT_GT(inkTheirs, 1000 * 255.0);
  double overlap = both / either;
  std::printf("coverage overlap with FreeType: %.3f, ink %.0f against %.0f\n", overlap, inkOurs / 255, inkTheirs / 255);
  EXPECT_GE(overlap, 0.85);
  EXPECT_LT(std::abs(inkOurs - inkTheirs) / inkTheirs, 0.03);
}
#endif
