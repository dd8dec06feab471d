/*
 * Affine matrix arithmetic in 16.16 with rounded products: points and rectangles are mapped,
 * matrices are composed and inverted, and a stroke width is scaled by a matrix. Paths with no
 * rotation or skew (b and c zero) skip the cross terms.
 */
#include "MovieCtrl/geom/SMatrix.h"

#include "MovieCtrl/geom/SAssert.h"

namespace movie {

namespace {
// A 16.16 product rounded half up, so 3 * 0x8000 (1.5) gives 2, not 1.
int64_t M16(int64_t a, int64_t b) { return (a * b + 0x8000) >> 16; }
// v shifted left by e (positive) or arithmetically right by -e.
int64_t ShiftBy(int64_t v, int e) { return e >= 0 ? v * (1LL << e) : v >> -e; }
}  // namespace

void MatrixIdentity(SMatrix* m) { *m = {kFixedOne, 0, 0, kFixedOne, 0, 0}; }

void MatrixScale(SFixed sx, SFixed sy, SMatrix* m) { *m = {sx, 0, 0, sy, 0, 0}; }

void MatrixDeltaTransform(const SMatrix& m, const SPoint& p, SPoint* out) {
  int64_t x = M16(m.a, p.x), y = M16(m.d, p.y);
  if (m.c) x += M16(m.c, p.y);
  if (m.b) y += M16(m.b, p.x);
  out->x = (int32_t)x;
  out->y = (int32_t)y;
}

void MatrixTransformPoint(const SMatrix& m, const SPoint& p, SPoint* out) {
  int64_t x = M16(m.a, p.x) + m.tx, y = M16(m.d, p.y) + m.ty;
  if (m.c) x += M16(m.c, p.y);
  if (m.b) y += M16(m.b, p.x);
  out->x = (int32_t)x;
  out->y = (int32_t)y;
}

void MatrixTransformRect(const SMatrix& m, const SRect& r, SRect* out) {
  if (RectIsEmpty(r)) {
    RectSetEmpty(out);
    return;
  }
  SRect u;
  RectSetEmpty(&u);
  // The bounding box of the four mapped corners, which contains the rotated rectangle.
  for (int k = 0; k < 4; ++k) {
    SPoint c, t;
    RectCorner(r, k, &c);
    MatrixTransformPoint(m, c, &t);
    RectUnionPoint(t, &u);
  }
  *out = u;
}

int32_t MatrixTransformThickness(const SMatrix& m, int32_t w) {
  // The diagonal (w, w) through the matrix, kept in 16.16 until the end and rounded once: a width
  // truncated to whole units (80 twips at 3276 / 65536 is 3.999 pixels) would come out a unit thin.
  int64_t vx = ((int64_t)m.a + m.c) * w, vy = ((int64_t)m.b + m.d) * w;
  int shift = 0;
  // Halves both until each fits in 30 bits, so the int32 arguments of PointLength hold them; the
  // length is shifted back afterwards.
  while (vx > 0x3fffffff || vx < -0x3fffffff || vy > 0x3fffffff || vy < -0x3fffffff) {
    vx >>= 1;
    vy >>= 1;
    shift++;
  }
  int64_t len = (int64_t)PointLength((int32_t)vx, (int32_t)vy) << shift;  // 16.16
  // 46341 / 65536 is about 1/sqrt 2, which turns the length of the diagonal back into a width; the
  // rounded 32-bit shift leaves whole units.
  int64_t r64 = (len * 46341 + ((int64_t)1 << 31)) >> 32;
  int32_t r = Saturate32(r64);
  return (w > 0 && r < 1) ? 1 : r;
}

void MatrixConcat(const SMatrix& m0, const SMatrix& m1, SMatrix* out) {
  SMatrix r;
  if (m0.b == 0 && m0.c == 0 && m1.b == 0 && m1.c == 0) {
    r.a = (SFixed)M16(m0.a, m1.a);
    r.d = (SFixed)M16(m0.d, m1.d);
    r.b = r.c = 0;
    r.tx = (int32_t)(M16(m0.tx, m1.a) + m1.tx);
    r.ty = (int32_t)(M16(m0.ty, m1.d) + m1.ty);
  } else {
    r.a = (SFixed)(M16(m0.a, m1.a) + M16(m0.b, m1.c));
    r.b = (SFixed)(M16(m0.b, m1.d) + M16(m0.a, m1.b));
    r.c = (SFixed)(M16(m0.c, m1.a) + M16(m0.d, m1.c));
    r.d = (SFixed)(M16(m0.d, m1.d) + M16(m0.c, m1.b));
    r.tx = (int32_t)(M16(m0.tx, m1.a) + M16(m0.ty, m1.c) + m1.tx);
    r.ty = (int32_t)(M16(m0.ty, m1.d) + M16(m0.tx, m1.b) + m1.ty);
  }
  *out = r;
}

void MatrixInvert(const SMatrix& m, SMatrix* out) {
  SMatrix r;
  // With b and c zero, the inverse takes the reciprocal of each diagonal entry, 2^32 / a in 16.16:
  // a = 0x20000 (2.0) gives 0x8000 (0.5).
  if (m.b == 0 && m.c == 0) {
    // 2^32 / a exceeds 32 bits for |a| <= 2: the reciprocal saturates.
    r.a = m.a ? Saturate32((1LL << 32) / m.a) : 0;
    r.d = m.d ? Saturate32((1LL << 32) / m.d) : 0;
    r.b = r.c = 0;
    r.tx = Saturate32(-M16(m.tx, r.a));
    r.ty = Saturate32(-M16(m.ty, r.d));
    *out = r;
    return;
  }
  // u, the OR of the four magnitudes, is doubled up to 2^29 and k counts the doublings; shifting
  // each product right by s = 2 * (16 - k) leaves det with 32 - s fraction bits.
  int64_t u = Abs64(m.a) | Abs64(m.b) | Abs64(m.c) | Abs64(m.d);
  if (u == 0) {
    AssertStop("MatrixInvert of a zero matrix");
    MatrixIdentity(out);
    return;
  }
  int k = 0;
  while (u < 0x1000000) {
    u *= 64;
    k += 6;
  }
  while (u < 0x20000000) {
    u *= 2;
    k += 1;
  }
  int s = 2 * (16 - k);
  int64_t det;
  if (s > 0) {
    det = (((int64_t)m.d * m.a) >> s) - (((int64_t)m.c * m.b) >> s);
  } else {
    s = 0;
    // k is 16 or more here, so every entry is below 2^14 and the 32-bit products and their
    // difference hold.
    det = (int64_t)(int32_t)((uint32_t)m.d * (uint32_t)m.a - (uint32_t)m.c * (uint32_t)m.b);
  }
  if (det == 0) {
    MatrixIdentity(out);
    return;
  }
  // e = 16 - s brings each quotient back to 16 fraction bits: 16 + e + 16 over 32 - s.
  int e = 16 - s;
  r.a = Saturate32(ShiftBy(m.d, e) * 65536 / det);
  r.b = Saturate32(-(ShiftBy(m.b, e) * 65536) / det);
  r.c = Saturate32(-(ShiftBy(m.c, e) * 65536) / det);
  r.d = Saturate32(ShiftBy(m.a, e) * 65536 / det);
  r.tx = r.ty = 0;
  SPoint t;
  // The translation of the inverse is minus the old one, mapped through the new linear part.
  MatrixDeltaTransform(r, {m.tx, m.ty}, &t);
  r.tx = -t.x;
  r.ty = -t.y;
  *out = r;
}

bool MatrixNearEqual(const SMatrix& m, const SMatrix& n, int32_t tol) {
  return Abs64((int64_t)m.a - n.a) <= tol && Abs64((int64_t)m.b - n.b) <= tol &&
         Abs64((int64_t)m.c - n.c) <= tol && Abs64((int64_t)m.d - n.d) <= tol &&
         Abs64((int64_t)m.tx - n.tx) <= tol && Abs64((int64_t)m.ty - n.ty) <= tol;
}

bool MatrixIsSimple(const SMatrix& m) {
  // b and c within 16 units of 2^-16 count as zero, and a and d must be positive.
  return Abs64(m.b) <= 16 && Abs64(m.c) <= 16 && m.a >= 1 && m.d >= 1;
}

}  // namespace movie
