// Start-up and its Unicode-layer gate. CTest runs the gate three times (see CMakeLists), QV_UNICOWS
// naming the case: our "unicows.dll" beside the program forced as the one to load ("ours"), Wine's
// own ("wine"), and none that can load ("none": one message box, no window).
#include "Quorvalant.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

struct Box {
    std::wstring text, caption;
    UINT type;
    HWND owner;
};

int Record(void* ctx, HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    static_cast<std::vector<Box>*>(ctx)->push_back({text, caption, type, owner});
    return IDOK;
}

BOOL CALLBACK CountOwn(HWND h, LPARAM l)
{
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    if (pid == GetCurrentProcessId() && IsWindowVisible(h))
        ++*reinterpret_cast<int*>(l);
    return TRUE;
}

std::wstring Lower(std::wstring s)
{
    CharLowerBuffW(&s[0], DWORD(s.size()));
    return s;
}

std::wstring ModulePath(HMODULE module)
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(module, path, MAX_PATH);
    return Lower(path);
}

std::wstring FolderOf(const std::wstring& path) { return path.substr(0, path.rfind(L'\\')); }

TEST(Startup, UnicodeLayerGate)
{
    const char* which = getenv("QV_UNICOWS");
    if (!which)
        GTEST_SKIP() << "CTest runs this case three ways (QV_UNICOWS = ours, wine or none)";
    const std::string expected = which;
    std::vector<Box> boxes;
    SetMessageBoxHook(Record, &boxes);
    CQuorvalantApp app;
    BOOL passed = expected == "none" ? app.InitInstance() : PassUnicodeLayerGate();
    SetMessageBoxHook(nullptr);

    if (expected == "none") {
        EXPECT_FALSE(passed);
        EXPECT_EQ(g_hUnicows, nullptr);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, L"Could not load unicows.dll");
        EXPECT_EQ(boxes[0].caption, L"Error!");
        EXPECT_EQ(boxes[0].type, UINT(MB_ICONEXCLAMATION));
        EXPECT_EQ(boxes[0].owner, nullptr);
        EXPECT_EQ(app.m_pMainWnd, nullptr);
        int windows = 0;
        EnumWindows(CountOwn, reinterpret_cast<LPARAM>(&windows));
        EXPECT_EQ(windows, 0);
        // The layer's hook is ours and gives the same answer.
        EXPECT_EQ(_PfnLoadUnicows(), nullptr);
        return;
    }
    EXPECT_TRUE(passed);
    EXPECT_TRUE(boxes.empty());
    ASSERT_NE(g_hUnicows, nullptr);
    EXPECT_EQ(_PfnLoadUnicows(), g_hUnicows);
    // Wine loads its own library in place of the file it found, under that file's name; its own
    // libraries carry a mark in their DOS header.
    EXPECT_EQ(ModulePath(g_hUnicows), FolderOf(ModulePath(nullptr)) + L"\\unicows.dll");
    const char* mark = reinterpret_cast<const char*>(g_hUnicows) + 0x40;
    EXPECT_EQ(strncmp(mark, "Wine builtin DLL", 16) == 0, expected == "wine");
}

// The application's one command: help, taken by the framework's handler.
TEST(Startup, HelpIsTheApplicationsOneCommand)
{
    CQuorvalantApp app;
    EXPECT_TRUE(app.OnCmdMsg(ID_HELP, 0));
    EXPECT_FALSE(app.OnCmdMsg(ID_HELP + 1, 0));
    EXPECT_FALSE(app.OnCmdMsg(IDOK, 0));
}

}  // namespace
