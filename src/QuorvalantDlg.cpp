/*
 * Runs the installer's single skinned window as a series of pages: start movie, license, folder
 * choice, installing, and a final page. Every page is built by showing and hiding one fixed set of
 * child controls. OnInitDialog places and styles every control once, leaving only the start page
 * visible; each button handler then swaps the visible set and redraws. OnInstall fills m_job,
 * plays a second movie and starts a suspended worker thread. The worker reports through the view
 * methods, and InstallFinished posts WM_INSTALL_FINISHED so the final page is built on the
 * dialog's thread.
 */
#include "QuorvalantDlg.h"

#include "AnotherDisk.h"
#include "MessageTable.h"
#include "MessageTableResource.h"
#include "RegistryFile.h"
#include "SelfExtractor/InstallState.h"
#include "SelfExtractor/SelfExtractor.h"
#include "ShellOpen.h"
#include "endinstalldialog.h"
#include "installstopdialog.h"
#include "resource.h"

#include <shlobj.h>

namespace {

// Labels that sit over the skin's dark movie field (y 50 to 390) are written in its light
// parchment colour; black there cannot be read. Labels on the parchment frame stay black.
const COLORREF kOnField = RGB(240, 228, 196);
// Labels whose y is above this line get kOnField, others black. For example, m_lblAgree2 at y 224
// is light, while m_lblAgree1 at y 405 is black.
const int kFieldBottom = 390;

// The shell library's version record (major, minor, build, platform), as DllGetVersion fills it.
struct ShellVersionInfo
{
    // Must hold the struct's size before DllGetVersion is called.
    DWORD cbSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformID;
};
typedef HRESULT(CALLBACK* DllGetVersionProc)(ShellVersionInfo*);

// Packs the major version into the high 16 bits and the minor into the low bits, so 4.71 gives
// 0x00040047. Returns 0 when the library or export is missing or the call fails, which the caller
// treats as older than any version.
DWORD ShellVersion()
{
    HMODULE shell = LoadLibraryW(L"Shell32.dll");
    if (!shell)
        return 0;
    DWORD version = 0;
    DllGetVersionProc get = reinterpret_cast<DllGetVersionProc>(
        reinterpret_cast<void*>(GetProcAddress(shell, "DllGetVersion")));
    ShellVersionInfo info = {sizeof(info), 0, 0, 0, 0};
    if (get && SUCCEEDED(get(&info)))
        version = (info.dwMajorVersion << 16) + info.dwMinorVersion;
    FreeLibrary(shell);
    return version;
}

// Copies message slot n into a CString so it can be concatenated and passed to SetText.
CString Slot(int n) { return CString(g_szMessages[n]); }

}  // namespace

BEGIN_MESSAGE_MAP(CQuorvalantDlg, CBitmapDialog)
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_BN_CLICKED(IDC_FOLDER_INSTALL, OnInstall)
    ON_BN_CLICKED(IDC_BROWSE, OnBrowse)
    ON_EN_CHANGE(IDC_FOLDER_EDIT, OnChangeFolderEdit)
    ON_WM_DESTROY()
    ON_BN_CLICKED(IDC_AGREE1, OnAgreeLicense1)
    ON_BN_CLICKED(IDC_DISAGREE1, OnDisagreeLicense1)
    ON_BN_CLICKED(IDC_LICENSE_NEXT, OnLicenseNext)
    ON_BN_CLICKED(IDC_LICENSE_CANCEL, OnLicenseCancel)
    ON_BN_CLICKED(IDC_FOLDER_BACK, OnFolderBack)
    ON_BN_CLICKED(IDC_INSTALL_CANCEL, OnStopInstall)
    ON_BN_CLICKED(IDC_RUN_GAME, OnRunGame)
    ON_BN_CLICKED(IDC_HOMEPAGE, OnHomepage)
    ON_BN_CLICKED(IDC_REPLAY, OnReplay)
    ON_BN_CLICKED(IDC_QUIT, OnQuit)
    ON_BN_CLICKED(IDC_START_INSTALL, OnStartInstall)
    ON_BN_CLICKED(IDC_START_CANCEL, OnStartCancel)
    ON_WM_PALETTECHANGED()
    ON_WM_QUERYNEWPALETTE()
    ON_BN_CLICKED(IDC_AGREE2, OnAgreeLicense2)
    ON_BN_CLICKED(IDC_DISAGREE2, OnDisagreeLicense2)
    ON_MESSAGE(WM_INSTALL_FINISHED, OnInstallFinished)
END_MESSAGE_MAP()

CQuorvalantDlg::CQuorvalantDlg(CWnd* pParent)
    : CBitmapDialog(IDD, pParent),
      m_strArchive(CSelfExtractor::GetThisFileName()),
      m_pSkinProgress(nullptr),
      m_pSkinBitmap(nullptr),
      m_nAgree1(0),
      m_nDisagree1(0),
      m_nAgree2(0),
      m_nDisagree2(0),
      m_szFolderSlash(),
      m_hIcon(AfxGetApp() ? AfxGetApp()->LoadIcon(IDR_MAINFRAME)
                          : ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_MAINFRAME))),
      m_pWorker(nullptr)
{
}

