// Pixel formats: writers, readers, dithering and the inverse colour table, worked out by hand
// from the packing rules and the dither cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "MovieCtrl/raster/SPixelWriter.h"

using namespace movie;

namespace {
SColorTable GreyPalette(int n) {
  SColorTable t = {(uint32_t)n, {0}};
  for (int i = 0; i < n; ++i) {
    uint32_t v = (uint32_t)(i * 255 / (n - 1));
    t.colors[i] = 0xff000000u | v << 16 | v << 8 | v;
  }
  return t;
}
}  // namespace

TEST(InverseTable, NearestGreyAndEveryCellFilled) {
  SColorTable t = GreyPalette(2);
  SColorInfo* info = ColorInfoCreate(t);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->inverse[InverseIndex(0, 0, 0)], 0);
  EXPECT_EQ(info->inverse[InverseIndex(255, 255, 255)], 1);
  EXPECT_EQ(info->inverse[InverseIndex(200, 180, 250)], 1);
  EXPECT_EQ(info->inverse[InverseIndex(20, 60, 10)], 0);
  // Equal distance keeps the earlier colour: cell (8, 8, 7) is 128+128+112 = 368 from black,
  // capped to 254, and 127+127+143 = 397 -> 254 from white.
  EXPECT_EQ(info->inverse[0x887], 0);
  // Every cell holds its nearest colour where one is nearest (a cell left unfilled would hold
  // index 0, red here), by the table's metric: per channel the cell's value (index x 16, 255 for
  // the last), summed and capped at 254.
  SColorTable three = {3, {0xffff0000u, 0xff000000u, 0xffffffffu}};
  SColorInfo* rgb = ColorInfoCreate(three);
  ASSERT_NE(rgb, nullptr);
  int wrong = 0;
  for (int cell = 0; cell < 4096; cell++) {
    auto rep = [](int i) { return i == 15 ? 255 : i * 16; };
    int d[3];
    for (int j = 0; j < 3; j++) {
      uint32_t c = three.colors[j];
      d[j] = std::min(254, std::abs(rep(cell >> 8) - int(c >> 16 & 255)) + std::abs(rep(cell >> 4 & 15) - int(c >> 8 & 255)) +
                               std::abs(rep(cell & 15) - int(c & 255)));
    }
    int best = int(std::min_element(d, d + 3) - d);
    if (std::count(d, d + 3, d[best]) == 1 && rgb->inverse[cell] != best) wrong++;
  }
  EXPECT_EQ(wrong, 0);
  ColorInfoRelease(rgb);
  info->refCount++;
  ColorInfoRelease(info);
  EXPECT_EQ(info->refCount, 1u);
  ColorInfoRelease(info);
  ColorInfoRelease(nullptr);
}

TEST(PixelFormats, Writer555DitherNeverWraps) {
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(Pixel555(MakeRGBA16(255, 255, 255, 255), x, y, 1), 0x7fff);
  // Cell (0, 0) adds 7: red 9 -> 16 >> 3 = 2; without dither 9 & 0xf8 = 8 -> 1.
  EXPECT_EQ(Pixel555(MakeRGBA16(9, 0, 0, 255), 0, 0, 1), 2 << 10);
  EXPECT_EQ(Pixel555(MakeRGBA16(9, 0, 0, 255), 1, 0, 1), 1 << 10);  // cell adds 0
  EXPECT_EQ(Pixel555(MakeRGBA16(9, 0, 0, 255), 0, 0, 0), 1 << 10);
  EXPECT_EQ(Pixel565(MakeRGBA16(255, 255, 255, 255), 0, 0, 1), 0xffff);
  EXPECT_EQ(Pixel565(MakeRGBA16(250, 250, 250, 255), 0, 0, 1), 0xffff);
  // Green gets half the cell value: 7 >> 1 = 3; 61 + 3 = 64 -> (64 & 0xfc) << 3.
  EXPECT_EQ(Pixel565(MakeRGBA16(0, 61, 0, 255), 0, 0, 1), 64 << 3);
  EXPECT_EQ(Pixel565(MakeRGBA16(0x12, 0x34, 0x56, 255), 0, 0, 0), (0x10 << 8) | (0x34 << 3) | (0x56 >> 3));
}

