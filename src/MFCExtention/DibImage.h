// A device-independent bitmap held in one memory block (header, palette, pixel rows), drawn
// through a DIB section made on first use.
#pragma once

#include <windows.h>

class CDibImage
{
public:
    CDibImage();
    virtual ~CDibImage();
    CDibImage(const CDibImage&) = delete;
    CDibImage& operator=(const CDibImage&) = delete;

    // Frees the old image and makes a zeroed one; the block, or NULL when it cannot be made.
    void* Create(DWORD dwWidth, DWORD dwHeight, WORD wBitCount);
    void Free();
    DWORD GetSize() const;
    DWORD GetPaletteSize() const { return m_nColors * sizeof(RGBQUAD); }
    BYTE* GetBits() const;
    DWORD GetWidth() const { return DWORD(m_head.biWidth); }
    DWORD GetHeight() const { return DWORD(m_head.biHeight); }
    DWORD GetLineWidth() const { return m_dwLineWidth; }
    WORD GetBitCount() const { return m_head.biBitCount; }
    DWORD GetNumColors() const { return m_nColors; }
    BOOL Clone(const CDibImage* pSrc);
    void Clear(BYTE byIndex);
    void SetPixelIndex(long x, long y, BYTE byIndex);
    BYTE GetPixelIndex(long x, long y) const;
    void SetPaletteIndex(BYTE byIndex, BYTE r, BYTE g, BYTE b);
    RGBQUAD GetPaletteColor(BYTE byIndex) const;
    void BlendPalette(COLORREF cr, long nPercent);
    void Draw(HDC hDC, DWORD x, DWORD y);

private:
    RGBQUAD* Palette() const;

    void* m_pDib;
    BITMAPINFOHEADER m_head;
    DWORD m_dwLineWidth;
    DWORD m_nColors;
    HBITMAP m_hSection;
    HDC m_hMemDC;
    void* m_pSectionBits;
};
