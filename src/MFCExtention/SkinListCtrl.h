// A report list in the skin's look: its header and both scroll bars are drawn from the skin's
// bitmaps, its rows over the skin's parchment colour (or a background bitmap fixed to the window),
// and selected rows in colours of its own.
//
// The two bars are windows of the list's parent laid over the list's own scroll-bar areas; they
// follow those areas as they come and go. Call Init once the list window exists (Create does it;
// after DDX_Control call it yourself).
#pragma once

#include "MFCExtention/SkinHScrollBar.h"
#include "MFCExtention/SkinHeaderCtrl.h"
#include "MFCExtention/SkinVScrollBar.h"
#include "framework/Afx.h"

class CSkinListCtrl : public CListCtrl
{
public:
    CSkinListCtrl();
    ~CSkinListCtrl() override;

    // Creates the list and skins it.
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // Skins an existing list window: takes over its header and lays the two bars over it.
    BOOL Init();

    // A background bitmap from the resources, fixed to the window while the rows scroll over it.
    // FALSE (and no background) when the resource cannot be loaded.
    BOOL SetBkBitmap(UINT nResID);
    BOOL HasBkBitmap() const { return m_bitmap.m_hObject != nullptr; }
    const CPalette& GetPalette() const { return m_pal; }

    void SetSelectionColors(COLORREF crText, COLORREF crBack);
    COLORREF GetSelectionTextColor() const { return m_crSelText; }
    COLORREF GetSelectionBkColor() const { return m_crSelBk; }

    CSkinHeaderCtrl& GetSkinHeader() { return m_header; }
    CSkinHScrollBar& GetHScrollBar() { return m_hbar; }
    CSkinVScrollBar& GetVScrollBar() { return m_vbar; }

    // Lays each bar over the list's own scroll bar while the list shows one, and hides it otherwise.
    void PositionScrollBars();

    // The parchment colour behind the rows.
    static const COLORREF kBackColor = RGB(204, 180, 99);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL LoadBkBitmap(UINT nResID);
    void UpdateThumbs();
    void FullRepaint();

    afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnPaint();
    afx_msg void OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDestroy();

    COLORREF m_crSelText;
    COLORREF m_crSelBk;
    CSkinVScrollBar m_vbar;
    CSkinHScrollBar m_hbar;
    CPalette m_pal;
    CBitmap m_bitmap;
    CSkinHeaderCtrl m_header;
    // Whether the row being custom-drawn was selected before it was painted.
    BOOL m_bRowWasSelected;

    DECLARE_MESSAGE_MAP()
};
