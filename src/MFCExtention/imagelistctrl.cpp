/*
 * Draws a report list over a background bitmap that stays fixed to the client area while the rows
 * move. LoadBkBitmap owns the bitmap and a palette built from it. When a bitmap is loaded, erasing
 * paints nothing; DrawItem blits the bitmap at the client origin, clipped to the item's row, and
 * then draws the icons and the text of each column on top. The bitmap does not move with the rows,
 * so the scroll, wheel and key handlers repaint the whole control, and a header drag invalidates
 * the columns to the right of the cursor. The palette handlers realize the bitmap's palette on
 * palette displays.
 */
#include "MFCExtention/imagelistctrl.h"

#include "MFCExtention/DibPalette.h"

BEGIN_MESSAGE_MAP(CImageListCtrl, CListCtrl)
    ON_WM_ERASEBKGND()
    ON_WM_QUERYNEWPALETTE()
    ON_WM_PALETTECHANGED()
    ON_WM_VSCROLL()
    ON_WM_MOUSEWHEEL()
    ON_NOTIFY_REFLECT(LVN_ITEMCHANGED, OnItemChanged)
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()

CImageListCtrl::CImageListCtrl() : m_cxBitmap(0), m_cyBitmap(0) {}

CImageListCtrl::~CImageListCtrl()
{
    m_bitmap.DeleteObject();
    m_pal.DeleteObject();
}

BOOL CImageListCtrl::SetBkBitmap(UINT nResID) { return LoadBkBitmap(nResID); }

BOOL CImageListCtrl::LoadBkBitmap(UINT nResID)
{
    // Any previous bitmap and palette are dropped first, so a failed load leaves the control with
    // no background and the default erase.
    m_bitmap.DeleteObject();
    m_pal.DeleteObject();
    HBITMAP h = static_cast<HBITMAP>(
        ::LoadImageW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(nResID), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (!h)
        return FALSE;
    m_bitmap.Attach(h);
    BITMAP bm = {};
    m_bitmap.GetBitmap(&bm);
    // The size is cached for the BitBlt in DrawItem.
    m_cxBitmap = bm.bmWidth;
    m_cyBitmap = bm.bmHeight;
    CreateDibPalette(h, m_pal);
    // The control may load a bitmap before its window exists; in that case the bitmap is only
    // stored.
    if (m_hWnd)
        Invalidate(TRUE);
    return TRUE;
}

BOOL CImageListCtrl::RealizeInto(CDC* pDC)
{
    // Works only on palette displays that have a palette; the FALSE result is ignored by both
    // callers.
    if (!(pDC->GetDeviceCaps(RASTERCAPS) & RC_PALETTE) || !m_pal.m_hObject)
        return FALSE;
    pDC->SelectPalette(&m_pal, FALSE);
    pDC->RealizePalette();
    return TRUE;
}

// Invalidates, erases and paints synchronously, so the background is redrawn in place before the
// next input.
void CImageListCtrl::FullRepaint() { RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW); }

BOOL CImageListCtrl::OnEraseBkgnd(CDC* pDC)
{
    // With a bitmap nothing is erased here, because DrawItem paints the background row by row, and
    // the last row reaches down to the client bottom.
    if (!m_bitmap.m_hObject)
        return CListCtrl::OnEraseBkgnd(pDC);
    RealizeInto(pDC);
    return TRUE;
}

BOOL CImageListCtrl::OnQueryNewPalette()
{
    CClientDC dc(this);
    if ((dc.GetDeviceCaps(RASTERCAPS) & RC_PALETTE) && m_pal.m_hObject) {
        dc.SelectPalette(&m_pal, FALSE);
        UINT mapped = dc.RealizePalette();
        // Repaints only when realizing the palette changed entries; the count of changed entries
        // is returned as a nonzero BOOL.
        if (mapped)
            Invalidate(TRUE);
        return BOOL(mapped);
    }
    return CListCtrl::OnQueryNewPalette();
}

void CImageListCtrl::OnPaletteChanged(CWnd* pFocusWnd)
{
    CListCtrl::OnPaletteChanged(pFocusWnd);
    // Skips the re-realization when this window caused the palette change, whether the pointer or
    // only its handle matches.
    if (pFocusWnd != this && !(pFocusWnd && pFocusWnd->m_hWnd == m_hWnd))
        OnQueryNewPalette();
}

void CImageListCtrl::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    // The base class scrolls the pixels, background included, so a full repaint puts the fixed
    // bitmap back.
    CListCtrl::OnVScroll(nSBCode, nPos, pScrollBar);
    FullRepaint();
}

BOOL CImageListCtrl::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    BOOL r = CListCtrl::OnMouseWheel(nFlags, zDelta, pt);
    FullRepaint();
    return r;
}

void CImageListCtrl::OnItemChanged(NMHDR*, LRESULT* pResult) { *pResult = 0; }

void CImageListCtrl::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    CListCtrl::OnKeyDown(nChar, nRepCnt, nFlags);
    FullRepaint();
}

