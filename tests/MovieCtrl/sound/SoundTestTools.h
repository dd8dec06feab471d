#pragma once
// Helpers of the sound tests: reference tools run in a scratch folder, FLV audio packets, WAV.
#include <cstdint>
#include <string>
#include <vector>

namespace sound_test {

// A fresh scratch folder for one test.
std::string ScratchDir(const std::string& name);
bool Shell(const std::string& command);
bool HaveTool(const char* name);
std::vector<uint8_t> ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<int16_t> ToSamples(const std::vector<uint8_t>& bytes);
// The audio payloads of an FLV file (each without its leading format byte).
std::vector<std::vector<uint8_t>> FlvAudioPackets(const std::vector<uint8_t>& flv);
// The MP3 bytes of every SoundStreamBlock of a movie, in order (each block: u16 samples, s16
// seek, then whole MP3 frames), and the stream's samples per frame.
std::vector<uint8_t> StreamMp3(const std::vector<uint8_t>& swf, uint16_t* samplesPerFrame);
// Path of the mp3dec tool of this build, or empty.
std::string Mp3DecPath();

}  // namespace sound_test
