// Device contexts: the general wrapper and the paint, client and window forms.
#pragma once

#include <windows.h>

#include "framework/CString.h"
#include "framework/Geometry.h"
#include "framework/Gdi.h"

class CWnd;

// Holds one DC handle with no sharing or counting. Copying is deleted so that two wrappers never
// delete the same handle.
class CDC
{
public:
    // Starts with no handle. Attach or CreateCompatibleDC gives it one.
    CDC() : m_hDC(nullptr), m_hAttribDC(nullptr) {}
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // Returns the temporary wrapper that TempFromHandle holds for hDC, not a new owner of it.
    static CDC* FromHandle(HDC hDC);
    // Overwrites any handle already held without releasing it, so detach or delete that handle
    // first. Returns FALSE for a null hDC.
    BOOL Attach(HDC hDC);
    HDC Detach();
    HDC GetSafeHdc() const { return m_hDC; }
    // Lets a CDC stand wherever an HDC is taken.
    operator HDC() const { return m_hDC; }
    BOOL CreateCompatibleDC(CDC* pDC);
    BOOL DeleteDC();
    // SaveDC returns a level that RestoreDC accepts. RestoreDC(-1) undoes the latest save.
    int SaveDC() { return ::SaveDC(m_hDC); }
    BOOL RestoreDC(int n) { return ::RestoreDC(m_hDC, n); }
    int GetDeviceCaps(int nIndex) const { return ::GetDeviceCaps(m_hDC, nIndex); }

    // Selection returns the previous object as a temporary wrapper.
    CGdiObject* SelectStockObject(int nIndex);
    CPen* SelectObject(CPen* pPen);
    CBrush* SelectObject(CBrush* pBrush);
    CFont* SelectObject(CFont* pFont);
    CBitmap* SelectObject(CBitmap* pBitmap);
    // A region becomes the clip region, and GDI keeps its own copy. Unlike the other selections,
    // this returns the region type, not the previous object. A null region removes clipping.
    int SelectObject(CRgn* pRgn) { return ::SelectClipRgn(m_hDC, pRgn ? static_cast<HRGN>(pRgn->m_hObject) : nullptr); }
    // Raw handle selection returns the previous raw handle, with no wrapper.
    HGDIOBJ SelectObject(HGDIOBJ h) { return ::SelectObject(m_hDC, h); }
    CPalette* SelectPalette(CPalette* pPalette, BOOL bForceBackground);
    UINT RealizePalette() { return ::RealizePalette(m_hDC); }
    CFont* GetCurrentFont() const;
    CBitmap* GetCurrentBitmap() const;

    COLORREF SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
    COLORREF SetBkColor(COLORREF c) { return ::SetBkColor(m_hDC, c); }
    COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
    COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
    int SetBkMode(int n) { return ::SetBkMode(m_hDC, n); }
    int SetROP2(int n) { return ::SetROP2(m_hDC, n); }
    int SetStretchBltMode(int n) { return ::SetStretchBltMode(m_hDC, n); }
    int SetMapMode(int n) { return ::SetMapMode(m_hDC, n); }
    // Each origin setter returns the origin it replaced.
    CPoint SetViewportOrg(int x, int y) { POINT p; ::SetViewportOrgEx(m_hDC, x, y, &p); return p; }
    CPoint SetWindowOrg(int x, int y) { POINT p; ::SetWindowOrgEx(m_hDC, x, y, &p); return p; }
    CPoint OffsetViewportOrg(int x, int y) { POINT p; ::OffsetViewportOrgEx(m_hDC, x, y, &p); return p; }
    void DPtoLP(LPPOINT p, int n = 1) const { ::DPtoLP(m_hDC, p, n); }
    void LPtoDP(LPPOINT p, int n = 1) const { ::LPtoDP(m_hDC, p, n); }
    // The RECT is converted as two POINTs, top-left and bottom-right.
    void DPtoLP(LPRECT r) const { ::DPtoLP(m_hDC, reinterpret_cast<LPPOINT>(r), 2); }
    void LPtoDP(LPRECT r) const { ::LPtoDP(m_hDC, reinterpret_cast<LPPOINT>(r), 2); }

