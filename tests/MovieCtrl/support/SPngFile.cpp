/*
 * Converts a 32-bit surface into packed RGB, and writes and reads that RGB as minimal PNG files
 * using zlib. The writer emits one IHDR, a single IDAT holding every row with filter type 0, and
 * an IEND. The reader accepts only 8-bit RGB without interlace. It joins all IDAT chunks, inflates
 * them in one call, and undoes each row's filter.
 */
#include "SPngFile.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace movie_test {

namespace {

// Big-endian, as PNG stores integers: 13 becomes 00 00 00 0D.
void Put32(std::vector<uint8_t>* out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out->push_back(static_cast<uint8_t>(v >> s));
}

uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// The CRC covers the type and the data but not the length, so start is taken after the length is
// written.
void Chunk(std::vector<uint8_t>* out, const char* type, const std::vector<uint8_t>& data) {
  Put32(out, static_cast<uint32_t>(data.size()));
  size_t start = out->size();
  out->insert(out->end(), type, type + 4);
  out->insert(out->end(), data.begin(), data.end());
  uLong crc = crc32(0L, out->data() + start, static_cast<uInt>(out->size() - start));
  Put32(out, static_cast<uint32_t>(crc));
}

const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Predicts p = a + b - c and returns the neighbour closest to p, with ties going to a, then b. For
// a=10, b=20, c=15: p=15, pa=5, pb=5, pc=0, so c is returned.
int Paeth(int a, int b, int c) {
  int p = a + b - c, pa = p > a ? p - a : a - p, pb = p > b ? p - b : b - p, pc = p > c ? p - c : c - p;
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

}  // namespace

bool BitsToImage(const movie::CBitBuffer& bits, uint32_t width, uint32_t height, RgbImage* out) {
  // The width and height may crop the surface but never exceed it.
  if (!bits.BitsValid() || bits.depth != 32 || width > bits.width || height > bits.height) return false;
  out->width = width;
  out->height = height;
  out->rgb.assign(static_cast<size_t>(width) * height * 3, 0);
  for (uint32_t y = 0; y < height; y++) {
    const uint8_t* row = bits.Row(y);
    uint8_t* o = &out->rgb[static_cast<size_t>(y) * width * 3];
    for (uint32_t x = 0; x < width; x++) {
      // Little-endian 32-bit pixels: bytes blue, green, red, alpha.
      o[3 * x] = row[4 * x + 2];
      o[3 * x + 1] = row[4 * x + 1];
      o[3 * x + 2] = row[4 * x];
    }
  }
  return true;
}

bool WritePng(const std::string& path, const RgbImage& image) {
  std::vector<uint8_t> file(kSignature, kSignature + 8), ihdr, raw;
  Put32(&ihdr, image.width);
  Put32(&ihdr, image.height);
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, deflate, no filter method, no interlace
  Chunk(&file, "IHDR", ihdr);
  size_t stride = static_cast<size_t>(image.width) * 3;
  for (uint32_t y = 0; y < image.height; y++) {
    // Each row is prefixed with filter byte 0 (none), so raw holds height * (stride + 1) bytes.
    raw.push_back(0);
    raw.insert(raw.end(), image.rgb.begin() + static_cast<long>(y * stride),
               image.rgb.begin() + static_cast<long>((y + 1) * stride));
  }
  // compressBound gives the worst-case size; compress2 then sets size to the real length, which
  // the resize keeps.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> z(size);
  if (compress2(z.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK) return false;
  z.resize(size);
  Chunk(&file, "IDAT", z);
  Chunk(&file, "IEND", {});
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
  return std::fclose(f) == 0 && ok;
}

bool ReadPng(const std::string& path, RgbImage* out) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> f((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (f.size() < 8 || std::memcmp(f.data(), kSignature, 8) != 0) return false;
  std::vector<uint8_t> z;
  uint32_t w = 0, h = 0;
  size_t pos = 8;
  while (pos + 12 <= f.size()) {
    uint32_t len = Get32(&f[pos]);
    // Written as a subtraction so that a huge len cannot wrap pos + 12 + len; the loop condition
    // keeps the subtraction from underflowing.
    if (len > f.size() - pos - 12) return false;
    const uint8_t* type = &f[pos + 4];
    const uint8_t* data = &f[pos + 8];
    if (std::memcmp(type, "IHDR", 4) == 0) {
      if (len < 13) return false;
      w = Get32(data);
      h = Get32(data + 4);
      // Only 8-bit RGB without interlace.
      if (data[8] != 8 || data[9] != 2 || data[12] != 0 || w == 0 || h == 0 || w > 16384 || h > 16384)
        return false;
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      z.insert(z.end(), data, data + len);
    }
    pos += 12 + static_cast<size_t>(len);
  }
  // A file without an IHDR leaves w at 0 and is rejected.
  if (!w) return false;
  size_t stride = static_cast<size_t>(w) * 3;
  std::vector<uint8_t> raw((stride + 1) * h);
  uLongf size = static_cast<uLongf>(raw.size());
  // The inflated data must fill the buffer exactly: h rows of one filter byte plus stride bytes.
  if (uncompress(raw.data(), &size, z.data(), static_cast<uLong>(z.size())) != Z_OK || size != raw.size())
    return false;
  out->width = w;
  out->height = h;
  out->rgb.assign(stride * h, 0);
  for (uint32_t y = 0; y < h; y++) {
    const uint8_t* src = &raw[y * (stride + 1)];
    uint8_t* dst = &out->rgb[y * stride];
    // Filters are undone in place in out->rgb, so a (the same channel one pixel left), b (above)
    // and c (above-left) read bytes that are already reconstructed, and are 0 outside the image.
    const uint8_t* up = y ? dst - stride : nullptr;
    for (size_t i = 0; i < stride; i++) {
      int a = i >= 3 ? dst[i - 3] : 0, b = up ? up[i] : 0, c = (up && i >= 3) ? up[i - 3] : 0;
      int v = src[1 + i];
      switch (src[0]) {
        case 0: break;
        case 1: v += a; break;
        case 2: v += b; break;
        case 3: v += (a + b) / 2; break;
        case 4: v += Paeth(a, b, c); break;
        default: return false;
      }
      // The cast keeps the sum modulo 256, as PNG filter arithmetic requires.
      dst[i] = static_cast<uint8_t>(v);
    }
  }
  return true;
}

}  // namespace movie_test
