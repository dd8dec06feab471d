/*
 * Turns the folder the user typed into an absolute path and records, before the install writes
 * anything, which folders of that path were missing and which files and folders already stood
 * under it. TakeMissing must run first: it sets the folder that TakeContents later walks.
 * TakeContents stores one 64-bit key per path and sorts the keys at the end, so WasThere can
 * answer with a binary search. Keys are taken after full-path resolution, trimming of trailing
 * backslashes and lower-casing, so "D:\Games\" and "d:\games" give the same key.
 */
#include "InstallFolders.h"

#include <wchar.h>

#include <algorithm>
#include <string>

namespace {

BOOL IsRooted(LPCTSTR p)
{
    // The two leading backslashes are non-zero, so reading p[2] stays within the string; a server
    // name must follow them.
    if (p[0] == L'\\' && p[1] == L'\\')
        return p[2] != 0 && p[2] != L'\\';  // \\server\share
    // Each test stops at the first mismatch, so a one- or two-character string is never read past
    // its terminator.
    return ((p[0] >= L'A' && p[0] <= L'Z') || (p[0] >= L'a' && p[0] <= L'z')) && p[1] == L':' &&
           p[2] == L'\\';
}

BOOL Exists(LPCTSTR path)
{
    return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

CInstallFolders::CInstallFolders() {}

BOOL CInstallFolders::MakeAbsolute(const CString& strTyped, CString& strAbsolute)
{
    CString typed = strTyped;
    typed.TrimLeft();
    typed.TrimRight();
    if (typed.IsEmpty() || !IsRooted(typed))
        return FALSE;
    wchar_t full[MAX_PATH];
    // A return of MAX_PATH or more is the size the result would need, so it did not fit; 0 is
    // failure.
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
    // TrimRight removes every trailing backslash before one is added: "D:\Games\\" gives
    // "D:\Games\", and the drive root "C:\" goes through "C:" back to "C:\".
    s.TrimRight(L'\\');
    s += L'\\';
    return s;
}

unsigned long long CInstallFolders::Hash(const wchar_t* p, size_t length)
{
    unsigned long long h = 14695981039346656037ull;  // 64-bit FNV-1a over the UTF-16 units
    for (size_t i = 0; i < length; ++i) {
        h ^= (unsigned short)p[i];
        h *= 1099511628211ull;
    }
    return h;
}

unsigned long long CInstallFolders::Key(LPCTSTR lpszPath)
{
    wchar_t full[MAX_PATH];
    DWORD n = GetFullPathNameW(lpszPath, MAX_PATH, full, nullptr);
    // When resolution fails or overflows, the raw path is hashed, so a key is still produced.
    std::wstring key = (n > 0 && n < MAX_PATH) ? full : lpszPath;
    // Stops at length 3, so a drive root keeps "c:\", as in MakeAbsolute.
    while (key.size() > 3 && key.back() == L'\\')
        key.pop_back();
    CharLowerBuffW(&key[0], DWORD(key.size()));
    return Hash(key.data(), key.size());
}

void CInstallFolders::TakeMissing(const CString& strFolder)
{
    m_before.clear();
    m_created.clear();
    m_folder = strFolder;
    while (m_folder.GetLength() > 3 && m_folder[m_folder.GetLength() - 1] == L'\\')
        m_folder = m_folder.Left(m_folder.GetLength() - 1);

    // The missing part of the path, from the install folder up.
    CString up = m_folder;
    // For "D:\A\B" where neither folder exists: "D:\A\B" is pushed and cut at index 4 to "D:\A";
    // that is pushed, its cut is 2, so it becomes "D:\" and the loop stops.
    while (up.GetLength() > 3 && !Exists(up)) {
        m_created.push_back(up);
        int cut = up.ReverseFind(L'\\');
        // A share path whose only backslashes are the leading pair gives a cut below 2, which ends
        // the walk.
        if (cut < 2)
            break;
        up = up.Left(cut == 2 ? 3 : cut);
    }
}

void CInstallFolders::TakeContents()
{
    m_before.clear();
    // When the deepest missing folder is the install folder itself, nothing stood there and the
    // list stays empty.
    if (m_folder.IsEmpty() || (!m_created.empty() && m_created.front() == m_folder))
        return;
    // The install folder itself is recorded, so WasThere on it is TRUE when it already existed.
    m_before.push_back(Key(m_folder));
    std::vector<CString> pending(1, m_folder);
    while (!pending.empty()) {
        CString dir = pending.back();
        pending.pop_back();
        CFileFind find;
        BOOL more = find.FindFile(WithBackslash(dir) + L"*.*");
        while (more) {
            // FindNextFile must run before each entry is read; its FALSE means no further entry,
            // but the one just found is still handled.
            more = find.FindNextFile();
            if (find.IsDots())
                continue;
            CString path = find.GetFilePath();
            m_before.push_back(Key(path));
            if (find.IsDirectory())
                pending.push_back(path);
        }
        find.Close();
    }
    // Sorting once here is what lets WasThere use binary_search.
    std::sort(m_before.begin(), m_before.end());
}

BOOL CInstallFolders::WasThere(LPCTSTR lpszPath) const
{
    return std::binary_search(m_before.begin(), m_before.end(), Key(lpszPath)) ? TRUE : FALSE;
}
