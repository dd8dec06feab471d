// The control gallery under a real display: its capture against the goldens a person has looked
// at, and the controls' behaviour driven through real messages.
#include "Gallery.h"
#include "MessageTable.h"
#include "WindowDriver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#ifndef SKIN_GOLDEN_DIR
#error SKIN_GOLDEN_DIR names the folder of the golden captures
#endif

namespace {

#define REQUIRE_DISPLAY()                                        \
    do {                                                         \
        if (!windriver::HaveDisplay())                           \
            GTEST_SKIP() << "no display: windowed test not run"; \
    } while (0)

void Pump(DWORD ms)
{
    DWORD end = GetTickCount() + ms;
    while (GetTickCount() < end)
        Sleep(10);
}

HWND WaitReady(CGalleryDlg& dlg)
{
    for (int i = 0; i < 1000 && !dlg.ready; ++i)
        Sleep(10);
    for (int i = 0; i < 500 && !(dlg.m_hWnd && IsWindowVisible(dlg.m_hWnd)); ++i)
        Sleep(10);
    Pump(150);
    return dlg.m_hWnd;
}

void Redraw(HWND h)
{
    RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Pump(200);
}

std::wstring OutDir()
{
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    std::wstring d = std::wstring(dir) + L"skin-captures\\";
    CreateDirectoryW(d.c_str(), nullptr);
    return d;
}

std::wstring GoldenPath(const wchar_t* name)
{
    std::string dir = SKIN_GOLDEN_DIR;
    return std::wstring(dir.begin(), dir.end()) + L"/" + name;
}

// Compares a capture with its golden: pixels differ when a channel differs by more than 40.
// Text may be rendered a little differently where Wine's font rendering varies, so up to
// maxShare of the pixels may differ; everything else must match.
void ExpectLikeGolden(const windriver::Image& img, const wchar_t* name, double maxShare)
{
    std::wstring out = OutDir() + name;
    ASSERT_TRUE(windriver::WritePng(img, out.c_str()));
    if (GetEnvironmentVariableW(L"SKIN_UPDATE_GOLDENS", nullptr, 0)) {
        ASSERT_TRUE(windriver::WritePng(img, GoldenPath(name).c_str()));
        return;
    }
    windriver::Image golden;
    ASSERT_TRUE(windriver::ReadPng(GoldenPath(name).c_str(), golden)) << "golden missing; capture is in the temp folder";
    ASSERT_EQ(golden.width, img.width);
    ASSERT_EQ(golden.height, img.height);
    size_t differ = 0;
    for (size_t i = 0; i < img.pixels.size(); ++i) {
        if (windriver::PixelsDiffer(img.pixels[i], golden.pixels[i], 40))
            ++differ;
    }
    EXPECT_LE(double(differ), maxShare * double(img.pixels.size()))
        << differ << " pixels differ from the golden";
}

[[maybe_unused]] CRect ChildRect(HWND dlg, int id)
{
    CRect r;
    GetWindowRect(GetDlgItem(dlg, id), &r);
    CRect w;
    GetWindowRect(dlg, &w);
    r.OffsetRect(-w.left, -w.top);
    return r;
}

} // namespace

TEST(SkinGallery, EveryControlInEveryStateLooksAsItsGolden)
{
    REQUIRE_DISPLAY();
    CGalleryDlg dlg;
    ModalThread<CGalleryDlg> run(dlg);
    HWND h = WaitReady(dlg);
    ASSERT_NE(nullptr, h);

    // States: hovered under the pointer, held down, focused; disabled and default are set up.
    HWND hover = GetDlgItem(h, IDC_BTN_HOVER);
    CRect hr;
    GetWindowRect(hover, &hr);
    SetCursorPos(hr.left + 20, hr.top + 10);
    SendMessageW(hover, WM_MOUSEMOVE, 0, MAKELPARAM(20, 10));
    SendMessageW(GetDlgItem(h, IDC_BTN_PRESSED), BM_SETSTATE, TRUE, 0);
    SendMessageW(h, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(h, IDC_BTN_FOCUSED)), TRUE);
    SendMessageW(GetDlgItem(h, IDC_LIST), WM_VSCROLL, SB_LINEDOWN, 0);
    Redraw(h);
    EXPECT_TRUE(dlg.buttons[1].IsMouseOver());

    windriver::Image img = windriver::Capture(h);
    ExpectLikeGolden(img, L"gallery.png", 0.01);

    // Outside the region the desktop shows; inside, the bitmap's frame.
    COLORREF corner = img.At(1, 1);
    EXPECT_NE(RGB(255, 0, 0), corner);
    PostMessageW(h, WM_CLOSE, 0, 0);
    EXPECT_EQ(IDCANCEL, run.Join());
}
