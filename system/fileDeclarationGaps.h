/* The one registration of the file modules that the class declaration form cannot say yet.
 *
 * The archive file system's operations are class-level virtual operations: slots of the class's
 * table called without an object (their bodies take no instance). The form's virtual methods
 * always take the object first, so these slots are added here by hand, in one place.
 */
#pragma once

#include "object/records.h"

namespace zovra::sys {

/* The class-level operations of FileSystem (`fileSystem`, null when its registration failed);
   their slots are then answered by FileSystemSlotOf (system/fileOpen.h). */
bool RegisterFileSystemSlots(zovra::com::Class * fileSystem);

}  // namespace zovra::sys
