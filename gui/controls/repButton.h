/* RepButton: a button that clicks while it is held, as the arrows of a stacker or a date box
 * do. The press clicks at once, the first repeat comes after `delay0` (0.5 s) and the next ones
 * every `delay` (0.1 s); the repeat pauses while the pointer is off the held button and resumes
 * when it comes back. A press that ends without its release reaching the button (a lost capture:
 * the button disabled, hidden or destroyed) ends the repeat too. Its hot key pushes, releases
 * and clicks it through the same notifications.
 */
#pragma once

#include "gui/controls/button.h"
#include "system/dateTime.h"

namespace zovra::gui::controls {

struct RepButton : RuntimeClass<RepButton> {
  static constexpr ClassDeclaration declaration{"zovra::sys::RepButton", "zovra::gui::controls::Button", normalClass,
                                                publicAccess};
  struct Data {
    bool32 pressing;   /* the button is held */
    Instance * timer;  /* Timer of the first delay, one reference */
    Instance * timer2; /* Timer of the repeat, one reference */
  };

  /* ORDER RepButton properties: set only. */
  static inline PropertyRef<zovra::sys::Seconds> delay0{"delay0", "zovra::sys::Seconds"};
  static inline PropertyRef<zovra::sys::Seconds> delay{"delay", "zovra::sys::Seconds"};

  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<RepButton> & c);
};

bool RegisterRepButtonModule(Module * module);

}  // namespace zovra::gui::controls
