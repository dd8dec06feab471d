// The skinned controls driven through real messages in the gallery dialog.
#include "Gallery.h"
#include "MessageTable.h"
#include "WindowDriver.h"

#include <gtest/gtest.h>
#include <mmsystem.h>
#include <shlobj.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

#define REQUIRE_DISPLAY()                                        \
    do {                                                         \
        if (!windriver::HaveDisplay())                           \
            GTEST_SKIP() << "no display: windowed test not run"; \
    } while (0)

void Pump(DWORD ms) { Sleep(ms); }

// A 16 x 15 icon of one colour.
HICON SolidIcon(COLORREF c)
{
    std::vector<DWORD> px(16 * 15, (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
    std::vector<BYTE> mask(2 * 15, 0);
    ICONINFO ii = {};
    ii.fIcon = TRUE;
    ii.hbmColor = CreateBitmap(16, 15, 1, 32, px.data());
    ii.hbmMask = CreateBitmap(16, 15, 1, 1, mask.data());
    HICON icon = CreateIconIndirect(&ii);
    DeleteObject(ii.hbmColor);
    DeleteObject(ii.hbmMask);
    return icon;
}

HWND Ready(CGalleryDlg& dlg)
{
    for (int i = 0; i < 1000 && !(dlg.ready && dlg.m_hWnd && IsWindowVisible(dlg.m_hWnd)); ++i)
        Sleep(10);
    // Painted through before anything is captured: under load the first paint can come late.
    if (dlg.m_hWnd)
        dlg.OnUiThread([&] {
            RedrawWindow(dlg.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        });
    Sleep(150);
    return dlg.m_hWnd;
}

// The gallery tests' dialog: Open runs it modally on a thread of its own (its onInit, if given,
// in its WM_INITDIALOG) and waits until it is shown and painted; the runner closes a dialog that a
// failed assertion left open.
class SkinBehaviour : public ::testing::Test
{
protected:
    bool Open(std::function<void(CGalleryDlg*)> onInit = nullptr)
    {
        dlg.onInit = std::move(onInit);
        run.emplace(dlg);
        h = Ready(dlg);
        return h != nullptr;
    }
    CGalleryDlg dlg;
    std::optional<ModalThread<CGalleryDlg>> run;
    HWND h = nullptr;
};

// The number of rectangles of a window's region, and their bounding box.
DWORD RegionRects(HWND h, RECT* box)
{
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    GetWindowRgn(h, rgn);
    GetRgnBox(rgn, box);
    DWORD size = GetRegionData(rgn, 0, nullptr);
    std::vector<BYTE> data(size);
    GetRegionData(rgn, size, reinterpret_cast<RGNDATA*>(data.data()));
    DeleteObject(rgn);
    return size ? reinterpret_cast<RGNDATA*>(data.data())->rdh.nCount : 0;
}

struct Recorder
{
    std::mutex lock;
    std::vector<std::pair<std::wstring, DWORD>> sounds;
    std::vector<std::wstring> opened;
};
Recorder g_rec;

BOOL RecordSound(void*, LPCWSTR s, HMODULE, DWORD flags)
{
    std::lock_guard<std::mutex> l(g_rec.lock);
    g_rec.sounds.emplace_back(IS_INTRESOURCE(s) ? L"#" + std::to_wstring(UINT_PTR(s)) : std::wstring(s), flags);
    return TRUE;
}

BOOL RecordOpen(void*, LPCWSTR s)
{
    std::lock_guard<std::mutex> l(g_rec.lock);
    g_rec.opened.emplace_back(s);
    return TRUE;
}

struct Seams
{
    Seams()
    {
        std::lock_guard<std::mutex> l(g_rec.lock);
        g_rec.sounds.clear();
        g_rec.opened.clear();
        CImageButton::SetSoundSeam(RecordSound, nullptr);
        CImageButton::SetUrlSeam(RecordOpen, nullptr);
        CLabel::SetOpenSeam(RecordOpen, nullptr);
    }
    ~Seams()
    {
        CImageButton::SetSoundSeam(nullptr, nullptr);
        CImageButton::SetUrlSeam(nullptr, nullptr);
        CLabel::SetOpenSeam(nullptr, nullptr);
    }
};

// Moves the pointer and has the dialog's thread take the mouse messages the move makes (the move
// itself and the leave message of a window that tracked the pointer) before the test goes on: a
// move taken late would land in the middle of the next step (a hover again after it was cancelled,
// or a press released outside the button).
void TakeInput(CGalleryDlg& dlg)
{
    dlg.OnUiThread([] {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE | PM_QS_INPUT | PM_QS_POSTMESSAGE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    });
}

void MoveCursor(CGalleryDlg& dlg, int x, int y)
{
    SetCursorPos(x, y);
    TakeInput(dlg);
}

void ClickByMouse(HWND w)
{
    SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
}

HWND FocusOf(HWND dlg)
{
    GUITHREADINFO gti = {};
    gti.cbSize = sizeof(gti);
    GetGUIThreadInfo(GetWindowThreadProcessId(dlg, nullptr), &gti);
    return gti.hwndFocus;
}

RECT ChildInDialog(HWND dlg, int id, int inset = 0)
{
    RECT r, w;
    GetWindowRect(GetDlgItem(dlg, id), &r);
    GetWindowRect(dlg, &w);
    return RECT{r.left - w.left + inset, r.top - w.top + inset, r.right - w.left - inset, r.bottom - w.top - inset};
}

windriver::Image CaptureChild(HWND dlg, int id, int inset = 0)
{
    RECT rel = ChildInDialog(dlg, id, inset);
    return windriver::Capture(dlg, &rel);
}

// Captures a part of the dialog until it shows what shows() looks for, or 3 s have passed (then
// the last capture): what the dialog's thread painted reaches the screen only when the thread
// next waits for messages.
template <class Shows> windriver::Image CaptureOnceShown(HWND dlg, const RECT& rel, Shows shows)
{
    const DWORD start = GetTickCount();
    for (;;) {
        windriver::Image img = windriver::Capture(dlg, &rel);
        if (shows(img) || GetTickCount() - start > 3000)
            return img;
        Sleep(20);
    }
}

bool WaitForText(HWND dlg, int id, const std::wstring& want)
{
    for (int i = 0; i < 300 && windriver::GetText(dlg, id) != want; ++i)
        Sleep(10);
    return windriver::GetText(dlg, id) == want;
}

std::vector<DWORD> Pixels32(HBITMAP b, int w, int h)
{
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    std::vector<DWORD> px(size_t(w) * h);
    HDC screen = GetDC(nullptr);
    GetDIBits(screen, b, 0, UINT(h), px.data(), &bi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    return px;
}

} // namespace

TEST_F(SkinBehaviour, ButtonsHoverPressClickSoundFocusAndStyles)
{
    REQUIRE_DISPLAY();
    Seams seams;
    ASSERT_TRUE(Open([](CGalleryDlg* d) {
        d->buttons[2].SetTooltipText(L"Installs the game");
        d->buttons[3].SetURL(L"http://www.example.com/quorvalant");
        d->buttons[1].SetStateSound(L"hover.wav", nullptr, FALSE, TRUE);
    }));
    HWND normal = GetDlgItem(h, IDC_BTN_NORMAL), hover = GetDlgItem(h, IDC_BTN_HOVER);

    // Hover follows the pointer; the hover sound plays once on entering.
    RECT r;
    GetWindowRect(hover, &r);
    MoveCursor(dlg, r.left + 30, r.top + 10);
    SendMessageW(hover, WM_MOUSEMOVE, 0, MAKELPARAM(30, 10));
    EXPECT_TRUE(dlg.buttons[1].IsMouseOver());
    SendMessageW(hover, WM_MOUSEMOVE, 0, MAKELPARAM(31, 10));
    {
        std::lock_guard<std::mutex> l(g_rec.lock);
        ASSERT_EQ(1u, g_rec.sounds.size());
        EXPECT_EQ(L"hover.wav", g_rec.sounds[0].first);
        EXPECT_EQ(DWORD(SND_FILENAME | SND_ASYNC | SND_NODEFAULT | SND_NOWAIT), g_rec.sounds[0].second);
    }
    // The pointer over another window cancels the hover.
    GetWindowRect(normal, &r);
    MoveCursor(dlg, r.left + 30, r.top + 10);
    SendMessageW(hover, WM_MOUSEMOVE, 0, MAKELPARAM(-80, 10));
    EXPECT_FALSE(dlg.buttons[1].IsMouseOver());

    // A click by the mouse: focus, the click sound from WAVE resource 147, the parent's command.
    ClickByMouse(normal);
    EXPECT_EQ(1, dlg.clicks.load());
    EXPECT_EQ(normal, FocusOf(h));
    {
        std::lock_guard<std::mutex> l(g_rec.lock);
        ASSERT_EQ(2u, g_rec.sounds.size());
        EXPECT_EQ(L"#147", g_rec.sounds[1].first);
        EXPECT_EQ(DWORD(SND_RESOURCE | SND_NODEFAULT | SND_NOWAIT), g_rec.sounds[1].second);
    }
    // Keyboard: Tab moves the focus on to the next button.
    SendMessageW(h, WM_NEXTDLGCTL, 0, FALSE);
    EXPECT_EQ(hover, FocusOf(h));

    // Check boxes toggle by clicks and answer the check messages.
    HWND off = GetDlgItem(h, IDC_CHECK_OFF);
    EXPECT_EQ(0, SendMessageW(off, BM_GETCHECK, 0, 0));
    ClickByMouse(off);
    EXPECT_EQ(1, SendMessageW(off, BM_GETCHECK, 0, 0));
    SendMessageW(off, BM_SETCHECK, BST_UNCHECKED, 0);
    EXPECT_EQ(0, dlg.checks[1].GetCheck());

    // The dialog manager's default-button changes reach the dialog code; the type stays owner-drawn.
    for (UINT style : {BS_DEFPUSHBUTTON, BS_PUSHBUTTON, BS_DEFPUSHBUTTON}) {
        SendMessageW(normal, BM_SETSTYLE, style, TRUE);
        EXPECT_EQ(LONG(BS_OWNERDRAW), GetWindowLongW(normal, GWL_STYLE) & 0x1F);
        LRESULT code = SendMessageW(normal, WM_GETDLGCODE, 0, 0);
        EXPECT_EQ(style == BS_DEFPUSHBUTTON, (code & DLGC_DEFPUSHBUTTON) != 0);
        EXPECT_EQ(style == BS_PUSHBUTTON, (code & DLGC_UNDEFPUSHBUTTON) != 0);
    }

    // The tooltip holds its text; a web address opens through the shell on click.
    wchar_t tip[80] = {};
    TOOLINFOW ti = {};
    ti.cbSize = sizeof(ti);
    ti.hwnd = dlg.buttons[2].m_hWnd;
    ti.uId = 1;
    ti.lpszText = tip;
    SendMessageW(dlg.buttons[2].GetToolTip().m_hWnd, TTM_GETTEXTW, 80, reinterpret_cast<LPARAM>(&ti));
    EXPECT_STREQ(L"Installs the game", tip);
    ClickByMouse(GetDlgItem(h, IDC_BTN_FOCUSED));
    {
        std::lock_guard<std::mutex> l(g_rec.lock);
        ASSERT_EQ(1u, g_rec.opened.size());
        EXPECT_EQ(L"http://www.example.com/quorvalant", g_rec.opened[0]);
    }

    // A system colour change gives every state the system colours back.
    dlg.buttons[0].SetColor(2, RGB(1, 2, 3), FALSE);
    SendMessageW(normal, WM_SYSCOLORCHANGE, 0, 0);
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), dlg.buttons[0].GetColor(2));

    PostMessageW(h, WM_CLOSE, 0, 0);
    EXPECT_EQ(IDCANCEL, run->Join());
}

// The shade surfaces: the normal one's palette is the ramp from the shadow through the face to the
// highlight colour, tinted by the colouring; the hover surface has the same pixels, its palette
// the given share of the way on to the highlight colour, and it is what shows under the pointer.
TEST_F(SkinBehaviour, ShadeButtonHoverSurfaceIsTheNormalOneLightened)
{
    REQUIRE_DISPLAY();
    ASSERT_TRUE(Open());
    const COLORREF S = GetSysColor(COLOR_BTNSHADOW), F = GetSysColor(COLOR_BTNFACE), H = GetSysColor(COLOR_BTNHIGHLIGHT);
    struct Case
    {
        UINT style;
        BYTE noise, highlight, coloring;
        COLORREF color;
    } cases[] = {
        {2, 8, 10, 0, 0},  // the installer's buttons
        {3, 4, 50, 30, RGB(200, 0, 40)},
    };
    CShadeButton& b = dlg.buttons[1];
    HWND hover = GetDlgItem(h, IDC_BTN_HOVER);
    for (const Case& c : cases) {
        dlg.OnUiThread([&] {
            b.ApplyShadeStyle(c.style, c.noise, c.highlight, c.coloring, c.color);
            SendMessageW(hover, WM_MOUSEMOVE, 0, MAKELPARAM(-80, 10));  // not hovered
        });
        const CDibImage &normal = b.GetNormalSurface(), &lit = b.GetHoverSurface();
        RECT r;
        GetWindowRect(hover, &r);
        ASSERT_EQ(DWORD(r.right - r.left), normal.GetWidth());
        ASSERT_EQ(normal.GetSize(), lit.GetSize());
        EXPECT_EQ(0, memcmp(normal.GetBits(), lit.GetBits(), normal.GetLineWidth() * normal.GetHeight()));
        int wrongNormal = 0, wrongLit = 0;
        for (int i = 0; i < 256; ++i) {
            auto ramp = [&](int shift) {
                int s = (S >> shift) & 255, f = (F >> shift) & 255, hi = (H >> shift) & 255;
                int v = i < 128 ? (s * (128 - i) + f * i) / 128 : (f * (128 - (i - 127)) + hi * (i - 127)) / 128;
                int tinted = (v * (100 - c.coloring) + int((c.color >> shift) & 255) * c.coloring) / 100;
                return std::make_pair(tinted, (tinted * (100 - c.highlight) + hi * c.highlight) / 100);
            };
            auto r = ramp(0), g = ramp(8), bl = ramp(16);
            RGBQUAD n = normal.GetPaletteColor(BYTE(i)), l = lit.GetPaletteColor(BYTE(i));
            wrongNormal += n.rgbRed != r.first || n.rgbGreen != g.first || n.rgbBlue != bl.first;
            wrongLit += l.rgbRed != r.second || l.rgbGreen != g.second || l.rgbBlue != bl.second;
        }
        EXPECT_EQ(0, wrongNormal) << "style " << c.style;
        EXPECT_EQ(0, wrongLit) << "style " << c.style;

        // Under the pointer the hover surface shows: the left edge's pixels (left of the caption,
        // inside the border) are the lit palette's colours of the surface's pixels.
        MoveCursor(dlg, r.left + 30, r.top + 10);
        dlg.OnUiThread([&] {
            SendMessageW(hover, WM_MOUSEMOVE, 0, MAKELPARAM(30, 10));
            RedrawWindow(hover, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        });
        ASSERT_TRUE(b.IsMouseOver());
        RECT wr;
        GetWindowRect(h, &wr);
        const int x0 = 3, x1 = 9;
        RECT edge = {r.left - wr.left + x0, r.top - wr.top + 3, r.left - wr.left + x1, r.bottom - wr.top - 3};
        auto wrong = [&](const windriver::Image& img) {
            int n = 0;
            for (int y = 0; y < img.height; ++y)
                for (int x = 0; x < img.width; ++x) {
                    // Stored rows count from the bottom.
                    const DWORD row = normal.GetHeight() - 1 - DWORD(y + 3);
                    RGBQUAD q = lit.GetPaletteColor(lit.GetBits()[row * lit.GetLineWidth() + DWORD(x + x0)]);
                    n += img.At(x, y) != RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
                }
            return n;
        };
        EXPECT_EQ(0, wrong(CaptureOnceShown(h, edge, [&](const windriver::Image& img) { return wrong(img) == 0; })))
            << "style " << c.style;
        MoveCursor(dlg, wr.left + 2, wr.top + 2);
    }
    PostMessageW(h, WM_CLOSE, 0, 0);
    EXPECT_EQ(IDCANCEL, run->Join());
}

// The state bitmaps own what they are given; the grey copy is the weighted grey of each pixel.
TEST_F(SkinBehaviour, StateBitmapsOwnTheirImagesAndMakeTheGreyCopy)
{
    CImageButton b;
    // A missing first image is refused, not taken as "no images".
    EXPECT_EQ(BTNST_INVALIDBITMAP, b.LoadStateBitmaps(9999, RGB(0, 0, 255), 145, RGB(0, 0, 255)));
    EXPECT_EQ(nullptr, b.GetStateBitmap(1));
    // A first handle that is no bitmap: the second one given is freed with the rest.
    HBITMAP given = CreateBitmap(4, 4, 1, 32, nullptr);
    EXPECT_EQ(BTNST_INVALIDBITMAP, b.SetStateBitmaps(reinterpret_cast<HBITMAP>(INT_PTR(0x1234)), 0, given, 0));
    EXPECT_EQ(0u, GetObjectType(given));

    ASSERT_EQ(BTNST_OK, b.LoadStateBitmaps(144, RGB(0, 0, 255), BTNST_AUTO_GRAY));
    HBITMAP source = static_cast<HBITMAP>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(144), IMAGE_BITMAP, 0, 0, 0));
    ASSERT_NE(nullptr, source);
    BITMAP bm = {};
    GetObjectW(source, sizeof(bm), &bm);
    HDC a = CreateCompatibleDC(nullptr), g = CreateCompatibleDC(nullptr);
    HGDIOBJ oa = SelectObject(a, source), og = SelectObject(g, b.GetStateBitmap(1));
    int wrong = 0, shape = 0;
    for (int y = 0; y < bm.bmHeight; ++y)
        for (int x = 0; x < bm.bmWidth; ++x) {
            COLORREF c = GetPixel(a, x, y), got = GetPixel(g, x, y);
            BYTE grey = BYTE(0.299 * GetRValue(c) + 0.587 * GetGValue(c) + 0.114 * GetBValue(c));
            // Transparent pixels end black (the mask is cut out of the copy).
            COLORREF want = c == RGB(0, 0, 255) ? RGB(0, 0, 0) : RGB(grey, grey, grey);
            shape += c != RGB(0, 0, 255);
            wrong += got != want;
        }
    SelectObject(a, oa);
    SelectObject(g, og);
    DeleteDC(a);
    DeleteDC(g);
    DeleteObject(source);
    EXPECT_GT(shape, 20);
    EXPECT_EQ(0, wrong);
}

