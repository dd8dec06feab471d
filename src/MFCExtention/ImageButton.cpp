/*
 * Implements an owner-drawn button that paints its whole face itself in DrawItem, choosing
 * background, border, image and text colours from the hover, pressed, focus and disabled states.
 * PreSubclassWindow turns the native button into an owner-draw one, and the button-style and check
 * messages are intercepted so that this state stays in the class. Mouse, focus, activation and
 * enable messages keep the hover flag in step. A click plays a sound and then toggles a check,
 * shows a popup menu or opens a web address, in that order of precedence. Sound and shell calls go
 * through two file-wide function pointers shared by every instance.
 */
#include "MFCExtention/ImageButton.h"

#include <mmsystem.h>
#include <shellapi.h>

namespace {

// The default seam ignores the context and hands the arguments straight to PlaySound.
BOOL DefaultPlaySound(void*, LPCWSTR pszSound, HMODULE hMod, DWORD dwFlags)
{
    return ::PlaySoundW(pszSound, hMod, dwFlags);
}

// Opens the address with the shell's open verb. SEE_MASK_FLAG_NO_UI suppresses error dialogs, so a
// failure shows up only in the returned BOOL.
BOOL DefaultOpenUrl(void*, LPCWSTR pszURL)
{
    SHELLEXECUTEINFOW sei = {};
    sei.cbSize = sizeof(sei);
    sei.fMask = SEE_MASK_FLAG_NO_UI;
    sei.lpVerb = L"open";
    sei.lpFile = pszURL;
    sei.nShow = SW_SHOWMAXIMIZED;
    return ::ShellExecuteExW(&sei);
}

// These are file-wide and shared by every CImageButton. SetSoundSeam and SetUrlSeam replace them,
// and each context pointer is passed back unchanged as the first argument.
CImageButton::PlaySoundFn g_playSound = DefaultPlaySound;
void* g_playSoundCtx = nullptr;
CImageButton::OpenUrlFn g_openUrl = DefaultOpenUrl;
void* g_openUrlCtx = nullptr;

// A copy of a bitmap in which every pixel but the transparent ones is changed by fn.
template <class Fn> HBITMAP ConvertedCopy(HBITMAP hSrc, DWORD w, DWORD h, COLORREF crTrans, Fn fn)
{
    HDC screen = ::GetDC(nullptr);
    HBITMAP out = ::CreateCompatibleBitmap(screen, int(w), int(h));
    HDC src = ::CreateCompatibleDC(screen);
    HDC dst = ::CreateCompatibleDC(screen);
    ::ReleaseDC(nullptr, screen);
    if (!out || !src || !dst) {
        if (out)
            ::DeleteObject(out);
        if (src)
            ::DeleteDC(src);
        if (dst)
            ::DeleteDC(dst);
        return nullptr;
    }
    HGDIOBJ oldSrc = ::SelectObject(src, hSrc);
    HGDIOBJ oldDst = ::SelectObject(dst, out);
    ::BitBlt(dst, 0, 0, int(w), int(h), src, 0, 0, SRCCOPY);
    // Pixels go one at a time through GetPixel and SetPixel. Pixels equal to crTrans are left
    // alone, so a mask built later from the copy with the same colour still matches.
    for (DWORD y = 0; y < h; ++y) {
        for (DWORD x = 0; x < w; ++x) {
            COLORREF c = ::GetPixel(dst, int(x), int(y));
            if (c != crTrans)
                ::SetPixel(dst, int(x), int(y), fn(c));
        }
    }
    ::SelectObject(src, oldSrc);
    ::SelectObject(dst, oldDst);
    ::DeleteDC(src);
    ::DeleteDC(dst);
    return out;
}

COLORREF GreyOf(COLORREF c)
{
    // This is a weighted sum of the channels. For example, RGB(200,100,50) gives 59.8 + 58.7 + 5.7
    // = 124.2, which the BYTE cast truncates to 124.
    BYTE g = BYTE(0.299 * GetRValue(c) + 0.587 * GetGValue(c) + 0.114 * GetBValue(c));
    return RGB(g, g, g);
}

COLORREF DarkerOf(COLORREF c)
{
    const double f = 0.25;
    if (!(f > 0 && f <= 1))
        return c;
    // Each channel loses a quarter: 200 becomes 200 - 50 = 150, and the BYTE cast drops fractions,
    // so 3 becomes 2.
    auto ch = [f](int v) { return BYTE(v - v * f); };
    return RGB(ch(GetRValue(c)), ch(GetGValue(c)), ch(GetBValue(c)));
}

} // namespace

void CImageButton::SetSoundSeam(PlaySoundFn fn, void* ctx)
{
    // A null function restores the default, so a test can undo its replacement by passing nullptr.
    g_playSound = fn ? fn : DefaultPlaySound;
    g_playSoundCtx = ctx;
}

void CImageButton::SetUrlSeam(OpenUrlFn fn, void* ctx)
{
    g_openUrl = fn ? fn : DefaultOpenUrl;
    g_openUrlCtx = ctx;
}

// Check and style messages are handled here because the control's real type is owner-draw, so the
// system's own check state and default-button style do not apply. BN_CLICKED and WM_CTLCOLOR come
// back reflected from the parent.
BEGIN_MESSAGE_MAP(CImageButton, CButton)
    ON_WM_GETDLGCODE()
    ON_WM_CTLCOLOR_REFLECT()
    ON_WM_SYSCOLORCHANGE()
    ON_MESSAGE(BM_SETSTYLE, OnSetStyle)
    ON_MESSAGE(BM_SETCHECK, OnSetCheckMsg)
    ON_MESSAGE(BM_GETCHECK, OnGetCheckMsg)
    ON_WM_MENUCHAR()
    ON_WM_MEASUREITEM()
    ON_WM_ENABLE()
    ON_WM_KILLFOCUS()
    ON_WM_CANCELMODE()
    ON_WM_ACTIVATE()
    ON_WM_SETCURSOR()
    ON_WM_MOUSEMOVE()
    ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeave)
    ON_CONTROL_REFLECT_EX(BN_CLICKED, OnClicked)
END_MESSAGE_MAP()

