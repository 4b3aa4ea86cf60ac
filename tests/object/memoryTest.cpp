// Tests of the pooled memory allocator: size classes, resizing and zero-filling, freeing, the
// give-back of emptied parts, the pooling switch, alignment and the installed lock.
//
// The pools are process-wide and the whole test program shares them, so tests compare counters
// before and after, use pools nobody else touches, or drive a private BlockPool of their own.

#include "object/memory/memory.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <random>
#include <set>
#include <thread>
#include <vector>

using zovra::com::BlockPool;
using zovra::com::MEMBLOCK_ALIGNMENT;
using zovra::com::MEMBLOCK_HEADER_SIZE;
using zovra::com::MemBlock;
using zovra::com::MemPart;
using zovra::com::NUM_MEMORY_POOLS;

namespace {

// Reference for the size classes: 4, then each size times 3 / 2, rounded down.
std::vector<uint64_t> ReferenceSelectionSizes() {
  std::vector<uint64_t> sizes{4};
  while (sizes.size() < NUM_MEMORY_POOLS) sizes.push_back(sizes.back() * 3 / 2);
  return sizes;
}

unsigned char PatternByte(unsigned int i, unsigned char seed) { return static_cast<unsigned char>(seed + i * 7); }

void Fill(void * memory, unsigned int size, unsigned char seed) {
  auto * bytes = static_cast<unsigned char *>(memory);
  for (unsigned int i = 0; i < size; i++) bytes[i] = PatternByte(i, seed);
}

bool HasPattern(const void * memory, unsigned int size, unsigned char seed) {
  auto * bytes = static_cast<const unsigned char *>(memory);
  for (unsigned int i = 0; i < size; i++)
    if (bytes[i] != PatternByte(i, seed)) return false;
  return true;
}

bool IsZero(const void * memory, unsigned int from, unsigned int to) {
  auto * bytes = static_cast<const unsigned char *>(memory);
  return std::all_of(bytes + from, bytes + to, [](unsigned char b) { return b == 0; });
}

// Leaves a freed block of size bytes full of garbage at the head of its pool's free list, so that
// the next block of that class handed out on this thread is that dirty block.
void PlantGarbage(unsigned int size) {
  void * dirty = eSystem_New(size);
  std::memset(dirty, 0xAA, size);
  eSystem_Delete(dirty);
}

// Walks a pool's lists and checks them against its counters.
void ExpectPoolConsistent(const BlockPool & pool) {
  int used = 0;
  uint64_t space = 0;
  const MemBlock * previous = nullptr;
  for (const MemBlock * block = pool.first; block; block = block->next) {
    EXPECT_EQ(block->prev, previous);
    EXPECT_EQ(block->part->pool, &pool);
    used++;
    space += block->size;
    previous = block;
  }
  EXPECT_EQ(pool.last, previous);
  unsigned int freeBlocks = 0;
  for (const MemBlock * block = pool.free; block; block = block->next) {
    EXPECT_EQ(block->part->pool, &pool);
    freeBlocks++;
  }
  EXPECT_EQ(used, pool.numBlocks);
  EXPECT_EQ(space, pool.usedSpace);
  EXPECT_EQ(used + freeBlocks, pool.totalSize);
}

std::vector<const MemBlock *> FreeList(const BlockPool & pool) {
  std::vector<const MemBlock *> blocks;
  for (const MemBlock * block = pool.free; block; block = block->next) blocks.push_back(block);
  return blocks;
}

// A pool of its own, apart from the allocator's table; its parts go back to the C heap at the end.
struct PrivatePool {
  BlockPool pool{};

  explicit PrivatePool(unsigned int blockSize) {
    pool.blockSize = blockSize;
    pool.blockSpace = blockSize + MEMBLOCK_HEADER_SIZE;
  }
  ~PrivatePool() {
    std::set<MemPart *> parts;
    for (MemBlock * block = pool.first; block; block = block->next) parts.insert(block->part);
    for (MemBlock * block = pool.free; block; block = block->next) parts.insert(block->part);
    for (MemPart * part : parts) {
      std::free(part->memory);
      std::free(part);
    }
  }
  std::vector<MemBlock *> Take(int count) {
    std::vector<MemBlock *> blocks;
    for (int i = 0; i < count; i++) blocks.push_back(pool.Add());
    return blocks;
  }
};

}  // namespace

// --- Size classes -----------------------------------------------------------------------------

