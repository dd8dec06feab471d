/*
 * Builds a 256-entry logical palette from the screen's system palette: half the reserved entries
 * at each end keep their colours with flags cleared, and the entries between get a 6 x 6 x 6
 * colour cube, then greys, all PC_NOCOLLAPSE.
 */
#include "MovieCtrl/win32/MovieHost.h"

HPALETTE CreateIdentityPalette()
{
    struct
    {
        WORD version, count;
        PALETTEENTRY entries[256];
    } pal = {0x300, 256, {}};
    HDC hScreen = ::GetDC(nullptr);
    int reserved = ::GetDeviceCaps(hScreen, NUMRESERVED);
    ::GetSystemPaletteEntries(hScreen, 0, 256, pal.entries);
    ::ReleaseDC(nullptr, hScreen);
    // With 20 reserved, half is 10: entries 0–9 and 246–255 keep system colours, and the cube
    // starts black at entry 10.
    int half = reserved / 2;
    if (half < 0)
        half = 0;
    if (half > 128)
        half = 128;
    for (int i = 0; i < half; i++)
    {
        pal.entries[i].peFlags = 0;
        pal.entries[255 - i].peFlags = 0;
    }
    if (half < 256 - half)
    {
        static const BYTE kStep[6] = {0x00, 0x33, 0x66, 0x99, 0xCC, 0xFF};
        int k = 0;
        for (int p = half; p <= 255 - half; p++, k++)
        {
            PALETTEENTRY& e = pal.entries[p];
            if (p < 216)
            {
                e.peRed = kStep[(k / 36) % 6];
                e.peGreen = kStep[(k / 6) % 6];
                e.peBlue = kStep[k % 6];
            }
            else
            {
                e.peRed = e.peGreen = e.peBlue = BYTE((k * 12 - 22) & 0xFF);
            }
            e.peFlags = PC_NOCOLLAPSE;
        }
    }
    return ::CreatePalette(reinterpret_cast<LOGPALETTE*>(&pal));
}