TEST(PixelFormats, RoundTripsAndReaders) {
  CBitBuffer bits;
  ASSERT_TRUE(bits.CreateBits(101, 3, kPix565, nullptr, true));
  EXPECT_EQ(bits.width, 104u);
  EXPECT_EQ(bits.rowBytes, 208);
  SRowTarget t;
  RowTargetInit(&t, bits, 0);
  RowTargetSetY(&t, bits, 0);
  EXPECT_EQ(t.row, bits.bits + 2 * 208);  // bottom-up: row 0 is the last in memory
  SRGBA16 px[2] = {MakeRGBA16(255, 0, 8, 255), MakeRGBA16(0, 0, 0, 255)}, back[2];
  WriteSpan(&t, 3, 5, px);
  ReadSpan(t, 3, 5, back);
  EXPECT_EQ(back[0].Red(), 255u);
  EXPECT_EQ(back[0].Blue(), g_expand5[1]);
  EXPECT_EQ(back[1].Green(), 0u);  // green 0 reads as 0, not 3
  RowTargetFree(&t);

  ASSERT_TRUE(bits.CreateBits(8, 2, kPix32, nullptr, false));
  RowTargetInit(&t, bits, 1);
  RowTargetSetY(&t, bits, 1);
  SRGBA16 c = MakeRGBA16(0x11, 0x22, 0x33, 0x44);
  WriteSpan(&t, 7, 8, &c);
  const uint8_t* p = bits.bits + bits.rowBytes + 28;
  EXPECT_EQ(p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24, 0x44112233u);
  ReadSpanBlank(t, 0, 1, back);
  EXPECT_EQ(back[0].Red(), 255u);
  EXPECT_EQ(back[0].Alpha(), 0u);

  ASSERT_TRUE(bits.CreateBits(8, 1, kPix24, nullptr, false));
  RowTargetInit(&t, bits, 1);
  RowTargetSetY(&t, bits, 0);
  WriteSpan(&t, 1, 2, &c);
  EXPECT_EQ(bits.bits[3], 0x33);
  EXPECT_EQ(bits.bits[5], 0x11);

  ASSERT_TRUE(bits.CreateBits(8, 1, kPix555, nullptr, false));
  RowTargetInit(&t, bits, 0);
  RowTargetSetY(&t, bits, 0);
  SRGBA16 w = MakeRGBA16(96, 224, 255, 255);
  WriteSpan(&t, 0, 1, &w);
  ReadSpan(t, 0, 1, back);
  EXPECT_EQ(back[0].Red(), 95u);    // entry 12 is 95
  EXPECT_EQ(back[0].Green(), 223u); // entry 28 is 223
  EXPECT_EQ(back[0].Blue(), 255u);
}

TEST(PixelFormats, SubBytePackingKeepsNeighbours) {
  SColorTable pal = GreyPalette(4);
  CBitBuffer bits;
  ASSERT_TRUE(bits.CreateBits(8, 1, kPix2, &pal, false));
  bits.bits[0] = 0xff;
  bits.bits[1] = 0xff;
  SRowTarget t;
  RowTargetInit(&t, bits, 0);
  RowTargetSetY(&t, bits, 0);
  SRGBA16 black[2] = {MakeRGBA16(0, 0, 0, 255), MakeRGBA16(0, 0, 0, 255)};
  WriteSpan(&t, 3, 5, black);  // pixel 3 = low bits of byte 0, pixel 4 = high bits of byte 1
  EXPECT_EQ(bits.bits[0], 0xfc);
  EXPECT_EQ(bits.bits[1], 0x3f);
  SRGBA16 back[8];
  ReadSpan(t, 0, 8, back);
  EXPECT_EQ(back[2].Red(), 255u);
  EXPECT_EQ(back[3].Red(), 0u);
  EXPECT_EQ(back[4].Red(), 0u);
  ASSERT_TRUE(bits.CreateBits(8, 1, kPix1, &pal, false));
  RowTargetInit(&t, bits, 0);
  RowTargetSetY(&t, bits, 0);
  SRGBA16 white = MakeRGBA16(255, 255, 255, 255);
  WriteSpan(&t, 0, 1, &white);
  EXPECT_EQ(bits.bits[0], 0x80);  // index 1 of a 4-grey palette in a 1-bit pixel (low bit)
}

TEST(PixelFormats, OrderedAndDiffusedIndexWriters) {
  SColorTable pal = GreyPalette(2);
  CBitBuffer bits;
  ASSERT_TRUE(bits.CreateBits(8, 2, kPix8, &pal, false));
  SRowTarget t;
  RowTargetInit(&t, bits, 1);
  RowTargetSetY(&t, bits, 0);
  // Ordered: grey 125 + cell value; (125 + d) >> 4 is 8 (nearer white) only where d >= 3.
  SRGBA16 grey[8];
  for (auto& g : grey) g.Set(125, 125, 125, 255);
  uint8_t out[8];
  WriteIndexOrdered(&t, 0, 8, grey, out);
  for (int x = 0; x < 8; ++x) {
    int q = (125 + g_ditherCell8[0][x]) >> 4;
    EXPECT_EQ(out[x], bits.colorInfo->inverse[q << 8 | q << 4 | q]) << x;
  }
  // Diffused: mid grey over a row comes out about half white.
  t.ditherMode = 2;
  WriteIndexDiffused(&t, 0, 8, grey, out);
  int whites = 0;
  for (int x = 0; x < 8; ++x) whites += out[x];
  EXPECT_GE(whites, 3);
  EXPECT_LE(whites, 5);
  // The last pixel's rightward error lands in the margin entry.
  SRGBA16 last = MakeRGBA16(100, 100, 100, 255);
  int32_t before = t.errCur[3 * 9];
  t.errCur[3 * 8] = 0;
  WriteIndexDiffused(&t, 7, 8, &last, out);
  EXPECT_EQ(t.errCur[3 * 9] - before, 100 >> 1);
  RowTargetSetY(&t, bits, 1);
  EXPECT_EQ(t.errNext[3 * 9], 0);
  RowTargetFree(&t);
}

