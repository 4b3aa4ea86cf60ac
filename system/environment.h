/* Environment variables and the working directory of the process.
 *
 * Names and values are UTF-8 and cross to Win32 as UTF-16. Failures come back as the result
 * only; nothing is logged.
 */
#pragma once

#include "object/form/runtime.h"

namespace zovra::sys {

/* The variable's value into `envValue` (`max` bytes, terminator included, cut at a whole
   character); the empty string when it is not set or needs 2048 UTF-16 units or more. Answers
   envValue. */
char * GetEnvironment(const char * envName, char * envValue, int max);
void SetEnvironment(const char * envName, const char * envValue);
void UnsetEnvironment(const char * envName);
/* The working directory into `buf` (`size` bytes, terminator included); the empty string when it
   does not fit in `size` UTF-16 units or in `size` bytes. Answers buf. */
char * GetWorkingDir(char * buf, int size);
bool ChangeWorkingDir(const char * buf);

/* Registers the functions above. Part of RegisterSystemModule (system/systemModule.h). */
bool RegisterEnvironmentFunctions(Module * module);

}  // namespace zovra::sys
