#pragma once
// The player's side of sound: starts the sounds that timelines and buttons ask for on the
// process's mixer, keeps each timeline's stream and gives the frame loop its sound clock.
#include <cstdint>
#include <map>
#include <memory>

#include "MovieCtrl/sound/SStreamSound.h"
#include "MovieCtrl/swf/STimelineSound.h"

namespace movie {

class SMovieSound final : public STimelineSound {
 public:
  // The mixer sounds play on (the host installs it); null plays nothing.
  void SetMixer(SSoundMixer* mixer);
  SSoundMixer* Mixer() const { return m_mixer; }

  // A player was made or destroyed: the mixer starts up or shuts down with it.
  void PlayerCreated();
  void PlayerDestroyed();

  // Reads ahead every stream (window thread, once per frame tick).
  void PumpStreams();
  // The root level's stream waits, whenever it runs out of data, until the sound buffer time's
  // worth of frames has arrived (100 frames when the frame interval is not positive).
  void SetStreamPreload(const STimeline* root, int32_t bufferSeconds);
  int PreloadFrames(const STimeline* timeline) const;
  const STimeline* PreloadRoot() const { return m_root; }
  // The frame whose sound the timeline's stream plays, or -1 when it has no playing stream.
  int StreamFrame(const STimeline* timeline);
  // A timeline that stops or comes round to its start ends its stream; its event sounds play on.
  void StopStream(const STimeline* timeline);
  // A timeline that goes away (or the player's timers stop) ends its stream and its event sounds.
  void StopTimeline(STimeline* timeline);
  void StopAll();

  void StartSoundTag(STimeline* timeline, uint32_t body, uint32_t end) override;
  void StreamBlockTag(STimeline* timeline, uint32_t tagStart) override;
  bool StreamPlaying(const STimeline* timeline) override;
  void SoundFreed(const SCharDef* definition) override;
  void TimelineCleared(STimeline* timeline) override;

 private:
  SSoundMixer* m_mixer = nullptr;
  int m_players = 0;
  const STimeline* m_root = nullptr;
  int32_t m_bufferSeconds = 5;
  uint32_t m_refusedStarts = 0;  // event sound starts refused, for their trace
  std::map<const STimeline*, std::unique_ptr<SStreamSound>> m_streams;
};

// The one per process; installing it as the timelines' sound hook is the host's choice.
SMovieSound& MovieSound();

}  // namespace movie
