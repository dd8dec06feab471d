/*
 * Thin wrappers over common controls and menus that fill the Win32 structures and send the
 * matching messages. Button, static, header and list controls share one reflection routine:
 * WM_DRAWITEM goes to their own DrawItem and every other reflected message goes to
 * ReflectChildNotify. The tooltip methods all build their TOOLINFOW the same way, so add, update
 * and delete match the same tool. Menus keep a process-wide map from each handle to the CMenu that
 * attached it, guarded by a mutex. Attach writes that map; Detach, DestroyMenu and the lookups
 * read it or remove entries.
 */
#include "framework/Controls.h"

#include "framework/CWinApp.h"
#include "framework/TempMap.h"

#include <map>
#include <mutex>

namespace {

// Owner-draw messages reach a control's DrawItem / MeasureItem; everything else goes through
// the control's reflected entries.
template <class T>
BOOL OwnerDrawNotify(T* self, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // The drawing is handled here and TRUE is returned without involving the reflected entries, so
    // a control overriding DrawItem sees every owner-draw paint.
    if (message == WM_DRAWITEM) {
        self->DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        *pResult = TRUE;
        return TRUE;
    }
    return self->ReflectChildNotify(message, wParam, lParam, pResult);
}

} // namespace

void CButton::DrawItem(LPDRAWITEMSTRUCT) {}
BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return OwnerDrawNotify(this, message, wParam, lParam, pResult);
}

void CStatic::DrawItem(LPDRAWITEMSTRUCT) {}
BOOL CStatic::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return OwnerDrawNotify(this, message, wParam, lParam, pResult);
}

void CHeaderCtrl::DrawItem(LPDRAWITEMSTRUCT) {}
BOOL CHeaderCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return OwnerDrawNotify(this, message, wParam, lParam, pResult);
}

void CListCtrl::DrawItem(LPDRAWITEMSTRUCT) {}
BOOL CListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return OwnerDrawNotify(this, message, wParam, lParam, pResult);
}

int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem, int nImage)
{
    LVITEMW item = {};
    // A negative nImage leaves LVIF_IMAGE out. For example, InsertItem(0, text, -1) inserts text
    // only and the control ignores iImage.
    item.mask = LVIF_TEXT | (nImage >= 0 ? LVIF_IMAGE : 0);
    item.iItem = nItem;
    item.pszText = const_cast<LPWSTR>(lpszItem);
    item.iImage = nImage;
    return InsertItem(&item);
}

int CListCtrl::InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat, int nWidth, int nSubItem)
{
    LVCOLUMNW col = {};
    // Width and subitem are optional in the same way: a negative value drops its mask bit. For
    // example, nWidth = -1 and nSubItem = 2 set only LVCF_FMT, LVCF_TEXT and LVCF_SUBITEM.
    col.mask = LVCF_FMT | LVCF_TEXT | (nWidth >= 0 ? LVCF_WIDTH : 0) | (nSubItem >= 0 ? LVCF_SUBITEM : 0);
    col.fmt = nFormat;
    col.pszText = const_cast<LPWSTR>(lpszColumnHeading);
    col.cx = nWidth;
    col.iSubItem = nSubItem;
    return int(SendMessage(LVM_INSERTCOLUMNW, WPARAM(nCol), reinterpret_cast<LPARAM>(&col)));
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCTSTR lpszText)
{
    LVITEMW item = {};
    // The item index travels in wParam, so only the subitem and text are filled here.
    item.iSubItem = nSubItem;
    item.pszText = const_cast<LPWSTR>(lpszText);
    return BOOL(SendMessage(LVM_SETITEMTEXTW, WPARAM(nItem), reinterpret_cast<LPARAM>(&item)));
}

CString CListCtrl::GetItemText(int nItem, int nSubItem) const
{
    CString text;
    // Grow until the control returns less than the buffer holds.
    for (int size = 256; size <= 65536; size *= 4) {
        LVITEMW item = {};
        item.iSubItem = nSubItem;
        item.cchTextMax = size;
        item.pszText = text.GetBuffer(size);
        int n = int(SendMessage(LVM_GETITEMTEXTW, WPARAM(nItem), reinterpret_cast<LPARAM>(&item)));
        text.ReleaseBuffer(n < 0 ? 0 : n);
        // The control writes at most size-1 characters plus a terminator, so a count of exactly
        // size-1 may mean the text was cut.
        if (n < size - 1)
            break;
    }
    return text;
}

BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData)
{
    LVITEMW item = {};
    item.mask = LVIF_PARAM;
    item.iItem = nItem;
    item.lParam = LPARAM(dwData);
    return BOOL(SendMessage(LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

DWORD_PTR CListCtrl::GetItemData(int nItem) const
{
    LVITEMW item = {};
    item.mask = LVIF_PARAM;
    item.iItem = nItem;
    // The send result is ignored; because item was zeroed, a failed lookup returns 0.
    SendMessage(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    return DWORD_PTR(item.lParam);
}

BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask)
{
    LVITEMW item = {};
    item.state = nState;
    item.stateMask = nMask;
    // nItem goes in wParam, and only the bits set in nMask are changed; with LVM_SETITEMSTATE an
    // index of -1 applies the state to all items.
    return BOOL(SendMessage(LVM_SETITEMSTATE, WPARAM(nItem), reinterpret_cast<LPARAM>(&item)));
}

BOOL CListCtrl::GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const
{
    // LVM_GETITEMRECT takes the LVIR_ code as input in rect.left and overwrites the whole
    // rectangle on return.
    lpRect->left = LONG(nCode);
    return BOOL(SendMessage(LVM_GETITEMRECT, WPARAM(nItem), reinterpret_cast<LPARAM>(lpRect)));
}

CImageList* CListCtrl::SetImageList(CImageList* pImageList, int nImageListType)
{
    SendMessage(LVM_SETIMAGELIST, WPARAM(nImageListType),
                reinterpret_cast<LPARAM>(pImageList ? pImageList->m_hImageList : nullptr));
    return nullptr;
}

CHeaderCtrl* CListCtrl::GetHeaderCtrl() const
{
    HWND h = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER));
    // A wrapper that already owns the header handle is returned first. Otherwise a temporary
    // wrapper is made, and a list without a header gives nullptr.
    CWnd* w = CWnd::FromHandlePermanent(h);
    if (w)
        return static_cast<CHeaderCtrl*>(w);
    return h ? fwdetail::TempFromHandle<CHeaderCtrl>(h) : nullptr;
}

BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle)
{
    // WS_POPUP is always added. The default position and size are given because the tooltip window
    // places itself when it shows a tip.
    return CreateEx(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | dwStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                    CW_USEDEFAULT, CW_USEDEFAULT, pParentWnd ? pParentWnd->m_hWnd : nullptr, nullptr);
}

void CToolTipCtrl::FillInToolInfo(TOOLINFOW& ti, CWnd* pWnd, UINT_PTR nIDTool) const
{
    ti = TOOLINFOW();
    ti.cbSize = sizeof(ti);
    HWND hWnd = pWnd ? pWnd->m_hWnd : nullptr;
    // An ID of 0 means the tool is the whole window pWnd. It is then keyed by its own handle
    // (TTF_IDISHWND) under its parent; any other ID names an area inside pWnd.
    if (nIDTool == 0) {
        ti.hwnd = ::GetParent(hWnd);
        ti.uFlags = TTF_IDISHWND;
        ti.uId = reinterpret_cast<UINT_PTR>(hWnd);
    } else {
        ti.hwnd = hWnd;
        ti.uId = nIDTool;
    }
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCTSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool)
{
    TOOLINFOW ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    if (lpRectTool)
        ti.rect = *lpRectTool;
    // TTF_SUBCLASS lets the tooltip watch the tool window's mouse messages itself, so nothing has
    // to relay them.
    ti.uFlags |= TTF_SUBCLASS;
    // The resource handle lets lpszText also be a MAKEINTRESOURCE string ID.
    ti.hinst = AfxGetResourceHandle();
    ti.lpszText = const_cast<LPWSTR>(lpszText);
    return BOOL(SendMessage(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)));
}

