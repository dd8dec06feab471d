// The display list: objects placed, moved and removed by depth, sprites and their timelines,
// clones, the rebuild after a backward seek.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "MovieCtrl/geom/SAssert.h"
#include "MovieCtrl/geom/STrace.h"
#include "MovieCtrl/stage/SStage.h"
#include "MovieCtrl/stage/SDepthIndex.h"
#include "MovieCtrl/swf/STimeline.h"

namespace movie {

namespace {

char* CopyName(const char* name) {
  if (!name) return nullptr;
  size_t n = std::strlen(name);
  char* s = static_cast<char*>(std::malloc(n + 1));
  if (s) std::memcpy(s, name, n + 1);
  return s;
}

// Bytes of the sprite's tags, which each instance copies; 0 when the definition is unusable.
uint32_t SpriteScriptBytes(const SCharDef* ch) {
  const STimeline* owner = ch->timeline;
  if (!owner || !owner->script || ch->data > ch->tagEnd || ch->tagEnd > owner->scriptLength) return 0;
  return ch->tagEnd - ch->data;
}

// A sprite instance's timeline runs a copy of the sprite's tags.
bool LoadSpriteScript(STimeline* tl, const SCharDef* ch) {
  const STimeline* owner = ch->timeline;
  if (!owner || !owner->script || ch->data > ch->tagEnd || ch->tagEnd > owner->scriptLength) return false;
  uint32_t length = ch->tagEnd - ch->data;
  const uint32_t pad = 16;  // zeros after the data: stray reads meet End tags
  uint8_t* script = static_cast<uint8_t*>(std::calloc(length + pad, 1));
  if (!script) return false;
  std::memcpy(script, owner->script + ch->data, length);
  tl->script = script;
  tl->scriptLength = tl->capacity = length;
  tl->totalLength = length;
  tl->headerCount = 8;
  tl->headerParsed = true;
  tl->version = owner->version;
  tl->frameRate = owner->frameRate;
  tl->frameInterval = owner->frameInterval;
  tl->movieRect[0] = owner->movieRect[0];
  tl->movieRect[1] = owner->movieRect[1];
  tl->movieRect[2] = owner->movieRect[2];
  tl->movieRect[3] = owner->movieRect[3];
  tl->frameCount = ch->frameCount;
  tl->framesLoaded = kFramesAllLoaded;
  tl->firstFrameStart = tl->scanPos = tl->readPos = 0;
  tl->currentFrame = -1;
  return true;
}

}  // namespace

// A parent whose children take more steps than this to walk gets a depth index, so that
// placing thousands of objects in one frame stays O(n log n).
const int kIndexAfterSteps = 32;

SPlacedObject** SStage::DepthLink(SPlacedObject* parent, int depth) const {
  if (parent->depthIndex) return parent->depthIndex->Link(parent, depth);
  SPlacedObject** link = &parent->firstChild;
  int steps = 0;
  while (*link && (*link)->depth < depth) {
    link = &(*link)->next;
    ++steps;
  }
  if (steps <= kIndexAfterSteps) return link;
  SDepthIndex* index = new (std::nothrow) SDepthIndex;
  if (index && index->Build(parent)) {
    parent->depthIndex = index;
  } else {
    Trace("depth index: out of memory, the display list is walked instead");
    delete index;
  }
  return link;
}

void SStage::DropDepthIndex(SPlacedObject* parent) const {
  delete parent->depthIndex;
  parent->depthIndex = nullptr;
}

SPlacedObject* SStage::FindObject(SPlacedObject* parent, int depth) const {
  if (!parent) return nullptr;
  SPlacedObject* o = *DepthLink(parent, depth);
  return o && o->depth == depth ? o : nullptr;
}

SPlacedObject* SStage::InsertObject(SPlacedObject* parent, uint16_t depth) {
  SPlacedObject** link = DepthLink(parent, depth);
  if (*link && (*link)->depth == depth) AssertStop("two objects at one depth");
  SPlacedObject* o = static_cast<SPlacedObject*>(ChunkAlloc(&objectPool));
  if (!o) return nullptr;
  std::memset(o, 0, sizeof *o);
  o->stage = this;
  o->parent = parent;
  o->depth = depth;
  MatrixIdentity(&o->matrix);
  MatrixIdentity(&o->worldMatrix);
  MatrixIdentity(&o->edgeMatrix);
  CxformClear(&o->cxform);
  RectSetEmpty(&o->bounds);
  o->visible = true;
  o->dirty = true;
  o->nesting = parent->nesting + 1;
  o->next = *link;
  *link = o;
  if (parent->depthIndex && !parent->depthIndex->Add(o)) {
    Trace("depth index: out of memory, the display list is walked instead");
    DropDepthIndex(parent);
  }
  needsUpdate = true;
  return o;
}

bool SStage::AncestorsHold(const SPlacedObject* parent, const SCharDef* ch) const {
  for (const SPlacedObject* a = parent; a; a = a->parent)
    if (a->character == ch) return true;
  return false;
}

void SStage::InvalidateObject(SPlacedObject* o) {
  o->dirty = true;
  needsUpdate = true;
}

void SStage::StartSprite(SPlacedObject* o) {
  SCharDef* ch = o->character;
  STimeline* tl;
  if (IsLoadedMovie(ch)) {
    // A loaded movie is a whole movie of its own: its ids name characters of its own dictionary.
    // A clone of one brings the copy of the movie that CloneSprite made; a movie loaded into a
    // sprite arrives later through the new timeline's intake.
    tl = ch->timeline ? ch->timeline : new (std::nothrow) STimeline;
    if (!tl) return;
    ch->timeline = tl;
    o->timeline = tl;
    o->ownsTimeline = true;
    AddTimeline(tl, o, tl);
  } else {
    tl = new (std::nothrow) STimeline;
    if (!tl) return;
    if (!LoadSpriteScript(tl, ch)) {
      delete tl;
      return;
    }
    o->timeline = tl;
    o->ownsTimeline = true;
    AddTimeline(tl, o, ch->timeline);
  }
  if (tl->script && tl->headerParsed) tl->RunToFrame(0);
}

SPlacedObject* SStage::PlaceObject(SPlacedObject* parent, const SPlaceRecord& rec) {
  SCharDef* ch = rec.character;
  if (!parent || !ch) return nullptr;
  // A sprite or button that holds itself, directly or through others, would nest without end.
  if (parent->nesting + 1 > kMaxNesting) return nullptr;
  bool nests = ch->kind == kCharSprite || ch->kind == kCharButton || ch->kind == kCharClone;
  if (nests && AncestorsHold(parent, ch)) return nullptr;
  // Sprites that place each other many times over multiply: the instances alive on the stage are
  // bounded, and a placement beyond the bound is refused (the frame shows without it).
  // Each sprite instance runs a copy of the sprite's tags: those copies are bounded too.
  bool sprite = ch->kind == kCharSprite || ch->kind == kCharClone;
  uint32_t scriptBytes = 0;
  if (IsLoadedMovie(ch)) scriptBytes = ch->timeline ? ch->timeline->scriptLength : 0;
  else if (ch->kind == kCharSprite) scriptBytes = SpriteScriptBytes(ch);
  if (objectCount >= objectBudget || (sprite && spriteCount >= spriteBudget) ||
      scriptBytes > spriteScriptBudget - spriteScriptBytes) {
    if (!placementsRefused++)
      Trace("stage: more than %u objects, %u sprites or %u bytes of sprite tags; further placements are refused",
            (unsigned)objectBudget, (unsigned)spriteBudget, (unsigned)spriteScriptBudget);
    return nullptr;
  }
  SPlacedObject* o = InsertObject(parent, rec.depth);
  if (!o) return nullptr;
  ++objectCount;
  if (sprite) {
    ++spriteCount;
    o->countedSprite = true;
    o->scriptBytes = scriptBytes;
    spriteScriptBytes += scriptBytes;
  }
  o->counted = true;
  o->character = ch;
  CharAddRef(ch);
  if (rec.flags & kPlaceRatio) o->ratio = rec.ratio;
  if (rec.flags & kPlaceMatrix) o->matrix = rec.matrix;
  if (rec.flags & kPlaceCxform) o->cxform = rec.cxform;
  if (rec.flags & kPlaceClipDepth) o->clipDepth = rec.clipDepth;
  if ((rec.flags & kPlaceName) && rec.name) {
    o->name = CopyName(rec.name);
  } else if (ch->kind == kCharSprite && rec.fromTag) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "instance%u", (unsigned)++instanceCounter);
    o->name = CopyName(buf);
  }
  InvalidateObject(o);
  switch (ch->kind) {
    case kCharButton: {
      int state = kButtonIdle;
      // A button placed again where the tracked one was (a frame loop, a seek) takes over its state.
      if (tracker.state > kButtonIdle && tracker.parent == parent && tracker.character == ch && tracker.depth == o->depth &&
          tracker.ratio == o->ratio) {
        state = tracker.state;
        tracker.object = o;
      }
      ButtonStateChange(o, state);
      break;
    }
    case kCharSprite:
    case kCharClone:
      StartSprite(o);
      break;
    case kCharEditText:
      if (fields) fields->FieldPlaced(o);
      break;
    default:
      break;
  }
  return o;
}