TEST_F(SkinBehaviour, LabelsKeepTheirStyleLinkAndBlink)
{
    REQUIRE_DISPLAY();
    Seams seams;
    ASSERT_TRUE(Open([](CGalleryDlg* d) { d->centred.SetBlinkText(TRUE); }));

    // A text set by the plain window message is painted in the label's own font and colours:
    // what shows equals a full repaint of the label.
    HWND solid = GetDlgItem(h, IDC_LBL_SOLID);
    SendMessageW(solid, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Words set plainly"));
    Pump(300);
    windriver::Image first = CaptureChild(h, IDC_LBL_SOLID);
    RedrawWindow(solid, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    Pump(200);
    windriver::Image again = CaptureChild(h, IDC_LBL_SOLID);
    EXPECT_EQ(again.pixels, first.pixels);
    int dark = 0;
    for (COLORREF c : first.pixels)
        dark += GetRValue(c) < 60;
    EXPECT_GT(dark, 20);  // black bold text on the label's own background
    // A hidden label stays hidden when its text is set.
    dlg.OnUiThread([&] { ShowWindow(solid, SW_HIDE); });
    SendMessageW(solid, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Set while hidden"));
    EXPECT_FALSE(GetWindowLongW(solid, GWL_STYLE) & WS_VISIBLE);
    EXPECT_EQ(L"Set while hidden", windriver::GetText(h, IDC_LBL_SOLID));
    dlg.OnUiThread([&] { ShowWindow(solid, SW_SHOW); });

    // A link label tells its parent; with the shell flag it opens its text instead.
    HWND link = GetDlgItem(h, IDC_LBL_LINK);
    SendMessageW(link, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    EXPECT_EQ(1, dlg.linkNotifies.load());
    dlg.OnUiThread([&] { dlg.link.SetLink(TRUE, TRUE); });
    SendMessageW(link, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    EXPECT_EQ(1, dlg.linkNotifies.load());
    {
        std::lock_guard<std::mutex> l(g_rec.lock);
        ASSERT_EQ(1u, g_rec.opened.size());
        EXPECT_EQ(L"www.example.com", g_rec.opened[0]);
    }
    EXPECT_TRUE(GetWindowLongW(link, GWL_STYLE) & SS_NOTIFY);

    // Blinking toggles the phase every half second.
    bool seen[2] = {false, false};
    for (int i = 0; i < 14; ++i) {
        seen[dlg.centred.GetBlinkPhase() ? 1 : 0] = true;
        Sleep(100);
    }
    EXPECT_TRUE(seen[0] && seen[1]);

    // Text blinking without a background colour: black text in the off phase.
    CPinnedLabel plain;
    dlg.OnUiThread([&] {
        plain.Create(L"WWWWWW", WS_CHILD | WS_VISIBLE, CRect(24, 240, 174, 258), &dlg, 4321);
        plain.SetTextColor(RGB(255, 0, 0)).SetFontName(L"Liberation Sans").SetFontBold(TRUE);
        plain.SetBlinkText(TRUE);
    });
    for (BOOL on : {FALSE, TRUE}) {
        dlg.OnUiThread([&] {
            plain.PinPhase(on);
            plain.UpdateWindow();
        });
        Pump(200);
        windriver::Image img = CaptureChild(h, 4321);
        int red = 0, black = 0;
        for (COLORREF c : img.pixels) {
            red += c == RGB(255, 0, 0);
            black += c == RGB(0, 0, 0);
        }
        EXPECT_GT(on ? red : black, 30) << (on ? "on" : "off");
        EXPECT_EQ(on ? black : red, 0) << (on ? "on" : "off");
    }
    dlg.OnUiThread([&] { plain.DestroyWindow(); });

    // Setters: transparency off still marks the window transparent; a new size keeps bold.
    dlg.OnUiThread([&] { dlg.solid.SetTransparent(FALSE); });
    EXPECT_TRUE(GetWindowLongW(solid, GWL_EXSTYLE) & WS_EX_TRANSPARENT);
    LONG before = dlg.raised.GetLogFont().lfHeight;
    dlg.OnUiThread([&] { dlg.raised.SetFontSize(16); });
    EXPECT_EQ(FW_BOLD, dlg.raised.GetLogFont().lfWeight);
    EXPECT_NE(before, dlg.raised.GetLogFont().lfHeight);

    PostMessageW(h, WM_CLOSE, 0, 0);
    EXPECT_EQ(IDCANCEL, run->Join());
}

TEST_F(SkinBehaviour, TransparentEditRepaintsTheBackgroundBehindItsText)
{
    REQUIRE_DISPLAY();
    ASSERT_TRUE(Open());
    HWND edit = GetDlgItem(h, IDC_FOLDER_EDIT);
    // Stale pixels over the field, as old glyphs would be.
    RECT er;
    GetWindowRect(edit, &er);
    POINT tl = {er.left, er.top};
    ScreenToClient(h, &tl);
    RECT stale = {tl.x, tl.y, tl.x + (er.right - er.left), tl.y + (er.bottom - er.top)};
    auto paintStale = [&] {
        dlg.OnUiThread([&] {
            HDC dc = GetDC(h);
            HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
            FillRect(dc, &stale, green);
            DeleteObject(green);
            ReleaseDC(h, dc);
        });
    };
    paintStale();
    // The field's inside with no stale pixel and its text drawn.
    auto count = [](const windriver::Image& im) {
        std::pair<int, int> n(0, 0);  // stale pixels, text pixels
        for (COLORREF c : im.pixels) {
            n.first += c == RGB(0, 255, 0);
            n.second += GetRValue(c) < 80 && GetGValue(c) < 80;
        }
        return n;
    };
    auto staleAndText = [&] {
        return count(CaptureOnceShown(h, ChildInDialog(h, IDC_FOLDER_EDIT, 2), [&](const windriver::Image& im) {
            std::pair<int, int> n = count(im);
            return n.first == 0 && n.second > 10;
        }));
    };
    // What is invalid is painted now, on the dialog's thread.
    auto paintNow = [&] {
        dlg.OnUiThread([&] { RedrawWindow(h, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN); });
    };
    // Typing a character changes the text: the parent's bitmap comes back behind it.
    SendMessageW(edit, WM_CHAR, L'x', 0);
    paintNow();
    auto typed = staleAndText();
    EXPECT_EQ(0, typed.first);
    EXPECT_GT(typed.second, 10);
    // Leaving the field paints the parent's bitmap behind it once more.
    SendMessageW(h, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(edit), TRUE);
    paintNow();
    paintStale();
    SendMessageW(h, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(h, IDC_BROWSE)), TRUE);
    paintNow();
    auto left = staleAndText();
    EXPECT_EQ(0, left.first);
    EXPECT_GT(left.second, 10);
    PostMessageW(h, WM_CLOSE, 0, 0);
    EXPECT_EQ(IDCANCEL, run->Join());
}

TEST_F(SkinBehaviour, ProgressBarDrivenFromAWorkerThread)
{
    REQUIRE_DISPLAY();
    ASSERT_TRUE(Open());
    CBitmapProgress* bar = dlg.progress[0];
    ASSERT_NE(nullptr, bar);

    // The install worker's calls, from a thread of their own.
    std::thread worker([bar] {
        bar->SetRange(0, 40, 1, FALSE, TRUE);
        bar->SetPos(0, TRUE);
        bar->SetTextMode(0, TRUE);
        for (int i = 0; i < 40; ++i) {
            bar->StepIt(TRUE);
            Sleep(2);
        }
    });
    worker.join();
    EXPECT_EQ(40, bar->GetPos(FALSE));
    EXPECT_EQ(40, bar->StepIt(TRUE));  // at the upper limit it stays there
    EXPECT_EQ(25600, bar->GetPos(TRUE));
    Pump(200);
    CRect client;
    GetClientRect(bar->m_hWnd, &client);
    EXPECT_EQ(client.Width() - bar->GetPieceLength(), bar->GetBarEnd());

    struct Case
    {
        int set, expect;
    } cases[] = {{-5, 0}, {500, 40}, {20, 20}, {39, 39}};
    for (const Case& c : cases) {
        bar->SetPos(c.set, TRUE);
        EXPECT_EQ(c.expect, bar->GetPos(FALSE)) << c.set;
    }
    bar->SetPos(20, TRUE);
    EXPECT_EQ(12800, bar->GetPos(TRUE));
    // The rollback's count-down.
    for (int i = 0; i < 25; ++i)
        bar->SetPos(std::max(bar->GetPos(FALSE) - 1, 0), TRUE);
    EXPECT_EQ(0, bar->GetPos(FALSE));

    // Text: mode 1 writes message and percentage; mode 0 writes nothing, even with a text window.
    // Another thread's calls never wait for the window's thread: the text follows when it is free.
    CBitmapProgress* text = dlg.progress[1];
    dlg.OnUiThread([&] {
        HANDLE moved = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        std::thread mover([text, moved] {
            text->SetPos(70, TRUE);
            SetEvent(moved);
        });
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(moved, 3000)) << "the worker waited for the window";
        // The worker's text write (were it still sent) is served here before the join.
        while (WaitForSingleObject(moved, 0) != WAIT_OBJECT_0) {
            MSG msg;
            PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
            Sleep(5);
        }
        mover.join();
        CloseHandle(moved);
    });
    EXPECT_TRUE(WaitForText(h, IDC_PROG_TEXT, L"Installing files: (70%)"));
    text->SetTextMode(0, TRUE);
    text->SetPos(80, TRUE);
    dlg.OnUiThread([&] { text->RefreshPanes(); });
    EXPECT_EQ(L"Installing files: (70%)", windriver::GetText(h, IDC_PROG_TEXT));
    EXPECT_TRUE(dlg.progress[3]->IsVertical());
    EXPECT_FALSE(dlg.progress[0]->IsVertical());

    // A bar without placeholder, status bar or text window is refused without faults.
    long asserts = AfxAssertFailureCount();
    delete new CBitmapProgress(nullptr, 100);
    EXPECT_GT(AfxAssertFailureCount(), asserts);

    PostMessageW(h, WM_CLOSE, 0, 0);
    EXPECT_EQ(IDCANCEL, run->Join());
}

// Also run on a 16- and an 8-bit screen: an 8-bit skin is turned into the screen's format with
// its colours and rows (54 bytes: not a whole number of 32-bit words) intact.
TEST_F(SkinBehaviour, ProgressSkinOfAnotherDepthKeepsItsColours)
{
    REQUIRE_DISPLAY();
    ASSERT_TRUE(Open());
    const int w = 54, ht = 4;
    std::vector<BYTE> index(size_t(w) * ht);  // word-aligned rows, as bitmap bits are
    for (int y = 0; y < ht; ++y)
        for (int x = 0; x < w; ++x) {
            int k = (x * 7 + y * 3) % 20;  // the twenty colours every palette holds
            index[size_t(y) * w + x] = BYTE(k < 10 ? k : 236 + k);
        }
    CBitmap skin;
    skin.Attach(CreateBitmap(w, ht, 1, 8, index.data()));
    ASSERT_NE(nullptr, skin.m_hObject);
    std::vector<DWORD> want = Pixels32(static_cast<HBITMAP>(skin.m_hObject), w, ht), got;
    CBitmapProgress* bar = dlg.progress[0];
    dlg.OnUiThread([&] {
        ASSERT_TRUE(bar->SetBitmap(&skin, TRUE));
        got = Pixels32(bar->GetScreenSkin(), w, ht);
    });
    ASSERT_EQ(want.size(), got.size());
    int far_ = 0;
    for (size_t i = 0; i < want.size(); ++i)
        for (int shift : {0, 8, 16})
            far_ += std::abs(int((want[i] >> shift) & 0xFF) - int((got[i] >> shift) & 0xFF)) > 8;
    EXPECT_EQ(0, far_);
    std::set<DWORD> colours(want.begin(), want.end());
    EXPECT_GE(colours.size(), 12u);
    PostMessageW(h, WM_CLOSE, 0, 0);
    EXPECT_EQ(IDCANCEL, run->Join());
}

TEST_F(SkinBehaviour, DialogShapeTransparentStaticsAndDragByTheBody)
{
    REQUIRE_DISPLAY();
    ASSERT_TRUE(Open());
    RECT box;
    EXPECT_EQ(46u, RegionRects(h, &box));
    EXPECT_EQ(CRect(0, 0, 700, 502), CRect(box));

    // Malformed region resources leave the shape as it was.
    dlg.OnUiThread([&] { dlg.BuildWindowRegion(FALSE, IDR_BAD_REGION_COUNT, nullptr); });
    dlg.OnUiThread([&] { dlg.BuildWindowRegion(FALSE, IDR_BAD_REGION_TYPE, nullptr); });
    dlg.OnUiThread([&] { dlg.BuildWindowRegion(FALSE, 4242, nullptr); });
    EXPECT_EQ(46u, RegionRects(h, &box));
    // Statics are drawn transparently; a trackbar keeps the dialog's normal background.
    // The DC is taken on the dialog's own thread: a DC of another thread's window leaves X
    // resources on the test thread's connection that outlive the window.
    HBRUSH forStatic = nullptr, forTrackbar = nullptr;
    dlg.OnUiThread([&] {
        HDC dc = GetDC(h);
        forStatic = reinterpret_cast<HBRUSH>(SendMessageW(h, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                                          reinterpret_cast<LPARAM>(GetDlgItem(h, IDC_RADIO_LABEL))));
        forTrackbar = reinterpret_cast<HBRUSH>(SendMessageW(h, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                                            reinterpret_cast<LPARAM>(GetDlgItem(h, IDC_TRACKBAR))));
        ReleaseDC(h, dc);
    });
    EXPECT_EQ(GetStockObject(NULL_BRUSH), forStatic);
    EXPECT_NE(GetStockObject(NULL_BRUSH), forTrackbar);

    // Dragging by the body: press on the header, move, release.
    RECT before;
    GetWindowRect(h, &before);
    SetForegroundWindow(h);
    SetCursorPos(before.left + 500, before.top + 30);
    Sleep(300);
    mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    Sleep(400);
    for (int i = 1; i <= 5; ++i) {
        SetCursorPos(before.left + 500 + 8 * i, before.top + 30 + 6 * i);
        mouse_event(MOUSEEVENTF_MOVE, 0, 0, 0, 0);
        Sleep(100);
    }
    Sleep(200);
    mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    for (int i = 0; i < 20; ++i) {
        RECT now;
        GetWindowRect(h, &now);
        if (now.left == before.left + 40)
            break;
        Sleep(50);
    }
    RECT after;
    GetWindowRect(h, &after);
    EXPECT_EQ(before.left + 40, after.left);
    EXPECT_EQ(before.top + 30, after.top);

    // The same drag started on a child control that takes the mouse (the folder edit) moves nothing.
    RECT bar;
    ASSERT_TRUE(IsWindowVisible(GetDlgItem(h, IDC_FOLDER_EDIT)));
    GetWindowRect(GetDlgItem(h, IDC_FOLDER_EDIT), &bar);
    POINT press = {bar.left + 10, (bar.top + bar.bottom) / 2};
    SetCursorPos(press.x, press.y);
    Sleep(300);
    mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    Sleep(400);
    for (int i = 1; i <= 5; ++i) {
        SetCursorPos(press.x + 8 * i, press.y + 6 * i);
        mouse_event(MOUSEEVENTF_MOVE, 0, 0, 0, 0);
        Sleep(100);
    }
    Sleep(200);
    mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    Sleep(300);
    RECT still;
    GetWindowRect(h, &still);
    EXPECT_EQ(after.left, still.left) << "a press on a child dragged the dialog";
    EXPECT_EQ(after.top, still.top) << "a press on a child dragged the dialog";

    PostMessageW(h, WM_CLOSE, 0, 0);
    EXPECT_EQ(IDCANCEL, run->Join());
}

BOOL CALLBACK FindTree(HWND child, LPARAM out)
{
    wchar_t cls[32];
    GetClassNameW(child, cls, 32);
    if (wcscmp(cls, L"SysTreeView32") != 0)
        return TRUE;
    *reinterpret_cast<HWND*>(out) = child;
    return FALSE;
}

TEST_F(SkinBehaviour, FolderPickerTitleLayoutAndResult)
{
    REQUIRE_DISPLAY();
    wcscpy(g_szMessages[BROWSE_TITLE_SLOT], L"Choose the install folder");
    wchar_t temp[MAX_PATH], cwd[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring chosen = std::wstring(temp) + L"skin-pick";
    CreateDirectoryW(chosen.c_str(), nullptr);
    GetCurrentDirectoryW(MAX_PATH, cwd);
    struct Case
    {
        const wchar_t* initial;
        const wchar_t* select;  // NULL: keep the preselection
        int button;
        BOOL result;
        std::wstring path;
    } cases[] = {
        {nullptr, nullptr, IDOK, TRUE, cwd},
        {chosen.c_str(), nullptr, IDCANCEL, FALSE, L""},
    };
    for (const Case& c : cases) {
        wchar_t buf[520];
        wmemset(buf, L'?', 520);
        BOOL result = -1;
        std::thread picker([&] {
            CoInitialize(nullptr);
            result = BrowseFolder(nullptr, c.initial, buf, 518);
            CoUninitialize();
        });
        HWND w = windriver::WaitForWindow(L"Choose the install folder");
        ASSERT_NE(nullptr, w);
        // The browser fills its tree and walks down to the preselected folder after it shows:
        // wait until the folder it will answer with is selected. On a loaded machine Wine's
        // browser now and then drops the preselection and stays at the tree's root; then only
        // the form of the answer is checked.
        std::wstring leaf = c.path.substr(c.path.find_last_of(L'\\') + 1);
        bool reached = leaf.empty();
        for (int i = 0; i < 500 && !reached; ++i) {
            HWND tree = nullptr;
            EnumChildWindows(w, FindTree, reinterpret_cast<LPARAM>(&tree));
            LPARAM item = tree ? SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0) : 0;
            wchar_t text[MAX_PATH] = {};
            TVITEMW tv = {};
            tv.mask = TVIF_TEXT;
            tv.hItem = reinterpret_cast<HTREEITEM>(item);
            tv.pszText = text;
            tv.cchTextMax = MAX_PATH;
            reached = item && SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv)) &&
                      _wcsicmp(text, leaf.c_str()) == 0;
            if (!reached)
                Sleep(20);
        }
        Sleep(200);
        EXPECT_FALSE(GetWindowLongW(w, GWL_STYLE) & DS_CONTEXTHELP);
        EXPECT_FALSE(GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_CONTEXTHELP);
        RECT ok, cancel, client;
        GetWindowRect(GetDlgItem(w, IDOK), &ok);
        GetWindowRect(GetDlgItem(w, IDCANCEL), &cancel);
        GetClientRect(w, &client);
        POINT br = {client.right, client.bottom};
        ClientToScreen(w, &br);
        EXPECT_EQ(br.x - 5, cancel.right);
        EXPECT_EQ(br.y - 5, cancel.bottom);
        EXPECT_EQ(cancel.left - 10, ok.right);
        if (c.select) {
            SendMessageW(w, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(c.select));
            Sleep(200);
        }
        PostMessageW(w, WM_COMMAND, MAKEWPARAM(c.button, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(w, c.button)));
        picker.join();
        EXPECT_EQ(c.result, result);
        std::wstring want = c.path;
        if (want.size() > 3 && want.back() == L'\\')
            want.pop_back();
        if (reached) {
            EXPECT_EQ(0, _wcsicmp(want.c_str(), buf)) << std::string(want.begin(), want.end()) << " / "
                                                         << std::string(buf, buf + wcsnlen(buf, 519));
        } else {
            std::printf("the browser dropped its preselection; answer %ls\n", buf);
            EXPECT_EQ(L':', buf[1]);
            EXPECT_EQ(L'\\', buf[2]);
        }
    }
    RemoveDirectoryW(chosen.c_str());
}

namespace {

std::vector<LPARAM> g_enableOk;

// Stands in for the browser window: records what the callback asks of its OK button.
LRESULT CALLBACK BrowserStandIn(HWND h, UINT msg, WPARAM w, LPARAM l)
{
    if (msg == BFFM_ENABLEOK)
        g_enableOk.push_back(l);
    return DefWindowProcW(h, msg, w, l);
}

// A shortcut at link to target.
bool MakeShortcut(const std::wstring& link, const std::wstring& target)
{
    IShellLinkW* sl = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&sl))))
        return false;
    sl->SetPath(target.c_str());
    IPersistFile* pf = nullptr;
    bool saved = SUCCEEDED(sl->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&pf))) &&
                 SUCCEEDED(pf->Save(link.c_str(), TRUE));
    if (pf)
        pf->Release();
    sl->Release();
    return saved;
}

} // namespace

