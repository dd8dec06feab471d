/*
 * A progress bar drawn from a nine-piece skin, placed over a placeholder control or in a pane of
 * the main window's status bar. An optional text line shows a message, a percentage and timing
 * figures. SetBitmap cuts the skin into an image list fitted to the bar's thickness. The position
 * fields are guarded by m_lock and may be set from any thread, while Display hands resizing, text
 * writing and repainting to the window's own thread. RefreshPanes updates the text and decides
 * whether to repaint, CalcBarPositions turns positions into pixel offsets, and OnPaint redraws
 * only the changed pieces into an offscreen bitmap.
 */
#include "MFCExtention/BitmapProgress.h"

#include <commctrl.h>

#include <vector>

namespace {

const COLORREF kTransparent = RGB(0, 255, 255);  // cyan pixels of a skin show what lies beneath
const UINT kStatusBarId = 0xE801;
const UINT kIdleMessageId = 0xE001;  // the program's idle text for the status bar, "Ready" without one
const UINT WM_REFRESH_REQUEST = WM_USER + 0x201;

// Control and timer ids unique to each bar.
UINT NextBarId()
{
    // Each call gives a new value, starting at 0x7E01; the interlocked increment keeps bars made
    // on different threads apart. The constructor takes one value for the timer and Create takes
    // another for the control.
    static LONG next = 0x7E00;
    return UINT(InterlockedIncrement(&next));
}

ULONGLONG Ticks(const SYSTEMTIME& st)
{
    FILETIME ft;
    ::SystemTimeToFileTime(&st, &ft);
    // The FILETIME becomes one 64-bit count of 100-nanosecond intervals, so two times can be
    // subtracted directly.
    return (ULONGLONG(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

SYSTEMTIME FromTicks(ULONGLONG t)
{
    FILETIME ft = {DWORD(t), DWORD(t >> 32)};
    SYSTEMTIME st = {};
    ::FileTimeToSystemTime(&ft, &st);
    return st;
}

// The pieces of the built-in skin: a dark track, a blue bar with rounded ends, grey borders.
HBITMAP MakeBuiltInSkin()
{
    // p is the width of one piece; the strip holds nine pieces side by side.
    const int w = CBitmapProgress::kBuiltInWidth, h = CBitmapProgress::kBuiltInHeight, p = w / 9;
    std::vector<DWORD> px(size_t(w) * h);
    // Pixels are stored as 0x00RRGGBB, the layout a 32-bit BI_RGB DIB expects.
    auto set = [&](int x, int y, COLORREF c) { px[size_t(y) * w + x] = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); };
    for (int piece = 0; piece < 9; ++piece) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < p; ++x) {
                int shade = 40 + (y * 30) / h;
                COLORREF track = RGB(shade, shade, shade + 10);
                // Brightest at the middle row: g is 120 at the top edge and 170 at y = h/2, which
                // shades the bar as if rounded.
                int g = 120 + ((h / 2 - (y > h / 2 ? y - h / 2 : h / 2 - y)) * 100) / h;
                COLORREF bar = RGB(30, g / 2 + 30, g + 40 > 255 ? 255 : g + 40);
                COLORREF c = track;
                // Piece roles: 0 and 8 are the outer borders and 7 is the empty track. 2 and 5 are
                // the bar's ends, with track-coloured corners, and 3 and 4 are its body. 1 and 6
                // are cyan, and so see-through, except for a dark edge on the side facing the bar.
                switch (piece) {
                case 0: c = x < 2 ? RGB(150, 150, 160) : track; break;
                case 8: c = x >= p - 2 ? RGB(150, 150, 160) : track; break;
                case 1: c = x >= p - 2 ? RGB(20, 20, 25) : kTransparent; break;
                case 6: c = x < 2 ? RGB(20, 20, 25) : kTransparent; break;
                case 2: c = (x == 0 && (y < 2 || y >= h - 2)) ? track : bar; break;
                case 5: c = (x == p - 1 && (y < 2 || y >= h - 2)) ? track : bar; break;
                case 3:
                case 4: c = bar; break;
                default: c = track; break;
                }
                set(piece * p + x, y, c);
            }
        }
    }
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = w;
    // A negative height makes the DIB top-down, so row 0 of px is the top row.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    HDC screen = ::GetDC(nullptr);
    HBITMAP bmp = ::CreateDIBitmap(screen, &bi.bmiHeader, CBM_INIT, px.data(), &bi, DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, screen);
    return bmp;
}

int TextWidth(CDC* pDC, const CString& s) { return pDC->GetTextExtent(s).cx; }

} // namespace

BEGIN_MESSAGE_MAP(CBitmapProgress, CStatic)
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
    ON_WM_TIMER()
    ON_MESSAGE(WM_REFRESH_REQUEST, OnRefreshRequest)
END_MESSAGE_MAP()

