/*
 * A dialog that asks for another disk. DoDataExchange binds the OK and Cancel buttons and three
 * text fields. OnInitDialog relabels the buttons from the message table and pushes the strings
 * into the controls. The browse button replaces the data path with a folder the user picks.
 */
#include "AnotherDisk.h"

#include "MFCExtention/browsefolder.h"
#include "MessageTable.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(CAnotherDisk, CDialog)
    ON_BN_CLICKED(IDC_DISK_BROWSE, OnBrowseDataPath)
END_MESSAGE_MAP()

CAnotherDisk::CAnotherDisk(CWnd* pParent) : CDialog(IDD, pParent) {}

CAnotherDisk::~CAnotherDisk() {}

void CAnotherDisk::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDOK, m_btnOK);
    DDX_Control(pDX, IDCANCEL, m_btnCancel);
    DDX_Text(pDX, IDC_DISK_PROMPT, m_strPrompt);
    DDX_Text(pDX, IDC_DISK_PATH, m_strDataPath);
    DDX_Text(pDX, IDC_DISK_LABEL, m_strLabel);
}

BOOL CAnotherDisk::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_btnOK.SetWindowText(g_szMessages[35]);
    m_btnCancel.SetWindowText(g_szMessages[37]);
    UpdateData(FALSE);
    return TRUE;
}

void CAnotherDisk::OnOK() { CDialog::OnOK(); }

void CAnotherDisk::OnCancel() { CDialog::OnCancel(); }

void CAnotherDisk::OnBrowseDataPath()
{
    wchar_t folder[518] = {};
    if (!BrowseFolder(m_hWnd, m_strDataPath, folder, 518))
        return;
    CString chosen = folder;
    if (chosen.GetLength() > 0 && chosen[chosen.GetLength() - 1] == L'\\')
        chosen = chosen.Left(chosen.GetLength() - 1);
    m_strDataPath = chosen;
    UpdateData(FALSE);
}
