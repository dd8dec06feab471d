// Text fields bound to variables: the fields themselves belong to the text code above; the action
// machine reaches them through its host.
#include "MovieCtrl/actions/SBoundText.h"

#include "MovieCtrl/actions/SActionHost.h"

namespace movie {

namespace {
enum { kScrollGet = 0, kScrollSet = 1, kMaxScrollGet = 2 };
}

void RefreshBoundText(SActionHost* host, STimeline* timeline, const char* name, int refresh) {
  if (host && timeline && name) host->ActionRefreshBoundText(timeline, name, refresh);
}

bool BoundTextScroll(SActionHost* host, STimeline* timeline, const char* name, bool maxScroll, int32_t* out) {
  if (!host || !timeline || !name) return false;
  return host->ActionFieldScroll(timeline, name, maxScroll ? kMaxScrollGet : kScrollGet, 0, out);
}

void SetBoundTextScroll(SActionHost* host, STimeline* timeline, const char* name, int32_t scroll) {
  int32_t ignored;
  if (host && timeline && name) host->ActionFieldScroll(timeline, name, kScrollSet, scroll, &ignored);
}

}  // namespace movie
