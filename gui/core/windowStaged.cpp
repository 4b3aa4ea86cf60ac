/* Steps of layout, states, activation, caption and painting, in the least form the window's
 * lifecycle and properties need today.
 *
 * Each function here is a step whose full work belongs to another part of the window code still
 * to be written (layout with anchors and decorations, states and scrolling, activation, caret and
 * caption, mouse capture, invalidation and painting). Until then each does the minimum the callers
 * rely on and nothing more: a box from the left and top offsets and the size anchor without
 * decorations, a stored state, activation along the parent chain without vetoes, a flag for
 * "needs repainting". Their full versions replace these bodies.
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

/* `active` up the chain, the parents' active child and client, OnActivate without vetoes; a root
   is activated by the interface driver. */
void ChangeActivation(Instance * self, bool active, bool direct, bool, bool, Instance * previous, Instance *) {
  Instance * root = Window::Of(self)->rootWindow;
  if (active && root && root != DesktopWindow() && InterfaceDriver())
    Interface::ActivateRootWindow(InterfaceDriver(), root);
  int steps = 0;
  for (Instance * w = self; w && steps < maxChainSteps; w = Window::Of(w)->parent, steps++) {
    Instance * parent = Window::Of(w)->parent;
    if (active && parent) {
      Window::Of(parent)->activeChild = w;
      if (Window::Flag(w, WindowBits::isActiveClient)) Window::Of(parent)->activeClient = w;
    }
    if (Window::State(w, StateFlags::active) == active) break;
    Window::SetState(w, StateFlags::active, active);
    bool goOn = true;
    Window::OnActivate(w, active, previous, &goOn, direct);
    if (!active) break;
  }
}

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

void UpdateDisplay(Instance *) {}
void ConsequentialMouseMove(Instance *, bool) {}

void AcquireWindowInput(Instance * self, bool state) {
  if (!state && guiApp && GuiApplication::Of(guiApp)->acquiredWindow == self)
    GuiApplication::Of(guiApp)->acquiredWindow = nullptr;
}
void EndMoving(Instance * self) {
  if (guiApp && GuiApplication::Of(guiApp)->windowMoving == self) GuiApplication::Of(guiApp)->windowMoving = nullptr;
}
void ReleaseWindowCapture(Instance * self) {
  if (guiApp && GuiApplication::Of(guiApp)->windowCaptured == self)
    GuiApplication::Of(guiApp)->windowCaptured = nullptr;
}

void SetRootIcon(Instance * self) {
  if (InterfaceDriver()) Interface::SetIcon(InterfaceDriver(), self, Window::Of(self)->icon);
}

}  // namespace zovra::gui
