#include "MovieCtrl/swf/CJpegDecoder.h"
#include "MovieCtrl/swf/STimeline.h"
#include "JpegBytes.h"
#include "SwfBytes.h"

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>

namespace {

std::vector<uint8_t> Gradient(int w, int h, int components)
{
    std::vector<uint8_t> p(static_cast<size_t>(w) * h * components);
    for (size_t i = 0; i < p.size(); i++)
        p[i] = static_cast<uint8_t>((i * 7) & 255);
    return p;
}

// Runs a one-tag-per-character movie and returns the decoded bitmap id.
struct BitmapMovie {
    STimeline tl;
    explicit BitmapMovie(const SwfBytes& tags)
    {
        SwfBytes t = tags;
        t.Tag(1, {}).Tag(0, {});
        std::vector<uint8_t> m = Movie(t.b);
        tl.AppendMovieData(m.data(), static_cast<uint32_t>(m.size()));
        tl.RunToFrame(0);
    }
    const SPixmap* Build(uint16_t id)
    {
        SCharDef* ch = tl.FindCharacter(id);
        if (!ch)
            return nullptr;
        BuildBitmapChar(ch);
        return &ch->pixmap;
    }
};

std::vector<uint8_t> Body(uint16_t id, const std::vector<uint8_t>& rest)
{
    return SwfBytes().U16(id).Bytes(rest).b;
}

TEST(Lossless, PadByteOfTag20IsOpaqueAndTag36KeepsAlpha)
{
    std::vector<uint8_t> argb = {0x00, 0x10, 0x20, 0x30, 0x80, 0x40, 0x20, 0x10};
    SwfBytes t;
    t.Tag(20, Body(1, SwfBytes().U8(5).U16(2).U16(1).Bytes(Deflate(argb)).b));
    t.Tag(36, Body(2, SwfBytes().U8(5).U16(2).U16(1).Bytes(Deflate(argb)).b));
    BitmapMovie m(t);
    const SPixmap* a = m.Build(1);
    ASSERT_NE(a->bits, nullptr);
    EXPECT_EQ(PixmapPointSample(a, 0, 0), 0xFF102030u);
    EXPECT_EQ(PixmapPointSample(a, 1, 0), 0xFF402010u);
    EXPECT_FALSE(a->hasAlpha);
    const SPixmap* b = m.Build(2);
    EXPECT_EQ(PixmapPointSample(b, 1, 0), 0x80402010u);
    EXPECT_TRUE(b->hasAlpha);
    EXPECT_TRUE(m.tl.FindCharacter(2)->bitmapAlpha);
}

TEST(Lossless, ShortAndLongTagHeadersDecodeAlike)
{
    std::vector<uint8_t> argb = {0xFF, 1, 2, 3, 0xFF, 4, 5, 6};
    std::vector<uint8_t> body = SwfBytes().U8(5).U16(2).U16(1).Bytes(Deflate(argb)).b;
    SwfBytes t;
    t.Tag(36, Body(1, body)).Tag(36, Body(2, body), true);
    BitmapMovie m(t);
    const SPixmap* a = m.Build(1);
    const SPixmap* b = m.Build(2);
    ASSERT_NE(a->bits, nullptr);
    ASSERT_NE(b->bits, nullptr);
    EXPECT_EQ(PixmapPointSample(a, 1, 0), 0xFF040506u);
    EXPECT_EQ(PixmapPointSample(b, 1, 0), 0xFF040506u);
}

TEST(Lossless, PaletteRowsPaddedAndTableZeroFilled)
{
    // Two colours (red, green), then 1 pixel wide rows of 4 bytes; index 9 is beyond the table.
    std::vector<uint8_t> raw = {255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 1, 0, 0, 0, 9, 0, 0, 0};
    SwfBytes t;
    t.Tag(20, Body(3, SwfBytes().U8(3).U16(1).U16(3).U8(1).Bytes(Deflate(raw)).b));
    BitmapMovie m(t);
    const SPixmap* p = m.Build(3);
    ASSERT_NE(p->bits, nullptr);
    EXPECT_EQ(p->rowBytes, 4);
    EXPECT_EQ(PixmapPointSample(p, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(PixmapPointSample(p, 0, 1), 0xFF00FF00u);
    EXPECT_EQ(PixmapPointSample(p, 0, 2), 0u);
    EXPECT_EQ(PixmapPointSample(p, 5, -3), 0xFFFF0000u);  // clamped
}

TEST(Lossless, FifteenBitPixelsAndBadSizes)
{
    std::vector<uint8_t> raw = {0x7F, 0xFF, 0x00, 0x00};
    SwfBytes t;
    t.Tag(20, Body(4, SwfBytes().U8(4).U16(1).U16(1).Bytes(Deflate(raw)).b));
    t.Tag(20, Body(5, SwfBytes().U8(5).U16(0).U16(1).Bytes(Deflate(raw)).b));
    t.Tag(20, Body(6, SwfBytes().U8(5).U16(9000).U16(1).Bytes(Deflate(raw)).b));
    t.Tag(20, Body(7, SwfBytes().U8(5).U16(64).U16(64).Bytes(Deflate(raw)).b));  // ends early
    t.Tag(20, Body(8, SwfBytes().U8(7).U16(1).U16(1).Bytes(Deflate(raw)).b));
    BitmapMovie m(t);
    EXPECT_EQ(PixmapPointSample(m.Build(4), 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(m.Build(5)->bits, nullptr);
    EXPECT_EQ(m.Build(6)->bits, nullptr);
    EXPECT_NE(m.Build(7)->bits, nullptr);
    EXPECT_EQ(m.Build(8)->bits, nullptr);
}

TEST(Jpeg, Jpeg2WithEmptySoiEoiPairAndGreyImages)
{
    std::vector<uint8_t> rgb = EncodeJpeg(33, 17, 3, Gradient(33, 17, 3));
    std::vector<uint8_t> grey = EncodeJpeg(40, 8, 1, Gradient(40, 8, 1));
    SwfBytes t;
    t.Tag(21, Body(1, SwfBytes().U8(0xFF).U8(0xD8).U8(0xFF).U8(0xD9).Bytes(rgb).b));
    t.Tag(21, Body(2, rgb));
    t.Tag(21, Body(3, grey));
    BitmapMovie m(t);
    const SPixmap* a = m.Build(1);
    const SPixmap* b = m.Build(2);
    ASSERT_NE(a->bits, nullptr);
    ASSERT_NE(b->bits, nullptr);
    EXPECT_EQ(a->width, 33);
    EXPECT_EQ(a->height, 17);
    EXPECT_EQ(0, memcmp(a->bits, b->bits, static_cast<size_t>(a->rowBytes) * a->height));
    const SPixmap* g = m.Build(3);
    ASSERT_NE(g->bits, nullptr);
    uint32_t px = PixmapPointSample(g, 39, 7);
    EXPECT_EQ(px >> 24, 0xFFu);
    EXPECT_EQ((px >> 16) & 255, px & 255);
}

TEST(Jpeg, BrokenAndOversizedImagesLeaveNoBits)
{
    std::vector<uint8_t> rgb = EncodeJpeg(16, 16, 3, Gradient(16, 16, 3));
    std::vector<uint8_t> broken(rgb.begin(), rgb.begin() + 30);
    std::vector<uint8_t> garbage = rgb;
    for (size_t i = 20; i < garbage.size(); i += 3)
        garbage[i] = 0xFF;
    std::vector<uint8_t> wide = EncodeJpeg(9000, 8, 1, std::vector<uint8_t>(9000 * 8, 128));
    SwfBytes t;
    t.Tag(21, Body(1, broken));
    t.Tag(21, Body(2, garbage));
    t.Tag(21, Body(3, wide));
    t.Tag(6, Body(4, rgb));  // DefineBits with no JPEGTables in the movie
    BitmapMovie m(t);
    EXPECT_EQ(m.Build(1)->bits, nullptr);
    // Whatever libjpeg makes of the damaged data, a picture has the image's size.
    const SPixmap* damaged = m.Build(2);
    if (damaged->bits) {
        EXPECT_EQ(damaged->width, 16);
        EXPECT_EQ(damaged->height, 16);
    }
    EXPECT_EQ(m.Build(3)->bits, nullptr);
    EXPECT_EQ(m.Build(4)->bits, nullptr);
}

TEST(Jpeg, Jpeg3AlphaClampsColourAndStaysInsideTheBitmap)
{
    std::vector<uint8_t> white = EncodeJpeg(4, 2, 3, std::vector<uint8_t>(4 * 2 * 3, 255));
    std::vector<uint8_t> alpha = {0, 128, 255, 7, 9, 9, 9, 9, 1, 2, 3, 4, 5, 6};  // more than 4x2
    SwfBytes t;
    t.Tag(35, Body(1, SwfBytes().U32(static_cast<uint32_t>(white.size())).Bytes(white).Bytes(Deflate(alpha)).b));
    t.Tag(35, Body(2, SwfBytes().U32(0xFFFFFF00u).Bytes(white).b));  // offset past the tag
    t.Tag(35, Body(3, SwfBytes().U32(10).Bytes(white).b));           // no image: no alpha either
    BitmapMovie m(t);
    const SPixmap* p = m.Build(1);
    ASSERT_NE(p->bits, nullptr);
    EXPECT_EQ(PixmapPointSample(p, 0, 0), 0u);
    EXPECT_EQ(PixmapPointSample(p, 1, 0), 0x80808080u);
    EXPECT_EQ(PixmapPointSample(p, 2, 0) >> 24, 255u);
    EXPECT_EQ(PixmapPointSample(p, 3, 1), 0x09090909u);
    EXPECT_TRUE(p->hasAlpha);
    EXPECT_NE(m.Build(2)->bits, nullptr);
    EXPECT_EQ(m.Build(3)->bits, nullptr);
}

TEST(Jpeg, SharedTablesDecodeDefineBits)
{
    // Split one stream at its first frame marker: tables before, image after.
    std::vector<uint8_t> full = EncodeJpeg(8, 8, 3, Gradient(8, 8, 3));
    size_t sof = 2;
    while (sof + 1 < full.size() && !(full[sof] == 0xFF && full[sof + 1] == 0xC0))
        sof += 2 + (full[sof + 2] << 8 | full[sof + 3]);
    std::vector<uint8_t> tables(full.begin(), full.begin() + static_cast<long>(sof));
    tables.push_back(0xFF);
    tables.push_back(0xD9);
    std::vector<uint8_t> image = {0xFF, 0xD8};
    image.insert(image.end(), full.begin() + static_cast<long>(sof), full.end());
    SwfBytes t;
    t.Tag(8, tables).Tag(6, Body(1, image)).Tag(21, Body(2, full));
    BitmapMovie m(t);
    const SPixmap* a = m.Build(1);
    const SPixmap* b = m.Build(2);
    ASSERT_NE(a->bits, nullptr);
    ASSERT_NE(b->bits, nullptr);
    EXPECT_EQ(0, memcmp(a->bits, b->bits, 8 * 8 * 4));
}

// Offset of the frame header's height field (after FF C0, length, precision), or 0.
size_t SofHeightAt(const std::vector<uint8_t>& j)
{
    size_t p = 2;
    while (p + 4 < j.size() && j[p] == 0xFF) {
        if (j[p + 1] == 0xC0)
            return p + 5;
        p += 2 + (j[p + 2] << 8 | j[p + 3]);
    }
    return 0;
}

TEST(Jpeg, FourComponentZeroAndOversizedFramesAreRefused)
{
    std::vector<uint8_t> cmyk = EncodeJpeg(8, 8, 4, Gradient(8, 8, 4));
    std::vector<uint8_t> rgb = EncodeJpeg(8, 8, 3, Gradient(8, 8, 3));
    size_t h = SofHeightAt(rgb);
    ASSERT_NE(h, 0u);
    std::vector<uint8_t> zero = rgb, tall = rgb, tallest = rgb;
    zero[h] = zero[h + 1] = 0;           // height 0: libjpeg's own error path
    tall[h] = 0x20, tall[h + 1] = 0x01;  // height 8193
    tallest[h] = 0x20, tallest[h + 1] = 0x00;  // height 8192 is still allowed
    zero[h + 2] = zero[h + 3] = 0;       // width 0 too
    SwfBytes t;
    t.Tag(21, Body(1, cmyk));
    t.Tag(21, Body(2, zero));
    t.Tag(21, Body(3, tall));
    t.Tag(21, Body(4, tallest));
    t.Tag(21, Body(5, rgb));
    BitmapMovie m(t);
    EXPECT_EQ(m.Build(1)->bits, nullptr);  // no CMYK conversion: refused
    EXPECT_EQ(m.Build(2)->bits, nullptr);
    EXPECT_EQ(m.Build(3)->bits, nullptr);
    const SPixmap* big = m.Build(4);
    // The image data ends after 8 rows; the rest of the 8 x 8192 bitmap is what libjpeg fills in.
    ASSERT_NE(big->bits, nullptr);
    EXPECT_EQ(big->height, 8192);
    EXPECT_EQ(big->rowBytes, 8 * 4);
    // A failure leaves nothing behind for the next image.
    ASSERT_NE(m.Build(5)->bits, nullptr);
    EXPECT_EQ(m.Build(5)->width, 8);
}

// A whole JPEG split as a movie shares it: the tables (up to the frame header, closed by an EOI)
// and the image (an SOI, then the frame on).
struct SharedJpeg {
    std::vector<uint8_t> tables, image;
};
SharedJpeg SplitJpeg(const std::vector<uint8_t>& full)
{
    size_t sof = SofHeightAt(full) - 5;
    SharedJpeg j;
    j.tables.assign(full.begin(), full.begin() + static_cast<long>(sof));
    j.tables.insert(j.tables.end(), {0xFF, 0xD9});
    j.image = {0xFF, 0xD8};
    j.image.insert(j.image.end(), full.begin() + static_cast<long>(sof), full.end());
    return j;
}

TEST(Jpeg, BrokenImageLeavesTheSharedTablesUsable)
{
    // Shared tables, then a DefineBits whose image is cut short inside its frame header: the
    // error leaves the decoder by its escape; the tables are set up again for the next image.
    const SharedJpeg j = SplitJpeg(EncodeJpeg(8, 8, 3, Gradient(8, 8, 3)));
    std::vector<uint8_t> cut = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 0x08};
    SwfBytes t;
    t.Tag(8, j.tables).Tag(6, Body(1, j.image)).Tag(6, Body(2, cut)).Tag(6, Body(3, j.image));
    BitmapMovie m(t);
    ASSERT_NE(m.Build(1)->bits, nullptr);
    ASSERT_NE(m.tl.jpegTables, nullptr);
    EXPECT_TRUE(m.tl.jpegTables->Ready());
    EXPECT_EQ(m.Build(2)->bits, nullptr);
    const SPixmap* third = m.Build(3);
    ASSERT_NE(third->bits, nullptr);
    EXPECT_EQ(std::memcmp(third->bits, m.Build(1)->bits, static_cast<size_t>(third->rowBytes) * 8), 0);
    EXPECT_TRUE(m.tl.jpegTables->Ready());
}

TEST(Jpeg, OnlyTheFirstTablesTagIsTheMovies)
{
    // Later tables tags are ignored, whether the first one was read or not; a movie repeating a
    // broken one thousands of times sets up (and fails) once a pass.
    const SharedJpeg j = SplitJpeg(EncodeJpeg(8, 8, 3, Gradient(8, 8, 3)));
    const std::vector<uint8_t> broken = {0x00, 0x01, 0x02};
    struct Case {
        std::vector<uint8_t> first, second;
        bool decodes;
    } cases[] = {{j.tables, broken, true}, {broken, j.tables, false}, {broken, broken, false}};
    for (const Case& c : cases) {
        SwfBytes t;
        t.Tag(8, c.first).Tag(8, c.second).Tag(6, Body(1, j.image));
        BitmapMovie m(t);
        EXPECT_EQ(m.Build(1)->bits != nullptr, c.decodes);
        EXPECT_TRUE(m.tl.jpegTablesSeen);
    }
}

}  // namespace

// The decoded pictures of a movie's bitmaps stay within its bound: a picture beyond is not decoded
// (lossless or JPEG), and freeing a bitmap character gives its bytes back.
TEST(Bitmaps, DecodedPicturesStayWithinTheMovieBound)
{
    std::vector<uint8_t> lossless = SwfBytes().U8(5).U16(256).U16(256).Bytes(Deflate(Gradient(256, 256, 4))).b;
    SwfBytes t;
    t.Tag(20, Body(1, lossless)).Tag(20, Body(2, lossless)).Tag(20, Body(3, lossless));
    t.Tag(21, Body(4, EncodeJpeg(64, 64, 3, Gradient(64, 64, 3))));
    t.Tag(21, Body(5, EncodeJpeg(128, 256, 3, Gradient(128, 256, 3))));
    BitmapMovie m(t);
    const uint64_t kPicture = 256 * 256 * 4, kSmall = 64 * 64 * 4;
    m.tl.bitmapBudget = 2 * kPicture + 100000;
    EXPECT_NE(m.Build(1)->bits, nullptr);
    EXPECT_NE(m.Build(2)->bits, nullptr);
    EXPECT_EQ(m.Build(3)->bits, nullptr);
    EXPECT_NE(m.Build(4)->bits, nullptr);
    EXPECT_EQ(m.tl.bitmapBytes, 2 * kPicture + kSmall);
    EXPECT_EQ(m.Build(5)->bits, nullptr);  // 128 KiB: more than the room left
    EXPECT_EQ(m.tl.bitmapsRefused, 2u);
    m.tl.FreeCharacter(1);
    EXPECT_EQ(m.tl.bitmapBytes, kPicture + kSmall);
    EXPECT_NE(m.Build(3)->bits, nullptr);
    EXPECT_EQ(m.tl.bitmapBytes, 2 * kPicture + kSmall);
}
