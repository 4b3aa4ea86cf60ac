/* Threads and locks: the recursive Mutex, the Semaphore's counts, Thread objects running their
   Main on native threads, and the Condition hand-shake between two threads. The fixture and its
   Worker thread class are in threadsFixture.h. */
#include <atomic>
#include <cstring>

#include "tests/common/waitFor.h"
#include "tests/system/threadsFixture.h"

using zovra::sys::ThreadPriority;

namespace {

/* Counts that can be taken from `semaphore` without waiting (taking them). */
int Drain(void * semaphore) {
  int taken = 0;
  while (taken < 100 && WaitForSingleObject(HandleOf(semaphore), 0) == WAIT_OBJECT_0) taken++;
  return taken;
}

/* ---- Registration ---- */

class MutexTest : public ThreadsFixture {};
class SemaphoreTest : public ThreadsFixture {};
class ThreadTest : public ThreadsFixture {};
class ConditionTest : public ThreadsFixture {};

TEST_F(ThreadTest, ModulesRegisterTheirClassesAndFunction) {
  const struct {
    const char * name;
    ClassType type;
  } cases[] = {
      {"zovra::sys::Mutex", noHeadClass},        {"zovra::sys::Semaphore", noHeadClass},
      {"zovra::sys::Thread", normalClass},       {"zovra::Condition", noHeadClass},
      {"zovra::sys::ThreadPriority", enumClass},
  };
  for (const auto & c : cases) {
    Class * found = eSystem_FindClass(app, c.name);
    ASSERT_NE(found, nullptr) << c.name;
    EXPECT_EQ(found->type, c.type) << c.name;
  }
  EXPECT_EQ(Mutex::_class->offset, 0);  // headerless: the data is the block
  EXPECT_EQ(Thread::Main.Slot(), 10);   // Thread's only slot, after the ten standard ones
  GlobalFunction * f = eSystem_FindFunction(app, "GetCurrentThreadID");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->function, AsEntry(zovra::sys::GetCurrentThreadID));
}

TEST_F(ThreadTest, ThreadPriorityHasTheWin32Values) {
  const struct {
    const char * name;
    int value;
  } expected[] = {{"normal", THREAD_PRIORITY_NORMAL},
                  {"aboveNormal", THREAD_PRIORITY_ABOVE_NORMAL},
                  {"belowNormal", THREAD_PRIORITY_BELOW_NORMAL},
                  {"highest", THREAD_PRIORITY_HIGHEST},
                  {"lowest", THREAD_PRIORITY_LOWEST},
                  {"idle", THREAD_PRIORITY_IDLE},
                  {"timeCritical", THREAD_PRIORITY_TIME_CRITICAL}};
  Class * priority = eSystem_FindClass(app, "zovra::sys::ThreadPriority");
  ASSERT_NE(priority, nullptr);
  auto * data = static_cast<EnumClassData *>(priority->data);
  ASSERT_NE(data, nullptr);
  EnumValue * value = static_cast<EnumValue *>(data->values.first);
  for (const auto & e : expected) {
    ASSERT_NE(value, nullptr) << e.name;
    EXPECT_STREQ(value->name, e.name);
    EXPECT_EQ(value->data, e.value) << e.name;
    value = value->next;
  }
  EXPECT_EQ(value, nullptr);
}

/* ---- Mutex ---- */

TEST_F(MutexTest, NullMutexDoesNothing) {
  Mutex::Wait(nullptr);
  Mutex::Release(nullptr);
  EXPECT_EQ(Mutex::CriticalSection(nullptr), nullptr);
}

/* Whether another thread could take the lock of `mutex` right now (it is left again at once). */
uint OtherThreadCanEnter(void * mutex) {
  CRITICAL_SECTION * section = Mutex::CriticalSection(mutex);
  if (!TryEnterCriticalSection(section)) return 0;
  LeaveCriticalSection(section);
  return 1;
}

TEST_F(MutexTest, RecursiveOnTheHoldingThreadAndCounted) {
  void * m = Mutex::New();
  Mutex::Wait(m);
  Mutex::Wait(m);  // the same thread again: no deadlock
  EXPECT_EQ(Mutex::Of(m)->lockCount, 2);
  EXPECT_EQ(RunOnOtherThread(OtherThreadCanEnter, m), 0u);

  Mutex::Release(m);
  EXPECT_EQ(Mutex::Of(m)->lockCount, 1);
  EXPECT_EQ(RunOnOtherThread(OtherThreadCanEnter, m), 0u);  // one level still held

  Mutex::Release(m);
  EXPECT_EQ(Mutex::Of(m)->lockCount, 0);
  EXPECT_EQ(RunOnOtherThread(OtherThreadCanEnter, m), 1u);
  Mutex::DeleteBlock(m);
}