SPlacedObject* SStage::MoveObject(SPlacedObject* parent, const SPlaceRecord& rec) {
  SPlacedObject* o = FindObject(parent, rec.depth);
  if (!o || o->scriptMoved) return o;
  InvalidateObject(o);
  if ((rec.flags & kPlaceCharacter) && rec.character && rec.character != o->character) {
    SCharDef* old = o->character;
    int k0 = old ? old->kind : -1, k1 = rec.character->kind;
    auto special_kind = [](int k) { return k == kCharSprite || k == kCharClone || k == kCharButton; };
    bool special = special_kind(k0) || special_kind(k1);
    if (k0 == k1 || !special) {
      FreeObjectEdges(o);
      if (o->editText && fields) fields->FieldRemoved(o);
      CharAddRef(rec.character);
      o->character = rec.character;
      if (old) CharRelease(old);
      if (k1 == kCharEditText && fields) fields->FieldPlaced(o);
    }
  }
  if (rec.flags & kPlaceMatrix) o->matrix = rec.matrix;
  if (rec.flags & kPlaceCxform) o->cxform = rec.cxform;
  if (rec.flags & kPlaceRatio) o->ratio = rec.ratio;
  return o;
}

void SStage::RemoveObjectAtDepth(SPlacedObject* parent, int depth) {
  if (!parent) return;
  SPlacedObject** link = DepthLink(parent, depth);
  if (*link && (*link)->depth == depth) RemoveObject(link);
}

