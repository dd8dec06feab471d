/*
 * Draws a button entirely itself while remembering the kind it was created as (push button, check
 * box or radio button) in m_nKindStyle. PreSubclassWindow and OnSetStyle record that kind and
 * force BS_OWNERDRAW, so all painting comes through DrawItem. BuildColors derives a palette from
 * the system colours and keeps one solid pen per colour; it runs again when the bevel type or the
 * system colours change. The press helpers and BM_SETCHECK keep m_bPressed and m_nCheck. DrawItem
 * reads both and chooses mark drawing (box or circle) or a bevelled face from the kind, the bevel
 * type and BS_PUSHLIKE.
 */
#include "MFCExtention/BevelButton.h"

#include "MFCExtention/MemDC.h"

namespace {

COLORREF Halfway(COLORREF a, COLORREF b)
{
    // The midpoint truncates toward the first colour: mid(200, 101) = 200 + (-99)/2 = 151.
    auto mid = [](int x, int y) { return x + (y - x) / 2; };
    return RGB(mid(GetRValue(a), GetRValue(b)), mid(GetGValue(a), GetGValue(b)), mid(GetBValue(a), GetBValue(b)));
}

COLORREF Shifted(COLORREF c, int delta)
{
    // Each channel is clamped: a face channel of 230 shifted by 51 gives 255, not 281.
    auto clamp = [](int v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
    return RGB(clamp(GetRValue(c) + delta), clamp(GetGValue(c) + delta), clamp(GetBValue(c) + delta));
}

const int kMark = 12;  // the check mark square

} // namespace

BEGIN_MESSAGE_MAP(CBevelButton, CButton)
    ON_WM_LBUTTONDBLCLK()
    ON_WM_SYSCOLORCHANGE()
    ON_MESSAGE(BM_SETCHECK, OnSetCheck)
    ON_MESSAGE(BM_GETCHECK, OnGetCheck)
    ON_MESSAGE(BM_SETSTYLE, OnSetStyle)
END_MESSAGE_MAP()

CBevelButton::CBevelButton() : m_nType(BEVEL_TYPE_NORMAL), m_nKindStyle(BS_PUSHBUTTON), m_bPressed(FALSE), m_nCheck(0),
      m_bMouseDown(FALSE), m_bSpaceDown(FALSE)
{
    BuildColors();
}

void CBevelButton::BeginMousePress()
{
    m_bPressed = TRUE;
    m_bMouseDown = TRUE;
    SetFocus();
    // Capture keeps mouse moves and the release reaching this button after the pointer leaves it.
    SetCapture();
    Redraw();
}

void CBevelButton::FollowMousePress(CPoint point)
{
    if (!m_bMouseDown)
        return;
    CRect client;
    GetClientRect(&client);
    BOOL inside = client.PtInRect(point);
    // Only a change between inside and outside repaints, so sliding off the button shows it raised
    // and sliding back shows it pressed.
    if (inside != m_bPressed) {
        m_bPressed = inside;
        Redraw();
    }
}

BOOL CBevelButton::EndMousePress(CPoint point)
{
    if (!m_bMouseDown)
        return FALSE;
    m_bMouseDown = FALSE;
    // Capture is released only while this window still holds it.
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    CRect client;
    GetClientRect(&client);
    m_bPressed = FALSE;
    // TRUE only when the button is released over it; a release outside returns FALSE and repaints
    // the raised look.
    if (client.PtInRect(point))
        return TRUE;
    Redraw();
    return FALSE;
}

void CBevelButton::BeginSpacePress(UINT nChar, UINT nFlags)
{
    if (nChar != VK_SPACE) {
        // Keys other than the space bar get the control's default handling.
        Default();
        return;
    }
    // Held keys repeat: the first press counts.
    if (!m_bSpaceDown && !(nFlags & KF_REPEAT)) {
        m_bSpaceDown = TRUE;
        m_bPressed = TRUE;
        Redraw();
    }
}

BOOL CBevelButton::EndSpacePress(UINT nChar)
{
    if (nChar != VK_SPACE) {
        Default();
        return FALSE;
    }
    // A release with no recorded press, such as a space pressed before focus arrived, is not a
    // click.
    if (!m_bSpaceDown)
        return FALSE;
    m_bSpaceDown = FALSE;
    return TRUE;
}

CBevelButton::~CBevelButton()
{
    // Destroyed here, while the window still reaches this class's handlers.
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this)
        DestroyWindow();
    FreePens();
}

BOOL CBevelButton::Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CButton::Create(lpszCaption, dwStyle, rect, pParentWnd, nID);
}

