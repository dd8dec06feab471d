#pragma once
// Reading shapes at draw time: the style arrays become colour entries of the object, the shape
// records become curves in raster units. Every read stops at the definition's tag end.
#include <cstdint>

#include "MovieCtrl/swf/SBitReader.h"
#include "MovieCtrl/swf/SCharDef.h"
#include "MovieCtrl/swf/SRecordReader.h"
#include "MovieCtrl/geom/SColorTransform.h"
#include "MovieCtrl/geom/SCurve.h"
#include "MovieCtrl/geom/SMatrix.h"
#include "MovieCtrl/shape/SEdgeSink.h"
#include "MovieCtrl/shape/SStroker.h"

namespace movie {

struct SShapeParser {
  SBitReader r;
  SEdgeSink sink;             // receives the edges and colours
  const SCharDef* character;  // the definition being read (its timeline's dictionary names bitmaps)
  SMatrix matrix;             // twips to raster units
  SColorTransform cxform;
  bool hasAlpha;
  bool clamp;                 // the object reaches beyond -32000..32000
  bool winding;               // single-fill edges use nonzero winding
  bool morph;
  SFixed ratio;               // morphs: 0..0x10000
  // Styles: colour entries by 1-based index (null: none), line widths in raster units.
  SRasterColor** fills;
  uint32_t fillCount;
  SRasterColor** lines;
  int32_t* lineWidths;
  uint32_t lineCount;
  int fillBits, lineBits;
  uint32_t baseIndex;
  SRasterColor* clipColor;    // clip layers: every fill maps here, lines to none
  SRasterColor* glyphColor;   // glyphs: fill style 1
  // Current state.
  SRasterColor* fill0;
  SRasterColor* fill1;
  int rule;
  uint32_t line;              // current line style index (kept across move-tos)
  SPoint pos;                 // untransformed twips
  SPoint prev;                // transformed
  SStroker stroker;
  bool strokeOpen;
  int depth;
};

// Sets up a parser over the definition's bytes [start, tagEnd) of its timeline's script.
bool ParserInit(SShapeParser* p, const SEdgeSink& sink, const SCharDef* ch, uint32_t start, const SMatrix& matrix,
                const SColorTransform& cxform);
void ParserFree(SShapeParser* p);
// Reads fill styles, line styles and the bit counts (InitBits first).
bool ReadStyles(SShapeParser* p);
// Sets the fills of a style change from indexes (out of range: none).
void SetFills(SShapeParser* p, uint32_t f0, uint32_t f1, bool set0, bool set1);

// Shape records to edges (with styles: the style arrays first; without: glyphs).
void BuildShape(SShapeParser* p, bool withStyles);
void BuildMorphShape(SShapeParser* p);
// Splits and clamps one curve (raster units) and stores its edge records.
void AddCurveEdges(SShapeParser* p, const SCurve& curve);
// A vertical line at x between the ends' y, kept inside -32000..32000.
void ClampCoord(SCurve* c, int32_t x);

}  // namespace movie
