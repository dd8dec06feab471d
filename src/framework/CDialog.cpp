/*
 * Runs dialogs from resource templates. CreateFromTemplate hooks window creation, so the wrapper
 * is bound to the handle before AfxDlgProc passes WM_INITDIALOG on to OnInitDialog. DoModal
 * disables the top-level owner, runs RunModalLoop until EndDialog sets m_bEnded, then enables the
 * owner again and destroys the window. OnOK first pulls control values through UpdateData;
 * OnCancel ends without them.
 */
#include "framework/CDialog.h"

#include "framework/CWinApp.h"
#include "framework/DataExchange.h"
#include "framework/TempMap.h"

// The OK and Cancel buttons reach OnOK and OnCancel through this table.
BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (CWnd::OnCommand(wParam, lParam))
        return TRUE;
    // Only the framework's command ids (0x8000 to 0xEFFF) clicked or chosen: control ids of a
    // dialog are below them, system commands above.
    UINT nID = LOWORD(wParam), nCode = HIWORD(wParam);
    // Code 0 passes whatever lParam holds. Code 1 passes only with lParam 0, as accelerators send
    // it. So id 0x8001 from an accelerator reaches the application, but a control notifying code 1
    // is refused.
    if (nID < 0x8000 || nID >= 0xF000 || (nCode != 0 && !(nCode == 1 && lParam == 0)))
        return FALSE;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(nID, 0);
}

CDialog::CDialog() : m_lpszTemplateName(nullptr), m_pParentWnd(nullptr), m_nModalResult(-1), m_bEnded(FALSE) {}

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_lpszTemplateName(MAKEINTRESOURCEW(nIDTemplate)), m_pParentWnd(pParentWnd), m_nModalResult(-1), m_bEnded(FALSE)
{
}

CDialog::CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd)
    : m_lpszTemplateName(lpszTemplateName), m_pParentWnd(pParentWnd), m_nModalResult(-1), m_bEnded(FALSE)
{
}

CDialog::~CDialog()
{
    if (m_hWnd)
        DestroyWindow();
}

// Only WM_INITDIALOG needs the dialog procedure; every other message reaches the wrapper through
// the window procedure it subclassed at creation.
INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM, LPARAM)
{
    if (message != WM_INITDIALOG)
        return FALSE;
    CDialog* dlg = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(hWnd));
    // With no wrapper bound, returning TRUE lets the system give focus to the default control.
    if (!dlg)
        return TRUE;
    // An exception must not cross the system dialog procedure. It is swallowed here and the dialog
    // keeps its default focus.
    try {
        return dlg->OnInitDialog();
    } catch (...) {
        return TRUE;
    }
}

HWND CDialog::CreateFromTemplate(HWND hParent)
{
    HINSTANCE inst = AfxGetResourceHandle();
    HRSRC res = ::FindResourceW(inst, m_lpszTemplateName, RT_DIALOG);
    HGLOBAL mem = res ? ::LoadResource(inst, res) : nullptr;
    const DLGTEMPLATE* tmpl = mem ? static_cast<const DLGTEMPLATE*>(::LockResource(mem)) : nullptr;
    // A missing template fails here, before any hook is set.
    if (!tmpl)
        return nullptr;
    // The hook lets the wrapper take the new handle during creation, before WM_INITDIALOG arrives.
    // Unhooking at once keeps later windows from being caught.
    AfxHookWindowCreate(this);
    HWND h = ::CreateDialogIndirectParamW(inst, tmpl, hParent, AfxDlgProc, 0);
    AfxUnhookWindowCreate();
    // If creation failed after the hook had bound a handle, the wrapper drops it.
    if (!h && m_hWnd)
        Detach();
    return h;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    m_lpszTemplateName = MAKEINTRESOURCEW(nIDTemplate);
    m_pParentWnd = pParentWnd;
    return CreateFromTemplate(pParentWnd ? pParentWnd->m_hWnd : nullptr) != nullptr;
}

