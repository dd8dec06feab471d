// Windowed tests: a dialog from a template with the control kinds the program uses, driven from
// the test thread while the dialog's modal loop runs on a thread of its own.
#include "framework/Afx.h"
#include "ModalThread.h"
#include "WindowDriver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>

namespace {

// WaitReady looks for the dialog under this caption.
const wchar_t kCaption[] = L"Framework Test Dialog";

// Skips, rather than fails, a windowed test when no window can be created.
#define REQUIRE_DISPLAY()                                             \
    do {                                                              \
        if (!windriver::HaveDisplay())                                \
            GTEST_SKIP() << "no display: windowed test not run";      \
    } while (0)

// A button that sees its own clicks (and passes them on) and draws itself.
class CReflectButton : public CButton
{
public:
    // The counters are atomic because the dialog's thread increments them while the test thread
    // reads them.
    std::atomic<int> clicks{0};
    std::atomic<int> draws{0};

protected:
    // Reached through ON_CONTROL_REFLECT_EX when BN_CLICKED is reflected back to the button;
    // returning FALSE lets the parent's own ON_BN_CLICKED entry run as well, which the test
    // checks.
    BOOL OnReflectedClick()
    {
        ++clicks;
        return FALSE;  // the parent sees the click too
    }
    void DrawItem(LPDRAWITEMSTRUCT dis) override
    {
        ++draws;
        // FromHandle wraps the paint DC for the length of the call.
        CDC* dc = CDC::FromHandle(dis->hDC);
        dc->FillSolidRect(&dis->rcItem, RGB(0, 128, 0));
    }
    // The test expects this to run exactly once, when DDX_Control binds the button.
    void PreSubclassWindow() override { ++presubclassed; }

public:
    std::atomic<int> presubclassed{0};
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CReflectButton, CButton)
    ON_CONTROL_REFLECT_EX(BN_CLICKED, OnReflectedClick)
END_MESSAGE_MAP()

// A label that answers its own colour message.
class CColorLabel : public CStatic
{
public:
    CBrush brush{RGB(255, 255, 0)};
    std::atomic<int> colored{0};

protected:
    // Reached through ON_WM_CTLCOLOR_REFLECT; the returned brush paints the label's background,
    // and as a member it outlives each call.
    HBRUSH CtlColor(CDC* pDC, UINT)
    {
        ++colored;
        pDC->SetBkMode(TRANSPARENT);
        return brush;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CColorLabel, CStatic)
    ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

// The base class handles one button; the derived one adds the rest.
class CBaseTestDlg : public CDialog
{
public:
    // 100 is the resource id of the dialog template.
    CBaseTestDlg() : CDialog(100) {}
    std::atomic<int> baseClicks{0};

protected:
    void OnBase() { ++baseClicks; }
    DECLARE_MESSAGE_MAP()
};

// Clicks on 1004 are handled here; CTestDlg's map names this class as its base, so such clicks
// still reach OnBase there.
BEGIN_MESSAGE_MAP(CBaseTestDlg, CDialog)
    ON_BN_CLICKED(1004, OnBase)
END_MESSAGE_MAP()

class CTestDlg : public CBaseTestDlg
{
public:
    // text and check are the exchanged members: they are loaded into edit 1001 and checkbox 1002
    // at start and read back on OK.
    CString text = L"initial";
    int check = 1;
    CReflectButton drawn;
    CColorLabel label;
    CListCtrl list;
    std::atomic<int> parentSawDrawnClick{0};
    std::atomic<int> changes{0};
    std::atomic<int> timerTicks{0};
    std::atomic<int> cancels{0};
    // Set last in OnInitDialog, so a test can wait until the controls are bound and filled.
    std::atomic<bool> initialised{false};
    // suppressKeys, shape, timerToStart and onInit are set before the dialog starts and only read
    // while it runs.
    bool suppressKeys = false;
    bool shape = false;
    UINT_PTR timerToStart = 0;
    std::function<void(CTestDlg*)> onInit;

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        CBaseTestDlg::DoDataExchange(pDX);
        // DDX_Control binds each member object to its control by id, and the text and check
        // exchanges run in whichever direction pDX specifies.
        DDX_Control(pDX, 1003, drawn);
        DDX_Control(pDX, 1006, label);
        DDX_Control(pDX, 1007, list);
        DDX_Text(pDX, 1001, text);
        DDX_Check(pDX, 1002, check);
    }
    BOOL OnInitDialog() override
    {
        CBaseTestDlg::OnInitDialog();
        // The list gets one column and one row so it has something to show.
        list.InsertColumn(0, L"Name", LVCFMT_LEFT, 80);
        list.InsertItem(0, L"first");
        // The timer fires every 20 ms, and its WM_TIMER reaches OnTimer.
        if (timerToStart)
            SetTimer(timerToStart, 20);
        if (shape) {
            CRect r;
            GetWindowRect(&r);
            // The region is in window coordinates, so an ellipse spanning the full window size
            // leaves the corners outside, and the window takes ownership of the region.
            SetWindowRgn(CreateEllipticRgn(0, 0, r.Width(), r.Height()), TRUE);
        }
        if (onInit)
            onInit(this);
        initialised = true;
        return TRUE;
    }
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        // With suppressKeys set, Return and Escape pressed in a control bypass the base class, so
        // neither OK nor Cancel fires, which KeysSuppressedAndCloseReachesCancel checks.
        if (suppressKeys && pMsg->message == WM_KEYDOWN &&
            (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE))
            return FALSE;  // dispatched as it is: the dialog manager never sees it
        return CBaseTestDlg::PreTranslateMessage(pMsg);
    }
    void OnCancel() override
    {
        // Counts each path to Cancel, including Escape and WM_CLOSE, before the base class ends
        // the dialog.
        ++cancels;
        CBaseTestDlg::OnCancel();
    }
    void OnDrawnClicked() { ++parentSawDrawnClick; }
    void OnEditChange() { ++changes; }
    // Destroying the window from inside its own handler ends the modal loop without EndDialog, and
    // DoModal then returns -1.
    void OnDestroyButton() { DestroyWindow(); }
    void OnTimer(UINT_PTR id)
    {
        // The third tick kills the timer and ends the dialog with 77, which DoModal returns.
        if (id == timerToStart && ++timerTicks == 3) {
            KillTimer(id);
            EndDialog(77);
        }
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestDlg, CBaseTestDlg)
    ON_BN_CLICKED(1003, OnDrawnClicked)
    ON_EN_CHANGE(1001, OnEditChange)
    ON_BN_CLICKED(1005, OnDestroyButton)
    ON_WM_TIMER()
END_MESSAGE_MAP()

HWND WaitReady(CTestDlg& dlg)
{
    // The window can appear before OnInitDialog finishes, so this also waits about five seconds at
    // most for initialised.
    HWND h = windriver::WaitForWindow(kCaption);
    for (int i = 0; i < 500 && !dlg.initialised; ++i)
        Sleep(10);
    return h;
}

} // namespace

