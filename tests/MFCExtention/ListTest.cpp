// The skinned list, its header and its two bars under a real display: the gallery capture against
// its golden, and scrolling, header painting and selection colours driven through real messages.
#include "ListGallery.h"
#include "SkinGolden.h"
#include "WindowDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

#define REQUIRE_DISPLAY()                                        \
    do {                                                         \
        if (!windriver::HaveDisplay())                           \
            GTEST_SKIP() << "no display: windowed test not run"; \
    } while (0)

HWND Ready(CListGalleryDlg& dlg)
{
    for (int i = 0; i < 1000 && !(dlg.ready && dlg.m_hWnd && IsWindowVisible(dlg.m_hWnd)); ++i)
        Sleep(10);
    Sleep(150);
    return dlg.m_hWnd;
}

// Closes the dialog (every window of the gallery goes with it) and waits for its thread.
struct Closer
{
    CListGalleryDlg& dlg;
    ModalThread<CListGalleryDlg>& run;
    ~Closer()
    {
        if (dlg.m_hWnd)
            PostMessageW(dlg.m_hWnd, WM_CLOSE, 0, 0);
        run.Join();
    }
};

int Top(CSkinListCtrl& l) { return int(SendMessageW(l.m_hWnd, LVM_GETTOPINDEX, 0, 0)); }
int HPos(CSkinListCtrl& l) { return GetScrollPos(l.m_hWnd, SB_HORZ); }

void Press(HWND w, int x, int y) { SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y)); }
void Release(HWND w, int x, int y) { SendMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(x, y)); }
void Move(HWND w, int x, int y) { SendMessageW(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y)); }
void Click(HWND w, int x, int y)
{
    Press(w, x, y);
    Release(w, x, y);
}

int Height(HWND w)
{
    RECT r;
    GetClientRect(w, &r);
    return r.bottom - r.top;
}
int Width(HWND w)
{
    RECT r;
    GetClientRect(w, &r);
    return r.right - r.left;
}

// Where the thumb belongs for a scroll position: travel over the channel, kept off the arrows.
int ThumbAt(int size, int pos, int limit, int travelLess, int start)
{
    int travel = size - travelLess;
    if (limit <= 0 || travel <= 0)
        return start;
    return int(std::trunc(double(travel) / limit * pos)) + start;
}
int VThumbAt(HWND bar, int pos, int limit)
{
    int h = Height(bar);
    int at = ThumbAt(h, pos, limit, 98, 36);
    if (at + 26 > h - 37)
        at = h - 62;
    return at < 36 ? 36 : at;
}
int HThumbAt(HWND bar, int pos, int limit)
{
    int w = Width(bar);
    int at = ThumbAt(w, pos, limit, 75, 25);
    if (at + 26 > w - 26)
        at = w - 51;
    return at < 25 ? 25 : at;
}

// A control's rectangle in its dialog's window coordinates.
RECT InDialog(HWND dlg, HWND child, const RECT* part = nullptr)
{
    RECT r, w;
    if (part) {
        r = *part;
        MapWindowPoints(child, nullptr, reinterpret_cast<LPPOINT>(&r), 2);
    } else {
        GetWindowRect(child, &r);
    }
    GetWindowRect(dlg, &w);
    OffsetRect(&r, -w.left, -w.top);
    return r;
}

// A pixel of a skin bitmap of the program's resources.
COLORREF SkinPixel(UINT id, int x, int y)
{
    HBITMAP b = LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id));
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, b);
    COLORREF c = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(b);
    return c;
}

bool Near(COLORREF a, COLORREF b) { return !windriver::PixelsDiffer(a, b, 8); }

} // namespace

