/*
 * Tests for the message-box seam, AfxBeginThread and the debug macros. A hook installed with
 * SetMessageBoxHook receives each box in place of the system dialog and supplies its answer; the
 * tests reset the hook afterwards because the setting persists for later tests. The thread test
 * covers a suspended start, the exit code, an exception kept inside its thread and auto-deletion.
 */
#include "framework/Afx.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Box
{
    HWND owner;
    std::wstring text, caption;
    UINT type;
};

// Records every box the seam shows and answers with the value in answer, which a test changes
// between calls.
struct Recorder
{
    std::vector<Box> boxes;
    int answer = IDOK;
    static int Hook(void* ctx, HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
    {
        // ctx is the pointer given to SetMessageBoxHook along with the hook.
        Recorder* self = static_cast<Recorder*>(ctx);
        self->boxes.push_back({owner, text, caption, type});
        return self->answer;
    }
};

} // namespace

TEST(MessageBoxSeamTest, HookRecordsAndAnswers)
{
    Recorder rec;
    MessageBoxHook old = SetMessageBoxHook(&Recorder::Hook, &rec);
    rec.answer = IDNO;
    EXPECT_EQ(IDNO, ShowMessageBox(nullptr, L"Overwrite?", L"Quorvalant", MB_YESNO));
    SetMessageBoxTitle(L"Setup");
    rec.answer = IDYES;
    // As the checks below show, AfxMessageBox uses the title set with SetMessageBoxTitle, adds
    // MB_ICONQUESTION to MB_YESNO and MB_ICONEXCLAMATION to a bare MB_OK, and keeps an icon that
    // is given explicitly.
    EXPECT_EQ(IDYES, AfxMessageBox(L"Continue?", MB_YESNO));
    rec.answer = IDOK;
    EXPECT_EQ(IDOK, AfxMessageBox(L"Done"));
    EXPECT_EQ(IDOK, AfxMessageBox(L"Stop", MB_OK | MB_ICONSTOP));
    SetMessageBoxHook(old);

    ASSERT_EQ(4u, rec.boxes.size());
    EXPECT_EQ(L"Overwrite?", rec.boxes[0].text);
    EXPECT_EQ(L"Quorvalant", rec.boxes[0].caption);
    EXPECT_EQ(UINT(MB_YESNO), rec.boxes[0].type);
    EXPECT_EQ(L"Setup", rec.boxes[1].caption);
    EXPECT_EQ(UINT(MB_YESNO | MB_ICONQUESTION), rec.boxes[1].type);
    EXPECT_EQ(UINT(MB_OK | MB_ICONEXCLAMATION), rec.boxes[2].type);
    EXPECT_EQ(UINT(MB_OK | MB_ICONSTOP), rec.boxes[3].type);
    // A null title restores the default, which the test expects to be the test program's name.
    SetMessageBoxTitle(nullptr);
    EXPECT_STREQ(L"test_framework_core", GetMessageBoxTitle());
}

TEST(MessageBoxSeamTest, ConsoleAnswersFromStandardInput)
{
    // Redirect standard input to a file holding the answers.
    wchar_t dir[MAX_PATH], path[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    GetTempFileNameW(dir, L"ans", 0, path);
    FILE* f = _wfopen(path, L"wb");
    ASSERT_NE(nullptr, f);
    fputs("y\nn\nY\n", f);
    fclose(f);
    // Standard input now yields y, n and Y in turn; the Y line answers the OK/Cancel box with OK.
    ASSERT_NE(nullptr, _wfreopen(path, L"rb", stdin));
    SetMessageBoxHook(&ConsoleMessageBoxHook);
    EXPECT_EQ(IDYES, ShowMessageBox(nullptr, L"Overwrite a.txt?", L"", MB_YESNO));
    EXPECT_EQ(IDNO, ShowMessageBox(nullptr, L"Overwrite b.txt?", L"", MB_YESNO));
    EXPECT_EQ(IDOK, ShowMessageBox(nullptr, L"Retry?", L"", MB_OKCANCEL));
    EXPECT_EQ(IDOK, ShowMessageBox(nullptr, L"Finished", L"", MB_OK));  // reads nothing
    EXPECT_EQ(IDNO, ShowMessageBox(nullptr, L"At end?", L"", MB_YESNO));  // end of input: no
    // A null hook restores the default boxes.
    SetMessageBoxHook(nullptr);
    DeleteFileW(path);
}

namespace {
UINT Worker(LPVOID p)
{
    InterlockedIncrement(static_cast<LONG*>(p));
    return 5;
}
UINT Thrower(LPVOID)
{
    throw std::runtime_error("must not escape");
}
} // namespace

TEST(AfxBeginThreadTest, RunsAndJoins)
{
    LONG count = 0;
    // CREATE_SUSPENDED keeps Worker from running until ResumeThread, so count is still 0;
    // m_bAutoDelete is cleared so the object and its handle stay valid for the wait and the
    // exit-code read.
    CWinThread* t = AfxBeginThread(Worker, &count, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(nullptr, t);
    t->m_bAutoDelete = FALSE;
    EXPECT_NE(0u, t->m_nThreadID);
    EXPECT_EQ(0, count);  // still suspended
    t->ResumeThread();
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(t->m_hThread, 10000));
    DWORD code = 0;
    GetExitCodeThread(t->m_hThread, &code);
    // The thread's exit code is the procedure's return value.
    EXPECT_EQ(5u, code);
    EXPECT_EQ(1, count);
    delete t;

    // An exception in the procedure ends only the thread.
    t = AfxBeginThread(Thrower, nullptr, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(nullptr, t);
    t->m_bAutoDelete = FALSE;
    t->ResumeThread();
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(t->m_hThread, 10000));
    delete t;

    // Auto-deleting threads clean up after themselves.
    for (int i = 0; i < 8; ++i)
        ASSERT_NE(nullptr, AfxBeginThread(Worker, &count));
    for (int i = 0; i < 1000 && count < 9; ++i)
        Sleep(5);
    EXPECT_EQ(9, count);
}

TEST(DebugMacrosTest, AssertReportsAndGoesOn)
{
    // Failed ASSERT checks are counted instead of stopping the run.
    long before = AfxAssertFailureCount();
    ASSERT(1 + 1 == 2);
    int side = 0;
    // VERIFY evaluates its expression, so the side effect takes place.
    VERIFY(++side == 1);
    EXPECT_EQ(1, side);
    ASSERT(side == 2);  // no debugger attached: reported, no break
    EXPECT_EQ(before + 1, AfxAssertFailureCount());
    TRACE(L"Current screen depth=%d\n", 32);
}