TEST(MemoryPoolSelection, SizesGoToTheirClass) {
  struct Case {
    unsigned int size;
    int pool;  // -1: C heap
    unsigned int blockSize;
  };
  const Case cases[] = {
      {1, 0, 4},   {4, 0, 4},      {5, 1, 8},      {6, 1, 8},        {7, 2, 12},           {13, 3, 16},
      {14, 4, 20}, {316, 11, 316}, {317, 12, 476}, {8092, 19, 8092}, {699913, 30, 699916}, {699914, -1, 0},
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(c.size);
    const BlockPool * pool = c.pool >= 0 ? eSystem_GetPool(c.pool) : nullptr;
    const unsigned int usedBefore = pool ? pool->usedSpace : 0;

    void * memory = eSystem_New(c.size);
    ASSERT_NE(memory, nullptr);
    Fill(memory, c.size, 1);
    EXPECT_EQ(eSystem_GetPoolIndex(memory), c.pool);
    EXPECT_EQ(eSystem_GetBlock(memory)->size, c.size);
    if (pool) {
      EXPECT_EQ(pool->blockSize, c.blockSize);
      EXPECT_EQ(pool->usedSpace - usedBefore, c.size);
    } else {
      EXPECT_EQ(eSystem_GetBlock(memory)->part, nullptr);
    }
    EXPECT_TRUE(HasPattern(memory, c.size, 1));
    eSystem_Delete(memory);
    if (pool) {
      EXPECT_EQ(pool->usedSpace, usedBefore);
    }
  }
}

TEST(MemoryPoolSelection, EveryClassBoundaryMatchesTheReference) {
  const std::vector<uint64_t> sizes = ReferenceSelectionSizes();
  for (int i = 0; i < NUM_MEMORY_POOLS; i++) {
    SCOPED_TRACE(i);
    const auto top = static_cast<unsigned int>(sizes[i]);
    EXPECT_EQ(eSystem_GetPool(i)->blockSize, (top + 3) / 4 * 4);

    void * atTop = eSystem_New(top);
    void * above = eSystem_New(top + 1);
    EXPECT_EQ(eSystem_GetPoolIndex(atTop), i);
    EXPECT_EQ(eSystem_GetPoolIndex(above), i + 1 < NUM_MEMORY_POOLS ? i + 1 : -1);
    eSystem_Delete(atTop);
    eSystem_Delete(above);
  }
  EXPECT_EQ(eSystem_GetPool(-1), nullptr);
  EXPECT_EQ(eSystem_GetPool(NUM_MEMORY_POOLS), nullptr);
}

// --- Resizing ---------------------------------------------------------------------------------

TEST(MemoryRenew, StaysInPlaceOnlyWithinItsClass) {
  enum Outcome { inPlace, moved, cHeap };
  struct Case {
    unsigned int from, to;
    Outcome outcome;
    int poolAfter;
  };
  const Case cases[] = {
      {10, 13, inPlace, 3},  // 16-byte class holds 13
      {10, 14, moved, 4},    // 14 is over the selection size 13
      {14, 10, moved, 3},    // shrinking out of the class moves too
      {5, 6, inPlace, 1},           {100, 130, inPlace, 9},   {100, 90, moved, 8},
      {1000, 699914, moved, -1},    {699914, 100, cHeap, -1},  // a C-heap block stays on the C heap
      {700000, 2000000, cHeap, -1},
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
    void * memory = eSystem_New(c.from);
    Fill(memory, c.from, 3);
    const int poolBefore = eSystem_GetPoolIndex(memory);
    const BlockPool * pool = poolBefore >= 0 ? eSystem_GetPool(poolBefore) : nullptr;
    const unsigned int usedBefore = pool ? pool->usedSpace : 0;

    void * renewed = eSystem_Renew(memory, c.to);
    ASSERT_NE(renewed, nullptr);
    if (c.outcome == inPlace) {
      EXPECT_EQ(renewed, memory);
      EXPECT_EQ(pool->usedSpace - usedBefore, c.to - c.from);
    }
    if (c.outcome == moved) {
      EXPECT_NE(renewed, memory);
    }
    EXPECT_EQ(eSystem_GetPoolIndex(renewed), c.poolAfter);
    EXPECT_EQ(eSystem_GetBlock(renewed)->size, c.to);
    EXPECT_TRUE(HasPattern(renewed, std::min(c.from, c.to), 3));
    Fill(renewed, c.to, 4);  // the whole new size is usable
    eSystem_Delete(renewed);
    if (pool) {
      EXPECT_EQ(pool->usedSpace, usedBefore - c.from);
    }
  }
}

