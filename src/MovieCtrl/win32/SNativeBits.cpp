/*
 * Describes the player's off-screen bits to GDI and copies them to a window. Create picks a pixel
 * format from the screen depth, which is cached until the depth changes. It sizes the buffer, then
 * builds the headers that match it: a plain RGB header, an index header and a logical palette for
 * 8-bit bits, and a 5-6-5 bitfield header with a scratch copy for 5-5-5 bits. Blit and BlitRects
 * select and realize that palette once, route each rectangle through Copy, and then restore the
 * DC's old palette.
 */
#include "MovieCtrl/win32/SNativeBits.h"

#include <algorithm>
#include <cstring>
#include <new>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "framework/Debug.h"

namespace {

// Nonzero pins the depth that GetScreenDepth reports, so the real screen is not asked;
// SetScreenDepthOverride(0) hands it back to the screen.
int g_depthOverride = 0;
// The screen format is looked up again only when the depth changes.
int g_cachedDepth = -1;
// A format of -1 matches no real depth, so the first Create looks the format up.
SSurfaceFormat g_cachedFormat = {-1, 0};

int ScreenDepthOfDC()
{
    HDC hScreen = ::GetDC(nullptr);
    // Total bits per pixel: for example 8 bits per plane times 1 plane gives 8, and 32 times 1
    // gives 32.
    int depth = ::GetDeviceCaps(hScreen, BITSPIXEL) * ::GetDeviceCaps(hScreen, PLANES);
    ::ReleaseDC(nullptr, hScreen);
    return depth;
}

}  // namespace

int GetScreenDepth()
{
    int depth = g_depthOverride ? g_depthOverride : ScreenDepthOfDC();
    TRACE(L"Current screen depth=%d\n", depth);
    return depth;
}

void SetScreenDepthOverride(int depth) { g_depthOverride = depth; }

SSurfaceFormat SurfaceFormatForDepth(int screenDepth)
{
    // Depths from 1 to 8 all map to 8-bit paletted bits; for example, a 4-bit screen still gets
    // {kPix8, 8}.
    if (screenDepth >= 1 && screenDepth <= 8)
        return {movie::kPix8, 8};
    switch (screenDepth)
    {
    case 16: return {movie::kPix555, 16};
    case 24: return {movie::kPix24, 24};
    case 32: return {movie::kPix32, 32};
    }
    // Depths such as 15 or 0 fall through to here: the result is {-1, 0}, and Create then returns
    // false with no bits made.
    AFX_DEBUG_BREAK();
    return {-1, 0};
}

void GetSystemColorTable(movie::SColorTable* table)
{
    std::memset(table, 0, sizeof *table);
    PALETTEENTRY entries[256] = {};
    HDC hScreen = ::GetDC(nullptr);
    UINT n = ::GetSystemPaletteEntries(hScreen, 0, 256, entries);
    ::ReleaseDC(nullptr, hScreen);
    // Clamps n so the copy never reads past the 256 entries the array holds.
    if (n > 256) n = 256;
    table->count = n;
    for (UINT i = 0; i < n; i++)
        table->colors[i] = 0xFF000000u | uint32_t(entries[i].peRed) << 16 | uint32_t(entries[i].peGreen) << 8 |
                           entries[i].peBlue;
}

SNativeBits::SNativeBits() : m_hPalette(nullptr)
{
    // Zeroed so that Header() reads all zeros until Create fills it.
    std::memset(&m_info, 0, sizeof m_info);
    std::memset(&m_info565, 0, sizeof m_info565);
    std::memset(&m_indexInfo, 0, sizeof m_indexInfo);
}

SNativeBits::~SNativeBits() { Free(); }

void SNativeBits::Free()
{
    if (m_hPalette)
        ::DeleteObject(m_hPalette);
    m_hPalette = nullptr;
    // Swapping with an empty vector gives the memory back, where clear() would keep it;
    // CopiesIn565 then reads false.
    std::vector<uint8_t>().swap(m_copy565);
}

