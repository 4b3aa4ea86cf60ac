/* The allocator lock: made from the Mutex class, installed in and removed from the allocator.
 *
 * The lock is a noHead Mutex block from the allocator itself. Removing it follows the
 * allocator's rule for a lock that lives in its own memory: the critical section is deleted
 * first, then the block is freed (the allocator frees the block holding its lock without taking
 * it), and only then is the lock forgotten.
 */
#include "system/objectSystemInstances.h"

#include "object/memory/memory.h"
#include "system/mutex.h"

namespace zovra::sys {

/* The lock's Mutex; null before creation and after destruction. */
static void * allocatorLock;

void CreateObjectSystemModuleInstances() {
  allocatorLock = Mutex::_class ? zovra::com::eInstance_New(Mutex::_class) : nullptr;
  eSystem_SetAllocatorLock(Mutex::CriticalSection(allocatorLock));
}

void DestroyObjectSystemModuleInstances() {
  if (allocatorLock) Mutex::DeleteBlock(allocatorLock);
  eSystem_SetAllocatorLock(nullptr);
  allocatorLock = nullptr;
}

void * ObjectSystemAllocatorLock() { return allocatorLock; }

}  // namespace zovra::sys
