/* The queue's schema in a real SQLite file, cross-checked with the sqlite3 shell: the tables and
 * meta rows a new file gets, the fields a reopen reads back, tables made by other software, and a
 * file whose names try to break out of their quotes.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>
#include <vector>

#include "tests/data/sqliteFixture.h"

using namespace zovra::com;
using namespace zda;

namespace {

// Adds nothing to SQLiteFixture; each test works with its data source `ds`, the queue tables it
// makes and its `Shell` helper as they stand.
class SQLiteSchemaTest : public SQLiteFixture {};

// What the shell's .schema prints for a new queue file: the meta table first, then the two tables
// in the order they are made, with names in backquotes.
const char * const queueSchema =
    "CREATE TABLE zda_table_fields(Table_Name TEXT, Name TEXT, Type TEXT, Length INT);\n"
    "CREATE TABLE `StudyEntries`(`ID` INTEGER PRIMARY KEY, `Info` TEXT COLLATE `StudyInfo`, `Added Time` TEXT "
    "COLLATE `zovra::sys::DateTime`, `Added UID` TEXT);\n"
    "CREATE TABLE `ImageEntries`(`ID` INTEGER PRIMARY KEY, `Image UID` TEXT, `Study` INTEGER REFERENCES "
    "`StudyEntries`(`ID`), `File Name` TEXT);\n";

// One row per field in the shell's Table_Name|Name|Type|Length form; the Type column keeps the
// short class name (DateTime), while a reopen reports the full name zovra::sys::DateTime, as the
// next test shows.
const char * const queueMetaRows =
    "StudyEntries|ID|StudyEntry|0\n"
    "StudyEntries|Info|StudyInfo|0\n"
    "StudyEntries|Added Time|DateTime|0\n"
    "StudyEntries|Added UID|String|0\n"
    "ImageEntries|ID|ImageEntry|0\n"
    "ImageEntries|Image UID|String|0\n"
    "ImageEntries|Study|StudyEntry|0\n"
    "ImageEntries|File Name|String|0\n";

TEST_F(SQLiteSchemaTest, ANewQueueGetsBothTablesTheirMetaRowsAndNoIndexForThePrimaryKeys) {
  // OutputOf catches what InitSchema prints, so the EXPECT on its result runs inside the lambda.
  std::string output = OutputOf([&] { EXPECT_NE(InitSchema(), nullptr); });
  /* A first run prints nothing: a file that is not there is created without being opened first. */
  EXPECT_EQ(output, "");
  // The primary keys are the ID fields the fixture made.
  EXPECT_EQ(Table::GetPrimaryKey(studyTable), studyID);
  EXPECT_EQ(Table::GetPrimaryKey(imageTable), imageID);
  // The data source is released and nulled before the shell reads the file; closing is what
  // returns the connection to normal locking, as the trace test shows.
  eInstance_DecRef(ds);
  ds = nullptr;
  // No CREATE INDEX appears, so the primary keys got no separate index.
  EXPECT_EQ(Shell(".schema\n"), queueSchema);
  EXPECT_EQ(Shell("SELECT * FROM zda_table_fields;\n"), queueMetaRows);
}

