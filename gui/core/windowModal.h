/* A window run modally, and the commands that end dialogs and documents.
 *
 * Modal creates the window and runs a nested event loop until it is destroyed, then answers the
 * code it was destroyed with. A dialog's buttons end it through ButtonCloseDialog with their `id`
 * as that code.
 */
#pragma once

#include "gui/core/window.h"

namespace zovra::gui {

/* A button handler for dialogs (a NotifyClicked body run on the dialog): destroys the dialog with
   the button's `id` as its result. */
bool Window_ButtonCloseDialog(Instance * self, Instance * button, int x, int y, uint32 mods);

}  // namespace zovra::gui
