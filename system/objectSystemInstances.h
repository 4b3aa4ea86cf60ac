/* The object-system module's instance: the allocator lock.
 *
 * The allocator runs unlocked while the program has one thread (start-up and the runtime
 * library's load). The runtime's last module-instance creator makes a zovra::sys::Mutex and
 * installs its critical section as the allocator lock; the last destroyer removes it at the very
 * end, after which the allocator runs unlocked again. These two live with the system services
 * rather than with the rest of the object-system module (object/modules/objectSystemModule.h) because
 * they need the Mutex class, and the object library is linked below the system one.
 */
#pragma once

#include "object/registry/records.h"

namespace zovra::sys {

/* Creates the allocator lock as an instance of zovra::sys::Mutex (its class must have been
   registered or resolved) and installs it in the allocator. Without the class, no lock is made
   and the allocator stays unlocked. */
void CreateObjectSystemModuleInstances();

/* Destroys the allocator lock, when there is one, and forgets it; the allocator is unlocked from
   then on. A second call does nothing. Called when no other thread uses the allocator. */
void DestroyObjectSystemModuleInstances();

/* The Mutex installed as the allocator lock, or null. */
void * ObjectSystemAllocatorLock();

}  // namespace zovra::sys
