/*
 * Enumerates directory entries one step ahead. FindFile opens a Win32 search and reads the first
 * entry into m_next. Each FindNextFile moves that entry into m_found, where the accessors read it,
 * and then reads the following one. The accessors return empty results until FindNextFile has run
 * once. Close, which the destructor and every FindFile call, resets both flags.
 */
#include "framework/CFileFind.h"

#include <string.h>

CFileFind::CFileFind() : m_hFind(INVALID_HANDLE_VALUE), m_bHaveFound(FALSE), m_bHaveNext(FALSE)
{
    memset(&m_found, 0, sizeof(m_found));
    memset(&m_next, 0, sizeof(m_next));
}

CFileFind::~CFileFind() { Close(); }

void CFileFind::Close()
{
    if (m_hFind != INVALID_HANDLE_VALUE)
        FindClose(m_hFind);
    m_hFind = INVALID_HANDLE_VALUE;
    m_bHaveFound = FALSE;
    m_bHaveNext = FALSE;
}

BOOL CFileFind::FindFile(LPCTSTR pstrName, DWORD)
{
    Close();
    CString pattern(pstrName ? pstrName : L"*.*");
    m_hFind = FindFirstFileW(pattern, &m_next);
    if (m_hFind == INVALID_HANDLE_VALUE)
        return FALSE;
    m_bHaveNext = TRUE;
    // The root is everything up to the last slash of either kind, so "C:\data\*.txt" gives
    // "C:\data\" and "D:*.log" gives "D:"; GetFilePath puts it in front of each found name.
    int slash = pattern.ReverseFind(L'\\');
    int other = pattern.ReverseFind(L'/');
    if (other > slash)
        slash = other;
    if (slash >= 0) {
        m_strRoot = pattern.Left(slash + 1);
    } else if (pattern.GetLength() >= 2 && pattern[1] == L':') {
        m_strRoot = pattern.Left(2);
    } else {
        m_strRoot.Empty();
    }
    return TRUE;
}

BOOL CFileFind::FindNextFile()
{
    if (m_hFind == INVALID_HANDLE_VALUE || !m_bHaveNext)
        return FALSE;
    m_found = m_next;
    m_bHaveFound = TRUE;
    m_bHaveNext = ::FindNextFileW(m_hFind, &m_next);
    return m_bHaveNext;
}

CString CFileFind::GetFileName() const
{
    return m_bHaveFound ? CString(m_found.cFileName) : CString();
}

CString CFileFind::GetFilePath() const
{
    return m_bHaveFound ? m_strRoot + m_found.cFileName : CString();
}

BOOL CFileFind::IsDots() const
{
    if (!m_bHaveFound || !IsDirectory())
        return FALSE;
    const wchar_t* n = m_found.cFileName;
    return n[0] == L'.' && (n[1] == 0 || (n[1] == L'.' && n[2] == 0));
}

BOOL CFileFind::MatchesMask(DWORD dwMask) const
{
    return m_bHaveFound && (m_found.dwFileAttributes & dwMask) != 0;
}
