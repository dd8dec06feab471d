// Wrappers of the standard and common controls. Owner-drawn buttons and statics get their
// WM_DRAWITEM back from the parent as DrawItem.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "framework/CWnd.h"

// Thin wrappers over the Win32 standard and common controls, image lists and menus. Each control
// operation becomes a message sent to the control's window or a Win32 call on m_hWnd, and each
// Create passes its window class name to CWnd::Create, so the wrapper needs a live window before
// these calls mean anything. The button, static, header and list wrappers add a virtual DrawItem
// and an OnChildNotify override for owner drawing. CImageList and CMenu hold a handle instead of a
// window: copying is deleted and the destructor releases the handle. This forward declaration lets
// CListCtrl::SetImageList name CImageList before it is defined.
class CImageList;

class CButton : public CWnd
{
public:
    BOOL Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
    {
        return CWnd::Create(L"BUTTON", lpszCaption, dwStyle, rect, pParentWnd, nID);
    }
    // BM_GETCHECK answers BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE (0, 1, 2); SetCheck
    // takes the same values.
    int GetCheck() const { return int(SendMessage(BM_GETCHECK)); }
    void SetCheck(int nCheck) { SendMessage(BM_SETCHECK, WPARAM(nCheck)); }
    UINT GetState() const { return UINT(SendMessage(BM_GETSTATE)); }
    void SetState(BOOL bHighlight) { SendMessage(BM_SETSTATE, WPARAM(bHighlight)); }
    // The button type sits in the low word of the window style, so masking drops the WS_ flags.
    // For example, 0x50010001 gives 0x0001 (BS_DEFPUSHBUTTON).
    UINT GetButtonStyle() const { return UINT(GetStyle() & 0xFFFF); }
    void SetButtonStyle(UINT nStyle, BOOL bRedraw = TRUE) { SendMessage(BM_SETSTYLE, nStyle, bRedraw); }
    // BM_SETIMAGE returns the image the button showed before, or NULL. The same holds for SetIcon
    // with IMAGE_ICON.
    HBITMAP SetBitmap(HBITMAP h) { return reinterpret_cast<HBITMAP>(SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(h))); }
    HICON SetIcon(HICON h) { return reinterpret_cast<HICON>(SendMessage(BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(h))); }
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class CStatic : public CWnd
{
public:
    BOOL Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID = 0xffff)
    {
        return CWnd::Create(L"STATIC", lpszText, dwStyle, rect, pParentWnd, nID);
    }
    HBITMAP SetBitmap(HBITMAP h) { return reinterpret_cast<HBITMAP>(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(h))); }
    HBITMAP GetBitmap() const { return reinterpret_cast<HBITMAP>(SendMessage(STM_GETIMAGE, IMAGE_BITMAP)); }
    // STM_SETICON carries the icon in wParam, unlike STM_SETIMAGE, which carries it in lParam with
    // the image type in wParam.
    HICON SetIcon(HICON h) { return reinterpret_cast<HICON>(SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(h))); }
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class CEdit : public CWnd
{
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
    {
        return CWnd::Create(L"EDIT", nullptr, dwStyle, rect, pParentWnd, nID);
    }
    // EM_SETSEL takes the start and end character positions; 0 and -1 select all the text.
    // EM_SCROLLCARET then brings the caret into view unless bNoScroll is TRUE.
    void SetSel(int nStart, int nEnd, BOOL bNoScroll = FALSE)
    {
        SendMessage(EM_SETSEL, WPARAM(nStart), LPARAM(nEnd));
        if (!bNoScroll)
            SendMessage(EM_SCROLLCARET);
    }
    // EM_GETSEL writes both positions through the DWORD pointers. They are read into locals and
    // narrowed to int afterwards.
    void GetSel(int& nStart, int& nEnd) const
    {
        DWORD s = 0, e = 0;
        SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
        nStart = int(s);
        nEnd = int(e);
    }
    // bCanUndo travels in wParam and the text in lParam.
    void ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo = FALSE)
    {
        SendMessage(EM_REPLACESEL, WPARAM(bCanUndo), reinterpret_cast<LPARAM>(lpszNewText));
    }
    // SetLimitText and LimitText send the same message. A limit of 0, the default of LimitText,
    // sets the control's largest limit.
    void SetLimitText(UINT nMax) { SendMessage(EM_LIMITTEXT, nMax); }
    void LimitText(int nChars = 0) { SendMessage(EM_LIMITTEXT, WPARAM(nChars)); }
    BOOL SetReadOnly(BOOL bReadOnly = TRUE) { return BOOL(SendMessage(EM_SETREADONLY, WPARAM(bReadOnly))); }
    // An index of -1 asks for the line holding the caret or the start of the selection.
    int LineFromChar(int nIndex = -1) const { return int(SendMessage(EM_LINEFROMCHAR, WPARAM(nIndex))); }
    int GetLineCount() const { return int(SendMessage(EM_GETLINECOUNT)); }
    int GetFirstVisibleLine() const { return int(SendMessage(EM_GETFIRSTVISIBLELINE)); }
    // EM_LINESCROLL takes characters to scroll sideways in wParam and lines in lParam, the reverse
    // of this parameter order.
    void LineScroll(int nLines, int nChars = 0) { SendMessage(EM_LINESCROLL, WPARAM(nChars), LPARAM(nLines)); }
    // Left goes in the low word and right in the high word. For example, (4, 8) becomes
    // 0x00080004.
    void SetMargins(UINT nLeft, UINT nRight) { SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(nLeft, nRight)); }
    BOOL GetModify() const { return BOOL(SendMessage(EM_GETMODIFY)); }
    void SetModify(BOOL b = TRUE) { SendMessage(EM_SETMODIFY, WPARAM(b)); }
};

