/* Condition: waiting for a signal from another thread, on a Mutex shared with it.
 *
 * The condition's own Mutex guards two counters: the threads inside Wait and the signals given
 * but not yet taken. Signal gives a signal only when more threads wait than signals are pending,
 * releases `semaphore` for one of them and then blocks on `waitSemaphore` until a waiter, back
 * under the own Mutex, has counted a signal as taken.
 *
 * Both semaphores count without a practical limit. Several signallers can each release
 * `semaphore` before any waiter has woken, and several waiters can each release `waitSemaphore`
 * before any signaller has woken; a semaphore of maximum 1 would refuse the second release, and
 * the waiter or signaller it was meant for would sleep for good. With counting semaphores every
 * release is kept: `semaphore` never holds more counts than pending signals, `waitSemaphore` never
 * more than signallers still waiting for their hand-over.
 */
#include "system/condition.h"

#include "system/mutex.h"
#include "system/semaphore.h"

namespace zovra {

using zovra::sys::Mutex;
using zovra::sys::Semaphore;

/* The largest count a kernel semaphore takes; never reached, since outstanding releases are
   bounded by the threads inside Wait and Signal. */
constexpr int UNBOUNDED_COUNT = 0x7fffffff;

/* A Semaphore of count 0 that keeps every release; null when it cannot be made. */
static void * NewCountingSemaphore() {
  void * s = Semaphore::New();
  if (!s) return nullptr;
  Semaphore::maxCount.Set(static_cast<Instance *>(s), UNBOUNDED_COUNT);
  if (Semaphore::Of(s)->handle) return s;
  Semaphore::DeleteBlock(s);
  return nullptr;
}

bool Condition::Construct(void * condition) {
  Data * c = Of(condition);
  c->mutex = Mutex::New();
  c->semaphore = NewCountingSemaphore();
  c->waitSemaphore = NewCountingSemaphore();
  /* When one is missing the registry runs Destruct, which frees the others. */
  return c->mutex && c->semaphore && c->waitSemaphore;
}

void Condition::Destruct(void * condition) {
  Data * c = Of(condition);
  Mutex::DeleteBlock(c->mutex);
  Semaphore::DeleteBlock(c->semaphore);
  Semaphore::DeleteBlock(c->waitSemaphore);
  c->mutex = c->semaphore = c->waitSemaphore = nullptr;
}

void Condition::Wait(void * condition, void * mutex) {
  if (!condition) return;
  Data * c = Of(condition);
  Mutex::Wait(c->mutex);
  c->waiting++;
  Mutex::Release(c->mutex);

  Mutex::Release(mutex);
  Semaphore::Wait(c->semaphore);

  Mutex::Wait(c->mutex);
  if (c->signaled > 0) {
    Semaphore::Release(c->waitSemaphore);
    c->signaled--;
  }
  c->waiting--;
  Mutex::Release(c->mutex);
  Mutex::Wait(mutex);
}

void Condition::Signal(void * condition) {
  if (!condition) return;
  Data * c = Of(condition);
  Mutex::Wait(c->mutex);
  if (c->signaled >= c->waiting) {
    Mutex::Release(c->mutex);
    return;
  }
  c->signaled++;
  Semaphore::Release(c->semaphore);
  Mutex::Release(c->mutex);
  Semaphore::Wait(c->waitSemaphore);
}

static void Condition_SetName(Instance * self, char * value) {
  Condition::Of(self)->name = value;
  /* A noHead block has no class pointer for self-watchers; per-block watchers are told. */
  zovra::com::eInstance_FireWatchers(self, Condition::name.property);
}

static char * Condition_GetName(Instance * self) { return Condition::Of(self)->name; }

void Condition::Describe(ClassBuilder<Condition> & c) {
  using zovra::com::privateAccess;
  c.Member("name", "char *", &Data::name, privateAccess);
  c.Member("mutex", "zovra::sys::Mutex", &Data::mutex, privateAccess);
  c.Member("waiting", "int", &Data::waiting, privateAccess);
  c.Member("signaled", "int", &Data::signaled, privateAccess);
  c.Member("semaphore", "zovra::sys::Semaphore", &Data::semaphore, privateAccess);
  c.Member("waitSemaphore", "zovra::sys::Semaphore", &Data::waitSemaphore, privateAccess);
  c.Method("Signal", "void Signal(void)", Signal);
  c.Method("Wait", "void Wait(zovra::sys::Mutex mutex)", Wait);
  c.Property<Condition_SetName, Condition_GetName>(name);
}

bool RegisterConditionModule(Module * module) { return zovra::com::RegisterRuntimeClass<Condition>(module) != nullptr; }

}  // namespace zovra
