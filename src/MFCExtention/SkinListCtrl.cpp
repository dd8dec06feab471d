/*
 * Skins a report list. Init subclasses the list's header, creates the two bar windows as siblings
 * in the list's parent, and stacks them just above the list; WindowProc then re-lays them after
 * every WM_WINDOWPOSCHANGED. Wheel, key, erase and paint handlers call UpdateThumbs so each bar's
 * thumb follows the list's scroll position. OnPaint fills the parchment colour or blits the
 * background bitmap, sets the list's text background to match, and lets the default painter draw
 * the rows into mem. Custom draw briefly clears each selected row's selection so that the row
 * shows m_crSelText on m_crSelBk.
 */
#include "MFCExtention/SkinListCtrl.h"

#include "MFCExtention/DibPalette.h"
#include "MFCExtention/MemDC.h"

BEGIN_MESSAGE_MAP(CSkinListCtrl, CListCtrl)
    ON_WM_NCCALCSIZE()
    ON_WM_MOUSEWHEEL()
    ON_WM_KEYDOWN()
    ON_WM_KEYUP()
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
    ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, OnCustomDraw)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CSkinListCtrl::CSkinListCtrl()
    : m_crSelText(RGB(255, 230, 160)), m_crSelBk(RGB(74, 82, 107)), m_bRowWasSelected(FALSE)
{
}

CSkinListCtrl::~CSkinListCtrl()
{
    // The list goes first, so that its header and bars never outlive it on screen.
    if (m_hWnd)
        DestroyWindow();
    m_vbar.DestroyWindow();
    m_hbar.DestroyWindow();
    // The GDI objects are freed only after every window that paints with them has been destroyed.
    m_bitmap.DeleteObject();
    m_pal.DeleteObject();
}

BOOL CSkinListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // Init runs only when the window was created; a failed Init makes Create return FALSE while
    // the list window remains.
    return CListCtrl::Create(dwStyle, rect, pParentWnd, nID) && Init();
}

BOOL CSkinListCtrl::Init()
{
    // A parent is needed because the bars are created as its children.
    if (!m_hWnd || !::GetParent(m_hWnd))
        return FALSE;
    // An existing vertical bar means the list is already skinned, so calling Init again after
    // Create does nothing and returns TRUE.
    if (m_vbar.m_hWnd)
        return TRUE;
    // The bars lie over the list's own: the list must not paint over them.
    ModifyStyle(0, WS_CLIPSIBLINGS);
    // The header is subclassed only once; the WM_SETFONT sent with a null font is rewritten by the
    // skinned header to its own font, and FALSE skips the redraw.
    HWND header = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER));
    if (header && !m_header.m_hWnd && m_header.SubclassWindow(header))
        m_header.SendMessage(WM_SETFONT, 0, FALSE);  // it takes the skin's font
    // The bars start empty; PositionScrollBars sizes and shows them at the end of Init.
    CRect none(0, 0, 0, 0);
    // If either bar fails, both are destroyed so that m_vbar has no window and a later Init tries
    // again.
    if (!m_vbar.Create(this, none) || !m_hbar.Create(this, none)) {
        m_vbar.DestroyWindow();
        m_hbar.DestroyWindow();
        return FALSE;
    }
    // Just above the list in the z-order.
    HWND above = ::GetWindow(m_hWnd, GW_HWNDPREV);
    const UINT keep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
    ::SetWindowPos(m_vbar.m_hWnd, above ? above : HWND_TOP, 0, 0, 0, 0, keep);
    ::SetWindowPos(m_hbar.m_hWnd, m_vbar.m_hWnd, 0, 0, 0, 0, keep);
    // The header takes the height of its font; the frame change makes the list lay it out again.
    SetWindowPos(nullptr, 0, 0, 0, 0, keep | SWP_NOZORDER | SWP_FRAMECHANGED);
    PositionScrollBars();
    UpdateThumbs();
    return TRUE;
}

