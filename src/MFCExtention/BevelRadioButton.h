// A classic-look radio button: checked on release; an automatic one clears the other radio
// buttons of its group, and the group's focus goes to its checked member.
#pragma once

#include "MFCExtention/BevelButton.h"

#include <vector>

class CBevelRadioButton : public CBevelButton
{
public:
    CBevelRadioButton();

protected:
    // The other radio buttons of this button's group (from the group's first control up to
    // the next that starts a group).
    std::vector<HWND> GroupRadios() const;
    void Select(BOOL bClearGroup);

    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg UINT OnGetDlgCode();

    DECLARE_MESSAGE_MAP()
};
