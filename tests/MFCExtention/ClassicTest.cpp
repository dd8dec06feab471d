// The busy indicator and the classic-look buttons under a real display: a gallery capture against
// the golden a person has looked at, and their behaviour driven through real window messages.
// Every window lives on the test's own thread, which pumps its messages while it waits.
#include "MFCExtention/MFCExtention.h"
#include "SkinGolden.h"
#include "WindowDriver.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <set>
#include <string>
#include <utility>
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
    do {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        Sleep(5);
    } while (int(end - GetTickCount()) > 0);
}

// A plain top-level window in the button face colour that records the commands it gets.
class CTestParent : public CWnd
{
public:
    std::vector<std::pair<UINT, UINT>> commands;  // (control id, notification)
    CFont font;

    BOOL Make(int cx, int cy)
    {
        LPCTSTR cls = AfxRegisterWndClass(0, ::LoadCursorW(nullptr, IDC_ARROW), ::GetSysColorBrush(COLOR_BTNFACE));
        if (!CreateEx(0, cls, L"Classic controls", WS_POPUP | WS_BORDER | WS_VISIBLE, 30, 30, cx, cy, nullptr, nullptr))
            return FALSE;
        font.CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, NONANTIALIASED_QUALITY, 0,
                        L"Liberation Sans");
        return TRUE;
    }
    ~CTestParent() override
    {
        if (m_hWnd)
            DestroyWindow();
    }
    int Clicks(UINT id) const
    {
        int n = 0;
        for (auto& c : commands)
            n += c.first == id && c.second == BN_CLICKED;
        return n;
    }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        commands.emplace_back(LOWORD(wParam), HIWORD(wParam));
        return CWnd::OnCommand(wParam, lParam);
    }
};

template <class Button>
Button* MakeButton(CTestParent& parent, std::vector<std::unique_ptr<CBevelButton>>& owned, LPCTSTR text, DWORD style,
                   int x, int y, int cx, int cy, UINT id)
{
    auto* b = new Button;
    owned.emplace_back(b);
    EXPECT_TRUE(b->Create(text, style | WS_CHILD | WS_VISIBLE, CRect(x, y, x + cx, y + cy), &parent, id));
    b->SetFont(&parent.font, FALSE);
    return b;
}

void Send(CWnd& w, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) { ::SendMessageW(w.m_hWnd, msg, wParam, lParam); }

