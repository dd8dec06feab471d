#pragma once
// What a timeline tells the sound side: sounds to start, the first block of its stream, sound
// definitions going away and the timeline's script going away. One hook serves the process (the
// mixer is one per process); none is installed when nothing plays sound.
#include <cstdint>

class STimeline;
struct SCharDef;

namespace movie {

class STimelineSound {
 public:
  // StartSound: the tag body [body, end) of the timeline's script.
  virtual void StartSoundTag(STimeline* timeline, uint32_t body, uint32_t end) = 0;
  // A SoundStreamBlock whose tag header starts at tagStart, met while no stream plays.
  virtual void StreamBlockTag(STimeline* timeline, uint32_t tagStart) = 0;
  // Whether the timeline's stream is playing (its stream feeder then reads the blocks).
  virtual bool StreamPlaying(const STimeline* timeline) = 0;
  virtual void SoundFreed(const SCharDef* definition) = 0;
  virtual void TimelineCleared(STimeline* timeline) = 0;

 protected:
  ~STimelineSound() = default;
};

STimelineSound* TimelineSound();
void SetTimelineSound(STimelineSound* hook);

}  // namespace movie