    // Returns the previous current position.
    CPoint MoveTo(int x, int y) { POINT p; ::MoveToEx(m_hDC, x, y, &p); return p; }
    CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
    BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
    BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
    BOOL Rectangle(int l, int t, int r, int b) { return ::Rectangle(m_hDC, l, t, r, b); }
    BOOL Rectangle(LPCRECT r) { return ::Rectangle(m_hDC, r->left, r->top, r->right, r->bottom); }
    BOOL Ellipse(LPCRECT r) { return ::Ellipse(m_hDC, r->left, r->top, r->right, r->bottom); }
    BOOL RoundRect(LPCRECT r, POINT p) { return ::RoundRect(m_hDC, r->left, r->top, r->right, r->bottom, p.x, p.y); }
    BOOL Polygon(const POINT* p, int n) { return ::Polygon(m_hDC, p, n); }
    BOOL Polyline(const POINT* p, int n) { return ::Polyline(m_hDC, p, n); }
    // pBrush must not be null; the same holds for FrameRect.
    void FillRect(LPCRECT r, CBrush* pBrush) { ::FillRect(m_hDC, r, static_cast<HBRUSH>(pBrush->m_hObject)); }
    void FillSolidRect(LPCRECT r, COLORREF c);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF c);
    void FrameRect(LPCRECT r, CBrush* pBrush) { ::FrameRect(m_hDC, r, static_cast<HBRUSH>(pBrush->m_hObject)); }
    void Draw3dRect(LPCRECT r, COLORREF topLeft, COLORREF bottomRight);
    void Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight);
    BOOL DrawEdge(LPRECT r, UINT edge, UINT flags) { return ::DrawEdge(m_hDC, r, edge, flags); }
    BOOL DrawFocusRect(LPCRECT r) { return ::DrawFocusRect(m_hDC, r); }
    BOOL DrawIcon(int x, int y, HICON h) { return ::DrawIcon(m_hDC, x, y, h); }
    BOOL DrawIcon(POINT p, HICON h) { return ::DrawIcon(m_hDC, p.x, p.y, h); }
    // Each DrawState overload adds the DST_ flag for its content, so nFlags carries only state
    // flags such as DSS_DISABLED.
    BOOL DrawState(CPoint pt, CSize size, HBITMAP hBitmap, UINT nFlags, HBRUSH hBrush = nullptr)
    {
        return ::DrawStateW(m_hDC, hBrush, nullptr, reinterpret_cast<LPARAM>(hBitmap), 0, pt.x, pt.y, size.cx,
                            size.cy, nFlags | DST_BITMAP);
    }
    BOOL DrawState(CPoint pt, CSize size, HICON hIcon, UINT nFlags, CBrush* pBrush = nullptr)
    {
        return ::DrawStateW(m_hDC, pBrush ? static_cast<HBRUSH>(pBrush->m_hObject) : nullptr, nullptr,
                            reinterpret_cast<LPARAM>(hIcon), 0, pt.x, pt.y, size.cx, size.cy, nFlags | DST_ICON);
    }
    // nTextLen 0 makes DrawState take the text as null-terminated. With bPrefixText, an ampersand
    // underlines the character that follows it.
    BOOL DrawState(CPoint pt, CSize size, LPCTSTR lpszText, UINT nFlags, BOOL bPrefixText = TRUE, int nTextLen = 0,
                   CBrush* pBrush = nullptr)
    {
        return ::DrawStateW(m_hDC, pBrush ? static_cast<HBRUSH>(pBrush->m_hObject) : nullptr, nullptr,
                            reinterpret_cast<LPARAM>(lpszText), WPARAM(nTextLen), pt.x, pt.y, size.cx, size.cy,
                            nFlags | (bPrefixText ? DST_PREFIXTEXT : DST_TEXT));
    }
    COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
    COLORREF SetPixel(int x, int y, COLORREF c) { return ::SetPixel(m_hDC, x, y, c); }
    // Both pointers must be non-null.
    BOOL FillRgn(CRgn* pRgn, CBrush* pBrush)
    {
        return ::FillRgn(m_hDC, static_cast<HRGN>(pRgn->m_hObject), static_cast<HBRUSH>(pBrush->m_hObject));
    }

    // A null source is passed as no DC, which suits raster operations that do not read a source.
    BOOL BitBlt(int x, int y, int w, int h, CDC* pSrc, int xs, int ys, DWORD rop)
    {
        return ::BitBlt(m_hDC, x, y, w, h, pSrc ? pSrc->m_hDC : nullptr, xs, ys, rop);
    }
    BOOL StretchBlt(int x, int y, int w, int h, CDC* pSrc, int xs, int ys, int ws, int hs, DWORD rop)
    {
        return ::StretchBlt(m_hDC, x, y, w, h, pSrc ? pSrc->m_hDC : nullptr, xs, ys, ws, hs, rop);
    }
    BOOL PatBlt(int x, int y, int w, int h, DWORD rop) { return ::PatBlt(m_hDC, x, y, w, h, rop); }

    BOOL TextOut(int x, int y, LPCWSTR s, int n) { return ::TextOutW(m_hDC, x, y, s, n); }
    // Draws exactly GetLength units, so embedded characters past a terminator are included.
    BOOL TextOut(int x, int y, const CString& s) { return TextOut(x, y, s, s.GetLength()); }
    BOOL ExtTextOut(int x, int y, UINT opt, LPCRECT r, LPCWSTR s, UINT n, const INT* dx)
    {
        return ::ExtTextOutW(m_hDC, x, y, opt, r, s, n, dx);
    }
    // An n of -1 makes DrawText treat the text as null-terminated.
    int DrawText(LPCWSTR s, int n, LPRECT r, UINT fmt) { return ::DrawTextW(m_hDC, s, n, r, fmt); }
    int DrawText(const CString& s, LPRECT r, UINT fmt) { return DrawText(s, s.GetLength(), r, fmt); }
    // Measured with the font selected in m_hAttribDC.
    CSize GetTextExtent(LPCWSTR s, int n) const;
    CSize GetTextExtent(const CString& s) const { return GetTextExtent(s, s.GetLength()); }
    BOOL GetTextMetrics(LPTEXTMETRICW tm) const { return ::GetTextMetricsW(m_hDC, tm); }
    UINT SetTextAlign(UINT n) { return ::SetTextAlign(m_hDC, n); }

    int SelectClipRgn(CRgn* pRgn) { return SelectObject(pRgn); }
    int IntersectClipRect(LPCRECT r) { return ::IntersectClipRect(m_hDC, r->left, r->top, r->right, r->bottom); }
    int ExcludeClipRect(LPCRECT r) { return ::ExcludeClipRect(m_hDC, r->left, r->top, r->right, r->bottom); }
    int GetClipBox(LPRECT r) const { return ::GetClipBox(m_hDC, r); }

    // The handle that drawing goes to. ~CDC deletes it unless Detach took it out first.
    HDC m_hDC;
    // Attach and Detach set this together with m_hDC, so both always hold the same value.
    HDC m_hAttribDC;
};

// Valid only while a WM_PAINT message is handled. The constructor calls BeginPaint and the
// destructor calls EndPaint. m_ps holds the area to repaint.
class CPaintDC : public CDC
{
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;
    PAINTSTRUCT m_ps;

protected:
    // Kept for EndPaint, because the wrapper only borrows the DC.
    HWND m_hWnd;
};

// Borrows the client-area DC and releases it on destruction.
class CClientDC : public CDC
{
public:
    explicit CClientDC(CWnd* pWnd);
    ~CClientDC() override;

protected:
    HWND m_hWnd;
};

// Borrows the DC of the whole window, frame included, and releases it on destruction.
class CWindowDC : public CDC
{
public:
    explicit CWindowDC(CWnd* pWnd);
    ~CWindowDC() override;

protected:
    HWND m_hWnd;
};
