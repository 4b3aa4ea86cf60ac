/* Publishing the string, path and memory-block functions with the class registry, so that they
 * can be found by name like every other function of the runtime.
 */
#pragma once

#include "object/form/runtime.h"

namespace zovra::sys {

/* The memory-block functions (MoveBytes, CopyBytes..., FillBytes...), declared public. */
bool RegisterMemoryModule(Module * module);

/* The string and path functions, their buffer-size and separator defines and the enumeration
   BackSlashEscaping, in the application's system name space. */
bool RegisterStringModule(Module * module);

}  // namespace zovra::sys