TEST(SkinList, GalleryLooksAsItsGolden)
{
    REQUIRE_DISPLAY();
    CListGalleryDlg dlg;
    dlg.onInit = [](CListGalleryDlg* d) {
        d->files.SetItemState(7, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        for (int i = 0; i < 5; ++i)
            d->files.SendMessage(WM_VSCROLL, SB_LINEDOWN);
        d->files.Scroll(CSize(40, 0));
        d->license.SendMessage(WM_VSCROLL, SB_LINEDOWN);
    };
    ModalThread<CListGalleryDlg> run(dlg);
    Closer closer{dlg, run};
    HWND h = Ready(dlg);
    ASSERT_NE(nullptr, h);
    RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Sleep(300);

    // Both thumbs stand where the scroll positions put them.
    HWND vbar = dlg.files.GetVScrollBar().m_hWnd, hbar = dlg.files.GetHScrollBar().m_hWnd;
    EXPECT_EQ(5, Top(dlg.files));
    EXPECT_EQ(VThumbAt(vbar, 5, dlg.files.GetScrollLimit(SB_VERT)), dlg.files.GetVScrollBar().GetThumbTop());
    EXPECT_EQ(HThumbAt(hbar, HPos(dlg.files), dlg.files.GetScrollLimit(SB_HORZ)), dlg.files.GetHScrollBar().GetThumbLeft());
    EXPECT_GT(dlg.files.GetHScrollBar().GetThumbLeft(), 25);

    // The bars' bitmaps, channels and thumbs exactly.
    windriver::Image img = windriver::Capture(h);
    skingolden::ExpectLikeGolden(img, L"gallery_list.png", 0.01, {InDialog(h, vbar), InDialog(h, hbar)});
}

TEST(SkinList, BarsScrollByArrowsHeldArrowsPagesAndDrag)
{
    REQUIRE_DISPLAY();
    CListGalleryDlg dlg;
    ModalThread<CListGalleryDlg> run(dlg);
    Closer closer{dlg, run};
    HWND h = Ready(dlg);
    ASSERT_NE(nullptr, h);
    CSkinListCtrl& list = dlg.files;
    CSkinVScrollBar& vs = list.GetVScrollBar();
    HWND vbar = vs.m_hWnd;
    const int H = Height(vbar), vlimit = list.GetScrollLimit(SB_VERT);
    const int page = int(SendMessageW(list.m_hWnd, LVM_GETCOUNTPERPAGE, 0, 0));
    ASSERT_GT(vlimit, page);
    auto vthumbIsRight = [&] { return vs.GetThumbTop() == VThumbAt(vbar, Top(list), vlimit); };

    // The bar lies over the list's own vertical bar, from the list's top to its bottom.
    RECT lr, br;
    GetWindowRect(list.m_hWnd, &lr);
    GetWindowRect(vbar, &br);
    EXPECT_TRUE(IsWindowVisible(vbar));
    EXPECT_EQ(lr.right, br.right);
    EXPECT_EQ(lr.top, br.top);
    EXPECT_EQ(lr.bottom, br.bottom);

    // Arrow clicks scroll one row; a press on one arrow released on the other does nothing.
    Click(vbar, 6, H - 24);
    EXPECT_EQ(1, Top(list));
    EXPECT_TRUE(vthumbIsRight());
    Click(vbar, 6, H - 24);
    Click(vbar, 6, 20);
    EXPECT_EQ(1, Top(list));
    Press(vbar, 6, 20);
    Release(vbar, 6, H - 24);
    EXPECT_EQ(1, Top(list));
    // A press on an arrow that slips off onto the channel neither scrolls nor pages.
    Press(vbar, 6, H - 24);
    Release(vbar, 6, H - 45);
    EXPECT_EQ(1, Top(list));

    // A quick click leaves nothing running behind it.
    Click(vbar, 6, 20);
    Sleep(400);
    EXPECT_EQ(0, Top(list));

    // Page clicks below and above the thumb.
    Click(vbar, 6, H - 45);
    EXPECT_EQ(page, Top(list));
    EXPECT_TRUE(vthumbIsRight());
    ASSERT_GT(vs.GetThumbTop(), 40);
    Click(vbar, 6, 38);
    EXPECT_EQ(0, Top(list));

    // A held arrow repeats after its delay until it is released, and then stops.
    Press(vbar, 6, H - 24);
    EXPECT_EQ(0, Top(list)) << "the press itself scrolls";
    for (int i = 0; i < 300 && Top(list) < 3; ++i)
        Sleep(10);
    EXPECT_GE(Top(list), 3);
    Release(vbar, 6, H - 24);
    int released = Top(list);
    Sleep(300);
    EXPECT_EQ(released, Top(list));
    EXPECT_TRUE(vthumbIsRight());

    // Another window taking the mouse stops a held arrow too.
    SendMessageW(list.m_hWnd, LVM_SCROLL, 0, -10000);
    ASSERT_EQ(0, Top(list));
    Press(vbar, 6, H - 24);
    dlg.OnUiThread([&] { ::SetCapture(dlg.m_hWnd); });
    Sleep(600);
    EXPECT_EQ(0, Top(list));
    dlg.OnUiThread([] { ::ReleaseCapture(); });

    // Dragging the thumb to either end scrolls to the list's ends (the thumb held by its middle
    // stays between the arrows); the release does not page.
    vs.UpdateThumbPosition();
    int grab = vs.GetThumbTop() + 13;
    Press(vbar, 6, grab);
    Move(vbar, 6, H - 62 + 13);
    EXPECT_EQ(vlimit, Top(list));
    EXPECT_EQ(H - 62, vs.GetThumbTop());
    Move(vbar, 6, H);
    EXPECT_EQ(vlimit, Top(list));
    EXPECT_EQ(H - 62, vs.GetThumbTop());
    Move(vbar, 6, 60);
    int mid = Top(list);
    EXPECT_GT(mid, 0);
    EXPECT_LT(mid, vlimit);
    Move(vbar, 6, 0);
    EXPECT_EQ(0, Top(list));
    EXPECT_EQ(36, vs.GetThumbTop());
    Release(vbar, 6, 0);
    EXPECT_EQ(0, Top(list));

    // The horizontal bar: arrows, held arrow, pages, drag; the list scrolls by pixels.
    CSkinHScrollBar& hs = list.GetHScrollBar();
    HWND hbar = hs.m_hWnd;
    const int W = Width(hbar), hlimit = list.GetScrollLimit(SB_HORZ);
    ASSERT_GT(hlimit, 0);
    GetWindowRect(hbar, &br);
    EXPECT_EQ(lr.left, br.left);
    EXPECT_EQ(lr.bottom, br.bottom);
    auto hthumbIsRight = [&] { return hs.GetThumbLeft() == HThumbAt(hbar, HPos(list), hlimit); };

    Click(hbar, W - 10, 6);
    int line = HPos(list);
    EXPECT_GT(line, 0);
    EXPECT_TRUE(hthumbIsRight());
    Click(hbar, 10, 6);
    EXPECT_EQ(0, HPos(list));
    Click(hbar, W - 40, 6);
    int paged = HPos(list);
    EXPECT_GT(paged, line);
    EXPECT_TRUE(hthumbIsRight());
    Click(hbar, 26, 6);
    EXPECT_EQ(0, HPos(list));
    Press(hbar, W - 10, 6);
    Release(hbar, W - 40, 6);
    EXPECT_EQ(0, HPos(list));

    Press(hbar, W - 10, 6);
    for (int i = 0; i < 300 && HPos(list) <= 2 * line; ++i)
        Sleep(10);
    EXPECT_GT(HPos(list), 2 * line);
    Release(hbar, W - 10, 6);
    int stopped = HPos(list);
    Sleep(300);
    EXPECT_EQ(stopped, HPos(list));

    hs.UpdateThumbPosition();
    Press(hbar, hs.GetThumbLeft() + 13, 6);
    Move(hbar, W - 50 + 13, 6);
    EXPECT_EQ(hlimit, HPos(list));
    EXPECT_EQ(W - 51, hs.GetThumbLeft());
    Move(hbar, W + 40, 6);
    EXPECT_EQ(hlimit, HPos(list));
    EXPECT_EQ(W - 51, hs.GetThumbLeft());
    Move(hbar, 0, 6);
    EXPECT_EQ(0, HPos(list));
    EXPECT_EQ(25, hs.GetThumbLeft());
    Release(hbar, 0, 6);
    EXPECT_EQ(0, HPos(list));
}

TEST(SkinList, WheelKeysHeaderPaintAndSelectionColours)
{
    REQUIRE_DISPLAY();
    CListGalleryDlg dlg;
    dlg.onInit = [](CListGalleryDlg* d) { d->files.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED); };
    ModalThread<CListGalleryDlg> run(dlg);
    Closer closer{dlg, run};
    HWND h = Ready(dlg);
    ASSERT_NE(nullptr, h);
    CSkinListCtrl& list = dlg.files;
    HWND vbar = list.GetVScrollBar().m_hWnd;
    const int vlimit = list.GetScrollLimit(SB_VERT);

    // The wheel scrolls the rows and the thumb follows.
    RECT lr;
    GetWindowRect(list.m_hWnd, &lr);
    SendMessageW(list.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-WHEEL_DELTA)), MAKELPARAM(lr.left + 50, lr.top + 50));
    int wheeled = Top(list);
    EXPECT_GT(wheeled, 0);
    EXPECT_EQ(VThumbAt(vbar, wheeled, vlimit), list.GetVScrollBar().GetThumbTop());

    // Keys: End goes to the last row, Home back; the thumb follows once the key is let go.
    dlg.OnUiThread([&] { list.SetFocus(); });
    SendMessageW(list.m_hWnd, WM_KEYDOWN, VK_END, 0);
    SendMessageW(list.m_hWnd, WM_KEYUP, VK_END, 0xC0000001);
    EXPECT_EQ(vlimit, Top(list));
    EXPECT_EQ(Height(vbar) - 62, list.GetVScrollBar().GetThumbTop());
    SendMessageW(list.m_hWnd, WM_KEYDOWN, VK_HOME, 0);
    SendMessageW(list.m_hWnd, WM_KEYUP, VK_HOME, 0xC0000001);
    EXPECT_EQ(0, Top(list));
    EXPECT_EQ(36, list.GetVScrollBar().GetThumbTop());
    SendMessageW(list.m_hWnd, WM_KEYDOWN, VK_DOWN, 0);
    SendMessageW(list.m_hWnd, WM_KEYUP, VK_DOWN, 0xC0000001);

    // The selected row (now row 1, the focus moved there from Home) in the selection colours,
    // and still selected after painting; the others over the parchment colour.
    list.SetItemState(0, 0, LVIS_SELECTED);
    list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Sleep(200);
    auto rowPixel = [&](int row) {
        RECT r = {};
        r.left = LVIR_BOUNDS;
        SendMessageW(list.m_hWnd, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&r));
        RECT cell = {r.left + 60, r.top + 1, r.left + 61, r.top + 2};  // right of the short file names
        RECT at = InDialog(h, list.m_hWnd, &cell);
        return windriver::Capture(h, &at).At(0, 0);
    };
    EXPECT_TRUE(Near(list.GetSelectionBkColor(), rowPixel(1)));
    EXPECT_TRUE(Near(CSkinListCtrl::kBackColor, rowPixel(2)));
    EXPECT_EQ(UINT(LVIS_SELECTED), list.GetItemState(1, LVIS_SELECTED));
    EXPECT_EQ(0u, list.GetItemState(2, LVIS_SELECTED));
    dlg.OnUiThread([&] { list.SetSelectionColors(RGB(255, 255, 255), RGB(120, 30, 30)); list.UpdateWindow(); });
    Sleep(100);
    EXPECT_TRUE(Near(RGB(120, 30, 30), rowPixel(1)));
    EXPECT_EQ(UINT(LVIS_SELECTED), list.GetItemState(1, LVIS_SELECTED));

    // The header: every item between its edges, the first in display order with the left edge,
    // its text drawn over the middle; after reordering, the new first item gets the left edge.
    HWND header = list.GetSkinHeader().m_hWnd;
    const COLORREF middle = SkinPixel(130, 0, 6), middleTop = SkinPixel(130, 0, 1), leftEdge = SkinPixel(223, 0, 6), rightEdge = SkinPixel(191, 1, 6);
    ASSERT_FALSE(Near(middle, leftEdge));
    auto checkHeader = [&](int first) {
        RECT whole = InDialog(h, header);
        windriver::Image img = windriver::Capture(h, &whole);
        int count = int(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
        ASSERT_EQ(3, count);
        for (int i = 0; i < count; ++i) {
            RECT r;
            SendMessageW(header, HDM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r));
            if (r.right > img.width)
                continue;
            SCOPED_TRACE("item " + std::to_string(i));
            EXPECT_TRUE(Near(i == first ? leftEdge : middle, img.At(r.left, 6)));
            EXPECT_TRUE(Near(rightEdge, img.At(r.right - 1, 6)));
            EXPECT_TRUE(Near(middleTop, img.At(r.right - 4, 1)));
            int ink = 0;
            for (int y = 2; y < 10; ++y)
                for (int x = r.left + 2; x < r.left + 20; ++x)
                    ink += !Near(middle, img.At(x, y)) && GetRValue(img.At(x, y)) < 120;
            EXPECT_GT(ink, 4) << "no text";
        }
    };
    checkHeader(0);
    int order[3] = {1, 0, 2};
    SendMessageW(header, HDM_SETORDERARRAY, 3, reinterpret_cast<LPARAM>(order));
    RedrawWindow(header, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    Sleep(100);
    checkHeader(1);

    // A click on a header item still reaches the parent as a column click.
    RECT ir;
    SendMessageW(header, HDM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&ir));
    Click(header, ir.left + 20, 5);
    EXPECT_EQ(2, dlg.lastColumnClick);

    // The license list's background bitmap stays fixed to the window while its rows scroll.
    CSkinListCtrl& lic = dlg.license;
    RECT lc;
    GetClientRect(lic.m_hWnd, &lc);
    const POINT spots[] = {{lc.right - 4, 5}, {lc.right - 4, lc.bottom / 2}, {lc.right - 3, lc.bottom - 3}};
    auto background = [&] {
        int same = 0;
        for (POINT p : spots) {
            RECT cell = {p.x, p.y, p.x + 1, p.y + 1};
            RECT at = InDialog(h, lic.m_hWnd, &cell);
            same += Near(SkinPixel(195, p.x, p.y), windriver::Capture(h, &at).At(0, 0));
        }
        return same;
    };
    EXPECT_EQ(3, background());
    HWND lbar = lic.GetVScrollBar().m_hWnd;
    Click(lbar, 6, Height(lbar) - 24);
    Click(lbar, 6, Height(lbar) - 24);
    EXPECT_EQ(2, Top(lic));
    Sleep(100);
    EXPECT_EQ(3, background());
}

