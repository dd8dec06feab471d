#pragma once
// Native-only helpers of the reference comparison: test signals, WAV files, running the
// reference encoder and decoder, and a small side-information census of Layer III files.
#include <cstdint>
#include <string>
#include <vector>

namespace mp3test {

enum class Signal { kSweep, kWhite, kPink, kTransients, kMix, kFullScale, kSilenceClicks };

// Interleaved 16-bit samples of |seconds| at |rate| Hz, deterministic for the same arguments.
// Levels stay near -3 dBFS except for kFullScale, which clips on purpose.
std::vector<int16_t> MakeSignal(Signal s, int rate, int channels, double seconds, uint32_t seed);

bool WriteWav(const std::string& path, const std::vector<int16_t>& pcm, int rate, int channels);
bool ReadFile(const std::string& path, std::vector<uint8_t>* out);

// Runs a shell command; true when it exited with 0.
bool Run(const std::string& command);
// True when the program can be found on PATH.
bool HaveProgram(const char* name);

// A fresh private folder under TMPDIR (or /tmp), removed by RemoveTree.
std::string MakeTempDir(const char* tag);
void RemoveTree(const std::string& dir);

// What a Layer III file holds, counted from its headers and side information.
struct SideInfoCensus {
  int frames = 0, granules = 0;  // granule-channels in |granules|
  int shortBlocks = 0, startBlocks = 0, stopBlocks = 0, mixedBlocks = 0;
  int msFrames = 0, isFrames = 0, crcFrames = 0, reservoirFrames = 0;  // main-data begin > 0
  int maxGlobalGain = 0, samplesPerFrame = 0, channels = 0, sampleRate = 0, versionIndex = -1;
  int bitrateMin = 0, bitrateMax = 0;
  bool badFrame = false;  // a header that does not parse or a frame cut short
};
SideInfoCensus CensusOf(const std::vector<uint8_t>& mp3);

}  // namespace mp3test
