/*
 * Test harness for the movie control. A fake millisecond clock is handed to the movie host in
 * place of the system one. Helpers read a movie's stage size from its header, fetch or plant movie
 * bytes as MOVIERESOURCE resources, and capture a window's client area. Viewer owns a popup frame
 * with a CMovieStatic child; after Create and Open, tests drive it with Send, StepFrame and Pump.
 * StopRealTimers removes the real timers, so frames then advance only through ticks the test
 * sends.
 */
#include "MovieViewer.h"

#include <algorithm>
#include <cstring>

namespace movieview {

namespace {

// Shared by every Viewer; only UseFakeClock and AdvanceFakeClock change it.
uint32_t g_fakeTime = 1000;
uint32_t FakeClock() { return g_fakeTime; }

LRESULT CALLBACK FrameProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return ::DefWindowProcW(hWnd, msg, wParam, lParam);
}

}  // namespace

void UseFakeClock(uint32_t start)
{
    g_fakeTime = start;
    SetMovieHostClock(&FakeClock);
}

void AdvanceFakeClock(uint32_t ms) { g_fakeTime += ms; }

void UseSystemClock() { SetMovieHostClock(nullptr); }

bool MovieSize(const std::vector<uint8_t>& b, int* width, int* height)
{
    if (b.size() < 17 || b[0] != 'F' || b[1] != 'W' || b[2] != 'S')
        return false;
    // RECT: 5-bit field size, then xmin, xmax, ymin, ymax.
    uint32_t pos = 8 * 8;
    // Reads n bits most significant first, crossing byte boundaries; at pos 64 it takes bit 7 of
    // byte 8 first.
    auto bits = [&](int n) {
        int32_t v = 0;
        for (int i = 0; i < n; i++, pos++)
            v = (v << 1) | ((b[pos >> 3] >> (7 - (pos & 7))) & 1);
        return v;
    };
    int nb = bits(5);
    // With nb = 15 at pos 69, the four fields end at bit 129, and (69 + 60 + 7) / 8 = 17 bytes
    // must be present.
    if ((pos + 4 * nb + 7) / 8 > b.size())
        return false;
    // Sign-extends an n-bit field: with n = 4 the raw 1110 (14) has its top bit set and becomes 14
    // - 16 = -2.
    auto sbits = [&](int n) {
        int32_t v = bits(n);
        if (n && (v & (1 << (n - 1))))
            v -= 1 << n;
        return v;
    };
    // Coordinates are in twentieths of a pixel, so x0 = 0 and x1 = 13760 give a width of 688.
    int32_t x0 = sbits(nb), x1 = sbits(nb), y0 = sbits(nb), y1 = sbits(nb);
    *width = (x1 - x0) / 20;
    *height = (y1 - y0) / 20;
    // Empty, inverted or wider or taller than 4096 pixels counts as unreadable.
    return *width > 0 && *height > 0 && *width <= 4096 && *height <= 4096;
}

std::vector<uint8_t> ResourceMovie(int id)
{
    HMODULE h = AfxGetResourceHandle();
    // Searches whichever module AfxSetResourceHandle last chose, which UseMovieBytes may have
    // switched.
    HRSRC info = ::FindResourceW(h, MAKEINTRESOURCEW(id), L"MOVIERESOURCE");
    HGLOBAL data = info ? ::LoadResource(h, info) : nullptr;
    const uint8_t* p = data ? static_cast<const uint8_t*>(::LockResource(data)) : nullptr;
    if (!p)
        return {};
    return std::vector<uint8_t>(p, p + ::SizeofResource(h, info));
}

