// The application object and the program entry that runs it.
#pragma once

#include <windows.h>

class CWnd;

class CWinApp
{
public:
    explicit CWinApp(LPCTSTR lpszAppName = nullptr);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // Returns FALSE to end the program without a message loop.
    virtual BOOL InitInstance();
    virtual int Run();
    virtual int ExitInstance();

    HICON LoadIcon(UINT nIDResource) const;
    HICON LoadIcon(LPCTSTR lpszResourceName) const;
    HCURSOR LoadCursor(UINT nIDResource) const;
    HCURSOR LoadStandardCursor(LPCTSTR lpszCursorName) const { return ::LoadCursorW(nullptr, lpszCursorName); }

    CWnd* m_pMainWnd;
    HINSTANCE m_hInstance;
    LPCTSTR m_pszAppName;
    LPTSTR m_lpCmdLine;
    int m_nCmdShow;
};

CWinApp* AfxGetApp();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE hInstance);
CWnd* AfxGetMainWnd();
// Controls need no container here; kept for the start-up sequence.
void AfxEnableControlContainer();
// Runs the application object: InitInstance, then the message loop when it returned TRUE.
int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine, int nCmdShow);
