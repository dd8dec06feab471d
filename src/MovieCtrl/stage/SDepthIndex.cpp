#include "MovieCtrl/stage/SDepthIndex.h"

#include <iterator>
#include <new>

#include "MovieCtrl/stage/SPlacedObject.h"

namespace movie {

SPlacedObject** SDepthIndex::Link(SPlacedObject* parent, int depth) {
  auto at = lastAt_.lower_bound(depth);
  if (at == lastAt_.begin()) return &parent->firstChild;
  return &std::prev(at)->second->next;
}

bool SDepthIndex::Build(SPlacedObject* parent) {
  try {
    for (SPlacedObject* o = parent->firstChild; o; o = o->next) lastAt_[o->depth] = o;
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool SDepthIndex::Add(SPlacedObject* child) {
  try {
    lastAt_.emplace(child->depth, child);  // an object already at the depth stays the last
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

void SDepthIndex::Remove(SPlacedObject* parent, const SPlacedObject* child) {
  auto at = lastAt_.find(child->depth);
  if (at == lastAt_.end() || at->second != child) return;
  // The last of its depth went: an earlier one of the same depth, if any, is the last now.
  SPlacedObject* last = *Link(parent, child->depth);
  if (!last || last->depth != child->depth) {
    lastAt_.erase(at);
    return;
  }
  while (last->next && last->next->depth == child->depth) last = last->next;
  at->second = last;
}

}  // namespace movie
