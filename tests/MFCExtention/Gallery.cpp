/*
 * Builds the control gallery. DDX attaches each resource control to its member, and OnInitDialog
 * then turns the dialog into a captionless, shaped bitmap window. It places and styles every
 * control at fixed pixel positions and puts bitmap progress bars over hidden placeholder statics.
 * Commands, link clicks and list changes only bump atomic counters for a test to read, and WM_APP
 * + 1 runs a caller's function on the dialog's thread. OnDestroy frees the progress bars and their
 * shared bitmap before the base class tears the window down.
 */
#include "Gallery.h"

// Any command ID from IDC_BTN_NORMAL through IDC_RADIO_OFF goes to OnButton, so every button or
// check box whose ID falls in that span counts as a click.
BEGIN_MESSAGE_MAP(CGalleryDlg, CBitmapDialog)
    ON_COMMAND_RANGE(IDC_BTN_NORMAL, IDC_RADIO_OFF, OnButton)
    ON_NOTIFY(NM_LINKCLICK, IDC_LBL_LINK, OnLinkNotify)
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_LIST, OnListChanged)
    ON_WM_DESTROY()
    ON_MESSAGE(WM_APP + 1, OnRun)
END_MESSAGE_MAP()

CGalleryDlg::~CGalleryDlg() { ReleaseBitmap(); }

// The loops assume consecutive IDs from IDC_BTN_NORMAL, IDC_CHECK_ON and IDC_PROG_ZERO, indexed to
// match the member arrays.
void CGalleryDlg::DoDataExchange(CDataExchange* pDX)
{
    CBitmapDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TITLE, title);
    for (int i = 0; i < 6; ++i)
        DDX_Control(pDX, IDC_BTN_NORMAL + i, buttons[i]);
    for (int i = 0; i < 4; ++i)
        DDX_Control(pDX, IDC_CHECK_ON + i, checks[i]);
    DDX_Control(pDX, IDC_CHECK_LABEL, checkLabel);
    DDX_Control(pDX, IDC_RADIO_LABEL, radioLabel);
    DDX_Control(pDX, IDC_LBL_SOLID, solid);
    DDX_Control(pDX, IDC_LBL_TRANSPARENT, transparent);
    DDX_Control(pDX, IDC_LBL_RAISED, raised);
    DDX_Control(pDX, IDC_LBL_SUNKEN3D, sunken3d);
    DDX_Control(pDX, IDC_LBL_BLINK, blink);
    DDX_Control(pDX, IDC_LBL_ROTATED, rotated);
    DDX_Control(pDX, IDC_LBL_LINK, link);
    DDX_Control(pDX, IDC_LBL_CENTRED, centred);
    DDX_Control(pDX, IDC_LBL_BORDER, bordered);
    DDX_Control(pDX, IDC_LIST, list);
    for (int i = 0; i < 4; ++i)
        DDX_Control(pDX, IDC_PROG_ZERO + i, placeholders[i]);
    DDX_Control(pDX, IDC_PROG_TEXT, progressText);
    DDX_Control(pDX, IDC_FOLDER_LABEL, folderLabel);
    DDX_Control(pDX, IDC_FOLDER_EDIT, folder);
    DDX_Control(pDX, IDC_BROWSE, browse);
}

namespace {

// FALSE skips the repaint, since all placement happens before the dialog is first shown.
void Place(CWnd& w, int x, int y, int cx, int cy) { w.MoveWindow(x, y, cx, cy, FALSE); }

void Skin(CShadeButton& b)
{
    b.SetStateSound(MAKEINTRESOURCEW(147), AfxGetInstanceHandle(), TRUE, FALSE);
    b.ApplyShadeStyle(2, 8, 10, 0, 0);
    b.SetColor(1, 0, TRUE);
    b.SetColor(3, 0, TRUE);
    b.SetColor(5, 0, TRUE);
}

// Each setter returns the label, which lets the calls chain; size defaults to 9 unless a caller
// passes another.
void Light(CLabel& l, int size = 9) { l.SetTransparent(TRUE).SetTextColor(RGB(240, 228, 196)).SetFontName(L"Liberation Sans").SetFontSize(size); }

} // namespace

