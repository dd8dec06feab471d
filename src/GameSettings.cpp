/*
 * Writes a game's install settings to the registry from a UTF-16 version file in the install
 * folder. WriteGameRegistry reads that file with ReadVersionInfo, which takes six lines in a fixed
 * order, strips each line's key and parses the numbers with ParseLeadingInt. It then stores a
 * version record and a server record as binary values, each XOR-masked by MaskBytes only around
 * its write. After those come the package name, executable, path and the fixed number table.
 * SetGameRandom swaps the random source that fills the version record's upper half.
 */
#include "GameSettings.h"

#include "RegistryFile.h"
#include "framework/Afx.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>

ServerRecord g_ServerRecord;

namespace {

GameRandomProc g_pfnRandom = rand;

// A registry value name paired with the DWORD that WriteGameRegistry writes for it.
struct NumberSetting {
    const char* pszName;
    uint32_t dwValue;
};

// Rows 8 to 46 of the settings, in the order they are written.
const NumberSetting kNumberSettings[] = {
    {"Patch server port number", 80},
    {"Patch version", 10000},
    {"_qlorn_bgmvolume", 50},
    {"_qlorn_usebgm", 1},
    {"_qlorn_charshadow", 1},
    {"_qlorn_cloudshadow", 0},
    {"_qlorn_effectquality", 50},
    {"_qlorn_effectsound", 70},
    {"_qlorn_gamma", 23},
    {"_qlorn_interfacesoundeffect", 1},
    {"_qlorn_lensflare", 1},
    {"_qlorn_miplevelcharacter", 1},
    {"_qlorn_mipleveldetailtile", 3},
    {"_qlorn_miplevelworldobject", 1},
    {"_qlorn_qualitylevelcharacter", 2},
    {"_qlorn_qualitylevelcharshadow", 2},
    {"_qlorn_qualitylevelmonster", 3},
    {"_qlorn_qualitylevelnpc", 3},
    {"_qlorn_qualitylevelterrain", 2},
    {"_qlorn_qualitylevelworldobject", 3},
    {"_qlorn_realtimegeneratecount", 30},
    {"_qlorn_reflection", 1},
    {"_qlorn_sightlevel_range", 1},
    {"_qlorn_sightrange", 50},
    {"_qlorn_soundeffect", 1},
    {"_qlorn_terrainlod", 75},
    {"_qlorn_use3dsound", 1},
    {"_qlorn_usehardwarecursor", 0},
    {"_qlorn_userealtimeobjectani", 1},
    {"_qlorn_worldobjectani", 1},
    {"_qlorn_zdepthformat", 2},
    {"Banner version", 0},
    {"Capture quality", 100},
    {"Quickslot style", 0},
    {"View quickslot", 1},
    {"View ci", 0},
    {"View inventory", 0},
    {"View minimap", 1},
    {"View tooltip", 1},
};

// One line as a wide-character line read gives it: up to the line feed (kept) or kLineUnits
// units, whichever comes first. False at the end of the file with nothing read.
bool ReadLine(FILE* fp, std::wstring* pLine)
{
    pLine->clear();
    // Stops after kLineUnits units, so an overlong line carries on in the next call. A trailing
    // odd byte at the end of the file is dropped.
    while (pLine->size() < static_cast<size_t>(GameSettings::kLineUnits)) {
        unsigned char b[2];
        if (fread(b, 1, 2, fp) != 2)
            break;
        // The first byte is the low half and the second the high half, so the bytes 41 00 give
        // L'A'.
        const wchar_t ch = static_cast<wchar_t>(b[0] | (b[1] << 8));
        pLine->push_back(ch);
        if (ch == L'\n')
            break;
    }
    return !pLine->empty();
}

void RemoveAll(std::wstring* pText, const wchar_t* pszWhat)
{
    const size_t n = wcslen(pszWhat);
    if (n == 0)
        return;
    // The search restarts at the same position because erase shifts the following text back to it.
    for (size_t at = pText->find(pszWhat); at != std::wstring::npos; at = pText->find(pszWhat, at))
        pText->erase(at, n);
}

}  // namespace

