// Fuzz target: the input is a sound definition (format byte, sample count, data) followed by a
// SOUNDINFO-like record; it is decompressed and mixed through the offline mixer, also as stream
// blocks of the same data.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "MovieCtrl/sound/Sound.h"

namespace {
class BlockStream : public movie::SSoundStreamSource {
 public:
  const uint8_t* data = nullptr;
  size_t size = 0;
  int blocks = 0;
  bool NextStreamBlock(movie::SSoundChannel* ch) override {
    if (++blocks > 40) return false;
    movie::SSound b = ch->sound;
    b.data = data;
    b.length = uint32_t(size);
    b.streamBlock = true;
    ch->decoder->Setup(b, false);
    ch->samplesLeft = int32_t(ch->sound.sampleCount);
    return true;
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p, size_t n) {
  if (n < 12) return 0;
  using namespace movie;
  SOfflineSound mixer(p[0] & 0x0F);
  mixer.MixerInit();
  SSound s;
  s.format = p[1];
  s.sampleCount = (uint32_t(p[2]) | uint32_t(p[3]) << 8 | uint32_t(p[4] & 0x03) << 16);
  s.mp3Skip = p[5] * 16u;
  std::vector<uint8_t> data(p + 12, p + n);
  s.data = data.data();
  s.length = uint32_t(data.size());
  SEnvelope env;
  env.count = p[6] & 7;
  for (int i = 0; i < env.count; i++)
    env.points[i] = {uint32_t(p[7 + (i % 5)]) * 997u, uint16_t(p[8] * 300), uint16_t(p[9] * 300)};
  SSoundChannel* ch = NewSoundChannel(s, nullptr, true);
  if (ch) {
    SetChannelInfo(ch, p[10] & 3, uint32_t(p[11]) * 100u, 0x7fffffff, p[10] >> 4, env);
    mixer.StartChannel(ch);
    ChannelRelease(ch);
  }
  BlockStream stream;
  stream.data = data.data();
  stream.size = data.size();
  s.sampleCount = (s.sampleCount & 0xFFF) + 1;
  SSoundChannel* sc = NewSoundChannel(s, nullptr, false);
  if (sc) {
    sc->stream = &stream;
    sc->firstBlock = true;
    mixer.StartChannel(sc);
  }
  mixer.Advance(1500);
  if (sc) {
    mixer.StreamPosition(sc);
    mixer.RemoveChannel(sc);
    ChannelRelease(sc);
  }
  mixer.MixerTerm();
  return 0;
}