struct Contender {
  void * mutex;
  void * trying; /* released just before the contender waits for the mutex */
  std::atomic<bool> acquired{false};
  int lockCountInside = -1; /* lockCount as the contender saw it while holding the mutex */
};

uint ContendForMutex(void * context) {
  Contender * c = static_cast<Contender *>(context);
  Semaphore::Release(c->trying);
  Mutex::Wait(c->mutex);
  c->acquired = true;
  c->lockCountInside = Mutex::Of(c->mutex)->lockCount;
  Mutex::Release(c->mutex);
  return 0;
}

TEST_F(MutexTest, OtherThreadWaitsUntilEveryLevelIsReleased) {
  Contender c;
  c.mutex = Mutex::New();
  c.trying = Semaphore::New();
  Mutex::Wait(c.mutex);
  Mutex::Wait(c.mutex);

  Instance * w = NewWorker(ContendForMutex, &c);
  Thread::Create(w);
  ASSERT_TRUE(BoundedWait(c.trying));
  Mutex::Release(c.mutex);
  EXPECT_FALSE(c.acquired);  // one level is still held by this thread
  Mutex::Release(c.mutex);

  EXPECT_TRUE(Join(w));
  EXPECT_TRUE(c.acquired);
  EXPECT_EQ(c.lockCountInside, 1);
  EXPECT_EQ(Mutex::Of(c.mutex)->lockCount, 0);
  eInstance_DecRef(w);
  Semaphore::DeleteBlock(c.trying);
  Mutex::DeleteBlock(c.mutex);
}

/* Allocations from two threads at once, serialised by the Mutex the fixture installed. */
uint AllocateAndFree(void *) {
  void * blocks[64];
  for (int round = 0; round < 200; round++) {
    for (int i = 0; i < 64; i++) blocks[i] = eSystem_New(16 + (unsigned)(i * 24 % 700));
    for (int i = 0; i < 64; i++) eSystem_Delete(blocks[i]);
  }
  return 0;
}

TEST_F(MutexTest, GuardsTheAllocatorAsItsLock) {
  int before = LivePooledBlocks();
  Instance * a = NewWorker(AllocateAndFree, nullptr);
  Instance * b = NewWorker(AllocateAndFree, nullptr);
  Thread::Create(a);
  Thread::Create(b);
  AllocateAndFree(nullptr);
  EXPECT_TRUE(Join(a));
  EXPECT_TRUE(Join(b));
  eInstance_DecRef(a);
  eInstance_DecRef(b);
  EXPECT_EQ(LivePooledBlocks(), before);
}

/* ---- Semaphore ---- */

TEST_F(SemaphoreTest, MaximumOneCoalescesReleases) {
  void * s = Semaphore::New();
  EXPECT_EQ(Semaphore::initCount.Get(static_cast<Instance *>(s)), 0);
  EXPECT_EQ(Semaphore::maxCount.Get(static_cast<Instance *>(s)), 1);
  Semaphore::Release(s);
  Semaphore::Release(s);                                                // refused: the count is at its maximum
  Semaphore::Wait(s);                                                   // satisfied by the first release
  EXPECT_EQ(WaitForSingleObject(HandleOf(s), 0), (DWORD)WAIT_TIMEOUT);  // a second wait blocks
  Semaphore::DeleteBlock(s);
}

TEST_F(SemaphoreTest, CountsFollowTheProperties) {
  const struct {
    int maxCount;
    int initCount;
    int releases;
    int available;
  } cases[] = {
      {1, 0, 3, 1},  // the defaults set again
      {5, 0, 6, 5},  // can count up to 5; the sixth release is refused
      {5, 2, 0, 2},  // starts at initCount
      {5, 2, 2, 4}, {3, 3, 1, 3},
  };
  for (const auto & c : cases) {
    Instance * s = static_cast<Instance *>(Semaphore::New());
    Semaphore::maxCount.Set(s, c.maxCount);
    Semaphore::initCount.Set(s, c.initCount);
    EXPECT_EQ(Semaphore::maxCount.Get(s), c.maxCount);
    EXPECT_EQ(Semaphore::initCount.Get(s), c.initCount);
    for (int i = 0; i < c.releases; i++) Semaphore::Release(s);
    EXPECT_EQ(Drain(s), c.available) << "max " << c.maxCount << " init " << c.initCount;
    Semaphore::DeleteBlock(s);
  }
}