TEST(MemoryRenew, NullMemoryAllocates) {
  void * memory = eSystem_Renew(nullptr, 19);
  ASSERT_NE(memory, nullptr);
  EXPECT_EQ(eSystem_GetPoolIndex(memory), 4);
  EXPECT_EQ(eSystem_GetBlock(memory)->size, 19u);
  eSystem_Delete(memory);
}

TEST(MemoryRenew0, ZeroFillsWhatGrows) {
  // Moved to a new block: 4 -> 40.
  PlantGarbage(40);
  void * small = eSystem_New(4);
  Fill(small, 4, 5);
  void * grown = eSystem_Renew0(small, 40);
  ASSERT_NE(grown, nullptr);
  EXPECT_TRUE(HasPattern(grown, 4, 5));
  EXPECT_TRUE(IsZero(grown, 4, 40));
  eSystem_Delete(grown);

  // In place: 10 -> 13 in the 16-byte class, over bytes left dirty by an earlier user.
  PlantGarbage(13);
  void * block = eSystem_New(10);
  Fill(block, 10, 6);
  void * same = eSystem_Renew0(block, 13);
  EXPECT_EQ(same, block);
  EXPECT_TRUE(HasPattern(same, 10, 6));
  EXPECT_TRUE(IsZero(same, 10, 13));
  eSystem_Delete(same);

  // Null memory: the new block is zero-filled whole.
  PlantGarbage(24);
  void * fresh = eSystem_Renew0(nullptr, 24);
  EXPECT_TRUE(IsZero(fresh, 0, 24));
  eSystem_Delete(fresh);

  // A C-heap block grown by the C heap.
  void * large = eSystem_New(700000);
  Fill(large, 700000, 7);
  void * larger = eSystem_Renew0(large, 900000);
  ASSERT_NE(larger, nullptr);
  EXPECT_TRUE(HasPattern(larger, 700000, 7));
  EXPECT_TRUE(IsZero(larger, 700000, 900000));
  eSystem_Delete(larger);
}

TEST(MemoryRenew, LargeCHeapBlocksKeepTheirContents) {
  void * memory = eSystem_New(699914);
  Fill(memory, 699914, 8);
  memory = eSystem_Renew(memory, 3000000);
  ASSERT_NE(memory, nullptr);
  EXPECT_EQ(eSystem_GetPoolIndex(memory), -1);
  EXPECT_TRUE(HasPattern(memory, 699914, 8));
  Fill(memory, 3000000, 9);
  memory = eSystem_Renew(memory, 50);
  ASSERT_NE(memory, nullptr);
  EXPECT_EQ(eSystem_GetPoolIndex(memory), -1);
  EXPECT_EQ(eSystem_GetBlock(memory)->size, 50u);
  EXPECT_TRUE(HasPattern(memory, 50, 9));
  eSystem_Delete(memory);
}

// --- Allocation and freeing edge cases --------------------------------------------------------

TEST(MemoryFree, SizeZeroAndNull) {
  EXPECT_EQ(eSystem_New(0), nullptr);
  EXPECT_EQ(eSystem_New0(0), nullptr);
  EXPECT_EQ(eSystem_Renew(nullptr, 0), nullptr);
  EXPECT_EQ(eSystem_Renew0(nullptr, 0), nullptr);
  eSystem_Delete(nullptr);
}

TEST(MemoryFree, RenewToZeroFreesTheBlock) {
  // Both calls free, so the pool's count of blocks in use falls back.
  const BlockPool * pool = eSystem_GetPool(5);
  const int inUse = pool->numBlocks;
  void * a = eSystem_New(25);
  void * b = eSystem_New(25);
  EXPECT_EQ(pool->numBlocks, inUse + 2);
  EXPECT_EQ(eSystem_Renew(a, 0), nullptr);
  EXPECT_EQ(pool->numBlocks, inUse + 1);
  EXPECT_EQ(eSystem_Renew0(b, 0), nullptr);
  EXPECT_EQ(pool->numBlocks, inUse);
  ExpectPoolConsistent(*pool);
}

TEST(MemoryFree, New0ClearsReusedBlocks) {
  PlantGarbage(60);
  void * memory = eSystem_New0(60);
  ASSERT_NE(memory, nullptr);
  EXPECT_TRUE(IsZero(memory, 0, 60));
  eSystem_Delete(memory);

  void * large = eSystem_New0(800000);
  ASSERT_NE(large, nullptr);
  EXPECT_TRUE(IsZero(large, 0, 800000));
  eSystem_Delete(large);
}

