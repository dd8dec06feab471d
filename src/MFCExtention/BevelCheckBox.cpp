#include "MFCExtention/BevelCheckBox.h"

BEGIN_MESSAGE_MAP(CBevelCheckBox, CBevelButton)
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_KEYDOWN()
    ON_WM_KEYUP()
END_MESSAGE_MAP()

CBevelCheckBox::CBevelCheckBox() : m_bMouseDown(FALSE), m_bSpaceDown(FALSE) {}

// Two-state kinds flip; three-state kinds go on to the undecided state before coming back.
void CBevelCheckBox::Toggle()
{
    if (!IsCheckStyle())
        return;
    BOOL three = m_nKindStyle == BS_3STATE || m_nKindStyle == BS_AUTO3STATE;
    m_nCheck = three ? (m_nCheck + 1) % 3 : !m_nCheck;
}

void CBevelCheckBox::OnLButtonDown(UINT, CPoint)
{
    m_bPressed = TRUE;
    m_bMouseDown = TRUE;
    SetFocus();
    SetCapture();
    Redraw();
}

void CBevelCheckBox::OnMouseMove(UINT, CPoint point)
{
    if (!m_bMouseDown)
        return;
    CRect client;
    GetClientRect(&client);
    BOOL inside = client.PtInRect(point);
    if (inside != m_bPressed) {
        m_bPressed = inside;
        Redraw();
    }
}

void CBevelCheckBox::OnLButtonUp(UINT, CPoint point)
{
    if (!m_bMouseDown)
        return;
    m_bMouseDown = FALSE;
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    CRect client;
    GetClientRect(&client);
    m_bPressed = FALSE;
    if (client.PtInRect(point)) {
        Toggle();
        Redraw();
        NotifyClicked();
    } else {
        Redraw();
    }
}

void CBevelCheckBox::OnKeyDown(UINT nChar, UINT, UINT nFlags)
{
    if (nChar != VK_SPACE) {
        Default();
        return;
    }
    // Held keys repeat: the first press counts.
    if (!m_bSpaceDown && !(nFlags & KF_REPEAT)) {
        m_bSpaceDown = TRUE;
        m_bPressed = TRUE;
        Redraw();
    }
}

void CBevelCheckBox::OnKeyUp(UINT nChar, UINT, UINT)
{
    if (nChar != VK_SPACE) {
        Default();
        return;
    }
    if (!m_bSpaceDown)
        return;
    m_bSpaceDown = FALSE;
    Toggle();
    m_bPressed = FALSE;
    NotifyClicked();
    Redraw();
}
