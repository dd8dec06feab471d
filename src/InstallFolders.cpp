#include "InstallFolders.h"

#include <wchar.h>

namespace {

BOOL IsRooted(LPCTSTR p)
{
    if (p[0] == L'\\' && p[1] == L'\\')
        return p[2] != 0 && p[2] != L'\\';  // \\server\share
    return ((p[0] >= L'A' && p[0] <= L'Z') || (p[0] >= L'a' && p[0] <= L'z')) && p[1] == L':' &&
           p[2] == L'\\';
}

BOOL Exists(LPCTSTR path)
{
    return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

CInstallFolders::CInstallFolders() : m_bComplete(TRUE) {}

BOOL CInstallFolders::MakeAbsolute(const CString& strTyped, CString& strAbsolute)
{
    CString typed = strTyped;
    typed.TrimLeft();
    typed.TrimRight();
    if (typed.IsEmpty() || !IsRooted(typed))
        return FALSE;
    wchar_t full[MAX_PATH];
    DWORD n = GetFullPathNameW(typed, MAX_PATH, full, nullptr);
    if (n == 0 || n >= MAX_PATH)
        return FALSE;
    strAbsolute = full;
    // A drive root keeps its backslash; any other folder loses it.
    while (strAbsolute.GetLength() > 3 && strAbsolute[strAbsolute.GetLength() - 1] == L'\\')
        strAbsolute = strAbsolute.Left(strAbsolute.GetLength() - 1);
    return IsRooted(strAbsolute);
}

CString CInstallFolders::WithBackslash(const CString& strFolder)
{
    CString s = strFolder;
    s.TrimRight(L'\\');
    s += L'\\';
    return s;
}

std::wstring CInstallFolders::Key(LPCTSTR lpszPath)
{
    wchar_t full[MAX_PATH];
    DWORD n = GetFullPathNameW(lpszPath, MAX_PATH, full, nullptr);
    std::wstring key = (n > 0 && n < MAX_PATH) ? full : lpszPath;
    while (key.size() > 3 && key.back() == L'\\')
        key.pop_back();
    CharLowerBuffW(&key[0], DWORD(key.size()));
    return key;
}

void CInstallFolders::Take(const CString& strFolder)
{
    m_before.clear();
    m_created.clear();
    m_bComplete = TRUE;
    CString folder = strFolder;
    while (folder.GetLength() > 3 && folder[folder.GetLength() - 1] == L'\\')
        folder = folder.Left(folder.GetLength() - 1);

    // The missing part of the path, from the install folder up.
    CString up = folder;
    while (up.GetLength() > 3 && !Exists(up)) {
        m_created.push_back(up);
        int cut = up.ReverseFind(L'\\');
        if (cut < 2)
            break;
        up = up.Left(cut == 2 ? 3 : cut);
    }
    if (m_created.empty() || m_created.front() != folder)
        Walk(folder);
}

void CInstallFolders::Walk(const CString& strFolder)
{
    m_before.insert(Key(strFolder));
    std::vector<CString> pending(1, strFolder);
    while (!pending.empty() && m_bComplete) {
        CString dir = pending.back();
        pending.pop_back();
        CFileFind find;
        BOOL more = find.FindFile(WithBackslash(dir) + L"*.*");
        while (more) {
            more = find.FindNextFile();
            if (find.IsDots())
                continue;
            if (int(m_before.size()) >= MAX_ENTRIES) {
                m_bComplete = FALSE;
                break;
            }
            CString path = find.GetFilePath();
            m_before.insert(Key(path));
            if (find.IsDirectory())
                pending.push_back(path);
        }
        find.Close();
    }
}

BOOL CInstallFolders::WasThere(LPCTSTR lpszPath) const
{
    if (!m_bComplete)
        return TRUE;
    return m_before.count(Key(lpszPath)) != 0;
}
