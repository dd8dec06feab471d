/* The demo game's remove program stand-in (the real uninstaller ships with the game). */
#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR commandLine, int show)
{
    (void)instance; (void)previous; (void)commandLine; (void)show;
    MessageBoxW(NULL, L"The demo has no uninstaller.", L"Marrowly", MB_OK);
    return 0;
}