// The browser's selection decides OK: a folder that exists leaves OK as the browser set it; a
// shortcut (to a folder too), a folder that is gone and an item without a path disable it.
TEST_F(SkinBehaviour, FolderPickerDisablesOkForShortcutsAndMissingFolders)
{
    REQUIRE_DISPLAY();
    CoInitialize(nullptr);
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring base = std::wstring(temp) + L"skin-pick-ok-" + std::to_wstring(GetCurrentProcessId());
    std::wstring folder = base + L"\\folder", gone = base + L"\\gone", link = base + L"\\folder.lnk";
    CreateDirectoryW(base.c_str(), nullptr);
    CreateDirectoryW(folder.c_str(), nullptr);
    CreateDirectoryW(gone.c_str(), nullptr);
    ASSERT_TRUE(MakeShortcut(link, folder));
    auto parse = [](const std::wstring& path) {
        PIDLIST_ABSOLUTE pidl = nullptr;
        SHParseDisplayName(path.c_str(), nullptr, &pidl, 0, nullptr);
        return pidl;
    };
    PIDLIST_ABSOLUTE computer = nullptr;
    SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &computer);
    struct Case
    {
        const char* what;
        PIDLIST_ABSOLUTE pidl;
        bool disabled;
    } cases[] = {
        {"a folder", parse(folder), false},
        {"a shortcut to the folder", parse(link), true},
        {"a folder removed since", parse(gone), true},
        {"an item without a path", computer, true},
        {"no item", nullptr, true},
    };
    RemoveDirectoryW(gone.c_str());

    WNDCLASSW wc = {};
    wc.lpfnWndProc = BrowserStandIn;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"SkinPickerStandIn";
    RegisterClassW(&wc);
    HWND standIn = CreateWindowW(wc.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(nullptr, standIn);
    for (const Case& c : cases) {
        if (c.what != std::string("no item")) {
            ASSERT_NE(nullptr, c.pidl) << c.what;
        }
        g_enableOk.clear();
        EXPECT_EQ(0, BrowseCallbackProc(standIn, BFFM_SELCHANGED, reinterpret_cast<LPARAM>(c.pidl), 0)) << c.what;
        if (c.disabled) {
            ASSERT_EQ(1u, g_enableOk.size()) << c.what;
            EXPECT_EQ(FALSE, g_enableOk[0]) << c.what;
        } else {
            EXPECT_TRUE(g_enableOk.empty()) << c.what;
        }
        CoTaskMemFree(c.pidl);
    }
    DestroyWindow(standIn);
    DeleteFileW(link.c_str());
    RemoveDirectoryW(folder.c_str());
    RemoveDirectoryW(base.c_str());
    CoUninitialize();
}

