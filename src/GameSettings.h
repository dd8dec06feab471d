// The game's first settings, written after a successful extraction: the package's version
// information from "versioninfo.ini", the masked version and server records, and the options
// with their defaults. All go to g_RegistryFile; the install folder also goes to the registry.
#pragma once

#include <stdint.h>
#include <wchar.h>

// Constants of the game's settings, kept together.
namespace GameSettings {
const char kRegistryKey[] = "Software\\Tamsel\\Marrowfield\\";
const wchar_t kRegistryKeyW[] = L"Software\\Tamsel\\Marrowfield\\";
const wchar_t kVersionFile[] = L"versioninfo.ini";
const char kExecutable[] = "Marrowfield.EXE";
const char kLoginServer[] = "login.marrowfield.net";
const char kDownloadServer[] = "patch.marrowfield.net";
const uint32_t kLoginPort = 50001;
const uint32_t kSecondPort = 48300;
const uint8_t kVersionMask = 0x5A;
const uint8_t kServerMask = 0xA7;
const int kRandomRange = 32700;
const int kLineUnits = 255;  // units read for one line of the version file
}  // namespace GameSettings

// Source of the pseudo-random part of the version record: the runtime's rand unless a test
// installs its own. Returns the previous source.
typedef int (*GameRandomProc)();
GameRandomProc SetGameRandom(GameRandomProc proc);

// The values of "versioninfo.ini".
struct VersionInfo {
    wchar_t szPackageName[GameSettings::kLineUnits + 1];
    int32_t nPatchVersion;
    int32_t nExeVer[4];  // exever1 .. exever4
};

enum VersionInfoResult { VERSIONINFO_OK, VERSIONINFO_NO_FILE, VERSIONINFO_NOT_UNICODE };

// Reads pszPath. Missing keys, short files and stray text read as the values they leave.
VersionInfoResult ReadVersionInfo(const wchar_t* pszPath, VersionInfo* pInfo);

// Leading blanks skipped, an optional sign, digits up to the first other character; no digits
// give 0 and numbers beyond 32 bits stop at the nearest limit.
int32_t ParseLeadingInt(const wchar_t* psz);

struct VersionRecord {
    uint32_t dwPatchAndRandom;
    uint32_t dwExeVer4;
    uint32_t dwExeVer1;
    uint32_t dwExeVer3;
    uint32_t dwExeVer2;

    // Fills, masks, stores as "_qlorn_qvvinfo" and unmasks; returns the store's result.
    int WriteVersionRecord(int32_t nPatch, int32_t nExe1, int32_t nExe2, int32_t nExe3, int32_t nExe4);
};
static_assert(sizeof(VersionRecord) == 20, "version record layout");

struct ServerRecord {
    char szLoginHost[32];
    uint32_t dwLoginPort;
    char szDownloadHost[64];
    char szLoginHostAgain[32];
    uint32_t dwSecondPort;

    // Fills, masks, stores as "qvc info" and unmasks; returns 1.
    int WriteServerRecord();
};
static_assert(sizeof(ServerRecord) == 136, "server record layout");

extern ServerRecord g_ServerRecord;

// XORs every byte of a record with a mask; applied twice it gives the plain bytes back.
void MaskBytes(void* pData, size_t cb, uint8_t mask);

// Reads pszFolder (with its trailing backslash) + "versioninfo.ini" and writes every setting.
// When the file is missing or not UTF-16 a message box says so and nothing is written.
void WriteGameRegistry(const wchar_t* pszFolder);