// --- Pools and parts --------------------------------------------------------------------------

TEST(MemoryBlockPool, ExpandChainsBlocksInAddressOrderAndAddGrowsByHalf) {
  PrivatePool own(32);
  BlockPool & pool = own.pool;
  ASSERT_TRUE(pool.Expand(4));
  const std::vector<const MemBlock *> free = FreeList(pool);
  ASSERT_EQ(free.size(), 4u);
  for (size_t i = 1; i < free.size(); i++)
    EXPECT_EQ(reinterpret_cast<uintptr_t>(free[i]) - reinterpret_cast<uintptr_t>(free[i - 1]), pool.blockSpace);

  // Blocks are handed out in free-list order and appended to the used list.
  const std::vector<MemBlock *> taken = own.Take(4);
  EXPECT_TRUE(std::equal(taken.begin(), taken.end(), free.begin()));
  EXPECT_EQ(pool.first, taken.front());
  EXPECT_EQ(pool.last, taken.back());

  // With no free block, the pool grows by half the blocks in use: 4 / 2, then 6 / 2.
  own.Take(1);
  EXPECT_EQ(pool.totalSize, 6u);
  own.Take(2);
  EXPECT_EQ(pool.totalSize, 9u);
  EXPECT_EQ(pool.numParts, 3);
  EXPECT_EQ(pool.numBlocks, 7);
  ExpectPoolConsistent(pool);
}

TEST(MemoryBlockPool, AnEmptyPoolGrowsByOneBlock) {
  PrivatePool own(32);
  MemBlock * block = own.pool.Add();
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(own.pool.totalSize, 1u);
  EXPECT_EQ(block->part->size, 1);
  EXPECT_EQ(block->part->blocksUsed, 1);
}

TEST(MemoryPartGiveBack, EmptiedPartGoesBackOnlyUnderTwoThirdsUse) {
  // Part A (a blocks, all in use) is emptied while part B (b blocks) has m blocks in use.
  struct Case {
    int a, b, m;
    bool givenBack;
  };
  const Case cases[] = {
      {1, 3, 3, false},                   // 3 of 4 in use
      {2, 3, 3, true},                    // 3 of 5
      {3, 6, 6, false},                   // exactly two thirds
      {4, 6, 6, true},  {1, 4, 3, true},  // B's free blocks count too: 3 of 5
      {2, 5, 5, false},                   // 5 of 7
      {3, 5, 5, true},                    // 5 of 8
      {1, 1, 1, true},                    // 1 of 2
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(testing::Message() << "a=" << c.a << " b=" << c.b << " m=" << c.m);
    PrivatePool own(32);
    BlockPool & pool = own.pool;
    ASSERT_TRUE(pool.Expand(static_cast<unsigned int>(c.a)));
    const std::vector<MemBlock *> inA = own.Take(c.a);
    ASSERT_TRUE(pool.Expand(static_cast<unsigned int>(c.b)));
    const std::vector<MemBlock *> inB = own.Take(c.m);
    const MemPart * partA = inA.front()->part;
    const std::vector<const MemBlock *> freeOfB = FreeList(pool);

    for (MemBlock * block : inA) pool.Remove(block);

    EXPECT_EQ(pool.numBlocks, c.m);
    EXPECT_EQ(pool.numParts, c.givenBack ? 1 : 2);
    EXPECT_EQ(pool.totalSize, static_cast<unsigned int>(c.givenBack ? c.b : c.a + c.b));
    if (c.givenBack) {
      // B's free blocks are left, in their order.
      EXPECT_EQ(FreeList(pool), freeOfB);
    } else {
      const std::vector<const MemBlock *> free = FreeList(pool);
      EXPECT_EQ(std::count_if(free.begin(), free.end(), [&](const MemBlock * block) { return block->part == partA; }),
                c.a);
    }
    ExpectPoolConsistent(pool);
  }
}

