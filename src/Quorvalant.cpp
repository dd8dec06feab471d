/*
 * Starts the program. InitInstance loads the Unicode layer's library and stops at once if it
 * fails. It then runs the main dialog modally, with the dialog as m_pMainWnd for its lifetime.
 * Returning FALSE afterwards ends the application instead of entering a message loop.
 */
#include "Quorvalant.h"

#include "QuorvalantDlg.h"

HMODULE g_hUnicows = nullptr;

extern "C" HMODULE __stdcall LoadUnicowsProc(void)
{
    g_hUnicows = LoadLibraryA("unicows.dll");
    return g_hUnicows;
}

HMODULE(__stdcall* _PfnLoadUnicows)(void) = &LoadUnicowsProc;

BOOL PassUnicodeLayerGate()
{
    LoadUnicowsProc();
    if (!g_hUnicows) {
        ShowMessageBox(nullptr, L"Could not load unicows.dll", L"Error!", MB_ICONEXCLAMATION);
        return FALSE;
    }
    return TRUE;
}

BEGIN_MESSAGE_MAP(CQuorvalantApp, CWinApp)
    ON_COMMAND(ID_HELP, CWinApp::OnHelp)
END_MESSAGE_MAP()

CQuorvalantApp::CQuorvalantApp() : CWinApp(nullptr) {}

CQuorvalantApp::~CQuorvalantApp() {}

BOOL CQuorvalantApp::InitInstance()
{
    if (!PassUnicodeLayerGate())
        return FALSE;
    AfxEnableControlContainer();
    CQuorvalantDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    return FALSE;
}