void SStage::FreeObjectState(SPlacedObject* o) {
  while (o->firstChild) RemoveObject(&o->firstChild);
  DropDepthIndex(o);
  if (objectRemoved) objectRemoved(this, o, objectRemovedContext);
  if (o->editText && fields) fields->FieldRemoved(o);
  FreeObjectEdges(o);
  if (tracker.object == o) {
    // The focus frame belonged to the button that goes.
    AddDamage(focusRect);
    RectSetEmpty(&focusRect);
    tracker.object = nullptr;
  }
  if (o->timeline) {
    if (FindTimeline(o->timeline)) RemoveTimeline(o->timeline);
    if (o->ownsTimeline) delete o->timeline;
    o->timeline = nullptr;
  }
  std::free(o->name);
  o->name = nullptr;
  if (o->character) CharRelease(o->character);  // private characters are freed with their last user
  o->character = nullptr;
}

void SStage::RemoveObject(SPlacedObject** link) {
  SPlacedObject* o = link ? *link : nullptr;
  if (!o) return;
  if (o->hasBounds) AddDamage(o->bounds);
  *link = o->next;
  if (o->parent && o->parent->depthIndex) o->parent->depthIndex->Remove(o->parent, o);
  if (o->counted) --objectCount;
  if (o->countedSprite) --spriteCount;
  spriteScriptBytes -= o->scriptBytes;
  FreeObjectState(o);
  ChunkFree(&objectPool, o);
  needsUpdate = true;
}

