#include "MessageTable.h"
#include "Shortcut.h"
#include "TestFolder.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Every file and folder under a folder, as paths relative to it.
std::set<std::wstring> Tree(const std::wstring& dir, const std::wstring& prefix = L"")
{
    std::set<std::wstring> names;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::wstring name = fd.cFileName;
        if (name == L"." || name == L"..")
            continue;
        names.insert(prefix + name);
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            std::set<std::wstring> sub = Tree(dir + L"\\" + name, prefix + name + L"\\");
            names.insert(sub.begin(), sub.end());
        }
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    return names;
}

struct ShortcutTest : ::testing::Test {
    void SetUp() override
    {
        CoInitialize(NULL);
        wchar_t szDesktop[MAX_PATH] = {0};
        SHGetFolderPathW(NULL, CSIDL_DESKTOPDIRECTORY, NULL, 0, szDesktop);
        desktop = szDesktop;
        wcscpy(g_szMessages[55], L"%s\\Velmora\\Marrowly\\");
    }
    void TearDown() override { CoUninitialize(); }
    std::wstring desktop;
    TestFolder folder;
};

TEST_F(ShortcutTest, ReplacesALinkOfTheSameName)
{
    const std::wstring link = desktop + L"\\Settings test link.lnk";
    FILE* fp = _wfopen(link.c_str(), L"wb");
    ASSERT_TRUE(fp != NULL);
    fputs("not a link", fp);
    fclose(fp);
    CreateShortcut(L"Settings test link", folder.File(L"QVLauncher.exe").c_str(), folder.Path().c_str(),
                   CSIDL_DESKTOP, 0);
    fp = _wfopen(link.c_str(), L"rb");
    ASSERT_TRUE(fp != NULL);
    unsigned char head[4] = {0};
    EXPECT_EQ(4u, fread(head, 1, 4, fp));
    fclose(fp);
    DeleteFileW(link.c_str());
    EXPECT_EQ(0x4C, head[0]);  // a shell link's header size
}

TEST_F(ShortcutTest, SkipsWhatCannotBeMade)
{
    // An unknown special folder, a name too long for a path and a folder slot too long: no link
    // anywhere (desktop, Programs, the drive's root), no crash. A target too long for a path is
    // still linked. The unknown folder is a number no shell knows: the bits above the low byte are
    // flags, so 0x7F00 would be the desktop itself.
    wchar_t szPrograms[MAX_PATH] = {0};
    SHGetFolderPathW(NULL, CSIDL_PROGRAMS, NULL, 0, szPrograms);
    const std::wstring programs = szPrograms;
    const std::set<std::wstring> desktopBefore = Tree(desktop), programsBefore = Tree(programs);

    CreateShortcut(L"Settings unknown folder", L"C:\\x.exe", L"C:\\", 0x7F, 0);
    const std::wstring longName(300, L'n');
    CreateShortcut(longName.c_str(), L"C:\\x.exe", L"C:\\", CSIDL_DESKTOP, 1);
    wcscpy(g_szMessages[55], (L"%s\\" + std::wstring(300, L'v') + L"\\").c_str());
    CreateShortcut(L"Settings long folder", L"C:\\x.exe", L"C:\\", CSIDL_PROGRAMS, 0);
    const std::wstring longPath(300, L'p');
    CreateShortcut(L"Settings long target", longPath.c_str(), longPath.c_str(), CSIDL_DESKTOP, 1);

    std::set<std::wstring> desktopNew = Tree(desktop);
    for (const std::wstring& name : desktopBefore)
        desktopNew.erase(name);
    EXPECT_EQ(desktopNew, std::set<std::wstring>({L"Settings long target.lnk"}));
    EXPECT_EQ(Tree(programs), programsBefore);
    EXPECT_EQ(GetFileAttributesW(L"\\Settings unknown folder.lnk"), INVALID_FILE_ATTRIBUTES);
    DeleteFileW((desktop + L"\\Settings long target.lnk").c_str());
}

}  // namespace
