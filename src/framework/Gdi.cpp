/*
 * Implements how the GDI wrappers handle ownership, plus the creators that need a DC or a
 * resource. Attach always deletes the held object before taking the new one, so calling any Create
 * again replaces the old object rather than leaking it. FromHandle goes through TempFromHandle for
 * the wrapped handle. Point fonts are converted from tenths of a point through the device's
 * resolution and mapping mode.
 */
#include "framework/Gdi.h"

#include "framework/CDC.h"
#include "framework/TempMap.h"
#include "framework/CWinApp.h"

BOOL CGdiObject::Attach(HGDIOBJ h)
{
    DeleteObject();
    m_hObject = h;
    return h != nullptr;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ h = m_hObject;
    m_hObject = nullptr;
    return h;
}

// An empty owner returns FALSE, so Attach and the destructor can call this freely. Detaching first
// leaves m_hObject NULL even when ::DeleteObject fails.
BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject)
        return FALSE;
    HGDIOBJ h = Detach();
    return ::DeleteObject(h);
}

BOOL CBrush::CreatePatternBrush(CBitmap* pBitmap)
{
    // A NULL pBitmap returns FALSE without touching the brush currently held.
    return pBitmap && Attach(::CreatePatternBrush(static_cast<HBITMAP>(pBitmap->m_hObject)));
}

CBrush* CBrush::FromHandle(HBRUSH h) { return fwdetail::TempFromHandle<CBrush>(h); }
CFont* CFont::FromHandle(HFONT h) { return fwdetail::TempFromHandle<CFont>(h); }
CBitmap* CBitmap::FromHandle(HBITMAP h) { return fwdetail::TempFromHandle<CBitmap>(h); }

BOOL CFont::CreatePointFont(int nPointSize, LPCWSTR lpszFaceName, CDC* pDC)
{
    LOGFONTW lf = {};
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfHeight = nPointSize;
    if (lpszFaceName)
        lstrcpynW(lf.lfFaceName, lpszFaceName, LF_FACESIZE);
    return CreatePointFontIndirect(&lf, pDC);
}

// lfHeight holds tenths of a point; it becomes a character height in logical units of the device:
// pixels = LOGPIXELSY * tenths / 720, negative so that it selects by character height.
BOOL CFont::CreatePointFontIndirect(const LOGFONTW* lpLogFont, CDC* pDC)
{
    HDC hDC = pDC && pDC->m_hAttribDC ? pDC->m_hAttribDC : ::GetDC(nullptr);
    LOGFONTW lf = *lpLogFont;
    // At 96 dots per inch, 120 tenths (12 points) gives 96 * 120 / 720 = 16 device pixels.
    POINT pt = {0, ::GetDeviceCaps(hDC, LOGPIXELSY) * lf.lfHeight / 720};
    ::DPtoLP(hDC, &pt, 1);
    POINT org = {0, 0};
    ::DPtoLP(hDC, &org, 1);
    // Subtracting the converted origin removes any window or viewport offset, so only the scale
    // remains. Under MM_TEXT the 16 pixels become lfHeight -16.
    lf.lfHeight = -abs(pt.y - org.y);
    // Only the screen DC obtained above is released; a caller's DC stays with the caller.
    if (!(pDC && pDC->m_hAttribDC))
        ::ReleaseDC(nullptr, hDC);
    return CreateFontIndirect(&lf);
}

BOOL CBitmap::LoadBitmap(UINT nIDResource) { return LoadBitmap(MAKEINTRESOURCEW(nIDResource)); }

BOOL CBitmap::LoadBitmap(LPCWSTR lpszResourceName)
{
    return Attach(::LoadBitmapW(AfxGetResourceHandle(), lpszResourceName));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight)
{
    return pDC && Attach(::CreateCompatibleBitmap(pDC->m_hDC, nWidth, nHeight));
}

BOOL CPalette::CreateHalftonePalette(CDC* pDC)
{
    return pDC && Attach(::CreateHalftonePalette(pDC->m_hDC));
}
