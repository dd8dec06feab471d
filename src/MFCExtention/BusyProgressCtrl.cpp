/*
 * A row of evenly spaced blocks, drawn into an offscreen bitmap and copied to the window, shown
 * either as a busy animation or as a progress fill. In busy mode a worker thread, started by
 * BPM_START and stopped by BPM_END, a mode change, WM_DESTROY or the destructor, posts BPM_STEPIT
 * at the set interval. The window's thread then moves the current step with Step and repaints. In
 * progress mode the position's share of the lower-to-upper range fills blocks from the left, the
 * last one partly. Settings that change block count, spacing or sub-blocks call Recalc to fit the
 * blocks to the client area again.
 */
#include "MFCExtention/BusyProgressCtrl.h"

#include <climits>
#include <cmath>

namespace {

// Marks the steps that the animation worker posts: they are dropped once the animation stopped,
// so a step still queued at that moment does not move the block any more.
const LPARAM kWorkerStep = 0x4255;

} // namespace

BEGIN_MESSAGE_MAP(CBusyProgressCtrl, CWnd)
    ON_MESSAGE(BPM_SETNUMSTEPS, OnSetNumSteps)
    ON_MESSAGE(BPM_SETCURRENTSTEP, OnSetCurrentStep)
    ON_MESSAGE(BPM_SETSTEPSIZE, OnSetStepSize)
    ON_MESSAGE(BPM_SETINTERVAL, OnSetInterval)
    ON_MESSAGE(BPM_SETRANGE, OnSetRange)
    ON_MESSAGE(BPM_SETMODE, OnSetMode)
    ON_MESSAGE(BPM_START, OnStart)
    ON_MESSAGE(BPM_END, OnEnd)
    ON_MESSAGE(BPM_STEPIT, OnStepIt)
    ON_MESSAGE(BPM_SETBUSYTYPE, OnSetBusyType)
    ON_MESSAGE(BPM_SETGRANULARITY, OnSetGranularity)
    ON_MESSAGE(BPM_SETSUBBLOCKS, OnSetSubBlocks)
    ON_MESSAGE(BPM_SETCLRBACK, OnSetClrBack)
    ON_MESSAGE(BPM_SETCLRBLOCK, OnSetClrBlock)
    ON_MESSAGE(BPM_SETCLRBLOCKEDGE, OnSetClrBlockEdge)
    ON_MESSAGE(BPM_SETCLRCURRENT, OnSetClrCurrent)
    ON_MESSAGE(BPM_SETCLRCURRENTEDGE, OnSetClrCurrentEdge)
    ON_MESSAGE(BPM_RECALC, OnRecalc)
    ON_MESSAGE(BPM_RESET, OnReset)
    ON_MESSAGE(BPM_USESYSCOLORS, OnUseSysColors)
    ON_WM_PAINT()
    ON_WM_SIZE()
    ON_WM_SYSCOLORCHANGE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CBusyProgressCtrl::CBusyProgressCtrl()
    : m_nNumSteps(10), m_nCurStep(0), m_nDirection(1), m_nSpacing(2), m_dBlockWidth(0), m_dBlockHeight(0),
      m_nLower(0), m_nUpper(100), m_nMode(BPM_MODE_BUSY), m_nBusyType(BPM_BUSY_BOUNCE),
      m_nGranularity(BPM_GRAN_BLOCK), m_nSubBlocks(4), m_nSubSteps(40), m_bUseSysColors(0), m_pThread(nullptr),
      m_hStop(::CreateEventW(nullptr, TRUE, FALSE, nullptr)), m_bRunning(FALSE), m_nInterval(100),
      m_bStepPosted(false), m_hWndWorker(nullptr), m_hOldBitmap(nullptr)
{
    // The Draw methods use the slots this way: 0 background, 1 idle block fill, 2 idle block edge,
    // 3 lit fill, 4 lit edge.
    m_colors[0] = RGB(18, 22, 34);
    m_colors[1] = RGB(40, 58, 92);
    m_colors[2] = RGB(62, 86, 128);
    m_colors[3] = RGB(88, 196, 250);
    m_colors[4] = RGB(208, 244, 255);
}

