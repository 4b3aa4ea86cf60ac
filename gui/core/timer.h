/* Timer: a handler the main loop calls on the GUI thread each time a delay has elapsed.
 *
 * Timers are serviced by the loop's input pass (GuiApplication::ProcessInput), so a timer is
 * only as punctual as the passes. A started timer sits in guiApp's `timers` list, in start order,
 * and holds one reference to itself until it is stopped. Its DelayExpired runs with the timer's
 * userData as its object (a subclass's handler runs on its user data). Timers belong to the GUI
 * thread: another thread starts or stops one only under the application lock.
 */
#pragma once

#include <cstddef>

#include "object/form/runtime.h"
#include "system/dateTime.h"

namespace zovra::gui {

using zovra::sys::Seconds;
using zovra::sys::Time;

struct Timer : RuntimeClass<Timer> {
  static constexpr ClassDeclaration declaration{"zovra::gui::Timer", "", normalClass, publicAccess};
  struct Data {
    Instance * prev; /* links in the application's timers list */
    Instance * next;
    Seconds delay;     /* the period */
    Time lastTime;     /* when it last fired, or when it was started */
    void * userData;   /* the object DelayExpired runs on */
    bool32 dispatched; /* fired in the current pass */
    bool32 started;    /* in the application's list, holding its own reference */
  };

  /* Called with userData as the object; without a body it answers true. */
  static inline VirtualMethod<bool(Instance *)> DelayExpired{"bool DelayExpired(void)"};

  static inline PropertyRef<void *> userData{"userData", "void *"};
  static inline PropertyRef<Seconds> delay{"delay", "zovra::sys::Seconds"};
  static inline PropertyRef<bool32> started{"started", "bool"};

  /* Appends the timer to guiApp's list, holding a reference, with lastTime now; nothing when it
     is started already or there is no application. */
  static void Start(Instance * self);
  /* Takes it out of the list and releases the reference Start took (which may delete it);
     nothing when it is not started. */
  static void Stop(Instance * self);

  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<Timer> & c);
};

/* The timer pass of one input pass, at time `now`: each due timer fires once, in list order, the
   scan starting again from the head after every handler. True when a handler answered true. */
bool ProcessTimers(Instance * app, Time now);

/* Stops every timer still in the application's list (its destructor does). */
void StopAllTimers(Instance * app);

/* Where a timer's links sit inside the instance: the application's list links through them. */
size_t TimerLinksOffset();

/* Registers Timer into `module`. */
bool RegisterTimerModule(Module * module);

}  // namespace zovra::gui
