// State shared by the install worker, the extractor and the user interface. The two flags are
// atomic: the user-interface thread clears g_bInstalling to ask for a stop while the worker polls
// it. Everything else belongs to the worker while it runs.
#pragma once

#include <stdio.h>
#include <wchar.h>

#include <atomic>

enum { EXTRACT_ERROR_UNITS = 512, START_DIR_UNITS = 260 };

extern std::atomic<int> g_bInstalling;        // nonzero while the install may go on; 0 asks for a stop
extern std::atomic<int> g_bSecondDisk;        // nonzero: the extractor reads "InstallData02.VRZ"
extern FILE* g_fpUninstallLog;   // the open uninstall log, or null
extern wchar_t g_szExtractError[EXTRACT_ERROR_UNITS];  // detail of the last extraction failure
extern wchar_t g_szStartDir[START_DIR_UNITS];          // the folder the installer started from