GameRandomProc SetGameRandom(GameRandomProc proc)
{
    GameRandomProc previous = g_pfnRandom;
    // NULL restores rand. The previous procedure is returned so the caller can put it back.
    g_pfnRandom = proc != NULL ? proc : rand;
    return previous;
}

int32_t ParseLeadingInt(const wchar_t* psz)
{
    while (*psz == L' ' || *psz == L'\t')
        ++psz;
    bool bNegative = false;
    if (*psz == L'+' || *psz == L'-')
        bNegative = *psz++ == L'-';
    int64_t value = 0;
    for (; *psz >= L'0' && *psz <= L'9'; ++psz) {
        value = value * 10 + (*psz - L'0');
        // Clamping at 2147483648 keeps the int64 from overflowing. "-99999999999" gives INT32_MIN,
        // and "99999999999" is clamped to INT32_MAX. Input with no digits gives 0.
        if (value > INT64_C(2147483648))
            value = INT64_C(2147483648);
    }
    if (bNegative)
        return static_cast<int32_t>(-value);
    return static_cast<int32_t>(value > INT32_MAX ? INT32_MAX : value);
}

VersionInfoResult ReadVersionInfo(const wchar_t* pszPath, VersionInfo* pInfo)
{
    static const wchar_t* const kLineKeys[6] = {L"[packagename]=", L"[patchversion]=", L"[exever1]=",
                                                L"[exever2]=", L"[exever3]=", L"[exever4]="};
    // The output is zeroed first, so on either failure the caller sees an empty name and zero
    // numbers.
    memset(pInfo, 0, sizeof(*pInfo));
    FILE* fp = _wfopen(pszPath, L"rb");
    if (fp == NULL)
        return VERSIONINFO_NO_FILE;
    unsigned char bom[2] = {0, 0};
    // The file must start with the bytes FF FE (UTF-16 little-endian); anything else, including a
    // file shorter than two bytes, is rejected.
    if (fread(bom, 1, 2, fp) != 2 || bom[0] != 0xFF || bom[1] != 0xFE) {
        fclose(fp);
        return VERSIONINFO_NOT_UNICODE;
    }
    std::wstring line;
    // Line i is expected to carry key i. A missing line reads as empty and gives an empty name or
    // 0. A missing key leaves the line as it is before parsing.
    for (int i = 0; i < 6; ++i) {
        ReadLine(fp, &line);
        RemoveAll(&line, kLineKeys[i]);
        if (i == 0) {
            RemoveAll(&line, L"\r");
            RemoveAll(&line, L"\n");
            wcsncpy(pInfo->szPackageName, line.c_str(), GameSettings::kLineUnits);
            // wcsncpy leaves a line of exactly kLineUnits units unterminated, so the terminator is
            // written at that index.
            pInfo->szPackageName[GameSettings::kLineUnits] = L'\0';
        } else if (i == 1) {
            // For example, "[patchversion]=1234\r\n" becomes "1234\r\n" after the key is removed,
            // and parsing stops at the carriage return, giving 1234.
            pInfo->nPatchVersion = ParseLeadingInt(line.c_str());
        } else {
            pInfo->nExeVer[i - 2] = ParseLeadingInt(line.c_str());
        }
    }
    fclose(fp);
    return VERSIONINFO_OK;
}

void MaskBytes(void* pData, size_t cb, uint8_t mask)
{
    uint8_t* p = static_cast<uint8_t*>(pData);
    for (size_t i = 0; i < cb; ++i)
        p[i] ^= mask;
}

