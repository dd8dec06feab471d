/*
 * Reads the window's own scroll-bar state and works out the highest position the bar can reach.
 */
#include "framework/CWnd.h"

BOOL CWnd::GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask) const
{
    lpScrollInfo->cbSize = sizeof(SCROLLINFO);
    lpScrollInfo->fMask = nMask;
    return ::GetScrollInfo(m_hWnd, nBar, lpScrollInfo);
}

int CWnd::GetScrollLimit(int nBar) const
{
    SCROLLINFO si = {};
    if (!GetScrollInfo(nBar, &si, SIF_RANGE | SIF_PAGE))
        return 0;
    int limit = si.nMax;
    // Example: range 0..99 with page 10 gives 99 - 9 = 90.
    if (si.nPage > 0)
        limit -= int(si.nPage) - 1;
    return limit < si.nMin ? si.nMin : limit;
}
