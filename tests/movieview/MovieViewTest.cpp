// The movie control in a real window: frames against the renderer at the screen's depth, buttons
// under the mouse, the view commands, frame timing, the host's deferrals and the surface format.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "MovieViewer.h"
#include "ReferenceFrames.h"
#include "WindowDriver.h"

namespace {

#define REQUIRE_DISPLAY()                                        \
    do {                                                         \
        if (!windriver::HaveDisplay())                           \
            GTEST_SKIP() << "no display: windowed test not run"; \
    } while (0)

// Whether a captured pixel shows the reference colour on this screen: exact at 24/32 bits, the
// five bits a channel at 16 bits, the palette colour at 8 bits.
bool SameOnScreen(COLORREF cap, uint32_t ref, int depth)
{
    uint32_t r = GetRValue(cap), g = GetGValue(cap), b = GetBValue(cap);
    if (depth == 16)
    {
        r >>= 3;
        g >>= 3;
        b >>= 3;
    }
    return (r << 16 | g << 8 | b) == ref;
}

// Number of pixels that differ; the first one is reported. A palette screen shows palette entries
// that the display could not give their own colour in the nearest colour it has: there every
// colour of the bits must show as one colour of the screen, and distinct ones as distinct ones
// where the screen has them (the index picture is the writer's, pixel for pixel).
int CompareFrame(const windriver::Image& cap, const movieview::Frame& ref, int depth, std::string* first)
{
    int bad = 0;
    if (depth <= 8)
    {
        std::map<uint32_t, COLORREF> shown;
        for (int y = 0; y < ref.height; y++)
            for (int x = 0; x < ref.width; x++)
            {
                uint32_t want = ref.rgb[size_t(y) * size_t(ref.width) + size_t(x)];
                auto it = shown.emplace(want, cap.At(x, y)).first;
                if (it->second != cap.At(x, y) && !bad++)
                {
                    char text[120];
                    std::snprintf(text, sizeof text, "(%d,%d) colour %06X shows as %06lX and %06lX", x, y, want,
                                  static_cast<unsigned long>(it->second), static_cast<unsigned long>(cap.At(x, y)));
                    *first = text;
                }
            }
        return bad;
    }
    for (int y = 0; y < ref.height; y++)
        for (int x = 0; x < ref.width; x++)
            if (!SameOnScreen(cap.At(x, y), ref.rgb[size_t(y) * size_t(ref.width) + size_t(x)], depth))
            {
                if (!bad++)
                {
                    char text[120];
                    std::snprintf(text, sizeof text, "(%d,%d) window %06lX renderer %06X", x, y,
                                  static_cast<unsigned long>(cap.At(x, y)),
                                  ref.rgb[size_t(y) * size_t(ref.width) + size_t(x)]);
                    *first = text;
                }
            }
    return bad;
}

struct ViewerFixture : ::testing::Test
{
    movieview::Viewer viewer;
    void SetUp() override
    {
        if (!windriver::HaveDisplay())
            return;
        movieview::UseFakeClock();
        ASSERT_TRUE(viewer.Create(688, 340));
    }
    void TearDown() override
    {
        viewer.Destroy();
        movieview::UseSystemClock();
    }
    windriver::Image Shot(const RECT* r = nullptr) { return movieview::CaptureClient(viewer.Control(), r); }
};

using MovieWindow = ViewerFixture;

TEST_F(MovieWindow, FramesEqualTheRenderersAtTheScreensDepth)
{
    REQUIRE_DISPLAY();
    int depth = GetScreenDepth();
    struct Case
    {
        int id, frames;
        bool high;
    } cases[] = {{224, 48, true}, {225, 30, true}, {225, 12, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "movie " << c.id << (c.high ? " high" : " low") << " depth " << depth);
        viewer.ControlObject().DestroyPlayer();
        movieview::UseFakeClock();
        viewer.Open(c.id, c.high);
        viewer.StopRealTimers();
        // Paletted bits are drawn with the colours the window's bits were made with.
        const movie::CBitBuffer& bits = viewer.Host()->bits;
        ASSERT_TRUE(bits.BitsValid());
        const movie::SColorTable* palette = bits.colorInfo ? &bits.colorInfo->table : nullptr;
        std::vector<movieview::Frame> ref;
        std::string error;
        ASSERT_TRUE(movieview::ReferenceFrames(movieview::ResourceMovie(c.id), c.frames, c.high, &ref, &error,
                                               palette))
            << error;
        for (int f = 0; f < c.frames; f++)
        {
            if (f)
                viewer.StepFrame();
            std::string first;
            int bad = CompareFrame(Shot(), ref[size_t(f)], depth, &first);
            ASSERT_EQ(bad, 0) << bad << " pixels differ in frame " << f + 1 << ": first difference at " << first;
        }
    }
}

// The frame timer ticks ten times a frame. Each tick lends the player the window's own DC and
// takes it back; a tick that draws does so there and then (nothing is left for a paint).
TEST_F(MovieWindow, FrameTicksDrawThroughTheWindowsDcAndGiveItBack)
{
    REQUIRE_DISPLAY();
    viewer.Open(225);
    viewer.StopRealTimers();
    SMovieHost* host = viewer.Host();
    ASSERT_TRUE(host && host->movieStarted);
    ::ValidateRect(viewer.Control(), nullptr);
    int drawn = 0;
    for (int tick = 0; tick < 60; tick++) {
        int frame = host->level0.currentFrame;
        movieview::AdvanceFakeClock(8);
        ::SendMessageW(viewer.Control(), WM_TIMER, 1, 0);
        SCOPED_TRACE(::testing::Message() << "tick " << tick);
        EXPECT_EQ(host->m_hDC, nullptr) << "the tick kept a DC";
        EXPECT_FALSE(::GetUpdateRect(viewer.Control(), nullptr, FALSE)) << "the tick left its drawing to a paint";
        drawn += host->level0.currentFrame != frame;
    }
    EXPECT_GE(drawn, 4);
    EXPECT_LE(drawn, 6);
}

TEST_F(MovieWindow, ButtonReactsToHoverAndPress)
{
    REQUIRE_DISPLAY();
    viewer.Open(224);
    viewer.StopRealTimers();
    for (int f = 0; f < 40; f++)
        viewer.StepFrame();
    RECT button = {280, 240, 410, 285};
    windriver::Image idle = Shot(&button);
    viewer.Send(WM_MOUSEMOVE, 0, MAKELPARAM(344, 262));
    windriver::Image over = Shot(&button);
    EXPECT_NE(idle.pixels, over.pixels) << "hover changes nothing";
    EXPECT_EQ(viewer.Host()->GetCursorKind(), 2);
    // The movie's cursor is set over the client area only; elsewhere the default handling runs.
    struct
    {
        UINT hit;
        bool movie;
    } setCursor[] = {{HTCLIENT, true}, {HTBORDER, false}, {HTCAPTION, false}, {HTNOWHERE, false}};
    for (const auto& c : setCursor) {
        SetCursor(nullptr);
        LRESULT r = viewer.Send(WM_SETCURSOR, WPARAM(viewer.Control()), MAKELPARAM(c.hit, WM_MOUSEMOVE));
        EXPECT_EQ(r != 0 && GetCursor() == LoadCursorW(nullptr, IDC_CROSS), c.movie) << "hit test " << c.hit;
    }
    viewer.Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(344, 262));
    windriver::Image down = Shot(&button);
    EXPECT_NE(over.pixels, down.pixels) << "press changes nothing";
    viewer.Send(WM_LBUTTONUP, 0, MAKELPARAM(344, 262));
    // Released over the button: its action replays the movie from its first frame, where the
    // button is not shown yet.
    EXPECT_EQ(viewer.Host()->level0.currentFrame, 0) << "the button's replay action did not run";
    EXPECT_TRUE(viewer.Host()->IsPlaying(&viewer.Host()->level0));
    EXPECT_NE(Shot(&button).pixels, down.pixels) << "the button stays pressed";
    viewer.Send(WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    EXPECT_EQ(viewer.Host()->GetCursorKind(), 0);
}

TEST_F(MovieWindow, ZoomAndShowAllChangeTheView)
{
    REQUIRE_DISPLAY();
    viewer.Open(225);
    viewer.StopRealTimers();
    movie::SMatrix before, zoomed, after;
    viewer.Host()->PixelViewMatrix(&before);
    windriver::Image whole = Shot();
    viewer.Send(WM_COMMAND, ID_MOVIE_ZOOMIN);
    viewer.Host()->PixelViewMatrix(&zoomed);
    EXPECT_EQ(viewer.ControlObject().m_nZoom, 1);
    EXPECT_FALSE(movie::RectIsEmpty(viewer.Host()->zoomRect));
    EXPECT_GT(zoomed.a, before.a + before.a / 2) << "zoom in does not magnify";
    EXPECT_NE(Shot().pixels, whole.pixels);
    // Panning the zoomed view with the mouse moves it, but never past the movie's edges.
    viewer.Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 200));
    viewer.Send(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(2000, 2000));
    viewer.Send(WM_LBUTTONUP, 0, MAKELPARAM(2000, 2000));
    movie::SRect z = viewer.Host()->zoomRect;
    EXPECT_GE(z.xmin, 0);
    EXPECT_GE(z.ymin, 0);
    viewer.Send(WM_COMMAND, ID_MOVIE_SHOWALL);
    viewer.Host()->PixelViewMatrix(&after);
    EXPECT_TRUE(movie::RectIsEmpty(viewer.Host()->zoomRect));
    EXPECT_EQ(after.a, before.a);
    EXPECT_EQ(after.tx, before.tx);
    viewer.Send(WM_COMMAND, ID_MOVIE_ZOOMOUT);
    EXPECT_EQ(viewer.ControlObject().m_nZoom, 0);
}

