/* SQLite database files: opening one (with the test that refuses a file another connection is
 * writing), closing it, transactions.
 *
 * A connection opened for writing switches to exclusive locking mode and writes a dummy meta row
 * at once: from then on it holds the file's write lock until it closes, so a second program (or a
 * second open in this one) fails at that write. A new file takes the lock the same way, so two
 * programs starting on an empty folder cannot share one queue.
 */
#include <sqlite3.h>

#include "data/dataAccessInternal.h"
#include "data/dirFilesDriver.h"
#include "data/sqlite/sqliteDriver.h"
#include "data/texts.h"

namespace zda {

sqlite3 * ConnectionOf(Instance * database) { return SQLiteDatabase::Of(database)->db; }

static int OpenFlags(CreateOptions create) {
  switch (create) {
  case CreateOptions::readOnly: return SQLITE_OPEN_READONLY;
  case CreateOptions::create: return SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  default: return SQLITE_OPEN_READWRITE;
  }
}

/* Takes the file's write lock for as long as the connection lives. SQLITE_OK, SQLITE_BUSY (or
   SQLITE_LOCKED) when another connection holds the file, or SQLite's error. */
static int TakeWriteLock(sqlite3 * db) {
  RunOne(db, "PRAGMA locking_mode=exclusive");
  RunOne(db, "DELETE FROM zda_table_fields WHERE Name = 'lockDummy'");
  sqlite3_stmt * insert = PrepareOne(db,
                                     "INSERT INTO zda_table_fields (Table_Name, Name, Type, Length) VALUES "
                                     "('lockDummy', 'lockDummy', 'lockDummy', 'lockDummy')");
  if (!insert) return sqlite3_errcode(db);
  int result = sqlite3_step(insert);
  sqlite3_finalize(insert);
  if (result != SQLITE_DONE) return sqlite3_errcode(db);
  RunOne(db, "DELETE FROM zda_table_fields WHERE Name = 'lockDummy'");
  return SQLITE_OK;
}

static Instance * SQLiteDataSource_OpenDatabase(Instance * self, const char * name, CreateOptions create, Instance *) {
  if (!name || !name[0]) return nullptr;
  char * path = DirFiles_MakeDatabasePath(self, name);
  if (!path) return nullptr;
  sqlite3 * db = nullptr;
  if (sqlite3_open_v2(path, &db, OpenFlags(create), nullptr) != SQLITE_OK) {
    PrintDataText("ZDASQLite: Can't open database (%s): %s\n", path, db ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_close(db);
    eSystem_Delete(path);
    return nullptr;
  }
  RunOne(db, "CREATE TABLE zda_table_fields(Table_Name TEXT, Name TEXT, Type TEXT, Length INT);");
  if (create != CreateOptions::readOnly) {
    int locked = TakeWriteLock(db);
    if (locked != SQLITE_OK) {
      int primary = locked & 0xFF;
      if (primary != SQLITE_BUSY && primary != SQLITE_LOCKED)
        PrintDataText("ZDASQLite: Can't open database (%s): %s\n", path, sqlite3_errmsg(db));
      sqlite3_close(db);
      eSystem_Delete(path);
      return nullptr;
    }
  }
  eSystem_Delete(path);
  Instance * database = SQLiteDatabase::New();
  if (!database) {
    sqlite3_close(db);
    return nullptr;
  }
  eInstance_IncRef(database);
  SQLiteDatabase::Of(database)->db = db;
  return database;
}

void SQLiteDataSource::Describe(ClassBuilder<SQLiteDataSource> & c) {
  c.Override(DataSourceDriver::OpenDatabase, SQLiteDataSource_OpenDatabase);
}

/* ---- Database ---- */

bool SQLiteDatabase::Construct(Instance * self) {
  Of(self)->collations = NewStringArray();
  return Of(self)->collations != nullptr;
}

void SQLiteDatabase::Destruct(Instance * self) {
  Data * d = Of(self);
  if (d->db) {
    RunOne(d->db, "PRAGMA locking_mode=normal");
    /* Rows still bound to its tables hold prepared statements until the base's destructor
       releases the tables: the connection closes when the last of them is finalised. */
    sqlite3_close_v2(d->db);
    d->db = nullptr;
  }
  StringArray_Free(d->collations);
  eInstance_DecRef(d->collations);
}

void RegisterCollation(Instance * database, Class * type) {
  SQLiteDatabase::Data * d = SQLiteDatabase::Of(database);
  if (!type || !type->fullName || StringArray_Find(d->collations, type->fullName)) return;
  StringArray_Add(d->collations, zovra::sys::CopyString(type->fullName));
  sqlite3_create_collation_v2(d->db, type->fullName, SQLITE_UTF8, type, CollationCompare, nullptr);
}

static uint SQLiteDatabase_ObjectsCount(Instance *, ObjectType) { return 0; }
static bool SQLiteDatabase_RenameObject(Instance *, ObjectType, const char *, const char *) { return false; }
static bool SQLiteDatabase_DeleteObject(Instance *, ObjectType, const char *) { return false; }

static bool SQLiteDatabase_Begin(Instance * self) {
  if (RunOne(ConnectionOf(self), "BEGIN;")) return true;
  PrintDataText("BEGIN FAILED!\n");
  return false;
}

static bool SQLiteDatabase_Commit(Instance * self) {
  if (RunOne(ConnectionOf(self), "COMMIT;")) return true;
  PrintDataText("COMMIT FAILED!\n");
  return false;
}

Instance * SQLiteDatabase_OpenTable(Instance * self, const char * name, OpenOptions open);
bool SQLiteDatabase_CreateCustomFunction(Instance * self, const char * name, Instance * customFunction);

void SQLiteDatabase::Describe(ClassBuilder<SQLiteDatabase> & c) {
  c.Member("db", "void *", &Data::db);
  c.Member("collations", "Array<String>", &Data::collations);
  c.Override(Database::ObjectsCount, SQLiteDatabase_ObjectsCount);
  c.Override(Database::RenameObject, SQLiteDatabase_RenameObject);
  c.Override(Database::DeleteObject, SQLiteDatabase_DeleteObject);
  c.Override(Database::OpenTable, SQLiteDatabase_OpenTable);
  c.Override(Database::Begin, SQLiteDatabase_Begin);
  c.Override(Database::Commit, SQLiteDatabase_Commit);
  c.Override(Database::CreateCustomFunction, SQLiteDatabase_CreateCustomFunction);
}

}  // namespace zda
