// A vertical scroll bar drawn from the skin's bitmaps that scrolls a list control by rows: arrows
// (held arrows repeat), a thumb to drag, and page clicks above and below the thumb.
#pragma once

#include "MFCExtention/SkinPiece.h"
#include "framework/Afx.h"

class CSkinVScrollBar : public CWnd
{
public:
    CSkinVScrollBar();

    // Creates the bar as a child of the list's parent over rect (parent coordinates).
    BOOL Create(CListCtrl* pList, const RECT& rect, UINT nID = 0xffff);
    CListCtrl* GetList() const { return m_pList; }

    // Places the thumb where the list's vertical scroll position is, and draws the bar.
    void UpdateThumbPosition();
    // Keeps the thumb between the two arrows.
    void LimitThumbPosition();
    void Draw();
    int GetThumbTop() const { return m_nThumbTop; }

    // Geometry, in client pixels.
    static const int kCapHeight = 11;
    static const int kArrowHeight = 26;
    static const int kThumbHeight = 26;
    static const int kHitWidth = 12;
    static const int kTravelStart = 36;

protected:
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnPaint();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    LRESULT OnCaptureChanged(WPARAM, LPARAM);

    double PixelsPerUnit(int nLimit) const;
    void ScrollList(UINT nSBCode);
    void StopTracking();

    CListCtrl* m_pList;
    BYTE m_bUpArrow;      // up arrow held
    BYTE m_bDownArrow;    // down arrow held
    BYTE m_bThumbPressed; // button went down on the thumb: a move drags it
    int m_nThumbTop;
    double m_dbThumbInterval;

    CSkinPiece m_cap{226}, m_up{142}, m_channel{143}, m_down{225}, m_corner{224}, m_thumb{192};

    DECLARE_MESSAGE_MAP()
};
