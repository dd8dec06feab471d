#include "MFCExtention/IconMenu.h"

#include <algorithm>
#include <memory>

namespace {

// Every submenu handle any icon menu created: the test whether a handle belongs to one.
std::vector<HMENU>& AllSubMenus()
{
    static std::vector<HMENU> list;
    return list;
}

// Icon-sized images shared by all icon menus, one place per command.
struct SharedImages
{
    CImageList list;
    std::vector<UINT> commands;
};
SharedImages& Shared()
{
    static SharedImages s;
    return s;
}

COLORREF Lighten(COLORREF c, double f)
{
    if (f < 0 || f > 1)
        return c;
    auto ch = [f](int v) { return int(v + (255 - v) * f); };
    return RGB(ch(GetRValue(c)), ch(GetGValue(c)), ch(GetBValue(c)));
}

HWND MeasureWindow()
{
    CWnd* main = AfxGetMainWnd();
    return main && main->m_hWnd ? main->m_hWnd : ::GetDesktopWindow();
}

BOOL MenuFont(CFont& font)
{
    NONCLIENTMETRICSW ncm = {};
    ncm.cbSize = 500;  // the record size of the older systems, which every system accepts
    if (!::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, ncm.cbSize, &ncm, 0)) {
        ASSERT(FALSE);
        return FALSE;
    }
    return font.CreateFontIndirect(&ncm.lfMenuFont);
}

} // namespace

CIconMenu::CIconMenu()
    : m_iconX(16), m_iconY(15), m_bitmapBackground(RGB(192, 192, 192)), m_bUseBitmapBackground(FALSE),
      m_checkMaps(nullptr), m_bCheckMapsShared(FALSE), m_nSelectedCheck(-1), m_nUnselectedCheck(-1),
      m_bIconsAreHandles(FALSE), m_bLoaded(FALSE)
{
}

CIconMenu::~CIconMenu() { DestroyMenu(); }

int CIconMenu::GetVersionCode()
{
    static const int code = [] {
        DWORD v = ::GetVersion();
        bool nt = (v & 0x80000000u) == 0;
        int major = LOBYTE(LOWORD(v));
        std::unique_ptr<OSVERSIONINFOW> info(new (std::nothrow) OSVERSIONINFOW());
        if (!info)
            return nt ? 1 : 2;
        info->dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);  // 276 bytes
        ::GetVersionExW(info.get());
        int minor = int(info->dwMinorVersion);
        major = int(info->dwMajorVersion ? info->dwMajorVersion : DWORD(major));
        if (!nt) {
            if (major < 4)
                return 0;
            if (minor == 10)
                return 3;
            if (minor == 90)
                return 4;
            return 2;
        }
        if (major == 4)
            return 5;
        if (major == 5 && minor == 0)
            return 6;
        if (major == 5 && minor == 1)
            return 7;
        return 1;
    }();
    return code;
}

BOOL CIconMenu::ThemeNameIsClassic(const BYTE* pData, DWORD cbData)
{
    // The value need not end in a terminator: take at most what was read, and stop at one.
    wchar_t buf[131] = {};
    DWORD n = std::min<DWORD>(cbData / sizeof(wchar_t), 130);
    if (pData)
        memcpy(buf, pData, n * sizeof(wchar_t));
    buf[n] = 0;
    static const wchar_t kClassic[] = L"Windows Classic.theme";
    size_t len = wcslen(buf), tail = wcslen(kClassic);
    return len >= tail && _wcsicmp(buf + len - tail, kClassic) == 0;
}

BOOL CIconMenu::IsClassicTheme()
{
    static const BOOL classic = [] {
        HKEY key = nullptr;
        if (::RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Plus!\\Themes\\Current", 0, KEY_READ, &key) !=
            ERROR_SUCCESS)
            return FALSE;
        BYTE data[260] = {};
        DWORD size = sizeof(data), type = 0;
        BOOL r = FALSE;
        if (::RegQueryValueExW(key, nullptr, nullptr, &type, data, &size) == ERROR_SUCCESS)
            r = ThemeNameIsClassic(data, size);
        ::RegCloseKey(key);
        return r;
    }();
    return classic;
}

