/*
 * Hosts one player control inside a static window and turns its window messages into calls on
 * m_pPlayerControl: paint, timers, keys, mouse, palette, menu commands and a deferred-work
 * message. The player is created lazily, at WM_CREATE or by EnsurePlayer when a movie is opened or
 * a paint finds it unattached. DestroyPlayer frees it, so every handler checks the pointer first.
 * Handlers that let the player draw outside WM_PAINT bracket the call with BeginDC and EndDC,
 * which lend the window's DC and take it back. EndDC copes with the player being destroyed during
 * the call.
 */
#include "MovieStatic.h"

#include <shellapi.h>

// Zero entries are holes that OnKeyDown skips, so codes 7, 9, 10, 11 and 12 are never sent. For
// example, VK_BACK at index 7 goes to the player as code 8, VK_RETURN at index 12 as 13, and
// VK_TAB at index 17 as 18.
const UINT g_keyTable[19] = {
    VK_LEFT, VK_RIGHT, VK_HOME, VK_END, VK_INSERT, VK_DELETE, 0, VK_BACK, 0, 0,
    0, 0, VK_RETURN, VK_UP, VK_DOWN, VK_PRIOR, VK_NEXT, VK_TAB, VK_ESCAPE,
};

namespace {
const wchar_t kAboutPage[] = L"http://www.quorvalant.example/player/";
}

// Each menu command id is routed to one handler. WM_MOVIE_DEFERRED carries the quit and load
// requests to OnMovieDeferred.
BEGIN_MESSAGE_MAP(CMovieStatic, CStatic)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_WM_DESTROY()
    ON_WM_TIMER()
    ON_WM_CHAR()
    ON_WM_KEYDOWN()
    ON_WM_NCHITTEST()
    ON_WM_SETCURSOR()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_SIZE()
    ON_WM_ACTIVATEAPP()
    ON_WM_QUERYNEWPALETTE()
    ON_WM_PALETTECHANGED()
    ON_WM_CONTEXTMENU()
    ON_COMMAND(ID_MOVIE_ZOOMIN, OnZoomIn)
    ON_COMMAND(ID_MOVIE_ZOOMOUT, OnZoomOut)
    ON_COMMAND(ID_MOVIE_SHOWALL, OnShowAll)
    ON_COMMAND(ID_MOVIE_HIGHQUALITY, OnHighQuality)
    ON_COMMAND(ID_MOVIE_PLAY, OnPlay)
    ON_COMMAND(ID_MOVIE_LOOP, OnLoop)
    ON_COMMAND(ID_MOVIE_REWIND, OnRewind)
    ON_COMMAND(ID_MOVIE_FORWARD, OnForward)
    ON_COMMAND(ID_MOVIE_BACK, OnBack)
    ON_COMMAND(ID_MOVIE_ABOUT, OnAbout)
    ON_MESSAGE(WM_MOVIE_DEFERRED, OnMovieDeferred)
END_MESSAGE_MAP()

CMovieStatic::CMovieStatic() : m_pPlayerControl(nullptr), m_nZoom(0), m_bHighQuality(0) {}

CMovieStatic::~CMovieStatic() {}

// Returns false only when CreatePlayerControl yields null. With attach false, a new player is made
// but left without a window.
bool CMovieStatic::EnsurePlayer(bool attach)
{
    if (!m_pPlayerControl)
        m_pPlayerControl = CreatePlayerControl();
    if (!m_pPlayerControl)
        return false;
    // A player made before the window existed (WM_CREATE) gets it here.
    if (attach && m_hWnd && !m_pPlayerControl->AttachedWindow())
        m_pPlayerControl->AttachWindow(m_hWnd);
    return true;
}

void CMovieStatic::DestroyPlayer()
{
    if (!m_pPlayerControl)
        return;
    IPlayerControl* p = m_pPlayerControl;
    // The member is cleared before FreeBuffer and delete, so any handler reached during the
    // teardown sees null and skips its player call.
    m_pPlayerControl = nullptr;
    p->FreeBuffer();
    delete p;
}

int CMovieStatic::OpenMovie(const char* name)
{
    // Returns 0 when no player can be made; otherwise the player's Open result is passed back
    // unchanged.
    if (!EnsurePlayer(true))
        return 0;
    return m_pPlayerControl->Open(name);
}

void CMovieStatic::BeginDC()
{
    // Assumes a player exists, so callers test m_pPlayerControl first. The DC from GetDC is
    // released only by EndDC, so every BeginDC needs a matching EndDC.
    m_pPlayerControl->SetPlayerDC(::GetDC(m_hWnd));
}

