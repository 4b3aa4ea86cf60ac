/* The visibility notice: `shown` follows creation, `hidden` and the parent's `shown` down the
   tree, so that invalidation and painting skip every window that cannot be seen. */
#include "gui/core/windowInternal.h"

namespace zovra::gui {

void SetShown(Instance * self, bool shown) {
  if (Window::Flag(self, WindowBits::hidden) || !Window::State(self, StateFlags::created)) shown = false;
  if (Window::State(self, StateFlags::shown) == shown) return;
  Window::SetState(self, StateFlags::shown, shown);
  for (Instance * child = static_cast<Instance *>(Window::Of(self)->children.first); child;
       child = Window::Of(child)->next)
    SetShown(child, shown);
  Window_Update(self, nullptr);
  ConsequentialMouseMove(self, false);
  Instance * parent = Window::Of(self)->parent;
  if (parent && !Window::Flag(self, WindowBits::nonClient)) Window::OnChildVisibilityToggled(parent, self, shown);
}

}  // namespace zovra::gui