bool SNativeBits::Create(movie::CBitBuffer* bits, int w, int h)
{
    // Drops the previous palette and 5-6-5 copy before the new bits exist, so neither can outlive
    // the buffer it described.
    Free();
    bits->FreeBits();
    if (w < 1 || h < 1)
    {
        AFX_DEBUG_BREAK();
        return false;
    }
    int depth = GetScreenDepth();
    if (depth != g_cachedDepth)
    {
        g_cachedDepth = depth;
        g_cachedFormat = SurfaceFormatForDepth(depth);
    }
    SSurfaceFormat f = g_cachedFormat;
    if (f.format < 0)
        return false;

    movie::SColorTable table;
    bool paletted = f.format <= movie::kPix8;
    if (paletted)
        GetSystemColorTable(&table);
    if (!bits->CreateBits(uint32_t(w), uint32_t(h), f.format, paletted ? &table : nullptr, true))
        return false;

    // The header describes the bits exactly as the buffer made them.
    BITMAPINFOHEADER& hdr = m_info.header;
    std::memset(&m_info, 0, sizeof m_info);
    hdr.biSize = sizeof(BITMAPINFOHEADER);
    hdr.biWidth = LONG(bits->width);
    // A negative height tells GDI the rows run top-down, so the header always matches the buffer's
    // own row order.
    hdr.biHeight = bits->bottomUp ? LONG(bits->height) : -LONG(bits->height);
    hdr.biPlanes = 1;
    hdr.biBitCount = WORD(movie::FormatBitsPerPixel(bits->format));
    hdr.biCompression = BI_RGB;
    // 0 (allowed for uncompressed bits) where the size does not fit a DWORD.
    uint64_t image = uint64_t(uint32_t(bits->rowBytes)) * bits->height;
    hdr.biSizeImage = image > MAXDWORD ? 0 : DWORD(image);
    if (paletted)
    {
        hdr.biClrUsed = hdr.biClrImportant = 256;
        struct
        {
            WORD version, count;
            PALETTEENTRY entries[256];
        } logPalette = {0x300, 256, {}};
        for (int i = 0; i < 256; i++)
        {
            // Without a colour table in the buffer, every entry is black.
            uint32_t c = bits->colorInfo ? bits->colorInfo->table.colors[i] : 0;
            RGBQUAD& q = m_info.colors[i];
            q.rgbBlue = BYTE(c);
            q.rgbGreen = BYTE(c >> 8);
            q.rgbRed = BYTE(c >> 16);
            PALETTEENTRY& e = logPalette.entries[i];
            e.peRed = q.rgbRed;
            e.peGreen = q.rgbGreen;
            e.peBlue = q.rgbBlue;
            // The first and last ten entries are left without PC_NOCOLLAPSE; the 236 in between
            // each ask for their own system palette slot.
            e.peFlags = (i < 10 || i >= 246) ? 0 : PC_NOCOLLAPSE;
        }
        m_hPalette = ::CreatePalette(reinterpret_cast<LOGPALETTE*>(&logPalette));
        m_indexInfo.header = hdr;
        // With the identity indices, pixel value i selects entry i of the realized palette (see
        // DIB_PAL_COLORS in Copy).
        for (int i = 0; i < 256; i++)
            m_indexInfo.indices[i] = WORD(i);
    }
    // 16-bit screens nearly always keep 5-6-5 pixels (and a bitmap compatible with the screen
    // does not tell under every system). On a 5-5-5 screen GDI drops the repeated bit again,
    // so either way the screen shows the same colours as the 5-5-5 bits.
    if (bits->format == movie::kPix555)
    {
        try
        {
            // Sized like the whole buffer, so the same byte offset addresses the same pixel in
            // both.
            m_copy565.assign(size_t(bits->rowBytes) * bits->height, 0);
        }
        catch (const std::bad_alloc&)
        {
            // On failure the copy stays empty and Copy hands the 5-5-5 bits to GDI through m_info.
            TRACE(L"No memory for a 5-6-5 copy: GDI converts the bits\n");
        }
        m_info565.header = hdr;
        m_info565.header.biCompression = BI_BITFIELDS;
        m_info565.masks[0] = 0xF800;
        m_info565.masks[1] = 0x07E0;
        m_info565.masks[2] = 0x001F;
    }
    TRACE(L"NativeBitmap created\n");
    return bits->BitsValid();
}

void SNativeBits::Blit565(HDC hDC, const movie::CBitBuffer& bits, int x, int y, int w, int h, int sx, int sy)
{
    for (int row = sy; row < sy + h; row++)
    {
        // The offset is taken through Row(), so it finds the right place whether the buffer is
        // bottom-up or top-down.
        size_t at = size_t(bits.Row(uint32_t(row)) - bits.bits) + size_t(sx) * 2;
        const uint16_t* from = reinterpret_cast<const uint16_t*>(bits.bits + at);
        uint16_t* to = reinterpret_cast<uint16_t*>(m_copy565.data() + at);
        int i = 0;
#if defined(__SSE2__)
        // Same per-pixel rule as the scalar loop below, eight pixels at a time; the scalar loop
        // finishes the remaining pixels.
        const __m128i keep = _mm_set1_epi16(short(0xFFC0)), top = _mm_set1_epi16(0x20), low = _mm_set1_epi16(0x1F);
        for (; i + 8 <= w; i += 8)
        {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
            __m128i r = _mm_or_si128(_mm_and_si128(_mm_slli_epi16(v, 1), keep),
                                     _mm_or_si128(_mm_and_si128(_mm_srli_epi16(v, 4), top), _mm_and_si128(v, low)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), r);
        }
#endif
        for (; i < w; i++)
        {
            uint32_t v = from[i];
            // Red and green each move up one bit, green's top bit is repeated as its new low bit,
            // and blue stays: 0x0200 becomes 0x0420, and 0x7FFF becomes 0xFFFF.
            to[i] = uint16_t(((v << 1) & 0xFFC0) | ((v >> 4) & 0x20) | (v & 0x1F));
        }
    }
    // With height 100, sy 10 and h 20, a bottom-up buffer gives ySrc 70.
    int ySrc = bits.bottomUp ? int(bits.height) - (sy + h) : sy;
    ::SetDIBitsToDevice(hDC, x, y, DWORD(w), DWORD(h), sx, ySrc, 0, bits.height, m_copy565.data(),
                        reinterpret_cast<const BITMAPINFO*>(&m_info565), DIB_RGB_COLORS);
}