TEST(WindowDialog, DispatchReflectionAndDataExchange)
{
    REQUIRE_DISPLAY();
    CTestDlg dlg;
    ModalThread<CTestDlg> run(dlg);
    HWND h = WaitReady(dlg);
    ASSERT_NE(nullptr, h);

    // Members to controls at start.
    EXPECT_EQ(L"initial", windriver::GetText(h, 1001));
    // BST_CHECKED, because check starts at 1.
    EXPECT_EQ(BST_CHECKED, SendMessageW(GetDlgItem(h, 1002), BM_GETCHECK, 0, 0));
    EXPECT_EQ(1, dlg.drawn.presubclassed.load());
    EXPECT_EQ(GetDlgItem(h, 1003), dlg.drawn.m_hWnd);
    EXPECT_EQ(&dlg.drawn, CWnd::FromHandle(GetDlgItem(h, 1003)));
    // The dialog itself is a permanent map entry, and FromHandle on the bound child returns the
    // member object.
    EXPECT_EQ(&dlg, CWnd::FromHandlePermanent(h));

    // The base class's entry, the child's reflected entry and the parent's entry.
    windriver::Click(h, 1004);
    EXPECT_EQ(1, dlg.baseClicks.load());
    windriver::Click(h, 1003);
    EXPECT_EQ(1, dlg.drawn.clicks.load());
    EXPECT_EQ(1, dlg.parentSawDrawnClick.load());

    // Owner-draw and colour messages reach the child controls.
    RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_GE(dlg.drawn.draws.load(), 1);
    EXPECT_GE(dlg.label.colored.load(), 1);

    // Controls to members on OK.
    windriver::SetText(h, 1001, L"typed");
    EXPECT_GE(dlg.changes.load(), 1);
    // The box starts checked, so one click clears it and OK stores 0 in check.
    windriver::Click(h, 1002);  // unchecks
    windriver::Click(h, IDOK);
    EXPECT_EQ(IDOK, run.Join());
    EXPECT_STREQ(L"typed", dlg.text);
    EXPECT_EQ(0, dlg.check);
    // Once DoModal returns, the dialog has released its handle.
    EXPECT_EQ(nullptr, dlg.m_hWnd);
    EXPECT_EQ(nullptr, dlg.drawn.m_hWnd);  // children let go when destroyed
}

