/*
 * Loads one bitmap resource on first use and blits or stretches it. Load tries the resource at
 * most once, since m_bTried stays set even on failure, so a missing bitmap is not looked up on
 * every paint. GetSize and Draw both go through Load.
 */
#include "MFCExtention/SkinPiece.h"

BOOL CSkinPiece::Load()
{
    if (!m_bTried) {
        m_bTried = TRUE;
        if (m_bitmap.LoadBitmap(m_nResID)) {
            BITMAP bm = {};
            m_bitmap.GetBitmap(&bm);
            m_size = CSize(bm.bmWidth, bm.bmHeight);
        }
    }
    return m_bitmap.m_hObject != nullptr;
}

CSize CSkinPiece::GetSize()
{
    Load();
    return m_size;
}

BOOL CSkinPiece::Draw(CDC* pDC, int x, int y, int cx, int cy)
{
    if (!Load())
        return FALSE;
    // A size of 0 or less falls back to the bitmap's own: for a 26 by 12 bitmap, Draw(dc, 0, 0, 0,
    // 12) copies 26 by 12 with BitBlt.
    if (cx <= 0)
        cx = m_size.cx;
    if (cy <= 0)
        cy = m_size.cy;
    CDC mem;
    if (!mem.CreateCompatibleDC(pDC))
        return FALSE;
    CBitmap* old = mem.SelectObject(&m_bitmap);
    BOOL ok;
    if (cx == m_size.cx && cy == m_size.cy) {
        ok = pDC->BitBlt(x, y, cx, cy, &mem, 0, 0, SRCCOPY);
    } else {
        // Stretching uses COLORONCOLOR, and the DC's previous mode is restored afterwards.
        int mode = pDC->SetStretchBltMode(COLORONCOLOR);
        ok = pDC->StretchBlt(x, y, cx, cy, &mem, 0, 0, m_size.cx, m_size.cy, SRCCOPY);
        pDC->SetStretchBltMode(mode);
    }
    // The bitmap is deselected before the memory DC is destroyed, so m_bitmap stays usable.
    mem.SelectObject(old);
    return ok;
}
