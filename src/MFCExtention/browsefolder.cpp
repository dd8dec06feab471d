/*
 * Shows the shell's folder browser and copies the chosen folder's path into the caller's buffer.
 * BrowseFolder passes its initial-folder buffer to the browser through bi.lParam and runs it
 * modally. The browser then calls BrowseCallbackProc with that buffer as lpData. On initialization
 * the callback removes the context-help style, preselects that folder, sets the title from the
 * message table, enlarges the dialog and lays out the buttons and tree. On each selection change
 * it disables OK unless the selection is an existing file-system path that is not a link.
 */
#include "MFCExtention/browsefolder.h"

#include "MessageTable.h"
#include "framework/Debug.h"

#include <shlobj.h>
#include <io.h>

// Treats the RECT as two consecutive POINTs (left/top, then right/bottom) and converts both
// corners to the window's client coordinates.
void ScreenToClientRect(HWND hWnd, RECT* pRect)
{
    ASSERT(::IsWindow(hWnd));
    ::ScreenToClient(hWnd, reinterpret_cast<POINT*>(pRect));
    ::ScreenToClient(hWnd, reinterpret_cast<POINT*>(pRect) + 1);
}

// MoveWindow takes a width and height, so the right and bottom edges are turned into sizes here.
void MoveWindowRect(HWND hWnd, RECT* pRect, BOOL bRepaint)
{
    ASSERT(::IsWindow(hWnd));
    ::MoveWindow(hWnd, pRect->left, pRect->top, pRect->right - pRect->left, pRect->bottom - pRect->top, bRepaint);
}

int CALLBACK BrowseCallbackProc(HWND hwnd, UINT uMsg, LPARAM lParam, LPARAM lpData)
{
    if (uMsg == BFFM_INITIALIZED) {
        ::SetWindowLongPtrW(hwnd, GWL_STYLE, ::GetWindowLongPtrW(hwnd, GWL_STYLE) & ~LONG_PTR(DS_CONTEXTHELP));
        ::SetWindowLongPtrW(hwnd, GWL_EXSTYLE, ::GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & ~LONG_PTR(WS_EX_CONTEXTHELP));
        ::SendMessageW(hwnd, BFFM_SETSELECTIONW, TRUE, lpData);
        ::SetWindowTextW(hwnd, g_szMessages[BROWSE_TITLE_SLOT]);
        HWND tree = ::FindWindowExW(hwnd, nullptr, L"SysTreeView32", nullptr);
        if (!tree) {
            // Newer browsers keep the tree one level down.
            HWND host = ::FindWindowExW(hwnd, nullptr, L"SHBrowseForFolder ShellNameSpace Control", nullptr);
            if (host)
                tree = ::FindWindowExW(host, nullptr, L"SysTreeView32", nullptr);
        }
        // Without the tree, the dialog keeps its default layout and no resizing is done.
        if (!tree) {
            TRACE(L"ERROR - tree control not found.\n");
            ASSERT(FALSE);
            return 0;
        }
        RECT wr;
        ::GetWindowRect(hwnd, &wr);
        // Grows the dialog by 40 pixels in width and 30 in height; the controls are then placed
        // against the new client rect.
        wr.right += 40;
        wr.bottom += 30;
        ::MoveWindow(hwnd, wr.left, wr.top, wr.right - wr.left, wr.bottom - wr.top, TRUE);

        RECT client;
        ::GetClientRect(hwnd, &client);
        HWND ok = ::GetDlgItem(hwnd, IDOK), cancel = ::GetDlgItem(hwnd, IDCANCEL);
        RECT rc = {};
        if (cancel) {
            ::GetWindowRect(cancel, &rc);
            int w = rc.right - rc.left, h = rc.bottom - rc.top;
            // Cancel keeps its size and sits 5 pixels in from the bottom-right corner; e.g. a
            // 400x300 client and a 75x23 button give (320,272)-(395,295).
            RECT c = {client.right - 5 - w, client.bottom - 5 - h, client.right - 5, client.bottom - 5};
            MoveWindowRect(cancel, &c, FALSE);
            // OK gets Cancel's size, 10 pixels to its left; with the example above that is 235 to
            // 310. The tree's bottom edge uses o.top, so o is computed even when OK is absent.
            RECT o = {c.left - 10 - w, c.top, c.left - 10, c.bottom};
            if (ok)
                MoveWindowRect(ok, &o, FALSE);
            HWND treeParent = ::GetParent(tree);
            RECT t = {5, 5, client.right - 5, o.top - 5};
            if (treeParent != hwnd) {
                // The tree's host fills the space; the tree fills its host.
                MoveWindowRect(treeParent, &t, FALSE);
                // The tree's coordinates are relative to its host, so it is placed at the host's
                // origin with the host's size.
                RECT inner = {0, 0, t.right - t.left, t.bottom - t.top};
                MoveWindowRect(tree, &inner, FALSE);
            } else {
                MoveWindowRect(tree, &t, FALSE);
            }
        }
        return 0;
    }
    if (uMsg == BFFM_SELCHANGED) {
        // 520 units is more than the MAX_PATH that SHGetPathFromIDListW writes.
        wchar_t dir[520] = {};
        LPCITEMIDLIST pidl = reinterpret_cast<LPCITEMIDLIST>(lParam);
        BOOL usable = FALSE;
        // The selection counts as usable only when it has a path, the path is non-empty and
        // _waccess mode 0 finds that it exists.
        if (pidl && ::SHGetPathFromIDListW(pidl, dir) && dir[0] && _waccess(dir, 0) == 0) {
            SHFILEINFOW sfi = {};
            sfi.dwAttributes = SFGAO_LINK;
            ::SHGetFileInfoW(reinterpret_cast<LPCWSTR>(pidl), 0, &sfi, sizeof(sfi), SHGFI_PIDL | SHGFI_ATTRIBUTES);
            if (sfi.dwAttributes & SFGAO_LINK) {
                TRACE(L"SFGAO_LINK\n");
            } else {
                TRACE(L"dwAttributes=0x%08X\n", sfi.dwAttributes);
                TRACE(L"szDir=%s\n", dir);
                usable = TRUE;
            }
        }
        // Virtual items, missing paths and shortcuts leave OK disabled.
        if (!usable)
            ::SendMessageW(hwnd, BFFM_ENABLEOK, 0, FALSE);
        return 0;
    }
    return 0;
}