TEST_F(SemaphoreTest, ChangingACountLosesTheHeldCounts) {
  Instance * s = static_cast<Instance *>(Semaphore::New());
  Semaphore::Release(s);
  Semaphore::maxCount.Set(s, 5);  // a new kernel semaphore, starting at initCount 0
  EXPECT_EQ(Drain(s), 0);
  Semaphore::DeleteBlock(s);
}

TEST_F(SemaphoreTest, TryWaitTakesACountWithoutWaiting) {
  void * s = Semaphore::New();
  Semaphore::TryWait(s);  // nothing there: returns at once
  Semaphore::Release(s);
  Semaphore::TryWait(s);
  EXPECT_EQ(Drain(s), 0);
  Semaphore::DeleteBlock(s);
}

TEST_F(SemaphoreTest, NullSemaphoreDoesNothing) {
  const int before = LivePooledBlocks();
  EXPECT_TRUE(testkit::ReturnsWithin([] {
    Semaphore::Wait(nullptr); /* a semaphore with no count would wait forever */
    Semaphore::TryWait(nullptr);
    Semaphore::Release(nullptr);
    Semaphore::DeleteBlock(nullptr);
  }));
  EXPECT_EQ(LivePooledBlocks(), before);
}

/* Kernel semaphores for the refusal case: the n-th one asked for is refused, the others made. */
int semaphoresAsked = 0;
int refusedSemaphore = 0;
void * RefuseOneSemaphore(int initCount, int maxCount) {
  if (++semaphoresAsked == refusedSemaphore) return nullptr;
  return CreateSemaphoreA(nullptr, initCount, maxCount, nullptr);
}

TEST_F(SemaphoreTest, ConstructionFailsWithoutAKernelSemaphore) {
  const int before = LivePooledBlocks();
  const int mutexes = Mutex::_class->count;
  /* A condition asks for four: each of its semaphores is made, then remade without a limit. */
  const struct {
    bool condition;
    int refused;
  } cases[] = {{false, 1}, {true, 1}, {true, 2}, {true, 3}, {true, 4}};
  for (const auto & c : cases) {
    semaphoresAsked = 0;
    refusedSemaphore = c.refused;
    zovra::sys::SetSemaphoreMaker(RefuseOneSemaphore);
    void * made = c.condition ? Condition::New() : Semaphore::New();
    zovra::sys::SetSemaphoreMaker(nullptr);
    EXPECT_EQ(made, nullptr) << (c.condition ? "condition, " : "semaphore, ") << c.refused;
    if (made) {
      if (c.condition)
        Condition::DeleteBlock(made);
      else
        Semaphore::DeleteBlock(made);
    }
  }
  EXPECT_EQ(Semaphore::_class->count, 0);
  EXPECT_EQ(Condition::_class->count, 0);
  EXPECT_EQ(Mutex::_class->count, mutexes);
  EXPECT_EQ(LivePooledBlocks(), before);
}

void CountCall(void * object, void *) { ++*static_cast<int *>(object); }

TEST_F(SemaphoreTest, SettersTellTheBlocksWatchers) {
  eProperty_Watchable(Semaphore::maxCount.property);
  Instance * s = static_cast<Instance *>(Semaphore::New());
  int calls = 0;
  eInstance_Watch(s, Semaphore::maxCount.property, &calls, CountCall);
  Semaphore::maxCount.Set(s, 4);
  Semaphore::initCount.Set(s, 1);  // not watched
  EXPECT_EQ(calls, 1);
  eInstance_StopWatching(s, Semaphore::maxCount.property, static_cast<Instance *>((void *)&calls));
  Semaphore::DeleteBlock(s);
}

/* ---- Thread ---- */

uint CountRun(void * context) { return (uint)++ * static_cast<std::atomic<int> *>(context) + 40; }

