/* The one way the controls and the program's commands run a dialog that waits for the operator.
 *
 * A path box's browse dialog, the value editors' file dialogs, the colour picker and the DICOM
 * configuration dialog go through RunDialog. A test cannot click through a nested modal loop, so it
 * installs a runner that answers for the operator; with none installed the dialog runs modally.
 */
#pragma once

#include "gui/core/window.h"

namespace zovra::gui {

/* Runs `dialog` to its end and answers the code it ended with, as Window_Modal does. */
using DialogRunner = int64 (*)(Instance * dialog);

/* Runs `dialog` through the installed runner, or Window_Modal when none is installed. */
int64 RunDialog(Instance * dialog);
/* Installs `runner` (null restores the modal run) and answers the one it replaces (null when that
   was the modal run), for the caller to put back. */
DialogRunner SetDialogRunner(DialogRunner runner);

}  // namespace zovra::gui
