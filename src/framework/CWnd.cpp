/*
 * Binds Win32 windows to CWnd wrappers and routes their messages. Attach fills, and Detach
 * empties, a process-wide map from HWND to wrapper, guarded by g_mapLock. CreateEx sets a
 * thread-local CBT hook so the new window is attached and subclassed to AfxWndProc during
 * creation. AfxWndProc records the current message in thread-local state and calls WindowProc and
 * OnWndMsg, which offer commands, notifications and colour requests to child wrappers by
 * reflection and then to the message map. On WM_NCDESTROY it restores the old procedure, detaches
 * and calls PostNcDestroy.
 */
#include "framework/CWnd.h"

#include "framework/CWinApp.h"
#include "framework/Controls.h"
#include "framework/MessageBoxSeam.h"
#include "framework/TempMap.h"

#include <mutex>
#include <string>
#include <unordered_map>

namespace {

// Handles owned by wrappers, for every thread.
std::mutex g_mapLock;
// Built on first use and touched here only with g_mapLock held.
std::unordered_map<HWND, CWnd*>& PermanentMap()
{
    static std::unordered_map<HWND, CWnd*> map;
    return map;
}

// lastMsg is the message AfxWndProc is handling, read by Default and reflection; pWndInit is the
// wrapper waiting for the next window this thread creates; hHookOldCbt is the installed CBT hook.
struct ThreadState
{
    MSG lastMsg = {};
    CWnd* pWndInit = nullptr;
    HHOOK hHookOldCbt = nullptr;
};
thread_local ThreadState t_state;

LRESULT CALLBACK CbtFilterHook(int code, WPARAM wParam, LPARAM lParam)
{
    // The first window created after AfxHookWindowCreate takes pWndInit, which is cleared at once
    // so windows created later on this thread, such as children made during its WM_CREATE, are not
    // attached to the same wrapper.
    if (code == HCBT_CREATEWND && t_state.pWndInit) {
        CWnd* pWnd = t_state.pWndInit;
        t_state.pWndInit = nullptr;
        try {
            pWnd->SubclassWindow(reinterpret_cast<HWND>(wParam));
        } catch (...) {
        }
    }
    return CallNextHookEx(t_state.hHookOldCbt, code, wParam, lParam);
}

// Kind of colour message, CTLCOLOR_MSGBOX .. CTLCOLOR_STATIC, or -1.
int CtlColorKind(UINT message)
{
    // Example: WM_CTLCOLOREDIT gives 1 (CTLCOLOR_EDIT) and WM_CTLCOLORSTATIC gives 6, because the
    // seven messages are consecutive in the same order as the CTLCOLOR_ values.
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC)
        return int(message - WM_CTLCOLORMSGBOX);
    return -1;
}

} // namespace

// Gives the message tables access to the window procedure's plumbing.
struct WndFramework
{
    static WNDPROC& Super(CWnd* w) { return w->m_pfnSuper; }
};

void AfxHookWindowCreate(CWnd* pWnd)
{
    // The hook is installed once per thread and stays until AfxUnhookWindowCreate; later calls
    // only set pWndInit.
    if (!t_state.hHookOldCbt)
        t_state.hHookOldCbt = SetWindowsHookExW(WH_CBT, CbtFilterHook, nullptr, GetCurrentThreadId());
    t_state.pWndInit = pWnd;
}

BOOL AfxUnhookWindowCreate()
{
    if (t_state.hHookOldCbt) {
        UnhookWindowsHookEx(t_state.hHookOldCbt);
        t_state.hHookOldCbt = nullptr;
    }
    // TRUE when the hook already consumed pWndInit or it was never set; FALSE means the wrapper
    // was still waiting.
    BOOL attached = t_state.pWndInit == nullptr;
    t_state.pWndInit = nullptr;
    return attached;
}

CWnd::CWnd() : m_hWnd(nullptr), m_pfnSuper(nullptr) {}