TEST_F(ThreadTest, CreateWaitAndCreateAgain) {
  std::atomic<int> runs{0};
  Instance * w = NewWorker(CountRun, &runs);
  for (int run = 1; run <= 3; run++) {
    Thread::Create(w);
    ASSERT_TRUE(Join(w));
    EXPECT_EQ(runs, run);
    EXPECT_EQ(Thread::Of(w)->returnCode, (uint)(40 + run));
    EXPECT_FALSE(Thread::created.Get(w));
    EXPECT_EQ(Thread::Of(w)->handle, nullptr);
    EXPECT_EQ(w->_refCount, 1);  // the thread's reference is gone again
  }
  eInstance_DecRef(w);
}

uint Tripled(Instance * self) {
  KeepOwnHandle(self);
  return 3;
}

/* Waits (bounded) until only the test holds `instance`. */
bool OnlyTheTestHolds(Instance * instance) {
  for (DWORD waited = 0; instance->_refCount != 1; waited++) {
    if (waited == BOUND_MS) return false;
    Sleep(1);
  }
  return true;
}

TEST_F(ThreadTest, MainIsCalledThroughTheInstanceTable) {
  // Thread itself gives Main no body: the empty slot answers 0 (not the default function's true).
  Instance * plain = Thread::New();
  eInstance_IncRef(plain);
  Thread::Create(plain);
  Thread::Wait(plain);
  EXPECT_EQ(Thread::Of(plain)->returnCode, 0u);
  EXPECT_TRUE(OnlyTheTestHolds(plain));  // so that the thread is done with it
  eInstance_DecRef(plain);

  // A per-instance body replaces the class's override for that instance only.
  std::atomic<int> runs{0};
  Instance * w = NewWorker(CountRun, &runs);
  eInstance_SetMethod(w, "Main", AsEntry(Tripled));
  Thread::Create(w);
  Thread::Wait(w);
  EXPECT_TRUE(Ended(w));
  EXPECT_EQ(Thread::Of(w)->returnCode, 3u);
  EXPECT_EQ(runs, 0);
  eInstance_DecRef(w);
}

struct Gate {
  void * entered; /* released by the job once it runs */
  void * go;      /* the job waits for it */
  std::atomic<int> runs{0};
};

uint PassGate(void * context) {
  Gate * g = static_cast<Gate *>(context);
  g->runs++;
  Semaphore::Release(g->entered);
  Semaphore::Wait(g->go);
  return 0;
}

/* A job held at a gate: it says when it runs, then waits to be let go. */
class ThreadGateTest : public ThreadTest {
 protected:
  void SetUp() override {
    ThreadTest::SetUp();
    gate.entered = Semaphore::New();
    gate.go = Semaphore::New();
  }
  void TearDown() override {
    Semaphore::DeleteBlock(gate.entered);
    Semaphore::DeleteBlock(gate.go);
    ThreadTest::TearDown();
  }
  Gate gate;
};

TEST_F(ThreadGateTest, CreateOnARunningThreadIsRefused) {
  Instance * w = NewWorker(PassGate, &gate);
  Thread::Create(w);
  ASSERT_TRUE(BoundedWait(gate.entered));
  EXPECT_TRUE(Thread::created.Get(w));
  EXPECT_EQ(w->_refCount, 2);  // the test's and the thread's
  void * handle = Thread::Of(w)->handle;

  Thread::Create(w);
  EXPECT_EQ(w->_refCount, 2);  // no reference taken, nothing started
  EXPECT_EQ(Thread::Of(w)->handle, handle);

  Semaphore::Release(gate.go);
  EXPECT_TRUE(Join(w));
  EXPECT_EQ(gate.runs, 1);
  EXPECT_EQ(w->_refCount, 1);
  eInstance_DecRef(w);
}

TEST_F(ThreadTest, WaitAndKillOnANeverStartedThreadDoNothing) {
  Instance * w = NewWorker(CountRun, nullptr);
  Thread::Wait(w);
  Thread::Kill(w);
  EXPECT_FALSE(Thread::created.Get(w));
  EXPECT_EQ(w->_refCount, 1);
  eInstance_DecRef(w);
}

TEST_F(ThreadGateTest, KillEndsARunningThreadAndReleasesItsReference) {
  Instance * w = NewWorker(PassGate, &gate);
  Thread::Create(w);
  ASSERT_TRUE(BoundedWait(gate.entered));
  Thread::Kill(w);
  EXPECT_TRUE(Ended(w));
  EXPECT_FALSE(Thread::created.Get(w));
  EXPECT_EQ(Thread::Of(w)->handle, nullptr);
  EXPECT_EQ(w->_refCount, 1);
  Thread::Wait(w);                               // nothing left to wait for
  EXPECT_EQ(Drain(Worker::Of(w)->finished), 0);  // the job never returned

  // A killed thread can be started again.
  Semaphore::Release(gate.go);
  Thread::Create(w);
  EXPECT_TRUE(Join(w));
  EXPECT_EQ(gate.runs, 2);
  EXPECT_EQ(w->_refCount, 1);
  eInstance_DecRef(w);
}

