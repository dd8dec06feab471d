// A progress bar drawn with a centred text (its window text, or the percentage).
#pragma once

#include "framework/Afx.h"

// Text colour (lParam) and show-text flag (wParam) messages.
#define PBM_SETTEXTCOLOR (WM_USER + 100)
#define PBM_SETSHOWTEXT (WM_USER + 101)
// A colour meaning "the system's colour" (highlight for the bar, window for the background).
#define CLR_TEXTPROGRESS_DEFAULT 0xFF000000

class CTextProgressCtrl : public CWnd
{
public:
    CTextProgressCtrl();
    ~CTextProgressCtrl() override;
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

protected:
    COLORREF BarColor() const;
    COLORREF BackColor() const;
    int Extent() const;
    void SetPosAndRedraw(int nPos);

    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    afx_msg void OnSize(UINT nType, int cx, int cy);
    LRESULT OnSetRange(WPARAM, LPARAM lParam);
    LRESULT OnSetRange32(WPARAM wParam, LPARAM lParam);
    LRESULT OnGetRange(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetPos(WPARAM wParam, LPARAM);
    LRESULT OnGetPos(WPARAM, LPARAM) { return m_nPos; }
    LRESULT OnDeltaPos(WPARAM wParam, LPARAM);
    LRESULT OnSetStep(WPARAM wParam, LPARAM);
    LRESULT OnStepIt(WPARAM, LPARAM);
    LRESULT OnSetBarColor(WPARAM, LPARAM lParam);
    LRESULT OnSetBkColor(WPARAM, LPARAM lParam);
    LRESULT OnSetTextColor(WPARAM, LPARAM lParam);
    LRESULT OnSetShowText(WPARAM wParam, LPARAM);
    LRESULT OnSetText(WPARAM, LPARAM lParam);
    LRESULT OnGetText(WPARAM wParam, LPARAM lParam);
    LRESULT OnGetTextLength(WPARAM, LPARAM) { return m_strText.GetLength(); }

    COLORREF m_crText;
    int m_nPos, m_nStepSize, m_nMax, m_nMin;
    CString m_strText;
    BOOL m_bShowText;
    int m_nBarWidth;
    COLORREF m_crBarClr, m_crBgClr;

    DECLARE_MESSAGE_MAP()
};