// OnDestroy deletes these objects and nulls the pointers, so after it has run these deletes do
// nothing.
CQuorvalantDlg::~CQuorvalantDlg()
{
    delete m_pSkinProgress;
    delete m_pSkinBitmap;
    ReleaseBitmap();
}

void CQuorvalantDlg::LoadMessageTable() { LoadMessageTableResource(AfxGetResourceHandle()); }

// The first call, from the base OnInitDialog, subclasses each control into its member, which is
// why the m_* controls are usable afterwards. The DDX_Text and DDX_Check lines copy m_strFolder
// and the four agree flags each time UpdateData runs.
void CQuorvalantDlg::DoDataExchange(CDataExchange* pDX)
{
    CBitmapDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_DISAGREE2_LABEL, m_lblDisagree2);
    DDX_Control(pDX, IDC_AGREE2_LABEL, m_lblAgree2);
    DDX_Control(pDX, IDC_DISAGREE2, m_chkDisagree2);
    DDX_Control(pDX, IDC_AGREE2, m_chkAgree2);
    DDX_Control(pDX, IDC_LICENSE_TITLE2, m_lblLicenseTitle2);
    DDX_Control(pDX, IDC_LICENSE_LIST2, m_lstLicense2);
    DDX_Control(pDX, IDC_FOLDER_HINT, m_lblFolderHint);
    DDX_Control(pDX, IDC_DISAGREE1_LABEL, m_lblDisagree1);
    DDX_Control(pDX, IDC_AGREE1_LABEL, m_lblAgree1);
    DDX_Control(pDX, IDC_SECOND_TITLE, m_lblSecondTitle);
    DDX_Control(pDX, IDC_LICENSE_LIST, m_lstLicense);
    DDX_Control(pDX, IDC_FOLDER_HEADING, m_lblFolderHeading);
    DDX_Control(pDX, IDC_PROGRESS_PLACE, m_stcProgressPlace);
    DDX_Control(pDX, IDC_LICENSE_TITLE, m_lblLicenseTitle);
    DDX_Control(pDX, IDC_START_CANCEL, m_btnStartCancel);
    DDX_Control(pDX, IDC_START_INSTALL, m_btnStartInstall);
    DDX_Control(pDX, IDC_START_ADVICE, m_lblStartAdvice);
    DDX_Control(pDX, IDC_QUIT, m_btnQuit);
    DDX_Control(pDX, IDC_HOMEPAGE, m_btnHomepage);
    DDX_Control(pDX, IDC_REPLAY, m_btnReplay);
    DDX_Control(pDX, IDC_RUN_GAME, m_btnRunGame);
    DDX_Control(pDX, IDC_INSTALL_CANCEL, m_btnInstallCancel);
    DDX_Control(pDX, IDC_FOLDER_BACK, m_btnFolderBack);
    DDX_Control(pDX, IDC_LICENSE_CANCEL, m_btnLicenseCancel);
    DDX_Control(pDX, IDC_LICENSE_NEXT, m_btnLicenseNext);
    DDX_Control(pDX, IDC_DISAGREE1, m_chkDisagree1);
    DDX_Control(pDX, IDC_AGREE1, m_chkAgree1);
    DDX_Control(pDX, IDC_STATUS, m_lblStatus);
    DDX_Control(pDX, IDC_BROWSE, m_btnBrowse);
    DDX_Control(pDX, IDC_FOLDER_EDIT, m_edtFolder);
    DDX_Control(pDX, IDC_FOLDER_LABEL, m_lblFolder);
    DDX_Control(pDX, IDCANCEL, m_btnFolderCancel);
    DDX_Control(pDX, IDC_FOLDER_INSTALL, m_btnFolderInstall);
    DDX_Control(pDX, IDC_MOVIE, m_movie);
    DDX_Control(pDX, IDC_PROCESS_LABEL, m_lblProcess);
    DDX_Control(pDX, IDC_TITLE, m_lblTitle);
    DDX_Text(pDX, IDC_FOLDER_EDIT, m_strFolder);
    DDX_Check(pDX, IDC_AGREE1, m_nAgree1);
    DDX_Check(pDX, IDC_DISAGREE1, m_nDisagree1);
    DDX_Check(pDX, IDC_AGREE2, m_nAgree2);
    DDX_Check(pDX, IDC_DISAGREE2, m_nDisagree2);
}

// Moves the button without repainting and gives it the click sound, shade style and colours. A
// negative nSlot keeps the current caption, which SkinCheck relies on.
void CQuorvalantDlg::SkinButton(CShadeButton& button, int x, int y, int cx, int cy, int nSlot, BOOL bShow)
{
    button.MoveWindow(x, y, cx, cy, FALSE);
    button.SetStateSound(MAKEINTRESOURCEW(IDR_CLICK_SOUND), AfxGetInstanceHandle(), TRUE, FALSE);
    button.ApplyShadeStyle(2, 8, 10, 0, 0);
    button.SetColor(1, 0, TRUE);
    button.SetColor(3, 0, TRUE);
    button.SetColor(5, 0, TRUE);
    if (nSlot >= 0)
        button.SetWindowText(g_szMessages[nSlot]);
    Show(button, bShow);
}

