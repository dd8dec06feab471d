/*
 * Compresses a packed, row-major pixel buffer into a JPEG held in memory, using libjpeg's memory
 * destination, then copies the stream into a vector and frees libjpeg's buffer. Any component
 * count other than 1 or 4 is treated as RGB.
 */
#include "JpegBytes.h"

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

std::vector<uint8_t> EncodeJpeg(int w, int h, int components, const std::vector<uint8_t>& pixels)
{
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = static_cast<JDIMENSION>(w);
    c.image_height = static_cast<JDIMENSION>(h);
    c.input_components = components;
    c.in_color_space = components == 1 ? JCS_GRAYSCALE : (components == 4 ? JCS_CMYK : JCS_RGB);
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        // Row r starts at r * w * components, so pixels must hold w * h * components bytes. For
        // example, row 2 of a 4-wide RGB image starts at byte 24.
        JSAMPROW row = const_cast<JSAMPLE*>(&pixels[static_cast<size_t>(c.next_scanline) * w * components]);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::vector<uint8_t> v(out, out + size);
    // The memory destination allocates its output with malloc, so the buffer is released with free
    // once it has been copied.
    std::free(out);
    return v;
}
