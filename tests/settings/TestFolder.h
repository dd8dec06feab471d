// A fresh scratch folder under the temporary folder, removed with its files at the end.
#pragma once

#include <string>

class TestFolder {
public:
    TestFolder();
    ~TestFolder();
    // The folder with its trailing backslash.
    const std::wstring& Path() const { return m_path; }
    std::wstring File(const wchar_t* name) const { return m_path + name; }
    bool Exists(const wchar_t* name) const;
    std::string Read(const wchar_t* name) const;
    void Write(const wchar_t* name, const std::string& bytes) const;

private:
    std::wstring m_path;
};

// UTF-16LE bytes of a text, optionally after the byte-order mark.
std::string Utf16(const std::wstring& text, bool bom = true);