uint KillItself(void * context) {
  Thread::Kill(static_cast<Instance *>(context));
  return 5;  // never reached
}

TEST_F(ThreadTest, AThreadCanKillItself) {
  Instance * w = NewWorker(KillItself, nullptr);
  Worker::Of(w)->context = w;
  Thread::Create(w);
  Thread::Wait(w);
  EXPECT_TRUE(Ended(w));
  EXPECT_FALSE(Thread::created.Get(w));
  EXPECT_EQ(Thread::Of(w)->returnCode, 0u);
  EXPECT_EQ(w->_refCount, 1);
  // The lock of the thread handles was left: other threads still start.
  std::atomic<int> runs{0};
  EXPECT_EQ(RunOnOtherThread(CountRun, &runs), 41u);
  eInstance_DecRef(w);
}

TEST_F(ThreadGateTest, ARunningThreadKeepsItsObjectAlive) {
  Instance * w = Worker::New();  // no reference but the thread's
  Worker::Of(w)->job = PassGate;
  Worker::Of(w)->context = &gate;
  void * destroyed = Semaphore::New();
  Worker::Of(w)->destroyed = destroyed;
  Thread::Create(w);
  ASSERT_TRUE(BoundedWait(gate.entered));
  // The job is held at the gate, so the handle stays open while it is copied.
  HANDLE native = nullptr;
  ASSERT_TRUE(
      DuplicateHandle(GetCurrentProcess(), Thread::Of(w)->handle, GetCurrentProcess(), &native, SYNCHRONIZE, FALSE, 0));
  EXPECT_EQ(Worker::_class->count, 1);

  Semaphore::Release(gate.go);
  EXPECT_TRUE(BoundedWait(destroyed));  // deleted on its own thread once Main returned
  EXPECT_EQ(WaitForSingleObject(native, BOUND_MS), (DWORD)WAIT_OBJECT_0);
  CloseHandle(native);
  EXPECT_EQ(Worker::_class->count, 0);
  Semaphore::DeleteBlock(destroyed);
}

uint RecordThreadID(void * context) {
  *static_cast<int64 *>(context) = zovra::sys::GetCurrentThreadID();
  return 0;
}

TEST_F(ThreadTest, GetCurrentThreadIDIsTheNativeIdentifier) {
  EXPECT_EQ(zovra::sys::GetCurrentThreadID(), (int64)GetCurrentThreadId());
  int64 seen = 0;
  Instance * w = NewWorker(RecordThreadID, &seen);
  Thread::Create(w);
  ASSERT_TRUE(Join(w));
  EXPECT_EQ(seen, (int64)Thread::Of(w)->id);
  EXPECT_NE(seen, zovra::sys::GetCurrentThreadID());
  eInstance_DecRef(w);
}

struct PriorityProbe {
  void * go;
};

uint ReadOwnPriority(void * context) {
  Semaphore::Wait(static_cast<PriorityProbe *>(context)->go);
  return (uint)GetThreadPriority(GetCurrentThread());
}

TEST_F(ThreadTest, SetPriorityChangesTheRunningThread) {
  for (ThreadPriority priority : {ThreadPriority::lowest, ThreadPriority::belowNormal, ThreadPriority::aboveNormal}) {
    PriorityProbe probe{Semaphore::New()};
    Instance * w = NewWorker(ReadOwnPriority, &probe);
    Thread::Create(w);
    Thread::SetPriority(w, priority);
    Semaphore::Release(probe.go);
    ASSERT_TRUE(Join(w));
    EXPECT_EQ((int)Thread::Of(w)->returnCode, (int)priority);
    eInstance_DecRef(w);
    Semaphore::DeleteBlock(probe.go);
  }
}

/* ---- Condition ---- */

TEST_F(ConditionTest, NullConditionDoesNothingAndNameIsStoredAsGiven) {
  Condition::Signal(nullptr);
  Condition::Wait(nullptr, nullptr);

  Instance * c = static_cast<Instance *>(Condition::New());
  char label[] = "queue";
  Condition::name.Set(c, label);
  EXPECT_EQ(Condition::name.Get(c), label);  // the pointer itself, not a copy
  Condition::DeleteBlock(c);
}