TEST_F(MovieWindow, MenuCommandsDriveThePlayer)
{
    REQUIRE_DISPLAY();
    viewer.Open(225);
    viewer.StopRealTimers();
    SMovieHost* host = viewer.Host();
    for (int f = 0; f < 5; f++)
        viewer.StepFrame();
    EXPECT_EQ(host->level0.currentFrame, 5);
    EXPECT_TRUE(host->level0Entry.playing);
    viewer.Send(WM_COMMAND, ID_MOVIE_PLAY);
    EXPECT_FALSE(host->level0Entry.playing);
    viewer.Send(WM_COMMAND, ID_MOVIE_FORWARD);
    EXPECT_EQ(host->level0.currentFrame, 6);
    viewer.Send(WM_COMMAND, ID_MOVIE_BACK);
    viewer.Send(WM_COMMAND, ID_MOVIE_BACK);
    EXPECT_EQ(host->level0.currentFrame, 4);
    windriver::Image at4 = Shot();
    viewer.Send(WM_COMMAND, ID_MOVIE_REWIND);
    EXPECT_EQ(host->level0.currentFrame, 0);
    EXPECT_NE(Shot().pixels, at4.pixels) << "rewinding left the picture as it was";
    bool loop = host->level0Entry.loop;
    viewer.Send(WM_COMMAND, ID_MOVIE_LOOP);
    EXPECT_NE(host->level0Entry.loop, loop);
    bool high = host->highQuality;
    viewer.Send(WM_COMMAND, ID_MOVIE_HIGHQUALITY);
    EXPECT_EQ(viewer.ControlObject().m_bHighQuality, 1);
    EXPECT_NE(host->highQuality, high);
    viewer.Send(WM_COMMAND, ID_MOVIE_PLAY);
    EXPECT_TRUE(host->level0Entry.playing);
}