CBitmapProgress::CBitmapProgress(CWnd* pPlaceholder, int nUpper, CBitmap* pSkin, BOOL bReverse, CWnd* pTextWnd,
                                 LPCTSTR lpszMessage, int nTextMode)
    : m_bVertical(FALSE), m_nPaneBarWidth(0), m_nPane(0), m_nTextMode(0), m_nLower(0), m_nUpper(100), m_nStep(1),
      m_nLastStart(0), m_nBarStart(0), m_nPrevStartPos(0), m_nStartPos(0), m_nLastEnd(0), m_nBarEnd(0),
      m_nPrevPos(0), m_nPos(0), m_nLastFar(0), m_nFar(0), m_bReverse(FALSE), m_nPieceLen(0), m_nPieceThick(0),
      m_pSkin(nullptr), m_pConverted(nullptr), m_pStrip(nullptr), m_pOffscreen(nullptr), m_pPlaceholder(nullptr),
      m_pTextWnd(nullptr), m_stStart(), m_ftStart(0), m_nTimerID(NextBarId()), m_bFullRedraw(TRUE),
      m_bRefreshPosted(false)
{
    if (Create(pPlaceholder, pTextWnd))
        Init(lpszMessage, nUpper, nTextMode, pSkin, bReverse);
}

CBitmapProgress::~CBitmapProgress()
{
    Clear();
    if (m_hWnd && ::IsWindow(m_hWnd))
        KillTimer(m_nTimerID);
    delete m_pSkin;
    delete m_pConverted;
    delete m_pStrip;
    delete m_pOffscreen;
}

namespace {

BOOL CALLBACK FindStatusBar(HWND h, LPARAM found)
{
    // Returning FALSE stops the enumeration at the first match; EnumChildWindows also searches
    // grandchildren.
    if (::GetDlgCtrlID(h) != int(kStatusBarId))
        return TRUE;
    *reinterpret_cast<HWND*>(found) = h;
    return FALSE;
}

} // namespace

// The main window's status bar: any descendant of it with the status bar's id.
CWnd* CBitmapProgress::StatusBar() const
{
    CWnd* main = AfxGetMainWnd();
    if (!main || !main->m_hWnd)
        return nullptr;
    HWND h = nullptr;
    ::EnumChildWindows(main->m_hWnd, FindStatusBar, reinterpret_cast<LPARAM>(&h));
    return h ? CWnd::FromHandle(h) : nullptr;
}

BOOL CBitmapProgress::TargetRect(CRect& r) const
{
    // A placeholder's rectangle is converted into its parent's client coordinates; that parent is
    // where the bar is created.
    if (m_pPlaceholder && m_pPlaceholder->m_hWnd) {
        m_pPlaceholder->GetWindowRect(&r);
        CWnd* parent = m_pPlaceholder->GetParent();
        if (parent)
            parent->ScreenToClient(&r);
        return TRUE;
    }
    CWnd* bar = StatusBar();
    if (!bar)
        return FALSE;
    // Without a placeholder, the rectangle of pane m_nPane is used, in status bar coordinates,
    // since the status bar is then the parent.
    return BOOL(bar->SendMessage(SB_GETRECT, WPARAM(m_nPane), reinterpret_cast<LPARAM>(&r)));
}

BOOL CBitmapProgress::Create(CWnd* pPlaceholder, CWnd* pTextWnd)
{
    m_pPlaceholder = pPlaceholder;
    m_pTextWnd = pTextWnd;
    CRect r;
    if (!TargetRect(r)) {
        ASSERT(FALSE);
        return FALSE;
    }
    CWnd* parent = pPlaceholder ? pPlaceholder->GetParent() : StatusBar();
    // The window class shows the wait cursor over the bar.
    LPCTSTR cls = AfxRegisterWndClass(0, ::LoadCursorW(nullptr, IDC_WAIT));
    if (!CreateEx(WS_EX_STATICEDGE, cls, nullptr, WS_CHILD | WS_VISIBLE | 0x20E, r, parent, NextBarId())) {
        ASSERT(FALSE);
        return FALSE;
    }
    m_rcTarget = r;
    // A bar taller than wide is vertical. This decides how SetBitmap turns the skin and whether
    // offsets run along x or y.
    m_bVertical = r.Height() > r.Width();
    // The text window is optional: only a given one has a text to keep.
    if (m_pTextWnd && m_pTextWnd->m_hWnd)
        m_pTextWnd->GetWindowText(m_strSaved);
    return TRUE;
}

