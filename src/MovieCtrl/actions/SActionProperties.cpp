// Movie properties of sprites and levels (_x, _y, scales, alpha, rotation, quality, ...).
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "MovieCtrl/actions/SActionHost.h"
#include "MovieCtrl/stage/Stage.h"
#include "MovieCtrl/swf/Swf.h"
#include "MovieCtrl/geom/Geom.h"
#include "MovieCtrl/geom/STrace.h"
#include "MovieCtrl/actions/SActionNumber.h"
#include "MovieCtrl/actions/SActionPaths.h"
#include "MovieCtrl/actions/Actions.h"

namespace movie {

namespace {

// These are the property indexes the actions use, and the order is their numbering: _x is 0,
// _rotation 10, _target 11, _name 13 and _soundbuftime 18.
enum {
  kPropX = 0,
  kPropY,
  kPropXScale,
  kPropYScale,
  kPropCurrentFrame,
  kPropTotalFrames,
  kPropAlpha,
  kPropVisible,
  kPropWidth,
  kPropHeight,
  kPropRotation,
  kPropTarget,
  kPropFramesLoaded,
  kPropName,
  kPropDropTarget,
  kPropUrl,
  kPropHighQuality,
  kPropFocusRect,
  kPropSoundBufTime,
};

// Saturating conversion of a computed coordinate or matrix term.
int32_t ToFixed(double v) {
  // NaN gives 0, values out of range are clamped, and the rest is cut toward zero; for example an
  // _x of 12.34 is 246.8 twips, which becomes 246.
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// Matrix terms, angles and lengths in the engine's own fixed point (16.16; angles in degrees).
int32_t Length(int32_t x, int32_t y) { return PointLength(x, y); }
int32_t Angle(int32_t y, int32_t x) { return FixedAtan2(y, x, 16, 16); }
// The 64-bit product of two 16.16 values is shifted back by 16; for example cos 1.0 (65536) times
// the length 2.0 (131072) gives 131072.
int32_t Scaled(int32_t unit, int32_t length) { return Saturate32((static_cast<int64_t>(unit) * length) >> 16); }
// An angle sum brought back into one turn (either sign), so that it fits 16.16.
int32_t OneTurn(int64_t angle) { return static_cast<int32_t>(angle % (int64_t(360) << 16)); }

void MarkDirty(SActionHost* player, SPlacedObject* o) {
  // Without a stage the change still lands in the object, but no redraw is asked for.
  if (player->stage) player->stage->InvalidateObject(o);
}

}  // namespace

double GetProperty(SActionHost* player, STimeline* target, int32_t index) {
  SPlacedObject* o = ObjectOfTimeline(player, target);
  if (!o) return 0;
  const SMatrix& m = o->matrix;
  switch (index) {
    // Coordinates are stored in twips, twenty to a pixel, so a tx of 205 reads as 10.25.
    case kPropX: return m.tx / 20.0;
    case kPropY: return m.ty / 20.0;
    // The scale is the length of the matrix column in 16.16, printed as a percentage: a=65536 and
    // b=0 give 100.
    case kPropXScale: return Length(m.a, m.b) * 100.0 / 65536.0;
    case kPropYScale: return Length(m.c, m.d) * 100.0 / 65536.0;
    // The timeline's frame is 0-based, and the property reports it counting from 1.
    case kPropCurrentFrame: return target->currentFrame + 1;
    case kPropTotalFrames: return target->frameCount;
    // An alpha multiplier of 256 means 100, so 128 reads as 50. An object with no transform flags
    // reads 100.
    case kPropAlpha: return (o->cxform.flags ? o->cxform.alphaMul : 256) * 100.0 / 256.0;
    case kPropVisible: return o->visible ? 1 : 0;
    case kPropWidth:
    case kPropHeight: {
      SMatrix identity;
      MatrixIdentity(&identity);
      SRect b;
      RectSetEmpty(&b);
      // The bounds in the parent's coordinates: the object's own matrix applies.
      ObjectBounds(o, identity, &b);
      // An object with no drawn bounds reports a width and height of 0.
      if (RectIsEmpty(b)) return 0;
      return (index == kPropWidth ? static_cast<double>(b.xmax) - b.xmin : static_cast<double>(b.ymax) - b.ymin) / 20.0;
    }
    // The rotation comes from the x column (a, b) alone, so skew is left out of it.
    case kPropRotation: return Angle(m.b, m.a) / 65536.0;
    case kPropFramesLoaded:
      // Only level timelines load frames over time, and their count is capped at frameCount; a
      // sprite always reports all of its frames.
      if (player->ActionIsLevel(target)) return std::min(target->frameCount, target->framesLoaded);
      return target->frameCount;
    case kPropHighQuality: return player->ActionQuality();
    case kPropFocusRect: return player->stage && player->stage->showFocus ? 1 : 0;
    case kPropSoundBufTime: return player->ActionSoundBufferTime();
    // String-only indexes such as _target, _name, _droptarget and _url, and unknown indexes, read
    // as 0 here.
    default: return 0;
  }
}

// The string properties are built here, and every other index prints GetProperty's number. For
// example tx 205 becomes "10.25". The result is owned by the caller.
char* GetPropertyString(SActionHost* player, STimeline* target, int32_t index) {
  SPlacedObject* o = ObjectOfTimeline(player, target);
  switch (index) {
    case kPropTarget:
      return o ? ComputeTargetPath(player, o) : CreateStr("");
    case kPropName:
      // Level roots and unnamed objects have the empty string as their name.
      return CreateStr(o && o->name && !IsLevelRoot(player, o) ? o->name : "");
    case kPropDropTarget:
    {
      // Each dragged object keeps what was under it, after its drag too.
      const char* drop = o ? player->ActionDropTarget(o) : nullptr;
      return CreateStr(drop ? drop : "");
    }
    case kPropUrl: {
      // The URL of the movie whose dictionary defines the object's character.
      const STimeline* definer = o && o->character ? o->character->timeline : target;
      return CreateStr(definer ? definer->url.c_str() : "");
    }
    default:
      return NumberToString(GetProperty(player, target, index));
  }
}

void SetPropertyString(SActionHost* player, STimeline* target, int32_t index, const char* text) {
  if (!target) return;
  switch (index) {
    case kPropTarget:
    case kPropDropTarget:
    case kPropUrl:
      // _target, _droptarget and _url cannot be set, so writing them does nothing.
      return;
    case kPropName: {
      SPlacedObject* o = ObjectOfTimeline(player, target);
      if (!o || IsLevelRoot(player, o)) return;
      // The copy is made before the old name is freed, so if the copy fails the old name stays in
      // place.
      char* copy = CreateStr(text);
      if (!copy) return;
      std::free(o->name);
      o->name = copy;
      return;
    }
    default: {
      double v;
      // Text that StringToNumber does not accept leaves the property unchanged.
      if (StringToNumber(text, &v)) SetProperty(player, target, index, v);
    }
  }
}

void SetProperty(SActionHost* player, STimeline* target, int32_t index, double value) {
  if (index == kPropHighQuality) {
    // Quality is turned on by any nonzero value, and the second flag is set above 1.5: 2 gives
    // (true, true) and 1 gives (true, false).
    player->ActionSetQuality(value != 0, value > 1.5);
    return;
  }
  if (index == kPropFocusRect) {
    SStage* stage = player->stage;
    if (!stage) return;
    stage->showFocus = value != 0;
    // The focus rectangle, when there is one, is marked for redraw so that the change shows.
    if (!RectIsEmpty(stage->focusRect)) stage->AddDamage(stage->focusRect);
    return;
  }
  if (index == kPropSoundBufTime) {
    player->ActionSetSoundBufferTime(NumberToInt(value));
    return;
  }
  SPlacedObject* o = ObjectOfTimeline(player, target);
  if (!o) return;
  SMatrix& m = o->matrix;
  switch (index) {
    case kPropX:
    case kPropY: {
      // Pixels become twips: 10.25 becomes 205. scriptMoved is set even when the value is
      // unchanged.
      int32_t v = ToFixed(value * 20);
      int32_t& t = index == kPropX ? m.tx : m.ty;
      if (t != v) {
        t = v;
        MarkDirty(player, o);
      }
      o->scriptMoved = true;
      break;
    }
    case kPropXScale:
    case kPropYScale: {
      // A percentage becomes 16.16, so 50 gives 32768. The column is rebuilt only when the change
      // is more than 16 units (about 0.024%), and it keeps its angle.
      int32_t s = ToFixed(value * 0.01 * 65536);
      bool x = index == kPropXScale;
      int32_t now = x ? Length(m.a, m.b) : Length(m.c, m.d);
      if (std::llabs(static_cast<int64_t>(s) - now) > 16) {
        if (x) {
          int32_t angle = Angle(m.b, m.a);
          m.a = Scaled(FixedCos(angle, 16, 16), s);
          m.b = Scaled(FixedSin(angle, 16, 16), s);
        } else {
          // The y column's angle is taken from (-c, d), so an unrotated matrix (c=0, d>0) has the
          // angle 0, the same as the x column.
          int32_t angle = Angle(-m.c, m.d);
          m.c = Scaled(-FixedSin(angle, 16, 16), s);
          m.d = Scaled(FixedCos(angle, 16, 16), s);
        }
        MarkDirty(player, o);
      }
      o->scriptMoved = true;
      break;
    }
    case kPropAlpha: {
      // The factor 2.56 maps 100 to 256, so 50 gives 128. The result is then clamped to the int16
      // range of the multiplier.
      int32_t a = ToFixed(value * 2.56);
      int16_t mul = static_cast<int16_t>(a < -32768 ? -32768 : a > 32767 ? 32767 : a);
      // A transform with no flags is cleared before its alpha multiplier is set.
      if (!o->cxform.flags) CxformClear(&o->cxform);
      if (o->cxform.alphaMul != mul) {
        o->cxform.alphaMul = mul;
        CxformSetFlags(&o->cxform);
        MarkDirty(player, o);
      }
      o->scriptMoved = true;
      break;
    }
    case kPropVisible: {
      // Visibility is the only settable property here that leaves scriptMoved alone.
      bool v = value != 0;
      if (o->visible != v) {
        o->visible = v;
        MarkDirty(player, o);
      }
      break;
    }
    case kPropRotation: {
      // Both scales are kept, the x column turns to r, and the y column turns by the same amount
      // (r - ax), so any skew survives. For example ax=ay=0 with a value of 90 gives a=0, b=sx,
      // c=-sy and d=0.
      int32_t sx = Length(m.a, m.b), sy = Length(m.c, m.d);
      int32_t ax = Angle(m.b, m.a), ay = Angle(-m.c, m.d);
      // OneTurn keeps the angle within one turn of either sign: 450 becomes 90 and -450 becomes
      // -90.
      int32_t r = OneTurn(ToFixed(value * 65536));
      int32_t ay2 = OneTurn(static_cast<int64_t>(ay) + r - ax);
      SMatrix n = m;
      n.a = Scaled(FixedCos(r, 16, 16), sx);
      n.b = Scaled(FixedSin(r, 16, 16), sx);
      n.c = Scaled(-FixedSin(ay2, 16, 16), sy);
      n.d = Scaled(FixedCos(ay2, 16, 16), sy);
      // A result within 16 units of the current matrix is dropped, so no redraw is asked for.
      if (MatrixNearEqual(n, m, 16)) {
        Trace("skip\n");
      } else {
        m = n;
        MarkDirty(player, o);
      }
      o->scriptMoved = true;
      break;
    }
    default:
      break;  // not settable
  }
}

}  // namespace movie
