// Shape records to raster edges: curves are split monotone in y and into short pieces, far pieces
// are clamped so that every coordinate fits 16 bits; lines go through the stroker.
#include <cstdlib>
#include <cstring>

#include "MovieCtrl/geom/SAssert.h"
#include "MovieCtrl/shape/SShapeParser.h"

namespace movie {

namespace {

const int32_t kEdgeLimit = 32000;
const int32_t kFarLimit = 16000;
const int32_t kCoordLimit = 1 << 28;  // transformed points stay well inside 32 bits
// Splits of one curve: monotone and far-out pieces, then 256-unit pieces of a 64000-unit span.
const int kMaxSplitDepth = 32;

SPoint Transform(const SShapeParser* p, const SPoint& pt) {
  SPoint out;
  MatrixTransformPoint(p->matrix, pt, &out);
  if (out.x > kCoordLimit) out.x = kCoordLimit;
  if (out.x < -kCoordLimit) out.x = -kCoordLimit;
  if (out.y > kCoordLimit) out.y = kCoordLimit;
  if (out.y < -kCoordLimit) out.y = -kCoordLimit;
  return out;
}

void StoreEdge(SShapeParser* p, const SCurve& c, int dir) {
  SRasterEdge* e = SinkNewEdge(p->sink);
  if (!e) return;
  SRasterColor* f0 = p->fill0 ? p->fill0 : p->fill1;
  SRasterColor* f1 = p->fill0 ? p->fill1 : nullptr;
  e->bucketNext = nullptr;
  e->fill0 = f0;
  e->fill1 = f1;
  e->rule = (uint8_t)(f0 && f1 ? kRuleBoth : (p->winding ? kRuleWinding : kRuleToggle));
  e->direction = (int8_t)dir;
  e->x0 = (int16_t)c.anchor1.x;
  e->y0 = (int16_t)c.anchor1.y;
  e->cx = (int16_t)c.control.x;
  e->cy = (int16_t)c.control.y;
  e->x1 = (int16_t)c.anchor2.x;
  e->y1 = (int16_t)c.anchor2.y;
  e->isLine = (uint8_t)(c.isLine || CurveFlatness(c) < 2);
  e->next = *p->sink.edges;
  *p->sink.edges = e;
}

bool Inside(const SCurve& c) {
  SRect b;
  CurveBounds(c, &b);
  return b.xmin >= -kEdgeLimit && b.xmax <= kEdgeLimit && b.ymin >= -kEdgeLimit && b.ymax <= kEdgeLimit;
}

// The far pieces are handled before the short-piece split, so that a curve reaching far out costs
// a few edges, not thousands.
void Emit(SShapeParser* p, SCurve c, int dir, int depth) {
  if (depth > kMaxSplitDepth) {
    AssertStop("curve split too deep");
    return;
  }
  if (c.anchor1.y > c.anchor2.y) {
    SCurve flipped;
    CurveReverse(c, &flipped);
    c = flipped;
    dir = -dir;
  }
  int32_t y0 = c.anchor1.y, y1 = c.anchor2.y;
  SFixed t;
  if (CurveClampControl(&c, &t) == kCurveSplit) {
    if (t <= 0 || t >= kFixedOne) t = kFixedHalf;
    SCurve a, b;
    CurveDivideAt(c, t, &a, &b);
    Emit(p, a, dir, depth + 1);
    Emit(p, b, dir, depth + 1);
    return;
  }
  // Clamping is decided from the real coordinates, whatever the definition's bounds state.
  if (p->clamp || !Inside(c)) {
    if (y1 < -kFarLimit || y0 > kFarLimit) return;
    if (!Inside(c)) {
      SRect b;
      CurveBounds(c, &b);
      if (b.xmax < -kFarLimit) {
        ClampCoord(&c, -kEdgeLimit);
      } else if (b.xmin > kFarLimit) {
        ClampCoord(&c, kEdgeLimit);
      } else if (depth < kMaxSplitDepth) {
        SCurve a, bb;
        CurveDivide(c, &a, &bb);
        Emit(p, a, dir, depth + 1);
        Emit(p, bb, dir, depth + 1);
        return;
      } else {
        return;
      }
      y0 = c.anchor1.y;
      y1 = c.anchor2.y;
    }
  }
  if (y0 == y1) return;
  if ((int64_t)y1 - y0 > 256) {
    SCurve a, b;
    CurveDivide(c, &a, &b);
    Emit(p, a, dir, depth + 1);
    Emit(p, b, dir, depth + 1);
    return;
  }
  StoreEdge(p, c, dir);
}

// Lines go to the stroker: a stroke opens at the current point.
void OpenStroke(SShapeParser* p, uint32_t line) {
  if (p->strokeOpen) EndStroke(&p->stroker);
  p->strokeOpen = false;
  if (line < 1 || line > p->lineCount || !p->lines || !p->lines[line]) return;
  p->stroker.clamp = p->clamp;
  BeginStroke(&p->stroker, p->lineWidths[line], p->lines[line]);
  p->strokeOpen = true;
}

void CloseStroke(SShapeParser* p) {
  if (p->strokeOpen) EndStroke(&p->stroker);
  p->strokeOpen = false;
}

void AddPiece(SShapeParser* p, const SCurve& c) {
  if (p->fill0 || p->fill1) AddCurveEdges(p, c);
  if (!p->strokeOpen) return;
  if (SinkHasEdgeRoom(p->sink))
    AddStrokeCurve(&p->stroker, c);
  else if (p->sink.incomplete)
    *p->sink.incomplete = true;
}

// One shape record. Returns 0 at the end, 1 for an edge (its end point in *to, control in *ctl,
// straight in *line), 2 for a style change.
struct SRecord {
  int kind;
  bool line;
  SPoint control, to;
  uint32_t flags;
  SPoint moveTo;
  uint32_t fill0, fill1, lineStyle;
};

int ReadRecord(SShapeParser* p, const SPoint& pos, SRecord* rec) {
  SBitReader& r = p->r;
  if (r.Overrun()) return rec->kind = 0;
  if (p->sink.work) *p->sink.work += kWorkShapeRecord;
  if (r.GetBits(1)) {
    bool straight = r.GetBits(1);
    int n = (int)r.GetBits(4) + 2;
    rec->line = straight;
    if (straight) {
      int32_t dx = 0, dy = 0;
      if (r.GetBits(1)) {
        dx = r.GetSignedBits(n);
        dy = r.GetSignedBits(n);
      } else if (r.GetBits(1)) {
        dy = r.GetSignedBits(n);
      } else {
        dx = r.GetSignedBits(n);
      }
      rec->to = {Saturate32((int64_t)pos.x + dx), Saturate32((int64_t)pos.y + dy)};
      rec->control = {(int32_t)(((int64_t)pos.x + rec->to.x) / 2), (int32_t)(((int64_t)pos.y + rec->to.y) / 2)};
    } else {
      int32_t cdx = r.GetSignedBits(n), cdy = r.GetSignedBits(n);
      int32_t adx = r.GetSignedBits(n), ady = r.GetSignedBits(n);
      // The anchor is relative to the control point.
      rec->control = {Saturate32((int64_t)pos.x + cdx), Saturate32((int64_t)pos.y + cdy)};
      rec->to = {Saturate32((int64_t)rec->control.x + adx), Saturate32((int64_t)rec->control.y + ady)};
    }
    if (r.Overrun()) return rec->kind = 0;
    return rec->kind = 1;
  }
  uint32_t flags = r.GetBits(5);
  if (flags == 0 || r.Overrun()) return rec->kind = 0;
  rec->flags = flags;
  if (flags & 1) {
    int n = (int)r.GetBits(5);
    rec->moveTo.x = r.GetSignedBits(n);
    rec->moveTo.y = r.GetSignedBits(n);
  }
  rec->fill0 = (flags & 2) ? r.GetBits(p->fillBits) : 0;
  rec->fill1 = (flags & 4) ? r.GetBits(p->fillBits) : 0;
  rec->lineStyle = (flags & 8) ? r.GetBits(p->lineBits) : 0;
  if (r.Overrun()) return rec->kind = 0;
  return rec->kind = 2;
}

// Applies a style change; false when the shape must stop.
bool ApplyStyleChange(SShapeParser* p, const SRecord& rec, bool withStyles) {
  if (rec.flags & 1) {
    CloseStroke(p);
    p->pos = rec.moveTo;
    p->prev = Transform(p, p->pos);
  }
  // The fill and line indices of a record that brings new styles name entries of the new arrays.
  if (rec.flags & 16) {
    if (!withStyles) return false;  // glyphs carry no styles
    CloseStroke(p);
    p->fill0 = p->fill1 = nullptr;
    p->line = 0;
    if (!ReadStyles(p)) return false;
  }
  SetFills(p, rec.fill0, rec.fill1, rec.flags & 2, rec.flags & 4);
  if (rec.flags & 8) p->line = rec.lineStyle;
  // A move-to ends the stroke; the line style stays and a new stroke starts at the new point.
  if (rec.flags & (1 | 8 | 16)) OpenStroke(p, p->line);
  return true;
}

bool ReachesFar(const SShapeParser* p, const SCharDef* ch) {
  if (!ch || ch->bounds[0] == ch->bounds[1]) return false;
  SRect b = {ch->bounds[0], ch->bounds[1], ch->bounds[2], ch->bounds[3]}, t;
  MatrixTransformRect(p->matrix, b, &t);
  return t.xmin < -kEdgeLimit || t.xmax > kEdgeLimit || t.ymin < -kEdgeLimit || t.ymax > kEdgeLimit;
}

}  // namespace

void ClampCoord(SCurve* c, int32_t x) {
  int32_t y0 = c->anchor1.y < -kEdgeLimit ? -kEdgeLimit : c->anchor1.y;
  int32_t y1 = c->anchor2.y > kEdgeLimit ? kEdgeLimit : c->anchor2.y;
  c->anchor1 = {x, y0};
  c->anchor2 = {x, y1};
  c->control = {x, (int32_t)(((int64_t)y0 + y1) / 2)};
  c->isLine = 1;
}

void AddCurveEdges(SShapeParser* p, const SCurve& curve) { Emit(p, curve, 1, 0); }

void BuildShape(SShapeParser* p, bool withStyles) {
  p->clamp = ReachesFar(p, p->character);
  p->stroker.clamp = p->clamp;
  SBitReader& r = p->r;
  if (withStyles) {
    if (!ReadStyles(p)) {
      ParserFree(p);
      return;
    }
  } else {
    r.InitBits();
    p->fillBits = (int)r.GetBits(4);
    p->lineBits = (int)r.GetBits(4);
  }
  p->pos = {0, 0};
  p->prev = Transform(p, p->pos);
  SRecord rec;
  while (ReadRecord(p, p->pos, &rec)) {
    if (rec.kind == 1) {
      SPoint to = Transform(p, rec.to);
      SCurve c;
      if (rec.line) CurveSetLine(p->prev, to, &c);
      else CurveSet(p->prev, Transform(p, rec.control), to, &c);
      AddPiece(p, c);
      p->pos = rec.to;
      p->prev = to;
    } else if (!ApplyStyleChange(p, rec, withStyles)) {
      break;
    }
  }
  CloseStroke(p);
  ParserFree(p);
}

void BuildMorphShape(SShapeParser* p) {
  SBitReader& r = p->r;
  p->morph = true;
  p->clamp = ReachesFar(p, p->character);
  p->stroker.clamp = p->clamp;
  uint32_t offset = r.GetDWord();
  uint64_t endStart = (uint64_t)r.Pos() + offset;
  SShapeParser end = *p;
  end.fills = end.lines = nullptr;
  end.lineWidths = nullptr;
  end.r.SetPos(endStart > r.End() ? r.End() : (uint32_t)endStart);
  if (!ReadStyles(p)) {
    ParserFree(p);
    return;
  }
  end.r.InitBits();
  end.fillBits = (int)end.r.GetBits(4);
  end.lineBits = (int)end.r.GetBits(4);
  SFixed t = p->ratio;
  auto mix = [t](const SPoint& a, const SPoint& b) {
    return SPoint{(int32_t)(a.x + (((int64_t)b.x - a.x) * t >> 16)), (int32_t)(a.y + (((int64_t)b.y - a.y) * t >> 16))};
  };
  SPoint spos = {0, 0}, epos = {0, 0};
  p->prev = Transform(p, mix(spos, epos));
  SRecord rec, erec;
  while (ReadRecord(p, spos, &rec)) {
    if (rec.kind == 2) {
      if (rec.flags & 1) spos = rec.moveTo;
      if (!ApplyStyleChange(p, rec, true)) break;
      p->pos = spos;
      p->prev = Transform(p, mix(spos, epos));
      continue;
    }
    // The end shape supplies the matching edge; its style changes only move its pen.
    int k;
    while ((k = ReadRecord(&end, epos, &erec)) == 2)
      if (erec.flags & 1) epos = erec.moveTo;
    if (k == 0) {
      erec.line = true;
      erec.to = erec.control = epos;
    }
    SPoint a1 = Transform(p, mix(spos, epos));
    SPoint ctl = Transform(p, mix(rec.control, erec.control));
    SPoint a2 = Transform(p, mix(rec.to, erec.to));
    SCurve c;
    if (rec.line && erec.line) CurveSetLine(a1, a2, &c);
    else CurveSet(a1, ctl, a2, &c);
    AddPiece(p, c);
    spos = rec.to;
    epos = erec.to;
    p->pos = spos;
    p->prev = a2;
  }
  CloseStroke(p);
  ParserFree(p);
}

}  // namespace movie
