// The game's settings store: named records with registry-like setters, kept in "qvreg.xrg" in the
// install folder and rewritten whole after every accepted change.
#pragma once

#include <windows.h>

#include <stdint.h>
#include <map>
#include <string>
#include <vector>

struct RegistryRecord {
    std::string strName;   // ANSI, as first given
    uint32_t dwValue = 0;
    std::string strText;   // ANSI
    std::vector<uint8_t> binary;
};

class CRegistryFile {
public:
    enum { FOLDER_BYTES = 260, TEXT_BYTES = 256 };

    CRegistryFile();
    ~CRegistryFile();
    CRegistryFile(const CRegistryFile&) = delete;
    CRegistryFile& operator=(const CRegistryFile&) = delete;

    // The install folder (with or without its trailing backslash), in the ANSI code page.
    void SetFolder(const wchar_t* pszFolder);

    // Root and key are accepted as the registry would take them, and ignored. Each returns 1 when
    // the record was stored, whatever the file writing gives, and 0 when the call was refused.
    int SetDWORD(HKEY hRoot, const char* pszKey, const char* pszName, uint32_t dwValue);
    int SetString(HKEY hRoot, const char* pszKey, const char* pszName, const char* pszValue);
    // A value that does not fit in TEXT_BYTES - 1 ANSI bytes is cut at a whole character.
    int SetStringW(HKEY hRoot, const char* pszKey, const char* pszName, const wchar_t* pszValue);
    int SetBinary(HKEY hRoot, const char* pszKey, const char* pszName, const void* pData, uint32_t cb);

    // Writes the whole file by its full path; 0 when no folder is set or the file cannot be written.
    int Save();
    int Find(const char* pszName) const;
    void Clear();

    // The file's full path, or an empty text when no folder is set.
    std::wstring FilePath() const;
    size_t GetCount() const { return m_records.size(); }
    const RegistryRecord* GetAt(size_t i) const { return i < m_records.size() ? m_records[i] : NULL; }

private:
    struct NameLess {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    RegistryRecord* Lookup(const char* pszName);

    std::vector<RegistryRecord*> m_records;
    std::map<std::string, int, NameLess> m_index;
    char m_szFolder[FOLDER_BYTES];
};

extern CRegistryFile g_RegistryFile;

// Writes one REG_SZ value into the real registry; 1 or 0.
int RegWriteString(HKEY hRoot, const wchar_t* pszKey, const wchar_t* pszName, const wchar_t* pszValue);