BOOL CImageListCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lParam);
    // While a header divider is dragged (either character set), the area from the cursor to the
    // right edge is invalidated, because those columns shift over the fixed bitmap.
    if (hdr && (hdr->code == HDN_ITEMCHANGINGW || hdr->code == HDN_ITEMCHANGINGA) && m_bitmap.m_hObject) {
        DWORD pos = ::GetMessagePos();
        // GetMessagePos packs screen coordinates into 16-bit halves; the short casts keep negative
        // coordinates on monitors to the left of or above the primary one.
        CPoint pt(short(LOWORD(pos)), short(HIWORD(pos)));
        ScreenToClient(&pt);
        CRect client;
        GetClientRect(&client);
        CRect r(pt.x, client.top, client.right, client.bottom);
        InvalidateRect(&r, TRUE);
    }
    return CListCtrl::OnNotify(wParam, lParam, pResult);
}

void CImageListCtrl::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CDC* pDC = CDC::FromHandle(dis->hDC);
    int saved = pDC->SaveDC();
    int nItem = int(dis->itemID);

    LVITEMW item = {};
    item.mask = LVIF_IMAGE | LVIF_STATE;
    item.iItem = nItem;
    item.iSubItem = 0;
    // The wide mask fetches the selection, drop-highlight, overlay and state-image bits at once.
    item.stateMask = 0xFFFF;
    SendMessage(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    BOOL focused = ::GetFocus() == m_hWnd;
    // The highlight only blends the icon; the text is drawn the same either way.
    BOOL highlight = (item.state & LVIS_DROPHILITED) ||
                     ((item.state & LVIS_SELECTED) && (focused || (GetStyle() & LVS_SHOWSELALWAYS)));

    CRect bounds, label, icon;
    GetItemRect(nItem, &bounds, LVIR_BOUNDS);
    GetItemRect(nItem, &label, LVIR_LABEL);
    GetItemRect(nItem, &icon, LVIR_ICON);
    CString text = GetItemText(nItem, 0);
    // The padding is two space widths: the label is inset by half of it on the left and all of it
    // on the right, and subitems by all of it on both sides.
    int offset = pDC->GetTextExtent(L" ", 1).cx * 2;

    CRect client;
    GetClientRect(&client);
    if (m_bitmap.m_hObject) {
        CDC mem;
        mem.CreateCompatibleDC(pDC);
        HGDIOBJ old = mem.SelectObject(m_bitmap.m_hObject);
        CRect clip(dis->rcItem);
        // The clip runs to the client's right edge, which also covers space past the last column;
        // for the last item it also runs to the client bottom.
        clip.right = client.right;
        if (nItem == GetItemCount() - 1)
            clip.bottom = client.bottom;
        CRgn rgn;
        rgn.CreateRectRgnIndirect(&clip);
        pDC->SelectClipRgn(&rgn);
        RealizeInto(pDC);
        // The blit is always at the client origin and clipped to this row, which keeps the image
        // fixed as rows scroll. It is neither tiled nor stretched.
        pDC->BitBlt(client.left, client.top, m_cxBitmap, m_cyBitmap, &mem, 0, 0, SRCCOPY);
        mem.SelectObject(old);
    }

    CRect col0 = bounds;
    col0.right = bounds.left + GetColumnWidth(0);
    CRgn rgn0;
    rgn0.CreateRectRgnIndirect(&col0);
    pDC->SelectClipRgn(&rgn0);

    HIMAGELIST state = reinterpret_cast<HIMAGELIST>(SendMessage(LVM_GETIMAGELIST, LVSIL_STATE));
    // State-image indices sit in bits 12 to 15 and count from 1; 0 means no image, hence the minus
    // one.
    UINT stateImage = (item.state & LVIS_STATEIMAGEMASK) >> 12;
    if (stateImage && state)
        ImageList_Draw(state, int(stateImage) - 1, pDC->m_hDC, col0.left, col0.top, ILD_TRANSPARENT);
    HIMAGELIST small = reinterpret_cast<HIMAGELIST>(SendMessage(LVM_GETIMAGELIST, LVSIL_SMALL));
    if (small)
        ImageList_Draw(small, item.iImage, pDC->m_hDC, icon.left, icon.top,
                       ILD_TRANSPARENT | (item.state & LVIS_OVERLAYMASK) | (highlight ? ILD_BLEND50 : 0));

    CRect textRect = label;
    textRect.left += offset / 2;
    textRect.right -= offset;
    pDC->DrawText(text, &textRect, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP | DT_VCENTER | DT_END_ELLIPSIS);

    CRgn rgnRow;
    rgnRow.CreateRectRgnIndirect(&bounds);
    pDC->SelectClipRgn(&rgnRow);
    CRect colRect = col0;
    // Columns are walked from index 1 until LVM_GETCOLUMNW fails. Each column's rectangle starts
    // at the previous column's right edge, and it advances even for empty subitems.
    for (int col = 1;; ++col) {
        LVCOLUMNW lvc = {};
        lvc.mask = LVCF_FMT | LVCF_WIDTH;
        if (!SendMessage(LVM_GETCOLUMNW, WPARAM(col), reinterpret_cast<LPARAM>(&lvc)))
            break;
        colRect.left = colRect.right;
        colRect.right = colRect.left + lvc.cx;
        CString sub = GetItemText(nItem, col);
        if (sub.IsEmpty())
            continue;
        UINT just = DT_LEFT;
        if ((lvc.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT)
            just = DT_RIGHT;
        else if ((lvc.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER)
            just = DT_CENTER;
        CRect tr = colRect;
        tr.left += offset;
        tr.right -= offset;
        pDC->DrawText(sub, &tr, just | DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER | DT_END_ELLIPSIS);
    }
    // Restores the clip region, palette and font state saved on entry.
    pDC->RestoreDC(saved);
}
