// Static message tables. Each entry names a message, a notification code and a control id range,
// and a thunk that unpacks the message parameters for the handler of the class that declared it.
#pragma once

#include <windows.h>

// A forward declaration is enough here, because thunks only receive a CCmdTarget* and cast it to
// the declaring class.
class CCmdTarget;

// Reflected messages travel from the parent to the child that sent them, offset by this base.
#define WM_REFLECT_BASE 0xBC00

// Returns TRUE when the message was handled; *pResult is then its result.
typedef BOOL (*AFX_MSGTHUNK)(CCmdTarget* pTarget, UINT nCode, UINT nID, WPARAM wParam, LPARAM lParam, LRESULT* pResult);

// One row of a table. The row with a null pfn, added by END_MESSAGE_MAP, ends the table.
struct AFX_MSGMAP_ENTRY
{
    UINT nMessage;
    // The notification code for WM_COMMAND and WM_NOTIFY rows. It is 0 for plain commands and
    // window messages.
    UINT nCode;
    // nID..nLastID is an inclusive range: single-id rows repeat the id, and window-message rows
    // use 0, 0.
    UINT nID;
    UINT nLastID;
    // Filled from a captureless lambda, which converts implicitly to this plain function pointer.
    AFX_MSGTHUNK pfn;
};

// pfnGetBaseMap is set by END_MESSAGE_MAP to the base class's GetThisMessageMap, so the tables
// chain from the derived class towards its bases.
struct AFX_MSGMAP
{
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// The macro ends in private:, so members declared after it become private. The override requires a
// virtual GetMessageMap in the base.
#define DECLARE_MESSAGE_MAP()                          \
protected:                                             \
    static const AFX_MSGMAP* GetThisMessageMap();      \
    const AFX_MSGMAP* GetMessageMap() const override;  \
private:

// This must be closed by END_MESSAGE_MAP, since the two macros open and close one function body
// and its array. ThisClass is the cast target used by AFX_ENTRY, and TheBaseClass is used by
// END_MESSAGE_MAP.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                       \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                  \
    {                                                                                \
        [[maybe_unused]] typedef theClass ThisClass;  /* unused by an empty table */ \
        typedef baseClass TheBaseClass;                                              \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

// The tables are function-local statics, so they are built on the first call and shared
// afterwards.
#define END_MESSAGE_MAP()                                                            \
            {0, 0, 0, 0, nullptr}};                                                  \
        static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, _messageEntries}; \
        return &messageMap;                                                          \
    }

// One entry with a thunk whose body sees the target as ThisClass* named "p", and the raw parameters.
#define AFX_ENTRY(msg, code, id, lastId, body)                                                       \
    {UINT(msg), UINT(code), UINT(id), UINT(lastId),                                                  \
     [](CCmdTarget* pTarget_, UINT nCode_, UINT nID_, WPARAM wParam, LPARAM lParam, LRESULT* pResult) -> BOOL { \
         ThisClass* p = static_cast<ThisClass*>(pTarget_);                                             \
         (void)p; (void)nCode_; (void)nID_; (void)wParam; (void)lParam; (void)pResult;               \
         body                                                                                        \
     }},

// Void handlers always report the message as handled with a result of 0. AFX_NOTIFY_RESULT zeroes
// the result before the call, so the handler can overwrite it.
#define AFX_VOID_RESULT(call) { call; *pResult = 0; return TRUE; }
// A notification handler writes its own result (0 unless it says otherwise).
#define AFX_NOTIFY_RESULT(call) { *pResult = 0; call; return TRUE; }

// Command and notification entries.
#define ON_COMMAND(id, fn) AFX_ENTRY(WM_COMMAND, 0, id, id, AFX_VOID_RESULT(p->fn()))
// The thunk's nID_ is passed on, so one handler can tell which id in id..idLast fired.
#define ON_COMMAND_RANGE(id, idLast, fn) AFX_ENTRY(WM_COMMAND, 0, id, idLast, AFX_VOID_RESULT(p->fn(nID_)))
// The row matches only when both the notification code and the single control id agree.
#define ON_CONTROL(code, id, fn) AFX_ENTRY(WM_COMMAND, code, id, id, AFX_VOID_RESULT(p->fn()))
#define ON_BN_CLICKED(id, fn) ON_CONTROL(BN_CLICKED, id, fn)
#define ON_BN_DOUBLECLICKED(id, fn) ON_CONTROL(BN_DOUBLECLICKED, id, fn)
#define ON_EN_CHANGE(id, fn) ON_CONTROL(EN_CHANGE, id, fn)
#define ON_EN_UPDATE(id, fn) ON_CONTROL(EN_UPDATE, id, fn)
#define ON_EN_KILLFOCUS(id, fn) ON_CONTROL(EN_KILLFOCUS, id, fn)
#define ON_EN_SETFOCUS(id, fn) ON_CONTROL(EN_SETFOCUS, id, fn)
// The handler gets the NMHDR carried in lParam and writes its result through pResult.
#define ON_NOTIFY(code, id, fn) \
    AFX_ENTRY(WM_NOTIFY, code, id, id, AFX_NOTIFY_RESULT(p->fn(reinterpret_cast<NMHDR*>(lParam), pResult)))
