// Points, rectangles and matrices.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "MovieCtrl/geom/SMatrix.h"

using namespace movie;

TEST(Point, Lengths) {
  EXPECT_NEAR(PointLength(3, 4), 5, 1);
  EXPECT_EQ(PointLength(0, 0), 0);
  // The fast length is exact on the 3-4-5 triangle for either sign and order of the parts.
  EXPECT_EQ(PointFastLength({3, 4}), 5);
  EXPECT_EQ(PointFastLength({-4, 3}), 5);
  EXPECT_NEAR(PointLength(30000, 40000), 50000, 3);
  EXPECT_EQ(PointLength(1000, 0), 1000);
  // Both parts INT32_MIN cannot be negated in 32 bits, yet the length must stay positive.
  EXPECT_GT(PointLength(INT32_MIN, INT32_MIN), 0);
  EXPECT_EQ(PointFastDistance({0, 0}, {10, -3}), 5);
}

TEST(Point, InterpolateScaleNormalize) {
  SPoint p;
  // The ratio weights the first point: 0x8000 of (100, 200) over (0, 0) gives (50, 100).
  PointInterpolate({100, 200}, {0, 0}, 0x8000, &p);
  EXPECT_EQ(p.x, 50);
  EXPECT_EQ(p.y, 100);
  // The nearest unit (halves up), as matrix products: mirrored points give mirrored results.
  PointScale({-3, 5}, 0x8000, &p);
  EXPECT_EQ(p.x, -1);
  EXPECT_EQ(p.y, 3);
  // 1000 * 0x5555 / 65536 = 333.33, so 333 and -333 mirror each other.
  PointScale({1000, -1000}, 0x5555, &p);
  EXPECT_EQ(p.x, 333);
  EXPECT_EQ(p.y, -333);
  // p = b + (a - b) * r: -1000 * 0.3333 rounds to -333, not -667.
  PointInterpolate({-1000, 1000}, {0, 0}, 0x5555, &p);
  EXPECT_EQ(p.x, -333);
  EXPECT_EQ(p.y, 333);
  SPoint v = {300, 400};
  // (300, 400) has length 500; rescaled to 50 it becomes (30, 40).
  PointNormalize(&v, 50);
  EXPECT_NEAR(v.x, 30, 1);
  EXPECT_NEAR(v.y, 40, 1);
  // A zero vector has no direction and stays (0, 0).
  SPoint z = {0, 0};
  PointNormalize(&z, 50);
  EXPECT_EQ(z.x, 0);
  // Radius 1000 at 90 degrees lands on (0, 1000); the third argument is null here.
  PointPolar(1000, 90 << 16, nullptr, &p);
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 1000);
  SPoint o = {10, 10};
  // The angle of (20, 20) seen from (10, 10) is 45 degrees in 16.16.
  EXPECT_NEAR(PointAngle({20, 20}, &o) / 65536.0, 45.0, 0.01);
}

TEST(Rect, UnionIntersectInsetCorners) {
  SRect e, r, out;
  RectSetEmpty(&e);
  // The corner coordinates come in any order and are sorted into xmin, xmax, ymin, ymax, the field
  // order of SRect literals such as far below.
  RectFromPoints(10, 20, 0, 5, &r);
  EXPECT_EQ(r.xmin, 0);
  EXPECT_EQ(r.xmax, 10);
  EXPECT_EQ(r.ymin, 5);
  EXPECT_EQ(r.ymax, 20);
  RectUnion(e, r, &out);
  EXPECT_EQ(out.xmax, 10);
  RectUnion(r, e, &out);
  EXPECT_EQ(out.ymin, 5);
  SRect far = {100, 200, 100, 200};
  RectIntersect(r, far, &out);
  EXPECT_TRUE(RectIsEmpty(out));
  EXPECT_FALSE(RectOverlap(r, far));
  // touch meets r only at the corner (10, 20), which still counts as overlap.
  SRect touch = {10, 20, 20, 30};
  EXPECT_TRUE(RectOverlap(r, touch));
  SRect in = r;
  // Insetting 0..10 by 6 gives 6..4, so the rectangle is empty.
  RectInset(&in, 6);
  EXPECT_TRUE(RectIsEmpty(in));
  in = r;
  // A negative inset grows every side: xmin 0 becomes -2, ymax 20 becomes 22.
  RectInset(&in, -2);
  EXPECT_EQ(in.xmin, -2);
  EXPECT_EQ(in.ymax, 22);
  RectOffset(&e, 5, 5);
  EXPECT_TRUE(RectIsEmpty(e));
  SPoint c;
  // Index 0 is (xmin, ymax).
  RectCorner(r, 0, &c);
  EXPECT_EQ(c.x, 0);
  EXPECT_EQ(c.y, 20);
  // Index 5 is the middle of the right edge: y = (5 + 20) / 2 = 12, truncated.
  RectCorner(r, 5, &c);
  EXPECT_EQ(c.x, 10);
  EXPECT_EQ(c.y, 12);
  // An index out of range gives x 5, the middle of 0..10.
  RectCorner(r, 99, &c);
  EXPECT_EQ(c.x, 5);
  // The max edges are inside: (10, 20) is in, (11, 20) out.
  EXPECT_TRUE(RectPointIn(r, {10, 20}));
  EXPECT_FALSE(RectPointIn(r, {11, 20}));
  SRect u;
  RectSetEmpty(&u);
  // The first point turns the empty rectangle into that point; the second widens it to xmin -1,
  // ymax 9.
  RectUnionPoint({3, 4}, &u);
  RectUnionPoint({-1, 9}, &u);
  EXPECT_EQ(u.xmin, -1);
  EXPECT_EQ(u.ymax, 9);
}