TEST(WindowDialog, KeysSuppressedAndCloseReachesCancel)
{
    REQUIRE_DISPLAY();
    CTestDlg dlg;
    dlg.suppressKeys = true;
    ModalThread<CTestDlg> run(dlg);
    HWND h = WaitReady(dlg);
    ASSERT_NE(nullptr, h);
    HWND edit = GetDlgItem(h, 1001);
    // PressKey only posts, so the test sleeps to let the dialog thread handle both keys before
    // checking.
    windriver::PressKey(edit, VK_ESCAPE);
    windriver::PressKey(edit, VK_RETURN);
    Sleep(200);
    EXPECT_TRUE(IsWindowVisible(h));
    EXPECT_EQ(0, dlg.cancels.load());
    // WM_CLOSE reaches OnCancel, which counts once and ends the dialog with IDCANCEL.
    PostMessageW(h, WM_CLOSE, 0, 0);
    EXPECT_EQ(IDCANCEL, run.Join());
    EXPECT_EQ(1, dlg.cancels.load());
}

TEST(WindowDialog, EscapeCancelsWhenNotSuppressed)
{
    REQUIRE_DISPLAY();
    CTestDlg dlg;
    ModalThread<CTestDlg> run(dlg);
    HWND h = WaitReady(dlg);
    ASSERT_NE(nullptr, h);
    windriver::PressKey(GetDlgItem(h, 1001), VK_ESCAPE);
    EXPECT_EQ(IDCANCEL, run.Join());
    EXPECT_EQ(1, dlg.cancels.load());
}

