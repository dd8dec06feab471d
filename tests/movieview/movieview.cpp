// movieview [MOVIE.swf | --id N] [--frames N --out DIR] [--quality low|high] [--seconds S]
// Plays a movie in the movie control. With --out it steps the frames itself and writes what the
// window shows as DIR\frame0001.png onwards; otherwise it plays in real time for S seconds (or
// until the window closes) and prints the CPU time it took.
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <fstream>
#include <iterator>
#include <string>

#include "MovieViewer.h"
#include "WindowDriver.h"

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

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    const wchar_t* path = nullptr;
    const wchar_t* outDir = nullptr;
    int id = 0, frames = 1;
    double seconds = 0;
    bool high = true;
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
        else if (a == L"--quality" && i + 1 < argc)
            high = std::wstring(argv[++i]) != L"low";
        else if (!path && a.size() && a[0] != L'-')
            path = argv[i];
        else
        {
            std::fprintf(stderr, "usage: movieview [MOVIE.swf | --id N] [--frames N --out DIR] [--quality low|high] [--seconds S]\n");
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