void SStage::BeginRebuild(SPlacedObject* o) {
  if (!o) return;
  if (rebuildObject) {
    // One rebuild at a time: a nested one starts its list afresh.
    while (o->firstChild) RemoveObject(&o->firstChild);
    return;
  }
  rebuildObject = o;
  rebuildSaved = o->firstChild;
  o->firstChild = nullptr;
  DropDepthIndex(o);  // the fresh list gets its own when it grows
}

void SStage::EndRebuild(SPlacedObject* o) {
  if (!o || o != rebuildObject) return;
  SPlacedObject* saved = rebuildSaved;
  SPlacedObject* fresh = o->firstChild;
  DropDepthIndex(o);  // the merged list is indexed again when it is next searched
  SPlacedObject* result = nullptr;
  SPlacedObject** tail = &result;
  auto take = [&tail](SPlacedObject* x) {
    x->next = nullptr;
    *tail = x;
    tail = &x->next;
  };
  auto drop = [this](SPlacedObject* x) {
    x->next = nullptr;
    SPlacedObject* t = x;
    RemoveObject(&t);
  };
  while (saved || fresh) {
    if (saved && (!fresh || saved->depth < fresh->depth)) {
      SPlacedObject* s = saved;
      saved = saved->next;
      if (s->depth >= kCloneDepth) take(s);
      else drop(s);
    } else if (!saved || fresh->depth < saved->depth) {
      SPlacedObject* f = fresh;
      fresh = fresh->next;
      take(f);
    } else {
      SPlacedObject* s = saved;
      SPlacedObject* f = fresh;
      saved = saved->next;
      fresh = fresh->next;
      bool same = s->character == f->character && s->ratio == f->ratio && s->clipDepth == f->clipDepth;
      bool moved = std::memcmp(&s->matrix, &f->matrix, sizeof s->matrix) != 0 || !CxformEqual(s->cxform, f->cxform);
      bool sprites = IsSpriteKind(s) && IsSpriteKind(f);
      bool keepSaved = false;
      if (same && (!moved || IsSpriteKind(s))) keepSaved = true;
      // Another sprite at the depth keeps the saved one playing; the same sprite with another
      // clip depth is replaced.
      else if (s->character != f->character && sprites && s->ratio == f->ratio) keepSaved = true;
      if (keepSaved) {
        if (moved && !s->scriptMoved) {
          s->matrix = f->matrix;
          s->cxform = f->cxform;
          InvalidateObject(s);
        }
        bool tracked = tracker.object == f;
        drop(f);
        if (tracked) tracker.object = s;
        take(s);
      } else {
        bool tracked = tracker.object == s;
        drop(s);
        if (tracked && f->character && f->character->kind == kCharButton) tracker.object = f;
        take(f);
      }
    }
  }
  o->firstChild = result;
  rebuildObject = nullptr;
  rebuildSaved = nullptr;
  needsUpdate = true;
}

