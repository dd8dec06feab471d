/*
 * Tests reading a UTF-16 version file and writing the game's settings into the process-wide
 * registry store g_RegistryFile. SetUp swaps in a message-box hook that records texts and a fixed
 * random source, and points the store at a scratch folder. TearDown puts both hooks back and
 * empties the store, so no test sees another's records. The checks cover record count and order,
 * the masked binary records, the refusal of missing or non-Unicode files, and how odd lines and
 * huge numbers are read.
 */
#include "GameSettings.h"
#include "RegistryFile.h"
#include "TestFolder.h"
#include "framework/Afx.h"

#include <gtest/gtest.h>

#include <string.h>
#include <vector>

namespace {

// Texts of every message box shown during a test, in order; SetUp clears it.
std::vector<std::wstring> g_boxes;

// Returning IDOK lets the code go on as if the user had pressed OK.
int RecordBox(void*, HWND, LPCWSTR text, LPCWSTR, UINT)
{
    g_boxes.push_back(text);
    return IDOK;
}

int FixedRandom() { return 32701; }  // 32701 % 32700 = 1

const wchar_t kGood[] =
    L"[packagename]=Marrow  Field\r\n[patchversion]=70000\r\n[exever1]=1\r\n[exever2]=2\r\n"
    L"[exever3]=3\r\n[exever4]=4\r\n";

struct GameSettingsTest : ::testing::Test {
    void SetUp() override
    {
        g_boxes.clear();
        // The previous hook is kept so TearDown can restore it.
        previousHook = SetMessageBoxHook(RecordBox);
        previousRandom = SetGameRandom(FixedRandom);
        g_RegistryFile.Clear();
        g_RegistryFile.SetFolder(folder.Path().c_str());
    }
    void TearDown() override
    {
        SetMessageBoxHook(previousHook);
        SetGameRandom(previousRandom);
        g_RegistryFile.Clear();
        g_RegistryFile.SetFolder(NULL);
    }
    VersionInfo Read(const std::string& bytes)
    {
        folder.Write(L"versioninfo.ini", bytes);
        VersionInfo info;
        // EXPECT rather than ASSERT, since a helper that returns a value cannot use ASSERT; the
        // info is still returned on failure.
        EXPECT_EQ(VERSIONINFO_OK, ReadVersionInfo(folder.File(L"versioninfo.ini").c_str(), &info));
        return info;
    }
    TestFolder folder;
    MessageBoxHook previousHook;
    GameRandomProc previousRandom;
};

TEST_F(GameSettingsTest, WritesEverySettingInOrder)
{
    folder.Write(L"versioninfo.ini", Utf16(kGood));
    WriteGameRegistry(folder.Path().c_str());
    EXPECT_TRUE(g_boxes.empty());
    ASSERT_EQ(45u, g_RegistryFile.GetCount());
    const char* first[] = {"_qlorn_qvvinfo", "Package name", "qvc info", "Execute File", "Path",
                           "Log Ftp Server address", "Patch server port number", "Patch version"};
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(first[i], g_RegistryFile.GetAt(i)->strName);
    EXPECT_EQ("View tooltip", g_RegistryFile.GetAt(44)->strName);
    // The two spaces inside the name survive as written.
    EXPECT_EQ("Marrow  Field", g_RegistryFile.GetAt(1)->strText);
    std::wstring path = folder.Path();
    // Path() ends with a backslash, and the stored path has none.
    path.pop_back();
    char szPath[MAX_PATH] = {0};
    WideCharToMultiByte(CP_ACP, 0, path.c_str(), -1, szPath, MAX_PATH - 1, NULL, NULL);
    EXPECT_EQ(szPath, g_RegistryFile.GetAt(4)->strText);
    // The stored patch version is 10000 here and also when the file says 4294967296, so it does
    // not follow the file's number.
    EXPECT_EQ(10000u, g_RegistryFile.GetAt(7)->dwValue);

    // The store keeps masked bytes; unmasked they carry the file's numbers.
    std::vector<uint8_t> v = g_RegistryFile.GetAt(0)->binary;
    // 20 bytes is room for the five 32-bit fields read below.
    ASSERT_EQ(20u, v.size());
    // Masking the stored bytes again with the same mask gives back the plain record.
    MaskBytes(v.data(), v.size(), GameSettings::kVersionMask);
    VersionRecord record;
    memcpy(&record, v.data(), sizeof(record));
    // 70000 & 0xFFFF is 4464, and the fixed random value 1 fills the upper half: 4464 + 65536 =
    // 70000.
    EXPECT_EQ((70000u & 0xFFFF) | (1u << 16), record.dwPatchAndRandom);
    EXPECT_EQ(4u, record.dwExeVer4);
    EXPECT_EQ(1u, record.dwExeVer1);
    EXPECT_EQ(3u, record.dwExeVer3);
    EXPECT_EQ(2u, record.dwExeVer2);
    std::vector<uint8_t> s = g_RegistryFile.GetAt(2)->binary;
    ASSERT_EQ(136u, s.size());
    MaskBytes(s.data(), s.size(), GameSettings::kServerMask);
    ServerRecord server;
    memcpy(&server, s.data(), sizeof(server));
    EXPECT_STREQ(GameSettings::kLoginServer, server.szLoginHost);
    EXPECT_STREQ(GameSettings::kLoginServer, server.szLoginHostAgain);
    EXPECT_EQ(50001u, server.dwLoginPort);
    EXPECT_EQ(48300u, server.dwSecondPort);
    // The global record is plain again after the store took its copy.
    EXPECT_EQ(0, memcmp(&server, &g_ServerRecord, sizeof(server)));
}

TEST_F(GameSettingsTest, MissingOrNotUnicodeFileWritesNothing)
{
    WriteGameRegistry(folder.Path().c_str());
    folder.Write(L"versioninfo.ini", Utf16(kGood, false));
    WriteGameRegistry(folder.Path().c_str());
    // A lone 0xFF byte is only half a byte-order mark and is refused like a file with none.
    folder.Write(L"versioninfo.ini", std::string("\xFF", 1));
    WriteGameRegistry(folder.Path().c_str());
    ASSERT_EQ(3u, g_boxes.size());
    EXPECT_EQ(L"ERROR : Could not access version information files.", g_boxes[0]);
    EXPECT_EQ(L"ERROR : Invalid unicode file [versioninfo.ini]", g_boxes[1]);
    EXPECT_EQ(g_boxes[1], g_boxes[2]);
    EXPECT_EQ(0u, g_RegistryFile.GetCount());
    // Not even the store's file is created when reading fails.
    EXPECT_FALSE(folder.Exists(L"qvreg.xrg"));
}

TEST_F(GameSettingsTest, MalformedLinesReadAsTheyStand)
{
    // A line with the wrong key keeps it, so its number reads as 0; lines still count in order.
    VersionInfo info = Read(Utf16(L"[packagename]=P\n[patchversion]=  12x\n[exever2]=5\n7\n\n[exever4]=-3\n"));
    EXPECT_STREQ(L"P", info.szPackageName);
    // Leading spaces are skipped and the number stops at the first non-digit.
    EXPECT_EQ(12, info.nPatchVersion);
    EXPECT_EQ(0, info.nExeVer[0]);
    // The fourth line has no key at all and reads as 7; the blank fifth line leaves the third
    // version at 0.
    EXPECT_EQ(7, info.nExeVer[1]);
    EXPECT_EQ(0, info.nExeVer[2]);
    EXPECT_EQ(-3, info.nExeVer[3]);

    // A short file leaves the rest at 0; an empty one (BOM only) too.
    info = Read(Utf16(L"[packagename]=Only"));
    EXPECT_STREQ(L"Only", info.szPackageName);
    EXPECT_EQ(0, info.nExeVer[3]);
    info = Read(Utf16(L""));
    EXPECT_STREQ(L"", info.szPackageName);

    // Huge numbers stop at the 32-bit limits instead of overflowing.
    info = Read(Utf16(L"n\n[patchversion]=99999999999999999999\n[exever1]=-99999999999999999999\n"));
    EXPECT_EQ(INT32_MAX, info.nPatchVersion);
    EXPECT_EQ(INT32_MIN, info.nExeVer[0]);

    // A line longer than a read is split: its rest is the next line.
    info = Read(Utf16(L"[packagename]=" + std::wstring(300, L'n') + L"\n"));
    // The 14-unit key plus 241 letters fill the 255 units of the first read.
    EXPECT_EQ(std::wstring(255 - 14, L'n'), info.szPackageName);
}

TEST_F(GameSettingsTest, HugeNumbersWriteWithoutTrouble)
{
    folder.Write(L"versioninfo.ini", Utf16(L"[packagename]=" + std::wstring(240, L'x') +
                                           L"\n[patchversion]=4294967296\n"));
    WriteGameRegistry(folder.Path().c_str());
    ASSERT_EQ(45u, g_RegistryFile.GetCount());
    std::vector<uint8_t> v = g_RegistryFile.GetAt(0)->binary;
    MaskBytes(v.data(), v.size(), GameSettings::kVersionMask);
    // 4294967296 clamps to INT32_MAX, 0x7FFFFFFF, whose low 16 bits are 0xFFFF, here in the first
    // two unmasked bytes.
    EXPECT_EQ(0xFFFFu, (v[0] | v[1] << 8));
    EXPECT_EQ(10000u, g_RegistryFile.GetAt(7)->dwValue);
    EXPECT_EQ(std::string(240, 'x'), g_RegistryFile.GetAt(1)->strText);
}

TEST(ParseLeadingInt, Forms)
{
    EXPECT_EQ(0, ParseLeadingInt(L""));
    EXPECT_EQ(0, ParseLeadingInt(L"abc"));
    // Spaces and tabs before the digits are skipped, and trailing CR and LF end the number.
    EXPECT_EQ(42, ParseLeadingInt(L" \t42\r\n"));
    EXPECT_EQ(2147483647, ParseLeadingInt(L"2147483647"));
    EXPECT_EQ(INT32_MIN, ParseLeadingInt(L"-2147483648"));
    // One past INT32_MAX clamps instead of wrapping.
    EXPECT_EQ(INT32_MAX, ParseLeadingInt(L"2147483648"));
}

}  // namespace