CImageButton::CImageButton()
    : m_bShowDisabledBitmap(TRUE), m_bIsFlat(TRUE), m_bMouseOnButton(FALSE), m_bDrawTransparent(FALSE),
      m_bIsPressed(FALSE), m_bIsFocused(FALSE), m_bIsDisabled(FALSE), m_bIsDefault(FALSE), m_bIsCheckBox(FALSE),
      m_byAlign(ST_ALIGN_HORIZ), m_bDrawBorder(TRUE), m_bDrawFlatFocus(FALSE), m_hParentWndMenu(nullptr),
      m_bMenuDisplayed(FALSE), m_hCursor(nullptr), m_pbmpOldBk(nullptr), m_bAlwaysTrack(TRUE), m_nCheck(0),
      m_nTypeStyle(0x1F), m_dwToolTipStyle(0)
{
    // The image sits 3 pixels in from the edge and shifts 1 pixel diagonally while pressed;
    // SetPressedStyle(0) below sets that shift again.
    m_ptImageOrg = {3, 3};
    m_ptPressedOffset = {1, 1};
    ZeroMemory(m_csIcons, sizeof(m_csIcons));
    ZeroMemory(m_csBitmaps, sizeof(m_csBitmaps));
    ZeroMemory(&m_csCallbacks, sizeof(m_csCallbacks));
    ZeroMemory(m_csSounds, sizeof(m_csSounds));
    m_szURL[0] = 0;
    // No repaint is asked for, because no window exists yet.
    SetDefaultColors(FALSE);
    SetPressedStyle(0, FALSE);
}

CImageButton::~CImageButton()
{
    // The old bitmap goes back into the cached DC first. Members are destroyed in reverse order,
    // so m_bmpBk is deleted before m_dcBk and must not be selected in it at that point.
    if (m_dcBk.m_hDC && m_pbmpOldBk)
        m_dcBk.SelectObject(m_pbmpOldBk);
    FreeResources();
    if (m_hCursor)
        ::DestroyCursor(m_hCursor);
    m_menuPopup.DestroyMenu();
}

// With bCheckForNULL TRUE, every non-null icon, bitmap and mask is destroyed; with FALSE the
// handles are only forgotten. Either way both record pairs end zeroed, which DrawItem reads as no
// image.
void CImageButton::FreeResources(BOOL bCheckForNULL)
{
    if (bCheckForNULL) {
        for (auto& ic : m_csIcons)
            if (ic.hIcon)
                ::DestroyIcon(ic.hIcon);
        for (auto& bm : m_csBitmaps) {
            if (bm.hBitmap)
                ::DeleteObject(bm.hBitmap);
            if (bm.hMask)
                ::DeleteObject(bm.hMask);
        }
    }
    ZeroMemory(m_csIcons, sizeof(m_csIcons));
    ZeroMemory(m_csBitmaps, sizeof(m_csBitmaps));
}

void CImageButton::PreSubclassWindow()
{
    UINT style = GetStyle();
    m_nTypeStyle = style & 0x1F;
    // Bit 0x2 is set in types such as BS_CHECKBOX (2) and BS_AUTOCHECKBOX (3), and it switches on
    // check-box behaviour.
    if (style & 0x2)
        m_bIsCheckBox = TRUE;
    // A default push button is remembered in m_bIsDefault and treated as a plain push button from
    // here on.
    if (m_nTypeStyle == BS_DEFPUSHBUTTON) {
        m_bIsDefault = TRUE;
        m_nTypeStyle = BS_PUSHBUTTON;
    }
    ASSERT(m_nTypeStyle != BS_OWNERDRAW);
    // Replacing the low five type bits with BS_OWNERDRAW makes the system send WM_DRAWITEM, which
    // MFC routes to DrawItem. SWP_FRAMECHANGED makes the new style take effect.
    ModifyStyle(0x1F, BS_OWNERDRAW, SWP_FRAMECHANGED);
    CButton::PreSubclassWindow();
}

BOOL CImageButton::PreTranslateMessage(MSG* pMsg)
{
    // The tooltip is created lazily on the first message and stays inactive until SetTooltipText
    // turns it on.
    if (!m_ToolTip.m_hWnd) {
        m_ToolTip.Create(this, m_dwToolTipStyle);
        m_ToolTip.Activate(FALSE);
        // A maximum width lets long tips wrap onto several lines at 400 pixels.
        m_ToolTip.SetMaxTipWidth(400);
    }
    if (m_ToolTip.m_hWnd)
        m_ToolTip.RelayEvent(pMsg);
    // A double-click is passed on as a button-down, so a fast second click presses the button
    // again.
    if (pMsg->message == WM_LBUTTONDBLCLK)
        pMsg->message = WM_LBUTTONDOWN;
    return CButton::PreTranslateMessage(pMsg);
}

void CImageButton::SetTooltipText(LPCTSTR lpszText, BOOL bActivate)
{
    // The window must exist, because the tool rectangle comes from its client area.
    if (!lpszText || !m_hWnd)
        return;
    if (!m_ToolTip.m_hWnd) {
        m_ToolTip.Create(this, m_dwToolTipStyle);
        m_ToolTip.Activate(FALSE);
        m_ToolTip.SetMaxTipWidth(400);
    }
    // The tool is added only once, with id 1 and the client rectangle at this moment; later calls
    // only change its text.
    if (int(m_ToolTip.SendMessage(TTM_GETTOOLCOUNT)) == 0) {
        CRect r;
        GetClientRect(&r);
        m_ToolTip.AddTool(this, lpszText, &r, 1);
    }
    m_ToolTip.UpdateTipText(lpszText, this, 1);
    m_ToolTip.Activate(bActivate);
}

UINT CImageButton::OnGetDlgCode()
{
    // Adds the push-button code so the dialog manager knows whether this is the default button.
    // That decides what Enter does and which button gets the default frame.
    UINT code = UINT(Default());
    code |= m_bIsDefault ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON;
    return code;
}

// A hollow brush keeps the parent's brush from painting over the face, since all drawing happens
// in DrawItem.
HBRUSH CImageButton::CtlColor(CDC*, UINT) { return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH)); }

