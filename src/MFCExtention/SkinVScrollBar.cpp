/*
 * A vertical bar that mirrors and drives a list's vertical scroll. UpdateThumbPosition reads the
 * list's scroll position and limit, converts them to a thumb top through PixelsPerUnit, clamps it
 * and redraws; the list calls it on its scroll-related messages. A press captures the mouse and
 * records which part was hit: arrows start the delay timer, which hands over to the repeat timer,
 * and moves while the thumb is pressed scroll the list by whole rows. Release makes the single
 * line or page step. StopTracking, run on release or when capture is lost, kills both timers and
 * clears the press flags.
 */
#include "MFCExtention/SkinVScrollBar.h"

#include "MFCExtention/MemDC.h"

#include <cmath>

namespace {

// Example: an arrow held for one second scrolls once a line after 250 ms of delay, then every 50
// ms, about 15 lines, plus one more on release over that arrow.
const UINT_PTR kRepeatTimer = 1;  // a held arrow scrolls on every tick
const UINT_PTR kDelayTimer = 2;   // the wait before a held arrow starts repeating
const UINT kRepeatMs = 50;
const UINT kDelayMs = 250;

} // namespace

BEGIN_MESSAGE_MAP(CSkinVScrollBar, CWnd)
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_TIMER()
    ON_MESSAGE(WM_CAPTURECHANGED, OnCaptureChanged)
END_MESSAGE_MAP()

CSkinVScrollBar::CSkinVScrollBar()
    : m_pList(nullptr), m_bUpArrow(FALSE), m_bDownArrow(FALSE), m_bThumbPressed(FALSE),
      m_nThumbTop(kTravelStart), m_dbThumbInterval(0)
{
}

BOOL CSkinVScrollBar::Create(CListCtrl* pList, const RECT& rect, UINT nID)
{
    if (!pList || !pList->m_hWnd)
        return FALSE;
    m_pList = pList;
    // The class has no background brush, so the bar draws every pixel itself.
    LPCTSTR cls = AfxRegisterWndClass(0, ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)));
    // Created in the list's parent, so the bar is the list's sibling; WS_CLIPSIBLINGS keeps it
    // from painting over its neighbours.
    return CWnd::Create(cls, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, rect, pList->GetParent(), nID);
}

double CSkinVScrollBar::PixelsPerUnit(int nLimit) const
{
    CRect client;
    GetClientRect(&client);
    // Example: a 298-pixel bar gives 200 pixels of travel; with a limit of 50 that is 4 pixels per
    // unit.
    int travel = client.Height() - 98;
    if (nLimit <= 0 || travel <= 0)
        return 0;
    return double(travel) / double(nLimit);
}

void CSkinVScrollBar::UpdateThumbPosition()
{
    if (!m_hWnd || !m_pList || !m_pList->m_hWnd)
        return;
    int pos = m_pList->GetScrollPos(SB_VERT);
    int limit = m_pList->GetScrollLimit(SB_VERT);
    m_dbThumbInterval = PixelsPerUnit(limit);
    // Truncated, so positions round down: position 7 at 4.0 pixels per unit gives 28 + 36 = 64;
    // with a rate of 0 the thumb sits at kTravelStart.
    m_nThumbTop = int(std::trunc(m_dbThumbInterval * pos)) + kTravelStart;
    LimitThumbPosition();
    Draw();
}

void CSkinVScrollBar::LimitThumbPosition()
{
    CRect client;
    GetClientRect(&client);
    // Example: in a 298-pixel bar a top above 235 is set back to 236. The lower clamp runs second,
    // so on a bar too short for both it wins.
    if (m_nThumbTop + kThumbHeight > client.bottom - 37)
        m_nThumbTop = client.bottom - 62;
    if (m_nThumbTop < client.top + kTravelStart)
        m_nThumbTop = client.top + kTravelStart;
}

void CSkinVScrollBar::Draw()
{
    if (!m_hWnd)
        return;
    // Drawing through a client DC lets the thumb move at once, outside WM_PAINT.
    CClientDC dc(this);
    CRect client;
    GetClientRect(&client);
    CMemDC mem(&dc, &client);
    int h = client.Height();
    mem.FillSolidRect(&client, RGB(74, 82, 107));
    m_cap.Draw(&mem, 0, 0, 12, kCapHeight);
    m_up.Draw(&mem, 0, kCapHeight, 12, kArrowHeight);
    // The channel is stretched to the bottom and the down arrow and corner are then drawn over its
    // lower end, so the order of these calls matters.
    m_channel.Draw(&mem, 0, 37, 12, h - 37);
    m_down.Draw(&mem, 0, h - 37, 12, kArrowHeight);
    m_corner.Draw(&mem, 1, h - 11, 11, 11);
    // The thumb is drawn last, on top, and only while the list can scroll.
    if (m_pList && m_pList->m_hWnd && m_pList->GetScrollLimit(SB_VERT) != 0)
        m_thumb.Draw(&mem, 0, m_nThumbTop, 12, kThumbHeight);
}

BOOL CSkinVScrollBar::OnEraseBkgnd(CDC* pDC) { return CWnd::OnEraseBkgnd(pDC); }

