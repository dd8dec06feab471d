#pragma once
// What the action machine keeps between runs: the value stack, the drag state and the load
// requests handed to the host.
#include <cstdint>

#include "MovieCtrl/actions/SActionStack.h"
#include "MovieCtrl/actions/SEngineString.h"
#include "MovieCtrl/geom/SPoint.h"
#include "MovieCtrl/geom/SRect.h"

namespace movie {

struct SPlacedObject;

// Request flags: method in the low bits, a sprite path as the window, a variables load.
enum {
  kRequestGet = 1,
  kRequestPost = 2,
  kRequestSpriteTarget = 0x40,
  kRequestVariables = 0x80,
};

// A load into a level (level >= 0) or a sprite (level -1, by path), of a movie or of variables.
// Made by the player, handed to the host with the request and back with the stream; the player
// frees it when the stream ends (or when the player goes, should the host never stream it).
struct SLoadRequest {
  int32_t level;
  char* spritePath;
  bool loadVariables;
  SGrowString variables;  // the text of a variables load, as it arrives
  SLoadRequest* next;     // the player's list of outstanding requests
};

struct SActionState {
  SActionState();
  ~SActionState();
  SActionState(const SActionState&) = delete;
  SActionState& operator=(const SActionState&) = delete;

  SActionStack stack;
  SLoadRequest* requests = nullptr;
  uint32_t runs = 0;           // completed runs (for tests and traces)
  uint32_t lastRunActions = 0;
  // What the variables of all timelines hold, as counted when the run began (or at the stage's
  // timeline removals then) and grown since.
  int64_t variableBytes = 0;
  uint32_t variableCountRemovals = 0;
  // Refusals of the budgets, for their traces.
  uint32_t refusedLength = 0, refusedVariables = 0, refusedWork = 0, refusedSeeks = 0, refusedUrls = 0;
};

}  // namespace movie