void CImageButton::OnSysColorChange()
{
    Default();
    // The cached parent snapshot is dropped so PaintBk copies it again, and the colours are
    // reloaded from the new system colours.
    m_dcBk.DeleteDC();
    m_bmpBk.DeleteObject();
    m_pbmpOldBk = nullptr;
    SetDefaultColors(TRUE);
}

LRESULT CImageButton::OnSetStyle(WPARAM wParam, LPARAM lParam)
{
    // Trace for BS_DEFPUSHBUTTON (1): m_bIsDefault becomes TRUE, and (1 & ~0x14) | BS_OWNERDRAW
    // gives 0xB. The window keeps its owner-draw type while the dialog manager moves the default
    // between buttons.
    UINT type = UINT(wParam) & 0x1F;
    if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON)
        m_bIsDefault = type == BS_DEFPUSHBUTTON;
    return DefWindowProc(BM_SETSTYLE, (wParam & ~WPARAM(0x14)) | BS_OWNERDRAW, lParam);
}

LRESULT CImageButton::OnSetCheckMsg(WPARAM wParam, LPARAM)
{
    if (!m_bIsCheckBox)
        return Default();
    // BST_INDETERMINATE counts as checked, because m_nCheck holds only 0 or 1.
    SetCheck(wParam == BST_CHECKED || wParam == BST_INDETERMINATE, TRUE);
    return 0;
}

LRESULT CImageButton::OnGetCheckMsg(WPARAM, LPARAM)
{
    if (!m_bIsCheckBox)
        return Default();
    return GetCheck();
}

LRESULT CImageButton::OnMenuChar(UINT nChar, UINT nFlags, CMenu* pMenu)
{
    // While a popup is loaded, keys typed in one of its icon menus are matched to an item by the
    // menu itself.
    if (m_menuPopup.m_hMenu && pMenu && CIconMenu::IsMenu(pMenu))
        return m_menuPopup.FindKeyboardShortcut(nChar, nFlags, pMenu);
    return Default();
}

// Only items of an icon menu carry an icon-menu record: others go on as usual.
void CImageButton::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT mis)
{
    if (mis && mis->CtlType == ODT_MENU) {
        if (CIconMenu* menu = dynamic_cast<CIconMenu*>(CMenu::FromItemData(mis->itemData))) {
            menu->MeasureItem(mis);
            return;
        }
    }
    CButton::OnMeasureItem(nIDCtl, mis);
}

void CImageButton::OnEnable(BOOL bEnable)
{
    Default();
    if (!bEnable) {
        // Focus moves to the next tab stop, or to the parent when there is no other, so a disabled
        // button does not keep the keyboard focus.
        CWnd* parent = GetParent();
        HWND next = parent ? ::GetNextDlgTabItem(parent->m_hWnd, m_hWnd, FALSE) : nullptr;
        if (next && next != m_hWnd)
            ::SetFocus(next);
        else if (parent)
            parent->SetFocus();
        CancelHover();
    }
}

void CImageButton::OnKillFocus(CWnd*)
{
    // Losing focus, like cancel mode and deactivation below, drops the hover highlight so a flat
    // button does not stay lit.
    Default();
    CancelHover();
}

void CImageButton::OnCancelMode()
{
    Default();
    CancelHover();
}

void CImageButton::OnActivate(UINT nState, CWnd*, BOOL)
{
    Default();
    if (nState == WA_INACTIVE)
        CancelHover();
}

BOOL CImageButton::OnSetCursor(CWnd*, UINT, UINT)
{
    // A cursor set by SetBtnCursor replaces the default over the whole button; with none, default
    // handling chooses the cursor.
    if (m_hCursor) {
        ::SetCursor(m_hCursor);
        return TRUE;
    }
    return BOOL(Default());
}

void CImageButton::CancelHover()
{
    // Only flat buttons draw a hover state, so there is nothing to repaint otherwise.
    if (m_bIsFlat && m_bMouseOnButton) {
        m_bMouseOnButton = FALSE;
        Invalidate();
    }
}

void CImageButton::PlayRecord(int nRecord)
{
    // nRecord is 0 for the hover sound and 1 for the click sound, matching SetStateSound. A record
    // without a sound is skipped.
    const STRUCT_SOUND& s = m_csSounds[nRecord];
    if (s.lpszSound)
        g_playSound(g_playSoundCtx, s.lpszSound, s.hMod, s.dwFlags);
}

void CImageButton::OnMouseMove(UINT nFlags, CPoint point)
{
    Default();
    CPoint screen = point;
    ClientToScreen(&screen);
    // WindowFromPoint confirms that the cursor is over this button and not over a window covering
    // it.
    HWND under = ::WindowFromPoint(screen);
    // Moving in with the left button held, from a press that began elsewhere, does not start
    // hover.
    if ((nFlags & MK_LBUTTON) && !m_bMouseOnButton)
        return;
    if (!m_bIsFlat)
        return;
    if (under == m_hWnd) {
        // With m_bAlwaysTrack FALSE, hover shows only while the thread has an active window.
        if (m_bAlwaysTrack || ::GetActiveWindow()) {
            // Hover entry happens once and does three things: a repaint, the hover sound, and a
            // one-shot TME_LEAVE request. That request makes WM_MOUSELEAVE reach OnMouseLeave and
            // end the hover.
            if (!m_bMouseOnButton) {
                m_bMouseOnButton = TRUE;
                Invalidate();
                PlayRecord(0);
                TRACKMOUSEEVENT tme = {};
                tme.cbSize = sizeof(tme);
                tme.dwFlags = TME_LEAVE;
                tme.hwndTrack = m_hWnd;
                ::_TrackMouseEvent(&tme);
            }
        }
    } else {
        CancelHover();
    }
}

LRESULT CImageButton::OnMouseLeave(WPARAM, LPARAM)
{
    CancelHover();
    return 0;
}