CBusyProgressCtrl::~CBusyProgressCtrl()
{
    // The worker must be gone before the members it reads are.
    StopWorker();
    // The window is destroyed only while its handle still maps to this object in MFC's permanent
    // map.
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this)
        DestroyWindow();
    // Runs after the window is gone; the offscreen bitmap is selected out before the DC and bitmap
    // are deleted.
    DropOffscreen();
    if (m_hStop)
        ::CloseHandle(m_hStop);
}

BOOL CBusyProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // The class has no background brush, so erasing paints nothing and OnPaint covers the whole
    // client area.
    LPCTSTR cls = AfxRegisterWndClass(0, ::LoadCursorW(nullptr, IDC_ARROW));
    if (!CreateEx(0, cls, nullptr, dwStyle | WS_CHILD, rect, pParentWnd, nID))
        return FALSE;
    Recalc();
    return TRUE;
}

// Also for a window taken over from a dialog: the blocks fit it from the start.
void CBusyProgressCtrl::PreSubclassWindow()
{
    CWnd::PreSubclassWindow();
    Recalc();
}

int CBusyProgressCtrl::GetLastStep() const
{
    // In busy sub-block mode each step is one sub-block across all blocks: 10 blocks of 4
    // sub-blocks give steps 0 to 39.
    if (m_nMode == BPM_MODE_BUSY && m_nGranularity == BPM_GRAN_SUBBLOCK)
        return m_nSubSteps - 1;
    return m_nNumSteps - 1;
}

// Block width (client width less the spacing of every block, shared out); no blocks, or a
// client narrower than the spacing, leaves the width at 0 and nothing is drawn.
void CBusyProgressCtrl::Recalc()
{
    // Without a window, m_rClient keeps the rectangle last set by OnSize.
    if (m_hWnd)
        GetClientRect(&m_rClient);
    m_dBlockHeight = m_rClient.Height();
    m_dBlockWidth = 0;
    if (m_nNumSteps > 0) {
        // Example: a width of 100, spacing 2 and 10 blocks give (100 - 20) / 10 = 8 pixels per
        // block.
        double w = (double(m_rClient.Width()) - double(m_nSpacing) * m_nNumSteps) / m_nNumSteps;
        m_dBlockWidth = w > 0 ? w : 0;
    }
    // Multiplied in 64 bits, so a large product is clamped to INT_MAX instead of overflowing.
    long long sub = (long long)(m_nSubBlocks) * (m_nNumSteps > 0 ? m_nNumSteps : 0);
    m_nSubSteps = sub > INT_MAX ? INT_MAX : int(sub);
}

void CBusyProgressCtrl::Reset()
{
    m_nCurStep = 0;
    m_nDirection = 1;
    // Backward wrapping starts at the last step and moves down.
    if (m_nMode == BPM_MODE_BUSY && m_nBusyType == BPM_BUSY_WRAP_BACKWARD) {
        int last = GetLastStep();
        m_nCurStep = last > 0 ? last : 0;
        m_nDirection = -1;
    }
}

void CBusyProgressCtrl::Step()
{
    if (m_nMode == BPM_MODE_PROGRESS) {
        // Progress mode only counts up by one and stops at m_nUpper; it does not wrap, bounce or
        // start from m_nLower.
        if (m_nCurStep < m_nUpper)
            ++m_nCurStep;
        return;
    }
    int last = GetLastStep();
    // With one step or none there is nowhere to move.
    if (last <= 0) {
        m_nCurStep = 0;
        return;
    }
    switch (m_nBusyType) {
    case BPM_BUSY_WRAP_FORWARD:
        m_nDirection = 1;
        // With a last step of 9, step 9 goes to 0; so does a step set below 0.
        m_nCurStep = (m_nCurStep >= last || m_nCurStep < 0) ? 0 : m_nCurStep + 1;
        break;
    case BPM_BUSY_WRAP_BACKWARD:
        m_nDirection = -1;
        m_nCurStep = (m_nCurStep <= 0 || m_nCurStep > last) ? last : m_nCurStep - 1;
        break;
    default: {
        // A block set out of the range comes back in from the nearer end.
        int next;
        if (m_nDirection < 0)
            next = m_nCurStep <= 0 ? 0 : m_nCurStep > last ? last : m_nCurStep - 1;
        else
            next = m_nCurStep >= last ? last : m_nCurStep < 0 ? 0 : m_nCurStep + 1;
        // The direction flips on reaching an end: with a last step of 9, the step to 9 sets -1, so
        // the next step is 8.
        if (next >= last)
            m_nDirection = -1;
        else if (next <= 0)
            m_nDirection = 1;
        m_nCurStep = next;
        break;
    }
    }
}

