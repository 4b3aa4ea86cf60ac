/* Many threads on shared classes and conditions at once.

   Eight threads create, share and delete instances of the same classes while the allocator serves
   them under its lock; a class whose module is gone is released by whichever thread deletes its
   last instance; eight threads make the first instance of a class with an Initialize function at
   the same moment; four threads signal a condition that four others wait on. Each case is repeated
   a few times, because a lost update shows up only now and then, and ends with exact checks: class
   counts, the allocator's live blocks, the condition's counters. Every wait for a thread is
   bounded, so a lost signal fails the test instead of hanging the run. */
#include <atomic>
#include <vector>

#include "object/modules/module.h"
#include "object/text/stringUtilities.h"
#include "tests/system/threadsFixture.h"

using zovra::sys::CopyString;

namespace {

constexpr int THREADS = 8;

/* A normal class with data the constructor allocates, and a class derived from it. */
struct Shape : RuntimeClass<Shape> {
  static constexpr ClassDeclaration declaration{"stress::Shape", "", normalClass, publicAccess};
  struct Data {
    int32_t sides;
    char * label;
  };
  static bool Construct(Instance * self) {
    Of(self)->sides = 3;
    Of(self)->label = CopyString("shape");
    return Of(self)->label != nullptr;
  }
  static void Destruct(Instance * self) { eSystem_Delete(Of(self)->label); }
  static void Describe(ClassBuilder<Shape> & c) {
    c.Member("sides", "int", &Data::sides);
    c.Member("label", "char *", &Data::label);
  }
};

struct Square : RuntimeClass<Square> {
  static constexpr ClassDeclaration declaration{"stress::Square", "stress::Shape", normalClass, publicAccess};
  struct Data {
    int32_t corners;
  };
  static bool Construct(Instance * self) {
    Of(self)->corners = 4;
    return true;
  }
  static void Describe(ClassBuilder<Square> & c) { c.Member("corners", "int", &Data::corners); }
};

/* A headerless block, deleted with DeleteBlock. */
struct Cell : RuntimeClass<Cell> {
  static constexpr ClassDeclaration declaration{"stress::Cell", "", noHeadClass, publicAccess};
  struct Data {
    void * payload;
  };
  static bool Construct(Instance * self) {
    Of(self)->payload = eSystem_New(40);
    return Of(self)->payload != nullptr;
  }
  static void Destruct(Instance * self) { eSystem_Delete(Of(self)->payload); }
  static void Describe(ClassBuilder<Cell> & c) { c.Member("payload", "void *", &Data::payload); }
};

/* A class registered into a module that is unloaded while instances of it live. */
struct Orphan : RuntimeClass<Orphan> {
  static constexpr ClassDeclaration declaration{"stress::Orphan", "", normalClass, publicAccess};
  struct Data {
    char * label;
  };
  static bool Construct(Instance * self) {
    Of(self)->label = CopyString("orphan");
    return Of(self)->label != nullptr;
  }
  static void Destruct(Instance * self) { eSystem_Delete(Of(self)->label); }
  static void Describe(ClassBuilder<Orphan> & c) { c.Member("label", "char *", &Data::label); }
};

/* What the threads of the Initialize case saw. */
struct LazyLog {
  std::atomic<int> initializeRuns{0};
  std::atomic<bool> initialized{false};
  std::atomic<int> constructedEarly{0}; /* constructions that ran before Initialize had ended */
};
LazyLog lazyLog;

struct Lazy : RuntimeClass<Lazy> {
  static constexpr ClassDeclaration declaration{"stress::Lazy", "", normalClass, publicAccess};
  struct Data {
    int32_t value;
  };
  static bool Construct(Instance *) {
    if (!lazyLog.initialized) lazyLog.constructedEarly++;
    return true;
  }
  static void Describe(ClassBuilder<Lazy> & c) { c.Member("value", "int", &Data::value); }
};

void LazyInitialize(Module *) {
  lazyLog.initializeRuns++;
  /* Long enough for the other threads to reach the class while this runs; nothing measures it. */
  Sleep(20);
  lazyLog.initialized = true;
}

class ThreadStressTest : public ThreadsFixture {
 protected:
  void SetUp() override {
    ThreadsFixture::SetUp();
    ASSERT_NE(RegisterRuntimeClass<Shape>(app), nullptr);
    ASSERT_NE(RegisterRuntimeClass<Square>(app), nullptr);
    ASSERT_NE(RegisterRuntimeClass<Cell>(app), nullptr);
    ASSERT_NE(RegisterRuntimeClass<Lazy>(app), nullptr);
  }

  /* Starts `job` on one thread per context, all at once. */
  template <typename Context>
  std::vector<Instance *> StartAll(Job job, std::vector<Context> & contexts) {
    std::vector<Instance *> workers;
    for (Context & context : contexts) workers.push_back(NewWorker(job, &context));
    for (Instance * w : workers) Thread::Create(w);
    return workers;
  }