// A player that records what the control hands it of keys and palette changes.
class RecordingControl : public SPlayerControl
{
public:
    std::vector<std::pair<int, int>> keys;
    int freed = 0;
    void KeyInput(int key, int modifiers) override { keys.emplace_back(key, modifiers); }
    void FreeBuffer() override
    {
        freed++;
        SPlayerControl::FreeBuffer();
    }
};

void HoldModifiers(bool shift, bool control)
{
    BYTE state[256];
    ::GetKeyboardState(state);
    state[VK_SHIFT] = shift ? 0x80 : 0;
    state[VK_CONTROL] = control ? 0x80 : 0;
    ::SetKeyboardState(state);
}

// Also run on the 8-bit screen, where realizing the palette maps colours.
TEST_F(MovieWindow, KeysAndPaletteChangesReachThePlayer)
{
    REQUIRE_DISPLAY();
    CMovieStatic& control = viewer.ControlObject();
    control.DestroyPlayer();
    auto* rec = new RecordingControl;
    control.m_pPlayerControl = rec;
    viewer.Open(225);
    ASSERT_TRUE(rec->Host().movieStarted);
    const int none = -1;
    struct
    {
        UINT msg;
        WPARAM code;
        bool shift, control;
        int key, modifiers;
    } cases[] = {
        {WM_CHAR, 'a', true, true, 'a', 0},  // characters carry no modifiers
        {WM_CHAR, 9, false, false, none, 0},
        {WM_CHAR, 13, false, false, none, 0},
        {WM_CHAR, 8, false, false, none, 0},
        {WM_KEYDOWN, VK_LEFT, false, false, 1, 0},
        {WM_KEYDOWN, VK_BACK, false, false, 8, 0},
        {WM_KEYDOWN, VK_TAB, true, false, 18, 1},
        {WM_KEYDOWN, VK_RETURN, false, true, 13, 2},
        {WM_KEYDOWN, VK_ESCAPE, true, true, 19, 3},
        {WM_KEYDOWN, VK_F1, false, false, none, 0},
        {WM_KEYDOWN, 0, false, false, none, 0},  // the table's empty places match nothing
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << (c.msg == WM_CHAR ? "char " : "key ") << c.code);
        rec->keys.clear();
        HoldModifiers(c.shift, c.control);
        viewer.Send(c.msg, c.code);
        if (c.key == none)
        {
            EXPECT_TRUE(rec->keys.empty());
            continue;
        }
        ASSERT_EQ(rec->keys.size(), 1u);
        EXPECT_EQ(rec->keys[0].first, c.key);
        EXPECT_EQ(rec->keys[0].second, c.modifiers);
    }
    HoldModifiers(false, false);
    // Realizing the identity palette maps entries only on a palette screen, and the player's bits
    // are dropped to be made anew. A change that the control itself caused realizes nothing.
    int maps = GetScreenDepth() <= 8 ? 1 : 0;
    struct
    {
        UINT msg;
        HWND changer;
        int freed;
    } palette[] = {
        {WM_PALETTECHANGED, viewer.Control(), 0},
        {WM_PALETTECHANGED, viewer.Window(), maps},
        {WM_QUERYNEWPALETTE, nullptr, maps},
        {WM_PALETTECHANGED, viewer.Control(), 0},
    };
    for (const auto& c : palette)
    {
        rec->freed = 0;
        viewer.Send(c.msg, WPARAM(c.changer));
        EXPECT_EQ(rec->freed, c.freed) << "message " << c.msg
                                       << (c.changer == viewer.Control() ? " from the control" : "");
    }
}

