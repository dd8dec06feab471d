/* The demo game's launcher: shows that the installed game starts. */
#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR commandLine, int show)
{
    (void)instance; (void)previous; (void)commandLine; (void)show;
    MessageBoxW(NULL, L"Marrowly demo client is installed.", L"Marrowly", MB_OK | MB_ICONINFORMATION);
    return 0;
}
