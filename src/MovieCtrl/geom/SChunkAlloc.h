#pragma once
// Fixed-size items handed out from blocks of many items. Every slot starts with a reference to
// its block (pointer sized, aligned), so an item can be freed without searching.
#include <cstddef>
#include <cstdint>

namespace movie {

struct SChunkBlock;

struct SChunkAlloc {
  size_t stride;          // slot size: aligned item size plus the block reference
  uint32_t itemsPerBlock;
  uint32_t tag;           // copied into every block header
  uint32_t serialCounter;
  bool keepEmpty;         // blocks whose items are all free stay allocated
  SChunkBlock* first;
  SChunkBlock* last;
  SChunkBlock* current;   // the block allocation tries first
  uint32_t highWater;
  uint32_t blockCount;
  uint32_t inUse;
  uint32_t maxItems;       // items in use at most (0: no limit); past it allocation fails
  uint32_t blocksWithFree; // blocks with a free slot: none means no search for one
};

void ChunkAllocInit(SChunkAlloc* pool, size_t itemSize, uint32_t itemsPerBlock, bool keepEmpty,
                    uint32_t tag);
// An item filled with 0xAB, or null when a new block cannot be allocated.
void* ChunkAlloc(SChunkAlloc* pool);
void ChunkFree(SChunkAlloc* pool, void* item);
// Releases every block, whether or not items are still in use.
void ChunkAllocFreeAll(SChunkAlloc* pool);
// Bytes usable in one item of this pool.
size_t ChunkItemSize(const SChunkAlloc* pool);

}  // namespace movie
