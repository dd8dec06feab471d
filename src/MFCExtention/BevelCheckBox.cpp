/*
 * Gives the bevel base check-box behaviour. The base tracks a press by the mouse or the space bar;
 * when the press ends in a click, the state is toggled, the box repainted and the parent notified.
 */
#include "MFCExtention/BevelCheckBox.h"

BEGIN_MESSAGE_MAP(CBevelCheckBox, CBevelButton)
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_KEYDOWN()
    ON_WM_KEYUP()
END_MESSAGE_MAP()

CBevelCheckBox::CBevelCheckBox() {}

// Two-state kinds flip; three-state kinds go on to the undecided state before coming back.
void CBevelCheckBox::Toggle()
{
    if (!IsCheckStyle())
        return;
    BOOL three = m_nKindStyle == BS_3STATE || m_nKindStyle == BS_AUTO3STATE;
    // Three-state kinds cycle 0, 1, 2, 0. Two-state kinds turn 0 into 1, and turn both 1 and 2
    // into 0.
    m_nCheck = three ? (m_nCheck + 1) % 3 : !m_nCheck;
}

void CBevelCheckBox::OnLButtonDown(UINT, CPoint) { BeginMousePress(); }

void CBevelCheckBox::OnMouseMove(UINT, CPoint point) { FollowMousePress(point); }

void CBevelCheckBox::OnLButtonUp(UINT, CPoint point)
{
    if (EndMousePress(point)) {
        Toggle();
        Redraw();
        NotifyClicked();
    }
}

void CBevelCheckBox::OnKeyDown(UINT nChar, UINT, UINT nFlags) { BeginSpacePress(nChar, nFlags); }

void CBevelCheckBox::OnKeyUp(UINT nChar, UINT, UINT)
{
    if (!EndSpacePress(nChar))
        return;
    Toggle();
    m_bPressed = FALSE;
    NotifyClicked();
    Redraw();
}