TEST(MemoryPartGiveBack, PoolWithNothingInUseKeepsItsLastPart) {
  PrivatePool own(32);
  BlockPool & pool = own.pool;
  ASSERT_TRUE(pool.Expand(1));
  MemBlock * inA = pool.Add();
  ASSERT_TRUE(pool.Expand(3));
  MemBlock * inB = pool.Add();

  pool.Remove(inB);  // B empties with 1 of 4 in use: given back
  EXPECT_EQ(pool.numParts, 1);
  pool.Remove(inA);  // the last block in use: A stays
  EXPECT_EQ(pool.numParts, 1);
  EXPECT_EQ(pool.totalSize, 1u);
  EXPECT_EQ(pool.numBlocks, 0);
  EXPECT_EQ(pool.first, nullptr);
  ExpectPoolConsistent(pool);
}

TEST(MemoryPartGiveBack, DeleteGivesBackAPartOfTheSharedPools) {
  // Pool 24 (about 60 KB blocks) is used by no other code; it may hold parts from earlier tests,
  // so its free list is drained first and the outcome is judged from its counters.
  const int index = 24;
  const auto size = static_cast<unsigned int>(ReferenceSelectionSizes()[index]);
  const BlockPool * pool = eSystem_GetPool(index);
  std::vector<void *> held;
  while (pool->free) held.push_back(eSystem_New(size));

  // Every block is in use now, so the next one opens a new part X; take all of X, then open Y.
  std::vector<void *> inX{eSystem_New(size)};
  const MemPart * partX = eSystem_GetBlock(inX.front())->part;
  while (pool->free) inX.push_back(eSystem_New(size));
  for (void * memory : inX) ASSERT_EQ(eSystem_GetBlock(memory)->part, partX);
  void * inY = eSystem_New(size);
  ASSERT_NE(eSystem_GetBlock(inY)->part, partX);

  const int partsBefore = pool->numParts;
  const unsigned int totalBefore = pool->totalSize;
  const auto sizeOfX = static_cast<unsigned int>(inX.size());
  const unsigned int inUseAfter = static_cast<unsigned int>(pool->numBlocks) - sizeOfX;
  const bool givenBack = totalBefore > inUseAfter + inUseAfter / 2;
  const uint64_t freedSpace = uint64_t(size) * sizeOfX;
  const unsigned int usedBefore = pool->usedSpace;

  for (void * memory : inX) eSystem_Delete(memory);

  EXPECT_EQ(pool->numBlocks, static_cast<int>(inUseAfter));
  EXPECT_EQ(pool->usedSpace, usedBefore - freedSpace);
  EXPECT_EQ(pool->numParts, partsBefore - (givenBack ? 1 : 0));
  EXPECT_EQ(pool->totalSize, totalBefore - (givenBack ? sizeOfX : 0));
  EXPECT_EQ(FreeList(*pool).size(), givenBack ? 0u : sizeOfX);
  ExpectPoolConsistent(*pool);

  eSystem_Delete(inY);
  for (void * memory : held) eSystem_Delete(memory);
  ExpectPoolConsistent(*pool);
}

// --- Pooling switch ---------------------------------------------------------------------------

class MemoryPoolingDisabled : public testing::Test {
 protected:
  void TearDown() override { eSystem_SetPoolingDisabled(false); }
};

TEST_F(MemoryPoolingDisabled, BlocksOfBothKindsKeepWorking) {
  const BlockPool * pool3 = eSystem_GetPool(3);
  const int inUse = pool3->numBlocks;

  void * pooled = eSystem_New(10);
  Fill(pooled, 10, 11);
  eSystem_SetPoolingDisabled(true);

  void * heap = eSystem_New(10);
  EXPECT_EQ(eSystem_GetPoolIndex(heap), -1);
  Fill(heap, 10, 12);

  // The pooled block still resizes in place within its class...
  EXPECT_EQ(eSystem_Renew(pooled, 13), pooled);
  EXPECT_EQ(eSystem_GetPoolIndex(pooled), 3);
  // ...and moves to the C heap when it leaves it.
  pooled = eSystem_Renew(pooled, 100);
  EXPECT_EQ(eSystem_GetPoolIndex(pooled), -1);
  EXPECT_TRUE(HasPattern(pooled, 10, 11));
  EXPECT_EQ(pool3->numBlocks, inUse);

  eSystem_SetPoolingDisabled(false);
  void * again = eSystem_New(10);
  EXPECT_EQ(eSystem_GetPoolIndex(again), 3);
  // A C-heap block stays on the C heap with pooling back on.
  heap = eSystem_Renew(heap, 5);
  EXPECT_EQ(eSystem_GetPoolIndex(heap), -1);
  EXPECT_TRUE(HasPattern(heap, 5, 12));

  eSystem_Delete(pooled);
  eSystem_Delete(heap);
  eSystem_Delete(again);
  EXPECT_EQ(pool3->numBlocks, inUse);
  ExpectPoolConsistent(*pool3);
}

