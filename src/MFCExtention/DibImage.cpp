/*
 * Keeps a bitmap as one heap block laid out as a BITMAPINFOHEADER, then a palette (2, 16 or 256
 * entries for 1, 4 or 8 bits), then bottom-up pixel rows padded to four bytes. Create sizes and
 * zeroes the block and copies the header into it, and the pixel and palette methods work on that
 * block. Draw copies the pixels into a DIB section and blits it through a memory DC; both are made
 * on the first draw and kept until Free. Free runs first in Create and in the destructor, and
 * resets every size field.
 */
#include "MFCExtention/DibImage.h"

#include <cstdlib>
#include <cstring>

CDibImage::CDibImage()
    : m_pDib(nullptr), m_head(), m_dwLineWidth(0), m_nColors(0), m_hSection(nullptr), m_hMemDC(nullptr),
      m_pSectionBits(nullptr)
{
}

CDibImage::~CDibImage() { Free(); }

// Draw selects the old object back after each blit, so the section is not selected into the memory
// DC when both are deleted here.
void CDibImage::Free()
{
    if (m_hMemDC)
        ::DeleteDC(m_hMemDC);
    if (m_hSection)
        ::DeleteObject(m_hSection);
    std::free(m_pDib);
    m_hMemDC = nullptr;
    m_hSection = nullptr;
    m_pSectionBits = nullptr;
    m_pDib = nullptr;
    // Resetting the header zeroes biSizeImage and the bit count, and m_nColors goes to 0, so
    // GetSize, GetWidth and the pixel and palette methods all see an empty image afterwards.
    m_head = BITMAPINFOHEADER();
    m_dwLineWidth = 0;
    m_nColors = 0;
}

void* CDibImage::Create(DWORD dwWidth, DWORD dwHeight, WORD wBitCount)
{
    Free();
    // Sizes above 32767 are refused, which keeps line width times height within a DWORD for bit
    // counts up to 32.
    if (dwWidth > 0x7FFF || dwHeight > 0x7FFF)
        return nullptr;
    // Rows are padded to whole 32-bit words: 24 bits by 10 pixels is 240 bits, rounded up to 256,
    // which is 32 bytes.
    m_dwLineWidth = ((DWORD(wBitCount) * dwWidth + 31) / 32) * 4;
    // Only 1, 4 and 8 bits get a palette; any other bit count has none, and then SetPixelIndex and
    // all the palette methods do nothing.
    m_nColors = wBitCount == 1 ? 2 : wBitCount == 4 ? 16 : wBitCount == 8 ? 256 : 0;
    m_head.biSize = sizeof(BITMAPINFOHEADER);
    m_head.biWidth = LONG(dwWidth);
    m_head.biHeight = LONG(dwHeight);
    m_head.biPlanes = 1;
    m_head.biBitCount = wBitCount;
    m_head.biCompression = BI_RGB;
    m_head.biSizeImage = m_dwLineWidth * dwHeight;
    // calloc zeroes the palette and the pixels, so a new image is all index 0 with every palette
    // entry black.
    m_pDib = std::calloc(1, GetSize());
    if (!m_pDib) {
        m_head = BITMAPINFOHEADER();
        m_dwLineWidth = m_nColors = 0;
        return nullptr;
    }
    // The header is copied to the front of the block so the block can go straight to
    // CreateDIBSection as a BITMAPINFO.
    std::memcpy(m_pDib, &m_head, sizeof(m_head));
    return m_pDib;
}

DWORD CDibImage::GetSize() const { return sizeof(BITMAPINFOHEADER) + GetPaletteSize() + m_head.biSizeImage; }

RGBQUAD* CDibImage::Palette() const
{
    return m_pDib ? reinterpret_cast<RGBQUAD*>(static_cast<BYTE*>(m_pDib) + sizeof(BITMAPINFOHEADER)) : nullptr;
}

BYTE* CDibImage::GetBits() const
{
    return m_pDib ? static_cast<BYTE*>(m_pDib) + sizeof(BITMAPINFOHEADER) + GetPaletteSize() : nullptr;
}

BOOL CDibImage::Clone(const CDibImage* pSrc)
{
    if (!pSrc || !pSrc->m_pDib) {
        Free();
        return FALSE;
    }
    // Create rebuilds the same header, so GetSize equals the source's size and the memcpy takes
    // the header, palette and pixels in one go; when Create fails, this image is left empty.
    if (!Create(pSrc->GetWidth(), pSrc->GetHeight(), pSrc->GetBitCount()))
        return FALSE;
    std::memcpy(m_pDib, pSrc->m_pDib, GetSize());
    return TRUE;
}

void CDibImage::Clear(BYTE byIndex)
{
    if (BYTE* bits = GetBits())
        std::memset(bits, byIndex, m_head.biSizeImage);
}

