/* The program's message boxes and console lines, and the DICOM services' operator seam.
 *
 * Every box the program shows goes through ShowProgramBox: by default a modal MessageBox with the
 * program's icon; tests put a recorder in its place (SetProgramBoxShower), as the GUI cannot wait
 * for an operator there. The seam installed for the DICOM services shows its boxes the same way,
 * over the configuration dialog while that is open.
 */
#pragma once

#include "object/form/runtime.h"

namespace zovra::app {

/* The toolkit's dialog background and the fatal box's white. */
constexpr uint32 DIALOG_BACKGROUND = 0xE5EAF5;
constexpr uint32 FATAL_BACKGROUND = 0xFFFFFF;

/* A modal box over `master` (none for null); `wait`: its own loop runs until it is answered, else
   it is shown and left open (still blocking `master`). */
using ProgramBoxShower = void (*)(Instance * master, const char * caption, const char * text, uint32 background,
                                  bool wait);
void ShowProgramBox(Instance * master, const char * caption, const char * text, uint32 background = DIALOG_BACKGROUND,
                    bool wait = true);
/* Replaces the shower (null restores the modal MessageBox); answers the one replaced. */
ProgramBoxShower SetProgramBoxShower(ProgramBoxShower shower);
/* One console line, its line end included. */
void PrintProgramLine(const char * text);

/* Installs the program's seam for the DICOM services; RemoveOperatorSeam puts the default back. */
void InstallOperatorSeam();
void RemoveOperatorSeam();

}  // namespace zovra::app
