/* Starting a child that inherits its own handles only.
 *
 * A child started with inheritance takes every inheritable handle of the process, those that
 * another thread has just made for its own child included: that child's pipe would then stay
 * open while this one lives. An explicit handle list (STARTUPINFOEXW with
 * PROC_THREAD_ATTRIBUTE_HANDLE_LIST) hands the child exactly its standard handles.
 */
#pragma once

#include "system/win32.h"

namespace zovra::sys {

/* CreateProcessW of `commandLine` (written into, as CreateProcessW may) with `flags`, the
   environment block and the standard handles of `startup`, the child inheriting only those of
   them that are set (each must be inheritable) and nothing when none is. False, with the
   system's error code, when the list cannot be made or the process does not start. */
bool CreateProcessWithOwnHandles(wchar_t * commandLine, DWORD flags, void * environment, const STARTUPINFOW & startup,
                                 PROCESS_INFORMATION & info);

}  // namespace zovra::sys