BOOL CIconMenu::IsMenu(HMENU hMenu)
{
    auto& all = AllSubMenus();
    return hMenu && std::find(all.begin(), all.end(), hMenu) != all.end();
}

BOOL CIconMenu::IsMenu(CMenu* pMenu) { return pMenu && IsMenu(pMenu->m_hMenu); }

BOOL CIconMenu::LoadMenu(UINT nIDResource) { return LoadMenu(MAKEINTRESOURCEW(nIDResource)); }

BOOL CIconMenu::LoadMenu(LPCTSTR lpszResourceName)
{
    HINSTANCE inst = AfxGetResourceHandle();
    HRSRC res = ::FindResourceW(inst, lpszResourceName, MAKEINTRESOURCEW(4) /* RT_MENU */);
    if (!res) {
        inst = ::GetModuleHandleW(nullptr);
        res = ::FindResourceW(inst, lpszResourceName, MAKEINTRESOURCEW(4));
    }
    if (!res)
        return FALSE;
    HGLOBAL hg = ::LoadResource(inst, res);
    DWORD size = ::SizeofResource(inst, res);
    const BYTE* data = hg ? static_cast<const BYTE*>(::LockResource(hg)) : nullptr;
    if (!data || size < 4)
        return FALSE;
    DestroyMenu();
    if (!Attach(::CreateMenu()))
        return FALSE;

    const WORD* p = reinterpret_cast<const WORD*>(data);
    const WORD* end = reinterpret_cast<const WORD*>(data + size);
    WORD offset = p[1];
    p = reinterpret_cast<const WORD*>(data + 4 + offset);
    std::vector<CIconMenu*> stack{this};
    std::vector<BOOL> ending{FALSE};
    while (!stack.empty() && p < end) {
        WORD option = *p++;
        WORD id = 0;
        if (!(option & MF_POPUP)) {
            if (p >= end)
                break;
            id = *p++;
        }
        const wchar_t* caption = reinterpret_cast<const wchar_t*>(p);
        while (p < end && *p)
            ++p;
        if (p >= end)
            break;
        ++p;
        UINT flags = option & ~UINT(MF_END);
        CIconMenu* top = stack.back();
        if (option & MF_POPUP) {
            if (option & MF_END)
                ending.back() = TRUE;
            CIconMenu* sub = new CIconMenu;
            sub->m_checkMaps = m_checkMaps;
            sub->m_bCheckMapsShared = TRUE;
            sub->m_nSelectedCheck = m_nSelectedCheck;
            sub->m_nUnselectedCheck = m_nUnselectedCheck;
            sub->CreatePopupMenu();
            top->m_ownedSubs.push_back(sub);
            top->AppendODMenu(caption, flags, reinterpret_cast<UINT_PTR>(sub->m_hMenu), -1);
            stack.push_back(sub);
            ending.push_back(FALSE);
        } else {
            top->AppendODMenu(caption, flags, id, -1);
            if (option & MF_END)
                ending.back() = TRUE;
            while (!stack.empty() && ending.back()) {
                stack.back()->InsertSpaces();
                stack.pop_back();
                ending.pop_back();
            }
        }
    }
    // Submenus of popups pushed but never closed by a well-formed end are still owned through the
    // records (their handles are in the lists).
    for (size_t i = 0; i < m_items.size(); ++i) {
        CIconMenuData* d = m_items[i];
        bool popup = (d->nFlags & MF_POPUP) != 0;
        UINT f = popup ? (MF_BYPOSITION | MF_POPUP) : MF_BYPOSITION;
        ::ModifyMenuW(m_hMenu, UINT(i), f, popup ? d->nID : UINT_PTR(::GetMenuItemID(m_hMenu, int(i))), d->text);
        d->nFlags = f;
    }
    m_bLoaded = TRUE;
    return TRUE;
}

