// Asks for the second disk and lets the user point at the folder that holds its archive.
#pragma once

#include "framework/Afx.h"

class CAnotherDisk : public CDialog
{
public:
    enum { IDD = 236 };
    explicit CAnotherDisk(CWnd* pParent = nullptr);
    ~CAnotherDisk() override;

    CButton m_btnOK;
    CButton m_btnCancel;
    CString m_strPrompt;    // static 1029
    CString m_strDataPath;  // edit 1030
    CString m_strLabel;     // static 1028

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnBrowseDataPath();
    DECLARE_MESSAGE_MAP()
};