void CSkinListCtrl::PositionScrollBars()
{
    // A no-op until Init has created both bars.
    if (!m_hWnd || !m_vbar.m_hWnd || !m_hbar.m_hWnd)
        return;
    HWND parent = ::GetParent(m_hWnd);
    CRect client;
    GetClientRect(&client);
    ::MapWindowPoints(m_hWnd, parent, reinterpret_cast<LPPOINT>(&client), 2);
    DWORD style = GetStyle();
    BOOL shown = (style & WS_VISIBLE) != 0;
    // A hidden list hides both bars whatever its scroll styles say.
    BOOL vert = shown && (style & WS_VSCROLL), horz = shown && (style & WS_HSCROLL);
    // Example: client (10,20)-(210,120) mapped, cxV and cyH 17, both bars shown: the vertical bar
    // sits at x 210, y 20, 17 by 117, covering the corner; the horizontal bar at (10,120), 200 by
    // 17.
    int cxV = ::GetSystemMetrics(SM_CXVSCROLL), cyH = ::GetSystemMetrics(SM_CYHSCROLL);
    const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    if (vert)
        m_vbar.SetWindowPos(nullptr, client.right, client.top, cxV, client.Height() + (horz ? cyH : 0),
                            flags | SWP_SHOWWINDOW);
    else
        m_vbar.SetWindowPos(nullptr, 0, 0, 0, 0, flags | SWP_NOMOVE | SWP_NOSIZE | SWP_HIDEWINDOW);
    if (horz)
        m_hbar.SetWindowPos(nullptr, client.left, client.bottom, client.Width(), cyH, flags | SWP_SHOWWINDOW);
    else
        m_hbar.SetWindowPos(nullptr, 0, 0, 0, 0, flags | SWP_NOMOVE | SWP_NOSIZE | SWP_HIDEWINDOW);
}

void CSkinListCtrl::SetSelectionColors(COLORREF crText, COLORREF crBack)
{
    m_crSelText = crText;
    m_crSelBk = crBack;
    // FALSE repaints without erasing; the new colours take effect at the next custom draw.
    if (m_hWnd)
        Invalidate(FALSE);
}

BOOL CSkinListCtrl::SetBkBitmap(UINT nResID) { return LoadBkBitmap(nResID); }

BOOL CSkinListCtrl::LoadBkBitmap(UINT nResID)
{
    // The old background goes first, so a failed load leaves the list with none.
    m_bitmap.DeleteObject();
    m_pal.DeleteObject();
    HBITMAP h = static_cast<HBITMAP>(
        ::LoadImageW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(nResID), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (!h) {
        // Repainted on failure too, since the previous background has just been deleted.
        if (m_hWnd)
            Invalidate(TRUE);
        return FALSE;
    }
    // m_bitmap takes the handle and frees it on the next load or in the destructor.
    m_bitmap.Attach(h);
    CreateDibPalette(h, m_pal);
    if (m_hWnd)
        Invalidate(TRUE);
    return TRUE;
}

void CSkinListCtrl::UpdateThumbs()
{
    m_vbar.UpdateThumbPosition();
    m_hbar.UpdateThumbPosition();
}

void CSkinListCtrl::FullRepaint() { RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW); }

LRESULT CSkinListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The base handler runs first, so the bars are placed against the new geometry and the repaint
    // shows the list after it has scrolled.
    LRESULT result = CListCtrl::WindowProc(message, wParam, lParam);
    switch (message) {
    case WM_WINDOWPOSCHANGED:
        // Moved, sized, shown, hidden, or a scroll bar came or went.
        PositionScrollBars();
        break;
    case WM_VSCROLL:
    case WM_HSCROLL:
    // LVM_SCROLL includes the drags from the vertical bar, whose thumb calls the list's Scroll.
    case LVM_SCROLL:
        // Scrolling moves the pixels; with a background the whole list is drawn again instead.
        if (m_bitmap.m_hObject)
            FullRepaint();
        break;
    default:
        break;
    }
    return result;
}

void CSkinListCtrl::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*)
{
    UpdateWindow();
    Default();
}

BOOL CSkinListCtrl::OnMouseWheel(UINT, short, CPoint)
{
    // The thumbs are updated before the scroll; the repaint afterwards sends erase and paint, and
    // both call UpdateThumbs, so the thumbs catch up with the new position.
    UpdateThumbs();
    BOOL result = BOOL(Default());
    FullRepaint();
    return result;
}

void CSkinListCtrl::OnKeyDown(UINT, UINT, UINT)
{
    UpdateThumbs();
    Default();
    // Unlike the wheel, keys force a full repaint only when there is a background bitmap.
    if (m_bitmap.m_hObject)
        FullRepaint();
}

void CSkinListCtrl::OnKeyUp(UINT, UINT, UINT)
{
    // By key-up the scroll caused by the key is done, so the thumbs show the final position.
    UpdateThumbs();
    Default();
}