BOOL CIconMenu::AppendODMenu(LPCTSTR lpszText, UINT nFlags, UINT_PTR nID, int nIconNormal)
{
    if (nID == 0) {
        nFlags = MF_SEPARATOR | MF_OWNERDRAW | (nFlags & MF_BYPOSITION);
    } else {
        nFlags |= MF_OWNERDRAW;
    }
    if (nFlags & MF_POPUP) {
        AllSubMenus().push_back(reinterpret_cast<HMENU>(nID));
        m_subMenus.push_back(reinterpret_cast<HMENU>(nID));
    }
    CIconMenuData* d = new CIconMenuData;
    m_items.push_back(d);
    d->SetText(lpszText);
    if (nIconNormal < 0) {
        auto& cmds = Shared().commands;
        auto it = std::find(cmds.begin(), cmds.end(), UINT(nID));
        d->nGlobalOffset = it == cmds.end() ? -1 : int(it - cmds.begin());
    }
    d->nFlags = nFlags;
    d->nID = nID;
    BOOL r = ::AppendMenuW(m_hMenu, nFlags, nID, reinterpret_cast<LPCWSTR>(d));
    if (m_bLoaded) {
        for (size_t i = 0; i < m_items.size(); ++i)
            if (m_items[i]->nFlags & MF_POPUP)
                ::ModifyMenuW(m_hMenu, UINT(i), MF_BYPOSITION | MF_POPUP, m_items[i]->nID, m_items[i]->text);
    }
    return r;
}

int CIconMenu::AddSharedIcon(UINT nID, HICON hIcon)
{
    SharedImages& s = Shared();
    if (!s.list.m_hImageList && !s.list.Create(16, 15, ILC_COLOR32 | ILC_MASK, 4, 4))
        return -1;
    if (!hIcon)
        return -1;
    auto it = std::find(s.commands.begin(), s.commands.end(), nID);
    if (it != s.commands.end()) {
        int pos = int(it - s.commands.begin());
        ImageList_ReplaceIcon(s.list, pos, hIcon);
        return pos;
    }
    int pos = s.list.Add(hIcon);
    if (pos >= 0)
        s.commands.push_back(nID);
    return pos;
}

void CIconMenu::InsertSpaces()
{
    CFont font;
    MenuFont(font);
    HWND w = MeasureWindow();
    HDC hdc = ::GetDC(w);
    HGDIOBJ old = font.m_hObject ? ::SelectObject(hdc, font.m_hObject) : nullptr;
    auto width = [hdc](const CString& s) {
        SIZE sz = {};
        ::GetTextExtentPoint32W(hdc, s, s.GetLength(), &sz);
        return int(sz.cx);
    };
    int widest = 0;
    for (CIconMenuData* d : m_items) {
        int tab = d->text.Find(L'\t');
        CString first = tab >= 0 ? d->text.Left(tab) : d->text;
        widest = std::max(widest, width(first + L" "));
    }
    for (size_t i = 0; i < m_items.size(); ++i) {
        CIconMenuData* d = m_items[i];
        int tab = d->text.Find(L'\t');
        if (tab < 0)
            continue;
        CString first = d->text.Left(tab), rest = d->text.Mid(tab);
        while (width(first) < widest && first.GetLength() < 1000)
            first += L" ";
        d->SetText(first + rest);
    }
    if (old)
        ::SelectObject(hdc, old);
    ::ReleaseDC(w, hdc);
}

void CIconMenu::MeasureItem(LPMEASUREITEMSTRUCT mis)
{
    CIconMenuData* d = reinterpret_cast<CIconMenuData*>(mis->itemData);
    if (!d)
        return;
    const int extra = 4;  // the flat look (7) needs the standard XP theme, which no NT 6 system has
    if (d->nFlags & MF_SEPARATOR) {
        mis->itemWidth = 0;
        mis->itemHeight = UINT(std::max(::GetSystemMetrics(SM_CYMENU) / 2, (m_iconY + extra) / 2));
        return;
    }
    int textWidth = 0;
    if (GetVersionCode() != 0) {
        CFont font;
        MenuFont(font);
        HWND w = MeasureWindow();
        HDC hdc = ::GetDC(w);
        HGDIOBJ old = nullptr;
        if (GetVersionCode() >= 2 && font.m_hObject)
            old = ::SelectObject(hdc, font.m_hObject);
        SIZE sz = {};
        if (!::GetTextExtentPoint32W(hdc, d->text, d->text.GetLength(), &sz))
            ASSERT(FALSE);
        textWidth = sz.cx;
        if (old)
            ::SelectObject(hdc, old);
        ::ReleaseDC(w, hdc);
    }
    mis->itemWidth = UINT(textWidth + 2 * m_iconX + 1);
    mis->itemHeight = UINT(std::max(::GetSystemMetrics(SM_CYMENU), m_iconY + extra));
}