void CDibImage::SetPixelIndex(long x, long y, BYTE byIndex)
{
    if (!m_pDib || m_nColors == 0 || x < 0 || y < 0 || x >= m_head.biWidth || y >= m_head.biHeight)
        return;
    // Rows are stored bottom-up while y counts from the top: in a 10-row image, y = 0 is stored
    // row 9.
    BYTE* row = GetBits() + DWORD(m_head.biHeight - 1 - y) * m_dwLineWidth;
    if (m_head.biBitCount == 8) {
        row[x] = byIndex;
    } else if (m_head.biBitCount == 4) {
        BYTE& b = row[x / 2];
        // At 4 bits the even pixel is the high nibble: x = 3 keeps the high nibble of byte 1 and
        // writes the index into its low nibble.
        b = (x & 1) ? BYTE((b & 0xF0) | (byIndex & 0x0F)) : BYTE((b & 0x0F) | (byIndex << 4));
    } else if (m_head.biBitCount == 1) {
        BYTE& b = row[x / 8];
        // At 1 bit the leftmost pixel is the top bit: x = 10 is mask 0x20 of byte 1, and any
        // non-zero index sets the bit.
        BYTE bit = BYTE(0x80 >> (x % 8));
        b = byIndex ? BYTE(b | bit) : BYTE(b & ~bit);
    }
}

BYTE CDibImage::GetPixelIndex(long x, long y) const
{
    // Reading works only at 8 bits; other depths and points outside the image give 0, the same as
    // a pixel of index 0.
    if (!m_pDib || m_head.biBitCount != 8 || x < 0 || y < 0 || x >= m_head.biWidth || y >= m_head.biHeight)
        return 0;
    return GetBits()[DWORD(m_head.biHeight - 1 - y) * m_dwLineWidth + DWORD(x)];
}

void CDibImage::SetPaletteIndex(BYTE byIndex, BYTE r, BYTE g, BYTE b)
{
    // Indexes past the palette are ignored, so with no palette every index is ignored.
    if (!m_pDib || byIndex >= m_nColors)
        return;
    RGBQUAD& q = Palette()[byIndex];
    q.rgbBlue = b;
    q.rgbGreen = g;
    q.rgbRed = r;
    q.rgbReserved = 0;
}

RGBQUAD CDibImage::GetPaletteColor(BYTE byIndex) const
{
    if (!m_pDib || byIndex >= m_nColors)
        return RGBQUAD();
    return Palette()[byIndex];
}

void CDibImage::BlendPalette(COLORREF cr, long nPercent)
{
    if (!m_pDib || m_nColors == 0)
        return;
    // The percentage is clamped to 0..100, and each channel becomes the weighted mean: 200 blended
    // with 100 at 25 gives (200*75 + 100*25)/100 = 175.
    long p = nPercent > 100 ? 100 : nPercent;
    if (p < 0)
        p = 0;
    RGBQUAD* pal = Palette();
    for (DWORD i = 0; i < m_nColors; ++i) {
        pal[i].rgbBlue = BYTE((pal[i].rgbBlue * (100 - p) + GetBValue(cr) * p) / 100);
        pal[i].rgbGreen = BYTE((pal[i].rgbGreen * (100 - p) + GetGValue(cr) * p) / 100);
        pal[i].rgbRed = BYTE((pal[i].rgbRed * (100 - p) + GetRValue(cr) * p) / 100);
    }
}

void CDibImage::Draw(HDC hDC, DWORD x, DWORD y)
{
    if (!m_pDib || !hDC)
        return;
    // The section is made on the first draw and kept; each later draw copies only the pixel bits
    // into it.
    if (!m_hSection) {
        m_hSection = ::CreateDIBSection(hDC, static_cast<BITMAPINFO*>(m_pDib), DIB_RGB_COLORS, &m_pSectionBits,
                                        nullptr, 0);
        if (!m_hSection)
            return;
        // A section that came back without a bits pointer is dropped, so the next draw tries
        // again.
        if (!m_pSectionBits) {
            ::DeleteObject(m_hSection);
            m_hSection = nullptr;
            return;
        }
    }
    ::GdiFlush();
    // GdiFlush above finishes any pending GDI work on the section before its bits are overwritten.
    std::memcpy(m_pSectionBits, GetBits(), m_head.biSizeImage);
    if (!m_hMemDC) {
        m_hMemDC = ::CreateCompatibleDC(hDC);
        if (!m_hMemDC)
            return;
    }
    // The old object goes back after the blit, so the section is not selected when Free deletes
    // it.
    HGDIOBJ old = ::SelectObject(m_hMemDC, m_hSection);
    ::BitBlt(hDC, int(x), int(y), m_head.biWidth, m_head.biHeight, m_hMemDC, 0, 0, SRCCOPY);
    ::SelectObject(m_hMemDC, old);
}
