/* Object-system start-up: the Application instance and the root types.
 *
 * __zovra_COM_Initialize is the first call of a program: it builds the Application by hand (no
 * class exists yet to build it with) and registers into it the types every later registration
 * stands on. The Module constructor and destructor and the Application destructor, the
 * construction steps of the two classes registered here, are declared in module.h.
 */
#pragma once

#include "object/modules/module.h"
#include "object/registry/records.h"

namespace zovra::com {

/* Makes the Application and registers the root types `class` (with the ten standard virtual
   methods), `zovra::com::Instance`, `enum`, `struct`, the basic types, `bool`,
   `zovra::com::Module` and `zovra::com::Application` into it, then the C runtime functions and
   their defines (cFunctions.h). `guiApp` holds the start-up flags (1: graphical). Null, after a
   message, when a registration of start-up was refused. */
Application * __zovra_COM_Initialize(bool32 guiApp, int argc, char * argv[]);

/* Runs the application's Main, its class's body of Application's virtual method; nothing when the
   slot is empty. */
void RunApplicationMain(Application * app);

}  // namespace zovra::com