CWnd::~CWnd()
{
    if (m_hWnd) {
        HWND h = m_hWnd;
        // Only a window this wrapper still owns is destroyed. Inside the destructor virtual calls
        // resolve to CWnd, so the WM_NCDESTROY that DestroyWindow sends reaches CWnd's WindowProc
        // and empty PostNcDestroy, never an override of the already destroyed derived part.
        if (FromHandlePermanent(h) == this) {
            // A window still alive when its wrapper goes: destroy it first.
            ::DestroyWindow(h);
        }
        // WM_NCDESTROY through AfxWndProc normally detaches; this catches a window not routed
        // through AfxWndProc, or one DestroyWindow did not destroy, so no map entry outlives the
        // wrapper.
        if (m_hWnd)
            Detach();
    }
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd)
{
    if (!hWnd)
        return nullptr;
    std::lock_guard<std::mutex> lock(g_mapLock);
    auto it = PermanentMap().find(hWnd);
    return it == PermanentMap().end() ? nullptr : it->second;
}

CWnd* CWnd::FromHandle(HWND hWnd)
{
    if (CWnd* p = FromHandlePermanent(hWnd))
        return p;
    return fwdetail::TempFromHandle<CWnd>(hWnd);
}

BOOL CWnd::Attach(HWND hWnd)
{
    if (!hWnd)
        return FALSE;
    m_hWnd = hWnd;
    std::lock_guard<std::mutex> lock(g_mapLock);
    PermanentMap()[hWnd] = this;
    return TRUE;
}

HWND CWnd::Detach()
{
    HWND h = m_hWnd;
    if (h) {
        std::lock_guard<std::mutex> lock(g_mapLock);
        auto it = PermanentMap().find(h);
        // Removes the entry only when it names this wrapper, so detaching a wrapper that was
        // replaced does not drop its successor.
        if (it != PermanentMap().end() && it->second == this)
            PermanentMap().erase(it);
    }
    m_hWnd = nullptr;
    return h;
}

BOOL CWnd::SubclassWindow(HWND hWnd)
{
    if (!hWnd || FromHandlePermanent(hWnd))
        return FALSE;
    // Attach comes before the procedure swap so AfxWndProc finds the wrapper for the first message
    // after it; PreSubclassWindow sees the attached handle while the old procedure is still in
    // place.
    Attach(hWnd);
    PreSubclassWindow();
    WNDPROC old = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    // When the window already used AfxWndProc, storing it as the super procedure would make
    // DefWindowProc call AfxWndProc again without end, so m_pfnSuper is left unset and
    // DefWindowProcW serves instead.
    if (old != &AfxWndProc)
        m_pfnSuper = old;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    return pParent && SubclassWindow(::GetDlgItem(pParent->m_hWnd, int(nID)));
}

HWND CWnd::UnsubclassWindow()
{
    if (m_pfnSuper)
        ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    return Detach();
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT&) { return TRUE; }
void CWnd::PreSubclassWindow() {}
void CWnd::PostNcDestroy() {}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x,
                    int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam)
{
    CREATESTRUCTW cs = {};
    cs.dwExStyle = dwExStyle;
    cs.lpszClass = lpszClassName ? lpszClassName : AfxRegisterWndClass(CS_DBLCLKS);
    cs.lpszName = lpszWindowName;
    cs.style = dwStyle;
    cs.x = x;
    cs.y = y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.hwndParent = hWndParent;
    cs.hMenu = nIDorHMenu;
    cs.hInstance = AfxGetInstanceHandle();
    cs.lpCreateParams = lpParam;
    if (!PreCreateWindow(cs))
        return FALSE;
    // pWndInit is set just before CreateWindowExW and cleared right after, even on failure, so a
    // later window on this thread cannot pick up this wrapper.
    AfxHookWindowCreate(this);
    HWND h = ::CreateWindowExW(cs.dwExStyle, cs.lpszClass, cs.lpszName, cs.style, cs.x, cs.y, cs.cx, cs.cy,
                               cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    AfxUnhookWindowCreate();
    if (!h) {
        if (m_hWnd)
            Detach();
        return FALSE;
    }
    // Success requires the hook to have attached this wrapper to the new window.
    return m_hWnd == h;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                    const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam)
{
    // Only child windows carry an id in the HMENU slot; for other windows that slot is a menu
    // handle, so nID is dropped.
    HMENU id = (dwStyle & WS_CHILD) ? reinterpret_cast<HMENU>(UINT_PTR(nID)) : nullptr;
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr,
                    id, lpParam);
}

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, LPVOID lpParam)
{
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID, lpParam);
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    HWND h = m_hWnd;
    BOOL ok = ::DestroyWindow(h);
    // A window we do not subclass gets no WM_NCDESTROY through us.
    if (m_hWnd == h && !::IsWindow(h))
        Detach();
    return ok;
}

