/*
 * Builds a logical palette for a DIB section from its own colour table when it has 256 colours or
 * fewer, and uses the halftone palette of the screen DC otherwise.
 */
#include "MFCExtention/DibPalette.h"

#include <vector>

void CreateDibPalette(HBITMAP hDib, CPalette& pal)
{
    DIBSECTION ds = {};
    ::GetObjectW(hDib, sizeof(ds), &ds);
    // A non-zero biClrUsed is used as the count; otherwise 8 bits or fewer give 2 to the power of
    // the bit count, and deeper bitmaps get a count far above 256, which sends them to the
    // halftone branch.
    UINT colors = ds.dsBmih.biClrUsed ? ds.dsBmih.biClrUsed
                                      : (ds.dsBmih.biBitCount <= 8 ? 1u << ds.dsBmih.biBitCount : 0x7FFFFFFFu);
    CClientDC screen(nullptr);
    if (colors > 256) {
        pal.CreateHalftonePalette(&screen);
        return;
    }
    std::vector<RGBQUAD> table(colors ? colors : 1);
    CDC mem;
    mem.CreateCompatibleDC(&screen);
    HGDIOBJ old = mem.SelectObject(hDib);
    // The colour table can only be read while the bitmap is selected into a DC; the number of
    // entries returned sets the palette size, with the expected count used when none come back.
    UINT got = ::GetDIBColorTable(mem.m_hDC, 0, colors, table.data());
    mem.SelectObject(old);
    std::vector<BYTE> buf(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * table.size());
    LOGPALETTE* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = WORD(got ? got : colors);
    for (UINT i = 0; i < lp->palNumEntries; ++i) {
        lp->palPalEntry[i].peRed = table[i].rgbRed;
        lp->palPalEntry[i].peGreen = table[i].rgbGreen;
        lp->palPalEntry[i].peBlue = table[i].rgbBlue;
        lp->palPalEntry[i].peFlags = 0;
    }
    pal.CreatePalette(lp);
}
