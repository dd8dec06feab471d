#pragma once
// The children of one placed object by depth, kept for parents with many children. The sibling
// list stays what drawing and the frame walks follow; the index only finds a depth's place in it
// in O(log n) instead of a walk along the list.
//
// Two objects may share a depth (a placement at an occupied depth goes before the object there),
// so the index keeps the last object of each depth in list order: its next link is where the
// following depths start.
#include <map>

namespace movie {

struct SPlacedObject;

class SDepthIndex {
 public:
  // The link at which the first object of this depth is, or would be linked.
  SPlacedObject** Link(SPlacedObject* parent, int depth);
  // Indexes the parent's whole list; false when memory ran out (the caller then walks the list).
  bool Build(SPlacedObject* parent);
  // A child just linked before every object of its depth. False when memory ran out.
  bool Add(SPlacedObject* child);
  // A child just unlinked from the parent's list.
  void Remove(SPlacedObject* parent, const SPlacedObject* child);

 private:
  std::map<int, SPlacedObject*> lastAt_;
};

}  // namespace movie