TEST_F(SkinBehaviour, LicenseListBackgroundStaysWhileRowsScroll)
{
    REQUIRE_DISPLAY();
    ASSERT_TRUE(Open());
    HWND list = GetDlgItem(h, IDC_LIST);
    // Right of the short lines only the bitmap shows: the same before and after a line's scroll.
    RECT lr, wr;
    GetWindowRect(list, &lr);
    GetWindowRect(h, &wr);
    RECT strip = {lr.left - wr.left + 262, lr.top - wr.top + 2, lr.left - wr.left + 280, lr.bottom - wr.top - 2};
    windriver::Image before = windriver::Capture(h, &strip);
    SendMessageW(list, WM_VSCROLL, SB_LINEDOWN, 0);
    Sleep(200);
    windriver::Image after = windriver::Capture(h, &strip);
    EXPECT_EQ(before.pixels, after.pixels);
    // The text moved: the left part differs.
    RECT text = {lr.left - wr.left + 4, lr.top - wr.top + 2, lr.left - wr.left + 120, lr.bottom - wr.top - 2};
    windriver::Image t1 = windriver::Capture(h, &text);
    SendMessageW(list, WM_VSCROLL, SB_LINEDOWN, 0);
    Sleep(200);
    windriver::Image t2 = windriver::Capture(h, &text);
    EXPECT_NE(t1.pixels, t2.pixels);

    // A selected row is marked only by its icon, blended with the highlight, and only while the
    // list has the focus or always shows its selection.
    int top = int(SendMessageW(list, LVM_GETTOPINDEX, 0, 0));
    dlg.OnUiThread([&] {
        HIMAGELIST icons = ImageList_Create(16, 15, ILC_COLOR32 | ILC_MASK, 1, 1);
        HICON red = SolidIcon(RGB(255, 0, 0));
        ImageList_AddIcon(icons, red);
        DestroyIcon(red);
        SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(icons));  // the list owns it
        LVITEMW it = {};
        it.mask = LVIF_IMAGE | LVIF_STATE;
        it.iItem = top;
        it.iImage = 0;
        it.stateMask = it.state = LVIS_SELECTED;
        SendMessageW(list, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&it));
    });
    SetForegroundWindow(h);
    struct
    {
        bool focus, always, marked;
    } selection[] = {{false, false, false}, {true, false, true}, {false, true, true}, {false, false, false}};
    for (const auto& c : selection) {
        dlg.OnUiThread([&] {
            LONG style = GetWindowLongW(list, GWL_STYLE);
            SetWindowLongW(list, GWL_STYLE, c.always ? style | LVS_SHOWSELALWAYS : style & ~LVS_SHOWSELALWAYS);
            SetFocus(c.focus ? list : GetDlgItem(h, IDC_FOLDER_EDIT));
            RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        });
        Pump(200);
        RECT icon = {LVIR_ICON, 0, 0, 0};
        SendMessageW(list, LVM_GETITEMRECT, WPARAM(top), reinterpret_cast<LPARAM>(&icon));
        RECT at = {lr.left - wr.left + icon.left + 2, lr.top - wr.top + icon.top + 2, lr.left - wr.left + icon.left + 14,
                   lr.top - wr.top + icon.top + 12};
        windriver::Image img = windriver::Capture(h, &at);
        int red = 0;
        for (COLORREF px : img.pixels)
            red += px == RGB(255, 0, 0);
        // (The blend lets every other pixel of the icon through.)
        const int all = int(img.pixels.size());
        if (c.marked)
            EXPECT_LE(red, all * 3 / 4) << "focus " << c.focus << " show always " << c.always;
        else
            EXPECT_EQ(all, red) << "focus " << c.focus << " show always " << c.always;
    }

    // Item changes stay with the list; a missing background bitmap is refused.
    LVITEMW item = {};
    item.stateMask = LVIS_SELECTED;
    item.state = LVIS_SELECTED;
    SendMessageW(list, LVM_SETITEMSTATE, 3, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(0, dlg.listChanges.load());
    BOOL missing = TRUE, back = FALSE;
    dlg.OnUiThread([&] { missing = dlg.list.SetBkBitmap(4444); });
    EXPECT_FALSE(missing);
    EXPECT_FALSE(dlg.list.HasBkBitmap());
    dlg.OnUiThread([&] { back = dlg.list.SetBkBitmap(195); });
    EXPECT_TRUE(back);
    EXPECT_TRUE(dlg.list.HasBkBitmap());

    PostMessageW(h, WM_CLOSE, 0, 0);
    EXPECT_EQ(IDCANCEL, run->Join());
}