TEST_F(MovieWindow, PlayerMadeAtCreateGetsItsWindowWhenOpened)
{
    REQUIRE_DISPLAY();
    {
        // Opened before any paint: the player that WM_CREATE made has no window yet.
        CMovieStatic fresh;
        RECT r = {0, 0, 200, 100};
        ASSERT_TRUE(fresh.Create(L"", WS_CHILD | WS_VISIBLE, r, CWnd::FromHandle(viewer.Window()), 1001));
        IPlayerControl* made = fresh.m_pPlayerControl;
        ASSERT_NE(made, nullptr) << "WM_CREATE made no player";
        EXPECT_EQ(made->AttachedWindow(), nullptr);
        MovieResourceId = 224;
        fresh.OpenMovie("Start.swf");
        EXPECT_EQ(fresh.m_pPlayerControl, made);
        EXPECT_EQ(made->AttachedWindow(), fresh.m_hWnd);
        EXPECT_TRUE(static_cast<SPlayerControl*>(made)->Host().movieStarted);
        fresh.DestroyWindow();
        EXPECT_EQ(fresh.m_pPlayerControl, nullptr);
    }
    viewer.Open(224);
    IPlayerControl* made = viewer.ControlObject().m_pPlayerControl;
    EXPECT_EQ(made->AttachedWindow(), viewer.Control());
    viewer.Open(225);
    EXPECT_EQ(viewer.ControlObject().m_pPlayerControl, made) << "a second open makes a new player";
    viewer.ControlObject().DestroyPlayer();
    viewer.ControlObject().DestroyPlayer();
    EXPECT_EQ(viewer.ControlObject().m_pPlayerControl, nullptr);
    viewer.Open(224);
    EXPECT_NE(viewer.ControlObject().m_pPlayerControl, nullptr);
    EXPECT_EQ(viewer.ControlObject().m_pPlayerControl->AttachedWindow(), viewer.Control());
}

