/*
 * Builds, combines and applies movie colour transforms. The flags record which parts are active,
 * so CxformSetFlags must run after the mul or add fields are changed directly. Every function
 * treats flags 0 as identity and returns early.
 */
#include "MovieCtrl/geom/SColorTransform.h"

#include "MovieCtrl/geom/SAssert.h"

namespace movie {

namespace {
int32_t Clamp255(int32_t v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }
// E.g. c = 200, mul = 128, add = -20: 200 × 128 >> 8 = 100, then 80.
int32_t MulAdd(int32_t c, int32_t mul, int32_t add) { return Clamp255(((c * mul) >> 8) + add); }
int32_t Add(int32_t c, int32_t add) { return Clamp255(c + add); }
}  // namespace

// Identity: multipliers 256, offsets 0 and flags 0.
void CxformClear(SColorTransform* cx) {
  *cx = {0, 256, 0, 256, 0, 256, 0, 256, 0};
}

void CxformSetFlags(SColorTransform* cx) {
  cx->flags = 0;
  if (cx->alphaMul != 256 || cx->redMul != 256 || cx->greenMul != 256 || cx->blueMul != 256)
    cx->flags |= kCxformMul;
  if (cx->alphaAdd || cx->redAdd || cx->greenAdd || cx->blueAdd) cx->flags |= kCxformAdd;
}

void CxformConcat(SColorTransform* outer, const SColorTransform& inner) {
  if (inner.flags == 0) return;
  if (outer->flags == 0) {
    *outer = inner;
    return;
  }
  int16_t* mul[4] = {&outer->alphaMul, &outer->redMul, &outer->greenMul, &outer->blueMul};
  int16_t* add[4] = {&outer->alphaAdd, &outer->redAdd, &outer->greenAdd, &outer->blueAdd};
  const int16_t imul[4] = {inner.alphaMul, inner.redMul, inner.greenMul, inner.blueMul};
  const int16_t iadd[4] = {inner.alphaAdd, inner.redAdd, inner.greenAdd, inner.blueAdd};
  // Composition gives c·mi·mo >> 16 + ai·mo >> 8 + ao; e.g. outer mul 128 add 10 with inner mul
  // 256 add 40 yields mul 128, add 30.
  for (int k = 0; k < 4; ++k) {
    *add[k] = (int16_t)(*add[k] + ((iadd[k] * *mul[k]) >> 8));
    *mul[k] = (int16_t)((imul[k] * *mul[k]) >> 8);
  }
  // Flags are recomputed because the product may turn back into identity.
  CxformSetFlags(outer);
}

uint32_t CxformApply(const SColorTransform& cx, uint32_t rgba) {
  if (cx.flags == 0) return rgba;
  uint32_t r = MulAdd(rgba & 255, cx.redMul, cx.redAdd);
  uint32_t g = MulAdd((rgba >> 8) & 255, cx.greenMul, cx.greenAdd);
  uint32_t b = MulAdd((rgba >> 16) & 255, cx.blueMul, cx.blueAdd);
  uint32_t a = MulAdd(rgba >> 24, cx.alphaMul, cx.alphaAdd);
  return a << 24 | b << 16 | g << 8 | r;
}

void CxformApplySpan(const SColorTransform& cx, SRGBA16* pixels, int count) {
  if (cx.flags == 0) return;
  for (int i = 0; i < count; ++i) {
    SRGBA16& p = pixels[i];
    // Without the multiplier flag only the offsets are added, and the multiply is skipped.
    if (cx.flags & kCxformMul) {
      p.Set(MulAdd(p.Red(), cx.redMul, cx.redAdd), MulAdd(p.Green(), cx.greenMul, cx.greenAdd),
            MulAdd(p.Blue(), cx.blueMul, cx.blueAdd), MulAdd(p.Alpha(), cx.alphaMul, cx.alphaAdd));
    } else {
      p.Set(Add(p.Red(), cx.redAdd), Add(p.Green(), cx.greenAdd), Add(p.Blue(), cx.blueAdd),
            Add(p.Alpha(), cx.alphaAdd));
    }
  }
}

void CxformApplyTable(const SColorTransform& cx, uint32_t* colours, int count) {
  // Stops past the eighth are left untouched.
  if (count > 8) {
    AssertStop("gradient with more than 8 stops");
    count = 8;
  }
  for (int i = 0; i < count; ++i) colours[i] = CxformApply(cx, colours[i]);
}

bool CxformEqual(const SColorTransform& x, const SColorTransform& y) {
  return x.flags == y.flags && x.alphaMul == y.alphaMul && x.alphaAdd == y.alphaAdd &&
         x.redMul == y.redMul && x.redAdd == y.redAdd && x.greenMul == y.greenMul &&
         x.greenAdd == y.greenAdd && x.blueMul == y.blueMul && x.blueAdd == y.blueAdd;
}

}  // namespace movie