class CScrollBar : public CWnd
{
public:
    // SB_CTL because the window itself is the scroll bar control, not a window with standard
    // scroll bars.
    int GetScrollPos() const { return ::GetScrollPos(m_hWnd, SB_CTL); }
    int SetScrollPos(int nPos, BOOL bRedraw = TRUE) { return ::SetScrollPos(m_hWnd, SB_CTL, nPos, bRedraw); }
};

class CHeaderCtrl : public CWnd
{
public:
    int GetItemCount() const { return int(SendMessage(HDM_GETITEMCOUNT)); }
    // The caller fills pItem->mask to choose which fields are read; GetItem and SetItem both use
    // the wide messages.
    BOOL GetItem(int nPos, HDITEMW* pItem) const { return BOOL(SendMessage(HDM_GETITEMW, WPARAM(nPos), reinterpret_cast<LPARAM>(pItem))); }
    BOOL SetItem(int nPos, HDITEMW* pItem) { return BOOL(SendMessage(HDM_SETITEMW, WPARAM(nPos), reinterpret_cast<LPARAM>(pItem))); }
    BOOL GetItemRect(int nIndex, LPRECT lpRect) const { return BOOL(SendMessage(HDM_GETITEMRECT, WPARAM(nIndex), reinterpret_cast<LPARAM>(lpRect))); }
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class CListCtrl : public CWnd
{
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
    {
        // WC_LISTVIEWW is the wide class name of the common-control list view.
        return CWnd::Create(WC_LISTVIEWW, nullptr, dwStyle, rect, pParentWnd, nID);
    }
    int GetItemCount() const { return int(SendMessage(LVM_GETITEMCOUNT)); }
    int InsertItem(int nItem, LPCTSTR lpszItem, int nImage = -1);
    // The list view copies the fields named by pItem->mask. The result is the new item's index, or
    // -1 on failure.
    int InsertItem(const LVITEMW* pItem) { return int(SendMessage(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(pItem))); }
    int InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat = LVCFMT_LEFT, int nWidth = -1, int nSubItem = -1);
    BOOL DeleteItem(int nItem) { return BOOL(SendMessage(LVM_DELETEITEM, WPARAM(nItem))); }
    BOOL DeleteAllItems() { return BOOL(SendMessage(LVM_DELETEALLITEMS)); }
    BOOL SetItemText(int nItem, int nSubItem, LPCTSTR lpszText);
    CString GetItemText(int nItem, int nSubItem) const;
    BOOL SetItemData(int nItem, DWORD_PTR dwData);
    DWORD_PTR GetItemData(int nItem) const;
    BOOL SetItemState(int nItem, UINT nState, UINT nMask);
    UINT GetItemState(int nItem, UINT nMask) const { return UINT(SendMessage(LVM_GETITEMSTATE, WPARAM(nItem), LPARAM(nMask))); }
    BOOL GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const;
    // The flags go in the low word of lParam. An nItem of -1 starts the search before the first
    // item.
    int GetNextItem(int nItem, int nFlags) const { return int(SendMessage(LVM_GETNEXTITEM, WPARAM(nItem), MAKELPARAM(nFlags, 0))); }
    int GetTopIndex() const { return int(SendMessage(LVM_GETTOPINDEX)); }
    int GetCountPerPage() const { return int(SendMessage(LVM_GETCOUNTPERPAGE)); }
    BOOL EnsureVisible(int nItem, BOOL bPartialOK) { return BOOL(SendMessage(LVM_ENSUREVISIBLE, WPARAM(nItem), LPARAM(bPartialOK))); }
    BOOL Scroll(CSize size) { return BOOL(SendMessage(LVM_SCROLL, WPARAM(size.cx), LPARAM(size.cy))); }
    BOOL SetColumnWidth(int nCol, int cx) { return BOOL(SendMessage(LVM_SETCOLUMNWIDTH, WPARAM(nCol), MAKELPARAM(cx, 0))); }
    int GetColumnWidth(int nCol) const { return int(SendMessage(LVM_GETCOLUMNWIDTH, WPARAM(nCol))); }
    // wParam 0 means a mask of all styles, so dwNewStyle replaces every extended style rather than
    // adding to them. The previous styles come back.
    DWORD SetExtendedStyle(DWORD dwNewStyle) { return DWORD(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LPARAM(dwNewStyle))); }
    DWORD GetExtendedStyle() const { return DWORD(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE)); }
    COLORREF SetBkColor(COLORREF c) { return COLORREF(SendMessage(LVM_SETBKCOLOR, 0, LPARAM(c))); }
    BOOL SetTextColor(COLORREF c) { return BOOL(SendMessage(LVM_SETTEXTCOLOR, 0, LPARAM(c))); }
    BOOL SetTextBkColor(COLORREF c) { return BOOL(SendMessage(LVM_SETTEXTBKCOLOR, 0, LPARAM(c))); }
    CImageList* SetImageList(CImageList* pImageList, int nImageListType);
    CHeaderCtrl* GetHeaderCtrl() const;
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class CToolTipCtrl : public CWnd
{
public:
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0);
    BOOL AddTool(CWnd* pWnd, LPCTSTR lpszText, LPCRECT lpRectTool = nullptr, UINT_PTR nIDTool = 0);
    void UpdateTipText(LPCTSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool = 0);
    void DelTool(CWnd* pWnd, UINT_PTR nIDTool = 0);
    void RelayEvent(LPMSG lpMsg) { SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(lpMsg)); }
    void Activate(BOOL bActivate) { SendMessage(TTM_ACTIVATE, WPARAM(bActivate)); }
    // TTDT_AUTOMATIC derives the initial, autopop and reshow delays from one value in
    // milliseconds.
    void SetDelayTime(UINT nDelay) { SendMessage(TTM_SETDELAYTIME, TTDT_AUTOMATIC, LPARAM(nDelay)); }
    // Returns the previous maximum width; -1 means no limit.
    int SetMaxTipWidth(int iWidth) { return int(SendMessage(TTM_SETMAXTIPWIDTH, 0, LPARAM(iWidth))); }

