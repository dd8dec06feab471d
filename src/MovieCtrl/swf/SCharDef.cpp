#include "MovieCtrl/swf/SCharDef.h"

#include "MovieCtrl/swf/CJpegDecoder.h"
#include "MovieCtrl/swf/STimeline.h"

#include <cstring>
#include <zlib.h>

#include "MovieCtrl/geom/STrace.h"

namespace {
constexpr uint32_t kInflatePiece = 2048;

// Inflates into out until it is full or the stream ends; returns the bytes made.
uint32_t InflateInto(z_stream& zs, uint8_t* out, uint32_t size, int* status)
{
    zs.next_out = out;
    zs.avail_out = size;
    while (zs.avail_out > 0) {
        *status = inflate(&zs, Z_NO_FLUSH);
        if (*status != Z_OK)
            break;
    }
    return size - zs.avail_out;
}

// Opaque black 32-bit pixels over n bytes (a multiple of 4), in copies of doubling length.
void FillOpaqueBlack(uint8_t* p, uint32_t n)
{
    if (n < 4)
        return;
    const uint8_t pixel[4] = {0, 0, 0, 0xFF};
    std::memcpy(p, pixel, 4);
    for (uint32_t done = 4; done < n; done *= 2)
        std::memcpy(p + done, p, done < n - done ? done : n - done);
}

// Decoded pictures beyond the movie's bound are refused; the first refusal is traced.
void BitmapRefused(STimeline* tl)
{
    if (!tl->bitmapsRefused++)
        movie::Trace("movie: bitmaps beyond %llu bytes of decoded pictures are not decoded",
                     static_cast<unsigned long long>(tl->bitmapBudget));
}

bool BitmapFits(STimeline* tl, uint64_t bytes)
{
    if (bytes <= tl->bitmapBudget && tl->bitmapBytes <= tl->bitmapBudget - bytes)
        return true;
    BitmapRefused(tl);
    return false;
}

void DecodeLossless(SCharDef* ch, SBitReader& r)
{
    int format = r.GetByte();
    int width = r.GetWord();
    int height = r.GetWord();
    int colors = format == kPixmap8 ? r.GetByte() + 1 : 0;
    if (r.Overrun() || (format != kPixmap8 && format != kPixmap16 && format != kPixmap32))
        return;
    if (width <= 0 || height <= 0 || width > kPixmapMaxSide || height > kPixmapMaxSide)
        return;
    if (!BitmapFits(ch->timeline, static_cast<uint64_t>(PixmapRowBytes(format, width)) * height))
        return;
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    zs.next_in = const_cast<Bytef*>(r.Base() + r.Pos());
    zs.avail_in = r.Left();
    if (inflateInit(&zs) != Z_OK)
        return;
    bool withAlpha = ch->tagCode == kTagDefineBitsLossless2;
    int status = Z_OK;
    // Entries past the stated count stay zero: transparent black.
    uint32_t table[257] = {};
    if (format == kPixmap8) {
        uint8_t raw[256 * 4];
        uint32_t entry = withAlpha ? 4 : 3;
        uint32_t got = InflateInto(zs, raw, colors * entry, &status);
        for (uint32_t i = 0; i < static_cast<uint32_t>(colors) && (i + 1) * entry <= got; i++) {
            const uint8_t* e = raw + i * entry;
            uint32_t a = withAlpha ? e[3] : 255;
            table[1 + i] = (a << 24) | (uint32_t(e[0]) << 16) | (uint32_t(e[1]) << 8) | e[2];
        }
        table[0] = static_cast<uint32_t>(colors);
    }
    if (PixmapInit(&ch->pixmap, format, width, height, format == kPixmap8 ? table : nullptr)) {
        SPixmap& pm = ch->pixmap;
        uint32_t size = static_cast<uint32_t>(pm.rowBytes) * static_cast<uint32_t>(pm.height);
        pm.lockCount++;
        uint32_t made = status == Z_OK ? InflateInto(zs, pm.bits, size, &status) : 0;
        pm.lockCount--;
        // Rows the data did not reach stay zero (swapping them would change nothing): a short
        // stream costs the work of what it holds, not of the picture it claims.
        made = made + 3 < size ? (made + 3) & ~3u : size;
        PixmapSwapBytes(pm.bits, made, format);
        if (format == kPixmap32 && !withAlpha) {
            // Tag 20 carries a pad byte of 0 where alpha would be: opaque.
            for (uint32_t i = 3; i < made; i += 4)
                pm.bits[i] = 0xFF;
            FillOpaqueBlack(pm.bits + made, size - made);
        }
        pm.hasAlpha = pm.hasAlpha || (withAlpha && format == kPixmap32);
    }
    inflateEnd(&zs);
}

void ApplyJpegAlpha(SPixmap& pm, const uint8_t* data, uint32_t length)
{
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    zs.next_in = const_cast<Bytef*>(data);
    zs.avail_in = length;
    if (inflateInit(&zs) != Z_OK)
        return;
    uint64_t want = static_cast<uint64_t>(pm.width) * static_cast<uint64_t>(pm.height);
    uint64_t done = 0;
    uint8_t piece[kInflatePiece];
    int status = Z_OK;
    while (done < want && status == Z_OK) {
        uint32_t n = want - done < kInflatePiece ? static_cast<uint32_t>(want - done) : kInflatePiece;
        uint32_t got = InflateInto(zs, piece, n, &status);
        for (uint32_t i = 0; i < got; i++, done++) {
            uint64_t y = done / static_cast<uint64_t>(pm.width), x = done % static_cast<uint64_t>(pm.width);
            uint8_t* px = pm.bits + y * static_cast<uint64_t>(pm.rowBytes) + 4 * x;
            uint8_t a = piece[i];
            for (int c = 0; c < 3; c++)
                if (px[c] > a)
                    px[c] = a;
            px[3] = a;
        }
        if (got < n)
            break;
    }
    pm.hasAlpha = true;
    inflateEnd(&zs);
}
}  // namespace

