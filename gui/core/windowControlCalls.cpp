/* The window calls a control makes from its own code that have their work in the core's own
 * files (control.h).
 */
#include "gui/core/control.h"
#include "gui/core/windowInternal.h"

namespace zovra::gui {

bool Window_Activate(Instance * self) {
  if (!self || Window::State(self, StateFlags::destroyed)) return false;
  return ChangeActivation(self, true, true, true, true, nullptr, nullptr);
}

bool Window_Deactivate(Instance * self) {
  if (!self || Window::State(self, StateFlags::destroyed)) return false;
  return ChangeActivation(self, false, false, false, true, nullptr, nullptr);
}

void Window_ApplySize(Instance * self) {
  if (!self) return;
  SizeAnchor requested = Window::Of(self)->sizeAnchor;
  Window::sizeAnchor.Set(self, requested);
}

void Window_AddResource(Instance * self, Instance * resource) {
  if (self) AddResource(self, resource);
}

void Window_RemoveResource(Instance * self, Instance * resource) {
  if (self) RemoveResource(self, resource);
}

}  // namespace zovra::gui
