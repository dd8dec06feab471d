// The control gallery under a real display: its capture against the goldens a person has looked
// at, and the controls' behaviour driven through real messages.
#include "Gallery.h"
#include "MessageTable.h"
#include "SkinGolden.h"
#include "WindowDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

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

CRect ChildRect(HWND dlg, int id)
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

    // Exactly: the progress bars (pieces of the skin strip) and the check boxes' state images.
    windriver::Image img = windriver::Capture(h);
    skingolden::ExpectLikeGolden(img, L"gallery.png", 0.01,
                                 {ChildRect(h, IDC_PROG_ZERO), ChildRect(h, IDC_PROG_HALF), ChildRect(h, IDC_PROG_FULL),
                                  ChildRect(h, IDC_PROG_VERT), ChildRect(h, IDC_CHECK_ON), ChildRect(h, IDC_CHECK_OFF),
                                  ChildRect(h, IDC_RADIO_ON), ChildRect(h, IDC_RADIO_OFF)});

    // Outside the region the desktop shows; inside, the bitmap's frame.
    COLORREF corner = img.At(1, 1);
    EXPECT_NE(RGB(255, 0, 0), corner);
    PostMessageW(h, WM_CLOSE, 0, 0);
    EXPECT_EQ(IDCANCEL, run.Join());
}

namespace {

BOOL NoSound(void*, LPCWSTR, HMODULE, DWORD) { return TRUE; }

// A 16 x 15 icon: a square of the colour in a dark frame, the corners transparent.
HICON MakeIcon(COLORREF c)
{
    const int w = 16, h = 15;
    std::vector<DWORD> px(size_t(w) * h);
    std::vector<BYTE> mask(size_t(2) * h, 0);  // 16 pixels a row: two bytes, 0 = opaque
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool edge = x == 1 || x == 14 || y == 1 || y == 13;
            bool outside = x == 0 || x == 15 || y == 0 || y == 14;
            COLORREF v = edge ? RGB(20, 20, 20) : c;
            px[size_t(y) * w + x] = outside ? 0 : (GetRValue(v) << 16) | (GetGValue(v) << 8) | GetBValue(v);
            if (outside)
                mask[size_t(y) * 2 + x / 8] |= BYTE(0x80 >> (x % 8));
        }
    ICONINFO ii = {};
    ii.fIcon = TRUE;
    ii.hbmColor = CreateBitmap(w, h, 1, 32, px.data());
    ii.hbmMask = CreateBitmap(w, h, 1, 1, mask.data());
    HICON icon = CreateIconIndirect(&ii);
    DeleteObject(ii.hbmColor);
    DeleteObject(ii.hbmMask);
    return icon;
}

// What the window holds, read through its own DC (what the screen shows lags until Wine flushes).
windriver::Image CaptureOwnDC(HWND w)
{
    RECT wr;
    GetWindowRect(w, &wr);
    HDC wdc = GetWindowDC(w);
    windriver::Image img = windriver::CaptureDC(wdc, 0, 0, wr.right - wr.left, wr.bottom - wr.top);
    ReleaseDC(w, wdc);
    return img;
}

// The popup menu on the screen, or NULL (a closed one may stay as a hidden window).
HWND VisibleMenu()
{
    HWND m = FindWindowW(L"#32768", nullptr);
    return m && IsWindowVisible(m) ? m : nullptr;
}

HWND WaitForMenu(bool shown)
{
    for (int i = 0; i < 300; ++i) {
        HWND m = VisibleMenu();
        if ((m != nullptr) == shown)
            return m;
        Sleep(10);
    }
    return VisibleMenu();
}

} // namespace