BOOL BrowseFolder(HWND hWnd, LPCTSTR lpszInitialFolder, LPTSTR lpszBuf, DWORD dwBufSize)
{
    ASSERT(lpszBuf);
    ASSERT(dwBufSize >= MAX_PATH);
    // The buffer is cleared first, so every failure after this point leaves an empty string.
    if (!lpszBuf || dwBufSize < MAX_PATH)
        return FALSE;
    lpszBuf[0] = 0;

    wchar_t initial[520] = {};
    // A null or empty initial folder falls back to the current directory; both limits keep the
    // text inside the 520-unit buffer.
    if (!lpszInitialFolder || !lpszInitialFolder[0])
        ::GetCurrentDirectoryW(518, initial);
    else
        lstrcpynW(initial, lpszInitialFolder, 519);

    BROWSEINFOW bi = {};
    bi.hwndOwner = hWnd;
    bi.ulFlags = BIF_RETURNONLYFSDIRS;
    bi.lpfn = BrowseCallbackProc;
    // initial stays on this stack frame for the whole modal call, so the callback's lpData pointer
    // stays valid.
    bi.lParam = reinterpret_cast<LPARAM>(initial);
    LPITEMIDLIST pidl = ::SHBrowseForFolderW(&bi);
    if (!pidl)
        return FALSE;

    wchar_t path[MAX_PATH * 2] = {};
    BOOL ok = ::SHGetPathFromIDListW(pidl, path);
    if (ok) {
        ZeroMemory(lpszBuf, dwBufSize * sizeof(wchar_t));
        lstrcpynW(lpszBuf, path, int(dwBufSize));  // at most dwBufSize - 1 characters
    } else {
        TRACE(L"SHGetPathFromIDList failed\n");
    }
    // The shell allocates the ID list, so it goes back through the shell allocator, whether or not
    // the path conversion succeeded.
    IMalloc* malloc = nullptr;
    if (SUCCEEDED(::SHGetMalloc(&malloc)) && malloc) {
        malloc->Free(pidl);
        malloc->Release();
    }
    return ok;
}