void CBusyProgressCtrl::ApplyGranularity()
{
    if (m_nSubBlocks < 1)
        m_nSubBlocks = 1;
    Recalc();
    Reset();
}

UINT CBusyProgressCtrl::WorkerProc(LPVOID pParam)
{
    CBusyProgressCtrl* self = static_cast<CBusyProgressCtrl*>(pParam);
    // Runs on the worker thread and posts to m_hWndWorker, the handle copied before the thread
    // starts.
    while (self->m_bRunning.load()) {
        // One step waits in the queue at most: a window too busy to keep up is not flooded.
        if (!self->m_bStepPosted.exchange(true) && !::PostMessageW(self->m_hWndWorker, BPM_STEPIT, 0, kWorkerStep))
            self->m_bStepPosted = false;
        UINT ms = self->m_nInterval.load();
        // An interval of 0 is waited as 1 ms, so the loop never spins without sleeping.
        if (::WaitForSingleObject(self->m_hStop, ms ? ms : 1) == WAIT_OBJECT_0)
            break;
    }
    return 0;
}

void CBusyProgressCtrl::StartWorker()
{
    if (m_pThread || !m_hWnd || !m_hStop)
        return;
    ::ResetEvent(m_hStop);
    m_hWndWorker = m_hWnd;
    m_bStepPosted = false;
    m_bRunning = TRUE;
    // Created suspended so that auto-delete is turned off before the thread can run and end.
    // StopWorker can then wait on its handle and delete the object itself.
    m_pThread = AfxBeginThread(WorkerProc, this, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    if (!m_pThread) {
        m_bRunning = FALSE;
        return;
    }
    m_pThread->m_bAutoDelete = FALSE;
    m_pThread->ResumeThread();
}

// The worker wakes at once from its wait and ends; it is let go only after it has ended.
void CBusyProgressCtrl::StopWorker()
{
    // Cleared first, so OnStepIt drops worker steps that are already queued.
    m_bRunning = FALSE;
    if (!m_pThread)
        return;
    if (m_hStop)
        ::SetEvent(m_hStop);
    ::WaitForSingleObject(m_pThread->m_hThread, INFINITE);
    delete m_pThread;
    m_pThread = nullptr;
    m_bStepPosted = false;
}

void CBusyProgressCtrl::DropOffscreen()
{
    if (m_memDC.m_hDC) {
        // The original bitmap is put back before the DC is deleted, so m_memBitmap is no longer
        // selected when it is deleted.
        if (m_hOldBitmap)
            ::SelectObject(m_memDC.m_hDC, m_hOldBitmap);
        m_memDC.DeleteDC();
    }
    m_hOldBitmap = nullptr;
    m_memBitmap.DeleteObject();
}

CRect CBusyProgressCtrl::BlockRect(int nIndex) const
{
    // Half the spacing comes first, then block plus spacing per index. With width 8 and spacing 2,
    // block 0 spans 1 to 9 and block 1 spans 11 to 19.
    double left = m_rClient.left + m_nSpacing / 2.0 + nIndex * (m_dBlockWidth + m_nSpacing);
    int l = int(std::floor(left));
    int r = int(std::floor(left + m_dBlockWidth));
    return CRect(l, m_rClient.top, r, m_rClient.top + int(m_dBlockHeight));
}

void CBusyProgressCtrl::DrawBackground(CDC* pDC, const CRect& rClient) { pDC->FillSolidRect(&rClient, m_colors[0]); }

void CBusyProgressCtrl::DrawBlock(CDC* pDC, const CRect& rBlock)
{
    pDC->FillSolidRect(&rBlock, m_colors[1]);
    if (rBlock.Width() > 2 && rBlock.Height() > 2)
        pDC->Draw3dRect(&rBlock, m_colors[2], m_colors[2]);
}

void CBusyProgressCtrl::DrawCurrentBlock(CDC* pDC, const CRect& rBlock)
{
    pDC->FillSolidRect(&rBlock, m_colors[3]);
    if (rBlock.Width() > 2 && rBlock.Height() > 2)
        pDC->Draw3dRect(&rBlock, m_colors[4], m_colors[4]);
}

void CBusyProgressCtrl::DrawPartialBlock(CDC* pDC, const CRect& rBlock, double dLit)
{
    DrawBlock(pDC, rBlock);
    if (dLit <= 0)
        return;
    CRect lit = rBlock;
    // The lit share is clamped to 1 and measured from the block's left edge: half of an 8-pixel
    // block lights 4 pixels.
    lit.right = lit.left + int(std::lround(rBlock.Width() * (dLit > 1 ? 1 : dLit)));
    pDC->FillSolidRect(&lit, m_colors[3]);
    if (rBlock.Width() > 2 && rBlock.Height() > 2)
        pDC->Draw3dRect(&rBlock, m_colors[4], m_colors[4]);
}

void CBusyProgressCtrl::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty())
        return;
    // The offscreen bitmap is made on the first paint at the client size and kept until OnSize
    // drops it.
    if (!m_memDC.m_hDC) {
        if (!m_memDC.CreateCompatibleDC(&dc))
            return;
        if (!m_memBitmap.CreateCompatibleBitmap(&dc, client.Width(), client.Height())) {
            m_memDC.DeleteDC();
            return;
        }
        m_hOldBitmap = ::SelectObject(m_memDC.m_hDC, m_memBitmap.m_hObject);
    }
    CDC* mem = &m_memDC;
    DrawBackground(mem, client);
    // Blocks narrower than a pixel are not drawn; only the background shows.
    int n = m_dBlockWidth >= 1 ? m_nNumSteps : 0;
    if (m_nMode == BPM_MODE_PROGRESS) {
        double filled = 0;
        if (m_nUpper > m_nLower) {
            // Example: a range of 0 to 100, position 25 and 10 blocks give filled = 2.5, so blocks
            // 0 and 1 are lit and block 2 is half lit.
            double f = (double(m_nCurStep) - m_nLower) / (double(m_nUpper) - m_nLower);
            filled = (f < 0 ? 0 : f > 1 ? 1 : f) * n;
        }
        int full = int(filled);
        for (int i = 0; i < n; ++i) {
            CRect r = BlockRect(i);
            if (i < full)
                DrawCurrentBlock(mem, r);
            else if (i == full && filled > full)
                DrawPartialBlock(mem, r, filled - full);
            else
                DrawBlock(mem, r);
        }
    } else if (m_nGranularity == BPM_GRAN_SUBBLOCK) {
        // Example: step 13 with 4 sub-blocks lights block 3 to (1 + 1) / 4 = 0.5. A negative step
        // lights nothing.
        int lit = m_nCurStep / m_nSubBlocks;
        double share = double(m_nCurStep % m_nSubBlocks + 1) / m_nSubBlocks;
        for (int i = 0; i < n; ++i) {
            CRect r = BlockRect(i);
            if (i == lit && m_nCurStep >= 0)
                DrawPartialBlock(mem, r, share);
            else
                DrawBlock(mem, r);
        }
    } else {
        for (int i = 0; i < n; ++i) {
            CRect r = BlockRect(i);
            if (i == m_nCurStep)
                DrawCurrentBlock(mem, r);
            else
                DrawBlock(mem, r);
        }
    }
    // The finished frame is copied in one call, so the window never shows a half-drawn state.
    dc.BitBlt(0, 0, client.Width(), client.Height(), mem, 0, 0, SRCCOPY);
}

