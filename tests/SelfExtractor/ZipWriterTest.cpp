// The zip layer's writing side: what it writes reads back through the reading side here, and
// through Python's zipfile and Info-ZIP's unzip in test_zipwriter.py (which runs
// ZipWriter.ForOtherReaders with ZIPWRITER_OUT naming a folder).
#include "SelfExtractor/ZipLayer.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string>
#include <vector>

namespace {

struct Item {
    const wchar_t* name;
    std::string data;
};

// 2024-05-06 07:08:10 local time (DOS stamps keep even seconds).
FILETIME Stamp()
{
    SYSTEMTIME st = {2024, 5, 0, 6, 7, 8, 10, 0};
    FILETIME local, utc;
    SystemTimeToFileTime(&st, &local);
    LocalFileTimeToFileTime(&local, &utc);
    return utc;
}

std::vector<Item> Items()
{
    std::string bytes;
    for (int k = 0; k < 1024; ++k)
        bytes += (char)(k * 7);
    return {{L"readme.txt", "hello, world\r\n"}, {L"data\\bytes.bin", bytes}, {L"data/empty/", ""},
            {L"data/nothing.txt", ""}};
}

ZipResult AddAll(ZipHandle* zip)
{
    FILETIME t = Stamp();
    for (const Item& item : Items()) {
        ZipResult r = ZipWriterAddItem(zip, item.name, item.data.data(), (DWORD)item.data.size(), &t);
        if (r != ZIP_OK)
            return r;
    }
    return ZIP_OK;
}

// Reads a plain zip back through the reading side: names, attributes, sizes, time and data.
void ExpectReadsBack(const void* zipBytes, DWORD size)
{
    ZipHandle* zip = ZipOpenInternal(zipBytes, size, ZIP_SOURCE_MEMORY, nullptr);
    ASSERT_NE(zip, nullptr) << g_lastUnzipResult;
    ZipEntryInfo info;
    ASSERT_EQ(ZipGetItem(zip, -1, &info, nullptr), ZIP_OK);
    std::vector<Item> items = Items();
    ASSERT_EQ(info.index, (int)items.size());
    FILETIME t = Stamp();
    for (int k = 0; k < (int)items.size(); ++k) {
        ASSERT_EQ(ZipGetItem(zip, k, &info, nullptr), ZIP_OK) << k;
        std::wstring want = items[k].name;
        for (wchar_t& c : want)
            if (c == L'\\')
                c = L'/';
        EXPECT_EQ(std::wstring(info.name), want);
        bool folder = want.back() == L'/';
        EXPECT_EQ(info.attributes, folder ? 0x10u : 0x20u) << k;
        EXPECT_EQ(info.uncompressedSize, items[k].data.size());
        EXPECT_EQ(CompareFileTime(&info.modificationTime, &t), 0) << k;
        if (folder)
            continue;
        // A memory target reads on while the item has more (0x600) and ends with 0; a byte a
        // call, so each 0x600 is one byte.
        std::string got;
        char byte;
        ZipResult r;
        while ((r = ZipExtractItemInternal(zip, k, &byte, 1, ZIP_SOURCE_MEMORY)) == ZIP_MORE_DATA)
            got += byte;
        EXPECT_EQ(r, ZIP_OK) << k;
        EXPECT_EQ(got, items[k].data) << k;
    }
    EXPECT_EQ(ZipClose(zip), ZIP_OK);
}

std::wstring TempFile(const wchar_t* name)
{
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    return std::wstring(dir) + name;
}

std::string ReadFileBytes(const std::wstring& path)
{
    std::string bytes;
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return bytes;
    bytes.resize(GetFileSize(h, nullptr));
    DWORD got = 0;
    ReadFile(h, &bytes[0], (DWORD)bytes.size(), &got, nullptr);
    CloseHandle(h);
    bytes.resize(got);
    return bytes;
}

TEST(ZipWriter, FileAndMemoryZipsReadBack)
{
    std::wstring path = TempFile(L"zipwriter-plain.zip");
    ZipHandle* zip = ZipCreateWriter(path.c_str(), 0, ZIP_SOURCE_NAME, nullptr);
    ASSERT_NE(zip, nullptr) << g_lastZipResult;
    EXPECT_FALSE(ZipIsReadHandle(zip));
    ASSERT_EQ(AddAll(zip), ZIP_OK);
    const void* memory;
    DWORD length;
    EXPECT_EQ(ZipWriterGetMemory(zip, &memory, &length), ZIP_E_NOTMEMORY);
    EXPECT_EQ(ZipClose(zip), ZIP_E_MIXED);  // the reading side's close refuses a writer
    EXPECT_EQ(ZipCloseWriter(zip), ZIP_OK);
    EXPECT_EQ(g_lastZipResult, ZIP_OK);
    std::string file = ReadFileBytes(path);
    ExpectReadsBack(file.data(), (DWORD)file.size());
    DeleteFileW(path.c_str());

    zip = ZipCreateWriter(nullptr, 1 << 16, ZIP_SOURCE_MEMORY, nullptr);
    ASSERT_NE(zip, nullptr) << g_lastZipResult;
    ASSERT_EQ(AddAll(zip), ZIP_OK);
    ASSERT_EQ(ZipWriterGetMemory(zip, &memory, &length), ZIP_OK);
    EXPECT_EQ(std::string((const char*)memory, length), file);  // the same bytes either way
    ExpectReadsBack(memory, length);
    FILETIME t = Stamp();
    EXPECT_EQ(ZipWriterAddItem(zip, L"late.txt", "x", 1, &t), ZIP_E_ENDED);
    EXPECT_EQ(ZipCloseWriter(zip), ZIP_OK);  // the directory is not written twice
}

TEST(ZipWriter, FailuresAreReported)
{
    EXPECT_EQ(ZipCloseWriter(nullptr), ZIP_E_ARGS);
    EXPECT_EQ(g_lastZipResult, ZIP_E_ARGS);
    ZipHandle* reader = ZipOpenInternal("PK\5\6\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 22, ZIP_SOURCE_MEMORY, nullptr);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(ZipCloseWriter(reader), ZIP_E_MIXED);
    EXPECT_EQ(ZipWriterAddItem(reader, L"a", "a", 1, nullptr), ZIP_E_MIXED);
    EXPECT_EQ(ZipClose(reader), ZIP_OK);
    EXPECT_EQ(ZipCreateWriter(L"Z:\\no\\such\\folder\\x.zip", 0, ZIP_SOURCE_NAME, nullptr), nullptr);
    EXPECT_EQ(g_lastZipResult, ZIP_E_NOFILE);
    EXPECT_EQ(ZipCreateWriter(nullptr, 100, 4, nullptr), nullptr);
    EXPECT_EQ(g_lastZipResult, ZIP_E_ARGS);

    // Memory too small: the item that does not fit fails, and so does the close, since the
    // directory does not fit either.
    ZipHandle* zip = ZipCreateWriter(nullptr, 200, ZIP_SOURCE_MEMORY, nullptr);
    ASSERT_NE(zip, nullptr);
    EXPECT_EQ(AddAll(zip), ZIP_E_MEMSIZE);
    EXPECT_EQ(ZipWriterAddItem(zip, L"more.txt", "x", 1, nullptr), ZIP_E_PREVIOUS);
    EXPECT_EQ(ZipCloseWriter(zip), ZIP_E_MEMSIZE);
    EXPECT_EQ(g_lastZipResult, ZIP_E_MEMSIZE);

    // No output at all.
    zip = ZipCreateWriter(nullptr, 0, ZIP_SOURCE_HANDLE, nullptr);
    ASSERT_NE(zip, nullptr);
    EXPECT_EQ(ZipCloseWriter(zip), ZIP_E_NOTINITED);

    // A handle that cannot be written: the first record fails, the close says so.
    std::wstring path = TempFile(L"zipwriter-readonly.zip");
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    zip = ZipCreateWriter(h, 0, ZIP_SOURCE_HANDLE, nullptr);
    ASSERT_NE(zip, nullptr);
    EXPECT_EQ(AddAll(zip), ZIP_E_WRITE);
    EXPECT_EQ(ZipCloseWriter(zip), ZIP_E_WRITE);
    // The caller's handle stays open.
    EXPECT_NE(GetFileType(h), (DWORD)FILE_TYPE_UNKNOWN);
    CloseHandle(h);
    DeleteFileW(path.c_str());
}

// Writes the zips that test_zipwriter.py reads with Python's zipfile and Info-ZIP's unzip:
// plain.zip (to a file), secret.zip (password "Sesame"), memory.zip (from a memory writer).
TEST(ZipWriter, ForOtherReaders)
{
    const char* out = getenv("ZIPWRITER_OUT");
    if (!out)
        GTEST_SKIP() << "ZIPWRITER_OUT not set (test_zipwriter.py sets it)";
    wchar_t folder[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, out, -1, folder, MAX_PATH);
    std::wstring base = std::wstring(folder) + L"\\";
    for (const char* password : {(const char*)nullptr, "Sesame"}) {
        std::wstring path = base + (password ? L"secret.zip" : L"plain.zip");
        ZipHandle* zip = ZipCreateWriter(path.c_str(), 0, ZIP_SOURCE_NAME, password);
        ASSERT_NE(zip, nullptr) << g_lastZipResult;
        ASSERT_EQ(AddAll(zip), ZIP_OK);
        ASSERT_EQ(ZipCloseWriter(zip), ZIP_OK);
    }
    ZipHandle* zip = ZipCreateWriter(nullptr, 1 << 16, ZIP_SOURCE_MEMORY, nullptr);
    ASSERT_NE(zip, nullptr);
    ASSERT_EQ(AddAll(zip), ZIP_OK);
    const void* memory;
    DWORD length;
    ASSERT_EQ(ZipWriterGetMemory(zip, &memory, &length), ZIP_OK);
    HANDLE h = CreateFileW((base + L"memory.zip").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(h, memory, length, &written, nullptr) && written == length);
    CloseHandle(h);
    EXPECT_EQ(ZipCloseWriter(zip), ZIP_OK);
}

}  // namespace