void CBevelButton::SetBevelType(int nType, BOOL bRedraw)
{
    m_nType = nType;
    BuildColors();
    if (bRedraw && m_hWnd)
        Invalidate();
}

void CBevelButton::PreSubclassWindow()
{
    UINT kind = GetStyle() & BS_TYPEMASK;
    // An owner-draw style read back is taken as a push button, so m_nKindStyle never holds
    // BS_OWNERDRAW.
    m_nKindStyle = kind == BS_OWNERDRAW ? UINT(BS_PUSHBUTTON) : kind;
    ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
    CButton::PreSubclassWindow();
}

void CBevelButton::FreePens()
{
    for (CPen& p : m_pens)
        p.DeleteObject();
}

void CBevelButton::BuildColors()
{
    COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    m_colors[clrHighlight] = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    m_colors[clrFace] = face;
    m_colors[clrShadow] = ::GetSysColor(COLOR_BTNSHADOW);
    // For a soft bevel, light and face shadow are the face shifted by ±51: a face channel of 240
    // gives 255 and 189.
    if (m_nType == BEVEL_TYPE_SOFT) {
        m_colors[clrDkShadow] = ::GetSysColor(COLOR_WINDOWFRAME);
        m_colors[clrLight] = Shifted(face, 51);
        m_colors[clrFaceShadow] = Shifted(face, -51);
    } else {
        m_colors[clrDkShadow] = ::GetSysColor(COLOR_3DDKSHADOW);
        m_colors[clrLight] = ::GetSysColor(COLOR_3DLIGHT);
        m_colors[clrFaceShadow] = Halfway(face, m_colors[clrShadow]);
    }
    // For both types this is the midpoint between shadow and dark shadow, used for the inner
    // top-left edge of a sunken bevel.
    m_colors[clrShadowDark] = Halfway(m_colors[clrShadow], m_colors[clrDkShadow]);
    // The old pens are freed first, so each CPen is empty when CreatePen runs.
    FreePens();
    for (int i = 0; i < clrCount; ++i)
        m_pens[i].CreatePen(PS_SOLID, 1, m_colors[i]);
}

BOOL CBevelButton::IsCheckStyle() const
{
    return m_nKindStyle == BS_CHECKBOX || m_nKindStyle == BS_AUTOCHECKBOX || m_nKindStyle == BS_3STATE ||
           m_nKindStyle == BS_AUTO3STATE;
}

BOOL CBevelButton::IsRadioStyle() const
{
    // BEVEL_TYPE_RADIO makes any kind draw as a radio button.
    return m_nKindStyle == BS_RADIOBUTTON || m_nKindStyle == BS_AUTORADIOBUTTON || m_nType == BEVEL_TYPE_RADIO;
}

CRect CBevelButton::GetCheckRect() const
{
    CRect client;
    GetClientRect(&client);
    DWORD style = GetStyle();
    BOOL radio = IsRadioStyle();
    // With BS_LEFTTEXT the mark sits at the right edge: on a client 100 wide a check box starts at
    // 100 - 12 - 2 = 86.
    int left = (style & BS_LEFTTEXT) ? client.right - kMark - (radio ? 0 : 2) : client.left + (radio ? 1 : 0);
    int top;
    // BS_VCENTER is BS_TOP | BS_BOTTOM, so the masked value picks top, bottom or centre; a
    // 20-pixel client centres the box at top 3.
    if ((style & BS_VCENTER) == BS_TOP)
        top = client.top + 1;
    else if ((style & BS_VCENTER) == BS_BOTTOM)
        top = client.bottom - 15;
    else
        top = client.top + (client.Height() - kMark) / 2 - 1;
    return CRect(left, top, left + kMark, top + kMark);
}

void CBevelButton::Redraw()
{
    if (!m_hWnd)
        return;
    // A push-like button repaints whole and at once; otherwise only the mark square is
    // invalidated, as nothing else shows the press.
    if (GetStyle() & BS_PUSHLIKE) {
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    } else {
        CRect box = GetCheckRect();
        InvalidateRect(&box);
    }
}

void CBevelButton::NotifyClicked()
{
    HWND parent = ::GetParent(m_hWnd);
    if (parent)
        ::SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), BN_CLICKED), reinterpret_cast<LPARAM>(m_hWnd));
}

// A double click is taken as one more press, so quick clicks are not lost.
void CBevelButton::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    // Resending as a button-down lets the second click of a pair count as a press.
    SendMessage(WM_LBUTTONDOWN, nFlags, MAKELPARAM(point.x, point.y));
}

