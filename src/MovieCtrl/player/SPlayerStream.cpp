// The host's streams: a stream opens a level (the first one level 0 and resizes the window),
// feeds the movie's bytes into its timeline and ends.
#include <cstdlib>
#include <cstring>

#include "MovieCtrl/player/SPlayer.h"
#include "MovieCtrl/player/SPlayerStage.h"
#include "MovieCtrl/geom/STrace.h"

namespace movie {

namespace {
char* CopyText(const char* s) {
  if (!s) s = "";
  size_t n = std::strlen(s) + 1;
  char* c = static_cast<char*>(std::malloc(n));
  if (c) std::memcpy(c, s, n);
  return c;
}

void ResizeFromHeader(SPlayer* player, const STimeline* tl) {
  player->ResizeToMovie((tl->movieRect[1] - tl->movieRect[0]) / 20, (tl->movieRect[3] - tl->movieRect[2]) / 20);
}
}  // namespace

void SPlayer::StreamInNew(SStreamRecord* stream, const char* url, SLoadRequest* request) {
  Trace("StreamInNew %p\n", static_cast<void*>(stream));
  stream->url = CopyText(url);
  stream->timeline = nullptr;
  stream->resizePending = false;
  stream->request = nullptr;
  bool wasFirst = firstOpen;
  STimeline* timeline;
  if (firstOpen) {
    stream->resizePending = true;
    timeline = CreateLevel(0, false);
  } else if (request) {
    // A load made by a movie: into a level, a sprite, or the variables of either.
    if (LoadRequestOutstanding(this, request)) stream->request = request;
    timeline = StartLoadRequest(this, request);
  } else {
    timeline = CreateLevel(0, false);
  }
  if (!timeline) return;
  // A movie takes the variables of its URL's query (a variables load has no timeline here).
  ParseUrlQuery(this, timeline, url);
  timeline->url = url ? url : "";
  timeline->pendingStream = stream;
  stream->timeline = timeline;
  if (wasFirst) {
    firstOpen = false;
    std::free(movieUrl);
    movieUrl = CopyText(url);
  }
}

int SPlayer::StreamInWrite(SStreamRecord* stream, const uint8_t* data, uint32_t length) {
  STimeline* timeline = stream->timeline;
  if (stream->request && stream->request->loadVariables) {
    for (uint32_t i = 0; i < length && data[i]; i++) stream->request->variables.AppendChar(static_cast<char>(data[i]));
    return static_cast<int>(length);
  }
  if (!timeline) return -1;
  timeline->AppendMovieData(data, length);
  FinishMovieData(timeline);
  if (stream->resizePending && timeline->headerParsed && !timeline->error) {
    ResizeFromHeader(this, timeline);
    stream->resizePending = false;
  }
  return static_cast<int>(length);
}

void SPlayer::StreamInDestroy(SStreamRecord* stream) {
  Trace("StreamInDestroy %p\n", static_cast<void*>(stream));
  if (STimeline* timeline = stream->timeline) {
    timeline->pendingStream = nullptr;
    if (stream->resizePending && timeline->headerParsed && !timeline->error) ResizeFromHeader(this, timeline);
  }
  stream->resizePending = false;
  if (stream->request) {
    FinishLoadRequest(this, stream->request);
    stream->request = nullptr;
  }
  std::free(stream->url);
  stream->url = nullptr;
}

void SPlayer::FinishMovieData(STimeline* timeline) {
  // A level loaded by a movie shows its first frame on the next frame tick, as frames do.
  if (timeline != &level0) return;
  if (movieStarted) return;
  int r = DrawFrame(&level0, 0, true);
  if (r == kTagDone || level0.framesLoaded == kFramesAllLoaded) {
    // A broken header never starts the movie, complete file or not.
    if (level0.error || !level0.headerParsed) return;
    movieStarted = true;
    if (level0.frameCount < 2 && autoQuality) highQuality = true;
    StartPlayerTimers();
    RunActionLists();
  }
  RecomputeView(2);
}

}  // namespace movie
