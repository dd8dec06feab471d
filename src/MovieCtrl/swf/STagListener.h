#pragma once
// What a timeline's frames say to the display side, as typed records: placements (place or move,
// with their optional fields), removals, action lists and the background colour. The timeline reads
// each tag whole and hands the record to its listener; the listener never sees the tag reader.
#include <cstdint>

#include "MovieCtrl/geom/SColorTransform.h"
#include "MovieCtrl/geom/SMatrix.h"

class STimeline;

namespace movie {

// Placement flags: which optional fields a placement carries (the PlaceObject2 flag bits, and
// one of the engine's own).
enum {
  kPlaceMove = 0x01,
  kPlaceCharacter = 0x02,
  kPlaceMatrix = 0x04,
  kPlaceCxform = 0x08,
  kPlaceRatio = 0x10,
  kPlaceName = 0x20,
  kPlaceClipDepth = 0x40,
  kPlaceLoadedCopy = 0x80,
};

// PlaceObject or PlaceObject2, read whole. A move changes the object at depth; otherwise a new
// object of the character is placed there.
struct SPlaceTag {
  bool move;
  uint32_t flags;        // kPlaceCharacter .. kPlaceClipDepth of the fields present
  uint16_t depth;
  uint16_t characterId;  // with kPlaceCharacter
  uint16_t ratio;
  uint16_t clipDepth;
  SMatrix matrix;        // identity when absent
  SColorTransform cxform;  // clear when absent
  const char* name;      // into the movie's bytes; null (and no kPlaceName) when absent or unended
};

// Reads a PlaceObject (withFlags false) or PlaceObject2 body [start, end) of script. False when a
// PlaceObject runs past its end (nothing is placed then).
bool ReadPlaceTag(const uint8_t* script, uint32_t start, uint32_t end, bool withFlags, SPlaceTag* out);
// Reads the depth of a RemoveObject (withId true: the character id comes first) or RemoveObject2.
uint16_t ReadRemoveTag(const uint8_t* script, uint32_t start, uint32_t end, bool withId);

class STagListener {
 public:
  virtual void PlaceTag(STimeline* timeline, const SPlaceTag& tag) = 0;
  virtual void RemoveTag(STimeline* timeline, uint16_t depth) = 0;
  // An action list: bytes [start, end) of the timeline's script.
  virtual void ActionTag(STimeline* timeline, uint32_t start, uint32_t end) = 0;
  virtual void BackgroundTag(STimeline* timeline, uint32_t color) = 0;
  // A text field was defined that draws without outlines of its own: the device fonts will be
  // needed.
  virtual void DeviceFontsNeeded(STimeline* timeline) = 0;

 protected:
  ~STagListener() = default;
};

}  // namespace movie
