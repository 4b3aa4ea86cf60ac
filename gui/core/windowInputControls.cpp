/* What key and mouse routing asks of the controls and of steps written elsewhere.
 *
 * Routing needs to know whether a window is a pop-up menu and whether a menu bar holds the
 * keyboard focus, to step a scroll bar, to open the system menu, to redraw decorations and to
 * let the drag logic follow the pointer. The menu and scroll-bar questions go to those controls;
 * the decorations are redrawn by the invalidation code; the system menu and the drag keep their
 * least form here until their full versions land: no system menu, no drag.
 */
#include "gui/controls/popupMenu.h"
#include "gui/controls/scrollBar.h"
#include "gui/core/guiApplication.h"
#include "gui/core/windowInternal.h"

namespace zovra::gui {

using controls::PopupMenu;
using controls::ScrollBar;
using controls::ScrollBarAction;

bool IsPopupMenu(Instance * window) {
  return window && PopupMenu::_class && eClass_IsDerived(window->_class, PopupMenu::_class);
}

bool MenuBarHasFocus(Instance * menuBar) { return IsPopupMenu(menuBar) && PopupMenu::Of(menuBar)->focus; }

bool ScrollBarStep(Instance * bar, bool down, bool wheel, Key key) {
  ScrollBarAction action = wheel ? (down ? ScrollBarAction::wheelDown : ScrollBarAction::wheelUp)
                                 : (down ? ScrollBarAction::down : ScrollBarAction::up);
  return ScrollBar::Action(bar, action, 0, key);
}

void ScrollBarSetPosition(Instance * bar, int position) {
  ScrollBar::Action(bar, ScrollBarAction::setPosition, position, 0);
}

void ShowSysMenu(Instance *, int, int) {}
void DragWindow(Instance *, int, int, bool) {}

}  // namespace zovra::gui
