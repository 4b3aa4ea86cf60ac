/* Semaphore: a counting semaphore on a Win32 kernel semaphore.
 *
 * A noHead block (no instance header) holding the kernel handle and the initial and maximum
 * counts the handle was last created with. A new semaphore starts at 0 with a maximum of 1, so
 * several releases before a wait wake exactly one wait: the GUI event semaphore and the network
 * thread's select semaphore rely on that. Changing either count makes a new kernel semaphore;
 * counts the old one held are lost. Condition is built from two of them.
 *
 * From C++: `void * s = Semaphore::New(); Semaphore::Release(s); Semaphore::Wait(s);
 * Semaphore::DeleteBlock(s);`. Every operation on a null semaphore does nothing.
 */
#pragma once

#include "object/form/runtime.h"

namespace zovra::sys {

struct Semaphore : RuntimeClass<Semaphore> {
  static constexpr ClassDeclaration declaration{"zovra::sys::Semaphore", "", zovra::com::noHeadClass,
                                                zovra::com::publicAccess};
  struct Data {
    void * handle;     /* the kernel semaphore (a HANDLE); null when it could not be created */
    int32_t initCount; /* initial count the handle was last created with */
    int32_t maxCount;  /* maximum count the handle was last created with */
  };

  /* Set and Get take the semaphore block where they name an instance. */
  static inline PropertyRef<int> initCount{"initCount", "int"};
  static inline PropertyRef<int> maxCount{"maxCount", "int"};

  /* A kernel semaphore of count 0, maximum 1; refused when the kernel cannot make one. */
  static bool Construct(void * semaphore);
  static void Destruct(void * semaphore);

  /* Waits for one count, without time-out. */
  static void Wait(void * semaphore);
  /* Takes one count if one is there, without waiting. Registered as returning nothing: callers
     cannot tell whether a count was taken. */
  static void TryWait(void * semaphore);
  /* Adds one count. The kernel refuses a release beyond maxCount, which then has no effect. */
  static void Release(void * semaphore);

  static void Describe(ClassBuilder<Semaphore> & c);
};

/* Makes a kernel semaphore with these counts; null when it cannot. */
typedef void * (*SemaphoreMaker)(int initCount, int maxCount);
/* Installs a maker that semaphores use instead of the operating system's, so that tests can see
   what a refused kernel semaphore does; null goes back to the operating system's. For tests. */
void SetSemaphoreMaker(SemaphoreMaker maker);

/* Registers zovra::sys::Semaphore into `module`. False when the registry refused the class or an
   entry of it. */
bool RegisterSemaphoreModule(Module * module);

}  // namespace zovra::sys
