// A classic-look push button that latches: each click inside it (or press of the space bar)
// turns its state over, and it shows pushed in while the state is on.
#pragma once

#include "MFCExtention/BevelButton.h"

class CBevelToggleButton : public CBevelButton
{
public:
    CBevelToggleButton();

    BOOL GetToggleState() const { return m_bState; }
    void SetToggleState(BOOL bOn, BOOL bRedraw = TRUE);
    // Whether a click turned the state over since the last ClearChanged.
    BOOL IsChanged() const { return m_bChanged; }
    void ClearChanged() { m_bChanged = FALSE; }

protected:
    BOOL IsLatched() const override { return m_bState; }

    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);

    BOOL m_bState;
    BOOL m_bChanged;
    BOOL m_bButtonDown;

    DECLARE_MESSAGE_MAP()
};
