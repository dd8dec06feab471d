#pragma once
// Where shape building puts what it makes: edges and colour entries taken from pools the owner
// keeps, within the owner's budgets, built for its quality. The stage fills one in for each
// object it draws; shape building knows nothing else of the stage.
#include <cstdint>

#include "MovieCtrl/geom/SChunkAlloc.h"
#include "MovieCtrl/raster/SGradient.h"
#include "MovieCtrl/raster/SRaster.h"
#include "MovieCtrl/raster/SRasterColor.h"
#include "MovieCtrl/raster/SRasterEdge.h"
#include "MovieCtrl/swf/SCharDef.h"

namespace movie {

// Edges and colour entries the pools may hold at most; definitions beyond draw incompletely.
const uint32_t kEdgeBudget = 1u << 20;
const uint32_t kColorBudget = 1u << 16;

// Work of building an object's lists, in the units of the painting work (SRaster.h): a shape
// record or style read, an edge stored, a colour entry set up, an object's parser and style
// arrays. The stage counts it in a frame's work, and in a hit test's.
const uint64_t kWorkShapeRecord = 32;
const uint64_t kWorkEdgeBuilt = 64;
const uint64_t kWorkColorBuilt = 128;
const uint64_t kWorkObjectBuilt = 512;

// A colour entry of an object's colour list: the rasterizer's fill plus what the fill points to.
struct SObjectColor {
  SRasterColor color;  // first: the rasterizer sees &color, linked by color.nextObject
  SGradient gradient;
  SCharDef* bitmapChar;  // bitmap fills hold a reference to their character
};

struct SEdgeSink {
  SChunkAlloc* edgePool;   // SRasterEdge items
  SChunkAlloc* colorPool;  // SObjectColor items
  SRaster* raster;         // colour entries are set up for it
  uint32_t edgeBudget;
  uint32_t colorBudget;
  bool antialias;          // edges in quarter pixels
  SRasterEdge** edges;     // the list new edges go in front of
  SRasterColor** colors;   // the list new colour entries are appended to
  // A budget stopped an edge or a colour entry: what is drawn is incomplete.
  bool* incomplete;
  // Shape records and styles read are counted here (kWorkShapeRecord each) when set.
  uint64_t* work;
};

// Room for one more edge within the budget.
inline bool SinkHasEdgeRoom(const SEdgeSink& sink) { return sink.edgePool->inUse < sink.edgeBudget; }
// A new edge from the pool (not linked); null without room or memory.
SRasterEdge* SinkNewEdge(const SEdgeSink& sink);
// A colour entry added to the sink's colour list with the given index; null without memory. The
// list's first entry stays first (a clip layer's clip colour); the order of the others is their
// index, not their place in the list.
SObjectColor* NewObjectColor(const SEdgeSink& sink, uint32_t index);
// A clip colour entry (the mask of a clip layer).
SRasterColor* NewClipColor(const SEdgeSink& sink);

}  // namespace movie
