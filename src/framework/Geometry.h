// Points, sizes and rectangles over the Win32 structures.
#pragma once

#include <windows.h>

// Adds no data members to SIZE, so a CSize can go wherever a SIZE or SIZE* is expected.
class CSize : public SIZE
{
public:
    CSize() { cx = cy = 0; }
    CSize(int x, int y) { cx = x; cy = y; }
    CSize(SIZE s) { cx = s.cx; cy = s.cy; }
    BOOL operator==(SIZE s) const { return cx == s.cx && cy == s.cy; }
    BOOL operator!=(SIZE s) const { return !(*this == s); }
};

class CPoint : public POINT
{
public:
    CPoint() { x = y = 0; }
    CPoint(int ix, int iy) { x = ix; y = iy; }
    CPoint(POINT p) { x = p.x; y = p.y; }
    // Low word x, high word y, both signed (as in mouse messages).
    explicit CPoint(LPARAM l) { x = short(LOWORD(l)); y = short(HIWORD(l)); }
    void Offset(int dx, int dy) { x += dx; y += dy; }
    BOOL operator==(POINT p) const { return x == p.x && y == p.y; }
    BOOL operator!=(POINT p) const { return !(*this == p); }
    CPoint operator+(SIZE s) const { return CPoint(x + s.cx, y + s.cy); }
    CPoint operator-(SIZE s) const { return CPoint(x - s.cx, y - s.cy); }
    // Point minus point gives the distance as a CSize; point minus size gives a shifted point.
    CSize operator-(POINT p) const { return CSize(x - p.x, y - p.y); }
    CPoint operator+(POINT p) const { return CPoint(x + p.x, y + p.y); }
};

class CRect : public RECT
{
public:
    CRect() { left = top = right = bottom = 0; }
    CRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
    CRect(const RECT& r) { left = r.left; top = r.top; right = r.right; bottom = r.bottom; }
    CRect(const RECT* r) { left = r->left; top = r->top; right = r->right; bottom = r->bottom; }
    CRect(POINT p, SIZE s) { left = p.x; top = p.y; right = p.x + s.cx; bottom = p.y + s.cy; }

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    // Works because left and top lie in memory like POINT's x and y. The returned reference edits
    // the rectangle in place, so TopLeft().x = 5 sets left to 5.
    CPoint& TopLeft() { return *reinterpret_cast<CPoint*>(&left); }
    CPoint& BottomRight() { return *reinterpret_cast<CPoint*>(&right); }
    CPoint TopLeft() const { return CPoint(left, top); }
    CPoint BottomRight() const { return CPoint(right, bottom); }
    // Integer division truncates toward zero: (1 + 4) / 2 = 2 and (-3 + 0) / 2 = -1.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
    // Empty means a width or height of 0 or less, while IsRectNull needs all four fields 0. (5, 5,
    // 5, 9) is empty but not null.
    BOOL IsRectEmpty() const { return ::IsRectEmpty(this); }
    BOOL IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    BOOL PtInRect(POINT p) const { return ::PtInRect(this, p); }
    void SetRect(int l, int t, int r, int b) { ::SetRect(this, l, t, r, b); }
    void SetRectEmpty() { ::SetRectEmpty(this); }
    void CopyRect(const RECT* r) { ::CopyRect(this, r); }
    void InflateRect(int dx, int dy) { ::InflateRect(this, dx, dy); }
    // Shrinks each side by dx and dy, so the width drops by 2 * dx. For example, (0, 0, 10, 10)
    // deflated by 2, 2 becomes (2, 2, 8, 8).
    void DeflateRect(int dx, int dy) { ::InflateRect(this, -dx, -dy); }
    void OffsetRect(int dx, int dy) { ::OffsetRect(this, dx, dy); }
    void OffsetRect(POINT p) { ::OffsetRect(this, p.x, p.y); }
    // Swaps edges so that left <= right and top <= bottom. (10, 0, 2, 5) becomes (2, 0, 10, 5).
    void NormalizeRect()
    {
        if (left > right) { LONG t = left; left = right; right = t; }
        if (top > bottom) { LONG t = top; top = bottom; bottom = t; }
    }
    // The result goes into this rectangle. When a and b do not overlap, it becomes empty and FALSE
    // is returned.
    BOOL IntersectRect(const RECT* a, const RECT* b) { return ::IntersectRect(this, a, b); }
    BOOL UnionRect(const RECT* a, const RECT* b) { return ::UnionRect(this, a, b); }
    BOOL EqualRect(const RECT* r) const { return ::EqualRect(this, r); }
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }
    BOOL operator==(const RECT& r) const { return ::EqualRect(this, &r); }
    BOOL operator!=(const RECT& r) const { return !::EqualRect(this, &r); }
    CRect& operator=(const RECT& r) { ::CopyRect(this, &r); return *this; }
};
