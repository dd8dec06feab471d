#pragma once
// Timeline variables: a list per timeline of names (matched without case) and text values, their
// URL-encoded form for requests, and the parsing of loaded or queried variables.
#include <cstdint>

#include "MovieCtrl/actions/SEngineString.h"

#include "MovieCtrl/swf/STimeline.h"

namespace movie {

class SActionHost;

SVariable* FindTimelineVariable(const STimeline* timeline, const char* name);
// Finds or appends the variable and gives it a copy of value; then the text fields bound to it
// are refreshed (when a player is given).
void SetTimelineVariable(SActionHost* player, STimeline* timeline, const char* name, const char* value, int refresh);
// name=value pairs joined by '&', both url-encoded.
void EncodeVariables(const STimeline* timeline, SGrowString* out);
bool HasVariables(const STimeline* timeline);
void ParseVariables(SActionHost* player, STimeline* timeline, const char* text);
// The variables of the part after the first '?'.
void ParseUrlQuery(SActionHost* player, STimeline* timeline, const char* url);

}  // namespace movie
