/*
 * Decodes JPEG data from a span of a byte buffer into 32-bit pixmaps through libjpeg. SJpegState
 * is a single calloc'd block that holds the decompressor, a silent error manager, a source manager
 * that copies the span in kSourceChunk pieces, and the jmp_buf. StateOf finds that block again
 * from the cinfo pointer that libjpeg hands to each callback. Setup must run first: it creates the
 * decompressor and reads either the tables or the first image header. SetSource points the decoder
 * at another span between images, and Decode reads one image. A libjpeg error longjmps back to the
 * setjmp in Setup or Decode, which destroys the decompressor, and Ready then reports false.
 */
#include "MovieCtrl/swf/CJpegDecoder.h"

#include "MovieCtrl/raster/SPixmap.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>

namespace {
constexpr uint32_t kSourceChunk = 512;
// After the span runs out, FillInput serves these two bytes so that libjpeg sees an end of image
// rather than a read failure.
const JOCTET kEoi[2] = {0xFF, 0xD9};
}

struct SJpegState {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    jpeg_source_mgr src;
    jmp_buf escape;
    bool created;
    bool headerPending;  // the first read found an image header already
    const uint8_t* base;
    // pos is the next byte of base to copy and end is one past the span; FillInput advances pos.
    uint32_t pos;
    uint32_t end;
    JOCTET buffer[kSourceChunk];
};

static SJpegState* StateOf(j_decompress_ptr cinfo)
{
    // This is valid only because cinfo is embedded in SJpegState, so libjpeg's pointer is the
    // address of that member.
    return reinterpret_cast<SJpegState*>(reinterpret_cast<char*>(cinfo) - offsetof(SJpegState, cinfo));
}

static void ErrorExit(j_common_ptr cinfo)
{
    // Never return to libjpeg: leave through the decoder's escape point.
    longjmp(StateOf(reinterpret_cast<j_decompress_ptr>(cinfo))->escape, 1);
}
// Warnings and traces produce no output, and a formatted message comes out as an empty string.
static void EmitMessage(j_common_ptr, int) {}
static void OutputMessage(j_common_ptr) {}
static void FormatMessage(j_common_ptr, char* buffer) { buffer[0] = 0; }
static void ResetErrorMgr(j_common_ptr) {}

static void InitSource(j_decompress_ptr) {}
static void TermSource(j_decompress_ptr) {}

static boolean FillInput(j_decompress_ptr cinfo)
{
    SJpegState* s = StateOf(cinfo);
    uint32_t left = s->pos < s->end ? s->end - s->pos : 0;
    if (left == 0) {
        // Out of data: an EOI marker lets libjpeg end the image.
        s->src.next_input_byte = kEoi;
        s->src.bytes_in_buffer = 2;
        return TRUE;
    }
    // n = min(left, 512); for example, with 1300 bytes left the reads take 512, 512 and then 276.
    uint32_t n = left < kSourceChunk ? left : kSourceChunk;
    std::memcpy(s->buffer, s->base + s->pos, n);
    s->pos += n;
    s->src.next_input_byte = s->buffer;
    s->src.bytes_in_buffer = n;
    return TRUE;
}

static void SkipInput(j_decompress_ptr cinfo, long n)
{
    SJpegState* s = StateOf(cinfo);
    if (n <= 0)
        return;
    // The loop refills until n fits in the buffer. Past the span each refill yields the 2-byte
    // EOI, so an oversized skip uses up those bytes and then stops inside the EOI.
    while (static_cast<unsigned long>(n) > s->src.bytes_in_buffer) {
        n -= static_cast<long>(s->src.bytes_in_buffer);
        FillInput(cinfo);
    }
    s->src.next_input_byte += n;
    s->src.bytes_in_buffer -= static_cast<size_t>(n);
}

// calloc zeroes the block, so created and headerPending start false. If the allocation fails, m_s
// is null, and every method checks for that.
CJpegDecoder::CJpegDecoder() : m_s(static_cast<SJpegState*>(std::calloc(1, sizeof(SJpegState)))) {}

CJpegDecoder::~CJpegDecoder()
{
    if (m_s && m_s->created)
        jpeg_destroy_decompress(&m_s->cinfo);
    std::free(m_s);
}

bool CJpegDecoder::Ready() const
{
    return m_s && m_s->created;
}

void CJpegDecoder::SetSource(const uint8_t* base, uint32_t pos, uint32_t end)
{
    if (!m_s)
        return;
    // A header left pending by Setup must be aborted, or the next Decode would skip reading its
    // own header.
    if (m_s->headerPending && m_s->created) {
        // The image header read with the tables belongs to the old source.
        jpeg_abort_decompress(&m_s->cinfo);
        m_s->headerPending = false;
    }
    m_s->base = base;
    m_s->pos = pos;
    // A null base gives an empty span, so the first fill serves EOI.
    m_s->end = base ? end : 0;
    m_s->src.next_input_byte = nullptr;
    m_s->src.bytes_in_buffer = 0;
}

