/* The runtime library's load and unload entries: how the program's own runtime ("zovra") comes up
 * and goes down.
 *
 * The runtime is one module named "zovra", linked into the program and made of source modules that
 * each have a register function. LoadZovraModule runs them in a fixed order into the module it is
 * given; for the first module it ever serves it then resolves the names the library uses across
 * its modules, loads the library's translations and creates the module instances, the allocator
 * lock last. UnloadZovraModule undoes this. Both are handed to eModule_LoadStatic with the name
 * "zovra" (the data-access library asks first; the program's own start-up then only imports).
 *
 * This code sits above every library of the runtime (it calls into all of them), so it is built as
 * a target of its own, runtime_library, which the program and the tests of the load link.
 */
#pragma once

#include "object/form/runtime.h"

namespace zovra {

/* The load entry: true when every register function, every name resolved and every creator
   succeeded; false after a message otherwise (the caller then deletes the module, whose
   destructor calls the unload entry). */
bool LoadZovraModule(Module * module);

/* The unload entry, called from the Module destructor. For the first module the load served it
   destroys the module instances, unloads the translations and runs the unregister functions; for
   any other module it does nothing, as the references those empty are the first module's. Always
   true. */
bool UnloadZovraModule(Module * module);

/* The load's registration step alone: the register functions of the 93 lines, in order, into
   `module`, then the checks of overrides and shared slots that waited for a base. True when
   nothing was refused; false after a message otherwise. Test fixtures start the runtime through
   it, so the order exists once. */
bool RegisterRuntimeModules(Module * module);
/* The unregister functions of the 93 lines, in order: what they empty (the archive file system,
   the foreign property references) belongs to the module registered last. */
void UnregisterRuntimeModules();

/* The first module the load entry served (null before the first load and after its unload). */
Module * GetRuntimeLibraryModule();

/* One line of the fixed order of register functions, for the tests and the architecture notes:
   its position (1 to 93), the name of the register function and whether it exists yet. */
struct RuntimeModuleLine {
  int position;
  const char * name;
  bool built;
};
/* The 93 lines in order; `count` receives their number. */
const RuntimeModuleLine * GetRuntimeModuleOrder(int * count);

/* A test's view of the load and unload steps: called with "create <module>" and "destroy <module>"
   for each module-instance creator and destroyer as it runs, and "unload translations"; null
   stops it. */
typedef void (*RuntimeLoadTrace)(const char * step);
void SetRuntimeLoadTrace(RuntimeLoadTrace trace);

}  // namespace zovra
