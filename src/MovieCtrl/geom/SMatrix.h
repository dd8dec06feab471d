#pragma once
// Affine matrix: x' = a*x + c*y + tx, y' = b*x + d*y + ty; a, b, c, d in 16.16, tx, ty in twips.
#include <cstdint>

#include "MovieCtrl/geom/SRect.h"

namespace movie {

struct SMatrix {
  SFixed a;
  SFixed b;
  SFixed c;
  SFixed d;
  int32_t tx;
  int32_t ty;
};

void MatrixIdentity(SMatrix* m);
void MatrixScale(SFixed sx, SFixed sy, SMatrix* m);
void MatrixTransformPoint(const SMatrix& m, const SPoint& p, SPoint* out);
void MatrixDeltaTransform(const SMatrix& m, const SPoint& p, SPoint* out);
void MatrixTransformRect(const SMatrix& m, const SRect& r, SRect* out);
int32_t MatrixTransformThickness(const SMatrix& m, int32_t w);
// out maps p to m1(m0(p)); out may alias either input.
void MatrixConcat(const SMatrix& m0, const SMatrix& m1, SMatrix* out);
void MatrixInvert(const SMatrix& m, SMatrix* out);
bool MatrixNearEqual(const SMatrix& m, const SMatrix& n, int32_t tol);
bool MatrixIsSimple(const SMatrix& m);

}  // namespace movie