void Click(CWnd& w, int x = 4, int y = 4)
{
    Send(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    Send(w, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

void Space(CWnd& w)
{
    Send(w, WM_KEYDOWN, VK_SPACE, 0x00390001);
    Send(w, WM_KEYUP, VK_SPACE, 0xC0390001);
}

// A busy indicator whose worker thread a test can look at.
class CWatchedBusy : public CBusyProgressCtrl
{
public:
    // A handle of its own to the running worker (NULL when none runs); the caller closes it.
    HANDLE DuplicateWorker() const
    {
        HANDLE dup = nullptr;
        if (m_pThread)
            DuplicateHandle(GetCurrentProcess(), m_pThread->m_hThread, GetCurrentProcess(), &dup, SYNCHRONIZE, FALSE, 0);
        return dup;
    }
};

CBusyProgressCtrl* MakeBusy(CTestParent& parent, std::vector<std::unique_ptr<CBusyProgressCtrl>>& owned, int x, int y,
                            int cx, int cy, UINT id)
{
    auto* b = new CWatchedBusy;
    owned.emplace_back(b);
    EXPECT_TRUE(b->Create(WS_VISIBLE, CRect(x, y, x + cx, y + cy), &parent, id));
    return b;
}

// Steps driven one message at a time: the current block after each step.
std::vector<int> Steps(CBusyProgressCtrl& busy, int n)
{
    std::vector<int> out;
    for (int i = 0; i < n; ++i) {
        Send(busy, BPM_STEPIT);
        out.push_back(busy.GetCurrentStep());
    }
    return out;
}

} // namespace

TEST(ClassicGallery, BusyIndicatorsAndBevelButtonsLookAsTheirGolden)
{
    REQUIRE_DISPLAY();
    CTestParent parent;
    ASSERT_TRUE(parent.Make(600, 330));
    std::vector<std::unique_ptr<CBusyProgressCtrl>> busy;
    std::vector<std::unique_ptr<CBevelButton>> buttons;
    std::vector<std::unique_ptr<CStatic>> labels;
    auto label = [&](LPCTSTR text, int x, int y, int cx) {
        auto* s = new CStatic;
        labels.emplace_back(s);
        s->Create(text, WS_CHILD | WS_VISIBLE | SS_LEFT, CRect(x, y, x + cx, y + 16), &parent);
        s->SetFont(&parent.font, FALSE);
    };

    // Busy indicators, still (no worker), each caught at a step of its own.
    const int bx = 12, bw = 300, bh = 18;
    label(L"Bounce, going back", bx, 10, bw);
    CBusyProgressCtrl* bounce = MakeBusy(parent, busy, bx, 28, bw, bh, 100);
    Send(*bounce, BPM_SETCURRENTSTEP, 8);
    Steps(*bounce, 2);  // 9, then back to 8

    label(L"Wrap forward", bx, 54, bw);
    CBusyProgressCtrl* wrap = MakeBusy(parent, busy, bx, 72, bw, bh, 101);
    Send(*wrap, BPM_SETBUSYTYPE, BPM_BUSY_WRAP_FORWARD);
    Send(*wrap, BPM_SETNUMSTEPS, 16);
    Send(*wrap, BPM_SETSTEPSIZE, 3);
    Send(*wrap, BPM_SETCURRENTSTEP, 15);
    Steps(*wrap, 3);  // 0, 1, 2

    label(L"Sub-blocks (4 to a block)", bx, 98, bw);
    CBusyProgressCtrl* sub = MakeBusy(parent, busy, bx, 116, bw, bh, 102);
    Send(*sub, BPM_SETNUMSTEPS, 8);
    Send(*sub, BPM_SETSTEPSIZE, 4);
    Send(*sub, BPM_SETSUBBLOCKS, 4);
    Send(*sub, BPM_SETGRANULARITY, BPM_GRAN_SUBBLOCK);
    Steps(*sub, 14);  // block 3, three of four sub-blocks lit

    label(L"Progress 45 of 100", bx, 142, bw);
    CBusyProgressCtrl* prog = MakeBusy(parent, busy, bx, 160, bw, bh, 103);
    Send(*prog, BPM_SETMODE, BPM_MODE_PROGRESS);
    Send(*prog, BPM_SETRANGE, 0, 100);
    Send(*prog, BPM_SETCURRENTSTEP, 45);

    label(L"System colours, twenty blocks", bx, 186, bw);
    CBusyProgressCtrl* sys = MakeBusy(parent, busy, bx, 204, bw, bh, 104);
    Send(*sys, BPM_USESYSCOLORS, TRUE);
    Send(*sys, BPM_SETCLRBLOCK, RGB(176, 176, 176));
    Send(*sys, BPM_SETCLRBLOCKEDGE, RGB(128, 128, 128));
    Send(*sys, BPM_SETCLRCURRENT, RGB(0, 120, 60));
    Send(*sys, BPM_SETCLRCURRENTEDGE, RGB(0, 70, 30));
    Send(*sys, BPM_SETNUMSTEPS, 20);
    Send(*sys, BPM_SETSTEPSIZE, 1);
    Send(*sys, BPM_SETCURRENTSTEP, 12);
    for (auto& b : busy)
        b->ModifyStyleEx(0, WS_EX_CLIENTEDGE, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);

    // Push buttons and the toggle button.
    const int px = 330, pw = 120, ph = 26;
    auto* normal = MakeButton<CBevelButton>(parent, buttons, L"Normal", BS_PUSHBUTTON, px, 12, pw, ph, 200);
    auto* pressed = MakeButton<CBevelButton>(parent, buttons, L"Pressed", BS_PUSHBUTTON, px, 44, pw, ph, 201);
    auto* focused = MakeButton<CBevelButton>(parent, buttons, L"Focused", BS_PUSHBUTTON, px, 76, pw, ph, 202);
    auto* disabled = MakeButton<CBevelButton>(parent, buttons, L"Disabled", BS_PUSHBUTTON, px, 108, pw, ph, 203);
    auto* soft = MakeButton<CBevelButton>(parent, buttons, L"Soft edge", BS_PUSHBUTTON, px, 140, pw, ph, 204);
    auto* toggleOn = MakeButton<CBevelToggleButton>(parent, buttons, L"Toggle on", BS_PUSHBUTTON, px, 172, pw, ph, 205);
    MakeButton<CBevelToggleButton>(parent, buttons, L"Toggle off", BS_PUSHBUTTON, px, 204, pw, ph, 206);
    (void)normal;
    Send(*pressed, BM_SETSTATE, TRUE);
    disabled->EnableWindow(FALSE);
    soft->SetBevelType(BEVEL_TYPE_SOFT);
    toggleOn->SetToggleState(TRUE);

    // Check boxes and radio buttons.
    const int cx = 464, cw = 126, ch = 20;
    MakeButton<CBevelCheckBox>(parent, buttons, L"Unchecked", BS_AUTOCHECKBOX, cx, 12, cw, ch, 300);
    auto* checked = MakeButton<CBevelCheckBox>(parent, buttons, L"Checked", BS_AUTOCHECKBOX, cx, 34, cw, ch, 301);
    auto* held = MakeButton<CBevelCheckBox>(parent, buttons, L"Held down", BS_AUTOCHECKBOX, cx, 56, cw, ch, 302);
    auto* undecided = MakeButton<CBevelCheckBox>(parent, buttons, L"Undecided", BS_AUTO3STATE, cx, 78, cw, ch, 303);
    auto* offCheck = MakeButton<CBevelCheckBox>(parent, buttons, L"Disabled", BS_AUTOCHECKBOX, cx, 100, cw, ch, 304);
    auto* left = MakeButton<CBevelCheckBox>(parent, buttons, L"Text on left", BS_AUTOCHECKBOX | BS_LEFTTEXT, cx, 122, cw, ch, 305);
    auto* pushCheck = MakeButton<CBevelCheckBox>(parent, buttons, L"Push-like", BS_AUTOCHECKBOX | BS_PUSHLIKE, cx, 146, cw, 24, 306);
    MakeButton<CBevelRadioButton>(parent, buttons, L"Radio one", BS_AUTORADIOBUTTON | WS_GROUP, cx, 180, cw, ch, 310);
    auto* radioOn = MakeButton<CBevelRadioButton>(parent, buttons, L"Radio two", BS_AUTORADIOBUTTON, cx, 202, cw, ch, 311);
    auto* radioOff = MakeButton<CBevelRadioButton>(parent, buttons, L"Radio off", BS_AUTORADIOBUTTON, cx, 224, cw, ch, 312);
    auto* pushRadio = MakeButton<CBevelRadioButton>(parent, buttons, L"Push-like radio", BS_AUTORADIOBUTTON | BS_PUSHLIKE | WS_GROUP, cx, 248, cw, 24, 313);
    Send(*checked, BM_SETCHECK, BST_CHECKED);
    Send(*held, WM_KEYDOWN, VK_SPACE, 0x00390001);  // held by the space bar: pressed, not yet toggled
    Send(*undecided, BM_SETCHECK, BST_INDETERMINATE);
    Send(*offCheck, BM_SETCHECK, BST_CHECKED);
    offCheck->EnableWindow(FALSE);
    Send(*left, BM_SETCHECK, BST_CHECKED);
    Send(*pushCheck, BM_SETCHECK, BST_CHECKED);
    Send(*radioOn, BM_SETCHECK, BST_CHECKED);
    radioOff->EnableWindow(FALSE);
    Send(*pushRadio, BM_SETCHECK, BST_CHECKED);
    EXPECT_TRUE(held->IsPressed());

    label(L"Classic look: bevels drawn from the button colours", bx, 300, 560);
    parent.SetForegroundWindow();
    focused->SetFocus();
    Pump(150);
    parent.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Pump(200);
    EXPECT_EQ(focused->m_hWnd, ::GetFocus());
    EXPECT_EQ(8, bounce->GetCurrentStep());
    EXPECT_EQ(2, wrap->GetCurrentStep());
    EXPECT_EQ(14, sub->GetCurrentStep());

    // Exactly: the busy indicators whole, and the push and toggle buttons' bevels above and below
    // their captions.
    windriver::Image img = windriver::Capture(parent.m_hWnd);
    std::vector<RECT> exact;
    auto inParent = [&](CWnd& w) {
        CRect r, p;
        w.GetWindowRect(&r);
        parent.GetWindowRect(&p);
        r.OffsetRect(-p.left, -p.top);
        return r;
    };
    for (auto& b : busy)
        exact.push_back(inParent(*b));
    for (size_t i = 0; i < 7; ++i) {
        CRect r = inParent(*buttons[i]);
        exact.push_back(CRect(r.left, r.top, r.right, r.top + 5));
        exact.push_back(CRect(r.left, r.bottom - 5, r.right, r.bottom));
    }
    skingolden::ExpectLikeGolden(img, L"gallery_classic.png", 0.01, exact);

    // What the capture must show whatever the golden: the lit block of the bounce indicator in
    // its own colour, the others in the block colour; the system-colour one on the button face.
    CRect wr, br;
    parent.GetWindowRect(&wr);
    bounce->GetWindowRect(&br);
    CRect client;
    bounce->GetClientRect(&client);
    int edge = (br.Width() - client.Width()) / 2;
    double pitch = bounce->GetBlockWidth() + 2;
    auto blockCentre = [&](int i) {
        return img.At(br.left - wr.left + edge + int(1 + i * pitch + pitch / 2), br.top - wr.top + edge + bh / 2 - 2);
    };
    EXPECT_EQ(bounce->GetColor(3), blockCentre(8));
    EXPECT_EQ(bounce->GetColor(1), blockCentre(2));
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), sys->GetColor(0));
    Send(*held, WM_KEYUP, VK_SPACE, 0xC0390001);
    EXPECT_EQ(1, parent.Clicks(302));
}

