// The installer's windows end to end under a real display: the main dialog run modally as the
// program runs it, a driver thread clicking through the pages as a user would, the message-box
// seam answering, and what the install leaves checked in the file system and the registry.
// Every page and small dialog is captured and compared with a golden a person has looked at.
// Run through tests/MovieCtrl/sound/wine-capture.sh, the pages' movies are heard on a device.
#include "InstallWorker.h"
#include "MessageTable.h"
#include "QuorvalantDlg.h"
#include "SelfExtractor/InstallState.h"
#include "ShellOpen.h"
#include "WindowDriver.h"
#include "TestFiles.h"
#include "MFCExtention/ImageButton.h"
#include "MovieCtrl/win32/SNativeSound.h"
#include "MovieCtrl/win32/SPlayerControl.h"
#include "support/SAudioRender.h"

#include <gtest/gtest.h>

#include <direct.h>
#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#ifndef FIXTURE_DIR
#error FIXTURE_DIR names the folder of the generated archives
#endif
#ifndef GOLDEN_DIR
#error GOLDEN_DIR names the folder of the page goldens
#endif

using installer_test::Exists;
using installer_test::RemoveTree;

namespace {

using windriver::Image;
const int IDC_QUIT_ID = 13;

std::wstring Widen(const char* s)
{
    std::wstring w;
    for (; *s; ++s)
        w += wchar_t(*s == '/' ? '\\' : *s);
    return w;
}

// The driver thread's own record of what went wrong (checked on the test's thread afterwards).
struct Script
{
    std::vector<std::string> failures;
    void Check(bool ok, const std::string& what)
    {
        if (!ok)
            failures.push_back(what);
    }
};

// Message boxes through the seam: recorded; the stop question waits for the driver's answer.
struct Boxes
{
    std::vector<std::wstring> texts;
    std::atomic<int> stopAnswer{0};  // 0: not answered yet
    std::atomic<bool> questionOpen{false};
    CRITICAL_SECTION lock;
    Boxes() { InitializeCriticalSection(&lock); }
    ~Boxes() { DeleteCriticalSection(&lock); }
};

int AnswerBox(void* ctx, HWND, LPCWSTR text, LPCWSTR, UINT type)
{
    Boxes* b = static_cast<Boxes*>(ctx);
    EnterCriticalSection(&b->lock);
    b->texts.push_back(text ? text : L"");
    LeaveCriticalSection(&b->lock);
    if ((type & MB_TYPEMASK) != MB_YESNO)
        return IDOK;
    b->questionOpen = true;
    int answer = 0;
    for (int i = 0; i < 3000 && !(answer = b->stopAnswer); ++i)
        Sleep(10);
    b->questionOpen = false;
    b->stopAnswer = 0;
    return answer ? answer : IDNO;
}

BOOL NoShell(void* ctx, HWND, LPCWSTR target)
{
    static_cast<std::vector<std::wstring>*>(ctx)->push_back(target);
    return TRUE;
}

bool WaitFor(const std::function<bool()>& done, DWORD ms = 20000)
{
    DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > ms)
            return false;
        Sleep(20);
    }
    return true;
}

// The small dialog that holds control nID (the second-disk dialog has no caption to find it by).
HWND WaitForDialogWith(HWND main, int nID, DWORD ms = 20000)
{
    return windriver::WaitForDialogWith(nID, main, ms);
}

bool Visible(HWND dlg, int id) { return IsWindowVisible(GetDlgItem(dlg, id)) != FALSE; }

// A click as the user makes it, without waiting for what the click opens.
void Press(HWND dlg, int id) { PostMessageW(GetDlgItem(dlg, id), BM_CLICK, 0, 0); }

class InstallerWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!windriver::HaveDisplay())
            GTEST_SKIP() << "no display: windowed test not run";
        wchar_t tmp[MAX_PATH], full[MAX_PATH];
        GetTempPathW(MAX_PATH, tmp);
        GetFullPathNameW(tmp, MAX_PATH, full, nullptr);
        root = std::wstring(full) + L"qvwindow" + std::to_wstring(GetCurrentProcessId());
        RemoveTree(root);
        CreateDirectoryW(root.c_str(), nullptr);
        start = root + L"\\disk1";
        CreateDirectoryW(start.c_str(), nullptr);
        archive = start + L"\\Setup.exe";
        CopyFileW((Widen(FIXTURE_DIR) + L"\\good.vrz").c_str(), archive.c_str(), FALSE);
        folder = root + L"\\Games\\Marrowly";
        _wchdir(start.c_str());
        SetMessageBoxHook(AnswerBox, &boxes);
        SetShellOpenSeam(NoShell, &opened);
        g_bInstalling = 0;
    }
    void TearDown() override
    {
        SetMessageBoxHook(nullptr);
        SetShellOpenSeam(nullptr);
        _wchdir(L"C:\\");
        if (!root.empty())
            RemoveTree(root);
    }

    // Runs the main dialog on this thread and the script on a driver thread.
    INT_PTR Run(const std::function<void(HWND)>& script)
    {
        CQuorvalantDlg dlg;
        dlg.m_strArchive = archive.c_str();
        dialog = &dlg;
        std::thread driver([&] {
            HWND h = windriver::WaitForWindow(L"Quorvalant 0.5a");
            run.Check(h != nullptr, "the main dialog did not appear");
            if (!h)
                return;
            Sleep(300);
            script(h);
            // A script that lost its way still ends the dialog, so that the test reports it.
            if (!windriver::WaitGone(h, 15000)) {
                run.Check(false, "the installer did not end");
                boxes.stopAnswer = IDNO;
                PostMessageW(h, WM_COMMAND, MAKEWPARAM(IDC_QUIT_ID, BN_CLICKED), 0);
            }
        });
        INT_PTR result = dlg.DoModal();
        driver.join();
        dialog = nullptr;
        for (const std::string& f : run.failures)
            ADD_FAILURE() << f;
        return result;
    }

    // Captures a window and compares it with its golden, leaving the movie's area out (it moves).
    // ignoreFromY..ignoreToY: rows left out too (the status line and bar, which depend on how
    // far the worker got when the page was taken).
    void Page(HWND h, const char* name, bool hasMovie, int ignoreFromY = 0, int ignoreToY = 0)
    {
        RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        Sleep(400);
        Image img = windriver::Capture(h);
        std::wstring wname = Widen(name);
        wchar_t tmp[MAX_PATH];
        GetTempPathW(MAX_PATH, tmp);
        windriver::WritePng(img, (std::wstring(tmp) + L"page-" + wname + L".png").c_str());
        Image golden;
        if (!windriver::ReadPng((Widen(GOLDEN_DIR) + L"\\" + wname + L".png").c_str(), golden)) {
            run.Check(false, std::string("golden missing for ") + name + "; the capture is in the temp folder");
            return;
        }
        if (golden.width != img.width || golden.height != img.height) {
            run.Check(false, std::string(name) + ": size differs from the golden");
            return;
        }
        int differ = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                if (hasMovie && x >= 6 && x < 694 && y >= 50 && y < 390)
                    continue;
                if (y >= ignoreFromY && y < ignoreToY)
                    continue;
                if (windriver::PixelsDiffer(img.At(x, y), golden.At(x, y), 40))
                    ++differ;
            }
        run.Check(differ <= img.width * img.height / 200,
                  std::string(name) + ": " + std::to_string(differ) + " pixels differ from the golden");
    }

    std::wstring In(const wchar_t* rel) const { return folder + L"\\" + rel; }

    std::wstring root, start, archive, folder;
    CQuorvalantDlg* dialog = nullptr;  // while Run runs it
    Boxes boxes;
    std::vector<std::wstring> opened;
    Script run;
};

std::wstring Slot(int n) { return g_szMessages[n]; }

