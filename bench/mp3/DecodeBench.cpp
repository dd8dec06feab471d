// Decoding speed: a 3-minute 128 kbit/s joint-stereo 44.1 kHz file, made at run time (test signal
// written as WAV, encoded with lame into a temporary folder), decoded in process by our decoder
// (best of 3) and by `mpg123 -q -s --no-gapless -e s16 FILE > /dev/null` (best of 3, wall time of
// the whole process). Prints both as multiples of real time and their ratio.
//
// Build and run in Release (-O2), from the project root:
//   cmake -S . -B build/bench-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG"
//   cmake --build build/bench-release --target mp3_decode_bench
//   build/bench-release/bench/mp3/mp3_decode_bench [seconds]     (default 180)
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

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 180.0;
  if (!mp3test::HaveProgram("lame") || !mp3test::HaveProgram("mpg123")) {
    fprintf(stderr, "lame and mpg123 are needed\n");
    return 2;
  }
  const std::string dir = mp3test::MakeTempDir("bench");
  const std::string wav = dir + "/in.wav", mp3 = dir + "/bench.mp3";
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

  double ours = 1e300;
  size_t samples = 0;
  for (int run = 0; run < 3; ++run) {
    const double t0 = Now();
    samples = DecodeAll(data, 2);
    const double t = Now() - t0;
    if (t < ours) ours = t;
  }
  double ref = 1e300;
  for (int run = 0; run < 3; ++run) {
    const double t0 = Now();
    if (!mp3test::Run("mpg123 -q -s --no-gapless -e s16 '" + mp3 + "' > /dev/null")) {
      fprintf(stderr, "mpg123 failed\n");
      break;
    }
    const double t = Now() - t0;
    if (t < ref) ref = t;
  }
  mp3test::RemoveTree(dir);

  printf("file: %.1f s of 44.1 kHz joint stereo at 128 kbit/s, %d frames, %zu bytes\n", audio,
         census.frames, data.size());
  if (samples != size_t(census.frames) * size_t(census.samplesPerFrame))
    printf("warning: our decoder produced %zu samples per channel, expected %zu\n", samples,
           size_t(census.frames) * size_t(census.samplesPerFrame));
  printf("ours   (in process, best of 3): %8.4f s  %7.1f x real time\n", ours, audio / ours);
  printf("mpg123 (process, best of 3):    %8.4f s  %7.1f x real time\n", ref, audio / ref);
  printf("ratio ours / mpg123 speed: %.2f\n", ref / ours);
  return 0;
}
