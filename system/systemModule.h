/* The System module: the error log, the environment and working directory, and the starting of
 * other programs (Execute, ExecuteEnv, ShellOpen).
 */
#pragma once

#include "object/form/runtime.h"

namespace zovra::sys {

/* Registers the error log's classes and functions, the environment functions and the process
   functions into `module`. False when the registry refused any of them. */
bool RegisterSystemModule(Module * module);

}  // namespace zovra::sys