// A column divider dragged by the pointer: while the drag goes on, the background is painted anew
// from the pointer to the right edge (the columns right of it move over the fixed bitmap).
TEST_F(SkinBehaviour, LicenseListRepaintsRightOfADraggedDivider)
{
    REQUIRE_DISPLAY();
    ASSERT_TRUE(Open());
    // A license list with a header, in the place of the gallery's own.
    CImageListCtrl cols;
    HWND list = nullptr, header = nullptr;
    dlg.OnUiThread([&] {
        CRect r;
        dlg.list.GetWindowRect(&r);
        dlg.ScreenToClient(&r);
        dlg.list.ShowWindow(SW_HIDE);
        cols.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDRAWFIXED, r, &dlg, 4400);
        cols.SetTextBkColor(CLR_NONE);
        cols.SetBkBitmap(195);
        cols.InsertColumn(0, L"Term", LVCFMT_LEFT, 150);
        cols.InsertColumn(1, L"Meaning", LVCFMT_LEFT, 120);
        for (int i = 0; i < 20; ++i) {
            cols.InsertItem(i, (L"Row " + std::to_wstring(i)).c_str());
            cols.SetItemText(i, 1, L"second column");
        }
        list = cols.m_hWnd;
        header = ListView_GetHeader(list);
        RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    });
    ASSERT_NE(nullptr, header);
    RECT hr, lr, wr;
    GetWindowRect(header, &hr);
    GetWindowRect(list, &lr);
    GetWindowRect(h, &wr);
    const int y = (hr.top + hr.bottom) / 2, grab = hr.left + 147, to = hr.left + 90;
    MoveCursor(dlg, grab, y);
    // Stale pixels over the rows, as the columns' old places would leave.
    dlg.OnUiThread([&] {
        RECT c;
        GetClientRect(list, &c);
        c.top = hr.bottom - lr.top;
        HDC dc = GetDC(list);
        HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
        FillRect(dc, &c, magenta);
        DeleteObject(magenta);
        ReleaseDC(list, dc);
    });
    PostMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(grab - hr.left, y - hr.top));
    TakeInput(dlg);
    MoveCursor(dlg, to, y);
    // The drag is still on: the column follows the pointer, and the rows are painted.
    EXPECT_EQ(to - hr.left + 3, ListView_GetColumnWidth(list, 0));
    dlg.OnUiThread([&] { UpdateWindow(list); });
    RECT right = {to - wr.left + 1, hr.bottom - wr.top, lr.right - wr.left - 2, lr.bottom - wr.top - 2};
    auto stale = [](const windriver::Image& img) {
        int n = 0;
        for (COLORREF c : img.pixels)
            n += c == RGB(255, 0, 255);
        return n;
    };
    EXPECT_EQ(0, stale(CaptureOnceShown(h, right, [&](const windriver::Image& img) { return stale(img) == 0; })))
        << "stale pixels right of the pointer";
    PostMessageW(header, WM_LBUTTONUP, 0, MAKELPARAM(to - hr.left, y - hr.top));
    TakeInput(dlg);
    dlg.OnUiThread([&] { cols.DestroyWindow(); });

    PostMessageW(h, WM_CLOSE, 0, 0);
    EXPECT_EQ(IDCANCEL, run->Join());
}