TEST(ClassicBehaviour, BusyStepsBounceWrapGranularityProgressAndBlockSizes)
{
    REQUIRE_DISPLAY();
    CTestParent parent;
    ASSERT_TRUE(parent.Make(340, 80));
    std::vector<std::unique_ptr<CBusyProgressCtrl>> owned;
    CBusyProgressCtrl& busy = *MakeBusy(parent, owned, 10, 10, 300, 20, 1);

    // Step rules over four blocks, from a reset.
    struct Case
    {
        const char* name;
        int type, granularity, subBlocks;
        int firstStep, firstDirection;
        std::vector<int> steps;
    } cases[] = {
        {"bounce", BPM_BUSY_BOUNCE, BPM_GRAN_BLOCK, 1, 0, 1, {1, 2, 3, 2, 1, 0, 1, 2}},
        {"wrap forward", BPM_BUSY_WRAP_FORWARD, BPM_GRAN_BLOCK, 1, 0, 1, {1, 2, 3, 0, 1, 2, 3, 0}},
        {"wrap backward", BPM_BUSY_WRAP_BACKWARD, BPM_GRAN_BLOCK, 1, 3, -1, {2, 1, 0, 3, 2, 1, 0, 3}},
        {"bounce over sub-blocks", BPM_BUSY_BOUNCE, BPM_GRAN_SUBBLOCK, 2, 0, 1, {1, 2, 3, 4, 5, 6, 7, 6, 5, 4, 3, 2, 1, 0, 1}},
        {"wrap backward over sub-blocks", BPM_BUSY_WRAP_BACKWARD, BPM_GRAN_SUBBLOCK, 3, 11, -1, {10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 11}},
    };
    Send(busy, BPM_SETNUMSTEPS, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Send(busy, BPM_SETBUSYTYPE, c.type);
        Send(busy, BPM_SETSUBBLOCKS, c.subBlocks);
        Send(busy, BPM_SETGRANULARITY, c.granularity);
        Send(busy, BPM_RESET);
        EXPECT_EQ(c.firstStep, busy.GetCurrentStep());
        EXPECT_EQ(c.firstDirection, busy.GetDirection());
        EXPECT_EQ(c.steps, Steps(busy, int(c.steps.size())));
        busy.UpdateWindow();
    }
    // Bounce from a block set beyond the end comes back in.
    Send(busy, BPM_SETBUSYTYPE, BPM_BUSY_BOUNCE);
    Send(busy, BPM_SETGRANULARITY, BPM_GRAN_BLOCK);
    Send(busy, BPM_SETCURRENTSTEP, 9);
    EXPECT_EQ((std::vector<int>{3, 2, 1}), Steps(busy, 3));
    Send(busy, BPM_SETCURRENTSTEP, WPARAM(INT_MAX));
    EXPECT_EQ((std::vector<int>{3, 2}), Steps(busy, 2));
    Send(busy, BPM_SETCURRENTSTEP, WPARAM(INT_MIN));
    EXPECT_EQ((std::vector<int>{0, 1}), Steps(busy, 2));

    // Progress mode: a position in the range that steps up to the top and stays; no worker runs.
    Send(busy, BPM_SETMODE, BPM_MODE_PROGRESS);
    EXPECT_EQ(BPM_MODE_PROGRESS, busy.GetMode());
    Send(busy, BPM_SETRANGE, 10, 13);
    Send(busy, BPM_SETCURRENTSTEP, 11);
    EXPECT_EQ((std::vector<int>{12, 13, 13}), Steps(busy, 3));
    Send(busy, BPM_START);
    EXPECT_FALSE(busy.IsRunning());
    Send(busy, BPM_SETRANGE, 5, 5);  // an empty range paints, dividing by nothing
    busy.RedrawWindow();
    Send(busy, BPM_SETRANGE, WPARAM(INT_MIN), LPARAM(INT_MAX));  // nor does the widest one overflow
    Send(busy, BPM_SETCURRENTSTEP, WPARAM(INT_MAX));
    busy.RedrawWindow();
    Send(busy, BPM_SETMODE, 7);      // not a mode: kept
    EXPECT_EQ(BPM_MODE_PROGRESS, busy.GetMode());
    Send(busy, BPM_SETMODE, BPM_MODE_BUSY);

    // Block width: the client width less the spacing, shared out; no blocks, or a client
    // narrower than the spacing, draws nothing instead of dividing by zero or going negative.
    struct Size
    {
        int blocks, spacing, width;
        double blockWidth;
    } sizes[] = {{10, 2, 300, 28.0}, {3, 0, 300, 100.0}, {0, 2, 300, 0.0}, {50, 8, 300, 0.0}, {4, 2, 1, 0.0}};
    for (const Size& s : sizes) {
        SCOPED_TRACE(s.blocks);
        busy.SetWindowPos(nullptr, 0, 0, s.width, 20, SWP_NOMOVE | SWP_NOZORDER);
        Send(busy, BPM_SETNUMSTEPS, s.blocks);
        Send(busy, BPM_SETSTEPSIZE, s.spacing);
        EXPECT_DOUBLE_EQ(s.blockWidth, busy.GetBlockWidth());
        busy.RedrawWindow();
        Steps(busy, 3);
        EXPECT_LE(busy.GetCurrentStep(), s.blocks > 0 ? s.blocks - 1 : 0);
    }
    // A size change reshapes the blocks.
    Send(busy, BPM_SETNUMSTEPS, 10);
    busy.SetWindowPos(nullptr, 0, 0, 120, 20, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_DOUBLE_EQ(10.0, busy.GetBlockWidth());

    // The system colours flag puts the button face behind the blocks, and keeps it there.
    Send(busy, BPM_SETCLRBACK, RGB(1, 2, 3));
    EXPECT_EQ(RGB(1, 2, 3), busy.GetColor(0));
    Send(busy, WM_SYSCOLORCHANGE);
    EXPECT_EQ(RGB(1, 2, 3), busy.GetColor(0));
    Send(busy, BPM_USESYSCOLORS, 1);
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), busy.GetColor(0));
    Send(busy, BPM_SETCLRBACK, RGB(1, 2, 3));
    Send(busy, WM_SYSCOLORCHANGE);
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), busy.GetColor(0));
}

