// The mp3dec tool against mpg123 -w on encoder-made files with what real files carry in front of
// their audio: the encoder's Info/Xing frame (kept, as lame writes it by default) and an ID3v2 tag
// whose body holds a lone header-like word of another format. Each WAV must have mpg123's format
// and length and the same samples (a shifted or extra frame fails at once); the raw output is the
// WAV's data. Skips when lame or mpg123 is missing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "RefTools.h"

namespace {

using mp3test::Signal;

struct ToolCase {
  const char* name;
  Signal signal;
  int rate, channels;
  const char* lameArgs;
  bool id3;        // an ID3v2 tag with a fake 22050 Hz mono header goes in front
  bool infoFrame;  // the encoder writes its Info/Xing frame
};

const ToolCase kToolCases[] = {
    {"cbr128_info", Signal::kMix, 44100, 2, "-b 128", false, true},
    {"vbr2_xing", Signal::kTransients, 44100, 2, "-V 2", false, true},
    {"crc_info", Signal::kPink, 48000, 2, "-p -b 160", false, true},
    {"lsf_mono_info", Signal::kSweep, 22050, 1, "--resample 22.05 -b 64 -m m", false, true},
    {"no_info_frame", Signal::kMix, 44100, 2, "-t -b 128", false, false},
    {"id3_with_fake_sync", Signal::kMix, 44100, 2, "-b 128", true, true},
    {"id3_no_info_frame", Signal::kPink, 32000, 2, "-t -b 96 -m j", true, false},
};

struct Wav {
  unsigned rate = 0, channels = 0, bits = 0;
  std::vector<uint8_t> data;
};

unsigned Le16(const uint8_t* p) { return unsigned(p[0]) | unsigned(p[1]) << 8; }
uint32_t Le32(const uint8_t* p) { return Le16(p) | uint32_t(Le16(p + 2)) << 16; }

// Reads the fmt and data chunks of a RIFF/WAVE file.
bool ReadWav(const std::string& path, Wav* w) {
  std::vector<uint8_t> b;
  if (!mp3test::ReadFile(path, &b) || b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) ||
      std::memcmp(b.data() + 8, "WAVE", 4))
    return false;
  bool fmt = false;
  for (size_t at = 12; at + 8 <= b.size();) {
    const uint32_t len = Le32(b.data() + at + 4);
    const uint8_t* body = b.data() + at + 8;
    const size_t avail = b.size() - at - 8;
    if (!std::memcmp(b.data() + at, "fmt ", 4) && len >= 16 && avail >= 16) {
      w->channels = Le16(body + 2);
      w->rate = Le32(body + 4);
      w->bits = Le16(body + 14);
      fmt = true;
    } else if (!std::memcmp(b.data() + at, "data", 4)) {
      w->data.assign(body, body + (len < avail ? len : avail));
      return fmt;
    }
    at += 8 + len + (len & 1);
  }
  return false;
}

// An ID3v2.3 tag of 1200 bytes: a text frame whose value holds an MPEG-2 22050 Hz mono Layer III
// header word with nothing a frame length behind it.
std::vector<uint8_t> FakeTag() {
  const unsigned body = 1190;
  std::vector<uint8_t> t = {'I', 'D', '3', 3, 0, 0, 0, 0, uint8_t(body >> 7), uint8_t(body & 0x7F)};
  const unsigned frameLen = body - 10;
  const uint8_t frame[] = {'T', 'X', 'X', 'X', 0, 0, uint8_t(frameLen >> 8), uint8_t(frameLen), 0, 0};
  t.insert(t.end(), frame, frame + sizeof frame);
  const char* text = "\0note\0";
  t.insert(t.end(), text, text + 6);
  const uint8_t fake[] = {0xFF, 0xF3, 0x80, 0xC4};
  t.insert(t.end(), fake, fake + 4);
  t.resize(10 + body, 0);
  return t;
}

std::string Quote(const std::string& s) { return "'" + s + "'"; }