void CIconMenu::DrawEmbossed(CDC* pDC, CImageList* pList, int nIndex, CPoint pt, COLORREF crBack)
{
    HICON icon = ImageList_GetIcon(*pList, nIndex, ILD_NORMAL);
    if (!icon)
        return;
    HBRUSH brush = ::CreateSolidBrush(crBack);
    ::DrawStateW(pDC->m_hDC, brush, nullptr, reinterpret_cast<LPARAM>(icon), 0, pt.x, pt.y, 0, 0,
                 DST_ICON | DSS_DISABLED);
    ::DeleteObject(brush);
    ::DestroyIcon(icon);
}

// The classic look: the flat look is only for the standard theme of one older system.
void CIconMenu::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CIconMenuData* d = reinterpret_cast<CIconMenuData*>(dis->itemData);
    if (!d || dis->CtlType != ODT_MENU)
        return;
    CDC* dc = CDC::FromHandle(dis->hDC);
    CRect rect(dis->rcItem);
    COLORREF back = ::GetSysColor(COLOR_MENU);
    if (d->nFlags & MF_SEPARATOR) {
        dc->FillSolidRect(&rect, back);
        CRect mid(rect.left, rect.top + rect.Height() / 2, rect.right, rect.bottom);
        dc->DrawEdge(&mid, EDGE_ETCHED, BF_TOP);
        return;
    }
    BOOL selected = (dis->itemState & ODS_SELECTED) != 0;
    BOOL checked = (dis->itemState & ODS_CHECKED) != 0;
    BOOL disabled = (dis->itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
    CImageList* images = nullptr;
    int index = -1;
    if (d->nOwnOffset >= 0 && d->pImageList) {
        images = d->pImageList;
        index = d->nOwnOffset;
    } else if (d->nGlobalOffset >= 0 && Shared().list.m_hImageList) {
        images = &Shared().list;
        index = d->nGlobalOffset;
    }
    int checkIndex = selected && m_nSelectedCheck > 0 ? m_nSelectedCheck : m_nUnselectedCheck;
    BOOL checkImage = checked && !images && m_checkMaps && checkIndex > 0;
    BOOL newShell = GetVersionCode() >= 2;

    COLORREF textColor = ::GetSysColor(COLOR_MENUTEXT);
    if (!selected) {
        dc->FillSolidRect(&rect, back);
    } else {
        CRect sel = rect;
        if (images || checked)
            sel.left += m_iconX + 5;
        dc->FillSolidRect(&sel, ::GetSysColor(COLOR_HIGHLIGHT));
        textColor = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
    }
    int dy = std::max(0, (rect.Height() - 4 - m_iconY) / 2);
    CRect box(rect.left, rect.top + dy, rect.left + m_iconX + 4, rect.top + dy + m_iconY + 4);
    CPoint imgAt(rect.left + 2, rect.top + dy + 2);
    if (images || checkImage) {
        if (disabled) {
            dc->FillSolidRect(&box, back);
            if (images)
                DrawEmbossed(dc, images, index, imgAt, back);
        } else {
            if (selected) {
                dc->FillSolidRect(&box, back);
                if (newShell)
                    dc->Draw3dRect(&box, ::GetSysColor(checked ? COLOR_3DSHADOW : COLOR_3DHILIGHT),
                                   ::GetSysColor(checked ? COLOR_3DHILIGHT : COLOR_3DSHADOW));
            } else if (checked) {
                dc->FillSolidRect(&box, Lighten(back, 0.6));
                if (newShell)
                    dc->Draw3dRect(&box, ::GetSysColor(COLOR_3DSHADOW), ::GetSysColor(COLOR_3DHILIGHT));
            } else {
                dc->FillSolidRect(&box, back);
            }
            if (checkImage)
                m_checkMaps->Draw(dc, checkIndex, imgAt, ILD_TRANSPARENT);
            else
                images->Draw(dc, index, imgAt, ILD_TRANSPARENT);
        }
    } else if (checked) {
        CRect cb(rect.left + 1, rect.top + dy + 2, rect.left + m_iconX + 1, rect.top + dy + m_iconY + 2);
        dc->FillSolidRect(&cb, selected ? back : Lighten(back, 0.6));
        if (newShell)
            dc->DrawEdge(&cb, BDR_SUNKENOUTER, BF_RECT);
        MENUITEMINFOW mii = {};
        mii.cbSize = sizeof(mii);
        mii.fMask = MIIM_CHECKMARKS;
        ::GetMenuItemInfoW(m_hMenu, dis->itemID, FALSE, &mii);
        COLORREF mark = ::GetSysColor(COLOR_MENUTEXT);
        if (mii.hbmpChecked) {
            HBRUSH b = ::CreateSolidBrush(mark);
            HGDIOBJ ob = dc->SelectObject(b);
            HGDIOBJ op = dc->SelectObject(::GetStockObject(NULL_PEN));
            ::Ellipse(dc->m_hDC, cb.left + 5, cb.top + 4, cb.left + 11, cb.top + 10);
            dc->SelectObject(ob);
            dc->SelectObject(op);
            ::DeleteObject(b);
        } else {
            static const int kDrop[7] = {2, 3, 4, 3, 2, 1, 0};
            for (int k = 0; k < 7; ++k)
                dc->FillSolidRect(cb.left + 4 + k, cb.top + 4 + kDrop[k], 1, 3, mark);
        }
    }

    CRect text(rect.left + m_iconX + 9, rect.top - 1, rect.right, rect.bottom - 1);
    int tab = d->text.Find(L'\t');
    int lastTab = d->text.ReverseFind(L'\t');
    CString left = tab >= 0 ? d->text.Left(tab) : d->text;
    CString right = lastTab >= 0 ? d->text.Mid(lastTab + 1) : CString();
    CRect rightRect = text;
    rightRect.right -= m_iconX;
    int oldMode = dc->SetBkMode(TRANSPARENT);
    auto draw = [&](CRect r, COLORREF c) {
        dc->SetTextColor(c);
        dc->DrawText(left, &r, DT_SINGLELINE | DT_VCENTER);
        CRect rr = rightRect;
        rr.OffsetRect(r.left - text.left, r.top - text.top);
        if (!right.IsEmpty())
            dc->DrawText(right, &rr, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
    };
    if (disabled && !selected) {
        CRect shifted = text;
        shifted.OffsetRect(1, 1);
        draw(shifted, ::GetSysColor(COLOR_3DHILIGHT));
        draw(text, ::GetSysColor(COLOR_GRAYTEXT));
    } else if (disabled) {
        draw(text, back);
    } else {
        draw(text, textColor);
    }
    dc->SetBkMode(oldMode);
}

CIconMenu* CIconMenu::FindOwnedMenu(HMENU hMenu)
{
    if (hMenu == m_hMenu)
        return this;
    for (CIconMenu* sub : m_ownedSubs)
        if (CIconMenu* m = sub->FindOwnedMenu(hMenu))
            return m;
    return nullptr;
}

LRESULT CIconMenu::FindKeyboardShortcut(UINT nChar, UINT nFlags, CMenu* pMenu)
{
    if (!(nFlags & MF_POPUP) || !pMenu || !pMenu->m_hMenu)
        return 0;
    CIconMenu* menu = FindOwnedMenu(pMenu->m_hMenu);
    if (!menu)
        return 0;
    wchar_t key[3] = {L'&', wchar_t(towlower(wchar_t(nChar))), 0};
    if (int(menu->m_items.size()) != ::GetMenuItemCount(menu->m_hMenu))
        menu->SynchronizeMenu();
    for (size_t i = 0; i < menu->m_items.size(); ++i) {
        CString t = menu->m_items[i]->text;
        t.MakeLower();
        if (t.Find(key) >= 0)
            return MAKELRESULT(WORD(i), MNC_EXECUTE);
    }
    return 0;
}

void CIconMenu::SynchronizeMenu()
{
    for (CIconMenuData* d : m_items)
        d->bInUse = FALSE;
    std::vector<CIconMenuData*> order;
    int count = ::GetMenuItemCount(m_hMenu);
    for (int pos = 0; pos < count; ++pos) {
        MENUITEMINFOW mii = {};
        mii.cbSize = sizeof(mii);
        mii.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU | MIIM_DATA | MIIM_STATE;
        ::GetMenuItemInfoW(m_hMenu, UINT(pos), TRUE, &mii);
        CString text;
        if (!(mii.fType & MFT_OWNERDRAW))
            GetMenuString(UINT(pos), text, MF_BYPOSITION);
        CIconMenuData* found = nullptr;
        if (mii.hSubMenu) {
            for (CIconMenuData* d : m_items)
                if (!d->bInUse && reinterpret_cast<HMENU>(d->nID) == mii.hSubMenu)
                    found = d;
        } else if (mii.fType & MFT_SEPARATOR) {
            for (CIconMenuData* d : m_items)
                if (!d->bInUse && !found && d->nID == 0)
                    found = d;
        } else {
            for (CIconMenuData* d : m_items)
                if (!d->bInUse && !found && d->nID == mii.wID && !(d->nFlags & MF_SEPARATOR))
                    found = d;
        }
        if (!found) {
            found = new CIconMenuData;
            m_items.push_back(found);
        }
        found->bInUse = TRUE;
        if (!(mii.fType & MFT_OWNERDRAW))
            found->SetText(text);
        if (mii.hSubMenu) {
            found->nID = reinterpret_cast<UINT_PTR>(mii.hSubMenu);
            found->nFlags = MF_BYPOSITION | MF_OWNERDRAW | MF_POPUP;
        } else if (mii.fType & MFT_SEPARATOR) {
            found->nID = 0;
            found->nFlags = MF_SEPARATOR | MF_OWNERDRAW | MF_BYPOSITION;
        } else {
            found->nID = mii.wID;
            found->nFlags = MF_BYPOSITION | MF_OWNERDRAW;
        }
        ::ModifyMenuW(m_hMenu, UINT(pos), found->nFlags | (mii.fState & (MF_GRAYED | MF_CHECKED)), found->nID,
                      reinterpret_cast<LPCWSTR>(found));
        order.push_back(found);
    }
    for (CIconMenuData* d : m_items)
        if (!d->bInUse)
            delete d;
    m_items = order;
}

CIconMenu* CIconMenu::FindMenuOption(UINT nID, int& nPos)
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        CIconMenuData* d = m_items[i];
        if (d->nFlags & MF_POPUP) {
            for (CIconMenu* sub : m_ownedSubs) {
                if (reinterpret_cast<UINT_PTR>(sub->m_hMenu) != d->nID)
                    continue;
                if (CIconMenu* m = sub->FindMenuOption(nID, nPos))
                    return m;
            }
            continue;
        }
        if (d->nID == nID && !(d->nFlags & MF_SEPARATOR)) {
            nPos = int(i);
            return this;
        }
    }
    nPos = -1;
    return nullptr;
}

