/*
 * A skinned horizontal scroll bar that drives a list control, created as the list's sibling. It
 * maps the list's horizontal scroll position to a thumb offset through PixelsPerUnit and redraws
 * off screen. A press captures the mouse and records whether it hit the thumb or an arrow. Moving
 * drags the list, a held arrow repeats on timers, and release scrolls by a line or a page. The
 * thumb follows other list scrolling only when UpdateThumbPosition runs.
 */
#include "MFCExtention/SkinHScrollBar.h"

#include "MFCExtention/MemDC.h"

#include <cmath>

namespace {

const UINT_PTR kRepeatTimer = 1;  // a held arrow scrolls on every tick
const UINT_PTR kDelayTimer = 2;   // the wait before a held arrow starts repeating
const UINT kRepeatMs = 50;
// A held arrow does nothing for 250 ms, then scrolls a line every 50 ms, which is 20 lines a
// second.
const UINT kDelayMs = 250;

} // namespace

BEGIN_MESSAGE_MAP(CSkinHScrollBar, CWnd)
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_TIMER()
    ON_MESSAGE(WM_CAPTURECHANGED, OnCaptureChanged)
END_MESSAGE_MAP()

CSkinHScrollBar::CSkinHScrollBar()
    : m_bRightArrow(FALSE), m_bLeftArrow(FALSE), m_bDragging(FALSE), m_bThumbPressed(FALSE),
      m_nThumbLeft(kTravelStart), m_dbThumbInterval(0), m_pList(nullptr)
{
}

BOOL CSkinHScrollBar::Create(CListCtrl* pList, const RECT& rect, UINT nID)
{
    if (!pList || !pList->m_hWnd)
        return FALSE;
    m_pList = pList;
    LPCTSTR cls = AfxRegisterWndClass(0, ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)));
    // The bar is parented to the list's parent, so rect is in that window's client coordinates.
    return CWnd::Create(cls, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, rect, pList->GetParent(), nID);
}

double CSkinHScrollBar::PixelsPerUnit(int nLimit) const
{
    CRect client;
    GetClientRect(&client);
    // For a 275-pixel bar and a limit of 50, travel is 200 and each unit is 4 pixels. No range or
    // no travel gives 0.
    int travel = client.Width() - 75;
    if (nLimit <= 0 || travel <= 0)
        return 0;
    return double(travel) / double(nLimit);
}

void CSkinHScrollBar::UpdateThumbPosition()
{
    if (!m_hWnd || !m_pList || !m_pList->m_hWnd)
        return;
    int pos = m_pList->GetScrollPos(SB_HORZ);
    int limit = m_pList->GetScrollLimit(SB_HORZ);
    m_dbThumbInterval = PixelsPerUnit(limit);
    // At 4 pixels a unit, scroll position 10 puts the thumb 40 pixels past kTravelStart.
    m_nThumbLeft = int(std::trunc(m_dbThumbInterval * pos)) + kTravelStart;
    LimitThumbPosition();
    Draw();
}

void CSkinHScrollBar::LimitThumbPosition()
{
    CRect client;
    GetClientRect(&client);
    if (m_nThumbLeft + kThumbWidth > client.right - kArrowWidth)
        m_nThumbLeft = client.right - 51;
    if (m_nThumbLeft < client.left + kTravelStart)
        m_nThumbLeft = client.left + kTravelStart;
}

void CSkinHScrollBar::Draw()
{
    if (!m_hWnd)
        return;
    CClientDC dc(this);
    CRect client;
    GetClientRect(&client);
    // mem copies the composed bar to the screen when it is destroyed at the end of the function.
    CMemDC mem(&dc, &client);
    int w = client.Width();
    mem.FillSolidRect(&client, RGB(76, 85, 118));
    m_left.Draw(&mem, 0, 0, kArrowWidth, 12);
    m_channel.Draw(&mem, kArrowWidth, 0, w - kArrowWidth, 12);
    m_right.Draw(&mem, w - kArrowWidth, 0, kArrowWidth, 12);
    if (m_pList && m_pList->m_hWnd && m_pList->GetScrollLimit(SB_HORZ) != 0)
        m_thumb.Draw(&mem, m_nThumbLeft, 0, kThumbWidth, 12);
}

void CSkinHScrollBar::OnPaint()
{
    // The paint DC validates the update region; the drawing itself goes through a client DC.
    CPaintDC dc(this);
    Draw();
}

