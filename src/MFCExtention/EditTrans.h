// An edit control that shows its parent's skinned background through itself.
#pragma once

#include "framework/Afx.h"

class CEditTrans : public CEdit
{
public:
    CEditTrans();
    ~CEditTrans() override;

    // Asks the parent to repaint (and erase) the area behind the edit, so old glyphs go.
    void RepaintBehind();

    void SetTextColor(COLORREF cr) { m_TextColor = cr; }
    void SetBackColor(COLORREF cr) { m_BackColor = cr; }

protected:
    HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    afx_msg void OnUpdate();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);

    COLORREF m_TextColor;
    COLORREF m_BackColor;
    CBrush m_Brush;

    DECLARE_MESSAGE_MAP()
};