void CSkinVScrollBar::OnPaint()
{
    // The CPaintDC validates the update region; without it WM_PAINT would keep arriving.
    CPaintDC dc(this);
    Draw();
}

void CSkinVScrollBar::OnLButtonDown(UINT, CPoint point)
{
    // Capture is taken for every press, so the release comes here even when the mouse leaves the
    // bar.
    SetCapture();
    CRect client;
    GetClientRect(&client);
    int h = client.Height();
    CRect thumb(0, m_nThumbTop, kHitWidth, m_nThumbTop + kThumbHeight);
    CRect up(0, 11, kHitWidth, 37);
    CRect down(0, h - 37, kHitWidth, h - 11);
    // The thumb is tested first, so it wins where it overlaps an arrow; a press on the channel
    // sets no flag and is acted on at release.
    if (thumb.PtInRect(point)) {
        m_bThumbPressed = TRUE;
    } else if (down.PtInRect(point)) {
        m_bDownArrow = TRUE;
        SetTimer(kDelayTimer, kDelayMs);
    } else if (up.PtInRect(point)) {
        m_bUpArrow = TRUE;
        SetTimer(kDelayTimer, kDelayMs);
    }
}

void CSkinVScrollBar::OnMouseMove(UINT, CPoint point)
{
    if (!m_bThumbPressed || !m_pList || !m_pList->m_hWnd)
        return;
    // The thumb is centred on the cursor. Example: y 113 gives top 100; at 4 pixels per unit the
    // target is trunc(64 / 4) = 16; from position 10 the list scrolls 6 rows, Scroll taking
    // pixels, so 6 times item 0's height.
    m_nThumbTop = point.y - kThumbHeight / 2;
    int limit = m_pList->GetScrollLimit(SB_VERT);
    m_dbThumbInterval = PixelsPerUnit(limit);
    CRect row;
    if (m_dbThumbInterval > 0 && m_pList->GetItemCount() > 0 && m_pList->GetItemRect(0, &row, LVIR_BOUNDS)) {
        int target = int(std::trunc(double(m_nThumbTop - kTravelStart) / m_dbThumbInterval));
        int rows = target - m_pList->GetScrollPos(SB_VERT);
        if (rows)
            m_pList->Scroll(CSize(0, rows * row.Height()));
    }
    LimitThumbPosition();
    Draw();
}

void CSkinVScrollBar::ScrollList(UINT nSBCode)
{
    if (m_pList && m_pList->m_hWnd)
        m_pList->SendMessage(WM_VSCROLL, MAKEWPARAM(nSBCode, 0), 0);
    UpdateThumbPosition();
}

void CSkinVScrollBar::StopTracking()
{
    KillTimer(kRepeatTimer);
    KillTimer(kDelayTimer);
    m_bUpArrow = m_bDownArrow = m_bThumbPressed = FALSE;
}

void CSkinVScrollBar::OnLButtonUp(UINT, CPoint point)
{
    // What the press started; releasing the capture below would otherwise clear it first.
    BOOL pressedUp = m_bUpArrow, pressedDown = m_bDownArrow, pressedOnThumb = m_bThumbPressed;
    // Resyncing first snaps a dragged thumb to the list's real position before the hit tests use
    // it.
    UpdateThumbPosition();
    StopTracking();
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();

    CRect client;
    GetClientRect(&client);
    int h = client.Height();
    CRect thumb(0, m_nThumbTop, kHitWidth, m_nThumbTop + kThumbHeight);
    CRect up(0, 11, kHitWidth, 37);
    CRect down(0, h - 37, kHitWidth, h - 11);
    BOOL onUp = up.PtInRect(point), onDown = down.PtInRect(point);
    // A line step needs the release over the same arrow that was pressed; a page step needs a
    // press and release both on the channel outside the thumb, with a release at or above the
    // thumb's top paging up.
    if (onUp && pressedUp)
        ScrollList(SB_LINEUP);
    else if (onDown && pressedDown)
        ScrollList(SB_LINEDOWN);
    else if (!onUp && !onDown && !thumb.PtInRect(point) && !pressedOnThumb && !pressedUp && !pressedDown)
        ScrollList(point.y <= m_nThumbTop ? SB_PAGEUP : SB_PAGEDOWN);
}

void CSkinVScrollBar::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kDelayTimer) {
        // The delay timer fires once; repeating starts only if an arrow is still held, and the
        // down arrow is checked first.
        KillTimer(kDelayTimer);
        if (m_bUpArrow || m_bDownArrow)
            SetTimer(kRepeatTimer, kRepeatMs);
    } else if (nIDEvent == kRepeatTimer) {
        if (m_bDownArrow)
            ScrollList(SB_LINEDOWN);
        else if (m_bUpArrow)
            ScrollList(SB_LINEUP);
        else
            KillTimer(kRepeatTimer);
    }
}

LRESULT CSkinVScrollBar::OnCaptureChanged(WPARAM, LPARAM lParam)
{
    // Another window took the mouse: the button-up will not come here, so nothing stays held.
    if (reinterpret_cast<HWND>(lParam) != m_hWnd)
        StopTracking();
    return 0;
}