TEST(SkinList, EmptyRangeTinyBarsAndBarsFollowingTheList)
{
    REQUIRE_DISPLAY();
    CListGalleryDlg dlg;
    ModalThread<CListGalleryDlg> run(dlg);
    Closer closer{dlg, run};
    HWND h = Ready(dlg);
    ASSERT_NE(nullptr, h);

    // A list with room to spare has nothing to scroll: no bars, and a drag or page on them stays put
    // (the thumb travel per unit has no range to divide).
    CSkinListCtrl& s = dlg.shortList;
    CSkinVScrollBar& vs = s.GetVScrollBar();
    CSkinHScrollBar& hs = s.GetHScrollBar();
    EXPECT_FALSE(IsWindowVisible(vs.m_hWnd));
    EXPECT_FALSE(IsWindowVisible(hs.m_hWnd));
    EXPECT_EQ(0, s.GetScrollLimit(SB_VERT));
    EXPECT_EQ(0, s.GetScrollLimit(SB_HORZ));
    dlg.OnUiThread([&] {
        vs.MoveWindow(0, 0, 17, 150, FALSE);
        hs.MoveWindow(0, 0, 200, 17, FALSE);
        vs.UpdateThumbPosition();
        hs.UpdateThumbPosition();
    });
    EXPECT_EQ(36, vs.GetThumbTop());
    EXPECT_EQ(25, hs.GetThumbLeft());
    Press(vs.m_hWnd, 6, 36 + 13);
    Move(vs.m_hWnd, 6, 100);
    Release(vs.m_hWnd, 6, 100);
    Click(vs.m_hWnd, 6, 100);
    Press(hs.m_hWnd, 25 + 13, 6);
    Move(hs.m_hWnd, 150, 6);
    Release(hs.m_hWnd, 150, 6);
    EXPECT_EQ(0, Top(s));
    EXPECT_EQ(0, HPos(s));
    dlg.OnUiThread([&] { vs.UpdateThumbPosition(); hs.UpdateThumbPosition(); });
    EXPECT_EQ(36, vs.GetThumbTop());
    EXPECT_EQ(25, hs.GetThumbLeft());

    // A bar with no room for its thumb to travel (or less than none) leaves the list where it is.
    CSkinListCtrl& f = dlg.files;
    CSkinVScrollBar& fv = f.GetVScrollBar();
    CSkinHScrollBar& fh = f.GetHScrollBar();
    SendMessageW(f.m_hWnd, LVM_SCROLL, 40, 15 * 5);
    const int top = Top(f), left = HPos(f);
    ASSERT_GT(top, 0);
    ASSERT_GT(left, 0);
    for (int less : {0, 10}) {
        SCOPED_TRACE("travel " + std::to_string(-less));
        dlg.OnUiThread([&] {
            fv.MoveWindow(0, 0, 17, 98 - less, FALSE);
            fh.MoveWindow(0, 0, 75 - less, 17, FALSE);
            fv.UpdateThumbPosition();
            fh.UpdateThumbPosition();
        });
        EXPECT_EQ(36, fv.GetThumbTop());
        EXPECT_EQ(25, fh.GetThumbLeft());
        Press(fv.m_hWnd, 6, 36 + 13);
        Move(fv.m_hWnd, 6, 80);
        Move(fv.m_hWnd, 6, 0);
        Release(fv.m_hWnd, 6, 0);
        Press(fh.m_hWnd, 25 + 13, 6);
        Move(fh.m_hWnd, 70, 6);
        Move(fh.m_hWnd, 0, 6);
        Release(fh.m_hWnd, 30, 6);  // on the thumb, off the arrows
        EXPECT_EQ(top, Top(f));
        EXPECT_EQ(left, HPos(f));
    }
    dlg.OnUiThread([&] { f.PositionScrollBars(); });

    // The bars follow the list's own: more rows bring the vertical bar, fewer take it away; a moved
    // list takes its bars along.
    dlg.OnUiThread([&] {
        for (int i = 2; i < 20; ++i)
            s.InsertItem(i, L"Extra component");
    });
    EXPECT_TRUE(IsWindowVisible(vs.m_hWnd));
    RECT lr, br;
    GetWindowRect(s.m_hWnd, &lr);
    GetWindowRect(vs.m_hWnd, &br);
    EXPECT_EQ(lr.right, br.right);
    EXPECT_EQ(lr.top, br.top);
    EXPECT_GT(s.GetScrollLimit(SB_VERT), 0);
    dlg.OnUiThread([&] { s.MoveWindow(380, 190, 240, 90, TRUE); });
    GetWindowRect(s.m_hWnd, &lr);
    GetWindowRect(vs.m_hWnd, &br);
    EXPECT_EQ(lr.right, br.right);
    EXPECT_EQ(lr.top, br.top);
    dlg.OnUiThread([&] {
        while (s.GetItemCount() > 2)
            s.DeleteItem(2);
    });
    EXPECT_FALSE(IsWindowVisible(vs.m_hWnd));

    // A hidden list hides its bars; a new font for the list leaves the header at the skin's height.
    HWND fbars[2] = {f.GetVScrollBar().m_hWnd, f.GetHScrollBar().m_hWnd};
    RECT hr0;
    GetWindowRect(f.GetSkinHeader().m_hWnd, &hr0);
    dlg.OnUiThread([&] {
        f.ShowWindow(SW_HIDE);
        f.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(SYSTEM_FONT)), TRUE);
    });
    EXPECT_FALSE(IsWindowVisible(fbars[0]));
    EXPECT_FALSE(IsWindowVisible(fbars[1]));
    dlg.OnUiThread([&] { f.ShowWindow(SW_SHOW); });
    EXPECT_TRUE(IsWindowVisible(fbars[0]));
    EXPECT_TRUE(IsWindowVisible(fbars[1]));
    RECT hr1;
    GetWindowRect(f.GetSkinHeader().m_hWnd, &hr1);
    EXPECT_EQ(hr0.bottom - hr0.top, hr1.bottom - hr1.top);
    EXPECT_LE(hr1.bottom - hr1.top, 12);
    // The header's face, or its stand-in, at the skin's height and in normal weight.
    LOGFONTW hf = {};
    GetObjectW(f.GetSkinHeader().GetSkinFont()->m_hObject, sizeof(hf), &hf);
    EXPECT_EQ(8, hf.lfHeight);
    EXPECT_EQ(FW_NORMAL, hf.lfWeight);

    // A list that goes takes its bars with it.
    HWND bars[2] = {vs.m_hWnd, hs.m_hWnd};
    dlg.OnUiThread([&] { s.DestroyWindow(); });
    EXPECT_FALSE(IsWindow(bars[0]));
    EXPECT_FALSE(IsWindow(bars[1]));
}
