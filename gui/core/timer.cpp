/* Timer: starting, stopping and the timer pass.
 *
 * The pass rescans from the head of the list after every handler, so a handler may start, stop
 * or delete any timer, its own included, without the scan ever following a link of a timer that
 * left the list. A timer fires at most once per pass (`dispatched`), and lastTime takes the pass's
 * time, so a slow handler does not stretch the period and a late pass does not fire twice.
 */
#include "gui/core/timer.h"

#include "gui/core/guiApplication.h"
#include "object/registry/registry.h"
#include "system/clock.h"

namespace zovra::gui {

/* A delay counts as elapsed this close before its end. */
constexpr double dueTolerance = 0.00001;

static zovra::sys::OldList * TimerList() { return guiApp ? &GuiApplication::Of(guiApp)->timers : nullptr; }

size_t TimerLinksOffset() {
  /* The links are the first fields of the timer's data, at the class's offset in the instance. */
  return Timer::_class ? (size_t)Timer::_class->offset : 0;
}

void Timer::Start(Instance * self) {
  Data * t = Of(self);
  zovra::sys::OldList * list = TimerList();
  if (t->started || !list) return;
  zovra::com::eInstance_IncRef(self);
  list->offset = (uint32_t)TimerLinksOffset();
  list->Add(self);
  t->started = true;
  t->lastTime = zovra::sys::GetTimeMonotonic();
}

void Timer::Stop(Instance * self) {
  Data * t = Of(self);
  if (!t->started) return;
  t->started = false;
  if (zovra::sys::OldList * list = TimerList()) list->Remove(self);
  zovra::com::eInstance_DecRef(self);
}

/* A started timer holds a reference, so it is destroyed started only when the module goes with
   timers still running: it leaves the list without releasing again. */
void Timer::Destruct(Instance * self) {
  Data * t = Of(self);
  if (!t->started) return;
  t->started = false;
  if (zovra::sys::OldList * list = TimerList()) list->Remove(self);
}

bool ProcessTimers(Instance * app, Time now) {
  zovra::sys::OldList & list = GuiApplication::Of(app)->timers;
  bool answered = false;
  for (Instance * t = static_cast<Instance *>(list.first); t; t = Timer::Of(t)->next) Timer::Of(t)->dispatched = false;
  for (;;) {
    Instance * due = nullptr;
    for (Instance * t = static_cast<Instance *>(list.first); t; t = Timer::Of(t)->next) {
      const Timer::Data * d = Timer::Of(t);
      if (!d->dispatched && d->delay - (now - d->lastTime) < dueTolerance) {
        due = t;
        break;
      }
    }
    if (!due) return answered;
    zovra::com::eInstance_IncRef(due);
    Timer::Data * d = Timer::Of(due);
    d->lastTime = now;
    if (Timer::DelayExpired.Through(due, static_cast<Instance *>(d->userData))) answered = true;
    d->dispatched = true;
    zovra::com::eInstance_DecRef(due);
  }
}

void StopAllTimers(Instance * app) {
  zovra::sys::OldList & list = GuiApplication::Of(app)->timers;
  while (list.first) {
    Instance * t = static_cast<Instance *>(list.first);
    if (Timer::Of(t)->started) {
      Timer::Stop(t);
    } else {
      list.Remove(t); /* not ours to release */
    }
  }
}

static void * Timer_GetUserData(Instance * self) { return Timer::Of(self)->userData; }
static void Timer_SetUserData(Instance * self, void * value) { Timer::Of(self)->userData = value; }
static Seconds Timer_GetDelay(Instance * self) { return Timer::Of(self)->delay; }
static void Timer_SetDelay(Instance * self, Seconds value) { Timer::Of(self)->delay = value; }
static bool32 Timer_GetStarted(Instance * self) { return Timer::Of(self)->started; }
static void Timer_SetStarted(Instance * self, bool32 value) {
  if (value)
    Timer::Start(self);
  else
    Timer::Stop(self);
}

void Timer::Describe(ClassBuilder<Timer> & c) {
  c.Member("prev", "zovra::gui::Timer", &Data::prev);
  c.Member("next", "zovra::gui::Timer", &Data::next);
  c.Member("delay", "zovra::sys::Seconds", &Data::delay);
  c.Member("lastTime", "zovra::sys::Time", &Data::lastTime);
  c.Member("userData", "void *", &Data::userData);
  c.Member("dispatched", "bool", &Data::dispatched);
  c.Member("started", "bool", &Data::started);
  c.Virtual(DelayExpired);
  c.Method("void Start(void)", Start);
  c.Method("void Stop(void)", Stop);
  c.Property<Timer_SetUserData, Timer_GetUserData>(userData);
  c.Property<Timer_SetDelay, Timer_GetDelay>(delay);
  c.Property<Timer_SetStarted, Timer_GetStarted>(started);
}

bool RegisterTimerModule(Module * module) { return zovra::com::RegisterRuntimeClass<Timer>(module) != nullptr; }

}  // namespace zovra::gui