class Mp3DecTool : public ::testing::TestWithParam<ToolCase> {};

TEST_P(Mp3DecTool, WavMatchesTheReferenceDecoder) {
  const ToolCase& c = GetParam();
  for (const char* p : {"lame", "mpg123"})
    if (!mp3test::HaveProgram(p)) GTEST_SKIP() << p << " is not installed: no reference to compare with";
  const std::string dir = mp3test::MakeTempDir(c.name);
  ASSERT_FALSE(dir.empty());
  const std::string in = dir + "/in.wav", mp3 = dir + "/in.mp3", ours = dir + "/ours.wav",
                    raw = dir + "/ours.raw", ref = dir + "/ref.wav", log = dir + "/log.txt";
  ASSERT_TRUE(mp3test::WriteWav(in, mp3test::MakeSignal(c.signal, c.rate, c.channels, 2.0, 11), c.rate, c.channels));
  ASSERT_TRUE(mp3test::Run(std::string("lame --quiet ") + c.lameArgs + " " + Quote(in) + " " + Quote(mp3)));
  if (c.id3) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(mp3test::ReadFile(mp3, &bytes));
    std::vector<uint8_t> tagged = FakeTag();
    tagged.insert(tagged.end(), bytes.begin(), bytes.end());
    FILE* f = std::fopen(mp3.c_str(), "wb");
    ASSERT_TRUE(f);
    ASSERT_EQ(std::fwrite(tagged.data(), 1, tagged.size(), f), tagged.size());
    ASSERT_EQ(std::fclose(f), 0);
  }
  ASSERT_TRUE(mp3test::Run(std::string(MP3DEC_PATH) + " " + Quote(mp3) + " " + Quote(ours) + " > " + Quote(log)));
  ASSERT_TRUE(mp3test::Run(std::string(MP3DEC_PATH) + " " + Quote(mp3) + " " + Quote(raw) + " > /dev/null"));
  ASSERT_TRUE(mp3test::Run("mpg123 -q --no-gapless -w " + Quote(ref) + " " + Quote(mp3)));

  Wav a, b;
  ASSERT_TRUE(ReadWav(ours, &a)) << "our WAV does not parse";
  ASSERT_TRUE(ReadWav(ref, &b)) << "the reference WAV does not parse";
  EXPECT_EQ(a.rate, unsigned(c.rate));
  EXPECT_EQ(a.channels, unsigned(c.channels));
  EXPECT_EQ(a.bits, 16u);
  EXPECT_EQ(a.rate, b.rate);
  EXPECT_EQ(a.channels, b.channels);
  ASSERT_EQ(a.data.size(), b.data.size()) << "frames: ours " << a.data.size() / 2304.0 << " x 2304 bytes";
  int worst = 0;
  for (size_t i = 0; i + 1 < a.data.size(); i += 2) {
    const int x = int16_t(Le16(&a.data[i])), y = int16_t(Le16(&b.data[i]));
    const int d = x > y ? x - y : y - x;
    if (d > worst) worst = d;
  }
  EXPECT_LE(worst, 3) << "samples differ by up to " << worst << " LSB";

  std::vector<uint8_t> rawBytes, text;
  ASSERT_TRUE(mp3test::ReadFile(raw, &rawBytes));
  EXPECT_TRUE(rawBytes == a.data) << "raw output differs from the WAV's data";
  ASSERT_TRUE(mp3test::ReadFile(log, &text));
  const std::string said(text.begin(), text.end());
  EXPECT_EQ(said.find("info frame skipped") != std::string::npos, c.infoFrame) << said;
  EXPECT_NE(said.find("sample rate " + std::to_string(c.rate) + "\n"), std::string::npos) << said;
  mp3test::RemoveTree(dir);
}

INSTANTIATE_TEST_SUITE_P(Files, Mp3DecTool, ::testing::ValuesIn(kToolCases),
                         [](const ::testing::TestParamInfo<ToolCase>& i) { return std::string(i.param.name); });

}  // namespace
