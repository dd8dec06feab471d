#pragma once
// Plays a movie through the test host with the offline mixer and collects what the sound device
// would have played, with the level-0 frame at every tick: the mix without a device.
#include <cstdint>
#include <string>
#include <vector>

namespace movie_test {

struct AudioRender {
  uint32_t format = 11;             // output format code (11: 22.05 kHz 16-bit stereo)
  std::vector<uint8_t> pcm;         // the device's bytes
  std::vector<int> frameAtTick;     // level-0 frame after each 5 ms tick
  int tickMs = 5;
  bool deviceMissing = false;
  int peakEventChannels = 0;        // event sounds alive at once, at most (seen at the ticks)
  uint64_t peakEventBytes = 0;      // and their copies of sound data
};

// Plays ms milliseconds of the movie; false with a message when it does not start.
bool RenderAudio(const std::vector<uint8_t>& movie, uint32_t ms, AudioRender* out, std::string* error);
// A 16-bit PCM WAV file of the render.
bool WriteWav(const std::string& path, const AudioRender& render);

}  // namespace movie_test
