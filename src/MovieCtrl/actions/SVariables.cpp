// Timeline variables.
#include "MovieCtrl/actions/SVariables.h"

#include <cstdlib>
#include <cstring>

#include "MovieCtrl/swf/Swf.h"
#include "MovieCtrl/actions/SBoundText.h"

namespace movie {

SVariable* FindTimelineVariable(const STimeline* timeline, const char* name) {
  if (!timeline || !name) return nullptr;
  for (SVariable* v = timeline->variables; v; v = v->next)
    if (StrEqualNoCase(v->name, name)) return v;
  return nullptr;
}

void SetTimelineVariable(SActionHost* player, STimeline* timeline, const char* name, const char* value, int refresh) {
  if (!timeline || !name) return;
  SVariable* v = FindTimelineVariable(timeline, name);
  if (!v) {
    v = static_cast<SVariable*>(std::malloc(sizeof(SVariable)));
    if (!v) return;
    v->next = nullptr;
    v->name = CreateStr(name);
    v->value = nullptr;
    if (!v->name) {
      std::free(v);
      return;
    }
    if (timeline->variablesTail)
      timeline->variablesTail->next = v;
    else
      timeline->variables = v;
    timeline->variablesTail = v;
  }
  char* copy = CreateStr(value);
  FreeStr(v->value);
  v->value = copy;
  if (player) RefreshBoundText(player, timeline, v->name, refresh);
}

bool HasVariables(const STimeline* timeline) { return timeline && timeline->variables; }

void EncodeVariables(const STimeline* timeline, SGrowString* out) {
  if (!timeline) return;
  for (const SVariable* v = timeline->variables; v; v = v->next) {
    if (!v->name || !v->value) continue;
    if (v != timeline->variables) out->AppendChar('&');
    out->UrlEncodeAppend(v->name);
    out->AppendChar('=');
    out->UrlEncodeAppend(v->value);
  }
}

void ParseVariables(SActionHost* player, STimeline* timeline, const char* text) {
  if (!text) return;
  const char* p = text;
  while (*p) {
    SGrowString name, value;
    while (*p && *p != '=' && *p != '&') p = UrlDecode(p, &name);
    if (*p == '=') {
      p++;
      while (*p && *p != '&') p = UrlDecode(p, &value);
    }
    if (*p == '&') p++;
    if (name.length) SetTimelineVariable(player, timeline, name.Text(), value.Text(), 1);
  }
}

void ParseUrlQuery(SActionHost* player, STimeline* timeline, const char* url) {
  if (!url) return;
  const char* q = std::strchr(url, '?');
  if (q) ParseVariables(player, timeline, q + 1);
}

}  // namespace movie
