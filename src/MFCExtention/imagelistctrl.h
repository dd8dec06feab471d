// A report list whose rows are painted over a background bitmap that stays fixed to the window
// while the rows scroll over it (the license text of the installer).
#pragma once

#include "framework/Afx.h"

class CImageListCtrl : public CListCtrl
{
public:
    CImageListCtrl();
    ~CImageListCtrl() override;

    BOOL SetBkBitmap(UINT nResID);
    BOOL HasBkBitmap() const { return m_bitmap.m_hObject != nullptr; }
    const CPalette& GetPalette() const { return m_pal; }

protected:
    BOOL LoadBkBitmap(UINT nResID);
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    void FullRepaint();
    BOOL RealizeInto(CDC* pDC);

    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg BOOL OnQueryNewPalette();
    afx_msg void OnPaletteChanged(CWnd* pFocusWnd);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);

    CPalette m_pal;
    CBitmap m_bitmap;
    int m_cxBitmap;
    int m_cyBitmap;

    DECLARE_MESSAGE_MAP()
};
