/*
 * Dialog that paints a bitmap over its client area and can clip its window to a shape. The bitmap
 * comes from a resource, a file, a copy of another bitmap, or an attached bitmap the caller keeps.
 * Each of these paths calls ReleaseBitmap first and ends in BuildWindowRegion. The region is the
 * plain window rectangle, a region stored as an RCDATA resource, or one traced from the bitmap,
 * and it is built only once the window exists. Static children get a transparent background so the
 * bitmap shows behind them.
 */
#include "MFCExtention/BitmapDialog.h"

#include "MFCExtention/RegionData.h"

#include <cstdio>
#include <vector>

BEGIN_MESSAGE_MAP(CBitmapDialog, CDialog)
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CBitmapDialog::CBitmapDialog(UINT nIDTemplate, CWnd* pParent, LPCTSTR lpszBitmapResource, UINT nBitmapResID,
                             DWORD dwIgnored, CBitmap* pBitmap)
    : CDialog(nIDTemplate, pParent)
{
    CommonConstruct(lpszBitmapResource, nBitmapResID, dwIgnored, pBitmap);
}

CBitmapDialog::~CBitmapDialog() { ReleaseBitmap(); }

void CBitmapDialog::CommonConstruct(LPCTSTR lpszBitmapResource, UINT nBitmapResID, DWORD, CBitmap* pBitmap)
{
    m_bShaped = FALSE;
    m_bTransparentStatics = TRUE;
    // A stock brush, so it is never deleted here; it is returned for the transparent statics.
    m_hHollowBrush = static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
    m_crTransparent = RGB(255, 0, 0);
    m_bDragAnywhere = FALSE;
    m_bOwnsBitmap = FALSE;
    m_bHasBitmap = FALSE;
    m_pBitmap = nullptr;
    // Only one source is used: a resource name wins over a resource id, which wins over an
    // attached bitmap.
    if (lpszBitmapResource)
        LoadBitmap(lpszBitmapResource, nullptr);
    else if (nBitmapResID)
        SetBitmap(nBitmapResID, 0);
    else if (pBitmap)
        AttachBitmap(pBitmap);
}

void CBitmapDialog::ReleaseBitmap()
{
    // Only bitmaps this class created are destroyed; an attached bitmap stays with its caller. The
    // flags are cleared either way.
    if (m_bOwnsBitmap && m_pBitmap) {
        m_pBitmap->DeleteObject();
        delete m_pBitmap;
    }
    m_bOwnsBitmap = FALSE;
    m_bHasBitmap = FALSE;
    m_pBitmap = nullptr;
}

BOOL CBitmapDialog::SetBitmap(UINT nResID, UINT nRegionResID)
{
    ReleaseBitmap();
    CBitmap* bmp = new CBitmap;
    if (!bmp->LoadBitmap(nResID)) {
        delete bmp;
        return FALSE;
    }
    m_pBitmap = bmp;
    m_bOwnsBitmap = TRUE;
    m_bHasBitmap = TRUE;
    // With no region resource, the shape is traced from the bitmap and also written to window.rgn
    // in the current directory. Otherwise the stored region with that id is used.
    BuildWindowRegion(nRegionResID == 0, nRegionResID, nRegionResID ? nullptr : L"window.rgn");
    return TRUE;
}

