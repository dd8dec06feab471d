// Pools and morph interpolation.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "MovieCtrl/geom/SChunkAlloc.h"
#include "MovieCtrl/geom/SInterpolate.h"

using namespace movie;

TEST(ChunkAlloc, KeepEmptyReusesBlocks) {
  SChunkAlloc pool;
  // Four items per block; the true flag keeps emptied blocks, where the next test's false releases
  // them, and the last argument is left as given.
  ChunkAllocInit(&pool, 64, 4, true, 0x33333333);
  // The item size may be rounded up past the 64 asked for, and the stride between items is a
  // multiple of std::max_align_t's alignment.
  EXPECT_GE(ChunkItemSize(&pool), 64u);
  EXPECT_EQ(pool.stride % alignof(std::max_align_t), 0u);
  std::vector<void*> items;
  // Eight items at four per block fill exactly two blocks.
  for (int i = 0; i < 8; ++i) items.push_back(ChunkAlloc(&pool));
  EXPECT_EQ(pool.blockCount, 2u);
  // A freshly handed-out item is expected to read 0xAB up to its last requested byte, 63.
  EXPECT_EQ(static_cast<unsigned char*>(items[3])[63], 0xAB);
  // With the keep flag, freeing every item leaves both blocks allocated; inUse returns to 0 while
  // highWater keeps the peak of 8.
  for (void* p : items) ChunkFree(&pool, p);
  EXPECT_EQ(pool.blockCount, 2u);
  EXPECT_EQ(pool.inUse, 0u);
  EXPECT_EQ(pool.highWater, 8u);
  EXPECT_EQ(pool.blocksWithFree, 2u);
  // The eight new items refill the two kept blocks, so no third block is made.
  for (int i = 0; i < 8; ++i) ChunkAlloc(&pool);
  EXPECT_EQ(pool.blockCount, 2u);
  EXPECT_EQ(pool.blocksWithFree, 0u);  // all full: the next item takes a new block without a search
  ChunkAllocFreeAll(&pool);
  EXPECT_EQ(pool.blockCount, 0u);
}

TEST(ChunkAlloc, ReleasesEmptyBlockAndPrefersOldest) {
  SChunkAlloc pool;
  ChunkAllocInit(&pool, 216, 2, false, 0x55555555);
  // Two items per block: a0 and a1 fill the first block, b0 and b1 the second.
  void* a0 = ChunkAlloc(&pool);
  void* a1 = ChunkAlloc(&pool);
  void* b0 = ChunkAlloc(&pool);
  void* b1 = ChunkAlloc(&pool);
  EXPECT_EQ(pool.blockCount, 2u);
  EXPECT_EQ(pool.blocksWithFree, 0u);
  ChunkFree(&pool, b1);
  ChunkFree(&pool, a1);
  EXPECT_EQ(pool.blocksWithFree, 2u);
  // A freed item is expected to read 0xBA at its last byte, 215, unlike the 0xAB of a fresh one.
  EXPECT_EQ(static_cast<unsigned char*>(a1)[215], 0xBA);
  EXPECT_EQ(ChunkAlloc(&pool), a1);  // the first block's slot, not the newer block's
  // b1 is already gone, so freeing b0 empties the second block; without the keep flag it is
  // released, and the first block, full again, no longer counts as having a free slot.
  ChunkFree(&pool, b0);
  EXPECT_EQ(pool.blockCount, 1u);  // the second block emptied and went back at once
  EXPECT_EQ(pool.blocksWithFree, 0u);
  ChunkFree(&pool, a0);
  EXPECT_EQ(pool.blocksWithFree, 1u);
  // Freeing the last item empties the first block too, so the pool holds no blocks.
  ChunkFree(&pool, a1);
  EXPECT_EQ(pool.blockCount, 0u);
  EXPECT_EQ(pool.blocksWithFree, 0u);
  // Items are usable through their whole size (ASan checks the bounds).
  void* p = ChunkAlloc(&pool);
  // Writing every byte of ChunkItemSize shows the whole reported size belongs to the item.
  std::memset(p, 1, ChunkItemSize(&pool));
  ChunkAllocFreeAll(&pool);
}

// The two pools differ only in their last init argument; freeing a's item through b must change
// neither pool's inUse.
TEST(ChunkAlloc, ForeignItemIsRefused) {
  SChunkAlloc a, b;
  ChunkAllocInit(&a, 8, 4, true, 1);
  ChunkAllocInit(&b, 8, 4, true, 2);
  void* p = ChunkAlloc(&a);
  ChunkAlloc(&b);
  ChunkFree(&b, p);
  EXPECT_EQ(a.inUse, 1u);
  EXPECT_EQ(b.inUse, 1u);
  ChunkAllocFreeAll(&a);
  ChunkAllocFreeAll(&b);
}

TEST(Interpolate, RatiosAndClamping) {
  // Ratios are 16.16: 0xff times one half is 127.5 per channel, truncated to 0x7f.
  EXPECT_EQ(InterpolateColor(0, 0xffffffffu, 0x8000), 0x7f7f7f7fu);
  EXPECT_EQ(InterpolateColor(0x12345678u, 0xffffffffu, 0), 0x12345678u);
  EXPECT_EQ(InterpolateColor(0x12345678u, 0x01020304u, 0x10000), 0x01020304u);
  // A colour ratio past 0x10000 stops at the second colour, unlike the matrix at 339, which
  // extrapolates.
  EXPECT_EQ(InterpolateColor(0x12345678u, 0x01020304u, 0x20000), 0x01020304u);
  SRect e = {kRectEmpty, kRectEmpty, kRectEmpty, kRectEmpty}, out;
  InterpolateRect(e, e, 0x4567, &out);
  EXPECT_TRUE(RectIsEmpty(out));
  SMatrix m0 = {0x10000, 0, 0, 0x10000, 0, 0}, m1 = {0x30000, 0x100, -0x100, 0x10000, 200, -40}, m;
  // Halfway: a 0x10000 to 0x30000 gives 0x20000, b 0 to 0x100 gives 0x80, tx 0 to 200 gives 100,
  // ty 0 to -40 gives -20.
  InterpolateMatrix(m0, m1, 0x8000, &m);
  EXPECT_EQ(m.a, 0x20000);
  EXPECT_EQ(m.b, 0x80);
  EXPECT_EQ(m.tx, 100);
  EXPECT_EQ(m.ty, -20);
  InterpolateMatrix(m0, m1, 0x20000, &m);  // extrapolates
  // Ratio 2: tx = 0 + 2 * 200 = 400.
  EXPECT_EQ(m.tx, 400);
  SRGBA16 c;
  // A quarter of the way: red 0 + 100 / 4 = 25, green 100 - 25 = 75, blue stays 200, alpha 255 -
  // 200 / 4 = 205.
  InterpolateColor16(MakeRGBA16(0, 100, 200, 255), MakeRGBA16(100, 0, 200, 55), 0x4000, &c);
  EXPECT_EQ(c.Red(), 25u);
  EXPECT_EQ(c.Green(), 75u);
  EXPECT_EQ(c.Blue(), 200u);
  EXPECT_EQ(c.Alpha(), 205u);
}