TEST(Matrix, TransformConcatInvert) {
  // Fields are a, b, c, d, tx, ty with x' = a x + c y + tx and y' = b x + d y + ty: (10, 10) maps
  // to (27, 25).
  SMatrix m = {0x20000, 0, 0, 0x30000, 7, -5}, n, id;
  MatrixIdentity(&id);
  SPoint p;
  MatrixTransformPoint(m, {10, 10}, &p);
  EXPECT_EQ(p.x, 27);
  EXPECT_EQ(p.y, 25);
  // x' = 100 - y, y' = x.
  SMatrix rot = {0, 0x10000, -0x10000, 0, 100, 0};  // 90 degrees
  // MatrixConcat(m, rot) applies m first, then rot, as the comparison with r shows.
  MatrixConcat(m, rot, &n);
  SPoint q, r;
  MatrixTransformPoint(n, {10, 10}, &q);
  MatrixTransformPoint(rot, p, &r);
  EXPECT_EQ(q.x, r.x);
  EXPECT_EQ(q.y, r.y);
  // The output may be one of the inputs: the same product as into a separate matrix.
  SMatrix nn, alias = n;
  MatrixConcat(n, n, &nn);
  MatrixConcat(alias, alias, &alias);
  EXPECT_EQ(std::memcmp(&alias, &nn, sizeof nn), 0);
  SMatrix left = m;
  MatrixConcat(left, rot, &left);
  EXPECT_EQ(std::memcmp(&left, &n, sizeof n), 0);
  SMatrix inv;
  // The inverse maps r back to p within one unit of rounding.
  MatrixInvert(rot, &inv);
  MatrixTransformPoint(inv, r, &q);
  EXPECT_NEAR(q.x, p.x, 1);
  EXPECT_NEAR(q.y, p.y, 1);
  SMatrix skew = {0x12345, 0x2345, -0x3456, 0xfedc, 1234, -567}, si, prod;
  MatrixInvert(skew, &si);
  MatrixConcat(skew, si, &prod);
  // Skew times its inverse must be within 16 units of identity in every field.
  EXPECT_TRUE(MatrixNearEqual(prod, id, 16));
  // A pure scale with a = 0 inverts to 0 without dividing.
  SMatrix z = {0, 0, 0, 0x10000, 5, 5};
  MatrixInvert(z, &inv);
  EXPECT_EQ(inv.a, 0);
  EXPECT_EQ(inv.d, 0x10000);
  // A singular skewed matrix inverts to the identity.
  SMatrix sing = {0x10000, 0x10000, 0x10000, 0x10000, 0, 0};
  MatrixInvert(sing, &inv);
  EXPECT_TRUE(MatrixNearEqual(inv, id, 0));
}

TEST(Matrix, TinyScaleInverseSaturates) {
  // 2^32 / 1 does not fit 32 bits: the reciprocal saturates instead of wrapping to 0.
  SMatrix m = {1, 0, 0, -2, 0, 0}, inv;
  // a = 1 is 1/65536, whose reciprocal 2^32 saturates to INT32_MAX; d = -2 gives 2^32 / -2 =
  // -2^31, which fits exactly as INT32_MIN.
  MatrixInvert(m, &inv);
  EXPECT_EQ(inv.a, INT32_MAX);
  EXPECT_EQ(inv.d, INT32_MIN);
  SMatrix m3 = {3, 0, 0, 0x10000, 0, 0};
  MatrixInvert(m3, &inv);
  // 2^32 / 3 = 1431655765 fits and is taken as is.
  EXPECT_EQ(inv.a, (int32_t)((1LL << 32) / 3));
}

TEST(Matrix, ThicknessRectAndSimple) {
  SMatrix s;
  // 0x10000 / 100 = 655, about 0.01: a thickness of 1 does not shrink below 1, and 0 stays 0.
  MatrixScale(0x10000 / 100, 0x10000 / 100, &s);
  EXPECT_EQ(MatrixTransformThickness(s, 1), 1);
  EXPECT_EQ(MatrixTransformThickness(s, 0), 0);
  MatrixScale(0x20000, 0x20000, &s);
  EXPECT_NEAR(MatrixTransformThickness(s, 100), 200, 1);
  SRect r = {0, 10, 0, 20}, out, e;
  SMatrix rot = {0, 0x10000, -0x10000, 0, 0, 0};
  // Rotating x 0..10, y 0..20 gives x -20..0 and y 0..10.
  MatrixTransformRect(rot, r, &out);
  EXPECT_EQ(out.xmin, -20);
  EXPECT_EQ(out.xmax, 0);
  EXPECT_EQ(out.ymax, 10);
  RectSetEmpty(&e);
  MatrixTransformRect(rot, e, &out);
  EXPECT_TRUE(RectIsEmpty(out));
  // A positive uniform scale is simple; a rotation and a mirror with negative a are not.
  EXPECT_TRUE(MatrixIsSimple(s));
  EXPECT_FALSE(MatrixIsSimple(rot));
  SMatrix mirror = {-0x10000, 0, 0, 0x10000, 0, 0};
  EXPECT_FALSE(MatrixIsSimple(mirror));
}