void CBevelButton::OnSysColorChange()
{
    // Default first hands the message to the control; the palette and pens are then rebuilt from
    // the new colours.
    Default();
    BuildColors();
    Invalidate();
}

LRESULT CBevelButton::OnSetCheck(WPARAM wParam, LPARAM)
{
    // Any value other than checked or indeterminate reads as unchecked; a repaint happens only on
    // a change.
    int check = wParam == BST_CHECKED ? 1 : wParam == BST_INDETERMINATE ? 2 : 0;
    if (check != m_nCheck) {
        m_nCheck = check;
        Redraw();
    }
    return 0;
}

// The kind may change; the button stays drawn by us.
LRESULT CBevelButton::OnSetStyle(WPARAM wParam, LPARAM lParam)
{
    UINT kind = UINT(wParam) & BS_TYPEMASK;
    if (kind != BS_OWNERDRAW)
        m_nKindStyle = kind;
    // The other style bits go through unchanged with BS_OWNERDRAW in place of the new kind, so
    // DrawItem keeps painting.
    return DefWindowProc(BM_SETSTYLE, (wParam & ~WPARAM(BS_TYPEMASK)) | BS_OWNERDRAW, lParam);
}

void CBevelButton::DrawBevel(CDC* pDC, CRect r, BOOL bSunken, BOOL bChecked, BOOL bDisabled)
{
    COLORREF fill = m_colors[clrFace];
    // A latched, enabled face takes the colour midway between face and highlight.
    if (bChecked && !bDisabled)
        fill = Halfway(m_colors[clrFace], m_colors[clrHighlight]);
    pDC->FillSolidRect(&r, fill);
    // Below 4 pixels the two edges would not fit, so only the fill is drawn.
    if (r.Width() < 4 || r.Height() < 4)
        return;
    // Outer and inner edge: top-left lines, then bottom-right lines.
    int outerTL, outerBR, innerTL, innerBR;
    // Sunken puts the dark pens top-left and the light ones bottom-right; disabled uses softer
    // bottom-right shadows.
    if (bSunken) {
        outerTL = clrDkShadow, innerTL = clrShadowDark, outerBR = clrHighlight, innerBR = clrLight;
    } else if (bDisabled) {
        outerTL = clrHighlight, innerTL = clrLight, outerBR = clrShadow, innerBR = clrFaceShadow;
    } else {
        outerTL = clrHighlight, innerTL = clrLight, outerBR = clrDkShadow, innerBR = clrShadow;
    }
    CPen* old = pDC->SelectObject(&m_pens[outerTL]);
    pDC->MoveTo(r.left, r.bottom - 2);
    pDC->LineTo(r.left, r.top);
    pDC->LineTo(r.right - 1, r.top);
    pDC->SelectObject(&m_pens[outerBR]);
    pDC->MoveTo(r.left, r.bottom - 1);
    pDC->LineTo(r.right - 1, r.bottom - 1);
    // LineTo leaves out its end point, so ending at r.top - 1 still paints the pixel at r.top.
    pDC->LineTo(r.right - 1, r.top - 1);
    pDC->SelectObject(&m_pens[innerTL]);
    pDC->MoveTo(r.left + 1, r.bottom - 3);
    pDC->LineTo(r.left + 1, r.top + 1);
    pDC->LineTo(r.right - 2, r.top + 1);
    pDC->SelectObject(&m_pens[innerBR]);
    pDC->MoveTo(r.left + 1, r.bottom - 2);
    pDC->LineTo(r.right - 2, r.bottom - 2);
    pDC->LineTo(r.right - 2, r.top);
    pDC->SelectObject(old);
}

