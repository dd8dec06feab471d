/*
 * Sets up the installer's stop dialog on the bitmap-dialog base by binding its label and two
 * buttons, then skins the dialog and these controls.
 */
#include "installstopdialog.h"

#include "SkinnedMessageDialog.h"
#include "resource.h"

CInstallStopDialog::CInstallStopDialog(CWnd* pParent) : CBitmapDialog(IDD, pParent) {}

CInstallStopDialog::~CInstallStopDialog() { ReleaseBitmap(); }

void CInstallStopDialog::DoDataExchange(CDataExchange* pDX)
{
    CBitmapDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_STOP_TEXT, m_lblText);
    DDX_Control(pDX, IDCANCEL, m_btnCancel);
    DDX_Control(pDX, IDOK, m_btnOK);
}

BOOL CInstallStopDialog::OnInitDialog()
{
    // The base initialisation runs before any skinning, so the controls are bound first.
    CBitmapDialog::OnInitDialog();
    SkinSmallDialog(*this);
    SkinSmallButton(m_btnOK, 67, 104, 35);
    SkinSmallButton(m_btnCancel, 169, 104, 37);
    SkinSmallLabel(m_lblText, 44, 60, 10);
    // Returning TRUE leaves the choice of initial focus to the system.
    return TRUE;
}
