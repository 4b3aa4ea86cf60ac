/* The registrations of the file modules that the class declaration form cannot say yet.
 *
 * Enumeration values, the bits of a bit class and class-level virtual operations (called without
 * an object) have no place in a class's Describe so far. Each is registered here, by hand, in one
 * place, so that moving them onto the form later touches this file pair only.
 */
#pragma once

#include "object/records.h"

namespace zovra::sys {

/* FileOpenMode, FileSeekMode and FileLock with their values. */
bool RegisterFileEnumerations(zovra::com::Module * module);
/* The bit class FileAttribs with its thirteen bits. */
bool RegisterFileAttribs(zovra::com::Module * module);
/* The class-level operations of FileSystem (`fileSystem`, null when its registration failed);
   their slots are then answered by FileSystemSlotOf (system/fileOpen.h). */
bool RegisterFileSystemSlots(zovra::com::Class * fileSystem);

/* The get-only properties name, path (texts) and stats (a FileStats structure) of the struct
   class FileListing. */
bool RegisterFileListingProperties(zovra::com::Class * fileListing);

}  // namespace zovra::sys
