// Targets, paths and variable paths.
#include "MovieCtrl/actions/SActionPaths.h"

#include <cstdio>
#include <cstring>

#include "MovieCtrl/actions/SActionHost.h"
#include "MovieCtrl/stage/Stage.h"
#include "MovieCtrl/swf/Swf.h"
#include "MovieCtrl/actions/SActionNumber.h"
#include "MovieCtrl/actions/SEngineString.h"
#include "MovieCtrl/actions/SVariables.h"
#include "MovieCtrl/actions/SBoundText.h"

namespace movie {

namespace {
// A segment longer than 127 characters is cut to its first 127 before it is compared, so two names
// that differ only after that point match the same child.
const int kMaxSegment = 127;
// ComputeTargetPath gathers at most 256 objects, starting at the object and going up, so for a
// deeper object the ancestors nearest the level root are left out of the text.
const int kMaxPathObjects = 256;

bool IsTargetKind(const SPlacedObject* o) { return IsSpriteKind(o); }
}  // namespace

// "_movie" is tried before "_level", and both prefixes give the same number, so "_movie3" and
// "_level3" name the same level.
int32_t LevelFromTarget(const char* s) {
  const char* rest = StrPrefixNoCase(s, "_movie");
  if (!rest) rest = StrPrefixNoCase(s, "_level");
  if (!rest) return -1;
  return ParseDecimal(rest);
}

SPlacedObject* ObjectOfTimeline(SActionHost* player, const STimeline* timeline) {
  // Without a stage there is no object tree, so every lookup in this file answers null.
  if (!player->stage || !timeline) return nullptr;
  return player->stage->ObjectOf(timeline);
}

SPlacedObject* LevelObject(SActionHost* player, int32_t level) {
  // Levels outside 0..65535 are refused before the host is asked, which is the same depth range
  // the clone action accepts.
  if (level < 0 || level > 0xFFFF) return nullptr;
  return player->ActionLevelObject(level);
}

bool IsLevelRoot(SActionHost* player, const SPlacedObject* o) {
  // A level root is an object whose parent is the stage's root object itself, not an object
  // somewhere below it.
  return o && player->stage && o->parent == &player->stage->root;
}

int32_t LevelOfObject(SActionHost* player, const SPlacedObject* o) {
  // The level number is the depth of the level root above the object, so anything under the root
  // at depth 3 belongs to level 3.
  for (; o; o = o->parent)
    if (IsLevelRoot(player, o)) return o->depth;
  return 0;
}

// The walk starts at start or at level 0's object and moves one segment at a time. A leading slash
// first climbs to the level root, a level name in the first segment switches level, ".." climbs
// one parent, and other segments pick a sprite child by name. Any missing step gives null.
STimeline* FindTarget(SActionHost* player, SPlacedObject* start, const char* path) {
  if (!path || !player->stage) return nullptr;
  SPlacedObject* o = start ? start : LevelObject(player, 0);
  if (!o) return nullptr;
  const char* p = path;
  if (*p == '/') {
    while (o && !IsLevelRoot(player, o)) o = o->parent;
    if (!o) return nullptr;
    p++;
  } else {
    // The first segment may name a level.
    const char* end = std::strchr(p, '/');
    size_t n = end ? static_cast<size_t>(end - p) : std::strlen(p);
    char first[kMaxSegment + 1];
    size_t m = n < kMaxSegment ? n : kMaxSegment;
    std::memcpy(first, p, m);
    first[m] = 0;
    // For example "_level2/a" gives level 2, and p moves past "_level2/" so the walk goes on at
    // "a" under level 2's object. When the first segment is not a level name, p stays put and that
    // segment is looked up as a child below.
    int32_t level = LevelFromTarget(first);
    if (level >= 0) {
      o = LevelObject(player, level);
      if (!o) return nullptr;
      p += n;
      if (*p == '/') p++;
    }
  }
  while (*p) {
    if (*p == '/') {  // an empty segment (a path of many slashes costs a step each)
      p++;
      continue;
    }
    const char* end = std::strchr(p, '/');
    size_t n = end ? static_cast<size_t>(end - p) : std::strlen(p);
    char segment[kMaxSegment + 1];
    size_t m = n < kMaxSegment ? n : kMaxSegment;
    std::memcpy(segment, p, m);
    segment[m] = 0;
    p += n;
    if (*p == '/') p++;
    if (!m) continue;
    if (std::strcmp(segment, "..") == 0) {
      // ".." never climbs above a level root, so a path cannot reach the stage's root or another
      // level this way.
      if (IsLevelRoot(player, o)) return nullptr;
      o = o->parent;
      if (!o) return nullptr;
      continue;
    }
    SPlacedObject* found = nullptr;
    // Only sprite-kind children match, by a case-insensitive comparison, and the first one in
    // child order wins when two share a name.
    for (SPlacedObject* c = o->firstChild; c; c = c->next)
      if (IsTargetKind(c) && StrEqualNoCase(c->name, segment)) {
        found = c;
        break;
      }
    if (!found) return nullptr;
    o = found;
  }
  // A path with nothing left after its prefix, such as "/" or "_level1", names the timeline of the
  // object reached so far.
  return o->timeline;
}

char* ComputeTargetPath(SActionHost* player, const SPlacedObject* object) {
  const SPlacedObject* chain[kMaxPathObjects];
  int n = 0;
  const SPlacedObject* o = object;
  // The chain runs from the object upward and stops before the level root, so it is printed in
  // reverse below. For example b under a under level 2 gives "_level2/a/b", the same objects on
  // level 0 give "/a/b", and a level root alone gives "/" or "_level2".
  for (; o && !IsLevelRoot(player, o) && n < kMaxPathObjects; o = o->parent) chain[n++] = o;
  SGrowString out;
  int32_t level = LevelOfObject(player, object);
  if (level) {
    out.AppendString("_level");
    out.AppendInt(level);
  }
  while (n > 0) {
    const SPlacedObject* c = chain[--n];
    out.AppendChar('/');
    // Objects without a name are printed as "?".
    out.AppendString(c->name ? c->name : "?");
  }
  if (!out.length) out.AppendChar('/');
  return out.Release();
}

STimeline* SplitVarPath(SActionHost* player, const char* path, STimeline* base, const char** name) {
  // Only the first colon splits the text: "/a:b:c" gives the target "/a" and the name "b:c".
  const char* colon = path ? std::strchr(path, ':') : nullptr;
  if (!colon) {
    *name = path ? path : "";
    return base ? base : player->ActionLevelTimeline(0);
  }
  *name = colon + 1;
  char* target = CreateStrN(path, static_cast<int32_t>(colon - path));
  if (!target) return nullptr;
  SPlacedObject* start = base ? ObjectOfTimeline(player, base) : LevelObject(player, 0);
  // A base whose object is no longer on the stage gives null here, rather than resolving the
  // target from level 0.
  STimeline* t = start || !base ? FindTarget(player, start, target) : nullptr;
  FreeStr(target);
  return t;
}

namespace {
// "name.scroll" style suffixes: the variable part (owned) and the suffix, or false.
bool SplitSuffix(const char* name, char** variable, const char** suffix) {
  // Only the first dot splits the text: "field.scroll" gives "field" and ".scroll".
  const char* dot = std::strchr(name, '.');
  if (!dot) return false;
  *variable = CreateStrN(name, static_cast<int32_t>(dot - name));
  *suffix = dot;
  return true;
}
}  // namespace

char* GetVariable(SActionHost* player, STimeline* base, const char* path) {
  const char* name;
  STimeline* t = SplitVarPath(player, path, base, &name);
  if (!t) return nullptr;
  char* variable;
  const char* suffix;
  // Any name that contains a dot is read only through its suffix. Suffixes other than ".scroll"
  // and ".maxscroll" give null and never reach a timeline variable.
  if (SplitSuffix(name, &variable, &suffix)) {
    char* result = nullptr;
    bool scroll = StrEqualNoCase(suffix, ".scroll"), maxScroll = StrEqualNoCase(suffix, ".maxscroll");
    if (variable && (scroll || maxScroll)) {
      int32_t value;
      if (BoundTextScroll(player, t, variable, maxScroll, &value)) {
        SGrowString s;
        s.IntToString(value);
        result = s.Release();
      }
    }
    FreeStr(variable);
    return result;
  }
  SVariable* v = FindTimelineVariable(t, name);
  // The caller owns the copy and must free it.
  return v ? CreateStr(v->value) : nullptr;
}

void SetVariablePath(SActionHost* player, STimeline* base, const char* path, const char* value, int refresh) {
  const char* name;
  STimeline* t = SplitVarPath(player, path, base, &name);
  if (!t) return;
  char* variable;
  const char* suffix;
  if (SplitSuffix(name, &variable, &suffix)) {
    int32_t scroll;
    // Only ".scroll" can be written, and only from a value that ParseInteger accepts, so "3.5" or
    // "" change nothing. Any other suffix is dropped.
    if (variable && StrEqualNoCase(suffix, ".scroll") && ParseInteger(value, &scroll))
      SetBoundTextScroll(player, t, variable, scroll);
    FreeStr(variable);
    return;
  }
  SetTimelineVariable(player, t, name, value, refresh);
}

STimeline* ResolveFrameRef(SActionHost* player, const char* text, STimeline* base, int32_t* frame) {
  const char* name;
  STimeline* t = SplitVarPath(player, text, base, &name);
  if (!t) return nullptr;
  int32_t number;
  if (ParseInteger(name, &number)) {
    *frame = number > 0 ? number - 1 : -1;
  } else {
    *frame = t->GotoLabel(name);
  }
  return *frame < 0 ? nullptr : t;
}

}  // namespace movie
