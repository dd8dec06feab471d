/*
 * Win32 file helpers for the installer's tests. They check existence through file attributes,
 * delete a folder tree by walking each level with FindFirstFileW/FindNextFileW before removing the
 * folder, and list a folder's names in sorted order.
 */
#include "TestFiles.h"

#include <windows.h>

#include <algorithm>

namespace installer_test {

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void RemoveTree(const std::wstring& dir)
{
    WIN32_FIND_DATAW d;
    HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &d);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::wstring n = d.cFileName;
            if (n == L"." || n == L"..")
                continue;
            std::wstring p = dir + L"\\" + n;
            // Clearing the attributes first lets DeleteFileW and RemoveDirectoryW remove read-only
            // entries.
            SetFileAttributesW(p.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(p);
            else
                DeleteFileW(p.c_str());
        } while (FindNextFileW(h, &d));
        FindClose(h);
    }
    // Runs even when the search failed, so a missing or empty folder still gets one removal
    // attempt; it succeeds only once the folder is empty.
    RemoveDirectoryW(dir.c_str());
}

std::vector<std::wstring> Entries(const std::wstring& dir)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW d;
    HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &d);
    if (h == INVALID_HANDLE_VALUE)
        return names;
    do {
        std::wstring n = d.cFileName;
        if (n != L"." && n != L"..")
            names.push_back(n);
    } while (FindNextFileW(h, &d));
    FindClose(h);
    // Sorted so callers can compare listings whatever order the file system returns.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace installer_test
