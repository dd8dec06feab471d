// Movies written by ffmpeg's SWF muxer: every JPEG2 bitmap must decode exactly
// as djpeg decodes the same JPEG.
#include "MovieCtrl/swf/STimeline.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

namespace {

#ifndef _WIN32
// Returns true only when the command exits with status zero. Its output and errors go to
// /dev/null, so a probe such as "ffmpeg -version" prints nothing.
bool Shell(const std::string& cmd)
{
    return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0;
}

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Binary PPM (P6, maxval 255) as RGB bytes.
bool ReadPpm(const std::string& path, int* w, int* h, std::vector<uint8_t>* rgb)
{
    std::vector<uint8_t> f = ReadFile(path);
    int maxval = 0, fields = 0;
    // Reading starts after the two magic bytes. Width, height and maxval are then taken in that
    // order through the out pointers.
    size_t i = 2;
    int* out[3] = {w, h, &maxval};
    if (f.size() < 2 || f[0] != 'P' || f[1] != '6')
        return false;
    while (fields < 3 && i < f.size()) {
        // A '#' comment runs to the end of its line; the newline is then skipped by the i++ below.
        if (f[i] == '#') {
            while (i < f.size() && f[i] != '\n')
                i++;
        } else if (f[i] >= '0' && f[i] <= '9') {
            int v = 0;
            while (i < f.size() && f[i] >= '0' && f[i] <= '9')
                v = v * 10 + (f[i++] - '0');
            *out[fields++] = v;
            // This skips the i++ so that the byte ending the number is looked at as a separator on
            // the next pass.
            continue;
        }
        i++;
    }
    i++;  // the single white-space byte before the samples
    // If the header's last byte is also the file's last byte, i equals the size and the sample
    // data is empty, so the size check below fails.
    if (i > f.size())
        return false;
    rgb->assign(f.begin() + static_cast<long>(i), f.end());
    // A 160x120 picture must carry exactly 160*120*3 = 57600 sample bytes.
    return maxval == 255 && rgb->size() == static_cast<size_t>(*w) * *h * 3;
}
#endif

TEST(FfmpegMovie, Jpeg2BitmapsMatchDjpegExactly)
{
#ifdef _WIN32
    GTEST_SKIP() << "reference tools run natively";
#else
    // djpeg reads /dev/null so that its version probe does not wait on standard input.
    if (!Shell("ffmpeg -version") || !Shell("djpeg -version </dev/null"))
        GTEST_SKIP() << "ffmpeg or djpeg missing";
    char dir[] = "/tmp/intake-ffmpeg-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string d = dir, swf = d + "/out.swf";
    // One second of the test source at 10 frames per second gives the 10 JPEG2 bitmaps counted at
    // the end.
    ASSERT_TRUE(Shell("ffmpeg -nostdin -y -f lavfi -i testsrc=size=160x120:rate=10 -t 1 -c:v mjpeg -f swf " + swf));
    std::vector<uint8_t> movie = ReadFile(swf);
    ASSERT_GT(movie.size(), 100u);

    STimeline tl;
    tl.AppendMovieData(movie.data(), static_cast<uint32_t>(movie.size()));
    ASSERT_EQ(tl.error, 0);
    // movieRect is in twips, 20 to the pixel: 3200 / 20 = 160.
    EXPECT_EQ(tl.movieRect[1] / 20, 160);
    EXPECT_EQ(tl.movieRect[3] / 20, 120);
    EXPECT_EQ(tl.framesLoaded, kFramesAllLoaded);
    // ffmpeg redefines and frees its bitmap per frame: decode each one as it is defined.
    int checked = 0;
    // The guard bounds the loop even if ProcessTag kept returning 0.
    for (int guard = 0; guard < 100000 && tl.ProcessTag() == 0; guard++) {
        if (tl.tagCode != 21)
            continue;
        // This reads the current tag's header again to get its body range; the body's first word
        // is the character id.
        SBitReader r(tl.script, tl.tagStart, tl.scriptLength);
        uint32_t s, e;
        r.ReadTagHeader(tl.scriptLength, &s, &e);
        SCharDef* ch = tl.FindCharacter(r.GetWord());
        ASSERT_NE(ch, nullptr);
        BuildBitmapChar(ch);
        ASSERT_NE(ch->pixmap.bits, nullptr);
        // The body starts with an empty SOI/EOI pair; djpeg takes the image after it.
        uint32_t body = r.Pos();
        ASSERT_GE(e - body, 4u);
        ASSERT_EQ(tl.script[body + 0], 0xFF);
        ASSERT_EQ(tl.script[body + 1], 0xD8);
        ASSERT_EQ(tl.script[body + 2], 0xFF);
        ASSERT_EQ(tl.script[body + 3], 0xD9);
        std::string jpg = d + "/f.jpg", ppm = d + "/f.ppm";
        {
            std::ofstream f(jpg, std::ios::binary);
            // The bytes written skip the 4-byte SOI/EOI pair, so djpeg sees only the real image.
            f.write(reinterpret_cast<const char*>(tl.script + body + 4), e - body - 4);
        }
        ASSERT_TRUE(Shell("djpeg -ppm -outfile " + ppm + " " + jpg));
        int w = 0, h = 0;
        std::vector<uint8_t> rgb;
        ASSERT_TRUE(ReadPpm(ppm, &w, &h, &rgb));
        ASSERT_EQ(w, ch->pixmap.width);
        ASSERT_EQ(h, ch->pixmap.height);
        int diff = 0;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                uint32_t px = PixmapPointSample(&ch->pixmap, x, y);
                const uint8_t* ref = &rgb[(static_cast<size_t>(y) * w + x) * 3];
                // The expected pixel is the reference RGB made opaque, in the same 0xAARRGGBB
                // layout that PixmapPointSample returns.
                uint32_t want = 0xFF000000u | (uint32_t(ref[0]) << 16) | (uint32_t(ref[1]) << 8) | ref[2];
                diff += px != want;
            }
        EXPECT_EQ(diff, 0) << "bitmap " << checked;
        checked++;
    }
    EXPECT_EQ(checked, 10);
    Shell("rm -rf " + d);
#endif
}

}  // namespace
