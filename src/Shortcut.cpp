/*
 * Creates shell shortcuts (.lnk files) through IShellLinkW and IPersistFile.
 * CreateInstallShortcuts builds each target by appending a file name to the install folder, then
 * CreateShortcut resolves the special folder, builds the link path and saves the link. Shortcut
 * names come from g_szMessages slots. Every failure along the way returns silently, and only the
 * affected shortcut is skipped.
 */
#include "Shortcut.h"

#include "MessageTable.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <stdio.h>
#include <string.h>
#include <string>

// Exported by imagehlp, declared by no header of the cross compiler.
extern "C" BOOL WINAPI MakeSureDirectoryPathExists(PCSTR pszDirPath);

namespace {

const wchar_t kIconFile[] = L"Marrowfield.ico";
const wchar_t kLauncher[] = L"QVLauncher.exe";
const wchar_t kUninstaller[] = L"Razelis.exe";

enum { SLOT_RUN = 53, SLOT_REMOVE = 54, SLOT_PROGRAMS_FOLDER = 55, SLOT_WEB = 59 };

bool SpecialFolderPath(int nFolder, wchar_t (&szPath)[MAX_PATH])
{
    // The path is cleared first, and an empty path counts as failure.
    szPath[0] = L'\0';
    LPITEMIDLIST pidl = NULL;
    if (FAILED(SHGetSpecialFolderLocation(NULL, nFolder, &pidl)) || pidl == NULL)
        return false;
    const BOOL ok = SHGetPathFromIDListW(pidl, szPath);
    IMalloc* pMalloc = NULL;
    if (SUCCEEDED(SHGetMalloc(&pMalloc))) {
        pMalloc->Free(pidl);
        pMalloc->Release();
    }
    return ok && szPath[0] != L'\0';
}

// A bounded, always-terminated format of one or two texts; false when the result would not fit.
bool Format(wchar_t* pszOut, size_t cch, const wchar_t* pszFormat, const wchar_t* a, const wchar_t* b = L"")
{
    // _snwprintf leaves the buffer unterminated when the text fills it, hence the forced last
    // zero. A result of cch characters or more, or a negative count, reports false.
    const int n = _snwprintf(pszOut, cch, pszFormat, a, b);
    pszOut[cch - 1] = L'\0';
    return n >= 0 && static_cast<size_t>(n) < cch;
}

// Slot 55 with the special folder in place of its "%s"; other text of the slot stays as it is.
bool ExpandFolderSlot(wchar_t (&szOut)[MAX_PATH], const wchar_t* pszSlot, const wchar_t* pszFolder)
{
    // Only the first "%s" is replaced, and a slot without one is used as it stands. The result
    // must be non-empty and shorter than MAX_PATH.
    const wchar_t* pszAt = wcsstr(pszSlot, L"%s");
    std::wstring text(pszSlot, pszAt != NULL ? pszAt - pszSlot : wcslen(pszSlot));
    if (pszAt != NULL)
        text.append(pszFolder).append(pszAt + 2);
    if (text.empty() || text.size() >= MAX_PATH)
        return false;
    wcscpy(szOut, text.c_str());
    return true;
}

}  // namespace

void CreateShortcut(const wchar_t* pszName, const wchar_t* pszTarget, const wchar_t* pszWorkDir,
                    int nFolder, int bIcon)
{
    wchar_t szFolder[MAX_PATH];
    if (!SpecialFolderPath(nFolder, szFolder))
        return;
    wchar_t szLinkName[MAX_PATH];
    if (!Format(szLinkName, MAX_PATH, L"%s.lnk", pszName))
        return;

    wchar_t szLinkPath[MAX_PATH];
    // Program-menu links go into the folder from slot 55, which is joined to the link name with no
    // separator added. Other folders get a backslash.
    if (nFolder == CSIDL_PROGRAMS || nFolder == CSIDL_COMMON_PROGRAMS) {
        wchar_t szSubFolder[MAX_PATH];
        if (!ExpandFolderSlot(szSubFolder, g_szMessages[SLOT_PROGRAMS_FOLDER], szFolder))
            return;
        // The ANSI conversion leaves the last byte zero. When the path does not fit, the
        // conversion returns 0 and the folder is not created.
        char szAnsi[MAX_PATH] = {0};
        if (WideCharToMultiByte(CP_ACP, 0, szSubFolder, -1, szAnsi, MAX_PATH - 1, NULL, NULL) > 0)
            MakeSureDirectoryPathExists(szAnsi);
        if (!Format(szLinkPath, MAX_PATH, L"%s%s", szSubFolder, szLinkName))
            return;
    } else if (!Format(szLinkPath, MAX_PATH, L"%s\\%s", szFolder, szLinkName)) {
        return;
    }

    IShellLinkW* pLink = NULL;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, NULL, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&pLink))))
        return;
    pLink->SetPath(pszTarget);
    pLink->SetWorkingDirectory(pszWorkDir);
    if (bIcon) {
        wchar_t szIcon[MAX_PATH];
        // The working directory is joined directly to kIconFile, so it must end with a separator.
        if (Format(szIcon, MAX_PATH, L"%s%s", pszWorkDir, kIconFile))
            pLink->SetIconLocation(szIcon, 0);
    }
    IPersistFile* pFile = NULL;
    if (SUCCEEDED(pLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&pFile)))) {
        pFile->Save(szLinkPath, TRUE);
        pFile->Release();
    }
    pLink->Release();
}

void CreateInstallShortcuts(const wchar_t* pszFolder)
{
    // Each path is the folder plus a name with no separator added, so pszFolder must end with one.
    // A path that would reach MAX_PATH skips only its own shortcuts.
    wchar_t szLauncher[MAX_PATH], szWeb[MAX_PATH], szUninstaller[MAX_PATH];
    const bool bLauncher = Format(szLauncher, MAX_PATH, L"%s%s", pszFolder, kLauncher);
    const bool bWeb = Format(szWeb, MAX_PATH, L"%s%s.url", pszFolder, g_szMessages[SLOT_WEB]);
    const bool bUninstaller = Format(szUninstaller, MAX_PATH, L"%s%s", pszFolder, kUninstaller);
    if (bLauncher) {
        CreateShortcut(g_szMessages[SLOT_RUN], szLauncher, pszFolder, CSIDL_DESKTOP, 0);
        CreateShortcut(g_szMessages[SLOT_RUN], szLauncher, pszFolder, CSIDL_PROGRAMS, 0);
    }
    if (bWeb)
        CreateShortcut(g_szMessages[SLOT_WEB], szWeb, pszFolder, CSIDL_DESKTOP, 1);
    if (bUninstaller)
        CreateShortcut(g_szMessages[SLOT_REMOVE], szUninstaller, pszFolder, CSIDL_PROGRAMS, 0);
}