BOOL CBitmapProgress::Init(LPCTSTR lpszMessage, int nUpper, int nTextMode, CBitmap* pSkin, BOOL bReverse)
{
    // Everything from a previous Init is dropped. m_rcTarget is emptied so the first RefreshPanes
    // sees a new rectangle, moves the window and redraws fully.
    delete m_pSkin;
    delete m_pConverted;
    delete m_pStrip;
    delete m_pOffscreen;
    m_pSkin = m_pConverted = m_pStrip = m_pOffscreen = nullptr;
    m_strShown.Empty();
    m_rcTarget.SetRectEmpty();
    if (!SetBitmap(pSkin, FALSE))
        return FALSE;
    ASSERT(nUpper >= 1);
    {
        std::lock_guard<std::mutex> l(m_lock);
        m_nTextMode = nTextMode;
        m_nLower = 0;
        // The upper bound is clamped to at least 1, so the range 0..upper is never empty.
        m_nUpper = nUpper >= 1 ? nUpper : 1;
        m_nStartPos = 0;
        m_nPos = 0;
    }
    SetRange(0, nUpper >= 1 ? nUpper : 1, 1, FALSE, FALSE);
    m_strMessage = lpszMessage ? lpszMessage : L"";
    m_bReverse = bReverse;
    Reset(FALSE);
    // The timer refreshes the text twice a second, keeping the elapsed and remaining times
    // current.
    SetTimer(m_nTimerID, 500, nullptr);
    RefreshPanes();
    return TRUE;
}

