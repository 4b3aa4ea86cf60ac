/* The whole runtime registered into a test's module through the runtime load's own table
 * (RegisterRuntimeModules), so that the registration order is written once, in
 * runtime/runtimeLibrary.cpp, and every fixture runs it as the program does: classes before their
 * bases included.
 *
 * StopRuntime runs the table's unregister functions (the archive file system it installed goes);
 * call it before the module is released.
 */
#pragma once

#include "runtime/runtimeLibrary.h"

inline bool StartRuntime(zovra::com::Module * module) { return zovra::RegisterRuntimeModules(module); }

inline void StopRuntime() { zovra::UnregisterRuntimeModules(); }
