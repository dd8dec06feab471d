#pragma once
// Records exchanged between the player and its host: the host state that the player reports after
// every command, and the stream record through which the host feeds one movie.
#include <cstdint>

class STimeline;

namespace movie {
// A movie's request to load into a level or a sprite (made by the action code; none for a plain open).
struct SLoadRequest;
}  // namespace movie

namespace movie {

// Menu and command states the host may show (all flags).
struct SHostState {
  uint8_t loaded[4];
  uint8_t zoomed;
  uint8_t showAllAvailable;
  uint8_t noScale;
  uint8_t manyFrames[2];
  uint8_t pastFirstFrame[2];
  uint8_t notAtEnd;
  uint8_t loop;
  uint8_t highQuality;
  uint8_t playing;
};

// One host stream: lives with the host for the length of one load.
struct SStreamRecord {
  char* url;           // owned copy
  STimeline* timeline;  // null once aborted or when the stream has no receiver
  bool resizePending;
  SLoadRequest* request;  // the load this stream answers, or null
};

}  // namespace movie