// Returning FALSE from a reflected _EX handler lets the parent receive BN_CLICKED as well. The
// click sound plays first, then only one action runs: the check toggle, the popup menu or the web
// address, in that order.
BOOL CImageButton::OnClicked()
{
    SetFocus();
    PlayRecord(1);
    if (m_bIsCheckBox) {
        m_nCheck = !m_nCheck;
        Invalidate();
        return FALSE;
    }
    if (m_menuPopup.m_hMenu) {
        // The flag makes DrawItem draw the button pressed, and UpdateWindow paints that now,
        // before the menu loop takes over.
        m_bMenuDisplayed = TRUE;
        Invalidate();
        UpdateWindow();
        // Only the first submenu of the loaded menu is shown. The callback window receives its
        // handle in wParam beforehand, so it can change the items.
        HMENU popup = ::GetSubMenu(m_menuPopup.m_hMenu, 0);
        if (m_csCallbacks.hWnd)
            ::SendMessageW(m_csCallbacks.hWnd, m_csCallbacks.nMessage, reinterpret_cast<WPARAM>(popup),
                           m_csCallbacks.lParam);
        CRect r;
        GetWindowRect(&r);
        // TPM_RETURNCMD returns the chosen command instead of sending it, and 0 means nothing was
        // chosen. The menu drops from the button's bottom-left corner in screen coordinates.
        UINT cmd = popup ? UINT(::TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_NONOTIFY | TPM_RETURNCMD,
                                                r.left, r.bottom, 0, m_hParentWndMenu ? m_hParentWndMenu : m_hWnd,
                                                nullptr))
                         : 0;
        m_bMenuDisplayed = FALSE;
        Invalidate();
        // The command is posted only to m_hParentWndMenu, so with none set the choice goes
        // nowhere.
        if (cmd && m_hParentWndMenu)
            ::PostMessageW(m_hParentWndMenu, WM_COMMAND, MAKEWPARAM(cmd, 0), 0);
        return FALSE;
    }
    if (m_szURL[0])
        g_openUrl(g_openUrlCtx, m_szURL);
    return FALSE;
}

// Makes the button look see-through by drawing the parent's pixels that lie under it. The first
// call copies that area from the parent's DC into m_dcBk, and later calls reuse the copy until
// UseParentBackground or a system colour change clears it.
void CImageButton::PaintBk(CDC* pDC)
{
    CWnd* parent = GetParent();
    if (!parent)
        return;
    CRect client, window;
    GetClientRect(&client);
    GetWindowRect(&window);
    // Converting the window rectangle into parent client coordinates gives the source origin in
    // the parent's DC.
    parent->ScreenToClient(&window);
    if (!m_dcBk.m_hDC) {
        CClientDC parentDC(parent);
        m_dcBk.CreateCompatibleDC(&parentDC);
        m_bmpBk.CreateCompatibleBitmap(&parentDC, client.Width(), client.Height());
        m_pbmpOldBk = m_dcBk.SelectObject(&m_bmpBk);
        m_dcBk.BitBlt(0, 0, client.Width(), client.Height(), &parentDC, window.left, window.top, SRCCOPY);
    }
    pDC->BitBlt(0, 0, client.Width(), client.Height(), &m_dcBk, 0, 0, SRCCOPY);
}

void CImageButton::DrawItem(LPDRAWITEMSTRUCT lpDIS)
{
    CDC* pDC = CDC::FromHandle(lpDIS->hDC);
    // A check box looks pressed while checked, and a menu button looks pressed while its popup is
    // open.
    if (m_bIsCheckBox)
        m_bIsPressed = (lpDIS->itemState & ODS_SELECTED) || m_nCheck != 0;
    else
        m_bIsPressed = (lpDIS->itemState & ODS_SELECTED) || (m_menuPopup.m_hMenu && m_bMenuDisplayed);
    m_bIsFocused = (lpDIS->itemState & ODS_FOCUS) != 0;
    m_bIsDisabled = (lpDIS->itemState & ODS_DISABLED) != 0;

    CRect itemRect(lpDIS->rcItem);
    pDC->SetBkMode(TRANSPARENT);
    if (m_bDrawTransparent)
        PaintBk(pDC);
    else
        OnDrawBackground(pDC, &itemRect);
    OnDrawBorder(pDC, &itemRect);

    CString title;
    GetWindowText(title);
    // captionRect starts as the whole item and is narrowed by the image drawers, so the text lands
    // beside or below the image.
    CRect captionRect(lpDIS->rcItem);
    if (m_csIcons[0].hIcon)
        DrawTheIcon(pDC, !title.IsEmpty(), &lpDIS->rcItem, &captionRect, m_bIsPressed, m_bIsDisabled);
    if (m_csBitmaps[0].hBitmap) {
        // A white background colour turns the mask's set bits white in the SRCAND blit, so
        // transparent pixels leave the background untouched.
        pDC->SetBkColor(RGB(255, 255, 255));
        DrawTheBitmap(pDC, !title.IsEmpty(), &lpDIS->rcItem, &captionRect, m_bIsPressed, m_bIsDisabled);
    }
    if (!title.IsEmpty())
        DrawTheText(pDC, title, &lpDIS->rcItem, &captionRect, m_bIsPressed, m_bIsDisabled);

    // Raised buttons always show focus, and flat ones only when SetFlatFocus asks for it. The
    // rectangle sits 3 pixels inside the edge.
    if ((!m_bIsFlat || m_bDrawFlatFocus) && m_bIsFocused) {
        CRect focus = itemRect;
        focus.DeflateRect(3, 3);
        pDC->DrawFocusRect(&focus);
    }
}

DWORD CImageButton::OnDrawBackground(CDC* pDC, CRect* pRect)
{
    // A raised button that is focused or default gets a 1-pixel black frame, and the rectangle
    // shrinks by 1. The shrunk rectangle also reaches OnDrawBorder through pRect.
    if (!m_bIsFlat && (m_bIsFocused || m_bIsDefault)) {
        CBrush black(RGB(0, 0, 0));
        pDC->FrameRect(pRect, &black);
        pRect->DeflateRect(1, 1);
    }
    COLORREF c;
    // Hover or press takes precedence over focus, and focus over the resting colour.
    if (m_bMouseOnButton || m_bIsPressed)
        c = m_crColors[BTNST_COLOR_BK_IN];
    else if (m_bIsFocused)
        c = m_crColors[BTNST_COLOR_BK_FOCUS];
    else
        c = m_crColors[BTNST_COLOR_BK_OUT];
    pDC->FillSolidRect(pRect, c);
    return BTNST_OK;
}

