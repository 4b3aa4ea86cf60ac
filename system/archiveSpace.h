/* The free space of a resource archive open for writing: a list of free byte ranges of the host.
 *
 * Each FreeBlock is an inclusive range [start, end]; the last one is the open tail, which runs from
 * the end of the used bytes to the end of any file (end = ARCHIVE_OPEN_END). Blocks are kept in
 * ascending order, never overlap and never touch (touching ranges are merged). Allocation takes
 * the first block that fits; freeing merges with the neighbours. Positions are 32-bit: a block
 * that would pass 4 GiB is not handed out.
 */
#pragma once

#include "object/containers/oldList.h"
#include "object/form/runtime.h"

namespace zovra::sys {

constexpr uint ARCHIVE_OPEN_END = 0xFFFFFFFFu;

struct FreeBlock {
  FreeBlock * prev;
  FreeBlock * next;
  uint start;
  uint end; /* inclusive; ARCHIVE_OPEN_END for the open tail */
};

/* The list emptied, then holding only the open tail from `start`. False without memory. */
bool SpaceReset(OldList & space, uint start);
/* Frees every block. */
void SpaceFree(OldList & space);
/* Takes the used range [start, start + size) out of the free blocks it overlaps. False when a
   block that must be split cannot be had. */
bool SpaceUse(OldList & space, uint start, uint size);
/* The position of `size` free bytes, now used; 0 when none fits (or the memory for the list is
   missing). */
uint SpaceAllocate(OldList & space, uint size);
/* Gives the range [position, position + size) back. False without memory for a new block. */
bool SpaceRelease(OldList & space, uint position, uint size);
/* Where `position` lands once the free blocks below it are squeezed out. */
uint SpaceCompacted(const OldList & space, uint position);
/* The start of the open tail (the last block), 0 for an empty list. */
uint SpaceTail(const OldList & space);
/* Bytes of the largest used span between two free blocks: what the compaction moves at once. */
uint SpaceLargestSpan(const OldList & space);

/* Registers FreeBlock as the module's private record. */
bool RegisterArchiveSpaceModule(Module * module);

}  // namespace zovra::sys
