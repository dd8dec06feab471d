// movieview [MOVIE.swf | --id N] [--frames N --out DIR] [--quality low|high] [--seconds S]
//           [--floor ticks|frames]
// Plays a movie in the movie control. With --out it steps the frames itself and writes what the
// window shows as DIR\frame0001.png onwards; otherwise it plays in real time for S seconds (or
// until the window closes) and prints the CPU time it took. With --floor nothing is played: a bare
// window of the movie's size copies the rectangles the movie's frames draw (recorded beforehand)
// from bits in the screen's format, at the movie's frame rate, on a timer of the control's period
// that takes the window's DC at every tick (ticks) or only when it copies (frames), so that the
// system's own share of playing the movie can be told from the player's.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <fstream>
#include <iterator>
#include <string>

#include "MovieViewer.h"
#include "WindowDriver.h"
#include "MovieCtrl/sound/SMovieSound.h"
#include "MovieCtrl/win32/SNativeBits.h"
#include "MovieCtrl/win32/SNativeSound.h"
#include "support/STestHost.h"

namespace {

double CpuSeconds()
{
    FILETIME created, ended, kernel, user;
    ::GetProcessTimes(::GetCurrentProcess(), &created, &ended, &kernel, &user);
    auto s = [](const FILETIME& t) { return (double(t.dwHighDateTime) * 4294967296.0 + t.dwLowDateTime) / 1e7; };
    return s(kernel) + s(user);
}

std::string Narrow(const wchar_t* s)
{
    std::string out;
    for (; *s; s++)
        out += char(*s < 128 ? *s : '?');
    return out;
}

// The rectangles each frame of a movie copies to the window, played through the test host in
// memory (the sound mixer set aside, so that no device opens).
class RectRecorder : public movie_test::TestHost
{
public:
    using TestHost::TestHost;
    void BltRects(const movie::SRect* rects, int count) override { drawn.insert(drawn.end(), rects, rects + count); }
    std::vector<movie::SRect> drawn;
};

struct Floor
{
    std::vector<std::vector<movie::SRect>> frames;
    movie::CBitBuffer bits;
    SNativeBits native;
    DWORD interval = 83, next = 0, end = 0;
    size_t at = 0;
    bool dcEveryTick = true;
};
Floor* g_floor;

LRESULT CALLBACK FloorProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg != WM_TIMER || !g_floor)
        return ::DefWindowProcW(hWnd, msg, wParam, lParam);
    Floor& f = *g_floor;
    DWORD now = ::timeGetTime();
    if (int32_t(now - f.end) >= 0)
        ::PostQuitMessage(0);
    bool due = int32_t(now - f.next) >= 0;
    if (!due && !f.dcEveryTick)
        return 0;
    HDC dc = ::GetDC(hWnd);
    if (due) {
        const std::vector<movie::SRect>& r = f.frames[f.at++ % f.frames.size()];
        if (!r.empty())
            f.native.BlitRects(dc, f.bits, r.data(), int(r.size()));
        f.next = now + f.interval;
    }
    ::ReleaseDC(hWnd, dc);
    return 0;
}

