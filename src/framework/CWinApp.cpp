/*
 * Runs the application object. Its constructor stores it in g_pApp. AfxWinMain then fills in the
 * instance, command line and show state and calls InitInstance, followed by either Run's message
 * loop or ExitInstance, whose value becomes the exit code. The global accessors read g_pApp.
 * Resource lookups use the handle set by AfxSetResourceHandle, or else the instance handle.
 */
#include "framework/CWinApp.h"

#include "framework/CWnd.h"
#include "framework/MessageBoxSeam.h"
#include "framework/TempMap.h"

namespace {
CWinApp* g_pApp = nullptr;
HINSTANCE g_hResource = nullptr;
} // namespace

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCTSTR lpszAppName)
    : m_pMainWnd(nullptr), m_hInstance(nullptr), m_pszAppName(lpszAppName), m_lpCmdLine(nullptr), m_nCmdShow(SW_SHOWNORMAL)
{
    // The most recently constructed object becomes the application; the destructor clears the
    // pointer only if it is still this one.
    g_pApp = this;
}

CWinApp::~CWinApp()
{
    if (g_pApp == this)
        g_pApp = nullptr;
}

BOOL CWinApp::InitInstance() { return FALSE; }

int CWinApp::Run()
{
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        CWnd* target = CWnd::FromHandlePermanent(msg.hwnd);
        // Only the wrapper of the message's own window gets PreTranslateMessage, and its TRUE
        // swallows the message.
        if (!target || !target->PreTranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        // When no further message is waiting, AfxCleanupTemporaries runs before GetMessage blocks
        // again.
        if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE))
            AfxCleanupTemporaries();
    }
    return ExitInstance();
}

int CWinApp::ExitInstance() { return 0; }

HICON CWinApp::LoadIcon(UINT nIDResource) const { return LoadIcon(MAKEINTRESOURCEW(nIDResource)); }
HICON CWinApp::LoadIcon(LPCTSTR lpszResourceName) const { return ::LoadIconW(AfxGetResourceHandle(), lpszResourceName); }
HCURSOR CWinApp::LoadCursor(UINT nIDResource) const
{
    return ::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(nIDResource));
}

CWinApp* AfxGetApp() { return g_pApp; }

HINSTANCE AfxGetInstanceHandle()
{
    if (g_pApp && g_pApp->m_hInstance)
        return g_pApp->m_hInstance;
    // Until AfxWinMain sets m_hInstance, the executable's module handle is used.
    return ::GetModuleHandleW(nullptr);
}

HINSTANCE AfxGetResourceHandle() { return g_hResource ? g_hResource : AfxGetInstanceHandle(); }
void AfxSetResourceHandle(HINSTANCE hInstance) { g_hResource = hInstance; }

CWnd* AfxGetMainWnd() { return g_pApp ? g_pApp->m_pMainWnd : nullptr; }

void AfxEnableControlContainer() {}

int AfxWinMain(HINSTANCE hInstance, HINSTANCE, LPTSTR lpCmdLine, int nCmdShow)
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return -1;
    app->m_hInstance = hInstance;
    app->m_lpCmdLine = lpCmdLine;
    app->m_nCmdShow = nCmdShow;
    if (app->m_pszAppName)
        SetMessageBoxTitle(app->m_pszAppName);
    int code = 0;
    try {
        if (!app->InitInstance())
            code = app->ExitInstance();
        else
            code = app->Run();
    } catch (...) {
        // An exception from InitInstance, Run or ExitInstance ends the program with -1, skipping
        // any remaining ExitInstance call.
        code = -1;
    }
    AfxCleanupTemporaries();
    return code;
}