BOOL CBitmapProgress::SetBitmap(CBitmap* pSkin, BOOL bDisplay)
{
    if (!m_hWnd)
        return FALSE;
    CRect client;
    GetClientRect(&client);
    if (client.Width() <= 0 || client.Height() <= 0)
        return FALSE;

    delete m_pSkin;
    delete m_pConverted;
    delete m_pStrip;
    m_pSkin = m_pConverted = m_pStrip = nullptr;

    // 1. Our own copy of the skin, or the built-in one.
    m_pSkin = new CBitmap;
    BITMAP bm = {};
    // A given skin is used only if it has at least one pixel column per piece; anything else falls
    // back to the built-in skin.
    if (pSkin && pSkin->m_hObject && pSkin->GetBitmap(&bm) && bm.bmWidth >= 9 && bm.bmHeight >= 1) {
        // The pixels are copied into a bitmap the bar owns, independent of the caller's skin.
        std::vector<BYTE> bits(size_t(bm.bmWidthBytes) * size_t(bm.bmHeight));
        pSkin->GetBitmapBits(DWORD(bits.size()), bits.data());
        bm.bmBits = bits.data();
        if (!m_pSkin->CreateBitmapIndirect(&bm))
            return FALSE;
        bm.bmBits = nullptr;
    } else {
        m_pSkin->Attach(MakeBuiltInSkin());
        if (!m_pSkin->m_hObject || !m_pSkin->GetBitmap(&bm))
            return FALSE;
    }

    // 2. In the screen's format.
    CClientDC screen(nullptr);
    m_pConverted = new CBitmap;
    if (bm.bmBitsPixel != screen.GetDeviceCaps(BITSPIXEL)) {
        // Through 32-bit pixels: the skin's own rows are word-aligned and its colours may be
        // palette indices, neither of which a DIB of its depth would read right.
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
        bi.bmiHeader.biWidth = bm.bmWidth;
        bi.bmiHeader.biHeight = -bm.bmHeight;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        std::vector<DWORD> bits(size_t(bm.bmWidth) * size_t(bm.bmHeight));
        if (::GetDIBits(screen.m_hDC, static_cast<HBITMAP>(m_pSkin->m_hObject), 0, UINT(bm.bmHeight), bits.data(), &bi,
                        DIB_RGB_COLORS) == bm.bmHeight)
            m_pConverted->Attach(::CreateDIBitmap(screen, &bi.bmiHeader, CBM_INIT, bits.data(), &bi, DIB_RGB_COLORS));
    } else {
        // At the same depth, a plain blit into a screen-compatible bitmap is enough.
        m_pConverted->CreateCompatibleBitmap(&screen, bm.bmWidth, bm.bmHeight);
        CDC a, b;
        a.CreateCompatibleDC(&screen);
        b.CreateCompatibleDC(&screen);
        HGDIOBJ oa = a.SelectObject(m_pSkin->m_hObject);
        HGDIOBJ ob = b.SelectObject(m_pConverted->m_hObject);
        b.BitBlt(0, 0, bm.bmWidth, bm.bmHeight, &a, 0, 0, SRCCOPY);
        a.SelectObject(oa);
        b.SelectObject(ob);
    }
    if (!m_pConverted->m_hObject)
        return FALSE;

    // 3.-4. Pieces stretched across the bar's thickness (and turned on their side when vertical).
    const int P = bm.bmWidth / 9;
    const int T = m_bVertical ? client.Width() : client.Height();
    CDC src, dst;
    src.CreateCompatibleDC(&screen);
    dst.CreateCompatibleDC(&screen);
    HGDIOBJ os = src.SelectObject(m_pConverted->m_hObject);
    CBitmap stretched;
    stretched.CreateCompatibleBitmap(&screen, bm.bmWidth, T);
    HGDIOBJ od = dst.SelectObject(stretched.m_hObject);
    // HALFTONE mode needs the brush origin reset to give a smoothed stretch.
    dst.SetStretchBltMode(HALFTONE);
    ::SetBrushOrgEx(dst.m_hDC, 0, 0, nullptr);
    dst.StretchBlt(0, 0, bm.bmWidth, T, &src, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
    src.SelectObject(os);
    dst.SelectObject(od);

    m_pStrip = new CBitmap;
    if (!m_bVertical) {
        m_pStrip->Attach(stretched.Detach());
    } else {
        m_pStrip->CreateCompatibleBitmap(&screen, 9 * T, P);
        os = src.SelectObject(stretched.m_hObject);
        od = dst.SelectObject(m_pStrip->m_hObject);
        // Each piece is transposed: source pixel (x, y) goes to column T*(x/P)+y and row x%P. The
        // strip becomes 9T wide and P high, with the pieces still side by side.
        for (int x = 0; x < 9 * P; ++x)
            for (int y = 0; y < T; ++y)
                dst.SetPixel(T * (x / P) + y, x % P, src.GetPixel(x, y));
        src.SelectObject(os);
        dst.SelectObject(od);
    }

    // 5. The nine pieces.
    BITMAP sb = {};
    m_pStrip->GetBitmap(&sb);
    int pieceW = sb.bmWidth / 9, pieceH = sb.bmHeight;
    // Image-list pieces are pieceW by pieceH. The length along the bar is the height for a
    // vertical bar and the width otherwise; for example, 16x10 pieces of a vertical bar give a
    // length of 10 and a thickness of 16.
    m_nPieceLen = m_bVertical ? pieceH : pieceW;
    m_nPieceThick = m_bVertical ? pieceW : pieceH;
    m_pieces.DeleteImageList();
    if (pieceW <= 0 || pieceH <= 0 || !m_pieces.Create(pieceW, pieceH, ILC_COLOR32 | ILC_MASK, 9, 0))
        return FALSE;
    // Cyan pixels become the mask, so those parts of a piece leave what is already drawn beneath
    // them.
    m_pieces.Add(m_pStrip, kTransparent);
    m_bFullRedraw = TRUE;
    if (bDisplay)
        Display();
    return TRUE;
}

BOOL CBitmapProgress::SetRange(int nLower, int nUpper, int nStep, BOOL bResamplePos, BOOL bDisplay)
{
    if (!m_hWnd)
        return FALSE;
    ASSERT(nLower < nUpper);
    if (nLower >= nUpper)
        return FALSE;
    {
        std::lock_guard<std::mutex> l(m_lock);
        if (bResamplePos && m_nUpper > m_nLower) {
            auto rescale = [&](int v) {
                // Positions keep their proportion in the new range; for example, 50 in 0..100
                // becomes 100 in 0..200. The 64-bit product avoids overflow for wide ranges.
                return int(LONGLONG(v - m_nLower) * (nUpper - nLower) / (m_nUpper - m_nLower) + nLower);
            };
            m_nStartPos = rescale(m_nStartPos);
            m_nPos = rescale(m_nPos);
            m_nPrevStartPos = m_nStartPos;
            m_nPrevPos = m_nPos;
        }
        m_nLower = nLower;
        m_nUpper = nUpper;
        m_nStep = nStep;
    }
    if (bDisplay)
        Display();
    return TRUE;
}

CBitmapProgress::Progress CBitmapProgress::Snapshot() const
{
    std::lock_guard<std::mutex> l(m_lock);
    // One copy is taken under the lock, so a reader never mixes fields from two different updates.
    return Progress{m_nLower, m_nUpper, m_nStartPos, m_nPos, m_nTextMode};
}

int CBitmapProgress::GetLower() const { return Snapshot().lower; }

int CBitmapProgress::GetUpper() const { return Snapshot().upper; }

void CBitmapProgress::Display()
{
    if (!m_hWnd)
        return;
    // On the window's own thread the refresh runs at once. Elsewhere the exchange lets only the
    // first caller post, and the flag is reset if posting fails so a later call can try again.
    if (::GetWindowThreadProcessId(m_hWnd, nullptr) == ::GetCurrentThreadId()) {
        RefreshPanes();
        return;
    }
    // The window is reshaped and written to by its own thread only; one request waits at a time.
    if (!m_bRefreshPosted.exchange(true) && !::PostMessageW(m_hWnd, WM_REFRESH_REQUEST, 0, 0))
        m_bRefreshPosted = false;
}

LRESULT CBitmapProgress::OnRefreshRequest(WPARAM, LPARAM)
{
    // The flag is cleared before refreshing, so a Display from another thread during this refresh
    // posts a new request and its change is not lost.
    m_bRefreshPosted = false;
    RefreshPanes();
    return 0;
}

// Clamped to the range and kept at or above the start position; returns the previous position.
int CBitmapProgress::MoveTo(int nPos, BOOL bDisplay)
{
    int prev;
    {
        std::lock_guard<std::mutex> l(m_lock);
        prev = m_nPos;
        // For example, with range 0..100 and start 20, a request for 150 gives 100 and a request
        // for 10 gives 20.
        int p = nPos < m_nLower ? m_nLower : nPos > m_nUpper ? m_nUpper : nPos;
        if (p < m_nStartPos)
            p = m_nStartPos;
        m_nPrevPos = prev;
        m_nPos = p;
    }
    if (bDisplay)
        Display();
    return prev;
}

int CBitmapProgress::SetPos(int nPos, BOOL bDisplay)
{
    if (!m_hWnd)
        return 0;
    return MoveTo(nPos, bDisplay);
}

int CBitmapProgress::StepIt(BOOL bDisplay)
{
    if (!m_hWnd)
        return 0;
    int prev;
    {
        std::lock_guard<std::mutex> l(m_lock);
        // The sum is taken in 64 bits so a step near INT_MAX cannot wrap. A negative step moves
        // back, but not past the lower bound or the start position.
        LONGLONG p = LONGLONG(m_nPos) + m_nStep;
        if (p > m_nUpper)
            p = m_nUpper;
        if (p < m_nLower)
            p = m_nLower;
        if (p < m_nStartPos)
            p = m_nStartPos;
        prev = m_nPos;
        m_nPrevPos = prev;
        m_nPos = int(p);
    }
    if (bDisplay)
        Display();
    return prev;
}

int CBitmapProgress::GetPos(BOOL bPercent) const
{
    Progress s = Snapshot();
    if (!bPercent)
        return s.pos;
    if (s.upper <= s.lower)
        return 0;
    // The percentage is scaled by 256: pos 25 in 0..100 gives 25 * 25600 / 100 = 6400, which is 25
    // * 256.
    return int(LONGLONG(s.pos - s.lower) * 25600 / (LONGLONG(s.upper) - s.lower));
}

void CBitmapProgress::Reset(BOOL bDisplay)
{
    {
        std::lock_guard<std::mutex> l(m_lock);
        ::GetLocalTime(&m_stStart);
        // The start is kept both as local calendar time for display and as 100-ns ticks for the
        // elapsed-time sums.
        m_ftStart = Ticks(m_stStart);
    }
    // Goes through SetPos, so the position is still clamped to the start position.
    SetPos(GetLower(), bDisplay);
}

BOOL CBitmapProgress::SetTextMode(int nMode, BOOL bDisplay)
{
    {
        std::lock_guard<std::mutex> l(m_lock);
        m_nTextMode = nMode;
    }
    if (bDisplay)
        Display();
    return TRUE;
}

BOOL CBitmapProgress::CalcBarPositions()
{
    const Progress s = Snapshot();
    if (!m_hWnd || m_nPieceLen <= 0 || s.upper <= s.lower)
        return FALSE;
    CRect client;
    GetClientRect(&client);
    // Worked example: horizontal, width 200, P 10, range 0..100, pos 50, start 0. far is 190,
    // usable is 180, end is 50*180/100 + 10 = 100, and start is 0.
    const int L = m_bVertical ? client.Height() : client.Width();
    const int P = m_nPieceLen;
    const LONGLONG range = LONGLONG(s.upper) - s.lower;
    int far_ = L - P;
    int usable = L - 2 * P;
    int end = int(LONGLONG(s.pos - s.lower) * usable / range) + P;
    if (end > far_)
        end = far_;
    int start = int(LONGLONG(s.startPos - s.lower) * usable / range);
    // Keeps the bar at least one piece long by holding the start at most one piece before the end.
    if (start > end - P)
        start = end - P;
    if (m_bReverse) {
        // Mirrors the offsets along the bar: in the example, start becomes 200 - 100 - 10 = 90 and
        // end becomes 200 - 0 - 10 = 190.
        int s = L - end - P, e = L - start - P;
        start = s;
        end = e;
    }
    m_nFar = far_;
    m_nBarEnd = end;
    m_nBarStart = start;
    // TRUE when the offsets differ from those last drawn, which tells RefreshPanes that a repaint
    // is needed.
    return m_nFar != m_nLastFar || m_nBarEnd != m_nLastEnd || m_nBarStart != m_nLastStart;
}

CString CBitmapProgress::GetTimeText() const
{
    const Progress s = Snapshot();
    SYSTEMTIME now, startTime;
    ULONGLONG startTicks;
    {
        std::lock_guard<std::mutex> l(m_lock);
        startTime = m_stStart;
        startTicks = m_ftStart;
    }
    ::GetLocalTime(&now);
    const bool paren = s.textMode > 0;
    CString out = L" ", part;
    if (paren)
        out += L"(";
    // The start date, with a weekday number from 1 to 7, is shown only when the start fell on
    // another day.
    if (now.wYear != startTime.wYear || now.wMonth != startTime.wMonth || now.wDay != startTime.wDay) {
        part.Format(L"%04d/%02d/%02d/%02d ", startTime.wYear, startTime.wMonth, startTime.wDay,
                    startTime.wDayOfWeek + 1);
        out += part;
    }
    part.Format(L"%02d:%02d:%02d - ", startTime.wHour, startTime.wMinute, startTime.wSecond);
    out += part;

    // The number of FILETIME ticks in one second.
    const ULONGLONG second = 10000000ULL;
    ULONGLONG nowT = Ticks(now);
    ULONGLONG elapsed = nowT > startTicks ? nowT - startTicks : 0;
    auto span = [&](ULONGLONG t) {
        ULONGLONG s = t / second;
        CString r, d;
        // Whole days get their own leading field, so 90061 seconds reads 1:01:01:01.
        if (s >= 86400) {
            d.Format(L"%d:", int(s / 86400));
            r += d;
        }
        d.Format(L"%02d:%02d:%02d - ", int(s / 3600 % 24), int(s / 60 % 60), int(s % 60));
        r += d;
        return r;
    };
    out += span(elapsed);

    LONGLONG range = LONGLONG(s.upper) - s.lower;
    // Progress is measured from the start position, in units of 1/256 percent. The next two parts
    // show the percentage done and the percentage left.
    LONGLONG done = range > 0 ? LONGLONG(s.pos - s.startPos) * 25600 / range : 0;
    part.Format(L"%d%% / ", int(done / 256));
    out += part;
    part.Format(L"%d%% - ", int(100 - done / 256));
    out += part;

    // Remaining time is extrapolated linearly: 60 s elapsed at 25% (done 6400) gives 60 * 4 = 240
    // s in total, so 180 s are left.
    ULONGLONG remaining = done > 0 ? ULONGLONG(double(elapsed) * 25600.0 / double(done)) - elapsed : 0;
    out += span(remaining);

    // The expected end is the start plus the extrapolated total. Its date is shown only when it
    // falls on a different day than today.
    ULONGLONG endT = startTicks + (done > 0 ? ULONGLONG(double(elapsed) * 25600.0 / double(done)) : 0);
    SYSTEMTIME end = FromTicks(endT);
    if (end.wYear != now.wYear || end.wMonth != now.wMonth || end.wDay != now.wDay) {
        part.Format(L"%04d/%02d/%02d/%02d ", end.wYear, end.wMonth, end.wDay, end.wDayOfWeek + 1);
        out += part;
    }
    part.Format(L"%02d:%02d:%02d", end.wHour, end.wMinute, end.wSecond);
    out += part;
    if (paren)
        out += L")";
    return out;
}

int CBitmapProgress::CompactText(CString& s, CDC* pDC, int nMaxWidth, int nExtra)
{
    const CString dots = L"...";
    // Dots left by an earlier shortening are removed first, so they are not measured as text.
    if (s.GetLength() >= 3 && s.Right(3) == dots)
        s = s.Left(s.GetLength() - 3);
    int len = s.GetLength();
    if (len == 0)
        return 0;
    // Returns 0 when the text plus nExtra already fits.
    if (TextWidth(pDC, s) + nExtra <= nMaxWidth)
        return 0;
    int dotsWidth = TextWidth(pDC, dots);
    // If the whole text is no wider than its first character plus the dots, cutting gains nothing.
    // The text is left as it is and minus its length is returned.
    if (TextWidth(pDC, s) <= TextWidth(pDC, s.Left(1)) + dotsWidth)
        return -len;
    // Characters, and any trailing spaces, come off the end until the text, half the width of the
    // dots and nExtra fit. The result is the number of characters removed, not counting the dots
    // added.
    while (s.GetLength() > 1 && TextWidth(pDC, s) + dotsWidth / 2 + nExtra > nMaxWidth) {
        s = s.Left(s.GetLength() - 1);
        s.TrimRight();
    }
    s += dots;
    return len - (s.GetLength() - 3);
}

BOOL CBitmapProgress::RefreshPanes()
{
    if (!m_hWnd)
        return FALSE;
    // Text goes to the given text window, or to the status bar when there is neither a text window
    // nor a placeholder. With a placeholder and no text window, no text is written.
    CWnd* target = m_pTextWnd;
    if (!m_pPlaceholder && !target) {
        target = StatusBar();
        if (!target)
            return FALSE;
    }
    if (target && target->m_hWnd) {
        CClientDC dc(target);
        CFont* font = target->GetFont();
        CFont* oldFont = font ? dc.SelectObject(font) : nullptr;
        CRect tr;
        target->GetClientRect(&tr);
        int maxWidth = tr.Width();
        const Progress s = Snapshot();
        // The sign only chooses the brackets: positive modes wrap the percentage and the time text
        // in parentheses. The absolute value chooses the layout.
        int a = s.textMode < 0 ? -s.textMode : s.textMode;
        LONGLONG range = LONGLONG(s.upper) - s.lower;
        CString percent, timeText;
        if (a >= 1) {
            // This percentage counts from the lower bound, unlike GetTimeText's, which counts from
            // the start position.
            percent.Format(L"%d%%", range > 0 ? int(LONGLONG(s.pos - s.lower) * 100 / range) : 0);
            if (s.textMode > 0)
                percent = L"(" + percent + L")";
            percent = L" " + percent;
        }
        if (a >= 2)
            timeText = GetTimeText();
        int space2 = 2 * TextWidth(&dc, L" ");
        CString msg = m_strMessage;
        CString result;
        // Mode 1 shows the message and percentage, and mode 2 the message and time text. Mode 3
        // shows the time text when the message fits beside it, otherwise the percentage with dots.
        // Higher modes show the message alone. Each mode shortens the message to leave room for
        // the tail and two spaces.
        if (a == 1) {
            CompactText(msg, &dc, maxWidth, space2 + TextWidth(&dc, percent));
            result = msg + percent;
        } else if (a == 2) {
            CompactText(msg, &dc, maxWidth, space2 + TextWidth(&dc, timeText));
            result = msg + timeText;
        } else if (a == 3) {
            int cut = CompactText(msg, &dc, maxWidth, space2 + TextWidth(&dc, timeText));
            // For the other results of the cut, this starts over from the full message and pairs
            // it with the percentage followed by dots.
            if (cut == 0 || cut == msg.GetLength()) {
                result = msg + timeText;
            } else {
                msg = m_strMessage;
                percent += L"...";
                CompactText(msg, &dc, maxWidth, space2 + TextWidth(&dc, percent));
                result = msg + percent;
            }
        } else if (a != 0) {
            CompactText(msg, &dc, maxWidth, space2);
            result = msg;
        }
        if (oldFont)
            dc.SelectObject(oldFont);
        // Text mode 0 writes no text at all.
        if (a != 0) {
            if (result.IsEmpty())
                result = L" ";
            // The text is written only when it differs from what was last shown, so the
            // twice-a-second refresh does not rewrite it.
            if (result != m_strShown) {
                if (m_pTextWnd)
                    m_pTextWnd->SetWindowText(result);
                else
                    target->SendMessage(SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(result)));
                m_strShown = result;
            }
        }
    }

    CRect r;
    // A target that has moved or changed size, and is more than 2 pixels each way, moves the bar
    // and forces a full redraw. Otherwise the bar repaints only if its offsets changed or a full
    // redraw is pending.
    if (TargetRect(r) && r != m_rcTarget && r.Width() > 2 && r.Height() > 2) {
        m_rcTarget = r;
        MoveWindow(&r, TRUE);
        m_bFullRedraw = TRUE;
    } else if (!CalcBarPositions() && !m_bFullRedraw) {
        return TRUE;
    }
    Invalidate(TRUE);
    return TRUE;
}

