#pragma once
// The action machine's door: what the player keeps for it and the operations the rest of the
// engine calls. Action lists are queued by the stage (frame DoAction tags, button actions) and run
// by RunActions after every frame step; URL requests made by a run are issued after it.
#include <cstdint>

#include "MovieCtrl/actions/SActionHost.h"
#include "MovieCtrl/actions/SActionState.h"
#include "MovieCtrl/actions/SActionNumber.h"
#include "MovieCtrl/actions/SActionPaths.h"
#include "MovieCtrl/actions/SVariables.h"

class STimeline;

namespace movie {

struct SPlacedObject;

// More actions than this in one run stop all actions of the player for good (endless loops).
const uint32_t kMaxActionsPerRun = 200000;
// Call actions nest at most this deep; URL requests of one run beyond the limit are dropped.
const int kMaxCallLevels = 256;
const int kMaxRequestsPerRun = 32;
// Bytes of strings one run may make and read from its lists (pushes and operands): beyond, all
// actions of the player stop as for an endless loop. A doubling loop reaches it in a tenth of a
// second instead of copying strings at their bound 200,000 times.
const uint64_t kMaxStringWorkPerRun = uint64_t{1} << 24;
// Tags that the seeks and Calls of one run may run; further seeks and Calls of the run are
// refused (a ping-pong between far frames rebuilds the display list every time).
const uint32_t kMaxSeekTagsPerRun = 1 << 20;
// The longest URL (its variables added) and post data of a request; longer ones are refused.
const int32_t kMaxUrlBytes = 1 << 16;
const int32_t kMaxPostBytes = 1 << 22;

void RunActions(SActionHost* player);
// Issues one request: host commands, windows, loads into levels and sprites.
void DispatchRequest(SActionHost* player, const char* url, const char* window, const char* postData, int flags);

// Streams of load requests.
SLoadRequest* NewLoadRequest(SActionHost* player, int32_t level, const char* spritePath, bool variables);
void FreeLoadRequest(SActionHost* player, SLoadRequest* request);
// Is the request one the player made and still waits for?
bool LoadRequestOutstanding(SActionHost* player, const SLoadRequest* request);
// The timeline a request's movie goes to (null: none); a variables load returns null and keeps
// the text until FinishLoadRequest.
STimeline* StartLoadRequest(SActionHost* player, SLoadRequest* request);
void FinishLoadRequest(SActionHost* player, SLoadRequest* request);

// Properties by index (0 _x ... 18 _soundbuftime).
double GetProperty(SActionHost* player, STimeline* target, int32_t index);
char* GetPropertyString(SActionHost* player, STimeline* target, int32_t index);
void SetPropertyString(SActionHost* player, STimeline* target, int32_t index, const char* text);
void SetProperty(SActionHost* player, STimeline* target, int32_t index, double value);

}  // namespace movie
