/* What the ZDB engine's files share: its classes, the per-table state behind them, the indexes,
 * the record format and the archive helpers.
 *
 * A ZDB database is a resource archive: each table a folder, each record a file of it named by
 * its row number, the row counts in the folder's "rowsCount" file and the field definitions in its
 * "fields" folder. Several table objects of one table share one DBTable state, kept by the
 * database until it closes.
 *
 * Everything in the archive is outside data: record slots, counts, names and stored index trees
 * are checked before they drive a loop or an allocation.
 */
#pragma once

#include <string>
#include <vector>

#include "data/dataAccess.h"
#include "object/containers/binaryTree.h"

namespace zda {

using zovra::sys::BTNode;

/* The highest row number a table may have: counts above it fail the table's open. */
constexpr int ZDB_MAX_ROWS = 1 << 24;

enum class RowsCountFileAction { init, add, del, reuse };

/* ORDER ZDBIndexOptions */
using ZDBIndexOptions = uint32;
struct ZDBIndexOption {
  static constexpr ZDBIndexOptions saveIndex = 1u << 0;   /* persistent indexes are stored at a clean close */
  static constexpr ZDBIndexOptions deleteIndex = 1u << 1; /* a stored index is deleted once read */
};
ZDBIndexOptions ZDBIndexOptionsValue();
void SetZDBIndexOptions(ZDBIndexOptions options);

struct DBTable;
struct DBIndex;

/* The index's tree: its comparison reaches the index through `index`. */
struct IndexBinaryTree : zovra::sys::BinaryTree {
  DBIndex * index;
};

struct DBIndex {
  DBIndex * prev;
  DBIndex * next;
  DBTable * tbl;
  int numFields;
  FieldIndex * fieldIndexes; /* owned copy */
  IndexBinaryTree tree;
  bool persistent;
};

struct DBTable {
  DBTable * prev;
  DBTable * next;
  char * path;       /* owned: the table's archive folder */
  char * fieldsPath; /* owned: its "fields" folder */
  DBIndex * firstIndex;
  DBIndex * lastIndex;
  Instance * firstField; /* ZDBFields, one reference each, linked through their prev/next */
  Instance * lastField;
  uint rowsCountPosition;
  uint * rowPositions; /* row n's entry at [n - 1]; rows above rowPositionsSize have none */
  uint rowPositionsSize;
  int rowsCount;
  int allocatedRows;
  int deletedRows;
  int fieldsCount;
  DBTable * fieldsTable;
  bool storedIndexesDropped; /* the "index_" files were deleted at the first change */
  uint nodesFreed;           /* counts index nodes freed, so that rows notice a node of theirs went */
  Instance * db;
};

/* ---- Classes ---- */

struct ZDBDataSource : RuntimeClass<ZDBDataSource> {
  static constexpr ClassDeclaration declaration{"ZDB_zc}zda::ZDBDataSource", "zda::DirFilesDataSourceDriver",
                                                normalClass, privateAccess};
  static void Describe(ClassBuilder<ZDBDataSource> & c);
};

struct ZDBMemoryDataSource : RuntimeClass<ZDBMemoryDataSource> {
  static constexpr ClassDeclaration declaration{"MemoryZDB_zc}zda::ZDBMemoryDataSource", "zda::DataSourceDriver",
                                                normalClass, privateAccess};
  static void Describe(ClassBuilder<ZDBMemoryDataSource> & c);
};

struct ZDBDatabase : RuntimeClass<ZDBDatabase> {
  static constexpr ClassDeclaration declaration{"zda::ZDBDatabase", "zda::Database", normalClass, publicAccess};
  struct Data {
    char * path;        /* owned; null for a database in memory */
    Instance * archive; /* one reference */
    DBTable * firstTable;
    DBTable * lastTable;
    uint tablesListCountPosition;
    Instance * tableNames; /* Array<String>, one reference, owns its texts */
  };
  static inline PropertyRef<uint> bufferSize{"bufferSize", "uint"};
  static inline PropertyRef<uint> bufferRead{"bufferRead", "uint"};
  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<ZDBDatabase> & c);
};

struct ZDBTable : RuntimeClass<ZDBTable> {
  static constexpr ClassDeclaration declaration{"ZDB_zc}zda::ZDBTable", "zda::Table", normalClass, privateAccess};
  struct Data {
    DBTable * state;
    DBIndex * index; /* the current index, or null */
  };
  static void Describe(ClassBuilder<ZDBTable> & c);
};

struct ZDBField : RuntimeClass<ZDBField> {
  static constexpr ClassDeclaration declaration{"ZDB_zc}zda::ZDBField", "zda::Field", normalClass, privateAccess};
  struct Data {
    Instance * prev;
    Instance * next;
    DBTable * tbl; /* null once the table's state is gone */
    char * name;   /* owned */
    Class * type;  /* null when the definition could not be read: every use then fails */
    int length;
    int num;
    char * apath; /* owned: the definition's file in the archive */
    char * aname; /* owned: `num` in decimal */
  };
  static inline PropertyRef<int> num{"num", "int"};
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<ZDBField> & c);
};

struct ZDBRow : RuntimeClass<ZDBRow> {
  static constexpr ClassDeclaration declaration{"ZDB_zc}zda::ZDBRow", "zda::DriverRow", normalClass, privateAccess};
  struct Data {
    DBTable * tbl;
    DBIndex * index;
    BTNode * indexNode;
    char * rowName; /* owned: `num` in decimal, made when needed */
    int num;
    uint nodesFreed; /* the state's count when indexNode was taken */
  };
  static inline PropertyRef<int> num{"num", "int"};
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<ZDBRow> & c);
};

/* ---- Archive helpers (zdbArchive.cpp) ---- */

