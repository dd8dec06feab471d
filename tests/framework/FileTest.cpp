/*
 * Tests for the CFile and CFileFind wrappers against real files in a per-test TempFolder, which
 * deletes everything when it goes out of scope. They check that writes, seeks and lengths agree,
 * and that failures return false, with the system error code recorded when a CFileException is
 * passed. A closed object must refuse to read or seek, and a folder walk must report each entry
 * once, dots entries included.
 */
#include "framework/Afx.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

TEST(CFileTest, RoundTripSeekAndLength)
{
    TempFolder dir;
    CString path = dir / L"data.bin";
    {
        CFile f;
        ASSERT_TRUE(f.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary));
        EXPECT_TRUE(f.Write("0123456789", 10));
        // A zero-length write counts as success.
        EXPECT_TRUE(f.Write("", 0));
        EXPECT_EQ(10u, f.GetLength());
        // Seek returns the new position: 4 from the start, then 10-2 = 8 from the end, then 8+1 =
        // 9; the AB write overwrites bytes 4 and 5.
        EXPECT_EQ(4, f.Seek(4, CFile::begin));
        EXPECT_TRUE(f.Write("AB", 2));
        EXPECT_EQ(8, f.Seek(-2, CFile::end));
        EXPECT_EQ(9, f.Seek(1, CFile::current));
        // The destructor closes the file.
    }
    CFile f;
    ASSERT_TRUE(f.Open(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary));
    char buf[16] = {};
    EXPECT_EQ(10u, f.Read(buf, sizeof(buf)));
    EXPECT_EQ(std::string("0123AB6789"), std::string(buf, 10));
    EXPECT_EQ(0u, f.Read(buf, sizeof(buf)));  // end of file
    EXPECT_FALSE(f.Write("x", 1));             // opened for reading
    f.Close();
    EXPECT_EQ(INVALID_HANDLE_VALUE, f.m_hFile);
    // After Close the handle is INVALID_HANDLE_VALUE, so reads return 0 and Seek returns -1.
    EXPECT_EQ(0u, f.Read(buf, 1));
    EXPECT_EQ(-1, f.Seek(0, CFile::begin));

    // modeNoTruncate keeps the contents; plain modeCreate empties the file.
    ASSERT_TRUE(f.Open(path, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite));
    EXPECT_EQ(10u, f.GetLength());
    f.Close();
    ASSERT_TRUE(f.Open(path, CFile::modeCreate | CFile::modeReadWrite));
    EXPECT_EQ(0u, f.GetLength());
}

TEST(CFileTest, FailuresReturnFalse)
{
    TempFolder dir;
    CFile f;
    CFileException error;
    // The passed CFileException receives the system error code.
    EXPECT_FALSE(f.Open(dir / L"missing.bin", CFile::modeRead, &error));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, error.m_lOsError);
    // Missing intermediate folders are not created.
    EXPECT_FALSE(f.Open(dir / L"no\\such\\folder\\x.bin", CFile::modeCreate | CFile::modeWrite));
    // A folder standing at the path cannot be created as a file.
    CreateDirectoryW(dir / L"sub", nullptr);
    EXPECT_FALSE(f.Open(dir / L"sub", CFile::modeCreate | CFile::modeWrite));
    // A null path fails and leaves the object closed, and a closed object reports a length of 0.
    EXPECT_FALSE(f.Open(nullptr, CFile::modeRead));
    EXPECT_EQ(INVALID_HANDLE_VALUE, f.m_hFile);
    EXPECT_EQ(0u, f.GetLength());
}

TEST(CFileFindTest, WalksAFolder)
{
    TempFolder dir;
    for (LPCTSTR name : {L"a.txt", L"b.txt", L"c.dat"}) {
        CFile f;
        ASSERT_TRUE(f.Open(dir / name, CFile::modeCreate | CFile::modeWrite));
    }
    CreateDirectoryW(dir / L"inner", nullptr);

    CFileFind finder;
    std::vector<std::wstring> files, folders;
    int dots = 0;
    // FindFile only starts the search; each FindNextFile moves to an entry and returns whether
    // more follow, so the loop still handles the entry loaded by the call that returned false.
    BOOL more = finder.FindFile(dir / L"*.*");
    ASSERT_TRUE(more);
    while (more) {
        more = finder.FindNextFile();
        if (finder.IsDots()) {
            ++dots;
            continue;
        }
        // GetFilePath joins the searched folder with the entry name.
        EXPECT_STREQ(dir / finder.GetFileName(), finder.GetFilePath());
        (finder.IsDirectory() ? folders : files).push_back(std::wstring(finder.GetFileName()));
    }
    finder.Close();
    std::sort(files.begin(), files.end());
    EXPECT_EQ((std::vector<std::wstring>{L"a.txt", L"b.txt", L"c.dat"}), files);
    EXPECT_EQ((std::vector<std::wstring>{L"inner"}), folders);
    // The wildcard also matches the . and .. entries, which IsDots filters out.
    EXPECT_EQ(2, dots);

    // A pattern with one match: the first FindNextFile already reports the end.
    ASSERT_TRUE(finder.FindFile(dir / L"*.dat"));
    EXPECT_FALSE(finder.FindNextFile());
    EXPECT_STREQ(L"c.dat", finder.GetFileName());
    EXPECT_FALSE(finder.FindNextFile());

    // With no match, FindFile fails and the finder reports an empty name.
    EXPECT_FALSE(finder.FindFile(dir / L"*.none"));
    EXPECT_FALSE(finder.FindNextFile());
    EXPECT_STREQ(L"", finder.GetFileName());
}
