/*
 * Shows message boxes whose owner is the active window, with GetMessageBoxTitle as the caption,
 * through ShowMessageBox.
 */
#include "framework/AfxMessageBox.h"

#include "framework/CString.h"
#include "framework/MessageBoxSeam.h"

int AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT)
{
    // When no icon is asked for, OK and OK/Cancel boxes get the exclamation icon and the Yes/No
    // forms get the question icon. Other button sets stay without an icon.
    if ((nType & MB_ICONMASK) == 0) {
        switch (nType & MB_TYPEMASK) {
        case MB_OK:
        case MB_OKCANCEL: nType |= MB_ICONEXCLAMATION; break;
        case MB_YESNO:
        case MB_YESNOCANCEL: nType |= MB_ICONQUESTION; break;
        default: break;
        }
    }
    HWND hOwner = GetActiveWindow();
    return ShowMessageBox(hOwner, lpszText ? lpszText : L"", GetMessageBoxTitle(), nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp)
{
    CString text(MAKEINTRESOURCEW(nIDPrompt));
    // The default help id of -1 is replaced by the prompt id. The text overload ignores it either
    // way.
    return AfxMessageBox(text, nType, nIDHelp == UINT(-1) ? nIDPrompt : nIDHelp);
}