bool CJpegDecoder::Setup(const uint8_t* base, uint32_t pos, uint32_t end)
{
    if (!m_s)
        return false;
    SJpegState* s = m_s;
    // Calling Setup again discards any earlier decompressor before the error manager is rebuilt.
    if (s->created) {
        jpeg_destroy_decompress(&s->cinfo);
        s->created = false;
    }
    s->headerPending = false;
    s->cinfo.err = jpeg_std_error(&s->err);
    s->err.error_exit = ErrorExit;
    s->err.emit_message = EmitMessage;
    s->err.output_message = OutputMessage;
    s->err.format_message = FormatMessage;
    s->err.reset_error_mgr = ResetErrorMgr;
    s->err.trace_level = 0;
    // The second return (nonzero) comes from ErrorExit. Any libjpeg failure below ends here with
    // the decoder not ready.
    if (setjmp(s->escape)) {
        if (s->created)
            jpeg_destroy_decompress(&s->cinfo);
        s->created = false;
        return false;
    }
    jpeg_create_decompress(&s->cinfo);
    s->created = true;
    s->src.init_source = InitSource;
    s->src.fill_input_buffer = FillInput;
    s->src.skip_input_data = SkipInput;
    s->src.resync_to_restart = jpeg_resync_to_restart;
    s->src.term_source = TermSource;
    s->cinfo.src = &s->src;
    SetSource(base, pos, end);
    // Tables first: a tables-only stream or an empty SOI/EOI pair ends here;
    // a stream that goes straight into an image keeps its header for Decode.
    if (jpeg_read_header(&s->cinfo, FALSE) == JPEG_HEADER_OK)
        s->headerPending = true;
    return true;
}

bool CJpegDecoder::Decode(SPixmap* pm, uint64_t maxBytes)
{
    // The pixmap is freed first, so every false return leaves it without bits.
    PixmapFree(pm);
    tooLarge = false;
    if (!Ready())
        return false;
    SJpegState* s = m_s;
    JSAMPLE* row = nullptr;
    // Volatile: these change between setjmp and a possible longjmp.
    JSAMPLE* volatile rowKeep = nullptr;
    if (setjmp(s->escape)) {
        std::free(rowKeep);
        PixmapFree(pm);
        jpeg_destroy_decompress(&s->cinfo);
        s->created = false;
        return false;
    }
    if (!s->headerPending)
        jpeg_read_header(&s->cinfo, TRUE);
    s->headerPending = false;
    JDIMENSION w = s->cinfo.image_width, h = s->cinfo.image_height;
    if (w == 0 || h == 0 || w > kPixmapMaxSide || h > kPixmapMaxSide ||
        (s->cinfo.num_components != 1 && s->cinfo.num_components != 3)) {
        // jpeg_abort_decompress keeps the decompressor usable for the next image, unlike the error
        // path, which destroys it.
        jpeg_abort_decompress(&s->cinfo);
        return false;
    }
    // The size check uses 4 bytes per output pixel in 64 bits. For example, 2000x1500 needs
    // 12,000,000 bytes, so a maxBytes of 10,000,000 sets tooLarge.
    if (static_cast<uint64_t>(w) * h * 4 > maxBytes) {
        tooLarge = true;
        jpeg_abort_decompress(&s->cinfo);
        return false;
    }
    // RGB output: grey images come out as three equal channels.
    s->cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&s->cinfo);
    if (s->cinfo.output_components != 3 || s->cinfo.output_width != w || s->cinfo.output_height != h ||
        !PixmapInit(pm, kPixmap32, static_cast<int>(w), static_cast<int>(h), nullptr)) {
        jpeg_abort_decompress(&s->cinfo);
        PixmapFree(pm);
        return false;
    }
    row = static_cast<JSAMPLE*>(std::malloc(static_cast<size_t>(w) * 3));
    rowKeep = row;
    if (!row) {
        jpeg_abort_decompress(&s->cinfo);
        PixmapFree(pm);
        return false;
    }
    pm->lockCount++;
    while (s->cinfo.output_scanline < h) {
        JSAMPROW rows[1] = {row};
        if (jpeg_read_scanlines(&s->cinfo, rows, 1) != 1)
            break;
        // output_scanline has already moved past the row just read, hence the -1.
        uint8_t* out = pm->bits + static_cast<size_t>(s->cinfo.output_scanline - 1) * pm->rowBytes;
        for (JDIMENSION x = 0; x < w; x++) {
            // Each RGB triple is written in reverse channel order, with 0xFF in the fourth byte.
            out[4 * x + 0] = row[3 * x + 2];
            out[4 * x + 1] = row[3 * x + 1];
            out[4 * x + 2] = row[3 * x + 0];
            out[4 * x + 3] = 0xFF;
        }
    }
    pm->lockCount--;
    rowKeep = nullptr;
    std::free(row);
    // A short stream leaves the remaining rows as PixmapInit made them and still returns true;
    // abort skips finish, which would read further.
    if (s->cinfo.output_scanline < h)
        jpeg_abort_decompress(&s->cinfo);
    else
        jpeg_finish_decompress(&s->cinfo);
    return true;
}
