// Pooled memory allocator: the 31 block pools, their parts, and the eSystem_ entry points.
//
// Pool i serves requests up to its selection size: 4 for pool 0, then each pool's size times 3 / 2.
// Its blocks have room for that size rounded up to a multiple of 4, and lie a stride apart that
// keeps each block's memory MEMBLOCK_ALIGNMENT-aligned. A pool grows by parts (one
// C-heap area of equal blocks each) and gives a part back once it is empty and the pool is less
// than about two thirds used. Pools 0 to 11 get a first part when the table is made, on the first
// allocation. The entry points take the installed lock, if any, and work on the pools below.

#include "object/memory/memory.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "object/core/diagnostics.h"

using zovra::com::BlockPool;
using zovra::com::MAX_POOLED_SIZE;
using zovra::com::MEMBLOCK_ALIGNMENT;
using zovra::com::MEMBLOCK_HEADER_SIZE;
using zovra::com::MemBlock;
using zovra::com::MemPart;
using zovra::com::NUM_MEMORY_POOLS;

namespace {

// Pools 0 to 11 (blocks up to 316 bytes) are ready as soon as the table is made: 1024 blocks when
// the blocks are small, otherwise as many as fit in 128 KiB.
constexpr int NUM_PREEXPANDED_POOLS = 12;
constexpr unsigned int SMALL_BLOCK_LIMIT = 127;
constexpr unsigned int SMALL_POOL_BLOCKS = 1024;
constexpr unsigned int FIRST_PART_BYTES = 131072;

// The largest request each pool serves, computed in 64 bits as the sizes grow by half each step.
constexpr std::array<unsigned int, NUM_MEMORY_POOLS> selectionSizes = [] {
  std::array<unsigned int, NUM_MEMORY_POOLS> sizes{};
  uint64_t size = 4;
  for (unsigned int & entry : sizes) {
    entry = static_cast<unsigned int>(size);
    size = size * 3 / 2;
  }
  return sizes;
}();
static_assert(selectionSizes[NUM_MEMORY_POOLS - 1] == MAX_POOLED_SIZE);

BlockPool pools[NUM_MEMORY_POOLS];                       // all zero until MakePools
bool poolsMade;                                          // the pool table has been made
bool poolingDisabled;                                    // new requests go to the C heap
std::atomic<CRITICAL_SECTION *> allocatorLock{nullptr};  // null: run unlocked

// Holds the allocator lock, when one is given, for the life of the object.
class LockHold {
 public:
  explicit LockHold(CRITICAL_SECTION * lock) : lock_(lock) {
    if (lock_) EnterCriticalSection(lock_);
  }
  LockHold() : LockHold(allocatorLock.load(std::memory_order_acquire)) {}
  ~LockHold() {
    if (lock_) LeaveCriticalSection(lock_);
  }
  LockHold(const LockHold &) = delete;
  LockHold & operator=(const LockHold &) = delete;

