/* The main loop on the Test driver: Init and Terminate around it, the auto-created windows, when
   it ends, when it sleeps, other threads taking the application lock while it runs, and
   applications made and ended in turn in one program. The loop is driven by the application
   class's Cycle, which the tests script; the driver's wait is bounded short, so a loop that never
   ends shows as the test's time-out. */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "gui/core/window.h"
#include "tests/common/waitFor.h"
#include "tests/gui/guiFixture.h"

using namespace zovra::com;
using namespace zovra::gui;
using namespace zovra::gui::testing;

namespace {

/* What the scripted application and windows do, and what they saw. */
struct Script {
  bool initAnswer = true;
  std::function<bool(int pass, bool idle)> cycle; /* null: answers true */
  std::vector<std::string> events;
  int passes = 0;
  int idlePasses = 0;
  std::function<bool(Instance * window)> onCreate; /* null: answers true */
};
Script * script = nullptr;

bool LoopApp_Init(Instance *) {
  script->events.push_back("Init");
  return script->initAnswer;
}
bool LoopApp_Cycle(Instance *, bool idle) {
  script->passes++;
  if (idle) script->idlePasses++;
  return script->cycle ? script->cycle(script->passes, idle) : true;
}
void LoopApp_Terminate(Instance *) { script->events.push_back("Terminate"); }

struct LoopApp : RuntimeClass<LoopApp> {
  static constexpr ClassDeclaration declaration{"test::LoopApp", "zovra::gui::GuiApplication", normalClass,
                                                publicAccess};
  struct Data {};
  static void Describe(ClassBuilder<LoopApp> & c) {
    c.Override(GuiApplication::Init, LoopApp_Init);
    c.Override(GuiApplication::Cycle, LoopApp_Cycle);
    c.Override(GuiApplication::Terminate, LoopApp_Terminate);
  }
};

bool Scripted_OnCreate(Instance * self) {
  const char * name = Window::caption.Get(self);
  script->events.push_back(std::string("OnCreate ") + (name ? name : ""));
  return script->onCreate ? script->onCreate(self) : true;
}

struct ScriptedWindow : RuntimeClass<ScriptedWindow> {
  static constexpr ClassDeclaration declaration{"test::ScriptedWindow", "zovra::gui::Window", normalClass,
                                                publicAccess};
  struct Data {};
  static void Describe(ClassBuilder<ScriptedWindow> & c) { c.Override(Window::OnCreate, Scripted_OnCreate); }
};

class MainLoopTest : public GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    ASSERT_NE(RegisterRuntimeClass<LoopApp>(app), nullptr);
    ASSERT_NE(RegisterRuntimeClass<ScriptedWindow>(app), nullptr);
    script = &s;
    MakeGuiApplication(LoopApp::_class);
    TestDriver().waitBoundMs = 1;
  }
  void TearDown() override {
    for (Instance * w : windows) eInstance_DecRef(w);
    windows.clear();
    script = nullptr;
    GuiFixture::TearDown();
  }
  /* A top-level window held until the test ends (its first one starts the GUI). */
  Instance * NewWindow(const char * caption) {
    Instance * w = ScriptedWindow::New();
    eInstance_IncRef(w);
    windows.push_back(w);
    Window::caption.Set(w, caption);
    return w;
  }
  static bool Created(Instance * w) { return Window::State(w, StateFlags::created); }
  static bool Shown(Instance * w) { return Created(w) && Window::visible.Get(w); }

  Script s;
  std::vector<Instance *> windows;
};

using Events = std::vector<std::string>;

TEST_F(MainLoopTest, InitFalseRunsTerminateAndCreatesNothing) {
  Instance * w = NewWindow("a");
  s.initAnswer = false;
  GuiApplication::Main(app);
  EXPECT_EQ(s.events, (Events{"Init", "Terminate"}));
  EXPECT_FALSE(Created(w));
  EXPECT_EQ(s.passes, 0);
}