TEST_F(MovieWindow, QuitFromInsideThePlayerWaitsForTheMessageLoop)
{
    REQUIRE_DISPLAY();
    viewer.Open(224);
    HWND control = viewer.Control();
    // As an action run would send it: the player is on the stack.
    viewer.Host()->HostCommand("QUIT", "");
    EXPECT_TRUE(::IsWindow(control)) << "the window went away under the player";
    EXPECT_NE(viewer.ControlObject().m_pPlayerControl, nullptr);
    viewer.Pump(100);
    EXPECT_FALSE(::IsWindow(control));
    EXPECT_EQ(viewer.ControlObject().m_pPlayerControl, nullptr);
}

TEST_F(MovieWindow, HostCommands)
{
    REQUIRE_DISPLAY();
    viewer.Open(225);
    SMovieHost* host = viewer.Host();
    host->HostCommand("AllowScale", "false");
    EXPECT_EQ(host->scaleMode, 3);
    host->HostCommand("allowscale", "yes");
    EXPECT_EQ(host->scaleMode, 0);
    // No menu: nothing is saved, and showing the menu again sets none.
    host->HostCommand("showmenu", "0");
    EXPECT_FALSE(host->menuShown);
    EXPECT_EQ(host->m_hSavedMenu, nullptr);
    host->HostCommand("showmenu", "true");
    EXPECT_TRUE(host->menuShown);
    host->HostCommand("nonsense", "1");
    // Flags read as the movie's own truth: a number that is not 0 or NaN, or "true" / "yes".
    struct
    {
        const char* text;
        bool value;
    } truth[] = {{"Yes", true}, {"0.0", false}, {"abc", false}, {"2", true},  {"TRUE", true}, {"", false},
                 {" 1", false}, {"0x1", false}, {"inf", false}, {"1 ", false}, {"-1e2", true}};
    for (auto& t : truth) {
        host->HostCommand("allowscale", t.text);
        EXPECT_EQ(host->scaleMode, t.value ? 0 : 3) << t.text;
    }
    // "exec" runs the program named before the first space, without what follows: a batch file
    // that leaves a mark named after its first argument leaves the bare mark.
    char dir[MAX_PATH];
    ASSERT_NE(GetTempPathA(MAX_PATH, dir), 0u);
    ASSERT_EQ(std::strchr(dir, ' '), nullptr) << "a temporary folder with a space: " << dir;
    const std::string batch = std::string(dir) + "movie_exec.bat", bare = std::string(dir) + "movie_exec_ran.txt",
                      argued = std::string(dir) + "movie_exec_ranarg.txt";
    DeleteFileA(bare.c_str());
    DeleteFileA(argued.c_str());
    FILE* f = std::fopen(batch.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fprintf(f, "@echo ran > \"%%~dp0movie_exec_ran%%1.txt\"\r\n");
    std::fclose(f);
    host->HostCommand("EXEC", (batch + " arg").c_str());
    DWORD start = GetTickCount();
    while (GetFileAttributesA(bare.c_str()) == INVALID_FILE_ATTRIBUTES &&
           GetFileAttributesA(argued.c_str()) == INVALID_FILE_ATTRIBUTES && GetTickCount() - start < 10000)
        Sleep(50);
    EXPECT_NE(GetFileAttributesA(bare.c_str()), INVALID_FILE_ATTRIBUTES) << "the program did not run alone";
    EXPECT_EQ(GetFileAttributesA(argued.c_str()), INVALID_FILE_ATTRIBUTES) << "the program got the rest";
    DeleteFileA(bare.c_str());
    DeleteFileA(argued.c_str());
    DeleteFileA(batch.c_str());
}

// A frame's request to load a movie while that movie streams in (a frame-0 load into _level0).
class LoadingHost : public SMovieHost
{
public:
    int depth = 0, maxDepth = 0, loads = 0;
    int StartTimers(int32_t frameMs, int32_t caretMs) override
    {
        int r = SMovieHost::StartTimers(frameMs, caretMs);
        HostGetURL("movie.swf", "_level0", nullptr);
        return r;
    }
    void HostGetURL(const char* url, const char* window, movie::SLoadRequest* request) override
    {
        if (!Streaming())
            loads++;
        depth++;
        maxDepth = std::max(maxDepth, depth);
        SMovieHost::HostGetURL(url, window, request);
        depth--;
    }
};

TEST(MovieHost, LoadAskedForWhileStreamingWaitsForTheMessageLoop)
{
    MovieResourceId = 225;
    LoadingHost host;
    host.ControlOpen("movie.swf");
    EXPECT_EQ(host.maxDepth, 2) << "the nested request was not seen";
    EXPECT_EQ(host.loads, 1);
    EXPECT_EQ(host.DeferredLoads(), 1u);
    host.RunDeferredLoads();
    EXPECT_EQ(host.loads, 2);
    EXPECT_EQ(host.maxDepth, 2) << "loads nest";
    EXPECT_EQ(host.DeferredLoads(), 1u) << "the reloaded movie's own request waits again";
    EXPECT_TRUE(host.movieStarted);
}

// A movie whose first frame asks for a movie in level 3 (as a frame-0 loadMovie would).
class LevelLoadingHost : public SMovieHost
{
public:
    bool ask = true;
    int StartTimers(int32_t frameMs, int32_t caretMs) override
    {
        int r = SMovieHost::StartTimers(frameMs, caretMs);
        if (ask)
            DispatchGetURL("level.swf", "_level3", nullptr, 0, 0);
        ask = false;
        return r;
    }
};

TEST(MovieHost, PutOffLoadKeepsItsTargetAndTheHostWithoutWindowRunsNoTimers)
{
    MovieResourceId = 224;
    LevelLoadingHost host;
    host.ControlOpen("movie.swf");
    ASSERT_TRUE(host.movieStarted);
    ASSERT_EQ(host.DeferredLoads(), 1u);
    STimeline* main = &host.level0;
    int frame = main->currentFrame;
    host.RunDeferredLoads();
    // The load went into level 3; the main movie stayed as it was.
    movie::SLevel* level3 = host.FindLevel(3);
    ASSERT_NE(level3, nullptr) << "the put-off load lost its level";
    EXPECT_TRUE(level3->timeline->headerParsed);
    EXPECT_EQ(main->currentFrame, frame);
    EXPECT_EQ(host.actionState.requests, nullptr) << "the request outlived its load";

    // Without a window no timer runs: none reaches this thread.
    EXPECT_EQ(host.m_frameTimer, 0u);
    EXPECT_EQ(host.m_caretTimer, 0u);
    Sleep(60);
    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) << "a thread timer runs";
}

