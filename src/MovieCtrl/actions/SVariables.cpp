// Timeline variables.
#include "MovieCtrl/actions/SVariables.h"

#include <cstdlib>
#include <cstring>

#include "MovieCtrl/swf/Swf.h"
#include "MovieCtrl/stage/Stage.h"
#include "MovieCtrl/actions/SActionHost.h"
#include "MovieCtrl/actions/SBoundText.h"

namespace movie {

namespace {

// Must be a power of two, because chains are chosen with hash & (count - 1) and doubling keeps it
// one.
const uint32_t kFirstBuckets = 16;

// FNV-1a over the name with a-z folded to A-Z, as names are matched.
uint32_t NameHash(const char* s) {
  // Folding case here puts names that differ only in case into the same chain, where
  // StrEqualNoCase then matches them.
  uint32_t h = 2166136261u;
  for (; *s; s++) {
    int c = static_cast<unsigned char>(*s);
    if (c >= 'a' && c <= 'z') c -= 32;
    h = (h ^ static_cast<uint32_t>(c)) * 16777619u;
  }
  return h;
}

// Record, name and terminator, plus value and terminator when there is a value; e.g. name "x" with
// value "42" adds 2 + 3 bytes to the record.
int64_t VariableBytes(const SVariable* v) {
  return static_cast<int64_t>(sizeof(SVariable)) + static_cast<int64_t>(std::strlen(v->name)) + 1 +
         (v->value ? static_cast<int64_t>(std::strlen(v->value)) + 1 : 0);
}

// Keeps the chains short: twice the buckets once there are more variables than buckets.
bool GrowIndex(STimeline* timeline) {
  // Runs before a new variable is linked: with 16 variables in 16 buckets, adding the 17th first
  // rebuilds the index into 32.
  if (timeline->variableCount < timeline->variableBucketCount) return true;
  uint32_t count = timeline->variableBucketCount ? timeline->variableBucketCount * 2 : kFirstBuckets;
  if (count < timeline->variableBucketCount) return false;
  SVariable** buckets = static_cast<SVariable**>(std::calloc(count, sizeof(SVariable*)));
  if (!buckets) return false;
  // Every variable is rehashed from the insertion list, so the chains are rebuilt rather than
  // copied.
  for (SVariable* v = timeline->variables; v; v = v->next) {
    SVariable** chain = &buckets[v->hash & (count - 1)];
    v->nextInBucket = *chain;
    *chain = v;
  }
  // The old array is freed only after the new one is filled, so a failed calloc leaves a working
  // index.
  std::free(timeline->variableBuckets);
  timeline->variableBuckets = buckets;
  timeline->variableBucketCount = count;
  return true;
}

// Room for growth more bytes in the player's variables; recounted from the stage when the count
// since the run began says no and timelines went away since.
bool VariableRoom(SActionHost* player, int64_t growth) {
  SActionState& s = player->actionState;
  if (s.variableBytes + growth <= kMaxVariableBytes) return true;
  // A fresh count drops the bytes of removed timelines; it is redone only when the stage's removal
  // count has moved since the last count.
  if (player->stage && player->stage->timelineRemovals != s.variableCountRemovals) CountVariableBytes(player);
  return s.variableBytes + growth <= kMaxVariableBytes;
}

}  // namespace

SVariable* FindTimelineVariable(const STimeline* timeline, const char* name) {
  if (!timeline || !name || !timeline->variableBuckets) return nullptr;
  uint32_t h = NameHash(name);
  for (SVariable* v = timeline->variableBuckets[h & (timeline->variableBucketCount - 1)]; v; v = v->nextInBucket)
    if (v->hash == h && StrEqualNoCase(v->name, name)) return v;
  return nullptr;
}

void CountVariableBytes(SActionHost* player) {
  SActionState& s = player->actionState;
  s.variableBytes = 0;
  if (!player->stage) return;
  for (const STimelineLink* l = player->stage->timelines; l; l = l->next)
    if (l->timeline) s.variableBytes += l->timeline->variableBytes;
  s.variableCountRemovals = player->stage->timelineRemovals;
}

void SetTimelineVariable(SActionHost* player, STimeline* timeline, const char* name, const char* value, int refresh) {
  if (!timeline || !name) return;
  size_t valueLength = value ? std::strlen(value) : 0;
  if (valueLength > static_cast<size_t>(kMaxStringLength)) {
    if (player) TraceRefused(&player->actionState.refusedLength, "a value over the longest string was cut");
    valueLength = kMaxStringLength;
  }
  SVariable* v = FindTimelineVariable(timeline, name);
  int64_t before = v ? VariableBytes(v) : 0;
  // Same measure as VariableBytes but with the cut value length, so the budget sees what will
  // actually be stored.
  int64_t after = static_cast<int64_t>(sizeof(SVariable)) + static_cast<int64_t>(std::strlen(name)) + 1 +
                  (value ? static_cast<int64_t>(valueLength) + 1 : 0);
  // Only growth is checked: a set that keeps or shrinks the size always goes through, even over
  // the budget.
  if (player && after > before && !VariableRoom(player, after - before)) {
    TraceRefused(&player->actionState.refusedVariables, "a variable was not set: the movie's variables are full");
    return;
  }
  if (!v) {
    // Each failure here returns before anything is linked or counted.
    if (!GrowIndex(timeline)) return;
    v = static_cast<SVariable*>(std::malloc(sizeof(SVariable)));
    if (!v) return;
    v->next = nullptr;
    v->name = CreateStr(name);
    v->value = nullptr;
    if (!v->name) {
      std::free(v);
      return;
    }
    v->hash = NameHash(name);
    SVariable** chain = &timeline->variableBuckets[v->hash & (timeline->variableBucketCount - 1)];
    v->nextInBucket = *chain;
    *chain = v;
    // Appending at the tail keeps the list, and so the encoded text, in the order of first
    // setting.
    if (timeline->variablesTail)
      timeline->variablesTail->next = v;
    else
      timeline->variables = v;
    timeline->variablesTail = v;
    timeline->variableCount++;
  }
  char* copy = value ? CreateStrN(value, static_cast<int32_t>(valueLength)) : nullptr;
  FreeStr(v->value);
  v->value = copy;
  // Negative when the value got shorter; the timeline's total and the player's total move by the
  // same amount.
  int64_t held = VariableBytes(v) - before;
  timeline->variableBytes += held;
  if (player) player->actionState.variableBytes += held;
  if (player) RefreshBoundText(player, timeline, v->name, refresh);
}

bool HasVariables(const STimeline* timeline) { return timeline && timeline->variables; }

bool EncodeVariables(const STimeline* timeline, SGrowString* out, int32_t limit) {
  if (!timeline) return true;
  for (const SVariable* v = timeline->variables; v; v = v->next) {
    if (!v->name || !v->value) continue;
    // A character encodes to three at most: a pair that could pass the limit is not encoded.
    size_t most = 3 * (std::strlen(v->name) + std::strlen(v->value)) + 2;
    if (most > static_cast<size_t>(limit - out->length)) return false;
    if (v != timeline->variables) out->AppendChar('&');
    out->UrlEncodeAppend(v->name);
    out->AppendChar('=');
    out->UrlEncodeAppend(v->value);
  }
  return true;
}

void ParseVariables(SActionHost* player, STimeline* timeline, const char* text) {
  if (!text) return;
  const char* p = text;
  while (*p) {
    // Both pieces start empty for each pair, and UrlDecode appends one unit at a time.
    SGrowString name, value;
    while (*p && *p != '=' && *p != '&') p = UrlDecode(p, &name);
    if (*p == '=') {
      p++;
      while (*p && *p != '&') p = UrlDecode(p, &value);
    }
    if (*p == '&') p++;
    // A pair with no name is dropped, and a name without '=' gets the empty string rather than a
    // missing value: "x=1&&y" sets x to "1" and y to "".
    if (name.length) SetTimelineVariable(player, timeline, name.Text(), value.Text(), 1);
  }
}

void ParseUrlQuery(SActionHost* player, STimeline* timeline, const char* url) {
  if (!url) return;
  const char* q = std::strchr(url, '?');
  if (q) ParseVariables(player, timeline, q + 1);
}

}  // namespace movie
