/* The queue's schema in a real SQLite file, cross-checked with the sqlite3 shell: the tables and
 * meta rows a new file gets, the fields a reopen reads back, tables made by other software, and a
 * file whose names try to break out of their quotes.
 */
#include <gtest/gtest.h>

#include "tests/data/sqliteFixture.h"

using namespace zovra::com;
using namespace zda;

namespace {

class SQLiteSchemaTest : public SQLiteFixture {};

const char * const queueSchema =
    "CREATE TABLE zda_table_fields(Table_Name TEXT, Name TEXT, Type TEXT, Length INT);\n"
    "CREATE TABLE `StudyEntries`(`ID` INTEGER PRIMARY KEY, `Info` TEXT COLLATE `StudyInfo`, `Added Time` TEXT "
    "COLLATE `zovra::sys::DateTime`, `Added UID` TEXT);\n"
    "CREATE TABLE `ImageEntries`(`ID` INTEGER PRIMARY KEY, `Image UID` TEXT, `Study` INTEGER REFERENCES "
    "`StudyEntries`(`ID`), `File Name` TEXT);\n";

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
  std::string output = OutputOf([&] { EXPECT_NE(InitSchema(), nullptr); });
  EXPECT_EQ(output.rfind("ZDASQLite: Can't open database (" + Path("queue.sqlite") + "): ", 0), 0u) << output;
  EXPECT_EQ(Table::GetPrimaryKey(studyTable), studyID);
  EXPECT_EQ(Table::GetPrimaryKey(imageTable), imageID);
  eInstance_DecRef(ds);
  ds = nullptr;
  EXPECT_EQ(Shell(".schema\n"), queueSchema);
  EXPECT_EQ(Shell("SELECT * FROM zda_table_fields;\n"), queueMetaRows);
}

TEST_F(SQLiteSchemaTest, AReopenReadsTheSameFieldsInTheirOrder) {
  ASSERT_NE(InitSchema(), nullptr);
  eInstance_DecRef(ds);
  studyTable = imageTable = nullptr;
  SetUpDataSourceAgain();
  Instance * db = DataSource_OpenDatabase(ds, "queue", CreateOptions::no);
  ASSERT_NE(db, nullptr);
  studyTable = Database::OpenTable(db, "StudyEntries", 257);
  ASSERT_NE(studyTable, nullptr);
  /* Opened again while the id class names the first open's table: recognised by its name. */
  Instance * again = Database::OpenTable(db, "StudyEntries", 257);
  EXPECT_EQ(Table::GetPrimaryKey(again), Table::GetFirstField(again));
  std::string fields;
  for (Instance * f = Table::GetFirstField(studyTable); f; f = Field::GetNext(f))
    fields += std::string(Field::GetName(f)) + ":" + (Field::GetType(f) ? Field::GetType(f)->fullName : "?") + ":" +
              std::to_string(Field::GetLength(f)) + ";";
  EXPECT_EQ(fields, "ID:StudyEntry:0;Info:StudyInfo:0;Added Time:zovra::sys::DateTime:0;Added UID:String:0;");
  EXPECT_EQ(Table::GetPrimaryKey(studyTable), nullptr); /* the id class named no table at the open */
  EXPECT_EQ(Table::FindField(studyTable, "ID"), Table::GetFirstField(studyTable));
  EXPECT_EQ(Table::GetPrimaryKey(studyTable), Table::GetFirstField(studyTable));
  EXPECT_EQ(Table::GetFieldsCount(studyTable), 4u);
  EXPECT_EQ(Database::OpenTable(db, "Missing", MakeOpenOptions(OpenType::tableRows)), nullptr);
}