TEST_F(SQLiteSchemaTest, AReopenReadsTheSameFieldsInTheirOrder) {
  ASSERT_NE(InitSchema(), nullptr);
  // The tables go with the released source, so their pointers are cleared before a new source is
  // set up.
  eInstance_DecRef(ds);
  studyTable = imageTable = nullptr;
  SetUpDataSourceAgain();
  // CreateOptions::no opens only a file that exists; the one InitSchema made is there.
  Instance * db = DataSource_OpenDatabase(ds, "queue", CreateOptions::no);
  ASSERT_NE(db, nullptr);
  studyTable = Database::OpenTable(db, "StudyEntries", 257);
  ASSERT_NE(studyTable, nullptr);
  /* Opened again while the id class names the first open's table: recognised by its name. */
  Instance * again = Database::OpenTable(db, "StudyEntries", 257);
  EXPECT_EQ(Table::GetPrimaryKey(again), Table::GetFirstField(again));
  std::string fields;
  // Builds name:type:length; for each field in table order, with ? where a field has no type
  // class.
  for (Instance * f = Table::GetFirstField(studyTable); f; f = Field::GetNext(f))
    fields += std::string(Field::GetName(f)) + ":" + (Field::GetType(f) ? Field::GetType(f)->fullName : "?") + ":" +
              std::to_string(Field::GetLength(f)) + ";";
  // The order is that of the meta rows, and DateTime comes back under its full class name.
  EXPECT_EQ(fields, "ID:StudyEntry:0;Info:StudyInfo:0;Added Time:zovra::sys::DateTime:0;Added UID:String:0;");
  EXPECT_EQ(Table::GetPrimaryKey(studyTable), nullptr); /* the id class named no table at the open */
  // Between the null key above and the check below only this lookup runs, so finding the field is
  // what settles the primary key on the first field.
  EXPECT_EQ(Table::FindField(studyTable, "ID"), Table::GetFirstField(studyTable));
  EXPECT_EQ(Table::GetPrimaryKey(studyTable), Table::GetFirstField(studyTable));
  // Four fields, one per meta row of StudyEntries.
  EXPECT_EQ(Table::GetFieldsCount(studyTable), 4u);
  // A table with neither meta rows nor a CREATE in the file is not opened without the create
  // option.
  EXPECT_EQ(Database::OpenTable(db, "Missing", MakeOpenOptions(OpenType::tableRows)), nullptr);
}

TEST_F(SQLiteSchemaTest, TablesMadeByOtherSoftwareGetTheirMetaRowsOnFirstOpen) {
  // The shell makes an empty meta table and two tables the driver never saw; an empty answer means
  // the script raised no error, since the shell's errors are part of its output.
  EXPECT_EQ(Shell("CREATE TABLE zda_table_fields(Table_Name TEXT, Name TEXT, Type TEXT, Length INT);\n"
                  "CREATE TABLE plain(a TEXT, b INTEGER);\n"
                  "CREATE TABLE strict(\"a b\" TEXT NOT NULL DEFAULT 'x,y', b INTEGER CHECK (b > (0)), c REAL, d BLOB, "
                  "e NUMERIC, PRIMARY KEY(\"a b\", b));\n",
                  "other"),
            "");
  Instance * db = DataSource_OpenDatabase(ds, "other", CreateOptions::no);
  ASSERT_NE(db, nullptr);
  Instance * plain = Database::OpenTable(db, "plain", MakeOpenOptions(OpenType::tableRows));
  Instance * strict = Database::OpenTable(db, "strict", MakeOpenOptions(OpenType::tableRows));
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(strict, nullptr);
  // Column kinds follow the declared SQL types TEXT and INTEGER.
  EXPECT_EQ(SQLiteField::Of(Table::FindField(plain, "a"))->kind, ColumnKind::text);
  EXPECT_EQ(SQLiteField::Of(Table::FindField(plain, "b"))->kind, ColumnKind::integer);
  // Five columns: the table-level PRIMARY KEY(...) clause is no field, and neither the space in "a
  // b" nor the comma in 'x,y' splits a column.
  EXPECT_EQ(Table::GetFieldsCount(strict), 5u);
  eInstance_DecRef(ds);
  ds = nullptr;
  // Meta rows written on the first open, in column order with length 0: TEXT gives String, INTEGER
  // int, REAL double, BLOB char * and NUMERIC int.
  EXPECT_EQ(Shell("SELECT * FROM zda_table_fields;\n", "other"),
            "plain|a|String|0\nplain|b|int|0\n"
            "strict|a b|String|0\nstrict|b|int|0\nstrict|c|double|0\nstrict|d|char *|0\nstrict|e|int|0\n");
}

