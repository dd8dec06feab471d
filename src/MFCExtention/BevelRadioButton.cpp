/*
 * Gives the bevel base radio-button behaviour. A click or a space-bar release checks the button,
 * clears the other radio buttons of its dialog group when required, repaints and notifies the
 * parent. Group members are the sibling windows between WS_GROUP marks that report
 * DLGC_RADIOBUTTON, and this class reports that code itself.
 */
#include "MFCExtention/BevelRadioButton.h"

BEGIN_MESSAGE_MAP(CBevelRadioButton, CBevelButton)
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_KEYDOWN()
    ON_WM_KEYUP()
    ON_WM_SETFOCUS()
    ON_WM_GETDLGCODE()
END_MESSAGE_MAP()

CBevelRadioButton::CBevelRadioButton()
{
    m_nType = BEVEL_TYPE_RADIO;
    BuildColors();
}

namespace {

bool IsRadio(HWND h)
{
    // Standard radio buttons and these bevel ones both report DLGC_RADIOBUTTON, so one group may
    // mix them.
    return (::SendMessageW(h, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) != 0;
}

} // namespace

std::vector<HWND> CBevelRadioButton::GroupRadios() const
{
    std::vector<HWND> out;
    HWND first = m_hWnd;
    // Walks back to the control carrying WS_GROUP, or to the first sibling when none carries it.
    while (!(::GetWindowLongW(first, GWL_STYLE) & WS_GROUP)) {
        HWND prev = ::GetWindow(first, GW_HWNDPREV);
        if (!prev)
            break;
        first = prev;
    }
    for (HWND h = first; h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        if (h != first && (::GetWindowLongW(h, GWL_STYLE) & WS_GROUP))
            break;
        if (h != m_hWnd && IsRadio(h))
            out.push_back(h);
    }
    return out;
}

// Checked; the others of the group cleared when bClearGroup says so.
void CBevelRadioButton::Select(BOOL bClearGroup)
{
    // Only this button's state is set here; the caller repaints it.
    m_nCheck = 1;
    if (bClearGroup) {
        for (HWND h : GroupRadios())
            ::SendMessageW(h, BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

UINT CBevelRadioButton::OnGetDlgCode() { return UINT(Default()) | DLGC_RADIOBUTTON | DLGC_BUTTON; }

void CBevelRadioButton::OnLButtonDown(UINT, CPoint) { BeginMousePress(); }

void CBevelRadioButton::OnMouseMove(UINT, CPoint point) { FollowMousePress(point); }

void CBevelRadioButton::OnLButtonUp(UINT, CPoint point)
{
    if (EndMousePress(point)) {
        Select(IsAutoRadioStyle());
        Redraw();
        NotifyClicked();
    }
}

void CBevelRadioButton::OnKeyDown(UINT nChar, UINT, UINT nFlags) { BeginSpacePress(nChar, nFlags); }

void CBevelRadioButton::OnKeyUp(UINT nChar, UINT, UINT)
{
    if (!EndSpacePress(nChar))
        return;
    // The space bar clears the rest of the group whatever the style; a click only for automatic ones.
    Select(TRUE);
    NotifyClicked();
    m_bPressed = FALSE;
    Redraw();
}

// Coming into a group by the keyboard lands on its checked member.
void CBevelRadioButton::OnSetFocus(CWnd*)
{
    Default();
    // A button that is already checked, or that gets focus during its own press, keeps the focus.
    // Otherwise focus goes to the first checked, enabled and visible member of the group.
    if (m_nCheck || m_bPressed)
        return;
    for (HWND h : GroupRadios()) {
        if (::SendMessageW(h, BM_GETCHECK, 0, 0) == BST_CHECKED && ::IsWindowEnabled(h) && ::IsWindowVisible(h)) {
            ::SetFocus(h);
            return;
        }
    }
}
