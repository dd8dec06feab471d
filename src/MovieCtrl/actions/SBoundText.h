#pragma once
// Text fields bound to variables: a variable's change shows in its fields, and a field's
// ".scroll" and ".maxscroll" read and set through the variable's name.
#include <cstdint>

class STimeline;

namespace movie {

class SActionHost;

// Every field bound to the variable name of the timeline takes the variable's value.
void RefreshBoundText(SActionHost* host, STimeline* timeline, const char* name, int refresh);
// Scroll (first visible line from 1) or maximum scroll of the first field bound to the name.
bool BoundTextScroll(SActionHost* host, STimeline* timeline, const char* name, bool maxScroll, int32_t* out);
void SetBoundTextScroll(SActionHost* host, STimeline* timeline, const char* name, int32_t scroll);

}  // namespace movie
