// State shared by the install worker, the extractor and the user interface. Plain globals: the
// user-interface thread only ever clears g_bInstalling; everything else belongs to the worker.
#pragma once

#include <stdio.h>
#include <wchar.h>

enum { EXTRACT_ERROR_UNITS = 512, START_DIR_UNITS = 260 };

extern int g_bInstalling;        // nonzero while the install may go on; 0 asks for a stop
extern int g_bSecondDisk;        // nonzero: the extractor reads "InstallData02.VRZ"
extern FILE* g_fpUninstallLog;   // the open uninstall log, or null
extern wchar_t g_szExtractError[EXTRACT_ERROR_UNITS];  // detail of the last extraction failure
extern wchar_t g_szStartDir[START_DIR_UNITS];          // the folder the installer started from
