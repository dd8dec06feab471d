/*
 * Paints a static control itself from state that the setters keep: colours, brushes, the font
 * description m_lf (rebuilt into m_font) and mode flags, with each setter then repainting. OnPaint
 * draws from that state, through an off-screen bitmap unless the label is transparent, and reads
 * the blink phase that a timer flips. A click either hands the window text to the open function in
 * g_open with g_openCtx, which every label shares, or sends the parent NM_LINKCLICK. WM_SETTEXT is
 * taken over so that new text is stored without the control drawing it.
 */
#include "MFCExtention/Label.h"

#include <shellapi.h>

namespace {

BOOL DefaultOpen(void*, LPCWSTR pszTarget)
{
    // ShellExecuteW returns a value above 32 on success and an error code otherwise, so any error
    // gives FALSE.
    return INT_PTR(::ShellExecuteW(nullptr, L"open", pszTarget, nullptr, nullptr, SW_SHOWNORMAL)) > 32;
}

CLabel::OpenLinkFn g_open = DefaultOpen;
void* g_openCtx = nullptr;

const UINT_PTR kBlinkTimer = 1;

} // namespace

void CLabel::SetOpenSeam(OpenLinkFn fn, void* ctx)
{
    // A null function restores the shell default; ctx is passed unchanged to each later call.
    g_open = fn ? fn : DefaultOpen;
    g_openCtx = ctx;
}

BEGIN_MESSAGE_MAP(CLabel, CStatic)
    ON_WM_PAINT()
    ON_WM_TIMER()
    ON_WM_LBUTTONDOWN()
    ON_WM_SETCURSOR()
    ON_WM_SYSCOLORCHANGE()
    ON_MESSAGE(WM_SETTEXT, OnSetText)
END_MESSAGE_MAP()

CLabel::CLabel()
    : m_crText(::GetSysColor(COLOR_WINDOWTEXT)), m_cr3DHiliteColor(RGB(255, 255, 255)),
      m_hwndBrush(::CreateSolidBrush(::GetSysColor(COLOR_BTNFACE))), m_hBackBrush(nullptr), m_lf(),
      m_bState(FALSE), m_bTimer(FALSE), m_bLink(TRUE), m_bTransparent(FALSE), m_bFont3d(FALSE),
      m_bToolTips(FALSE), m_bRotation(FALSE), m_Type(0), m_hCursor(nullptr), m_3dType(0)
{
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(m_lf), &m_lf);
    // Every font setter edits m_lf and rebuilds from it, so the other attributes of this stock
    // font stay as they are.
    m_font.CreateFontIndirect(&m_lf);
}

CLabel::~CLabel()
{
    m_font.DeleteObject();
    if (m_hwndBrush)
        ::DeleteObject(m_hwndBrush);
    if (m_hBackBrush)
        ::DeleteObject(m_hBackBrush);
}

void CLabel::ReconstructFont()
{
    // A CFont holds one handle, so the old font is deleted before the new one is made.
    m_font.DeleteObject();
    BOOL ok = m_font.CreateFontIndirect(&m_lf);
    ASSERT(ok);
    (void)ok;
}

