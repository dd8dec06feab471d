#include "MovieCtrl/shape/SEdgeSink.h"

#include <cstring>

namespace movie {

namespace {
void MarkIncomplete(const SEdgeSink& sink) {
  if (sink.incomplete) *sink.incomplete = true;
}
}  // namespace

SRasterEdge* SinkNewEdge(const SEdgeSink& sink) {
  if (!SinkHasEdgeRoom(sink)) {  // a definition that asks for too much
    MarkIncomplete(sink);
    return nullptr;
  }
  SRasterEdge* e = static_cast<SRasterEdge*>(ChunkAlloc(sink.edgePool));
  if (!e) MarkIncomplete(sink);
  return e;
}

SObjectColor* NewObjectColor(const SEdgeSink& sink, uint32_t index) {
  if (sink.colorPool->inUse >= sink.colorBudget) {
    MarkIncomplete(sink);
    return nullptr;
  }
  SObjectColor* oc = static_cast<SObjectColor*>(ChunkAlloc(sink.colorPool));
  if (!oc) {
    MarkIncomplete(sink);
    return nullptr;
  }
  InitRasterColor(&oc->color, sink.raster);
  std::memset(&oc->gradient, 0, sizeof oc->gradient);
  oc->bitmapChar = nullptr;
  oc->color.order = index & 0xffff;
  // Second in the list, so that a clip layer's clip colour stays first without a walk to the end
  // (a shape with thousands of styles would make that quadratic).
  SRasterColor* head = *sink.colors;
  if (head) {
    oc->color.nextObject = head->nextObject;
    head->nextObject = &oc->color;
  } else {
    oc->color.nextObject = nullptr;
    *sink.colors = &oc->color;
  }
  return oc;
}

SRasterColor* NewClipColor(const SEdgeSink& sink) {
  SObjectColor* oc = NewObjectColor(sink, 0);
  if (!oc) return nullptr;
  oc->color.kind = kColorClip;
  oc->color.transparent = 1;
  return &oc->color;
}

}  // namespace movie
