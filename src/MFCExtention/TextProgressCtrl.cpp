/*
 * A window that answers the progress-bar messages itself and paints a bar with text over it. PBM
 * handlers keep range, position, step and colours in members; position changes go through
 * SetPosAndRedraw, which repaints at once only when the filled width in pixels changes.
 * m_nBarWidth caches that width, and -1 makes the next position change repaint whatever the width.
 * WM_SETTEXT and WM_GETTEXT keep the caption in m_strText, and an empty caption shows the
 * percentage. OnPaint fills the done and remaining parts and draws the text twice, clipped to each
 * part, so it reads against both.
 */
#include "MFCExtention/TextProgressCtrl.h"

#include "MFCExtention/MemDC.h"

#include <commctrl.h>

BEGIN_MESSAGE_MAP(CTextProgressCtrl, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_MESSAGE(PBM_SETRANGE, OnSetRange)
    ON_MESSAGE(PBM_SETRANGE32, OnSetRange32)
    ON_MESSAGE(PBM_GETRANGE, OnGetRange)
    ON_MESSAGE(PBM_SETPOS, OnSetPos)
    ON_MESSAGE(PBM_GETPOS, OnGetPos)
    ON_MESSAGE(PBM_DELTAPOS, OnDeltaPos)
    ON_MESSAGE(PBM_SETSTEP, OnSetStep)
    ON_MESSAGE(PBM_STEPIT, OnStepIt)
    ON_MESSAGE(PBM_SETBARCOLOR, OnSetBarColor)
    ON_MESSAGE(PBM_SETBKCOLOR, OnSetBkColor)
    ON_MESSAGE(PBM_SETTEXTCOLOR, OnSetTextColor)
    ON_MESSAGE(PBM_SETSHOWTEXT, OnSetShowText)
    ON_MESSAGE(WM_SETTEXT, OnSetText)
    ON_MESSAGE(WM_GETTEXT, OnGetText)
    ON_MESSAGE(WM_GETTEXTLENGTH, OnGetTextLength)
END_MESSAGE_MAP()

CTextProgressCtrl::CTextProgressCtrl()
    : m_crText(CLR_TEXTPROGRESS_DEFAULT), m_nPos(0), m_nStepSize(10), m_nMax(100), m_nMin(0), m_bShowText(TRUE),
      m_nBarWidth(-1), m_crBarClr(CLR_TEXTPROGRESS_DEFAULT), m_crBgClr(CLR_TEXTPROGRESS_DEFAULT)
{
}

CTextProgressCtrl::~CTextProgressCtrl() {}

BOOL CTextProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    LPCTSTR cls = AfxRegisterWndClass(0, ::LoadCursorW(nullptr, IDC_ARROW));
    // WS_CHILD is always added; the class has no background brush and the control fills its client
    // area itself.
    return CreateEx(0, cls, nullptr, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

COLORREF CTextProgressCtrl::BarColor() const
{
    // The default marker is resolved at paint time, so the bar follows the system colours until a
    // colour is set.
    return m_crBarClr == CLR_TEXTPROGRESS_DEFAULT ? ::GetSysColor(COLOR_HIGHLIGHT) : m_crBarClr;
}

COLORREF CTextProgressCtrl::BackColor() const
{
    return m_crBgClr == CLR_TEXTPROGRESS_DEFAULT ? ::GetSysColor(COLOR_WINDOW) : m_crBgClr;
}

// The filled part in pixels; 0 for an empty range (lower and upper equal).
int CTextProgressCtrl::Extent() const
{
    if (!m_hWnd || m_nMax <= m_nMin)
        return 0;
    CRect r;
    GetClientRect(&r);
    // Example: 200 pixels wide, range 0 to 50, position 20 gives 80.
    return int(double(r.Width()) * double(m_nPos - m_nMin) / double(m_nMax - m_nMin));
}

void CTextProgressCtrl::SetPosAndRedraw(int nPos)
{
    m_nPos = nPos;
    int extent = Extent();
    // Example: 200 pixels over 0 to 1000, single steps change the width only every 5 positions, so
    // most steps skip the repaint.
    if (extent != m_nBarWidth) {
        m_nBarWidth = extent;
        Invalidate();
        // UpdateWindow paints now, even when the caller's loop pumps no messages.
        UpdateWindow();
    }
}

LRESULT CTextProgressCtrl::OnSetRange(WPARAM, LPARAM lParam)
{
    // The old range is packed with the minimum in the low word and the maximum in the high word.
    LRESULT old = MAKELRESULT(m_nMin, m_nMax);
    // The 16-bit message limits both ends to 0 through 65535; PBM_SETRANGE32 takes full ints.
    m_nMin = LOWORD(lParam);
    m_nMax = HIWORD(lParam);
    // The range changes the pixel scale, so the cached width is dropped.
    m_nBarWidth = -1;
    Invalidate();
    return old;
}

LRESULT CTextProgressCtrl::OnSetRange32(WPARAM wParam, LPARAM lParam)
{
    LRESULT old = MAKELRESULT(m_nMin, m_nMax);
    m_nMin = int(wParam);
    m_nMax = int(lParam);
    m_nBarWidth = -1;
    Invalidate();
    return old;
}

LRESULT CTextProgressCtrl::OnGetRange(WPARAM wParam, LPARAM lParam)
{
    if (PBRANGE* r = reinterpret_cast<PBRANGE*>(lParam)) {
        r->iLow = m_nMin;
        r->iHigh = m_nMax;
    }
    // lParam may be null; a nonzero wParam asks for the low limit, zero for the high.
    return wParam ? m_nMin : m_nMax;
}

LRESULT CTextProgressCtrl::OnSetPos(WPARAM wParam, LPARAM)
{
    // Without a window the position is left unchanged and -1 comes back.
    if (!m_hWnd)
        return -1;
    int old = m_nPos;
    SetPosAndRedraw(int(wParam));
    return old;
}

LRESULT CTextProgressCtrl::OnDeltaPos(WPARAM wParam, LPARAM)
{
    int old = m_nPos;
    // wParam is taken as a signed delta, so negative values move the bar back.
    SetPosAndRedraw(m_nPos + int(wParam));
    return old;
}

LRESULT CTextProgressCtrl::OnSetStep(WPARAM wParam, LPARAM)
{
    int old = m_nStepSize;
    // Used by PBM_STEPIT; 10 until changed.
    m_nStepSize = int(wParam);
    return old;
}

LRESULT CTextProgressCtrl::OnStepIt(WPARAM, LPARAM)
{
    int old = m_nPos;
    SetPosAndRedraw(m_nPos + m_nStepSize);
    return old;
}

LRESULT CTextProgressCtrl::OnSetBarColor(WPARAM, LPARAM lParam)
{
    COLORREF old = m_crBarClr;
    m_crBarClr = COLORREF(lParam);
    Invalidate();
    return old;
}

LRESULT CTextProgressCtrl::OnSetBkColor(WPARAM, LPARAM lParam)
{
    COLORREF old = m_crBgClr;
    m_crBgClr = COLORREF(lParam);
    Invalidate();
    return old;
}

LRESULT CTextProgressCtrl::OnSetTextColor(WPARAM, LPARAM lParam)
{
    COLORREF old = m_crText;
    m_crText = COLORREF(lParam);
    Invalidate();
    return old;
}

LRESULT CTextProgressCtrl::OnSetShowText(WPARAM wParam, LPARAM)
{
    // Vertical bars never show text, whatever this flag says.
    m_bShowText = BOOL(wParam);
    Invalidate();
    return 0;
}

LRESULT CTextProgressCtrl::OnSetText(WPARAM, LPARAM lParam)
{
    LPCWSTR s = reinterpret_cast<LPCWSTR>(lParam);
    // A null pointer counts as empty text, which brings back the percentage; only a real change
    // repaints.
    CString text = s ? s : L"";
    if (text != m_strText) {
        m_strText = text;
        Invalidate();
    }
    return TRUE;
}

// At most count - 1 units and the terminator: the count includes the terminator.
LRESULT CTextProgressCtrl::OnGetText(WPARAM wParam, LPARAM lParam)
{
    LPWSTR out = reinterpret_cast<LPWSTR>(lParam);
    int count = int(wParam);
    if (!out || count <= 0)
        return 0;
    // Example: "Copying" with a count of 5 copies "Copy" plus the terminator and returns 4.
    int n = m_strText.GetLength() < count - 1 ? m_strText.GetLength() : count - 1;
    wmemcpy(out, m_strText, size_t(n));
    out[n] = 0;
    return n;
}

void CTextProgressCtrl::OnSize(UINT, int, int)
{
    Default();
    // After the resize the cached width no longer matches the client, so the next position change
    // repaints.
    m_nBarWidth = -1;
}

void CTextProgressCtrl::OnPaint()
{
    CPaintDC paint(this);
    // An empty or reversed range paints nothing; the CPaintDC still validates the window.
    if (m_nMin >= m_nMax)
        return;
    CRect client;
    GetClientRect(&client);
    CMemDC dc(&paint, &client);
    // The fraction is clamped to 0 through 1, so positions outside the range paint a full or empty
    // bar.
    double f = double(m_nPos - m_nMin) / double(m_nMax - m_nMin);
    if (f < 0)
        f = 0;
    if (f > 1)
        f = 1;
    CWnd* parent = GetParent();
    // The parent's font is used when it has one; otherwise the DC's default font.
    CFont* font = parent ? parent->GetFont() : nullptr;
    CFont* oldFont = font ? dc.SelectObject(font) : nullptr;
    CRect filled = client, rest = client;
    BOOL vertical = (GetStyle() & PBS_VERTICAL) != 0;
    if (vertical) {
        // Vertical bars fill from the bottom; horizontal ones from the left, e.g. 200 wide at 0.35
        // gives 70 filled pixels.
        filled.top = client.bottom - int(client.Height() * f);
        rest.bottom = filled.top;
    } else {
        filled.right = client.left + int(client.Width() * f);
        rest.left = filled.right;
    }
    dc.FillSolidRect(&filled, BarColor());
    dc.FillSolidRect(&rest, BackColor());
    if (m_bShowText && !vertical) {
        CString text = m_strText;
        if (text.IsEmpty())
            text.Format(L"%d%%", int(f * 100));
        dc.SetBkMode(TRANSPARENT);
        CRgn clip;
        // Text over the bar is drawn in the background colour and text over the rest in the bar
        // colour, so it stays readable where the bar crosses it; a set text colour overrides both.
        clip.CreateRectRgnIndirect(&filled);
        dc.SelectClipRgn(&clip);
        dc.SetTextColor(m_crText == CLR_TEXTPROGRESS_DEFAULT ? BackColor() : m_crText);
        dc.DrawText(text, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        CRgn clip2;
        clip2.CreateRectRgnIndirect(&rest);
        dc.SelectClipRgn(&clip2);
        dc.SetTextColor(m_crText == CLR_TEXTPROGRESS_DEFAULT ? BarColor() : m_crText);
        dc.DrawText(text, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        // The clip is removed before the font is restored and the memory DC goes.
        dc.SelectClipRgn(nullptr);
    }
    if (oldFont)
        dc.SelectObject(oldFont);
}
