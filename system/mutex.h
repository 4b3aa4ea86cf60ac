/* Mutex: the recursive lock every other part of the system builds its locking on.
 *
 * A Mutex is a noHead block (no instance header) holding a Win32 critical section and a count of
 * the Wait calls not yet matched by Release. The thread that holds it may take it again; it must
 * release it as often. The class lives in the application's system name space (base-system
 * access). The network lists, the file monitors, the GUI's application lock and, once the runtime
 * library is loaded, the allocator are guarded by Mutexes.
 *
 * From C++: `void * m = Mutex::New(); Mutex::Wait(m); ... Mutex::Release(m); Mutex::DeleteBlock(m);`
 * Every operation on a null mutex does nothing.
 */
#pragma once

#include "object/form/runtime.h"

/* Win32's tag for CRITICAL_SECTION; named here so that this header does not pull in <windows.h>
   (whose RegisterClass macro would rename the registry's). */
struct _RTL_CRITICAL_SECTION;

namespace zovra::sys {

/* Room for a Win32 CRITICAL_SECTION (four pointer-sized fields and two 32-bit ones), so that a
   Mutex's data can be declared without <windows.h>; mutex.cpp checks it against the real one. */
struct CriticalSectionStorage {
  alignas(void *) unsigned char bytes[4 * sizeof(void *) + 8];
};

struct Mutex : RuntimeClass<Mutex> {
  static constexpr ClassDeclaration declaration{"zovra::sys::Mutex", "", zovra::com::noHeadClass,
                                                zovra::com::baseSystemAccess};
  struct Data {
    CriticalSectionStorage mutex; /* the lock itself, a CRITICAL_SECTION; recursive */
    int32_t lockCount;            /* Wait calls not yet matched by Release, over all threads;
                                     changed only while the lock is held */
  };

  /* Initialises the critical section; lockCount 0. Also usable on a Mutex's data embedded in
     another block. */
  static bool Construct(void * mutex);
  /* Deletes the critical section. The mutex must not be held or installed anywhere any more. */
  static void Destruct(void * mutex);

  /* Takes the lock (blocking), then counts the call. */
  static void Wait(void * mutex);
  /* Uncounts one Wait, then leaves the lock. Called on the thread that made the Wait. */
  static void Release(void * mutex);

  /* The critical section inside `mutex`, for the start-up to install it as the allocator lock
     (eSystem_SetAllocatorLock). Taking the lock that way leaves lockCount alone. Null for null. */
  static _RTL_CRITICAL_SECTION * CriticalSection(void * mutex);

  static void Describe(ClassBuilder<Mutex> & c);
};

/* Registers zovra::sys::Mutex into `module`. False when the registry refused the class or an
   entry of it. */
bool RegisterMutexModule(Module * module);

}  // namespace zovra::sys
