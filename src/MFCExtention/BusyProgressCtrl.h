// A block-style busy indicator: a row of blocks with one highlighted block that a worker thread
// moves along (bouncing or wrapping), or, in progress mode, blocks filled up to a position.
#pragma once

#include "framework/Afx.h"

#include <atomic>

// Messages of the busy indicator (wParam / lParam as noted; each returns 0).
#define BPM_SETNUMSTEPS (WM_USER + 1)      // number of blocks
#define BPM_SETCURRENTSTEP (WM_USER + 2)   // current block (position in progress mode)
#define BPM_SETSTEPSIZE (WM_USER + 3)      // spacing between blocks in pixels
#define BPM_SETINTERVAL (WM_USER + 4)      // animation interval in ms
#define BPM_SETRANGE (WM_USER + 5)         // lower, upper (progress mode)
#define BPM_SETMODE (WM_USER + 6)          // BPM_MODE_BUSY or BPM_MODE_PROGRESS
#define BPM_START (WM_USER + 7)            // start the animation (busy mode)
#define BPM_END (WM_USER + 8)              // stop the animation
#define BPM_STEPIT (WM_USER + 9)           // one animation step
#define BPM_SETBUSYTYPE (WM_USER + 10)     // BPM_BUSY_*
#define BPM_SETGRANULARITY (WM_USER + 11)  // BPM_GRAN_*
#define BPM_SETSUBBLOCKS (WM_USER + 12)    // sub-blocks of one block (granularity 2)
#define BPM_SETCLRBACK (WM_USER + 13)      // background colour
#define BPM_SETCLRBLOCK (WM_USER + 14)     // block fill
#define BPM_SETCLRBLOCKEDGE (WM_USER + 15) // block edge
#define BPM_SETCLRCURRENT (WM_USER + 16)   // current (lit) block fill
#define BPM_SETCLRCURRENTEDGE (WM_USER + 17) // current (lit) block edge
#define BPM_RECALC (WM_USER + 18)          // recalculate the block sizes
#define BPM_RESET (WM_USER + 19)           // back to the first block
#define BPM_USESYSCOLORS (WM_USER + 20)    // background from the button face colour (wParam != 0)

#define BPM_MODE_BUSY 1
#define BPM_MODE_PROGRESS 2
#define BPM_BUSY_BOUNCE 1
#define BPM_BUSY_WRAP_FORWARD 2
#define BPM_BUSY_WRAP_BACKWARD 4
#define BPM_GRAN_BLOCK 1
#define BPM_GRAN_SUBBLOCK 2

class CBusyProgressCtrl : public CWnd
{
public:
    CBusyProgressCtrl();
    ~CBusyProgressCtrl() override;
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // State for callers and tests (window thread).
    int GetNumSteps() const { return m_nNumSteps; }
    int GetCurrentStep() const { return m_nCurStep; }
    int GetDirection() const { return m_nDirection; }
    int GetLastStep() const;
    int GetMode() const { return m_nMode; }
    double GetBlockWidth() const { return m_dBlockWidth; }
    BOOL IsRunning() const { return m_bRunning.load(); }
    // The colour at 0 .. 4 (background, block, block edge, current, current edge).
    COLORREF GetColor(int nIndex) const { return nIndex >= 0 && nIndex < 5 ? m_colors[nIndex] : CLR_INVALID; }

protected:
    void PreSubclassWindow() override;
    // Drawing, in the off-screen DC; rBlock is one block's rectangle.
    virtual void DrawBackground(CDC* pDC, const CRect& rClient);
    virtual void DrawBlock(CDC* pDC, const CRect& rBlock);
    virtual void DrawCurrentBlock(CDC* pDC, const CRect& rBlock);
    // A block lit over the given share (0 .. 1) of its width, from the left.
    virtual void DrawPartialBlock(CDC* pDC, const CRect& rBlock, double dLit);

    void Recalc();
    void Reset();
    void Step();
    void ApplyGranularity();
    void StartWorker();
    void StopWorker();
    void DropOffscreen();
    CRect BlockRect(int nIndex) const;

    afx_msg void OnPaint();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnSysColorChange();
    afx_msg void OnDestroy();
    LRESULT OnSetNumSteps(WPARAM wParam, LPARAM);
    LRESULT OnSetCurrentStep(WPARAM wParam, LPARAM);
    LRESULT OnSetStepSize(WPARAM wParam, LPARAM);
    LRESULT OnSetInterval(WPARAM wParam, LPARAM);
    LRESULT OnSetRange(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetMode(WPARAM wParam, LPARAM);
    LRESULT OnStart(WPARAM, LPARAM);
    LRESULT OnEnd(WPARAM, LPARAM);
    LRESULT OnStepIt(WPARAM, LPARAM);
    LRESULT OnSetBusyType(WPARAM wParam, LPARAM);
    LRESULT OnSetGranularity(WPARAM wParam, LPARAM);
    LRESULT OnSetSubBlocks(WPARAM wParam, LPARAM);
    LRESULT OnSetColor(UINT nIndex, WPARAM wParam);
    LRESULT OnSetClrBack(WPARAM wParam, LPARAM) { return OnSetColor(0, wParam); }
    LRESULT OnSetClrBlock(WPARAM wParam, LPARAM) { return OnSetColor(1, wParam); }
    LRESULT OnSetClrBlockEdge(WPARAM wParam, LPARAM) { return OnSetColor(2, wParam); }
    LRESULT OnSetClrCurrent(WPARAM wParam, LPARAM) { return OnSetColor(3, wParam); }
    LRESULT OnSetClrCurrentEdge(WPARAM wParam, LPARAM) { return OnSetColor(4, wParam); }
    LRESULT OnRecalc(WPARAM, LPARAM);
    LRESULT OnReset(WPARAM, LPARAM);
    LRESULT OnUseSysColors(WPARAM wParam, LPARAM);

    int m_nNumSteps;       // blocks
    int m_nCurStep;        // current block, sub-block step, or position (progress mode)
    int m_nDirection;      // +1 or -1
    int m_nSpacing;        // pixels between blocks
    CRect m_rClient;
    double m_dBlockWidth, m_dBlockHeight;
    int m_nLower, m_nUpper;
    int m_nMode;           // BPM_MODE_*
    int m_nBusyType;       // BPM_BUSY_*
    int m_nGranularity;    // BPM_GRAN_*
    int m_nSubBlocks;      // sub-blocks of one block
    int m_nSubSteps;       // steps over all blocks at sub-block granularity
    COLORREF m_colors[5];
    BYTE m_bUseSysColors;

    // The worker only reads these and posts steps to the window; the window thread owns it
    // and always waits for it to end before letting it go.
    static UINT WorkerProc(LPVOID pParam);
    CWinThread* m_pThread;
    HANDLE m_hStop;             // set to wake the worker at once when it is to stop
    std::atomic<BOOL> m_bRunning;
    std::atomic<UINT> m_nInterval;
    std::atomic<bool> m_bStepPosted;  // one step in the queue at a time, however short the interval
    HWND m_hWndWorker;

    // Off-screen drawing surface, rebuilt at the client size when missing.
    CDC m_memDC;
    CBitmap m_memBitmap;
    HGDIOBJ m_hOldBitmap;

    DECLARE_MESSAGE_MAP()
};