void CQuorvalantDlg::SkinCheck(CShadeButton& box, UINT nOn, UINT nOff, BOOL bChecked, int x, int y, int cx, int cy)
{
    // The check state is set before SkinButton, which finishes by hiding the box.
    box.LoadStateBitmaps(nOn, 255, nOff, 255);
    box.UseParentBackground(FALSE);
    box.SetCheck(bChecked ? 1 : 0, TRUE);
    box.SetDrawBorder(FALSE, TRUE);
    box.SetFlat(TRUE, TRUE);
    SkinButton(box, x, y, cx, cy, -1, FALSE);
}

BOOL CQuorvalantDlg::OnInitDialog()
{
    // The buffer is zeroed and filled with one unit less than its size, so it stays NUL-terminated
    // whatever GetCurrentDirectoryW does. It is captured before anything below runs and becomes
    // the job's start directory in OnInstall.
    wmemset(g_szStartDir, 0, START_DIR_UNITS);
    GetCurrentDirectoryW(START_DIR_UNITS - 1, g_szStartDir);
    CBitmapDialog::OnInitDialog();
    // Every Slot and g_szMessages use below comes after this load.
    LoadMessageTable();

    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);
    SetWindowText(L"Quorvalant 0.5a");

    // A borderless window in the background bitmap's shape.
    MoveWindow(0, 0, 700, 504, FALSE);
    CRect client;
    GetClientRect(&client);
    // The client rectangle was read while the caption was still on. Moving to it after the style
    // change gives a captionless window at 0,0 no larger than the old client area.
    ModifyStyle(WS_CAPTION, 0, SWP_FRAMECHANGED);
    MoveWindow(&client, FALSE);
    SetShaped(TRUE);
    SetTransparentColor(255);
    m_bTransparentStatics = TRUE;
    m_bDragAnywhere = TRUE;
    SetBitmap(IDB_BACKGROUND, IDR_REGION);
    MoveWindow(0, 0, 700, 506, FALSE);
    CenterWindow();

    // The start movie.
    m_movie.MoveWindow(6, 50, 688, 340, FALSE);
    m_movie.ShowWindow(SW_SHOW);
    // Set before each OpenMovie: 224 for the start movie here, and 225 for both the install and
    // replay movies below.
    MovieResourceId = 224;
    m_movie.OpenMovie("Start.swf");
    // Paints the movie control at once instead of waiting for the dialog's first show.
    m_movie.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);

    m_lblStartAdvice.MoveWindow(150, 408, 420, 60, FALSE);
    m_lblStartAdvice.SetText(Slot(4));
    // The label setters return the label, so the styling calls chain.
    m_lblStartAdvice.SetTransparent(TRUE).SetTextColor(0);
    // Only the start page's two buttons are shown. The later pages' buttons are made here hidden,
    // several on the same row at y 448.
    SkinButton(m_btnStartInstall, 243, 448, 100, 22, 41, TRUE);
    SkinButton(m_btnStartCancel, 348, 448, 100, 22, 33, TRUE);
    SkinButton(m_btnFolderInstall, 479, 448, 100, 22, 41, FALSE);
    SkinButton(m_btnFolderCancel, 582, 448, 100, 22, 37, FALSE);
    SkinButton(m_btnFolderBack, 376, 448, 100, 22, 40, FALSE);
    m_lblFolder.MoveWindow(25, 415, 120, 18, FALSE);
    m_lblFolder.SetText(Slot(6));
    m_lblFolder.SetTransparent(TRUE).SetTextColor(0).SetFontSize(10).SetFontBold(TRUE);
    Show(m_lblFolder, FALSE);

    // Warns when the shell is older than 4.71, including when its version cannot be read (0).
    if (ShellVersion() < ((4u << 16) + 71u))
        AfxMessageBox(g_szMessages[8]);

    // The default folder: the drive of the desktop (version 6 systems) or of the program files.
    OSVERSIONINFOW os = {};
    os.dwOSVersionInfoSize = sizeof(os);
    GetVersionExW(&os);
    wchar_t special[MAX_PATH] = {};
    // Only a major version of exactly 6 picks the desktop folder; 5 or 10 picks Program Files.
    int csidl = os.dwMajorVersion == 6 ? CSIDL_DESKTOPDIRECTORY : CSIDL_PROGRAM_FILES;
    // Slot 56 is the whole default path when the special folder cannot be read or has no drive
    // colon.
    if (!SHGetSpecialFolderPathW(nullptr, special, csidl, FALSE) || !wcschr(special, L':')) {
        m_strFolder = Slot(56);
    } else {
        // Cuts just after the colon, so "C:\Program Files" becomes "C:" before slot 57 is
        // appended.
        wcschr(special, L':')[1] = 0;
        m_strFolder = CString(special) + Slot(57);
    }
    // g_RegistryFile receives the computed default before the user has any chance to change it.
    g_RegistryFile.SetFolder(m_strFolder);
    m_edtFolder.SetWindowText(m_strFolder);
    m_edtFolder.RepaintBehind();
    m_edtFolder.MoveWindow(146, 412, 434, 16, FALSE);
    Show(m_edtFolder, FALSE);

    SkinButton(m_btnBrowse, 582, 411, 100, 18, 32, FALSE);
    m_lblTitle.MoveWindow(10, 16, 300, 32, FALSE);
    m_lblTitle.SetText(Slot(45));
    m_lblTitle.SetTransparent(TRUE).SetTextColor(0).SetFontSize(10).SetFontBold(TRUE);

    m_lblSecondTitle.SetText(Slot(46));
    m_lblSecondTitle.SetTransparent(TRUE).SetTextColor(0).SetFontSize(10).SetFontBold(TRUE);
    {
        // Measures with the label's own font selected, then restores the old font before releasing
        // the DC.
        CDC* dc = m_lblSecondTitle.GetDC();
        CFont* old = dc->SelectObject(m_lblSecondTitle.GetFont());
        CSize text = dc->GetTextExtent(Slot(46));
        dc->SelectObject(old);
        m_lblSecondTitle.ReleaseDC(dc);
        // The x position puts the label's left edge text width plus 32 pixels in from the right
        // edge. With a 700-wide client and 200-pixel text, it starts at 468.
        m_lblSecondTitle.MoveWindow(client.Width() - text.cx - 32, 16, client.Width() - 10, 32, FALSE);
    }
    Show(m_lblSecondTitle, FALSE);

    m_lblFolderHeading.MoveWindow(110, 205, 455, 24, FALSE);
    m_lblFolderHeading.SetText(Slot(2));
    m_lblFolderHeading.SetTransparent(TRUE).SetTextColor(kOnField).SetFontSize(12).SetFontBold(TRUE);
    Show(m_lblFolderHeading, FALSE);
    m_lblFolderHint.MoveWindow(60, 245, 545, 54, FALSE);
    m_lblFolderHint.SetText(Slot(3));
    m_lblFolderHint.SetTransparent(TRUE).SetTextColor(kOnField).SetFontSize(11).SetFontBold(FALSE);
    Show(m_lblFolderHint, FALSE);
    m_lblProcess.MoveWindow(40, 434, 106, 12, FALSE);
    m_lblProcess.SetText(Slot(7));
    m_lblProcess.SetTransparent(TRUE).SetTextColor(0);
    Show(m_lblProcess, FALSE);
    m_stcProgressPlace.MoveWindow(40, 452, 540, 16, FALSE);
    Show(m_stcProgressPlace, FALSE);

    m_pSkinBitmap = new CBitmap;
    m_pSkinBitmap->LoadBitmap(IDB_PROGRESS_SKIN);
    m_pSkinProgress = new CBitmapProgress(&m_stcProgressPlace, 100, m_pSkinBitmap, FALSE, nullptr, nullptr, 0);
    Show(*m_pSkinProgress, FALSE);

    // The status line: light text on its dark strip, readable over the skin.
    m_lblStatus.MoveWindow(150, 434, 430, 13, FALSE);
    m_lblStatus.SetText(Slot(7));
    // Unlike the other labels, the status line is opaque, with white text on black.
    m_lblStatus.SetTransparent(FALSE).SetTextColor(RGB(255, 255, 255)).SetBkColor(0);
    Show(m_lblStatus, FALSE);

    m_lstLicense.MoveWindow(128, 95, 464, 303, FALSE);
    FillLicenseList();
    Show(m_lstLicense, FALSE);
    m_lblLicenseTitle.MoveWindow(269, 65, 192, 24, FALSE);
    m_lblLicenseTitle.SetText(Slot(1));
    m_lblLicenseTitle.SetTransparent(TRUE).SetTextColor(kOnField);
    Show(m_lblLicenseTitle, FALSE);
    m_lblLicenseTitle2.MoveWindow(209, 239, 292, 46, FALSE);
    m_lblLicenseTitle2.SetText(L"");
    m_lblLicenseTitle2.SetTransparent(TRUE).SetTextColor(kOnField);
    Show(m_lblLicenseTitle2, FALSE);
    Show(m_lstLicense2, FALSE);

    // Disagree boxes use the radio bitmaps and agree boxes the check bitmaps. m_nAgree1 is 0 here,
    // so both disagree boxes start checked.
    SkinCheck(m_chkDisagree1, IDB_RADIO_ON, IDB_RADIO_OFF, m_nAgree1 == 0, 135, 422, 14, 14);
    SkinCheck(m_chkAgree1, IDB_CHECK_ON, IDB_CHECK_OFF, m_nAgree1 != 0, 135, 404, 13, 13);
    SkinCheck(m_chkDisagree2, IDB_RADIO_ON, IDB_RADIO_OFF, m_nAgree1 == 0, 235, 222, 14, 14);
    SkinCheck(m_chkAgree2, IDB_CHECK_ON, IDB_CHECK_OFF, m_nAgree1 != 0, 135, 224, 13, 13);
    const struct { CLabel* label; int x, y, cx, cy, slot; } labels[] = {
        {&m_lblAgree1, 155, 405, 82, 13, 47}, {&m_lblDisagree1, 155, 424, 119, 14, 48},
        {&m_lblAgree2, 255, 224, 119, 14, 47}, {&m_lblDisagree2, 155, 224, 119, 14, 48}};
    for (const auto& l : labels) {
        l.label->MoveWindow(l.x, l.y, l.cx, l.cy, FALSE);
        l.label->SetText(Slot(l.slot));
        // The text colour is chosen from the label's y against kFieldBottom.
        l.label->SetTransparent(TRUE).SetTextColor(l.y < kFieldBottom ? kOnField : 0);
        Show(*l.label, FALSE);
    }

    SkinButton(m_btnLicenseNext, 243, 448, 100, 22, 36, FALSE);
    // The license Next button starts unchecked.
    m_btnLicenseNext.SetCheck(0, TRUE);
    SkinButton(m_btnLicenseCancel, 348, 448, 100, 22, 37, FALSE);
    SkinButton(m_btnInstallCancel, 585, 448, 100, 22, 33, FALSE);
    SkinButton(m_btnHomepage, 332, 448, 82, 22, 39, FALSE);
    SkinButton(m_btnRunGame, 424, 448, 82, 22, 34, FALSE);
    SkinButton(m_btnReplay, 515, 448, 82, 22, 31, FALSE);
    SkinButton(m_btnQuit, 608, 448, 82, 22, 38, FALSE);
    return TRUE;
}