// On a 256-colour screen the license list puts its bitmap's own colours into the system palette
// when it is asked to (WM_QUERYNEWPALETTE) and again after another window changed the palette,
// but not after a change it made itself. (Run on the 8-bit screen by skins_progress_depth8.)
TEST_F(SkinBehaviour, ListPaletteRealisedOnPaletteScreens)
{
    REQUIRE_DISPLAY();
    HDC screen = GetDC(nullptr);
    const bool paletted = GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE;
    ReleaseDC(nullptr, screen);
    if (!paletted)
        GTEST_SKIP() << "not a palette screen";
    ASSERT_TRUE(Open());
    HWND list = GetDlgItem(h, IDC_LIST);
    PALETTEENTRY own[256] = {};
    const UINT n = GetPaletteEntries(static_cast<HPALETTE>(dlg.list.GetPalette().m_hObject), 0, 256, own);
    ASSERT_EQ(256u, n);  // bitmap 195's colour table
    auto ownInSystem = [&] {
        PALETTEENTRY sys[256] = {};
        HDC dc = GetDC(nullptr);
        UINT k = GetSystemPaletteEntries(dc, 0, 256, sys);
        ReleaseDC(nullptr, dc);
        UINT found = 0;
        for (UINT i = 0; i < n; ++i)
            for (UINT j = 0; j < k; ++j)
                if (sys[j].peRed == own[i].peRed && sys[j].peGreen == own[i].peGreen && sys[j].peBlue == own[i].peBlue) {
                    ++found;
                    break;
                }
        return found;
    };
    // Another window's palette of 236 colours of its own.
    struct
    {
        WORD version, count;
        PALETTEENTRY entries[236];
    } other = {0x300, 236, {}};
    for (int i = 0; i < 236; ++i)
        other.entries[i] = {BYTE(i), BYTE(255 - i), BYTE(i * 7), 0};
    HPALETTE otherPal = CreatePalette(reinterpret_cast<LOGPALETTE*>(&other));
    auto otherTakesThePalette = [&] {
        dlg.OnUiThread([&] {
            HDC dc = GetDC(h);
            HPALETTE old = SelectPalette(dc, otherPal, FALSE);
            RealizePalette(dc);
            SelectPalette(dc, old, TRUE);
            ReleaseDC(h, dc);
        });
        ASSERT_LT(ownInSystem(), n);
    };
    struct
    {
        const char* what;
        UINT msg;
        HWND changer;
        bool realised;
    } cases[] = {
        {"asked for its palette", WM_QUERYNEWPALETTE, nullptr, true},
        {"after another window's change", WM_PALETTECHANGED, h, true},
        {"after its own change", WM_PALETTECHANGED, list, false},
    };
    for (const auto& c : cases) {
        otherTakesThePalette();
        SendMessageW(list, c.msg, reinterpret_cast<WPARAM>(c.changer), 0);
        if (c.realised)
            EXPECT_EQ(n, ownInSystem()) << c.what;
        else
            EXPECT_LT(ownInSystem(), n) << c.what;
    }
    DeleteObject(otherPal);
    PostMessageW(h, WM_CLOSE, 0, 0);
    EXPECT_EQ(IDCANCEL, run->Join());
}