void BuildBitmapChar(SCharDef* ch)
{
    if (!ch || ch->kind != kCharBitmap || ch->pixmap.bits || !ch->timeline)
        return;
    STimeline* tl = ch->timeline;
    if (!tl->script || ch->tagEnd > tl->scriptLength)
        return;
    PixmapFree(&ch->pixmap);
    // Read the header again from the real tag start (short or long header alike).
    SBitReader r(tl->script, ch->tagStart, tl->scriptLength);
    uint32_t start, end;
    if (r.ReadTagHeader(tl->scriptLength, &start, &end) < 0 || end != ch->tagEnd)
        return;
    r.SetEnd(end);
    r.GetWord();
    uint64_t room = tl->bitmapBudget > tl->bitmapBytes ? tl->bitmapBudget - tl->bitmapBytes : 0;
    switch (ch->tagCode) {
    case kTagDefineBits:
        // A broken image takes the shared decoder down with it: its tables are read again, so
        // that the movie's other images still decode.
        if (tl->jpegTables && !tl->jpegTables->Ready())
            tl->jpegTables->Setup(tl->script, tl->jpegTablesPos, tl->jpegTablesEnd);
        if (tl->jpegTables && tl->jpegTables->Ready()) {
            tl->jpegTables->SetSource(tl->script, r.Pos(), end);
            if (!tl->jpegTables->Decode(&ch->pixmap, room) && tl->jpegTables->tooLarge)
                BitmapRefused(tl);
        }
        break;
    case kTagDefineBitsJpeg2: {
        CJpegDecoder dec;
        if (dec.Setup(tl->script, r.Pos(), end) && !dec.Decode(&ch->pixmap, room) && dec.tooLarge)
            BitmapRefused(tl);
        break;
    }
    case kTagDefineBitsJpeg3: {
        uint32_t offset = r.GetDWord();
        if (r.Overrun())
            break;
        if (offset > r.Left())
            offset = r.Left();  // the alpha offset may not leave the tag
        uint32_t jpegEnd = r.Pos() + offset;
        CJpegDecoder dec;
        if (!dec.Setup(tl->script, r.Pos(), jpegEnd))
            break;
        if (dec.Decode(&ch->pixmap, room) && ch->pixmap.bits)
            ApplyJpegAlpha(ch->pixmap, tl->script + jpegEnd, end - jpegEnd);
        else if (dec.tooLarge)
            BitmapRefused(tl);
        break;
    }
    case kTagDefineBitsLossless:
    case kTagDefineBitsLossless2:
        DecodeLossless(ch, r);
        break;
    default:
        break;
    }
    if (ch->pixmap.bits)
        tl->bitmapBytes += PixmapBytes(ch->pixmap);
}
