/* ZDB databases, tables and fields: opening and creating files, the exclusive lock, the tables
 * list, shared table states, field definitions in the "fields" folder, the row counts file, and
 * memory databases.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "system/errorLog.h"
#include "tests/data/zdbFixture.h"

using namespace zovra::com;
using namespace zda;

namespace {

using ZDBDatabaseTest = ZDBFixture;

TEST_F(ZDBDatabaseTest, OpeningMissingFileFailsAndCreateMakesItWithTablesList) {
  // Logging goes to standard output only while the failing open runs, so OutputOf can capture the
  // message; it is switched off again right after.
  zovra::sys::SetLoggingMode(zovra::sys::LoggingMode::stdOut, nullptr);
  EXPECT_EQ(OutputOf([&] { EXPECT_EQ(Open("db"), nullptr); }),
            "Database file (" + Path("db.zdb") + ") could not be opened.\n");
  zovra::sys::SetLoggingMode(zovra::sys::LoggingMode::noLogging, nullptr);
  // Opening without create must not leave a file behind.
  EXPECT_EQ(ReadFileBytes(Path("db.zdb")), "<missing>");
  Instance * db = Create("db");
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(std::string(Database::GetName(db)), Path("db.zdb"));
  // A fresh archive holds only the "-" folder, whose "tables" folder starts with no entries;
  // Entries lists names in chain order.
  EXPECT_EQ(Entries(db, "-"), std::vector<std::string>{"tables"});
  EXPECT_EQ(Entries(db, "-/tables"), std::vector<std::string>{});
  Instance * names = Database::GetTables(db);
  EXPECT_EQ(StringArray_Count(names), 0);
  // CloseAll replaces the file data source, which releases this database so the same file can be
  // opened again.
  CloseAll();
  /* The name given with its extension is not given it twice. */
  Instance * again = Open("db.zdb");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(std::string(Database::GetName(again)), Path("db.zdb"));
}

TEST_F(ZDBDatabaseTest, AnOpenDatabaseLocksItsFile) {
  ASSERT_NE(Create("db"), nullptr);
  // A second ZDB data source on the same scratch folder is refused the database while the first
  // source holds it open, and gets it once CloseAll has released it.
  Instance * other = NewDataSource("ZDB", scratch.c_str());
  EXPECT_EQ(DataSource_OpenDatabase(other, "db", CreateOptions::no), nullptr);
  CloseAll();
  EXPECT_NE(DataSource_OpenDatabase(other, "db", CreateOptions::no), nullptr);
  // NewDataSource took an extra reference for the caller, so the test releases this source itself.
  eInstance_DecRef(other);
}

TEST_F(ZDBDatabaseTest, FileThatIsNoArchiveIsRefusedWithItsMessage) {
  // The file's content is plainly not an archive, and the refused open must leave those bytes
  // unchanged.
  ASSERT_TRUE(WriteFileBytes(Path("junk.zdb"), "not an archive at all"));
  std::string out = OutputOf([&] { EXPECT_EQ(Open("junk"), nullptr); });
  EXPECT_EQ(out, "Invalid, corrupted or in use (" + Path("junk.zdb") + ") database file.\n");
  EXPECT_EQ(ReadFileBytes(Path("junk.zdb")), "not an archive at all");
}

