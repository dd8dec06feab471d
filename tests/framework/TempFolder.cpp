/*
 * Creates a uniquely named folder under the temporary path and deletes it, with everything inside,
 * when the object is destroyed.
 */
#include "TempFolder.h"

TempFolder::TempFolder()
{
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    static LONG counter = 0;
    // The process id and a per-process counter keep folders distinct across processes and between
    // TempFolders within one run.
    m_path.Format(L"%sfwtest_%lu_%ld", base, GetCurrentProcessId(), InterlockedIncrement(&counter));
    CreateDirectoryW(m_path, nullptr);
}

TempFolder::~TempFolder() { RemoveTree(m_path); }

// Depth-first: files are deleted and subfolders emptied recursively before the folder itself,
// since RemoveDirectoryW fails on a folder that is not empty.
void TempFolder::RemoveTree(const CString& folder)
{
    CFileFind finder;
    BOOL more = finder.FindFile(folder + L"\\*.*");
    while (more) {
        more = finder.FindNextFile();
        if (finder.IsDots())
            continue;
        if (finder.IsDirectory())
            RemoveTree(finder.GetFilePath());
        else
            DeleteFileW(finder.GetFilePath());
    }
    finder.Close();
    RemoveDirectoryW(folder);
}
