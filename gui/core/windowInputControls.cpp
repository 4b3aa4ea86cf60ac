/* What key and mouse routing asks of the controls and of steps written elsewhere.
 *
 * Routing needs to know whether a window is a pop-up menu and whether a menu bar holds the
 * keyboard focus, to step a scroll bar, to open the system menu, to redraw decorations and to
 * let the drag logic follow the pointer. The menu questions are answered from the class
 * registry (the menu classes register "zovra::gui::controls::PopupMenu" and its `focus`
 * property), so routing does not depend on the controls' library. The other steps keep their
 * least form here until their full versions land: a scroll bar that does not move, no system
 * menu, no decorations to redraw, no drag.
 */
#include "gui/core/guiApplication.h"
#include "gui/core/windowInternal.h"

namespace zovra::gui {

namespace {

Class * PopupMenuClass(Instance * window) {
  return window ? eSystem_FindClass(window->_class->module, "zovra::gui::controls::PopupMenu") : nullptr;
}

}  // namespace

bool IsPopupMenu(Instance * window) {
  Class * popup = PopupMenuClass(window);
  return window && popup && eClass_IsDerived(window->_class, popup);
}

bool MenuBarHasFocus(Instance * menuBar) {
  if (!menuBar) return false;
  Property * focus = eClass_FindProperty(menuBar->_class, "focus", menuBar->_class->module);
  if (!focus || !focus->Get) return false;
  return ((bool (*)(Instance *))focus->Get)(menuBar);
}

bool ScrollBarStep(Instance *, bool, bool, Key) { return false; }
void ScrollBarSetPosition(Instance *, int) {}
void ShowSysMenu(Instance *, int, int) {}
void UpdateDecorations(Instance *) {}
void DragWindow(Instance *, int, int, bool) {}

}  // namespace zovra::gui