TEST_F(SQLiteSchemaTest, AHostileFileRunsNoSqlOfItsOwn) {
  // Names hold quotes, backquotes, semicolons and comment dashes, while victim holds one row; that
  // row still being there at the end shows no name was run as SQL.
  const std::string create =
      "CREATE TABLE zda_table_fields(Table_Name TEXT, Name TEXT, Type TEXT, Length INT);\n"
      "CREATE TABLE victim(x TEXT);\n"
      "INSERT INTO victim VALUES('kept');\n"
      "CREATE TABLE \"h'); DROP TABLE victim; --\"(\"a'); DROP TABLE victim; --\" TEXT, \"b`;DROP TABLE victim\" "
      "INTEGER, \"c\"\"d\" REAL);\n"
      "INSERT INTO \"h'); DROP TABLE victim; --\" VALUES('v', 1, 2.5);\n";
  ASSERT_EQ(Shell(create, "hostile"), "");
  Instance * db = DataSource_OpenDatabase(ds, "hostile", CreateOptions::no);
  ASSERT_NE(db, nullptr);
  const char * name = "h'); DROP TABLE victim; --";
  // The raw name opens the table.
  Instance * table = Database::OpenTable(db, name, MakeOpenOptions(OpenType::tableRows));
  ASSERT_NE(table, nullptr);
  // A count of 1 shows the count query reached the table whose name it is.
  EXPECT_EQ(Table::GetRowsCount(table), 1u);
  Instance * row = NewRow(table);
  ASSERT_TRUE(Row_First(row));
  char * text = nullptr;
  // A String read hands back a newly allocated text, which is freed with eSystem_Delete below.
  TypedObject out{ClassNamed("String"), &text};
  EXPECT_TRUE(Row_GetData(row, Table::FindField(table, "a'); DROP TABLE victim; --"), &out));
  EXPECT_STREQ(text, "v");
  eSystem_Delete(text);
  int number = 0;
  ASSERT_NE(Table::FindField(table, "b`;DROP TABLE victim"), nullptr);
  // `number = 7` sets the value in place, and its address is what the TypedObject carries; the
  // column's name holds a backquote.
  EXPECT_TRUE(Row_SetData(row, Table::FindField(table, "b`;DROP TABLE victim"), {ClassNamed("int"), &(number = 7)}));
  // Adding a field writes a meta row under a name with a quote and semicolons, as the last check
  // shows.
  EXPECT_NE(Table::AddField(table, "e');DROP TABLE victim;--", ClassNamed("int"), 0), nullptr);
  // The key is the column whose name holds a double quote, in descending order.
  FieldIndex key{Table::FindField(table, "c\"d"), IndexOrder::descending, nullptr, nullptr, nullptr};
  EXPECT_TRUE(Table_Index(table, 1, &key));
  eInstance_DecRef(row);
  eInstance_DecRef(ds);
  ds = nullptr;
  // victim still holds its one row.
  EXPECT_EQ(Shell("SELECT * FROM victim;\n", "hostile"), "kept\n");
  // The meta rows keep every name unchanged, the added field last.
  EXPECT_EQ(Shell("SELECT Name FROM zda_table_fields;\n", "hostile"),
            "a'); DROP TABLE victim; --\nb`;DROP TABLE victim\nc\"d\ne');DROP TABLE victim;--\n");
}

TEST_F(SQLiteSchemaTest, OpeningOnlyAddsMetaRowsToAForeignFile) {
  const std::string create =
      "CREATE TABLE zda_table_fields(Table_Name TEXT, Name TEXT, Type TEXT, Length INT);\n"
      "CREATE TABLE \"t'`;\"(\"a'`;\" TEXT, b INTEGER);\n"
      "INSERT INTO \"t'`;\" VALUES('x', 1);\n";
  ASSERT_EQ(Shell(create, "foreign"), "");
  // The file as it was before the driver opened it, the base of the expected dump.
  const std::string before = Shell(".dump\n", "foreign");
  Instance * db = DataSource_OpenDatabase(ds, "foreign", CreateOptions::no);
  ASSERT_NE(db, nullptr);
  ASSERT_NE(Database::OpenTable(db, "t'`;", MakeOpenOptions(OpenType::tableRows)), nullptr);
  eInstance_DecRef(ds);
  ds = nullptr;
  std::string expected = before;
  // The only change allowed is two meta rows, which .dump prints just before the CREATE of t'`;
  // with each single quote doubled.
  const std::string metaRows =
      "INSERT INTO zda_table_fields VALUES('t''`;','a''`;','String',0);\n"
      "INSERT INTO zda_table_fields VALUES('t''`;','b','int',0);\n";
  size_t at = expected.find("CREATE TABLE IF NOT EXISTS \"t'`;\"");
  ASSERT_NE(at, std::string::npos);
  expected.insert(at, metaRows);
  EXPECT_EQ(Shell(".dump\n", "foreign"), expected);
}