struct ArchiveEntryInfo {
  uint position;
  uint type; /* 1 file, 2 folder */
  const char * name;
};
/* Calls visit(info) for each entry of the folder `path`, walking the raw entry headers; the walk
   stops at damage (a name above 273 bytes, a position outside the archive, a loop). Nothing
   happens when the folder is missing. */
template <class Visit>
void WalkFolder(Instance * archive, const char * path, Visit visit);
void WalkFolderEntries(Instance * archive, const char * path, void (*visit)(void *, const ArchiveEntryInfo &),
                       void * context);
template <class Visit>
void WalkFolder(Instance * archive, const char * path, Visit visit) {
  WalkFolderEntries(
      archive, path, [](void * context, const ArchiveEntryInfo & info) { (*static_cast<Visit *>(context))(info); },
      &visit);
}
/* Stores `bytes` as the file `name` of the folder `path` (made when missing), replacing the entry
   at `position` (0: by name, or new). The entry's new position, 0 when nothing was stored. */
uint StoreFile(Instance * archive, const char * path, const char * name, uint position, const std::string & bytes);
/* Deletes the file `name` of the folder `path`. */
bool DeleteArchiveFile(Instance * archive, const char * path, const char * name);
/* The content of the entry at `position`; false when it cannot be opened. */
bool ReadEntryBytes(Instance * archive, uint position, std::string * bytes);
/* The content of the file at `path` in the archive; false when missing. */
bool ReadArchiveFile(Instance * archive, const char * path, std::string * bytes);
/* Makes the folder when missing; false when it cannot be had. */
bool MakeFolder(Instance * archive, const char * path);
/* `path` joined with `name` by the platform's path rules, as a new text (null when too long). */
char * JoinPath(const char * path, const char * name);

bool RowsCountFileEdit(Instance * archive, const char * path, RowsCountFileAction action, int * allocated,
                       int * deleted, uint * position);

/* ---- Records (zdbRecord.cpp) ---- */

/* A record file read and checked: a file of 0 bytes, a slot array that does not fit, slots
   outside the file or out of order all read as a record without values (count 0). */
struct Record {
  std::string bytes;
  uint count = 0;
  std::vector<uint> slots; /* slots[k - 1] for field number k */
};
void ParseRecord(std::string bytes, Record * record);
/* The bytes of field number k's value; false when it has none. */
bool RecordValue(const Record & record, int k, const byte ** data, uint * size);
/* The record after field number k is given `value`, the slot array grown to `fieldsCount`. */
std::string RecordWithValue(const Record & record, int k, int fieldsCount, const std::string & value);

/* Reads a value of `type` from bytes into `destination` (the type's OnUnserialize). */
void UnserializeValue(Class * type, const byte * data, uint size, void * destination);
/* Values read for comparing: an 8-byte slot or a block of a structure's size, zeroed. */
struct ValueHolder {
  explicit ValueHolder(Class * type);
  ~ValueHolder();
  ValueHolder(const ValueHolder &) = delete;
  ValueHolder & operator=(const ValueHolder &) = delete;
  /* The destination for UnserializeValue. */
  void * destination() { return storage; }
  /* The value as the registry passes it (OnCompare's, OnFree's argument). */
  const void * passed() const;
  Class * type;
  void * storage;
  alignas(8) byte slot[8];
  bool filled = false;
};
/* Whether values of the class are passed by their pointer. */
bool PassedByPointer(Class * type);

/* ---- Table states (zdbTable.cpp) ---- */

Instance * ArchiveOf(const DBTable * t);
DBTable * OpenDBTable(Instance * database, const char * path, OpenType type);
/* Writes the state's persistent indexes into its folder, when the index options say saveIndex. */
void StoreDBTableIndexes(DBTable * t);
/* Frees the state with its indexes and fields; stores nothing. */
void DestroyDBTable(DBTable * t);
/* The entry position of row n, 0 for a free slot or a number out of range. */
uint RowPosition(const DBTable * t, int n);
void SetRowPosition(DBTable * t, int n, uint position);
bool HoldsRow(const DBTable * t, int n);
/* The record of row n (a record without values when it has none or cannot be read); false when
   the row is free or its file cannot be opened. */
bool ReadRow(const DBTable * t, int n, Record * record);
/* Before the first change of the table: deletes its stored indexes. */
void DropStoredIndexes(DBTable * t);
/* Field n of the state's list, or null. */
int FieldNumber(Instance * field);
/* Counts the state's fields list. */
int FieldsListLength(const DBTable * t);
/* The field's value in row n read into `holder`; false when the row or the value is missing. */
bool ReadFieldValue(const DBTable * t, int n, Instance * field, ValueHolder & holder);

/* ---- Indexes (zdbIndex.cpp) ---- */

bool ZDBTable_GenerateIndex(Instance * self, int count, FieldIndex * keys, bool init);
void FreeIndex(DBIndex * index);
void StoreIndex(DBIndex * index);
/* Keeps the indexes of the state in step with a row added, deleted or changed. */
void IndexesAddRow(DBTable * t, int n, DBIndex * own, BTNode ** ownNode);
void IndexesRemoveRow(DBTable * t, int n, DBIndex * own, BTNode * ownNode);
void IndexesMoveRow(DBTable * t, int n, Instance * field, DBIndex * own, BTNode ** ownNode);
/* The index's key comparison of rows a and b. */
int CompareRows(DBIndex * index, int a, int b);
/* The stored file's name: "index_" and each key's field (and member field) with "+" or "-". */
std::string IndexFileName(const DBIndex * index);

/* ---- Rows (zdbRow.cpp) ---- */

Instance * ZDBTable_CreateRow(Instance * self);

/* Registers DBTable and DBIndex (zdbRecords.cpp). */
bool RegisterZDBRecords(Module * module);

}  // namespace zda