TEST_F(MainLoopTest, TheAutoCreateWalkStartsAgainAfterEachSuccessAndSkipsFailures) {
  Instance * a = NewWindow("a");
  Instance * b = NewWindow("b");
  Instance * c = nullptr;
  Instance * manual = NewWindow("manual");
  Window::SetState(manual, StateFlags::autoCreate, false);
  s.onCreate = [&](Instance * w) {
    if (w == b) return false;
    /* The first creation makes a further top-level window, which the walk reaches too. */
    if (w == a && !c) c = NewWindow("c");
    return true;
  };
  s.cycle = [&](int, bool) {
    for (Instance * w : {a, c}) Window::visible.Set(w, false);
    return true;
  };
  GuiApplication::Main(app);
  /* a, then b failing, then c; b is tried again after each success, never more often. */
  ASSERT_GE(s.events.size(), 5u);
  EXPECT_EQ(Events(s.events.begin(), s.events.begin() + 4), (Events{"Init", "OnCreate a", "OnCreate b", "OnCreate c"}));
  const auto retries = std::count(s.events.begin() + 4, s.events.end(), "OnCreate b");
  EXPECT_GE(retries, 1);
  EXPECT_LE(retries, 2);
  EXPECT_EQ(s.events.size(), 4u + retries + 1);
  EXPECT_EQ(s.events.back(), "Terminate");
  EXPECT_TRUE(Created(a));
  EXPECT_FALSE(Created(b));
  EXPECT_TRUE(Created(c));
  EXPECT_FALSE(Created(manual));
  EXPECT_EQ(s.passes, 1);
}

TEST_F(MainLoopTest, TheLoopEndsWhenTheLastShownTopLevelWindowGoes) {
  const struct {
    const char * how;
    std::function<void(Instance *)> remove;
  } cases[] = {
      {"hidden", [](Instance * w) { Window::visible.Set(w, false); }},
      {"destroyed", [](Instance * w) { Window::Destroy(w, 0); }},
  };
  for (const auto & c : cases) {
    s = Script();
    Instance * first = NewWindow("first");
    Instance * second = NewWindow("second");
    Instance * hidden = NewWindow("hidden");
    s.cycle = [&](int pass, bool) {
      if (pass == 1) Window::visible.Set(hidden, false); /* created, then hidden: does not keep the loop */
      if (pass == 2) c.remove(first);
      if (pass == 4) c.remove(second);
      return true;
    };
    GuiApplication::Main(app);
    EXPECT_EQ(s.passes, 4) << c.how;
    EXPECT_TRUE(Created(hidden)) << c.how;
    EXPECT_EQ(s.events.back(), "Terminate") << c.how;
    for (Instance * w : {first, second, hidden}) Window::Destroy(w, 0);
  }
}

TEST_F(MainLoopTest, ACycleAnsweringFalseNeverLetsTheLoopSleep) {
  Instance * w = NewWindow("w");
  s.cycle = [&](int pass, bool) {
    if (pass == 1000) Window::visible.Set(w, false);
    return false;
  };
  GuiApplication::Main(app);
  EXPECT_EQ(s.passes, 1000);
  EXPECT_EQ(TestDriver().waits, 0);
}

TEST_F(MainLoopTest, IdlePassesSleepAndBusyOnesDoNot) {
  Instance * w = NewWindow("w");
  /* Input on passes 1 to 3: those are busy; the rest idle, and each idle pass waits once. */
  for (int i = 0; i < 3; i++) QueueInput([] {});
  s.cycle = [&](int pass, bool) {
    if (pass < 3) QueueInput([] {});
    if (pass == 10) Window::visible.Set(w, false);
    return true;
  };
  GuiApplication::Main(app);
  EXPECT_EQ(s.passes, 10);
  EXPECT_EQ(s.idlePasses, 7);
  EXPECT_EQ(TestDriver().waits, 7);
}

TEST_F(MainLoopTest, ASignalEndsTheLoopsLongWaitAtOnce) {
  Instance * w = NewWindow("w");
  /* A wait the signal does not end lasts the whole bound and shows in the signalled count. */
  TestDriver().waitBoundMs = (unsigned)(testkit::waitBound * 1000);
  std::atomic<bool> stop{false};
  std::thread signaller([&] {
    while (!stop) {
      GuiApplication::SignalEvent(app);
      ::Sleep(1);
    }
  });
  s.cycle = [&](int pass, bool) {
    if (pass == 5) Window::visible.Set(w, false);
    return true;
  };
  GuiApplication::Main(app);
  stop = true;
  signaller.join();
  EXPECT_EQ(s.passes, 5);
  EXPECT_EQ(TestDriver().waits, 5);
  EXPECT_EQ(TestDriver().signalledWaits, 5);
}