void CQuorvalantDlg::FillLicenseList()
{
    m_lstLicense.SetBkColor(RGB(204, 180, 99));
    m_lstLicense.SetTextColor(0);
    m_lstLicense.SetTextBkColor(CLR_NONE);
    m_lstLicense.SetBkBitmap(IDB_LICENSE_BACK);
    CRect client;
    m_lstLicense.GetClientRect(&client);
    m_lstLicense.InsertColumn(0, L"", LVCFMT_LEFT, client.Width() - 20);
    m_lstLicense.SetExtendedStyle(0x120);

    HINSTANCE module = AfxGetResourceHandle();
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(IDR_LICENSE), L"Text");
    ASSERT(found != nullptr);
    if (!found)
        return;
    HGLOBAL loaded = LoadResource(module, found);
    const wchar_t* text = loaded ? static_cast<const wchar_t*>(LockResource(loaded)) : nullptr;
    if (!text)
        return;
    size_t units = SizeofResource(module, found) / sizeof(wchar_t);
    // Rows end at CR LF or at U+0013; the text ends at "XEOL", a NUL or the resource's end. The
    // byte-order mark is no character of the first row.
    CString row;
    int count = 0;
    // A leading byte-order mark is skipped. For example, "One\r\nTwo\x13XEOL" yields rows "One"
    // and "Two". Trailing text with no terminator is never inserted, and characters past 1023 in a
    // row are dropped.
    for (size_t i = (units > 0 && text[0] == 0xFEFF) ? 1 : 0; i < units && text[i]; ++i) {
        // The bound is tested first so the four-unit compare never reads past the resource.
        if (i + 4 <= units && wcsncmp(text + i, L"XEOL", 4) == 0)
            break;
        bool crlf = text[i] == L'\r' && i + 1 < units && text[i + 1] == L'\n';
        if (crlf || text[i] == 0x13) {
            m_lstLicense.InsertItem(count++, row);
            row.Empty();
            if (crlf)
                ++i;
        } else if (row.GetLength() < 1023) {
            row += text[i];
        }
    }
}