// --- Alignment --------------------------------------------------------------------------------

// What the i686 build cannot run it must at least compile: its blocks are 8-aligned too.
static_assert(MEMBLOCK_ALIGNMENT == (sizeof(void *) == 8 ? 16u : 8u), "blocks are aligned like malloc's");

TEST(MemoryAlignment, EveryPoolAndTheHeapHandOutAlignedBlocks) {
  std::vector<unsigned int> sizes;
  for (uint64_t top : ReferenceSelectionSizes()) sizes.push_back(static_cast<unsigned int>(top));
  sizes.push_back(1000000);
  std::vector<void *> blocks;
  for (unsigned int size : sizes) {
    // Several blocks per class, so that the stride inside a part is checked too.
    for (int i = 0; i < 3; i++) blocks.push_back(eSystem_New(size));
    blocks.push_back(eSystem_Renew(eSystem_New(size), size / 2 + 1));
  }
  for (int i = 0; i < NUM_MEMORY_POOLS; i++)
    EXPECT_EQ(eSystem_GetPool(i)->blockSpace % MEMBLOCK_ALIGNMENT, 0u) << "pool " << i;
  for (void * memory : blocks) {
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(memory) % MEMBLOCK_ALIGNMENT, 0u)
        << eSystem_GetBlock(memory)->size << " bytes, pool " << eSystem_GetPoolIndex(memory);
    eSystem_Delete(memory);
  }
}

// --- The lock ---------------------------------------------------------------------------------

TEST(MemoryLock, ThreadsShareThePoolsUnderTheInstalledLock) {
  // The lock lives in memory from the allocator, as the runtime's mutex object does.
  auto * lock = static_cast<CRITICAL_SECTION *>(eSystem_New0(sizeof(CRITICAL_SECTION)));
  ASSERT_NE(lock, nullptr);
  InitializeCriticalSection(lock);
  eSystem_SetAllocatorLock(lock);

  std::vector<int> inUseBefore;
  for (int i = 0; i < NUM_MEMORY_POOLS; i++) inUseBefore.push_back(eSystem_GetPool(i)->numBlocks);

  const unsigned int sizes[] = {1, 7, 24, 90, 316, 500, 3000, 20000, 700000};
  std::atomic<int> damaged{0};
  auto work = [&](int id) {
    std::minstd_rand random(static_cast<unsigned int>(id + 1));
    struct Live {
      void * memory;
      unsigned int size;
    };
    std::vector<Live> live;
    const auto seed = static_cast<unsigned char>(id * 37);
    for (int step = 0; step < 3000; step++) {
      const unsigned int size = sizes[random() % std::size(sizes)];
      const unsigned int action = random() % 3;
      if (action == 0 || live.empty()) {
        void * memory = eSystem_New(size);
        Fill(memory, size, seed);
        live.push_back({memory, size});
      } else {
        const size_t pick = random() % live.size();
        Live & entry = live[pick];
        if (!HasPattern(entry.memory, entry.size, seed)) damaged++;
        if (action == 1) {
          entry.memory = eSystem_Renew(entry.memory, size);
          Fill(entry.memory, size, seed);
          entry.size = size;
        } else {
          eSystem_Delete(entry.memory);
          live.erase(live.begin() + static_cast<std::ptrdiff_t>(pick));
        }
      }
    }
    for (const Live & entry : live) {
      if (!HasPattern(entry.memory, entry.size, seed)) damaged++;
      eSystem_Delete(entry.memory);
    }
  };
  std::vector<std::thread> threads;
  for (int id = 0; id < 8; id++) threads.emplace_back(work, id);
  for (std::thread & thread : threads) thread.join();

  EXPECT_EQ(damaged.load(), 0);
  for (int i = 0; i < NUM_MEMORY_POOLS; i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(eSystem_GetPool(i)->numBlocks, inUseBefore[i]);
    ExpectPoolConsistent(*eSystem_GetPool(i));
  }

  // Torn down the way its owner does: the lock is destroyed, its memory freed while it is still
  // installed (that free must not take it), then the allocator runs unlocked again.
  DeleteCriticalSection(lock);
  eSystem_Delete(lock);
  eSystem_SetAllocatorLock(nullptr);
  void * memory = eSystem_New(10);
  EXPECT_NE(memory, nullptr);
  eSystem_Delete(memory);
}
