#pragma once
// The children of one placed object by depth, kept for parents with many children. The sibling
// list stays what drawing and the frame walks follow; the index only finds a depth's place in it
// in O(log n) instead of a walk along the list.
#include <map>

namespace movie {

struct SPlacedObject;

class SDepthIndex {
 public:
  // The link at which an object of this depth is, or would be linked.
  SPlacedObject** Link(SPlacedObject* parent, int depth);
  // False when memory ran out; the caller then drops the index and walks the list.
  bool Add(SPlacedObject* child);
  void Remove(const SPlacedObject* child);

 private:
  std::map<int, SPlacedObject*> byDepth_;
};

}  // namespace movie