TEST_F(InstallerWindow, WholeInstallFromTheStartPageToQuit)
{
    INT_PTR result = Run([&](HWND h) {
        Page(h, "start", true);
        // Enter and Escape do nothing on any page.
        windriver::PressKey(h, VK_ESCAPE);
        windriver::PressKey(GetDlgItem(h, 11), VK_RETURN);
        Sleep(200);
        run.Check(IsWindowVisible(h) && Visible(h, 11), "a key closed or changed the start page");

        Press(h, 11);
        run.Check(WaitFor([&] { return Visible(h, 1015); }), "no license page");
        run.Check(!Visible(h, 1000), "the movie stays on the license page");
        Page(h, "license", false);
        Press(h, 4);  // not agreed yet
        run.Check(WaitFor([&] { return !boxes.texts.empty(); }), "Next without agreement said nothing");
        run.Check(!boxes.texts.empty() && boxes.texts[0] == Slot(28), "Next without agreement: not slot 28");
        Press(h, 1010);
        Press(h, 4);
        run.Check(WaitFor([&] { return Visible(h, 1002); }), "no folder page");
        Page(h, "folder", false);
        windriver::SetText(h, 1002, folder.c_str());

        Press(h, 1001);
        run.Check(WaitFor([&] { return Visible(h, 7) && Visible(h, 1006); }), "no installing page");
        // Cancel during the install asks; the page is captured while the question waits.
        Press(h, 7);
        run.Check(WaitFor([&] { return boxes.questionOpen.load(); }), "Cancel asked nothing");
        PostMessageW(h, WM_CLOSE, 0, 0);  // ignored while installing
        Page(h, "installing", true, 430, 470);
        boxes.stopAnswer = IDNO;

        HWND done = WaitForDialogWith(h, 1018);
        run.Check(done != nullptr, "no completion dialog");
        if (done) {
            Sleep(300);
            Page(done, "complete", false);
            Press(done, IDOK);
        }
        run.Check(WaitFor([&] { return Visible(h, 13) && Visible(h, 8) && Visible(h, 10); }), "no final page");
        Page(h, "final", true);
        Press(h, 10);  // Replay restarts the intro movie (hidden while it is loaded again)
        run.Check(WaitFor([&] { return Visible(h, 1000); }), "Replay hid the movie");
        Press(h, 13);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(g_bInstalling, 0);
    EXPECT_TRUE(Exists(In(L"QVLauncher.exe")));
    EXPECT_TRUE(Exists(In(L"data\\world.cfg")));
    EXPECT_TRUE(Exists(In(L"Ravelstone.inf")));
    EXPECT_TRUE(Exists(In(L"qvreg.xrg")));
    wchar_t value[MAX_PATH] = {};
    DWORD cb = sizeof(value);
    EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, L"Software\\Tamsel\\Marrowfield", L"Path", RRF_RT_REG_SZ, nullptr,
                           value, &cb), ERROR_SUCCESS);
    EXPECT_EQ(std::wstring(value), folder);
    int questions = 0;
    for (const std::wstring& t : boxes.texts)
        questions += t == Slot(44);
    EXPECT_EQ(questions, 1);
}

