// The install worker: extracts the installer's archive (and the second disk's), keeps the
// uninstall log, rolls back on failure, writes the settings and the shortcuts, and hands the
// result back to its view.
#pragma once

#include "InstallFolders.h"
#include "InstallView.h"

// The worker's own result code: the uninstall log cannot be created.
enum { INSTALL_LOG_FAILED = 1009 };

// Message slots the worker shows.
enum {
    MSG_ERROR_CODE = 9,
    MSG_NO_UNINSTALL_LOG = 11,
    MSG_DELETING = 12,
    MSG_ADDING_REGISTRY = 13,
    MSG_CREATING_SHORTCUT = 14,
    MSG_INSTALL_DONE = 18,
    MSG_LOG_FAILED = 19,
    MSG_FILES_MISSING = 20,
    MSG_CANCELLED = 21,
    MSG_ACCESS_FAILED = 22,
    MSG_UNKNOWN_ERROR = 23,
    MSG_INSTALLED_FOLDER = 24,
    MSG_START_INSTALL = 26,
    MSG_INSTALLING = 27,
    MSG_DISK_PROMPT = 62,
    MSG_DISK_LABEL = 63,
    MSG_FIRST_DISK_AGAIN = 64,
};

extern const wchar_t kUninstallLogName[];    // "Ravelstone.inf"
extern const wchar_t kSecondDiskMarker[];    // "2CDInfo.ini"
extern const wchar_t kSecondDiskArchiveName[];  // "InstallData02.VRZ"

// One install: everything the worker reads, fixed before it starts.
struct CInstallJob
{
    CInstallView* pView = nullptr;
    CString strFolder;       // the install folder, absolute, without trailing backslash
    CString strFolderSlash;  // the same with one trailing backslash
    CString strArchive;      // the first disk's archive: the running installer's own file
    CString strStartDir;     // where "2CDInfo.ini" and the second archive are looked for first
    CInstallFolders before;  // what stood at the install folder before it was created
};

// What the Install button does before the worker starts: makes the typed folder absolute, hands
// it to the settings store, records what stands there and creates the missing folders. FALSE
// (nothing created) for a folder without a root or one that cannot be created.
BOOL PrepareInstall(CInstallJob& job, const CString& strTyped);

// The message slot that tells the user about a result code.
int ResultMessageSlot(int nResult);

// The thread procedure: pParam is the CInstallJob, which outlives the thread. Returns 0.
UINT InstallThreadProc(LPVOID pParam);
// The whole install on the calling thread; returns the result code (1002 on success).
int RunInstall(CInstallJob& job);
