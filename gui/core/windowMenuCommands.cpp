/* The Window menu's commands and the system menu's: NotifySelect bodies run on the window they act
 * on (the frame, for the commands over its clients); each answers true but Close All.
 */
#include "gui/core/windowMenuCommands.h"

#include "gui/core/windowControls.h"
#include "gui/core/windowInternal.h"
#include "gui/core/windowModal.h"

namespace zovra::gui {

bool Window_MenuWindowRestore(Instance * self, Instance *, uint32) {
  if (Window::Of(self)->state != WindowState::normal) SetWindowState(self, WindowState::normal, false, 0);
  return true;
}

bool Window_MenuWindowMinimize(Instance * self, Instance *, uint32) {
  if (Window::Flag(self, WindowBits::hasMinimize) && Window::Of(self)->state != WindowState::minimized) {
    SetWindowState(self, WindowState::minimized, false, 0);
    // After a minimize, the parent cycles forward through its children, so another client can take
    // the activation the minimized one held.
    if (Instance * parent = Window::Of(self)->parent) Window::CycleChildren(parent, false, true, false, true);
  }
  return true;
}

bool Window_MenuWindowMaximize(Instance * self, Instance *, uint32) {
  if (Window::Flag(self, WindowBits::hasMaximize) && Window::Of(self)->state != WindowState::maximized)
    SetWindowState(self, WindowState::maximized, false, 0);
  return true;
}

// A non-null selection means the command came from a menu, which StartKeyboardMoveSize is told
// through its third argument.
bool Window_MenuWindowMove(Instance * self, Instance * selection, uint32) {
  StartKeyboardMoveSize(self, false, selection != nullptr);
  return true;
}

// The third argument is always true here, so a resize is started as if chosen from a menu,
// whatever the selection.
bool Window_MenuWindowSize(Instance * self, Instance *, uint32) {
  StartKeyboardMoveSize(self, true, true);
  return true;
}

bool Window_MenuWindowStayOnTop(Instance * self, Instance *, uint32) {
  // The current bit is read and its negation is set through the stayOnTop property, so its setter
  // runs on each toggle.
  Window::stayOnTop.Set(self, !Window::Flag(self, WindowBits::stayOnTop));
  return true;
}

bool Window_MenuWindowClose(Instance * self, Instance *, uint32) {
  if (Window::Flag(self, WindowBits::hasClose)) Window::Destroy(self, 0);
  return true;
}

// Close All is the only command whose answer is not always true: CloseClients gives false when a
// visible client refuses to close.
bool Window_MenuWindowCloseAll(Instance * self, Instance *, uint32) { return CloseClients(self); }

bool Window_MenuWindowWindows(Instance * self, Instance *, uint32 mods) {
  // Without the window list controls, or when no dialog is made, the command does nothing and
  // still answers true.
  Instance * dialog = windowControls.windowLists ? windowControls.windowLists->newDialog() : nullptr;
  if (!dialog) return true;
  // The frame becomes the dialog's master before the dialog runs modally.
  Window::master.Set(dialog, self);
  int64 answer = Window_Modal(dialog);
  /* The answer is a window only when it is one of this window's children: a code given to
     Destroy by anyone else is not taken for a pointer. */
  Instance * chosen = nullptr;
  // The walk is bounded by maxChainSteps, and a zero answer skips it entirely, so nothing is
  // chosen.
  int steps = 0;
  for (auto * c = static_cast<Instance *>(Window::Of(self)->children.first); c && answer && steps < maxChainSteps;
       c = Window::Of(c)->next, steps++)
    if ((int64)(intptr_t)c == answer) chosen = c;
  // A chosen child that is already destroyed is not brought forward.
  if (!chosen || Window::State(chosen, StateFlags::destroyed)) return true;
  Instance * active = Window::Of(self)->activeChild;
  // If the active child is maximized, the chosen one is maximized too; otherwise only a minimized
  // choice is restored, and a normal one keeps its state.
  if (active && Window::Of(active)->state == WindowState::maximized)
    SetWindowState(chosen, WindowState::maximized, false, mods);
  else if (Window::Of(chosen)->state == WindowState::minimized)
    SetWindowState(chosen, WindowState::normal, false, mods);
  // Activation comes last, once the chosen child's state has been settled.
  ChangeActivation(chosen, true, true, false, true, nullptr, nullptr);
  return true;
}

bool Window_MenuWindowNext(Instance * self, Instance *, uint32) {
  Window::CycleChildren(self, false, true, false, true);
  return true;
}

bool Window_MenuWindowPrevious(Instance * self, Instance *, uint32) {
  Window::CycleChildren(self, true, true, false, true);
  return true;
}

bool Window_MenuWindowSelectWindow(Instance * self, Instance * selection, uint32) {
  // The item's id picks the client, so both a selection and the menu controls are needed.
  if (selection && windowControls.menus) ActivateVisibleClient(self, windowControls.menus->itemId(selection));
  return true;
}

bool Window_MenuWindowTileVert(Instance * self, Instance *, uint32 mods) {
  TileClients(self, AnchorValueType::vTiled, mods);
  return true;
}

bool Window_MenuWindowTileHorz(Instance * self, Instance *, uint32 mods) {
  TileClients(self, AnchorValueType::hTiled, mods);
  return true;
}

bool Window_MenuWindowCascade(Instance * self, Instance *, uint32 mods) {
  CascadeClients(self, mods);
  return true;
}

bool Window_MenuWindowArrangeIcons(Instance * self, Instance *, uint32 mods) {
  PackMinimizedClients(self, mods);
  return true;
}

}  // namespace zovra::gui
