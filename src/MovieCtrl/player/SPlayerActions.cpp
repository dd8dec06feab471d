// What the action machine asks of the player: levels, frames, quality, sound and time.
#include <cstdlib>

#include "MovieCtrl/player/SPlayer.h"
#include "MovieCtrl/player/SPlayerStage.h"
#include "MovieCtrl/sound/SMovieSound.h"

namespace movie {

STimeline* SPlayer::ActionLevelTimeline(int32_t level) {
  // Levels are numbered 0 to 0xFFFF, so a number outside that range, such as -1 or 65536, gives
  // null without a lookup.
  SLevel* l = level >= 0 && level <= 0xFFFF ? FindLevel(level) : nullptr;
  return l ? l->timeline : nullptr;
}

SPlacedObject* SPlayer::ActionLevelObject(int32_t level) {
  SLevel* l = level >= 0 && level <= 0xFFFF ? FindLevel(level) : nullptr;
  return l ? l->object : nullptr;
}

// True only for a timeline that belongs to a level; a sprite's timeline gives false.
bool SPlayer::ActionIsLevel(const STimeline* timeline) { return LevelOf(timeline) != nullptr; }

STimeline* SPlayer::ActionCreateLevel(int32_t level, bool keepContents) { return CreateLevel(level, keepContents); }

void SPlayer::ActionRemoveLevel(int32_t level) {
  // A level number outside 0 to 0xFFFF is ignored without any report.
  if (level >= 0 && level <= 0xFFFF) RemoveLevel(level);
}

STimeline* SPlayer::ActionLoadIntoSprite(STimeline* sprite) { return LoadMovieIntoSprite(sprite); }

void SPlayer::ActionGotoFrame(STimeline* timeline, int32_t frame) { GotoFrame(timeline, frame); }

void SPlayer::ActionSetPlaying(STimeline* timeline) { SetPlaying(timeline, true); }

void SPlayer::ActionSetSoundBufferTime(int32_t seconds) {
  // The setting is kept on the player and then applied to level 0's stream preload.
  soundBufferTime = seconds;
  MovieSound().SetStreamPreload(&level0, seconds);
}

void SPlayer::ActionStopPlaying(STimeline* timeline) { StopPlaying(timeline); }

void SPlayer::ActionToggleQuality() {
  highQuality = !highQuality;
  // A toggle from script turns off automatic quality, so the frame loop's timing rule can no
  // longer switch it back.
  autoQuality = false;
  RecomputeView(2);
}

// Gives 0 for low, 1 for high and 2 for best; bestQuality counts only while highQuality is set.
int SPlayer::ActionQuality() { return !highQuality ? 0 : bestQuality ? 2 : 1; }

void SPlayer::ActionSetQuality(bool high, bool best) {
  highQuality = high;
  bestQuality = best;
  autoQuality = false;
  RecomputeView(2);
}

void SPlayer::ActionStopSounds() {
  MovieSound().StopAll();
}

// Time since startTime, masked to 31 bits so it stays non-negative when read as a signed 32-bit
// value; it wraps after 0x7FFFFFFF ticks.
uint32_t SPlayer::ActionTime() { return (Now() - startTime) & 0x7FFFFFFFu; }

void SPlayer::RunActionLists() { RunActions(this); }

}  // namespace movie
