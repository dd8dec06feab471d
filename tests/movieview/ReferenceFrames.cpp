/*
 * Renders a movie through the test host into bits of the screen's pixel format and turns each
 * frame into 0x00RRGGBB pixels. ReferenceFrames reads the stage size from the movie header and
 * opens the movie in a ScreenFormatHost. It paints the first frame, then steps and paints before
 * snapping each later one. Snap reads every pixel through PixelColor, which decodes paletted, 555,
 * 24-bit and four-byte rows.
 */
#include "ReferenceFrames.h"

#include "MovieCtrl/win32/SNativeBits.h"
#include "support/STestHost.h"

namespace movieview {

namespace {

// The test host, with bits in the screen's format (its own palette on paletted screens).
class ScreenFormatHost : public movie_test::TestHost
{
public:
    using TestHost::TestHost;
    // The colour table for paletted bits; when null, the system colour table is read instead.
    const movie::SColorTable* palette = nullptr;
    bool CreateHostBits(movie::CBitBuffer* b, const movie::SRect& client) override
    {
        SSurfaceFormat f = SurfaceFormatForDepth(GetScreenDepth());
        movie::SColorTable table;
        // Formats at or below kPix8 get a colour table; any other format gets none.
        bool paletted = f.format <= movie::kPix8;
        if (paletted && palette)
            table = *palette;
        else if (paletted)
            GetSystemColorTable(&table);
        return b->CreateBits(uint32_t(client.xmax - client.xmin), uint32_t(client.ymax - client.ymin), f.format,
                             paletted ? &table : nullptr, true);
    }
};

uint32_t PixelColor(const movie::CBitBuffer& b, uint32_t x, uint32_t y)
{
    const uint8_t* row = b.Row(y);
    switch (b.format)
    {
    case movie::kPix8:
    {
        // A paletted pixel is an index into the colour table; the top byte of the entry is masked
        // off.
        uint32_t c = b.colorInfo->table.colors[row[x]];
        return c & 0xFFFFFF;
    }
    case movie::kPix555:
    {
        // The 16-bit pixel is stored low byte first.
        uint16_t v = uint16_t(row[2 * x] | row[2 * x + 1] << 8);
        // Five bits a channel, kept as they are (the capture is compared in the same terms).
        return uint32_t((v >> 10) & 31) << 16 | uint32_t((v >> 5) & 31) << 8 | (v & 31);
    }
    case movie::kPix24:
        // Bytes are stored blue, green, red.
        return uint32_t(row[3 * x + 2]) << 16 | uint32_t(row[3 * x + 1]) << 8 | row[3 * x];
    default:
    {
        // Any other format is read as four bytes a pixel, blue, green, red, with the fourth byte
        // ignored.
        const uint8_t* p = row + 4 * x;
        return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
    }
}

void Snap(const movie::CBitBuffer& b, int w, int h, Frame* f)
{
    f->width = w;
    f->height = h;
    f->rgb.resize(size_t(w) * size_t(h));
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            f->rgb[size_t(y) * size_t(w) + size_t(x)] = PixelColor(b, uint32_t(x), uint32_t(y));
}

}  // namespace

bool ReferenceFrames(const std::vector<uint8_t>& movie, int frames, bool highQuality, std::vector<Frame>* out,
                     std::string* error, const movie::SColorTable* palette)
{
    out->clear();
    ::STimeline header;
    // Only up to the first 64 bytes are parsed, which is all the header check here needs.
    header.AppendMovieData(movie.data(), uint32_t(std::min<size_t>(movie.size(), 64)));
    if (header.error || !header.headerParsed)
    {
        *error = "not a movie";
        return false;
    }
    // movieRect is divided by 20 to get pixels: xmin 0 and xmax 11000 give a width of 550.
    int w = (header.movieRect[1] - header.movieRect[0]) / 20;
    int h = (header.movieRect[3] - header.movieRect[2]) / 20;
    ScreenFormatHost host{uint32_t(w), uint32_t(h)};
    host.palette = palette;
    host.AddMovie("movie.swf", movie);
    host.Open("movie.swf");
    if (!highQuality)
        host.ControlLowQuality();
    host.Paint(true);
    // Without a started movie there would be nothing to snap.
    if (!host.movieStarted)
    {
        *error = "the movie does not start";
        return false;
    }
    for (int f = 0; f < frames; f++)
    {
        // Frame 0 is the opening paint; each later frame steps once and paints, so three frames
        // take two steps.
        if (f > 0)
        {
            host.StepFrame();
            host.Paint();
        }
        if (!host.bits.BitsValid())
        {
            *error = "no bits";
            return false;
        }
        Frame frame;
        Snap(host.bits, w, h, &frame);
        out->push_back(std::move(frame));
    }
    return true;
}

}  // namespace movieview