void CBusyProgressCtrl::OnSize(UINT, int cx, int cy)
{
    Default();
    // The new size is stored, and the offscreen bitmap is dropped so the next paint makes one that
    // matches it.
    m_rClient = CRect(0, 0, cx, cy);
    DropOffscreen();
    Recalc();
}

void CBusyProgressCtrl::OnSysColorChange()
{
    Default();
    if (m_bUseSysColors) {
        // Only the background follows the system colours; the block colours stay as set.
        m_colors[0] = ::GetSysColor(COLOR_BTNFACE);
        Invalidate();
    }
}

void CBusyProgressCtrl::OnDestroy()
{
    // The worker is stopped while the handle it posts to still exists.
    StopWorker();
    Default();
}

LRESULT CBusyProgressCtrl::OnSetNumSteps(WPARAM wParam, LPARAM)
{
    int n = int(wParam);
    m_nNumSteps = n > 0 ? n : 0;
    Recalc();
    Invalidate();
    return 0;
}

LRESULT CBusyProgressCtrl::OnSetCurrentStep(WPARAM wParam, LPARAM)
{
    // The step is taken unchecked and painted at once. In progress mode it is the position
    // measured against the range.
    m_nCurStep = int(wParam);
    Invalidate();
    UpdateWindow();
    return 0;
}

