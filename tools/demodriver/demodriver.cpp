// demodriver INSTALLER.exe SCREENS_FOLDER
// Starts the installer, walks it through its pages as a user would (Install, accept, Next, the
// default folder, Install, the completion dialog's OK, Quit) and saves a PNG of each page and
// dialog into SCREENS_FOLDER. The installing page is taken while the install waits at its stop
// question (Cancel, then No). Exit code 0 when every page came and the installer ended.
#include "WindowDriver.h"

#include <stdio.h>
#include <wchar.h>

#include <string>

namespace {

struct Found
{
    const wchar_t* caption;
    int childId;
    DWORD pid;
    HWND hwnd;
};

BOOL CALLBACK FindProc(HWND h, LPARAM l)
{
    Found* f = reinterpret_cast<Found*>(l);
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    wchar_t text[128];
    GetWindowTextW(h, text, 128);
    if (pid == f->pid && IsWindowVisible(h) && wcscmp(text, f->caption) == 0 &&
        (!f->childId || GetDlgItem(h, f->childId))) {
        f->hwnd = h;
        return FALSE;
    }
    return TRUE;
}

HWND WaitWindow(DWORD pid, const wchar_t* caption, int childId, DWORD ms = 30000)
{
    // Looked for at least once (ms 0: is it there now).
    for (DWORD waited = 0;; waited += 50) {
        Found f = {caption, childId, pid, nullptr};
        EnumWindows(FindProc, reinterpret_cast<LPARAM>(&f));
        if (f.hwnd)
            return f.hwnd;
        if (waited >= ms)
            return nullptr;
        Sleep(50);
    }
}

bool WaitVisible(HWND dlg, int id, DWORD ms = 30000)
{
    for (DWORD waited = 0; waited < ms; waited += 50) {
        if (IsWindowVisible(GetDlgItem(dlg, id)))
            return true;
        Sleep(50);
    }
    return false;
}

void Press(HWND dlg, int id)
{
    PostMessageW(GetDlgItem(dlg, id), BM_CLICK, 0, 0);
    Sleep(300);
}

int g_failures = 0;
std::wstring g_screens;

void Shot(HWND h, const wchar_t* name, DWORD settleMs = 700)
{
    if (!h) {
        wprintf(L"page missing: %ls\n", name);
        ++g_failures;
        return;
    }
    Sleep(settleMs);
    windriver::Image img = windriver::Capture(h);
    std::wstring path = g_screens + L"\\" + name + L".png";
    if (!windriver::WritePng(img, path.c_str())) {
        wprintf(L"cannot write %ls\n", path.c_str());
        ++g_failures;
        return;
    }
    printf("  screen: %ls.png\n", name);
    fflush(stdout);
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: demodriver INSTALLER.exe SCREENS_FOLDER\n");
        return 2;
    }
    g_screens = argv[2];
    std::wstring dir = argv[1];
    size_t cut = dir.find_last_of(L"\\/");
    dir = cut == std::wstring::npos ? L"." : dir.substr(0, cut);
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    std::wstring cmd = L"\"" + std::wstring(argv[1]) + L"\"";
    if (!CreateProcessW(argv[1], &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(), &si, &pi)) {
        fprintf(stderr, "cannot start the installer (%lu)\n", GetLastError());
        return 1;
    }
    DWORD pid = pi.dwProcessId;
    HWND h = WaitWindow(pid, L"Quorvalant 0.5a", 0);
    // The start page long enough for its ambience to swell in and its movie to come to rest.
    Shot(h, L"1-start", 4500);
    if (h) {
        Press(h, 11);
        WaitVisible(h, 1015);
        Shot(h, L"2-license");
        Press(h, 1010);
        Press(h, 4);
        WaitVisible(h, 1002);
        Shot(h, L"3-folder");
        // The demo game installs in well under a second, so the install is held at its stop
        // question (Cancel, pressed as the page comes) while the page, its movie playing, is
        // taken with the question put out of sight; the question is then answered No and the
        // install goes on. Cancel is pressed again until the question comes: a press taken while
        // the page is still opening its movie and sound (which may pump messages) comes before
        // the install has started and is lost.
        PostMessageW(GetDlgItem(h, 1001), BM_CLICK, 0, 0);
        HWND question = nullptr;
        for (int tries = 0; tries < 300 && !question && !WaitWindow(pid, L"Quorvalant", 1018, 0); tries++) {
            PostMessageW(GetDlgItem(h, 7), BM_CLICK, 0, 0);
            question = WaitWindow(pid, L"Install", IDNO, 100);
        }
        if (question) {
            ShowWindow(question, SW_HIDE);
            Shot(h, L"4-installing", 2500);
            ShowWindow(question, SW_SHOW);
            // A press still queued asks again once the first answer is in.
            for (int asked = 0; question && asked < 5; asked++) {
                Press(question, IDNO);
                question = WaitWindow(pid, L"Install", IDNO, 1000);
            }
        } else {
            printf("the install did not stop at its question: no capture of the installing page\n");
            ++g_failures;
        }
        HWND done = WaitWindow(pid, L"Quorvalant", 1018, 60000);
        // The install movie's music plays on under the completion dialog.
        Shot(done, L"5-complete", 4000);
        if (done)
            Press(done, IDOK);
        if (WaitVisible(h, 13))
            Shot(h, L"6-final");
        else
            Shot(nullptr, L"6-final");
        Press(h, 13);
    }
    if (WaitForSingleObject(pi.hProcess, 20000) != WAIT_OBJECT_0) {
        fprintf(stderr, "the installer did not end\n");
        TerminateProcess(pi.hProcess, 1);
        ++g_failures;
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return g_failures ? 1 : 0;
}
