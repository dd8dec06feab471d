/*
 * Keeps the game's settings as named records in memory and mirrors them to one flat binary file in
 * the install folder. Each setter finds or makes a record through Lookup, which uses a
 * case-insensitive name index into the record vector, and then rewrites the whole file with Save.
 * SetFolder has to come first: until a folder is set, Save writes nothing while records still
 * build up in memory. The file holds a little-endian record count, then for each record a
 * length-prefixed name, the 32-bit value, length-prefixed text and length-prefixed binary data.
 */
#include "RegistryFile.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>
#include <wchar.h>

CRegistryFile g_RegistryFile;

namespace {

// Appended to the folder by FilePath; widened byte by byte, which works because the name is plain
// ASCII.
const char kFileName[] = "qvreg.xrg";

bool PutU32(FILE* fp, uint32_t v)
{
    // Little-endian whatever the host order, so 0x01020304 is written as the bytes 04 03 02 01.
    const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    return fwrite(b, 1, 4, fp) == 4;
}

bool PutBlock(FILE* fp, const void* p, size_t n)
{
    // Writes the length prefix, then the bytes. An empty block is just four zero bytes, and fwrite
    // is skipped, so an empty string or vector never hands its data pointer on.
    return PutU32(fp, static_cast<uint32_t>(n)) && (n == 0 || fwrite(p, 1, n, fp) == n);
}

}  // namespace

bool CRegistryFile::NameLess::operator()(const std::string& a, const std::string& b) const
{
    // Compares byte by byte after toupper, so "Abc" and "aBC" count as one name in the map. A
    // proper prefix sorts first: "ab" sorts before "ABC".
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        const int ca = toupper(static_cast<unsigned char>(a[i]));
        const int cb = toupper(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb;
    }
    return a.size() < b.size();
}

CRegistryFile::CRegistryFile()
{
    // Zeroed, so FilePath and Save see no folder until SetFolder is called.
    memset(m_szFolder, 0, sizeof(m_szFolder));
}

CRegistryFile::~CRegistryFile()
{
    Clear();
}

void CRegistryFile::SetFolder(const wchar_t* pszFolder)
{
    memset(m_szFolder, 0, sizeof(m_szFolder));
    if (pszFolder == NULL)
        return;
    // A folder that does not fit is no folder: a cut path would name another place.
    if (WideCharToMultiByte(CP_ACP, 0, pszFolder, -1, m_szFolder, FOLDER_BYTES - 1, NULL, NULL) == 0)
        memset(m_szFolder, 0, sizeof(m_szFolder));
}

std::wstring CRegistryFile::FilePath() const
{
    // An empty path is what tells Save not to write.
    if (m_szFolder[0] == '\0')
        return std::wstring();
    wchar_t szFolder[FOLDER_BYTES] = {0};
    if (MultiByteToWideChar(CP_ACP, 0, m_szFolder, -1, szFolder, FOLDER_BYTES) == 0)
        return std::wstring();
    std::wstring path(szFolder);
    // back() is reached only for a non-empty converted folder, so "C:\Game" becomes
    // "C:\Game\qvreg.xrg" and "C:\Game\" keeps its one separator.
    if (path.back() != L'\\' && path.back() != L'/')
        path += L'\\';
    for (const char* p = kFileName; *p; ++p)
        path += static_cast<wchar_t>(*p);
    return path;
}

int CRegistryFile::Find(const char* pszName) const
{
    if (m_records.empty() || pszName == NULL)
        return -1;
    // Goes through NameLess, so a name spelled in a different case still finds the same record.
    const auto it = m_index.find(pszName);
    return it == m_index.end() ? -1 : it->second;
}

RegistryRecord* CRegistryFile::Lookup(const char* pszName)
{
    const int i = Find(pszName);
    if (i >= 0)
        return m_records[i];
    RegistryRecord* pRecord = new RegistryRecord;
    pRecord->strName = pszName;
    // The position is stored before push_back, so it equals the new record's index in m_records.
    // The record keeps the name's first spelling.
    m_index[pRecord->strName] = static_cast<int>(m_records.size());
    m_records.push_back(pRecord);
    return pRecord;
}

int CRegistryFile::SetDWORD(HKEY, const char*, const char* pszName, uint32_t dwValue)
{
    if (pszName == NULL || pszName[0] == '\0')
        return 0;
    Lookup(pszName)->dwValue = dwValue;
    Save();
    return 1;
}

