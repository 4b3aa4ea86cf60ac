/* Steps in the least form the window's lifecycle needs until their full versions are written.
 *
 * What is left here: merging a document's menu into its frame's (nothing yet), showing and hiding
 * without choosing the next window to activate when the active one hides, and the root's icon.
 * Each full version replaces its body here.
 */
#include "graphics/display.h"
#include "gui/core/guiApplication.h"
#include "gui/core/interface.h"
#include "gui/core/windowInternal.h"

namespace zovra::gui {

namespace {

bool Created(Instance * self) { return Window::State(self, StateFlags::created); }

}  // namespace

void MergeMenus(Instance *, Instance *) {}

/* Shows or hides; a hidden active window is not replaced by another yet. */
void ShowWindow(Instance * self, bool visible) {
  auto * w = Window::Of(self);
  Instance * parent = w->parent;
  bool hidden = Window::Flag(self, WindowBits::hidden);
  bool created = Created(self);
  bool client = Window::Flag(self, WindowBits::isActiveClient);
  bool modal = Window::Flag(self, WindowBits::modal);
  if (!visible && !hidden && parent) {
    Window::SetFlag(self, WindowBits::hidden, true);
    if (client) {
      Window::Of(parent)->visibleClientCount--;
      if (w->state == WindowState::minimized) Window::Of(parent)->minimizedClientCount--;
    }
    if (created) {
      if (w->rootWindow == self && InterfaceDriver())
        Interface::SetRootWindowState(InterfaceDriver(), self, (int)w->state, false);
      else
        Update(parent, nullptr);
    }
    if (modal && w->master && Window::Of(w->master)->modalSlave == self) Window::Of(w->master)->modalSlave = nullptr;
    SetShown(self, false);
  } else if (visible && hidden) {
    Window::SetFlag(self, WindowBits::hidden, false);
    if (created) {
      SetShown(self, !parent || !Window::Flag(parent, WindowBits::hidden));
      if (w->rootWindow == self && InterfaceDriver())
        Interface::SetRootWindowState(InterfaceDriver(), self, (int)w->state, true);
      if (modal && w->master) Window::Of(w->master)->modalSlave = self;
      if (client && parent) {
        w->clientIndex = Window::Of(parent)->visibleClientCount++;
        if (w->state == WindowState::minimized) Window::Of(parent)->minimizedClientCount++;
      }
      if (w->creationActivation == CreationActivationOption::activate)
        ChangeActivation(self, true, false, true, true, nullptr, nullptr);
      else if (w->creationActivation == CreationActivationOption::flash && !w->designerObject)
        Window::Flash(self);
      Update(self, nullptr);
      if (w->rootWindow) ConsequentialMouseMove(w->rootWindow, false);
    }
  } else {
    Window::SetFlag(self, WindowBits::hidden, !visible);
  }
}

void SetRootIcon(Instance * self) {
  if (InterfaceDriver()) Interface::SetIcon(InterfaceDriver(), self, Window::Of(self)->icon);
}

}  // namespace zovra::gui