TEST_F(ZDBDatabaseTest, NewTableHasNoFieldsAndFieldDefinitionsAreStored) {
  Instance * db = Create();
  // OpenTable creates the table unless told otherwise.
  Instance * table = OpenTable(db, "People");
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(std::string(Table::GetName(table)), "People");
  EXPECT_EQ(Table::GetFirstField(table), nullptr);
  EXPECT_EQ(Table::GetFieldsCount(table), 0u);
  EXPECT_EQ(Table::GetRowsCount(table), 0u);
  // A new table gets its own folder, which starts with just a "fields" folder.
  EXPECT_EQ(Entries(db, "People"), std::vector<std::string>{"fields"});

  Instance * name = Table::AddField(table, "Name", ClassNamed("String"), 40);
  Instance * age = Table::AddField(table, "Age", ClassNamed("int"), 0);
  ASSERT_NE(name, nullptr);
  ASSERT_NE(age, nullptr);
  EXPECT_EQ(Table::GetFieldsCount(table), 2u);
  EXPECT_EQ(Table::FindField(table, "Age"), age);
  // FindField matches names case-sensitively, so "age" finds nothing.
  EXPECT_EQ(Table::FindField(table, "age"), nullptr);
  EXPECT_EQ(Field::GetTable(name), table);
  std::vector<std::string> fieldFiles = Entries(db, "People/fields");
  // Entries gives chain order, so the names are sorted before comparing.
  std::sort(fieldFiles.begin(), fieldFiles.end());
  // Each field gets a numbered definition file next to the folder's rowsCount file.
  EXPECT_EQ(fieldFiles, (std::vector<std::string>{"1", "2", "rowsCount"}));
  /* c = 3, slots 16, 21, 28: "Name", "String", 40. */
  EXPECT_EQ(Hex(Bytes(db, "People/fields/1")),
            "00 00 00 03 10 00 00 00 15 00 00 00 1c 00 00 00 4e 61 6d 65 00 53 74 72 69 6e 67 00 00 00 00 28");
  // The fields folder and the tables list each keep a rowsCount file, like the ones
  // RowsCountFileEdit writes: two fields added, one table listed.
  EXPECT_EQ(Hex(Bytes(db, "People/fields/rowsCount")), "00 00 00 02 00 00 00 00");
  EXPECT_EQ(Hex(Bytes(db, "-/tables/rowsCount")), "00 00 00 01 00 00 00 00");

  CloseAll();
  db = Open();
  // Create is off here, so the table must come back from what was stored.
  table = OpenTable(db, "People", false);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(Table::GetFieldsCount(table), 2u);
  // Fields come back in the order they were added, with their type and length.
  Instance * first = Table::GetFirstField(table);
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(Field::GetName(first), "Name");
  EXPECT_EQ(Field::GetType(first), ClassNamed("String"));
  EXPECT_EQ(Field::GetLength(first), 40);
  EXPECT_STREQ(Field::GetName(Field::GetNext(first)), "Age");
  EXPECT_EQ(Field::GetType(Field::GetNext(first)), ClassNamed("int"));
}

TEST_F(ZDBDatabaseTest, TablesOpenOnlyWhenListedOrCreated) {
  Instance * db = Create();
  zovra::sys::SetLoggingMode(zovra::sys::LoggingMode::stdOut, nullptr);
  // A missing table with create off is logged and not opened, and it is not added to the tables
  // list.
  EXPECT_EQ(OutputOf([&] { EXPECT_EQ(OpenTable(db, "Missing", false), nullptr); }),
            "Table (Missing) does not exist.\n");
  zovra::sys::SetLoggingMode(zovra::sys::LoggingMode::noLogging, nullptr);
  ASSERT_NE(OpenTable(db, "B"), nullptr);
  ASSERT_NE(OpenTable(db, "A"), nullptr);
  Instance * names = Database::GetTables(db);
  ASSERT_EQ(StringArray_Count(names), 2);
  // Tables are listed in the order they were created, not by name.
  EXPECT_STREQ(StringArray_At(names, 0), "B");
  EXPECT_STREQ(StringArray_At(names, 1), "A");
  /* Names that would reach into other folders are no tables'. */
  for (const char * name : {"A/fields", "-\\tables", ""}) EXPECT_EQ(OpenTable(db, name), nullptr) << name;
  EXPECT_EQ(StringArray_Count(Database::GetTables(db)), 2);
}

TEST_F(ZDBDatabaseTest, TwoTableObjectsShareOneState) {
  Instance * db = Create();
  Instance * one = OpenTable(db, "T");
  // A second open gives a distinct table object that shares the first one's state, so fields and
  // rows added through one show through the other.
  Instance * two = OpenTable(db, "T", false);
  ASSERT_NE(two, nullptr);
  ASSERT_NE(one, two);
  EXPECT_EQ(ZDBTable::Of(one)->state, ZDBTable::Of(two)->state);
  Instance * field = Table::AddField(one, "X", ClassNamed("int"), 0);
  EXPECT_EQ(Table::FindField(two, "X"), field);
  EXPECT_EQ(Table::GetFieldsCount(two), 1u);
  // NewRow holds an extra reference, and Drop unbinds the row and releases it.
  Instance * row = NewRow(one);
  ASSERT_TRUE(Row_Add(row));
  EXPECT_EQ(Table::GetRowsCount(two), 1u);
  Drop(row);
}