TEST_F(SkinBehaviour, IconMenuLoadsAlignsAndFindsMnemonics)
{
    REQUIRE_DISPLAY();
    CIconMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDM_GALLERY));
    ASSERT_EQ(1, menu.GetItemCountRecords());
    EXPECT_EQ(UINT(MF_BYPOSITION | MF_POPUP), menu.GetRecord(0)->nFlags);
    CMenu* popup = menu.GetSubMenu(0);
    ASSERT_NE(nullptr, popup);
    EXPECT_TRUE(CIconMenu::IsMenu(popup));
    EXPECT_EQ(4u, popup->GetMenuItemCount());

    // Both accelerators' first parts are padded to one width.
    CString open, save;
    ASSERT_TRUE(menu.GetMenuText(401, open, MF_BYCOMMAND));
    ASSERT_TRUE(menu.GetMenuText(402, save, MF_BYCOMMAND));
    NONCLIENTMETRICSW ncm = {};
    ncm.cbSize = 500;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, ncm.cbSize, &ncm, 0);
    HFONT font = CreateFontIndirectW(&ncm.lfMenuFont);
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    auto width = [dc](const CString& s) {
        SIZE sz;
        int tab = s.Find(L'\t');
        GetTextExtentPoint32W(dc, s, tab, &sz);
        return int(sz.cx);
    };
    SIZE space;
    GetTextExtentPoint32W(dc, L" ", 1, &space);
    EXPECT_LE(abs(width(open) - width(save)), space.cx) << width(open) << " " << width(save);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    DeleteObject(font);

    // Mnemonics: "&a" is the second item, "&r" the nested popup; none for "z" or without a popup.
    struct Case
    {
        UINT ch;
        LRESULT expect;
    } cases[] = {{'a', MAKELRESULT(1, MNC_EXECUTE)}, {'A', MAKELRESULT(1, MNC_EXECUTE)},
                 {'o', MAKELRESULT(0, MNC_EXECUTE)}, {'r', MAKELRESULT(3, MNC_EXECUTE)}, {'z', 0}};
    for (const Case& c : cases)
        EXPECT_EQ(c.expect, menu.FindKeyboardShortcut(c.ch, MF_POPUP, popup)) << char(c.ch);
    EXPECT_EQ(0, menu.FindKeyboardShortcut('a', 0, popup));
    // Someone appends to the menu directly: the records follow on the next key.
    AppendMenuW(popup->m_hMenu, MF_STRING, 405, L"&Zap");
    EXPECT_EQ(MAKELRESULT(4, MNC_EXECUTE), menu.FindKeyboardShortcut('z', MF_POPUP, popup));

    // Measuring: separators are half a menu row, items at least a menu row high.
    MEASUREITEMSTRUCT mis = {};
    mis.CtlType = ODT_MENU;
    MENUITEMINFOW mii = {};
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_DATA;
    GetMenuItemInfoW(popup->m_hMenu, 2, TRUE, &mii);
    mis.itemData = mii.dwItemData;
    menu.MeasureItem(&mis);
    EXPECT_EQ(UINT(std::max(GetSystemMetrics(SM_CYMENU) / 2, (15 + 4) / 2)), mis.itemHeight);
    EXPECT_EQ(0u, mis.itemWidth);
    EXPECT_TRUE(menu.DestroyMenu());
    EXPECT_FALSE(CIconMenu::IsMenu(popup->m_hMenu));

    // A template cut inside its last item's terminator loads without that item.
    CIconMenu cut;
    EXPECT_TRUE(cut.LoadMenu(IDM_ODD_SIZE));
    EXPECT_EQ(0, cut.GetItemCountRecords());

    // A toolbar image for a command the toolbar lacks, or from a toolbar that is not there, leaves
    // the item without an image.
    CIconMenu images;
    ASSERT_TRUE(images.CreatePopupMenu());
    images.AppendODMenu(L"No button", 0, 999, IDR_MENU_TOOLBAR);
    images.AppendODMenu(L"No toolbar", 0, 515, 12345);
    for (int i = 0; i < images.GetItemCountRecords(); ++i)
        EXPECT_EQ(-1, images.GetRecord(i)->nGlobalOffset) << i;
}

namespace {

// The colour in the middle of the icon box of an item drawn 200 x 24 in the classic look.
COLORREF IconBoxColour(CIconMenu& menu, int pos, UINT state)
{
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 200, 24);
    HGDIOBJ old = SelectObject(mem, bmp);
    DRAWITEMSTRUCT dis = {};
    dis.CtlType = ODT_MENU;
    dis.itemID = UINT(menu.GetRecord(pos)->nID);
    dis.itemState = state;
    dis.hDC = mem;
    dis.rcItem = {0, 0, 200, 24};
    dis.itemData = reinterpret_cast<ULONG_PTR>(menu.GetRecord(pos));
    menu.DrawItem(&dis);
    COLORREF c = GetPixel(mem, 2 + 8, 4 + 7);  // images at (left + 2, top + dy + 2), dy = 2
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return c;
}

} // namespace

// Check images set on a loaded menu reach its submenus and are drawn for checked items without an
// image of their own; an icon handle given as the image id becomes the item's image.
TEST_F(SkinBehaviour, IconMenuCheckImagesAndIconHandles)
{
    REQUIRE_DISPLAY();
    CIconMenu::OverrideStandardTheme(0);
    const COLORREF red = RGB(255, 0, 0), green = RGB(0, 255, 0), blue = RGB(0, 0, 255);
    CIconMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDM_GALLERY));
    auto* popup = dynamic_cast<CIconMenu*>(CMenu::FromHandlePermanent(menu.GetSubMenu(0)->m_hMenu));
    ASSERT_NE(nullptr, popup);
    ASSERT_TRUE(popup->AppendODMenu(L"Ticked", MF_CHECKED, 530, -1));
    const int ticked = popup->GetItemCountRecords() - 1;
    auto* checks = new CImageList;
    ASSERT_TRUE(checks->Create(16, 15, ILC_COLOR32 | ILC_MASK, 3, 1));
    for (COLORREF c : {blue, red, green}) {
        HICON icon = SolidIcon(c);
        checks->Add(icon);
        DestroyIcon(icon);
    }
    struct
    {
        int selectedIndex, unselectedIndex;
        UINT state;
        COLORREF expect;  // CLR_INVALID: no image (the drawn check mark's box)
    } cases[] = {
        {1, 2, ODS_CHECKED, green},
        {1, 2, ODS_CHECKED | ODS_SELECTED, red},
        {0, 2, ODS_CHECKED | ODS_SELECTED, green},  // index 0 counts for nothing: the other one
        {1, 0, ODS_CHECKED, CLR_INVALID},
        {1, 2, 0, CLR_INVALID},  // not checked
    };
    for (const auto& c : cases) {
        menu.SetCheckImages(checks, c.selectedIndex, c.unselectedIndex);  // the same list again is kept
        COLORREF got = IconBoxColour(*popup, ticked, c.state);
        if (c.expect == CLR_INVALID)
            EXPECT_TRUE(got != red && got != green && got != blue) << std::hex << got << " state " << c.state;
        else
            EXPECT_EQ(c.expect, got) << "indices " << c.selectedIndex << ", " << c.unselectedIndex << " state "
                                     << c.state;
    }

    // Icon handles as image ids.
    HICON icon = SolidIcon(blue);
    CIconMenu handles;
    ASSERT_TRUE(handles.CreatePopupMenu());
    handles.SetIconsAreHandles(TRUE);
    handles.AppendODMenu(L"Blue", 0, 531, int(INT_PTR(icon)));
    ASSERT_GE(handles.GetRecord(0)->nGlobalOffset, 0);
    EXPECT_EQ(blue, IconBoxColour(handles, 0, 0));
    DestroyIcon(icon);
    EXPECT_TRUE(menu.DestroyMenu());
    CIconMenu::OverrideStandardTheme(-1);
}