void CLabel::RedrawNow()
{
    // Before the window exists this does nothing; the stored state shows at the first paint.
    if (m_hWnd)
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

CLabel& CLabel::SetBkColor(COLORREF crBkgnd)
{
    // Replacing the brush deletes the old one. No erase is needed because OnPaint fills the whole
    // client area.
    if (m_hBackBrush)
        ::DeleteObject(m_hBackBrush);
    m_hBackBrush = ::CreateSolidBrush(crBkgnd);
    if (m_hWnd)
        Invalidate(FALSE);
    return *this;
}

CLabel& CLabel::SetTextColor(COLORREF crText)
{
    m_crText = crText;
    RedrawNow();
    return *this;
}

CLabel& CLabel::SetText(const CString& strText)
{
    // Without a window the text is not kept.
    if (m_hWnd) {
        SetWindowText(strText);
        Invalidate(FALSE);
    }
    return *this;
}

CLabel& CLabel::SetFontBold(BOOL bBold)
{
    m_lf.lfWeight = bBold ? FW_BOLD : FW_NORMAL;
    ReconstructFont();
    RedrawNow();
    return *this;
}

CLabel& CLabel::SetFontName(const CString& strFont)
{
    // Names longer than LF_FACESIZE - 1 characters are cut short.
    lstrcpynW(m_lf.lfFaceName, strFont, LF_FACESIZE);
    ReconstructFont();
    RedrawNow();
    return *this;
}

CLabel& CLabel::SetFontUnderline(BOOL bSet)
{
    m_lf.lfUnderline = BYTE(bSet ? 1 : 0);
    ReconstructFont();
    RedrawNow();
    return *this;
}

CLabel& CLabel::SetFontItalic(BOOL bSet)
{
    m_lf.lfItalic = BYTE(bSet ? 1 : 0);
    ReconstructFont();
    RedrawNow();
    return *this;
}

CLabel& CLabel::SetFontSize(int nSize)
{
    CFont tmp;
    // Points go to tenths, so 12 becomes 120, and the temporary font yields the logical height. On
    // failure the old height and width stay.
    if (tmp.CreatePointFont(nSize * 10, m_lf.lfFaceName)) {
        LOGFONTW lf = {};
        tmp.GetLogFont(&lf);
        m_lf.lfHeight = lf.lfHeight;
        m_lf.lfWidth = lf.lfWidth;
    }
    ReconstructFont();
    RedrawNow();
    return *this;
}

CLabel& CLabel::SetSunken(BOOL bSet)
{
    if (m_hWnd)
        ModifyStyleEx(bSet ? 0 : WS_EX_STATICEDGE, bSet ? WS_EX_STATICEDGE : 0, SWP_FRAMECHANGED);
    return *this;
}

CLabel& CLabel::SetBorder(BOOL bSet)
{
    if (m_hWnd)
        ModifyStyle(bSet ? 0 : WS_BORDER, bSet ? WS_BORDER : 0, SWP_FRAMECHANGED);
    return *this;
}

CLabel& CLabel::SetTransparent(BOOL bSet)
{
    m_bTransparent = bSet;
    if (m_hWnd) {
        ModifyStyleEx(0, WS_EX_TRANSPARENT);
        InvalidateRect(nullptr, TRUE);
        UpdateWindow();
    }
    return *this;
}

CLabel& CLabel::SetBlinkText(BOOL bBlink)
{
    // Both blink setters share kBlinkTimer. Each phase lasts 500 ms, so the text hides and shows
    // once a second.
    if (m_bTimer && m_hWnd)
        KillTimer(kBlinkTimer);
    if (bBlink) {
        m_bState = FALSE;
        m_bTimer = TRUE;
        if (m_hWnd)
            SetTimer(kBlinkTimer, 500, nullptr);
        // OnPaint acts on type 1: in the FALSE phase the text takes the background brush colour,
        // or black when there is no brush.
        m_Type = 1;
    } else {
        m_Type = 0;
    }
    return *this;
}

CLabel& CLabel::SetBlinkBackground(BOOL bBlink)
{
    if (m_bTimer && m_hWnd)
        KillTimer(kBlinkTimer);
    if (bBlink) {
        m_bState = FALSE;
        m_bTimer = TRUE;
        if (m_hWnd)
            SetTimer(kBlinkTimer, 500, nullptr);
        m_Type = 2;
    }
    return *this;
}

CLabel& CLabel::SetLink(BOOL bLink, BOOL bOpenWithShell)
{
    m_bLink = bLink;
    m_bToolTips = bOpenWithShell;
    // A static control without SS_NOTIFY lets clicks pass through, so this style decides whether
    // OnLButtonDown runs.
    if (m_hWnd)
        ModifyStyle(bLink ? 0 : SS_NOTIFY, bLink ? SS_NOTIFY : 0);
    return *this;
}

CLabel& CLabel::SetLinkCursor(HCURSOR hCursor)
{
    m_hCursor = hCursor;
    return *this;
}

CLabel& CLabel::SetText3D(BOOL bSet, int nType)
{
    m_bFont3d = bSet;
    // A nonzero nType puts the highlight copy one pixel down and right; zero puts it one pixel up
    // and left.
    m_3dType = nType;
    RedrawNow();
    return *this;
}

CLabel& CLabel::SetRotationAngle(UINT nAngle, BOOL bRotation)
{
    // Angles are in tenths of a degree: 90 becomes 900.
    m_lf.lfEscapement = m_lf.lfOrientation = LONG(nAngle * 10);
    m_bRotation = bRotation;
    ReconstructFont();
    RedrawNow();
    return *this;
}

CLabel& CLabel::SetText3DHiliteColor(COLORREF cr3DHiliteColor)
{
    m_cr3DHiliteColor = cr3DHiliteColor;
    RedrawNow();
    return *this;
}

// The static control's own text handling paints at once with its own font (seen under Wine):
// store the text through the default window procedure with drawing off, then paint ourselves.
// Redrawing back on sets WS_VISIBLE, so a hidden label is left as it is: it paints nothing anyway.
LRESULT CLabel::OnSetText(WPARAM wParam, LPARAM lParam)
{
    const bool shown = (GetStyle() & WS_VISIBLE) != 0;
    if (shown)
        ::SendMessageW(m_hWnd, WM_SETREDRAW, FALSE, 0);
    LRESULT r = DefWindowProc(WM_SETTEXT, wParam, lParam);
    if (shown)
        ::SendMessageW(m_hWnd, WM_SETREDRAW, TRUE, 0);
    // A transparent label needs the parent's background behind the old text first.
    if (m_bTransparent) {
        CWnd* parent = GetParent();
        if (parent) {
            CRect r2;
            GetWindowRect(&r2);
            parent->ScreenToClient(&r2);
            // The label's screen rectangle is mapped into the parent's client coordinates.
            parent->InvalidateRect(&r2, TRUE);
        }
    }
    InvalidateRect(nullptr, TRUE);
    return r;
}

void CLabel::OnPaint()
{
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    CString text;
    GetWindowText(text);

    CDC memDC;
    CBitmap bmp;
    CDC* pDC = &dc;
    CBitmap* oldBmp = nullptr;
    // Opaque labels are composed in a client-sized bitmap and copied out in one BitBlt.
    // Transparent ones draw straight over what the parent painted.
    if (!m_bTransparent) {
        memDC.CreateCompatibleDC(&dc);
        bmp.CreateCompatibleBitmap(&dc, rc.Width(), rc.Height());
        oldBmp = memDC.SelectObject(&bmp);
        pDC = &memDC;
    }
    int oldMode = pDC->SetBkMode(TRANSPARENT);
    COLORREF oldText = pDC->SetTextColor(m_crText);
    CFont* oldFont = pDC->SelectObject(&m_font);

    if (!m_bTransparent)
        ::FillRect(pDC->m_hDC, &rc, m_hBackBrush ? m_hBackBrush : m_hwndBrush);

    if (m_Type == 1 && !m_bState) {
        LOGBRUSH lb = {};
        if (m_hBackBrush)
            ::GetObjectW(m_hBackBrush, sizeof(lb), &lb);
        pDC->SetTextColor(m_hBackBrush ? lb.lbColor : RGB(0, 0, 0));
    }

    DWORD style = GetStyle();
    UINT format;
    // The alignment styles map to DrawText flags; otherwise words wrap.
    if (style & SS_CENTER)
        format = DT_CENTER;
    else if (style & SS_RIGHT)
        format = DT_RIGHT;
    else if (style & 0xC)
        format = 0;
    else
        format = DT_WORDBREAK;
    // DT_VCENTER works only with DT_SINGLELINE, so vertical centring applies only to text without
    // a CRLF pair.
    if (style & SS_CENTERIMAGE) {
        format = DT_CENTER;
        if (text.Find(L"\r\n") < 0)
            format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    }

    if (m_bRotation) {
        UINT oldAlign = pDC->SetTextAlign(TA_BASELINE | TA_LEFT);
        POINT oldOrg;
        ::GetViewportOrgEx(pDC->m_hDC, &oldOrg);
        // For a 100 x 40 client area the origin moves to (50, 20). The baseline starts there and
        // runs along the font's escapement.
        pDC->SetViewportOrg(rc.Width() / 2, rc.Height() / 2);
        pDC->TextOut(0, 0, text);
        pDC->SetViewportOrg(oldOrg.x, oldOrg.y);
        pDC->SetTextAlign(oldAlign);
    } else {
        pDC->DrawText(text, &rc, format);
        // The highlight copy is drawn last so it lies on top of the main text.
        if (m_bFont3d) {
            pDC->SetTextColor(m_cr3DHiliteColor);
            if (m_3dType)
                rc.OffsetRect(1, 1);
            else
                rc.OffsetRect(-1, -1);
            pDC->DrawText(text, &rc, format);
            GetClientRect(&rc);
        }
    }

    pDC->SetBkMode(oldMode);
    pDC->SelectObject(oldFont);
    pDC->SetTextColor(oldText);
    // The old bitmap goes back into memDC before both are destroyed.
    if (!m_bTransparent) {
        dc.BitBlt(0, 0, rc.Width(), rc.Height(), &memDC, 0, 0, SRCCOPY);
        memDC.SelectObject(oldBmp);
    }
}

void CLabel::OnTimer(UINT_PTR nIDEvent)
{
    // The erase and UpdateWindow show the new phase at once.
    m_bState = !m_bState;
    InvalidateRect(nullptr, TRUE);
    UpdateWindow();
    (void)nIDEvent;
    Default();
}

void CLabel::OnLButtonDown(UINT, CPoint)
{
    if (m_bToolTips) {
        CString text;
        GetWindowText(text);
        g_open(g_openCtx, text);
    } else {
        CWnd* parent = GetParent();
        if (parent) {
            NMHDR nm = {};
            nm.hwndFrom = m_hWnd;
            nm.idFrom = UINT_PTR(GetDlgCtrlID());
            nm.code = NM_LINKCLICK;
            // SendMessage is synchronous, so the NMHDR on the stack stays valid while the parent
            // reads it.
            parent->SendMessage(WM_NOTIFY, WPARAM(nm.idFrom), reinterpret_cast<LPARAM>(&nm));
        }
    }
    Default();
}

BOOL CLabel::OnSetCursor(CWnd*, UINT, UINT)
{
    // Returning TRUE keeps the default handling from setting the class cursor again.
    if (m_hCursor) {
        ::SetCursor(m_hCursor);
        return TRUE;
    }
    return BOOL(Default());
}

void CLabel::OnSysColorChange()
{
    if (m_hwndBrush)
        ::DeleteObject(m_hwndBrush);
    // Only the face brush follows the system colours; a brush from SetBkColor stays as it is.
    m_hwndBrush = ::CreateSolidBrush(::GetSysColor(COLOR_BTNFACE));
    RedrawNow();
}