TEST_F(ZDBDatabaseTest, RowsCountFileEditInitWritesNothingAndAddWritesCounts) {
  // A memory database lets the test edit its archive directly, with no file on disk.
  Instance * db = Memory();
  ASSERT_NE(db, nullptr);
  Instance * archive = ZDBDatabase::Of(db)->archive;
  ASSERT_TRUE(MakeFolder(archive, "F"));
  // Both counts start at 7 to show that init overwrites them with zero.
  int allocated = 7, deleted = 7;
  uint position = 0;
  // For a folder with no rowsCount file, init reports zero counts and position 0, and it creates
  // no file.
  EXPECT_TRUE(RowsCountFileEdit(archive, "F", RowsCountFileAction::init, &allocated, &deleted, &position));
  EXPECT_EQ(allocated, 0);
  EXPECT_EQ(deleted, 0);
  EXPECT_EQ(position, 0u);
  EXPECT_EQ(Entries(db, "F"), std::vector<std::string>{});
  const struct {
    RowsCountFileAction action;
    const char * bytes;
  } steps[] = {{RowsCountFileAction::add, "00 00 00 01 00 00 00 00"},
               {RowsCountFileAction::add, "00 00 00 02 00 00 00 00"},
               {RowsCountFileAction::del, "00 00 00 02 00 00 00 01"},
               {RowsCountFileAction::reuse, "00 00 00 02 00 00 00 00"}};
  // Each action rewrites the file: add raises the first count, del raises the second, and reuse
  // lowers the second again. Position is nonzero from the first write on.
  for (const auto & step : steps) {
    EXPECT_TRUE(RowsCountFileEdit(archive, "F", step.action, &allocated, &deleted, &position));
    EXPECT_NE(position, 0u);
    EXPECT_EQ(Hex(Bytes(db, "F/rowsCount")), step.bytes);
  }
  EXPECT_EQ(Entries(db, "F"), std::vector<std::string>{"rowsCount"});
}

TEST_F(ZDBDatabaseTest, MemoryDatabasesAreIndependentAndEmpty) {
  Instance * first = Memory();
  ASSERT_NE(first, nullptr);
  // A memory database has no name.
  EXPECT_EQ(Database::GetName(first), nullptr);
  Instance * table = OpenTable(first, "T");
  Instance * row = NewRow(table);
  ASSERT_TRUE(Row_Add(row));
  Drop(row);
  // Opening "any" again gives a new, empty database; the table made in the first one is not seen
  // here.
  Instance * second = Memory();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(StringArray_Count(Database::GetTables(second)), 0);
  EXPECT_EQ(OpenTable(second, "T", false), nullptr);
  EXPECT_EQ(StringArray_Count(Database::GetTables(first)), 1);
}

