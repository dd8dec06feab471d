#pragma once
// Line stroker: turns a chain of connected quadratic curves of one width and colour into raster
// edges (nonzero winding, the line colour as fill 0) that enclose the stroke. Thick lines get
// round joins and caps; thin lines (up to 3 units) are whole-unit outlines. Coordinates are raster
// units: pixels, or quarter pixels when the raster is antialiased.
//
// Use: InitStroker once with the pool and the list that receive the edges; set antialias and clamp;
// then for each line BeginStroke, AddStrokeCurve for each connected piece, EndStroke.
#include <cstdint>

#include "MovieCtrl/geom/SChunkAlloc.h"
#include "MovieCtrl/geom/SCurve.h"
#include "MovieCtrl/geom/SPoint.h"
#include "MovieCtrl/raster/SRasterEdge.h"

namespace movie {

struct SRasterColor;

// The last point before any curve was added.
const int32_t kStrokeNoPoint = INT32_MIN;

struct SStroker {
  bool antialias;            // raster units are quarter pixels
  bool clamp;                // the object reaches beyond -32000..32000: clamp far pieces
  SChunkAlloc* edgePool;     // items of sizeof(SRasterEdge) (the stage's edge pool)
  SRasterEdge** edgeList;    // new edges are pushed on the front of this list
  SRasterColor* color;       // fill 0 of every edge
  bool thick;                // width > 3
  int32_t width;             // raster units
  bool hasSegment;           // a segment has been stroked since BeginStroke
  SPoint firstLeft, firstCenter, firstRight;
  SPoint lastLeft, lastCenter, lastRight;
  SPoint lastPoint;          // end of the last curve added; (kStrokeNoPoint, kStrokeNoPoint) if none
  int depth;                 // recursion depth of the splitters
  bool* incomplete;          // set when the pool runs out (null: not told)
};

// Depth 0, flags clear, no colour; the edges go from the pool onto the list.
void InitStroker(SStroker* s, SChunkAlloc* edgePool, SRasterEdge** edgeList);
// Starts a line: width at least 1 (4 when antialiased); no segment, no last point.
void BeginStroke(SStroker* s, int32_t width, SRasterColor* color);
// Strokes one piece; it is expected to start where the previous one ended.
void AddStrokeCurve(SStroker* s, const SCurve& curve);
// Caps an open line, joins a closed one, or draws a dot for a line of zero length.
void EndStroke(SStroker* s);

// Building blocks, also used by the shape builder and the text fields.
// Stores the curve as edges: split monotone in y and into pieces of at most 256 units in y,
// clamped far out when the clamp flag is set; horizontal pieces are dropped.
void AddStrokeEdge(SStroker* s, const SCurve& curve);
// A round arc from p to q around c (radius half the width), or a straight edge when the turn is
// tiny, beyond half a circle, or p and q nearly meet.
void StrokeRoundJoin(SStroker* s, const SPoint& p, const SPoint& q, const SPoint& c);
// The thick builder: the curve's two offset sides plus the join to the previous segment.
void SubdivideStroke(SStroker* s, const SCurve& curve);

}  // namespace movie