// Code and id are 0, and the handler's LRESULT becomes the result.
#define ON_MESSAGE(msg, fn) \
    AFX_ENTRY(msg, 0, 0, 0, { *pResult = p->fn(wParam, lParam); return TRUE; })
// The table is a static local built on first use, so var must already hold its registered value
// when the owning class's map is first requested.
#define ON_REGISTERED_MESSAGE(var, fn) ON_MESSAGE(var, fn)

// Reflected notifications, handled by the control itself.
#define ON_CONTROL_REFLECT(code, fn) \
    AFX_ENTRY(WM_REFLECT_BASE + WM_COMMAND, code, 0, 0, AFX_VOID_RESULT(p->fn()))
// The handler returns TRUE when the parent is not to see the notification.
#define ON_CONTROL_REFLECT_EX(code, fn) \
    AFX_ENTRY(WM_REFLECT_BASE + WM_COMMAND, code, 0, 0, { *pResult = 0; return p->fn(); })
// The row's message is WM_REFLECT_BASE + WM_NOTIFY, which is 0xBC00 + 0x4E = 0xBC4E. For reflected
// commands it is 0xBC00 + 0x111 = 0xBD11.
#define ON_NOTIFY_REFLECT(code, fn) \
    AFX_ENTRY(WM_REFLECT_BASE + WM_NOTIFY, code, 0, 0, \
              AFX_NOTIFY_RESULT(p->fn(reinterpret_cast<NMHDR*>(lParam), pResult)))
// The handler's BOOL is the handled flag. Unlike ON_CONTROL_REFLECT_EX, *pResult is not preset, so
// the handler must write it.
#define ON_NOTIFY_REFLECT_EX(code, fn) \
    AFX_ENTRY(WM_REFLECT_BASE + WM_NOTIFY, code, 0, 0, \
              { return p->fn(reinterpret_cast<NMHDR*>(lParam), pResult); })
#define ON_BN_CLICKED_REFLECT(fn) ON_CONTROL_REFLECT(BN_CLICKED, fn)
// Only one reflected kind is registered. nCode_ carries the CTLCOLOR_* kind, and a null brush
// reports the message as not handled.
#define ON_WM_CTLCOLOR_REFLECT() \
    AFX_ENTRY(WM_REFLECT_BASE + WM_CTLCOLORSTATIC, 0, 0, 0, { \
        HBRUSH b = p->CtlColor(CDC::FromHandle(reinterpret_cast<HDC>(wParam)), UINT(nCode_)); \
        *pResult = reinterpret_cast<LRESULT>(b); return b != nullptr; })