DWORD CImageButton::OnDrawBorder(CDC* pDC, CRect* pRect)
{
    // An unpressed raised button gets a two-pixel 3D edge: highlight and light lines at the
    // top-left, dark and shadow lines at the bottom-right. A flat button shows a thin raised edge
    // only while hovered.
    if (!m_bIsPressed) {
        if (!m_bIsFlat) {
            CPen hilight(PS_SOLID, 1, ::GetSysColor(COLOR_BTNHILIGHT));
            CPen light(PS_SOLID, 1, ::GetSysColor(COLOR_3DLIGHT));
            CPen dark(PS_SOLID, 1, ::GetSysColor(COLOR_3DDKSHADOW));
            CPen shadow(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
            CPen* old = pDC->SelectObject(&hilight);
            pDC->MoveTo(pRect->left, pRect->bottom - 1);
            pDC->LineTo(pRect->left, pRect->top);
            pDC->LineTo(pRect->right, pRect->top);
            pDC->SelectObject(&light);
            pDC->MoveTo(pRect->left + 1, pRect->bottom - 1);
            pDC->LineTo(pRect->left + 1, pRect->top + 1);
            pDC->LineTo(pRect->right, pRect->top + 1);
            pDC->SelectObject(&dark);
            pDC->MoveTo(pRect->left, pRect->bottom - 1);
            pDC->LineTo(pRect->right - 1, pRect->bottom - 1);
            pDC->LineTo(pRect->right - 1, pRect->top - 1);
            pDC->SelectObject(&shadow);
            pDC->MoveTo(pRect->left + 1, pRect->bottom - 2);
            pDC->LineTo(pRect->right - 2, pRect->bottom - 2);
            pDC->LineTo(pRect->right - 2, pRect->top);
            pDC->SelectObject(old);
        } else if (m_bMouseOnButton && m_bDrawBorder) {
            pDC->Draw3dRect(pRect, ::GetSysColor(COLOR_BTNHILIGHT), ::GetSysColor(COLOR_BTNSHADOW));
        }
    } else {
        // When pressed, a raised button gets a plain shadow frame and a flat one a sunken edge,
        // with the colours swapped.
        if (!m_bIsFlat) {
            CBrush shadow(::GetSysColor(COLOR_BTNSHADOW));
            pDC->FrameRect(pRect, &shadow);
        } else if (m_bDrawBorder) {
            pDC->Draw3dRect(pRect, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHILIGHT));
        }
    }
    return BTNST_OK;
}

// Places the image in rpImage and trims rpTitle to the room left for the caption. Without a
// caption, a 100x30 button and a 16x16 image give left += (100 - 16) / 2 = 42 and top += (30 - 16)
// / 2 = 7. With the default alignment and a margin of 3, the image starts 3 pixels in and the
// title's left edge moves 16 + 3 = 19 to the right.
void CImageButton::PrepareImageRect(BOOL bHasTitle, RECT* rpItem, CRect* rpTitle, BOOL bIsPressed, DWORD dwWidth,
                                    DWORD dwHeight, CRect* rpImage)
{
    CRect btn(*rpItem);
    rpImage->CopyRect(&btn);
    int w = int(dwWidth), h = int(dwHeight);
    if (!bHasTitle) {
        rpImage->left += (btn.Width() - w) / 2;
        rpImage->top += (btn.Height() - h) / 2;
    } else {
        switch (m_byAlign) {
        case ST_ALIGN_VERT:
            rpImage->left += (btn.Width() - w) / 2;
            rpImage->top += m_ptImageOrg.y;
            // The caption starts below the image's height.
            rpTitle->top += h;
            break;
        case ST_ALIGN_HORIZ_RIGHT:
            // With a 100-wide title, a 16-wide image and a margin of 3, the title spans from 3 to
            // 100 - 16 - 3 = 81.
            rpTitle->right = rpTitle->Width() - w - m_ptImageOrg.x;
            rpTitle->left = m_ptImageOrg.x;
            rpImage->left = btn.right - w - m_ptImageOrg.x;
            rpImage->top += (btn.Height() - h) / 2;
            break;
        default:
            rpImage->left += m_ptImageOrg.x;
            rpTitle->left += w + m_ptImageOrg.x;
            rpImage->top += (btn.Height() - h) / 2;
            break;
        }
    }
    // Check boxes keep the image still, since pressed also means checked for them.
    if (bIsPressed && !m_bIsCheckBox)
        rpImage->OffsetRect(m_ptPressedOffset.x, m_ptPressedOffset.y);
}

void CImageButton::DrawTheIcon(CDC* pDC, BOOL bHasTitle, RECT* rpItem, CRect* rpCaption, BOOL bIsPressed,
                               BOOL bIsDisabled)
{
    // Record 0 shows while hovered or pressed; for a check box, pressed includes checked. Record 1
    // shows otherwise, falling back to 0 when only one icon was set.
    int index;
    if (m_bIsCheckBox)
        index = bIsPressed ? 0 : (m_csIcons[1].hIcon ? 1 : 0);
    else
        index = (m_bMouseOnButton || bIsPressed) ? 0 : (m_csIcons[1].hIcon ? 1 : 0);
    CRect image;
    PrepareImageRect(bHasTitle, rpItem, rpCaption, bIsPressed, m_csIcons[index].dwWidth, m_csIcons[index].dwHeight,
                     &image);
    // DSS_DISABLED draws the icon embossed when the button is disabled.
    pDC->DrawState(image.TopLeft(), image.Size(), m_csIcons[index].hIcon, bIsDisabled ? DSS_DISABLED : DSS_NORMAL,
                   static_cast<CBrush*>(nullptr));
}

