/* Thread: native threads running a run-time object's virtual Main.
 *
 * The handle of a running thread is shared by the thread's own routine (which closes it when Main
 * returns), by Create, Kill, SetPriority and Wait on other threads, and by the destructor. One
 * lock, common to all Thread objects, guards handle and started; it is held for a few kernel calls
 * only (in Kill, for a thread being terminated). Create holds it while it makes the native thread
 * and stores the handle, so a Main that returns at once cannot look for its handle before it is
 * stored. Wait duplicates the handle under the lock and waits on the copy, so the routine may
 * close the original meanwhile and Wait still returns once the thread has ended.
 */
#include "system/thread.h"

#include <windows.h>

#include "object/registry/registry.h"

namespace zovra::sys {

using zovra::com::Class;

/* The lock of every Thread's handle and started: 0 free, 1 held. A spin lock rather than a critical
   section because Kill terminates threads: a thread killed while waiting for a critical section
   stays counted as a waiter there, and the section is never right again. Nothing waits on this
   lock in the kernel, and it is held only for a few kernel calls. */
static volatile LONG handleLock = 0;

namespace {
struct HandleGuard {
  HandleGuard() {
    while (InterlockedCompareExchange(&handleLock, 1, 0) != 0) SwitchToThread();
  }
  ~HandleGuard() { InterlockedExchange(&handleLock, 0); }
  HandleGuard(const HandleGuard &) = delete;
  HandleGuard & operator=(const HandleGuard &) = delete;
};
}  // namespace

/* The native thread: Main, then back to idle, then the reference Create took is released (which
   may delete the object, here on this thread). The result is the thread's exit code. */
static DWORD WINAPI ThreadRoutine(void * argument) {
  Instance * self = static_cast<Instance *>(argument);
  uint result = Thread::Main(self);
  {
    HandleGuard guard;
    Thread::Data * t = Thread::Of(self);
    t->started = 0;
    t->returnCode = result;
    CloseHandle(t->handle);
    t->handle = nullptr;
  }
  zovra::com::eInstance_DecRef(self);
  return result;
}

void Thread::Create(Instance * thread) {
  if (!thread) return;
  bool failed = false;
  {
    HandleGuard guard;
    Data * t = Of(thread);
    if (t->started) return;
    zovra::com::eInstance_IncRef(thread);
    t->started = 1;
    DWORD id = 0;
    t->handle = CreateThread(nullptr, 0, ThreadRoutine, thread, 0, &id);
    t->id = id;
    if (!t->handle) {
      t->started = 0;
      failed = true;
    }
  }
  /* As if Main had ended at once: the thread's reference goes. */
  if (failed) zovra::com::eInstance_DecRef(thread);
}

void Thread::Kill(Instance * thread) {
  if (!thread) return;
  bool wasStarted;
  bool self;
  HANDLE handle;
  {
    HandleGuard guard;
    Data * t = Of(thread);
    handle = t->handle;
    self = handle && t->id == GetCurrentThreadId();
    if (handle && !self) {
      /* Termination is asynchronous: wait for it, so the routine cannot reach its own clean-up
         once the lock is left. The thread cannot hold the lock: this call does. */
      TerminateThread(handle, 0);
      WaitForSingleObject(handle, INFINITE);
    }
    if (handle) CloseHandle(handle);
    t->handle = nullptr;
    wasStarted = t->started;
    t->started = 0;
  }
  if (wasStarted) zovra::com::eInstance_DecRef(thread);
  /* A thread killing itself ends last, with the lock left and its reference released. */
  if (self) TerminateThread(GetCurrentThread(), 0);
}

void Thread::SetPriority(Instance * thread, ThreadPriority priority) {
  if (!thread) return;
  HandleGuard guard;
  if (HANDLE handle = Of(thread)->handle) SetThreadPriority(handle, (int)priority);
}

void Thread::Wait(Instance * thread) {
  if (!thread) return;
  HANDLE copy = nullptr;
  {
    HandleGuard guard;
    HANDLE handle = Of(thread)->handle;
    HANDLE process = GetCurrentProcess();
    if (handle && !DuplicateHandle(process, handle, process, &copy, SYNCHRONIZE, FALSE, 0)) copy = nullptr;
  }
  if (!copy) return;
  WaitForSingleObject(copy, INFINITE);
  CloseHandle(copy);
}

void Thread::Destruct(Instance * thread) {
  HandleGuard guard;
  Data * t = Of(thread);
  if (t->handle) CloseHandle(t->handle);
  t->handle = nullptr;
}

static bool32 Thread_GetCreated(Instance * thread) { return Thread::Of(thread)->started; }

void Thread::Describe(ClassBuilder<Thread> & c) {
  using zovra::com::privateAccess;
  c.Member("handle", "void *", &Data::handle, privateAccess);
  c.Member("id", "uint32", &Data::id, privateAccess);
  c.Member("returnCode", "uint", &Data::returnCode, privateAccess);
  c.Member("started", "bool", &Data::started, privateAccess);
  c.Virtual(Main);
  c.Method("Create", "void Create(void)", Create);
  c.Method("Kill", "void Kill(void)", Kill);
  c.Method("SetPriority", "void SetPriority(zovra::sys::ThreadPriority priority)", SetPriority);
  c.Method("Wait", "void Wait(void)", Wait);
  c.Property<nullptr, Thread_GetCreated>(created);
}

int64 GetCurrentThreadID() { return (int64)GetCurrentThreadId(); }

static_assert((int)ThreadPriority::lowest == THREAD_PRIORITY_LOWEST &&
                  (int)ThreadPriority::idle == THREAD_PRIORITY_IDLE &&
                  (int)ThreadPriority::timeCritical == THREAD_PRIORITY_TIME_CRITICAL,
              "ThreadPriority holds the Win32 values");

bool RegisterThreadModule(Module * module) {
  Class * priority = zovra::com::RegisterRuntimeClass<ThreadPriorityClass>(module);
  Class * thread = zovra::com::RegisterRuntimeClass<Thread>(module);
  bool function =
      zovra::com::PublishFunction("GetCurrentThreadID", "int64 GetCurrentThreadID(void)",
                                  zovra::com::AsEntry(GetCurrentThreadID), module, zovra::com::baseSystemAccess);
  return priority && thread && function;
}

}  // namespace zovra::sys
