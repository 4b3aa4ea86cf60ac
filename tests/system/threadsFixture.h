/* Threads for the thread tests: a fresh Application with the whole runtime registered through
   the load's own table and a Mutex installed as the allocator lock, the way the runtime
   library's load will do it, since threads here allocate and free.

   Worker, a Thread class made for these tests, runs a job function on its thread and releases its
   `finished` semaphore when the job returns; Join waits for that with a bound, so a broken lock
   fails a test instead of hanging the run. Nothing asserts on time. */
#pragma once

#include <gtest/gtest.h>

#include "object/memory/memory.h"
#include "system/condition.h"
#include "system/mutex.h"
#include "system/semaphore.h"
#include "system/thread.h"
#include "tests/common/runtimeModules.h"
#include "tests/object/registryFixture.h"

#include <windows.h>

namespace {

using namespace zovra::com;
using zovra::Condition;
using zovra::sys::Mutex;
using zovra::sys::Semaphore;
using zovra::sys::Thread;

/* The longest a test waits for another thread before it calls the attempt a failure. */
constexpr DWORD BOUND_MS = 20000;

using Job = uint (*)(void * context);

inline uint Worker_Main(Instance * self);

struct Worker : RuntimeClass<Worker> {
  static constexpr ClassDeclaration declaration{"test::Worker", "zovra::sys::Thread", normalClass, publicAccess};
  struct Data {
    Job job;          /* run by Main */
    void * context;   /* handed to job */
    void * finished;  /* Semaphore released each time job returns */
    void * destroyed; /* Semaphore released by the destructor, when set */
    HANDLE ownHandle; /* the native thread's handle, duplicated by Main for Join; Join closes it */
  };
  static bool Construct(Instance * self) {
    Of(self)->finished = Semaphore::New();
    return Of(self)->finished != nullptr;
  }
  static void Destruct(Instance * self) {
    Semaphore::DeleteBlock(Of(self)->finished);
    Semaphore::Release(Of(self)->destroyed);
  }
  static void Describe(ClassBuilder<Worker> & c) {
    c.Member("job", "void *", &Data::job);
    c.Member("context", "void *", &Data::context);
    c.Member("finished", "zovra::sys::Semaphore", &Data::finished);
    c.Member("destroyed", "zovra::sys::Semaphore", &Data::destroyed);
    c.Member("ownHandle", "void *", &Data::ownHandle);
    c.Override(Thread::Main, Worker_Main);
  }
};

/* Called on the worker's thread: keeps a handle to it for Ended. */
inline void KeepOwnHandle(Instance * self) {
  Worker::Data * w = Worker::Of(self);
  HANDLE process = GetCurrentProcess();
  if (!DuplicateHandle(process, GetCurrentThread(), process, &w->ownHandle, SYNCHRONIZE, FALSE, 0))
    w->ownHandle = nullptr;
}

inline uint Worker_Main(Instance * self) {
  KeepOwnHandle(self);
  Worker::Data * w = Worker::Of(self);
  uint result = w->job(w->context);
  Semaphore::Release(w->finished);
  return result;
}

inline HANDLE HandleOf(void * semaphore) { return static_cast<HANDLE>(Semaphore::Of(semaphore)->handle); }

/* Waits at most BOUND_MS for `semaphore`; true when a count was taken. */
inline bool BoundedWait(void * semaphore) {
  return WaitForSingleObject(HandleOf(semaphore), BOUND_MS) == WAIT_OBJECT_0;
}

class ThreadsFixture : public RegistryFixture {
 protected:
  void SetUp() override {
    RegistryFixture::SetUp();
    ASSERT_TRUE(StartRuntime(app));
    ASSERT_NE(RegisterRuntimeClass<Worker>(app), nullptr);
    allocatorLock = Mutex::New();
    ASSERT_NE(allocatorLock, nullptr);
    eSystem_SetAllocatorLock(Mutex::CriticalSection(allocatorLock));
  }
  void TearDown() override {
    eSystem_SetAllocatorLock(nullptr);
    Mutex::DeleteBlock(allocatorLock);
    StopRuntime();
    RegistryFixture::TearDown();
  }

  /* A Worker running `job(context)`, with one reference held by the test. */
  Instance * NewWorker(Job job, void * context) {
    Instance * w = Worker::New();
    eInstance_IncRef(w);
    Worker::Of(w)->job = job;
    Worker::Of(w)->context = context;
    return w;
  }

  /* Waits (bounded) for the job of `w` to return, then for its native thread to end, which is
     after the thread released its reference: Thread::Wait may return before that, once Main
     has returned. A job that does not return in time is killed, so the test can end. */
  bool Join(Instance * w) {
    Worker::Data * d = Worker::Of(w);
    bool returned = BoundedWait(d->finished);
    if (!returned) Thread::Kill(w);
    Thread::Wait(w);
    return returned && Ended(w);
  }

  /* Waits (bounded) until the native thread that ran Main of `w` has ended. */
  static bool Ended(Instance * w) {
    Worker::Data * d = Worker::Of(w);
    if (!d->ownHandle) return false;
    bool ended = WaitForSingleObject(d->ownHandle, BOUND_MS) == WAIT_OBJECT_0;
    CloseHandle(d->ownHandle);
    d->ownHandle = nullptr;
    return ended;
  }

  /* Runs `job(context)` on a thread of its own and answers what it returned. */
  uint RunOnOtherThread(Job job, void * context) {
    Instance * w = NewWorker(job, context);
    Thread::Create(w);
    EXPECT_TRUE(Join(w));
    uint result = Thread::Of(w)->returnCode;
    eInstance_DecRef(w);
    return result;
  }

  void * allocatorLock = nullptr;
};

}  // namespace
