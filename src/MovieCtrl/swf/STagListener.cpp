/*
 * Turns the bodies of placement and removal tags into plain values for the listener, reading each
 * with a reader bounded to the tag's [start, end). ReadPlaceTag sets every optional field to its
 * empty value first, so a field absent from the tag reads as none, identity or clear.
 */
#include "MovieCtrl/swf/STagListener.h"

#include "MovieCtrl/swf/SRecordReader.h"

namespace movie {

bool ReadPlaceTag(const uint8_t* script, uint32_t start, uint32_t end, bool withFlags, SPlaceTag* out) {
  SBitReader r(script, start, end);
  out->move = false;
  out->characterId = 0;
  out->ratio = 0;
  out->clipDepth = 0;
  out->name = nullptr;
  MatrixIdentity(&out->matrix);
  CxformClear(&out->cxform);
  // A PlaceObject always carries the id, depth and matrix; its colour transform is there only when
  // bytes remain after the matrix.
  if (!withFlags) {
    out->characterId = r.GetWord();
    out->depth = r.GetWord();
    ReadMatrix(r, &out->matrix);
    out->flags = kPlaceCharacter | kPlaceMatrix;
    if (r.Left() > 0 && !r.Overrun()) {
      ReadCxform(r, false, &out->cxform);
      out->flags |= kPlaceCxform;
    }
    return !r.Overrun();
  }
  uint8_t flags = r.GetByte();
  out->depth = r.GetWord();
  // The mask keeps bits 0x02 to 0x40. The move bit goes to out->move instead, and bit 0x80 is
  // dropped because in these flags it is the engine's kPlaceLoadedCopy, which a tag must not set.
  out->flags = flags & 0x7E;
  out->move = (flags & kPlaceMove) != 0;
  if (flags & kPlaceCharacter) out->characterId = r.GetWord();
  if (flags & kPlaceMatrix) ReadMatrix(r, &out->matrix);
  if (flags & kPlaceCxform) ReadCxform(r, true, &out->cxform);
  if (flags & kPlaceRatio) out->ratio = r.GetWord();
  if (flags & kPlaceName) {
    out->name = r.ReadString();
    // Clearing the flag keeps the rule that kPlaceName always comes with a non-null name.
    if (!out->name) out->flags &= ~kPlaceName;
  }
  if (flags & kPlaceClipDepth) out->clipDepth = r.GetWord();
  return true;
}

uint16_t ReadRemoveTag(const uint8_t* script, uint32_t start, uint32_t end, bool withId) {
  SBitReader r(script, start, end);
  // RemoveObject stores the character id ahead of the depth, so it is read and thrown away.
  if (withId) r.GetWord();  // the character id is not used
  return r.GetWord();
}

}  // namespace movie
