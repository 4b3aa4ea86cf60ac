/* Pixel storage of memory bitmaps and the one spare page; see graphics/pixelStore.h.
 *
 * The spare is guarded by a slim lock: the queue's thread and the GUI's load pages at the same
 * time. The allocator is called outside it.
 */
#include "graphics/pixelStore.h"

#include <cstring>

#include "object/memory/memory.h"

/* Last: Windows' macros must not rename the names above. */
#include <windows.h>

namespace zovra::gfx {

namespace {

SRWLOCK spareLock = SRWLOCK_INIT;
void * spare = nullptr; /* a block of the allocator, or null */

/* The size the block was asked with: what it can hold, whatever picture it held last. */
uint64 BlockBytes(const void * pixels) { return eSystem_GetBlock(pixels)->size; }

bool Kept(uint64 bytes) { return bytes >= spareMinBytes && bytes <= spareMaxBytes; }

}  // namespace

byte * NewPixels(uint64 bytes, bool zeroed) {
  if (bytes == 0 || bytes > 0xFFFFFFFFull) return nullptr;
  void * taken = nullptr;
  if (Kept(bytes)) {
    AcquireSRWLockExclusive(&spareLock);
    if (spare && BlockBytes(spare) >= bytes) {
      taken = spare;
      spare = nullptr;
    }
    ReleaseSRWLockExclusive(&spareLock);
  }
  if (taken) {
    if (zeroed) memset(taken, 0, (size_t)bytes);
    return static_cast<byte *>(taken);
  }
  return static_cast<byte *>(zeroed ? eSystem_New0((uint)bytes) : eSystem_New((uint)bytes));
}

void DeletePixels(void * pixels) {
  if (!pixels) return;
  void * released = pixels;
  const uint64 bytes = BlockBytes(pixels);
  if (Kept(bytes)) {
    AcquireSRWLockExclusive(&spareLock);
    if (!spare || BlockBytes(spare) <= bytes) {
      released = spare;
      spare = pixels;
    }
    ReleaseSRWLockExclusive(&spareLock);
  }
  eSystem_Delete(released);
}

void ReleaseSparePixels() {
  AcquireSRWLockExclusive(&spareLock);
  void * released = spare;
  spare = nullptr;
  ReleaseSRWLockExclusive(&spareLock);
  eSystem_Delete(released);
}

uint64 SparePixelBytes() {
  AcquireSRWLockExclusive(&spareLock);
  const uint64 bytes = spare ? BlockBytes(spare) : 0;
  ReleaseSRWLockExclusive(&spareLock);
  return bytes;
}

}  // namespace zovra::gfx
