// The frame loop: timeline frame steps, the frame tick with its timing, the timers and the
// automatic quality rule.
#include <algorithm>
#include <vector>

#include "MovieCtrl/player/SPlayer.h"
#include "MovieCtrl/sound/SMovieSound.h"
#include "MovieCtrl/player/SPlayerStage.h"
#include "MovieCtrl/player/SPlayerTime.h"
#include "MovieCtrl/geom/STrace.h"

namespace movie {

void SPlayer::StageTimelineList(std::vector<STimeline*>* out) {
  out->clear();
  if (!stage) {
    for (SLevel* l = &level0Entry; l; l = l->next) out->push_back(l->timeline);
    return;
  }
  // Counted first, then taken: the live-object budgets bound the list, not this buffer.
  int n = StageTimelines(stage, nullptr, 0);
  out->resize(static_cast<size_t>(n));
  if (n > 0) StageTimelines(stage, out->data(), n);
  // Levels whose first frame is still to come (their root object puts them on the stage) run
  // right after level 0.
  size_t at = out->empty() ? 0 : 1;
  for (SLevel* l = level0Entry.next; l; l = l->next)
    if (!l->object) out->insert(out->begin() + static_cast<std::ptrdiff_t>(at++), l->timeline);
}

int32_t SPlayer::FrameInterval(const STimeline* timeline) const {
  // A timeline without a rate (no header yet, or a rate of 0) runs at 12 frames per second.
  int32_t interval = timeline->headerParsed ? timeline->frameInterval : 0;
  return interval > 0 ? interval : kDefaultFrameIntervalMs;
}

bool SPlayer::IsPlaying(const STimeline* timeline) {
  SLevel* level = LevelOf(timeline);
  // Sprites play and loop on their own until a script stops them.
  return level ? level->playing : !timeline->stopped;
}

void SPlayer::StopPlaying(STimeline* timeline) {
  if (SLevel* level = LevelOf(timeline))
    level->playing = false;
  else
    timeline->stopped = true;
  MovieSound().StopStream(timeline);
}

void SPlayer::SetPlaying(STimeline* timeline, bool rewindAtEnd) {
  SLevel* level = LevelOf(timeline);
  if (!level) {
    timeline->stopped = false;
    return;
  }
  if (rewindAtEnd && !level->loop && timeline->currentFrame >= timeline->frameCount - 1) GotoFrame(timeline, 0);
  level->playing = true;
}

void SPlayer::GotoFrame(STimeline* timeline, int frame) {
  StopPlaying(timeline);
  DrawFrame(timeline, std::max(frame, 0), true);
}

int SPlayer::DrawFrame(STimeline* timeline, int frame, bool rebuild) {
  if (timeline->error) return timeline->error;
  SLevel* level = LevelOf(timeline);
  SPlacedObject* object;
  if (level) {
    if (!timeline->headerParsed) return kTagIncomplete;
    if (!level->object && stage) {
      level->object = StagePlaceLevelRoot(stage, timeline, level->number);
      if (!level->object) return kTimelineNoMemory;
    }
    object = level->object;
  } else {
    object = StageObjectOf(stage, timeline);
  }
  if (!rebuild) return timeline->RunToFrame(frame);
  int result;
  if (timeline->currentFrame > frame) {
    timeline->readPos = timeline->firstFrameStart;
    timeline->currentFrame = -1;
    timeline->atEnd = false;
    textFields.SaveFocus(object);
    StageBeginRebuild(stage, object);
    timeline->seeking = true;
    timeline->RunToFrame(frame - 1);
    timeline->seeking = false;
    result = timeline->RunToFrame(frame);
    StageEndRebuild(stage, object);
    textFields.RefillAfterRebuild(object);
  } else {
    timeline->seeking = true;
    timeline->RunToFrame(frame - 1);
    timeline->seeking = false;
    result = timeline->RunToFrame(frame);
  }
  return result;
}

void SPlayer::AdvanceFrame(STimeline* timeline) {
  SLevel* level = LevelOf(timeline);
  if (!IsPlaying(timeline)) return;
  int target = timeline->currentFrame + 1;
  if (level) target = std::min(target, timeline->framesLoaded);
  int r = DrawFrame(timeline, target, false);
  if (r < 0) {
    // A timeline that cannot go on stops, its stream sound with it.
    StopPlaying(timeline);
  } else if (r == kTagAtEnd) {
    // The stream ends with its timeline; a loop starts it again at its first block.
    MovieSound().StopStream(timeline);
    bool loop = level ? level->loop : true;
    if (loop && timeline->currentFrame != 0)
      DrawFrame(timeline, 0, true);
    else if (level)
      level->playing = false;
  }
  if (timeline == &level0 && r != kTagIncomplete) {
    uint32_t now = Now();
    if (level0Entry.fpsFrames == 0) level0Entry.fpsStart = now;
    if (++level0Entry.fpsFrames >= 12) {
      uint32_t elapsed = TimeElapsed(now, level0Entry.fpsStart);
      Trace("fps = %3d\n", static_cast<int>(level0Entry.fpsFrames * 1000u / (elapsed + 1)));
      level0Entry.fpsFrames = 0;
    }
  }
}

void SPlayer::GotoFrameAndDraw(int frame) {
  GotoFrame(&level0, frame);
  if (!lock) {
    RunActionLists();
    DrawNow();
  }
}



void SPlayer::AdvanceFrames(bool fromTimer) {
  if (!movieStarted || lock) return;
  uint32_t now = Now();
  // The first timeline with a playing stream sound is the clock: as many frames are due as its
  // sound is ahead. Without one it is one frame per interval.
  MovieSound().PumpStreams();
  int due = 1;
  STimeline* clock = nullptr;
  std::vector<STimeline*> list;
  StageTimelineList(&list);
  for (STimeline* t : list) {
    int frame = MovieSound().StreamFrame(t);
    if (frame < 0) continue;
    clock = t;
    due = frame - t->currentFrame;
    break;
  }
  if (clock && due < 1) return;
  if (!clock && fromTimer && TimeBefore(now, nextFrameTime)) return;
  int32_t interval = FrameInterval(&level0);
  nextFrameTime = MaskTime(now + static_cast<uint32_t>(interval));
  if (due > 1) {
    Trace("Skipped %i frames\n", due);
    skippedFrameTraces++;
  }
  for (int step = 0; step < due; step++) {
    StageTimelineList(&list);
    for (STimeline* t : list) {
      // Advancing one timeline may remove others (a sprite taken off the stage, a level).
      if (stage && !StageHasTimeline(stage, t) && !LevelOf(t)) continue;
      // Another timeline with its own stream sound waits for its sound to reach its frame (a
      // stream whose sound has run out no longer plays, and holds nothing back).
      if (t != clock) {
        int frame = MovieSound().StreamFrame(t);
        if (frame >= 0 && frame < t->currentFrame) continue;
      }
      AdvanceFrame(t);
    }
    RunActionLists();
  }
  // Content that moved under a still mouse: buttons and the cursor follow it.
  if (!textActive && !panning && lastMouseState != -1 && stage && !destroying)
    MouseAt(lastMousePoint, lastMouseState == 1, false);
  DrawPlayer();
  if (autoQuality) {
    uint32_t elapsed = TimeElapsed(Now(), now);
    if (elapsed > static_cast<uint32_t>(interval))
      slowTicks++;
    else if (elapsed < static_cast<uint32_t>(interval / 4))
      fastTicks++;
    measuredTicks++;
    if (measuredTicks >= 5 && ticksSinceQualitySwitch >= 11) {
      bool switched = false;
      if (highQuality && slowTicks * 3 > measuredTicks) {
        highQuality = false;
        switched = true;
      } else if (!highQuality && fastTicks * 3 > measuredTicks) {
        highQuality = true;
        switched = true;
      }
      if (switched) {
        ticksSinceQualitySwitch = 0;
        RecomputeView(2);
      }
    }
    ticksSinceQualitySwitch++;
  }
}

void SPlayer::StartPlayerTimers() {
  if (timersOn || destroying) return;
  int32_t period = std::max(FrameInterval(&level0) / 10, 1);
  if (StartTimers(period, kCaretBlinkMs)) {
    timersOn = true;
    nextFrameTime = Now();
  }
}

void SPlayer::StopPlayerTimers() {
  if (!timersOn) return;
  if (!destroying) StopTimers();
  timersOn = false;
  std::vector<STimeline*> list;
  StageTimelineList(&list);
  for (STimeline* t : list) MovieSound().StopTimeline(t);
}

}  // namespace movie
