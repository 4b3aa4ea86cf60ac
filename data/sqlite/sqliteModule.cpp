/* The SQLite driver's module: its classes, the driver's name and file extension, and the global
 * functions SQLite calls back.
 */
#include <ffi.h>
#include <sqlite3.h>

#include "data/sqlite/sqliteDriver.h"

namespace zda {

// Registers the driver's runtime classes in the given module, then names the driver "SQLite" with
// the "sqlite" file extension on its data source class. CollationCompare, FFIGetType and
// SQLiteFunctionProcessor are published by name with C-style prototypes, and the declarations here
// give their addresses a signature. Each step's success is ANDed into the result, so one failed
// publication makes registration report failure while the later steps still run.
// CreateSQLiteInstances then readies the structure descriptor cache.
ffi_type * FFIGetType(Class * cls, bool structByValue);
void SQLiteFunctionProcessor(sqlite3_context * context, int n, sqlite3_value ** values);

bool RegisterSQLiteModule(Module * module) {
  bool ok = zovra::com::RegisterRuntimeClasses<SQLiteStaticLink, SQLiteDataSource, SQLiteDatabase, SQLiteField,
                                               SQLiteTable, SQLiteRow>(module);
  if (SQLiteDataSource::_class) {
    DataSourceDriver::name.Set(SQLiteDataSource::_class, "SQLite");
    DataSourceDriver::databaseFileExtension.Set(SQLiteDataSource::_class, "sqlite");
  }
  ok &= zovra::com::PublishFunction(
      "CollationCompare",
      "int CollationCompare(zovra::com::Class type, int count1, void * data1, int count2, void * data2)",
      reinterpret_cast<void *>(&CollationCompare), module, publicAccess);
  ok &= zovra::com::PublishFunction("FFIGetType",
                                    "struct _ffi_type * FFIGetType(zovra::com::Class type, bool structByValue)",
                                    reinterpret_cast<void *>(&FFIGetType), module, publicAccess);
  ok &= zovra::com::PublishFunction(
      "SQLiteFunctionProcessor",
      "void SQLiteFunctionProcessor(struct sqlite3_context * context, int n, struct Mem * * values)",
      reinterpret_cast<void *>(&SQLiteFunctionProcessor), module, publicAccess);
  CreateSQLiteInstances();
  return ok;
}

}  // namespace zda
