/*
 * Plays a movie through a test host while an offline mixer stands in for the sound device, then
 * saves the mixed bytes as a WAV file. RenderAudio installs the mixer and the timeline sound hook
 * before the host opens the movie, and clears both once the host is gone. It steps the mixer and
 * the host by the same tick, and records event-sound load and the level-0 frame after each tick.
 * WriteWav derives the header fields from the bits of the format code.
 */
#include "SAudioRender.h"

#include <algorithm>
#include <cstdio>

#include "MovieCtrl/sound/Sound.h"
#include "STestHost.h"

namespace movie_test {

bool RenderAudio(const std::vector<uint8_t>& movie, uint32_t ms, AudioRender* out, std::string* error) {
  movie::SOfflineSound mixer(out->format);
  mixer.SetDeviceMissing(out->deviceMissing);
  movie::MovieSound().SetMixer(&mixer);
  movie::SetTimelineSound(&movie::MovieSound());
  bool ok = true;
  {
    TestHost host(320, 240);
    host.AddMovie("movie.swf", movie);
    // Opening counts as failed only when level0 also records an error; a nonzero return without
    // one still plays.
    if (host.Open("movie.swf") != 0 && host.level0.error) {
      *error = "the movie does not open";
      ok = false;
    }
    // The last tick may run past ms: with ms 12 and tickMs 5, ticks start at 0, 5 and 10, so 15 ms
    // are mixed.
    for (uint32_t t = 0; ok && t < ms; t += uint32_t(out->tickMs)) {
      mixer.Advance(uint32_t(out->tickMs));
      host.Tick(uint32_t(out->tickMs));
      int channels;
      uint64_t bytes;
      mixer.EventLoad(&channels, &bytes);
      out->peakEventChannels = std::max(out->peakEventChannels, channels);
      out->peakEventBytes = std::max(out->peakEventBytes, bytes);
      out->frameAtTick.push_back(host.level0.currentFrame);
    }
  }
  out->pcm = mixer.Played();
  movie::SetTimelineSound(nullptr);
  movie::MovieSound().SetMixer(nullptr);
  return ok;
}

bool WriteWav(const std::string& path, const AudioRender& r) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  // Bit 0 of the format selects stereo and bit 1 selects 16-bit samples, so 11 gives 2 channels
  // and 16 bits. block is the bytes per sample frame: 2 * 16 / 8 = 4.
  uint32_t channels = (r.format & 1) ? 2 : 1, bits = (r.format & 2) ? 16 : 8;
  uint32_t rate = uint32_t(movie::SoundRate(r.format)), block = channels * bits / 8;
  uint32_t size = uint32_t(r.pcm.size());
  auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
  auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
  std::fwrite("RIFF", 1, 4, f);
  // The RIFF size counts everything after this field: "WAVE", the 24-byte fmt chunk and the 8-byte
  // data header make 36, plus the samples.
  u32(36 + size);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16);
  u16(1);
  u16(uint16_t(channels));
  u32(rate);
  u32(rate * block);
  u16(uint16_t(block));
  u16(uint16_t(bits));
  std::fwrite("data", 1, 4, f);
  u32(size);
  // An empty render writes only the header.
  bool ok = size == 0 || std::fwrite(r.pcm.data(), 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

}  // namespace movie_test
