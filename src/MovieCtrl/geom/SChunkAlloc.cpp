/*
 * Pool allocator: a block is one malloc holding a header followed by itemsPerBlock slots, and each
 * slot holds a pointer back to its block and then the item. A block's free slots form a list
 * threaded through the item bytes. ChunkAlloc pops from the current block's list, and ChunkFree
 * pushes onto the list of the block its back pointer names. Blocks are kept in creation order, and
 * a count of blocks with room lets allocation skip the search when all are full. A block that
 * empties is freed unless keepEmpty is set.
 */
#include "MovieCtrl/geom/SChunkAlloc.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "MovieCtrl/geom/SAssert.h"

namespace movie {

// The owner field lets ChunkFree reject items from another pool; serial is the creation order,
// used to prefer older blocks.
struct SChunkBlock {
  uint32_t tag;
  SChunkAlloc* owner;
  SChunkBlock* next;
  SChunkBlock* prev;
  void* freeHead;  // slot address
  uint16_t inUse;
  uint16_t serial;
};

namespace {
const size_t kAlign = alignof(std::max_align_t);
size_t AlignUp(size_t n) { return (n + kAlign - 1) / kAlign * kAlign; }
// Padding the back pointer keeps the item that follows it aligned.
const size_t kSlotHead = AlignUp(sizeof(SChunkBlock*));
const size_t kBlockHead = AlignUp(sizeof(SChunkBlock));

SChunkBlock*& SlotBlock(void* slot) { return *static_cast<SChunkBlock**>(slot); }
// The free-list link lives in the item's first bytes, which is why an item is at least one pointer
// in size.
void*& SlotNextFree(void* slot) { return *reinterpret_cast<void**>(static_cast<char*>(slot) + kSlotHead); }
char* FirstSlot(SChunkBlock* b) { return reinterpret_cast<char*>(b) + kBlockHead; }
}  // namespace

void ChunkAllocInit(SChunkAlloc* pool, size_t itemSize, uint32_t itemsPerBlock, bool keepEmpty,
                    uint32_t tag) {
  if (itemSize < sizeof(void*)) itemSize = sizeof(void*);
  if (itemsPerBlock < 1) itemsPerBlock = 1;
  // Capped so that a block's in-use count fits its 16-bit field.
  if (itemsPerBlock > 0xffff) itemsPerBlock = 0xffff;
  // E.g. with 16-byte alignment, a 24-byte item gives a stride of 32 + 16 = 48.
  pool->stride = AlignUp(itemSize) + kSlotHead;
  pool->itemsPerBlock = itemsPerBlock;
  pool->tag = tag;
  pool->serialCounter = 0;
  pool->keepEmpty = keepEmpty;
  pool->first = pool->last = pool->current = nullptr;
  pool->highWater = pool->blockCount = pool->inUse = pool->maxItems = pool->blocksWithFree = 0;
}

size_t ChunkItemSize(const SChunkAlloc* pool) { return pool->stride - kSlotHead; }

void* ChunkAlloc(SChunkAlloc* pool) {
  if (pool->maxItems && pool->inUse >= pool->maxItems) return nullptr;
  if (pool->current && !pool->current->freeHead) {
    pool->current = nullptr;
    // Many blocks all full (a pool that only grew) would make this search quadratic.
    for (SChunkBlock* b = pool->blocksWithFree ? pool->first : nullptr; b; b = b->next) {
      if (b->freeHead) {
        pool->current = b;
        break;
      }
    }
  }
  if (!pool->current) {
    void* mem = std::malloc(kBlockHead + pool->stride * pool->itemsPerBlock);
    if (!mem) return nullptr;
    SChunkBlock* b = new (mem) SChunkBlock;
    b->tag = pool->tag;
    b->owner = pool;
    b->next = nullptr;
    b->prev = pool->last;
    b->inUse = 0;
    b->serial = (uint16_t)pool->serialCounter++;
    if (pool->last) pool->last->next = b;
    else pool->first = b;
    pool->last = b;
    char* slot = FirstSlot(b);
    b->freeHead = slot;
    for (uint32_t i = 0; i < pool->itemsPerBlock; ++i, slot += pool->stride) {
      SlotBlock(slot) = b;
      SlotNextFree(slot) = i + 1 < pool->itemsPerBlock ? slot + pool->stride : nullptr;
    }
    pool->current = b;
    pool->blockCount++;
    pool->blocksWithFree++;
  }
  SChunkBlock* b = pool->current;
  void* slot = b->freeHead;
  b->freeHead = SlotNextFree(slot);
  if (!b->freeHead) pool->blocksWithFree--;
  b->inUse++;
  if (++pool->inUse > pool->highWater) pool->highWater = pool->inUse;
  char* item = static_cast<char*>(slot) + kSlotHead;
  // The fill comes after the link was read out of these same bytes.
  std::memset(item, 0xAB, pool->stride - kSlotHead);
  return item;
}

void ChunkFree(SChunkAlloc* pool, void* item) {
  if (!item) return;
  void* slot = static_cast<char*>(item) - kSlotHead;
  SChunkBlock* b = SlotBlock(slot);
  if (!b || b->owner != pool) {
    AssertStop("ChunkFree of a foreign item");
    return;
  }
  // Filled first, because the link written next occupies these bytes.
  std::memset(item, 0xBA, pool->stride - kSlotHead);
  if (!b->freeHead) pool->blocksWithFree++;
  SlotNextFree(slot) = b->freeHead;
  b->freeHead = slot;
  b->inUse--;
  pool->inUse--;
  if (b->inUse == 0 && !pool->keepEmpty) {
    if (b->prev) b->prev->next = b->next;
    else pool->first = b->next;
    if (b->next) b->next->prev = b->prev;
    else pool->last = b->prev;
    // The first block may be full or absent; ChunkAlloc searches again or adds a block in that
    // case.
    if (pool->current == b) pool->current = pool->first;
    pool->blockCount--;
    pool->blocksWithFree--;
    std::free(b);
    return;
  }
  // An older block that gains room becomes current, so items pack toward early blocks.
  if (!pool->current || b->serial < pool->current->serial) pool->current = b;
}

void ChunkAllocFreeAll(SChunkAlloc* pool) {
  SChunkBlock* b = pool->first;
  while (b) {
    SChunkBlock* next = b->next;
    std::free(b);
    b = next;
  }
  pool->first = pool->last = pool->current = nullptr;
  // highWater, serialCounter and the item settings are kept, so the pool can be used again without
  // init.
  pool->blockCount = pool->inUse = pool->blocksWithFree = 0;
}

}  // namespace movie
