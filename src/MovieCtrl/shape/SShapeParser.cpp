// Style arrays and the small records of shape definitions.
#include "MovieCtrl/shape/SShapeParser.h"

#include <cstdlib>
#include <cstring>

#include "MovieCtrl/geom/SAssert.h"
#include "MovieCtrl/geom/SInterpolate.h"
#include "MovieCtrl/swf/STimeline.h"

namespace movie {

// Everything is reset first, so a reused parser starts with no style arrays and a zero baseIndex.
// The result is false, with the reader left unset, when the character has no timeline, or its
// timeline has no script or is marked in error; callers must then not build from it.
bool ParserInit(SShapeParser* p, const SEdgeSink& sink, const SCharDef* ch, uint32_t start, const SMatrix& matrix,
                const SColorTransform& cxform) {
  *p = SShapeParser();
  p->sink = sink;
  p->character = ch;
  p->matrix = matrix;
  p->cxform = cxform;
  p->rule = kRuleToggle;
  const STimeline* tl = ch ? ch->timeline : nullptr;
  if (!tl || !tl->script || tl->error) return false;
  // The read range ends at the earlier of the tag end and the script length, and a start beyond
  // that is pulled back to it, so the reader gets an empty range rather than an inverted one.
  uint32_t end = ch->tagEnd < tl->scriptLength ? ch->tagEnd : tl->scriptLength;
  if (start > end) start = end;
  p->r.Reset(tl->script, start, end);
  // Stroke edges go to the same pool and list as fill edges and report to the same incomplete
  // flag.
  InitStroker(&p->stroker, sink.edgePool, sink.edges);
  p->stroker.antialias = sink.antialias;
  p->stroker.incomplete = sink.incomplete;
  MatrixTransformPoint(matrix, {0, 0}, &p->prev);
  return true;
}

// Nulling the pointers and zeroing the counts lets ReadStyles call this before each new set of
// arrays and lets BuildShape call it again at the end without freeing anything twice.
void ParserFree(SShapeParser* p) {
  std::free(p->fills);
  std::free(p->lines);
  std::free(p->lineWidths);
  p->fills = p->lines = nullptr;
  p->lineWidths = nullptr;
  p->fillCount = p->lineCount = 0;
}

namespace {

// A multiplier below 256 or a negative offset can lower an opaque alpha, so fills drawn through
// such a transform are marked transparent.
bool CxformLowersAlpha(const SColorTransform& cx) { return cx.alphaMul < 256 || cx.alphaAdd < 0; }

void SetWordColor(SRasterColor* c, uint32_t rgba) {
  // Red is the low byte and alpha the high byte: 0x80FF0000 gives red 0, green 0, blue 255 and
  // alpha 128.
  SetSolidColor(c, rgba & 255, (rgba >> 8) & 255, (rgba >> 16) & 255, rgba >> 24);
}

// The count of a style array (255: a u16 follows), never more than the bytes left could hold.
uint32_t ReadCount(SBitReader& r) {
  uint32_t n = r.GetByte();
  if (n == 255) n = r.GetWord();
  // Each entry takes at least one byte, so a count of 65535 with 10 bytes left becomes 10, which
  // keeps the calloc in ReadStyles small.
  if (n > r.Left()) n = r.Left();
  return n;
}

// Style matrix through the object's matrix, to pixels when the raster is antialiased.
void FillToPixels(const SShapeParser* p, const SMatrix& style, SMatrix* out) {
  MatrixConcat(style, p->matrix, out);
  if (p->sink.antialias) {
    SMatrix quarter;
    // 0x4000 is 0.25 in 16.16, which scales quarter-pixel raster units down to pixels.
    MatrixScale(0x4000, 0x4000, &quarter);
    MatrixConcat(*out, quarter, out);
  }
}

void ReadFillStyle(SShapeParser* p, SRasterColor* entry, SObjectColor* oc) {
  SBitReader& r = p->r;
  // Morph styles always carry alpha, whatever the shape's own flag says.
  bool alpha = p->hasAlpha || p->morph;
  SFixed t = p->ratio;
  int type = r.GetByte();
  if (type & 0x10) {
    SMatrix gm, gm2;
    ReadMatrix(r, &gm);
    if (p->morph) {
      ReadMatrix(r, &gm2);
      InterpolateMatrix(gm, gm2, t, &gm);
    }
    int n = r.GetByte();
    SGradient g;
    std::memset(&g, 0, sizeof g);
    g.fillType = type;
    for (int i = 0; i < n && !r.Overrun(); ++i) {
      uint32_t ratio = r.GetByte(), color = ReadRgba(r, alpha);
      if (p->morph) {
        uint32_t ratio2 = r.GetByte(), color2 = ReadRgba(r, alpha);
        // Interpolation example: with ratio 0, ratio2 200 and t = 0x8000, the result is 0 + (200 *
        // 0x8000 >> 16) = 100.
        ratio = (uint32_t)((int32_t)ratio + (((int32_t)ratio2 - (int32_t)ratio) * (int64_t)t >> 16));
        color = InterpolateColor(color, color2, t);
      }
      // Only eight stops fit; the rest is read so the parse stays in step.
      if (g.stopCount < kMaxGradientStops) {
        g.ratios[g.stopCount] = (uint8_t)ratio;
        g.colors[g.stopCount] = color;
        g.stopCount++;
      }
    }
    if (!entry || !oc) return;
    if (g.stopCount == 0) {
      SetSolidColor(entry, 0, 0, 0, 0);  // no stops: transparent black
      return;
    }
    // Transparency is decided from the stop alphas before the colour transform is applied, plus
    // whether the transform itself can lower alpha.
    bool transparent = CxformLowersAlpha(p->cxform);
    for (int i = 0; i < g.stopCount; ++i)
      if ((g.colors[i] >> 24) < 255) transparent = true;
    CxformApplyTable(p->cxform, g.colors, g.stopCount);
    SMatrix toPixels;
    FillToPixels(p, gm, &toPixels);
    MatrixInvert(toPixels, &g.matrix);
    g.matrix.tx = Saturate32((int64_t)g.matrix.tx * 256);
    g.matrix.ty = Saturate32((int64_t)g.matrix.ty * 256);
    oc->gradient = g;
    SetGradientColor(entry, &oc->gradient, nullptr);
    BuildColorCache(entry);
    if (transparent) entry->transparent = 1;
  } else if (type & 0x40) {
    uint16_t id = r.GetWord();
    SMatrix bm, bm2;
    ReadMatrix(r, &bm);
    if (p->morph) {
      ReadMatrix(r, &bm2);
      InterpolateMatrix(bm, bm2, t, &bm);
    }
    if (!entry || !oc) return;
    // The bitmap is built before its bits are checked, so a bitmap that fails to build also falls
    // back to opaque red.
    SCharDef* bitmap = p->character->timeline ? p->character->timeline->FindCharacter(id) : nullptr;
    if (bitmap && bitmap->kind == kCharBitmap) BuildBitmapChar(bitmap);
    if (!bitmap || bitmap->kind != kCharBitmap || !bitmap->pixmap.bits) {
      SetSolidColor(entry, 255, 0, 0, 255);  // a missing bitmap shows as red
      return;
    }
    // bitmapChar records the reference taken here, so the entry's owner knows which character it
    // holds.
    CharAddRef(bitmap);
    oc->bitmapChar = bitmap;
    SMatrix toPixels;
    FillToPixels(p, bm, &toPixels);
    // This converts the translation to the 1/65536-pixel units that SetBitmapColor expects. Bit 0
    // of the fill type clear means tiled.
    toPixels.tx = Saturate32((int64_t)toPixels.tx * 65536);
    toPixels.ty = Saturate32((int64_t)toPixels.ty * 65536);
    SetBitmapColor(entry, &bitmap->pixmap, toPixels, true, !(type & 1), &p->cxform);
    BuildColorCache(entry);
    if (bitmap->pixmap.hasAlpha || CxformLowersAlpha(p->cxform)) entry->transparent = 1;
  } else {
    uint32_t color = ReadRgba(r, alpha);
    if (p->morph) color = InterpolateColor(color, ReadRgba(r, true), t);
    if (!entry) return;
    SetWordColor(entry, CxformApply(p->cxform, color));
    BuildColorCache(entry);
  }
}

}  // namespace

bool ReadStyles(SShapeParser* p) {
  SBitReader& r = p->r;
  // This must run before ParserFree zeroes the counts. Example: earlier arrays with 3 fills and 2
  // lines move baseIndex to 5, so the next array's fill 1 gets order 6.
  p->baseIndex += p->fillCount + p->lineCount;
  ParserFree(p);
  uint32_t n = ReadCount(r);
  // Slot 0 stands for no style. calloc leaves any slot not reached (after an overrun) null.
  p->fills = static_cast<SRasterColor**>(std::calloc(n + 1, sizeof(SRasterColor*)));
  if (!p->fills) return false;
  p->fillCount = n;
  if (p->sink.work) *p->sink.work += (uint64_t)n * kWorkShapeRecord;
  for (uint32_t i = 1; i <= n && !r.Overrun(); ++i) {
    SRasterColor* entry = nullptr;
    SObjectColor* oc = nullptr;
    if (p->clipColor) {
      entry = p->clipColor;
    } else if ((oc = NewObjectColor(p->sink, p->baseIndex + i)) != nullptr) {
      entry = &oc->color;
    }
    // A clip layer only consumes the style.
    ReadFillStyle(p, p->clipColor ? nullptr : entry, oc);
    p->fills[i] = entry;
  }
  n = ReadCount(r);
  p->lines = static_cast<SRasterColor**>(std::calloc(n + 1, sizeof(SRasterColor*)));
  p->lineWidths = static_cast<int32_t*>(std::calloc(n + 1, sizeof(int32_t)));
  if (!p->lines || !p->lineWidths) return false;
  p->lineCount = n;
  if (p->sink.work) *p->sink.work += (uint64_t)n * kWorkShapeRecord;
  for (uint32_t i = 1; i <= n && !r.Overrun(); ++i) {
    int32_t width = r.GetWord();
    if (p->morph) width += (int32_t)(((int64_t)((int32_t)r.GetWord() - width) * p->ratio) >> 16);
    uint32_t color = ReadRgba(r, p->hasAlpha || p->morph);
    if (p->morph) color = InterpolateColor(color, ReadRgba(r, true), p->ratio);
    // Widths are stored even for clip layers, but lines stays null there, so OpenStroke opens no
    // stroke.
    p->lineWidths[i] = MatrixTransformThickness(p->matrix, width);
    if (p->clipColor) continue;
    // Line entries are ordered after all of this array's fills.
    SObjectColor* oc = NewObjectColor(p->sink, p->baseIndex + p->fillCount + i);
    if (!oc) continue;
    SetWordColor(&oc->color, CxformApply(p->cxform, color));
    BuildColorCache(&oc->color);
    p->lines[i] = &oc->color;
  }
  r.InitBits();
  p->fillBits = (int)r.GetBits(4);
  p->lineBits = (int)r.GetBits(4);
  // On an overrun BuildShape frees the arrays and draws nothing.
  return !r.Overrun();
}

void SetFills(SShapeParser* p, uint32_t f0, uint32_t f1, bool set0, bool set1) {
  auto entry = [p](uint32_t i) -> SRasterColor* {
    // Glyphs, or a parser whose styles were never read, map only index 1, to glyphColor; every
    // other index maps to none.
    if (p->glyphColor || !p->fills) return i == 1 ? p->glyphColor : nullptr;
    return i >= 1 && i <= p->fillCount ? p->fills[i] : nullptr;
  };
  // A side whose flag is clear keeps its current fill.
  if (set0) p->fill0 = entry(f0);
  if (set1) p->fill1 = entry(f1);
}

}  // namespace movie
