/*
 * Sets up the skinned-list gallery: three skinned lists and two bold titles on a dark field,
 * placed by hand in a captionless window. OnInitDialog fills each list and calls its Init, runs
 * the optional onInit hook, and only then raises ready, which the tests poll before they drive the
 * dialog. OnEraseBkgnd and OnCtlColor paint the field and the titles in the same colour. List
 * notifications are counted in the header's atomics. WM_APP + 1 runs a function handed over by
 * OnUiThread.
 */
#include "ListGallery.h"

#include "framework/DataExchange.h"

BEGIN_MESSAGE_MAP(CListGalleryDlg, CDialog)
    ON_WM_ERASEBKGND()
    ON_WM_CTLCOLOR()
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_FILES, OnFileChanged)
    ON_NOTIFY(LVN_COLUMNCLICK, IDC_FILES, OnColumnClick)
    ON_MESSAGE(WM_APP + 1, OnRun)
END_MESSAGE_MAP()

namespace {

// The erase fill and the titles' brush both use this colour, so the static controls blend into the
// field.
const COLORREF kField = RGB(46, 54, 72);

struct FileRow
{
    const wchar_t* name;
    const wchar_t* size;
    const wchar_t* folder;
};

// Twenty-four rows, more than the 190-pixel-high list can show at once, so the vertical bar has a
// range to scroll.
const FileRow kFiles[] = {
    {L"QVLauncher.exe", L"1,204 KB", L"C:\\Games\\Quorvalant"},
    {L"Razelis.exe", L"6,512 KB", L"C:\\Games\\Quorvalant"},
    {L"Marrowfield.url", L"1 KB", L"C:\\Games\\Quorvalant"},
    {L"versioninfo.ini", L"1 KB", L"C:\\Games\\Quorvalant"},
    {L"qvreg.xrg", L"3 KB", L"C:\\Games\\Quorvalant"},
    {L"data\\world.pak", L"182,340 KB", L"C:\\Games\\Quorvalant\\data"},
    {L"data\\creatures.pak", L"96,118 KB", L"C:\\Games\\Quorvalant\\data"},
    {L"data\\terrain.pak", L"141,902 KB", L"C:\\Games\\Quorvalant\\data"},
    {L"data\\items.pak", L"22,480 KB", L"C:\\Games\\Quorvalant\\data"},
    {L"data\\spells.pak", L"18,066 KB", L"C:\\Games\\Quorvalant\\data"},
    {L"sound\\music01.ogg", L"4,210 KB", L"C:\\Games\\Quorvalant\\sound"},
    {L"sound\\music02.ogg", L"3,877 KB", L"C:\\Games\\Quorvalant\\sound"},
    {L"sound\\effects.pak", L"12,604 KB", L"C:\\Games\\Quorvalant\\sound"},
    {L"movies\\intro.swf", L"2,048 KB", L"C:\\Games\\Quorvalant\\movies"},
    {L"fonts\\runes.ttf", L"88 KB", L"C:\\Games\\Quorvalant\\fonts"},
    {L"maps\\marrowfield.map", L"7,302 KB", L"C:\\Games\\Quorvalant\\maps"},
    {L"maps\\ravelstone.map", L"6,951 KB", L"C:\\Games\\Quorvalant\\maps"},
    {L"maps\\tamsel.map", L"5,118 KB", L"C:\\Games\\Quorvalant\\maps"},
    {L"readme.txt", L"12 KB", L"C:\\Games\\Quorvalant"},
    {L"license.txt", L"9 KB", L"C:\\Games\\Quorvalant"},
    {L"patch\\patch001.pak", L"3,500 KB", L"C:\\Games\\Quorvalant\\patch"},
    {L"patch\\patch002.pak", L"1,240 KB", L"C:\\Games\\Quorvalant\\patch"},
    {L"logs\\client.log", L"0 KB", L"C:\\Games\\Quorvalant\\logs"},
    {L"Ravelstone.inf", L"4 KB", L"C:\\Games\\Quorvalant"},
};

const wchar_t* const kLicense[] = {
    L"END-USER LICENSE AGREEMENT", L"", L"1. The game and its data are licensed,",
    L"   not sold, to you for your own use.", L"2. You may install it on the computers",
    L"   you own and play it there.", L"3. You may not copy, resell or rent it,", L"   nor take it apart.",
    L"4. The game connects to its servers;", L"   play there follows the house rules.",
    L"5. This agreement ends when you break it.", L"6. The game comes as it is, without", L"   further warranty.",
    L"7. By pressing Install you accept it."};

// Moves without repainting; the window is not yet shown while OnInitDialog runs, and its first
// paint draws everything.
void Place(HWND dlg, int id, int x, int y, int cx, int cy) { ::MoveWindow(::GetDlgItem(dlg, id), x, y, cx, cy, FALSE); }

} // namespace

void CListGalleryDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_FILES, files);
    DDX_Control(pDX, IDC_LICENSE, license);
    DDX_Control(pDX, IDC_SHORT, shortList);
}

BOOL CListGalleryDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_back.CreateSolidBrush(kField);
    // SWP_FRAMECHANGED makes the window recompute its frame without the caption, so the 640 x 300
    // size set next has no title bar in it.
    ModifyStyle(WS_CAPTION, 0, SWP_FRAMECHANGED);
    MoveWindow(40, 30, 640, 300, FALSE);
    // A negative height asks for a character height of 13 pixels rather than a cell height.
    m_titleFont.CreateFont(-13, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Liberation Sans");
    ::SendMessageW(::GetDlgItem(m_hWnd, IDC_FILES_TITLE), WM_SETFONT, reinterpret_cast<WPARAM>(m_titleFont.m_hObject), FALSE);
    ::SendMessageW(::GetDlgItem(m_hWnd, IDC_LICENSE_TITLE), WM_SETFONT, reinterpret_cast<WPARAM>(m_titleFont.m_hObject), FALSE);

    // The file list: three columns wider than the list, more rows than fit.
    Place(m_hWnd, IDC_FILES_TITLE, 16, 12, 300, 18);
    Place(m_hWnd, IDC_FILES, 16, 34, 330, 190);
    files.SetTextColor(RGB(0, 0, 0));
    // 140 + 80 + 190 = 410 pixels of columns in a 330-pixel list, so the horizontal bar has a
    // range too.
    files.InsertColumn(0, L"File", LVCFMT_LEFT, 140);
    files.InsertColumn(1, L"Size", LVCFMT_RIGHT, 80);
    files.InsertColumn(2, L"Folder", LVCFMT_LEFT, 190);
    files.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    // The element count, 24, comes from the array itself, so adding a row to kFiles needs no other
    // change.
    for (int i = 0; i < int(sizeof(kFiles) / sizeof(kFiles[0])); ++i) {
        files.InsertItem(i, kFiles[i].name);
        files.SetItemText(i, 1, kFiles[i].size);
        files.SetItemText(i, 2, kFiles[i].folder);
    }
    files.Init();

    // The license over its background bitmap.
    Place(m_hWnd, IDC_LICENSE_TITLE, 370, 12, 250, 18);
    Place(m_hWnd, IDC_LICENSE, 370, 34, 250, 150);
    license.SetTextColor(RGB(0, 0, 0));
    license.InsertColumn(0, L"", LVCFMT_LEFT, 300);
    license.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    license.SetBkBitmap(195);
    for (int i = 0; i < int(sizeof(kLicense) / sizeof(kLicense[0])); ++i)
        license.InsertItem(i, kLicense[i]);
    license.Init();

    // Two rows in a list with room to spare: it shows no bars.
    Place(m_hWnd, IDC_SHORT, 370, 200, 250, 80);
    shortList.SetTextColor(RGB(0, 0, 0));
    shortList.InsertColumn(0, L"Component", LVCFMT_LEFT, 150);
    shortList.InsertColumn(1, L"Size", LVCFMT_RIGHT, 80);
    shortList.InsertItem(0, L"Game client");
    shortList.SetItemText(0, 1, L"512 MB");
    shortList.InsertItem(1, L"Movies");
    shortList.SetItemText(1, 1, L"48 MB");
    shortList.Init();

    // The hook runs after every list is filled and initialised, so a test can select or scroll
    // rows in it. ready is set last, so a polling test never sees a half-built dialog.
    if (onInit)
        onInit(this);
    ready = true;
    return TRUE;
}

BOOL CListGalleryDlg::OnEraseBkgnd(CDC* pDC)
{
    CRect r;
    GetClientRect(&r);
    pDC->FillSolidRect(&r, kField);
    // Returning TRUE reports the background as erased, so the default dialog brush does not paint
    // over kField.
    return TRUE;
}

HBRUSH CListGalleryDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    // Only the static controls, that is the two titles, get cream text on the field colour. The
    // brush belongs to m_back and lives as long as the dialog. Every other control keeps CDialog's
    // colours.
    if (nCtlColor == CTLCOLOR_STATIC) {
        pDC->SetTextColor(RGB(240, 228, 196));
        pDC->SetBkColor(kField);
        return static_cast<HBRUSH>(m_back.m_hObject);
    }
    return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}