void CBevelButton::DrawCheckMark(CDC* pDC, const CRect& box, int nCheck, BOOL bPressed, BOOL bDisabled)
{
    CRect inner = box;
    inner.DeflateRect(2, 2);
    // The inside of the well is window colour unless pressed or disabled.
    pDC->FillSolidRect(&inner, bPressed || bDisabled ? m_colors[clrFace] : ::GetSysColor(COLOR_WINDOW));
    // The well is drawn sunken: shadow and dark shadow top-left, highlight and light bottom-right.
    CPen* old = pDC->SelectObject(&m_pens[clrShadow]);
    pDC->MoveTo(box.left, box.bottom - 2);
    pDC->LineTo(box.left, box.top);
    pDC->LineTo(box.right - 1, box.top);
    pDC->SelectObject(&m_pens[clrHighlight]);
    pDC->MoveTo(box.left, box.bottom - 1);
    pDC->LineTo(box.right - 1, box.bottom - 1);
    pDC->LineTo(box.right - 1, box.top - 1);
    pDC->SelectObject(&m_pens[clrDkShadow]);
    pDC->MoveTo(box.left + 1, box.bottom - 3);
    pDC->LineTo(box.left + 1, box.top + 1);
    pDC->LineTo(box.right - 2, box.top + 1);
    pDC->SelectObject(&m_pens[clrLight]);
    pDC->MoveTo(box.left + 1, box.bottom - 2);
    pDC->LineTo(box.right - 2, box.bottom - 2);
    pDC->LineTo(box.right - 2, box.top);
    if (nCheck) {
        // A tick three pixels thick, in the text colour (grey when disabled or undecided).
        CPen tick(PS_SOLID, 1,
                  bDisabled || nCheck == 2 ? m_colors[clrShadow] : ::GetSysColor(COLOR_WINDOWTEXT));
        pDC->SelectObject(&tick);
        // Each of the three strokes goes two pixels down-right, then five up-right, one pixel
        // below the last; y starts five below the box top.
        int x = inner.left + 1, y = inner.top + 3;
        for (int i = 0; i < 3; ++i) {
            pDC->MoveTo(x, y + i);
            pDC->LineTo(x + 2, y + 2 + i);
            pDC->LineTo(x + 7, y - 3 + i);
        }
        // A member pen is selected before the tick pen goes out of scope, so the pen being
        // destroyed is not selected in the DC.
        pDC->SelectObject(&m_pens[clrFace]);
    }
    pDC->SelectObject(old);
}

void CBevelButton::DrawRadioMark(CDC* pDC, const CRect& box, int nCheck, BOOL bPressed, BOOL bDisabled)
{
    CBrush fill(bPressed || bDisabled ? m_colors[clrFace] : ::GetSysColor(COLOR_WINDOW));
    CBrush* oldBrush = pDC->SelectObject(&fill);
    CPen* oldPen = pDC->SelectObject(&m_pens[clrHighlight]);
    // The filled circle is drawn first; the two rings then paint over its edge.
    pDC->Ellipse(&box);
    // Upper-left halves of the two rings in the shadows, lower-right halves in the lights.
    auto ring = [&](const CRect& r, int tl, int br) {
        pDC->SelectObject(&m_pens[tl]);
        ::Arc(pDC->m_hDC, r.left, r.top, r.right, r.bottom, r.right, r.top, r.left, r.bottom);
        pDC->SelectObject(&m_pens[br]);
        ::Arc(pDC->m_hDC, r.left, r.top, r.right, r.bottom, r.left, r.bottom, r.right, r.top);
    };
    ring(box, clrShadow, clrHighlight);
    CRect inner = box;
    inner.DeflateRect(1, 1);
    ring(inner, clrDkShadow, clrLight);
    if (nCheck) {
        CBrush dot(bDisabled ? m_colors[clrShadow] : ::GetSysColor(COLOR_WINDOWTEXT));
        pDC->SelectObject(&dot);
        pDC->SelectObject(&m_pens[bDisabled ? clrShadow : clrDkShadow]);
        // The dot is inset 3 pixels on each side of the mark box.
        CRect d(box.left + 3, box.top + 3, box.right - 3, box.bottom - 3);
        pDC->Ellipse(&d);
        // The old brush goes back before the dot brush is destroyed.
        pDC->SelectObject(oldBrush);
    }
    pDC->SelectObject(oldBrush);
    pDC->SelectObject(oldPen);
}

