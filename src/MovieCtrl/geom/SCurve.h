#pragma once
// A quadratic curve segment; a straight line keeps its control point at the chord midpoint.
#include <cstdint>

#include "MovieCtrl/geom/SRect.h"

namespace movie {

struct SCurve {
  SPoint anchor1;
  SPoint control;
  SPoint anchor2;
  int32_t isLine;
};

void CurveSet(const SPoint& a1, const SPoint& c, const SPoint& a2, SCurve* out);
void CurveSetLine(const SPoint& a1, const SPoint& a2, SCurve* out);
// Bounds of the control polygon (anchors only for a line).
void CurveBounds(const SCurve& curve, SRect* out);
int32_t CurveFlatness(const SCurve& curve);
void CurveDivide(const SCurve& curve, SCurve* first, SCurve* second);
void CurveDivideAt(const SCurve& curve, SFixed t, SCurve* first, SCurve* second);
void CurveReverse(const SCurve& curve, SCurve* out);
void CurveAdjust(const SCurve& curve, const SPoint& newA1, const SPoint& newA2, SCurve* out);
bool CurveIsSharp(const SCurve& curve);
// A curve running down (anchor1.y <= anchor2.y) whose control point lies outside the anchors'
// rows is not monotone in y. Within 2 units outside, the control point is moved onto the nearer
// row and kCurveSnapped is returned; farther out, kCurveSplit and in *t the parameter of the y
// extremum (0 when it rounds to the start: callers choose their own split then). Otherwise
// kCurveMonotone.
enum { kCurveMonotone = 0, kCurveSnapped = 1, kCurveSplit = 2 };
int CurveClampControl(SCurve* curve, SFixed* t);
// Crossings of the ray from point toward increasing x; callers pass depth 0.
int16_t CurveXRaySect(const SCurve& curve, const SPoint& point, int depth);

}  // namespace movie
