// The application object and the program entry that runs it.
#pragma once

#include <windows.h>

#include "framework/CCmdTarget.h"

class CWnd;

// The help command of the framework's own command range.
#define ID_HELP 0xE146

class CWinApp : public CCmdTarget
{
public:
    explicit CWinApp(LPCTSTR lpszAppName = nullptr);
    ~CWinApp() override;

    // Returns FALSE to end the program without a message loop.
    virtual BOOL InitInstance();
    virtual int Run();
    virtual int ExitInstance();

    // The program ships no help file: the help command is taken and nothing is shown.
    afx_msg void OnHelp() {}

    HICON LoadIcon(UINT nIDResource) const;
    HICON LoadIcon(LPCTSTR lpszResourceName) const;
    HCURSOR LoadCursor(UINT nIDResource) const;
    HCURSOR LoadStandardCursor(LPCTSTR lpszCursorName) const { return ::LoadCursorW(nullptr, lpszCursorName); }

    CWnd* m_pMainWnd;
    HINSTANCE m_hInstance;
    LPCTSTR m_pszAppName;
    LPTSTR m_lpCmdLine;
    int m_nCmdShow;

    DECLARE_MESSAGE_MAP()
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