TEST_F(SQLiteSchemaTest, TablesMadeByOtherSoftwareGetTheirMetaRowsOnFirstOpen) {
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
  EXPECT_EQ(SQLiteField::Of(Table::FindField(plain, "a"))->kind, ColumnKind::text);
  EXPECT_EQ(SQLiteField::Of(Table::FindField(plain, "b"))->kind, ColumnKind::integer);
  EXPECT_EQ(Table::GetFieldsCount(strict), 5u);
  eInstance_DecRef(ds);
  ds = nullptr;
  EXPECT_EQ(Shell("SELECT * FROM zda_table_fields;\n", "other"),
            "plain|a|String|0\nplain|b|int|0\n"
            "strict|a b|String|0\nstrict|b|int|0\nstrict|c|double|0\nstrict|d|char *|0\nstrict|e|int|0\n");
}

TEST_F(SQLiteSchemaTest, AHostileFileRunsNoSqlOfItsOwn) {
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
  Instance * table = Database::OpenTable(db, name, MakeOpenOptions(OpenType::tableRows));
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(Table::GetRowsCount(table), 1u);
  Instance * row = NewRow(table);
  ASSERT_TRUE(Row_First(row));
  char * text = nullptr;
  TypedObject out{ClassNamed("String"), &text};
  EXPECT_TRUE(Row_GetData(row, Table::FindField(table, "a'); DROP TABLE victim; --"), &out));
  EXPECT_STREQ(text, "v");
  eSystem_Delete(text);
  int number = 0;
  ASSERT_NE(Table::FindField(table, "b`;DROP TABLE victim"), nullptr);
  EXPECT_TRUE(Row_SetData(row, Table::FindField(table, "b`;DROP TABLE victim"), {ClassNamed("int"), &(number = 7)}));
  EXPECT_NE(Table::AddField(table, "e');DROP TABLE victim;--", ClassNamed("int"), 0), nullptr);
  FieldIndex key{Table::FindField(table, "c\"d"), IndexOrder::descending, nullptr, nullptr, nullptr};
  EXPECT_TRUE(Table_Index(table, 1, &key));
  eInstance_DecRef(row);
  eInstance_DecRef(ds);
  ds = nullptr;
  EXPECT_EQ(Shell("SELECT * FROM victim;\n", "hostile"), "kept\n");
  EXPECT_EQ(Shell("SELECT Name FROM zda_table_fields;\n", "hostile"),
            "a'); DROP TABLE victim; --\nb`;DROP TABLE victim\nc\"d\ne');DROP TABLE victim;--\n");
}

TEST_F(SQLiteSchemaTest, OpeningOnlyAddsMetaRowsToAForeignFile) {
  const std::string create =
      "CREATE TABLE zda_table_fields(Table_Name TEXT, Name TEXT, Type TEXT, Length INT);\n"
      "CREATE TABLE \"t'`;\"(\"a'`;\" TEXT, b INTEGER);\n"
      "INSERT INTO \"t'`;\" VALUES('x', 1);\n";
  ASSERT_EQ(Shell(create, "foreign"), "");
  const std::string before = Shell(".dump\n", "foreign");
  Instance * db = DataSource_OpenDatabase(ds, "foreign", CreateOptions::no);
  ASSERT_NE(db, nullptr);
  ASSERT_NE(Database::OpenTable(db, "t'`;", MakeOpenOptions(OpenType::tableRows)), nullptr);
  eInstance_DecRef(ds);
  ds = nullptr;
  std::string expected = before;
  const std::string metaRows =
      "INSERT INTO zda_table_fields VALUES('t''`;','a''`;','String',0);\n"
      "INSERT INTO zda_table_fields VALUES('t''`;','b','int',0);\n";
  size_t at = expected.find("CREATE TABLE IF NOT EXISTS \"t'`;\"");
  ASSERT_NE(at, std::string::npos);
  expected.insert(at, metaRows);
  EXPECT_EQ(Shell(".dump\n", "foreign"), expected);
}

TEST(CreateText, ColumnsAreTheFirstTokenAndTheNextWord) {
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
  EXPECT_TRUE(ParseCreateText(nullptr).empty());
}

}  // namespace
