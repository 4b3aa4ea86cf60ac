/* Mutex: a recursive lock on a Win32 critical section, with a count of held levels for inspection.
 *
 * A critical section is recursive by itself; lockCount only mirrors it. It is raised after the
 * lock is taken and lowered before it is left, so that it never changes outside the lock.
 */
#include "system/mutex.h"

#include <windows.h>

namespace zovra::sys {

static_assert(sizeof(CriticalSectionStorage) == sizeof(CRITICAL_SECTION), "critical section room");
static_assert(alignof(CriticalSectionStorage) == alignof(CRITICAL_SECTION), "critical section room");

static CRITICAL_SECTION * SectionOf(void * mutex) {
  return reinterpret_cast<CRITICAL_SECTION *>(&Mutex::Of(mutex)->mutex);
}

bool Mutex::Construct(void * mutex) {
  InitializeCriticalSection(SectionOf(mutex));
  Of(mutex)->lockCount = 0;
  return true;
}

void Mutex::Destruct(void * mutex) { DeleteCriticalSection(SectionOf(mutex)); }

void Mutex::Wait(void * mutex) {
  if (!mutex) return;
  EnterCriticalSection(SectionOf(mutex));
  Of(mutex)->lockCount++;
}

void Mutex::Release(void * mutex) {
  if (!mutex) return;
  Of(mutex)->lockCount--;
  LeaveCriticalSection(SectionOf(mutex));
}

_RTL_CRITICAL_SECTION * Mutex::CriticalSection(void * mutex) { return mutex ? SectionOf(mutex) : nullptr; }

void Mutex::Describe(ClassBuilder<Mutex> & c) {
  c.Member("mutex", "CRITICAL_SECTION", &Data::mutex, zovra::com::privateAccess);
  c.Member("lockCount", "int", &Data::lockCount);
  c.Method("Wait", "void Wait(void)", Wait);
  c.Method("Release", "void Release(void)", Release);
}

bool RegisterMutexModule(Module * module) { return zovra::com::RegisterRuntimeClass<Mutex>(module) != nullptr; }

}  // namespace zovra::sys
