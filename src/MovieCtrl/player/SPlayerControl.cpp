// The commands behind the player-control interface, opening movies and the host state report.
#include <cctype>
#include <cstring>

#include "MovieCtrl/player/SPlayer.h"
#include "MovieCtrl/player/SPlayerStage.h"

namespace movie {

namespace {
// A timeline counts as loaded once its header is parsed and no error has been set.
bool Loaded(const STimeline& tl) { return !tl.error && tl.headerParsed; }
}  // namespace

int SPlayer::ControlOpen(const char* name) {
  if (name && *name) {
    StageResetBackground(stage);
    // ControlOpenURL resets the current movie before it asks for the new one.
    ControlOpenURL(name);
    // The resize happens only if the header is already parsed when the request returns. Width is
    // movieRect[1] minus [0] and height is [3] minus [2], each divided by 20; for example 0..11000
    // by 0..8000 gives 550 by 400.
    if (Loaded(level0))
      ResizeToMovie((level0.movieRect[1] - level0.movieRect[0]) / 20, (level0.movieRect[3] - level0.movieRect[2]) / 20);
  }
  // The host gets a report even for a null or empty name; the result is 0 while the player is
  // being destroyed.
  return NotifyHost();
}

void SPlayer::ControlOpenURL(const char* url) {
  ResetMovie();
  firstOpen = true;
  DispatchGetURL(url, "", nullptr, 0, 0);
}

void SPlayer::DispatchGetURL(const char* url, const char* window, const uint8_t* postData, uint32_t postLength,
                             int flags) {
  // Post data travels as text (url-encoded variables).
  char* post = postData ? CreateStrN(reinterpret_cast<const char*>(postData), static_cast<int32_t>(postLength)) : nullptr;
  // The text copy of the post data exists only for the length of this call.
  DispatchRequest(this, url, window, post, flags);
  FreeStr(post);
}

void SPlayer::ControlPlay() {
  // Works as a toggle; SetPlaying with true first rewinds a non-looping movie that stands on its
  // last frame.
  if (IsPlaying(&level0))
    StopPlaying(&level0);
  else
    SetPlaying(&level0, true);
  NotifyHost();
}

void SPlayer::ControlLoop() {
  level0Entry.loop = !level0Entry.loop;
  NotifyHost();
}

void SPlayer::ControlRewind() {
  GotoFrameAndDraw(0);
  NotifyHost();
}

void SPlayer::ControlForward() {
  // GotoFrame stops playback, so stepping one frame also leaves the movie stopped.
  GotoFrameAndDraw(level0.currentFrame + 1);
  NotifyHost();
}

void SPlayer::ControlBack() {
  int frame = level0.currentFrame - 1;
  // Stepping back from frame 0 stays on frame 0.
  GotoFrameAndDraw(frame < 0 ? 0 : frame);
  NotifyHost();
}

void SPlayer::ControlShowAll() {
  ShowAllView();
  NotifyHost();
}

void SPlayer::ControlZoomIn() {
  ZoomView(0x8000, nullptr);
  NotifyHost();
}

void SPlayer::ControlZoomOut() {
  ZoomView(0x20000, nullptr);
  NotifyHost();
}

void SPlayer::ControlHighQuality() {
  // Unlike ControlLowQuality this flips the setting; both turn automatic quality off.
  autoQuality = false;
  highQuality = !highQuality;
  RecomputeView(2);
  NotifyHost();
}

void SPlayer::ControlLowQuality() {
  highQuality = false;
  autoQuality = false;
  RecomputeView(2);
  NotifyHost();
}

void SPlayer::FillHostState(SHostState* s) {
  // Zeroing first leaves every flag false, so with no loaded movie only highQuality and playing
  // can be set.
  std::memset(s, 0, sizeof *s);
  bool loaded = Loaded(level0);
  for (uint8_t& f : s->loaded) f = loaded;
  s->zoomed = loaded && !RectIsEmpty(zoomRect);
  // Show-all is offered only when the view is not zoomed and scaleMode is not 3, the case that
  // noScale reports.
  s->showAllAvailable = loaded && !s->zoomed && scaleMode != 3;
  s->noScale = scaleMode == 3;
  s->manyFrames[0] = s->manyFrames[1] = loaded && level0.frameCount > 1;
  s->pastFirstFrame[0] = s->pastFirstFrame[1] = loaded && level0.currentFrame >= 1;
  s->notAtEnd = loaded && !level0.atEnd;
  s->loop = loaded && level0Entry.loop;
  s->highQuality = highQuality;
  // Taken from level0Entry even when nothing is loaded.
  s->playing = level0Entry.playing;
}

int SPlayer::NotifyHost() {
  if (destroying) return 0;
  SHostState state;
  FillHostState(&state);
  UpdateHostState(state);
  return 1;
}

}  // namespace movie
