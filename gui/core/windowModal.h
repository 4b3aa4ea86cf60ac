/* A window run modally, and the commands that end dialogs and documents.
 *
 * Modal creates the window and runs a nested event loop until it is destroyed, then answers the
 * code it was destroyed with. A dialog's buttons end it through ButtonCloseDialog with their `id`
 * as that code.
 */
#pragma once

#include "gui/core/window.h"

namespace zovra::gui {

/* Creates the window modally and runs passes of the application (display, input, wait) until it
   is destroyed or the interface driver goes; answers the code given to Destroy, or `cancel` (0)
   when the creation failed (the window is then deleted unless someone else holds it). */
int64 Window_Modal(Instance * self);
/* The same loop for a window already created. */
int64 Window_DoModal(Instance * self);
/* The loop in three calls for callers running their own passes: start (the window is held),
   the loop's condition, end (the result, and the window released). */
void Window_DoModalStart(Instance * self);
bool Window_DoModalLoop(Instance * self);
int64 Window_DoModalEnd(Instance * self);

/* A button handler for dialogs (a NotifyClicked body run on the dialog): destroys the dialog with
   the button's `id` as its result. */
bool Window_ButtonCloseDialog(Instance * self, Instance * button, int x, int y, uint32 mods);

}  // namespace zovra::gui
