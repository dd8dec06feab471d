#include "MovieCtrl/win32/SMovieHost.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "framework/CWinApp.h"
#include "framework/Debug.h"
#include "MovieCtrl/win32/MovieHost.h"
#include "MovieCtrl/win32/SNativeSound.h"

int MovieResourceId = 224;

namespace {

const WORD kCursorIds[kMovieCursorKinds] = {32512 /* arrow */, 32651 /* help */, 32515 /* cross */, 32513 /* I-beam */};

bool SameNoCase(const char* a, const char* b) { return ::lstrcmpiA(a, b) == 0; }

uint32_t SystemClock() { return ::timeGetTime(); }
SMovieClock g_clock = &SystemClock;

}  // namespace

// Movies play their sound on the wave device: installed before the first player is made.
static const bool g_nativeSoundInstalled = InstallNativeSound();

SMovieHost::SMovieHost()
    : m_hWnd(nullptr), m_frameTimer(0), m_caretTimer(0), m_hDC(nullptr), m_hSavedMenu(nullptr), m_streaming(0),
      m_loadPosted(false)
{
    for (HCURSOR& c : m_cursors)
        c = nullptr;
    // GetTime counts from the player's making (the clock is the host's, so not before now).
    startTime = Now();
}

SMovieHost::~SMovieHost()
{
    // The host part goes first: reset the movie while the host operations still work.
    ResetMovie();
}

void SMovieHost::AttachWindow(HWND hWnd)
{
    m_hWnd = hWnd;
    for (int i = 0; i < kMovieCursorKinds; i++)
        m_cursors[i] = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(kCursorIds[i]));
}

HDC SMovieHost::GetPlayerDC()
{
    if (!m_hDC)
        AFX_DEBUG_BREAK();
    return m_hDC;
}

int SMovieHost::StartTimers(int32_t frameMs, int32_t caretMs)
{
    if (!movieStarted)
        return 0;
    if (frameMs <= 0 || caretMs <= 0)
        AFX_DEBUG_BREAK();
    // Without a window the timers would be the thread's, with nothing to receive them.
    if (!m_hWnd)
        return 0;
    m_frameTimer = ::SetTimer(m_hWnd, 1, UINT(frameMs), nullptr);
    m_caretTimer = ::SetTimer(m_hWnd, 2, UINT(caretMs), nullptr);
    return 1;
}

void SMovieHost::StopTimers()
{
    if (m_hWnd)
    {
        ::KillTimer(m_hWnd, m_frameTimer);
        ::KillTimer(m_hWnd, m_caretTimer);
    }
    m_frameTimer = m_caretTimer = 0;
}