SPlacedObject* SStage::CloneSprite(SPlacedObject* source, const char* name, int depth) {
  if (!source || !source->parent || !IsSpriteKind(source) || source->stage != this) return nullptr;
  SPlaceRecord rec;
  InitPlaceRecord(&rec);
  rec.flags = kPlaceCharacter | kPlaceMatrix | kPlaceRatio | kPlaceName | kPlaceClipDepth;
  rec.character = source->character;
  if (IsLoadedMovie(source->character)) {
    // A loaded movie is copied into a private character of the clone's own, once all of it is here.
    rec.character = CopyLoadedMovie(source);
    if (!rec.character) return nullptr;
    rec.flags |= kPlaceLoadedCopy;
  }
  rec.depth = (uint16_t)depth;
  rec.matrix = source->matrix;
  if (source->cxform.flags) {
    rec.cxform = source->cxform;
    rec.flags |= kPlaceCxform;
  }
  rec.ratio = 65535;
  rec.name = name;
  rec.clipDepth = source->clipDepth;
  SPlacedObject* parent = source->parent;
  // The clone may replace its own source: its character is held across the removal.
  CharAddRef(rec.character);
  RemoveObjectAtDepth(parent, depth);
  SPlacedObject* o = PlaceObject(parent, rec);
  if (!o && (rec.flags & kPlaceLoadedCopy)) {
    delete rec.character->timeline;  // never started
    rec.character->timeline = nullptr;
  }
  CharRelease(rec.character);
  return o;
}

SCharDef* SStage::CopyLoadedMovie(const SPlacedObject* source) {
  SCharDef* ch = NewPrivateCharacter(kCloneCharId, kCharClone, source->character);
  if (!ch) return nullptr;
  STimeline* loaded = source->timeline;
  STimeline* tl = new (std::nothrow) STimeline;
  if (!tl) {
    std::free(ch);
    return nullptr;
  }
  if (loaded && loaded->headerParsed && !loaded->error && loaded->scriptLength >= loaded->totalLength)
    tl->AppendMovieData(loaded->script, loaded->scriptLength);
  ch->timeline = tl;
  return ch;
}

SCharDef* SStage::NewPrivateCharacter(uint16_t id, uint8_t kind, const SCharDef* from) {
  SCharDef* ch = static_cast<SCharDef*>(std::calloc(1, sizeof(SCharDef)));
  if (!ch) return nullptr;
  ch->id = id;
  ch->kind = kind;
  ch->tagCode = kTagDefineSprite;
  ch->buttonSound = ch->buttonCxform = ch->fontInfo = kNoData;
  ch->unlinked = true;  // in no dictionary: freed with its last object
  ch->loadedMovie = true;
  if (from) std::memcpy(ch->bounds, from->bounds, sizeof ch->bounds);
  return ch;
}

STimeline* SStage::ReloadSprite(SPlacedObject* sprite, int flag) {
  if (!sprite || !sprite->parent) return nullptr;
  SPlacedObject* parent = sprite->parent;
  if (flag == 0) {
    RemoveObjectAtDepth(parent, sprite->depth);
    return nullptr;
  }
  // The loaded movie's own timeline (made when the instance starts) holds its private character.
  SCharDef* ch = NewPrivateCharacter(kLoadedCharId, kCharSprite, sprite->character);
  if (!ch) return nullptr;
  SPlaceRecord rec;
  InitPlaceRecord(&rec);
  rec.flags = kPlaceCharacter | kPlaceMatrix | kPlaceCxform | kPlaceRatio | kPlaceName | kPlaceClipDepth;
  rec.character = ch;
  rec.depth = sprite->depth;
  rec.matrix = sprite->matrix;
  rec.cxform = sprite->cxform;
  rec.ratio = sprite->ratio;
  rec.clipDepth = sprite->clipDepth;
  char* name = CopyName(sprite->name);
  rec.name = name;
  RemoveObjectAtDepth(parent, sprite->depth);
  SPlacedObject* o = PlaceObject(parent, rec);
  std::free(name);
  if (!o) {
    std::free(ch);
    return nullptr;
  }
  return o->timeline;
}

}  // namespace movie
