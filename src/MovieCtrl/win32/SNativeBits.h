#pragma once
// The player's off-screen bits as the window sees them: the screen's pixel format, the bitmap
// header and palette that describe the bits to GDI, and the copy of a rectangle to a window DC.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "MovieCtrl/player/Player.h"

// Bits per pixel of the screen (BITSPIXEL x PLANES); a test may pin it (0 lets the screen say).
int GetScreenDepth();
void SetScreenDepthOverride(int depth);

// The format the bits are drawn in for a screen depth. Every depth below 8 draws 8-bit paletted
// bits, and the bitmap handed to GDI is then described as 8 bits too: the bitmap's depth always
// comes from the format, so the writer never runs past the rows GDI was told of.
struct SSurfaceFormat
{
    int format;    // pixel format code of the bits (-1: none for this depth)
    int bitDepth;  // bits per pixel of the bitmap
};
SSurfaceFormat SurfaceFormatForDepth(int screenDepth);

// The screen's palette as a colour table (at most 256 entries, alpha 255).
void GetSystemColorTable(movie::SColorTable* table);

class SNativeBits
{
public:
    SNativeBits();
    ~SNativeBits();
    SNativeBits(const SNativeBits&) = delete;
    SNativeBits& operator=(const SNativeBits&) = delete;

    // Makes the bits for a client area of w x h pixels in the screen's format; false without bits.
    bool Create(movie::CBitBuffer* bits, int w, int h);
    void Free();
    // Copies w x h pixels from (sx, sy) of the bits to (x, y) of the DC, realizing the palette first.
    void Blit(HDC hDC, const movie::CBitBuffer& bits, int x, int y, int w, int h, int sx, int sy);
    // Copies rectangles of the bits to the same places of the DC, realizing the palette once.
    void BlitRects(HDC hDC, const movie::CBitBuffer& bits, const movie::SRect* rects, int count);
    HPALETTE Palette() const { return m_hPalette; }
    const BITMAPINFOHEADER& Header() const { return m_info.header; }
    // Whether 5-5-5 bits reach the screen through a 5-6-5 copy.
    bool CopiesIn565() const { return !m_copy565.empty(); }

private:
    // On a 5-6-5 screen GDI would convert every copied 5-5-5 pixel on its generic path. The
    // damaged rectangle is widened here into the screen's layout instead (green's top bit
    // repeated below, as that conversion does), and GDI copies it as it stands.
    void Blit565(HDC hDC, const movie::CBitBuffer& bits, int x, int y, int w, int h, int sx, int sy);
    // The copy itself, with the palette (if any) already realized in the DC.
    void Copy(HDC hDC, const movie::CBitBuffer& bits, int x, int y, int w, int h, int sx, int sy);
    HPALETTE SelectOwnPalette(HDC hDC);
    struct Info565
    {
        BITMAPINFOHEADER header;
        DWORD masks[3];
    } m_info565;
    std::vector<uint8_t> m_copy565;

    struct Info
    {
        BITMAPINFOHEADER header;
        RGBQUAD colors[256];
    } m_info;
    // The same header with palette indices 0-255 for paletted bits: pixel i is entry i of the
    // realized palette, so no colour is matched again on the way to the screen.
    struct IndexInfo
    {
        BITMAPINFOHEADER header;
        WORD indices[256];
    } m_indexInfo;
    HPALETTE m_hPalette;
};