TEST(MovieHost, LoadPutOffWithoutWindowDoesNotHoldBackLaterOnes)
{
    REQUIRE_DISPLAY();
    MovieResourceId = 224;
    LevelLoadingHost host;
    host.ControlOpen("movie.swf");
    ASSERT_EQ(host.DeferredLoads(), 1u);
    HWND window = CreateWindowW(L"STATIC", L"", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    host.AttachWindow(window);
    host.ask = true;
    host.ControlOpen("movie.swf");
    MSG msg;
    EXPECT_TRUE(PeekMessageW(&msg, window, WM_MOVIE_DEFERRED, WM_MOVIE_DEFERRED, PM_REMOVE))
        << "the second put-off load was never posted";
    host.StopTimers();
    DestroyWindow(window);
}

TEST(MovieHost, GetTimeCountsFromThePlayersMaking)
{
    struct TimeHost : SMovieHost
    {
        using SMovieHost::ActionTime;
    };
    movieview::UseFakeClock(1000);
    {
        TimeHost host;
        movieview::AdvanceFakeClock(5000);
        MovieResourceId = 224;
        host.ControlOpen("movie.swf");
        movieview::AdvanceFakeClock(250);
        EXPECT_EQ(host.ActionTime(), 5250u);
    }
    movieview::UseSystemClock();
}

TEST(MovieSurface, DepthsBelowEightDrawEightBitBitsDescribedAsEightBits)
{
    struct
    {
        int depth, format, bits;
    } table[] = {{1, movie::kPix8, 8}, {4, movie::kPix8, 8}, {8, movie::kPix8, 8},
                 {16, movie::kPix555, 16}, {24, movie::kPix24, 24}, {32, movie::kPix32, 32}};
    for (auto& t : table)
    {
        SSurfaceFormat f = SurfaceFormatForDepth(t.depth);
        EXPECT_EQ(f.format, t.format) << t.depth;
        EXPECT_EQ(f.bitDepth, t.bits) << t.depth;
    }
    for (int depth : {4, 16, 32})
    {
        SetScreenDepthOverride(depth);
        movie::CBitBuffer bits;
        SNativeBits native;
        ASSERT_TRUE(native.Create(&bits, 101, 7)) << depth;
        EXPECT_EQ(bits.width, 104u);
        EXPECT_EQ(native.Header().biBitCount, movie::FormatBitsPerPixel(bits.format)) << depth;
        EXPECT_EQ(native.Header().biSizeImage, DWORD(bits.rowBytes) * bits.height) << depth;
        EXPECT_EQ(native.Header().biWidth, LONG(bits.width));
        EXPECT_EQ(native.Palette() != nullptr, depth == 4);
        HDC screen = ::GetDC(nullptr);
        HDC mem = ::CreateCompatibleDC(screen);
        HBITMAP bm = ::CreateCompatibleBitmap(screen, 104, 7);
        HGDIOBJ old = ::SelectObject(mem, bm);
        native.Blit(mem, bits, 0, 0, 101, 7, 0, 0);
        ::SelectObject(mem, old);
        ::DeleteObject(bm);
        ::DeleteDC(mem);
        ::ReleaseDC(nullptr, screen);
    }
    SetScreenDepthOverride(0);
}

// At 16 bits the bits reach GDI as a 5-6-5 copy of the damaged rectangle: whichever layout the
// 16-bit screen keeps (5-6-5 or 5-5-5), it gets the very pixels a copy of the 5-5-5 bits gives,
// for every 5-5-5 value, and nothing outside the rectangle.
TEST(MovieSurface, SixteenBitCopyGivesWhatTheBitsGive)
{
    SetScreenDepthOverride(16);
    movie::CBitBuffer bits;
    SNativeBits native;
    ASSERT_TRUE(native.Create(&bits, 256, 128));
    SetScreenDepthOverride(0);
    ASSERT_EQ(bits.format, movie::kPix555);
    EXPECT_TRUE(native.CopiesIn565());
    for (uint32_t y = 0; y < 128; y++)
        for (uint32_t x = 0; x < 256; x++)
        {
            uint32_t v = y * 256 + x;
            bits.Row(y)[2 * x] = uint8_t(v);
            bits.Row(y)[2 * x + 1] = uint8_t(v >> 8);
        }
    struct Target
    {
        WORD bitCount;
        DWORD compression, masks[3];
    } targets[] = {{16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}}, {16, BI_RGB, {}}};
    HDC screen = ::GetDC(nullptr);
    for (const Target& t : targets)
    {
        SCOPED_TRACE(::testing::Message() << t.bitCount << " bits, compression " << t.compression);
        struct
        {
            BITMAPINFOHEADER header;
            DWORD masks[3];
        } info = {};
        info.header.biSize = sizeof(BITMAPINFOHEADER);
        info.header.biWidth = 256;
        info.header.biHeight = -128;
        info.header.biPlanes = 1;
        info.header.biBitCount = t.bitCount;
        info.header.biCompression = t.compression;
        std::memcpy(info.masks, t.masks, sizeof info.masks);
        void* pixels = nullptr;
        HBITMAP dib = ::CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &pixels,
                                         nullptr, 0);
        ASSERT_TRUE(dib && pixels);
        const size_t size = size_t(t.bitCount / 8) * 256 * 128;
        HDC mem = ::CreateCompatibleDC(screen);
        HGDIOBJ old = ::SelectObject(mem, dib);
        auto shot = [&](bool plain, int x, int y, int w, int h) {
            std::memset(pixels, 0xA5, size);
            if (plain)
                ::SetDIBitsToDevice(mem, x, y, DWORD(w), DWORD(h), x, int(bits.height) - (y + h), 0, bits.height,
                                    bits.bits, reinterpret_cast<const BITMAPINFO*>(&native.Header()), DIB_RGB_COLORS);
            else
                native.Blit(mem, bits, x, y, w, h, x, y);
            ::GdiFlush();
            const uint8_t* p = static_cast<const uint8_t*>(pixels);
            return std::vector<uint8_t>(p, p + size);
        };
        EXPECT_TRUE(shot(true, 0, 0, 256, 128) == shot(false, 0, 0, 256, 128));
        EXPECT_TRUE(shot(true, 37, 11, 101, 60) == shot(false, 37, 11, 101, 60));
        ::SelectObject(mem, old);
        ::DeleteDC(mem);
        ::DeleteObject(dib);
    }
    ::ReleaseDC(nullptr, screen);
}

// The movie's own rate is a ceiling: frames never come faster than 12 a second, whatever the timer
// does. A busy machine may deliver fewer, so below it only a stall is a fault (the exact rate and the
// CPU it costs are measured by bench/MovieCtrl/movie_window_bench.sh).
TEST(MovieTiming, AtMostTwelveFramesASecondAndNoStall)
{
    REQUIRE_DISPLAY();
    movieview::UseSystemClock();
    movieview::Viewer viewer;
    ASSERT_TRUE(viewer.Create(688, 340));
    viewer.Open(225);  // 12 frames a second, 72 frames
    SMovieHost* host = viewer.Host();
    ASSERT_TRUE(host && host->movieStarted);
    viewer.Pump(200);
    int start = host->level0.currentFrame;
    DWORD t0 = ::timeGetTime();
    viewer.Pump(5000);
    double seconds = (::timeGetTime() - t0) / 1000.0;
    int frames = host->level0.currentFrame - start;
    double rate = frames / seconds;
    std::printf("%d frames in %.2f s: %.2f frames a second\n", frames, seconds, rate);
    EXPECT_GE(rate, 12 * 0.5);
    EXPECT_LE(rate, 12 * 1.1);
}

}  // namespace
