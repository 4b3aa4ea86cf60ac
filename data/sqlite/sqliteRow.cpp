/* SQLiteRow: the cursor over an SQLite table. Records are addressed by ROWID, which is also their
 * system id; the current record is the current statement's last result row.
 *
 * A row prepares its moving statements once and re-binds them for each move. A search prepares
 * four statements (the first match, forwards, backwards, and the matches in reverse order) that
 * keep the table's index order while moving; their move values (the current record's key values
 * and ROWID) always follow the search values. New ROWIDs are kept below 2^32 so that every record
 * has a 32-bit system id.
 */
#include <sqlite3.h>

#include <cstring>
#include <vector>

#include "data/dataAccessInternal.h"
#include "data/sqlite/sqliteDriver.h"
#include "object/types/dataTypes.h"
#include "object/serialization/serialization.h"

namespace zda {

using Row_ = SQLiteRow;
using RowData = SQLiteRow::Data;

// A row moves through an SQLite table by stepping prepared statements: fixed ones made by
// SQLiteTable_CreateRow (by ROWID, next, previous, last, default order, insert, delete), four
// search statements made by Search, and a free query. `current` names the statement holding the
// record, and Land steps it once, setting `rowID` and `nil`; data is then read from its columns,
// ROWID in column 0 and field n in column n + 1. Each move takes what it needs from the current
// record, resets the statement it leaves and binds the one it enters. `foundByKey` and
// `moveParamStart` tell Select how to continue.
static SQLiteTable::Data * TableOf(RowData * r) { return SQLiteTable::Of(r->tbl); }
static sqlite3 * DbOf(RowData * r) { return ConnectionOf(TableOf(r)->db); }

// Nulls the pointer so a later Reset, Finalize or the destructor's loop finds nothing left to
// close.
static void Finalize(sqlite3_stmt *& statement) {
  sqlite3_finalize(statement);
  statement = nullptr;
}

static void Reset(sqlite3_stmt * statement) {
  if (statement) sqlite3_reset(statement);
}

/* ---- Order clauses and move conditions ---- */

static bool HasIndexOrdering(SQLiteTable::Data * t) {
  // A single ascending key on the primary key orders records exactly as ROWID does, so that case
  // uses the plain ROWID forms.
  if (t->indexCount <= 0) return false;
  return !(t->indexCount == 1 && t->indexKeys[0].order == IndexOrder::ascending &&
           t->indexKeys[0].field == t->primaryKey);
}

static std::string KeyName(const FieldIndex & key) { return QuoteName(Field::GetName(key.field)); }

// Keys (name ascending, age descending) give ORDER BY with the quoted names name, age DESC.
static std::string ForwardOrder(SQLiteTable::Data * t) {
  if (!HasIndexOrdering(t)) return " ORDER BY ROWID";
  std::string clause = " ORDER BY ";
  for (int i = 0; i < t->indexCount; i++) {
    if (i) clause += ", ";
    clause += KeyName(t->indexKeys[i]) + (t->indexKeys[i].order == IndexOrder::descending ? " DESC" : "");
  }
  return clause;
}

static std::string ReverseOrder(SQLiteTable::Data * t) {
  // Lists the keys last to first, each direction flipped: the same keys give ORDER BY age, name
  // DESC. With no index the walk is by ROWID downwards.
  if (t->indexCount <= 0) return " ORDER BY ROWID DESC";
  std::string clause = " ORDER BY ";
  for (int i = t->indexCount - 1; i >= 0; i--) {
    if (i != t->indexCount - 1) clause += ", ";
    clause += KeyName(t->indexKeys[i]) + (t->indexKeys[i].order == IndexOrder::ascending ? " DESC" : "");
  }
  return clause;
}

/* The keys in the order a move walks them: first to last forwards, last to first backwards. */
static std::vector<FieldIndex *> KeysFor(SQLiteTable::Data * t, bool next) {
  std::vector<FieldIndex *> keys;
  for (int i = 0; i < t->indexCount; i++) keys.push_back(&t->indexKeys[next ? i : t->indexCount - 1 - i]);
  return keys;
}

static bool AnyKeyIsPrimary(SQLiteTable::Data * t) {
  for (int i = 0; i < t->indexCount; i++)
    if (t->indexKeys[i].field && t->indexKeys[i].field == t->primaryKey) return true;
  return false;
}

// Builds the condition that starts a move after the current record. For one ascending key a, next
// gives AND (a > ? OR (a = ? AND (ROWID > ?))): two parameters per key, then ROWID, which is
// replaced by 0 when a key is the primary key. Moves other than next and previous give no
// condition, and the non-index form compares ROWID only.
static std::string MoveCondition(SQLiteTable::Data * t, MoveOptions move, bool indexForm) {
  const bool next = move == MoveOptions::next;
  if (!next && move != MoveOptions::previous) return "";
  if (!indexForm) return next ? " AND ROWID > ?" : " AND ROWID < ?";
  std::string condition = " AND (";
  std::vector<FieldIndex *> keys = KeysFor(t, next);
  for (FieldIndex * key : keys) {
    const bool ascending = key->order == IndexOrder::ascending;
    // Next over an ascending key and previous over a descending one both look for larger values.
    const char * op = (next == ascending) ? ">" : "<";
    condition += KeyName(*key) + " " + op + " ? OR (" + KeyName(*key) + " = ? AND (";
  }
  /* Records never tie on a primary key, so then the innermost equality admits nothing (a true
     there would give back the current record itself). */
  condition += AnyKeyIsPrimary(t) ? "0)" : next ? "ROWID > ?)" : "ROWID < ?)";
  for (size_t i = 0; i < keys.size(); i++) condition += "))";
  return condition;
}

/* The current record's move values, taken before the statement holding it is reset. */
struct MoveValues {
  // One entry per key, in KeysFor order; a null entry is bound as the ROWID, and each non-null one
  // is a copy freed by the destructor.
  std::vector<sqlite3_value *> values; /* each key's value, in the condition's order */
  int64 rowID;
  ~MoveValues() {
    for (sqlite3_value * v : values) sqlite3_value_free(v);
  }
};

// Must run before the current statement is reset, because sqlite3_column_value is only valid while
// that statement sits on the row; sqlite3_value_dup keeps the values past the reset. A key that
// cannot be read from the current record gets a null entry.
static void TakeMoveValues(RowData * r, MoveOptions move, bool indexForm, MoveValues & taken) {
  taken.rowID = r->rowID;
  if (!indexForm) return;
  SQLiteTable::Data * t = TableOf(r);
  for (FieldIndex * key : KeysFor(t, move == MoveOptions::next)) {
    sqlite3_value * value = nullptr;
    if (key->field == t->primaryKey)
      value = nullptr; /* bound from rowID below */
    else if (r->current && !r->nil && key->field && key->field->_class == SQLiteField::_class)
      value = sqlite3_value_dup(sqlite3_column_value(r->current, SQLiteField::Of(key->field)->num + 1));
    taken.values.push_back(value);
  }
}

// Binds in the order MoveCondition wrote its parameters. With one search value (start 2) and two
// keys, positions 2 and 3 take the first key, 4 and 5 the second and 6 the ROWID, which is left
// out when a key is the primary key.
static void BindMoveValues(RowData * r, sqlite3_stmt * statement, int start, bool indexForm, const MoveValues & taken) {
  int position = start;
  if (indexForm) {
    SQLiteTable::Data * t = TableOf(r);
    for (sqlite3_value * value : taken.values) {
      for (int twice = 0; twice < 2; twice++, position++) {
        if (value)
          sqlite3_bind_value(statement, position, value);
        else
          sqlite3_bind_int64(statement, position, taken.rowID);
      }
    }
    if (AnyKeyIsPrimary(t)) return;
  }
  sqlite3_bind_int64(statement, position, taken.rowID);
}

/* ---- Landing ---- */

static bool Land(RowData * r, sqlite3_stmt * statement) {
  /* A row with a NULL ROWID (the maximum of an empty table) is no record. */
  if (statement && sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_type(statement, 0) != SQLITE_NULL) {
    // Column 0 of every table statement is the ROWID, so the row's id follows each step.
    r->nil = false;
    r->rowID = sqlite3_column_int64(statement, 0);
    return true;
  }
  // On SQLITE_DONE or an error the row becomes nil and the statement is reset, ready to run again
  // from its start.
  r->nil = true;
  r->rowID = 0;
  Reset(statement);
  return false;
}

/* ---- Values ---- */

static bool IsUnsigned(Class * type) {
  // Only these exact type names count as unsigned; any other integer class binds as signed.
  static const char * const names[] = {"unsigned int",   "uint",          "uint32",
                                       "unsigned int64", "uint64",        "unsigned short",
                                       "uint16",         "unsigned char", "byte"};
  for (const char * name : names)
    if (type->dataTypeString && !strcmp(type->dataTypeString, name)) return true;
  return false;
}

static bool Usable(Instance * field) {
  // Only fields of exactly the SQLiteField class, with a column class and a column kind, are read
  // or bound.
  return field && field->_class == SQLiteField::_class && SQLiteField::Of(field)->type &&
         SQLiteField::Of(field)->kind != ColumnKind::none;
}

// Binds one field value at a SQLite parameter position, by the column's kind. For integer and real
// columns data points to the value; for text and serialized columns it is the string or object
// pointer itself, and null binds SQL NULL. Returns true only when SQLite accepts the binding.
bool BindFieldValue(sqlite3_stmt * statement, int position, Instance * field, const void * data) {
  if (!statement || !Usable(field)) return false;
  SQLiteField::Data * f = SQLiteField::Of(field);
  Class * type = f->type;
  int result = SQLITE_MISUSE;
  switch (f->kind) {
  case ColumnKind::integer: {
    if (!data) return false;
    const bool isUnsigned = IsUnsigned(type);
    int64 value;
    switch (type->typeSize) {
    // Each width is widened by its sign: an unsigned byte 200 binds 200, a signed one binds -56;
    // 8-byte values are taken as int64 bit for bit.
    case 1: value = isUnsigned ? (int64) * (const uint8_t *)data : (int64) * (const int8_t *)data; break;
    case 2: value = isUnsigned ? (int64) * (const uint16 *)data : (int64) * (const int16_t *)data; break;
    case 4: value = isUnsigned ? (int64) * (const uint32 *)data : (int64) * (const int32_t *)data; break;
    case 8: value = *(const int64 *)data; break;
    default: return false;
    }
    /* Unsigned 32-bit values (record ids among them) keep their value rather than turning
       negative. */
    result = (type->typeSize < 4 || (type->typeSize == 4 && !isUnsigned))
                 ? sqlite3_bind_int(statement, position, (int)value)
                 : sqlite3_bind_int64(statement, position, value);
    break;
  }
  case ColumnKind::real:
    if (!data) return false;
    if (type->typeSize == 8)
      result = sqlite3_bind_double(statement, position, *(const double *)data);
    else if (type->typeSize == 4)
      result = sqlite3_bind_double(statement, position, *(const float *)data);
    else
      return false;
    break;
  case ColumnKind::text:
    result = data ? sqlite3_bind_text(statement, position, (const char *)data, (int)strlen((const char *)data),
                                      SQLITE_TRANSIENT)
                  : sqlite3_bind_null(statement, position);
    break;
  case ColumnKind::serialized: {
    if (!data) {
      result = sqlite3_bind_null(statement, position);
      break;
    }
    // Serialized values are bound as text of their exact byte length; SQLITE_TRANSIENT lets the
    // temporary string go when this returns.
    std::string bytes = SerializedBytes(type, data);
    result = sqlite3_bind_text(statement, position, bytes.data(), (int)bytes.size(), SQLITE_TRANSIENT);
    break;
  }
  default: return false;
  }
  return result == SQLITE_OK;
}

// Reads the field's column from the current statement into out->data by kind. The primary key is
// taken from rowID rather than the column. Integers are cut to the class's width, text comes back
// as a fresh zero-terminated copy, and serialized bytes are unserialized through a buffer that
// borrows them only for that call.
static bool ReadFieldValue(RowData * r, Instance * field, TypedObject * out) {
  SQLiteField::Data * f = SQLiteField::Of(field);
  Class * type = f->type;
  sqlite3_stmt * s = r->current;
  const int column = f->num + 1;
  switch (f->kind) {
  case ColumnKind::integer: {
    int64 value = field == TableOf(r)->primaryKey ? r->rowID : sqlite3_column_int64(s, column);
    switch (type->typeSize) {
    case 1: *(uint8_t *)out->data = (uint8_t)value; break;
    case 2: *(uint16 *)out->data = (uint16)value; break;
    case 4: *(uint32 *)out->data = (uint32)value; break;
    case 8: *(int64 *)out->data = value; break;
    default: break;
    }
    break;
  }
  case ColumnKind::real:
    if (type->typeSize == 8)
      *(double *)out->data = sqlite3_column_double(s, column);
    else if (type->typeSize == 4)
      *(float *)out->data = (float)sqlite3_column_double(s, column);
    break;
  case ColumnKind::text: {
    const unsigned char * text = sqlite3_column_text(s, column);
    char * copy = nullptr;
    if (text) {
      int bytes = sqlite3_column_bytes(s, column);
      copy = static_cast<char *>(eSystem_New((uint)bytes + 1));
      if (copy) {
        memcpy(copy, text, (size_t)bytes);
        copy[bytes] = 0;
      }
    }
    *(char **)out->data = copy;
    break;
  }
  case ColumnKind::serialized: {
    const void * bytes = sqlite3_column_blob(s, column);
    int count = sqlite3_column_bytes(s, column);
    Instance * buffer = zovra::com::SerialBuffer::New();
    if (!buffer) return false;
    eInstance_IncRef(buffer);
    zovra::com::SerialBuffer::buffer.Set(buffer, (byte *)bytes);
    zovra::com::SerialBuffer::size.Set(buffer, bytes ? (uint)count : 0);
    zovra::com::CallOnUnserialize(type, out->data, buffer);
    zovra::com::SerialBuffer::buffer.Set(buffer, nullptr);
    eInstance_DecRef(buffer);
    break;
  }
  default: return false;
  }
  return true;
}

/* ---- Operations ---- */

static bool SQLiteRow_Nil(Instance * self) { return Row_::Of(self)->nil; }

// ROWIDs outside 1 to 2^32 - 1 give 0, the id of no record; 4294967296 reads as 0.
static uint SQLiteRow_GetSysID(Instance * self) {
  int64 rowID = Row_::Of(self)->rowID;
  return rowID > 0 && rowID <= 0xFFFFFFFFll ? (uint)rowID : 0;
}

// Jumps to one record through the byRowID statement. Clearing foundByKey makes a later next from
// here move on by ROWID instead of ending.
static bool SQLiteRow_GoToSysID(Instance * self, uint id) {
  RowData * r = Row_::Of(self);
  r->rowID = id;
  r->foundByKey = false;
  Reset(r->current);
  r->current = r->byRowID;
  Reset(r->byRowID);
  sqlite3_bind_int64(r->byRowID, 1, r->rowID);
  return Land(r, r->byRowID);
}

static bool IsSearch(RowData * r, sqlite3_stmt * s) {
  return s && (s == r->findStatement || s == r->findNext || s == r->findReverse);
}

/* Moves the search forwards or backwards from the current record. */
static bool MoveWithin(RowData * r, sqlite3_stmt * target, MoveOptions move, bool indexForm) {
  // The order matters: the move values are taken from the current row before it is reset, then the
  // target is reset and bound from moveParamStart. The target may be the current statement itself.
  MoveValues taken;
  TakeMoveValues(r, move, indexForm, taken);
  Reset(r->current);
  Reset(target);
  BindMoveValues(r, target, r->moveParamStart, indexForm, taken);
  r->current = target;
  return Land(r, target);
}

// Moves from a statement that cannot simply be stepped on. A search moves from the record with
// findNext or findPrevious, or restarts at its first or last match when there is no record.
// Otherwise the ROWID statements are used: after record 7, next runs ROWID > 7 LIMIT 1; with no
// record next starts the default order and previous takes the last record.
static bool Reposition(RowData * r, MoveOptions move) {
  sqlite3_stmt * c = r->current;
  const bool next = move == MoveOptions::next;
  if (IsSearch(r, c)) {
    if (r->rowID)
      return next ? MoveWithin(r, r->findNext, move, HasIndexOrdering(TableOf(r)))
                  : MoveWithin(r, r->findPrevious, move, true);
    Reset(c);
    sqlite3_stmt * restart = next ? r->findStatement : r->findReverse;
    Reset(restart);
    r->current = restart;
    return Land(r, restart);
  }
  Reset(c);
  sqlite3_stmt * target =
      next ? (r->rowID ? r->nextStatement : r->defaultStatement) : (r->rowID ? r->previousStatement : r->lastStatement);
  Reset(target);
  if (target && sqlite3_bind_parameter_count(target) >= 1) sqlite3_bind_int64(target, 1, r->rowID);
  r->current = target;
  return Land(r, target);
}

// Only next and previous depend on the current statement. first runs whichever statement is
// current again from its start; last takes the record with the highest ROWID.
static bool SQLiteRow_Select(Instance * self, MoveOptions move) {
  RowData * r = Row_::Of(self);
  // A row that never moved, or whose query was cleared, walks the default order.
  if (!r->current) r->current = r->defaultStatement;
  sqlite3_stmt * c = r->current;
  switch (move) {
  case MoveOptions::middle:
  case MoveOptions::here: return true;
  case MoveOptions::nil:
    Reset(c);
    r->rowID = 0;
    r->nil = true;
    return true;
  case MoveOptions::first: Reset(c); return Land(r, c);
  case MoveOptions::last:
    Reset(c);
    r->current = r->lastStatement;
    Reset(r->current);
    return Land(r, r->current);
  case MoveOptions::next:
    // From a backwards search, next restarts the search when there is no record and otherwise
    // moves forwards from the record.
    if (c && c == r->findPrevious) {
      if (!r->rowID) {
        Reset(c);
        Reset(r->findStatement);
        r->current = r->findStatement;
        return Land(r, r->findStatement);
      }
      return MoveWithin(r, r->findNext, move, HasIndexOrdering(TableOf(r)));
    }
    // These statements yield one row per run or walk the other way, so next must start again from
    // the record; the rest (default order, first match, findNext, a query, a key lookup) simply
    // step on, a key lookup then having no more rows.
    if (c == r->findReverse || c == r->previousStatement || c == r->nextStatement || c == r->lastStatement ||
        (c == r->byRowID && !r->foundByKey))
      return Reposition(r, move);
    return Land(r, c);
  case MoveOptions::previous:
    // Backwards searches keep stepping; every other statement repositions from the record.
    if (c && (c == r->findPrevious || c == r->findReverse)) return Land(r, c);
    return Reposition(r, move);
  }
  return false;
}

/* One search condition: the field and its value as the registry passes it. */
struct Condition {
  // For value classes data points at the value; for classes passed by pointer it is the object or
  // string itself.
  Instance * field;
  const void * data;
};

// Search values take parameters 1 to conditions.size(); a failed binding finalizes the statement
// and gives null.
static sqlite3_stmt * PrepareSearch(RowData * r, const std::string & sql, const std::vector<Condition> & conditions) {
  sqlite3_stmt * statement = PrepareOne(DbOf(r), sql);
  if (!statement) return nullptr;
  for (size_t i = 0; i < conditions.size(); i++)
    if (!BindFieldValue(statement, (int)i + 1, conditions[i].field, conditions[i].data)) {
      sqlite3_finalize(statement);
      return nullptr;
    }
  return statement;
}

// Replaces the row's search with four freshly prepared statements over WHERE f1 = ? AND f2 = ?:
// the first match (after the current record for next or previous), forwards and backwards from a
// record, and all matches in reverse order. Every field must be usable and belong to this row's
// table.
static bool Search(RowData * r, const std::vector<Condition> & conditions, MoveOptions move) {
  SQLiteTable::Data * t = TableOf(r);
  for (const Condition & c : conditions)
    if (!Usable(c.field) || SQLiteField::Of(c.field)->table != r->tbl) return false;
  std::string base = "SELECT ROWID, * FROM " + QuoteName(t->name) + " WHERE ";
  for (size_t i = 0; i < conditions.size(); i++)
    base += (i ? " AND " : "") + QuoteName(SQLiteField::Of(conditions[i].field)->name) + " = ?";
  const bool indexForm = HasIndexOrdering(t);
  const std::string forward = ForwardOrder(t), reverse = ReverseOrder(t);
  // Move values follow the search values: with two conditions they start at parameter 3.
  const int moveStart = (int)conditions.size() + 1;

  sqlite3_stmt * first = PrepareSearch(r, base + MoveCondition(t, move, indexForm) + forward + ";", conditions);
  sqlite3_stmt * next =
      PrepareSearch(r, base + MoveCondition(t, MoveOptions::next, indexForm) + forward + ";", conditions);
  // Always built in index form, as Reposition moves backwards through findPrevious with the index
  // form.
  sqlite3_stmt * previous =
      PrepareSearch(r, base + MoveCondition(t, MoveOptions::previous, true) + reverse + ";", conditions);
  sqlite3_stmt * reversed = PrepareSearch(r, base + reverse + ";", conditions);
  // All four or none: on a failure the row keeps its old search and record.
  if (!first || !next || !previous || !reversed) {
    for (sqlite3_stmt * s : {first, next, previous, reversed}) sqlite3_finalize(s);
    return false;
  }
  if (move == MoveOptions::next || move == MoveOptions::previous) {
    // Taken before the current statement is reset below, while it still holds the record.
    MoveValues taken;
    TakeMoveValues(r, move, indexForm, taken);
    BindMoveValues(r, first, moveStart, indexForm, taken);
  }
  // current is cleared before the old search statements are finalized, so it never points at a
  // finalized one.
  Reset(r->current);
  r->current = nullptr;
  Finalize(r->findStatement);
  Finalize(r->findNext);
  Finalize(r->findPrevious);
  Finalize(r->findReverse);
  r->findStatement = first;
  r->findNext = next;
  r->findPrevious = previous;
  r->findReverse = reversed;
  r->current = first;
  r->moveParamStart = moveStart;
  r->foundByKey = false;
  return Land(r, first);
}

// A primary key value is found directly through GoToSysID, dropping any search; foundByKey then
// makes next end after the one record. Other fields start a one-condition search.
static bool SQLiteRow_Find(Instance * self, Instance * field, MoveOptions move, MatchOptions, TypedObject data) {
  RowData * r = Row_::Of(self);
  if (!Usable(field)) return false;
  if (field == TableOf(r)->primaryKey) {
    if (!data.data) return false;
    Reset(r->current);
    r->current = nullptr;
    Finalize(r->findStatement);
    Finalize(r->findNext);
    Finalize(r->findPrevious);
    Finalize(r->findReverse);
    bool found = SQLiteRow_GoToSysID(self, *(const uint32 *)data.data);
    r->foundByKey = found;
    return found;
  }
  return Search(r, {{field, data.data}}, move);
}

static bool PassedByPointer(Class * type) {
  return type && (type->type == normalClass || type->type == structClass || type->type == noHeadClass);
}

static bool SQLiteRow_FindMultiple(Instance * self, FieldFindData * findData, MoveOptions move, int numFields) {
  if (numFields <= 0 || !findData) return false;
  std::vector<Condition> conditions;
  for (int i = 0; i < numFields; i++) {
    Instance * field = findData[i].field;
    if (!Usable(field)) return false;
    // Classes passed by pointer hand over value.p; others the address of the value itself, as
    // Condition expects.
    const void * data = PassedByPointer(SQLiteField::Of(field)->type) ? findData[i].value.p : &findData[i].value;
    conditions.push_back({field, data});
  }
  return Search(Row_::Of(self), conditions, move);
}

// Only rows over tables of the same name are synchronized. The other row's system id is used, so a
// record without one (id 0) gives no record.
static bool SQLiteRow_Synch(Instance * self, Instance * to) {
  if (!to || to->_class != SQLiteRow::_class) return false;
  const char * mine = SQLiteTable::Of(Row_::Of(self)->tbl)->name;
  const char * theirs = SQLiteTable::Of(Row_::Of(to)->tbl)->name;
  if (!mine || !theirs || strcmp(mine, theirs)) return false;
  return SQLiteRow_GoToSysID(self, SQLiteRow_GetSysID(to));
}

// Inserts a record with default values, or with the given ROWID when id is not 0, and makes it the
// current record through byRowID. A ROWID above 2^32 - 1 is moved down, or the record is removed
// again.
static bool SQLiteRow_Add(Instance * self, uint64 id) {
  RowData * r = Row_::Of(self);
  SQLiteTable::Data * t = TableOf(r);
  sqlite3_stmt * insert = id ? r->insertWithID : r->insertStatement;
  if (!insert) return false;
  if (id) sqlite3_bind_int64(insert, 1, (int64)id);
  if (sqlite3_step(insert) != SQLITE_DONE) {
    Reset(insert);
    return false;
  }
  r->rowID = sqlite3_last_insert_rowid(DbOf(r));
  if (r->rowID > 0xFFFFFFFFll) {
    /* Renumber into the first gap above the table's mark. */
    int64 mark = t->rowIDMark;
    sqlite3_bind_int64(r->rowIDsAfter, 1, mark);
    // Example: mark 100 with records 101, 102 and 104 after it ends with mark 102 and the new
    // ROWID 103. The new record itself, above 2^32 - 1, also ends the walk.
    while (r->rowIDsAfter && sqlite3_step(r->rowIDsAfter) == SQLITE_ROW) {
      int64 next = sqlite3_column_int64(r->rowIDsAfter, 0);
      if (next != mark + 1 || next > 0xFFFFFFFFll) break;
      mark = next;
    }
    Reset(r->rowIDsAfter);
    const int64 renumbered = mark + 1;
    bool moved = false;
    if (renumbered <= 0xFFFFFFFFll && r->setRowID) {
      sqlite3_bind_int64(r->setRowID, 1, renumbered);
      sqlite3_bind_int64(r->setRowID, 2, r->rowID);
      moved = sqlite3_step(r->setRowID) == SQLITE_DONE;
      Reset(r->setRowID);
    }
    if (!moved) {
      /* No 32-bit id is free: the record would have no system id. */
      sqlite3_bind_int64(r->deleteStatement, 1, r->rowID);
      sqlite3_step(r->deleteStatement);
      Reset(r->deleteStatement);
      Reset(insert);
      r->rowID = 0;
      r->nil = true;
      return false;
    }
    r->rowID = renumbered;
    // The mark advances so the next renumbering starts its walk from here.
    t->rowIDMark = renumbered;
  }
  Reset(insert);
  r->foundByKey = false;
  r->current = r->byRowID;
  Reset(r->byRowID);
  sqlite3_bind_int64(r->byRowID, 1, r->rowID);
  sqlite3_step(r->byRowID);
  r->nil = false;
  return true;
}

// Removes the record by ROWID and clears rowID, so GetData and SetData refuse until the row moves
// again; the current statement stays where it was.
static bool SQLiteRow_Delete(Instance * self) {
  RowData * r = Row_::Of(self);
  if (!r->rowID || !r->deleteStatement) return false;
  sqlite3_bind_int64(r->deleteStatement, 1, r->rowID);
  int result = sqlite3_step(r->deleteStatement);
  Reset(r->deleteStatement);
  r->rowID = 0;
  return result == SQLITE_DONE;
}

static bool SQLiteRow_GetData(Instance * self, Instance * field, TypedObject * data) {
  RowData * r = Row_::Of(self);
  if (!Usable(field) || !data || !data->data || r->nil || !r->rowID || !r->current) return false;
  return ReadFieldValue(r, field, data);
}

// The UPDATE is prepared on each call because the column name is part of its text; the previous
// one is finalized first. Exactly one changed record counts as success, and writing the primary
// key moves rowID to the new value.
static bool SQLiteRow_SetData(Instance * self, Instance * field, TypedObject data) {
  RowData * r = Row_::Of(self);
  SQLiteTable::Data * t = TableOf(r);
  if (!Usable(field) || !r->rowID || !t->name) return false;
  Finalize(r->setDataStatement);
  r->setDataStatement = PrepareOne(DbOf(r), "UPDATE " + QuoteName(t->name) + " SET " +
                                                QuoteName(SQLiteField::Of(field)->name) + " = ? WHERE ROWID = ?;");
  if (!r->setDataStatement) return false;
  sqlite3_bind_int64(r->setDataStatement, 2, r->rowID);
  if (!BindFieldValue(r->setDataStatement, 1, field, data.data)) return false;
  bool done = sqlite3_step(r->setDataStatement) == SQLITE_DONE;
  Reset(r->setDataStatement);
  bool changed = done && sqlite3_changes(DbOf(r)) == 1;
  if (changed && field == t->primaryKey && data.data) r->rowID = (int64) * (const uint32 *)data.data;
  /* A row read by its id (just added, or gone to) was stepped before the UPDATE: step it again,
     so that what is read next is what was written. */
  if (changed && r->current == r->byRowID && r->byRowID) {
    Reset(r->byRowID);
    sqlite3_bind_int64(r->byRowID, 1, r->rowID);
    sqlite3_step(r->byRowID);
  }
  return changed;
}

// Replaces the free query. A null text only clears it; a query without parameters runs at once and
// lands on its first row.
static bool SQLiteRow_Query(Instance * self, const char * text) {
  RowData * r = Row_::Of(self);
  Reset(r->current);
  // current is cleared when it is the query, so it never points at the finalized statement.
  if (r->current == r->queryStatement) r->current = nullptr;
  Finalize(r->queryStatement);
  if (!text) {
    r->current = nullptr;
    return true;
  }
  r->queryStatement = PrepareOne(DbOf(r), text);
  if (!r->queryStatement) return false;
  r->current = r->queryStatement;
  /* A query with parameters waits for their values; a '?' inside a quoted text is no parameter. */
  if (sqlite3_bind_parameter_count(r->queryStatement) > 0) return true;
  return Land(r, r->queryStatement);
}

/* Makes the query current and ready for a binding. */
static sqlite3_stmt * QueryForBinding(RowData * r) {
  // SQLite only accepts bindings on a reset statement, and bindings survive the reset; the next
  // Select(next) then runs the query from its first row.
  if (!r->queryStatement) return nullptr;
  if (r->current != r->queryStatement) {
    Reset(r->current);
    r->current = r->queryStatement;
  }
  Reset(r->queryStatement);
  return r->queryStatement;
}

static bool SQLiteRow_SetQueryParam(Instance * self, int id, int value) {
  sqlite3_stmt * q = QueryForBinding(Row_::Of(self));
  return q && sqlite3_bind_int(q, id, value) == SQLITE_OK;
}

static bool SQLiteRow_SetQueryParam64(Instance * self, int id, int64 value) {
  sqlite3_stmt * q = QueryForBinding(Row_::Of(self));
  return q && sqlite3_bind_int64(q, id, value) == SQLITE_OK;
}

static bool SQLiteRow_SetQueryParamText(Instance * self, int id, const char * value) {
  sqlite3_stmt * q = QueryForBinding(Row_::Of(self));
  if (!q) return false;
  return (value ? sqlite3_bind_text(q, id, value, (int)strlen(value), SQLITE_TRANSIENT) : sqlite3_bind_null(q, id)) ==
         SQLITE_OK;
}

static bool SQLiteRow_SetQueryParamObject(Instance * self, int id, void * value, Class * type) {
  sqlite3_stmt * q = QueryForBinding(Row_::Of(self));
  if (!q || !type) return false;
  if (!value) return sqlite3_bind_null(q, id) == SQLITE_OK;
  std::string bytes = SerializedBytes(type, value);
  return sqlite3_bind_text(q, id, bytes.data(), (int)bytes.size(), SQLITE_TRANSIENT) == SQLITE_OK;
}

static bool SQLiteRow_BindQueryData(Instance * self, int id, Instance * field, TypedObject value) {
  sqlite3_stmt * q = QueryForBinding(Row_::Of(self));
  return q && BindFieldValue(q, id, field, value.data);
}

// Column 0 of a table statement is the ROWID. The text stays valid only until the statement steps
// or resets again.
static const char * SQLiteRow_GetColumn(Instance * self, int column) {
  sqlite3_stmt * c = Row_::Of(self)->current;
  if (!c || column < 0 || column >= sqlite3_column_count(c)) return nullptr;
  return (const char *)sqlite3_column_text(c, column);
}

/* ---- Making and destroying ---- */

Instance * SQLiteTable_CreateRow(Instance * self) {
  // A table with a list query gets only that statement, its first parameter bound to listName; a
  // plain table gets every ROWID statement. The renumbering statements need only a name. The row
  // starts on the default statement and, from Construct, nil.
  Instance * row = SQLiteRow::New();
  if (!row) return nullptr;
  RowData * r = Row_::Of(row);
  SQLiteTable::Data * t = SQLiteTable::Of(self);
  r->tbl = self;
  sqlite3 * db = ConnectionOf(t->db);
  const std::string T = QuoteName(t->name);
  if (t->listQuery) {
    r->defaultStatement = PrepareOne(db, t->listQuery);
    if (r->defaultStatement && t->listName)
      sqlite3_bind_text(r->defaultStatement, 1, t->listName, -1, SQLITE_TRANSIENT);
  } else {
    r->byRowID = PrepareOne(db, "SELECT ROWID, * FROM " + T + " WHERE ROWID = ?;");
    r->insertStatement = PrepareOne(db, "INSERT INTO " + T + " DEFAULT VALUES;");
    r->insertWithID = PrepareOne(db, "INSERT INTO " + T + " (ROWID) VALUES(?);");
    r->deleteStatement = PrepareOne(db, "DELETE FROM " + T + " WHERE ROWID = ?;");
    r->previousStatement =
        PrepareOne(db, "SELECT ROWID, * FROM " + T + " WHERE ROWID < ? ORDER BY ROWID DESC LIMIT 1;");
    r->nextStatement = PrepareOne(db, "SELECT ROWID, * FROM " + T + " WHERE ROWID > ? ORDER BY ROWID LIMIT 1;");
    // MAX(ROWID) with * returns the columns of that record; an empty table gives one row with a
    // NULL ROWID, which Land reads as no record.
    r->lastStatement = PrepareOne(db, "SELECT MAX(ROWID), * FROM " + T);
    r->defaultStatement = PrepareOne(db, "SELECT ROWID, * FROM " + T + ForwardOrder(t) + ";");
  }
  if (t->name) {
    r->rowIDsAfter = PrepareOne(db, "SELECT ROWID FROM " + T + " WHERE ROWID > ? ORDER BY ROWID");
    r->setRowID = PrepareOne(db, "UPDATE " + T + " SET ROWID = ? WHERE ROWID = ?");
  }
  r->current = r->defaultStatement;
  return row;
}

bool SQLiteRow::Construct(Instance * self) {
  Of(self)->nil = true;
  return true;
}

void SQLiteRow::Destruct(Instance * self) {
  // Every statement is finalized here; current only ever aliases one of them, so it is just
  // cleared.
  Data * r = Of(self);
  for (sqlite3_stmt ** s :
       {&r->defaultStatement, &r->findStatement, &r->findPrevious, &r->findReverse, &r->findNext, &r->byRowID,
        &r->queryStatement, &r->rowIDsAfter, &r->setRowID, &r->lastStatement, &r->previousStatement, &r->nextStatement,
        &r->insertStatement, &r->deleteStatement, &r->setDataStatement, &r->insertWithID})
    Finalize(*s);
  r->current = nullptr;
}

// Exposes tbl as a member and puts each SQLiteRow_ function in its DriverRow slot.
void SQLiteRow::Describe(ClassBuilder<SQLiteRow> & c) {
  c.Member("tbl", "SQLiteTable", &Data::tbl);
  c.Override(DriverRow::Nil, SQLiteRow_Nil);
  c.Override(DriverRow::Select, SQLiteRow_Select);
  c.Override(DriverRow::Find, SQLiteRow_Find);
  c.Override(DriverRow::FindMultiple, SQLiteRow_FindMultiple);
  c.Override(DriverRow::Synch, SQLiteRow_Synch);
  c.Override(DriverRow::Add, SQLiteRow_Add);
  c.Override(DriverRow::Delete, SQLiteRow_Delete);
  c.Override(DriverRow::GetData, SQLiteRow_GetData);
  c.Override(DriverRow::SetData, SQLiteRow_SetData);
  c.Override(DriverRow::GetSysID, SQLiteRow_GetSysID);
  c.Override(DriverRow::GoToSysID, SQLiteRow_GoToSysID);
  c.Override(DriverRow::Query, SQLiteRow_Query);
  c.Override(DriverRow::SetQueryParam, SQLiteRow_SetQueryParam);
  c.Override(DriverRow::SetQueryParam64, SQLiteRow_SetQueryParam64);
  c.Override(DriverRow::SetQueryParamText, SQLiteRow_SetQueryParamText);
  c.Override(DriverRow::SetQueryParamObject, SQLiteRow_SetQueryParamObject);
  c.Override(DriverRow::GetColumn, SQLiteRow_GetColumn);
  c.Override(DriverRow::BindQueryData, SQLiteRow_BindQueryData);
}

}  // namespace zda