void CMovieStatic::EndDC()
{
    // The player may be gone by now (its window destroyed under the call).
    if (!m_pPlayerControl)
        return;
    // The DC is read back from the player rather than kept here, so whatever the player holds at
    // the end is what gets released to this window.
    HDC hDC = m_pPlayerControl->GetPlayerDC();
    if (hDC)
        ::ReleaseDC(m_hWnd, hDC);
    m_pPlayerControl->SetPlayerDC(nullptr);
}

int CMovieStatic::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CStatic::OnCreate(lpCreateStruct) == -1)
        return -1;
    // The player is made but not attached here; attaching happens in EnsurePlayer, on OpenMovie or
    // on a paint.
    if (!m_pPlayerControl)
        m_pPlayerControl = CreatePlayerControl();
    return 0;
}

void CMovieStatic::OnPaint()
{
    CPaintDC dc(this);
    // CPaintDC has already validated the region, so an unattached player is attached now and draws
    // on a later paint.
    if (!m_pPlayerControl || !m_pPlayerControl->AttachedWindow())
    {
        // Nothing is drawn in this pass.
        EnsurePlayer(true);
        return;
    }
    // The paint DC is lent only for Repaint. The pointer is tested again afterwards in case the
    // player was destroyed during the call.
    m_pPlayerControl->SetPlayerDC(dc.m_hDC);
    RECT r;
    ::GetClientRect(m_hWnd, &r);
    // Repaint gets the client rectangle as left, top, right, bottom; left and top are always 0.
    m_pPlayerControl->Repaint(r.left, r.top, r.right, r.bottom);
    if (m_pPlayerControl)
        m_pPlayerControl->SetPlayerDC(nullptr);
}

void CMovieStatic::OnDestroy()
{
    CStatic::OnDestroy();
    // The player is destroyed only after the base handler has run.
    DestroyPlayer();
}

void CMovieStatic::OnTimer(UINT_PTR nIDEvent)
{
    if (m_pPlayerControl)
    {
        BeginDC();
        // Id 1 drives frames and id 2 the caret; any other id breaks into the debugger in debug
        // builds. The DC is lent around either call so the player can draw from a timer.
        if (nIDEvent == 1)
            m_pPlayerControl->OnFrameTimer();
        else if (nIDEvent == 2)
            m_pPlayerControl->OnCaretTimer();
        else
            AFX_DEBUG_BREAK();
        EndDC();
    }
    CStatic::OnTimer(nIDEvent);
}

void CMovieStatic::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // Tab, carriage return and backspace are dropped here because OnKeyDown already sends them
    // through g_keyTable, as codes 18, 13 and 8. Other characters go on as their own code with no
    // modifiers.
    if (m_pPlayerControl && nChar != 9 && nChar != 13 && nChar != 8)
        m_pPlayerControl->KeyInput(int(nChar), 0);
    CStatic::OnChar(nChar, nRepCnt, nFlags);
}

void CMovieStatic::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (m_pPlayerControl)
    {
        // Bit 0 is Shift and bit 1 is Control, as GetKeyState reports them for this message;
        // Ctrl+Shift gives 3.
        int modifiers = (::GetKeyState(VK_SHIFT) < 0 ? 1 : 0) | (::GetKeyState(VK_CONTROL) < 0 ? 2 : 0);
        // This is a linear scan in which the first match wins. The zero test keeps an nChar of 0
        // from matching a hole.
        for (int i = 0; i < 19; i++)
            if (g_keyTable[i] && g_keyTable[i] == nChar)
            {
                m_pPlayerControl->KeyInput(i + 1, modifiers);
                break;
            }
    }
    CStatic::OnKeyDown(nChar, nRepCnt, nFlags);
}

LRESULT CMovieStatic::OnNcHitTest(CPoint)
{
    // A static answers HTTRANSPARENT unless it notifies, which would hand the movie's mouse to
    // the dialog (where a press drags the window): the movie takes its whole rectangle.
    return HTCLIENT;
}

BOOL CMovieStatic::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    // When the player sets the cursor itself, returning TRUE keeps the base class from setting it
    // back.
    if (nHitTest == HTCLIENT && m_pPlayerControl && m_pPlayerControl->UpdateCursor())
        return TRUE;
    return CStatic::OnSetCursor(pWnd, nHitTest, message);
}

void CMovieStatic::OnMouseMove(UINT nFlags, CPoint point)
{
    if (m_pPlayerControl)
    {
        BeginDC();
        // The third argument is 1 while the left button is held, so the player can tell a drag
        // from a hover.
        m_pPlayerControl->MouseMove(point.x, point.y, (nFlags & MK_LBUTTON) ? 1 : 0);
        EndDC();
    }
    CStatic::OnMouseMove(nFlags, point);
}

void CMovieStatic::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (m_pPlayerControl)
    {
        ::SetCapture(m_hWnd);
        BeginDC();
        m_pPlayerControl->MouseDown(point.x, point.y);
        EndDC();
    }
    CStatic::OnLButtonDown(nFlags, point);
}

