#include "MovieCtrl/stage/SDepthIndex.h"

#include <iterator>
#include <new>

#include "MovieCtrl/stage/SPlacedObject.h"

namespace movie {

SPlacedObject** SDepthIndex::Link(SPlacedObject* parent, int depth) {
  auto at = byDepth_.lower_bound(depth);
  if (at == byDepth_.begin()) return &parent->firstChild;
  return &std::prev(at)->second->next;
}

bool SDepthIndex::Add(SPlacedObject* child) {
  try {
    byDepth_[child->depth] = child;
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

void SDepthIndex::Remove(const SPlacedObject* child) {
  auto at = byDepth_.find(child->depth);
  if (at != byDepth_.end() && at->second == child) byDepth_.erase(at);
}

}  // namespace movie