int RunFloor(const std::vector<uint8_t>& movie, int w, int h, bool dcEveryTick, double seconds)
{
    Floor f;
    f.dcEveryTick = dcEveryTick;
    {
        movie::MovieSound().SetMixer(nullptr);
        RectRecorder rec{uint32_t(w), uint32_t(h)};
        rec.AddMovie("movie.swf", movie);
        rec.Open("movie.swf");
        int count = std::max(rec.level0.frameCount, 1);
        for (int i = 0; i < count; i++) {
            rec.drawn.clear();
            rec.StepFrame();
            f.frames.push_back(rec.drawn);
        }
        if (rec.level0.frameInterval > 0)
            f.interval = DWORD(rec.level0.frameInterval);
        movie::MovieSound().SetMixer(&NativeSoundMixer());
    }
    size_t pixels = 0;
    for (const auto& r : f.frames)
        for (const movie::SRect& x : r)
            pixels += size_t(x.xmax - x.xmin) * size_t(x.ymax - x.ymin);
    WNDCLASSW wc = {};
    wc.lpfnWndProc = FloorProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"MovieViewFloor";
    ::RegisterClassW(&wc);
    HWND hWnd = ::CreateWindowExW(0, wc.lpszClassName, L"Movie view", WS_POPUP | WS_VISIBLE, 0, 0, w, h, nullptr,
                                  nullptr, wc.hInstance, nullptr);
    if (!hWnd || !f.native.Create(&f.bits, w, h)) {
        std::fprintf(stderr, "movieview: no window (no display?)\n");
        return 1;
    }
    g_floor = &f;
    double cpu0 = CpuSeconds();
    DWORD t0 = ::timeGetTime();
    f.next = t0;
    f.end = t0 + DWORD(seconds * 1000);
    ::SetTimer(hWnd, 1, std::max<UINT>(f.interval / 10, 1), nullptr);
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0)
        ::DispatchMessageW(&msg);
    double wall = (::timeGetTime() - t0) / 1000.0, cpu = CpuSeconds() - cpu0;
    g_floor = nullptr;
    ::DestroyWindow(hWnd);
    std::printf("copied %zu frames' rectangles (%zu pixels a pass) for %.2f s, CPU %.3f s (%.2f%% of one core)\n",
                f.frames.size(), pixels, wall, cpu, 100.0 * cpu / wall);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    const wchar_t* path = nullptr;
    const wchar_t* outDir = nullptr;
    int id = 0, frames = 1;
    double seconds = 0;
    bool high = true;
    std::wstring floor;
    for (int i = 1; i < argc; i++)
    {
        std::wstring a = argv[i];
        if (a == L"--id" && i + 1 < argc)
            id = _wtoi(argv[++i]);
        else if (a == L"--frames" && i + 1 < argc)
            frames = _wtoi(argv[++i]);
        else if (a == L"--out" && i + 1 < argc)
            outDir = argv[++i];
        else if (a == L"--seconds" && i + 1 < argc)
            seconds = _wtof(argv[++i]);
        else if (a == L"--floor" && i + 1 < argc)
            floor = argv[++i];
        else if (a == L"--quality" && i + 1 < argc)
            high = std::wstring(argv[++i]) != L"low";
        else if (!path && a.size() && a[0] != L'-')
            path = argv[i];
        else
        {
            std::fprintf(stderr, "usage: movieview [MOVIE.swf | --id N] [--frames N --out DIR] [--quality low|high] [--seconds S] [--floor ticks|frames]\n");
            return 2;
        }
    }
    std::vector<uint8_t> bytes;
    if (path)
    {
        std::ifstream in(Narrow(path), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        std::string error;
        id = 1000;
        if (bytes.empty() || !movieview::UseMovieBytes(bytes, id, &error))
        {
            std::fprintf(stderr, "movieview: cannot use %s: %s\n", Narrow(path).c_str(), error.c_str());
            return 1;
        }
    }
    else
    {
        if (!id)
            id = 224;
        bytes = movieview::ResourceMovie(id);
    }
    int w = 0, h = 0;
    if (!movieview::MovieSize(bytes, &w, &h))
    {
        std::fprintf(stderr, "movieview: not a movie\n");
        return 1;
    }
    if (!floor.empty())
        return RunFloor(bytes, w, h, floor == L"ticks", seconds > 0 ? seconds : 10);
    if (outDir)
        movieview::UseFakeClock();
    movieview::Viewer viewer;
    if (!viewer.Create(w, h))
    {
        std::fprintf(stderr, "movieview: no window (no display?)\n");
        return 1;
    }
    viewer.Open(id, high);
    if (outDir)
    {
        viewer.StopRealTimers();
        for (int f = 0; f < frames; f++)
        {
            if (f && !viewer.StepFrame())
                std::fprintf(stderr, "movieview: frame %d did not come\n", f + 1);
            wchar_t name[MAX_PATH];
            _snwprintf(name, MAX_PATH, L"%ls\\frame%04d.png", outDir, f + 1);
            if (!windriver::WritePng(movieview::CaptureClient(viewer.Control()), name))
            {
                std::fprintf(stderr, "movieview: cannot write %s\n", Narrow(name).c_str());
                return 1;
            }
        }
        std::printf("%d frames (%dx%d)\n", frames, w, h);
        return 0;
    }
    double cpu0 = CpuSeconds();
    DWORD t0 = ::timeGetTime();
    if (seconds > 0)
        viewer.Pump(DWORD(seconds * 1000));
    else
        while (::IsWindow(viewer.Window()))
            viewer.Pump(100);
    double wall = (::timeGetTime() - t0) / 1000.0, cpu = CpuSeconds() - cpu0;
    std::printf("played %.2f s, CPU %.3f s (%.2f%% of one core)\n", wall, cpu, 100.0 * cpu / wall);
    return 0;
}
