// Asks whether to leave the installer.
#pragma once

#include "MFCExtention/MFCExtention.h"

class CInstallStopDialog : public CBitmapDialog
{
public:
    // The dialog template id, passed to the base constructor.
    enum { IDD = 185 };
    explicit CInstallStopDialog(CWnd* pParent = nullptr);
    ~CInstallStopDialog() override;

    // These are bound to IDC_STOP_TEXT, IDCANCEL and IDOK by DoDataExchange.
    CLabel m_lblText;
    CShadeButton m_btnCancel;
    CShadeButton m_btnOK;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
};
