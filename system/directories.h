/* Directories and files: making and removing directory paths, deleting, renaming and moving
 * files, and the free space of a volume.
 *
 * Names are UTF-8 and cross to Win32 as UTF-16. Failures come back as the result only; nothing is
 * logged.
 */
#pragma once

#include "object/registry/records.h"
#include "system/file.h"

namespace zovra::sys {

/* Creates every missing directory along `path`; answers whether the last creation it attempted
   succeeded (false when every level existed already). */
bool MakeDir(const char * path);
/* Walks `path` from the root down, asking the system to remove each level that is a directory
   (one that is not empty stays); answers whether the path's last level was removed. */
bool RemoveDir(const char * path);
bool DeleteFile(const char * fileName);
/* Fails when `newName` exists. */
bool RenameFile(const char * oldName, const char * newName);
/* Moves, copying across volumes when needed; never replaces an existing `dest`. */
bool MoveFile(const char * source, const char * dest);
/* The bytes free on the volume of `path` that the calling user may use; 0 when unknown. */
void GetFreeSpace(const char * path, FileSize64 * size);

/* Registers the functions above into `module`. */
bool RegisterDirectoriesModule(Module * module);

}  // namespace zovra::sys
