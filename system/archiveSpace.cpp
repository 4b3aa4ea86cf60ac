/* The free list of a resource archive: reset, use, allocate, release and the compacted position.
 * Range lengths are computed in 64 bits, so the open tail's length never wraps.
 */
#include "system/archiveSpace.h"

#include "object/memory/memory.h"
#include "object/registry/registry.h"

namespace zovra::sys {

static FreeBlock * First(const OldList & space) { return static_cast<FreeBlock *>(space.first); }
// Bounds are inclusive: [100,199] is 100 bytes.
static uint64 Length(const FreeBlock * b) { return (uint64)b->end - b->start + 1; }

static FreeBlock * NewBlock(uint start, uint end) {
  FreeBlock * block = static_cast<FreeBlock *>(eSystem_New0(sizeof(FreeBlock)));
  if (block) {
    block->start = start;
    block->end = end;
  }
  return block;
}

// If allocation fails, the list stays empty and false is returned.
bool SpaceReset(OldList & space, uint start) {
  SpaceFree(space);
  FreeBlock * tail = NewBlock(start, ARCHIVE_OPEN_END);
  if (!tail) return false;
  space.Add(tail);
  return true;
}

void SpaceFree(OldList & space) { space.Free(nullptr); }

// Removes [start, start + size - 1] from the free blocks, which are kept in ascending order. A
// block covering both ends is split, one overlapping one end is trimmed, and one lying inside is
// deleted. Using 10 bytes at 120 turns [100,199] into [100,119] and [130,199].
bool SpaceUse(OldList & space, uint start, uint size) {
  if (!size) return true;
  const uint64 end = (uint64)start + size - 1; /* inclusive */
  for (FreeBlock *b = First(space), *next; b && b->start <= end; b = next) {
    next = b->next;
    if (b->end < start) continue;
    const bool before = b->start<start, after = b->end> end;
    if (before && after) {
      FreeBlock * rest = NewBlock((uint)(end + 1), b->end);
      if (!rest) return false;
      b->end = start - 1;
      space.Insert(b, rest);
      return true;
    }
    if (before)
      b->end = start - 1;
    else if (after)
      b->start = (uint)(end + 1);
    else
      space.Delete(b);
  }
  return true;
}

// First fit from the lowest block; 0 means no block holds size bytes below ARCHIVE_OPEN_END.
// Taking 30 from [100,199] returns 100 and leaves [130,199].
uint SpaceAllocate(OldList & space, uint size) {
  if (!size) return 0;
  for (FreeBlock * b = First(space); b; b = b->next) {
    if (Length(b) < size || (uint64)b->start + size > ARCHIVE_OPEN_END) continue;
    const uint position = b->start;
    if (Length(b) == size)
      space.Delete(b);
    else
      b->start += size;
    return position;
  }
  return 0;
}

// Joins the released range to any free neighbour it touches. Releasing 10 bytes at 120 between
// [100,119] and [130,199] extends the first block to 129, then absorbs the second into [100,199].
bool SpaceRelease(OldList & space, uint position, uint size) {
  if (!size) return true;
  const uint end = position + size - 1;
  FreeBlock * next = First(space);
  FreeBlock * prev = nullptr;
  while (next && next->end < position) {
    prev = next;
    next = next->next;
  }
  if (prev && prev->end + 1 == position) {
    prev->end = end;
    if (next && next->start == end + 1) {
      prev->end = next->end;
      space.Delete(next);
    }
    return true;
  }
  if (next && next->start == end + 1) {
    next->start = position;
    return true;
  }
  FreeBlock * block = NewBlock(position, end);
  if (!block) return false;
  space.Insert(prev, block);
  return true;
}

// Subtracts the free bytes of every block starting before position: with [10,19] and [50,59] free,
// position 60 becomes 40. The result clamps at 0.
uint SpaceCompacted(const OldList & space, uint position) {
  uint64 squeezed = 0;
  for (const FreeBlock * b = First(space); b && b->start < position; b = b->next) squeezed += Length(b);
  return squeezed < position ? (uint)(position - squeezed) : 0;
}

// The last block's start, which is the open tail after SpaceReset; 0 for an empty list.
uint SpaceTail(const OldList & space) {
  const FreeBlock * last = static_cast<const FreeBlock *>(space.last);
  return last ? last->start : 0;
}

// The widest used run between two free blocks: [10,19] and [50,59] give 50 - 19 - 1 = 30. Bytes
// before the first block are not counted.
uint SpaceLargestSpan(const OldList & space) {
  uint largest = 0;
  for (const FreeBlock * b = First(space); b && b->next; b = b->next) {
    const uint span = b->next->start - b->end - 1;
    if (span > largest) largest = span;
  }
  return largest;
}

struct FreeBlockClass : RuntimeClass<FreeBlockClass> {
  static constexpr ClassDeclaration declaration{"ZARArchive_zc}FreeBlock", "", structClass, privateAccess};
  using Data = FreeBlock;
  static void Describe(ClassBuilder<FreeBlockClass> & c) {
    c.Member("prev", "ZARArchive_zc}FreeBlock *", &Data::prev);
    c.Member("next", "ZARArchive_zc}FreeBlock *", &Data::next);
    c.Member("start", "uint", &Data::start);
    c.Member("end", "uint", &Data::end);
  }
};

bool RegisterArchiveSpaceModule(Module * module) {
  return zovra::com::RegisterRuntimeClass<FreeBlockClass>(module) != nullptr;
}

}  // namespace zovra::sys