void CMovieStatic::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (m_pPlayerControl)
    {
        ::ReleaseCapture();
        BeginDC();
        m_pPlayerControl->MouseUp(point.x, point.y);
        EndDC();
    }
    CStatic::OnLButtonUp(nFlags, point);
}

void CMovieStatic::OnSize(UINT nType, int cx, int cy)
{
    CStatic::OnSize(nType, cx, cy);
    // The player's buffer is dropped on every size change, so no buffer sized for the old client
    // area is kept.
    if (m_pPlayerControl)
        m_pPlayerControl->FreeBuffer();
}

bool CMovieStatic::RealizeIdentityPalette()
{
    // The palette is selected as foreground and realized, then the old palette is restored as
    // background and the new one deleted. Only the count of changed entries survives, and
    // GDI_ERROR counts as no change.
    HPALETTE hPal = CreateIdentityPalette();
    if (!hPal)
        return false;
    HDC hDC = ::GetDC(m_hWnd);
    HPALETTE hOld = ::SelectPalette(hDC, hPal, FALSE);
    UINT changed = ::RealizePalette(hDC);
    ::SelectPalette(hDC, hOld, TRUE);
    ::ReleaseDC(m_hWnd, hDC);
    ::DeleteObject(hPal);
    return changed != 0 && changed != GDI_ERROR;
}

void CMovieStatic::OnActivateApp(BOOL bActive, DWORD dwThreadID)
{
    CStatic::OnActivateApp(bActive, dwThreadID);
    TRACE(L"Activated\n");
    if (bActive)
        RealizeIdentityPalette();
}

BOOL CMovieStatic::OnQueryNewPalette()
{
    TRACE(L"QueryNewPalette\n");
    // The buffer is freed only when realizing actually changed palette entries.
    if (RealizeIdentityPalette() && m_pPlayerControl)
        m_pPlayerControl->FreeBuffer();
    return CStatic::OnQueryNewPalette();
}

void CMovieStatic::OnPaletteChanged(CWnd* pFocusWnd)
{
    CStatic::OnPaletteChanged(pFocusWnd);
    // The change this window caused itself is skipped, so realizing here does not start another
    // round of palette changes.
    if (pFocusWnd && pFocusWnd->m_hWnd == m_hWnd)
        return;
    TRACE(L"QueryNewPalette\n");
    if (RealizeIdentityPalette() && m_pPlayerControl)
        m_pPlayerControl->FreeBuffer();
}

// The message is swallowed: nothing is shown and the base handler is not called.
void CMovieStatic::OnContextMenu(CWnd*, CPoint) {}

void CMovieStatic::OnZoomIn()
{
    if (!m_pPlayerControl)
        return;
    m_pPlayerControl->ZoomIn();
    // m_nZoom is zoom-in steps minus zoom-out steps. ShowAll leaves it unchanged.
    m_nZoom++;
}

void CMovieStatic::OnZoomOut()
{
    if (!m_pPlayerControl)
        return;
    m_nZoom--;
    m_pPlayerControl->ZoomOut();
}

void CMovieStatic::OnShowAll()
{
    if (m_pPlayerControl)
        m_pPlayerControl->ShowAll();
}

void CMovieStatic::OnHighQuality()
{
    if (!m_pPlayerControl)
        return;
    m_pPlayerControl->HighQuality();
    // The flag flips between 0 and 1 on each command.
    m_bHighQuality = !m_bHighQuality;
}

void CMovieStatic::OnPlay()
{
    if (m_pPlayerControl)
        m_pPlayerControl->Play();
}

void CMovieStatic::OnLoop()
{
    if (m_pPlayerControl)
        m_pPlayerControl->Loop();
}

void CMovieStatic::OnRewind()
{
    if (m_pPlayerControl)
        m_pPlayerControl->Rewind();
}

void CMovieStatic::OnForward()
{
    if (m_pPlayerControl)
        m_pPlayerControl->Forward();
}

void CMovieStatic::OnBack()
{
    if (m_pPlayerControl)
        m_pPlayerControl->Back();
}

void CMovieStatic::OnAbout()
{
    ::ShellExecuteW(nullptr, L"open", kAboutPage, nullptr, nullptr, SW_SHOWNORMAL);
}

LRESULT CMovieStatic::OnMovieDeferred(WPARAM wParam, LPARAM)
{
    // A quit destroys this control's window, and OnDestroy then frees the player. A load runs the
    // player's deferred work with the DC lent. Any other wParam is ignored.
    if (wParam == kMovieDeferQuit)
    {
        DestroyWindow();
    }
    else if (wParam == kMovieDeferLoad && m_pPlayerControl)
    {
        BeginDC();
        m_pPlayerControl->RunDeferred();
        EndDC();
    }
    return 0;
}
