// Walks the entries of a folder that match a wildcard pattern.
#pragma once

#include <windows.h>
#include "framework/CString.h"

class CFileFind
{
public:
    CFileFind();
    virtual ~CFileFind();
    CFileFind(const CFileFind&) = delete;
    CFileFind& operator=(const CFileFind&) = delete;

    // Starts a search; NULL means "*.*" in the current folder. Call FindNextFile for the first entry.
    virtual BOOL FindFile(LPCTSTR pstrName = nullptr, DWORD dwUnused = 0);
    // Moves to the next entry; FALSE when it moved to the last one (or there was none).
    virtual BOOL FindNextFile();
    void Close();

    CString GetFileName() const;
    CString GetFilePath() const;
    BOOL IsDirectory() const { return MatchesMask(FILE_ATTRIBUTE_DIRECTORY); }
    BOOL IsDots() const;
    BOOL MatchesMask(DWORD dwMask) const;

private:
    HANDLE m_hFind;
    WIN32_FIND_DATAW m_found;  // the entry the caller looks at
    WIN32_FIND_DATAW m_next;   // the entry read ahead
    BOOL m_bHaveFound;
    BOOL m_bHaveNext;
    CString m_strRoot;         // folder of the pattern, ending in a backslash (or empty)
};