/* Every statement a connection runs from its open on: an extension SQLite starts on each new
   connection puts the trace hook on it before the driver's first statement. */
std::vector<std::string> traced;
// With SQLITE_TRACE_STMT the last argument is the statement's SQL text as prepared, so bound
// statements show their ? marks; the return value is ignored by SQLite for this event.
int TraceStatement(unsigned, void *, void *, void * text) {
  traced.push_back(static_cast<const char *>(text));
  return 0;
}
// As an auto extension it runs inside each sqlite3_open of this process, before the connection is
// handed back, so the driver's first statement is already traced.
int TraceFromTheOpen(sqlite3 * db, const char **, const sqlite3_api_routines *) {
  sqlite3_trace_v2(db, SQLITE_TRACE_STMT, TraceStatement, nullptr);
  return SQLITE_OK;
}
// While it lives every new connection is traced; its destructor stops that, so connections opened
// by later tests are not hooked.
struct TraceNewConnections {
  TraceNewConnections() { sqlite3_auto_extension(reinterpret_cast<void (*)(void)>(TraceFromTheOpen)); }
  ~TraceNewConnections() { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)(void)>(TraceFromTheOpen)); }
};

/* What `body` made the connections run. */
template <typename Body>
std::vector<std::string> Statements(Body body) {
  // traced is shared by all hooked connections; clearing it first leaves only what the body ran.
  traced.clear();
  body();
  return traced;
}

TEST_F(SQLiteSchemaTest, OpeningDatabasesAndTablesRunsTheDriversStatementsOrTheirBoundForms) {
  TraceNewConnections tracing;
  const std::string createMeta = "CREATE TABLE zda_table_fields(Table_Name TEXT, Name TEXT, Type TEXT, Length INT);";
  // In exclusive locking mode SQLite takes a lock at the first write and keeps it; deleting the
  // dummy row before and after the insert leaves the meta table as it began.
  const std::vector<std::string> lock = {
      "PRAGMA locking_mode=exclusive",
      "DELETE FROM zda_table_fields WHERE Name = 'lockDummy'",
      "INSERT INTO zda_table_fields (Table_Name, Name, Type, Length) VALUES ('lockDummy', 'lockDummy', 'lockDummy', "
      "'lockDummy')",
      "DELETE FROM zda_table_fields WHERE Name = 'lockDummy'",
  };
  // The bound forms: the values given to the ? marks do not show in the trace.
  const std::string metaRows = "SELECT Name FROM zda_table_fields WHERE Table_Name=?;";
  const std::string master = "SELECT sql FROM sqlite_master WHERE type='table' AND name=?;";
  const std::string fields = "SELECT Name, Type, Length FROM zda_table_fields WHERE Table_Name=?;";
  const std::string insertMeta = "INSERT INTO zda_table_fields (Table_Name, Name, Type, Length) VALUES (?, ?, ?, ?);";
  const std::vector<std::string> none;
  using Texts = std::vector<std::string>;

  /* A new file: the meta table, then the write lock. */
  Instance * db = nullptr;
  Texts expected = {createMeta};
  expected.insert(expected.end(), lock.begin(), lock.end());
  EXPECT_EQ(Statements([&] { db = DataSource_OpenDatabase(ds, "traced", CreateOptions::create); }), expected);
  ASSERT_NE(db, nullptr);
  /* A table not in the file yet, made by its first field. */
  Instance * table = nullptr;
  // With the create option on an absent table, both lookups find nothing and nothing is written
  // until a field is added.
  EXPECT_EQ(Statements([&] {
              table = Database::OpenTable(db, "T", MakeOpenOptions(OpenType::tableRows, CreateOptions::create));
            }),
            (Texts{metaRows, master}));
  ASSERT_NE(table, nullptr);
  ASSERT_NE(Table::AddField(table, "a", ClassNamed("String"), 0), nullptr);
  /* A table with meta rows reads them; a missing one is not made without the create option. */
  EXPECT_EQ(Statements([&] { EXPECT_NE(Database::OpenTable(db, "T", MakeOpenOptions(OpenType::tableRows)), nullptr); }),
            (Texts{metaRows, master, fields}));
  EXPECT_EQ(
      Statements([&] { EXPECT_EQ(Database::OpenTable(db, "none", MakeOpenOptions(OpenType::tableRows)), nullptr); }),
      (Texts{metaRows, master}));
  /* The lists run their queries when their rows are read, not at the open. */
  EXPECT_EQ(Statements([&] {
              // The tables list is opened with a null name.
              EXPECT_NE(Database::OpenTable(db, nullptr, MakeOpenOptions(OpenType::tablesList)), nullptr);
              EXPECT_NE(Database::OpenTable(db, "T", MakeOpenOptions(OpenType::fieldsList)), nullptr);
            }),
            none);
  /* Closing leaves the exclusive mode. */
  EXPECT_EQ(Statements([&] {
              eInstance_DecRef(ds);
              ds = nullptr;
            }),
            (Texts{"PRAGMA locking_mode=normal"}));

  /* An existing file: its meta table is there already, so the CREATE is refused while SQLite
     compiles it and never runs; the lock is taken the same way. A table made by other software
     gets a meta row per column. */
  ASSERT_EQ(Shell("CREATE TABLE foreign_made(x TEXT, y INTEGER);\n", "traced"), "");
  SetUpDataSourceAgain();
  EXPECT_EQ(Statements([&] { db = DataSource_OpenDatabase(ds, "traced", CreateOptions::no); }), lock);
  ASSERT_NE(db, nullptr);
  // foreign_made has two columns and no meta rows, hence one insert per column and no fields
  // query.
  EXPECT_EQ(Statements([&] {
              EXPECT_NE(Database::OpenTable(db, "foreign_made", MakeOpenOptions(OpenType::tableRows)), nullptr);
            }),
            (Texts{metaRows, master, insertMeta, insertMeta}));
  eInstance_DecRef(ds);
  ds = nullptr;

  /* Read-only: no lock to take. */
  SetUpDataSourceAgain();
  // Read-only: neither the meta table's CREATE nor the lock is tried.
  EXPECT_EQ(Statements([&] { db = DataSource_OpenDatabase(ds, "traced", CreateOptions::readOnly); }), none);
  ASSERT_NE(db, nullptr);
  // The rows written for foreign_made by the open above are found, so this open reads fields and
  // inserts nothing.
  EXPECT_EQ(Statements([&] {
              EXPECT_NE(Database::OpenTable(db, "foreign_made", MakeOpenOptions(OpenType::tableRows)), nullptr);
            }),
            (Texts{metaRows, master, fields}));
}