HPALETTE SNativeBits::SelectOwnPalette(HDC hDC)
{
    if (!m_hPalette)
        return nullptr;
    HPALETTE hOld = ::SelectPalette(hDC, m_hPalette, FALSE);
    ::RealizePalette(hDC);
    return hOld;
}

void SNativeBits::Copy(HDC hDC, const movie::CBitBuffer& bits, int x, int y, int w, int h, int sx, int sy)
{
    if (w < 1 || h < 1)
        return;
    // Only a rectangle inside the bits is widened (GDI clips the rest of a plain copy itself).
    if (!m_copy565.empty() && m_copy565.size() == size_t(bits.rowBytes) * bits.height && sx >= 0 && sy >= 0 &&
        sx + w <= int(bits.width) && sy + h <= int(bits.height))
    {
        Blit565(hDC, bits, x, y, w, h, sx, sy);
        return;
    }
    // A bottom-up bitmap counts source rows from its last row.
    int ySrc = bits.bottomUp ? int(bits.height) - (sy + h) : sy;
    if (m_hPalette)
        ::SetDIBitsToDevice(hDC, x, y, DWORD(w), DWORD(h), sx, ySrc, 0, bits.height, bits.bits,
                            reinterpret_cast<const BITMAPINFO*>(&m_indexInfo), DIB_PAL_COLORS);
    else
        ::SetDIBitsToDevice(hDC, x, y, DWORD(w), DWORD(h), sx, ySrc, 0, bits.height, bits.bits,
                            reinterpret_cast<const BITMAPINFO*>(&m_info), DIB_RGB_COLORS);
}

void SNativeBits::Blit(HDC hDC, const movie::CBitBuffer& bits, int x, int y, int w, int h, int sx, int sy)
{
    if (!hDC || !bits.BitsValid() || w < 1 || h < 1)
        return;
    // Returns null when there is no palette, and the restore below is then skipped.
    HPALETTE hOld = SelectOwnPalette(hDC);
    Copy(hDC, bits, x, y, w, h, sx, sy);
    if (m_hPalette)
        ::SelectPalette(hDC, hOld, TRUE);
}

void SNativeBits::BlitRects(HDC hDC, const movie::CBitBuffer& bits, const movie::SRect* rects, int count)
{
    if (!hDC || !bits.BitsValid() || count < 1)
        return;
    // Realizing a palette matches every entry against the system palette: once a pass, not once
    // a rectangle.
    HPALETTE hOld = SelectOwnPalette(hDC);
    movie::SRect all = rects[0];
    int64_t area = 0;
    for (int i = 0; i < count; i++)
    {
        const movie::SRect& r = rects[i];
        // Overlapping rectangles count twice here, which only makes a merge less likely.
        area += int64_t(r.xmax - r.xmin) * (r.ymax - r.ymin);
        all.xmin = std::min(all.xmin, r.xmin);
        all.xmax = std::max(all.xmax, r.xmax);
        all.ymin = std::min(all.ymin, r.ymin);
        all.ymax = std::max(all.ymax, r.ymax);
    }
    // Each copy of paletted bits also maps the palette's 256 entries to the screen's colours (a
    // search a colour, as dear as copying some 64k pixels): rectangles that do not save that
    // much a copy go as the one rectangle around them.
    const int64_t kPixelsACopy = 65536;
    // Worked case: two 100x100 rectangles at x 0 and x 200 give a 300x100 bounding box. It wastes
    // 10000 pixels, fewer than 65536, so they go as one copy.
    if (m_hPalette && count > 1 &&
        int64_t(all.xmax - all.xmin) * (all.ymax - all.ymin) - area < kPixelsACopy * (count - 1))
        Copy(hDC, bits, all.xmin, all.ymin, all.xmax - all.xmin, all.ymax - all.ymin, all.xmin, all.ymin);
    else
        for (int i = 0; i < count; i++)
        {
            const movie::SRect& r = rects[i];
            Copy(hDC, bits, r.xmin, r.ymin, r.xmax - r.xmin, r.ymax - r.ymin, r.xmin, r.ymin);
        }
    if (m_hPalette)
        ::SelectPalette(hDC, hOld, TRUE);
}