int CRegistryFile::SetString(HKEY, const char*, const char* pszName, const char* pszValue)
{
    if (pszName == NULL || pszName[0] == '\0')
        return 0;
    // A null value is stored as empty text, not refused.
    Lookup(pszName)->strText = pszValue != NULL ? pszValue : "";
    Save();
    return 1;
}

int CRegistryFile::SetStringW(HKEY hRoot, const char* pszKey, const char* pszName, const wchar_t* pszValue)
{
    char szValue[TEXT_BYTES] = {0};
    if (pszValue != NULL) {
        // Convert character by character so that a value too long is cut at a whole character.
        int nUsed = 0;
        for (const wchar_t* p = pszValue; *p; ) {
            // A high surrogate followed by a low surrogate is converted as one character of two
            // units, so a pair is never split at the cut.
            const int nUnits = (p[0] >= 0xD800 && p[0] <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) ? 2 : 1;
            char szChar[8];
            const int nBytes = WideCharToMultiByte(CP_ACP, 0, p, nUnits, szChar, sizeof(szChar), NULL, NULL);
            // Stops at the first character that does not convert or would not fit in 255 bytes,
            // which keeps room for the terminator. Example: with 254 bytes used, a two-byte
            // character makes 256 and ends the value at 254 bytes.
            if (nBytes <= 0 || nUsed + nBytes > TEXT_BYTES - 1)
                break;
            memcpy(szValue + nUsed, szChar, nBytes);
            nUsed += nBytes;
            p += nUnits;
        }
    }
    return SetString(hRoot, pszKey, pszName, szValue);
}

int CRegistryFile::SetBinary(HKEY, const char*, const char* pszName, const void* pData, uint32_t cb)
{
    // An empty or null block is refused, so this call never sets a record's binary to nothing.
    if (pszName == NULL || pszName[0] == '\0' || cb == 0 || pData == NULL)
        return 0;
    const uint8_t* p = static_cast<const uint8_t*>(pData);
    Lookup(pszName)->binary.assign(p, p + cb);
    Save();
    return 1;
}

int CRegistryFile::Save()
{
    const std::wstring path = FilePath();
    if (path.empty())
        return 0;
    FILE* fp = _wfopen(path.c_str(), L"wb");
    if (fp == NULL)
        return 0;
    // The count goes first. The loop stops at the first write that fails, and the result is then
    // 0.
    bool ok = PutU32(fp, static_cast<uint32_t>(m_records.size()));
    for (size_t i = 0; ok && i < m_records.size(); ++i) {
        const RegistryRecord* r = m_records[i];
        ok = PutBlock(fp, r->strName.data(), r->strName.size()) && PutU32(fp, r->dwValue) &&
             PutBlock(fp, r->strText.data(), r->strText.size()) &&
             PutBlock(fp, r->binary.data(), r->binary.size());
    }
    // Bytes still buffered are written on fclose, so a failure there also counts as a failed save.
    if (fclose(fp) != 0)
        ok = false;
    return ok ? 1 : 0;
}

void CRegistryFile::Clear()
{
    // The vector owns the records through raw pointers. Both containers are emptied together, so
    // no index entry points past the vector.
    for (RegistryRecord* r : m_records)
        delete r;
    m_records.clear();
    m_index.clear();
}

int RegWriteString(HKEY hRoot, const wchar_t* pszKey, const wchar_t* pszName, const wchar_t* pszValue)
{
    if (pszKey == NULL || pszValue == NULL)
        return 0;
    HKEY hKey = NULL;
    if (RegCreateKeyExW(hRoot, pszKey, 0, NULL, 0, KEY_WRITE, NULL, &hKey, NULL) != ERROR_SUCCESS)
        return 0;
    // Includes the terminating zero: "abc" gives (3 + 1) * 2 = 8 bytes.
    const DWORD cb = static_cast<DWORD>((wcslen(pszValue) + 1) * sizeof(wchar_t));
    const LONG rc = RegSetValueExW(hKey, pszName, 0, REG_SZ, reinterpret_cast<const BYTE*>(pszValue), cb);
    // The key is closed whether or not the value was set.
    RegCloseKey(hKey);
    return rc == ERROR_SUCCESS ? 1 : 0;
}
