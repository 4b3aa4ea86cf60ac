/* The SQLite driver: database files "*.sqlite" in a folder, reached through the data-access
 * objects.
 *
 * SQLiteDataSource (the driver, named "SQLite") opens SQLiteDatabase connections; a database opens
 * SQLiteTables whose SQLiteFields record each column's program class in the meta table
 * "zda_table_fields", and SQLiteRow is the cursor, addressing records by ROWID.
 *
 * Names of tables, fields, classes and indexes come from files and callers, so they never become
 * SQL text unescaped: identifiers are written in backquotes with backquotes doubled, collation
 * names in quotes with quotes doubled, and names used as values are bound. Every statement is
 * prepared on its own; a text holding a second statement is refused.
 */
#pragma once

#include <string>
#include <vector>

#include "data/dataAccess.h"
#include "object/containers/linkList.h"

struct sqlite3;
struct sqlite3_stmt;

namespace zda {

/* How a field's values are stored. */
enum class ColumnKind { none = 0, integer = 1, real = 2, text = 3, serialized = 4 };

struct SQLiteStaticLink : RuntimeClass<SQLiteStaticLink> {
  static constexpr ClassDeclaration declaration{"SQLiteStaticLink", "", normalClass, publicAccess};
};

struct SQLiteDataSource : RuntimeClass<SQLiteDataSource> {
  static constexpr ClassDeclaration declaration{"SQLiteDataSource", "zda::DirFilesDataSourceDriver", normalClass,
                                                publicAccess};
  static void Describe(ClassBuilder<SQLiteDataSource> & c);
};

struct SQLiteDatabase : RuntimeClass<SQLiteDatabase> {
  static constexpr ClassDeclaration declaration{"SQLiteDatabase", "zda::Database", normalClass, publicAccess};
  struct Data {
    sqlite3 * db;          /* owned */
    Instance * collations; /* Array<String>: full names of the classes whose collation is registered */
  };
  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<SQLiteDatabase> & c);
};

struct SQLiteField : RuntimeClass<SQLiteField> {
  static constexpr ClassDeclaration declaration{"SQLiteField", "zda::Field", normalClass, publicAccess};
  struct Data {
    char * name;  /* owned */
    Class * type; /* null when the meta table names no class: the field is then refused everywhere */
    int length;
    zovra::com::LinkElement link; /* in the table's fields */
    int num;                      /* position; the result column is num + 1 (ROWID comes first) */
    ColumnKind kind;
    Instance * table; /* back pointer */
  };
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<SQLiteField> & c);
};

struct SQLiteTable : RuntimeClass<SQLiteTable> {
  static constexpr ClassDeclaration declaration{"SQLiteTable", "zda::Table", normalClass, publicAccess};
  struct Data {
    char * name; /* owned; null for the two list tables */
    bool needsCreate;
    Instance * db;
    Instance * fields; /* LinkList<SQLiteField>, owns the fields */
    char * listQuery;  /* the list tables' query (owned) */
    Instance * primaryKey;
    FieldIndex * indexKeys; /* owned copy of the last index definition */
    int indexCount;
    int64 rowIDMark; /* where Add looks for a free ROWID below 2^32 */
    char * listName; /* the fields list: the table whose fields it lists, bound to its query */
  };
  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<SQLiteTable> & c);
};

struct SQLiteRow : RuntimeClass<SQLiteRow> {
  static constexpr ClassDeclaration declaration{"SQLiteRow", "zda::DriverRow", normalClass, publicAccess};
  struct Data {
    Instance * tbl;
    sqlite3_stmt * current;
    sqlite3_stmt * defaultStatement;
    sqlite3_stmt * findStatement;
    sqlite3_stmt * findPrevious;
    sqlite3_stmt * findReverse;
    sqlite3_stmt * findNext;
    sqlite3_stmt * byRowID;
    sqlite3_stmt * queryStatement;
    sqlite3_stmt * rowIDsAfter;
    sqlite3_stmt * setRowID;
    sqlite3_stmt * lastStatement;
    sqlite3_stmt * previousStatement;
    sqlite3_stmt * nextStatement;
    sqlite3_stmt * insertStatement;
    sqlite3_stmt * deleteStatement;
    sqlite3_stmt * setDataStatement;
    sqlite3_stmt * insertWithID;
    bool nil;
    int64 rowID;
    bool foundByKey;
    int moveParamStart;
  };
  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<SQLiteRow> & c);
};

/* ---- Shared by the driver's files ---- */

/* `name` as an SQL identifier: in backquotes, backquotes doubled. */
std::string QuoteName(const char * name);
/* `name` as it stands first in a column definition: unchanged when it is a plain identifier
   (letters, digits, underscores, not starting with a digit), else quoted. */
std::string ColumnName(const char * name);
/* `text` as an SQL string literal: in single quotes, quotes doubled. */
std::string QuoteText(const char * text);

/* Prepares exactly one statement (null, with nothing prepared, when the text does not compile or
   holds more than one). */
sqlite3_stmt * PrepareOne(sqlite3 * db, const std::string & sql);
/* Prepares one statement and steps it to its end; true when it ran to SQLITE_DONE. */
bool RunOne(sqlite3 * db, const std::string & sql);

/* The kind of column a class is stored in, from its data type (CIString: serialized). */
ColumnKind KindOfClass(Class * type);
/* The class a meta Type text names: a class of that name, else the one class declared under it
   inside a name space; null when none or several, and for names with template arguments. */
Class * ClassFromTypeText(const char * text);
/* One column definition of a CREATE TABLE text: its name (unquoted) and its type word. */
struct ColumnDefinition {
  std::string name;
  std::string type;
};
/* The column definitions of a CREATE TABLE text (from a file: any text is safe). Table
   constraints are left out. */
std::vector<ColumnDefinition> ParseCreateText(const char * sql);

/* SQLite's comparison for a collation named after a class (`type`): the two stored values are
   serialized values of that class, compared with its OnCompare. */
int CollationCompare(void * type, int count1, const void * data1, int count2, const void * data2);
/* Registers the class's collation on the database's connection once. */
void RegisterCollation(Instance * database, Class * type);

/* The database's connection. */
sqlite3 * ConnectionOf(Instance * database);

/* SQLiteTable's CreateRow. */
Instance * SQLiteTable_CreateRow(Instance * self);

/* Binding a value of a field's kind to a parameter; false when SQLite refuses it or the field has
   no class. */
bool BindFieldValue(sqlite3_stmt * statement, int position, Instance * field, const void * data);

/* Registers the driver's classes and global functions; sets the driver's class properties. */
bool RegisterSQLiteModule(Module * module);

/* The module-wide custom-function state: created with the library's instances, released at the
   end. */
void CreateSQLiteInstances();
void DestroySQLiteInstances();

}  // namespace zda
