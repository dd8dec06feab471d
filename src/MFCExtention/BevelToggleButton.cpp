#include "MFCExtention/BevelToggleButton.h"

BEGIN_MESSAGE_MAP(CBevelToggleButton, CBevelButton)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_KEYUP()
END_MESSAGE_MAP()

CBevelToggleButton::CBevelToggleButton() : m_bState(FALSE), m_bChanged(FALSE), m_bButtonDown(FALSE) {}

void CBevelToggleButton::SetToggleState(BOOL bOn, BOOL bRedraw)
{
    m_bState = bOn ? TRUE : FALSE;
    if (bRedraw && m_hWnd)
        Invalidate();
}

void CBevelToggleButton::OnLButtonDown(UINT, CPoint)
{
    m_bButtonDown = TRUE;
    Default();
}

// The state turns before the button's own release handling, so the parent's click handler
// already sees the new state.
void CBevelToggleButton::OnLButtonUp(UINT, CPoint point)
{
    CRect client;
    GetClientRect(&client);
    if (m_bButtonDown && client.PtInRect(point)) {
        m_bState = !m_bState;
        m_bChanged = TRUE;
        Invalidate();
    }
    m_bButtonDown = FALSE;
    Default();
}

// The space bar clicks the button as the mouse does: the state turns with it.
void CBevelToggleButton::OnKeyUp(UINT nChar, UINT, UINT)
{
    if (nChar == VK_SPACE && (GetState() & BST_PUSHED)) {
        m_bState = !m_bState;
        m_bChanged = TRUE;
        Invalidate();
    }
    Default();
}
