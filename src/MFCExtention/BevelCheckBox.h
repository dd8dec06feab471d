// A classic-look check box: pressed while the mouse or the space bar holds it, toggled and
// reported to the parent on release.
#pragma once

#include "MFCExtention/BevelButton.h"

class CBevelCheckBox : public CBevelButton
{
public:
    CBevelCheckBox();

protected:
    void Toggle();

    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);

    DECLARE_MESSAGE_MAP()
};