TEST_F(ZDBDatabaseTest, FieldWhoseDefinitionIsMissingKeepsItsPlaceAndRefusesEveryUse) {
  Instance * db = Create();
  Instance * table = OpenTable(db, "T");
  Table::AddField(table, "Lost", ClassNamed("String"), 0);
  Table::AddField(table, "Kept", ClassNamed("int"), 0);
  // The first field's definition file is deleted while the database is open, so only the reopen
  // meets the loss.
  ASSERT_TRUE(DeleteArchiveFile(ZDBDatabase::Of(db)->archive, "T/fields", "1"));
  CloseAll();
  db = Open();
  zovra::sys::SetLoggingMode(zovra::sys::LoggingMode::stdOut, nullptr);
  // This message has no trailing newline, unlike the other logged errors.
  EXPECT_EQ(OutputOf([&] { table = OpenTable(db, "T", false); }), "Error reading field");
  zovra::sys::SetLoggingMode(zovra::sys::LoggingMode::noLogging, nullptr);
  ASSERT_NE(table, nullptr);
  // The lost field still counts and keeps its first place, but it has no name and no type.
  EXPECT_EQ(Table::GetFieldsCount(table), 2u);
  Instance * lost = Table::GetFirstField(table);
  EXPECT_EQ(Field::GetName(lost), nullptr);
  EXPECT_EQ(Field::GetType(lost), nullptr);
  Instance * kept = Table::FindField(table, "Kept");
  ASSERT_EQ(kept, Field::GetNext(lost));
  Instance * row = NewRow(table);
  ASSERT_TRUE(Row_Add(row));
  // Writing to the lost field fails, and so does reading it, which Text reports as "-".
  EXPECT_FALSE(SetText(row, lost, "x"));
  EXPECT_EQ(Text(row, lost), "-");
  ASSERT_TRUE(SetInt(row, kept, 4));
  EXPECT_EQ(Int(row, kept), 4);
  // The first added row's record is stored as file "1" in the table's folder.
  EXPECT_EQ(Hex(Bytes(db, "T/1")), "00 00 00 02 00 00 00 00 0c 00 00 00 00 00 00 04");
  int four = 4;
  // Finding rows by the lost field fails, even for a value that the kept field holds.
  EXPECT_FALSE(Row_Find(row, lost, MoveOptions::first, MatchOptions::nil, {ClassNamed("int"), &four}));
  FieldIndex key{lost, IndexOrder::ascending, nullptr, nullptr, nullptr};
  // An index on the lost field still builds, with rows ordered by row number alone.
  EXPECT_TRUE(Table::GenerateIndex(table, 1, &key, false)) << "ordered by row number alone";
  Drop(row);
}

TEST_F(ZDBDatabaseTest, ObjectsHeldPastTheDatabaseAnswerNothing) {
  Instance * db = Create();
  Instance * table = OpenTable(db, "T");
  Instance * field = Table::AddField(table, "X", ClassNamed("int"), 0);
  Instance * row = NewRow(table);
  ASSERT_TRUE(Row_Add(row));
  // Extra references keep the field and the table alive after CloseAll releases the database.
  eInstance_IncRef(field);
  eInstance_IncRef(table);
  EXPECT_EQ(Field::GetTable(field), table);
  CloseAll();
  // Once the database is gone, held objects answer null, zero or false, and the row loses its
  // table.
  EXPECT_EQ(Field::GetTable(field), nullptr);
  EXPECT_EQ(Row::tbl.Get(row), nullptr) << "rows are unbound";
  EXPECT_FALSE(Row_Add(row));
  EXPECT_EQ(Table::GetName(table), nullptr);
  EXPECT_EQ(Table::GetRowsCount(table), 0u);
  EXPECT_EQ(Table::FindField(table, "X"), nullptr);
  EXPECT_EQ(Table::AddField(table, "Y", ClassNamed("int"), 0), nullptr);
  EXPECT_EQ(Table::CreateRow(table), nullptr);
  FieldIndex key{field, IndexOrder::ascending, nullptr, nullptr, nullptr};
  EXPECT_FALSE(Table::GenerateIndex(table, 1, &key, true));
  Drop(row);
  // These release the extra references taken before CloseAll.
  eInstance_DecRef(table);
  eInstance_DecRef(field);
}

// HearBufferSize counts its calls here.
int bufferSizeHeard = 0;
void HearBufferSize(void *) { bufferSizeHeard++; }

/* The database's buffer settings pass to its archive, and their watchers hear of each set once,
   as every property's do. */
TEST_F(ZDBDatabaseTest, BufferSettingsTellTheirWatchersOncePerSet) {
  Instance * db = Create("db");
  ASSERT_NE(db, nullptr);
  Class * dbClass = db->_class;
  // Both properties share one watcher, so the counter totals the sets of both.
  eProperty_SelfWatch(dbClass, "bufferSize", HearBufferSize);
  eProperty_SelfWatch(dbClass, "bufferRead", HearBufferSize);
  // The counter is zeroed just before the sets, so only they are counted.
  bufferSizeHeard = 0;
  ZDBDatabase::bufferSize.Set(db, 4096);
  EXPECT_EQ(bufferSizeHeard, 1);
  // bufferRead is set through its property's Set pointer, cast to the uint setter form rather than
  // through a typed wrapper, and its watcher still hears it once.
  reinterpret_cast<void (*)(Instance *, uint)>(ZDBDatabase::bufferRead.property->Set)(db, 512);
  EXPECT_EQ(bufferSizeHeard, 2);
}

}  // namespace
