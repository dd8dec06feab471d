#pragma once
// A movie colour transform: per channel c' = clamp(c * mul >> 8 + add, 0, 255), mul in 8.8.
#include <cstdint>

#include "MovieCtrl/geom/SRGBA16.h"

namespace movie {

const uint32_t kCxformMul = 1;  // some multiplier differs from 256
const uint32_t kCxformAdd = 2;  // some offset differs from 0

struct SColorTransform {
  uint32_t flags;
  int16_t alphaMul, alphaAdd;
  int16_t redMul, redAdd;
  int16_t greenMul, greenAdd;
  int16_t blueMul, blueAdd;
};

void CxformClear(SColorTransform* cx);
void CxformSetFlags(SColorTransform* cx);
// outer becomes "inner first, then outer".
void CxformConcat(SColorTransform* outer, const SColorTransform& inner);
// An RGBA colour word: red in the low byte, alpha in the high byte.
uint32_t CxformApply(const SColorTransform& cx, uint32_t rgba);
void CxformApplySpan(const SColorTransform& cx, SRGBA16* pixels, int count);
// Each of count (at most 8) gradient stop colours in RGBA words.
void CxformApplyTable(const SColorTransform& cx, uint32_t* colours, int count);
bool CxformEqual(const SColorTransform& x, const SColorTransform& y);

}  // namespace movie
