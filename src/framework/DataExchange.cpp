/*
 * Copies values between a dialog's controls and its members. Each DDX function finds the control
 * by ID through PrepareCtrl, then reads it into the member when m_bSaveAndValidate is set, or
 * writes the member into it otherwise. A missing control or unparsable text only sets m_bFailed,
 * so later exchanges still run. DDX_Control skips controls already bound.
 */
#include "framework/DataExchange.h"

#include <stdlib.h>

HWND CDataExchange::PrepareCtrl(int nIDC)
{
    HWND h = ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC);
    if (!h)
        Fail();
    return h;
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    if (rControl.m_hWnd)
        return;
    HWND h = pDX->PrepareCtrl(nIDC);
    if (h && !rControl.SubclassWindow(h))
        pDX->Fail();
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (!h)
        return;
    if (pDX->m_bSaveAndValidate)
        CWnd::FromHandle(h)->GetWindowText(value);
    else
        ::SetWindowTextW(h, value);
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (!h)
        return;
    if (pDX->m_bSaveAndValidate) {
        CString text;
        CWnd::FromHandle(h)->GetWindowText(text);
        text.TrimLeft();
        text.TrimRight();
        wchar_t* end = nullptr;
        long v = wcstol(text, &end, 10);
        // wcstol stops at the first character that is not a digit. " 42 " trims to "42" and
        // passes, while "12a" leaves end on 'a' and fails, as does empty text.
        if (text.IsEmpty() || (end && *end))
            pDX->Fail();
        else
            value = int(v);
    } else {
        CString text;
        text.Format(L"%d", value);
        ::SetWindowTextW(h, text);
    }
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (!h)
        return;
    if (pDX->m_bSaveAndValidate)
        value = int(::SendMessageW(h, BM_GETCHECK, 0, 0));
    else
        ::SendMessageW(h, BM_SETCHECK, WPARAM(value), 0);
}
