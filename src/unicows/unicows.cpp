// The Unicode layer as this program uses it. The installer calls the system's wide functions
// directly, so nothing is forwarded here: the library only has to load where the start-up gate
// looks for it (beside the installer or on the system path).
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}