// Window messages with the handler signatures of the framework.
#define AFX_PT CPoint(LPARAM(lParam))
// OnCreate's int return becomes the message result, while the row itself always reports the
// message as handled.
#define ON_WM_CREATE() AFX_ENTRY(WM_CREATE, 0, 0, 0, { *pResult = p->OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam)); return TRUE; })
#define ON_WM_DESTROY() AFX_ENTRY(WM_DESTROY, 0, 0, 0, AFX_VOID_RESULT(p->OnDestroy()))
#define ON_WM_PAINT() AFX_ENTRY(WM_PAINT, 0, 0, 0, AFX_VOID_RESULT(p->OnPaint()))
// OnEraseBkgnd's return becomes the result, so nonzero tells the system the background was erased.
#define ON_WM_ERASEBKGND() AFX_ENTRY(WM_ERASEBKGND, 0, 0, 0, { *pResult = p->OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(wParam))); return TRUE; })
#define ON_WM_ICONERASEBKGND() AFX_ENTRY(WM_ICONERASEBKGND, 0, 0, 0, AFX_VOID_RESULT(p->OnIconEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(wParam)))))
#define ON_WM_TIMER() AFX_ENTRY(WM_TIMER, 0, 0, 0, AFX_VOID_RESULT(p->OnTimer(UINT_PTR(wParam))))
// Width and height are the low and high words of lParam.
#define ON_WM_SIZE() AFX_ENTRY(WM_SIZE, 0, 0, 0, AFX_VOID_RESULT(p->OnSize(UINT(wParam), short(LOWORD(lParam)), short(HIWORD(lParam)))))
#define ON_WM_LBUTTONDOWN() AFX_ENTRY(WM_LBUTTONDOWN, 0, 0, 0, AFX_VOID_RESULT(p->OnLButtonDown(UINT(wParam), AFX_PT)))
#define ON_WM_LBUTTONUP() AFX_ENTRY(WM_LBUTTONUP, 0, 0, 0, AFX_VOID_RESULT(p->OnLButtonUp(UINT(wParam), AFX_PT)))
#define ON_WM_LBUTTONDBLCLK() AFX_ENTRY(WM_LBUTTONDBLCLK, 0, 0, 0, AFX_VOID_RESULT(p->OnLButtonDblClk(UINT(wParam), AFX_PT)))
#define ON_WM_MOUSEMOVE() AFX_ENTRY(WM_MOUSEMOVE, 0, 0, 0, AFX_VOID_RESULT(p->OnMouseMove(UINT(wParam), AFX_PT)))
// The wheel delta is the high word read as short, so 0xFF88 arrives as -120 for a turn towards the
// user; the low word carries the key flags.
#define ON_WM_MOUSEWHEEL() AFX_ENTRY(WM_MOUSEWHEEL, 0, 0, 0, { *pResult = p->OnMouseWheel(UINT(LOWORD(wParam)), short(HIWORD(wParam)), AFX_PT); return TRUE; })
#define ON_WM_NCLBUTTONDOWN() AFX_ENTRY(WM_NCLBUTTONDOWN, 0, 0, 0, AFX_VOID_RESULT(p->OnNcLButtonDown(UINT(wParam), AFX_PT)))
// The handler's hit-test code is returned as the message result.
#define ON_WM_NCHITTEST() AFX_ENTRY(WM_NCHITTEST, 0, 0, 0, { *pResult = p->OnNcHitTest(AFX_PT); return TRUE; })
#define ON_WM_NCCALCSIZE() AFX_ENTRY(WM_NCCALCSIZE, 0, 0, 0, AFX_VOID_RESULT(p->OnNcCalcSize(BOOL(wParam), reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam))))
// The low word of lParam is the repeat count and the high word carries the key flags. The same
// split is used for WM_KEYUP and WM_CHAR.
#define ON_WM_KEYDOWN() AFX_ENTRY(WM_KEYDOWN, 0, 0, 0, AFX_VOID_RESULT(p->OnKeyDown(UINT(wParam), LOWORD(lParam), HIWORD(lParam))))
#define ON_WM_KEYUP() AFX_ENTRY(WM_KEYUP, 0, 0, 0, AFX_VOID_RESULT(p->OnKeyUp(UINT(wParam), LOWORD(lParam), HIWORD(lParam))))
#define ON_WM_CHAR() AFX_ENTRY(WM_CHAR, 0, 0, 0, AFX_VOID_RESULT(p->OnChar(UINT(wParam), LOWORD(lParam), HIWORD(lParam))))
// The handler's BOOL becomes the result. The low word of lParam is the hit-test code and the high
// word is the mouse message.
#define ON_WM_SETCURSOR() AFX_ENTRY(WM_SETCURSOR, 0, 0, 0, { *pResult = p->OnSetCursor(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)), LOWORD(lParam), HIWORD(lParam)); return TRUE; })
#define ON_WM_SETFOCUS() AFX_ENTRY(WM_SETFOCUS, 0, 0, 0, AFX_VOID_RESULT(p->OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)))))
#define ON_WM_KILLFOCUS() AFX_ENTRY(WM_KILLFOCUS, 0, 0, 0, AFX_VOID_RESULT(p->OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)))))
#define ON_WM_ENABLE() AFX_ENTRY(WM_ENABLE, 0, 0, 0, AFX_VOID_RESULT(p->OnEnable(BOOL(wParam))))
#define ON_WM_GETDLGCODE() AFX_ENTRY(WM_GETDLGCODE, 0, 0, 0, { *pResult = p->OnGetDlgCode(); return TRUE; })
#define ON_WM_CANCELMODE() AFX_ENTRY(WM_CANCELMODE, 0, 0, 0, AFX_VOID_RESULT(p->OnCancelMode()))
#define ON_WM_CONTEXTMENU() AFX_ENTRY(WM_CONTEXTMENU, 0, 0, 0, AFX_VOID_RESULT(p->OnContextMenu(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)), AFX_PT)))
// The low word of wParam is the activation state, the high word is the minimized flag, and lParam
// is the other window.
#define ON_WM_ACTIVATE() AFX_ENTRY(WM_ACTIVATE, 0, 0, 0, AFX_VOID_RESULT(p->OnActivate(LOWORD(wParam), CWnd::FromHandle(reinterpret_cast<HWND>(lParam)), HIWORD(wParam))))
#define ON_WM_ACTIVATEAPP() AFX_ENTRY(WM_ACTIVATEAPP, 0, 0, 0, AFX_VOID_RESULT(p->OnActivateApp(BOOL(wParam), DWORD(lParam))))
#define ON_WM_SYSCOLORCHANGE() AFX_ENTRY(WM_SYSCOLORCHANGE, 0, 0, 0, AFX_VOID_RESULT(p->OnSysColorChange()))
#define ON_WM_QUERYNEWPALETTE() AFX_ENTRY(WM_QUERYNEWPALETTE, 0, 0, 0, { *pResult = p->OnQueryNewPalette(); return TRUE; })
#define ON_WM_PALETTECHANGED() AFX_ENTRY(WM_PALETTECHANGED, 0, 0, 0, AFX_VOID_RESULT(p->OnPaletteChanged(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)))))
#define ON_WM_QUERYDRAGICON() AFX_ENTRY(WM_QUERYDRAGICON, 0, 0, 0, { *pResult = reinterpret_cast<LRESULT>(p->OnQueryDragIcon()); return TRUE; })
// The high word of wParam is the thumb position as short, and lParam is the scroll bar's handle.
// The same decoding is used for WM_HSCROLL.
#define ON_WM_VSCROLL() AFX_ENTRY(WM_VSCROLL, 0, 0, 0, AFX_VOID_RESULT(p->OnVScroll(LOWORD(wParam), short(HIWORD(wParam)), reinterpret_cast<CScrollBar*>(CWnd::FromHandle(reinterpret_cast<HWND>(lParam))))))
#define ON_WM_HSCROLL() AFX_ENTRY(WM_HSCROLL, 0, 0, 0, AFX_VOID_RESULT(p->OnHScroll(LOWORD(wParam), short(HIWORD(wParam)), reinterpret_cast<CScrollBar*>(CWnd::FromHandle(reinterpret_cast<HWND>(lParam))))))
// wParam is the control id and lParam is the draw or measure structure.
#define ON_WM_DRAWITEM() AFX_ENTRY(WM_DRAWITEM, 0, 0, 0, AFX_VOID_RESULT(p->OnDrawItem(int(wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(lParam))))
#define ON_WM_MEASUREITEM() AFX_ENTRY(WM_MEASUREITEM, 0, 0, 0, AFX_VOID_RESULT(p->OnMeasureItem(int(wParam), reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam))))
// The handler's LRESULT is returned as is: the low word is the character, the high word is the
// menu type, and lParam is the menu handle.
#define ON_WM_MENUCHAR() AFX_ENTRY(WM_MENUCHAR, 0, 0, 0, { *pResult = p->OnMenuChar(LOWORD(wParam), HIWORD(wParam), CMenu::FromHandle(reinterpret_cast<HMENU>(lParam))); return TRUE; })
#define ON_WM_CLOSE() AFX_ENTRY(WM_CLOSE, 0, 0, 0, AFX_VOID_RESULT(p->OnClose()))
// All WM_CTLCOLOR* messages; nCode_ carries the CTLCOLOR_* kind.
#define ON_WM_CTLCOLOR() AFX_ENTRY(WM_CTLCOLORSTATIC, 0, 0, 0, { \
        *pResult = reinterpret_cast<LRESULT>(p->OnCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(wParam)), \
            CWnd::FromHandle(reinterpret_cast<HWND>(lParam)), UINT(nCode_))); return TRUE; })
