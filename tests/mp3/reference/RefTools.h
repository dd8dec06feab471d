#pragma once
// Native-only helpers of the reference comparison: test signals, WAV files, running the
// reference encoder and decoder, and a small side-information census of Layer III files.
#include <cstdint>
#include <string>
#include <vector>

#include "FrameCensus.h"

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

}  // namespace mp3test