// An application that counts the help commands it is given.
class CHelpCountingApp : public CWinApp
{
public:
    std::atomic<int> helps{0};

protected:
    void OnHelpCommand() { ++helps; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CHelpCountingApp, CWinApp)
    ON_COMMAND(ID_HELP, OnHelpCommand)
END_MESSAGE_MAP()

TEST(WindowDialog, CommandsNoWindowHandledGoToTheApplication)
{
    REQUIRE_DISPLAY();
    // This application object receives the WM_COMMAND messages that no window in the dialog
    // handles.
    CHelpCountingApp app;
    CTestDlg dlg;
    ModalThread<CTestDlg> run(dlg);
    HWND h = WaitReady(dlg);
    ASSERT_NE(nullptr, h);
    // With no control handle, code 0 marks a menu command and code 1 an accelerator, and both go
    // on to the application.
    SendMessageW(h, WM_COMMAND, MAKEWPARAM(ID_HELP, 0), 0);  // from a menu
    SendMessageW(h, WM_COMMAND, MAKEWPARAM(ID_HELP, 1), 0);  // from an accelerator
    EXPECT_EQ(2, app.helps.load());
    // A control's notification stays with the dialog.
    SendMessageW(h, WM_COMMAND, MAKEWPARAM(ID_HELP, EN_CHANGE), LPARAM(GetDlgItem(h, 1001)));
    EXPECT_EQ(2, app.helps.load());
    windriver::Click(h, IDOK);
    EXPECT_EQ(IDOK, run.Join());
}

TEST(WindowDialog, TimerFiresAndEndsTheDialog)
{
    REQUIRE_DISPLAY();
    CTestDlg dlg;
    dlg.timerToStart = 9;
    ModalThread<CTestDlg> run(dlg);
    // No WaitReady is needed here, because the timer ends the dialog on its own after three 20 ms
    // ticks.
    EXPECT_EQ(77, run.Join());
    EXPECT_EQ(3, dlg.timerTicks.load());
}

TEST(WindowDialog, HandlerDestroysItsOwnWindow)
{
    REQUIRE_DISPLAY();
    CTestDlg dlg;
    ModalThread<CTestDlg> run(dlg);
    HWND h = WaitReady(dlg);
    ASSERT_NE(nullptr, h);
    windriver::Click(h, 1005);
    EXPECT_EQ(-1, run.Join());  // ended without EndDialog
    // The window no longer exists.
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(nullptr, dlg.m_hWnd);
}

TEST(WindowDialog, ShapedWindowSeenInCapture)
{
    REQUIRE_DISPLAY();
    CTestDlg dlg;
    dlg.shape = true;
    ModalThread<CTestDlg> run(dlg);
    HWND h = WaitReady(dlg);
    ASSERT_NE(nullptr, h);
    // Gives the shaped window time to appear on screen before the capture.
    Sleep(200);
    RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
    windriver::Image img = windriver::Capture(h);
    ASSERT_GT(img.width, 20);
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    // The capture is written to the temporary folder for inspection and is not deleted.
    std::wstring path = std::wstring(dir) + L"shaped_dialog.png";
    EXPECT_TRUE(windriver::WritePng(img, path.c_str()));
    // The corners lie outside the ellipse and show the desktop behind; at mid height the dialog
    // reaches out to the right edge with its own background.
    COLORREF inside = img.At(img.width - 15, img.height / 2);
    // At mid height, 15 pixels in from the right edge lies inside the ellipse and shows the
    // dialog's button-face colour.
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(face, inside);
    // The test expects the top-left and bottom-right corners to show the same background behind
    // the dialog, and that background to differ from the face.
    EXPECT_EQ(img.At(1, 1), img.At(img.width - 2, img.height - 2));
    EXPECT_NE(inside, img.At(1, 1));
    EXPECT_NE(inside, img.At(img.width - 2, 1));
    PostMessageW(h, WM_CLOSE, 0, 0);
    EXPECT_EQ(IDCANCEL, run.Join());
}

TEST(WindowDialog, ModalOnTheCallingThreadWithMessageBoxSeam)
{
    REQUIRE_DISPLAY();
    struct Seen
    {
        std::wstring text;
        HWND owner = nullptr;
    } seen;
    // A lambda without captures converts to the function-pointer hook type, and ctx carries seen.
    SetMessageBoxHook(
        [](void* ctx, HWND owner, LPCWSTR text, LPCWSTR, UINT) {
            static_cast<Seen*>(ctx)->text = text;
            static_cast<Seen*>(ctx)->owner = owner;
            return IDYES;
        },
        &seen);
    CTestDlg dlg;
    int answer = 0;
    dlg.onInit = [&answer](CTestDlg* d) {
        // DoModal runs on this thread, and a box shown from OnInitDialog reaches the hook with the
        // dialog as its owner.
        answer = d->MessageBox(L"Proceed?", L"Quorvalant", MB_YESNO);
        d->EndDialog(IDOK);
    };
    EXPECT_EQ(IDOK, dlg.DoModal());
    SetMessageBoxHook(nullptr);
    EXPECT_EQ(IDYES, answer);
    EXPECT_EQ(L"Proceed?", seen.text);
    EXPECT_NE(nullptr, seen.owner);
}

namespace {

// A window made by CreateEx with a class of its own.
class CPlainWnd : public CWnd
{
public:
    // Plain ints suffice, because this window lives on the test thread.
    int created = 0, painted = 0, clicks = 0;
    CPoint lastClick;

protected:
    int OnCreate(LPCREATESTRUCT cs)
    {
        ++created;
        return CWnd::OnCreate(cs);
    }
    void OnPaint()
    {
        // CPaintDC begins and ends painting, which validates the update region so WM_PAINT stops
        // repeating.
        CPaintDC dc(this);
        ++painted;
    }
    void OnLButtonDown(UINT, CPoint pt)
    {
        ++clicks;
        lastClick = pt;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPlainWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

} // namespace

TEST(WindowPlain, CreateExDispatchAndFrameChange)
{
    REQUIRE_DISPLAY();
    CPlainWnd wnd;
    // Registering the same style, cursor and brush twice returns the same class name.
    LPCTSTR cls = AfxRegisterWndClass(CS_DBLCLKS, LoadCursorW(nullptr, IDC_ARROW),
                                      reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    EXPECT_STREQ(cls, AfxRegisterWndClass(CS_DBLCLKS, LoadCursorW(nullptr, IDC_ARROW),
                                          reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)));
    // CreateEx with no parent and id 0 makes a top-level window, and WM_CREATE reaches OnCreate
    // during the call.
    ASSERT_TRUE(wnd.CreateEx(0, cls, L"Plain", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, CRect(10, 10, 210, 160),
                             nullptr, 0));
    EXPECT_EQ(1, wnd.created);
    // The new visible window still has an invalid client area, so UpdateWindow delivers WM_PAINT.
    wnd.UpdateWindow();
    EXPECT_GE(wnd.painted, 1);
    // MAKELPARAM(12, 34) puts x in the low word and y in the high word.
    wnd.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(12, 34));
    EXPECT_EQ(1, wnd.clicks);
    EXPECT_EQ(CPoint(12, 34), wnd.lastClick);

    // Removing the caption with a frame change gives the client area the whole window.
    EXPECT_TRUE(wnd.ModifyStyle(WS_CAPTION, 0, SWP_FRAMECHANGED));
    // SWP_FRAMECHANGED makes the system recompute the non-client area right away.
    EXPECT_FALSE(wnd.GetStyle() & WS_CAPTION);
    CRect client, window;
    wnd.GetClientRect(&client);
    wnd.GetWindowRect(&window);
    EXPECT_EQ(window.Size(), client.Size());
    EXPECT_FALSE(wnd.ModifyStyle(WS_CAPTION, 0));  // nothing to change

    HWND h = wnd.m_hWnd;
    // DestroyWindow clears m_hWnd and removes the permanent handle-map entry.
    EXPECT_TRUE(wnd.DestroyWindow());
    EXPECT_EQ(nullptr, wnd.m_hWnd);
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(h));
}
