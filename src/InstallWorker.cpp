#include "InstallWorker.h"

#include "GameSettings.h"
#include "MessageTable.h"
#include "Rollback.h"
#include "SelfExtractor/InstallState.h"
#include "SelfExtractor/SelfExtractor.h"
#include "RegistryFile.h"
#include "Shortcut.h"

// Exported by imagehlp, declared by no header of the cross compiler.
extern "C" BOOL WINAPI MakeSureDirectoryPathExists(PCSTR pszDirPath);

#include <direct.h>
#include <objbase.h>
#include <stdio.h>

const wchar_t kUninstallLogName[] = L"Ravelstone.inf";
const wchar_t kSecondDiskMarker[] = L"2CDInfo.ini";
const wchar_t kSecondDiskArchiveName[] = L"InstallData02.VRZ";

namespace {

// The view of the install running on this thread, for the extractor's progress callback (whose
// context is the window that owns the stop question).
thread_local CInstallView* t_pView = nullptr;

void OnExtractProgress(CSEFileInfo* pEntry, void*)
{
    CInstallView* view = t_pView;
    if (!view || !pEntry)
        return;
    CString status = pEntry->name + g_szMessages[MSG_INSTALLING];
    view->SetStatus(status);
    view->StepProgress();
    Sleep(50);
}

CString CurrentDirectory()
{
    wchar_t dir[MAX_PATH] = {};
    DWORD n = GetCurrentDirectoryW(MAX_PATH, dir);
    return (n > 0 && n < MAX_PATH) ? CString(dir) : CString();
}

// Opens the log for writing from scratch. A read-only old log is refused here as the system
// refuses it, also where the runtime would open it anyway (an administrator under some hosts).
FILE* CreateUninstallLog(const CString& path)
{
    DWORD attributes = GetFileAttributesW(path);
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
        return nullptr;
    FILE* f = _wfopen(path, L"wb");
    if (f)
        fwrite("\xFF\xFE", 1, 2, f);
    return f;
}

struct ViewScope
{
    explicit ViewScope(CInstallView* view) : old(t_pView) { t_pView = view; }
    ~ViewScope() { t_pView = old; }
    CInstallView* old;
};

}  // namespace

BOOL PrepareInstall(CInstallJob& job, const CString& strTyped)
{
    CString absolute;
    if (!CInstallFolders::MakeAbsolute(strTyped, absolute))
        return FALSE;
    job.strFolder = absolute;
    job.strFolderSlash = CInstallFolders::WithBackslash(absolute);
    g_RegistryFile.SetFolder(job.strFolder);
    job.before.TakeMissing(job.strFolder);
    char ansi[MAX_PATH] = {};
    if (!WideCharToMultiByte(CP_ACP, 0, job.strFolderSlash, -1, ansi, MAX_PATH, nullptr, nullptr))
        return FALSE;
    return MakeSureDirectoryPathExists(ansi) ? TRUE : FALSE;
}

int ResultMessageSlot(int nResult)
{
    switch (nResult) {
    case EXTRACT_CANNOT_OPEN: return MSG_UNKNOWN_ERROR;
    case EXTRACT_BAD_TOC: return MSG_FILES_MISSING;
    case EXTRACT_NO_ENTRIES: return MSG_FILES_MISSING;
    case EXTRACT_CANNOT_CREATE_TEMP: return MSG_UNKNOWN_ERROR;
    case EXTRACT_READ_FAILED: return MSG_ACCESS_FAILED;
    case EXTRACT_STOPPED: return MSG_CANCELLED;
    case INSTALL_LOG_FAILED: return MSG_LOG_FAILED;
    default: return MSG_UNKNOWN_ERROR;
    }
}

UINT InstallThreadProc(LPVOID pParam)
{
    CInstallJob* job = static_cast<CInstallJob*>(pParam);
    int result = RunInstall(*job);
    job->pView->InstallFinished(result);
    return 0;
}

int RunInstall(CInstallJob& job)
{
    CInstallView& view = *job.pView;
    ViewScope scope(&view);
    HWND owner = view.GetViewWindow();
    g_szExtractError[0] = 0;
    const CString& slash = job.strFolderSlash;
    // What already stood in the folder stays through a rollback; the walk may be long (a folder
    // the user chose may hold a whole drive), so it runs here and not behind the window.
    job.before.TakeContents();

    int result = EXTRACT_OK;
    {
        CSelfExtractor first;
        first.ReadTOC(job.strArchive);
        if (first.GetFileCount() > 0)
            view.SetProgressRange(first.GetFileCount());
    }

    g_fpUninstallLog = CreateUninstallLog(slash + kUninstallLogName);
    if (!g_fpUninstallLog) {
        result = INSTALL_LOG_FAILED;
    } else {
        CSelfExtractor first;
        result = first.ExtractArchive(job.strArchive, slash, OnExtractProgress, owner);

        CString startDir = job.strStartDir;
        if (result == EXTRACT_OK && CSelfExtractor::FileExists(CInstallFolders::WithBackslash(startDir) + kSecondDiskMarker, FALSE)) {
            _wchdir(startDir);
            CString dataPath = startDir;
            BOOL found = TRUE;
            while (!CSelfExtractor::FileExists(kSecondDiskArchiveName, FALSE)) {
                if (view.AskForSecondDisk(dataPath) != IDOK) {
                    result = EXTRACT_STOPPED;
                    found = FALSE;
                    break;
                }
                _wchdir(dataPath);
            }
            if (found) {
                _wchdir(dataPath);
                g_bSecondDisk = 1;
                CSelfExtractor second;
                second.ReadTOC(kSecondDiskArchiveName);
                if (second.GetFileCount() > 0) {
                    view.SetProgressRange(second.GetFileCount());
                    view.SetProgressPos(0);
                    view.SetProgressTextMode(0);
                }
                // The archive is opened by its full path: extraction moves the current folder.
                CString archive = CInstallFolders::WithBackslash(CurrentDirectory()) + kSecondDiskArchiveName;
                result = second.ExtractArchive(archive, slash, OnExtractProgress, owner);
            }
        }

        // The first disk must be back before the install goes on.
        _wchdir(startDir);
        while (!CSelfExtractor::FileExists(job.strArchive, FALSE))
            AfxMessageBox(g_szMessages[MSG_FIRST_DISK_AGAIN], MB_OK);

        CString last = slash + L"\r\n";
        fwrite((LPCTSTR)last, sizeof(wchar_t), size_t(last.GetLength()), g_fpUninstallLog);
        fclose(g_fpUninstallLog);
        g_fpUninstallLog = nullptr;

        if (result != EXTRACT_OK) {
            CString text;
            text.Format(g_szMessages[MSG_ERROR_CODE], unsigned(result), g_szExtractError);
            AfxMessageBox(text, MB_OK);
            RollBackInstall(view, slash, job.before);
        }
    }

    _wchdir(job.strFolder);
    if (result == EXTRACT_OK) {
        view.SetStatus(g_szMessages[MSG_ADDING_REGISTRY]);
        WriteGameRegistry(slash);
        view.SetStatus(g_szMessages[MSG_CREATING_SHORTCUT]);
        HRESULT com = CoInitialize(nullptr);
        CreateInstallShortcuts(slash);
        if (SUCCEEDED(com))
            CoUninitialize();
        view.SetStatus(g_szMessages[MSG_INSTALL_DONE]);
        view.ShowInstallComplete();
    } else {
        ShowMessageBox(owner, g_szMessages[ResultMessageSlot(result)], L"Quorvalant", MB_OK);
    }
    return result;
}
