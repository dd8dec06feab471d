#pragma once
// One playing sound: an event sound (StartSound, button transitions) or a timeline's stream.
// Reference counted; the mixer holds one reference while the channel is in its list.
#include <cstdint>

#include "MovieCtrl/sound/SSound.h"
#include "MovieCtrl/sound/SSoundConvert.h"

class STimeline;

namespace movie {

class SSoundDecoder;
class SSoundMixer;
struct SSoundChannel;

// Hands a stream channel its next block, under the mixer's lock on the mixing thread. Sets the
// channel's samples left (and block skip, first block), and runs the decoder's Setup on the
// block. False when it had no data (the channel is then starved).
class SSoundStreamSource {
 public:
  virtual bool NextStreamBlock(SSoundChannel* channel) = 0;

 protected:
  ~SSoundStreamSource() = default;
};

enum : uint8_t {
  kSoundNoMultiple = 0x01,  // do not start while this sound plays
  kSoundStop = 0x02,        // stop this sound instead of starting it
};

constexpr int kMaxMixBuffers = 32;

struct SSoundChannel {
  SSoundMixer* mixer = nullptr;
  SSoundChannel* next = nullptr;
  int32_t refCount = 1;
  bool stopped = false;
  const STimeline* owner = nullptr;
  SSound sound;
  uint8_t* ownedData = nullptr;  // the channel's own copy of the sound's bytes, or null
  SEnvelope envelope;
  uint8_t flags = 0;
  int32_t loops = 0;
  uint32_t inPoint = 0;
  uint32_t outPoint = 0x7fffffff;
  SSoundStreamSource* stream = nullptr;
  uint32_t pending[kMaxMixBuffers] = {};
  uint32_t played = 0;
  uint32_t lastTime = 0;
  int32_t samplesLeft = 0;
  int32_t blockSkip = 0;
  bool firstBlock = false;
  bool fadeIn = true;
  bool silent = false;
  bool starved = false;
  uint32_t envelopePosition = 0;
  uint32_t current = 0;
  uint32_t end = 0;
  bool hasPrevious = false;
  uint8_t previous[4] = {};
  SSoundDecoder* decoder = nullptr;
};

// A new channel (reference count 1) for an event sound; with copyData it keeps its own copy of
// the sound's bytes, so the movie's buffer may move while it plays. Null when out of memory.
SSoundChannel* NewSoundChannel(const SSound& sound, const STimeline* owner, bool copyData);
void ChannelAddRef(SSoundChannel* channel);
// Drops a reference; the last one tears the channel down and frees it.
void ChannelRelease(SSoundChannel* channel);
// Fills flags, points (out point 0x7fffffff = to the end), loops and the envelope from a SOUNDINFO
// record's fields.
void SetChannelInfo(SSoundChannel* channel, uint8_t syncFlags, uint32_t inPoint, uint32_t outPoint,
                    uint32_t loops, const SEnvelope& envelope);

}  // namespace movie
