#pragma once
// Timeline variables: a list per timeline of names (matched without case) and text values, their
// URL-encoded form for requests, and the parsing of loaded or queried variables.
#include <cstdint>

#include "MovieCtrl/actions/SEngineString.h"

#include "MovieCtrl/swf/STimeline.h"

namespace movie {

class SActionHost;

// What all the variables of a player's timelines may hold (names, values and records): a set
// that would go beyond is refused.
const int64_t kMaxVariableBytes = int64_t{1} << 24;

// Found through the timeline's name index.
SVariable* FindTimelineVariable(const STimeline* timeline, const char* name);
// Counts what the variables of the player's timelines hold, from the stage's timelines.
void CountVariableBytes(SActionHost* player);
// Finds or appends the variable and gives it a copy of value (cut at the longest string); then
// the text fields bound to it are refreshed (when a player is given, which also holds the
// variables to their budget).
void SetTimelineVariable(SActionHost* player, STimeline* timeline, const char* name, const char* value, int refresh);
// name=value pairs joined by '&', both url-encoded; false, with the text unfinished, when it could
// pass limit (out is then at most limit long).
bool EncodeVariables(const STimeline* timeline, SGrowString* out, int32_t limit);
bool HasVariables(const STimeline* timeline);
void ParseVariables(SActionHost* player, STimeline* timeline, const char* text);
// The variables of the part after the first '?'.
void ParseUrlQuery(SActionHost* player, STimeline* timeline, const char* url);

}  // namespace movie
