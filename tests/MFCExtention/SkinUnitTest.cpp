// Skinned-control checks that need no window.
#include "MFCExtention/MFCExtention.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

std::vector<BYTE> Region(DWORD headerSize, DWORD type, DWORD count, size_t rects, bool inverted = false)
{
    std::vector<BYTE> b(32 + 16 * rects, 0);
    DWORD h[4] = {headerSize, type, count, DWORD(16 * count)};
    memcpy(b.data(), h, sizeof(h));
    for (size_t i = 0; i < rects; ++i) {
        LONG r[4] = {0, LONG(i), 10, LONG(i + 1)};
        if (inverted)
            std::swap(r[0], r[2]);
        memcpy(b.data() + 32 + 16 * i, r, sizeof(r));
    }
    return b;
}

} // namespace

TEST(RegionData, OnlyWellFormedRectangleListsPass)
{
    struct Case
    {
        const char* what;
        std::vector<BYTE> block;
        DWORD size;  // 0: the block's own size
        BOOL valid;
    };
    std::vector<Case> cases = {
        {"46 rectangles, exact size", Region(32, 1, 46, 46), 0, TRUE},
        {"no rectangles", Region(32, 1, 0, 0), 0, TRUE},
        {"count larger than the block (Wine returns a junk handle)", Region(32, 1, 1000, 1), 0, FALSE},
        {"count that wraps 16 x count", Region(32, 1, 0x10000001, 1), 0, FALSE},
        {"header size not 32", Region(40, 1, 1, 1), 0, FALSE},
        {"type other than rectangles", Region(32, 2, 1, 1), 0, FALSE},
        {"shorter than the header", Region(32, 1, 0, 0), 20, FALSE},
        {"rectangle turned inside out", Region(32, 1, 2, 2, true), 0, FALSE},
        {"truncated in the last rectangle", Region(32, 1, 3, 3), 32 + 16 * 3 - 1, FALSE},
    };
    for (const Case& c : cases) {
        DWORD size = c.size ? c.size : DWORD(c.block.size());
        EXPECT_EQ(c.valid, IsValidRegionData(c.block.data(), size)) << c.what;
    }
    EXPECT_FALSE(IsValidRegionData(nullptr, 64));
}

TEST(ShadeSurface, StylesRampsNoiseAndTinySizes)
{
    // Style 2 with noise 8: the bottom row near index 8, the top near 247, noise within -8..+8.
    CDibImage dib;
    ASSERT_NE(nullptr, dib.Create(40, 30, 8));
    srand(7);
    CShadeButton::FillSurface(dib, CShadeButton::SHS_HSHADE, 8);
    for (long x = 0; x < 40; ++x) {
        int bottom = dib.GetPixelIndex(x, 29), top = dib.GetPixelIndex(x, 0);
        EXPECT_LE(bottom, 16);
        int expectTop = (29 * (255 - 16)) / 30 + 8;
        EXPECT_LE(abs(top - expectTop), 8) << x;
    }
    // No noise at all with granularity 0; an unknown style is flat around 128.
    struct Case
    {
        UINT style;
        BYTE n;
        int lo, hi;
    } flat[] = {{0, 0, 128, 128}, {9, 0, 128, 128}, {0, 8, 120, 136}, {42, 4, 124, 132}};
    for (const Case& c : flat) {
        CShadeButton::FillSurface(dib, c.style, c.n);
        for (long y = 0; y < 30; ++y)
            for (long x = 0; x < 40; ++x) {
                int v = dib.GetPixelIndex(x, y);
                ASSERT_TRUE(v >= c.lo && v <= c.hi) << "style " << c.style << " n " << int(c.n) << " got " << v;
            }
    }
    // Surfaces of every style at sizes the patterns divide by (zero, one pixel, narrower than six):
    // one random draw per pixel and pass (style 7's rounded ends are a second pass, made only on six
    // pixels across and two rows; style 8 draws four numbers for each of its 200 strokes first), so
    // a surface without area draws nothing.
    const DWORD sizes[][2] = {{0, 0}, {0, 5}, {5, 0}, {1, 1}, {5, 1}, {1, 9}, {5, 22}, {6, 1}, {6, 2}, {100, 22}};
    for (auto& s : sizes)
        for (UINT style = 0; style <= 9; ++style)
            for (BYTE n : {BYTE(8), BYTE(0)}) {
                CDibImage d;
                d.Create(s[0], s[1], 8);
                const int area = int(s[0] * s[1]);
                int draws = area;
                if (style == CShadeButton::SHS_HARDBUMP && s[0] >= 6 && s[1] >= 2)
                    draws = 2 * area;
                if (style == CShadeButton::SHS_METAL && area)
                    draws = 800 + area;
                srand(11);
                CShadeButton::FillSurface(d, style, n);
                const int next = rand();
                srand(11);
                for (int i = 0; i < draws; ++i)
                    rand();
                EXPECT_EQ(rand(), next) << s[0] << " x " << s[1] << " style " << style << " noise " << int(n);
            }
}

