// Mixer benchmark: CPU share of mixing four event sounds (44 kHz stereo raw, 22 kHz mono ADPCM,
// 22 kHz stereo MP3, 11 kHz 8-bit raw) plus a 22 kHz stereo raw stream into 44.1 kHz 16-bit
// stereo output, as a fraction of one core (run by hand, never as a test).
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "MovieCtrl/sound/Sound.h"

using namespace movie;

namespace {

class RawStream : public SSoundStreamSource {
 public:
  std::vector<uint8_t> block = std::vector<uint8_t>(1837 * 4);
  bool NextStreamBlock(SSoundChannel* ch) override {
    SSound b = ch->sound;
    b.data = block.data();
    b.length = uint32_t(block.size());
    ch->decoder->Setup(b, false);
    ch->samplesLeft = 1837;
    return true;
  }
};

// A made-up but valid ADPCM stream: 4-bit codes, one header per 4096 frames.
std::vector<uint8_t> Adpcm(int frames) {
  std::vector<uint8_t> b((frames * 4 + 64) / 8 + 16, 0);
  for (size_t i = 0; i < b.size(); i++) b[i] = uint8_t(i * 37 + 11);
  b[0] = 0x80;  // code size 4
  return b;
}

// An MP3 stream of silent-ish frames: MPEG-1 Layer III 22.05 kHz is MPEG-2; use MPEG-2 64 kbit/s
// frame headers with empty side information (decodes to silence at full decoding cost).
std::vector<uint8_t> Mp3(int frames) {
  std::vector<uint8_t> out;
  for (int f = 0; f < frames; f++) {
    const uint8_t head[4] = {0xFF, 0xF3, 0x80, 0x44};  // MPEG-2 L3, 64 kbit/s, 22050 Hz, joint stereo, no CRC
    size_t len = 72 * 64000 / 22050;
    size_t at = out.size();
    out.resize(at + len, 0);
    for (int i = 0; i < 4; i++) out[at + i] = head[i];
  }
  return out;
}

}  // namespace

int main() {
  const int seconds = 60;
  SOfflineSound mixer(15);
  mixer.MixerInit();
  std::vector<uint8_t> raw44(44100 * 4 * 2), raw11(11025 * 2);
  for (size_t i = 0; i < raw44.size(); i++) raw44[i] = uint8_t(std::sin(i * 0.01) * 100);
  for (size_t i = 0; i < raw11.size(); i++) raw11[i] = uint8_t(128 + std::sin(i * 0.05) * 100);
  std::vector<uint8_t> adpcm = Adpcm(22050 * 2), mp3 = Mp3(22050 * 2 / 576);
  struct {
    uint8_t format;
    const std::vector<uint8_t>* data;
    uint32_t samples;
  } sounds[] = {{0x0F, &raw44, 88200},
                {0x1A, &adpcm, 44100},
                {0x2B, &mp3, 44100},
                {0x04, &raw11, 22050}};
  for (auto& s : sounds) {
    SSound rec;
    rec.format = s.format;
    rec.data = s.data->data();
    rec.length = uint32_t(s.data->size());
    rec.sampleCount = s.samples;
    SSoundChannel* ch = NewSoundChannel(rec, nullptr, false);
    SEnvelope env;
    env.count = 2;
    env.points[0] = {0, 0, 32768};
    env.points[1] = {88200, 32768, 0};
    SetChannelInfo(ch, 0, 0, 0x7fffffff, 1000, env);
    mixer.StartChannel(ch);
    ChannelRelease(ch);
  }
  RawStream stream;
  SSound s;
  s.format = 0x0B;
  s.sampleCount = 1837;
  SSoundChannel* ch = NewSoundChannel(s, nullptr, false);
  ch->stream = &stream;
  mixer.StartChannel(ch);
  auto start = std::chrono::steady_clock::now();
  mixer.Advance(seconds * 1000);
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::printf("mixed %d s of 44.1 kHz stereo (4 event sounds + a stream) in %.1f ms: %.3f%% of a core\n", seconds,
              ms, ms / (seconds * 10.0));
  std::printf("%zu bytes played\n", mixer.Played().size());
  mixer.RemoveChannel(ch);
  ChannelRelease(ch);
  mixer.MixerTerm();
  return 0;
}
