/* FileListing: the entries of a directory, one per Find, optionally only files with given
 * extensions.
 *
 * One listing walks any of four kinds of place: a folder inside a resource archive (through the
 * archive file system), a folder on disk, the list of drives ("/"), and the Windows network ("\\"
 * lists the servers of every workgroup, "\\server" that server's shares). Directories always
 * match the extension filter; drives are never filtered. "." and ".." are never reported.
 *
 * A listing belongs to one thread. `directory` and `extensions` are not copied for the caller:
 * they must stay valid while the listing runs.
 */
#pragma once

#include "object/text/pathUtilities.h"
#include "system/fileOpen.h"

namespace zovra::sys {

struct Dir;

/* The entry reached by the last Find, and the listing state behind it (private to the runtime). */
struct FileDesc {
  FileStatsData stats;
  char name[MAX_FILENAME]; /* UTF-8 */
  char path[MAX_LOCATION]; /* full path of the entry */
  Class * fileSystem;      /* the archive file system listing this folder, or null */
  void * fileSystemState;  /* its listing state, which it frees itself */
  Dir * dir;               /* the state of an operating-system listing */
};

struct FileListing : RuntimeClass<FileListing> {
  static constexpr ClassDeclaration declaration{"zovra::sys::FileListing", "", structClass, publicAccess};
  struct Data {
    const char * directory;  /* the place to list; not owned */
    const char * extensions; /* null for every entry, else extensions separated by anything that
                                is not a letter, digit or underscore ("png, JPG", "png|jpg") */
    FileDesc * current;      /* the entry reached; null before the first Find and after the end */
  };
  /* Get only: the current entry's name, full path and stats. */
  static inline PropertyRef<const char *, Data> name{"name", "char *"};
  static inline PropertyRef<const char *, Data> path{"path", "char *"};
  static inline StructPropertyRef<FileStatsData, Data> stats{"stats", "zovra::sys::FileStats"};
  static void Describe(ClassBuilder<FileListing> & c);
};
using FileListingData = FileListing::Data;

/* Starts the listing (no current entry) or moves to the next matching entry; answers whether one
   is current. After false the listing is closed and the next Find starts over. */
bool FileListing_Find(FileListingData * listing);
/* Closes the listing; safe without one. */
void FileListing_Stop(FileListingData * listing);
/* The current entry's name, full path and stats; null, null and zeros without one. */
const char * FileListing_GetName(FileListingData * listing);
const char * FileListing_GetPath(FileListingData * listing);
void FileListing_GetStats(FileListingData * listing, FileStatsData * stats);

/* Whether `name` passes the extension list `extensions` (see FileListing). */
bool ExtensionMatches(const char * name, const char * extensions);

bool RegisterFileListingModule(Module * module);

}  // namespace zovra::sys