namespace {
// Error diffusion as defined, pixel by pixel: the error cells of column x are x + 1 of the rows
// (one margin cell each side); columns without cells take the nearest colour.
void DiffuseModel(const SColorInfo& info, int32_t y, int32_t x1, int32_t x2, const SRGBA16* buf, uint8_t* out,
                  std::vector<int32_t>& cur, std::vector<int32_t>& next) {
  const int32_t cells = int32_t(cur.size() / 3);
  for (int32_t x = x1; x < x2; ++x, ++buf) {
    if (x + 1 < 1 || x + 2 >= cells) {
      *out++ = info.inverse[InverseIndex(buf->Red(), buf->Green(), buf->Blue())];
      continue;
    }
    int32_t c[3] = {int32_t(buf->Red()), int32_t(buf->Green()), int32_t(buf->Blue())}, q[3];
    for (int k = 0; k < 3; ++k) {
      c[k] += cur[size_t(3 * (x + 1) + k)];
      q[k] = std::min(15, std::max(0, (c[k] + g_noiseCell8[y & 7][x & 7]) >> 4));
    }
    uint8_t index = info.inverse[q[0] << 8 | q[1] << 4 | q[2]];
    *out++ = index;
    uint32_t pc = info.table.colors[index];
    int32_t pal[3] = {int32_t((pc >> 16) & 255), int32_t((pc >> 8) & 255), int32_t(pc & 255)};
    for (int k = 0; k < 3; ++k) {
      int32_t e = c[k] - pal[k];
      cur[size_t(3 * (x + 2) + k)] += e >> 1;
      next[size_t(3 * x + k)] += e >> 2;
      next[size_t(3 * (x + 1) + k)] += e >> 2;
    }
  }
}
}  // namespace

// The 16-bit and 8-bit writers over many rows of varied spans (edges of the row included) give
// what the pixel rule and the diffusion model give, pixel for pixel.
TEST(PixelFormats, DitheredWritersFollowTheirRules) {
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
  SColorTable cube = {256, {0}};
  for (int i = 0; i < 256; ++i)
    cube.colors[i] = 0xff000000u | (i % 6 * 51u) << 16 | (i / 6 % 6 * 51u) << 8 | (i / 36 % 6 * 51u);
  const uint32_t w = 300, h = 9;
  CBitBuffer b16, b8;
  ASSERT_TRUE(b16.CreateBits(w, h, kPix555, nullptr, true));
  ASSERT_TRUE(b8.CreateBits(w, h, kPix8, &cube, true));
  SRowTarget t16, t8;
  RowTargetInit(&t16, b16, 1);
  RowTargetInit(&t8, b8, 2);
  std::vector<int32_t> cur((w + 2) * 3), below((w + 2) * 3);
  SRGBA16 span[kSpanMax];
  uint8_t got[kSpanMax], want[kSpanMax];
  for (int32_t y = 0; y < int32_t(h); ++y) {
    RowTargetSetY(&t16, b16, y);
    RowTargetSetY(&t8, b8, y);
    cur.swap(below);
    std::fill(below.begin(), below.end(), 0);
    for (int32_t x = -3; x < int32_t(w) + 3;) {
      int32_t n = int32_t(1 + next() % 120);
      for (int32_t i = 0; i < n; ++i) span[i] = MakeRGBA16(next() & 255, next() & 255, next() & 255, 255);
      int32_t a = std::max(x, 0), e = std::min(x + n, int32_t(w));
      if (a < e) {
        WriteSpan(&t16, a, e, span + (a - x));
        for (int32_t i = a; i < e; ++i)
          ASSERT_EQ(b16.Row(uint32_t(y))[2 * i] | b16.Row(uint32_t(y))[2 * i + 1] << 8,
                    Pixel555(span[i - x], i, y, 1))
              << i << "," << y;
      }
      WriteIndexDiffused(&t8, x, x + n, span, got);
      DiffuseModel(*b8.colorInfo, y, x, x + n, span, want, cur, below);
      for (int32_t i = 0; i < n; ++i) ASSERT_EQ(got[i], want[i]) << x + i << "," << y;
      x += n;
    }
  }
  RowTargetFree(&t8);
  RowTargetFree(&t16);
}

TEST(BitBuffer, ByteCountsOfTheLargestBitsAreExactOrRefused) {
  struct {
    uint32_t rowBytes, height;
    uint64_t bytes;
  } cases[] = {{4, 3, 12}, {131072, 32768, uint64_t(1) << 32}, {65536, 32768, uint64_t(1) << 31}, {0, 5, 0}};
  for (const auto& c : cases) {
    size_t n = 1;
    bool fits = movie::BitsByteCount(c.rowBytes, c.height, &n);
    EXPECT_EQ(fits, c.bytes <= SIZE_MAX) << c.rowBytes << " x " << c.height;
    if (fits) {
      EXPECT_EQ(uint64_t(n), c.bytes) << c.rowBytes << " x " << c.height;
    }
  }
}
