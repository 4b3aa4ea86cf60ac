/* Timers, the pass given its time by the test: when a timer is due, the order they fire in, and
   handlers that start, stop or delete timers during the pass, their own included; and a timer of
   the running loop whose delay spans the system tick count's wrap. */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gui/core/timer.h"
#include "system/clock.h"
#include "tests/common/tickWrap.h"
#include "tests/common/waitFor.h"
#include "tests/gui/guiFixture.h"

using namespace zovra::com;
using namespace zovra::gui;

namespace {

/* What a scripted timer does when it fires: the handler runs on this (its userData). */
struct Script {
  std::string name;
  std::vector<std::string> * log;
  std::function<bool()> onFire;
};

bool Scripted_DelayExpired(Instance * data) {
  Script * s = reinterpret_cast<Script *>(data);
  s->log->push_back(s->name);
  return s->onFire ? s->onFire() : false;
}

struct ScriptedTimer : RuntimeClass<ScriptedTimer> {
  static constexpr ClassDeclaration declaration{"test::ScriptedTimer", "zovra::gui::Timer", normalClass, publicAccess};
  struct Data {};
  static void Describe(ClassBuilder<ScriptedTimer> & c) { c.Override(Timer::DelayExpired, Scripted_DelayExpired); }
};

class TimerTest : public GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    ASSERT_NE(RegisterRuntimeClass<ScriptedTimer>(app), nullptr);
    MakeGuiApplication();
    liveBefore = ScriptedTimer::_class->count;
  }
  void TearDown() override {
    for (auto & s : scripts) delete s;
    GuiFixture::TearDown();
  }

  /* A started timer of `delay` that last fired at `last`; the list holds it. */
  Instance * Started(const std::string & name, double delay, double last, std::function<bool()> onFire = nullptr) {
    Instance * t = ScriptedTimer::New();
    Script * s = new Script{name, &log, std::move(onFire)};
    scripts.push_back(s);
    Timer::userData.Set(t, s);
    Timer::delay.Set(t, delay);
    Timer::Start(t);
    Timer::Of(t)->lastTime = last;
    return t;
  }
  std::vector<std::string> Pass(double now) {
    log.clear();
    ProcessTimers(app, now);
    return log;
  }

  std::vector<std::string> log;
  std::vector<Script *> scripts;
  int liveBefore = 0;
};

using Names = std::vector<std::string>;

TEST_F(TimerTest, DueWithinTheToleranceAndInStartOrder) {
  const struct {
    double delay, last, now;
    bool fires;
  } cases[] = {
      {0, 10, 10, true},        /* delay 0: every pass */
      {1, 10, 11, true},        /* exactly elapsed */
      {1, 10, 10.999995, true}, /* 0.000005 s early still fires */
      {1, 10, 10.99998, false}, /* 0.00002 s early does not */
      {0.5, 10, 12, true},      /* late: once, not twice */
  };
  for (const auto & c : cases) {
    Instance * t = Started("t", c.delay, c.last);
    EXPECT_EQ(Pass(c.now), c.fires ? Names{"t"} : Names{}) << c.delay << " " << c.now;
    EXPECT_EQ(Timer::Of(t)->lastTime, c.fires ? c.now : c.last);
    Timer::Stop(t);
  }
  Started("first", 1, 0);
  Started("second", 0, 0);
  Started("later", 5, 0);
  EXPECT_EQ(Pass(1), (Names{"first", "second"}));
  EXPECT_EQ(Pass(1), (Names{"second"})); /* delay 0 again; the first waits its second */
}

TEST_F(TimerTest, StartingAStartedTimerChangesNothingAndFalseDoesNotStopIt) {
  Instance * t = Started("t", 1, 3);
  Timer::Start(t);
  EXPECT_EQ(Timer::Of(t)->lastTime, 3);
  EXPECT_EQ(GuiApplication::Of(app)->timers.count, 1);
  EXPECT_EQ(t->_refCount, 1);
  EXPECT_EQ(Pass(4), Names{"t"}); /* the handler answers false */
  EXPECT_EQ(Pass(5), Names{"t"});
  Timer::started.Set(t, false); /* the last reference was the list's */
  EXPECT_EQ(ScriptedTimer::_class->count, liveBefore);
}

TEST_F(TimerTest, AHandlerStoppingItsOwnTimerKeepsItAliveUntilItReturns) {
  Instance * self = nullptr;
  bool aliveInside = false;
  self = Started("self", 0, 0, [&] {
    Timer::Stop(self);
    aliveInside = ScriptedTimer::_class->count == liveBefore + 2 && Timer::Of(self)->delay == 0;
    return true;
  });
  Started("next", 0, 0);
  EXPECT_EQ(Pass(1), (Names{"self", "next"}));
  EXPECT_TRUE(aliveInside);
  EXPECT_EQ(ScriptedTimer::_class->count, liveBefore + 1); /* only "next" is left */
  EXPECT_EQ(GuiApplication::Of(app)->timers.count, 1);
}

TEST_F(TimerTest, HandlersDeletingAndStartingOtherTimers) {
  Instance * b = nullptr;
  Instance * c = nullptr;
  Started("a", 0, 0, [&] {
    if (b) Timer::Stop(b); /* deleted: the list held its last reference */
    b = nullptr;
    return false;
  });
  b = Started("b", 0, 0);
  c = Started("c", 0, 0, [&] {
    Started("zero", 0, 0);         /* delay 0: due in this very pass */
    Started("slow", 0.00002, 1e9); /* lastTime in the future: not due */
    Timer::Stop(c);
    return false;
  });
  EXPECT_EQ(Pass(1), (Names{"a", "c", "zero"}));
  EXPECT_EQ(Pass(2), (Names{"a", "zero"}));
}

TEST_F(TimerTest, TheApplicationStopsTheTimersStillRunning) {
  Started("a", 1, 0);
  Started("b", 2, 0);
  ASSERT_EQ(ScriptedTimer::_class->count, liveBefore + 2);
  StopAllTimers(app);
  EXPECT_EQ(ScriptedTimer::_class->count, liveBefore);
  EXPECT_EQ(GuiApplication::Of(app)->timers.first, nullptr);
}

/* Started just before the tick count wraps, a timer fires once its delay has passed, not 49.7 days
   later: Start and the loop's pass read the same clock, one that does not wrap. */
TEST_F(TimerTest, TheLoopFiresATimerWhoseDelaySpansTheTickWrap) {
  GuiApplication::Initialize(app, true);
  ASSERT_NE(Gui()->interfaceDriver, nullptr);
  constexpr double delay = 0.6;
  testkit::WrapTickIn(0.2);
  const double tickAtStart = zovra::sys::GetTime();
  Instance * t = ScriptedTimer::New();
  scripts.push_back(new Script{"t", &log, nullptr});
  Timer::userData.Set(t, scripts.back());
  Timer::delay.Set(t, delay);
  Timer::Start(t);
  const double start = zovra::sys::GetTimeMonotonic();
  EXPECT_TRUE(testkit::WaitFor([&] {
    GuiApplication::ProcessInput(app, false);
    return !log.empty();
  }));
  EXPECT_GE(zovra::sys::GetTimeMonotonic() - start, delay - 0.001);
  EXPECT_LT(zovra::sys::GetTime(), tickAtStart); /* the wait did span the wrap */
  Timer::Stop(t);
}

}  // namespace