// What a status bar was told to show, pane by pane, in order.
struct PaneWrites
{
    WNDPROC original = nullptr;
    std::vector<std::pair<int, std::wstring>> writes;
};
PaneWrites g_panes;

LRESULT CALLBACK RecordPaneText(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == SB_SETTEXTW)
        g_panes.writes.emplace_back(int(LOBYTE(LOWORD(wp))), lp ? reinterpret_cast<LPCWSTR>(lp) : L"");
    return CallWindowProcW(g_panes.original, h, msg, wp, lp);
}

// Without a placeholder the bar lives in the main window's status bar, wherever that bar sits
// among the main window's descendants; cleared, it gives the first pane the program's idle text
// and its own pane the saved text (none without a text window), in that order.
TEST_F(SkinBehaviour, StatusBarProgressFindsANestedBarAndLeavesTheIdleText)
{
    REQUIRE_DISPLAY();
    CWinApp app(L"Status bar host");
    CWnd frame, inner;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, L"Status bar host", WS_POPUP | WS_VISIBLE, 50, 50, 400, 120, nullptr, nullptr));
    ASSERT_TRUE(inner.CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE, 0, 0, 400, 120, frame.m_hWnd, HMENU(5)));
    HWND bar = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, inner.m_hWnd,
                               HMENU(0xE801), GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(nullptr, bar);
    g_panes.writes.clear();
    g_panes.original = WNDPROC(SetWindowLongPtrW(bar, GWLP_WNDPROC, LONG_PTR(RecordPaneText)));
    app.m_pMainWnd = &frame;
    {
        CBitmapProgress progress(nullptr, 100);
        ASSERT_NE(nullptr, progress.m_hWnd);
        EXPECT_EQ(bar, GetParent(progress.m_hWnd));
        progress.SetPos(40);
        g_panes.writes.clear();
        progress.Clear();
    }
    std::vector<std::pair<int, std::wstring>> want = {{0, L"Choose where the game goes"}, {0, L""}};
    EXPECT_EQ(want, g_panes.writes);
    app.m_pMainWnd = nullptr;
    frame.DestroyWindow();
}

TEST_F(SkinBehaviour, TextProgressRangeTextAndWorkerSteps)
{
    REQUIRE_DISPLAY();
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, L"Text progress host", WS_POPUP | WS_VISIBLE, 50, 50, 240, 60, nullptr, nullptr));
    CTextProgressCtrl bar;
    ASSERT_TRUE(bar.Create(WS_VISIBLE, CRect(10, 10, 210, 30), &host, 77));
    HWND b = bar.m_hWnd;

    // An empty range (lower equal to upper) takes positions without dividing by it, and paints.
    SendMessageW(b, PBM_SETRANGE32, 5, 5);
    EXPECT_EQ(0, SendMessageW(b, PBM_SETPOS, 3, 0));
    EXPECT_EQ(3, SendMessageW(b, PBM_SETPOS, 4, 0));
    bar.UpdateWindow();
    SendMessageW(b, PBM_SETRANGE32, 0, 10);
    PBRANGE range = {};
    EXPECT_EQ(0, SendMessageW(b, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range)));
    EXPECT_EQ(10, range.iHigh);
    EXPECT_EQ(10, SendMessageW(b, PBM_SETSTEP, 1, 0));

    // The text comes back cut to the count less one, terminated.
    SendMessageW(b, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Installing"));
    struct Case
    {
        int count;
        const wchar_t* expect;
    } cases[] = {{5, L"Inst"}, {1, L""}, {11, L"Installing"}, {40, L"Installing"}};
    for (const Case& c : cases) {
        wchar_t buf[48];
        wmemset(buf, L'#', 48);
        LRESULT n = SendMessageW(b, WM_GETTEXT, c.count, reinterpret_cast<LPARAM>(buf));
        EXPECT_STREQ(c.expect, buf) << c.count;
        EXPECT_EQ(LRESULT(wcslen(c.expect)), n);
        EXPECT_EQ(L'#', buf[c.count]) << "wrote past the count " << c.count;
    }
    // GetWindowText asks for the length first.
    CString shown;
    bar.GetWindowText(shown);
    EXPECT_STREQ(L"Installing", static_cast<LPCTSTR>(shown));
    SendMessageW(b, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));

    // Steps from a worker thread while this thread serves the window.
    SendMessageW(b, PBM_SETPOS, 0, 0);
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int i = 0; i < 5; ++i)
            SendMessageW(b, PBM_STEPIT, 0, 0);
        done = true;
    });
    while (!done) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        Sleep(5);
    }
    worker.join();
    EXPECT_EQ(5, SendMessageW(b, PBM_GETPOS, 0, 0));
    SendMessageW(b, PBM_SETBARCOLOR, 0, RGB(200, 40, 30));
    SendMessageW(b, PBM_SETBKCOLOR, 0, RGB(30, 30, 30));
    SendMessageW(b, PBM_SETSHOWTEXT, FALSE, 0);
    RedrawWindow(b, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    for (int i = 0; i < 20; ++i) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        Sleep(10);
    }
    windriver::Image img = windriver::Capture(b);
    ASSERT_EQ(200, img.width);
    EXPECT_EQ(RGB(200, 40, 30), img.At(50, 10));
    EXPECT_EQ(RGB(30, 30, 30), img.At(150, 10));
    host.DestroyWindow();
}

// Shapes are changed on a window that is not shown: Wine's X11 driver fails (BadWindow) when a
// shown window's shape changes while it is mapped.
TEST_F(SkinBehaviour, RegionFromRectangleTracingAndSavedFile)
{
    REQUIRE_DISPLAY();
    struct CShapeDlg : CBitmapDialog
    {
        CShapeDlg() : CBitmapDialog(IDD_SMALL) {}
        ~CShapeDlg() override { ReleaseBitmap(); }
    } shaped;
    ASSERT_TRUE(shaped.Create(IDD_SMALL, nullptr));
    HWND hs = shaped.m_hWnd;
    shaped.ModifyStyle(WS_CAPTION, 0, SWP_FRAMECHANGED);
    shaped.MoveWindow(0, 0, 330, 150, FALSE);
    RECT box;
    // Shaped before any bitmap: the rectangle.
    shaped.SetShaped(TRUE);
    EXPECT_EQ(1u, RegionRects(hs, &box));
    ASSERT_TRUE(shaped.SetBitmap(184, 0));
    DeleteFileW(L"window.rgn");
    // Not shaped: the plain rectangle. Shaped without a region resource: traced from the bitmap,
    // whose key colour (pixel 0, 0) falls outside.
    shaped.SetShaped(FALSE);
    EXPECT_EQ(1u, RegionRects(hs, &box));
    EXPECT_EQ(CRect(0, 0, 330, 150), CRect(box));
    shaped.SetShaped(TRUE);
    HRGN traced = CreateRectRgn(0, 0, 0, 0);
    GetWindowRgn(hs, traced);
    EXPECT_FALSE(PtInRegion(traced, 0, 0));
    EXPECT_TRUE(PtInRegion(traced, 150, 75));
    DeleteObject(traced);
    // A traced region is saved to "window.rgn" in a form the region check accepts.
    DeleteFileW(L"window.rgn");
    ASSERT_TRUE(shaped.SetBitmap(129, 0));
    HANDLE f = CreateFileW(L"window.rgn", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, f);
    std::vector<BYTE> saved(GetFileSize(f, nullptr));
    DWORD got = 0;
    ReadFile(f, saved.data(), DWORD(saved.size()), &got, nullptr);
    CloseHandle(f);
    DeleteFileW(L"window.rgn");
    EXPECT_TRUE(IsValidRegionData(saved.data(), got));
    EXPECT_FALSE(shaped.SetBitmap(4243, 207));  // a missing bitmap: FALSE, no bitmap left
    EXPECT_FALSE(shaped.HasBitmap());
    ASSERT_TRUE(shaped.SetBitmap(129, 207));
    EXPECT_EQ(46u, RegionRects(hs, &box));

    shaped.DestroyWindow();
}