void CImageButton::DrawTheBitmap(CDC* pDC, BOOL bHasTitle, RECT* rpItem, CRect* rpCaption, BOOL bIsPressed,
                                 BOOL bIsDisabled)
{
    int index;
    if (m_bIsCheckBox)
        index = bIsPressed ? 0 : (m_csBitmaps[1].hBitmap ? 1 : 0);
    else
        index = (m_bMouseOnButton || bIsPressed) ? 0 : (m_csBitmaps[1].hBitmap ? 1 : 0);
    // The image is chosen as in DrawTheIcon, record 0 while hovered or pressed and record 1
    // otherwise.
    const STRUCT_BITMAPS& b = m_csBitmaps[index];
    CRect image;
    PrepareImageRect(bHasTitle, rpItem, rpCaption, bIsPressed, b.dwWidth, b.dwHeight, &image);
    int w = int(b.dwWidth), h = int(b.dwHeight);
    HDC src = ::CreateCompatibleDC(pDC->m_hDC);
    if (!src)
        return;
    // For the disabled look, the bitmap is first composed over white in a scratch bitmap (mask
    // AND, then image OR), and DrawState embosses that result.
    if (bIsDisabled && m_bShowDisabledBitmap) {
        HDC tmp = ::CreateCompatibleDC(pDC->m_hDC);
        HBITMAP tmpBmp = ::CreateCompatibleBitmap(pDC->m_hDC, w, h);
        if (tmp && tmpBmp) {
            HGDIOBJ oldTmp = ::SelectObject(tmp, tmpBmp);
            ::PatBlt(tmp, 0, 0, w, h, WHITENESS);
            HGDIOBJ old = ::SelectObject(src, b.hMask);
            ::BitBlt(tmp, 0, 0, w, h, src, 0, 0, SRCAND);
            ::SelectObject(src, b.hBitmap);
            ::BitBlt(tmp, 0, 0, w, h, src, 0, 0, SRCPAINT);
            ::SelectObject(src, old);
            ::SelectObject(tmp, oldTmp);
            pDC->DrawState(image.TopLeft(), CSize(w, h), tmpBmp, DSS_DISABLED);
        }
        if (tmpBmp)
            ::DeleteObject(tmpBmp);
        if (tmp)
            ::DeleteDC(tmp);
    } else {
        // In normal drawing, the mask AND keeps the background where pixels are transparent and
        // blackens the opaque area, and the image OR then paints into it. This depends on
        // CreateBitmapMask having blackened the image's transparent pixels.
        HGDIOBJ old = ::SelectObject(src, b.hMask);
        ::BitBlt(pDC->m_hDC, image.left, image.top, w, h, src, 0, 0, SRCAND);
        ::SelectObject(src, b.hBitmap);
        ::BitBlt(pDC->m_hDC, image.left, image.top, w, h, src, 0, 0, SRCPAINT);
        ::SelectObject(src, old);
    }
    ::DeleteDC(src);
}

void CImageButton::DrawTheText(CDC* pDC, LPCTSTR lpszText, RECT*, CRect* rpCaption, BOOL bIsPressed,
                               BOOL bIsDisabled)
{
    // The pressed shift moves the caption rectangle itself, matching the image shift.
    if (bIsPressed && !m_bIsCheckBox)
        rpCaption->OffsetRect(m_ptPressedOffset.x, m_ptPressedOffset.y);
    CRect center = *rpCaption;
    // DT_CALCRECT only measures the wrapped text, which is then centred: in an 80x30 caption,
    // 40x14 text moves by (20, 8).
    pDC->DrawText(lpszText, -1, &center, DT_WORDBREAK | DT_CENTER | DT_CALCRECT);
    center.OffsetRect((rpCaption->Width() - center.Width()) / 2, (rpCaption->Height() - center.Height()) / 2);
    pDC->SetBkMode(TRANSPARENT);
    if (bIsDisabled) {
        // Disabled text is drawn twice, first in highlight one pixel down and right, then in
        // shadow on top, for an etched look.
        center.OffsetRect(1, 1);
        pDC->SetTextColor(::GetSysColor(COLOR_BTNHILIGHT));
        pDC->DrawText(lpszText, -1, &center, DT_WORDBREAK | DT_CENTER);
        center.OffsetRect(-1, -1);
        pDC->SetTextColor(::GetSysColor(COLOR_BTNSHADOW));
        pDC->DrawText(lpszText, -1, &center, DT_WORDBREAK | DT_CENTER);
        return;
    }
    if (m_bMouseOnButton || bIsPressed) {
        pDC->SetTextColor(m_crColors[BTNST_COLOR_FG_IN]);
        pDC->SetBkColor(m_crColors[BTNST_COLOR_BK_IN]);
    } else if (!m_bIsFocused) {
        pDC->SetTextColor(m_crColors[BTNST_COLOR_FG_OUT]);
        pDC->SetBkColor(m_crColors[BTNST_COLOR_BK_OUT]);
    } else {
        pDC->SetTextColor(m_crColors[BTNST_COLOR_FG_FOCUS]);
        pDC->SetBkColor(m_crColors[BTNST_COLOR_BK_FOCUS]);
    }
    pDC->DrawText(lpszText, -1, &center, DT_WORDBREAK | DT_CENTER);
}

DWORD CImageButton::SetFlat(BOOL bFlat, BOOL bRepaint)
{
    m_bIsFlat = bFlat;
    if (bRepaint && m_hWnd)
        Invalidate();
    return BTNST_OK;
}

DWORD CImageButton::SetPressedStyle(BYTE byStyle, BOOL bRepaint)
{
    // Style 0 shifts the pressed image one pixel right and down, and style 1 shifts it two pixels
    // down. Any other value changes nothing.
    switch (byStyle) {
    case 0:
        m_ptPressedOffset = {1, 1};
        break;
    case 1:
        m_ptPressedOffset = {0, 2};
        break;
    default:
        return BTNST_BADPARAM;
    }
    if (bRepaint && m_hWnd)
        Invalidate();
    return BTNST_OK;
}

DWORD CImageButton::SetCheck(int nCheck, BOOL bRepaint)
{
    // Buttons not in check-box mode ignore the call and still report success. Any non-zero value
    // becomes 1.
    if (!m_bIsCheckBox)
        return BTNST_OK;
    m_nCheck = nCheck ? 1 : 0;
    if (bRepaint && m_hWnd)
        Invalidate();
    return BTNST_OK;
}