LRESULT CBusyProgressCtrl::OnSetStepSize(WPARAM wParam, LPARAM)
{
    int s = int(wParam);
    m_nSpacing = s > 0 ? s : 0;
    Recalc();
    Invalidate();
    return 0;
}

LRESULT CBusyProgressCtrl::OnSetInterval(WPARAM wParam, LPARAM)
{
    // The worker reads the interval each round, so a change applies after the current wait.
    m_nInterval = UINT(wParam);
    return 0;
}

LRESULT CBusyProgressCtrl::OnSetRange(WPARAM wParam, LPARAM lParam)
{
    // Not checked: an upper bound at or below the lower one leaves progress mode with no block
    // filled.
    m_nLower = int(wParam);
    m_nUpper = int(lParam);
    return 0;
}

LRESULT CBusyProgressCtrl::OnSetMode(WPARAM wParam, LPARAM)
{
    // Any mode message stops the animation, even one with an unknown mode, which is then ignored.
    StopWorker();
    if (wParam == BPM_MODE_BUSY || wParam == BPM_MODE_PROGRESS) {
        m_nMode = int(wParam);
        if (m_nMode == BPM_MODE_PROGRESS)
            m_nDirection = 1;
        Invalidate();
    }
    return 0;
}

LRESULT CBusyProgressCtrl::OnStart(WPARAM, LPARAM)
{
    if (m_nMode == BPM_MODE_BUSY)
        StartWorker();
    return 0;
}

LRESULT CBusyProgressCtrl::OnEnd(WPARAM, LPARAM)
{
    StopWorker();
    return 0;
}

LRESULT CBusyProgressCtrl::OnStepIt(WPARAM, LPARAM lParam)
{
    // A worker step clears the pending flag so the worker may post again, and it is dropped once
    // the animation has stopped. Steps from other senders always move the block.
    if (lParam == kWorkerStep) {
        m_bStepPosted = false;
        if (!m_bRunning.load())
            return 0;
    }
    Step();
    Invalidate();
    return 0;
}

LRESULT CBusyProgressCtrl::OnSetBusyType(WPARAM wParam, LPARAM)
{
    m_nBusyType = int(wParam);
    if (m_nMode == BPM_MODE_BUSY) {
        if (m_nBusyType == BPM_BUSY_WRAP_FORWARD)
            m_nDirection = 1;
        else if (m_nBusyType == BPM_BUSY_WRAP_BACKWARD)
            m_nDirection = -1;
    }
    return 0;
}

LRESULT CBusyProgressCtrl::OnSetGranularity(WPARAM wParam, LPARAM)
{
    // Granularity can be changed only in busy mode.
    if (m_nMode != BPM_MODE_BUSY)
        return 0;
    m_nGranularity = wParam == BPM_GRAN_SUBBLOCK ? BPM_GRAN_SUBBLOCK : BPM_GRAN_BLOCK;
    // The step count and the meaning of a step change, so the sizes are refitted and the position
    // is reset.
    ApplyGranularity();
    Invalidate();
    return 0;
}

LRESULT CBusyProgressCtrl::OnSetSubBlocks(WPARAM wParam, LPARAM)
{
    int s = int(wParam);
    m_nSubBlocks = s > 0 ? s : 1;
    if (m_nMode == BPM_MODE_BUSY)
        ApplyGranularity();
    Invalidate();
    return 0;
}

LRESULT CBusyProgressCtrl::OnSetColor(UINT nIndex, WPARAM wParam)
{
    m_colors[nIndex] = COLORREF(wParam);
    Invalidate();
    return 0;
}

LRESULT CBusyProgressCtrl::OnRecalc(WPARAM, LPARAM)
{
    Recalc();
    return 0;
}

LRESULT CBusyProgressCtrl::OnReset(WPARAM, LPARAM)
{
    Reset();
    Invalidate();
    return 0;
}

LRESULT CBusyProgressCtrl::OnUseSysColors(WPARAM wParam, LPARAM)
{
    // Turning this off keeps the current background colour until one is set.
    m_bUseSysColors = wParam != 0;
    if (m_bUseSysColors)
        m_colors[0] = ::GetSysColor(COLOR_BTNFACE);
    Invalidate();
    return 0;
}