// Mean brightness (0-255, the three channels summed / 3) of an image.
double Brightness(const Image& img)
{
    double sum = 0;
    for (COLORREF c : img.pixels)
        sum += (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3.0;
    return img.pixels.empty() ? 0 : sum / double(img.pixels.size());
}

// The real pointer: moved with the button state the system keeps, so the window under it is found
// by hit-testing as for a user's mouse.
void PointerTo(POINT screen)
{
    SetCursorPos(screen.x, screen.y);
    mouse_event(MOUSEEVENTF_MOVE, 0, 0, 0, 0);
}

HCURSOR ShownCursor()
{
    CURSORINFO ci = {};
    ci.cbSize = sizeof(ci);
    return GetCursorInfo(&ci) ? ci.hCursor : nullptr;
}

TEST_F(InstallerWindow, StartMovieTakesTheMouseOverReplayAndNeverDragsTheWindow)
{
    INT_PTR result = Run([&](HWND h) {
        HWND movie = GetDlgItem(h, 1000);
        SetForegroundWindow(h);
        RECT client;
        GetClientRect(movie, &client);
        // The start movie (688 x 340, shown to fit the control) ends on its REPLAY button at
        // (344, 262), a rune plate 116 x 30 pixels, under its title (centre 344, 150).
        auto At = [&](int sx, int sy) {
            POINT p = {client.right * sx / 688, client.bottom * sy / 340};
            ClientToScreen(movie, &p);
            return p;
        };
        // A part of the movie (stage pixels), as the screen shows it.
        auto Region = [&](int sx, int sy, int w, int hgt) {
            POINT tl = At(sx, sy);
            RECT win;
            GetWindowRect(h, &win);
            RECT r = {tl.x - win.left, tl.y - win.top, tl.x - win.left + w, tl.y - win.top + hgt};
            return windriver::Capture(h, &r);
        };
        auto Plate = [&] { return Region(294, 250, 100, 8); };  // above the lettering
        auto Title = [&] { return Region(144, 130, 400, 40); };
        wchar_t tmp[MAX_PATH];
        GetTempPathW(MAX_PATH, tmp);
        const HCURSOR button = LoadCursorW(nullptr, IDC_CROSS);

        // Off the button first, then onto it until the button is there (the movie takes about
        // four seconds to bring it in) and the movie shows its cursor.
        PointerTo(At(100, 100));
        Sleep(200);
        run.Check(ShownCursor() != button, "the button's cursor off the button");
        bool over = WaitFor([&] {
            Image before = Plate();
            PointerTo(At(344, 262));
            Sleep(150);
            return ShownCursor() == button && Brightness(Plate()) > Brightness(before) + 20;
        }, 30000);
        run.Check(over, "the pointer over REPLAY shows neither the button's cursor nor its over state");
        RECT full = {0, 0, 0, 0};
        GetWindowRect(h, &full);
        OffsetRect(&full, -full.left, -full.top);
        windriver::WritePng(windriver::Capture(h, &full), (std::wstring(tmp) + L"movie-over.png").c_str());

        // A click on REPLAY runs its action: the movie starts again from black, before the
        // button comes in.
        double lit = Brightness(Title());
        mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
        Sleep(100);
        mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
        bool replayed = WaitFor([&] { return Brightness(Title()) < lit / 2; }, 3000);
        windriver::WritePng(windriver::Capture(h, &full), (std::wstring(tmp) + L"movie-replayed.png").c_str());
        run.Check(replayed, "a click on REPLAY did not start the movie again");

        // A press and a move on the movie leave the window where it is.
        RECT before, after;
        GetWindowRect(h, &before);
        POINT p = At(120, 120);
        PointerTo(p);
        Sleep(100);
        mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
        Sleep(200);
        for (int i = 1; i <= 5; ++i) {
            PointerTo({p.x + 8 * i, p.y + 6 * i});
            Sleep(60);
        }
        mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
        Sleep(300);
        GetWindowRect(h, &after);
        run.Check(EqualRect(&before, &after) != FALSE, "a press on the movie dragged the window");

        Press(h, 12);
        HWND stop = WaitForDialogWith(h, 1017);
        run.Check(stop != nullptr, "no stop dialog");
        if (stop)
            Press(stop, IDOK);
    });
    EXPECT_EQ(result, IDCANCEL);
}

TEST_F(InstallerWindow, StopDialogCancelKeepsTheInstallerOkEndsIt)
{
    INT_PTR result = Run([&](HWND h) {
        Press(h, 12);
        HWND stop = WaitForDialogWith(h, 1017);
        run.Check(stop != nullptr, "no stop dialog");
        if (!stop)
            return;
        Sleep(300);
        Page(stop, "stop", false);
        Press(stop, IDCANCEL);
        run.Check(windriver::WaitGone(stop), "the stop dialog stayed");
        run.Check(IsWindowVisible(h) != FALSE, "Cancel in the stop dialog ended the installer");
        Press(h, 12);
        stop = WaitForDialogWith(h, 1017);
        run.Check(stop != nullptr, "no stop dialog the second time");
        if (stop)
            Press(stop, IDOK);
    });
    EXPECT_EQ(result, IDCANCEL);
}

TEST_F(InstallerWindow, StopAnsweredYesRollsBackToTheFailurePage)
{
    INT_PTR result = Run([&](HWND h) {
        Press(h, 11);
        WaitFor([&] { return Visible(h, 1010); });
        Press(h, 1010);
        Press(h, 4);
        WaitFor([&] { return Visible(h, 1002); });
        windriver::SetText(h, 1002, folder.c_str());
        Press(h, 1001);
        WaitFor([&] { return Visible(h, 7); });
        Press(h, 7);
        run.Check(WaitFor([&] { return boxes.questionOpen.load(); }), "Cancel asked nothing");
        boxes.stopAnswer = IDYES;
        run.Check(WaitFor([&] { return Visible(h, 13); }), "no failure page");
        run.Check(!Visible(h, 8) && !Visible(h, 10), "Run Game or Replay on the failure page");
        run.Check(windriver::GetText(h, 1006) == Slot(21), "the status line does not say slot 21");
        Page(h, "failed", true);
        Press(h, 13);
    });
    EXPECT_EQ(result, 1);
    // Everything extracted is gone; the uninstall log stays, and with it the install folder.
    EXPECT_EQ(installer_test::Entries(folder), std::vector<std::wstring>({L"Ravelstone.inf"}));
}

TEST_F(InstallerWindow, SecondDiskDialogTakesTheTypedFolder)
{
    CopyFileW((Widen(FIXTURE_DIR) + L"\\good.vrz").c_str(), archive.c_str(), FALSE);
    FILE* marker = _wfopen((start + L"\\2CDInfo.ini").c_str(), L"wb");
    fclose(marker);
    std::wstring disk2 = Widen(FIXTURE_DIR) + L"\\disk2";
    INT_PTR result = Run([&](HWND h) {
        Press(h, 11);
        WaitFor([&] { return Visible(h, 1010); });
        Press(h, 1010);
        Press(h, 4);
        WaitFor([&] { return Visible(h, 1002); });
        windriver::SetText(h, 1002, folder.c_str());
        Press(h, 1001);
        HWND disk = WaitForDialogWith(h, 1030);
        run.Check(disk != nullptr, "no second-disk dialog");
        if (!disk)
            return;
        Sleep(300);
        run.Check(windriver::GetText(disk, 1030) == start, "the dialog does not start at the installer's folder");
        run.Check((GetWindowLongW(disk, GWL_STYLE) & WS_CAPTION) != WS_CAPTION, "the second-disk dialog has a title bar");
        Page(disk, "disk", false);
        windriver::SetText(disk, 1030, disk2.c_str());
        Press(disk, IDOK);
        run.Check(windriver::WaitGone(disk), "the second-disk dialog stayed");
        HWND done = WaitForDialogWith(h, 1018);
        run.Check(done != nullptr, "no completion dialog after the second disk");
        if (done)
            Press(done, IDOK);
        run.Check(WaitFor([&] { return Visible(h, 13); }), "no final page");
        Press(h, 8);  // Run Game opens the home page and ends the installer
    });
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(Exists(In(L"movies\\intro.dat")));
    EXPECT_EQ(opened, std::vector<std::wstring>({Slot(58)}));
}

}  // namespace

