// Byte builder for small movies written from the file format, for tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct SwfBytes {
    std::vector<uint8_t> b;

    SwfBytes& U8(uint32_t v) { b.push_back(static_cast<uint8_t>(v)); return *this; }
    SwfBytes& U16(uint32_t v) { return U8(v & 255).U8(v >> 8); }
    SwfBytes& U32(uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
    SwfBytes& Bytes(const std::vector<uint8_t>& v) { b.insert(b.end(), v.begin(), v.end()); return *this; }
    SwfBytes& Str(const std::string& s) { b.insert(b.end(), s.begin(), s.end()); return U8(0); }
    // A tag with a short header when it fits, else a long one (or long when asked).
    SwfBytes& Tag(int code, const std::vector<uint8_t>& body, bool forceLong = false);
};

// RECT with the given field width.
std::vector<uint8_t> RectBytes(int nbits, int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax);
// A whole movie: header (RECT 0..w, 0..h twips), rate 8.8, count, then the tags.
std::vector<uint8_t> Movie(const std::vector<uint8_t>& tags, int frames = 1, uint16_t rate = 0x0C00,
                           int32_t w = 11000, int32_t h = 8000);
// A zlib stream of the bytes.
std::vector<uint8_t> Deflate(const std::vector<uint8_t>& raw);
