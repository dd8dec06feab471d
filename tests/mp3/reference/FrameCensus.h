#pragma once
// Counts what a Layer III byte string holds from its frame headers and side information
// (platform-free: the damaged-input tests use it under Wine too).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace mp3test {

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

// Byte offsets of the frames CensusOf walked (a plain frame sequence from offset 0).
std::vector<size_t> FrameOffsets(const std::vector<uint8_t>& mp3);
// Main-data begin of the frame at |offset|.
unsigned MainDataBegin(const std::vector<uint8_t>& mp3, size_t offset);

}  // namespace mp3test
