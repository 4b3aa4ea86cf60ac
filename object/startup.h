/* Object-system start-up: the Application instance and the root types.
 *
 * __zovra_COM_Initialize is the first call of a program: it builds the Application by hand (no
 * class exists yet to build it with) and registers into it the types every later registration
 * stands on. The Module constructor and destructor and the Application destructor are the
 * construction steps of the two classes registered here.
 */
#pragma once

#include "object/records.h"

namespace zovra::com {

/* Makes the Application and registers the root types `class` (with the ten standard virtual
   methods), `zovra::com::Instance`, `enum`, `struct`, `bool`, `zovra::com::Module` and
   `zovra::com::Application` into it. `guiApp` holds the start-up flags (1: graphical). */
Application * __zovra_COM_Initialize(bool32 guiApp, int argc, char * argv[]);

/* Construction of a Module instance: its two name spaces compare names as texts. */
bool Module_Constructor(void * instance);
/* Destruction of a Module instance: drops the imports others hold of it, calls its unload entry,
   releases its own imports (the runtime's core module last), releases its classes, defines and
   functions, its name and name spaces, and leaves the application's module list. */
void Module_Destructor(void * instance);
/* Destruction of the Application: frees the command line it kept. */
void Application_Destructor(void * instance);

}  // namespace zovra::com
