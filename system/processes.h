/* Starting other programs without talking to them: Execute and ExecuteEnv start a command line in
 * a console of its own, ShellOpen opens a document or an address with the program the system
 * associates with it.
 *
 * Nothing is waited for and no handle is kept. The child of Execute inherits no handle of this
 * process (no socket, pipe or file of ours stays open in it). Formats are fixed texts: outside
 * text goes in as an argument.
 */
#pragma once

#include "object/text/cUtilities.h"
#include "object/form/runtime.h"

namespace zovra::sys {

/* The command line formatted into 4100 bytes (longer text is cut), started in the current
   directory; true when the process was created. */
bool Execute(const char * command, ...) ZOVRA_PRINTF_FORMAT(1, 2);
/* As Execute, with a UTF-8 environment block (see DualPipe) or null for this process's own. */
bool ExecuteEnv(const char * env, const char * command, ...) ZOVRA_PRINTF_FORMAT(2, 3);
/* The name formatted (at most 4098 characters), quoted and opened by the shell with its default
   action, in the name's folder (none for an address such as "http://..." or "mailto:..."). True
   when the shell reports success. */
bool ShellOpen(const char * fileName, ...) ZOVRA_PRINTF_FORMAT(1, 2);

/* Registers the three functions. Part of RegisterSystemModule (system/systemModule.h). */
bool RegisterProcessFunctions(Module * module);

}  // namespace zovra::sys