// Copies the running executable to a temporary file, writes the bytes into it as MOVIERESOURCE id,
// and loads the copy as data.
bool UseMovieBytes(const std::vector<uint8_t>& bytes, int id, std::string* error)
{
    wchar_t self[MAX_PATH], dir[MAX_PATH], copy[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    ::GetTempPathW(MAX_PATH, dir);
    ::GetTempFileNameW(dir, L"mvr", 0, copy);
    if (!::CopyFileW(self, copy, FALSE))
    {
        *error = "cannot copy the program";
        return false;
    }
    HANDLE hUpdate = ::BeginUpdateResourceW(copy, FALSE);
    bool ok = hUpdate && ::UpdateResourceW(hUpdate, L"MOVIERESOURCE", MAKEINTRESOURCEW(id), 0,
                                           const_cast<uint8_t*>(bytes.data()), DWORD(bytes.size()));
    // The update is discarded when writing failed, and a failed commit also counts as failure.
    if (hUpdate && !::EndUpdateResourceW(hUpdate, !ok))
        ok = false;
    HMODULE h = ok ? ::LoadLibraryExW(copy, nullptr, LOAD_LIBRARY_AS_DATAFILE) : nullptr;
    if (!h)
    {
        *error = "cannot put the movie into a resource module";
        return false;
    }
    // From here on, resource lookups go to the copy instead of the program.
    AfxSetResourceHandle(h);
    return true;
}

windriver::Image CaptureClient(HWND hWnd, const RECT* rect)
{
    RECT cr;
    ::GetClientRect(hWnd, &cr);
    // Without rect the whole client area is captured; rect is in client coordinates.
    RECT r = rect ? *rect : cr;
    HDC dc = ::GetDC(hWnd);
    windriver::Image img = windriver::CaptureDC(dc, r.left, r.top, r.right - r.left, r.bottom - r.top);
    ::ReleaseDC(hWnd, dc);
    return img;
}

Viewer::Viewer() : m_hFrame(nullptr) {}

Viewer::~Viewer() { Destroy(); }

bool Viewer::Create(int w, int h)
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = FrameProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    // 32512 is the numeric id of IDC_ARROW.
    wc.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = L"MovieViewFrame";
    ::RegisterClassW(&wc);
    // RegisterClassW's result is ignored, so a later Create reuses the class registered by the
    // first.
    m_hFrame = ::CreateWindowExW(0, L"MovieViewFrame", L"Movie view", WS_POPUP | WS_VISIBLE, 0, 0, w, h, nullptr,
                                 nullptr, wc.hInstance, nullptr);
    if (!m_hFrame)
        return false;
    CWnd* parent = CWnd::FromHandle(m_hFrame);
    RECT r = {0, 0, w, h};
    if (!m_control.Create(L"", WS_CHILD | WS_VISIBLE | SS_NOTIFY, r, parent, 1000))
        return false;
    // Lets creation and first paint messages be handled before a test captures anything.
    Pump(50);
    return true;
}

void Viewer::Destroy()
{
    // The control may already be gone, for example after a QUIT command closed it from the message
    // loop.
    if (m_control.m_hWnd && ::IsWindow(m_control.m_hWnd))
        m_control.DestroyWindow();
    if (m_hFrame)
        ::DestroyWindow(m_hFrame);
    m_hFrame = nullptr;
}

SMovieHost* Viewer::Host()
{
    // The host is reached only through the concrete SPlayerControl; null when no player exists.
    auto* p = static_cast<SPlayerControl*>(m_control.m_pPlayerControl);
    return p ? &p->Host() : nullptr;
}

int Viewer::Open(int resourceId, bool highQuality)
{
    MovieResourceId = resourceId;
    int result = m_control.OpenMovie("movie.swf");
    // Low quality is applied to whatever player OpenMovie left in place.
    if (!highQuality && m_control.m_pPlayerControl)
        m_control.m_pPlayerControl->LowQuality();
    ::InvalidateRect(Control(), nullptr, FALSE);
    ::UpdateWindow(Control());
    return result;
}

// Kills timer ids 1 and 2 and drains WM_TIMER messages already queued, so only ticks the test
// sends advance frames.
void Viewer::StopRealTimers()
{
    ::KillTimer(Control(), 1);
    ::KillTimer(Control(), 2);
    MSG msg;
    while (::PeekMessageW(&msg, Control(), WM_TIMER, WM_TIMER, PM_REMOVE))
    {
    }
}

LRESULT Viewer::Send(UINT msg, WPARAM wParam, LPARAM lParam)
{
    LRESULT r = ::SendMessageW(Control(), msg, wParam, lParam);
    // The message may have destroyed the control, so pending invalid regions are painted only if
    // it still exists.
    if (::IsWindow(Control()))
        ::UpdateWindow(Control());
    return r;
}

bool Viewer::StepFrame()
{
    SMovieHost* host = Host();
    if (!host)
        return false;
    // Success is a change of frame number or of the end flag, since a movie at its last frame may
    // stop without the number moving.
    int before = host->level0.currentFrame;
    bool wasAtEnd = host->level0.atEnd;
    int32_t interval = host->level0.frameInterval > 0 ? host->level0.frameInterval : movie::kDefaultFrameIntervalMs;
    // Ten ticks per frame: an 83 ms interval gives 8 ms ticks, and at least 1 ms so the clock
    // always moves.
    int32_t period = std::max<int32_t>(interval / 10, 1);
    for (int i = 0; i < 1000; i++)
    {
        AdvanceFakeClock(uint32_t(period));
        Send(WM_TIMER, 1);
        host = Host();
        if (!host)
            return false;
        if (host->level0.currentFrame != before || host->level0.atEnd != wasAtEnd)
            return true;
        // Gives up once more than four intervals pass with no change, as for a stopped movie.
        if (i * period > 4 * interval)
            break;
    }
    return false;
}

void Viewer::Pump(DWORD ms)
{
    DWORD end = ::GetTickCount() + ms;
    for (;;)
    {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        // The signed difference stays correct when GetTickCount wraps around.
        int32_t left = int32_t(end - ::GetTickCount());
        if (left <= 0)
            break;
        // Sleeps until a message comes, as a program's message loop does.
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, DWORD(left), QS_ALLINPUT);
    }
}

}  // namespace movieview