void CToolTipCtrl::UpdateTipText(LPCTSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool)
{
    TOOLINFOW ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    ti.hinst = AfxGetResourceHandle();
    ti.lpszText = const_cast<LPWSTR>(lpszText);
    SendMessage(TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR nIDTool)
{
    TOOLINFOW ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    SendMessage(TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}

BOOL CImageList::Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow)
{
    return Attach(ImageList_Create(cx, cy, nFlags, nInitial, nGrow));
}

BOOL CImageList::DeleteImageList()
{
    if (!m_hImageList)
        return FALSE;
    // Detach clears m_hImageList before the handle is destroyed, so the wrapper never keeps a
    // destroyed handle.
    return ImageList_Destroy(Detach());
}

int CImageList::Add(CBitmap* pbmImage, CBitmap* pbmMask)
{
    return ImageList_Add(m_hImageList, pbmImage ? HBITMAP(*pbmImage) : nullptr, pbmMask ? HBITMAP(*pbmMask) : nullptr);
}

int CImageList::Add(CBitmap* pbmImage, COLORREF crMask)
{
    return ImageList_AddMasked(m_hImageList, pbmImage ? HBITMAP(*pbmImage) : nullptr, crMask);
}

namespace {

// Menu handles and the wrappers that attached them (menus are drawn on whichever thread tracks them).
struct MenuOwners
{
    std::mutex lock;
    std::map<HMENU, CMenu*> owners;
};
MenuOwners& Owners()
{
    // A function-local static is built once, on first use, even when several threads call at the
    // same time.
    static MenuOwners o;
    return o;
}

// The handle no longer belongs to this wrapper (if it was the one that attached it).
void ForgetOwner(HMENU hMenu, const CMenu* wrapper)
{
    MenuOwners& o = Owners();
    std::lock_guard<std::mutex> l(o.lock);
    auto it = o.owners.find(hMenu);
    // An entry is erased only when it still names this wrapper. A wrapper whose handle was later
    // attached by another CMenu therefore cannot remove that newer owner.
    if (it != o.owners.end() && it->second == wrapper)
        o.owners.erase(it);
}

} // namespace

CMenu* CMenu::FromHandle(HMENU hMenu)
{
    if (CMenu* owner = FromHandlePermanent(hMenu))
        return owner;
    // A temporary wrapper owns nothing: it must not take the place of a later owner.
    CMenu* temp = fwdetail::TempFromHandle<CMenu>(hMenu);
    if (temp)
        ForgetOwner(hMenu, temp);
    return temp;
}

CMenu* CMenu::FromHandlePermanent(HMENU hMenu)
{
    MenuOwners& o = Owners();
    std::lock_guard<std::mutex> l(o.lock);
    auto it = o.owners.find(hMenu);
    return it == o.owners.end() ? nullptr : it->second;
}

CMenu* CMenu::FromItemData(ULONG_PTR itemData)
{
    // Zero item data never matches, even though unset items carry zero.
    if (!itemData)
        return nullptr;
    MenuOwners& o = Owners();
    std::lock_guard<std::mutex> l(o.lock);
    // This is a linear scan of every item of every registered menu, made while the lock is held.
    // The first match in handle order wins.
    for (const auto& entry : o.owners) {
        int count = ::GetMenuItemCount(entry.first);
        for (int pos = 0; pos < count; ++pos) {
            MENUITEMINFOW mii = {};
            mii.cbSize = sizeof(mii);
            mii.fMask = MIIM_DATA;
            if (::GetMenuItemInfoW(entry.first, UINT(pos), TRUE, &mii) && mii.dwItemData == itemData)
                return entry.second;
        }
    }
    return nullptr;
}

BOOL CMenu::Attach(HMENU h)
{
    m_hMenu = h;
    if (h) {
        MenuOwners& o = Owners();
        std::lock_guard<std::mutex> l(o.lock);
        // A second Attach of the same handle replaces the earlier owner in the map.
        o.owners[h] = this;
    }
    return h != nullptr;
}

HMENU CMenu::Detach()
{
    HMENU h = m_hMenu;
    // m_hMenu is cleared before the map entry is removed, and ForgetOwner leaves the entry alone
    // if another wrapper has since claimed the handle.
    m_hMenu = nullptr;
    if (h)
        ForgetOwner(h, this);
    return h;
}

BOOL CMenu::DestroyMenu()
{
    if (!m_hMenu)
        return FALSE;
    // Detaching before destroying means the map never holds a destroyed handle.
    return ::DestroyMenu(Detach());
}

BOOL CMenu::LoadMenu(UINT nIDResource) { return LoadMenu(MAKEINTRESOURCEW(nIDResource)); }

BOOL CMenu::LoadMenu(LPCTSTR lpszResourceName)
{
    // Any menu already held is destroyed first. If loading fails, Attach(nullptr) returns FALSE
    // and leaves the wrapper empty.
    DestroyMenu();
    return Attach(::LoadMenuW(AfxGetResourceHandle(), lpszResourceName));
}

int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const
{
    // The first call, with no buffer, returns the length without the terminator. For "Open" that
    // is 4, so a 5-character buffer is requested.
    int n = ::GetMenuStringW(m_hMenu, nIDItem, nullptr, 0, nFlags);
    LPTSTR p = rString.GetBuffer(n + 1);
    n = ::GetMenuStringW(m_hMenu, nIDItem, p, n + 1, nFlags);
    // A failed second call leaves an empty string instead of a negative length.
    rString.ReleaseBuffer(n > 0 ? n : 0);
    return rString.GetLength();
}

void CMenu::DrawItem(LPDRAWITEMSTRUCT) {}
void CMenu::MeasureItem(LPMEASUREITEMSTRUCT) {}

// A null pMenu removes the window's menu.
BOOL CWnd::SetMenu(CMenu* pMenu) { return ::SetMenu(m_hWnd, pMenu ? pMenu->m_hMenu : nullptr); }

// Returns the wrapper that attached the menu when there is one, otherwise a temporary wrapper from
// CMenu::FromHandle.
CMenu* CWnd::GetMenu() const { return CMenu::FromHandle(::GetMenu(m_hWnd)); }
