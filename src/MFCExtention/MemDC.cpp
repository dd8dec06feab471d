/*
 * Buffers drawing off screen. The constructor sizes a compatible bitmap to the rectangle in device
 * pixels, copies the target's mapping mode and extents, and sets the window origin so callers keep
 * the target's logical coordinates. The destructor copies the rectangle back. Printers get no
 * buffer and draw straight through.
 */
#include "MFCExtention/MemDC.h"

CMemDC::CMemDC(CDC* pDC, const CRect* pRect) : m_oldBitmap(nullptr), m_pDC(pDC), m_bMemDC(FALSE)
{
    ASSERT(pDC);
    m_bMemDC = ::GetDeviceCaps(pDC->m_hDC, TECHNOLOGY) != DT_RASPRINTER;
    if (pRect)
        m_rect = *pRect;
    else
        pDC->GetClipBox(&m_rect);
    if (m_bMemDC) {
        CreateCompatibleDC(pDC);
        CRect dev = m_rect;
        // The bitmap is sized in device pixels, not logical units.
        pDC->LPtoDP(&dev);
        m_bitmap.CreateCompatibleBitmap(pDC, dev.Width(), dev.Height());
        m_oldBitmap = SelectObject(&m_bitmap);
        SetMapMode(::GetMapMode(pDC->m_hDC));
        SIZE ext;
        ::GetWindowExtEx(pDC->m_hDC, &ext);
        ::SetWindowExtEx(m_hDC, ext.cx, ext.cy, nullptr);
        ::GetViewportExtEx(pDC->m_hDC, &ext);
        ::SetViewportExtEx(m_hDC, ext.cx, ext.cy, nullptr);
        pDC->DPtoLP(&dev);
        SetWindowOrg(m_rect.left, m_rect.top);
    } else {
        // Printing: draw straight through, sharing the output DC's handles.
        m_hDC = pDC->m_hDC;
        m_hAttribDC = pDC->m_hAttribDC;
    }
    FillSolidRect(&m_rect, pDC->GetBkColor());
}

CMemDC::~CMemDC()
{
    if (m_bMemDC) {
        m_pDC->BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), this, m_rect.left, m_rect.top, SRCCOPY);
        SelectObject(m_oldBitmap);
    } else {
        // These handles belong to pDC, so they are cleared before the CDC teardown.
        m_hDC = m_hAttribDC = nullptr;
    }
}