void CQuorvalantDlg::OnPaint()
{
    if (IsIconic()) {
        CPaintDC dc(this);
        SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
        CRect rect;
        GetClientRect(&rect);
        // Centres the icon; the +1 rounds an odd leftover up.
        int x = (rect.Width() - GetSystemMetrics(SM_CXICON) + 1) / 2;
        int y = (rect.Height() - GetSystemMetrics(SM_CYICON) + 1) / 2;
        dc.DrawIcon(x, y, m_hIcon);
        return;
    }
    CBitmapDialog::OnPaint();
}

HCURSOR CQuorvalantDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }

BOOL CQuorvalantDlg::PreTranslateMessage(MSG* pMsg)
{
    // Enter and Escape key-downs are returned before the base dialog sees them. They are then
    // dispatched to the focused control instead of pressing the default button or cancelling.
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE))
        return FALSE;
    return CBitmapDialog::PreTranslateMessage(pMsg);
}

// TRUE only when the stop dialog ends with IDOK.
BOOL CQuorvalantDlg::AskToStop()
{
    CInstallStopDialog stop(this);
    return stop.DoModal() == IDOK;
}

void CQuorvalantDlg::OnCancel()
{
    // Nothing closes the window while the worker runs, also while its stop question is open.
    if (m_pWorker || g_bInstalling)
        return;
    // The folder page's Cancel button has the id IDCANCEL, so it lands here too, as do Escape and
    // closing the window.
    if (AskToStop())
        CBitmapDialog::OnCancel();
}

void CQuorvalantDlg::OnStartCancel()
{
    // Unlike OnCancel, this handler does not test for a worker.
    if (AskToStop())
        CBitmapDialog::OnCancel();
}

void CQuorvalantDlg::OnLicenseCancel()
{
    // Ends the dialog with 1 rather than IDCANCEL.
    if (AskToStop())
        EndDialog(1);
}

