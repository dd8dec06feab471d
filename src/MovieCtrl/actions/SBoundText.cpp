// Text fields bound to variables.
#include "MovieCtrl/actions/SBoundText.h"

#include "MovieCtrl/actions/SActionHost.h"

namespace movie {

void RefreshBoundText(SActionHost*, STimeline*, const char*, int) {}

bool BoundTextScroll(SActionHost*, STimeline*, const char*, bool, int32_t*) { return false; }

void SetBoundTextScroll(SActionHost*, STimeline*, const char*, int32_t) {}

}  // namespace movie