TEST(ClassicBehaviour, BusyWorkerStepsStopsStartsAndEndsBeforeTheControlGoes)
{
    REQUIRE_DISPLAY();
    CTestParent parent;
    ASSERT_TRUE(parent.Make(340, 120));
    std::vector<std::unique_ptr<CBusyProgressCtrl>> owned;
    auto& busy = static_cast<CWatchedBusy&>(*MakeBusy(parent, owned, 10, 10, 300, 20, 1));
    Send(busy, BPM_SETNUMSTEPS, 5);
    Send(busy, BPM_SETINTERVAL, 15);

    // The worker's steps reach the window: the block moves, bounces at both ends.
    Send(busy, BPM_START);
    EXPECT_TRUE(busy.IsRunning());
    std::set<int> seen;
    bool reversed = false;
    for (int i = 0; i < 200 && !(seen.size() == 5 && reversed); ++i) {
        Pump(10);
        seen.insert(busy.GetCurrentStep());
        reversed |= busy.GetDirection() < 0 && busy.GetCurrentStep() < 4;
    }
    EXPECT_EQ(5u, seen.size());
    EXPECT_TRUE(reversed);

    // A second start while it runs keeps the one worker.
    HANDLE first = busy.DuplicateWorker();
    ASSERT_NE(nullptr, first);
    Send(busy, BPM_START);
    HANDLE second = busy.DuplicateWorker();
    EXPECT_EQ(GetThreadId(first), GetThreadId(second));
    CloseHandle(second);

    // Stopped: the worker has ended when the message returns, and the block stays where it is
    // (a step still queued is dropped).
    Send(busy, BPM_END);
    EXPECT_FALSE(busy.IsRunning());
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(first, 0));
    CloseHandle(first);
    int at = busy.GetCurrentStep();
    Pump(100);
    EXPECT_EQ(at, busy.GetCurrentStep());

    // A long interval: stopping does not wait it out, and the worker has ended on return.
    Send(busy, BPM_SETINTERVAL, 60000);
    Send(busy, BPM_START);
    Pump(50);
    HANDLE slow = busy.DuplicateWorker();
    ASSERT_NE(nullptr, slow);
    DWORD t0 = GetTickCount();
    Send(busy, BPM_SETMODE, BPM_MODE_BUSY);  // a mode change stops it too
    EXPECT_LT(GetTickCount() - t0, 5000u);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(slow, 0));
    CloseHandle(slow);
    EXPECT_FALSE(busy.IsRunning());

    // Started again after a stop: a new worker that steps.
    Send(busy, BPM_SETINTERVAL, 10);
    Send(busy, BPM_START);
    at = busy.GetCurrentStep();
    for (int i = 0; i < 100 && busy.GetCurrentStep() == at; ++i)
        Pump(10);
    EXPECT_NE(at, busy.GetCurrentStep());

    // The window destroyed while animating: the worker has ended before DestroyWindow returns.
    HANDLE running = busy.DuplicateWorker();
    ASSERT_NE(nullptr, running);
    busy.DestroyWindow();
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(running, 0));
    CloseHandle(running);
    EXPECT_FALSE(busy.IsRunning());
    owned.clear();

    // The control deleted while animating with a long interval: the same, from the destructor.
    for (int round = 0; round < 5; ++round) {
        auto* b = static_cast<CWatchedBusy*>(MakeBusy(parent, owned, 10, 40, 300, 20, 2));
        Send(*b, BPM_SETINTERVAL, round % 2 ? 1 : 30000);
        Send(*b, BPM_START);
        Pump(20);
        HANDLE h = b->DuplicateWorker();
        ASSERT_NE(nullptr, h);
        owned.clear();
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(h, 0));
        CloseHandle(h);
        Pump(20);  // steps left in the queue find no window and go nowhere
    }
}