TEST_F(MainLoopTest, AnotherThreadGetsTheApplicationLockWhileTheLoopRuns) {
  Instance * w = NewWindow("w");
  std::atomic<int> locked{0};
  std::atomic<bool> inside{false}, overlap{false};
  std::thread worker([&] {
    for (int i = 0; i < 1000; i++) {
      GuiApplication::Lock(app);
      inside = true;
      locked++;
      inside = false;
      GuiApplication::Unlock(app);
    }
  });
  s.cycle = [&](int, bool) {
    /* Cycle runs with the lock held: the worker is never inside meanwhile. */
    if (inside) overlap = true;
    if (locked == 1000) Window::visible.Set(w, false);
    return true;
  };
  GuiApplication::Main(app);
  worker.join();
  EXPECT_EQ(locked, 1000);
  EXPECT_FALSE(overlap);
}

TEST_F(MainLoopTest, ARootIsPaintedUnderTheDriversLockOnlyWhenItNeedsIt) {
  Instance * w = NewWindow("w");
  s.cycle = [&](int pass, bool) {
    if (pass == 1) Window::SetState(w, StateFlags::needsUpdate, true);
    if (pass == 3) Window::visible.Set(w, false);
    return true;
  };
  GuiApplication::Main(app);
  std::vector<std::string> locks;
  for (const std::string & line : TestDriver().trace)
    if (line.rfind("Lock", 0) == 0 || line.rfind("Unlock", 0) == 0) locks.push_back(line);
  /* Created with needsUpdate: painted on pass 1; asked again on pass 1: painted on pass 2. */
  EXPECT_EQ(locks, (std::vector<std::string>{"Lock #1", "Unlock #1", "Lock #1", "Unlock #1"}));
  /* The loop holds the application lock, then the window's display mutex, when it paints. */
  EXPECT_EQ(TestDriver().heldAtLock, (std::vector<std::string>{"application display", "application display"}));
}

/* Whole applications, one after another in one program: each starts the GUI, runs its loop and
   ends, and gives back every block it took. */
TEST(MainLoopApplications, ThreeInTurnEachStartRunAndEndWithoutLeaks) {
  int before = -1;
  for (int round = 0; round < 3; round++) {
    Application * a = __zovra_COM_Initialize(1, 0, nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(StartRuntime(a));
    ASSERT_TRUE(RegisterTestInterface(a));
    ResetTestDriver();
    UseTestDriver();
    TestDriver().waitBoundMs = 1;
    Script s;
    script = &s;
    ASSERT_NE(RegisterRuntimeClass<LoopApp>(a), nullptr);
    ASSERT_NE(RegisterRuntimeClass<ScriptedWindow>(a), nullptr);
    Instance * instance = a;
    eInstance_Evolve(&instance, LoopApp::_class);
    a = static_cast<Application *>(instance);
    ASSERT_EQ(guiApp, a);
    Instance * w = ScriptedWindow::New();
    eInstance_IncRef(w);
    s.cycle = [&](int pass, bool) {
      if (pass == 3) Window::Destroy(w, 0);
      return true;
    };
    GuiApplication::Main(a);
    EXPECT_EQ(s.passes, 3) << round;
    EXPECT_EQ(TestDriver().initializeCalls, 1) << round;
    eInstance_DecRef(w);
    StopRuntime();
    ReleaseApplication(a);
    script = nullptr;
    EXPECT_EQ(guiApp, nullptr);
    /* The first round leaves what a program keeps once made (pools, caches); the others add
       nothing to it. */
    if (round == 0)
      before = LivePooledBlocks();
    else
      EXPECT_EQ(LivePooledBlocks(), before) << round;
  }
  ResetTestDriver();
}

}  // namespace
