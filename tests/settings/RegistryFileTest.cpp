/*
 * Tests CRegistryFile, a store of named records that rewrites qvreg.xrg in its folder after each
 * accepted set, together with RegWriteString, which writes to the real registry. The checks cover
 * the file's byte layout, case-insensitive names shared by the three value kinds, refused calls,
 * and folders that are unset, missing or too long.
 */
#include "RegistryFile.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <string.h>

namespace {

uint32_t U32(const std::string& b, size_t at)
{
    // Little-endian read; the top byte is widened to uint32_t before the 24-bit shift so it never
    // goes through a signed int.
    return uint8_t(b[at]) | uint8_t(b[at + 1]) << 8 | uint8_t(b[at + 2]) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}

struct Store : ::testing::Test {
    void SetUp() override { store.SetFolder(folder.Path().c_str()); }
    std::string File() const { return folder.Read(L"qvreg.xrg"); }
    TestFolder folder;
    CRegistryFile store;
};

TEST_F(Store, RecordLayoutAndFirstSetOrder)
{
    // The root key and subkey arguments are not part of the stored record.
    EXPECT_EQ(1, store.SetString(HKEY_LOCAL_MACHINE, "ignored", "Zeta", "z"));
    // The file is written at once, with a record count of 1.
    EXPECT_EQ(1u, U32(File(), 0));
    const uint8_t bytes[3] = {1, 2, 3};
    store.SetBinary(NULL, NULL, "alpha", bytes, 3);
    store.SetDWORD(NULL, NULL, "Mid", 0x01020304);
    const std::string f = File();
    // Each record is a 32-bit name length, the name without terminator, a 32-bit DWORD value, a
    // 32-bit text length and text, then a 32-bit binary length and bytes. Records stay in the
    // order first set, so Zeta precedes alpha: 4+4+4+4+1+4 = 21 bytes for Zeta.
    const std::string want = std::string("\x03\0\0\0", 4) +
        std::string("\x04\0\0\0Zeta\0\0\0\0\x01\0\0\0z\0\0\0\0", 21) +
        std::string("\x05\0\0\0alpha\0\0\0\0\0\0\0\0\x03\0\0\0\x01\x02\x03", 24) +
        std::string("\x03\0\0\0Mid\x04\x03\x02\x01\0\0\0\0\0\0\0\0", 19);
    EXPECT_EQ(want, f);
}

TEST_F(Store, NamesMatchWithoutCaseAndKindsShareARecord)
{
    store.SetString(NULL, NULL, "Path", "C:\\One");
    store.SetString(NULL, NULL, "PATH", "C:\\Two");
    // Setting another kind under the same name keeps the record's text; the first spelling of the
    // name stays.
    store.SetDWORD(NULL, NULL, "path", 9);
    ASSERT_EQ(1u, store.GetCount());
    EXPECT_EQ("Path", store.GetAt(0)->strName);
    EXPECT_EQ("C:\\Two", store.GetAt(0)->strText);
    EXPECT_EQ(9u, store.GetAt(0)->dwValue);
    EXPECT_TRUE(store.GetAt(0)->binary.empty());
    EXPECT_EQ(0, store.Find("pAtH"));
    EXPECT_EQ(-1, store.Find("Pat"));
    const uint8_t one[2] = {1, 2}, two[2] = {3, 4};
    store.SetBinary(NULL, NULL, "Blob", one, 2);
    store.SetBinary(NULL, NULL, "BLOB", two, 2);
    // The second binary replaces the first instead of adding to it.
    EXPECT_EQ(std::vector<uint8_t>(two, two + 2), store.GetAt(1)->binary);
}

TEST_F(Store, RefusedCallsWriteNothing)
{
    const uint8_t b = 1;
    EXPECT_EQ(0, store.SetDWORD(NULL, NULL, NULL, 1));
    EXPECT_EQ(0, store.SetString(NULL, NULL, "", "x"));
    EXPECT_EQ(0, store.SetStringW(NULL, NULL, "", L"x"));
    EXPECT_EQ(0, store.SetBinary(NULL, NULL, "b", &b, 0));
    EXPECT_EQ(0, store.SetBinary(NULL, NULL, "b", NULL, 1));
    EXPECT_EQ(0u, store.GetCount());
    // A refused call does not even create the file.
    EXPECT_FALSE(folder.Exists(L"qvreg.xrg"));
    EXPECT_EQ(-1, store.Find("b"));
}

TEST_F(Store, LongWideTextIsCutToFit)
{
    store.SetStringW(NULL, NULL, "Long", std::wstring(300, L'w').c_str());
    // 300 wide characters become 255 narrow ones.
    EXPECT_EQ(std::string(255, 'w'), store.GetAt(0)->strText);
    store.SetStringW(NULL, NULL, "Null", NULL);
    // A null wide text is stored as an empty string.
    EXPECT_EQ("", store.GetAt(1)->strText);
}

TEST(StoreFolder, NoFolderWritesNothingAnywhere)
{
    // The file is opened by its full path: the current folder never receives it.
    TestFolder cwd;
    wchar_t szOld[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, szOld);
    SetCurrentDirectoryW(cwd.Path().c_str());
    CRegistryFile store;
    // With no folder the record is still accepted; only saving fails.
    EXPECT_EQ(1, store.SetDWORD(NULL, NULL, "A", 1));
    EXPECT_EQ(0, store.Save());
    EXPECT_FALSE(cwd.Exists(L"qvreg.xrg"));

    // A missing folder fails too, and its records stay for the next write.
    TestFolder target;
    const std::wstring missing = target.Path() + L"not-yet\\";
    store.SetFolder(missing.c_str());
    EXPECT_EQ(0, store.Save());
    EXPECT_FALSE(cwd.Exists(L"qvreg.xrg"));
    CreateDirectoryW(missing.c_str(), NULL);
    // A folder given without its trailing backslash still works.
    store.SetFolder(missing.substr(0, missing.size() - 1).c_str());  // without its backslash
    EXPECT_EQ(1, store.SetDWORD(NULL, NULL, "B", 2));
    const std::string f = target.Read(L"not-yet\\qvreg.xrg");
    ASSERT_GE(f.size(), 4u);
    // Count 2: the record kept from the failed saves is written along with B.
    EXPECT_EQ(2u, U32(f, 0));
    DeleteFileW((missing + L"qvreg.xrg").c_str());
    RemoveDirectoryW(missing.c_str());
    SetCurrentDirectoryW(szOld);

    // A folder longer than fits is no folder, rather than a cut path naming another place.
    store.SetFolder((L"C:\\" + std::wstring(300, L'd')).c_str());
    EXPECT_TRUE(store.FilePath().empty());
}

TEST(RegWriteString, WritesStringValue)
{
    const wchar_t* key = L"Software\\SettingsTest\\";
    ASSERT_EQ(1, RegWriteString(HKEY_CURRENT_USER, key, L"Path", L"C:\\Games\\Here"));
    wchar_t szValue[64] = {0};
    DWORD cb = sizeof(szValue), type = 0;
    HKEY h;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_READ, &h));
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExW(h, L"Path", NULL, &type, reinterpret_cast<BYTE*>(szValue), &cb));
    RegCloseKey(h);
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\SettingsTest");
    EXPECT_EQ(DWORD(REG_SZ), type);
    // The byte count includes the terminator: 13 characters plus one, times two bytes, is 28.
    EXPECT_EQ(DWORD(sizeof(L"C:\\Games\\Here")), cb);
    EXPECT_STREQ(L"C:\\Games\\Here", szValue);
    // An invalid root key makes the call return 0.
    EXPECT_EQ(0, RegWriteString(reinterpret_cast<HKEY>(static_cast<LONG_PTR>(0x1234)), key, L"P", L"v"));
}

}  // namespace
