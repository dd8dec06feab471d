/*
 * Defines the install state shared by worker, extractor and interface.
 */
#include "SelfExtractor/InstallState.h"

std::atomic<int> g_bInstalling{0};
std::atomic<int> g_bSecondDisk{0};
FILE* g_fpUninstallLog = nullptr;
wchar_t g_szExtractError[EXTRACT_ERROR_UNITS] = L"Unknown";
wchar_t g_szStartDir[START_DIR_UNITS] = L"";
