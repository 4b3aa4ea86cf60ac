/* The Window menu's commands and the system menu's, each a menu item handler (a NotifySelect body
 * run on the window; the frame for the commands over its clients).
 */
#pragma once

#include "gui/core/window.h"

namespace zovra::gui {

/* The system menu's (Window_ShowSysMenu, control.h). Back to the normal state, unless already there. */
bool Window_MenuWindowRestore(Instance * self, Instance * selection, uint32 mods);
/* Minimized when the window has a minimize button and is not minimized yet; the parent's next
   client is activated. */
bool Window_MenuWindowMinimize(Instance * self, Instance * selection, uint32 mods);
/* Maximized when the window has a maximize button and is not maximized yet. */
bool Window_MenuWindowMaximize(Instance * self, Instance * selection, uint32 mods);
/* A move from the keyboard; chosen from a menu, the pointer is put on the window first. */
bool Window_MenuWindowMove(Instance * self, Instance * selection, uint32 mods);
/* A resize from the keyboard by the right and bottom edges, the pointer put on the corner. */
bool Window_MenuWindowSize(Instance * self, Instance * selection, uint32 mods);
/* Turns stayOnTop over. */
bool Window_MenuWindowStayOnTop(Instance * self, Instance * selection, uint32 mods);
/* Closes the window when it has a close box. */
bool Window_MenuWindowClose(Instance * self, Instance * selection, uint32 mods);

/* The Window menu's, run on the frame. Closes each client child in child order; stops at a visible
   one that refuses and answers false. */
bool Window_MenuWindowCloseAll(Instance * self, Instance * selection, uint32 mods);
/* Runs the window list over the window and brings the chosen child forward: maximized when the
   active child is, restored when it was minimized, then activated. */
bool Window_MenuWindowWindows(Instance * self, Instance * selection, uint32 mods);
/* Next and previous client; the client numbered by the item's id among the visible ones. */
bool Window_MenuWindowNext(Instance * self, Instance * selection, uint32 mods);
bool Window_MenuWindowPrevious(Instance * self, Instance * selection, uint32 mods);
bool Window_MenuWindowSelectWindow(Instance * self, Instance * selection, uint32 mods);
/* The arrangements (windowArrange.cpp): tiled side by side or one above the other, cascaded, the
   minimized clients packed into the lowest slots. */
bool Window_MenuWindowTileVert(Instance * self, Instance * selection, uint32 mods);
bool Window_MenuWindowTileHorz(Instance * self, Instance * selection, uint32 mods);
bool Window_MenuWindowCascade(Instance * self, Instance * selection, uint32 mods);
bool Window_MenuWindowArrangeIcons(Instance * self, Instance * selection, uint32 mods);

}  // namespace zovra::gui