// AfxWndProc sets only hwnd, message, wParam and lParam; outside any handler the record is all
// zeros.
const MSG* CWnd::GetCurrentMessage() { return &t_state.lastMsg; }

LRESULT CWnd::Default()
{
    // Replays the message being handled, with this window's handle, to the original procedure;
    // meaningful only inside a handler AfxWndProc is running for this window.
    const MSG& m = t_state.lastMsg;
    return DefWindowProc(m.message, m.wParam, m.lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_pfnSuper)
        return ::CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT nID = LOWORD(wParam);
    UINT nCode = HIWORD(wParam);
    HWND hWndCtrl = reinterpret_cast<HWND>(lParam);
    LRESULT result = 0;
    if (hWndCtrl && ReflectLastMsg(hWndCtrl, &result))
        return TRUE;
    // Example: an accelerator for id 100 arrives with code 1 and lParam 0 and becomes code 0, id
    // 100, the entry a menu click uses.
    if (!hWndCtrl && nCode == 1)
        nCode = 0;  // accelerators dispatch as menu commands
    return DispatchToMap(WM_COMMAND, nCode, nID, wParam, lParam, &result);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult)
{
    const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (!hdr)
        return FALSE;
    if (hdr->hwndFrom && ReflectLastMsg(hdr->hwndFrom, pResult))
        return TRUE;
    return DispatchToMap(WM_NOTIFY, hdr->code, UINT(hdr->idFrom), WPARAM(hdr->idFrom), lParam, pResult);
}

BOOL CWnd::ReflectLastMsg(HWND hWndChild, LRESULT* pResult)
{
    CWnd* child = FromHandlePermanent(hWndChild);
    if (!child)
        return FALSE;
    // Reads the thread's current message rather than arguments, so it only works while the parent
    // is handling the message to reflect, and only for a child with a permanent wrapper.
    const MSG& m = t_state.lastMsg;
    LRESULT dummy = 0;
    return child->OnChildNotify(m.message, m.wParam, m.lParam, pResult ? pResult : &dummy);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return ReflectChildNotify(message, wParam, lParam, pResult);
}

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_COMMAND:
        // Reflected entries are keyed by notification code with id 0, since the receiving control
        // is already known.
        return DispatchToMap(WM_REFLECT_BASE + WM_COMMAND, HIWORD(wParam), 0, wParam, lParam, pResult);
    case WM_NOTIFY: {
        const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lParam);
        return DispatchToMap(WM_REFLECT_BASE + WM_NOTIFY, hdr->code, 0, wParam, lParam, pResult);
    }
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM:
    case WM_HSCROLL:
    case WM_VSCROLL:
        return DispatchToMap(WM_REFLECT_BASE + message, 0, 0, wParam, lParam, pResult);
    default:
        // All seven colour messages reflect under one entry, WM_REFLECT_BASE + WM_CTLCOLORSTATIC,
        // with the kind as the code.
        if (int kind = CtlColorKind(message); kind >= 0)
            return DispatchToMap(WM_REFLECT_BASE + WM_CTLCOLORSTATIC, UINT(kind), 0, wParam, lParam, pResult);
        return FALSE;
    }
}

