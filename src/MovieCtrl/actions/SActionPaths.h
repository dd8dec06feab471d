#pragma once
// Targets and paths: "/a/b", "../x", "_level2/a", "a:var" and "target:frame" resolved over the
// stage's object tree.
#include <cstdint>

class STimeline;

namespace movie {

class SActionHost;
struct SPlacedObject;

// "_movieN" or "_levelN" (case-insensitive): N (0 for no digits, saturated); else -1.
int32_t LevelFromTarget(const char* s);
// The object a timeline's frames fill (level root or sprite), or null.
SPlacedObject* ObjectOfTimeline(SActionHost* player, const STimeline* timeline);
SPlacedObject* LevelObject(SActionHost* player, int32_t level);
// The level number an object belongs to (0 without a level root above it).
int32_t LevelOfObject(SActionHost* player, const SPlacedObject* object);
bool IsLevelRoot(SActionHost* player, const SPlacedObject* object);
// The timeline the path names from start (null: level 0's object), or null.
STimeline* FindTarget(SActionHost* player, SPlacedObject* start, const char* path);
// "/a/b", "_level2/a/b", "/" for a level's root; owned.
char* ComputeTargetPath(SActionHost* player, const SPlacedObject* object);
// "target:name" or "name": the timeline the name lives in (null when the target is missing) and
// the name's start in path.
STimeline* SplitVarPath(SActionHost* player, const char* path, STimeline* base, const char** name);
// An owned copy of the value, or null.
char* GetVariable(SActionHost* player, STimeline* base, const char* path);
void SetVariablePath(SActionHost* player, STimeline* base, const char* path, const char* value, int refresh);
// "target:frame", "frame" (a number from 1, or a label): the timeline and the 0-based frame.
STimeline* ResolveFrameRef(SActionHost* player, const char* text, STimeline* base, int32_t* frame);

}  // namespace movie
