/* The directory-of-files driver base: the folder as locator, its listing of database files, the
 * path of a database, renaming and deleting database files.
 */
#include "data/dirFilesDriver.h"

#include <cstring>

#include "data/dataAccessInternal.h"
#include "data/library.h"
#include "data/texts.h"
#include "object/text/pathUtilities.h"
#include "system/directories.h"
#include "system/fileListing.h"
#include "system/fileOpen.h"

namespace zda {

using zovra::sys::CopyString;
using zovra::sys::FileAttrib;
using zovra::sys::FileExists;

using Driver = DirFilesDataSourceDriver;

// An empty or null extension means database names are used exactly as given, both when listing and
// when making paths.
static bool HasExtension(const char * ext) { return ext && ext[0]; }

/* Whether `name`'s extension (after its last '.') is exactly `ext`. */
static bool EndsInExtension(const char * name, const char * ext) {
  char extension[zovra::sys::MAX_EXTENSION];
  zovra::sys::GetExtension(name, extension);
  return !strcmp(extension, ext);
}

// The old names are freed first, so the array holds only this listing's names; without a folder it
// stays empty. Each found path goes through the virtual IsDatabaseFile, so a derived driver can
// refuse entries. The extension is stripped only when it is exactly the driver's: with "edb",
// "shop.edb" is listed as "shop", while "shop.bak" stays whole.
static void ListFolder(Instance * self) {
  Driver::Data * d = Driver::Of(self);
  StringArray_Free(d->databases);
  if (!d->path) return;
  zovra::sys::FileListingData listing{d->path, d->databaseFileExt, nullptr};
  while (zovra::sys::FileListing_Find(&listing)) {
    if (!Driver::IsDatabaseFile(self, zovra::sys::FileListing_GetPath(&listing))) continue;
    char * name = CopyString(zovra::sys::FileListing_GetName(&listing));
    if (!name) continue;
    if (HasExtension(d->databaseFileExt) && EndsInExtension(name, d->databaseFileExt)) zovra::sys::StripExtension(name);
    StringArray_Add(d->databases, name);
  }
}

// With folder "/data" and extension "edb", the name "shop" becomes "shop.edb" and "shop.edb" stays
// as it is; PathCat then joins it to the folder. A file name cut short by snprintf, or a join that
// fails, gives null rather than a wrong path.
char * DirFiles_MakeDatabasePath(Instance * self, const char * name) {
  if (!name) return nullptr;
  Driver::Data * d = Driver::Of(self);
  char path[zovra::sys::MAX_LOCATION];
  snprintf(path, sizeof path, "%s", d->path ? d->path : "");
  char fileName[zovra::sys::MAX_LOCATION];
  if (HasExtension(d->databaseFileExt) && !EndsInExtension(name, d->databaseFileExt)) {
    if (snprintf(fileName, sizeof fileName, "%s.%s", name, d->databaseFileExt) >= (int)sizeof fileName) return nullptr;
  } else if (snprintf(fileName, sizeof fileName, "%s", name) >= (int)sizeof fileName)
    return nullptr;
  if (!zovra::sys::PathCat(path, fileName)) return nullptr;
  return CopyString(path);
}

// The locator is a copy of the data source's host text, which Connect then treats as the folder.
static char * DirFiles_BuildLocator(Instance *, Instance * ds) { return CopyString(DataSource::Of(ds)->host); }

static uint DirFiles_GetDatabasesCount(Instance * self) { return (uint)StringArray_Count(Driver::Of(self)->databases); }

// The path is replaced even when the folder is missing, so later paths use the new folder; on
// failure the names from an earlier listing are kept.
static bool DirFiles_Connect(Instance * self, const char * locator) {
  Driver::Data * d = Driver::Of(self);
  eSystem_Delete(d->path);
  d->path = CopyString(locator);
  if (!locator || !FileExists(locator)) return false;
  ListFolder(self);
  return true;
}

// Only logs a fixed text; it does not check the folder.
static void DirFiles_Status(Instance *) { LogDataText("Status: Feeling groovy!\n"); }

/* The folder is usable and the name was listed. */
static void * ListedEntry(Instance * self, const char * name) {
  Driver::Data * d = Driver::Of(self);
  if (!name || !d->path || !FileExists(d->path)) return nullptr;
  return StringArray_Find(d->databases, name);
}

// The name leaves the list even when the file could not be deleted; the result reports only the
// file deletion.
static bool DirFiles_DeleteDatabase(Instance * self, const char * name) {
  void * entry = ListedEntry(self, name);
  if (!entry) return false;
  char * path = DirFiles_MakeDatabasePath(self, name);
  bool deleted = path && zovra::sys::DeleteFile(path);
  StringArray_Delete(Driver::Of(self)->databases, entry);
  eSystem_Delete(path);
  return deleted;
}

/* The list changes only when the file was renamed: a refused rename leaves it as the folder is. */
static bool DirFiles_RenameDatabase(Instance * self, const char * name, const char * rename) {
  // Both paths are made before anything changes, and the old file must still exist, so a name
  // listed earlier whose file has since gone is refused.
  if (!rename) return false;
  void * entry = ListedEntry(self, name);
  if (!entry) return false;
  char * oldPath = DirFiles_MakeDatabasePath(self, name);
  char * newPath = DirFiles_MakeDatabasePath(self, rename);
  bool renamed = oldPath && newPath && FileExists(oldPath) && zovra::sys::RenameFile(oldPath, newPath);
  if (renamed) {
    Instance * databases = Driver::Of(self)->databases;
    StringArray_Delete(databases, entry);
    StringArray_Add(databases, CopyString(rename));
  }
  eSystem_Delete(oldPath);
  eSystem_Delete(newPath);
  return renamed;
}

// The folder is listed again on every call; the array returned is the driver's own and is refilled
// in place.
static Instance * DirFiles_GetDatabases(Instance * self) {
  ListFolder(self);
  return Driver::Of(self)->databases;
}

// FileExists returns attribute bits, and only the isFile bit counts, so folders are never taken as
// databases.
static bool DirFiles_IsDatabaseFile(Instance *, const char * fullPath) {
  return fullPath && (FileExists(fullPath) & FileAttrib::isFile) != 0;
}

// The extensions come from the class properties, so each derived driver class sets its own;
// construction fails when the name array cannot be made.
bool Driver::Construct(Instance * self) {
  Data * d = Of(self);
  d->databases = NewStringArray();
  d->databaseFileExt = DataSourceDriver::databaseFileExtension.Get(self->_class);
  d->tableFileExt = DataSourceDriver::tableFileExtension.Get(self->_class);
  return d->databases != nullptr;
}

// The names are freed before the array's reference is dropped.
void Driver::Destruct(Instance * self) {
  Data * d = Of(self);
  eSystem_Delete(d->path);
  StringArray_Free(d->databases);
  eInstance_DecRef(d->databases);
}

void Driver::Describe(ClassBuilder<Driver> & c) {
  c.Member("path", "String", &Data::path);
  c.Member("databaseFileExt", "String", &Data::databaseFileExt);
  c.Member("tableFileExt", "String", &Data::tableFileExt);
  c.Member("databases", "Array<String>", &Data::databases);
  c.Override(DataSourceDriver::BuildLocator, DirFiles_BuildLocator);
  c.Override(DataSourceDriver::GetDatabasesCount, DirFiles_GetDatabasesCount);
  c.Override(DataSourceDriver::Connect, DirFiles_Connect);
  c.Override(DataSourceDriver::Status, DirFiles_Status);
  c.Override(DataSourceDriver::RenameDatabase, DirFiles_RenameDatabase);
  c.Override(DataSourceDriver::DeleteDatabase, DirFiles_DeleteDatabase);
  c.Override(DataSourceDriver::GetDatabases, DirFiles_GetDatabases);
  // IsDatabaseFile is registered as a virtual method, so derived drivers can narrow what
  // ListFolder accepts.
  c.Virtual(IsDatabaseFile, DirFiles_IsDatabaseFile);
  c.Method("String MakeDatabasePath(const String name)", DirFiles_MakeDatabasePath);
}

// True only when registering the class gave back a class.
bool RegisterDirFilesModule(Module * module) { return RegisterRuntimeClass<Driver>(module) != nullptr; }

}  // namespace zda