// Menu items go to the wrapper that owns their menu; control items back to the control.
void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    if (lpDrawItemStruct && lpDrawItemStruct->CtlType == ODT_MENU) {
        if (CMenu* menu = CMenu::FromHandlePermanent(reinterpret_cast<HMENU>(lpDrawItemStruct->hwndItem))) {
            menu->DrawItem(lpDrawItemStruct);
            return;
        }
    } else if (lpDrawItemStruct && ReflectLastMsg(lpDrawItemStruct->hwndItem)) {
        return;
    }
    Default();
}

void CWnd::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct)
{
    if (lpMeasureItemStruct && lpMeasureItemStruct->CtlType == ODT_MENU) {
        // MEASUREITEMSTRUCT carries no menu handle, so the menu wrapper is found through the item
        // data.
        if (CMenu* menu = CMenu::FromItemData(lpMeasureItemStruct->itemData)) {
            menu->MeasureItem(lpMeasureItemStruct);
            return;
        }
    } else if (lpMeasureItemStruct && ReflectLastMsg(::GetDlgItem(m_hWnd, nIDCtl))) {
        return;
    }
    Default();
}

HBRUSH CWnd::OnCtlColor(CDC*, CWnd* pWnd, UINT)
{
    LRESULT result = 0;
    if (pWnd && ReflectLastMsg(pWnd->m_hWnd, &result))
        return reinterpret_cast<HBRUSH>(result);
    return reinterpret_cast<HBRUSH>(Default());
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // Routing order: command, notification, colour, then the map by message number, then the
    // built-in draw, measure and scroll handling.
    if (message == WM_COMMAND) {
        if (OnCommand(wParam, lParam)) {
            *pResult = 1;
            return TRUE;
        }
        return FALSE;
    }
    if (message == WM_NOTIFY) {
        *pResult = 0;
        return OnNotify(wParam, lParam, pResult);
    }
    // Colour messages always count as handled: a map entry under WM_CTLCOLORSTATIC with the kind
    // as code (1 for WM_CTLCOLOREDIT) supplies the brush; otherwise OnCtlColor does, falling back
    // to Default.
    if (int kind = CtlColorKind(message); kind >= 0) {
        if (!DispatchToMap(WM_CTLCOLORSTATIC, UINT(kind), 0, wParam, lParam, pResult))
            *pResult = reinterpret_cast<LRESULT>(OnCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(wParam)),
                                                            FromHandle(reinterpret_cast<HWND>(lParam)), UINT(kind)));
        return TRUE;
    }
    if (DispatchToMap(message, 0, 0, wParam, lParam, pResult))
        return TRUE;
    switch (message) {
    // Draw and measure are always marked handled here, because OnDrawItem and OnMeasureItem call
    // Default themselves when nobody claims the item.
    case WM_DRAWITEM:
        OnDrawItem(int(wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        *pResult = TRUE;
        return TRUE;
    case WM_MEASUREITEM:
        OnMeasureItem(int(wParam), reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
        *pResult = TRUE;
        return TRUE;
    case WM_HSCROLL:
    case WM_VSCROLL:
        // Scroll messages from a scroll-bar control (lParam set) are reflected to it; a window's
        // own scroll bars send lParam 0 and go to the default procedure.
        if (lParam && ReflectLastMsg(reinterpret_cast<HWND>(lParam), pResult))
            return TRUE;
        return FALSE;
    default:
        return FALSE;
    }
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

// The one window procedure of every wrapped window. No exception leaves it.
LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    if (!pWnd)
        return ::DefWindowProcW(hWnd, message, wParam, lParam);
    // The previous record is restored on return, so a message sent while another is being handled
    // does not leave Default and ReflectLastMsg seeing the inner message afterwards.
    MSG saved = t_state.lastMsg;
    t_state.lastMsg.hwnd = hWnd;
    t_state.lastMsg.message = message;
    t_state.lastMsg.wParam = wParam;
    t_state.lastMsg.lParam = lParam;
    LRESULT result = 0;
    try {
        result = pWnd->WindowProc(message, wParam, lParam);
    } catch (...) {
        result = 0;
    }
    if (message == WM_NCDESTROY) {
        // Last message of the window: the wrapper lets go (and may delete itself).
        if (CWnd::FromHandlePermanent(hWnd) == pWnd) {
            // Reached only while this wrapper still owns the handle; the original procedure goes
            // back before Detach, so later messages for the handle bypass AfxWndProc.
            WNDPROC super = WndFramework::Super(pWnd);
            if (super)
                ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(super));
            WndFramework::Super(pWnd) = nullptr;
            pWnd->Detach();
            // Wakes a modal loop of this thread waiting in GetMessage, so it sees the window gone.
            ::PostThreadMessageW(::GetCurrentThreadId(), WM_NULL, 0, 0);
            try {
                // PostNcDestroy comes last because it may delete pWnd; nothing touches the wrapper
                // afterwards.
                pWnd->PostNcDestroy();
            } catch (...) {
            }
        }
    }
    t_state.lastMsg = saved;
    return result;
}

void CWnd::GetWindowText(CString& rString) const
{
    // Asks for n + 1 characters so the terminator fits; a failed or empty read leaves an empty
    // string.
    int n = ::GetWindowTextLengthW(m_hWnd);
    LPTSTR p = rString.GetBuffer(n + 1);
    int got = ::GetWindowTextW(m_hWnd, p, n + 1);
    rString.ReleaseBuffer(got > 0 ? got : 0);
}

int CWnd::GetDlgItemText(int nID, CString& rString) const
{
    rString.Empty();
    HWND h = ::GetDlgItem(m_hWnd, nID);
    if (!h)
        return 0;
    FromHandle(h)->GetWindowText(rString);
    return rString.GetLength();
}

void CWnd::SetFont(CFont* pFont, BOOL bRedraw)
{
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(pFont ? pFont->m_hObject : nullptr), bRedraw);
}

