// Decoding speed and memory of the MP3 decoder against mpg123, all measured in the same run on a
// 3-minute 128 kbit/s joint-stereo 44.1 kHz file made at run time (test signal written as WAV,
// encoded with lame into a temporary folder):
//  - in process: our decoder through the handle interface, PCM thrown away, against
//    `mpg123 -q -s --no-gapless -e s16 FILE > /dev/null` (its whole process: the closest it has);
//  - whole process: `mp3dec FILE OUT.wav` against `mpg123 -q -w OUT.wav FILE`, wall time and peak
//    memory (resident set) through /usr/bin/time;
//  - peak memory of mp3dec on the same audio repeated to one hour (raw PCM into /dev/null): it
//    must not grow with length.
// Runs alternate between the two decoders; best and median of each are printed.
//
// Build and run in Release, from the project root:
//   cmake -S . -B build/bench-release -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build/bench-release --target mp3_decode_bench mp3dec
//   build/bench-release/bench/mp3/mp3_decode_bench [seconds] [runs]     (defaults 180 and 7)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "RefTools.h"
#include "mp3/Mp3Dec.h"

namespace {

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The client loop with the PCM thrown away; returns the samples per channel produced.
size_t DecodeAll(const std::vector<uint8_t>& mp3, int channels) {
  Mp3DecHandle* h = nullptr;
  if (Mp3DecOpen(&h, 0, 0, 0, 0) != MP3SSC_SUCCESS) return 0;
  static uint8_t pcm[MP3DEC_MAX_FRAME_BYTES];
  size_t pos = 0, bytes = 0;
  bool endMarked = false;
  for (;;) {
    uint32_t produced = 0;
    const Mp3Ssc s = Mp3DecDecode(h, pcm, sizeof(pcm), &produced);
    if (Mp3SscSeverity(s) <= 1) {
      bytes += produced;
      continue;
    }
    if (s == MP3SSC_W_DECODER_SYNCLOST) continue;
    if (s != MP3SSC_W_DECODER_SYNCSEARCHED && s != MP3SSC_W_DECODER_SYNCNEEDDATA) break;
    uint32_t space = 0, accepted = 0;
    Mp3DecInputSpace(h, &space);
    if (pos >= mp3.size() || space == 0) {
      if (endMarked) break;
      Mp3DecEndOfInput(h);
      endMarked = true;
      continue;
    }
    const uint32_t want = uint32_t(mp3.size() - pos < space ? mp3.size() - pos : space);
    Mp3DecFeed(h, mp3.data() + pos, want, &accepted);
    pos += accepted;
  }
  Mp3DecClose(h);
  return bytes / 2 / size_t(channels);
}

struct Stats {
  std::vector<double> v;
  double Best() const { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }
  double Median() const {
    if (v.empty()) return 0;
    std::vector<double> s = v;
    std::sort(s.begin(), s.end());
    return s.size() & 1 ? s[s.size() / 2] : (s[s.size() / 2 - 1] + s[s.size() / 2]) / 2;
  }
};

// Runs |command| under /usr/bin/time; wall seconds and peak resident KiB, false on failure.
bool Timed(const std::string& command, const std::string& dir, double* wall, long* kib) {
  const std::string out = dir + "/time.txt";
  if (!mp3test::Run("/usr/bin/time -f '%e %M' -o '" + out + "' " + command + " > /dev/null 2>&1")) return false;
  std::FILE* f = std::fopen(out.c_str(), "r");
  if (!f) return false;
  const bool ok = std::fscanf(f, "%lf %ld", wall, kib) == 2;
  std::fclose(f);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 180.0;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 7;
  if (!mp3test::HaveProgram("lame") || !mp3test::HaveProgram("mpg123")) {
    fprintf(stderr, "lame and mpg123 are needed\n");
    return 2;
  }
  const bool haveTime = mp3test::Run("test -x /usr/bin/time");
  const std::string mp3dec = MP3DEC_PATH;
  const std::string dir = mp3test::MakeTempDir("bench");
  const std::string wav = dir + "/in.wav", mp3 = dir + "/bench.mp3", hour = dir + "/hour.mp3";
  const int rate = 44100;
  if (!mp3test::WriteWav(wav, mp3test::MakeSignal(mp3test::Signal::kMix, rate, 2, seconds, 7), rate, 2) ||
      !mp3test::Run("lame --quiet -t -b 128 -m j '" + wav + "' '" + mp3 + "'")) {
    fprintf(stderr, "cannot make the test file in %s\n", dir.c_str());
    mp3test::RemoveTree(dir);
    return 1;
  }
  std::vector<uint8_t> data;
  mp3test::ReadFile(mp3, &data);
  const mp3test::SideInfoCensus census = mp3test::CensusOf(data);
  const double audio = double(census.frames) * census.samplesPerFrame / census.sampleRate;
  printf("file: %.1f s of 44.1 kHz joint stereo at 128 kbit/s, %d frames, %zu bytes; %d runs each\n",
         audio, census.frames, data.size(), runs);

  // In process.
  Stats ours, ref;
  size_t samples = 0;
  for (int run = 0; run < runs; ++run) {
    double t0 = Now();
    samples = DecodeAll(data, 2);
    ours.v.push_back(Now() - t0);
    t0 = Now();
    if (!mp3test::Run("mpg123 -q -s --no-gapless -e s16 '" + mp3 + "' > /dev/null")) {
      fprintf(stderr, "mpg123 failed\n");
      break;
    }
    ref.v.push_back(Now() - t0);
  }
  if (samples != size_t(census.frames) * size_t(census.samplesPerFrame))
    printf("warning: our decoder produced %zu samples per channel, expected %zu\n", samples,
           size_t(census.frames) * size_t(census.samplesPerFrame));
  printf("\nin process (ours) against mpg123's decode to /dev/null:\n");
  printf("  ours   best %7.4f s (%6.1f x real time)  median %7.4f s\n", ours.Best(), audio / ours.Best(), ours.Median());
  printf("  mpg123 best %7.4f s (%6.1f x real time)  median %7.4f s\n", ref.Best(), audio / ref.Best(), ref.Median());
  printf("  speed ours / mpg123: best %.2f, median %.2f\n", ref.Best() / ours.Best(), ref.Median() / ours.Median());

  // Whole process, WAV out.
  if (!haveTime) {
    printf("\n/usr/bin/time is missing: no whole-process or memory figures\n");
    mp3test::RemoveTree(dir);
    return 0;
  }
  Stats procOurs, procRef;
  long memOurs = 0, memRef = 0;
  for (int run = 0; run < runs; ++run) {
    double w = 0;
    long k = 0;
    if (!Timed("'" + mp3dec + "' '" + mp3 + "' '" + dir + "/ours.wav'", dir, &w, &k)) {
      fprintf(stderr, "mp3dec failed (%s)\n", mp3dec.c_str());
      break;
    }
    procOurs.v.push_back(w);
    memOurs = std::max(memOurs, k);
    if (!Timed("mpg123 -q -w '" + dir + "/ref.wav' '" + mp3 + "'", dir, &w, &k)) {
      fprintf(stderr, "mpg123 failed\n");
      break;
    }
    procRef.v.push_back(w);
    memRef = std::max(memRef, k);
  }
  printf("\nwhole process, WAV file out (mp3dec IN OUT.wav, mpg123 -w OUT.wav IN):\n");
  printf("  mp3dec best %6.3f s  median %6.3f s  peak memory %6.1f MiB\n", procOurs.Best(), procOurs.Median(), memOurs / 1024.0);
  printf("  mpg123 best %6.3f s  median %6.3f s  peak memory %6.1f MiB\n", procRef.Best(), procRef.Median(), memRef / 1024.0);
  if (procOurs.Best() > 0)
    printf("  speed mp3dec / mpg123: best %.2f, median %.2f (wall times have 10 ms steps)\n",
           procRef.Best() / procOurs.Best(), procRef.Median() / procOurs.Median());

  // Memory against length: the same frames repeated to an hour.
  const int copies = int(3600.0 / audio + 0.999);
  std::string cat = "cat";
  for (int i = 0; i < copies; ++i) cat += " '" + mp3 + "'";
  double w = 0;
  long k = 0;
  // Raw PCM into /dev/null: the same streaming path without 600 MB on disk.
  if (mp3test::Run(cat + " > '" + hour + "'") && Timed("'" + mp3dec + "' '" + hour + "' /dev/null", dir, &w, &k))
    printf("\nmp3dec on %.0f s of audio (raw PCM to /dev/null): %.3f s, peak memory %.1f MiB (%.1f MiB for %.0f s)\n",
           audio * copies, w, k / 1024.0, memOurs / 1024.0, audio);
  mp3test::RemoveTree(dir);
  return 0;
}