 private:
  CRITICAL_SECTION * lock_;
};

MemBlock * HeaderOf(void * memory) {
  return reinterpret_cast<MemBlock *>(static_cast<unsigned char *>(memory) - MEMBLOCK_HEADER_SIZE);
}

void * MemoryOf(MemBlock * block) { return reinterpret_cast<unsigned char *>(block) + MEMBLOCK_HEADER_SIZE; }

// The first pool whose selection size is at least size; -1 when size is over MAX_POOLED_SIZE.
int PoolIndexFor(unsigned int size) {
  const auto found = std::lower_bound(selectionSizes.begin(), selectionSizes.end(), size);
  return found == selectionSizes.end() ? -1 : static_cast<int>(found - selectionSizes.begin());
}

void MakePools() {
  for (int i = 0; i < NUM_MEMORY_POOLS; i++) {
    BlockPool & pool = pools[i];
    pool.blockSize = (selectionSizes[i] + 3) & ~3u;
    const unsigned int stride = pool.blockSize + MEMBLOCK_HEADER_SIZE;
    pool.blockSpace = (stride + MEMBLOCK_ALIGNMENT - 1) & ~(MEMBLOCK_ALIGNMENT - 1);
  }
  // A pool that cannot get its first part here expands on demand instead.
  for (int i = 0; i < NUM_PREEXPANDED_POOLS; i++) {
    BlockPool & pool = pools[i];
    pool.Expand(pool.blockSize <= SMALL_BLOCK_LIMIT ? SMALL_POOL_BLOCKS : FIRST_PART_BYTES / pool.blockSize);
  }
  poolsMade = true;
}

// Bytes to ask the C heap for size bytes behind a header; 0 when that overflows size_t.
size_t HeapBytes(unsigned int size) {
  const size_t bytes = size_t(size) + MEMBLOCK_HEADER_SIZE;
  return bytes < MEMBLOCK_HEADER_SIZE ? 0 : bytes;
}

// Called with the lock held; size > 0.
void * AllocateBlock(unsigned int size) {
  if (!poolsMade) MakePools();
  const int index = poolingDisabled ? -1 : PoolIndexFor(size);
  if (index < 0) {
    const size_t bytes = HeapBytes(size);
    auto * block = bytes ? static_cast<MemBlock *>(std::malloc(bytes)) : nullptr;
    if (!block) return nullptr;
    *block = MemBlock{nullptr, nullptr, nullptr, size};
    return MemoryOf(block);
  }
  BlockPool & pool = pools[index];
  MemBlock * block = pool.Add();
  if (!block) return nullptr;
  block->size = size;
  pool.usedSpace += size;
  return MemoryOf(block);
}

// Debug builds stop unless `block` is the header of a block in use: a pooled block lies in a part
// of one of the pools at a whole stride, holds no more than its pool's block size and is linked in
// the pool's used list (a freed block is not); a C-heap block has no links. Freeing a block twice,
// or memory that never came from here, or writing over a header from in front shows up here rather
// than as a corrupt pool much later. Called with the lock held (or by the lock's owner, alone).
void CheckBlockInUse([[maybe_unused]] MemBlock * block) {
#ifndef NDEBUG
  using namespace zovra::com::message;
  void * memory = MemoryOf(block);
  const MemPart * part = block->part;
  if (!part) {
    ZOVRA_CHECK(!block->prev && !block->next, blockHeaderDamaged, memory, block->size);
    return;
  }
  const BlockPool * pool = part->pool;
  const uintptr_t poolAddress = reinterpret_cast<uintptr_t>(pool);
  const uintptr_t tableStart = reinterpret_cast<uintptr_t>(pools);
  ZOVRA_CHECK(poolAddress >= tableStart && poolAddress < tableStart + sizeof(pools) &&
                  (poolAddress - tableStart) % sizeof(BlockPool) == 0,
              blockHeaderDamaged, memory, block->size);
  const uintptr_t at = reinterpret_cast<uintptr_t>(block) - reinterpret_cast<uintptr_t>(part->memory);
  ZOVRA_CHECK(at % pool->blockSpace == 0 && at / pool->blockSpace < static_cast<uintptr_t>(part->size) &&
                  block->size <= pool->blockSize,
              blockHeaderDamaged, memory, block->size);
  ZOVRA_CHECK(block->prev ? block->prev->next == block : pool->first == block, blockNotInUse, memory);
#endif
}

// Called with the lock held, or unlocked when the block holds the lock itself.
void FreeBlock(MemBlock * block) {
  CheckBlockInUse(block);
  if (block->part)
    block->part->pool->Remove(block);
  else
    std::free(block);
}

void ZeroGrownTail(void * memory, unsigned int oldSize, unsigned int newSize) {
  if (newSize > oldSize) std::memset(static_cast<unsigned char *>(memory) + oldSize, 0, newSize - oldSize);
}

// Called with the lock held; size > 0. zeroFill clears what lies beyond the old size.
void * ResizeBlock(void * memory, unsigned int size, bool zeroFill) {
  if (!memory) {
    void * fresh = AllocateBlock(size);
    if (fresh && zeroFill) std::memset(fresh, 0, size);
    return fresh;
  }
  MemBlock * block = HeaderOf(memory);
  CheckBlockInUse(block);
  const unsigned int oldSize = block->size;
  if (block->part) {
    // Same size class: the block already has the room, so nothing moves.
    BlockPool * pool = block->part->pool;
    const int index = PoolIndexFor(size);
    if (index >= 0 && pools[index].blockSize == pool->blockSize) {
      pool->usedSpace = pool->usedSpace - oldSize + size;
      block->size = size;
      if (zeroFill) ZeroGrownTail(memory, oldSize, size);
      return memory;
    }
  } else {
    // A C-heap block stays on the C heap, whatever its new size and the pooling flag.
    const size_t bytes = HeapBytes(size);
    auto * grown = bytes ? static_cast<MemBlock *>(std::realloc(block, bytes)) : nullptr;
    if (!grown) return nullptr;
    grown->size = size;
    void * moved = MemoryOf(grown);
    if (zeroFill) ZeroGrownTail(moved, oldSize, size);
    return moved;
  }
  void * moved = AllocateBlock(size);
  if (!moved) return nullptr;
  std::memcpy(moved, memory, std::min(oldSize, size));
  if (zeroFill) ZeroGrownTail(moved, oldSize, size);
  FreeBlock(block);
  return moved;
}

// Drops the empty part's blocks from the free list (keeping the others' order) and returns the
// part to the C heap.
void ReleasePart(BlockPool & pool, MemPart * part) {
  MemBlock ** link = &pool.free;
  while (*link) {
    if ((*link)->part == part)
      *link = (*link)->next;
    else
      link = &(*link)->next;
  }
  pool.totalSize -= static_cast<unsigned int>(part->size);
  pool.numParts--;
  std::free(part->memory);
  std::free(part);
}

}  // namespace

