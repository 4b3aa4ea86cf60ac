/* Replacing a file whole: the new content goes into a temporary file in the same folder, which is
 * flushed to the disk and closed with its errors checked, and only then renamed over the file. A
 * failure at any step (a full disk, a folder that refuses files, a target the system will not
 * replace) leaves the old file as it was and no temporary file behind.
 */
#pragma once

#include "object/form/runtime.h"

namespace zovra::sys {

/* Writes the new content into `file`; true when all of it was written. */
using FileContentWriter = bool (*)(Instance * file, void * context);

/* Writes what `write` gives into a new temporary file in the folder of `path` and flushes it to
   the disk; its name goes into `temporary` (MAX_PATH characters). False when any step failed: no
   temporary file is left then. */
bool WriteFileBeside(const char * path, FileContentWriter write, void * context, wchar_t * temporary);
/* Renames `temporary` over `path`, through to the disk; the temporary file is deleted when the
   system refuses. */
bool RenameOver(const wchar_t * temporary, const char * path);
/* Both steps: `path` holds what `write` gives, or is left as it was (false). */
bool ReplaceFileWhole(const char * path, FileContentWriter write, void * context);

}  // namespace zovra::sys
