/* SQLite tables and fields: opening a table (its rows, the list of tables, the list of a table's
 * fields), the meta table that records each column's program class, adding fields, indexes and
 * row counts.
 *
 * A table made by other software has no meta rows; its fields are read from its CREATE text
 * (first token the name, unquoted; the next word the type; constraints skipped) and its meta rows
 * written then, so the next open reads them like any other.
 */
#include <sqlite3.h>

#include <cctype>
#include <cstring>
#include <vector>

#include "data/dataAccessInternal.h"
#include "data/dataTypes.h"
#include "data/sqlite/sqliteDriver.h"
#include "data/texts.h"

namespace zda {

using zovra::sys::CopyString;

/* ---- Fields ---- */

void SQLiteField::Destruct(Instance * self) { eSystem_Delete(Of(self)->name); }

// Registers the field's members with the class system and routes the generic Field accessors to
// this data. Name, type and length are private, so other code reads them only through GetName,
// GetType and GetLength.
void SQLiteField::Describe(ClassBuilder<SQLiteField> & c) {
  c.Member("name", "String", &Data::name, zovra::com::privateAccess);
  c.Member("type", "zovra::com::Class", &Data::type, zovra::com::privateAccess);
  c.Member("length", "int", &Data::length, zovra::com::privateAccess);
  c.Member("link", "zovra::com::LinkElement<SQLiteField>", &Data::link);
  c.Member("num", "int", &Data::num);
  c.Member("kind", "int", &Data::kind);
  c.Member("table", "SQLiteTable", &Data::table);
  c.Override(Field::GetName, [](Instance * self) -> const char * { return Of(self)->name; });
  c.Override(Field::GetType, [](Instance * self) { return Of(self)->type; });
  c.Override(Field::GetLength, [](Instance * self) { return Of(self)->length; });
  // The link is filled in when AppendField adds the field to its table's list, so neighbours exist
  // only for fields in that list.
  c.Override(Field::GetPrev, [](Instance * self) { return (Instance *)Of(self)->link.prev; });
  c.Override(Field::GetNext, [](Instance * self) { return (Instance *)Of(self)->link.next; });
  c.Override(Field::GetTable, [](Instance * self) { return Of(self)->table; });
}

/* ---- Tables ---- */

static Instance * FirstField(Instance * table) {
  // A table whose Construct could not make a list has no fields list, and then reports no first
  // field and a count of 0.
  Instance * fields = SQLiteTable::Of(table)->fields;
  return fields ? static_cast<Instance *>(zovra::com::LinkList::Of(fields)->first) : nullptr;
}

static uint FieldsCount(Instance * table) {
  Instance * fields = SQLiteTable::Of(table)->fields;
  return fields ? (uint)zovra::com::LinkList::Of(fields)->count : 0;
}

// The field keeps its own copy of the name, freed in its Destruct. It records the table it belongs
// to and is handed to that table's list. Null comes back only when the instance cannot be made.
static Instance * AppendField(Instance * table, const char * name, Class * type, int length, int num, ColumnKind kind) {
  Instance * field = SQLiteField::New();
  if (!field) return nullptr;
  SQLiteField::Data * f = SQLiteField::Of(field);
  f->name = CopyString(name);
  f->type = type;
  f->length = length;
  f->num = num;
  f->kind = kind;
  f->table = table;
  zovra::com::Container::Add(SQLiteTable::Of(table)->fields, (zovra::com::ElementSlot)(uintptr)field);
  return field;
}

/* Whether the field's class is an Id class naming this table. */
static bool NamesThisTable(Instance * table, Class * type) {
  // Id::_class is tested first because it may be unset; in that case no class counts as an id of
  // this table.
  return Id::_class && type && eClass_IsDerived(type, Id::_class) && IdTableOf(type) == table;
}

static void InsertMetaRow(sqlite3 * db, const char * table, const char * name, const char * type, int length) {
  sqlite3_stmt * insert =
      PrepareOne(db, "INSERT INTO zda_table_fields (Table_Name, Name, Type, Length) VALUES (?, ?, ?, ?);");
  if (!insert) return;
  // SQLITE_TRANSIENT makes SQLite copy each text, so the caller's strings need not outlive the
  // statement.
  sqlite3_bind_text(insert, 1, table, -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(insert, 2, name, -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(insert, 3, type, -1, SQLITE_TRANSIENT);
  sqlite3_bind_int(insert, 4, length);
  sqlite3_step(insert);
  sqlite3_finalize(insert);
}

/* The statement with `name` bound to its one parameter; null when it does not compile. */
static sqlite3_stmt * PrepareWithName(sqlite3 * db, const char * sql, const char * name) {
  sqlite3_stmt * statement = PrepareOne(db, sql);
  if (statement) sqlite3_bind_text(statement, 1, name, -1, SQLITE_TRANSIENT);
  return statement;
}

// Rebuilds a table's fields from its meta rows, numbering them from 0 in the order the SELECT
// returns them.
static void ReadMetaFields(Instance * table) {
  SQLiteTable::Data * t = SQLiteTable::Of(table);
  sqlite3 * db = ConnectionOf(t->db);
  sqlite3_stmt * rows =
      PrepareWithName(db, "SELECT Name, Type, Length FROM zda_table_fields WHERE Table_Name=?;", t->name);
  if (!rows) return;
  int num = 0;
  while (sqlite3_step(rows) == SQLITE_ROW) {
    const char * name = (const char *)sqlite3_column_text(rows, 0);
    // ClassFromTypeText turns the stored class name back into a class; an unknown name gives null,
    // which KindOfClass reports as ColumnKind::none.
    Class * type = ClassFromTypeText((const char *)sqlite3_column_text(rows, 1));
    ColumnKind kind = KindOfClass(type);
    // A serialized column compares by a collation named after its class, so that collation is
    // registered on the connection before any query uses it. CIString is left out because its
    // column uses the built-in NOCASE. type cannot be null here, since a null class never yields
    // serialized.
    if (kind == ColumnKind::serialized && strcmp(type->name, "CIString")) RegisterCollation(t->db, type);
    Instance * field = AppendField(table, name ? name : "", type, sqlite3_column_int(rows, 2), num++, kind);
    /* By name: the id class may still name the table object of an earlier open. */
    Instance * idTable = field && !t->primaryKey && kind != ColumnKind::serialized ? IdTableOf(type) : nullptr;
    const char * idTableName = idTable ? Table::GetName(idTable) : nullptr;
    // Names are compared exactly, and only while no primary key is set, so the first field whose
    // id class names a table called t->name becomes the key.
    if (idTableName && !strcmp(idTableName, t->name)) t->primaryKey = field;
  }
  sqlite3_finalize(rows);
}

// Matches whole words regardless of case: "primary" and "Primary" count, but "PRIMARYKEY" does
// not.
static bool IsTableConstraint(const std::string & word) {
  static const char * const keywords[] = {"CONSTRAINT", "PRIMARY", "UNIQUE", "CHECK", "FOREIGN"};
  for (const char * keyword : keywords)
    if (word.size() == strlen(keyword) && !strncasecmp(word.c_str(), keyword, word.size())) return true;
  return false;
}

/* The column definitions of a CREATE TABLE text: after its first '(' up to the matching ')',
   split at commas outside parentheses and quotes. */
std::vector<ColumnDefinition> ParseCreateText(const char * sql) {
  std::vector<ColumnDefinition> columns;
  // Text with no '(' yields no columns.
  const char * p = sql ? strchr(sql, '(') : nullptr;
  if (!p) return columns;
  p++;
  for (;;) {
    while (*p && isspace((unsigned char)*p)) p++;
    if (!*p || *p == ')') break;
    ColumnDefinition column;
    bool quotedName = false;
    const char open = *p;
    // Names may be quoted with double quotes, backticks, single quotes or square brackets. The
    // quotes are not kept in the name, and quotedName exempts the name from the constraint-keyword
    // test.
    if (open == '"' || open == '`' || open == '\'' || open == '[') {
      const char close = open == '[' ? ']' : open;
      quotedName = true;
      for (p++; *p; p++) {
        if (*p == close) {
          // Inside ", ` or ' quotes, a doubled closing quote stands for one quote character, so
          // "a""b" yields the name a"b. Brackets have no such escape and end at the first ']'.
          if (close != ']' && p[1] == close) {
            column.name += *p++;
            continue;
          }
          p++;
          break;
        }
        column.name += *p;
      }
    } else
      while (*p && !isspace((unsigned char)*p) && *p != ',' && *p != ')' && *p != '(') column.name += *p++;
    while (*p && isspace((unsigned char)*p)) p++;
    while (isalnum((unsigned char)*p) || *p == '_') column.type += *p++;
    /* The rest of the definition: constraints, nested parentheses and quoted texts. */
    int depth = 0;
    // Scanning stops at a comma or ')' only outside nested parentheses, so CHECK (a IN (1,2))
    // stays one definition. Quoted texts are skipped whole, so DEFAULT 'x,y' does not split a
    // column either.
    while (*p && !(depth == 0 && (*p == ',' || *p == ')'))) {
      if (*p == '(')
        depth++;
      else if (*p == ')')
        depth--;
      else if (*p == '\'' || *p == '"' || *p == '`') {
        const char quote = *p++;
        while (*p && *p != quote) p++;
        // An unclosed quote ends the scan at the end of the text.
        if (!*p) break;
      }
      p++;
    }
    // Example: CREATE TABLE t(a INTEGER, b TEXT DEFAULT 'x,y', UNIQUE(a,b)) gives a/INTEGER and
    // b/TEXT. The third definition's unquoted first word UNIQUE marks a table constraint, so it is
    // dropped. A quoted "unique" column would be kept.
    if (!column.name.empty() && (quotedName || !IsTableConstraint(column.name))) columns.push_back(column);
    // Reaching the closing ')' or the end of the text ends the list.
    if (*p != ',') break;
    p++;
  }
  return columns;
}

static void MakeFieldsFromCreate(Instance * table, const char * sql) {
  SQLiteTable::Data * t = SQLiteTable::Of(table);
  sqlite3 * db = ConnectionOf(t->db);
  int num = 0;
  for (const ColumnDefinition & column : ParseCreateText(sql)) {
    const char * typeName = "int";
    ColumnKind kind = ColumnKind::serialized;
    // Type words match exactly and case-sensitively. Anything else, such as integer, VARCHAR or no
    // type at all, keeps the defaults: class int with kind serialized.
    if (column.type == "REAL")
      typeName = "double", kind = ColumnKind::real;
    else if (column.type == "TEXT")
      typeName = "String", kind = ColumnKind::text;
    else if (column.type == "INTEGER")
      typeName = "int", kind = ColumnKind::integer;
    else if (column.type == "BLOB")
      typeName = "char *", kind = ColumnKind::serialized;
    Class * type = eSystem_FindClass(LibraryModule(), typeName);
    // Writing the meta row here means the next open of this table finds meta rows and goes through
    // ReadMetaFields. When the class is not registered, the literal type name is recorded instead.
    InsertMetaRow(db, t->name, column.name.c_str(), type ? type->name : typeName, 0);
    AppendField(table, column.name.c_str(), type, 0, num++, kind);
  }
}

static Instance * NewTable(Instance * database, const char * name) {
  Instance * table = SQLiteTable::New();
  if (!table) return nullptr;
  // The table holds its own reference, apart from its link into the database. List tables get a
  // null name.
  eInstance_IncRef(table);
  SQLiteTable::Of(table)->name = CopyString(name);
  Database_LinkTable(database, table);
  SQLiteTable::Of(table)->db = database;
  return table;
}

Instance * SQLiteDatabase_OpenTable(Instance * self, const char * name, OpenOptions open) {
  sqlite3 * db = ConnectionOf(self);
  Class * string = eSystem_FindClass(LibraryModule(), "String");
  switch (OpenTypeOf(open)) {
  // The list of tables is an unnamed table with one text field, whose query reads table names from
  // sqlite_master and leaves out the meta table.
  case OpenType::tablesList: {
    Instance * table = NewTable(self, nullptr);
    if (!table) return nullptr;
    SQLiteTable::Of(table)->listQuery =
        CopyString("SELECT name FROM sqlite_master WHERE type='table' AND name!='zda_table_fields';");
    AppendField(table, "Name", string, 0, -1, ColumnKind::text);
    return table;
  }
  case OpenType::fieldsList: {
    // The fields list needs a table name, which is kept in listName to be bound to the query's
    // parameter. Its three fields mirror the meta table's Name, Type and Length columns.
    if (!name) return nullptr;
    Instance * table = NewTable(self, nullptr);
    if (!table) return nullptr;
    SQLiteTable::Of(table)->listQuery =
        CopyString("SELECT Name, Type, Length FROM zda_table_fields WHERE Table_Name=?;");
    SQLiteTable::Of(table)->listName = CopyString(name);
    AppendField(table, "Name", string, 0, -1, ColumnKind::text);
    AppendField(table, "Type", eSystem_FindClass(LibraryModule(), "zovra::com::Class"), 0, 0, ColumnKind::text);
    AppendField(table, "Length", eSystem_FindClass(LibraryModule(), "int"), 0, 1, ColumnKind::integer);
    return table;
  }
  case OpenType::tableRows: break;
  default: return nullptr;
  }
  if (!name) return nullptr;
  // One stepped row is enough to show that the table has meta rows.
  sqlite3_stmt * meta = PrepareWithName(db, "SELECT Name FROM zda_table_fields WHERE Table_Name=?;", name);
  bool hasMeta = meta && sqlite3_step(meta) == SQLITE_ROW;
  sqlite3_finalize(meta);
  sqlite3_stmt * master = PrepareWithName(db, "SELECT sql FROM sqlite_master WHERE type='table' AND name=?;", name);
  // The statement stays open because the CREATE text from sqlite3_column_text is valid only until
  // the statement is finalized, which happens after MakeFieldsFromCreate has parsed it.
  bool exists = master && sqlite3_step(master) == SQLITE_ROW;
  Instance * table = nullptr;
  // An existing table with meta rows reads them, and one without parses its CREATE text. A missing
  // table, when creating is allowed, gets needsCreate, so its first AddField issues CREATE TABLE.
  // Under CreateOptions::no a missing table gives null.
  if (exists || CreateOf(open) != CreateOptions::no) {
    table = NewTable(self, name);
    if (table) {
      if (!exists)
        SQLiteTable::Of(table)->needsCreate = true;
      else if (!hasMeta)
        MakeFieldsFromCreate(table, (const char *)sqlite3_column_text(master, 0));
      else
        ReadMetaFields(table);
    }
  }
  // sqlite3_finalize accepts null, so a failed prepare needs no separate check.
  sqlite3_finalize(master);
  return table;
}

static Instance * SQLiteTable_FindField(Instance * self, const char * name) {
  SQLiteTable::Data * t = SQLiteTable::Of(self);
  if (!name) return nullptr;
  // The search is linear with exact, case-sensitive names, and the first match wins.
  for (Instance * field = FirstField(self); field; field = (Instance *)SQLiteField::Of(field)->link.next) {
    SQLiteField::Data * f = SQLiteField::Of(field);
    if (strcmp(f->name, name)) continue;
    // A lookup also makes the found field the primary key when the table has none and the field's
    // id class names this table object.
    if (!t->primaryKey && f->kind != ColumnKind::serialized && NamesThisTable(self, f->type)) t->primaryKey = field;
    return field;
  }
  return nullptr;
}

/* The first field of `table` whose class `type` derives from. */
static Instance * ReferencedField(Instance * table, Class * type) {
  for (Instance * field = Table::GetFirstField(table); field; field = Field::GetNext(field)) {
    Class * fieldType = Field::GetType(field);
    // type must derive from the field's class, so a field of a base class matches an id class
    // derived from it.
    if (fieldType && eClass_IsDerived(type, fieldType)) return field;
  }
  return nullptr;
}

static Instance * SQLiteTable_AddField(Instance * self, const char * name, Class * type, int length) {
  SQLiteTable::Data * t = SQLiteTable::Of(self);
  // Refused without running SQL: a null name or class, a list table (which has no name), or a name
  // already present.
  if (!name || !type || !t->name || SQLiteTable_FindField(self, name)) return nullptr;
  const ColumnKind kind = KindOfClass(type);
  const bool ciString = !strcmp(type->name, "CIString");
  // Serialized classes are stored as TEXT, and their ordering comes from the collation added
  // below.
  const char * word = kind == ColumnKind::integer ? "INTEGER" : kind == ColumnKind::real ? "REAL" : "TEXT";
  // For a table not yet in the database, the first field's statement is CREATE TABLE holding just
  // that column; later fields use ALTER TABLE ADD.
  const bool create = t->needsCreate;
  const std::string T = QuoteName(t->name), F = QuoteName(name), Y = word;
  std::string sql;
  bool primary = false;
  if (kind == ColumnKind::serialized) {
    if (!ciString) RegisterCollation(t->db, type);
    if (ciString)
      sql = create ? "CREATE TABLE " + T + "(" + ColumnName(name) + " " + Y + " COLLATE NOCASE);"
                   : "ALTER TABLE " + T + " ADD " + F + " " + Y + " COLLATE NOCASE;";
    else
      sql = create ? "CREATE TABLE " + T + "(" + ColumnName(name) + " " + Y + " COLLATE " + QuoteText(type->fullName) +
                         ");"
                   : "ALTER TABLE " + T + " ADD " + F + " " + Y + " COLLATE " + QuoteName(type->fullName) + ";";
  } else {
    std::string constraint;
    // An id class naming this table becomes the primary key while none is set. Otherwise the
    // column references the first field of the id class's table whose class the type derives from.
    // With no table or field found, a warning is printed and the column gets no constraint.
    if (Id::_class && eClass_IsDerived(type, Id::_class)) {
      Instance * idTable = IdTableOf(type);
      if (!idTable)
        PrintDataText("WARNING: Table not yet created for class %s\n", type->name);
      else if (!t->primaryKey && idTable == self) {
        primary = true;
        constraint = " PRIMARY KEY";
        if (!create) PrintDataText("WARNING: ALTER TABLE DOESN'T WORK WITH PRIMARY KEY FOR %s\n", t->name);
      } else if (Instance * referenced = ReferencedField(idTable, type))
        constraint =
            " REFERENCES " + QuoteName(Table::GetName(idTable)) + "(" + QuoteName(Field::GetName(referenced)) + ")";
      else
        PrintDataText("WARNING: field not yet created for class %s\n", type->name);
    }
    // Example: adding price, a class whose data type is double, to the existing table Items runs
    // ALTER TABLE `Items` ADD `price` REAL;.
    sql = create ? "CREATE TABLE " + T + "(" + F + " " + Y + constraint + ");"
                 : "ALTER TABLE " + T + " ADD " + F + " " + Y + constraint + ";";
  }
  sqlite3 * db = ConnectionOf(t->db);
  // On failure neither a meta row nor a field is added, and needsCreate stays set.
  if (!RunOne(db, sql)) return nullptr;
  // Cleared only after CREATE succeeds, so later fields take the ALTER path.
  if (create) t->needsCreate = false;
  InsertMetaRow(db, t->name, name, type->name, length);
  // The number is the count before adding, so fields are numbered 0, 1, 2 in the order they were
  // added.
  Instance * field = AppendField(self, name, type, length, (int)FieldsCount(self), kind);
  if (field && primary && !t->primaryKey) t->primaryKey = field;
  return field;
}

static bool SQLiteTable_GenerateIndex(Instance * self, int count, FieldIndex * keys, bool) {
  SQLiteTable::Data * t = SQLiteTable::Of(self);
  // Bad arguments are refused before any table state changes.
  if (count < 0 || (count && !keys)) return false;
  /* A key without a field is refused before the table takes the keys: its rows order by them. */
  for (int i = 0; i < count; i++)
    if (!keys[i].field) return false;
  // The table keeps its own copy of the keys, replacing and freeing any earlier copy; a count of 0
  // clears them.
  FieldIndex * copy = count ? static_cast<FieldIndex *>(eSystem_New((uint)(count * sizeof(FieldIndex)))) : nullptr;
  if (count && !copy) return false;
  if (count) memcpy(copy, keys, count * sizeof(FieldIndex));
  eSystem_Delete(t->indexKeys);
  t->indexKeys = copy;
  t->indexCount = count;

  // Example: table Items with keys price descending and name ascending gives
  // index_Items_price-name+. The name encodes each key's fields and order, so different key sets
  // get different names.
  std::string indexName = std::string("index_") + (t->name ? t->name : "") + "_";
  for (int i = 0; i < count; i++) {
    indexName += Field::GetName(keys[i].field);
    if (keys[i].memberField) indexName += std::string(".") + Field::GetName(keys[i].memberField);
    indexName += keys[i].order == IndexOrder::descending ? "-" : "+";
  }
  // A single key on the primary key runs no SQL and reports success, with the keys already stored
  // above.
  if (count == 1 && keys[0].field == t->primaryKey) return true;
  // IF NOT EXISTS lets a repeated call with the same keys succeed without making a second index.
  std::string sql = "CREATE INDEX IF NOT EXISTS " + QuoteName(indexName.c_str()) + " ON " + QuoteName(t->name) + " (";
  for (int i = 0; i < count; i++) {
    if (i) sql += ", ";
    sql += QuoteName(Field::GetName(keys[i].field)) + (keys[i].order == IndexOrder::descending ? " DESC" : " ASC");
  }
  sql += ");";
  return RunOne(ConnectionOf(t->db), sql);
}

static uint SQLiteTable_GetRowsCount(Instance * self) {
  SQLiteTable::Data * t = SQLiteTable::Of(self);
  // List tables have no name and report 0 rows; a failed prepare or step also gives 0.
  if (!t->name) return 0;
  sqlite3_stmt * count = PrepareOne(ConnectionOf(t->db), "SELECT COUNT(*) FROM " + QuoteName(t->name) + ";");
  uint rows = count && sqlite3_step(count) == SQLITE_ROW ? (uint)sqlite3_column_int64(count, 0) : 0;
  sqlite3_finalize(count);
  return rows;
}

bool SQLiteTable::Construct(Instance * self) {
  // Each table owns one reference to its field list, released in Destruct. The constructor fails
  // when the list cannot be made.
  Instance * fields = eInstance_New(eSystem_FindClass(LibraryModule(), "zovra::com::LinkList<SQLiteField>"));
  if (!fields) return false;
  eInstance_IncRef(fields);
  Of(self)->fields = fields;
  return true;
}

void SQLiteTable::Destruct(Instance * self) {
  Data * t = Of(self);
  eSystem_Delete(t->name);
  eSystem_Delete(t->listQuery);
  eSystem_Delete(t->listName);
  eSystem_Delete(t->indexKeys);
  // The fields in the list are released before the list's own reference is dropped.
  if (t->fields) zovra::com::Container::Free(t->fields);
  eInstance_DecRef(t->fields);
}

// Registers the table's members and binds the Table interface to the functions above; GetFields
// hands out the list itself.
void SQLiteTable::Describe(ClassBuilder<SQLiteTable> & c) {
  c.Member("name", "String", &Data::name);
  c.Member("needsCreate", "bool", &Data::needsCreate);
  c.Member("db", "SQLiteDatabase", &Data::db);
  c.Member("fields", "LinkList<SQLiteField>", &Data::fields);
  c.Member("listQuery", "String", &Data::listQuery);
  c.Member("primaryKey", "SQLiteField", &Data::primaryKey);
  c.Member("indexKeys", "zda::FieldIndex *", &Data::indexKeys);
  c.Member("indexCount", "int", &Data::indexCount);
  c.Member("rowIDMark", "int64", &Data::rowIDMark);
  c.Member("listName", "String", &Data::listName);
  c.Override(Table::GetName, [](Instance * self) -> const char * { return Of(self)->name; });
  c.Override(Table::GetFirstField, FirstField);
  c.Override(Table::GetPrimaryKey, [](Instance * self) { return Of(self)->primaryKey; });
  c.Override(Table::GetFieldsCount, FieldsCount);
  c.Override(Table::GetRowsCount, SQLiteTable_GetRowsCount);
  c.Override(Table::CreateRow, SQLiteTable_CreateRow);
  c.Override(Table::AddField, SQLiteTable_AddField);
  c.Override(Table::FindField, SQLiteTable_FindField);
  c.Override(Table::GenerateIndex, SQLiteTable_GenerateIndex);
  c.Override(Table::GetFields, [](Instance * self) { return Of(self)->fields; });
}

}  // namespace zda