int VersionRecord::WriteVersionRecord(int32_t nPatch, int32_t nExe1, int32_t nExe2, int32_t nExe3, int32_t nExe4)
{
    const uint32_t dwRandom = static_cast<uint32_t>(g_pfnRandom()) % GameSettings::kRandomRange;
    // The patch number keeps only its low 16 bits and the random value goes above them. For
    // example, patch 10005 with random 3 gives 0x00032715.
    dwPatchAndRandom = (static_cast<uint32_t>(nPatch) & 0xFFFFu) | (dwRandom << 16);
    dwExeVer4 = static_cast<uint32_t>(nExe4);
    dwExeVer1 = static_cast<uint32_t>(nExe1);
    dwExeVer3 = static_cast<uint32_t>(nExe3);
    dwExeVer2 = static_cast<uint32_t>(nExe2);
    // The second mask with the same value undoes the first, so the object holds plain values again
    // after the masked bytes are written.
    MaskBytes(this, sizeof(*this), GameSettings::kVersionMask);
    const int result = g_RegistryFile.SetBinary(HKEY_LOCAL_MACHINE, GameSettings::kRegistryKey,
                                                "_qlorn_qvvinfo", this, sizeof(*this));
    MaskBytes(this, sizeof(*this), GameSettings::kVersionMask);
    return result;
}

int ServerRecord::WriteServerRecord()
{
    // Zeroing the whole record, padding included, makes unused bytes predictable. Copying at most
    // size - 1 bytes leaves each host string terminated.
    memset(this, 0, sizeof(*this));
    strncpy(szLoginHost, GameSettings::kLoginServer, sizeof(szLoginHost) - 1);
    dwLoginPort = GameSettings::kLoginPort;
    strncpy(szDownloadHost, GameSettings::kDownloadServer, sizeof(szDownloadHost) - 1);
    strncpy(szLoginHostAgain, GameSettings::kLoginServer, sizeof(szLoginHostAgain) - 1);
    dwSecondPort = GameSettings::kSecondPort;
    MaskBytes(this, sizeof(*this), GameSettings::kServerMask);
    g_RegistryFile.SetBinary(HKEY_LOCAL_MACHINE, GameSettings::kRegistryKey, "qvc info", this, sizeof(*this));
    MaskBytes(this, sizeof(*this), GameSettings::kServerMask);
    // Returns 1 whatever SetBinary reports.
    return 1;
}

void WriteGameRegistry(const wchar_t* pszFolder)
{
    std::wstring folder = pszFolder != NULL ? pszFolder : L"";
    VersionInfo info;
    // The version file path is built before the trailing backslash is trimmed, so the folder is
    // joined to kVersionFile exactly as given.
    switch (ReadVersionInfo((folder + GameSettings::kVersionFile).c_str(), &info)) {
    case VERSIONINFO_NO_FILE:
        AfxMessageBox(L"ERROR : Could not access version information files.");
        return;
    case VERSIONINFO_NOT_UNICODE:
        AfxMessageBox(L"ERROR : Invalid unicode file [versioninfo.ini]");
        return;
    case VERSIONINFO_OK:
        break;
    }

    if (!folder.empty() && folder.back() == L'\\')
        folder.pop_back();
    const char* const key = GameSettings::kRegistryKey;
    VersionRecord version;
    version.WriteVersionRecord(info.nPatchVersion, info.nExeVer[0], info.nExeVer[1], info.nExeVer[2],
                               info.nExeVer[3]);
    g_RegistryFile.SetStringW(HKEY_LOCAL_MACHINE, key, "Package name", info.szPackageName);
    g_ServerRecord.WriteServerRecord();
    g_RegistryFile.SetString(HKEY_LOCAL_MACHINE, key, "Execute File", GameSettings::kExecutable);
    g_RegistryFile.SetStringW(HKEY_LOCAL_MACHINE, key, "Path", folder.c_str());
    // The path is also written under HKEY_CURRENT_USER, through the wide-character key and a
    // separate call.
    RegWriteString(HKEY_CURRENT_USER, GameSettings::kRegistryKeyW, L"Path", folder.c_str());
    g_RegistryFile.SetString(HKEY_LOCAL_MACHINE, key, "Log Ftp Server address", "0.0.0.0");
    // The number table is written last, in the order it is listed.
    for (const NumberSetting& s : kNumberSettings)
        g_RegistryFile.SetDWORD(HKEY_LOCAL_MACHINE, key, s.pszName, s.dwValue);
}