TEST(DibImage, PixelsPaletteBlendAndClone)
{
    CDibImage dib;
    ASSERT_NE(nullptr, dib.Create(10, 4, 8));
    EXPECT_EQ(12u, dib.GetLineWidth());
    EXPECT_EQ(40u + 256 * 4 + 12 * 4, dib.GetSize());
    dib.SetPixelIndex(3, 0, 77);
    EXPECT_EQ(77, dib.GetBits()[3 * 12 + 3]);  // y counts from the top: the last stored row
    dib.SetPixelIndex(-1, 0, 1);
    dib.SetPixelIndex(10, 0, 1);
    dib.SetPixelIndex(0, 4, 1);
    for (DWORD i = 0; i < 12 * 4; ++i)
        EXPECT_TRUE(dib.GetBits()[i] == 0 || i == 3 * 12 + 3);
    dib.SetPaletteIndex(5, 200, 100, 0);
    dib.BlendPalette(RGB(255, 255, 255), 10);
    RGBQUAD q = dib.GetPaletteColor(5);
    EXPECT_EQ((200 * 90 + 255 * 10) / 100, q.rgbRed);
    EXPECT_EQ((100 * 90 + 255 * 10) / 100, q.rgbGreen);
    EXPECT_EQ((0 * 90 + 255 * 10) / 100, q.rgbBlue);
    dib.BlendPalette(RGB(0, 0, 0), 400);  // capped at 100 %
    EXPECT_EQ(0, dib.GetPaletteColor(5).rgbRed);
    CDibImage copy;
    ASSERT_TRUE(copy.Clone(&dib));
    EXPECT_EQ(0, memcmp(copy.GetBits(), dib.GetBits(), 48));
    EXPECT_EQ(nullptr, CDibImage().GetBits());
}

TEST(ImageButtonSetters, StatusNumbersAndBoundedCopies)
{
    CImageButton b;
    EXPECT_EQ(BTNST_INVALIDINDEX, b.SetColor(6, 0, FALSE));
    EXPECT_EQ(BTNST_OK, b.SetColor(5, RGB(1, 2, 3), FALSE));
    EXPECT_EQ(RGB(1, 2, 3), b.GetColor(5));
    EXPECT_EQ(BTNST_BADPARAM, b.SetPressedStyle(2, FALSE));
    EXPECT_EQ(BTNST_OK, b.SetPressedStyle(1, FALSE));
    EXPECT_EQ(CSize(0, 2), b.GetPressedOffset());
    // Outside check-box mode SetCheck changes nothing.
    EXPECT_EQ(BTNST_OK, b.SetCheck(1, FALSE));
    EXPECT_EQ(0, b.GetCheck());
    // Long addresses and sound names are cut to 259 units and terminated.
    std::wstring longText(600, L'x');
    b.SetURL(longText.c_str());
    EXPECT_EQ(259u, wcslen(b.GetURL()));
    b.SetStateSound(longText.c_str(), nullptr, TRUE, FALSE);
    EXPECT_EQ(259u, wcslen(b.GetSoundName(TRUE)));
    b.SetURL(nullptr);
    EXPECT_EQ(0u, wcslen(b.GetURL()));
    EXPECT_EQ(BTNST_OK, b.SetStateBitmaps(nullptr, 0));
    // A handle that is no bitmap is refused.
    EXPECT_EQ(BTNST_INVALIDBITMAP, b.SetStateBitmaps(reinterpret_cast<HBITMAP>(INT_PTR(0x1234)), 0));
}

TEST(IconMenuTheme, ThemeValueNeedNotBeTerminated)
{
    struct Case
    {
        const wchar_t* text;
        bool terminated;
        BOOL classic;
    } cases[] = {
        {L"C:\\WINDOWS\\Resources\\Themes\\Windows Classic.theme", false, TRUE},
        {L"C:\\WINDOWS\\Resources\\Themes\\windows classic.THEME", true, TRUE},
        {L"C:\\WINDOWS\\Resources\\Themes\\Luna.theme", false, FALSE},
        {L"Classic.theme", true, FALSE},
        {L"", true, FALSE},
    };
    for (const Case& c : cases) {
        // The value as the registry hands it over: followed by junk, not by a terminator.
        std::vector<BYTE> buf(520, 0xAB);
        size_t bytes = wcslen(c.text) * 2 + (c.terminated ? 2 : 0);
        memcpy(buf.data(), c.text, wcslen(c.text) * 2);
        if (c.terminated)
            buf[bytes - 1] = buf[bytes - 2] = 0;
        EXPECT_EQ(c.classic, CIconMenu::ThemeNameIsClassic(buf.data(), DWORD(bytes))) << c.text;
    }
    EXPECT_FALSE(CIconMenu::ThemeNameIsClassic(nullptr, 0));
    // Wine reports an NT 6 system: version code 1, so the classic look is drawn.
    EXPECT_EQ(1, CIconMenu::GetVersionCode());
}