BOOL CIconMenu::GetMenuText(UINT id, CString& string, UINT nFlags)
{
    if (nFlags & MF_BYPOSITION) {
        if (id < m_items.size()) {
            string = m_items[id]->text;
            return TRUE;
        }
        return FALSE;
    }
    int pos = -1;
    CIconMenu* m = FindMenuOption(id, pos);
    return m && pos >= 0 ? m->GetMenuText(UINT(pos), string, MF_BYPOSITION) : FALSE;
}

void CIconMenu::ReleaseRecords()
{
    auto& all = AllSubMenus();
    all.erase(std::remove(all.begin(), all.end(), m_hMenu), all.end());
    for (HMENU sub : m_subMenus)
        all.erase(std::remove(all.begin(), all.end(), sub), all.end());
    m_subMenus.clear();
    for (CIconMenuData* d : m_items)
        delete d;
    m_items.clear();
    // The platform destroys submenus with their parent: only the wrappers go here.
    for (CIconMenu* sub : m_ownedSubs) {
        sub->ReleaseRecords();
        sub->Detach();
        delete sub;
    }
    m_ownedSubs.clear();
    if (!m_bCheckMapsShared)
        delete m_checkMaps;
    m_checkMaps = nullptr;
    m_bLoaded = FALSE;
}

BOOL CIconMenu::DestroyMenu()
{
    ReleaseRecords();
    return CMenu::DestroyMenu();
}