void CQuorvalantDlg::OnStartInstall()
{
    m_movie.ShowWindow(SW_HIDE);
    // The start movie's player is freed before the license page appears. No movie plays again
    // until OnInstall opens one.
    m_movie.DestroyPlayer();
    for (CWnd* w : {(CWnd*)&m_lblStartAdvice, (CWnd*)&m_btnStartInstall, (CWnd*)&m_btnStartCancel,
                    (CWnd*)&m_lstLicense2, (CWnd*)&m_lblAgree2, (CWnd*)&m_lblDisagree2})
        Show(*w, FALSE);
    for (CWnd* w : {(CWnd*)&m_chkAgree1, (CWnd*)&m_chkDisagree1, (CWnd*)&m_lstLicense, (CWnd*)&m_btnLicenseNext,
                    (CWnd*)&m_btnLicenseCancel, (CWnd*)&m_lblLicenseTitle, (CWnd*)&m_lblAgree1, (CWnd*)&m_lblDisagree1})
        Show(*w, TRUE);
    RedrawWindow();
}

void CQuorvalantDlg::OnAgreeLicense1()
{
    m_nAgree1 = 1;
    m_nDisagree1 = 0;
    m_chkAgree1.SetCheck(1, TRUE);
    m_chkDisagree1.SetCheck(0, TRUE);
}

void CQuorvalantDlg::OnDisagreeLicense1()
{
    m_nAgree1 = 0;
    m_nDisagree1 = 1;
    m_chkAgree1.SetCheck(0, TRUE);
    m_chkDisagree1.SetCheck(1, TRUE);
}

void CQuorvalantDlg::OnAgreeLicense2()
{
    m_nAgree2 = 1;
    m_nDisagree2 = 0;
    m_chkAgree2.SetCheck(1, TRUE);
    m_chkDisagree2.SetCheck(0, TRUE);
}

void CQuorvalantDlg::OnDisagreeLicense2()
{
    m_nAgree2 = 0;
    m_nDisagree2 = 1;
    m_chkAgree2.SetCheck(0, TRUE);
    m_chkDisagree2.SetCheck(1, TRUE);
}

void CQuorvalantDlg::OnLicenseNext()
{
    // Only the first agree flag is tested; the second pair's flags are not consulted here.
    if (!m_nAgree1) {
        AfxMessageBox(g_szMessages[28]);
        return;
    }
    for (CWnd* w : {(CWnd*)&m_lstLicense, (CWnd*)&m_lstLicense2, (CWnd*)&m_btnLicenseNext, (CWnd*)&m_btnLicenseCancel,
                    (CWnd*)&m_chkAgree1, (CWnd*)&m_chkDisagree1, (CWnd*)&m_chkAgree2, (CWnd*)&m_chkDisagree2,
                    (CWnd*)&m_lblLicenseTitle, (CWnd*)&m_lblLicenseTitle2, (CWnd*)&m_lblAgree1, (CWnd*)&m_lblDisagree1,
                    (CWnd*)&m_lblAgree2, (CWnd*)&m_lblDisagree2})
        Show(*w, FALSE);
    for (CWnd* w : {(CWnd*)&m_lblFolderHeading, (CWnd*)&m_lblFolderHint, (CWnd*)&m_btnFolderInstall,
                    (CWnd*)&m_btnFolderCancel, (CWnd*)&m_lblFolder, (CWnd*)&m_edtFolder, (CWnd*)&m_btnBrowse,
                    (CWnd*)&m_btnFolderBack})
        Show(*w, TRUE);
    RedrawWindow();
}

void CQuorvalantDlg::OnFolderBack()
{
    // Returns to the license page with m_nAgree1 kept, so Next works at once.
    m_movie.ShowWindow(SW_HIDE);
    m_movie.DestroyPlayer();
    for (CWnd* w : {(CWnd*)&m_lblAgree2, (CWnd*)&m_lblDisagree2, (CWnd*)&m_btnFolderInstall, (CWnd*)&m_btnFolderCancel,
                    (CWnd*)&m_lblFolder, (CWnd*)&m_edtFolder, (CWnd*)&m_btnBrowse, (CWnd*)&m_btnFolderBack,
                    (CWnd*)&m_lblFolderHeading, (CWnd*)&m_lblFolderHint})
        Show(*w, FALSE);
    for (CWnd* w : {(CWnd*)&m_lstLicense, (CWnd*)&m_btnLicenseNext, (CWnd*)&m_btnLicenseCancel, (CWnd*)&m_chkAgree1,
                    (CWnd*)&m_chkDisagree1, (CWnd*)&m_lblLicenseTitle, (CWnd*)&m_lblAgree1, (CWnd*)&m_lblDisagree1})
        Show(*w, TRUE);
    RedrawWindow();
}

// Every edit change pulls all DDX values, including the four agree flags, not only m_strFolder.
void CQuorvalantDlg::OnChangeFolderEdit() { UpdateData(TRUE); }

void CQuorvalantDlg::OnBrowse()
{
    wchar_t folder[520] = {};
    // On success, "D:\Games\" loses its trailing backslash and gets slot 57 appended.
    // UpdateData(FALSE) runs even when browsing is cancelled, rewriting the controls from the
    // members.
    if (BrowseFolder(m_hWnd, m_strFolder, folder, 518)) {
        CString chosen = folder;
        if (chosen.GetLength() > 0 && chosen[chosen.GetLength() - 1] == L'\\')
            chosen = chosen.Left(chosen.GetLength() - 1);
        // Find matches anywhere in the path, so a path that already contains slot 57's text is
        // left as it is.
        if (chosen.Find(g_szMessages[57]) < 0)
            chosen += g_szMessages[57];
        m_strFolder = chosen;
    }
    UpdateData(FALSE);
}

