/* Activation the system made: a root window activated or deactivated by the user through the
 * system (a click on another program, the task bar, Alt+Tab) brought into the toolkit's focus.
 *
 * While an interim window (a pop-up menu) is open on a root, that root's own activation leaves
 * the focus alone, as the pop-up holds it; the pop-up losing the system's activation deactivates
 * the root it hangs from, through any chain of interim windows.
 */
#include "gui/core/guiApplication.h"
#include "gui/core/windowInternal.h"

namespace zovra::gui {

namespace {

Instance * RootOf(Instance * w) { return w ? Window::Of(w)->rootWindow : nullptr; }

}  // namespace

void Window::ExternalActivate(Instance * self, bool active, Instance * source) {
  if (!self || !guiApp) return;
  auto * app = GuiApplication::Of(guiApp);
  Instance * interim = app->interimWindow;
  Instance * interimMaster = interim ? Of(interim)->master : nullptr;
  Instance * interimRoot = RootOf(interimMaster);
  auto * w = Of(self);
  if (active && w->state == WindowState::minimized) SetWindowState(self, w->previousState, false, 0);
  eInstance_IncRef(self);
  if (self == interimRoot) {
    if (active && w->menuBar && w->menuBar == interimMaster)
      ChangeActivation(self, false, false, false, true, nullptr, w->menuBar);
  } else {
    ChangeActivation(self, active, active, false, true, source, nullptr);
  }
  if (!active && interimRoot && self == interim) {
    Instance * x = interimRoot;
    int steps = 0;
    while (x && Flag(x, WindowBits::interim) && Of(x)->master && steps++ < maxChainSteps) {
      x = RootOf(Of(x)->master);
      if (!x) break;
    }
    if (x) ChangeActivation(x, false, false, false, true, source, nullptr);
  }
  eInstance_DecRef(self);
}

}  // namespace zovra::gui
