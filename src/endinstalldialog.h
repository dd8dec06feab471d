// Tells that the installation is complete.
#pragma once

#include "MFCExtention/MFCExtention.h"

class CEndInstallDialog : public CBitmapDialog
{
public:
    // The template id that the constructor passes to CBitmapDialog.
    enum { IDD = 186 };
    explicit CEndInstallDialog(CWnd* pParent = nullptr);
    ~CEndInstallDialog() override;

    // Bound to IDC_END_TEXT by DoDataExchange; OnInitDialog fills it from message slot 43.
    CLabel m_lblText;
    CShadeButton m_btnOK;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
};
