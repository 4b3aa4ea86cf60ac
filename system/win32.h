/* <windows.h> for the system services, without the macros that rename this system's own names.
 *
 * Windows' headers define DeleteFile, MoveFile and GetFreeSpace (and RegisterClass) as macros;
 * the file functions of zovra::sys carry those names, so every source that includes both goes
 * through this header. Win32 itself is called by its wide names (DeleteFileW, MoveFileExW).
 */
#pragma once

#include <windows.h>

#undef DeleteFile
#undef MoveFile
#undef GetFreeSpace
#undef RegisterClass
