/*
 * Builds SWF pieces for tests: tag headers, bit-packed RECTs, whole uncompressed movies and zlib
 * streams. Movie writes the header through SwfBytes with a zero length, then patches the real
 * length once every byte is in.
 */
#include "SwfBytes.h"

#include <zlib.h>

SwfBytes& SwfBytes::Tag(int code, const std::vector<uint8_t>& body, bool forceLong)
{
    // The short header keeps the length in its low 6 bits, and 63 marks the long form. Code 9 with
    // a 3-byte body gives 9<<6|3 = 579.
    if (body.size() < 63 && !forceLong) {
        U16(static_cast<uint32_t>(code << 6) | static_cast<uint32_t>(body.size()));
    } else {
        U16(static_cast<uint32_t>(code << 6) | 63);
        U32(static_cast<uint32_t>(body.size()));
    }
    return Bytes(body);
}

std::vector<uint8_t> RectBytes(int nbits, int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax)
{
    std::vector<uint8_t> out;
    uint32_t acc = 0;
    int have = 0;
    // Writes the low n bits of v, most significant first, flushing each full byte; negative values
    // keep their two's-complement bits.
    auto put = [&](uint32_t v, int n) {
        for (int i = n - 1; i >= 0; i--) {
            acc = (acc << 1) | ((v >> i) & 1);
            if (++have == 8) {
                out.push_back(static_cast<uint8_t>(acc));
                acc = 0;
                have = 0;
            }
        }
    };
    put(static_cast<uint32_t>(nbits), 5);
    for (int32_t v : {xmin, xmax, ymin, ymax})
        put(static_cast<uint32_t>(v), nbits);
    // Pads the last byte with zero bits on the right. For width 16 that is 5+64 = 69 bits, which
    // fills 9 bytes.
    if (have)
        out.push_back(static_cast<uint8_t>(acc << (8 - have)));
    return out;
}

std::vector<uint8_t> Movie(const std::vector<uint8_t>& tags, int frames, uint16_t rate, int32_t w, int32_t h)
{
    SwfBytes s;
    s.U8('F').U8('W').U8('S').U8(4).U32(0);
    s.Bytes(RectBytes(16, 0, w, 0, h)).U16(rate).U16(static_cast<uint32_t>(frames)).Bytes(tags);
    uint32_t n = static_cast<uint32_t>(s.b.size());
    // Writes the length little-endian; it counts the whole file, including the 8-byte header.
    for (int i = 0; i < 4; i++)
        s.b[4 + i] = static_cast<uint8_t>(n >> (8 * i));
    return s.b;
}

std::vector<uint8_t> Deflate(const std::vector<uint8_t>& raw)
{
    // compress shrinks n from this worst-case size to the bytes it actually wrote.
    uLongf n = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> out(n);
    compress(out.data(), &n, raw.data(), static_cast<uLong>(raw.size()));
    out.resize(n);
    return out;
}
