// The install folder as the user typed it, made absolute, and what stood in it before the install:
// the rollback removes only files and folders that the install itself made.
#pragma once

#include "framework/Afx.h"

#include <set>
#include <string>
#include <vector>

class CInstallFolders
{
public:
    // Walks at most this many entries under the install folder; beyond that nothing is taken as new.
    enum { MAX_ENTRIES = 200000 };

    CInstallFolders();

    // A folder with a root (a drive and a backslash, or a network share), normalised by the
    // system ("." and ".." resolved, no trailing backslash except at a drive root). FALSE for a
    // relative folder, a drive-relative one ("C:Games") or one that cannot be resolved.
    static BOOL MakeAbsolute(const CString& strTyped, CString& strAbsolute);
    // The folder with exactly one trailing backslash.
    static CString WithBackslash(const CString& strFolder);

    // Records what exists at and under the folder (with or without trailing backslash), before the
    // folder is created.
    void Take(const CString& strFolder);
    // TRUE when the path (a file or a folder) existed when Take ran, or when that is not known.
    BOOL WasThere(LPCTSTR lpszPath) const;
    // Folders of the install path that did not exist, the deepest first (the install folder itself
    // when it was new).
    const std::vector<CString>& GetCreatedFolders() const { return m_created; }
    int GetEntryCount() const { return int(m_before.size()); }

private:
    static std::wstring Key(LPCTSTR lpszPath);
    void Walk(const CString& strFolder);

    std::set<std::wstring> m_before;
    std::vector<CString> m_created;
    BOOL m_bComplete;
};
