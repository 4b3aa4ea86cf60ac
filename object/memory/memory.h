// Pooled memory allocator.
//
// All memory of the runtime (instances, registry records, strings, container storage) comes from
// here. Requests up to MAX_POOLED_SIZE bytes are served from 31 pools of fixed-size blocks that grow
// in parts and hand whole parts back when they empty; larger requests, and every request while
// pooling is disabled, go to the C heap. Each block carries a MemBlock header just in front of the
// memory handed out, so any block can be freed or resized without being told its size.
//
// The allocator runs unlocked until a lock is installed with eSystem_SetAllocatorLock (the object
// system installs its recursive mutex once the runtime library is loaded, and removes it again at
// unload); from then on every call is serialised by it. This allocator is separate from C++
// new/delete.
#pragma once

#include <cstddef>
#include <cstdint>

// Win32's tag for CRITICAL_SECTION; named here so that this header does not pull in <windows.h>.
struct _RTL_CRITICAL_SECTION;

namespace zovra::com {

struct MemPart;
struct BlockPool;

// Header in front of every block handed out. The block's memory starts right after it.
struct MemBlock {
  MemBlock * prev;    // previous block in the pool's used list; null at its head and on the free list
  MemBlock * next;    // next block in the pool's used list, or in its free list
  MemPart * part;     // the part the block lies in; null for a block taken from the C heap
  unsigned int size;  // the size the caller asked for
};

// One area of equal blocks obtained from the C heap in a single piece.
struct MemPart {
  unsigned char * memory;  // the block area: size blocks of the pool's blockSpace bytes each
  int blocksUsed;          // blocks of this part currently handed out
  int size;                // number of blocks in the part
  BlockPool * pool;        // the pool the part belongs to
};

// A size class: every block in its parts has room for blockSize bytes.
struct BlockPool {
  MemBlock * first;         // oldest block of the used list (blocks in use, in allocation order)
  MemBlock * last;          // newest block of the used list
  MemBlock * free;          // free list, linked through next; the next block to hand out first
  unsigned int blockSize;   // usable bytes of a block
  unsigned int blockSpace;  // stride of blocks inside a part: blockSize plus the header, aligned
  int numParts;             // parts the pool holds
  int numBlocks;            // blocks in use
  unsigned int totalSize;   // blocks in all parts, in use or free
  unsigned int usedSpace;   // sum of the requested sizes of the blocks in use

  // Hands out the first free block (expanding by half the blocks in use, at least one, when none
  // is free) and appends it to the used list; null when the C heap cannot give a new part.
  MemBlock * Add();
  // Adds a part of count blocks and chains them, in address order, in front of the free list.
  // False when the C heap cannot give the part.
  bool Expand(unsigned int count);
  // Takes a block of this pool back; gives its part back to the C heap when the part is now empty
  // and less than about two thirds of the pool's blocks are in use.
  void Remove(MemBlock * block);
};

// Bytes of the header in front of every block: 16 on 32-bit targets, 32 on 64-bit ones.
constexpr unsigned int MEMBLOCK_HEADER_SIZE = sizeof(MemBlock);
// Alignment of every block's memory, pooled or not: what malloc gives on each target (16 bytes on
// 64-bit ones, 8 on 32-bit ones), so that double and int64 fields are aligned on both. Pool
// strides are rounded up to it; the header's size is a multiple of it, and so are the C heap's
// addresses.
constexpr unsigned int MEMBLOCK_ALIGNMENT = sizeof(void *) == 8 ? 16 : 8;

static_assert(sizeof(void *) != 4 || MEMBLOCK_HEADER_SIZE == 16, "32-bit block header is 16 bytes");
static_assert(sizeof(void *) != 8 || MEMBLOCK_HEADER_SIZE == 32, "64-bit block header is 32 bytes");
static_assert(MEMBLOCK_HEADER_SIZE % MEMBLOCK_ALIGNMENT == 0, "header keeps blocks aligned");
static_assert(sizeof(MemPart) == (sizeof(void *) == 4 ? 16 : 24), "part record layout");
static_assert(sizeof(BlockPool) == (sizeof(void *) == 4 ? 36 : 48) &&
                  offsetof(BlockPool, blockSize) == 3 * sizeof(void *),
              "pool record layout");
static_assert(MEMBLOCK_ALIGNMENT >= alignof(double) && MEMBLOCK_ALIGNMENT >= alignof(int64_t),
              "blocks hold doubles and 64-bit integers at their natural alignment");

constexpr int NUM_MEMORY_POOLS = 31;
// The selection size of the last pool; larger requests go to the C heap.
constexpr unsigned int MAX_POOLED_SIZE = 699913;

}  // namespace zovra::com

// Memory of size bytes, not cleared; null for size 0 or when no memory can be had.
void * eSystem_New(unsigned int size);
// Like eSystem_New, with the size bytes zero-filled.
void * eSystem_New0(unsigned int size);
// Resizes memory (null memory: allocates). Size 0 frees memory and answers null. A pooled block
// whose new size stays in its size class stays in place; a C-heap block is reallocated; otherwise
// the contents move to a new block. Null when no memory can be had; memory then stays valid.
void * eSystem_Renew(void * memory, unsigned int size);
// Like eSystem_Renew, with the bytes from the old size up to the new size zero-filled.
void * eSystem_Renew0(void * memory, unsigned int size);
// Frees memory from any of the calls above; null does nothing.
void eSystem_Delete(void * memory);
// From now on allocations bypass (true) or again use (false) the pools. Blocks keep the kind they
// were allocated as, so freeing and resizing keep working for both.
void eSystem_SetPoolingDisabled(bool disabled);

// Installs the recursive critical section every allocator call takes; null uninstalls it. Called
// only while no other thread uses the allocator (runtime load and unload). The lock may live in
// memory from this allocator: freeing that memory does not take the lock.
void eSystem_SetAllocatorLock(_RTL_CRITICAL_SECTION * lock);

// Read-only inspection for tests and diagnostics. The answers are not guarded by the lock.
// The pool of that index (0 to 30), or null for another index. Makes the pool table if needed.
const zovra::com::BlockPool * eSystem_GetPool(int index);
// The header of memory handed out by the allocator; null for null.
const zovra::com::MemBlock * eSystem_GetBlock(const void * memory);
// The index of the pool memory's block belongs to; -1 for a C-heap block or null memory.
int eSystem_GetPoolIndex(const void * memory);

// Memory-debugging entries kept for the registry's interface; they do nothing.
void MemoryGuard_PushLoc(const char * loc);
void MemoryGuard_PopLoc();
void CheckMemory();
