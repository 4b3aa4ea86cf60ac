/* Semaphore: a counting semaphore whose counts are the kernel's.
 *
 * Nothing here is locked: each operation is one kernel call on the handle and may come from any
 * thread. The property setters replace the handle; they are meant for set-up, before other
 * threads use the semaphore.
 */
#include "system/semaphore.h"

#include <windows.h>

namespace zovra::sys {

static void * MakeKernelSemaphore(int initCount, int maxCount) {
  return CreateSemaphoreA(nullptr, initCount, maxCount, nullptr);
}

static SemaphoreMaker makeSemaphore = MakeKernelSemaphore;

void SetSemaphoreMaker(SemaphoreMaker maker) { makeSemaphore = maker ? maker : MakeKernelSemaphore; }

/* Closes the current kernel semaphore and makes one with these counts. */
static void Recreate(Semaphore::Data * s, int initCount, int maxCount) {
  if (s->handle) CloseHandle(s->handle);
  s->handle = makeSemaphore(initCount, maxCount);
  s->initCount = initCount;
  s->maxCount = maxCount;
}

/* A semaphore without its kernel object would let every wait return at once, so construction
   fails instead (the handle is null, so the destructor that follows has nothing to close). */
bool Semaphore::Construct(void * semaphore) {
  Recreate(Of(semaphore), 0, 1);
  return Of(semaphore)->handle != nullptr;
}

void Semaphore::Destruct(void * semaphore) {
  Data * s = Of(semaphore);
  if (s->handle) CloseHandle(s->handle);
  s->handle = nullptr;
}

void Semaphore::Wait(void * semaphore) {
  if (semaphore) WaitForSingleObject(Of(semaphore)->handle, INFINITE);
}

void Semaphore::TryWait(void * semaphore) {
  if (semaphore) WaitForSingleObject(Of(semaphore)->handle, 0);
}

void Semaphore::Release(void * semaphore) {
  if (semaphore) ReleaseSemaphore(Of(semaphore)->handle, 1, nullptr);
}

/* A noHead block has no class pointer, so self-watchers (per class) cannot be told; per-block
   watchers of a watchable property can, through the property's list offset. */
static void NotifyBlockWatchers(void * semaphore, zovra::com::Property * property) {
  zovra::com::eInstance_FireWatchers(static_cast<Instance *>(semaphore), property);
}

static void Semaphore_SetInitCount(Instance * self, int value) {
  Semaphore::Data * s = Semaphore::Of(self);
  Recreate(s, value, s->maxCount);
  NotifyBlockWatchers(self, Semaphore::initCount.property);
}

static int Semaphore_GetInitCount(Instance * self) { return Semaphore::Of(self)->initCount; }

static void Semaphore_SetMaxCount(Instance * self, int value) {
  Semaphore::Data * s = Semaphore::Of(self);
  Recreate(s, s->initCount, value);
  NotifyBlockWatchers(self, Semaphore::maxCount.property);
}

static int Semaphore_GetMaxCount(Instance * self) { return Semaphore::Of(self)->maxCount; }

void Semaphore::Describe(ClassBuilder<Semaphore> & c) {
  c.Member("handle", "void *", &Data::handle, zovra::com::privateAccess);
  c.Member("initCount", "int", &Data::initCount, zovra::com::privateAccess);
  c.Member("maxCount", "int", &Data::maxCount, zovra::com::privateAccess);
  c.Method("Wait", "void Wait(void)", Wait);
  c.Method("TryWait", "void TryWait(void)", TryWait);
  c.Method("Release", "void Release(void)", Release);
  c.Property<Semaphore_SetInitCount, Semaphore_GetInitCount>(initCount);
  c.Property<Semaphore_SetMaxCount, Semaphore_GetMaxCount>(maxCount);
}

bool RegisterSemaphoreModule(Module * module) { return zovra::com::RegisterRuntimeClass<Semaphore>(module) != nullptr; }

}  // namespace zovra::sys