void SMovieHost::InvalidateWindow()
{
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void SMovieHost::GetWindowClientRect(movie::SRect* out)
{
    out->xmin = out->xmax = out->ymin = out->ymax = 0;
    RECT r;
    if (m_hWnd && ::GetClientRect(m_hWnd, &r))
    {
        out->xmax = r.right - r.left;
        out->ymax = r.bottom - r.top;
    }
}

void SMovieHost::HostGetURL(const char* url, const char* window, movie::SLoadRequest* request)
{
    if (m_streaming > 0)
    {
        // Asked for while another movie streams in (its first frame's actions run inside that
        // load): loading now would nest loads without end. The message loop picks it up.
        try
        {
            m_deferred.push_back({url ? url : "", window ? window : "", request});
        }
        catch (const std::bad_alloc&)
        {
            TRACE(L"Deferred load dropped: out of memory\n");
            return;
        }
        PostDeferred(kMovieDeferLoad);
        return;
    }
    // The name selects nothing: the movie is the resource whose id the application set.
    HINSTANCE hModule = AfxGetResourceHandle();
    HRSRC hInfo = ::FindResourceW(hModule, MAKEINTRESOURCEW(MovieResourceId & 0xFFFF), L"MOVIERESOURCE");
    HGLOBAL hData = hInfo ? ::LoadResource(hModule, hInfo) : nullptr;
    const uint8_t* data = hData ? static_cast<const uint8_t*>(::LockResource(hData)) : nullptr;
    ASSERT(data && hData);
    uint32_t size = data ? uint32_t(::SizeofResource(hModule, hInfo)) : 0;

    movie::SStreamRecord stream = {};
    m_streaming++;
    StreamInNew(&stream, url, request);
    if (data && size)
        StreamInWrite(&stream, data, size);
    StreamInDestroy(&stream);
    m_streaming--;
}

void SMovieHost::PostDeferred(WPARAM what)
{
    if (what == kMovieDeferLoad)
    {
        if (m_loadPosted)
            return;
        m_loadPosted = true;
    }
    if (!m_hWnd || !::PostMessageW(m_hWnd, WM_MOVIE_DEFERRED, what, 0))
    {
        // Nothing will come back: a later load asks again.
        if (what == kMovieDeferLoad)
            m_loadPosted = false;
    }
}

void SMovieHost::RunDeferredLoads()
{
    m_loadPosted = false;
    // Taken out first: a load may ask for more, which then waits for the next message.
    std::vector<Deferred> loads;
    loads.swap(m_deferred);
    for (const Deferred& d : loads)
        HostGetURL(d.url.c_str(), d.window.c_str(), d.request);
}

movie::SStreamRecord* SMovieHost::HostAbortStream(movie::SStreamRecord* stream)
{
    stream->timeline = nullptr;
    return stream;
}

void SMovieHost::HostCommand(const char* command, const char* args)
{
    if (!command || !m_hWnd)
        return;
    if (!args)
        args = "";
    if (SameNoCase(command, "quit"))
    {
        // Destroying the window here would delete this player under its own call: the control
        // destroys its window when the message comes back.
        PostDeferred(kMovieDeferQuit);
    }
    else if (SameNoCase(command, "fullscreen"))
    {
        ::ShowWindow(m_hWnd, movie::StringToBool(args) ? SW_MAXIMIZE : SW_RESTORE);
    }
    else if (SameNoCase(command, "allowscale"))
    {
        scaleMode = movie::StringToBool(args) ? 0 : 3;
        RecomputeView(2);
    }
    else if (SameNoCase(command, "exec"))
    {
        size_t n = std::strcspn(args, " ");
        char* program = static_cast<char*>(std::malloc(n + 1));
        if (!program)
            return;
        std::memcpy(program, args, n);
        program[n] = 0;
        ::WinExec(program, SW_SHOW);
        std::free(program);
    }
    else if (SameNoCase(command, "showmenu"))
    {
        menuShown = movie::StringToBool(args);
        // A child window has no menu: what GetMenu returns for it is its control id.
        bool child = (::GetWindowLongPtrW(m_hWnd, GWL_STYLE) & WS_CHILD) != 0;
        if (child)
        {
        }
        else if (menuShown)
        {
            ::SetMenu(m_hWnd, m_hSavedMenu);
        }
        else if (HMENU hMenu = ::GetMenu(m_hWnd))
        {
            m_hSavedMenu = hMenu;
            ::SetMenu(m_hWnd, nullptr);
        }
    }
}

void SMovieHost::UpdateHostState(const movie::SHostState&)
{
    if (m_hWnd)
        ::GetMenu(m_hWnd);
}

int SMovieHost::UpdateCursor()
{
    int kind = GetCursorKind();
    if (kind < 0 || kind >= kMovieCursorKinds || !m_cursors[kind])
        return 0;
    ::SetCursor(m_cursors[kind]);
    return 1;
}

uint32_t SMovieHost::HostTime() { return g_clock(); }

void SetMovieHostClock(SMovieClock clock) { g_clock = clock ? clock : &SystemClock; }

bool SMovieHost::CreateHostBits(movie::CBitBuffer* target, const movie::SRect& client)
{
    return m_native.Create(target, client.xmax - client.xmin, client.ymax - client.ymin);
}

void SMovieHost::BltBits(const movie::SRect& r)
{
    if (!m_hDC)
    {
        // Drawn outside a message that lent a DC (a command): the next paint copies it.
        if (m_hWnd)
        {
            RECT rc = {r.xmin, r.ymin, r.xmax, r.ymax};
            ::InvalidateRect(m_hWnd, &rc, FALSE);
        }
        return;
    }
    m_native.Blit(m_hDC, bits, r.xmin, r.ymin, r.xmax - r.xmin, r.ymax - r.ymin, r.xmin, r.ymin);
}

void SMovieHost::BltRects(const movie::SRect* rects, int count)
{
    if (!m_hDC)
    {
        for (int i = 0; i < count; i++)
            BltBits(rects[i]);
        return;
    }
    m_native.BlitRects(m_hDC, bits, rects, count);
}

void SMovieHost::BltWhite()
{
    if (!m_hDC || !m_hWnd)
        return;
    RECT r;
    ::GetClientRect(m_hWnd, &r);
    ::BitBlt(m_hDC, 0, 0, r.right + 1, r.bottom + 1, nullptr, 0, 0, WHITENESS);
}
