// What the install worker needs of the window that shows the install: the status line, the
// progress bar, the second-disk and completion dialogs, and the end of the install. The main
// dialog is the one real view; its methods may be called from the worker thread.
#pragma once

#include "framework/Afx.h"

class CInstallView
{
public:
    virtual ~CInstallView() {}

    // The window that owns the worker's questions (NULL: none).
    virtual HWND GetViewWindow() const = 0;
    // The status line, redrawn at once.
    virtual void SetStatus(LPCTSTR lpszText) = 0;
    // Progress bar: range 0 to nCount with step 1 (position kept), position, one step, position.
    virtual void SetProgressRange(int nCount) = 0;
    virtual void SetProgressPos(int nPos) = 0;
    virtual void StepProgress() = 0;
    virtual int GetProgressPos() const = 0;
    virtual void SetProgressTextMode(int nMode) = 0;
    // The second-disk question: IDOK with the folder the user chose in strDataPath, or IDCANCEL.
    virtual INT_PTR AskForSecondDisk(CString& strDataPath) = 0;
    // The completion dialog after a successful install.
    virtual void ShowInstallComplete() = 0;
    // The worker is done with the view (it only returns after this): the view shows its final page.
    virtual void InstallFinished(int nResult) = 0;
};