namespace zovra::com {

MemBlock * BlockPool::Add() {
  if (!free) Expand(static_cast<unsigned int>(std::max(numBlocks / 2, 1)));
  if (!free) return nullptr;
  MemBlock * block = free;
  free = block->next;
  block->prev = last;
  block->next = nullptr;
  if (last)
    last->next = block;
  else
    first = block;
  last = block;
  block->part->blocksUsed++;
  numBlocks++;
  return block;
}

bool BlockPool::Expand(unsigned int count) {
  if (count == 0 || blockSpace == 0) return false;
  if (count > INT_MAX || count > SIZE_MAX / blockSpace) return false;
  auto * memory = static_cast<unsigned char *>(std::malloc(size_t(count) * blockSpace));
  auto * part = static_cast<MemPart *>(std::calloc(1, sizeof(MemPart)));
  if (!memory || !part) {
    std::free(memory);
    std::free(part);
    return false;
  }
  part->memory = memory;
  part->size = static_cast<int>(count);
  part->pool = this;
  // Chained from the last block backwards so that the list runs in address order. The free list
  // is empty when a pool expands; should it not be, its blocks follow the new ones.
  MemBlock * following = free;
  for (unsigned int i = count; i-- > 0;) {
    auto * block = reinterpret_cast<MemBlock *>(memory + size_t(i) * blockSpace);
    *block = MemBlock{nullptr, following, part, 0};
    following = block;
  }
  free = following;
  totalSize += count;
  numParts++;
  return true;
}

void BlockPool::Remove(MemBlock * block) {
  if (block->prev)
    block->prev->next = block->next;
  else
    first = block->next;
  if (block->next)
    block->next->prev = block->prev;
  else
    last = block->prev;
  block->prev = nullptr;
  block->next = free;
  free = block;

  MemPart * part = block->part;
  part->blocksUsed--;
  numBlocks--;
  usedSpace -= block->size;

  // A pool left with no block in use keeps its parts: it is likely to be used again soon.
  const unsigned int inUse = static_cast<unsigned int>(numBlocks);
  if (part->blocksUsed == 0 && inUse > 0 && totalSize > inUse + inUse / 2) ReleasePart(*this, part);
}

}  // namespace zovra::com

void * eSystem_New(unsigned int size) {
  if (!size) return nullptr;
  LockHold hold;
  return AllocateBlock(size);
}

void * eSystem_New0(unsigned int size) {
  if (!size) return nullptr;
  LockHold hold;
  void * memory = AllocateBlock(size);
  if (memory) std::memset(memory, 0, size);
  return memory;
}

void * eSystem_Renew(void * memory, unsigned int size) {
  if (!size) {
    eSystem_Delete(memory);
    return nullptr;
  }
  LockHold hold;
  return ResizeBlock(memory, size, false);
}

void * eSystem_Renew0(void * memory, unsigned int size) {
  // Size 0 frees like eSystem_Renew: the caller gets null back and could not free the block later.
  if (!size) {
    eSystem_Delete(memory);
    return nullptr;
  }
  LockHold hold;
  return ResizeBlock(memory, size, true);
}

void eSystem_Delete(void * memory) {
  if (!memory) return;
  MemBlock * block = HeaderOf(memory);
  // The lock's owner destroys the lock before freeing the memory it lives in, so that memory is
  // freed without it; by then no other thread uses the allocator.
  CRITICAL_SECTION * lock = allocatorLock.load(std::memory_order_acquire);
  const uintptr_t start = reinterpret_cast<uintptr_t>(memory);
  const uintptr_t lockAddress = reinterpret_cast<uintptr_t>(lock);
  if (lock && lockAddress >= start && lockAddress - start < block->size) lock = nullptr;
  LockHold hold(lock);
  FreeBlock(block);
}

void eSystem_SetPoolingDisabled(bool disabled) {
  LockHold hold;
  poolingDisabled = disabled;
}

void eSystem_SetAllocatorLock(_RTL_CRITICAL_SECTION * lock) { allocatorLock.store(lock, std::memory_order_release); }

const BlockPool * eSystem_GetPool(int index) {
  if (index < 0 || index >= NUM_MEMORY_POOLS) return nullptr;
  LockHold hold;
  if (!poolsMade) MakePools();
  return &pools[index];
}

const MemBlock * eSystem_GetBlock(const void * memory) {
  return memory ? HeaderOf(const_cast<void *>(memory)) : nullptr;
}

int eSystem_GetPoolIndex(const void * memory) {
  const MemBlock * block = eSystem_GetBlock(memory);
  if (!block || !block->part) return -1;
  return static_cast<int>(block->part->pool - pools);
}

void MemoryGuard_PushLoc(const char *) {}

void MemoryGuard_PopLoc() {}

void CheckMemory() {}