// The image button's popup in both looks: measured and painted by the icon menu through the
// owner's menu dispatch (the dialog's in the classic run, the button's own in the flat run).
TEST(SkinGallery, IconMenuPopupIsMeasuredAndPaintedInBothLooks)
{
    REQUIRE_DISPLAY();
    CImageButton::SetSoundSeam(NoSound, nullptr);
    for (BOOL flat : {FALSE, TRUE}) {
        SCOPED_TRACE(flat ? "flat" : "classic");
        CIconMenu::OverrideStandardTheme(flat ? 1 : 0);
        const UINT base = flat ? 520 : 510;  // each look its own commands in the shared images
        HICON blue = MakeIcon(RGB(40, 90, 220)), green = MakeIcon(RGB(40, 170, 60));
        CIconMenu::AddSharedIcon(base + 1, blue);
        CIconMenu::AddSharedIcon(base + 2, green);
        CIconMenu::AddSharedIcon(base + 4, blue);

        CGalleryDlg dlg;
        ModalThread<CGalleryDlg> run(dlg);
        HWND h = WaitReady(dlg);
        ASSERT_NE(nullptr, h);
        CShadeButton& button = dlg.buttons[0];
        HMENU popupMenu = nullptr;
        dlg.OnUiThread([&] {
            ASSERT_EQ(DWORD(BTNST_OK), button.SetMenu(IDM_GALLERY, flat ? nullptr : h, FALSE));
            CIconMenu* popup =
                dynamic_cast<CIconMenu*>(CMenu::FromHandlePermanent(::GetSubMenu(button.GetIconMenu().m_hMenu, 0)));
            ASSERT_NE(nullptr, popup);
            popupMenu = popup->m_hMenu;
            popup->AppendODMenu(L"&Tools\tF5", 0, base + 1, -1);
            popup->AppendODMenu(L"&Greyed", MF_GRAYED, base + 2, -1);
            popup->AppendODMenu(L"&Checked", MF_CHECKED, base + 3, -1);
            popup->AppendODMenu(L"C&hecked with image", MF_CHECKED, base + 4, -1);
            // The image of the command's button in a 16-colour toolbar, its grey the mask.
            popup->AppendODMenu(L"&Red from a toolbar", 0, base + 5, IDR_MENU_TOOLBAR);
            EXPECT_GE(popup->GetRecord(popup->GetItemCountRecords() - 1)->nGlobalOffset, 0);
        });
        // The pointer well away from the popup, so that only the keys choose its selection.
        SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
        PostMessageW(button.m_hWnd, BM_CLICK, 0, 0);
        HWND menu = WaitForMenu(true);
        ASSERT_NE(nullptr, menu);
        for (int i = 0; i < 4; ++i)
            PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);  // "Tools" (image and accelerator) selected
        // A busy machine may take its time over the keys and the painting: the capture is taken
        // once "Tools" is selected and two captures in a row agree.
        for (int i = 0; i < 500 && !(GetMenuState(popupMenu, base + 1, MF_BYCOMMAND) & MF_HILITE); ++i)
            Sleep(10);
        EXPECT_TRUE(GetMenuState(popupMenu, base + 1, MF_BYCOMMAND) & MF_HILITE);
        windriver::Image img, last;
        for (int i = 0; i < 50; ++i) {
            Pump(100);
            dlg.OnUiThread([&] { img = CaptureOwnDC(menu); });
            if (i > 0 && img.width == last.width && img.height == last.height && img.pixels == last.pixels)
                break;
            last = img;
        }
        PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
        EXPECT_EQ(nullptr, WaitForMenu(false));
        // The icon column (images, check marks, frames, the selected item's shadow) exactly.
        skingolden::ExpectLikeGolden(img, flat ? L"icon_menu_flat.png" : L"icon_menu_classic.png", 0.01,
                                     {RECT{0, 0, 30, img.height}});

        // Measured as the look says: the classic width is the text and two icon widths, the flat
        // one the text, one icon width, 8 and the column's 7; so the popup is that plus borders.
        EXPECT_GT(img.width, 100);
        // The icon column (flat) or the menu background (classic) next to the items' images.
        COLORREF back = GetSysColor(flat ? COLOR_3DFACE : COLOR_MENU);
        int backPixels = 0, blueIcons = 0, redIcons = 0, text = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < 10; ++x)
                backPixels += img.At(x + 3, y) == back;
        for (COLORREF c : img.pixels) {
            blueIcons += c == RGB(40, 90, 220) || c == RGB(40 + (255 - 40) * 3 / 10, 90 + (255 - 90) * 3 / 10, 220 + (255 - 220) * 3 / 10);
            redIcons += c == RGB(255, 0, 0) || c == RGB(255, 76, 76);
            text += GetRValue(c) < 60 && GetGValue(c) < 60 && GetBValue(c) < 60;
        }
        EXPECT_GT(backPixels, img.height * 4);
        EXPECT_GT(blueIcons, 2 * 100);
        EXPECT_GT(text, 200);
        EXPECT_GT(redIcons, 90);

        // An owner-drawn item of another menu is not taken for an icon-menu item, whatever its
        // data looks like (here a separator's record).
        CMenu other;
        other.CreatePopupMenu();
        CIconMenuData foreign;
        foreign.nFlags = MF_SEPARATOR | MF_OWNERDRAW;
        other.AppendMenu(MF_OWNERDRAW, 600, reinterpret_cast<LPCTSTR>(&foreign));
        MEASUREITEMSTRUCT mis = {};
        mis.CtlType = ODT_MENU;
        mis.itemID = 600;
        mis.itemWidth = 1234;
        mis.itemData = reinterpret_cast<ULONG_PTR>(&foreign);
        SendMessageW(button.m_hWnd, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
        EXPECT_EQ(1234u, mis.itemWidth);
        PostMessageW(h, WM_CLOSE, 0, 0);
        EXPECT_EQ(IDCANCEL, run.Join());
        DestroyIcon(blue);
        DestroyIcon(green);
    }
    CIconMenu::OverrideStandardTheme(-1);
    CImageButton::SetSoundSeam(nullptr, nullptr);
}