private:
    void FillInToolInfo(TOOLINFOW& ti, CWnd* pWnd, UINT_PTR nIDTool) const;
};

// Sole owner of one HIMAGELIST. Copying is deleted so that no two wrappers free the same list, and
// the destructor releases it through DeleteImageList.
class CImageList
{
public:
    CImageList() : m_hImageList(nullptr) {}
    ~CImageList() { DeleteImageList(); }
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;

    BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow);
    BOOL DeleteImageList();
    // The caller takes over the handle; this wrapper no longer frees it.
    HIMAGELIST Detach() { HIMAGELIST h = m_hImageList; m_hImageList = nullptr; return h; }
    // The held list is freed first, so attaching never leaks the old one. The result is FALSE when
    // h is NULL, leaving the wrapper empty.
    BOOL Attach(HIMAGELIST h) { DeleteImageList(); m_hImageList = h; return h != nullptr; }
    int Add(CBitmap* pbmImage, CBitmap* pbmMask);
    int Add(CBitmap* pbmImage, COLORREF crMask);
    int Add(HICON hIcon) { return ImageList_AddIcon(m_hImageList, hIcon); }
    int GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
    BOOL Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle)
    {
        // pDC must be non-null; the image is drawn with its upper-left corner at pt in the DC's
        // logical coordinates.
        return ImageList_Draw(m_hImageList, nImage, pDC->m_hDC, pt.x, pt.y, nStyle);
    }
    // ImageList_GetIcon builds a new icon, which the caller releases with DestroyIcon.
    HICON ExtractIcon(int nImage) { return ImageList_GetIcon(m_hImageList, nImage, ILD_NORMAL); }
    COLORREF SetBkColor(COLORREF cr) { return ImageList_SetBkColor(m_hImageList, cr); }
    operator HIMAGELIST() const { return m_hImageList; }
    HIMAGELIST GetSafeHandle() const { return m_hImageList; }

    // NULL until Create or Attach succeeds. The inline methods pass it to the ImageList_ calls
    // without checking it.
    HIMAGELIST m_hImageList;
};

