// Start-up without the Unicode layer: this test runs with "unicows.dll" made unloadable (see
// CMakeLists), so the gate must show its one message box and end without any window.
#include "Quorvalant.h"

#include <gtest/gtest.h>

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

TEST(Startup, WithoutTheUnicodeLayerOneMessageAndNoWindow)
{
    std::vector<Box> boxes;
    SetMessageBoxHook(Record, &boxes);
    CQuorvalantApp app;
    EXPECT_FALSE(app.InitInstance());
    SetMessageBoxHook(nullptr);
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
}

}  // namespace