TEST(ClassicBehaviour, CheckBoxRadioToggleAndPushButtonsThroughTheirMessages)
{
    REQUIRE_DISPLAY();
    CTestParent parent;
    ASSERT_TRUE(parent.Make(420, 240));
    std::vector<std::unique_ptr<CBevelButton>> owned;
    auto* check = MakeButton<CBevelCheckBox>(parent, owned, L"Check", BS_AUTOCHECKBOX | WS_TABSTOP, 10, 10, 120, 20, 10);
    auto* three = MakeButton<CBevelCheckBox>(parent, owned, L"Three", BS_AUTO3STATE, 10, 34, 120, 20, 11);
    auto* r1 = MakeButton<CBevelRadioButton>(parent, owned, L"One", BS_AUTORADIOBUTTON | WS_GROUP, 150, 10, 120, 20, 20);
    auto* r2 = MakeButton<CBevelRadioButton>(parent, owned, L"Two", BS_AUTORADIOBUTTON, 150, 34, 120, 20, 21);
    auto* r3 = MakeButton<CBevelRadioButton>(parent, owned, L"Three", BS_AUTORADIOBUTTON, 150, 58, 120, 20, 22);
    auto* other = MakeButton<CBevelRadioButton>(parent, owned, L"Other group", BS_AUTORADIOBUTTON | WS_GROUP, 150, 82, 120, 20, 23);
    auto* toggle = MakeButton<CBevelToggleButton>(parent, owned, L"Toggle", BS_PUSHBUTTON, 290, 10, 110, 26, 30);
    auto* push = MakeButton<CBevelButton>(parent, owned, L"Push", BS_PUSHBUTTON, 290, 44, 110, 26, 31);
    auto* plainA = MakeButton<CBevelRadioButton>(parent, owned, L"Plain A", BS_RADIOBUTTON | WS_GROUP, 290, 150, 110, 20, 24);
    auto* plainB = MakeButton<CBevelRadioButton>(parent, owned, L"Plain B", BS_RADIOBUTTON, 290, 174, 110, 20, 25);
    parent.SetForegroundWindow();
    Pump(100);

    // Every one is drawn by us and remembers the kind it was made as.
    EXPECT_EQ(LONG(BS_OWNERDRAW), GetWindowLongW(check->m_hWnd, GWL_STYLE) & BS_TYPEMASK);
    EXPECT_EQ(UINT(BS_AUTOCHECKBOX), check->GetKindStyle());
    EXPECT_EQ(UINT(BS_AUTORADIOBUTTON), r1->GetKindStyle());

    // Check box: a click toggles and tells the parent; the press follows the pointer in and out;
    // a release outside changes nothing; the space bar toggles once however long it is held.
    Click(*check);
    EXPECT_EQ(BST_CHECKED, check->SendMessage(BM_GETCHECK));
    EXPECT_EQ(1, parent.Clicks(10));
    EXPECT_EQ(check->m_hWnd, ::GetFocus());
    Send(*check, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    EXPECT_TRUE(check->IsPressed());
    Send(*check, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(500, 4));
    EXPECT_FALSE(check->IsPressed());
    Send(*check, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(6, 6));
    EXPECT_TRUE(check->IsPressed());
    Send(*check, WM_LBUTTONUP, 0, MAKELPARAM(500, 4));
    EXPECT_FALSE(check->IsPressed());
    EXPECT_EQ(BST_CHECKED, check->SendMessage(BM_GETCHECK));
    EXPECT_EQ(1, parent.Clicks(10));
    Send(*check, WM_KEYDOWN, VK_SPACE, 0x00390001);
    Send(*check, WM_KEYDOWN, VK_SPACE, 0x40390001);  // auto-repeat
    EXPECT_TRUE(check->IsPressed());
    Send(*check, WM_KEYUP, VK_SPACE, 0xC0390001);
    EXPECT_EQ(BST_UNCHECKED, check->SendMessage(BM_GETCHECK));
    EXPECT_EQ(2, parent.Clicks(10));
    Send(*check, WM_KEYUP, VK_SPACE, 0xC0390001);  // a release without its press does nothing
    EXPECT_EQ(2, parent.Clicks(10));
    // A double click is a second press: two toggles, two clicks.
    Send(*check, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    Send(*check, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
    Send(*check, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(4, 4));
    Send(*check, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
    EXPECT_EQ(BST_UNCHECKED, check->SendMessage(BM_GETCHECK));
    EXPECT_EQ(4, parent.Clicks(10));
    // Three states in turn.
    std::vector<LRESULT> states;
    for (int i = 0; i < 4; ++i) {
        Space(*three);
        states.push_back(three->SendMessage(BM_GETCHECK));
    }
    EXPECT_EQ((std::vector<LRESULT>{1, 2, 0, 1}), states);
    // The button's own click message goes the same way.
    check->SendMessage(BM_CLICK);
    EXPECT_EQ(BST_CHECKED, check->SendMessage(BM_GETCHECK));
    EXPECT_EQ(5, parent.Clicks(10));

    // Radio buttons: checking one clears the others of its group only, by click and by space.
    Send(*other, BM_SETCHECK, BST_CHECKED);
    Send(*r1, BM_SETCHECK, BST_CHECKED);
    Click(*r2);
    EXPECT_EQ(BST_UNCHECKED, r1->SendMessage(BM_GETCHECK));
    EXPECT_EQ(BST_CHECKED, r2->SendMessage(BM_GETCHECK));
    EXPECT_EQ(BST_CHECKED, other->SendMessage(BM_GETCHECK));
    EXPECT_EQ(1, parent.Clicks(21));
    Space(*r3);
    EXPECT_EQ(BST_UNCHECKED, r2->SendMessage(BM_GETCHECK));
    EXPECT_EQ(BST_CHECKED, r3->SendMessage(BM_GETCHECK));
    EXPECT_EQ(BST_CHECKED, other->SendMessage(BM_GETCHECK));
    EXPECT_EQ(1, parent.Clicks(22));
    // A release outside leaves the choice as it was.
    Send(*r1, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    Send(*r1, WM_LBUTTONUP, 0, MAKELPARAM(4, 300));
    EXPECT_EQ(BST_UNCHECKED, r1->SendMessage(BM_GETCHECK));
    EXPECT_EQ(0, parent.Clicks(20));
    // The focus coming to an unchecked member goes on to the group's checked one; the checked
    // one keeps it.
    push->SetFocus();
    r1->SetFocus();
    EXPECT_EQ(r3->m_hWnd, ::GetFocus());
    r3->SetFocus();
    EXPECT_EQ(r3->m_hWnd, ::GetFocus());
    // A double click on a radio button is a press too.
    Send(*r2, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(4, 4));
    EXPECT_TRUE(r2->IsPressed());
    Send(*r2, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
    EXPECT_EQ(BST_CHECKED, r2->SendMessage(BM_GETCHECK));
    EXPECT_EQ(BST_UNCHECKED, r3->SendMessage(BM_GETCHECK));
    // Radio buttons that are not automatic: a click leaves the rest of the group checked, the
    // space bar clears it.
    Send(*plainA, BM_SETCHECK, BST_CHECKED);
    Click(*plainB);
    EXPECT_EQ(BST_CHECKED, plainA->SendMessage(BM_GETCHECK));
    EXPECT_EQ(BST_CHECKED, plainB->SendMessage(BM_GETCHECK));
    Space(*plainA);
    EXPECT_EQ(BST_CHECKED, plainA->SendMessage(BM_GETCHECK));
    EXPECT_EQ(BST_UNCHECKED, plainB->SendMessage(BM_GETCHECK));
    EXPECT_EQ(1, parent.Clicks(24));

    // Toggle: each click inside turns the state over and marks it changed; the parent hears it.
    EXPECT_FALSE(toggle->GetToggleState());
    Click(*toggle);
    EXPECT_TRUE(toggle->GetToggleState());
    EXPECT_TRUE(toggle->IsChanged());
    EXPECT_EQ(1, parent.Clicks(30));
    toggle->ClearChanged();
    Send(*toggle, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    Send(*toggle, WM_LBUTTONUP, 0, MAKELPARAM(4, 300));
    EXPECT_TRUE(toggle->GetToggleState());
    EXPECT_FALSE(toggle->IsChanged());
    Send(*toggle, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    Send(*toggle, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
    Send(*toggle, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(4, 4));
    Send(*toggle, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
    EXPECT_TRUE(toggle->GetToggleState());
    EXPECT_TRUE(toggle->IsChanged());
    EXPECT_EQ(3, parent.Clicks(30));
    // The space bar and the click message turn it as well.
    Space(*toggle);
    EXPECT_FALSE(toggle->GetToggleState());
    toggle->SendMessage(BM_CLICK);
    EXPECT_TRUE(toggle->GetToggleState());
    EXPECT_EQ(5, parent.Clicks(30));

    // A plain push button: a double click is a second click.
    Click(*push);
    Send(*push, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(4, 4));
    Send(*push, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
    EXPECT_EQ(2, parent.Clicks(31));
    for (auto& c : parent.commands)
        EXPECT_NE(UINT(BN_DOUBLECLICKED), c.second);
}

TEST(ClassicBehaviour, BevelRedrawsOnlyTheMarkSquareAndBuildsItsColours)
{
    REQUIRE_DISPLAY();
    CTestParent parent;
    ASSERT_TRUE(parent.Make(420, 240));
    std::vector<std::unique_ptr<CBevelButton>> owned;
    // Where the 12 x 12 mark square lies (client 100 x 30), by kind and alignment.
    struct Case
    {
        bool radio;
        DWORD style;
        CRect square;
    } cases[] = {
        {false, BS_AUTOCHECKBOX, CRect(0, 8, 12, 20)},
        {false, BS_AUTOCHECKBOX | BS_LEFTTEXT, CRect(86, 8, 98, 20)},
        {false, BS_AUTOCHECKBOX | BS_TOP, CRect(0, 1, 12, 13)},
        {false, BS_AUTOCHECKBOX | BS_BOTTOM | BS_LEFTTEXT, CRect(86, 15, 98, 27)},
        {true, BS_AUTORADIOBUTTON, CRect(1, 8, 13, 20)},
        {true, BS_AUTORADIOBUTTON | BS_LEFTTEXT | BS_TOP, CRect(88, 1, 100, 13)},
        {true, BS_AUTORADIOBUTTON | BS_BOTTOM, CRect(1, 15, 13, 27)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        CBevelButton* b = c.radio ? static_cast<CBevelButton*>(MakeButton<CBevelRadioButton>(parent, owned, L"Mark", c.style, 10, 10, 100, 30, 40))
                                  : MakeButton<CBevelCheckBox>(parent, owned, L"Mark", c.style, 10, 10, 100, 30, 40);
        b->UpdateWindow();
        EXPECT_EQ(c.square, b->GetCheckRect());
        // A press repaints the square only.
        b->ValidateRect(nullptr);
        Send(*b, WM_KEYDOWN, VK_SPACE, 0x00390001);
        CRect update;
        EXPECT_TRUE(::GetUpdateRect(b->m_hWnd, &update, FALSE));
        EXPECT_EQ(c.square, update);
        Send(*b, WM_KEYUP, VK_SPACE, 0xC0390001);
        owned.clear();
    }
    // A push-like one repaints whole and at once: nothing is left to paint afterwards.
    auto* pushLike = MakeButton<CBevelCheckBox>(parent, owned, L"Push-like", BS_AUTOCHECKBOX | BS_PUSHLIKE, 10, 10, 100, 30, 41);
    pushLike->UpdateWindow();
    Send(*pushLike, WM_KEYDOWN, VK_SPACE, 0x00390001);
    CRect update;
    EXPECT_FALSE(::GetUpdateRect(pushLike->m_hWnd, &update, FALSE));
    Send(*pushLike, WM_KEYUP, VK_SPACE, 0xC0390001);
    EXPECT_EQ(BST_CHECKED, pushLike->SendMessage(BM_GETCHECK));

    // Colours: the button colours and the two halfway colours; the soft variant lifts the light
    // edge and lowers the middle one by 51, with the window frame as its darkest line.
    auto halfway = [](COLORREF a, COLORREF b) {
        return RGB(GetRValue(a) + (GetRValue(b) - GetRValue(a)) / 2, GetGValue(a) + (GetGValue(b) - GetGValue(a)) / 2,
                   GetBValue(a) + (GetBValue(b) - GetBValue(a)) / 2);
    };
    auto shifted = [](COLORREF c, int d) {
        auto k = [](int v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
        return RGB(k(GetRValue(c) + d), k(GetGValue(c) + d), k(GetBValue(c) + d));
    };
    COLORREF face = GetSysColor(COLOR_BTNFACE), shadow = GetSysColor(COLOR_BTNSHADOW);
    auto* b = MakeButton<CBevelButton>(parent, owned, L"Colours", BS_PUSHBUTTON, 10, 50, 100, 26, 42);
    EXPECT_EQ(GetSysColor(COLOR_BTNHIGHLIGHT), b->GetBevelColor(0));
    EXPECT_EQ(GetSysColor(COLOR_3DLIGHT), b->GetBevelColor(1));
    EXPECT_EQ(face, b->GetBevelColor(2));
    EXPECT_EQ(halfway(face, shadow), b->GetBevelColor(3));
    EXPECT_EQ(shadow, b->GetBevelColor(4));
    EXPECT_EQ(GetSysColor(COLOR_3DDKSHADOW), b->GetBevelColor(5));
    EXPECT_EQ(halfway(shadow, GetSysColor(COLOR_3DDKSHADOW)), b->GetBevelColor(6));
    b->SetBevelType(BEVEL_TYPE_SOFT);
    EXPECT_EQ(shifted(face, 51), b->GetBevelColor(1));
    EXPECT_EQ(shifted(face, -51), b->GetBevelColor(3));
    EXPECT_EQ(GetSysColor(COLOR_WINDOWFRAME), b->GetBevelColor(5));
    Send(*b, WM_SYSCOLORCHANGE);
    EXPECT_EQ(shifted(face, 51), b->GetBevelColor(1));
    b->UpdateWindow();
    // The kind may be changed later; it stays drawn by us.
    Send(*b, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    EXPECT_EQ(LONG(BS_OWNERDRAW), GetWindowLongW(b->m_hWnd, GWL_STYLE) & BS_TYPEMASK);
    EXPECT_EQ(UINT(BS_DEFPUSHBUTTON), b->GetKindStyle());
}