DWORD CImageButton::SetDefaultColors(BOOL bRepaint)
{
    // All three states start with the same face and text system colours, so state differences come
    // only from borders and images until SetColor changes them.
    m_crColors[BTNST_COLOR_BK_IN] = ::GetSysColor(COLOR_BTNFACE);
    m_crColors[BTNST_COLOR_FG_IN] = ::GetSysColor(COLOR_BTNTEXT);
    m_crColors[BTNST_COLOR_BK_OUT] = ::GetSysColor(COLOR_BTNFACE);
    m_crColors[BTNST_COLOR_FG_OUT] = ::GetSysColor(COLOR_BTNTEXT);
    m_crColors[BTNST_COLOR_BK_FOCUS] = ::GetSysColor(COLOR_BTNFACE);
    m_crColors[BTNST_COLOR_FG_FOCUS] = ::GetSysColor(COLOR_BTNTEXT);
    if (bRepaint && m_hWnd)
        Invalidate();
    return BTNST_OK;
}

DWORD CImageButton::SetColor(BYTE byIndex, COLORREF crColor, BOOL bRepaint)
{
    // Valid indexes are the BTNST_COLOR values.
    if (byIndex >= BTNST_MAX_COLORS)
        return BTNST_INVALIDINDEX;
    m_crColors[byIndex] = crColor;
    if (bRepaint && m_hWnd)
        Invalidate();
    return BTNST_OK;
}

DWORD CImageButton::SetDrawBorder(BOOL bEnable, BOOL bRepaint)
{
    m_bDrawBorder = bEnable;
    if (bRepaint && m_hWnd)
        Invalidate();
    return BTNST_OK;
}

DWORD CImageButton::UseParentBackground(BOOL bRepaint)
{
    m_bDrawTransparent = TRUE;
    // The cached snapshot is released so the next PaintBk copies the parent afresh.
    if (m_dcBk.m_hDC && m_pbmpOldBk)
        m_dcBk.SelectObject(m_pbmpOldBk);
    m_dcBk.DeleteDC();
    m_bmpBk.DeleteObject();
    m_pbmpOldBk = nullptr;
    if (bRepaint && m_hWnd)
        Invalidate();
    return BTNST_OK;
}

DWORD CImageButton::SetURL(LPCTSTR lpszURL)
{
    // A null argument leaves the address empty, so clicks stop opening anything.
    ZeroMemory(m_szURL, sizeof(m_szURL));
    if (lpszURL)
        lstrcpynW(m_szURL, lpszURL, 260);  // at most 259 units and the terminator
    return BTNST_OK;
}

DWORD CImageButton::SetStateSound(LPCTSTR lpszSound, HMODULE hMod, BOOL bClick, BOOL bAsync)
{
    // bClick picks record 1 (click) or record 0 (hover), the indices PlayRecord uses.
    STRUCT_SOUND& s = m_csSounds[bClick ? 1 : 0];
    if (!lpszSound) {
        ZeroMemory(&s, sizeof(s));
        return BTNST_OK;
    }
    // A file name is copied into the record, so the caller's string need not outlive the call.
    // With a module, the caller's pointer is kept as is, so it may be a resource identifier and
    // must stay valid.
    if (!hMod) {
        ZeroMemory(s.szSound, sizeof(s.szSound));
        lstrcpynW(s.szSound, lpszSound, 260);  // at most 259 units and the terminator
        s.lpszSound = s.szSound;
    } else {
        s.lpszSound = lpszSound;
    }
    s.hMod = hMod;
    // SND_NODEFAULT keeps silence when the sound is missing instead of playing the system default.
    // SND_NOWAIT gives up when the device is busy.
    s.dwFlags = (hMod ? SND_RESOURCE : SND_FILENAME) | (bAsync ? SND_ASYNC : 0) | SND_NODEFAULT | SND_NOWAIT;
    return BTNST_OK;
}

DWORD CImageButton::LoadStateBitmaps(UINT nIdIn, COLORREF crIn, UINT nIdOut, COLORREF crOut)
{
    HINSTANCE inst = AfxGetResourceHandle();
    // nIdIn 0 yields no bitmap, which SetStateBitmaps treats as clearing the images.
    HBITMAP hIn = static_cast<HBITMAP>(::LoadImageW(inst, MAKEINTRESOURCEW(nIdIn), IMAGE_BITMAP, 0, 0, 0));
    HBITMAP hOut = nullptr;
    // The auto values are passed on as the sentinel handles -2 and -3, and SetStateBitmaps builds
    // the copy from them.
    if (nIdOut == BTNST_AUTO_GRAY || nIdOut == BTNST_AUTO_DARKER)
        hOut = reinterpret_cast<HBITMAP>(static_cast<INT_PTR>(static_cast<int>(nIdOut)));
    else if (nIdOut)
        hOut = static_cast<HBITMAP>(::LoadImageW(inst, MAKEINTRESOURCEW(nIdOut), IMAGE_BITMAP, 0, 0, 0));
    // A missing first image is a failure, not a request to clear the images.
    if (!hIn && nIdIn) {
        // A sentinel is not a real handle, so only a loaded second bitmap is deleted.
        if (hOut && nIdOut != BTNST_AUTO_GRAY && nIdOut != BTNST_AUTO_DARKER)
            ::DeleteObject(hOut);
        return BTNST_INVALIDBITMAP;
    }
    return SetStateBitmaps(hIn, crIn, hOut, crOut);
}

