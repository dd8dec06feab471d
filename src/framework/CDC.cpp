/*
 * Wraps device-context handles. CDC deletes a DC that it still holds when it is destroyed.
 * CPaintDC, CClientDC and CWindowDC borrow a DC from BeginPaint, GetDC or GetWindowDC, hand it
 * back in their destructors and detach it, so the base destructor leaves it alone. The objects
 * that selection and GetCurrent calls return are temporary wrappers looked up by handle through
 * TempFromHandle.
 */
#include "framework/CDC.h"

#include "framework/CWnd.h"
#include "framework/TempMap.h"

namespace {
// Wraps the handle that SelectObject or GetCurrentObject returned, so a caller can select it back
// afterwards.
template <class T> T* Previous(HGDIOBJ h) { return fwdetail::TempFromHandle<T>(h); }
} // namespace

CDC::~CDC()
{
    // A DC still attached here is deleted. Borrowing subclasses detach theirs first, so this step
    // skips them.
    if (m_hDC)
        ::DeleteDC(Detach());
}

CDC* CDC::FromHandle(HDC hDC) { return fwdetail::TempFromHandle<CDC>(hDC); }

BOOL CDC::Attach(HDC hDC)
{
    // The attribute DC is the same handle; GetTextExtent measures through it.
    m_hDC = m_hAttribDC = hDC;
    return hDC != nullptr;
}

HDC CDC::Detach()
{
    HDC h = m_hDC;
    m_hDC = m_hAttribDC = nullptr;
    return h;
}

// With a null pDC this makes a memory DC compatible with the screen. A failed create attaches
// nothing and returns FALSE.
BOOL CDC::CreateCompatibleDC(CDC* pDC) { return Attach(::CreateCompatibleDC(pDC ? pDC->m_hDC : nullptr)); }

BOOL CDC::DeleteDC()
{
    if (!m_hDC)
        return FALSE;
    return ::DeleteDC(Detach());
}

CGdiObject* CDC::SelectStockObject(int nIndex)
{
    return Previous<CGdiObject>(::SelectObject(m_hDC, ::GetStockObject(nIndex)));
}

CPen* CDC::SelectObject(CPen* pPen)
{
    return Previous<CPen>(::SelectObject(m_hDC, pPen ? pPen->m_hObject : nullptr));
}

CBrush* CDC::SelectObject(CBrush* pBrush)
{
    return Previous<CBrush>(::SelectObject(m_hDC, pBrush ? pBrush->m_hObject : nullptr));
}

CFont* CDC::SelectObject(CFont* pFont)
{
    return Previous<CFont>(::SelectObject(m_hDC, pFont ? pFont->m_hObject : nullptr));
}

CBitmap* CDC::SelectObject(CBitmap* pBitmap)
{
    return Previous<CBitmap>(::SelectObject(m_hDC, pBitmap ? pBitmap->m_hObject : nullptr));
}

CPalette* CDC::SelectPalette(CPalette* pPalette, BOOL bForceBackground)
{
    HPALETTE h = pPalette ? static_cast<HPALETTE>(pPalette->m_hObject) : nullptr;
    return Previous<CPalette>(::SelectPalette(m_hDC, h, bForceBackground));
}

CFont* CDC::GetCurrentFont() const { return Previous<CFont>(::GetCurrentObject(m_hDC, OBJ_FONT)); }

CBitmap* CDC::GetCurrentBitmap() const { return Previous<CBitmap>(::GetCurrentObject(m_hDC, OBJ_BITMAP)); }

void CDC::FillSolidRect(LPCRECT r, COLORREF c)
{
    ::SetBkColor(m_hDC, c);
    ::ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, r, nullptr, 0, nullptr);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF c)
{
    RECT r = {x, y, x + cx, y + cy};
    FillSolidRect(&r, c);
}

void CDC::Draw3dRect(LPCRECT r, COLORREF topLeft, COLORREF bottomRight)
{
    Draw3dRect(r->left, r->top, r->right - r->left, r->bottom - r->top, topLeft, bottomRight);
}

// For (0, 0, 10, 5): the top row covers x 0..8 and the left column covers y 0..3. The right column
// at x 9 and the bottom row at y 4 span fully, so the top-right and bottom-left corner pixels take
// bottomRight.
void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight)
{
    // Top and left edges in the first colour, right and bottom in the second.
    FillSolidRect(x, y, cx - 1, 1, topLeft);
    FillSolidRect(x, y, 1, cy - 1, topLeft);
    FillSolidRect(x + cx - 1, y, 1, cy, bottomRight);
    FillSolidRect(x, y + cy - 1, cx, 1, bottomRight);
}

CSize CDC::GetTextExtent(LPCWSTR s, int n) const
{
    // Zeroed, so a failed measure returns 0 x 0.
    SIZE size = {0, 0};
    ::GetTextExtentPoint32W(m_hAttribDC, s, n, &size);
    return size;
}

CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd->m_hWnd) { Attach(::BeginPaint(m_hWnd, &m_ps)); }

CPaintDC::~CPaintDC()
{
    ::EndPaint(m_hWnd, &m_ps);
    // EndPaint comes first, then Detach, so ~CDC does not delete the DC that BeginPaint gave.
    Detach();
}

// A null pWnd takes the DC of the whole screen, which is released with a null window.
CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) { Attach(::GetDC(m_hWnd)); }

CClientDC::~CClientDC() { ::ReleaseDC(m_hWnd, Detach()); }

CWindowDC::CWindowDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) { Attach(::GetWindowDC(m_hWnd)); }

CWindowDC::~CWindowDC() { ::ReleaseDC(m_hWnd, Detach()); }