BOOL CBitmapDialog::LoadBitmap(LPCTSTR lpszResourceName, LPCTSTR lpszFileName)
{
    ReleaseBitmap();
    if (lpszResourceName) {
        CBitmap* bmp = new CBitmap;
        if (!bmp->LoadBitmap(lpszResourceName)) {
            delete bmp;
            return FALSE;
        }
        m_pBitmap = bmp;
        m_bOwnsBitmap = TRUE;
        m_bHasBitmap = TRUE;
        BuildWindowRegion(TRUE, 0, nullptr);
        return TRUE;
    }
    // With no resource name, the bitmap is loaded from the file as a DIB section and then copied,
    // so the dialog owns a bitmap in the screen's format.
    HBITMAP h = static_cast<HBITMAP>(
        ::LoadImageW(nullptr, lpszFileName, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    if (!h)
        return FALSE;
    CBitmap loaded;
    loaded.Attach(h);
    // loaded is a local CBitmap, so the file bitmap's handle is deleted when it goes out of scope
    // after the copy.
    return CopyBitmap(&loaded);
}

BOOL CBitmapDialog::CopyBitmap(CBitmap* pSource)
{
    ReleaseBitmap();
    if (!pSource || !pSource->m_hObject)
        return FALSE;
    BITMAP bm = {};
    if (!pSource->GetBitmap(&bm))
        return FALSE;
    CClientDC screen(nullptr);
    CDC src, dst;
    src.CreateCompatibleDC(&screen);
    dst.CreateCompatibleDC(&screen);
    CBitmap* copy = new CBitmap;
    if (!copy->CreateCompatibleBitmap(&screen, bm.bmWidth, bm.bmHeight)) {
        delete copy;
        return FALSE;
    }
    // The old selections are put back before the memory DCs are destroyed, so neither bitmap stays
    // selected into a DC.
    HGDIOBJ oldSrc = src.SelectObject(pSource->m_hObject);
    HGDIOBJ oldDst = dst.SelectObject(copy->m_hObject);
    dst.BitBlt(0, 0, bm.bmWidth, bm.bmHeight, &src, 0, 0, SRCCOPY);
    src.SelectObject(oldSrc);
    dst.SelectObject(oldDst);
    m_pBitmap = copy;
    m_bOwnsBitmap = TRUE;
    m_bHasBitmap = TRUE;
    BuildWindowRegion(TRUE, 0, nullptr);
    return TRUE;
}

void CBitmapDialog::AttachBitmap(CBitmap* pBitmap)
{
    ReleaseBitmap();
    // The caller keeps ownership: m_bOwnsBitmap stays FALSE, so ReleaseBitmap never deletes this
    // bitmap.
    m_pBitmap = pBitmap;
    m_bHasBitmap = pBitmap != nullptr;
    BuildWindowRegion(TRUE, 0, nullptr);
}

void CBitmapDialog::SetShaped(BOOL bShaped)
{
    m_bShaped = bShaped;
    BuildWindowRegion(TRUE, 0, nullptr);
}

void CBitmapDialog::SetTransparentColor(COLORREF cr)
{
    m_crTransparent = cr;
    BuildWindowRegion(TRUE, 0, nullptr);
}

void CBitmapDialog::ApplyRegion(HRGN hRgn)
{
    if (!hRgn)
        return;
    // Once applied the window owns the region.
    if (!::SetWindowRgn(m_hWnd, hRgn, TRUE))
        ::DeleteObject(hRgn);
}

HRGN CBitmapDialog::TraceRegion()
{
    CRect window, client;
    GetWindowRect(&window);
    GetClientRect(&client);
    ClientToScreen(&client);
    // The client area's offset inside the window, needed because a window region uses window
    // coordinates. For example, a 3-pixel left border gives cx 3, and a 3-pixel top border under a
    // 22-pixel caption gives cy 25.
    int cx = client.left - window.left, cy = client.top - window.top;
    // The frame: window rectangle minus client rectangle, in window coordinates.
    HRGN rgn = ::CreateRectRgn(0, 0, window.Width(), window.Height());
    HRGN inner = ::CreateRectRgn(cx, cy, cx + client.Width(), cy + client.Height());
    ::CombineRgn(rgn, rgn, inner, RGN_XOR);
    ::DeleteObject(inner);

    BITMAP bm = {};
    m_pBitmap->GetBitmap(&bm);
    // Only the overlap of bitmap and client area is scanned; the rest of the client area stays
    // outside the region.
    int w = bm.bmWidth < client.Width() ? bm.bmWidth : client.Width();
    int h = bm.bmHeight < client.Height() ? bm.bmHeight : client.Height();
    CClientDC screen(nullptr);
    CDC mem;
    mem.CreateCompatibleDC(&screen);
    HGDIOBJ old = mem.SelectObject(m_pBitmap->m_hObject);
    // The top-left pixel's colour is the one that is cut away.
    COLORREF key = mem.GetPixel(0, 0);
    for (int y = 0; y < h; ++y) {
        int x = 0;
        while (x < w) {
            while (x < w && mem.GetPixel(x, y) == key)
                ++x;
            int x0 = x;
            while (x < w && mem.GetPixel(x, y) != key)
                ++x;
            // Each run of non-key pixels becomes a one-pixel-high rectangle added to the region.
            // For example, the row key, key, A, A, key gives x0 2 and x 4, so the rectangle spans
            // cx+2 to cx+4.
            if (x > x0) {
                HRGN run = ::CreateRectRgn(cx + x0, cy + y, cx + x, cy + y + 1);
                ::CombineRgn(rgn, rgn, run, RGN_OR);
                ::DeleteObject(run);
            }
        }
    }
    mem.SelectObject(old);
    return rgn;
}

void CBitmapDialog::SaveRegion(HRGN hRgn, LPCTSTR lpszFile, BOOL* pbApply)
{
    FILE* f = _wfopen(lpszFile, L"wb");
    if (!f)
        return;  // no file: the region is applied all the same
    // A first call with no buffer returns the size needed. The second call fills the buffer with
    // the RGNDATA, which is written to the file as raw bytes.
    DWORD size = ::GetRegionData(hRgn, 0, nullptr);
    if (size == 0) {
        fclose(f);
        return;
    }
    HGLOBAL mem = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (!mem) {
        TRACE(L"failed to alloc memory\n");
        fclose(f);
        *pbApply = FALSE;
        return;
    }
    void* p = ::GlobalLock(mem);
    if (!p) {
        TRACE(L"failed to lock memory\n");
        ::GlobalFree(mem);
        fclose(f);
        *pbApply = FALSE;
        return;
    }
    DWORD got = ::GetRegionData(hRgn, size, static_cast<RGNDATA*>(p));
    if (got)
        fwrite(p, 1, got, f);
    ::GlobalUnlock(mem);
    ::GlobalFree(mem);
    fclose(f);
}

void CBitmapDialog::BuildWindowRegion(BOOL bScan, UINT nRegionResID, LPCTSTR lpszSaveFile)
{
    // Before the window exists there is nothing to shape; the next call after creation does it.
    if (!m_hWnd || !::IsWindow(m_hWnd))
        return;
    // When the window is not shaped or has no bitmap, the region is reset to the whole window
    // rectangle, which undoes any earlier shape.
    if (!m_bShaped || !(m_bOwnsBitmap || m_bHasBitmap) || !m_pBitmap) {
        CRect r;
        GetWindowRect(&r);
        ApplyRegion(::CreateRectRgn(0, 0, r.Width(), r.Height()));
        return;
    }
    if (!bScan) {
        HINSTANCE inst = AfxGetResourceHandle();
        HRSRC res = ::FindResourceW(inst, MAKEINTRESOURCEW(nRegionResID), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
        HGLOBAL hg = res ? ::LoadResource(inst, res) : nullptr;
        DWORD size = res ? ::SizeofResource(inst, res) : 0;
        const void* data = hg ? ::LockResource(hg) : nullptr;
        if (!data || size == 0)
            return;
        // A lying header would make the system read past the block (or hand back a junk region).
        if (!IsValidRegionData(data, size)) {
            TRACE(L"region resource %u is malformed\n", nRegionResID);
            return;
        }
        HRGN rgn = ::ExtCreateRegion(nullptr, size, static_cast<const RGNDATA*>(data));
        if (!rgn)
            return;
        ApplyRegion(rgn);
        return;
    }
    // The traced region is applied unless SaveRegion reported a failure. On that path it is
    // deleted instead, so each path disposes of the handle.
    HRGN rgn = TraceRegion();
    BOOL apply = TRUE;
    if (lpszSaveFile)
        SaveRegion(rgn, lpszSaveFile, &apply);
    if (apply)
        ApplyRegion(rgn);
    else
        ::DeleteObject(rgn);
}

BOOL CBitmapDialog::OnEraseBkgnd(CDC* pDC)
{
    if (!m_bHasBitmap || !m_pBitmap || !m_pBitmap->m_hObject)
        return CDialog::OnEraseBkgnd(pDC);
    CRect client;
    GetClientRect(&client);
    CDC mem;
    mem.CreateCompatibleDC(pDC);
    HGDIOBJ old = mem.SelectObject(m_pBitmap->m_hObject);
    pDC->BitBlt(0, 0, client.Width(), client.Height(), &mem, 0, 0, SRCCOPY);
    mem.SelectObject(old);
    // Returning TRUE stops the default erase from painting the dialog face over the bitmap.
    return TRUE;
}

void CBitmapDialog::OnLButtonDown(UINT nFlags, CPoint point)
{
    CDialog::OnLButtonDown(nFlags, point);
    if (m_bDragAnywhere)
        PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
}

HBRUSH CBitmapDialog::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    HBRUSH hbr = CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    if (m_bTransparentStatics && nCtlColor == CTLCOLOR_STATIC && pWnd) {
        wchar_t cls[256] = {};
        ::GetClassNameW(pWnd->m_hWnd, cls, 255);
        // Trackbars also ask with CTLCOLOR_STATIC; they keep the dialog's brush rather than the
        // hollow one.
        if (lstrcmpiW(cls, L"msctls_trackbar32") == 0)
            return hbr;
        pDC->SetBkMode(TRANSPARENT);
        // Transparent text mode with the hollow brush lets the background bitmap show through the
        // static.
        return m_hHollowBrush;
    }
    return hbr;
}
