/* The system menu of a framed window and the commands it offers.
 *
 * ShowSysMenu (windowInternal.h) pops up a menu of these commands on the window; each is a menu
 * item handler (a NotifySelect body run on the window) and answers true.
 */
#pragma once

#include "gui/core/window.h"

namespace zovra::gui {

/* Back to the normal state, unless already there. */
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

}  // namespace zovra::gui