DWORD CImageButton::SetStateBitmaps(HBITMAP hIn, COLORREF crIn, HBITMAP hOut, COLORREF crOut)
{
    // Previous images are freed first, so any failure below leaves the button with none.
    FreeResources();
    if (!hIn) {
        if (m_hWnd)
            Invalidate();
        return BTNST_OK;
    }
    BITMAP bm = {};
    m_csBitmaps[0].hBitmap = hIn;
    m_csBitmaps[0].crTransparent = crIn;
    // -2 and -3 are BTNST_AUTO_GRAY and BTNST_AUTO_DARKER seen as handle values.
    const INT_PTR special = reinterpret_cast<INT_PTR>(hOut);
    if (!::GetObjectW(hIn, sizeof(bm), &bm)) {
        if (hOut && special != -2 && special != -3)
            ::DeleteObject(hOut);
        FreeResources();
        return BTNST_INVALIDBITMAP;
    }
    m_csBitmaps[0].dwWidth = DWORD(bm.bmWidth);
    m_csBitmaps[0].dwHeight = DWORD(bm.bmHeight);

    // The copy is made before CreateBitmapMask blackens hIn's transparent pixels. Those pixels
    // still hold crIn, ConvertedCopy skips them, and the copy reuses crIn as its own transparent
    // colour. A failed copy leaves hOut null and the button with one image.
    if (special == -2 || special == -3) {
        hOut = special == -2 ? ConvertedCopy(hIn, bm.bmWidth, bm.bmHeight, crIn, GreyOf)
                             : ConvertedCopy(hIn, bm.bmWidth, bm.bmHeight, crIn, DarkerOf);
        crOut = crIn;
    }
    // Record 1 owns the second image from here on, so every failure below frees it too.
    m_csBitmaps[1].hBitmap = hOut;
    m_csBitmaps[1].crTransparent = crOut;
    // The mask must exist before DrawTheBitmap runs, because every drawing path blits it.
    m_csBitmaps[0].hMask = CreateBitmapMask(hIn, DWORD(bm.bmWidth), DWORD(bm.bmHeight), crIn);
    if (!m_csBitmaps[0].hMask) {
        FreeResources();
        return BTNST_FAILEDMASK;
    }
    if (hOut) {
        BITMAP bo = {};
        if (!::GetObjectW(hOut, sizeof(bo), &bo)) {
            FreeResources();
            return BTNST_INVALIDBITMAP;
        }
        m_csBitmaps[1].dwWidth = DWORD(bo.bmWidth);
        m_csBitmaps[1].dwHeight = DWORD(bo.bmHeight);
        m_csBitmaps[1].hMask = CreateBitmapMask(hOut, DWORD(bo.bmWidth), DWORD(bo.bmHeight), crOut);
        if (!m_csBitmaps[1].hMask) {
            FreeResources();
            return BTNST_FAILEDMASK;
        }
    }
    if (m_hWnd)
        Invalidate();
    return BTNST_OK;
}

// Builds a one-bit mask in which pixels of crTransColor are 1. As a side effect, those pixels of
// the source bitmap turn black.
HBITMAP CImageButton::CreateBitmapMask(HBITMAP hSourceBitmap, DWORD dwWidth, DWORD dwHeight, COLORREF crTransColor)
{
    HBITMAP mask = ::CreateBitmap(int(dwWidth), int(dwHeight), 1, 1, nullptr);
    if (!mask)
        return nullptr;
    HDC src = ::CreateCompatibleDC(nullptr);
    HDC dst = ::CreateCompatibleDC(nullptr);
    if (!src || !dst) {
        if (src)
            ::DeleteDC(src);
        if (dst)
            ::DeleteDC(dst);
        ::DeleteObject(mask);
        return nullptr;
    }
    HGDIOBJ oldSrc = ::SelectObject(src, hSourceBitmap);
    HGDIOBJ oldDst = ::SelectObject(dst, mask);
    ::SetBkColor(src, crTransColor);
    ::BitBlt(dst, 0, 0, int(dwWidth), int(dwHeight), src, 0, 0, SRCCOPY);
    ::SetTextColor(src, RGB(255, 255, 255));
    ::SetBkColor(src, RGB(0, 0, 0));
    ::BitBlt(src, 0, 0, int(dwWidth), int(dwHeight), dst, 0, 0, SRCAND);
    ::SelectObject(src, oldSrc);
    ::SelectObject(dst, oldDst);
    ::DeleteDC(src);
    ::DeleteDC(dst);
    return mask;
}

DWORD CImageButton::SetStateIcons(HICON hIn, HICON hOut)
{
    // The icons are not copied. The stored handles are destroyed by FreeResources when replaced or
    // on destruction.
    FreeResources();
    HICON icons[2] = {hIn, hOut};
    for (int i = 0; i < 2; ++i) {
        if (!icons[i])
            continue;
        ICONINFO ii = {};
        if (!::GetIconInfo(icons[i], &ii)) {
            FreeResources();
            return BTNST_INVALIDBITMAP;
        }
        BITMAP bm = {};
        ::GetObjectW(ii.hbmColor ? ii.hbmColor : ii.hbmMask, sizeof(bm), &bm);
        m_csIcons[i].hIcon = icons[i];
        m_csIcons[i].dwWidth = DWORD(bm.bmWidth);
        // A monochrome icon has no colour bitmap, and its mask stacks two halves, so a 32x64 mask
        // gives a 32x32 icon.
        m_csIcons[i].dwHeight = DWORD(ii.hbmColor ? bm.bmHeight : bm.bmHeight / 2);
        if (ii.hbmColor)
            ::DeleteObject(ii.hbmColor);
        if (ii.hbmMask)
            ::DeleteObject(ii.hbmMask);
    }
    if (m_hWnd)
        Invalidate();
    return BTNST_OK;
}

DWORD CImageButton::SetMenu(UINT nMenu, HWND hParentWnd, BOOL bRepaint)
{
    // Any previous menu is destroyed first, and nMenu 0 just removes the popup. A failed load
    // returns BTNST_INVALIDBITMAP and leaves no menu.
    m_menuPopup.DestroyMenu();
    m_hParentWndMenu = nullptr;
    m_bMenuDisplayed = FALSE;
    if (nMenu) {
        if (!m_menuPopup.LoadMenu(nMenu))
            return BTNST_INVALIDBITMAP;
        m_hParentWndMenu = hParentWnd;
    }
    if (bRepaint && m_hWnd)
        Invalidate();
    return BTNST_OK;
}

DWORD CImageButton::SetMenuCallback(HWND hWnd, UINT nMessage, LPARAM lParam)
{
    // The message is sent to hWnd just before the popup opens, with the submenu handle as wParam
    // and this lParam. A null hWnd turns the callback off.
    m_csCallbacks.hWnd = hWnd;
    m_csCallbacks.nMessage = nMessage;
    m_csCallbacks.lParam = lParam;
    return BTNST_OK;
}

BOOL CImageButton::SetBtnCursor(HCURSOR hCursor)
{
    // The previous cursor is destroyed, and the new one is owned from now on, until it is replaced
    // or the destructor runs.
    if (m_hCursor)
        ::DestroyCursor(m_hCursor);
    m_hCursor = hCursor;
    return TRUE;
}