BOOL CSkinListCtrl::OnEraseBkgnd(CDC* pDC)
{
    UpdateThumbs();
    // The palette is realized only on palette devices and only when both bitmap and palette exist.
    if (m_bitmap.m_hObject && m_pal.m_hObject && (pDC->GetDeviceCaps(RASTERCAPS) & RC_PALETTE)) {
        pDC->SelectPalette(&m_pal, FALSE);
        pDC->RealizePalette();
    }
    // FALSE leaves the erase undone; OnPaint fills the background.
    return FALSE;
}

void CSkinListCtrl::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    CMemDC mem(&dc, &client);
    // The child with ID 0, when there is one, is cut out of the paint DC's clip so the list's
    // painting leaves it alone.
    HWND header = ::GetDlgItem(m_hWnd, 0);
    if (header) {
        CRect hr;
        ::GetWindowRect(header, &hr);
        ScreenToClient(&hr);
        dc.ExcludeClipRect(&hr);
    }
    CRect box;
    // Only the part being repainted is filled.
    mem.GetClipBox(&box);
    mem.FillSolidRect(&box, kBackColor);
    COLORREF textBk = kBackColor;
    // The bitmap is blitted at the client origin at its own size, so the rows move over it while
    // it stays put; any area beyond it keeps the parchment colour.
    if (m_bitmap.m_hObject) {
        // The rows go over the bitmap, which stays where it is in the window.
        BITMAP bm = {};
        m_bitmap.GetBitmap(&bm);
        if (m_pal.m_hObject && (dc.GetDeviceCaps(RASTERCAPS) & RC_PALETTE)) {
            mem.SelectPalette(&m_pal, FALSE);
            mem.RealizePalette();
        }
        CDC bmp;
        bmp.CreateCompatibleDC(&dc);
        CBitmap* old = bmp.SelectObject(&m_bitmap);
        mem.BitBlt(client.left, client.top, bm.bmWidth, bm.bmHeight, &bmp, 0, 0, SRCCOPY);
        bmp.SelectObject(old);
        // With CLR_NONE the list draws item text without filling behind it, letting the bitmap
        // show.
        textBk = CLR_NONE;
    }
    // Checked first so the colour is set only when the background switches between parchment and
    // bitmap.
    if (COLORREF(SendMessage(LVM_GETTEXTBKCOLOR)) != textBk)
        SetTextBkColor(textBk);
    UpdateThumbs();
    // Common controls paint into the DC given in wParam of WM_PAINT, so the rows are drawn into
    // mem over the background just laid down.
    DefWindowProc(WM_PAINT, reinterpret_cast<WPARAM>(mem.m_hDC), 0);
}

void CSkinListCtrl::OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult)
{
    NMLVCUSTOMDRAW* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(pNMHDR);
    *pResult = CDRF_DODEFAULT;
    int item = int(cd->nmcd.dwItemSpec);
    switch (cd->nmcd.dwDrawStage) {
    // Asking for item notifications makes the list send the item stages below for each row.
    case CDDS_PREPAINT:
        *pResult = CDRF_NOTIFYITEMDRAW;
        break;
    case CDDS_ITEMPREPAINT:
        // The flag carries the row's state from its pre-paint to its post-paint; rows are painted
        // one at a time, so one flag is enough.
        m_bRowWasSelected = (GetItemState(item, LVIS_SELECTED) & LVIS_SELECTED) != 0;
        if (m_bRowWasSelected) {
            cd->clrText = m_crSelText;
            cd->clrTextBk = m_crSelBk;
            // Unselected for the moment, the list paints the row in the colours above (some
            // list versions go by the drawing state handed here rather than the row's).
            cd->nmcd.uItemState &= ~UINT(CDIS_SELECTED);
            SetItemState(item, 0, LVIS_SELECTED);
        }
        *pResult = CDRF_NOTIFYPOSTPAINT;
        break;
    case CDDS_ITEMPOSTPAINT:
        if (m_bRowWasSelected)
            SetItemState(item, LVIS_SELECTED, LVIS_SELECTED);
        // Cleared so the next row starts unselected in this flag.
        m_bRowWasSelected = FALSE;
        break;
    default:
        break;
    }
}

void CSkinListCtrl::OnDestroy()
{
    // The bars are the parent's windows: they go with the list.
    m_vbar.DestroyWindow();
    m_hbar.DestroyWindow();
    // The default handling runs after the bars are gone, letting the list's own destruction go on.
    Default();
}