namespace {

std::vector<uint8_t> ReadBytes(const char* path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

long long FileBytes(const char* path)
{
    WIN32_FILE_ATTRIBUTE_DATA a;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &a))
        return 0;
    return (long long)a.nFileSizeHigh << 32 | a.nFileSizeLow;
}

std::vector<uint8_t> MovieResource(int id)
{
    HRSRC r = FindResourceW(nullptr, MAKEINTRESOURCEW(id), L"MOVIERESOURCE");
    HGLOBAL g = r ? LoadResource(nullptr, r) : nullptr;
    const uint8_t* p = g ? static_cast<const uint8_t*>(LockResource(g)) : nullptr;
    return p ? std::vector<uint8_t>(p, p + SizeofResource(nullptr, r)) : std::vector<uint8_t>();
}

// Sound as the device took it: the 16-bit stereo values from the first sample frame that is not
// silent, with every run of 64 or more silent sample frames taken out. A device left waiting by a
// busy machine plays silence until the next buffer comes: that is time lost, not sound (the
// movies' own sound has no such run).
struct Heard
{
    explicit Heard(const std::vector<uint8_t>& b)
    {
        const size_t kGap = 64 * 4;
        size_t i = 0;
        while (i < b.size() && b[i] == 0)
            i++;
        lead = i &= ~size_t(3);
        while (i + 4 <= b.size()) {
            size_t j = i;
            while (j + 4 <= b.size() && !(b[j] | b[j + 1] | b[j + 2] | b[j + 3]))
                j += 4;
            if (j - i >= kGap)
                gaps.emplace_back(i, j - i);
            for (size_t k = j - i >= kGap ? j : i; k < j + 4 && k + 1 < b.size(); k += 2)
                values.push_back(int16_t(uint16_t(b[k] | b[k + 1] << 8)));
            i = j + 4;
        }
    }
    // The bytes of sound the device had taken when it had taken `pos` bytes in all.
    long long SoundBytes(long long pos) const
    {
        long long n = pos - (long long)lead;
        for (const auto& g : gaps)
            if ((long long)g.first < pos)
                n -= std::min((long long)g.second, pos - (long long)g.first);
        return n;
    }
    std::vector<int16_t> values;
    size_t lead = 0;                                 // silent bytes before the first sound
    std::vector<std::pair<size_t, size_t>> gaps;  // (byte, length) of each run taken out
};

