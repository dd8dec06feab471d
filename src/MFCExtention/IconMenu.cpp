/*
 * Owner-draws menus that have command icons in a left column, in a classic look or a flat look
 * chosen by the theme tests. LoadMenu parses a menu resource into nested CIconMenu wrappers, and
 * each item gets a CIconMenuData record as its owner-draw data, which MeasureItem and DrawItem
 * read back. Icons live in one image list shared by all menus and are indexed through a parallel
 * command list; in the flat look, a faded and a shadow copy follow each command's own image. A
 * global list of popup handles answers IsMenu, and ReleaseRecords undoes all of this before the
 * menu handle is destroyed.
 */
#include "MFCExtention/IconMenu.h"

#include "MFCExtention/MemDC.h"

#include <algorithm>
#include <memory>

namespace {

// Every submenu handle any icon menu created: the test whether a handle belongs to one.
std::vector<HMENU>& AllSubMenus()
{
    // Function-local statics give one list for the whole process, built on first use.
    static std::vector<HMENU> list;
    return list;
}

// Icon-sized images shared by all icon menus, one place per command.
struct SharedImages
{
    CImageList list;
    // commands[i] is the command whose image sits at place i of list; a command appears three
    // times in a row when its faded and shadow copies were added.
    std::vector<UINT> commands;
};
SharedImages& Shared()
{
    static SharedImages s;
    return s;
}

COLORREF Lighten(COLORREF c, double f)
{
    // Outside 0..1 the colour is returned unchanged. Otherwise each channel moves the share f
    // toward 255: 100 at 0.3 gives int(100 + 155*0.3) = 146.
    if (f < 0 || f > 1)
        return c;
    auto ch = [f](int v) { return int(v + (255 - v) * f); };
    return RGB(ch(GetRValue(c)), ch(GetGValue(c)), ch(GetBValue(c)));
}

HWND MeasureWindow()
{
    CWnd* main = AfxGetMainWnd();
    // Text is measured on the main window's DC when there is one, and on the desktop's otherwise.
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
    // On failure the CFont stays empty, so every caller checks m_hObject before selecting it.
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
    // Worked out once, on the first call, from GetVersion's platform bit and the version numbers
    // from GetVersionExW, then cached. Code 0 makes MeasureItem skip text measurement, codes of 2
    // or more turn on the menu font and the classic 3-D frames, and IsStandardTheme needs code 7.
    static const int code = [] {
        DWORD v = ::GetVersion();
        bool nt = (v & 0x80000000u) == 0;
        int major = LOBYTE(LOWORD(v));
        std::unique_ptr<OSVERSIONINFOW> info(new (std::nothrow) OSVERSIONINFOW());
        // When the info record cannot be allocated, only the platform bit decides the code.
        if (!info)
            return nt ? 1 : 2;
        info->dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);  // 276 bytes
        ::GetVersionExW(info.get());
        int minor = int(info->dwMinorVersion);
        // A zero major version from GetVersionExW falls back to the one GetVersion gave.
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
    // At most 130 characters are copied, and an odd trailing byte is dropped by the division: a
    // 10-byte value gives 5 characters with the terminator at buf[5].
    DWORD n = std::min<DWORD>(cbData / sizeof(wchar_t), 130);
    if (pData)
        memcpy(buf, pData, n * sizeof(wchar_t));
    buf[n] = 0;
    static const wchar_t kClassic[] = L"Windows Classic.theme";
    size_t len = wcslen(buf), tail = wcslen(kClassic);
    // The name is matched at the end and without regard to case, so any folder path in front of
    // the file name is accepted.
    return len >= tail && _wcsicmp(buf + len - tail, kClassic) == 0;
}

BOOL CIconMenu::IsClassicTheme()
{
    // Read once from the registry and cached for the process; a missing key or value counts as not
    // classic.
    static const BOOL classic = [] {
        HKEY key = nullptr;
        if (::RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Plus!\\Themes\\Current", 0, KEY_READ, &key) !=
            ERROR_SUCCESS)
            return FALSE;
        // The buffer is 260 bytes, so at most 130 characters reach ThemeNameIsClassic; a longer
        // value makes the query fail, which counts as not classic.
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

namespace {

// A negative value lets detection decide; OverrideStandardTheme with 0 forces false, and any
// positive value forces true.
int g_standardThemeOverride = -1;

} // namespace

void CIconMenu::OverrideStandardTheme(int nAnswer)
{
    g_standardThemeOverride = nAnswer;
}

BOOL CIconMenu::IsStandardTheme()
{
    if (g_standardThemeOverride >= 0)
        return g_standardThemeOverride != 0;
    // Without an override, the flat look needs version code 7 and a theme that is not classic;
    // both tests are cached after their first use.
    return GetVersionCode() == 7 && !IsClassicTheme();
}

BOOL CIconMenu::IsMenu(HMENU hMenu)
{
    auto& all = AllSubMenus();
    // Only popup handles recorded by AppendODMenu are in the list, so a root menu's own handle is
    // never found.
    return hMenu && std::find(all.begin(), all.end(), hMenu) != all.end();
}

BOOL CIconMenu::IsMenu(CMenu* pMenu) { return pMenu && IsMenu(pMenu->m_hMenu); }

BOOL CIconMenu::LoadMenu(UINT nIDResource) { return LoadMenu(MAKEINTRESOURCEW(nIDResource)); }

BOOL CIconMenu::LoadMenu(LPCTSTR lpszResourceName)
{
    HINSTANCE inst = AfxGetResourceHandle();
    // The resource is looked up in the resource module first, then in the executable.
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
    // A menu template needs at least its 4-byte header, which holds the version word and the
    // offset word.
    if (!data || size < 4)
        return FALSE;
    // The old menu and all its records are released before a fresh top-level menu is attached.
    DestroyMenu();
    if (!Attach(::CreateMenu()))
        return FALSE;

    // Whole words only: a resource of odd size must not be read past its last byte.
    const WORD* p = reinterpret_cast<const WORD*>(data);
    const WORD* end = reinterpret_cast<const WORD*>(data + (size & ~DWORD(1)));
    // p[1] is the header's offset field; the items start that many bytes past the 4-byte header.
    WORD offset = p[1];
    p = reinterpret_cast<const WORD*>(data + 4 + offset);
    // stack holds the menu being filled at each nesting level, and ending records whether that
    // level's last item has been seen; a popup pushes its new submenu, and an item with MF_END
    // pops every finished level.
    std::vector<CIconMenu*> stack{this};
    std::vector<BOOL> ending{FALSE};
    while (!stack.empty() && p < end) {
        // Each item is the option word, then a command word unless it is a popup, then a
        // terminated UTF-16 caption; every read checks end first, so a cut-off resource stops the
        // loop.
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
        // MF_END only marks structure, so it is cleared from the flags passed to the menu.
        UINT flags = option & ~UINT(MF_END);
        CIconMenu* top = stack.back();
        if (option & MF_POPUP) {
            // A popup that ends its level marks the parent level as done, but that level is popped
            // only after the popup's own items close.
            if (option & MF_END)
                ending.back() = TRUE;
            CIconMenu* sub = new CIconMenu;
            // Submenus use the parent's check images without owning them, so only the menu that
            // owns them deletes them.
            sub->m_checkMaps = m_checkMaps;
            sub->m_bCheckMapsShared = TRUE;
            sub->m_nSelectedCheck = m_nSelectedCheck;
            sub->m_nUnselectedCheck = m_nUnselectedCheck;
            sub->CreatePopupMenu();
            top->m_ownedSubs.push_back(sub);
            // The submenu handle is passed as the item's ID, as AppendMenu expects for MF_POPUP.
            top->AppendODMenu(caption, flags, reinterpret_cast<UINT_PTR>(sub->m_hMenu), -1);
            stack.push_back(sub);
            ending.push_back(FALSE);
        } else {
            top->AppendODMenu(caption, flags, id, -1);
            if (option & MF_END)
                ending.back() = TRUE;
            // InsertSpaces pads each finished level's tab columns just before the level is popped.
            // An MF_END item in a submenu whose popup item also carried MF_END closes both levels
            // in one pass.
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
        // Each top-level item is rewritten by position with its record's text, popups keeping
        // their submenu handle and other items their command ID. The new flags lack MF_OWNERDRAW,
        // so the bar shows plain text, and nFlags is updated to match.
        CIconMenuData* d = m_items[i];
        bool popup = (d->nFlags & MF_POPUP) != 0;
        UINT f = popup ? (MF_BYPOSITION | MF_POPUP) : MF_BYPOSITION;
        ::ModifyMenuW(m_hMenu, UINT(i), f, popup ? d->nID : UINT_PTR(::GetMenuItemID(m_hMenu, int(i))), d->text);
        d->nFlags = f;
    }
    // m_bLoaded makes later AppendODMenu calls redo this popup rewrite.
    m_bLoaded = TRUE;
    return TRUE;
}

BOOL CIconMenu::AppendODMenu(LPCTSTR lpszText, UINT nFlags, UINT_PTR nID, int nIconNormal)
{
    // An ID of 0 always becomes an owner-drawn separator, keeping only MF_BYPOSITION from the
    // given flags.
    if (nID == 0) {
        nFlags = MF_SEPARATOR | MF_OWNERDRAW | (nFlags & MF_BYPOSITION);
    } else {
        nFlags |= MF_OWNERDRAW;
    }
    if (nFlags & MF_POPUP) {
        // Popup handles are recorded globally for IsMenu, and locally so that ReleaseRecords can
        // remove them again.
        AllSubMenus().push_back(reinterpret_cast<HMENU>(nID));
        m_subMenus.push_back(reinterpret_cast<HMENU>(nID));
    }
    CIconMenuData* d = new CIconMenuData;
    m_items.push_back(d);
    d->SetText(lpszText);
    // A negative icon adds no image: the item takes the command's existing place in the shared
    // list, or -1 when the command has none.
    if (nIconNormal < 0) {
        auto& cmds = Shared().commands;
        auto it = std::find(cmds.begin(), cmds.end(), UINT(nID));
        d->nGlobalOffset = it == cmds.end() ? -1 : int(it - cmds.begin());
    } else if (!(nFlags & (MF_POPUP | MF_SEPARATOR))) {
        // Otherwise the number is an HICON when m_bIconsAreHandles is set, and a toolbar resource
        // ID whose button for this command supplies the image when it is not; popups and
        // separators get no image.
        d->nGlobalOffset = m_bIconsAreHandles
                               ? AddSharedIcon(UINT(nID), reinterpret_cast<HICON>(INT_PTR(nIconNormal)))
                               : AddToolbarImage(UINT(nIconNormal), UINT(nID));
    }
    d->nFlags = nFlags;
    d->nID = nID;
    // The record pointer is the owner-draw item data, which MeasureItem and DrawItem cast back;
    // m_items keeps ownership of the record.
    BOOL r = ::AppendMenuW(m_hMenu, nFlags, nID, reinterpret_cast<LPCWSTR>(d));
    // After LoadMenu, each append rewrites the popups as text items again, as LoadMenu's last step
    // does.
    if (m_bLoaded) {
        for (size_t i = 0; i < m_items.size(); ++i)
            if (m_items[i]->nFlags & MF_POPUP)
                ::ModifyMenuW(m_hMenu, UINT(i), MF_BYPOSITION | MF_POPUP, m_items[i]->nID, m_items[i]->text);
    }
    return r;
}

namespace {

// The icon on the face colour, with every pixel that differs from it changed by fn: the faded
// and shadow images of the flat look.
HBITMAP RecolouredIcon(HICON hIcon, int w, int h, COLORREF (*fn)(COLORREF))
{
    // Pixels equal to the face colour are treated as background and left alone, including icon
    // pixels of exactly that colour.
    const COLORREF face = ::GetSysColor(COLOR_3DFACE);
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, w, h);
    ::ReleaseDC(nullptr, screen);
    if (!dc || !bmp) {
        if (bmp)
            ::DeleteObject(bmp);
        if (dc)
            ::DeleteDC(dc);
        return nullptr;
    }
    HGDIOBJ old = ::SelectObject(dc, bmp);
    RECT r = {0, 0, w, h};
    HBRUSH b = ::CreateSolidBrush(face);
    ::FillRect(dc, &r, b);
    ::DeleteObject(b);
    ::DrawIconEx(dc, 0, 0, hIcon, w, h, 0, nullptr, DI_NORMAL);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            COLORREF c = ::GetPixel(dc, x, y);
            if (c != face)
                ::SetPixel(dc, x, y, fn(c));
        }
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    // The caller owns the returned bitmap, which is no longer selected into any DC.
    return bmp;
}

// Moves each channel 30 percent of the way toward white.
COLORREF Faded(COLORREF c) { return Lighten(c, 0.3); }

COLORREF Shadowed(COLORREF)
{
    COLORREF s = ::GetSysColor(COLOR_3DSHADOW);
    // Every non-face pixel becomes the 3-D shadow colour, lightened by 49 percent unless the
    // standard theme is on.
    return CIconMenu::IsStandardTheme() ? s : Lighten(s, 0.49);
}

} // namespace

namespace {

// A toolbar resource: version, image width and height, the item count, then one command a button
// (0 for a separator). The buttons' images are the non-separators in order.
bool ReadToolbarCommands(HMODULE module, UINT nResource, std::vector<UINT>& commands)
{
    HRSRC res = ::FindResourceW(module, MAKEINTRESOURCEW(nResource), MAKEINTRESOURCEW(241));
    HGLOBAL mem = res ? ::LoadResource(module, res) : nullptr;
    const WORD* p = mem ? static_cast<const WORD*>(::LockResource(mem)) : nullptr;
    DWORD words = res ? ::SizeofResource(module, res) / sizeof(WORD) : 0;
    // The header is four words, and the item count must fit in the words after it: a toolbar of 3
    // buttons needs at least 7 words, and the version word must be 1.
    if (!p || words < 4 || p[0] != 1 || DWORD(p[3]) > words - 4)
        return false;
    commands.assign(p + 4, p + 4 + p[3]);
    return true;
}

// The toolbar's bitmap; one of 16 colours or fewer comes with its greys and black and white
// mapped to the system's button colours.
HBITMAP LoadToolbarBitmap(HMODULE module, UINT nResource)
{
    HRSRC res = ::FindResourceW(module, MAKEINTRESOURCEW(nResource), RT_BITMAP);
    HGLOBAL mem = res ? ::LoadResource(module, res) : nullptr;
    const BITMAPINFOHEADER* bih = mem ? static_cast<const BITMAPINFOHEADER*>(::LockResource(mem)) : nullptr;
    if (!bih || ::SizeofResource(module, res) < sizeof(BITMAPINFOHEADER))
        return nullptr;
    if (bih->biBitCount <= 4)
        return ::CreateMappedBitmap(module, INT_PTR(nResource), 0, nullptr, 0);
    return static_cast<HBITMAP>(::LoadImageW(module, MAKEINTRESOURCEW(nResource), IMAGE_BITMAP, 0, 0, 0));
}

} // namespace

// The image of the command's button in a toolbar resource, placed in the shared list: its place
// there, or -1 when the toolbar, its bitmap or the command's button is missing.
int CIconMenu::AddToolbarImage(UINT nToolbar, UINT nID)
{
    // The toolbar resource is searched for in the resource module, then in the executable, and the
    // bitmap is taken from whichever module had it.
    HMODULE module = AfxGetResourceHandle();
    std::vector<UINT> commands;
    if (!ReadToolbarCommands(module, nToolbar, commands)) {
        module = ::GetModuleHandleW(nullptr);
        if (!ReadToolbarCommands(module, nToolbar, commands))
            return -1;
    }
    HBITMAP bitmap = LoadToolbarBitmap(module, nToolbar);
    if (!bitmap)
        return -1;
    // The toolbar control says which image the command's button shows.
    int image = -1;
    // A temporary toolbar control, parented to MeasureWindow's window, works out the mapping and
    // is destroyed as soon as the image index is read.
    HWND bar = ::CreateWindowExW(0, TOOLBARCLASSNAMEW, nullptr, 0x50002800, 0, 0, 0, 0, MeasureWindow(),
                                 reinterpret_cast<HMENU>(INT_PTR(0xE800)), ::GetModuleHandleW(nullptr), nullptr);
    if (bar) {
        ::SendMessageW(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
        ::SendMessageW(bar, TB_SETBITMAPSIZE, 0, MAKELPARAM(m_iconX, m_iconY));
        TBADDBITMAP ab = {nullptr, reinterpret_cast<UINT_PTR>(bitmap)};
        BITMAP bm = {};
        ::GetObjectW(bitmap, sizeof(bm), &bm);
        ::SendMessageW(bar, TB_ADDBITMAP, WPARAM(m_iconX > 0 ? bm.bmWidth / m_iconX : 0), reinterpret_cast<LPARAM>(&ab));
        std::vector<TBBUTTON> buttons(commands.size());
        int next = 0;
        for (size_t i = 0; i < commands.size(); ++i) {
            buttons[i].idCommand = int(commands[i]);
            buttons[i].fsStyle = commands[i] ? BTNS_BUTTON : BTNS_SEP;
            buttons[i].fsState = TBSTATE_ENABLED;
            // Separators use no image, so image numbers count only real buttons: commands {10, 0,
            // 11} give images 0 and 1 to commands 10 and 11.
            buttons[i].iBitmap = commands[i] ? next++ : 0;
        }
        if (!buttons.empty())
            ::SendMessageW(bar, TB_ADDBUTTONSW, WPARAM(buttons.size()), reinterpret_cast<LPARAM>(buttons.data()));
        // TB_COMMANDTOINDEX gives -1 for an unknown command, and a separator found at that index
        // is refused too.
        int at = int(::SendMessageW(bar, TB_COMMANDTOINDEX, nID, 0));
        TBBUTTON b = {};
        if (at >= 0 && ::SendMessageW(bar, TB_GETBUTTON, WPARAM(at), reinterpret_cast<LPARAM>(&b)) &&
            !(b.fsStyle & BTNS_SEP))
            image = b.iBitmap;
        ::DestroyWindow(bar);
    }
    int place = -1;
    if (image >= 0) {
        CImageList strip;
        // The mask colour is the configured bitmap background or the face colour, and those pixels
        // come out transparent.
        const COLORREF mask = m_bUseBitmapBackground ? m_bitmapBackground : ::GetSysColor(COLOR_3DFACE);
        if (strip.Create(m_iconX, m_iconY, ILC_COLORDDB | ILC_MASK, 1, 1) &&
            ImageList_AddMasked(strip.m_hImageList, bitmap, mask) >= 0 && image < strip.GetImageCount()) {
            HICON icon = ImageList_GetIcon(strip.m_hImageList, image, ILD_NORMAL);
            place = AddSharedIcon(nID, icon);
            if (icon)
                ::DestroyIcon(icon);
        }
    }
    ::DeleteObject(bitmap);
    return place;
}

int CIconMenu::AddSharedIcon(UINT nID, HICON hIcon)
{
    SharedImages& s = Shared();
    // The shared list is made on first use at a fixed 16 by 15, whatever this menu's icon size is.
    if (!s.list.m_hImageList && !s.list.Create(16, 15, ILC_COLOR32 | ILC_MASK, 4, 4))
        return -1;
    if (!hIcon)
        return -1;
    // The flat look keeps a faded and a shadow image after each command's own.
    const bool copies = IsStandardTheme() != FALSE;
    const COLORREF face = ::GetSysColor(COLOR_3DFACE);
    // place makes a recoloured copy of hIcon. Given a position, it replaces the image there; given
    // -1, it appends the copy and returns its new place. It returns -1 when the copy cannot be
    // made.
    auto place = [&](int pos, COLORREF (*fn)(COLORREF)) {
        HBITMAP b = RecolouredIcon(hIcon, 16, 15, fn);
        if (!b)
            return -1;
        int at = pos;
        if (pos >= 0) {
            HIMAGELIST one = ImageList_Create(16, 15, ILC_COLOR32 | ILC_MASK, 1, 0);
            // The copy goes through a one-image masked list to become an icon, so the replacement
            // keeps its transparency.
            if (one && ImageList_AddMasked(one, b, face) == 0) {
                HICON icon = ImageList_GetIcon(one, 0, ILD_NORMAL);
                ImageList_ReplaceIcon(s.list, pos, icon);
                ::DestroyIcon(icon);
            }
            if (one)
                ImageList_Destroy(one);
        } else {
            at = ImageList_AddMasked(s.list, b, face);
        }
        ::DeleteObject(b);
        return at;
    };
    auto it = std::find(s.commands.begin(), s.commands.end(), nID);
    // A command already present has its image replaced in place; its copies are refreshed only
    // when both follow it, and the first place is returned.
    if (it != s.commands.end()) {
        size_t pos = size_t(it - s.commands.begin());
        ImageList_ReplaceIcon(s.list, int(pos), hIcon);
        if (copies && pos + 2 < s.commands.size() && s.commands[pos + 1] == nID && s.commands[pos + 2] == nID) {
            place(int(pos + 1), Faded);
            place(int(pos + 2), Shadowed);
        }
        return int(pos);
    }
    // A new command is appended: in the flat look, commands 5 then 7 fill places 0-2 for 5 and 3-5
    // for 7. A copy's command entry is added only if its image was, which keeps commands aligned
    // with the list.
    int pos = s.list.Add(hIcon);
    if (pos < 0)
        return -1;
    s.commands.push_back(nID);
    if (copies) {
        if (place(-1, Faded) >= 0)
            s.commands.push_back(nID);
        if (place(-1, Shadowed) >= 0)
            s.commands.push_back(nID);
    }
    return pos;
}

void CIconMenu::InsertSpaces()
{
    // Pads the text before each item's first tab with spaces until it is as wide as the widest
    // first part of any item plus one space, so the tab parts line up; items without a tab keep
    // their text.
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
        // The 1000-character cap ends the loop even if a space adds no width.
        while (width(first) < widest && first.GetLength() < 1000)
            first += L" ";
        d->SetText(first + rest);
    }
    if (old)
        ::SelectObject(hdc, old);
    ::ReleaseDC(w, hdc);
}

// Flat items are 3 pixels taller and the flat icon column 3 pixels wider.
static int ExtraSpace()
{
    return CIconMenu::IsStandardTheme() ? 7 : 4;
}

void CIconMenu::MeasureItem(LPMEASUREITEMSTRUCT mis)
{
    CIconMenuData* d = reinterpret_cast<CIconMenuData*>(mis->itemData);
    // Items without a record keep the default size.
    if (!d)
        return;
    const BOOL flat = IsStandardTheme();
    const int extra = ExtraSpace();
    // Separators are half a menu line high, or half the icon height plus the extra space when that
    // is more: a 15-pixel icon with 4 extra gives 9.
    if (d->nFlags & MF_SEPARATOR) {
        mis->itemWidth = 0;
        mis->itemHeight = UINT(std::max(::GetSystemMetrics(SM_CYMENU) / 2, (m_iconY + extra) / 2));
        return;
    }
    int textWidth = 0;
    // Code 0 skips measuring, so only the icon space sets the width; the menu font is selected
    // only from code 2 on.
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
    // Flat: icon, text, 8 pixels and the extra space, so 16 + 100 + 8 + 7 = 131. Classic: text
    // plus two icon widths plus one, so 100 + 32 + 1 = 133.
    mis->itemWidth = UINT(flat ? m_iconX + textWidth + 8 + extra : textWidth + 2 * m_iconX + 1);
    // At least one menu line high, and taller when the icon plus the extra space exceeds that.
    mis->itemHeight = UINT(std::max(::GetSystemMetrics(SM_CYMENU), m_iconY + extra));
}

// The image on the face colour, cut into a shape (every pixel neither face nor highlight), drawn
// as a shadow-coloured silhouette with a highlight edge one pixel below and to the right.
void CIconMenu::DrawEmbossed(CDC* pDC, CImageList* pList, int nIndex, CPoint pt, COLORREF crBack)
{
    int w = 0, h = 0;
    if (!ImageList_GetIconSize(*pList, &w, &h) || w <= 0 || h <= 0)
        return;
    const COLORREF face = ::GetSysColor(COLOR_3DFACE), hilight = ::GetSysColor(COLOR_3DHILIGHT),
                   shadow = ::GetSysColor(COLOR_3DSHADOW);
    HDC screen = pDC->m_hDC;
    // img holds the drawn image, mask a monochrome copy and work the result, which is one pixel
    // larger each way to fit the offset highlight.
    HDC img = ::CreateCompatibleDC(screen), mask = ::CreateCompatibleDC(screen), work = ::CreateCompatibleDC(screen);
    HBITMAP imgBmp = ::CreateCompatibleBitmap(screen, w, h), workBmp = ::CreateCompatibleBitmap(screen, w + 1, h + 1);
    HBITMAP maskBmp = ::CreateBitmap(w, h, 1, 1, nullptr);
    // If any object fails, nothing is drawn, and whatever was made is still freed below.
    if (img && mask && work && imgBmp && workBmp && maskBmp) {
        HGDIOBJ oi = ::SelectObject(img, imgBmp), om = ::SelectObject(mask, maskBmp), ow = ::SelectObject(work, workBmp);
        RECT r = {0, 0, w, h};
        HBRUSH faceBrush = ::CreateSolidBrush(face);
        ::FillRect(img, &r, faceBrush);
        ::DeleteObject(faceBrush);
        ImageList_Draw(*pList, nIndex, img, 0, 0, ILD_TRANSPARENT);
        // Mask: 1 for the face and highlight pixels (the background), 0 for the shape.
        ::SetBkColor(img, face);
        ::BitBlt(mask, 0, 0, w, h, img, 0, 0, SRCCOPY);
        ::SetBkColor(img, hilight);
        ::BitBlt(mask, 0, 0, w, h, img, 0, 0, SRCPAINT);
        // work starts as the caller's background, so outside the shape the result matches it.
        RECT all = {0, 0, w + 1, h + 1};
        HBRUSH back = ::CreateSolidBrush(crBack);
        ::FillRect(work, &all, back);
        ::DeleteObject(back);
        // Paints the shape in a colour: where the mask is 0 the brush, elsewhere the work copy.
        auto paint = [&](int x, int y, COLORREF c) {
            HBRUSH b = ::CreateSolidBrush(c);
            HGDIOBJ ob = ::SelectObject(work, b);
            ::SetTextColor(work, RGB(0, 0, 0));
            ::SetBkColor(work, RGB(255, 255, 255));
            ::BitBlt(work, x, y, w, h, mask, 0, 0, 0x00B8074A);  // PSDPxax
            ::SelectObject(work, ob);
            ::DeleteObject(b);
        };
        // The highlight is painted first, shifted one pixel, and the shadow over it at 0,0, so
        // only the bottom-right rim of the highlight stays visible.
        paint(1, 1, hilight);
        paint(0, 0, shadow);
        ::BitBlt(pDC->m_hDC, pt.x, pt.y, w + 1, h + 1, work, 0, 0, SRCCOPY);
        ::SelectObject(img, oi);
        ::SelectObject(mask, om);
        ::SelectObject(work, ow);
    }
    for (HBITMAP b : {imgBmp, workBmp, maskBmp})
        if (b)
            ::DeleteObject(b);
    for (HDC d : {img, mask, work})
        if (d)
            ::DeleteDC(d);
}

// An item's own list and place take precedence over the shared list; when the item has neither,
// index is -1 and the result is null.
CImageList* CIconMenu::ItemImages(const CIconMenuData* d, int& index) const
{
    index = -1;
    if (d->nOwnOffset >= 0 && d->pImageList) {
        index = d->nOwnOffset;
        return d->pImageList;
    }
    if (d->nGlobalOffset >= 0 && Shared().list.m_hImageList) {
        index = d->nGlobalOffset;
        return &Shared().list;
    }
    return nullptr;
}

// A radio dot for an item with a checked-state bitmap, else a check mark of seven strokes.
void CIconMenu::DrawCheckMark(CDC* dc, const CRect& cb, UINT nItemID)
{
    MENUITEMINFOW mii = {};
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_CHECKMARKS;
    ::GetMenuItemInfoW(m_hMenu, nItemID, FALSE, &mii);
    COLORREF mark = ::GetSysColor(COLOR_MENUTEXT);
    // The item is looked up by command ID; a checked-state bitmap set on it selects the dot, which
    // is drawn as a 6-by-6 filled ellipse with no outline.
    if (mii.hbmpChecked) {
        HBRUSH b = ::CreateSolidBrush(mark);
        HGDIOBJ ob = dc->SelectObject(b);
        HGDIOBJ op = dc->SelectObject(::GetStockObject(NULL_PEN));
        ::Ellipse(dc->m_hDC, cb.left + 5, cb.top + 4, cb.left + 11, cb.top + 10);
        dc->SelectObject(ob);
        dc->SelectObject(op);
        ::DeleteObject(b);
    } else {
        // Each of the seven one-pixel columns is three pixels tall and starts kDrop lower; the
        // columns fall to column 2, then rise to the right, which forms the tick.
        static const int kDrop[7] = {2, 3, 4, 3, 2, 1, 0};
        for (int k = 0; k < 7; ++k)
            dc->FillSolidRect(cb.left + 4 + k, cb.top + 4 + kDrop[k], 1, 3, mark);
    }
}

// The part before the first tab left-aligned, the part after the last tab right-aligned (short of
// the icon width); with bShadow first in the highlight colour one pixel down and right.
void CIconMenu::DrawItemText(CDC* dc, const CIconMenuData* d, const CRect& text, COLORREF crText, BOOL bShadow)
{
    // With two or more tabs, only the part before the first tab and the part after the last are
    // drawn.
    int tab = d->text.Find(L'\t');
    int lastTab = d->text.ReverseFind(L'\t');
    CString left = tab >= 0 ? d->text.Left(tab) : d->text;
    CString right = lastTab >= 0 ? d->text.Mid(lastTab + 1) : CString();
    int oldMode = dc->SetBkMode(TRANSPARENT);
    auto draw = [&](CRect r, COLORREF c) {
        dc->SetTextColor(c);
        dc->DrawText(left, &r, DT_SINGLELINE | DT_VCENTER);
        r.right -= m_iconX;
        if (!right.IsEmpty())
            dc->DrawText(right, &r, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
    };
    if (bShadow) {
        CRect shifted = text;
        shifted.OffsetRect(1, 1);
        draw(shifted, ::GetSysColor(COLOR_3DHILIGHT));
    }
    draw(text, crText);
    dc->SetBkMode(oldMode);
}

void CIconMenu::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CIconMenuData* d = reinterpret_cast<CIconMenuData*>(dis->itemData);
    // Only menu items that have a record are drawn.
    if (!d || dis->CtlType != ODT_MENU)
        return;
    // Palette devices keep the classic look whatever the theme.
    if (IsStandardTheme() && !(::GetDeviceCaps(dis->hDC, RASTERCAPS) & RC_PALETTE))
        DrawFlat(dis, d);
    else
        DrawClassic(dis, d);
}

void CIconMenu::DrawClassic(LPDRAWITEMSTRUCT dis, CIconMenuData* d)
{
    CDC* dc = CDC::FromHandle(dis->hDC);
    CRect rect(dis->rcItem);
    // Classic items use the face colour when the standard theme is on and the menu colour
    // otherwise.
    COLORREF back = ::GetSysColor(IsStandardTheme() ? COLOR_3DFACE : COLOR_MENU);
    if (d->nFlags & MF_SEPARATOR) {
        // A separator is an etched line across the middle of the item.
        dc->FillSolidRect(&rect, back);
        CRect mid(rect.left, rect.top + rect.Height() / 2, rect.right, rect.bottom);
        dc->DrawEdge(&mid, EDGE_ETCHED, BF_TOP);
        return;
    }
    BOOL selected = (dis->itemState & ODS_SELECTED) != 0;
    BOOL checked = (dis->itemState & ODS_CHECKED) != 0;
    BOOL disabled = (dis->itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
    int index = -1;
    CImageList* images = ItemImages(d, index);
    // The selected check image is used only on a selected item and only when its index is
    // positive; otherwise the unselected one is used.
    int checkIndex = selected && m_nSelectedCheck > 0 ? m_nSelectedCheck : m_nUnselectedCheck;
    // A check image stands in for the icon only on checked items that have no icon, and only for
    // positive indexes.
    BOOL checkImage = checked && !images && m_checkMaps && checkIndex > 0;
    // Version codes of 2 and above add the 3-D frames around the icon box.
    BOOL newShell = GetVersionCode() >= 2;

    COLORREF textColor = ::GetSysColor(COLOR_MENUTEXT);
    if (!selected) {
        dc->FillSolidRect(&rect, back);
    } else {
        CRect sel = rect;
        // The highlight bar starts right of the icon column when there is an icon or a check mark
        // to keep visible.
        if (images || checked)
            sel.left += m_iconX + 5;
        dc->FillSolidRect(&sel, ::GetSysColor(COLOR_HIGHLIGHT));
        textColor = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
    }
    // The icon box is centred vertically: a 20-pixel item with a 15-pixel icon gives (20 - 4 -
    // 15)/2 = 0, and a 25-pixel one gives 3.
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
                // A selected icon looks raised, or pressed when it is checked; an unselected
                // checked icon sits in a lighter sunken box.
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
        // Checked items without an icon get a box with a drawn check mark.
        CRect cb(rect.left + 1, rect.top + dy + 2, rect.left + m_iconX + 1, rect.top + dy + m_iconY + 2);
        dc->FillSolidRect(&cb, selected ? back : Lighten(back, 0.6));
        if (newShell)
            dc->DrawEdge(&cb, BDR_SUNKENOUTER, BF_RECT);
        DrawCheckMark(dc, cb, dis->itemID);
    }

    CRect text(rect.left + m_iconX + 9, rect.top - 1, rect.right, rect.bottom - 1);
    // Disabled text is grey with a highlight shadow when the item is not selected; a selected
    // disabled item draws its text in the background colour.
    if (disabled && !selected)
        DrawItemText(dc, d, text, ::GetSysColor(COLOR_GRAYTEXT), TRUE);
    else
        DrawItemText(dc, d, text, disabled ? back : textColor, FALSE);
}

// The off-screen DC a flat item is drawn through, copied to the menu when the drawing ends.
using CIconMenuMemDC = CMemDC;

void CIconMenu::DrawFlat(LPDRAWITEMSTRUCT dis, CIconMenuData* d)
{
    const BOOL standard = IsStandardTheme();
    const int extra = ExtraSpace();
    CRect rect(dis->rcItem);
    CIconMenuMemDC dc(CDC::FromHandle(dis->hDC), &rect);
    CFont font;
    MenuFont(font);
    // The menu font goes into the off-screen DC only if it was made, and it is put back at the
    // end.
    CFont* oldFont = font.m_hObject ? dc.SelectObject(&font) : nullptr;

    const COLORREF window = ::GetSysColor(COLOR_WINDOW);
    // The icon column is the face colour in the standard look and 25 percent lighter otherwise.
    const COLORREF column = standard ? ::GetSysColor(COLOR_3DFACE) : Lighten(::GetSysColor(COLOR_3DFACE), 0.25);
    const COLORREF frame = ::GetSysColor(COLOR_HIGHLIGHT);
    const COLORREF selFill = Lighten(frame, standard ? 0.7 : 0.85);
    const COLORREF checkFill = Lighten(frame, 0.85);
    const int colW = m_iconX + extra;
    CRect col(rect.left, rect.top, rect.left + colW, rect.bottom);
    auto fillFramed = [&](const CRect& r, COLORREF fill, COLORREF edge) {
        dc.FillSolidRect(&r, fill);
        CBrush b(edge);
        dc.FrameRect(&r, &b);
    };

    if (d->nFlags & MF_SEPARATOR) {
        dc.FillSolidRect(&rect, window);
        dc.FillSolidRect(&col, column);
        CRect mid(col.right + extra, rect.top + rect.Height() / 2, rect.right, rect.bottom);
        dc.DrawEdge(&mid, EDGE_ETCHED, BF_TOP);
    } else {
        BOOL disabled = (dis->itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
        // Disabled items never show as selected in the flat look.
        BOOL selected = !disabled && (dis->itemState & ODS_SELECTED) != 0;
        BOOL checked = (dis->itemState & ODS_CHECKED) != 0;
        if (selected) {
            // A selected item is one framed, lightened highlight bar across the whole width, icon
            // column included.
            fillFramed(rect, selFill, frame);
        } else {
            CRect rest(col.right, rect.top, rect.right, rect.bottom);
            fillFramed(rest, window, window);
            fillFramed(col, column, column);
        }
        int index = -1;
        CImageList* images = ItemImages(d, index);
        // Icons are centred in the column: a 16-pixel icon with 7 extra gives a colW of 23 and dx
        // = int(8 * 0.5) = 4.
        const int dx = std::max(0, int((colW - m_iconX + 1) * 0.5));
        const int dy = std::max(0, int((rect.Height() - m_iconY + 1) * 0.5));
        const CPoint at(rect.left + dx, rect.top + dy);
        if (images) {
            // Three places for a command in the shared list: normal, faded, shadow.
            const auto& cmds = Shared().commands;
            // three holds only for the shared list when the same command fills the next two
            // places, which is when the faded and shadow copies exist.
            bool three = images == &Shared().list && size_t(index) + 2 < cmds.size() &&
                         cmds[size_t(index) + 1] == cmds[size_t(index)] && cmds[size_t(index) + 2] == cmds[size_t(index)];
            if (disabled) {
                DrawEmbossed(&dc, images, index, at, column);
            } else if (checked) {
                CRect box(at.x - 2, at.y - 2, at.x + m_iconX + 1, at.y + m_iconY + 1);
                fillFramed(box, checkFill, frame);
                images->Draw(&dc, index, CPoint(at.x - 1, at.y - 1), ILD_TRANSPARENT);
            } else if (selected && three) {
                images->Draw(&dc, index + 2, CPoint(at.x + 1, at.y + 1), ILD_TRANSPARENT);
                images->Draw(&dc, index, CPoint(at.x - 1, at.y - 1), ILD_TRANSPARENT);
            } else {
                images->Draw(&dc, three ? index + 1 : index, at, ILD_TRANSPARENT);
            }
        } else if (checked) {
            // Checked items without an icon get a 16-pixel box centred in the column.
            CRect box(rect.left + std::max(0, int((colW - 16 + 1) * 0.5)),
                      rect.top + std::max(0, int((rect.Height() - 16 + 1) * 0.5)), 0, 0);
            box.right = box.left + 16;
            box.bottom = box.top + 16;
            fillFramed(box, checkFill, frame);
            DrawCheckMark(&dc, box, dis->itemID);
        }
        CRect text(rect.left + colW + 8, rect.top - 1, rect.right, rect.bottom - 1);
        COLORREF grey = ::GetSysColor(COLOR_GRAYTEXT);
        // Disabled text uses the grey text colour, lightened by 40 percent outside the standard
        // look.
        DrawItemText(&dc, d, text, disabled ? (standard ? grey : Lighten(grey, 0.4)) : ::GetSysColor(COLOR_MENUTEXT),
                     FALSE);
    }
    if (oldFont)
        dc.SelectObject(oldFont);
}

CIconMenu* CIconMenu::FindOwnedMenu(HMENU hMenu)
{
    // Depth-first search of this menu and the wrappers LoadMenu made; handles not made here give
    // null.
    if (hMenu == m_hMenu)
        return this;
    for (CIconMenu* sub : m_ownedSubs)
        if (CIconMenu* m = sub->FindOwnedMenu(hMenu))
            return m;
    return nullptr;
}

LRESULT CIconMenu::FindKeyboardShortcut(UINT nChar, UINT nFlags, CMenu* pMenu)
{
    // Only popups in this menu's tree are handled; returning 0 leaves the key to the default
    // processing.
    if (!(nFlags & MF_POPUP) || !pMenu || !pMenu->m_hMenu)
        return 0;
    CIconMenu* menu = FindOwnedMenu(pMenu->m_hMenu);
    if (!menu)
        return 0;
    // The mnemonic is matched as an ampersand followed by the lower-cased key in the lower-cased
    // item text; the first matching item wins and is executed.
    wchar_t key[3] = {L'&', wchar_t(towlower(wchar_t(nChar))), 0};
    // When the item count differs from the number of records, the records are rebuilt from the
    // menu first.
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
    // Every record is marked unused; then each menu position claims an unused record that matches
    // its submenu handle, separator or command ID, or gets a new record.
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
        // Owner-drawn items have no string to read, so their records keep the text they already
        // hold.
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
        // The item is then rewritten as owner-drawn, with the record as its data, keeping only its
        // grayed and checked state.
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
    // Records that no item claimed are deleted, and m_items follows the menu's positions.
    for (CIconMenuData* d : m_items)
        if (!d->bInUse)
            delete d;
    m_items = order;
}

CIconMenu* CIconMenu::FindMenuOption(UINT nID, int& nPos)
{
    // Searches the items in order and goes into the owned submenu at each popup; the first
    // non-separator with the ID wins, and nPos is its position in the menu that holds it, or -1.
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
        // By position, the record's text is returned, tab parts included.
        if (id < m_items.size()) {
            string = m_items[id]->text;
            return TRUE;
        }
        return FALSE;
    }
    int pos = -1;
    CIconMenu* m = FindMenuOption(id, pos);
    // By command, the menu holding the item is found first, and the text is read there by
    // position.
    return m && pos >= 0 ? m->GetMenuText(UINT(pos), string, MF_BYPOSITION) : FALSE;
}

void CIconMenu::ReleaseRecords()
{
    // This menu's handle and its popup handles leave the global list before the records are
    // deleted and the owned submenus are released recursively.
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
        // After Detach, the wrapper's destructor has no handle left to destroy, and its records
        // are already gone.
        sub->Detach();
        delete sub;
    }
    m_ownedSubs.clear();
    // Check images are deleted only by the menu that owns them.
    if (!m_bCheckMapsShared)
        delete m_checkMaps;
    m_checkMaps = nullptr;
    m_bLoaded = FALSE;
}

void CIconMenu::SetCheckImages(CImageList* pList, int nSelected, int nUnselected)
{
    UseCheckImages(pList, FALSE, nSelected, nUnselected);
}

void CIconMenu::UseCheckImages(CImageList* pList, BOOL bShared, int nSelected, int nUnselected)
{
    // A list this menu owns is deleted when a different one replaces it; SetCheckImages gives this
    // menu ownership of pList, and every owned submenu gets it as shared.
    if (m_checkMaps != pList && !m_bCheckMapsShared)
        delete m_checkMaps;
    m_checkMaps = pList;
    m_bCheckMapsShared = bShared;
    m_nSelectedCheck = nSelected;
    m_nUnselectedCheck = nUnselected;
    for (CIconMenu* sub : m_ownedSubs)
        sub->UseCheckImages(pList, TRUE, nSelected, nUnselected);
}

BOOL CIconMenu::DestroyMenu()
{
    // Records and wrappers are released before the handle itself is destroyed; the destructor
    // calls this too.
    ReleaseRecords();
    return CMenu::DestroyMenu();
}