void CSkinHScrollBar::OnLButtonDown(UINT, CPoint point)
{
    // Capture keeps moves and the release coming here after the pointer leaves the bar. The thumb
    // is tested first, and an arrow press only starts the delay.
    SetCapture();
    CRect client;
    GetClientRect(&client);
    CRect thumb(m_nThumbLeft, 0, m_nThumbLeft + kThumbWidth, kHitHeight);
    CRect left(0, 0, kArrowWidth, kHitHeight);
    CRect right(client.Width() - kArrowWidth, 0, client.Width(), kHitHeight);
    if (thumb.PtInRect(point)) {
        m_bThumbPressed = TRUE;
    } else if (right.PtInRect(point)) {
        m_bRightArrow = TRUE;
        SetTimer(kDelayTimer, kDelayMs);
    } else if (left.PtInRect(point)) {
        m_bLeftArrow = TRUE;
        SetTimer(kDelayTimer, kDelayMs);
    }
}

void CSkinHScrollBar::OnMouseMove(UINT, CPoint point)
{
    if (m_bThumbPressed)
        m_bDragging = TRUE;
    if (!m_bDragging || !m_pList || !m_pList->m_hWnd)
        return;
    // The thumb centres under the pointer. At 4 pixels a unit, an offset of 40 targets position
    // 10, and the list scrolls by the difference from its current position.
    m_nThumbLeft = point.x - kThumbWidth / 2;
    int limit = m_pList->GetScrollLimit(SB_HORZ);
    m_dbThumbInterval = PixelsPerUnit(limit);
    if (m_dbThumbInterval > 0) {
        int target = int(std::trunc(double(m_nThumbLeft - kTravelStart) / m_dbThumbInterval));
        int delta = target - m_pList->GetScrollPos(SB_HORZ);
        if (delta)
            m_pList->Scroll(CSize(delta, 0));
    }
    LimitThumbPosition();
    Draw();
}

void CSkinHScrollBar::ScrollList(UINT nSBCode)
{
    if (m_pList && m_pList->m_hWnd)
        m_pList->SendMessage(WM_HSCROLL, MAKEWPARAM(nSBCode, 0), 0);
    UpdateThumbPosition();
}

void CSkinHScrollBar::StopTracking()
{
    KillTimer(kRepeatTimer);
    KillTimer(kDelayTimer);
    m_bRightArrow = m_bLeftArrow = m_bDragging = m_bThumbPressed = FALSE;
}

void CSkinHScrollBar::OnLButtonUp(UINT, CPoint point)
{
    // What the press started; releasing the capture below would otherwise clear it first.
    BOOL pressedOnThumb = m_bThumbPressed, pressedOnArrow = m_bLeftArrow || m_bRightArrow;
    UpdateThumbPosition();
    KillTimer(kRepeatTimer);
    KillTimer(kDelayTimer);
    m_bRightArrow = m_bLeftArrow = m_bDragging = m_bThumbPressed = FALSE;
    // ReleaseCapture sends WM_CAPTURECHANGED, which runs StopTracking; the flags are already clear
    // by then.
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();

    CRect client;
    GetClientRect(&client);
    CRect thumb(m_nThumbLeft, 0, m_nThumbLeft + kThumbWidth, kHitHeight);
    CRect left(0, 0, kArrowWidth, kHitHeight);
    CRect right(client.Width() - kArrowWidth, 0, client.Width(), kHitHeight);
    // Release on an arrow scrolls one line. Release in the channel pages toward the pointer, but
    // only when the press began off the thumb and the arrows, so a drag ends without a jump.
    if (left.PtInRect(point))
        ScrollList(SB_LINELEFT);
    else if (right.PtInRect(point))
        ScrollList(SB_LINERIGHT);
    else if (!thumb.PtInRect(point) && !pressedOnThumb && !pressedOnArrow)
        ScrollList(point.x <= m_nThumbLeft ? SB_PAGELEFT : SB_PAGERIGHT);
}

void CSkinHScrollBar::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kDelayTimer) {
        KillTimer(kDelayTimer);
        // The delay fires once, and repeating starts only if an arrow is still held. The repeat
        // timer stops itself once no arrow is held.
        if (m_bRightArrow || m_bLeftArrow)
            SetTimer(kRepeatTimer, kRepeatMs);
    } else if (nIDEvent == kRepeatTimer) {
        if (m_bRightArrow)
            ScrollList(SB_LINERIGHT);
        else if (m_bLeftArrow)
            ScrollList(SB_LINELEFT);
        else
            KillTimer(kRepeatTimer);
    }
}

LRESULT CSkinHScrollBar::OnCaptureChanged(WPARAM, LPARAM lParam)
{
    // Another window took the mouse: the button-up will not come here, so nothing stays held.
    if (reinterpret_cast<HWND>(lParam) != m_hWnd)
        StopTracking();
    return 0;
}