std::vector<uint8_t> OfflineMix(int id, uint32_t ms)
{
    movie_test::AudioRender render;  // the device's format under Wine: 22 kHz 16-bit stereo
    std::string error;
    EXPECT_TRUE(movie_test::RenderAudio(MovieResource(id), ms, &render, &error)) << error;
    return render.pcm;
}

size_t FirstDifference(const std::vector<int16_t>& a, const std::vector<int16_t>& b, size_t n)
{
    size_t i = 0;
    while (i < n && a[i] == b[i])
        i++;
    return i;
}

// The best normalised correlation of a (shifted by up to `reach` sample frames either way) with b
// over b's values [from, to).
double Correlation(const std::vector<int16_t>& a, const std::vector<int16_t>& b, size_t from, size_t to,
                   long reach)
{
    double best = 0;
    for (long lag = -reach * 2; lag <= reach * 2; lag += 2) {
        if (long(from) + lag < 0 || to + lag > a.size() || to > b.size())
            continue;
        double ab = 0, aa = 0, bb = 0;
        for (size_t i = from; i < to; i++) {
            double x = a[i + lag], y = b[i];
            ab += x * y;
            aa += x * x;
            bb += y * y;
        }
        if (aa > 0 && bb > 0)
            best = std::max(best, ab / std::sqrt(aa * bb));
    }
    return best;
}

BOOL NoClick(void*, LPCWSTR, HMODULE, DWORD) { return TRUE; }

// What the movie window's frame timer leaves behind: after each step the player takes on it, the
// device bytes heard so far and the frame shown. The player's rule is that a step brings the
// frame to the stream sound's clock, so the two are compared there (between steps a starved
// window thread falls behind the sound by as long as it waits, which says nothing of the rule).
struct FrameSteps
{
    static void Begin(CMovieStatic* movie, const char* capture)
    {
        s_movie = movie;
        s_capture = capture;
        s_super = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(movie->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc)));
    }
    static std::vector<std::pair<long long, int>> End()
    {
        SetWindowLongPtrW(s_movie->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(s_super));
        std::lock_guard<std::mutex> lock(s_lock);
        return std::move(s_steps);
    }

private:
    static LRESULT CALLBACK Proc(HWND h, UINT message, WPARAM w, LPARAM l)
    {
        LRESULT r = CallWindowProcW(s_super, h, message, w, l);
        auto* control = static_cast<SPlayerControl*>(s_movie->m_pPlayerControl);
        if (message == WM_TIMER && w == 1 && control) {
            std::lock_guard<std::mutex> lock(s_lock);
            s_steps.emplace_back(FileBytes(s_capture), control->Host().level0.currentFrame);
        }
        return r;
    }
    static CMovieStatic* s_movie;
    static const char* s_capture;
    static WNDPROC s_super;
    static std::mutex s_lock;
    static std::vector<std::pair<long long, int>> s_steps;
};
CMovieStatic* FrameSteps::s_movie;
const char* FrameSteps::s_capture;
WNDPROC FrameSteps::s_super;
std::mutex FrameSteps::s_lock;
std::vector<std::pair<long long, int>> FrameSteps::s_steps;

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace

