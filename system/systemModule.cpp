/* The System module's register function: its parts register themselves in order. */
#include "system/systemModule.h"

#include "system/environment.h"
#include "system/errorLog.h"
#include "system/processes.h"

namespace zovra::sys {

bool RegisterSystemModule(Module * module) {
  /* ORDER System module parts */
  bool ok = RegisterErrorLog(module);
  ok = RegisterEnvironmentFunctions(module) && ok;
  ok = RegisterProcessFunctions(module) && ok;
  return ok;
}

}  // namespace zovra::sys