TEST(CreateText, ColumnsAreTheFirstTokenAndTheNextWord) {
  // Each case pairs SQL text with its name:type; list. The type is only the next word, so
  // VARCHAR(10,2) gives VARCHAR and DEFAULT ',)' gives DEFAULT; PRIMARY KEY and UNIQUE clauses
  // give no column; names lose their quotes, doubled quotes become one and an unclosed quote still
  // yields a name; no parenthesis or empty text gives nothing.
  struct Case {
    const char * sql;
    const char * columns;
  } cases[] = {
      {"CREATE TABLE t(a TEXT, b INTEGER)", "a:TEXT;b:INTEGER;"},
      {"CREATE TABLE t(\"a b\" TEXT NOT NULL, `c``d` REAL CHECK (c > (1)), [e] BLOB)", "a b:TEXT;c`d:REAL;e:BLOB;"},
      {"CREATE TABLE t(a, b DEFAULT ',)', PRIMARY KEY(a, b), UNIQUE (b))", "a:;b:DEFAULT;"},
      {"CREATE TABLE t(x VARCHAR(10,2), y", "x:VARCHAR;y:;"},
      {"CREATE TABLE t", ""},
      {"CREATE TABLE t(\"unclosed", "unclosed:;"},
      {"", ""},
  };
  for (const Case & c : cases) {
    std::string columns;
    for (const ColumnDefinition & d : ParseCreateText(c.sql)) columns += d.name + ":" + d.type + ";";
    EXPECT_EQ(columns, c.columns) << c.sql;
  }
  // A null text gives an empty list.
  EXPECT_TRUE(ParseCreateText(nullptr).empty());
}

}  // namespace