void CBitmapProgress::Clear()
{
    if (!m_hWnd || !::IsWindow(m_hWnd))
        return;
    // The timer stops before the window is destroyed. Afterwards the saved text goes back to its
    // window, or the status bar gets the idle text in pane 0 and the saved text in the bar's pane.
    ShowWindow(SW_HIDE);
    KillTimer(m_nTimerID);
    DestroyWindow();
    if (m_pPlaceholder) {
        if (m_pTextWnd && m_pTextWnd->m_hWnd)
            m_pTextWnd->SetWindowText(m_strSaved);
        if (m_pPlaceholder->m_hWnd)
            m_pPlaceholder->Invalidate();
    } else if (CWnd* bar = StatusBar()) {
        // Loads the string resource with that id; when the string is absent or empty, Ready is
        // used instead.
        CString idle(MAKEINTRESOURCEW(kIdleMessageId));
        if (idle.IsEmpty())
            idle = L"Ready";
        bar->SendMessage(SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(idle)));
        bar->SendMessage(SB_SETTEXTW, WPARAM(m_nPane), reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(m_strSaved)));
        bar->Invalidate();
    }
}

BOOL CBitmapProgress::OnEraseBkgnd(CDC* pDC)
{
    BOOL r = CStatic::OnEraseBkgnd(pDC);
    // Every erase also refreshes the text and the bar's placement.
    RefreshPanes();
    return r;
}

