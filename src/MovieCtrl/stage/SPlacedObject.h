#pragma once
// One placed instance of a character on the stage: a node of the display tree (children sorted by
// depth, ascending), its placement (matrix, colour transform, ratio, clip depth, name) and its
// drawing state (bounds, cached edge and colour lists).
#include <cstdint>

#include "MovieCtrl/swf/SCharDef.h"
#include "MovieCtrl/geom/SColorTransform.h"
#include "MovieCtrl/raster/SGradient.h"
#include "MovieCtrl/geom/SMatrix.h"
#include "MovieCtrl/raster/SRasterColor.h"
#include "MovieCtrl/raster/SRasterEdge.h"
#include "MovieCtrl/geom/SRect.h"
#include "MovieCtrl/swf/STagListener.h"
#include "MovieCtrl/shape/SEdgeSink.h"

class STimeline;

namespace movie {

class SStage;
class SDepthIndex;
struct SEditText;  // text fields: built by the edit-text code, null until then

// Depths at and above this are clones made by scripts.
const uint16_t kCloneDepth = 16384;
// Private characters, in no dictionary: the sprite character (kind 6) of a movie loaded into a
// sprite, and the copy (kind 97) a clone of such a sprite plays. Either one's timeline is the
// movie's own, so that its ids name characters of its own dictionary.
const uint16_t kLoadedCharId = 65532;
const uint16_t kCloneCharId = 65533;
// Sprites and buttons may nest this deep (the stage root's children are at level 1).
const int kMaxNesting = 32;
// Placed objects and sprite instances alive on one stage at most. The installer's own movies use
// a few hundred; a movie that places more draws without the rest.
const uint32_t kMaxObjects = 131072;
const uint32_t kMaxSprites = 32768;
// Bytes of sprite tags the instances alive may copy together (each instance runs its own copy).
const uint32_t kMaxSpriteScriptBytes = 1u << 27;

// What PlaceObject, PlaceObject2, clones and button records hand to the display list.
struct SPlaceRecord {
  uint32_t flags;
  SCharDef* character;
  uint16_t depth;
  uint16_t ratio;
  uint16_t clipDepth;
  SMatrix matrix;
  SColorTransform cxform;
  const char* name;  // copied by PlaceObject
  bool fromTag;      // placed by a frame's tag (unnamed sprites then get an automatic name)
};
// Identity matrix and colour transform, nothing else set.
void InitPlaceRecord(SPlaceRecord* rec);

// Button states.
enum { kButtonNone = 0, kButtonIdle = 1, kButtonOverUp = 2, kButtonOverDown = 3, kButtonOutDown = 4 };

struct SPlacedObject {
  SStage* stage;
  SPlacedObject* parent;
  SPlacedObject* next;        // next sibling (greater depth)
  SPlacedObject* firstChild;
  SDepthIndex* depthIndex;    // owned, or null: made once a parent has many children
  SCharDef* character;        // holds a reference (CharAddRef)
  uint16_t depth;
  uint16_t ratio;
  uint16_t clipDepth;         // 0: no clip layer
  SMatrix matrix;
  SColorTransform cxform;
  char* name;                 // owned, or null
  STimeline* timeline;        // sprite instances and level roots
  bool ownsTimeline;          // sprite instances: freed with the object
  SEditText* editText;
  uint8_t buttonState;
  bool scriptMoved;           // a script set a property: timeline moves leave it alone
  bool visible;
  bool dirty;
  bool hasBounds;
  SRect bounds;               // raster units
  SRasterEdge* edges;         // cached edge list (stage's edge pool)
  SRasterColor* colors;       // cached colour list (SObjectColor items of the stage's colour pool)
  bool edgesIncomplete;       // a budget or a pool cut the cached lists short
  SMatrix worldMatrix;        // last concatenated matrix (object to raster units)
  SMatrix edgeMatrix;         // the matrix the cached edges were built with
  int nesting;                // depth in the tree: 0 for the stage root
  bool temporary;             // a hit-test stand-in, never linked into the tree
  bool counted;               // counts towards the stage's object bound
  bool countedSprite;         // and towards its sprite bound
  uint32_t scriptBytes;       // sprite instances: the copy of the sprite's tags its timeline runs
};

inline bool IsSpriteKind(const SPlacedObject* o) {
  return o->character && (o->character->kind == kCharSprite || o->character->kind == kCharClone);
}

// A whole movie played as a sprite: loaded into one, or a clone's copy of one.
inline bool IsLoadedMovie(const SCharDef* ch) { return ch->loadedMovie; }

}  // namespace movie
