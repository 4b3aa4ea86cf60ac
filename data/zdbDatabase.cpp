/* The ZDB drivers and databases: "ZDB" keeps each database in a file "<name>.zdb" of the data
 * source's folder, "MemoryZDB" in an archive in memory that lives as long as the database object.
 *
 * A database opens tables by name through its tables list ("-/tables", a table with the one field
 * "Name"), lists them, and on its end stores the indexes of its tables and closes the archive,
 * which packs it. A file database holds an exclusive lock on its file while it is open.
 */
#include <cstring>

#include "data/dataAccessInternal.h"
#include "data/dirFilesDriver.h"
#include "data/library.h"
#include "data/texts.h"
#include "data/zdbInternal.h"
#include "object/text/pathUtilities.h"
#include "object/text/stringUtilities.h"
#include "system/archive.h"
#include "system/errorLog.h"

namespace zda {

using zovra::sys::ArchiveOpenFlag;
using zovra::sys::CopyString;

// The tables list's folder in the archive: NewDatabase makes it at every open, and
// ZDBDatabase_OpenTable opens it for OpenType::tablesList whatever name is passed.
static const char * const tablesListPath = "-/tables";

/* ---- Index options ---- */

static ZDBIndexOptions indexOptions = ZDBIndexOption::saveIndex;

// One value for the whole process rather than for a database; it holds saveIndex alone until
// SetZDBIndexOptions changes it.
ZDBIndexOptions ZDBIndexOptionsValue() { return indexOptions; }
void SetZDBIndexOptions(ZDBIndexOptions options) { indexOptions = options; }

// The last number of each bit entry equals the shift of the ZDBIndexOption constant of the same
// name, so the two must change together.
struct ZDBIndexOptionsClass : RuntimeClass<ZDBIndexOptionsClass> {
  static constexpr ClassDeclaration declaration{"zda::ZDBIndexOptions", "uint32", bitClass, publicAccess};
  static constexpr BitField bits[] = {{"saveIndex", "bool", 1, 0}, {"deleteIndex", "bool", 1, 1}};
};

// The values 0 to 3 follow the declaration order of RowsCountFileAction, whose enumerators take
// those numbers by default.
struct RowsCountFileActionClass : RuntimeClass<RowsCountFileActionClass> {
  static constexpr ClassDeclaration declaration{"zda::RowsCountFileAction", "", enumClass, publicAccess};
  static constexpr EnumEntry values[] = {{"init", 0}, {"add", 1}, {"del", 2}, {"reuse", 3}};
};

/* ---- Opening ---- */

static Instance * NewDatabase(char * path, Instance * archive) {
  Instance * database = ZDBDatabase::New();
  // `path` and the archive reference belong to NewDatabase from its call on, so a failure to make
  // the object releases both here.
  if (!database) {
    eSystem_Delete(path);
    eInstance_DecRef(archive);
    return nullptr;
  }
  eInstance_IncRef(database);
  ZDBDatabase::Data * d = ZDBDatabase::Of(database);
  // From here the database's Destruct frees the path and drops the archive, so the failure below
  // only has to drop the database.
  d->path = path;
  d->archive = archive;
  // Made at every open, so a new archive gets its tables list and an existing one keeps the one it
  // has.
  if (!MakeFolder(archive, tablesListPath)) {
    eInstance_DecRef(database);
    return nullptr;
  }
  int allocated, deleted;
  // Only the count file's entry position is kept; the allocated and deleted counts are discarded,
  // as is the call's result.
  RowsCountFileEdit(archive, tablesListPath, RowsCountFileAction::init, &allocated, &deleted,
                    &d->tablesListCountPosition);
  return database;
}

static Instance * ZDBDataSource_OpenDatabase(Instance * self, const char * name, CreateOptions create, Instance *) {
  // A missing or empty name opens nothing, and no file path is made.
  if (!name || !name[0]) return nullptr;
  char * path = DirFiles_MakeDatabasePath(self, name);
  if (!path) return nullptr;
  // The exclusive flag is what locks the file while the database stays open.
  const uint writing = ArchiveOpenFlag::writeAccess | ArchiveOpenFlag::buffered | ArchiveOpenFlag::exclusive;
  Instance * archive = nullptr;
  if (zovra::sys::FileExists(path)) {
    // An existing file is first opened with no flags as a probe, so a file that cannot be opened
    // is reported before write access is asked.
    Instance * probe = zovra::sys::ArchiveOpen(path, 0);
    if (!probe)
      PrintDataText("Invalid, corrupted or in use (%s) database file.\n", path);
    else {
      eInstance_DecRef(probe);
      archive = zovra::sys::ArchiveOpen(path, writing);
    }
  } else if (create == CreateOptions::create) {
    archive = zovra::sys::ArchiveOpen(path, writing);
    if (archive) StringArray_Add(DirFilesDataSourceDriver::Of(self)->databases, CopyString(name));
  }
  // The path was never passed on here, so it is freed; which message is logged depends on `create`
  // alone.
  if (!archive) {
    if (create == CreateOptions::create)
      LogDataTextf("Database file (%s) could not be created.\n", path);
    else
      LogDataTextf("Database file (%s) could not be opened.\n", path);
    eSystem_Delete(path);
    return nullptr;
  }
  // NewDatabase takes over both the path and the archive reference, on success or failure.
  return NewDatabase(path, archive);
}

void ZDBDataSource::Describe(ClassBuilder<ZDBDataSource> & c) {
  c.Override(DataSourceDriver::OpenDatabase, ZDBDataSource_OpenDatabase);
}

// Ignores the name and options: each call opens a new empty archive in memory, so two opens never
// share tables and nothing outlives the database object.
static Instance * ZDBMemoryDataSource_OpenDatabase(Instance *, const char *, CreateOptions, Instance *) {
  Instance * archive = zovra::sys::ArchiveOpen(nullptr, ArchiveOpenFlag::writeAccess);
  return archive ? NewDatabase(nullptr, archive) : nullptr;
}

void ZDBMemoryDataSource::Describe(ClassBuilder<ZDBMemoryDataSource> & c) {
  c.Override(DataSourceDriver::OpenDatabase, ZDBMemoryDataSource_OpenDatabase);
}

/* ---- Tables ---- */

static Instance * NewTable(Instance * self, DBTable * state) {
  Instance * table = ZDBTable::New();
  if (!table) return nullptr;
  // One reference for the caller; the state is shared with other table objects of the same table
  // and stays the database's.
  eInstance_IncRef(table);
  ZDBTable::Of(table)->state = state;
  // Linked into the database's tables so that its Destruct can strip the state from every table
  // object still alive.
  Database_LinkTable(self, table);
  return table;
}

/* Unlinks a table object opened for the engine's own use and lets it go. */
static void ReleaseTable(Instance * self, Instance * table) {
  if (!table) return;
  // Unlinked through the table's `links` member, and its `db` cleared, before the reference is
  // dropped.
  InstanceList_Remove(Database::Of(self)->tables, table, [](Instance * t) { return &Table::Of(t)->links; });
  Table::Of(table)->db = nullptr;
  eInstance_DecRef(table);
}

static Instance * NewBoundRow(Instance * table) {
  Instance * row = Row::New();
  if (!row) return nullptr;
  eInstance_IncRef(row);
  Row::tbl.Set(row, table);
  return row;
}

static void ReleaseRow(Instance * row) {
  if (!row) return;
  Row::tbl.Set(row, nullptr);
  eInstance_DecRef(row);
}

/* A table's name names one folder: no separators, at most an entry name's length. */
static bool IsTableName(const char * name) {
  // Callers check for null first, since strlen is given the name. For example "sales" passes,
  // while an empty name, "a/b" and "a\b" fail.
  size_t length = strlen(name);
  return length >= 1 && length < zovra::sys::MAX_FILENAME && !strchr(name, '/') && !strchr(name, '\\');
}

/* The folder of the table `name` from the tables list, adding it there when `create` asks. */
static bool FindTableFolder(Instance * self, const char * name, CreateOptions create) {
  // Goes through Database::OpenTable, so the list comes from ZDBDatabase_OpenTable's tablesList
  // case as a table object linked to this database.
  Instance * list = Database::OpenTable(self, nullptr, MakeOpenOptions(OpenType::tablesList));
  if (!list) {
    LogDataText("Unable to detect if table exists!\n");
    return false;
  }
  bool found = false;
  Instance * row = NewBoundRow(list);
  Instance * nameField = Table::FindField(list, "Name");
  if (row && nameField) {
    Class * stringClass = eSystem_FindClass(LibraryModule(), "String");
    found = Row_Find(row, nameField, MoveOptions::first, MatchOptions::nil, {stringClass, (void *)name});
    if (!found && create == CreateOptions::create) {
      // With create asked, a missing name is added as a new row; `found` then holds whether both
      // the add and the write went through.
      found = Row_Add(row) && Row_SetData(row, nameField, {stringClass, (void *)name});
    } else if (!found)
      LogDataTextf("Table (%s) does not exist.\n", name);
  }
  // Both releases run on every path and accept null, so a failed row or field lookup still lets
  // the list go.
  ReleaseRow(row);
  ReleaseTable(self, list);
  return found;
}

static Instance * ZDBDatabase_OpenTable(Instance * self, const char * name, OpenOptions open) {
  ZDBDatabase::Data * d = ZDBDatabase::Of(self);
  // With no archive, as after Destruct, nothing opens.
  if (!d->archive) return nullptr;
  const OpenType type = OpenTypeOf(open);
  char * folder = nullptr;
  switch (type) {
  case OpenType::tablesList: folder = CopyString(tablesListPath); break;
  // The fields list is "<name>/fields", opened without looking at the tables list.
  case OpenType::fieldsList: folder = name && IsTableName(name) ? JoinPath(name, "fields") : nullptr; break;
  case OpenType::tableRows:
    // A rows table opens only when its name is in the tables list or, under create, was just added
    // there; its folder is the name itself.
    if (name && IsTableName(name) && FindTableFolder(self, name, CreateOf(open))) folder = CopyString(name);
    break;
  default: break;
  }
  if (!folder) return nullptr;
  // The folder text is freed right after, so the state keeps a path of its own.
  DBTable * state = OpenDBTable(self, folder, type);
  eSystem_Delete(folder);
  return state ? NewTable(self, state) : nullptr;
}

static Instance * ZDBDatabase_GetTables(Instance * self) {
  ZDBDatabase::Data * d = ZDBDatabase::Of(self);
  Instance * list = Database::OpenTable(self, nullptr, MakeOpenOptions(OpenType::tablesList));
  // Each call empties the database's own array and fills it again; the array returned is not a
  // copy and stays the database's.
  StringArray_Free(d->tableNames);
  if (!list) {
    LogDataText("ZDB: Error getting tables list table!\n");
    // On failure the caller gets the emptied array, not null.
    return d->tableNames;
  }
  Instance * nameField = Table::FindField(list, "Name");
  Instance * row = NewBoundRow(list);
  if (!nameField)
    LogDataText("ZDB: Error getting Name field from tables list table!\n");
  else if (row) {
    Class * stringClass = eSystem_FindClass(LibraryModule(), "String");
    while (Row_Next(row)) {
      // Each name read is a new text: the array takes it, or it is deleted when the read failed.
      char * text = nullptr;
      TypedObject value{stringClass, &text};
      if (Row_GetData(row, nameField, &value) && text)
        StringArray_Add(d->tableNames, text);
      else
        eSystem_Delete(text);
    }
  }
  ReleaseRow(row);
  ReleaseTable(self, list);
  return d->tableNames;
}

// Returns the stored path itself, null for a database in memory.
static char * ZDBDatabase_GetName(Instance * self) { return ZDBDatabase::Of(self)->path; }
// Objects are not counted, renamed or deleted by this driver: these three answer only 0 or false.
static uint ZDBDatabase_ObjectsCount(Instance *, ObjectType) { return 0; }
static bool ZDBDatabase_RenameObject(Instance *, ObjectType, const char *, const char *) { return false; }
static bool ZDBDatabase_DeleteObject(Instance *, ObjectType, const char *) { return false; }

static void ZDBDatabase_SetBufferSize(Instance * self, uint size) {
  // Forwarded to the archive; once Destruct has dropped it, the setting is ignored.
  if (Instance * archive = ZDBDatabase::Of(self)->archive) zovra::sys::Archive::bufferSize.Set(archive, size);
}
static void ZDBDatabase_SetBufferRead(Instance * self, uint size) {
  if (Instance * archive = ZDBDatabase::Of(self)->archive) zovra::sys::Archive::bufferRead.Set(archive, size);
}

bool ZDBDatabase::Construct(Instance * self) {
  // Construction fails when the names array cannot be made, so every constructed database has one.
  Of(self)->tableNames = NewStringArray();
  return Of(self)->tableNames != nullptr;
}

void ZDBDatabase::Destruct(Instance * self) {
  Data * d = Of(self);
  /* The table objects go first, their rows unbound: they point into the states. A table object
     someone still holds outlives them without a state. */
  Database::Data * base = Database::Of(self);
  // ReleaseTable takes each table off the list, so reading `first` again ends the loop.
  while (Instance * table = base->tables.first) {
    while (Instance * row = Table::Of(table)->rows.first) Row::tbl.Set(row, nullptr);
    // With state and index null, a table object still held elsewhere finds no state; ReleaseTable
    // also clears its db.
    ZDBTable::Of(table)->state = nullptr;
    ZDBTable::Of(table)->index = nullptr;
    ReleaseTable(self, table);
  }
  /* Every state's indexes are stored before any state goes: an index file is named after its
     keys' fields, and a member key's field belongs to another table's state. */
  for (DBTable * t = d->firstTable; t; t = t->next) StoreDBTableIndexes(t);
  while (DBTable * t = d->firstTable) {
    d->firstTable = t->next;
    DestroyDBTable(t);
  }
  d->lastTable = nullptr;
  eSystem_Delete(d->path);
  d->path = nullptr;
  // The archive reference goes only after every index was written into it.
  eInstance_DecRef(d->archive);
  d->archive = nullptr;
  StringArray_Free(d->tableNames);
  eInstance_DecRef(d->tableNames);
  d->tableNames = nullptr;
}

void ZDBDatabase::Describe(ClassBuilder<ZDBDatabase> & c) {
  c.Member("path", "String", &Data::path, privateAccess);
  c.Member("archive", "zovra::sys::Archive", &Data::archive, privateAccess);
  c.Member("firstTable", "void *", &Data::firstTable, privateAccess);
  c.Member("lastTable", "void *", &Data::lastTable, privateAccess);
  c.Member("tablesListCountPosition", "uint", &Data::tablesListCountPosition, privateAccess);
  c.Member("tableNames", "Array<String>", &Data::tableNames, privateAccess);
  c.Override(Database::GetName, ZDBDatabase_GetName);
  c.Override(Database::GetTables, ZDBDatabase_GetTables);
  c.Override(Database::ObjectsCount, ZDBDatabase_ObjectsCount);
  c.Override(Database::RenameObject, ZDBDatabase_RenameObject);
  c.Override(Database::DeleteObject, ZDBDatabase_DeleteObject);
  c.Override(Database::OpenTable, ZDBDatabase_OpenTable);
  c.Property<ZDBDatabase_SetBufferSize, nullptr>(bufferSize);
  c.Property<ZDBDatabase_SetBufferRead, nullptr>(bufferRead);
}

/* ---- Registration ---- */

bool RegisterZDBModule(Module * module) {
  // `ok` gathers every step with &=, so one failure makes the result false while the later steps
  // still run.
  bool ok = zovra::com::RegisterRuntimeClasses<ZDBIndexOptionsClass, RowsCountFileActionClass, ZDBDataSource,
                                               ZDBDatabase, ZDBTable, ZDBField, ZDBRow>(module);
  ok &= RegisterZDBRecords(module);
  // The driver's name and file extension are set only when the class was registered; a database
  // named "sales" then lives in "sales.zdb".
  if (ZDBDataSource::_class) {
    DataSourceDriver::name.Set(ZDBDataSource::_class, "ZDB");
    DataSourceDriver::databaseFileExtension.Set(ZDBDataSource::_class, "zdb");
  }
  ok &= zovra::com::PublishFunction("zda::SetZDBIndexOptions",
                                    "void zda::SetZDBIndexOptions(zda::ZDBIndexOptions options)",
                                    reinterpret_cast<void *>(&SetZDBIndexOptions), module, publicAccess);
  ok &= zovra::com::PublishFunction(
      "zda::RowsCountFileEdit",
      "bool zda::RowsCountFileEdit(zovra::sys::Archive archive, const char * path, zda::RowsCountFileAction action, "
      "int * allocated, int * deleted, unsigned int * position)",
      reinterpret_cast<void *>(&RowsCountFileEdit), module, publicAccess);
  return ok;
}

bool RegisterMemoryZDBModule(Module * module) {
  // Only the class and its name: the memory driver sets no file extension and publishes no
  // functions.
  bool ok = RegisterRuntimeClass<ZDBMemoryDataSource>(module) != nullptr;
  if (ZDBMemoryDataSource::_class) DataSourceDriver::name.Set(ZDBMemoryDataSource::_class, "MemoryZDB");
  return ok;
}

}  // namespace zda