INT_PTR CDialog::DoModal()
{
    HWND hParent = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    // With no parent given, the main window serves as owner only when it runs on this thread.
    if (!hParent) {
        CWnd* main = AfxGetMainWnd();
        if (main && main->m_hWnd && ::GetWindowThreadProcessId(main->m_hWnd, nullptr) == ::GetCurrentThreadId())
            hParent = main->m_hWnd;
    }
    if (hParent)
        hParent = CWnd::FromHandle(hParent)->GetTopLevelParent()->m_hWnd;
    // Only an owner on this thread that is still enabled gets disabled, and only that owner is
    // enabled again afterwards. An owner that an outer modal dialog already disabled stays
    // disabled.
    BOOL enableParent = hParent && ::IsWindowEnabled(hParent) &&
                        ::GetWindowThreadProcessId(hParent, nullptr) == ::GetCurrentThreadId();
    if (enableParent)
        ::EnableWindow(hParent, FALSE);

    m_nModalResult = -1;
    m_bEnded = FALSE;
    HWND h = CreateFromTemplate(hParent);
    if (h) {
        // If EndDialog already ran inside OnInitDialog, showing the dialog and running the loop
        // are both skipped.
        if (!m_bEnded) {
            ::ShowWindow(h, SW_SHOWNORMAL);
            RunModalLoop();
        }
        // The dialog is hidden before its owner is enabled and activated below, so the owner ends
        // up active.
        if (::IsWindow(h))
            ::SetWindowPos(h, nullptr, 0, 0, 0, 0,
                           SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    }
    if (enableParent) {
        ::EnableWindow(hParent, TRUE);
        ::SetActiveWindow(hParent);
    }
    // The window is destroyed only if the wrapper still holds the window it made here.
    if (m_hWnd == h && h)
        DestroyWindow();
    AfxCleanupTemporaries();
    // The result is -1 when the template failed or the window was destroyed without EndDialog.
    return m_nModalResult;
}

void CDialog::RunModalLoop()
{
    HWND self = m_hWnd;
    MSG msg;
    // The loop also ends when the dialog window is destroyed some other way.
    while (!m_bEnded && ::IsWindow(self)) {
        // When the queue is empty, temporary wrappers are freed before GetMessage blocks.
        if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE))
            AfxCleanupTemporaries();
        BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            // Quit: end the dialog and leave the quit message for the outer loop.
            ::PostQuitMessage(int(msg.wParam));
            break;
        }
        // GetMessage returns -1 on error, so the loop is left instead of spinning.
        if (got < 0)
            break;
        // From the target window up to the dialog, each wrapper may take the message first.
        BOOL taken = FALSE;
        // For a key pressed in an edit box, the edit's wrapper goes first, then the wrappers of
        // its parents, up to the dialog. Windows without a wrapper are passed over. The walk stops
        // at the dialog, so its owner never sees the message.
        for (HWND h = msg.hwnd; h && !taken; h = ::GetParent(h)) {
            CWnd* w = CWnd::FromHandlePermanent(h);
            if (w) {
                try {
                    taken = w->PreTranslateMessage(&msg);
                } catch (...) {
                    // A handler that throws counts as having taken the message, so the message is
                    // not dispatched.
                    taken = TRUE;
                }
            }
            if (h == self)
                break;
        }
        if (!taken) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
}

void CDialog::EndDialog(int nResult)
{
    // This only records the result. DoModal hides and destroys the window after the loop returns.
    m_nModalResult = nResult;
    m_bEnded = TRUE;
    if (m_hWnd)
        ::PostMessageW(m_hWnd, WM_NULL, 0, 0);  // wakes the modal loop
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg)
{
    // Only keyboard messages go to IsDialogMessage, which gives Tab, the arrow keys, Enter and Esc
    // their dialog meaning.
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST)
        return ::IsDialogMessageW(m_hWnd, pMsg);
    return FALSE;
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate)
{
    // TRUE reads the controls into members; FALSE fills the controls from members. The result is
    // FALSE when any exchange failed.
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    return !dx.m_bFailed;
}

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::OnInitDialog()
{
    // Fills the controls from member values once, before the dialog is shown.
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    // A failed validation leaves the dialog open.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl)
{
    // With lParam TRUE, wParam is taken as the handle of the control that gets focus.
    if (pWndCtrl)
        ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(pWndCtrl->m_hWnd), TRUE);
}