BOOL CGalleryDlg::OnInitDialog()
{
    // The base call runs first so DDX has attached the members before any of them are moved or
    // styled.
    CBitmapDialog::OnInitDialog();
    // The installer's way: drop the caption, take the bitmap's shape, drag by the body.
    CRect client;
    GetClientRect(&client);
    // SWP_FRAMECHANGED makes the frame recompute without a caption before MoveWindow sets the 700
    // by 502 outer size.
    ModifyStyle(WS_CAPTION, 0, SWP_FRAMECHANGED);
    MoveWindow(40, 30, 700, 502, FALSE);
    SetShaped(TRUE);
    // Pure red marks cut-away pixels; the check box bitmaps below use the same red as their key
    // colour.
    SetTransparentColor(RGB(255, 0, 0));
    m_bTransparentStatics = TRUE;
    m_bDragAnywhere = TRUE;
    SetBitmap(129, 207);

    Place(title, 10, 16, 300, 32);
    title.SetTransparent(TRUE).SetTextColor(0).SetFontName(L"Liberation Sans").SetFontSize(10).SetFontBold(TRUE);

    // Buttons in each state along the button row.
    for (int i = 0; i < 6; ++i) {
        // Each button is 100 wide with a 110 step, so button 0 starts at x 20 and button 5 at x
        // 570.
        Place(buttons[i], 20 + i * 110, 448, 100, 22);
        Skin(buttons[i]);
    }
    // Index 4 is disabled so the row also shows the disabled state.
    buttons[4].EnableWindow(FALSE);

    // Check boxes (checked, unchecked) and radio-look boxes, with their labels, on the dark field.
    const UINT images[4][2] = {{144, 145}, {144, 145}, {146, 147}, {146, 147}};
    for (int i = 0; i < 4; ++i) {
        // i % 2 picks the column and i / 2 the row: i 0 sits at (24, 66), 1 at (44, 66), 2 at (24,
        // 88), 3 at (44, 88). These rows match checkLabel and radioLabel. The first pair is 13
        // pixels square, the radio pair 14.
        Place(checks[i], 24 + (i % 2) * 20, 66 + (i / 2) * 22, i < 2 ? 13 : 14, i < 2 ? 13 : 14);
        checks[i].LoadStateBitmaps(images[i][0], RGB(255, 0, 0), images[i][1], RGB(255, 0, 0));
        checks[i].UseParentBackground(FALSE);
        // Even indices start checked and odd ones unchecked, so each pair shows both states.
        checks[i].SetCheck(i % 2 == 0, TRUE);
        checks[i].SetDrawBorder(FALSE, TRUE);
        checks[i].SetFlat(TRUE, TRUE);
        Skin(checks[i]);
    }
    Place(checkLabel, 70, 66, 200, 14);
    Light(checkLabel);
    Place(radioLabel, 70, 88, 200, 14);
    Light(radioLabel);

    // Label styles.
    Place(solid, 24, 116, 150, 18);
    solid.SetBkColor(RGB(204, 180, 99)).SetTextColor(0).SetFontName(L"Liberation Sans").SetFontBold(TRUE);
    Place(transparent, 184, 116, 150, 18);
    Light(transparent, 10);
    Place(raised, 24, 142, 150, 20);
    raised.SetTransparent(TRUE).SetTextColor(RGB(120, 80, 30)).SetFontName(L"Liberation Sans").SetFontSize(12);
    raised.SetFontBold(TRUE).SetText3DHiliteColor(RGB(255, 230, 160)).SetText3D(TRUE, 1);
    Place(sunken3d, 184, 142, 150, 20);
    sunken3d.SetTransparent(TRUE).SetTextColor(RGB(20, 20, 30)).SetFontName(L"Liberation Sans").SetFontSize(12);
    sunken3d.SetFontBold(TRUE).SetText3DHiliteColor(RGB(150, 160, 190)).SetText3D(TRUE, 0);
    Place(blink, 24, 170, 150, 18);
    blink.SetBkColor(RGB(46, 54, 72)).SetTextColor(RGB(255, 200, 80)).SetFontName(L"Liberation Sans").SetFontBold(TRUE);
    blink.SetBlinkText(TRUE);
    // Stops the blink timer and holds the on phase so repeated captures match.
    blink.PinPhase(TRUE);
    Place(link, 184, 170, 150, 18);
    link.SetTransparent(TRUE).SetTextColor(RGB(120, 170, 255)).SetFontName(L"Liberation Sans").SetFontUnderline(TRUE);
    link.SetLink(TRUE, FALSE).SetLinkCursor(::LoadCursorW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(131)));
    Place(centred, 24, 196, 150, 34);
    centred.SetBkColor(RGB(74, 52, 28)).SetTextColor(RGB(246, 220, 150)).SetFontName(L"Liberation Sans");
    Place(bordered, 184, 196, 150, 34);
    bordered.SetBkColor(RGB(226, 204, 150)).SetTextColor(0).SetFontName(L"Liberation Sans").SetBorder(TRUE).SetSunken(TRUE);
    Place(rotated, 330, 60, 30, 160);
    rotated.SetTransparent(TRUE).SetTextColor(RGB(214, 172, 92)).SetFontName(L"Liberation Sans").SetFontSize(11);
    // A 90 degree turn needs the tall, narrow 30 by 160 rectangle placed above.
    rotated.SetFontBold(TRUE).SetRotationAngle(90, TRUE);

    // The license list: rows over its fixed background, scrolled a few lines down.
    Place(list, 372, 60, 300, 180);
    list.SetBkColor(RGB(204, 180, 99));
    list.SetTextColor(RGB(0, 0, 0));
    // CLR_NONE keeps the text cells from painting over the list's background bitmap.
    list.SetTextBkColor(CLR_NONE);
    list.SetBkBitmap(195);
    list.InsertColumn(0, L"", LVCFMT_LEFT, 280);
    list.SetExtendedStyle(0x120);
    static const wchar_t* const kLines[] = {
        L"END-USER LICENSE AGREEMENT", L"", L"1. The game and its data are licensed,",
        L"   not sold, to you for your own use.", L"2. You may install it on the computers",
        L"   you own and play it there.", L"3. You may not copy, resell or rent it,", L"   nor take it apart.",
        L"4. The game connects to its servers;", L"   play there follows the house rules.",
        L"5. This agreement ends when you break it.", L"6. The game comes as it is, without", L"   further warranty.",
        L"7. By pressing Install you accept it.", L"", L"Quorvalant - the Marrowfield realms"};
    // The row count comes from the array size, so lines can be added without touching the loop.
    for (int i = 0; i < int(sizeof(kLines) / sizeof(kLines[0])); ++i)
        list.InsertItem(i, kLines[i]);

    // Progress bars at zero, half and full, a vertical one, and one that writes its text.
    skin = new CBitmap;
    // One bitmap serves all four bars; the dialog owns it and frees it in OnDestroy.
    skin->LoadBitmap(189);
    Place(placeholders[0], 24, 250, 300, 16);
    Place(placeholders[1], 24, 276, 300, 16);
    Place(placeholders[2], 24, 302, 300, 16);
    Place(placeholders[3], 344, 250, 16, 120);
    // The statics stay hidden and serve only as the hosts handed to each CBitmapProgress.
    for (int i = 0; i < 4; ++i)
        placeholders[i].ShowWindow(SW_HIDE);
    Place(progressText, 24, 352, 300, 16);
    Light(progressText);
    progress[0] = new CBitmapProgress(&placeholders[0], 100, skin);
    // Only this bar is given progressText and a prefix, and it is shown at 50 of 100.
    progress[1] = new CBitmapProgress(&placeholders[1], 100, skin, FALSE, &progressText, L"Installing files:", 1);
    progress[1]->SetPos(50);
    progress[2] = new CBitmapProgress(&placeholders[2], 100, skin);
    progress[2]->SetPos(100);
    progress[3] = new CBitmapProgress(&placeholders[3], 100, skin);
    progress[3]->SetPos(60);

    // The folder field over the background, as on the folder page.
    Place(folderLabel, 25, 415, 120, 18);
    folderLabel.SetTransparent(TRUE).SetTextColor(0).SetFontName(L"Liberation Sans").SetFontSize(10).SetFontBold(TRUE);
    Place(folder, 146, 412, 434, 16);
    folder.SetWindowText(L"C:\\Games\\Quorvalant");
    Place(browse, 582, 411, 100, 18);
    Skin(browse);
    ::MoveWindow(::GetDlgItem(m_hWnd, IDC_TRACKBAR), 500, 300, 150, 24, FALSE);
    ::ShowWindow(::GetDlgItem(m_hWnd, IDC_TRACKBAR), SW_HIDE);

    // The hook runs after all styling but before ready is set, so a test that waits on ready sees
    // its changes applied.
    if (onInit)
        onInit(this);
    ready = true;
    return TRUE;
}

void CGalleryDlg::OnDestroy()
{
    // Taking each pointer by reference lets it be nulled after delete; the bars go before skin
    // because they were handed it.
    for (auto*& p : progress) {
        delete p;
        p = nullptr;
    }
    delete skin;
    skin = nullptr;
    CBitmapDialog::OnDestroy();
}
