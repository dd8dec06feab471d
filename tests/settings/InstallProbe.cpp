// Test helper: writes the settings and the shortcuts of an install into the folder it is given,
// as the install worker does. "--twice" writes the settings a second time and then sets
// "package NAME" as text, so a checker can see that names replace rather than add. Message boxes
// are printed, one line each, to standard output.
#include "GameSettings.h"
#include "MessageTable.h"
#include "RegistryFile.h"
#include "Shortcut.h"
#include "framework/Afx.h"

#include <objbase.h>
#include <stdio.h>
#include <string.h>
#include <wchar.h>

namespace {

int FixedRandom() { return 45045; }  // 45045 % 32700 = 12345

int PrintBox(void*, HWND, LPCWSTR text, LPCWSTR, UINT)
{
    char szText[1024] = {0};
    WideCharToMultiByte(CP_UTF8, 0, text, -1, szText, sizeof(szText) - 1, NULL, NULL);
    printf("box: %s\n", szText);
    fflush(stdout);
    return IDOK;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: settings_install_probe FOLDER\\ [--twice] [--no-links]\n");
        return 2;
    }
    bool bTwice = false, bLinks = true;
    for (int i = 2; i < argc; ++i) {
        bTwice = bTwice || wcscmp(argv[i], L"--twice") == 0;
        bLinks = bLinks && wcscmp(argv[i], L"--no-links") != 0;
    }
    SetMessageBoxHook(PrintBox);
    SetGameRandom(FixedRandom);
    wcscpy(g_szMessages[53], L"Run Marrowly");
    wcscpy(g_szMessages[54], L"Remove Marrowly");
    wcscpy(g_szMessages[55], L"%s\\Velmora\\Marrowly\\");
    wcscpy(g_szMessages[59], L"Marrowly");

    g_RegistryFile.SetFolder(argv[1]);
    WriteGameRegistry(argv[1]);
    if (bTwice) {
        WriteGameRegistry(argv[1]);
        g_RegistryFile.SetString(HKEY_LOCAL_MACHINE, GameSettings::kRegistryKey, "package NAME", "Second");
    }
    if (bLinks) {
        CoInitialize(NULL);
        CreateInstallShortcuts(argv[1]);
        CoUninitialize();
    }
    return 0;
}