struct Sleeper {
  void * mutex;
  void * condition;
  void * waiting; /* released, with mutex held, just before the sleeper waits */
  std::atomic<bool> woke{false};
};

uint SleepUntilSignaled(void * context) {
  Sleeper * s = static_cast<Sleeper *>(context);
  Mutex::Wait(s->mutex);
  Semaphore::Release(s->waiting);
  Condition::Wait(s->condition, s->mutex);
  s->woke = true;
  Mutex::Release(s->mutex);
  return 0;
}

TEST_F(ConditionTest, SignalWithoutWaiterIsLost) {
  Sleeper s;
  s.mutex = Mutex::New();
  s.condition = Condition::New();
  s.waiting = Semaphore::New();
  Condition::Signal(s.condition);  // nobody waits: returns at once
  EXPECT_EQ(Condition::Of(s.condition)->signaled, 0);

  Instance * w = NewWorker(SleepUntilSignaled, &s);
  Thread::Create(w);
  ASSERT_TRUE(BoundedWait(s.waiting));
  // The sleeper gives the mutex up only inside Condition::Wait, once counted as waiting.
  Mutex::Wait(s.mutex);
  EXPECT_EQ(Condition::Of(s.condition)->waiting, 1);
  Mutex::Release(s.mutex);
  EXPECT_FALSE(s.woke);  // the earlier signal was not kept for it

  Condition::Signal(s.condition);
  // Signal returned once the sleeper took the signal: under the condition's own mutex the
  // counters are settled, whatever the sleeper does next.
  void * own = Condition::Of(s.condition)->mutex;
  Mutex::Wait(own);
  EXPECT_EQ(Condition::Of(s.condition)->waiting, 0);
  EXPECT_EQ(Condition::Of(s.condition)->signaled, 0);
  Mutex::Release(own);
  EXPECT_TRUE(Join(w));
  EXPECT_TRUE(s.woke);
  eInstance_DecRef(w);
  Semaphore::DeleteBlock(s.waiting);
  Condition::DeleteBlock(s.condition);
  Mutex::DeleteBlock(s.mutex);
}

/* Two threads taking turns: each sets the turn to the other under the shared mutex, signals the
   other's condition, and waits on its own until the turn comes back. */
struct Rally {
  static constexpr int ROUNDS = 300;
  void * mutex;
  void * mainTurn;   /* Condition the main thread waits on */
  void * workerTurn; /* Condition the worker waits on */
  int turn = 0;      /* 0: main thread's turn, 1: worker's; guarded by mutex */
  int workerRounds = 0;
};

uint PlayWorkerSide(void * context) {
  Rally * r = static_cast<Rally *>(context);
  Mutex::Wait(r->mutex);
  for (int round = 0; round < Rally::ROUNDS; round++) {
    while (r->turn != 1) Condition::Wait(r->workerTurn, r->mutex);
    r->workerRounds++;
    r->turn = 0;
    Condition::Signal(r->mainTurn);
  }
  Mutex::Release(r->mutex);
  return 0;
}

TEST_F(ConditionTest, TwoThreadsTakeTurns) {
  Rally r;
  r.mutex = Mutex::New();
  r.mainTurn = Condition::New();
  r.workerTurn = Condition::New();
  Instance * w = NewWorker(PlayWorkerSide, &r);
  Thread::Create(w);

  Mutex::Wait(r.mutex);
  int mainRounds = 0;
  for (int round = 0; round < Rally::ROUNDS; round++) {
    mainRounds++;
    r.turn = 1;
    Condition::Signal(r.workerTurn);
    while (r.turn != 0) Condition::Wait(r.mainTurn, r.mutex);
    EXPECT_EQ(r.workerRounds, mainRounds);
  }
  Mutex::Release(r.mutex);

  EXPECT_TRUE(Join(w));
  EXPECT_EQ(r.workerRounds, Rally::ROUNDS);
  for (void * c : {r.mainTurn, r.workerTurn}) {
    EXPECT_EQ(Condition::Of(c)->waiting, 0);
    EXPECT_EQ(Condition::Of(c)->signaled, 0);
  }
  eInstance_DecRef(w);
  Condition::DeleteBlock(r.mainTurn);
  Condition::DeleteBlock(r.workerTurn);
  Mutex::DeleteBlock(r.mutex);
}

}  // namespace