// The start page for three seconds, the installing page for eight (the completion dialog waits
// over it): what reached the device from the first sound on equals the offline mix of the same
// movie, and the install movie's frame steps bring its frames within a frame of the stream
// sound heard.
TEST_F(InstallerWindow, MovieSoundOnTheDeviceEqualsTheOfflineMix)
{
    const char* capture = std::getenv("SOUND_CAPTURE_FILE");
    if (!capture)
        GTEST_SKIP() << "no capture device (run through wine-capture.sh)";
    CImageButton::SetSoundSeam(NoClick, nullptr);  // the buttons' clicks would reach the device too
    SetCursorPos(0, 0);                            // and so would REPLAY's, under the pointer
    // The device file is written anew each time the device opens.
    std::vector<uint8_t> startBytes, installBytes;
    std::vector<std::pair<long long, int>> clock;  // (device bytes, frame shown) at the frame steps
    INT_PTR result = Run([&](HWND h) {
        Sleep(3000);
        Press(h, 11);
        run.Check(WaitFor([&] { return Visible(h, 1010); }), "no license page");
        // The start movie's player is gone and its device closed: Wine has written the file.
        run.Check(WaitFor([&] { return !NativeSoundMixer().IsOpen(); }, 5000), "the device stayed open");
        startBytes = ReadBytes(capture);
        DeleteFileA(capture);  // the clock below reads the installing page's file as it grows
        Press(h, 1010);
        Press(h, 4);
        run.Check(WaitFor([&] { return Visible(h, 1002); }), "no folder page");
        windriver::SetText(h, 1002, folder.c_str());
        Press(h, 1001);
        run.Check(WaitFor([&] { return Visible(h, 1006); }), "no installing page");
        FrameSteps::Begin(&dialog->m_movie, capture);
        Sleep(8000);
        clock = FrameSteps::End();
        installBytes = ReadBytes(capture);  // before the final page's intro opens the device again
        HWND done = WaitForDialogWith(h, 1018);
        run.Check(done != nullptr, "no completion dialog");
        if (done)
            Press(done, IDOK);
        run.Check(WaitFor([&] { return Visible(h, 13); }), "no final page");
        Press(h, 13);
    });
    CImageButton::SetSoundSeam(nullptr, nullptr);
    EXPECT_EQ(result, 1);
    // Kept beside the capture for a look when something differs.
    WriteFile(std::string(capture) + ".start", startBytes);
    WriteFile(std::string(capture) + ".install", installBytes);
    {
        std::ofstream steps(std::string(capture) + ".steps");
        for (const auto& c : clock)
            steps << c.first << " " << c.second << "\n";
    }
    const size_t kFrame = 1837 * 2;  // 16-bit stereo values a movie frame at 22 kHz
    Heard start(startBytes), install(installBytes);
    const std::vector<int16_t>& startGot = start.values;
    const std::vector<int16_t>& installGot = install.values;
    std::vector<int16_t> startMix = Heard(OfflineMix(224, 6000)).values;
    std::vector<int16_t> installMix = Heard(OfflineMix(225, 9000)).values;

    // The start page: its ambience, sample for sample, for two and a half seconds at least (but
    // for the buffers the closing device cut short).
    const size_t kBuffer = 1024 * 2;  // 16-bit stereo values an output buffer
    size_t n = std::min(startGot.size() - std::min(startGot.size(), 2 * kBuffer), startMix.size());
    ASSERT_GE(n, size_t(22050 * 2 * 5 / 2)) << "too little sound from the start page";
    EXPECT_EQ(FirstDifference(startGot, startMix, n), n) << "of " << n;

    // The installing page: the music stream sample for sample until the bell (frame 66), whose
    // start in a live run may fall a buffer or more apart from the offline run's; from there to
    // the end of the first pass by correlation at the best shift within eight buffers.
    n = std::min(installGot.size(), installMix.size());
    ASSERT_GE(n, 70 * kFrame) << "too little sound from the installing page";
    size_t first = FirstDifference(installGot, installMix, n);
    EXPECT_GE(first, 65 * kFrame) << "the stream differs from the offline mix at its frame " << first / kFrame;
    if (first < 70 * kFrame) {
        EXPECT_GT(Correlation(installGot, installMix, 65 * kFrame, 70 * kFrame, 8 * 1024), 0.9)
            << "first difference at frame " << first / kFrame;
    }

    // The clock: at each frame step over the movie's first pass, the frame shown against the sound
    // heard (what the device has taken of the stream's sound, in frames). Nine steps in ten keep
    // within a frame; a step the machine held up may see the device a buffer on.
    std::vector<double> lag;
    for (const auto& c : clock) {
        double heard = double(install.SoundBytes(c.first)) / double(kFrame * 2);
        if (heard >= 1 && heard <= 70 && c.second <= 70)
            lag.push_back(std::abs(c.second - heard));
    }
    ASSERT_GT(lag.size(), size_t(50)) << "too few frame steps";
    std::sort(lag.begin(), lag.end());
    double median = lag[lag.size() / 2], p90 = lag[lag.size() * 9 / 10];
    std::printf("frame steps %zu: lag median %.2f, 90th percentile %.2f, worst %.2f frames\n", lag.size(), median,
                p90, lag.back());
    EXPECT_LE(p90, 1.0);
}