CFont* CWnd::GetFont() const
{
    return CFont::FromHandle(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)));
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    // The special insert-after values are passed as fake wrapper pointers (wndTop etc.).
    HWND after = reinterpret_cast<HWND>(const_cast<CWnd*>(pWndInsertAfter));
    // A null pointer becomes a null HWND, which is HWND_TOP; a real wrapper passes its window
    // handle.
    if (pWndInsertAfter && !(after == HWND_TOP || after == HWND_BOTTOM || after == HWND_TOPMOST ||
                             after == HWND_NOTOPMOST))
        after = pWndInsertAfter->m_hWnd;
    return ::SetWindowPos(m_hWnd, after, x, y, cx, cy, nFlags);
}

void CWnd::ClientToScreen(LPRECT r) const
{
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(r));
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(r) + 1);
}

void CWnd::ScreenToClient(LPRECT r) const
{
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(r));
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(r) + 1);
}

void CWnd::CenterWindow(CWnd* pAlternateOwner)
{
    HWND center = pAlternateOwner ? pAlternateOwner->m_hWnd : nullptr;
    if (!center)
        center = (GetStyle() & WS_CHILD) ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER);
    RECT area;
    // The window must stay inside the parent's client area for a child, and inside the nearest
    // monitor's work area otherwise.
    if (GetStyle() & WS_CHILD) {
        ::GetClientRect(::GetParent(m_hWnd), &area);
    } else {
        MONITORINFO mi = {sizeof(mi), {}, {}, 0};
        GetMonitorInfoW(MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &mi);
        area = mi.rcWork;
    }
    RECT target = area;
    if (center && ::IsWindowVisible(center) && !::IsIconic(center)) {
        ::GetWindowRect(center, &target);
        if (GetStyle() & WS_CHILD)
            ::MapWindowPoints(nullptr, ::GetParent(m_hWnd), reinterpret_cast<LPPOINT>(&target), 2);
    }
    RECT me;
    ::GetWindowRect(m_hWnd, &me);
    int w = me.right - me.left;
    int h = me.bottom - me.top;
    // Example: a reference spanning 0 to 1000 and a window 300 wide give x = 500 - 150 = 350.
    int x = (target.left + target.right) / 2 - w / 2;
    int y = (target.top + target.bottom) / 2 - h / 2;
    // Keep the window on the work area.
    if (x + w > area.right) x = area.right - w;
    // The left edge is checked after the right, so a window 1000 wide in an area from 0 to 800
    // moves first to -200 and then to 0, lining up with the left edge.
    if (x < area.left) x = area.left;
    if (y + h > area.bottom) y = area.bottom - h;
    if (y < area.top) y = area.top;
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, CRgn* prgnUpdate, UINT flags)
{
    return ::RedrawWindow(m_hWnd, lpRectUpdate, prgnUpdate ? static_cast<HRGN>(prgnUpdate->m_hObject) : nullptr,
                          flags);
}

CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
CDC* CWnd::GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }
int CWnd::ReleaseDC(CDC* pDC) { return pDC ? ::ReleaseDC(m_hWnd, pDC->m_hDC) : 0; }

namespace {

// Changes the style word at nIndex; other flags than 0 then refresh the frame (SetWindowPos flags).
BOOL ChangeStyle(HWND hWnd, int nIndex, DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    // Returns FALSE and skips SetWindowPos when the word would not change; only bits in dwRemove
    // are cleared and those in dwAdd set.
    DWORD style = DWORD(::GetWindowLongPtrW(hWnd, nIndex));
    DWORD newStyle = (style & ~dwRemove) | dwAdd;
    if (style == newStyle)
        return FALSE;
    ::SetWindowLongPtrW(hWnd, nIndex, LONG_PTR(newStyle));
    if (nFlags)
        ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

} // namespace

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    return ChangeStyle(m_hWnd, GWL_STYLE, dwRemove, dwAdd, nFlags);
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    return ChangeStyle(m_hWnd, GWL_EXSTYLE, dwRemove, dwAdd, nFlags);
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep)
{
    // Children are visited in z-order; with bDeep each child's own children follow right after it,
    // through a temporary wrapper where no permanent one exists.
    for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        ::SendMessageW(h, message, wParam, lParam);
        if (bDeep)
            FromHandle(h)->SendMessageToDescendants(message, wParam, lParam, TRUE);
    }
}

CWnd* CWnd::GetTopLevelParent() const
{
    HWND h = m_hWnd;
    while (h && (::GetWindowLongPtrW(h, GWL_STYLE) & WS_CHILD))
        h = ::GetParent(h);
    return FromHandle(h);
}

int CWnd::MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType)
{
    return ShowMessageBox(m_hWnd, lpszText, lpszCaption ? lpszCaption : GetMessageBoxTitle(), nType);
}

LPCTSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon)
{
    // One name per combination, kept for the life of the process.
    static std::mutex lock;
    // Allocated and never freed, so the key strings whose pointers are returned stay valid for the
    // whole process; unordered_map keeps each key in place while others are added.
    static std::unordered_map<std::wstring, int>* names = new std::unordered_map<std::wstring, int>;
    wchar_t name[96];
    // The name encodes the instance and all four parameters, so each combination registers once
    // and later calls reuse it.
    _snwprintf(name, 96, L"FwWnd:%p:%x:%p:%p:%p", static_cast<void*>(AfxGetInstanceHandle()), nClassStyle,
               static_cast<void*>(hCursor), static_cast<void*>(hbrBackground), static_cast<void*>(hIcon));
    name[95] = 0;
    std::lock_guard<std::mutex> guard(lock);
    auto it = names->find(name);
    if (it == names->end()) {
        WNDCLASSW wc = {};
        wc.style = nClassStyle;
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = AfxGetInstanceHandle();
        wc.hCursor = hCursor;
        wc.hbrBackground = hbrBackground;
        wc.hIcon = hIcon;
        wc.lpszClassName = name;
        ::RegisterClassW(&wc);
        it = names->emplace(name, 0).first;
    }
    return it->first.c_str();
}
