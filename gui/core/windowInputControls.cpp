/* What key and mouse routing asks of the controls and of steps written elsewhere.
 *
 * Routing needs to know whether a window is a pop-up menu and whether a menu bar holds the
 * keyboard focus and to step a scroll bar: those questions go to the controls. The system menu
 * (windowSysMenu.cpp), the drag (windowDrag.cpp) and the decorations' redraw (the invalidation
 * code) live with their own code.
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

}  // namespace zovra::gui
