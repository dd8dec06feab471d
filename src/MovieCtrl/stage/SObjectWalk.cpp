// Objects to edges (shapes, morphs, texts) and the walks over the object tree: transforms and
// damage, adding to the raster, bounds and hit tests.
#include <climits>
#include <cstdlib>
#include <cstring>

#include "MovieCtrl/geom/SAssert.h"
#include "MovieCtrl/geom/SInterpolate.h"
#include "MovieCtrl/shape/SShapeParser.h"
#include "MovieCtrl/stage/SStage.h"
#include "MovieCtrl/swf/STimeline.h"

namespace movie {

namespace {

// Checks that a character's tag bytes can be read: it needs a timeline with a script and no error,
// and its data start and tag end must lie inside the script. Every reader here calls it before
// touching the character's bytes.
bool Usable(const SCharDef* ch) {
  return ch && ch->timeline && ch->timeline->script && !ch->timeline->error &&
         ch->tagEnd <= ch->timeline->scriptLength && ch->data <= ch->tagEnd;
}

// A clip layer draws its shape with one clip colour instead of its own fills. Any other object
// gets null.
SRasterColor* ClipColorFor(SPlacedObject* o) {
  return o->clipDepth ? NewClipColor(o->stage->SinkFor(o)) : nullptr;
}

// Reads a static text tag: its matrix, the bit widths of glyph indices and advances, then text
// records until a zero flags byte. Flag 8 sets the font and height, 4 the colour, 1 the x position
// and 2 the y position.
void BuildText(SPlacedObject* o, const SMatrix& matrix, const SColorTransform& cxform) {
  const SCharDef* ch = o->character;
  SStage* stage = o->stage;
  STimeline* tl = ch->timeline;
  SBitReader r(tl->script, ch->data, ch->tagEnd);
  SMatrix tm, textMatrix;
  ReadMatrix(r, &tm);
  MatrixConcat(tm, matrix, &textMatrix);
  int glyphBits = r.GetByte(), advanceBits = r.GetByte();
  SRasterColor* clip = ClipColorFor(o);
  // On a clip layer the clip colour stays for every glyph, and no record colours are ever made.
  SRasterColor* color = clip;
  const SCharDef* font = nullptr;
  int32_t height = 0, x = 0, y = 0;
  uint32_t colorIndex = 0;
  for (;;) {
    uint32_t flags = r.GetByte();
    // A zero flags byte ends the records, and an overrun stops on truncated data.
    if (flags == 0 || r.Overrun()) break;
    if (flags & 8) {
      const SCharDef* f = tl->FindCharacter(r.GetWord());
      // An id that does not name a usable font leaves the font null. That record's glyphs are then
      // skipped, but their advances still move x.
      font = f && f->kind == kCharFont && Usable(f) ? f : nullptr;
    }
    if (flags & 4) {
      uint32_t rgba = ReadRgba(r, ch->tagCode == kTagDefineText2);
      if (!clip) {
        SObjectColor* oc = NewObjectColor(stage->SinkFor(o), colorIndex++);
        if (oc) {
          uint32_t c = CxformApply(cxform, rgba);
          // The transformed colour's bytes, lowest first, are passed to SetSolidColor in order.
          SetSolidColor(&oc->color, c & 255, (c >> 8) & 255, (c >> 16) & 255, c >> 24);
          BuildColorCache(&oc->color);
          color = &oc->color;
        }
      }
    }
    if (flags & 1) x = (int16_t)r.GetWord();
    if (flags & 2) y = (int16_t)r.GetWord();
    // The height belongs to flag 8 but follows x and y in the record, so it is read here rather
    // than next to the font id.
    if (flags & 8) height = r.GetWord();
    int count = r.GetByte();
    r.InitBits();
    for (int i = 0; i < count && !r.Overrun(); ++i) {
      uint32_t index = r.GetBits(glyphBits);
      int32_t advance = r.GetSignedBits(advanceBits);
      if (font && color && index < font->glyphCount) {
        const uint8_t* script = font->timeline->script;
        bool wide = (font->fontFlags & 0x08) != 0;
        // The offset table holds 4-byte entries when font flag 0x08 is set, else 2-byte entries.
        // For example, narrow index 3 reads at data+6. 64-bit sums keep large indices from
        // wrapping.
        uint64_t entry = (uint64_t)font->data + (uint64_t)index * (wide ? 4 : 2);
        uint64_t offset = 0;
        if (entry + (wide ? 4 : 2) <= font->tagEnd) {
          const uint8_t* e = script + entry;
          // The entry is little-endian, and the glyph's offset is measured from the font's data
          // start.
          offset = wide ? (uint64_t)(e[0] | e[1] << 8 | e[2] << 16) | (uint64_t)e[3] << 24 : (uint64_t)(e[0] | e[1] << 8);
          uint64_t glyph = (uint64_t)font->data + offset;
          if (glyph < font->tagEnd) {
            // Scales the glyph by height*64 and moves it to the pen position (x, y), then applies
            // the text matrix.
            SMatrix gm = {height * 64, 0, 0, height * 64, x, y}, full;
            MatrixConcat(gm, textMatrix, &full);
            SShapeParser p;
            if (ParserInit(&p, stage->SinkFor(o), font, (uint32_t)glyph, full, cxform)) {
              p.glyphColor = color;
              BuildShape(&p, false);
            }
          }
        }
      }
      // The advance is applied even for skipped glyphs. Saturate32 keeps x from overflowing.
      x = Saturate32((int64_t)x + advance);
    }
    r.InitBits();
  }
}

}  // namespace

// Does nothing when cached lists exist. Records the matrix used so callers can detect a later move
// by comparing edgeMatrix.
void BuildObjectEdges(SPlacedObject* o, const SMatrix& matrix, const SColorTransform& cxform) {
  if (o->edges || o->colors) return;
  const SCharDef* ch = o->character;
  if (!Usable(ch)) return;
  o->edgeMatrix = matrix;
  SShapeParser p;
  switch (ch->kind) {
    case kCharShape:
      if (!ParserInit(&p, o->stage->SinkFor(o), ch, ch->data, matrix, cxform)) return;
      p.hasAlpha = ch->tagCode == kTagDefineShape3;
      p.clipColor = ClipColorFor(o);
      BuildShape(&p, true);
      break;
    case kCharMorph:
      if (!ParserInit(&p, o->stage->SinkFor(o), ch, ch->data, matrix, cxform)) return;
      p.hasAlpha = true;
      p.ratio = o->ratio;
      p.clipColor = ClipColorFor(o);
      BuildMorphShape(&p);
      break;
    case kCharText:
      BuildText(o, matrix, cxform);
      break;
    case kCharEditText:
      // Edit texts draw only through installed field hooks, and only once the object has a field.
      if (o->editText && o->stage->fields) o->stage->fields->BuildFieldEdges(o, matrix, cxform);
      break;
    default:
      break;  // sprites and buttons draw through their children
  }
}

// Builds within a work budget. Returns false only when the budget is already zero, and true when
// the lists were cached or got built. The cost is charged afterwards, so one build can overspend,
// and the budget then stops at zero.
bool BuildObjectEdgesWithin(SPlacedObject* o, const SMatrix& matrix, const SColorTransform& cxform,
                            uint64_t* workLeft) {
  if (o->edges || o->colors) return true;
  if (*workLeft == 0) return false;
  SStage* stage = o->stage;
  uint32_t edges = stage->edgePool.inUse, colors = stage->colorPool.inUse;
  stage->buildWork = 0;
  BuildObjectEdges(o, matrix, cxform);
  // The cost is a base amount plus the builder's own count (reset just above) plus pool growth.
  // For example, 10 new edges and 2 colours add 10*kWorkEdgeBuilt + 2*kWorkColorBuilt.
  uint64_t work = kWorkObjectBuilt + stage->buildWork;
  if (stage->edgePool.inUse > edges) work += (uint64_t)(stage->edgePool.inUse - edges) * kWorkEdgeBuilt;
  if (stage->colorPool.inUse > colors) work += (uint64_t)(stage->colorPool.inUse - colors) * kWorkColorBuilt;
  *workLeft -= work < *workLeft ? work : *workLeft;
  return true;
}

// Returns both cached lists to the stage pools. Colour items are SObjectColor, so the cast is
// valid, and each one releases its bitmap character reference.
void FreeObjectEdges(SPlacedObject* o) {
  SStage* stage = o->stage;
  while (SRasterEdge* e = o->edges) {
    o->edges = e->next;
    ChunkFree(&stage->edgePool, e);
  }
  o->edgesIncomplete = false;
  while (SRasterColor* c = o->colors) {
    o->colors = c->nextObject;
    SObjectColor* oc = reinterpret_cast<SObjectColor*>(c);
    FreeRasterColor(c);
    if (oc->bitmapChar) CharRelease(oc->bitmapChar);
    ChunkFree(&stage->colorPool, oc);
  }
}

// Frees the cached lists of the whole subtree.
void FreeObjectCaches(SPlacedObject* o) {
  FreeObjectEdges(o);
  for (SPlacedObject* c = o->firstChild; c; c = c->next) FreeObjectCaches(c);
}

namespace {

// The character's own bounds in twips (a morph's at its ratio); false when it has none.
bool CharBounds(const SPlacedObject* o, SRect* out) {
  const SCharDef* ch = o->character;
  if (!ch) return false;
  switch (ch->kind) {
    case kCharShape:
    case kCharText:
    case kCharEditText:
    case kCharMorph:
      break;
    default:
      return false;
  }
  SRect b = {ch->bounds[0], ch->bounds[1], ch->bounds[2], ch->bounds[3]};
  if (ch->kind == kCharMorph) {
    SRect e = {ch->endBounds[0], ch->endBounds[1], ch->endBounds[2], ch->endBounds[3]};
    InterpolateRect(b, e, o->ratio, &b);
  }
  // An inverted rectangle, including an interpolated morph's, counts as having no bounds.
  if (b.xmin > b.xmax || b.ymin > b.ymax) return false;
  *out = b;
  return true;
}

}  // namespace

// Recomputes world matrices down the tree. A dirty object forces every descendant to refresh too,
// since their world positions moved with it.
void UpdateObjectTransforms(SPlacedObject* o, const SMatrix& parentMatrix, bool force) {
  SMatrix m;
  MatrixConcat(o->matrix, parentMatrix, &m);
  o->worldMatrix = m;
  bool dirty = force || o->dirty;
  if (dirty) {
    FreeObjectEdges(o);
    // Damages the old area before the bounds change, so the spot the object left is redrawn along
    // with its new spot.
    if (o->hasBounds) o->stage->AddDamage(o->bounds);
    SRect b;
    if (CharBounds(o, &b)) {
      MatrixTransformRect(m, b, &o->bounds);
      o->hasBounds = true;
      o->stage->AddDamage(o->bounds);
    } else {
      o->hasBounds = false;
      RectSetEmpty(&o->bounds);
    }
    o->dirty = false;
  }
  for (SPlacedObject* c = o->firstChild; c; c = c->next) UpdateObjectTransforms(c, m, dirty);
}

namespace {

// Adds the siblings from c up to depth limit, masked by clip; a clip layer among them masks the
// ones up to its own clip depth (nested layers alike). Returns the first sibling past the limit.
SPlacedObject* AddSiblings(SPlacedObject* c, int32_t limit, SRaster* raster, const SMatrix& m,
                           const SColorTransform& cx, SRasterColor* clip) {
  // Example: a clip layer at depth 3 with clip depth 6 masks siblings at depths 4 to 6. The loop
  // then resumes at the first sibling deeper than 6.
  while (c && c->depth <= limit) {
    if (!c->clipDepth) {
      AddObjectsToRaster(c, raster, m, cx, clip);
      c = c->next;
      continue;
    }
    SMatrix cm;
    MatrixConcat(c->matrix, m, &cm);
    SColorTransform ccx = cx;
    CxformConcat(&ccx, c->cxform);
    // Edges built under another matrix are stale and get rebuilt.
    if (c->edges && std::memcmp(&c->edgeMatrix, &cm, sizeof cm) != 0) FreeObjectEdges(c);
    if (!BuildObjectEdgesWithin(c, cm, ccx, &raster->workLeft)) c->stage->frameIncomplete = true;
    if (c->edgesIncomplete) c->stage->frameIncomplete = true;
    // The mask is the clip layer's own shape; without one, what it masks is not drawn.
    SRasterColor* mask = c->colors && c->colors->kind == kColorClip ? c->colors : nullptr;
    SPlacedObject* layer = c;
    // A nested clip layer can mask no further than the layer that contains it.
    int32_t inner = c->clipDepth < limit ? c->clipDepth : limit;
    if (mask) {
      // Chains the outer mask behind this one, so masked objects are cut by both.
      mask->nextClip = clip;
      c = AddSiblings(c->next, inner, raster, m, cx, mask);
      // The layer's own edges go in after the objects it masks, under the outer clip only.
      raster->AddEdges(layer->edges, layer->colors, clip);
    } else {
      // Without a mask shape the masked siblings are skipped, not drawn.
      for (c = c->next; c && c->depth <= inner; c = c->next) {
      }
    }
  }
  return c;
}

}  // namespace

void AddObjectsToRaster(SPlacedObject* o, SRaster* raster, const SMatrix& parentMatrix,
                        const SColorTransform& parentCxform, SRasterColor* clip) {
  // An invisible object hides its whole subtree.
  if (!o->visible) return;
  SStage* stage = o->stage;
  // Building edges is part of the frame's work: once that is spent nothing more is painted, so
  // the walk stops.
  if (raster->workLeft == 0) {
    stage->frameIncomplete = true;
    return;
  }
  SMatrix m;
  MatrixConcat(o->matrix, parentMatrix, &m);
  SColorTransform cx = parentCxform;
  CxformConcat(&cx, o->cxform);
  // Only objects with a character whose bounds meet the draw area get edges built. Children are
  // walked either way.
  if (o->character && o->hasBounds && RectOverlap(o->bounds, stage->drawArea)) {
    if (o->edges && std::memcmp(&o->edgeMatrix, &m, sizeof m) != 0) FreeObjectEdges(o);
    if (!BuildObjectEdgesWithin(o, m, cx, &raster->workLeft)) stage->frameIncomplete = true;
    if (o->edgesIncomplete) stage->frameIncomplete = true;
    raster->AddEdges(o->edges, o->colors, clip);
  }
  // INT32_MAX lets every child be added, with clip layers among them handled by AddSiblings.
  AddSiblings(o->firstChild, INT32_MAX, raster, m, cx, clip);
}

// Unions into *out, so the caller must initialise it first.
void ObjectBounds(SPlacedObject* o, const SMatrix& matrix, SRect* out) {
  SMatrix m;
  MatrixConcat(o->matrix, matrix, &m);
  SRect b, t;
  if (CharBounds(o, &b)) {
    MatrixTransformRect(m, b, &t);
    RectUnion(*out, t, out);
  }
  for (SPlacedObject* c = o->firstChild; c; c = c->next) ObjectBounds(c, m, out);
}

bool HitTestObject(SPlacedObject* o, const SMatrix& matrix, const SColorTransform& cxform, const SPoint& point) {
  if (!o->character) return false;
  SRect b, t;
  if (!CharBounds(o, &b)) return false;
  if (o->character->kind == kCharEditText) {
    // A selectable field is hit anywhere in its bounds.
    const SCharDef* ch = o->character;
    if (!Usable(ch) || ch->data + 2 > ch->tagEnd) return false;
    const uint8_t* flags = ch->timeline->script + ch->data;
    // Bit 0x1000 of the field's first two flag bytes makes the field never hit.
    if ((flags[0] | flags[1] << 8) & 0x1000) return false;
    SMatrix inv;
    // Maps the point back into field space to test it against the untransformed bounds.
    MatrixInvert(matrix, &inv);
    SPoint p;
    MatrixTransformPoint(inv, point, &p);
    return p.x >= b.xmin && p.x <= b.xmax && p.y >= b.ymin && p.y <= b.ymax;
  }
  MatrixTransformRect(matrix, b, &t);
  if (!RectPointIn(t, point)) return false;
  SStage* stage = o->stage;
  if (o->edges && std::memcmp(&o->edgeMatrix, &matrix, sizeof matrix) != 0) FreeObjectEdges(o);
  // Hit tests spend their own budget. When it runs out the test reports a miss and marks itself
  // incomplete.
  if (!BuildObjectEdgesWithin(o, matrix, cxform, &stage->hitWorkLeft)) {
    stage->hitIncomplete = true;
    return false;
  }
  uint64_t edges = 0;
  for (SRasterEdge* e = o->edges; e; e = e->next) {
    ++edges;
    // An edge covers y0 <= y < y1, so a shared endpoint is counted only once.
    if (point.y < e->y0 || point.y >= e->y1) continue;
    SCurve c;
    if (e->isLine) CurveSetLine({e->x0, e->y0}, {e->x1, e->y1}, &c);
    else CurveSet({e->x0, e->y0}, {e->cx, e->cy}, {e->x1, e->y1}, &c);
    int n = CurveXRaySect(c, point, 0);
    for (int k = 0; k < n; ++k) {
      // Counts ray crossings per fill. kRuleBoth flips both fills, kRuleToggle flips fill0 only,
      // and other rules add the edge's direction to fill0 (winding).
      if (e->rule == kRuleBoth) {
        if (e->fill0) e->fill0->on ^= 1;
        if (e->fill1) e->fill1->on ^= 1;
      } else if (e->rule == kRuleToggle) {
        if (e->fill0) e->fill0->on ^= 1;
      } else if (e->fill0) {
        e->fill0->on = (int8_t)(e->fill0->on + e->direction);
      }
    }
  }
  bool hit = false;
  // Any colour left nonzero means the point is inside. Every state is reset to 0 for the next
  // test.
  for (SRasterColor* c = o->colors; c; c = c->nextObject) {
    if (c->on) hit = true;
    c->on = 0;
  }
  uint64_t work = edges * kWorkHitEdge;
  stage->hitWorkLeft -= work < stage->hitWorkLeft ? work : stage->hitWorkLeft;
  return hit;
}

// Outlines or fills a rectangle after transforming its four corners. New edges are prepended to
// *list.
void AddRectEdges(SStage* stage, const SRect& rect, const SMatrix& matrix, SRasterColor* color,
                  SRasterEdge** list, bool stroke) {
  SPoint p[4];
  MatrixTransformPoint(matrix, {rect.xmin, rect.ymin}, &p[0]);
  MatrixTransformPoint(matrix, {rect.xmax, rect.ymin}, &p[1]);
  MatrixTransformPoint(matrix, {rect.xmax, rect.ymax}, &p[2]);
  MatrixTransformPoint(matrix, {rect.xmin, rect.ymax}, &p[3]);
  if (stroke) {
    SStroker s;
    InitStroker(&s, &stage->edgePool, list);
    s.antialias = stage->antialias;
    s.incomplete = &stage->frameIncomplete;
    BeginStroke(&s, 1, color);
    for (int i = 0; i < 4; ++i) {
      SCurve c;
      // (i+1)&3 wraps corner 3 back to corner 0, closing the loop.
      CurveSetLine(p[i], p[(i + 1) & 3], &c);
      AddStrokeCurve(&s, c);
    }
    EndStroke(&s);
    return;
  }
  for (int i = 0; i < 4; ++i) {
    SPoint a = p[i], b = p[(i + 1) & 3];
    int dir = 1;
    // Horizontal sides add nothing to the coverage and are skipped.
    if (a.y == b.y) continue;
    // Edges run top to bottom. A flipped side records direction -1 so winding sums still work.
    if (a.y > b.y) {
      SPoint t = a;
      a = b;
      b = t;
      dir = -1;
    }
    SRasterEdge* e = static_cast<SRasterEdge*>(ChunkAlloc(&stage->edgePool));
    if (!e) {
      stage->frameIncomplete = true;
      return;
    }
    // Coordinates are clamped to ±32000 so they fit the edge's 16-bit fields.
    auto clampv = [](int32_t v) { return (int16_t)(v < -32000 ? -32000 : (v > 32000 ? 32000 : v)); };
    e->bucketNext = nullptr;
    e->fill0 = color;
    e->fill1 = nullptr;
    e->x0 = clampv(a.x);
    e->y0 = clampv(a.y);
    e->x1 = clampv(b.x);
    e->y1 = clampv(b.y);
    // A line's control point is its midpoint.
    e->cx = (int16_t)((e->x0 + e->x1) / 2);
    e->cy = (int16_t)((e->y0 + e->y1) / 2);
    e->isLine = 1;
    e->rule = kRuleWinding;
    e->direction = (int8_t)dir;
    e->next = *list;
    *list = e;
  }
}

}  // namespace movie
