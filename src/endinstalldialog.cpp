/*
 * Shows the end-of-install dialog in the shared small skin. DoDataExchange binds the label and the
 * OK button, and OnInitDialog then lays them out.
 */
#include "endinstalldialog.h"

#include "SkinnedMessageDialog.h"
#include "resource.h"

CEndInstallDialog::CEndInstallDialog(CWnd* pParent) : CBitmapDialog(IDD, pParent) {}

// The background bitmap is released here, when the dialog wrapper is destroyed.
CEndInstallDialog::~CEndInstallDialog() { ReleaseBitmap(); }

void CEndInstallDialog::DoDataExchange(CDataExchange* pDX)
{
    CBitmapDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_END_TEXT, m_lblText);
    DDX_Control(pDX, IDOK, m_btnOK);
}

BOOL CEndInstallDialog::OnInitDialog()
{
    CBitmapDialog::OnInitDialog();
    SkinSmallDialog(*this);
    SkinSmallButton(m_btnOK, 113, 104, 35);
    SkinSmallLabel(m_lblText, 43, 40, 11);
    return TRUE;
}
