// The installer's one window: a borderless skinned dialog that shows one page at a time (start,
// license, folder, installing, final) and starts the install worker.
#pragma once

#include "InstallView.h"
#include "InstallWorker.h"
#include "MFCExtention/MFCExtention.h"
#include "MovieStatic.h"

// Posted by the worker's view when the install has ended; wParam is the result code.
#define WM_INSTALL_FINISHED (WM_APP + 20)

// Derives from both CBitmapDialog and CInstallView, so the window the user sees is also the view
// that the install worker reports to through the overrides below.
class CQuorvalantDlg : public CBitmapDialog, public CInstallView
{
public:
    // The dialog template's resource id, in the form MFC dialogs expect as IDD.
    enum { IDD = 102 };
    explicit CQuorvalantDlg(CWnd* pParent = nullptr);
    ~CQuorvalantDlg() override;

    // Fills the message table from the program's TEXT resource 222.
    void LoadMessageTable();

    // The first disk's archive: the installer's own file unless a test names another.
    CString m_strArchive;

    // CInstallView, called by the worker.
    HWND GetViewWindow() const override { return m_hWnd; }
    void SetStatus(LPCTSTR lpszText) override;
    void SetProgressRange(int nCount) override;
    void SetProgressPos(int nPos) override;
    void StepProgress() override;
    int GetProgressPos() const override;
    void SetProgressTextMode(int nMode) override;
    // strDataPath is taken by non-const reference, so the call can hand a path back besides its
    // INT_PTR result.
    INT_PTR AskForSecondDisk(CString& strDataPath) override;
    void ShowInstallComplete() override;
    void InstallFinished(int nResult) override;

    BOOL PreTranslateMessage(MSG* pMsg) override;

    CBitmapProgress* m_pSkinProgress;
    CBitmap* m_pSkinBitmap;
    // Members ending in 1 and 2 form two parallel sets of license controls, each with its own
    // list, agree and disagree check boxes and labels, and its own handlers.
    CLabel m_lblDisagree2;
    CLabel m_lblAgree2;
    CShadeButton m_chkDisagree2;
    CShadeButton m_chkAgree2;
    CLabel m_lblLicenseTitle2;
    CImageListCtrl m_lstLicense2;
    CLabel m_lblFolderHint;
    CLabel m_lblDisagree1;
    CLabel m_lblAgree1;
    CLabel m_lblSecondTitle;
    CImageListCtrl m_lstLicense;
    CLabel m_lblFolderHeading;
    CStatic m_stcProgressPlace;
    CLabel m_lblLicenseTitle;
    CShadeButton m_btnStartCancel;
    CShadeButton m_btnStartInstall;
    CLabel m_lblStartAdvice;
    CShadeButton m_btnQuit;
    CShadeButton m_btnHomepage;
    CShadeButton m_btnReplay;
    CShadeButton m_btnRunGame;
    CShadeButton m_btnInstallCancel;
    CShadeButton m_btnFolderBack;
    CShadeButton m_btnLicenseCancel;
    CShadeButton m_btnLicenseNext;
    CShadeButton m_chkDisagree1;
    CShadeButton m_chkAgree1;
    CLabel m_lblStatus;
    CShadeButton m_btnBrowse;
    CEditTrans m_edtFolder;
    CLabel m_lblFolder;
    CShadeButton m_btnFolderCancel;
    CShadeButton m_btnFolderInstall;
    CMovieStatic m_movie;
    CLabel m_lblProcess;
    CString m_strFolder;
    // One int for each agree or disagree check box of the two license sets.
    int m_nAgree1;
    int m_nDisagree1;
    int m_nAgree2;
    int m_nDisagree2;
    CLabel m_lblTitle;
    // A fixed buffer of 520 wide units.
    wchar_t m_szFolderSlash[520];
    HICON m_hIcon;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // In an MFC dialog, Esc and the close command arrive here.
    void OnCancel() override;

    afx_msg void OnPaint();
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg void OnInstall();
    afx_msg void OnBrowse();
    afx_msg void OnChangeFolderEdit();
    afx_msg void OnDestroy();
    afx_msg void OnAgreeLicense1();
    afx_msg void OnDisagreeLicense1();
    afx_msg void OnLicenseNext();
    afx_msg void OnLicenseCancel();
    afx_msg void OnFolderBack();
    afx_msg void OnStopInstall();
    afx_msg void OnRunGame();
    afx_msg void OnHomepage();
    afx_msg void OnReplay();
    afx_msg void OnQuit();
    afx_msg void OnStartInstall();
    afx_msg void OnStartCancel();
    afx_msg void OnPaletteChanged(CWnd* pFocusWnd);
    afx_msg BOOL OnQueryNewPalette();
    afx_msg void OnAgreeLicense2();
    afx_msg void OnDisagreeLicense2();
    // Takes the result code in wParam, the slot in which WM_INSTALL_FINISHED carries it.
    afx_msg LRESULT OnInstallFinished(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void SkinButton(CShadeButton& button, int x, int y, int cx, int cy, int nSlot, BOOL bShow);
    void SkinCheck(CShadeButton& box, UINT nOn, UINT nOff, BOOL bChecked, int x, int y, int cx, int cy);
    // Turns a BOOL into SW_SHOW or SW_HIDE, so a page can be switched with one call per control.
    void Show(CWnd& wnd, BOOL bShow) { wnd.ShowWindow(bShow ? SW_SHOW : SW_HIDE); }
    void FillLicenseList();
    BOOL AskToStop();
    void ShowFinalPage(int nResult);

    // Held by value, so the job lives exactly as long as the dialog.
    CInstallJob m_job;
    CWinThread* m_pWorker;
};
