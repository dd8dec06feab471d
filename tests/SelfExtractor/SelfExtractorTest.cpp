// The zip layer's interface and the stop question through the message-box seam.
#include "MessageTable.h"
#include "SelfExtractor/InstallState.h"
#include "SelfExtractor/SelfExtractor.h"
#include "SelfExtractor/ZipLayer.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <string>
#include <vector>

namespace {

// Made by Python's zipfile, stored: "rw.txt" (Unix mode 0644, "hello"), "ro.txt" (0444,
// "world!"), "dir/" (a Unix folder), all stamped 2001-02-03 04:05:06.
const unsigned char kThreeItems[] = {
    0x50, 0x4b, 0x03, 0x04, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0xa3, 0x20, 0x43, 0x2a, 0x86, 0xa6,
    0x10, 0x36, 0x05, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x72, 0x77,
    0x2e, 0x74, 0x78, 0x74, 0x68, 0x65, 0x6c, 0x6c, 0x6f, 0x50, 0x4b, 0x03, 0x04, 0x14, 0x00, 0x00,
    0x00, 0x00, 0x00, 0xa3, 0x20, 0x43, 0x2a, 0xe8, 0x98, 0x84, 0x71, 0x06, 0x00, 0x00, 0x00, 0x06,
    0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x72, 0x6f, 0x2e, 0x74, 0x78, 0x74, 0x77, 0x6f, 0x72,
    0x6c, 0x64, 0x21, 0x50, 0x4b, 0x03, 0x04, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0xa3, 0x20, 0x43,
    0x2a, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00,
    0x00, 0x64, 0x69, 0x72, 0x2f, 0x50, 0x4b, 0x01, 0x02, 0x14, 0x03, 0x14, 0x00, 0x00, 0x00, 0x00,
    0x00, 0xa3, 0x20, 0x43, 0x2a, 0x86, 0xa6, 0x10, 0x36, 0x05, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00,
    0x00, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xa4, 0x81, 0x00,
    0x00, 0x00, 0x00, 0x72, 0x77, 0x2e, 0x74, 0x78, 0x74, 0x50, 0x4b, 0x01, 0x02, 0x14, 0x03, 0x14,
    0x00, 0x00, 0x00, 0x00, 0x00, 0xa3, 0x20, 0x43, 0x2a, 0xe8, 0x98, 0x84, 0x71, 0x06, 0x00, 0x00,
    0x00, 0x06, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x24, 0x81, 0x29, 0x00, 0x00, 0x00, 0x72, 0x6f, 0x2e, 0x74, 0x78, 0x74, 0x50, 0x4b, 0x01,
    0x02, 0x14, 0x03, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0xa3, 0x20, 0x43, 0x2a, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x10, 0x00, 0xed, 0x41, 0x53, 0x00, 0x00, 0x00, 0x64, 0x69, 0x72, 0x2f, 0x50,
    0x4b, 0x05, 0x06, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x03, 0x00, 0x9a, 0x00, 0x00, 0x00, 0x75,
    0x00, 0x00, 0x00, 0x00, 0x00,
};

// Opens the three-item zip straight from the array; with ZIP_SOURCE_MEMORY the first two arguments
// are the buffer and its length, and each test that opens it closes it with ZipClose.
ZipHandle* OpenThree()
{
    return ZipOpenInternal(kThreeItems, sizeof(kThreeItems), ZIP_SOURCE_MEMORY, nullptr);
}

// The summary item asked for with index -1 carries no times, so all three of its FILETIMEs must be
// zero in both halves.
bool IsZero(const FILETIME& t) { return t.dwLowDateTime == 0 && t.dwHighDateTime == 0; }

// Each entry point refuses a null handle with ZIP_E_ARGS and records that code in
// g_lastUnzipResult, while a writer handle given to the reading side is told apart as ZIP_E_MIXED.
TEST(ZipLayer, NullAndWrongHandles)
{
    ZipEntryInfo info;
    EXPECT_EQ(ZipGetItem(nullptr, 0, &info, nullptr), ZIP_E_ARGS);
    EXPECT_EQ(g_lastUnzipResult, ZIP_E_ARGS);
    EXPECT_EQ(ZipExtractItem(nullptr, 0, L"x"), ZIP_E_ARGS);
    EXPECT_EQ(ZipClose(nullptr), ZIP_E_ARGS);
    EXPECT_TRUE(ZipIsReadHandle(nullptr));
    // A writer built by hand from a type tag and a null second member, so ZipGetItem has to refuse
    // it on the tag alone.
    ZipHandle writer = {ZIP_HANDLE_WRITE, nullptr};
    EXPECT_FALSE(ZipIsReadHandle(&writer));
    EXPECT_EQ(ZipGetItem(&writer, 0, &info, nullptr), ZIP_E_MIXED);
    // 4 is not a source kind the layer takes, so opening fails before any byte is read.
    EXPECT_EQ(ZipOpenInternal(kThreeItems, sizeof(kThreeItems), 4, nullptr), nullptr);
    EXPECT_EQ(g_lastUnzipResult, ZIP_E_ARGS);
    EXPECT_EQ(ZipOpenArchive(L"Z:\\no\\such\\file.zip", nullptr), nullptr);
    EXPECT_EQ(g_lastUnzipResult, ZIP_E_NOFILE);
    // Sixty-four bytes of which only the first three are nonzero, which opening must reject.
    const unsigned char garbage[64] = {1, 2, 3};
    EXPECT_EQ(ZipOpenInternal(garbage, sizeof(garbage), ZIP_SOURCE_MEMORY, nullptr), nullptr);
}

TEST(ZipLayer, ItemsAttributesAndTimes)
{
    ZipHandle* zip = OpenThree();
    ASSERT_NE(zip, nullptr);
    ZipEntryInfo info;
    // Index -1 gives the archive summary: info.index is the item count, so the valid item indexes
    // here are 0 to 2, and both 3 and -2 are refused.
    ASSERT_EQ(ZipGetItem(zip, -1, &info, nullptr), ZIP_OK);
    EXPECT_EQ(info.index, 3);
    EXPECT_EQ(info.name[0], 0);
    EXPECT_TRUE(IsZero(info.modificationTime) && IsZero(info.accessTime) && IsZero(info.creationTime));
    EXPECT_EQ(ZipGetItem(zip, 3, &info, nullptr), ZIP_E_ARGS);
    EXPECT_EQ(ZipGetItem(zip, -2, &info, nullptr), ZIP_E_ARGS);

    // The attributes are Windows file attribute bits: 0x20 is archive, 0x21 adds read-only for the
    // item without write permission, 0x30 adds directory for the folder.
    struct { const wchar_t* name; DWORD attributes; DWORD size; } want[] = {
        {L"rw.txt", 0x20, 5}, {L"ro.txt", 0x21, 6}, {L"dir/", 0x30, 0}};
    // Backwards too: the layer rewinds when asked for an earlier item.
    for (int k : {0, 1, 2, 1, 0, 2}) {
        // The caller's buffer of ZIP_NAME_UNITS receives the same name that lands in info.name.
        wchar_t copy[ZIP_NAME_UNITS] = {};
        ASSERT_EQ(ZipGetItem(zip, k, &info, copy), ZIP_OK) << k;
        EXPECT_EQ(info.index, k);
        EXPECT_STREQ(info.name, want[k].name);
        EXPECT_STREQ(copy, want[k].name);
        EXPECT_EQ(info.attributes, want[k].attributes) << k;
        EXPECT_EQ(info.uncompressedSize, want[k].size);
        // The DOS stamp is local time; all three times take it.
        FILETIME local;
        SYSTEMTIME st;
        ASSERT_TRUE(FileTimeToLocalFileTime(&info.modificationTime, &local));
        ASSERT_TRUE(FileTimeToSystemTime(&local, &st));
        EXPECT_EQ(st.wYear, 2001);
        EXPECT_EQ(st.wMonth, 2);
        EXPECT_EQ(st.wDay, 3);
        EXPECT_EQ(st.wHour, 4);
        EXPECT_EQ(st.wMinute, 5);
        EXPECT_EQ(st.wSecond, 6);
        EXPECT_EQ(CompareFileTime(&info.modificationTime, &info.accessTime), 0);
        EXPECT_EQ(CompareFileTime(&info.modificationTime, &info.creationTime), 0);
    }
    EXPECT_EQ(ZipClose(zip), ZIP_OK);
}

// With a 4-byte buffer the six bytes of item 1 come as "worl" and then "d!", each returned as
// ZIP_MORE_DATA, and a third call returns ZIP_OK with nothing left.
TEST(ZipLayer, ExtractToMemoryInPieces)
{
    ZipHandle* zip = OpenThree();
    ASSERT_NE(zip, nullptr);
    char piece[4] = {};
    std::string got;
    ZipResult r;
    while ((r = ZipExtractItemInternal(zip, 1, piece, sizeof(piece), ZIP_SOURCE_MEMORY)) == ZIP_MORE_DATA)
        got.append(piece, strnlen(piece, sizeof(piece))), memset(piece, 0, sizeof(piece));
    EXPECT_EQ(r, ZIP_OK);
    EXPECT_EQ(got, "world!");
    // Item 7 is out of range and target kind 9 is unknown; both are argument errors.
    EXPECT_EQ(ZipExtractItemInternal(zip, 7, piece, sizeof(piece), ZIP_SOURCE_MEMORY), ZIP_E_ARGS);
    EXPECT_EQ(ZipExtractItemInternal(zip, 0, piece, sizeof(piece), 9), ZIP_E_ARGS);
    EXPECT_EQ(ZipClose(zip), ZIP_OK);
}

// A zip that starts inside a file (as an entry inside an archive does), read through a caller's
// handle: positions count from where the handle stood, across read-ahead windows.
TEST(ZipLayer, HandleSourceFromAnOffset)
{
    // A 100000-byte prefix pushes the zip far from the start of the file, so reads must cross the
    // layer's read-ahead windows.
    wchar_t path[MAX_PATH];
    GetTempPathW(MAX_PATH, path);
    wcscat(path, L"ziphandle.bin");
    std::string prefix(100000, 'x');
    FILE* f = _wfopen(path, L"wb");
    ASSERT_NE(f, nullptr);
    fwrite(prefix.data(), 1, prefix.size(), f);
    fwrite(kThreeItems, 1, sizeof(kThreeItems), f);
    fclose(f);
    HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The file pointer has to stand at the zip before ZipOpenInternal, since the layer counts
    // positions from there; the size argument is 0 for a handle source.
    SetFilePointer(h, (LONG)prefix.size(), nullptr, FILE_BEGIN);
    ZipHandle* zip = ZipOpenInternal(h, 0, ZIP_SOURCE_HANDLE, nullptr);
    ASSERT_NE(zip, nullptr) << g_lastUnzipResult;
    ZipEntryInfo info;
    ASSERT_EQ(ZipGetItem(zip, -1, &info, nullptr), ZIP_OK);
    EXPECT_EQ(info.index, 3);
    // Going back from item 1 to 0 and on to 1 again makes the layer seek within the handle in both
    // directions.
    for (int k : {1, 0, 1}) {
        char piece[16] = {};
        // The 16-byte buffer holds the whole item, yet the piece still comes as ZIP_MORE_DATA and
        // only a second call returns ZIP_OK.
        EXPECT_EQ(ZipExtractItemInternal(zip, k, piece, sizeof(piece), ZIP_SOURCE_MEMORY), ZIP_MORE_DATA);
        EXPECT_STREQ(piece, k ? "world!" : "hello");
        EXPECT_EQ(ZipExtractItemInternal(zip, k, piece, sizeof(piece), ZIP_SOURCE_MEMORY), ZIP_OK);
    }
    EXPECT_EQ(ZipClose(zip), ZIP_OK);
    // The caller's handle stays open.
    EXPECT_NE(GetFileSize(h, nullptr), INVALID_FILE_SIZE);
    CloseHandle(h);
    DeleteFileW(path);
}

// ZipFormatMessage returns the full text's length whatever the buffer: with 10 units it writes 9
// characters and a terminator, and a null buffer of size 0 just gives the length.
TEST(ZipLayer, FormatText)
{
    wchar_t buffer[10];
    const wchar_t full[] = L"Zip file error : Zipfile is corrupt or not a zipfile";
    EXPECT_EQ(ZipFormatMessage(ZIP_E_CORRUPT, buffer, 10), wcslen(full));
    EXPECT_STREQ(buffer, L"Zip file ");
    EXPECT_EQ(ZipFormatMessage(ZIP_E_CORRUPT, nullptr, 0), wcslen(full));
    wchar_t big[255];
    ZipFormatMessage(0x12345, big, 255);
    EXPECT_STREQ(big, L"Zip file error : unknown zip result code");
    ZipFormatMessage(ZIP_OK, big, 255);
    EXPECT_STREQ(big, L"Success");
    // Fails on purpose so that g_lastUnzipResult holds ZIP_E_ARGS, which ZIP_LAST_READ_RESULT then
    // formats.
    ZipGetItem(nullptr, 0, nullptr, nullptr);
    ZipFormatMessage(ZIP_LAST_READ_RESULT, big, 255);
    EXPECT_STREQ(big, L"Zip file error : Caller: faulty arguments");
}

// Accepted names may hold dots inside a segment, "." segments or nothing at all; refused ones
// climb out through all-dot segments (".. " and "..." included), start at a root, hold a colon,
// use a device name in any case, folder or extension, or hold a control or wildcard character.
TEST(ZipLayer, ContainedNames)
{
    for (const wchar_t* ok : {L"a.txt", L"a/b/c", L"a\\b", L"..a/b..", L"a/./b", L""})
        EXPECT_TRUE(IsContainedName(ok)) << ok;
    struct { const wchar_t* name; const wchar_t* why; } bad[] = {
        {L"../x", L"climbs out of the folder"}, {L"..\\x", L"climbs out of the folder"},
        {L"a/..", L"climbs out of the folder"}, {L"a/../../x", L"climbs out of the folder"},
        {L"..", L"climbs out of the folder"}, {L"a/.. /b", L"climbs out of the folder"},
        {L"...", L"climbs out of the folder"}, {L"/x", L"absolute path"}, {L"\\x", L"absolute path"},
        {L"C:x", L"drive or stream name"}, {L"C:\\x", L"drive or stream name"},
        {L"a:stream", L"drive or stream name"}, {L"nul", L"device name"}, {L"NUL.txt", L"device name"},
        {L"d/Com1.tar.gz", L"device name"}, {L"aux .x", L"device name"}, {L"lpt\u00b3", L"device name"},
        {L"CONIN$", L"device name"}, {L"a\tb", L"character not allowed in file names"},
        {L"a*", L"character not allowed in file names"}, {L"x<y>", L"character not allowed in file names"}};
    for (const auto& c : bad) {
        EXPECT_FALSE(IsContainedName(c.name)) << c.name;
        const wchar_t* why = WhyNameIsRefused(c.name);
        // WhyNameIsRefused names the first rule each refused name breaks; the null guard keeps
        // STREQ from reading a null pointer.
        EXPECT_STREQ(why ? why : L"", c.why) << c.name;
    }
    // Names that only look like devices are files.
    for (const wchar_t* ok : {L"nullify.txt", L"com10", L"com0.txt", L"console", L"a/lpt", L"auxiliary/x"})
        EXPECT_TRUE(IsContainedName(ok)) << ok;
}

// AddBackslash changes its argument in place and returns it, and adds nothing to a path that
// already ends in a backslash.
TEST(SelfExtractor, AddBackslash)
{
    CString a = L"C:\\Games";
    EXPECT_STREQ(CSelfExtractor::AddBackslash(a), L"C:\\Games\\");
    EXPECT_STREQ(a, L"C:\\Games\\");
    EXPECT_STREQ(CSelfExtractor::AddBackslash(a), L"C:\\Games\\");
}

// The stop question, recorded and answered through the seam.
struct Prompt {
    // Returned by the hook as the user's answer, so the default asks extraction to stop.
    int answer = IDYES;
    int asked = 0;
    HWND owner = nullptr;
    std::wstring text, caption;
    UINT type = 0;
};

// Stands in for the message box through the seam: it keeps every argument in the Prompt given as
// context and returns its answer, showing no window.
int Record(void* context, HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    Prompt* p = static_cast<Prompt*>(context);
    ++p->asked;
    p->owner = owner;
    p->text = text;
    p->caption = caption;
    p->type = type;
    return p->answer;
}

// Entry names in the order the progress callback reports them; SetUp clears it for each test.
std::vector<std::wstring> s_order;

void Progress(CSEFileInfo* entry, void*)
{
    s_order.push_back((LPCTSTR)entry->name);
}

class Extractor : public ::testing::Test
{
protected:
    // Builds a private folder per process id holding an archive of two copies of the zip followed
    // by a table: per entry an offset, a size, a six-character wide name not terminated and a 6,
    // then the entry count and a ten-character wide signature at the very end.
    void SetUp() override
    {
        wchar_t tmp[MAX_PATH];
        GetTempPathW(MAX_PATH, tmp);
        folder.Format(L"%lsstopq%lu", tmp, GetCurrentProcessId());
        CreateDirectoryW(folder, nullptr);
        archive = folder + L"\\a.vrz";
        // Two entries, each the same zip of three items.
        FILE* f = _wfopen(archive, L"wb");
        fwrite(kThreeItems, 1, sizeof(kThreeItems), f);
        fwrite(kThreeItems, 1, sizeof(kThreeItems), f);
        auto u32 = [&](unsigned v) { fwrite(&v, 4, 1, f); };
        const wchar_t* names[] = {L"e0.zip", L"e1.zip"};
        for (int i = 0; i < 2; ++i) {
            u32(i * (unsigned)sizeof(kThreeItems));
            u32((unsigned)sizeof(kThreeItems));
            fwrite(names[i], 2, 6, f);
            u32(6);
        }
        u32(2);
        fwrite(L"KESTRALVRZ", 2, 10, f);
        fclose(f);
        dest = folder + L"\\out";
        CreateDirectoryW(dest, nullptr);
        // Sets the stop question's text so the tests can compare what the hook received.
        wcscpy(g_szMessages[MSG_STOP_QUESTION], L"Stop now?");
        SetMessageBoxHook(Record, &prompt);
        s_order.clear();
    }
    // Goes back to the temp folder first because one test makes the fixture folder current, and
    // clears read-only from ro.txt since DeleteFileW fails on read-only files; folders go
    // innermost first since RemoveDirectoryW needs them empty.
    void TearDown() override
    {
        SetMessageBoxHook(nullptr);
        wchar_t cwd[MAX_PATH];
        GetTempPathW(MAX_PATH, cwd);
        SetCurrentDirectoryW(cwd);
        for (const wchar_t* n : {L"\\rw.txt", L"\\ro.txt"}) {
            SetFileAttributesW(dest + n, FILE_ATTRIBUTE_NORMAL);
            DeleteFileW(dest + n);
        }
        RemoveDirectoryW(dest + L"\\dir");
        RemoveDirectoryW(dest);
        DeleteFileW(archive);
        RemoveDirectoryW(folder);
    }
    CString folder, archive, dest;
    Prompt prompt;
};

// With g_bInstalling at 0 the stop question comes once, before any entry; answering yes ends with
// EXTRACT_STOPPED, no progress call and no extracted file.
TEST_F(Extractor, StopQuestionYesStopsBeforeTheFirstEntry)
{
    g_bInstalling = 0;
    CSelfExtractor x;
    // A made-up window value, only compared with what the hook receives.
    HWND owner = reinterpret_cast<HWND>(static_cast<LONG_PTR>(0x1234));
    EXPECT_EQ(x.ExtractArchive(archive, dest, Progress, owner), EXTRACT_STOPPED);
    EXPECT_EQ(prompt.asked, 1);
    EXPECT_EQ(prompt.owner, owner);
    EXPECT_EQ(prompt.text, L"Stop now?");
    EXPECT_EQ(prompt.caption, L"Install");
    EXPECT_EQ(prompt.type & MB_TYPEMASK, (UINT)MB_YESNO);
    EXPECT_TRUE(s_order.empty());
    EXPECT_FALSE(CSelfExtractor::FileExists(dest + L"\\rw.txt", FALSE));
}

// Answering no sets g_bInstalling to 1 and extracts both entries, reported from the last table
// record back to the first, leaving no "_pak" file behind.
TEST_F(Extractor, StopQuestionNoGoesOnWithEverything)
{
    g_bInstalling = 0;
    prompt.answer = IDNO;
    CSelfExtractor x;
    EXPECT_EQ(x.ExtractArchive(archive, dest, Progress, nullptr), EXTRACT_OK);
    EXPECT_EQ(prompt.asked, 1);
    EXPECT_EQ(g_bInstalling, 1);
    EXPECT_EQ(s_order, (std::vector<std::wstring>{L"e1.zip", L"e0.zip"}));
    EXPECT_TRUE(CSelfExtractor::FileExists(dest + L"\\rw.txt", FALSE));
    EXPECT_TRUE(CSelfExtractor::FileExists(dest + L"\\dir", FALSE));
    EXPECT_FALSE(CSelfExtractor::FileExists(dest + L"\\e0.zip_pak", FALSE));
}

// Which archive ExtractAll reads: the running program itself, or the second disk's file in the
// current folder.
TEST_F(Extractor, ExtractAllPicksTheArchive)
{
    g_bInstalling = 1;
    g_bSecondDisk = 0;
    CSelfExtractor x;
    // With g_bSecondDisk at 0 ExtractAll reads the running test program, which ends in no table,
    // so it fails with EXTRACT_BAD_TOC.
    EXPECT_EQ(x.ExtractAll(dest, nullptr, nullptr), EXTRACT_BAD_TOC);
    EXPECT_EQ(wcsncmp(g_szExtractError, L"Invalid TOC signature [", 23), 0) << g_szExtractError;

    CString second = folder + L"\\InstallData02.VRZ";
    ASSERT_TRUE(MoveFileW(archive, second));
    // Reassigned so TearDown deletes the moved file.
    archive = second;
    ASSERT_TRUE(SetCurrentDirectoryW(folder));
    g_bSecondDisk = 1;
    EXPECT_EQ(x.ExtractAll(dest, Progress, nullptr), EXTRACT_OK);
    g_bSecondDisk = 0;
    EXPECT_EQ(s_order, (std::vector<std::wstring>{L"e1.zip", L"e0.zip"}));
    EXPECT_EQ(x.GetFileCount(), 2);
    // The second table record's offset is the length of the first copy of the zip.
    EXPECT_EQ(x.GetEntry(1).offset, (int)sizeof(kThreeItems));
    EXPECT_TRUE(CSelfExtractor::FileExists(dest + L"\\ro.txt", FALSE));
}

}  // namespace
