/* Condition: a condition variable built from a Mutex and two Semaphores.
 *
 * A waiter holds a Mutex it shares with the signalling side; Wait gives up one level of it while
 * blocked and takes it again before returning. Signal wakes one waiter and returns only after
 * that waiter has taken the signal, so a signal is never counted twice. A signal given while no
 * thread waits is lost: callers test their own state under the shared Mutex before waiting, and
 * wait again while it is not what they wait for.
 *
 * zovra::Condition is a noHead block (no instance header), in the name space `zovra`.
 *
 * From C++: `void * c = Condition::New(); ... Condition::Wait(c, mutex); ... Condition::Signal(c);
 * Condition::DeleteBlock(c);`. Every operation on a null condition does nothing.
 */
#pragma once

#include "object/form/runtime.h"

namespace zovra {

struct Condition : RuntimeClass<Condition> {
  static constexpr ClassDeclaration declaration{"zovra::Condition", "", zovra::com::noHeadClass,
                                                zovra::com::publicAccess};
  /* The two counters change only under `mutex`. */
  struct Data {
    char * name;          /* a label; the caller's text, neither copied nor freed */
    void * mutex;         /* Mutex guarding waiting and signaled */
    int32_t waiting;      /* threads inside Wait */
    int32_t signaled;     /* signals given and not yet taken by a waiter */
    void * semaphore;     /* Semaphore the waiters block on */
    void * waitSemaphore; /* Semaphore the signalling thread blocks on until a waiter took the
                             signal */
  };

  /* Get and Set take the condition block where they name an instance. */
  static inline PropertyRef<char *> name{"name", "char *"};

  /* Makes the Mutex and the two Semaphores (count 0, no practical maximum); refused when the
     Mutex or Semaphore class is not registered or a kernel object cannot be made. */
  static bool Construct(void * condition);
  static void Destruct(void * condition);

  /* The caller holds `mutex` (a zovra::sys::Mutex block). Releases one level of it, waits for a
     signal, and takes the level again. A caller holding it several times keeps it locked while
     it waits. */
  static void Wait(void * condition, void * mutex);
  /* Wakes one thread waiting for a further signal and returns once a waiter has taken a signal;
     returns at once when none waits. Several threads may signal at once. */
  static void Signal(void * condition);

  static void Describe(ClassBuilder<Condition> & c);
};

/* Registers zovra::Condition into `module`; Mutex and Semaphore are registered first. False when
   the registry refused the class or an entry of it. */
bool RegisterConditionModule(Module * module);

}  // namespace zovra
