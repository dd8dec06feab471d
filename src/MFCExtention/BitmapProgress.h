// A progress bar painted from a skin bitmap cut into nine pieces, horizontal or vertical, in a
// window of its own over a placeholder control (or a status-bar pane), with an optional text of
// message, percentage and times in another window.
#pragma once

#include "framework/Afx.h"

#include <atomic>
#include <mutex>

class CBitmapProgress : public CStatic
{
public:
    CBitmapProgress(CWnd* pPlaceholder, int nUpper = 100, CBitmap* pSkin = nullptr, BOOL bReverse = FALSE,
                    CWnd* pTextWnd = nullptr, LPCTSTR lpszMessage = nullptr, int nTextMode = 0);
    ~CBitmapProgress() override;

    BOOL Create(CWnd* pPlaceholder, CWnd* pTextWnd);
    BOOL Init(LPCTSTR lpszMessage, int nUpper, int nTextMode, CBitmap* pSkin, BOOL bReverse);
    BOOL SetRange(int nLower, int nUpper, int nStep = 1, BOOL bResamplePos = FALSE, BOOL bDisplay = TRUE);
    int SetPos(int nPos, BOOL bDisplay = TRUE);
    int StepIt(BOOL bDisplay = TRUE);
    int GetPos(BOOL bPercent = FALSE) const;
    void Reset(BOOL bDisplay = TRUE);
    BOOL SetTextMode(int nMode, BOOL bDisplay = TRUE);
    BOOL SetBitmap(CBitmap* pSkin, BOOL bDisplay = TRUE);
    BOOL RefreshPanes();
    void Clear();
    void SetMessage(LPCTSTR lpszMessage) { m_strMessage = lpszMessage ? lpszMessage : L""; }

    // Shortens s (with "...") to fit nMaxWidth with nExtra pixels beside it: the number of
    // characters removed, 0 when it fits, minus its length when it cannot be shortened.
    static int CompactText(CString& s, CDC* pDC, int nMaxWidth, int nExtra);

    BOOL IsVertical() const { return m_bVertical; }
    int GetLower() const;
    int GetUpper() const;
    int GetBarStart() const { return m_nBarStart; }
    int GetBarEnd() const { return m_nBarEnd; }
    int GetPieceLength() const { return m_nPieceLen; }
    const CString& GetShownText() const { return m_strShown; }
    // The skin in the screen's format, the source of the pieces.
    HBITMAP GetScreenSkin() const { return m_pConverted ? static_cast<HBITMAP>(m_pConverted->m_hObject) : nullptr; }
    CString GetTimeText() const;

    static const int kBuiltInWidth = 90;
    static const int kBuiltInHeight = 16;

protected:
    // The range and positions, read together under the lock: the install worker moves the bar
    // while the window's thread paints it.
    struct Progress
    {
        int lower, upper, startPos, pos, textMode;
    };
    Progress Snapshot() const;
    int MoveTo(int nPos, BOOL bDisplay);
    // Refreshes at once on the window's thread; other threads post the request (one at a time).
    void Display();
    afx_msg LRESULT OnRefreshRequest(WPARAM, LPARAM);

    BOOL CalcBarPositions();
    BOOL TargetRect(CRect& r) const;
    CWnd* StatusBar() const;
    void DrawPiece(CDC* pDC, int nPiece, int nPos);

    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnPaint();
    afx_msg void OnTimer(UINT_PTR nIDEvent);

    BOOL m_bVertical;
    int m_nPaneBarWidth;
    int m_nPane;
    CString m_strMessage;
    CString m_strShown;
    CString m_strSaved;
    int m_nTextMode;
    int m_nLower, m_nUpper, m_nStep;
    int m_nLastStart, m_nBarStart;
    int m_nPrevStartPos, m_nStartPos;
    int m_nLastEnd, m_nBarEnd;
    int m_nPrevPos, m_nPos;
    int m_nLastFar, m_nFar;
    BOOL m_bReverse;
    int m_nPieceLen, m_nPieceThick;
    CRect m_rcTarget;
    CRect m_rcLastClient;
    CBitmap* m_pSkin;
    CBitmap* m_pConverted;
    CBitmap* m_pStrip;
    CImageList m_pieces;
    CBitmap* m_pOffscreen;
    CWnd* m_pPlaceholder;
    CWnd* m_pTextWnd;
    SYSTEMTIME m_stStart;
    ULONGLONG m_ftStart;
    UINT_PTR m_nTimerID;
    BOOL m_bFullRedraw;
    mutable std::mutex m_lock;
    std::atomic<bool> m_bRefreshPosted;

    DECLARE_MESSAGE_MAP()
};
