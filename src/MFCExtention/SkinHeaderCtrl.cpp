/*
 * Draws a list's column header from skin bitmaps and picks the font its texts use. GetSkinFont
 * walks the face list in order, creates a font in the first face that EnumFontFamiliesExW reports
 * as installed, and keeps it in m_font with the chosen face in m_face for later calls. WindowProc
 * swaps the font carried by every WM_SETFONT for that font before the header control sees it, so
 * the control lays out its items at the skin's height. OnPaint paints every pixel itself: bitmaps
 * behind each item, then DrawItem, then the item's text in the skin font.
 */
#include "MFCExtention/SkinHeaderCtrl.h"

#include "MFCExtention/MemDC.h"

namespace {

// The skin's face, then stand-ins: first the face our test systems all have, so that the header
// looks the same on each of them wherever the skin's face is missing.
const wchar_t* const kFaces[] = {L"Sevenet 7", L"Liberation Sans", L"Tahoma", L"Arial"};
// Positive, so CreateFont matches it against the cell height rather than the character height.
const int kFontHeight = 8;

// TRUE when a font of that face is installed (the mapper would not substitute another).
int CALLBACK FoundFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM lParam)
{
    *reinterpret_cast<BOOL*>(lParam) = TRUE;
    // Returning 0 stops the enumeration after the first match, since one match is enough.
    return 0;
}

BOOL FaceInstalled(const wchar_t* face)
{
    // DEFAULT_CHARSET with a face name enumerates that face in every character set; lstrcpynW
    // truncates an overlong name and always terminates it.
    LOGFONTW lf = {};
    lf.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(lf.lfFaceName, face, LF_FACESIZE);
    // Stays FALSE when the callback never runs, that is, when no installed family has that name.
    BOOL found = FALSE;
    HDC dc = ::GetDC(nullptr);
    ::EnumFontFamiliesExW(dc, &lf, FoundFace, reinterpret_cast<LPARAM>(&found), 0);
    ::ReleaseDC(nullptr, dc);
    return found;
}

} // namespace

BEGIN_MESSAGE_MAP(CSkinHeaderCtrl, CHeaderCtrl)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CFont* CSkinHeaderCtrl::GetSkinFont()
{
    // The font is built only once; a non-null handle marks it as made.
    if (!m_font.m_hObject) {
        // When no face is installed, the font still asks for the skin's face and the font mapper
        // picks a substitute.
        const wchar_t* face = kFaces[0];
        for (const wchar_t* f : kFaces) {
            if (FaceInstalled(f)) {
                face = f;
                break;
            }
        }
        m_face = face;
        m_font.CreateFont(kFontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS, face);
    }
    return &m_font;
}

const CString& CSkinHeaderCtrl::GetSkinFontFace()
{
    // Called for its side effect: m_face stays empty until the font has been chosen.
    GetSkinFont();
    return m_face;
}

LRESULT CSkinHeaderCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only wParam is replaced; lParam, the redraw flag, passes through unchanged, so the list's
    // WM_SETFONT with a null font still ends up with the skin font.
    if (message == WM_SETFONT)
        wParam = reinterpret_cast<WPARAM>(GetSkinFont()->m_hObject);
    return CHeaderCtrl::WindowProc(message, wParam, lParam);
}

// No erase is needed: OnPaint fills the whole client area itself.
BOOL CSkinHeaderCtrl::OnEraseBkgnd(CDC*) { return FALSE; }

void CSkinHeaderCtrl::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    CMemDC mem(&dc, &client);
    mem.FillSolidRect(&client, RGB(0, 0, 0));
    // The middle piece is stretched over everything but the first 2 pixels, so the area right of
    // the last item shows it too.
    m_middle.Draw(&mem, 2, 0, client.Width() - 2, 12);

    CFont* font = GetSkinFont();
    int count = GetItemCount();
    for (int i = 0; i < count; ++i) {
        wchar_t text[256] = {};
        HDITEMW item = {};
        item.mask = HDI_TEXT | HDI_FORMAT | HDI_ORDER;
        item.pszText = text;
        item.cchTextMax = 255;
        if (!GetItem(i, &item))
            continue;
        // cchTextMax leaves one slot spare, and this forces termination whatever GetItem wrote.
        text[255] = 0;
        CRect r;
        GetItemRect(i, &r);
        // iOrder is the display position, so the left edge goes on whichever item is shown
        // leftmost even after columns are reordered. Example: r.left 100 and width 80 give edge at
        // 100, middle at 102 for 76 pixels, right edge at 178.
        if (item.iOrder == 0)
            m_leftEdge.Draw(&mem, r.left, 0, 2, 12);
        else
            m_middle.Draw(&mem, r.left + 1, 0, 1, 12);
        if (r.Width() > 4)
            m_middle.Draw(&mem, r.left + 2, 0, r.Width() - 4, 12);
        m_rightEdge.Draw(&mem, r.right - 2, 0, 2, 12);

        // DrawItem gets a structure built here, so an override draws into mem on top of the
        // bitmaps and under the text.
        DRAWITEMSTRUCT dis = {};
        dis.CtlType = ODT_HEADER;
        dis.itemID = UINT(i);
        dis.itemAction = ODA_DRAWENTIRE;
        dis.hwndItem = m_hWnd;
        dis.hDC = mem.m_hDC;
        dis.rcItem = r;
        DrawItem(&dis);

        // Font and background mode are set per item and restored afterwards; transparent mode lets
        // the bitmaps show behind the text, which is inset 2 pixels and ends in an ellipsis when
        // it does not fit.
        CFont* old = mem.SelectObject(font);
        int mode = mem.SetBkMode(TRANSPARENT);
        CRect tr = r;
        tr.DeflateRect(2, 2);
        mem.DrawText(text, -1, &tr, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        mem.SetBkMode(mode);
        mem.SelectObject(old);
    }
}