// Menu wrapper holding one HMENU. Copying is deleted, and the virtual destructor calls DestroyMenu
// so that derived menus are torn down through a base pointer.
class CMenu
{
public:
    CMenu() : m_hMenu(nullptr) {}
    virtual ~CMenu() { DestroyMenu(); }
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    static CMenu* FromHandle(HMENU hMenu);
    // The wrapper that owns the handle (attached it), or NULL.
    static CMenu* FromHandlePermanent(HMENU hMenu);
    // The owning wrapper of the menu holding an item with this item data (owner-drawn items
    // carry their record there; measuring names no menu), or NULL.
    static CMenu* FromItemData(ULONG_PTR itemData);
    BOOL Attach(HMENU h);
    HMENU Detach();
    BOOL DestroyMenu();
    BOOL LoadMenu(UINT nIDResource);
    BOOL LoadMenu(LPCTSTR lpszResourceName);
    BOOL CreatePopupMenu() { return Attach(::CreatePopupMenu()); }
    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr)
    {
        return ::AppendMenuW(m_hMenu, nFlags, nIDNewItem, lpszNewItem);
    }
    BOOL ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr)
    {
        return ::ModifyMenuW(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
    }
    BOOL RemoveMenu(UINT nPosition, UINT nFlags) { return ::RemoveMenu(m_hMenu, nPosition, nFlags); }
    BOOL DeleteMenu(UINT nPosition, UINT nFlags) { return ::DeleteMenu(m_hMenu, nPosition, nFlags); }
    UINT GetMenuItemCount() const { return UINT(::GetMenuItemCount(m_hMenu)); }
    // GetMenuItemID answers -1 as UINT for an item that opens a submenu, and for an invalid
    // position.
    UINT GetMenuItemID(int nPos) const { return ::GetMenuItemID(m_hMenu, nPos); }
    UINT GetMenuState(UINT nID, UINT nFlags) const { return ::GetMenuState(m_hMenu, nID, nFlags); }
    int GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const;
    // ::GetSubMenu returns NULL when the item at nPos opens no submenu; that handle is passed to
    // FromHandle as is.
    CMenu* GetSubMenu(int nPos) const { return FromHandle(::GetSubMenu(m_hMenu, nPos)); }
    // With fByPos FALSE, uItem is a command ID; with TRUE, it is a zero-based position.
    BOOL GetMenuItemInfo(UINT uItem, LPMENUITEMINFOW lpMenuItemInfo, BOOL fByPos = FALSE)
    {
        return ::GetMenuItemInfoW(m_hMenu, uItem, fByPos, lpMenuItemInfo);
    }
    UINT CheckMenuItem(UINT nIDCheckItem, UINT nCheck) { return ::CheckMenuItem(m_hMenu, nIDCheckItem, nCheck); }
    UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable) { return ::EnableMenuItem(m_hMenu, nIDEnableItem, nEnable); }
    BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect = nullptr)
    {
        // The reserved argument must be 0. A NULL pWnd gives the menu no owner window to send its
        // commands to.
        return ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, pWnd ? pWnd->m_hWnd : nullptr, lpRect);
    }
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    operator HMENU() const { return m_hMenu; }
    HMENU GetSafeHmenu() const { return m_hMenu; }

    HMENU m_hMenu;
};