void CBitmapProgress::OnTimer(UINT_PTR nIDEvent)
{
    // Other timers still reach the default handling below.
    if (nIDEvent == m_nTimerID)
        RefreshPanes();
    Default();
}

void CBitmapProgress::DrawPiece(CDC* pDC, int nPiece, int nPos)
{
    // Pieces are placed by offset along the bar: on x for a horizontal bar and on y for a vertical
    // one.
    CPoint pt = m_bVertical ? CPoint(0, nPos) : CPoint(nPos, 0);
    m_pieces.Draw(pDC, nPiece, pt, ILD_NORMAL);
}

void CBitmapProgress::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    if (!m_pieces.m_hImageList || m_nPieceLen <= 0 || client.IsRectEmpty())
        return;
    CalcBarPositions();
    CDC mem;
    mem.CreateCompatibleDC(&dc);
    // The offscreen bitmap keeps the previous frame between paints, so incremental drawing touches
    // only changed pieces. A size change recreates it and forces a full redraw.
    if (!m_pOffscreen || client != m_rcLastClient) {
        delete m_pOffscreen;
        m_pOffscreen = new CBitmap;
        m_pOffscreen->CreateCompatibleBitmap(&dc, client.Width(), client.Height());
        m_rcLastClient = client;
        m_bFullRedraw = TRUE;
    }
    HGDIOBJ old = mem.SelectObject(m_pOffscreen->m_hObject);
    const int P = m_nPieceLen, F = m_nFar, S1 = m_nBarStart, E1 = m_nBarEnd;
    const int S0 = m_nLastStart, E0 = m_nLastEnd;
    // Rounds down to the piece grid; with P 10, 37 gives 30.
    auto below = [P](int x) { return x - (x % P); };

    if (m_bFullRedraw) {
        mem.FillSolidRect(&client, RGB(0, 0, 0));
        // Draws from the far end back to the first piece: track beyond the bar's end, body between
        // start and end, and track before the start. Then come the middle piece, the pieces beside
        // the bar, both borders, and the two bar ends last, so the ends cover the body.
        int x = below(F);
        for (; x > E1; x -= P)
            DrawPiece(&mem, 7, x);
        for (; x >= S1; x -= P)
            DrawPiece(&mem, 4, x);
        for (; x >= P; x -= P)
            DrawPiece(&mem, 7, x);
        DrawPiece(&mem, 3, (S1 + E1) / 2);
        if (S1 > P)
            DrawPiece(&mem, 1, S1 - P);
        if (E1 < F - P)
            DrawPiece(&mem, 6, E1 + P);
        DrawPiece(&mem, 0, 0);
        DrawPiece(&mem, 8, F);
        DrawPiece(&mem, 2, S1);
        DrawPiece(&mem, 5, E1);
        m_nLastStart = S1;
        m_nLastEnd = E1;
        m_nLastFar = F;
        m_bFullRedraw = FALSE;
    } else {
        // When the bar grew, body pieces fill from the old end to the new one; when it shrank,
        // track covers the freed part.
        if (E1 > E0) {
            DrawPiece(&mem, 4, E0);
            for (int x = below(E0 + P); x < E1; x += P)
                DrawPiece(&mem, 4, x);
        } else if (E1 < E0) {
            DrawPiece(&mem, 7, E0);
            for (int x = below(E0); x > E1; x -= P)
                DrawPiece(&mem, 7, x);
        }
        // The start is handled the same way: a start moving forward uncovers track, and a start
        // moving back extends the body.
        if (S1 > S0) {
            DrawPiece(&mem, 7, S0);
            for (int x = below(S0 + P); x < S1; x += P)
                DrawPiece(&mem, 7, x);
        } else if (S1 < S0) {
            DrawPiece(&mem, 4, S0);
            for (int x = below(S0); x > S1; x -= P)
                DrawPiece(&mem, 4, x);
        }
        bool startChanged = S1 != S0, endChanged = E1 != E0;
        if (startChanged || endChanged)
            DrawPiece(&mem, 3, (S1 + E1) / 2);
        if (startChanged && S1 > P)
            DrawPiece(&mem, 1, S1 - P);
        if (endChanged && E1 < F - P)
            DrawPiece(&mem, 6, E1 + P);
        // Borders are redrawn only when a bar end moved within two pieces of them, close enough
        // for the pieces beside it to have drawn over them.
        if (startChanged && S1 < 2 * P)
            DrawPiece(&mem, 0, 0);
        if (endChanged && E1 > F - 2 * P)
            DrawPiece(&mem, 8, F);
        // The start cap is redrawn when the start moved, or when the bar is shorter than two
        // pieces and the end's pieces may have covered it; the end cap below follows the same
        // rule. m_nLastStart and m_nLastEnd advance only when their caps are drawn.
        if (!(!startChanged && E1 >= S1 + 2 * P)) {
            DrawPiece(&mem, 2, S1);
            m_nLastStart = S1;
        }
        if (!(!endChanged && S1 <= E1 - 2 * P)) {
            DrawPiece(&mem, 5, E1);
            m_nLastEnd = E1;
        }
        m_nLastFar = F;
    }
    // The whole offscreen frame reaches the window in one blit, so partial drawing is never seen.
    dc.BitBlt(0, 0, client.Width(), client.Height(), &mem, 0, 0, SRCCOPY);
    mem.SelectObject(old);
}