void CQuorvalantDlg::OnInstall()
{
    m_job.pView = this;
    m_job.strArchive = m_strArchive;
    m_job.strStartDir = g_szStartDir;
    // When preparation fails, the page does not change and the message shows the folder with a
    // trailing backslash.
    if (!PrepareInstall(m_job, m_strFolder)) {
        CString message;
        message.Format(L"Could not create folder : %s", (LPCTSTR)CInstallFolders::WithBackslash(m_strFolder));
        AfxMessageBox(message);
        return;
    }
    wmemset(m_szFolderSlash, 0, 520);
    // The buffer is zeroed first and the copy is bounded to its 520 units.
    lstrcpynW(m_szFolderSlash, m_job.strFolderSlash, 520);

    // The installing page.
    Show(m_btnFolderInstall, FALSE);
    Show(m_btnBrowse, FALSE);
    CString label;
    label.Format(L"Folder : %s", (LPCTSTR)m_job.strFolder);
    m_lblFolder.SetText(label);
    m_lblFolder.MoveWindow(39, 413, 592, 15);
    Show(m_edtFolder, FALSE);
    Show(m_lblProcess, TRUE);
    Show(m_stcProgressPlace, TRUE);
    Show(*m_pSkinProgress, TRUE);
    Show(m_lblStatus, TRUE);
    Show(m_btnInstallCancel, TRUE);
    m_btnInstallCancel.RedrawWindow();
    for (CWnd* w : {(CWnd*)&m_btnFolderCancel, (CWnd*)&m_btnFolderBack, (CWnd*)&m_lblFolderHeading, (CWnd*)&m_lblFolderHint})
        Show(*w, FALSE);
    SetStatus(g_szMessages[26]);

    m_movie.ShowWindow(SW_SHOW);
    MovieResourceId = 225;
    m_movie.OpenMovie("install.swf");
    RedrawWindow();
    Sleep(100);

    // The flag is set before the thread exists and cleared again if creating the thread fails.
    g_bInstalling = 1;
    // The thread is created suspended so m_bAutoDelete can be switched off before it runs.
    // Otherwise the CWinThread could delete itself before OnInstallFinished or OnDestroy wait on
    // m_hThread.
    m_pWorker = AfxBeginThread(InstallThreadProc, &m_job, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    if (!m_pWorker) {
        g_bInstalling = 0;
        // A failed thread start goes straight to the final page with the EXTRACT_CANNOT_OPEN
        // result.
        ShowFinalPage(EXTRACT_CANNOT_OPEN);
        return;
    }
    m_pWorker->m_bAutoDelete = FALSE;
    m_pWorker->ResumeThread();
}

// Only clears the flag; the worker is neither waited for nor ended here.
void CQuorvalantDlg::OnStopInstall() { g_bInstalling = 0; }

void CQuorvalantDlg::OnRunGame()
{
    // Running the game and the homepage button both open message slot 58, but this one also ends
    // the dialog.
    ShellOpen(m_hWnd, g_szMessages[58]);
    EndDialog(1);
}

void CQuorvalantDlg::OnHomepage()
{
    OutputDebugStringW(g_szMessages[58]);
    ShellOpen(m_hWnd, g_szMessages[58]);
}

void CQuorvalantDlg::OnReplay()
{
    // Replay does nothing unless a player exists, that is, after the install movie was opened.
    if (!m_movie.m_pPlayerControl)
        return;
    m_movie.ShowWindow(SW_HIDE);
    m_movie.DestroyPlayer();
    MovieResourceId = 225;
    m_movie.OpenMovie("intro.swf");
    m_movie.ShowWindow(SW_SHOW);
}

void CQuorvalantDlg::OnQuit() { EndDialog(1); }

void CQuorvalantDlg::OnDestroy()
{
    // The worker never outlives the window (nothing ends the dialog while it runs); if it did,
    // its last messages would still need this thread, so wait while pumping them.
    if (m_pWorker) {
        // Sleeps until the worker's thread handle is signalled, waking only for sent messages.
        // Each wake calls PeekMessageW, which dispatches pending sent messages, so a worker
        // blocked in a SendMessage to this thread can finish.
        while (MsgWaitForMultipleObjects(1, &m_pWorker->m_hThread, FALSE, INFINITE, QS_SENDMESSAGE) != WAIT_OBJECT_0) {
            MSG msg;
            PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
        }
        delete m_pWorker;
        m_pWorker = nullptr;
    }
    // The skin objects are deleted only after the base handler and are then nulled, so the
    // progress view methods skip them.
    CBitmapDialog::OnDestroy();
    delete m_pSkinBitmap;
    m_pSkinBitmap = nullptr;
    delete m_pSkinProgress;
    m_pSkinProgress = nullptr;
}

void CQuorvalantDlg::OnPaletteChanged(CWnd* pFocusWnd)
{
    CBitmapDialog::OnPaletteChanged(pFocusWnd);
    HWND focus = pFocusWnd ? pFocusWnd->m_hWnd : nullptr;
    // Passes on the window that caused the change, or 0 when there is none.
    m_lstLicense.SendMessage(WM_PALETTECHANGED, reinterpret_cast<WPARAM>(focus));
    m_lstLicense2.SendMessage(WM_PALETTECHANGED, reinterpret_cast<WPARAM>(focus));
}

BOOL CQuorvalantDlg::OnQueryNewPalette()
{
    CBitmapDialog::OnQueryNewPalette();
    // The base class's answer is discarded; the license list's answer is returned.
    return BOOL(m_lstLicense.SendMessage(WM_QUERYNEWPALETTE));
}

// The install worker's view.

void CQuorvalantDlg::SetStatus(LPCTSTR lpszText)
{
    m_lblStatus.SetText(lpszText);
    // RDW_UPDATENOW paints the new text before returning instead of waiting for WM_PAINT.
    m_lblStatus.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void CQuorvalantDlg::SetProgressRange(int nCount)
{
    // Range 0 to nCount with a step of 1.
    if (m_pSkinProgress)
        m_pSkinProgress->SetRange(0, nCount, 1, FALSE, TRUE);
}

void CQuorvalantDlg::SetProgressPos(int nPos)
{
    if (m_pSkinProgress)
        m_pSkinProgress->SetPos(nPos, TRUE);
}

void CQuorvalantDlg::StepProgress()
{
    if (m_pSkinProgress)
        m_pSkinProgress->StepIt(TRUE);
}

// Reports 0 when there is no progress bar.
int CQuorvalantDlg::GetProgressPos() const { return m_pSkinProgress ? m_pSkinProgress->GetPos(FALSE) : 0; }

void CQuorvalantDlg::SetProgressTextMode(int nMode)
{
    if (m_pSkinProgress)
        m_pSkinProgress->SetTextMode(nMode, TRUE);
}

INT_PTR CQuorvalantDlg::AskForSecondDisk(CString& strDataPath)
{
    CAnotherDisk disk;
    disk.m_strLabel = g_szMessages[MSG_DISK_LABEL];
    disk.m_strDataPath = strDataPath;
    disk.m_strPrompt = g_szMessages[MSG_DISK_PROMPT];
    INT_PTR answer = disk.DoModal();
    // The data path is replaced only on IDOK. The dialog's result is returned so the caller can
    // tell a cancel apart.
    if (answer == IDOK)
        strDataPath = disk.m_strDataPath;
    return answer;
}

void CQuorvalantDlg::ShowInstallComplete()
{
    CEndInstallDialog done;
    done.DoModal();
}

// Posted rather than sent, so the call returns at once and OnInstallFinished runs on the dialog's
// thread.
void CQuorvalantDlg::InstallFinished(int nResult) { PostMessage(WM_INSTALL_FINISHED, WPARAM(nResult)); }

LRESULT CQuorvalantDlg::OnInstallFinished(WPARAM wParam, LPARAM)
{
    if (m_pWorker) {
        // Waits for the worker to end fully before deleting its CWinThread. Nulling m_pWorker lets
        // OnDestroy and OnCancel see that no install is running.
        WaitForSingleObject(m_pWorker->m_hThread, INFINITE);
        delete m_pWorker;
        m_pWorker = nullptr;
    }
    // Clearing the flag makes OnCancel able to close the window again.
    g_bInstalling = 0;
    ShowFinalPage(int(wParam));
    return 0;
}

void CQuorvalantDlg::ShowFinalPage(int nResult)
{
    // On success, the folder label is reworded with the installed folder and Quit, Replay and Run
    // Game are shown. Any other result shows the status text from ResultMessageSlot and offers
    // only Quit.
    if (nResult == EXTRACT_OK) {
        m_edtFolder.MoveWindow(82, 533, 710, 15);
        CString label;
        label.Format(g_szMessages[MSG_INSTALLED_FOLDER], (LPCTSTR)m_job.strFolder);
        m_lblFolder.SetText(label);
        m_lblFolder.RedrawWindow();
        for (CWnd* w : {(CWnd*)&m_lblProcess, (CWnd*)&m_stcProgressPlace, (CWnd*)m_pSkinProgress, (CWnd*)&m_lblStatus,
                        (CWnd*)&m_btnInstallCancel})
            Show(*w, FALSE);
        for (CWnd* w : {(CWnd*)&m_btnQuit, (CWnd*)&m_btnReplay, (CWnd*)&m_btnRunGame})
            Show(*w, TRUE);
    } else {
        for (CWnd* w : {(CWnd*)&m_edtFolder, (CWnd*)&m_lblFolder, (CWnd*)&m_lblProcess, (CWnd*)&m_stcProgressPlace,
                        (CWnd*)m_pSkinProgress})
            Show(*w, FALSE);
        m_lblStatus.SetText(g_szMessages[ResultMessageSlot(nResult)]);
        Show(m_lblStatus, TRUE);
        m_lblStatus.RedrawWindow();
        Show(m_btnInstallCancel, FALSE);
        m_btnHomepage.MoveWindow(616, 560, 86, 32);
        Show(m_btnQuit, TRUE);
        Show(m_btnReplay, FALSE);
        Show(m_btnRunGame, FALSE);
    }
    RedrawWindow();
}
