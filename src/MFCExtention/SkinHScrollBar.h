// A horizontal scroll bar drawn from the skin's bitmaps that scrolls a list control: arrows (held
// arrows repeat), a thumb to drag, and page clicks on the channel on either side of the thumb.
#pragma once

#include "MFCExtention/SkinPiece.h"
#include "framework/Afx.h"

class CSkinHScrollBar : public CWnd
{
public:
    CSkinHScrollBar();

    // Creates the bar as a child of the list's parent over rect (parent coordinates).
    BOOL Create(CListCtrl* pList, const RECT& rect, UINT nID = 0xffff);
    CListCtrl* GetList() const { return m_pList; }

    // Places the thumb where the list's horizontal scroll position is, and draws the bar.
    void UpdateThumbPosition();
    // Keeps the thumb between the two arrows.
    void LimitThumbPosition();
    void Draw();
    int GetThumbLeft() const { return m_nThumbLeft; }

    // Geometry, in client pixels.
    static const int kArrowWidth = 26;
    static const int kThumbWidth = 26;
    static const int kHitHeight = 20;
    static const int kTravelStart = 25;

protected:
    afx_msg void OnPaint();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    LRESULT OnCaptureChanged(WPARAM, LPARAM);

    // Pixels of thumb travel per scroll unit; 0 when the list cannot scroll (no range) or the bar
    // is too short to move the thumb.
    double PixelsPerUnit(int nLimit) const;
    void ScrollList(UINT nSBCode);
    void StopTracking();

    BYTE m_bRightArrow;   // right arrow held
    BYTE m_bLeftArrow;    // left arrow held
    BYTE m_bDragging;     // thumb being dragged
    BYTE m_bThumbPressed; // button went down on the thumb
    int m_nThumbLeft;
    double m_dbThumbInterval;
    CListCtrl* m_pList;

    CSkinPiece m_left{140}, m_channel{139}, m_right{138}, m_thumb{193};

    DECLARE_MESSAGE_MAP()
};
