/* What key and mouse routing asks of the controls, and the table the core reaches them through.
 *
 * Routing needs to know whether a window is a pop-up menu and whether a menu bar holds the
 * keyboard focus and to step a scroll bar: those questions go to the controls through
 * `windowControls` (windowControls.h), which their modules fill as they register. The system
 * menu (windowSysMenu.cpp), the drag (windowDrag.cpp) and the decorations' redraw (the
 * invalidation code) live with their own code.
 */
#include "gui/core/windowControls.h"
#include "gui/core/windowInternal.h"

namespace zovra::gui {

using controls::ScrollBarAction;

WindowControls windowControls;

bool IsPopupMenu(Instance * window) {
  return window && windowControls.menus && windowControls.menus->isPopupMenu(window);
}

bool MenuBarHasFocus(Instance * menuBar) {
  return menuBar && windowControls.menus && windowControls.menus->menuBarHasFocus(menuBar);
}

bool ScrollBarStep(Instance * bar, bool down, bool wheel, Key key) {
  if (!windowControls.scrollBars) return false;
  ScrollBarAction action = wheel ? (down ? ScrollBarAction::wheelDown : ScrollBarAction::wheelUp)
                                 : (down ? ScrollBarAction::down : ScrollBarAction::up);
  return windowControls.scrollBars->action(bar, action, 0, key);
}

void ScrollBarSetPosition(Instance * bar, int position) {
  if (windowControls.scrollBars) windowControls.scrollBars->action(bar, ScrollBarAction::setPosition, position, 0);
}

}  // namespace zovra::gui