  /* Waits for every worker's job within one bound and releases the workers. False when any job
     did not return in time (those threads are killed). */
  bool JoinAll(const std::vector<Instance *> & workers) {
    bool all = true;
    const DWORD deadline = GetTickCount() + BOUND_MS;
    for (Instance * w : workers) {
      const int32_t left = (int32_t)(deadline - GetTickCount());
      bool returned =
          WaitForSingleObject(HandleOf(Worker::Of(w)->finished), left > 0 ? (DWORD)left : 0) == WAIT_OBJECT_0;
      if (!returned) Thread::Kill(w);
      all = all && returned;
    }
    for (Instance * w : workers) {
      Thread::Wait(w);
      all = Ended(w) && all;
      eInstance_DecRef(w);
    }
    return all;
  }

  template <typename Context>
  bool RunTogether(Job job, std::vector<Context> & contexts) {
    return JoinAll(StartAll(job, contexts));
  }
};

/* ---- Instances shared between threads ---- */

struct Board {
  static constexpr int SLOTS = 64;
  std::atomic<Instance *> slots[SLOTS] = {};
  Instance * common = nullptr;  /* held by the test; every thread takes and drops it */
  std::atomic<int> failures{0}; /* creations refused, or instances found without their data */
};

struct Player {
  Board * board;
  uint32_t seed;
};

constexpr int EXCHANGES = 2500;

/* Makes instances and swaps them into random slots of the board, deleting what it takes out;
   meanwhile it shares the common instance and makes and deletes headerless blocks. */
uint PlayBoard(void * context) {
  Player * p = static_cast<Player *>(context);
  Board & b = *p->board;
  for (int i = 0; i < EXCHANGES; i++) {
    p->seed = p->seed * 1103515245u + 12345u;
    Instance * made = (i & 1) ? Square::New() : Shape::New();
    if (!made) {
      b.failures++;
      continue;
    }
    eInstance_IncRef(made);
    Instance * old = b.slots[(p->seed >> 16) % Board::SLOTS].exchange(made);
    if (old) {
      if (!Shape::Of(old)->label) b.failures++;
      eInstance_DecRef(old);
    }
    /* Short-lived instances: counts change on every thread at once. */
    for (int k = 0; k < 4; k++) eInstance_Delete(Square::New());
    eInstance_IncRef(b.common);
    void * cell = Cell::New();
    if (!cell) b.failures++;
    Cell::DeleteBlock(cell);
    eInstance_DecRef(b.common);
  }
  return 0;
}

TEST_F(ThreadStressTest, SharedInstancesKeepExactCountsAndLeakNothing) {
  for (int repeat = 0; repeat < 3; repeat++) {
    const int before = LivePooledBlocks();
    Board board;
    board.common = Square::New();
    eInstance_IncRef(board.common);
    std::vector<Player> players;
    for (int t = 0; t < THREADS; t++) players.push_back({&board, (uint32_t)(t * 7919 + repeat)});

    ASSERT_TRUE(RunTogether(PlayBoard, players)) << "repeat " << repeat;
    EXPECT_EQ(board.failures, 0);

    int squares = 1, shapes = 1;  // the common one
    for (auto & slot : board.slots) {
      Instance * i = slot.load();
      if (!i) continue;
      shapes++;
      if (i->_class == Square::_class) squares++;
    }
    // Each class of the chain counts the instances made through it.
    EXPECT_EQ(Square::_class->count, squares) << "repeat " << repeat;
    EXPECT_EQ(Shape::_class->count, shapes) << "repeat " << repeat;
    EXPECT_EQ(Cell::_class->count, 0) << "repeat " << repeat;
    EXPECT_EQ(Worker::_class->count, 0) << "repeat " << repeat;
    EXPECT_EQ(board.common->_refCount, 1);

    for (auto & slot : board.slots) eInstance_DecRef(slot.exchange(nullptr));
    eInstance_DecRef(board.common);
    EXPECT_EQ(Shape::_class->count, 0);
    EXPECT_EQ(LivePooledBlocks(), before) << "repeat " << repeat;
  }
}

/* ---- A class released with its last instance ---- */

struct Releaser {
  std::vector<Instance *> instances;
};

uint ReleaseAll(void * context) {
  for (Instance * i : static_cast<Releaser *>(context)->instances) eInstance_DecRef(i);
  return 0;
}

TEST_F(ThreadStressTest, ClassOfAGoneModuleGoesWithItsLastInstanceOnAnyThread) {
  constexpr int PER_THREAD = 3000;
  for (int repeat = 0; repeat < 8; repeat++) {
    const int before = LivePooledBlocks();
    Module * module = NewModule(app, "orphans");
    ASSERT_NE(module, nullptr);
    ASSERT_NE(RegisterRuntimeClass<Orphan>(module), nullptr);
    std::vector<Releaser> releasers(THREADS);
    for (int i = 0; i < THREADS * PER_THREAD; i++) {
      Instance * o = Orphan::New();
      ASSERT_NE(o, nullptr);
      eInstance_IncRef(o);
      releasers[i % THREADS].instances.push_back(o);
    }
    eModule_Unload(app, module);  // the class outlives its module, held by its instances
    ASSERT_EQ(Orphan::_class->module, nullptr);
    ASSERT_EQ(Orphan::_class->count, THREADS * PER_THREAD);

    ASSERT_TRUE(RunTogether(ReleaseAll, releasers)) << "repeat " << repeat;
    releasers.clear();
    // The class record, its name texts and tables went with the last instance: nothing is left.
    EXPECT_EQ(LivePooledBlocks(), before) << "repeat " << repeat;
  }
}

/* ---- The first instance of a class, on several threads at once ---- */

struct Starter {
  HANDLE go;                /* a manual-reset event all starters wait for */
  std::atomic<int> * ready; /* starters waiting for it */
  Instance * made = nullptr;
};

uint MakeWhenGo(void * context) {
  Starter * s = static_cast<Starter *>(context);
  ++*s->ready;
  if (WaitForSingleObject(s->go, BOUND_MS) != WAIT_OBJECT_0) return 1;
  s->made = Lazy::New();
  return 0;
}

/* Waits (bounded) until `count` reaches `wanted`. */
bool AwaitCount(const std::atomic<int> & count, int wanted) {
  for (DWORD waited = 0; count < wanted; waited++) {
    if (waited == BOUND_MS) return false;
    Sleep(1);
  }
  return true;
}

TEST_F(ThreadStressTest, InitializeRunsOnceAndBeforeEveryConstruction) {
  for (int repeat = 0; repeat < 5; repeat++) {
    lazyLog.initializeRuns = 0;
    lazyLog.initialized = false;
    lazyLog.constructedEarly = 0;
    Lazy::_class->Initialize = LazyInitialize;

    HANDLE go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(go, nullptr);
    std::atomic<int> ready{0};
    std::vector<Starter> starters(THREADS, Starter{go, &ready});
    std::vector<Instance *> workers = StartAll(MakeWhenGo, starters);
    EXPECT_TRUE(AwaitCount(ready, THREADS));
    SetEvent(go);  // all of them reach the class together
    EXPECT_TRUE(JoinAll(workers)) << "repeat " << repeat;
    CloseHandle(go);

    EXPECT_EQ(lazyLog.initializeRuns, 1) << "repeat " << repeat;
    EXPECT_EQ(lazyLog.constructedEarly, 0) << "repeat " << repeat;
    EXPECT_EQ(Lazy::_class->Initialize, nullptr);
    for (Starter & s : starters) {
      EXPECT_NE(s.made, nullptr);
      eInstance_Delete(s.made);
    }
    EXPECT_EQ(Lazy::_class->count, 0);
  }
}

/* ---- Several signallers and several waiters on one condition ---- */

/* A one-place buffer between four producers and four consumers: producers wait on `notFull` while
   the place is taken, consumers wait on `notEmpty` while it is free, and each side signals the
   other's condition. Both conditions thus have four signallers and four waiters, nearly all the
   time. */
struct Exchange {
  static constexpr int TOKENS = 300; /* made by each producer, taken by each consumer */
  void * mutex;
  void * notEmpty;
  void * notFull;
  int tokens = 0; /* in the buffer, 0 or 1; guarded by mutex */
  int taken = 0;  /* guarded by mutex */
};

struct Side {
  Exchange * exchange;
  bool producer;
};

/* Each side passes TOKENS tokens through the buffer, so all of them end only if no signal is
   lost. */
uint PlaySide(void * context) {
  Side * s = static_cast<Side *>(context);
  Exchange & e = *s->exchange;
  for (int i = 0; i < Exchange::TOKENS; i++) {
    Mutex::Wait(e.mutex);
    if (s->producer) {
      while (e.tokens == 1) Condition::Wait(e.notFull, e.mutex);
      e.tokens++;
    } else {
      while (e.tokens == 0) Condition::Wait(e.notEmpty, e.mutex);
      e.tokens--;
      e.taken++;
    }
    Mutex::Release(e.mutex);
    Condition::Signal(s->producer ? e.notEmpty : e.notFull);
  }
  return 0;
}

TEST_F(ThreadStressTest, ConditionsWithFourSignallersAndFourWaitersLoseNoSignal) {
  for (int repeat = 0; repeat < 20; repeat++) {
    Exchange e;
    e.mutex = Mutex::New();
    e.notEmpty = Condition::New();
    e.notFull = Condition::New();
    ASSERT_NE(e.notEmpty, nullptr);
    ASSERT_NE(e.notFull, nullptr);
    std::vector<Side> sides;
    for (int t = 0; t < THREADS; t++) sides.push_back({&e, t % 2 == 0});

    const bool finished = RunTogether(PlaySide, sides);
    EXPECT_TRUE(finished) << "repeat " << repeat << ": a signal was lost";
    for (void * c : {e.notEmpty, e.notFull}) {
      EXPECT_EQ(Condition::Of(c)->waiting, 0) << "repeat " << repeat;
      EXPECT_EQ(Condition::Of(c)->signaled, 0) << "repeat " << repeat;
      Condition::DeleteBlock(c);
    }
    Mutex::DeleteBlock(e.mutex);
    if (!finished) break;  // the killed threads left the counters behind; one failure tells enough
    EXPECT_EQ(e.taken, THREADS / 2 * Exchange::TOKENS);
    EXPECT_EQ(e.tokens, 0);
  }
}

}  // namespace
