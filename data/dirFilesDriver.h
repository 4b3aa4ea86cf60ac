/* DirFilesDataSourceDriver: the base of drivers whose databases are single files in one folder.
 *
 * The locator is the folder; the database N is the file N plus the driver's database file
 * extension there. The base lists the folder's databases, makes their paths, renames and deletes
 * them; opening one is the derived driver's.
 */
#pragma once

#include "data/dataAccess.h"

namespace zda {

struct DirFilesDataSourceDriver : RuntimeClass<DirFilesDataSourceDriver> {
  static constexpr ClassDeclaration declaration{"zda::DirFilesDataSourceDriver", "zda::DataSourceDriver", normalClass,
                                                publicAccess};
  struct Data {
    char * path;                  /* the folder: a copy of the locator given to Connect */
    const char * databaseFileExt; /* the class's, not copied */
    const char * tableFileExt;    /* the class's, not copied */
    Instance * databases;         /* Array<String>: names found at the last listing, owned */
  };
  static inline VirtualMethod<bool(Instance *, const char *)> IsDatabaseFile{"IsDatabaseFile",
                                                                             "bool IsDatabaseFile(char * fullPath)"};

  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<DirFilesDataSourceDriver> & c);
};

/* The path of the database `name`: the folder joined with the name, the extension added unless
   the name ends in exactly it. A new text owned by the caller; null for a null name or a path
   that does not fit. */
char * DirFiles_MakeDatabasePath(Instance * self, const char * name);

}  // namespace zda
