// The control gallery under a real display: its capture against the goldens a person has looked
// at, and the controls' behaviour driven through real messages.
#include "Gallery.h"
#include "MessageTable.h"
#include "WindowDriver.h"

#include <gtest/gtest.h>
#include <zlib.h>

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

// PNG files as the window driver writes them (8-bit RGB), for reading the goldens back.
bool ReadPng(const std::wstring& path, windriver::Image& out)
{
    FILE* f = _wfopen(path.c_str(), L"rb");
    if (!f)
        return false;
    std::vector<unsigned char> file;
    unsigned char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), f)) > 0)
        file.insert(file.end(), buf, buf + n);
    fclose(f);
    if (file.size() < 8 || memcmp(file.data(), "\x89PNG\r\n\x1a\n", 8) != 0)
        return false;
    auto be32 = [&](size_t at) {
        return (uint32_t(file[at]) << 24) | (uint32_t(file[at + 1]) << 16) | (uint32_t(file[at + 2]) << 8) | file[at + 3];
    };
    std::vector<unsigned char> idat;
    int w = 0, h = 0;
    for (size_t at = 8; at + 12 <= file.size();) {
        uint32_t len = be32(at);
        if (at + 12 + len > file.size())
            return false;
        std::string type(reinterpret_cast<const char*>(&file[at + 4]), 4);
        const unsigned char* d = &file[at + 8];
        if (type == "IHDR") {
            w = int(be32(at + 8));
            h = int(be32(at + 12));
            if (d[8] != 8 || d[9] != 2 || w <= 0 || h <= 0 || w > 4096 || h > 4096)
                return false;
        } else if (type == "IDAT") {
            idat.insert(idat.end(), d, d + len);
        }
        at += 12 + len;
    }
    std::vector<unsigned char> raw(size_t(h) * (size_t(w) * 3 + 1));
    uLongf rawLen = uLongf(raw.size());
    if (uncompress(raw.data(), &rawLen, idat.data(), uLong(idat.size())) != Z_OK || rawLen != raw.size())
        return false;
    out.width = w;
    out.height = h;
    out.pixels.assign(size_t(w) * h, 0);
    const size_t stride = size_t(w) * 3;
    std::vector<unsigned char> prev(stride, 0), cur(stride);
    for (int y = 0; y < h; ++y) {
        const unsigned char* row = &raw[size_t(y) * (stride + 1)];
        unsigned char filter = row[0];
        for (size_t i = 0; i < stride; ++i) {
            int a = i >= 3 ? cur[i - 3] : 0, b = prev[i], c = i >= 3 ? prev[i - 3] : 0, v = row[1 + i];
            switch (filter) {
            case 1: v += a; break;
            case 2: v += b; break;
            case 3: v += (a + b) / 2; break;
            case 4: {
                int p = a + b - c, pa = abs(p - a), pb = abs(p - b), pc = abs(p - c);
                v += (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
                break;
            }
            default: break;
            }
            cur[i] = (unsigned char)v;
        }
        for (int x = 0; x < w; ++x)
            out.pixels[size_t(y) * w + x] = RGB(cur[x * 3], cur[x * 3 + 1], cur[x * 3 + 2]);
        prev = cur;
    }
    return true;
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
    ASSERT_TRUE(ReadPng(GoldenPath(name), golden)) << "golden missing; capture is in the temp folder";
    ASSERT_EQ(golden.width, img.width);
    ASSERT_EQ(golden.height, img.height);
    size_t differ = 0;
    for (size_t i = 0; i < img.pixels.size(); ++i) {
        COLORREF a = img.pixels[i], b = golden.pixels[i];
        if (abs(GetRValue(a) - GetRValue(b)) > 40 || abs(GetGValue(a) - GetGValue(b)) > 40 ||
            abs(GetBValue(a) - GetBValue(b)) > 40)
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