void CBevelButton::DrawCaption(CDC* pDC, CRect r, UINT nFormat, BOOL bDisabled, BOOL bFocus)
{
    CString text;
    GetWindowText(text);
    pDC->SetBkMode(TRANSPARENT);
    if (!text.IsEmpty()) {
        if (bDisabled) {
            // Engraved: the light copy one pixel down and right, the shadow copy over it.
            CRect lit = r;
            lit.OffsetRect(1, 1);
            pDC->SetTextColor(m_colors[clrHighlight]);
            pDC->DrawText(text, &lit, nFormat);
            pDC->SetTextColor(m_colors[clrShadow]);
        } else {
            pDC->SetTextColor(::GetSysColor(COLOR_BTNTEXT));
        }
        pDC->DrawText(text, &r, nFormat);
    }
    if (bFocus) {
        CRect f = r;
        // Only single-line, uncentred captions get a focus rectangle fitted to the text; others
        // use the whole rectangle.
        if (!text.IsEmpty() && (nFormat & DT_SINGLELINE) && !(nFormat & DT_CENTER)) {
            // Around the text only.
            CRect calc = r;
            // The vertical flags are removed for measuring, and placement is computed here: 14
            // pixels of text in a 20-pixel rectangle with DT_VCENTER start 3 below the top.
            pDC->DrawText(text, &calc, (nFormat & ~UINT(DT_VCENTER | DT_BOTTOM)) | DT_CALCRECT);
            int h = calc.Height();
            f.top = (nFormat & DT_BOTTOM) ? r.bottom - h : (nFormat & DT_VCENTER) ? r.top + (r.Height() - h) / 2 : r.top;
            f.bottom = f.top + h;
            if (nFormat & DT_RIGHT)
                f.left = r.right - calc.Width();
            else
                f.right = r.left + calc.Width();
            f.InflateRect(1, 1);
        }
        pDC->SetTextColor(::GetSysColor(COLOR_BTNTEXT));
        pDC->SetBkColor(m_colors[clrFace]);
        pDC->DrawFocusRect(&f);
    }
}

void CBevelButton::DrawItem(LPDRAWITEMSTRUCT lpDIS)
{
    if (!lpDIS)
        return;
    CRect client = lpDIS->rcItem;
    CDC* out = CDC::FromHandle(lpDIS->hDC);
    CMemDC dc(out, &client);
    CFont* font = GetFont();
    CFont* oldFont = font ? dc.SelectObject(font) : nullptr;
    DWORD style = GetStyle();
    BOOL disabled = (lpDIS->itemState & ODS_DISABLED) != 0;
    BOOL focus = (lpDIS->itemState & ODS_FOCUS) != 0;
    // Push-like check boxes and radio buttons take the push branch and stay sunken while checked.
    BOOL markKind = (IsCheckStyle() || IsRadioStyle()) && !(style & BS_PUSHLIKE);

    if (markKind) {
        dc.FillSolidRect(&client, m_colors[clrFace]);
        CRect box = GetCheckRect();
        if (IsRadioStyle())
            DrawRadioMark(&dc, box, m_nCheck, m_bPressed, disabled);
        else
            DrawCheckMark(&dc, box, m_nCheck, m_bPressed, disabled);
        CRect text = client;
        if (style & BS_LEFTTEXT)
            text.right = box.left - 4;
        else
            text.left = box.right + 4;
        UINT fmt = DT_SINGLELINE | ((style & BS_LEFTTEXT) ? DT_RIGHT : DT_LEFT);
        if ((style & BS_VCENTER) == BS_TOP)
            fmt |= DT_TOP;
        else if ((style & BS_VCENTER) == BS_BOTTOM)
            fmt |= DT_BOTTOM;
        else
            fmt |= DT_VCENTER;
        DrawCaption(&dc, text, fmt, disabled, focus);
    } else {
        // Pressed counts both the system's selected state and the press this class tracks itself.
        BOOL held = (lpDIS->itemState & ODS_SELECTED) || m_bPressed;
        BOOL latched = IsLatched() || ((IsCheckStyle() || IsRadioStyle()) && m_nCheck);
        CRect face = client;
        // A focused or default button that is enabled gets a dark frame, and the bevel shrinks by
        // one pixel inside it.
        BOOL outline = (focus || m_nKindStyle == BS_DEFPUSHBUTTON) && !disabled;
        if (outline) {
            // The focused (default) button carries a dark outline around its bevel.
            CBrush frame(m_colors[clrDkShadow]);
            dc.FrameRect(&face, &frame);
            face.DeflateRect(1, 1);
        }
        // The lighter latched fill shows only while the button is not being pressed.
        DrawBevel(&dc, face, held || latched, latched && !held, disabled);
        CRect text = face;
        text.DeflateRect(3, 3);
        // The caption shifts one pixel down and right while the face is sunken.
        if (held || latched)
            text.OffsetRect(1, 1);
        // Focus is left out here and drawn next around the face, inset 3 pixels.
        DrawCaption(&dc, text, DT_SINGLELINE | DT_CENTER | DT_VCENTER, disabled, FALSE);
        if (focus) {
            CRect f = face;
            f.DeflateRect(3, 3);
            dc.SetTextColor(::GetSysColor(COLOR_BTNTEXT));
            dc.SetBkColor(m_colors[clrFace]);
            dc.DrawFocusRect(&f);
        }
    }
    // The saved font goes back before the memory DC is destroyed.
    if (oldFont)
        dc.SelectObject(oldFont);
}
