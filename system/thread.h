/* Thread: an object whose virtual Main runs on a native thread of its own.
 *
 * zovra::sys::Thread is a normal, reference-counted class with one virtual method, `uint Main()`,
 * which it leaves without a body: every thread class overrides it. Create starts a native thread
 * that calls Main through the instance's table; while it runs, the thread holds a reference to
 * its object, so the object lives until Main returns even when every other holder has let go
 * (and is deleted on the thread itself when that reference was the last). The network thread, the
 * connect threads of sockets, the HTTP client and the application's queue thread are Threads.
 *
 * A caller that waits for a thread, or starts it again, holds its own reference: the thread's
 * reference may be the last one otherwise.
 *
 * Also here: the enumeration ThreadPriority and the global function GetCurrentThreadID.
 */
#pragma once

#include "object/form/runtime.h"

namespace zovra::sys {

/* The Win32 thread priority values (THREAD_PRIORITY_...). ORDER: as registered
   (ThreadPriorityClass::values). */
enum class ThreadPriority : int32_t {
  normal = 0,
  aboveNormal = 1,
  belowNormal = -1,
  highest = 2,
  lowest = -2,
  idle = -15,
  timeCritical = 15,
};

/* The run-time enumeration zovra::sys::ThreadPriority. */
struct ThreadPriorityClass : RuntimeClass<ThreadPriorityClass> {
  static constexpr ClassDeclaration declaration{"zovra::sys::ThreadPriority", "", enumClass, publicAccess};
  /* ORDER ThreadPriority */
  static constexpr EnumEntry values[] = {
      {"normal", (int)ThreadPriority::normal},
      {"aboveNormal", (int)ThreadPriority::aboveNormal},
      {"belowNormal", (int)ThreadPriority::belowNormal},
      {"highest", (int)ThreadPriority::highest},
      {"lowest", (int)ThreadPriority::lowest},
      {"idle", (int)ThreadPriority::idle},
      {"timeCritical", (int)ThreadPriority::timeCritical},
  };
};

struct Thread : RuntimeClass<Thread> {
  static constexpr ClassDeclaration declaration{"zovra::sys::Thread", "", zovra::com::normalClass,
                                                zovra::com::publicAccess};
  /* handle and started change together, under one lock shared by all threads (thread.cpp):
     started is false exactly when no handle is held. */
  struct Data {
    void * handle;   /* the native thread (a HANDLE); null while none runs for this object */
    uint32 id;       /* the native thread identifier, filled in at creation */
    uint returnCode; /* what the last run of Main returned */
    bool32 started;  /* true from Create until Main returns (or Kill) */
  };

  /* The thread's work. Thread gives it no body (the default answers true). */
  static inline VirtualMethod<uint(Instance *)> Main{"Main", "uint Main(void)"};
  /* Get only: started. */
  static inline PropertyRef<bool32> created{"created", "bool"};

  /* Starts a native thread running Main, taking a reference to the object for it. A thread that
     is already started is left alone: nothing starts and no reference is taken. */
  static void Create(Instance * thread);
  /* Terminates the native thread at once (exit code 0; Main does not return and nothing it holds
     is cleaned up), then clears started and releases the reference Create took. Nothing happens
     to a thread that is not started. */
  static void Kill(Instance * thread);
  /* Sets the running native thread's priority; nothing when none runs. */
  static void SetPriority(Instance * thread, ThreadPriority priority);
  /* Blocks until the native thread has ended; returns at once when none runs, which includes a
     thread whose Main has returned and that is only releasing its reference. The caller holds its
     own reference. Must not be called from the thread itself. */
  static void Wait(Instance * thread);

  static void Destruct(Instance * thread);
  static void Describe(ClassBuilder<Thread> & c);
};

/* The calling thread's native identifier, widened to 64 bits. */
int64 GetCurrentThreadID();

/* Registers ThreadPriority, Thread and the function GetCurrentThreadID into `module`. False when
   the registry refused any of them. */
bool RegisterThreadModule(Module * module);

}  // namespace zovra::sys
