/*
 * Creates a scratch folder per fixture under the temporary folder, named from the process id and a
 * serial number, and deletes its files and then the folder itself when destroyed. Read and Write
 * move whole files as byte strings, and Utf16 builds UTF-16LE file contents for the tests.
 */
#include "TestFolder.h"

#include <windows.h>

#include <stdio.h>

TestFolder::TestFolder()
{
    // The serial separates folders in one process, and the process id separates processes running
    // at once.
    static unsigned s_serial = 0;
    wchar_t szTemp[MAX_PATH] = {0};
    GetTempPathW(MAX_PATH, szTemp);
    wchar_t szName[64];
    _snwprintf(szName, 64, L"settings-%lu-%u\\", GetCurrentProcessId(), ++s_serial);
    // Ends the name even if _snwprintf filled the buffer without a terminator.
    szName[63] = L'\0';
    m_path = std::wstring(szTemp) + szName;
    CreateDirectoryW(m_path.c_str(), NULL);
}

TestFolder::~TestFolder()
{
    WIN32_FIND_DATAW fd;
    // m_path already ends with a backslash, so the wildcard goes right after it.
    HANDLE h = FindFirstFileW((m_path + L"*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring item = m_path + fd.cFileName;
            // Only one level is cleaned: a subfolder is removed only if it is already empty.
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveDirectoryW(item.c_str());
            else
                DeleteFileW(item.c_str());
        } while (FindNextFileW(h, &fd));
        FindClose(h);
    }
    RemoveDirectoryW(m_path.c_str());
}

bool TestFolder::Exists(const wchar_t* name) const
{
    return GetFileAttributesW(File(name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string TestFolder::Read(const wchar_t* name) const
{
    std::string bytes;
    FILE* fp = _wfopen(File(name).c_str(), L"rb");
    // A missing file reads as an empty string, the same as an empty file.
    if (fp == NULL)
        return bytes;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), fp)) > 0)
        bytes.append(buf, n);
    fclose(fp);
    return bytes;
}

void TestFolder::Write(const wchar_t* name, const std::string& bytes) const
{
    FILE* fp = _wfopen(File(name).c_str(), L"wb");
    // A file that cannot be opened is silently not written.
    if (fp == NULL)
        return;
    fwrite(bytes.data(), 1, bytes.size(), fp);
    fclose(fp);
}

std::string Utf16(const std::wstring& text, bool bom)
{
    std::string bytes = bom ? std::string("\xFF\xFE", 2) : std::string();
    for (wchar_t ch : text) {
        // The low byte goes first, as UTF-16LE requires; each 16-bit wchar_t becomes two bytes.
        bytes.push_back(static_cast<char>(ch & 0xFF));
        bytes.push_back(static_cast<char>((ch >> 8) & 0xFF));
    }
    return bytes;
}
