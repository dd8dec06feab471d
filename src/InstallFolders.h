// The install folder as the user typed it, made absolute, and what stood in it before the install:
// the rollback removes only files and folders that the install itself made.
#pragma once

#include "framework/Afx.h"

#include <vector>

class CInstallFolders
{
public:
    CInstallFolders();

    // A folder with a root (a drive and a backslash, or a network share), normalised by the
    // system ("." and ".." resolved, no trailing backslash except at a drive root). FALSE for a
    // relative folder, a drive-relative one ("C:Games") or one that cannot be resolved.
    static BOOL MakeAbsolute(const CString& strTyped, CString& strAbsolute);
    // The folder with exactly one trailing backslash.
    static CString WithBackslash(const CString& strFolder);

    // Records which folders of the path (with or without trailing backslash) do not exist yet.
    // Cheap: it runs before the folder is created, on the window's thread.
    void TakeMissing(const CString& strFolder);
    // Records everything that stands at and under the folder TakeMissing saw, however much: it
    // runs on the worker before the install writes anything. Nothing to walk when the install
    // folder itself was missing.
    void TakeContents();
    // TRUE when the path (a file or a folder) existed when the two Takes ran.
    BOOL WasThere(LPCTSTR lpszPath) const;
    // Folders of the install path that did not exist, the deepest first (the install folder itself
    // when it was new).
    const std::vector<CString>& GetCreatedFolders() const { return m_created; }

private:
    // A path's identity: a 64-bit hash of its full, lower-cased form without trailing backslash.
    // Two paths that share one would make a new file look old, which only keeps it.
    static unsigned long long Key(LPCTSTR lpszPath);
    static unsigned long long Hash(const wchar_t* p, size_t length);

    CString m_folder;
    std::vector<unsigned long long> m_before;  // sorted keys
    std::vector<CString> m_created;
};
