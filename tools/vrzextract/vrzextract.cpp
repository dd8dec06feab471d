// vrzextract [-stop] [-times] ARCHIVE FOLDER
// Extracts an installer archive into FOLDER the way the installer does, with the real uninstall
// log "Ravelstone.inf" in FOLDER. Message boxes are printed and answered from standard input;
// -stop asks the stop question before the first entry; -times prints where the time went (the
// copy into temporary files, the pauses after copied chunks, the unzipping). The last line
// printed is the result code.
#include "framework/Afx.h"
#include "MessageTable.h"
#include "SelfExtractor/InstallState.h"
#include "SelfExtractor/SelfExtractor.h"

#include <stdio.h>
#include <string.h>

namespace {

const int kLogCannotBeCreated = 1009;

void PrintUtf8(LPCTSTR text)
{
    char bytes[4096];
    int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes, sizeof(bytes), nullptr, nullptr);
    if (n > 1)
        fwrite(bytes, 1, (size_t)n - 1, stdout);
    fflush(stdout);
}

void OnEntry(CSEFileInfo* entry, void*)
{
    CString line;
    line.Format(L"entry %ls\n", (LPCTSTR)entry->name);
    PrintUtf8(line);
}

CString FullPath(LPCTSTR path)
{
    wchar_t full[MAX_PATH] = {};
    DWORD n = GetFullPathNameW(path, MAX_PATH, full, nullptr);
    return (n > 0 && n < MAX_PATH) ? CString(full) : CString(path);
}

int Finish(int result)
{
    CString line;
    line.Format(L"%d\n", result);
    PrintUtf8(line);
    return result == EXTRACT_OK ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    int arg = 1;
    bool stop = false, times = false;
    for (; arg < argc && argv[arg][0] == L'-'; ++arg) {
        if (wcscmp(argv[arg], L"-stop") == 0)
            stop = true;
        else if (wcscmp(argv[arg], L"-times") == 0)
            times = true;
        else
            break;
    }
    if (argc - arg != 2) {
        PrintUtf8(L"usage: vrzextract [-stop] [-times] ARCHIVE FOLDER\n");
        return 2;
    }
    CString archive = FullPath(argv[arg]);
    CString folder = FullPath(argv[arg + 1]);
    CSelfExtractor::AddBackslash(folder);
    CreateDirectoryW(folder, nullptr);

    SetMessageBoxHook(ConsoleMessageBoxHook);
    if (g_szMessages[MSG_STOP_QUESTION][0] == 0)
        wcscpy(g_szMessages[MSG_STOP_QUESTION], L"Do you want to stop installing?");
    g_szExtractError[0] = 0;

    // The log as the install worker keeps it: a byte-order mark, the item lines, then the folder.
    g_fpUninstallLog = _wfopen(folder + L"Ravelstone.inf", L"wb");
    if (!g_fpUninstallLog)
        return Finish(kLogCannotBeCreated);
    fwrite("\xFF\xFE", 1, 2, g_fpUninstallLog);

    g_bInstalling = stop ? 0 : 1;
    CSelfExtractor extractor;
    int result = extractor.ExtractArchive(archive, folder, OnEntry, nullptr);

    CString last = folder + L"\r\n";
    fwrite((LPCTSTR)last, sizeof(wchar_t), (size_t)last.GetLength(), g_fpUninstallLog);
    fclose(g_fpUninstallLog);
    g_fpUninstallLog = nullptr;

    if (times) {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        const CExtractTimes& t = extractor.GetTimes();
        double f = (double)frequency.QuadPart;
        CString line;
        line.Format(L"times copy %.3f pause %.3f pauses %d unzip %.3f\n", t.copy / f, t.pause / f, t.pauses,
                    t.unzip / f);
        PrintUtf8(line);
    }
    if (result != EXTRACT_OK && g_szExtractError[0]) {
        CString detail;
        detail.Format(L"detail %ls\n", g_szExtractError);
        PrintUtf8(detail);
    }
    return Finish(result);
}
