/* ZDB tables: the shared state of one table (its folder, row positions, counts, fields and
 * indexes), the table objects opened on it, and the field definitions.
 *
 * The row positions are collected once per state by walking the folder's raw entry headers, so
 * that a row's file is opened by its archive position and never looked up by name. The counts
 * come from the folder's "rowsCount" file and are checked: negative counts, more deleted rows
 * than allocated ones, or more rows than ZDB_MAX_ROWS fail the open, and the field definitions a
 * table claims must have entries in its "fields" folder.
 */
#include <cstdlib>
#include <algorithm>
#include <cstring>

#include "data/dataAccessInternal.h"
#include "data/texts.h"
#include "data/zdbInternal.h"
#include "object/text/stringUtilities.h"
#include "system/errorLog.h"

namespace zda {

using zovra::sys::CopyString;

// Null for a null state or one whose db is null; the archive belongs to the database object, not
// to the state.
Instance * ArchiveOf(const DBTable * t) { return t && t->db ? ZDBDatabase::Of(t->db)->archive : nullptr; }

/* ---- Row positions ---- */

uint RowPosition(const DBTable * t, int n) {
  // Both bounds are needed because the array grows only as far as the highest row found. Example:
  // allocatedRows 10 with rows found up to 6 gives 9 slots, so row 10 returns 0 rather than
  // reading past the array.
  if (!t || n < 1 || n > t->allocatedRows || (uint)n > t->rowPositionsSize) return 0;
  return t->rowPositions[n - 1];
}

// A held row has a nonzero position: a deleted row's slot is set back to 0, and a position of 0 is
// never stored for a live row.
bool HoldsRow(const DBTable * t, int n) { return RowPosition(t, n) != 0; }

/* Grows the array to hold row n, by half its size at a time. */
static bool GrowPositions(DBTable * t, int n) {
  // Setting row 6 on an empty array allocates 6 + 3 = 9 slots, so later nearby rows need no new
  // allocation.
  if ((uint)n <= t->rowPositionsSize) return true;
  uint size = (uint)n + (uint)n / 2;
  uint * grown = static_cast<uint *>(eSystem_Renew0(t->rowPositions, size * (uint)sizeof(uint)));
  // On failure the old array and size are kept unchanged.
  if (!grown) return false;
  // The new tail is zeroed here as well, so slots past the old size read as "no row".
  for (uint i = t->rowPositionsSize; i < size; i++) grown[i] = 0;
  t->rowPositions = grown;
  t->rowPositionsSize = size;
  return true;
}

void SetRowPosition(DBTable * t, int n, uint position) {
  // Row numbers below 1 are ignored. When growth fails the position is dropped, so the row then
  // reads as not held.
  if (n < 1 || !GrowPositions(t, n)) return;
  t->rowPositions[n - 1] = position;
}

bool ReadRow(const DBTable * t, int n, Record * record) {
  std::string bytes;
  if (!ReadEntryBytes(ArchiveOf(t), RowPosition(t, n), &bytes)) {
    // On failure the record is reset to an empty one with a count of 0, so a caller never sees
    // values from an earlier read.
    ParseRecord(std::string(), record);
    return false;
  }
  ParseRecord(std::move(bytes), record);
  return true;
}

/* A row number as an entry names it: decimal digits only, 1 to ZDB_MAX_ROWS; else 0. */
static int RowNumberOf(const char * name) {
  // At most 8 digits keeps n within int before the ZDB_MAX_ROWS check. Leading zeros pass ("007"
  // gives 7), and "0" gives 0, which is no row.
  if (!name[0] || strlen(name) > 8) return 0;
  int n = 0;
  for (const char * c = name; *c; c++) {
    if (*c < '0' || *c > '9') return 0;
    n = n * 10 + (*c - '0');
  }
  return n <= ZDB_MAX_ROWS ? n : 0;
}

static bool CountsAreSound(int allocated, int deleted) {
  // These bounds keep rowsCount = allocated - deleted within 0..allocated.
  return allocated >= 0 && deleted >= 0 && deleted <= allocated && allocated <= ZDB_MAX_ROWS;
}

void DropStoredIndexes(DBTable * t) {
  // The flag is set before the walk, so the drop runs at most once per state even if the walk
  // finds nothing.
  if (t->storedIndexesDropped) return;
  t->storedIndexesDropped = true;
  std::vector<std::string> names;
  // Names are collected first and deleted after the walk, so the folder is not changed while it is
  // being walked.
  WalkFolder(ArchiveOf(t), t->path, [&](const ArchiveEntryInfo & entry) {
    if (entry.type == 1 && !strncmp(entry.name, "index_", 6)) names.push_back(entry.name);
  });
  for (const std::string & name : names) DeleteArchiveFile(ArchiveOf(t), t->path, name.c_str());
}

/* ---- Fields ---- */

static ZDBField::Data * FieldOf(Instance * field) {
  return field && field->_class && eClass_IsDerived(field->_class, ZDBField::_class) ? ZDBField::Of(field) : nullptr;
}

int FieldNumber(Instance * field) {
  // A non-ZDB field returns 0, the same as a field with no number.
  ZDBField::Data * f = FieldOf(field);
  return f ? f->num : 0;
}

// Counts the linked list itself. The result serves as the next field's number and as the width of
// a record's slot array when a value is written.
int FieldsListLength(const DBTable * t) {
  int n = 0;
  for (Instance * field = t->firstField; field; field = ZDBField::Of(field)->next) n++;
  return n;
}

bool ReadFieldValue(const DBTable * t, int n, Instance * field, ValueHolder & holder) {
  ZDBField::Data * f = FieldOf(field);
  // Refuses a field that belongs to another state or has no type.
  if (!f || !f->type || f->tbl != t) return false;
  Record record;
  if (!ReadRow(t, n, &record)) return false;
  const byte * data;
  uint size;
  // A missing value returns false and leaves the holder unfilled, so its destructor frees nothing.
  if (!RecordValue(record, f->num, &data, &size)) return false;
  UnserializeValue(f->type, data, size, holder.destination());
  holder.filled = true;
  return true;
}

static void ZDBField_SetNum(Instance * self, int num) {
  ZDBField::Data * f = ZDBField::Of(self);
  // Renumbering rebuilds both names. Example: num 3 gives aname "3" and apath = fieldsPath joined
  // with "3". With num 0 both stay null, so Read and WriteAt do nothing.
  eSystem_Delete(f->apath);
  eSystem_Delete(f->aname);
  f->apath = f->aname = nullptr;
  f->num = num;
  if (num) {
    char name[16];
    snprintf(name, sizeof name, "%d", num);
    f->aname = CopyString(name);
    // The path needs the state, which is why AppendField sets tbl before it sets the number.
    if (f->tbl) f->apath = JoinPath(f->tbl->fieldsPath, name);
  }
}

/* The class a stored type name names; never one a name would make (template arguments). */
static Class * ClassNamed(const char * name) {
  Module * module = LibraryModule();
  // Names containing '<' are refused outright, so a lookup can only find an existing class and
  // never makes one.
  if (!name || !name[0] || !module || strchr(name, '<')) return nullptr;
  // The library module is searched first, then the application.
  if (Class * cls = eSystem_FindClass(module, name)) return cls;
  zovra::com::Application * app = module->module.application;
  return app ? eSystem_FindClass(app, name) : nullptr;
}

static void ZDBField_Read(Instance * self) {
  ZDBField::Data * f = ZDBField::Of(self);
  if (!f->aname) return;
  std::string bytes;
  if (!f->tbl || !f->apath || !ReadArchiveFile(ArchiveOf(f->tbl), f->apath, &bytes)) {
    // On this failure name, type and length keep their previous values.
    LogDataText("Error reading field");
    return;
  }
  Record record;
  ParseRecord(std::move(bytes), &record);
  const byte * data;
  uint size;
  // Each value is reset before it is read, so a missing value leaves null or 0 instead of a stale
  // one.
  eSystem_Delete(f->name);
  f->name = nullptr;
  Class * stringClass = eSystem_FindClass(LibraryModule(), "String");
  if (RecordValue(record, 1, &data, &size) && stringClass) UnserializeValue(stringClass, data, size, &f->name);
  f->type = nullptr;
  if (RecordValue(record, 2, &data, &size)) {
    // The type name is used only when a terminator lies inside the value, so the C-string read
    // cannot run past it.
    const void * end = memchr(data, 0, size);
    if (end) f->type = ClassNamed(reinterpret_cast<const char *>(data));
  }
  f->length = 0;
  // The length value is four big-endian bytes; a shorter value leaves the length at 0.
  if (RecordValue(record, 3, &data, &size) && size >= 4)
    f->length = (int)((uint)data[0] << 24 | (uint)data[1] << 16 | (uint)data[2] << 8 | (uint)data[3]);
}

/* Stores the definition; the entry's position, 0 when it could not be stored. */
static uint ZDBField_WriteAt(Instance * self) {
  ZDBField::Data * f = ZDBField::Of(self);
  if (!f->tbl || !f->aname) return 0;
  std::string values;
  uint slots[3];
  // The header takes 4 + 3 * 4 = 16 bytes, so the first value starts at 16. Example: name "id" and
  // type "int" give slots 16, 19 and 23, with the length in bytes 23 to 26 of a 27-byte file.
  slots[0] = 16;
  values.append(f->name ? f->name : "");
  values.push_back('\0');
  slots[1] = 16 + (uint)values.size();
  values.append(f->type && f->type->fullName ? f->type->fullName : "");
  values.push_back('\0');
  slots[2] = 16 + (uint)values.size();
  const uint length = (uint)f->length;
  const char lengthBytes[4] = {(char)(length >> 24), (char)(length >> 16), (char)(length >> 8), (char)length};
  values.append(lengthBytes, 4);
  // The count is big-endian and the slots little-endian, the layout ParseRecord expects. The slots
  // rise in order and stay within the file, so the record passes its checks.
  std::string record = {0, 0, 0, 3};
  for (uint slot : slots) {
    const char b[4] = {(char)slot, (char)(slot >> 8), (char)(slot >> 16), (char)(slot >> 24)};
    record.append(b, 4);
  }
  record += values;
  // Returns the stored entry's position, or 0 if it could not be stored; AddField records this
  // position as the definition's row.
  return StoreFile(ArchiveOf(f->tbl), f->tbl->fieldsPath, f->aname, 0, record);
}

// Write discards the position; only AddField needs it.
static void ZDBField_Write(Instance * self) { ZDBField_WriteAt(self); }
// Free releases one reference and does nothing else.
static void ZDBField_Free(Instance * self) { eInstance_DecRef(self); }

/* A live table object on the field's state, or null. */
static Instance * ZDBField_GetTable(Instance * self) {
  DBTable * t = ZDBField::Of(self)->tbl;
  if (!t || !t->db) return nullptr;
  // Returns the first table object of the database whose state is this field's state.
  for (Instance * table = Database::Of(t->db)->tables.first; table; table = Table::Of(table)->links.next)
    if (eClass_IsDerived(table->_class, ZDBTable::_class) && ZDBTable::Of(table)->state == t) return table;
  return nullptr;
}

// Only the owned strings are freed here; the list's reference is released by DestroyDBTable.
void ZDBField::Destruct(Instance * self) {
  Data * f = Of(self);
  eSystem_Delete(f->name);
  eSystem_Delete(f->apath);
  eSystem_Delete(f->aname);
}

void ZDBField::Describe(ClassBuilder<ZDBField> & c) {
  c.Member("prev", "zda::Field", &Data::prev);
  c.Member("next", "zda::Field", &Data::next);
  c.Member("tbl", "void *", &Data::tbl);
  c.Member("name", "String", &Data::name);
  c.Member("type", "zovra::com::Class", &Data::type);
  c.Member("length", "int", &Data::length);
  c.Member("num", "int", &Data::num);
  c.Member("apath", "String", &Data::apath);
  c.Member("aname", "String", &Data::aname);
  c.Override(Field::GetName, [](Instance * self) -> const char * { return Of(self)->name; });
  c.Override(Field::GetType, [](Instance * self) { return Of(self)->type; });
  c.Override(Field::GetLength, [](Instance * self) { return Of(self)->length; });
  c.Override(Field::GetPrev, [](Instance * self) { return Of(self)->prev; });
  c.Override(Field::GetNext, [](Instance * self) { return Of(self)->next; });
  c.Override(Field::GetTable, ZDBField_GetTable);
  // Setting num through the property goes through ZDBField_SetNum, so the archive name and path
  // always follow the number.
  c.Property<ZDBField_SetNum, nullptr>(num);
  c.Method("void Free()", ZDBField_Free);
  c.Method("void Read()", ZDBField_Read);
  c.Method("void Write()", ZDBField_Write);
}

/* A new field on the state, appended to its list (which holds the reference). */
static Instance * AppendField(DBTable * t, const char * name, Class * type, int length, int num) {
  Instance * field = ZDBField::New();
  if (!field) return nullptr;
  // This reference belongs to the state's field list and is released by DestroyDBTable or by
  // AddField's rollback.
  eInstance_IncRef(field);
  ZDBField::Data * f = ZDBField::Of(field);
  f->tbl = t;
  f->name = CopyString(name);
  f->type = type;
  f->length = length;
  f->prev = t->lastField;
  if (t->lastField)
    ZDBField::Of(t->lastField)->next = field;
  else
    t->firstField = field;
  t->lastField = field;
  // The number is set last, once tbl is in place, so apath can be built.
  ZDBField_SetNum(field, num);
  return field;
}

/* ---- States ---- */

static void AppendState(ZDBDatabase::Data * d, DBTable * t) {
  t->prev = d->lastTable;
  if (d->lastTable)
    d->lastTable->next = t;
  else
    d->firstTable = t;
  d->lastTable = t;
}

static void RemoveState(ZDBDatabase::Data * d, DBTable * t) {
  // Unlinks from either end and clears the links, so the state can be destroyed or appended again.
  if (t->prev)
    t->prev->next = t->next;
  else
    d->firstTable = t->next;
  if (t->next)
    t->next->prev = t->prev;
  else
    d->lastTable = t->prev;
  t->prev = t->next = nullptr;
}

void StoreDBTableIndexes(DBTable * t) {
  // Only persistent indexes are stored, and only when the saveIndex option is set.
  if (ZDBIndexOptionsValue() & ZDBIndexOption::saveIndex)
    for (DBIndex * index = t->firstIndex; index; index = index->next)
      if (index->persistent) StoreIndex(index);
}

// The state is not unlinked from the database here; a state that was appended must first go
// through RemoveState, as OpenDBTable does on failure.
void DestroyDBTable(DBTable * t) {
  while (DBIndex * index = t->firstIndex) {
    t->firstIndex = index->next;
    FreeIndex(index);
  }
  while (Instance * field = t->firstField) {
    t->firstField = ZDBField::Of(field)->next;
    ZDBField::Data * f = ZDBField::Of(field);
    // Clearing tbl detaches any field still referenced elsewhere: FieldOf-based reads and
    // UsableField then refuse it, because its state no longer matches.
    f->tbl = nullptr;
    f->prev = f->next = nullptr;
    eInstance_DecRef(field);
  }
  eSystem_Delete(t->path);
  eSystem_Delete(t->fieldsPath);
  eSystem_Delete(t->rowPositions);
  eSystem_Delete(t);
}

/* The number of entries of the folder (bounded by the walk). */
static int EntriesOf(Instance * archive, const char * path) {
  // Every entry counts, whatever its type.
  int entries = 0;
  WalkFolder(archive, path, [&](const ArchiveEntryInfo &) { entries++; });
  return entries;
}

DBTable * OpenDBTable(Instance * database, const char * path, OpenType type) {
  ZDBDatabase::Data * d = ZDBDatabase::Of(database);
  if (!path || !d->archive) return nullptr;
  // A path already open returns the shared state, whatever type is requested.
  for (DBTable * t = d->firstTable; t; t = t->next)
    if (!strcmp(t->path, path)) return t;
  if (!MakeFolder(d->archive, path)) return nullptr;

  // The counts start at 0 and are checked only after the edit, so an unsound file fails the open
  // before anything is allocated.
  int allocated = 0, deleted = 0;
  uint countPosition = 0;
  RowsCountFileEdit(d->archive, path, RowsCountFileAction::init, &allocated, &deleted, &countPosition);
  if (!CountsAreSound(allocated, deleted)) return nullptr;

  // The zeroed allocation leaves the lists, the positions and fieldsTable null.
  DBTable * t = static_cast<DBTable *>(eSystem_New0(sizeof(DBTable)));
  if (!t) return nullptr;
  t->db = database;
  t->path = CopyString(path);
  t->fieldsPath = JoinPath(path, "fields");
  t->allocatedRows = allocated;
  t->deletedRows = deleted;
  t->rowsCount = allocated - deleted;
  t->rowsCountPosition = countPosition;
  // The state is not linked yet, so destroying it is enough.
  if (!t->path || !t->fieldsPath) {
    DestroyDBTable(t);
    return nullptr;
  }
  /* Positions only up to the highest row found: the count alone allocates nothing. */
  WalkFolder(d->archive, path, [&](const ArchiveEntryInfo & entry) {
    const int n = entry.type == 1 ? RowNumberOf(entry.name) : 0;
    // Row entries numbered above the allocated count are ignored, so a stray file never becomes a
    // row.
    if (n >= 1 && n <= allocated) SetRowPosition(t, n, entry.position);
  });

  Class * stringClass = eSystem_FindClass(LibraryModule(), "String");
  // A tables list has just a Name field. A fields list's three fields are numbered 1 to 3 to match
  // the name, type and length values that WriteAt stores.
  switch (type) {
  case OpenType::tablesList:
    AppendField(t, "Name", stringClass, 0, 1);
    t->fieldsCount = 1;
    break;
  case OpenType::fieldsList:
    AppendField(t, "Name", stringClass, 0, 1);
    AppendField(t, "Type", eSystem_FindClass(LibraryModule(), "zovra::com::Class"), 0, 2);
    AppendField(t, "Length", eSystem_FindClass(LibraryModule(), "int"), 0, 3);
    t->fieldsCount = 3;
    break;
  default: {
    int fields = 0, deletedFields = 0;
    uint fieldsCountPosition = 0;
    // This is the same count file that AddField raises through the fields state, so here it gives
    // the number of definitions.
    RowsCountFileEdit(d->archive, t->fieldsPath, RowsCountFileAction::init, &fields, &deletedFields,
                      &fieldsCountPosition);
    /* Each definition keeps its place even when its file is missing, but a count beyond the
       folder's entries is no table's. */
    if (fields < 0 || fields > EntriesOf(d->archive, t->fieldsPath)) {
      DestroyDBTable(t);
      return nullptr;
    }
    // Field numbers follow i even when an append fails, so later definitions keep their places.
    for (int i = 1; i <= fields; i++)
      if (Instance * field = AppendField(t, nullptr, nullptr, 0, i)) ZDBField_Read(field);
    // If a definition could not be appended, fieldsCount can exceed the list's length.
    t->fieldsCount = fields;
  }
  }
  AppendState(d, t);
  // Only ordinary tables open a fields state; the fields-list open excludes itself, so the
  // recursion goes one level deep.
  if (type != OpenType::tablesList && type != OpenType::fieldsList && !t->fieldsTable) {
    t->fieldsTable = OpenDBTable(database, t->fieldsPath, OpenType::fieldsList);
    if (!t->fieldsTable) {
      // The state was already linked, so it is unlinked before it is destroyed.
      RemoveState(d, t);
      DestroyDBTable(t);
      return nullptr;
    }
  }
  return t;
}

/* ---- Table objects ---- */

static DBTable * StateOf(Instance * self) { return ZDBTable::Of(self)->state; }

static Instance * ZDBTable_FindField(Instance * self, const char * name) {
  // A table object that has lost its state finds nothing.
  if (!name || !StateOf(self)) return nullptr;
  for (Instance * field = StateOf(self)->firstField; field; field = ZDBField::Of(field)->next) {
    const char * fieldName = ZDBField::Of(field)->name;
    // Unnamed fields are skipped, and with duplicate names the earliest field wins.
    if (fieldName && !strcmp(fieldName, name)) return field;
  }
  return nullptr;
}

static Instance * ZDBTable_AddField(Instance * self, const char * name, Class * type, int length) {
  DBTable * t = StateOf(self);
  DBTable * ft = t ? t->fieldsTable : nullptr;
  // Tables-list and fields-list states have no fieldsTable, so they cannot gain fields.
  if (!ft || !type) return nullptr;
  /* The definition is stored before the count takes it in: a failure on the way leaves at most
     a file no count reaches, never a counted field without its definition. */
  Instance * field = AppendField(t, name, type, length, FieldsListLength(t) + 1);
  if (!field) return nullptr;
  const uint position = ZDBField_WriteAt(field);
  if (!position || !RowsCountFileEdit(ArchiveOf(t), t->fieldsPath, RowsCountFileAction::add, &ft->allocatedRows,
                                      &ft->deletedRows, &ft->rowsCountPosition)) {
    // The rollback unlinks the field just appended at the tail and releases the list's reference,
    // leaving the list as it was.
    ZDBField::Data * f = ZDBField::Of(field);
    t->lastField = f->prev;
    if (f->prev)
      ZDBField::Of(f->prev)->next = nullptr;
    else
      t->firstField = nullptr;
    f->prev = nullptr;
    f->tbl = nullptr;
    eInstance_DecRef(field);
    return nullptr;
  }
  ft->rowsCount = ft->allocatedRows - ft->deletedRows;
  // In the fields state, row n is field n's definition, so the definition becomes a held row
  // there.
  SetRowPosition(ft, ZDBField::Of(field)->num, position);
  t->fieldsCount++;
  return field;
}

void ZDBTable::Describe(ClassBuilder<ZDBTable> & c) {
  c.Member("state", "void *", &Data::state);
  c.Member("index", "void *", &Data::index);
  /* A table object that outlived its database has no state and answers nothing. */
  c.Override(Table::GetName,
             [](Instance * self) -> const char * { return StateOf(self) ? StateOf(self)->path : nullptr; });
  c.Override(Table::GetFirstField,
             [](Instance * self) { return StateOf(self) ? StateOf(self)->firstField : (Instance *)nullptr; });
  c.Override(Table::GetFieldsCount,
             [](Instance * self) { return StateOf(self) ? (uint)StateOf(self)->fieldsCount : 0u; });
  c.Override(Table::GetRowsCount, [](Instance * self) { return StateOf(self) ? (uint)StateOf(self)->rowsCount : 0u; });
  c.Override(Table::CreateRow, ZDBTable_CreateRow);
  c.Override(Table::AddField, ZDBTable_AddField);
  c.Override(Table::FindField, ZDBTable_FindField);
  c.Override(Table::GenerateIndex, ZDBTable_GenerateIndex);
}

}  // namespace zda
