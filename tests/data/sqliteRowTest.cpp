/* Rows of a real SQLite file: a study and its pages written, counted, searched, deleted and read
 * again after a reopen, checked against the sqlite3 shell both ways; the write lock a connection
 * holds; moves through descending indexes, renumbering below 2^32, empty tables and rows on no
 * record.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <vector>

#include "data/ui/tableEditor.h"
#include "object/serialization/serialization.h"
#include "tests/data/sqliteFixture.h"

using namespace zovra::com;
using namespace zda;

namespace {

// Adds helpers for reading and writing page rows and for adding whole studies.
class SQLiteRowTest : public SQLiteFixture {
 public:
  /* The page's "Image UID" on the row's record, or "-" on none. */
  std::string ImageUID(Instance * row) {
    char * text = nullptr;
    TypedObject out{ClassNamed("String"), &text};
    // Row_GetData fails when the row is on no record, which gives "-". A record whose field holds
    // no text gives "(null)" instead.
    if (!Row_GetData(row, imageUID, &out)) return "-";
    std::string uid = text ? text : "(null)";
    // The text filled in by Row_GetData belongs to the caller, so it is deleted once copied into
    // the answer.
    eSystem_Delete(text);
    return uid;
  }
  bool SetText(Instance * row, Instance * field, const char * text) {
    // The String's pointer is passed as is; the cast only drops const.
    return Row_SetData(row, field, {ClassNamed("String"), (void *)text});
  }
  /* A study with `pages` pages; answers the study's id. */
  uint AddStudy(int pages, const char * uid) {
    Instance * study = NewRow(studyTable);
    EXPECT_TRUE(Row_Add(study));
    // Row_Add has just made the record, so sysID is the new study's id, which its pages point back
    // to.
    uint id = Row::sysID.Get(study);
    Instance * info = StudyInfo::New();
    StudyInfo::Of(info)->studyUID = zovra::sys::CopyString(uid);
    StudyInfo::Of(info)->year = 2026;
    StudyInfo::Of(info)->sex = 'F';
    EXPECT_TRUE(Row_SetData(study, studyInfo, {StudyInfo::_class, info}));
    // The local StudyInfo is deleted as soon as it has been written.
    eInstance_Delete(info);
    zovra::sys::DateTime when{2026, zovra::sys::december, 14, 21, 5, 0, zovra::sys::DayOfTheWeek::monday, 347};
    EXPECT_TRUE(Row_SetData(study, addedTime, {ClassNamed("zovra::sys::DateTime"), &when}));
    EXPECT_TRUE(SetText(study, addedUID, uid));
    // The row is unbound from its table before the reference NewRow took is dropped; NewRow
    // describes the row as held by both.
    Row::tbl.Set(study, nullptr);
    eInstance_DecRef(study);
    Instance * page = NewRow(imageTable);
    for (int i = 1; i <= pages; i++) {
      EXPECT_TRUE(Row_Add(page));
      EXPECT_TRUE(SetText(page, imageUID, (std::string(uid) + "." + std::to_string(i)).c_str()));
      EXPECT_TRUE(Row_SetData(page, imageStudy, {StudyEntry::_class, &id}));
    }
    Row::tbl.Set(page, nullptr);
    eInstance_DecRef(page);
    return id;
  }
};

TEST_F(SQLiteRowTest, AStudyAndItsPagesAreCountedFoundDeletedAndReadAfterAReopen) {
  /* A new queue is made without a word. */
  ASSERT_EQ(OutputOf([&] { InitSchema(); }), "");
  AddStudy(1, "1.2.3");
  // The first study gets id 1 and page ROWID 1, so this study is id 2 with page ROWIDs 2 to 4. The
  // shell output below relies on these numbers.
  uint study = AddStudy(3, "1.2.4");
  Instance * count = NewRow(imageTable);
  // The '?' is bound by Row_SetQueryParam64 and run by Row_Select. Column 0 answers the count as
  // text.
  EXPECT_TRUE(Row_Query(count, "SELECT COUNT(ROWID) FROM ImageEntries WHERE Study = ?"));
  EXPECT_TRUE(Row_SetQueryParam64(count, 1, study));
  EXPECT_TRUE(Row_Select(count, MoveOptions::first));
  EXPECT_STREQ(Row_GetColumn(count, 0), "3");
  // rowsCount counts the rows of the query just set: the three pages of study 2.
  Row::query.Set(count, "SELECT ROWID FROM ImageEntries WHERE Study = 2");
  EXPECT_EQ(Row::rowsCount.Get(count), 3u);

  Instance * page = NewRow(imageTable);
  TypedObject byStudy{StudyEntry::_class, &study};
  // Finding by Study from the middle lands on the first match in ROWID order.
  ASSERT_TRUE(Row_Find(page, imageStudy, MoveOptions::middle, MatchOptions::nil, byStudy));
  EXPECT_EQ(ImageUID(page), "1.2.4.1");
  EXPECT_TRUE(Row_Next(page));
  EXPECT_EQ(ImageUID(page), "1.2.4.2");
  EXPECT_TRUE(Row_Previous(page));
  EXPECT_EQ(ImageUID(page), "1.2.4.1");
  // A Previous past the first match fails and leaves the row on no record (nil).
  EXPECT_FALSE(Row_Previous(page));
  EXPECT_TRUE(Row::nil.Get(page));
  EXPECT_TRUE(Row_Next(page)); /* from nil: the first match again */
  EXPECT_EQ(ImageUID(page), "1.2.4.1");
  EXPECT_TRUE(Row_Delete(page));
  EXPECT_EQ(ImageUID(page), "-"); /* no record after a delete */
  // The row lost its record in the first delete, so a second delete has nothing to remove.
  EXPECT_FALSE(Row_Delete(page));
  ASSERT_TRUE(Row_Find(page, imageStudy, MoveOptions::middle, MatchOptions::nil, byStudy));
  EXPECT_EQ(ImageUID(page), "1.2.4.2");
  EXPECT_TRUE(Row_Delete(page));
  // Releasing the data source lets the shell write to the file. While a connection holds the file,
  // the shell gets "database is locked" (see the lock test).
  eInstance_DecRef(ds);
  ds = nullptr;

  /* The shell reads what the driver wrote, and writes what the driver reads. */
  EXPECT_EQ(Shell("SELECT ROWID, `Image UID`, Study FROM ImageEntries;\n"), "1|1.2.3.1|1\n4|1.2.4.3|2\n");
  // Info and Added Time are stored as blobs, compared here as hex against the driver's serialised
  // forms.
  EXPECT_EQ(Shell("SELECT hex(Info), hex(`Added Time`), `Added UID` FROM StudyEntries WHERE ID = 2;\n"),
            "312E322E3400000007EA0046|000007EA0000000B0000000E000000150000000500000000000000010000015B|1.2.4\n");
  // A page for study 2 written by the shell, which the reopened driver must find after 1.2.4.3.
  EXPECT_EQ(Shell("INSERT INTO ImageEntries (`Image UID`, Study, `File Name`) VALUES ('shell.1', 2, 'C:\\p');\n"), "");

  SetUpDataSourceAgain();
  // The file now exists, so InitSchema opens it without creating and finds the fields already
  // there.
  ASSERT_NE(InitSchema(), nullptr);
  page = NewRow(imageTable);
  ASSERT_TRUE(Row_Find(page, imageStudy, MoveOptions::middle, MatchOptions::nil, byStudy));
  EXPECT_EQ(ImageUID(page), "1.2.4.3");
  EXPECT_TRUE(Row_Next(page));
  EXPECT_EQ(ImageUID(page), "shell.1");
  EXPECT_FALSE(Row_Next(page));
  Instance * studies = NewRow(studyTable);
  ASSERT_TRUE(Row_Find(studies, studyID, MoveOptions::middle, MatchOptions::nil, byStudy));
  Instance * info = nullptr;
  TypedObject out{StudyInfo::_class, &info};
  // Row_GetData makes a new StudyInfo in `info`, and the caller deletes it.
  ASSERT_TRUE(Row_GetData(studies, studyInfo, &out));
  ASSERT_NE(info, nullptr);
  EXPECT_STREQ(StudyInfo::Of(info)->studyUID, "1.2.4");
  EXPECT_EQ(StudyInfo::Of(info)->year, 2026);
  eInstance_Delete(info);
  zovra::sys::DateTime when{};
  TypedObject whenOut{ClassNamed("zovra::sys::DateTime"), &when};
  ASSERT_TRUE(Row_GetData(studies, addedTime, &whenOut));
  EXPECT_EQ(when.year, 2026);
  EXPECT_EQ(when.hour, 21);
  // Finding by ID, the primary key, finds only one record.
  EXPECT_FALSE(Row_Next(studies)); /* a search through the primary key finds one record */
}

TEST_F(SQLiteRowTest, AFileHeldForWritingIsLockedForOthers) {
  // The first pass creates the queue file; the second releases that connection and opens the now
  // existing file from a new data source.
  for (bool existing : {false, true}) {
    if (existing) {
      eInstance_DecRef(ds);
      SetUpDataSourceAgain();
    }
    Instance * db = nullptr;
    OutputOf([&] { db = InitSchema(); });
    ASSERT_NE(db, nullptr) << existing;
    // While this connection holds the file, a write from the shell is refused with "database is
    // locked".
    EXPECT_NE(Shell("INSERT INTO zda_table_fields VALUES ('x', 'x', 'x', 0);\n").find("database is locked"),
              std::string::npos)
        << existing;
    // A second writing open of the same file answers null without printing; being in use is not
    // reported as a failure.
    EXPECT_EQ(OutputOf([&] { EXPECT_EQ(DataSource_OpenDatabase(ds, "queue", CreateOptions::no), nullptr); }), "");
    Instance * reader = nullptr;
    EXPECT_EQ(OutputOf([&] { reader = DataSource_OpenDatabase(ds, "queue", CreateOptions::readOnly); }), "");
    EXPECT_NE(reader, nullptr); /* read-only opens skip the lock test */
  }
  // Once the data source is released, the same shell insert goes through silently.
  eInstance_DecRef(ds);
  ds = nullptr;
  EXPECT_EQ(Shell("INSERT INTO zda_table_fields VALUES ('x', 'x', 'x', 0);\n"), "");
}

TEST_F(SQLiteRowTest, OpenFailuresOtherThanInUseArePrinted) {
  // 4096 'g' bytes are no SQLite file, so the open fails and its reason is printed with the file's
  // path.
  ASSERT_TRUE(WriteFileBytes(Path("garbage.sqlite"), std::string(4096, 'g')));
  std::string output = OutputOf([&] { EXPECT_EQ(DataSource_OpenDatabase(ds, "garbage", CreateOptions::no), nullptr); });
  EXPECT_EQ(output, "ZDASQLite: Can't open database (" + Path("garbage.sqlite") + "): file is not a database\n");
  // An empty name cannot be created, yet nothing is printed for it.
  EXPECT_EQ(OutputOf([&] { EXPECT_EQ(DataSource_OpenDatabase(ds, "", CreateOptions::create), nullptr); }), "");
}

TEST_F(SQLiteRowTest, MovesOfANewRowAndOfRowsOnNoRecord) {
  OutputOf([&] { InitSchema(); });
  Instance * row = NewRow(imageTable);
  /* Empty table: nothing anywhere, and no record to read, write or delete. */
  EXPECT_FALSE(Row_Next(row));
  EXPECT_FALSE(Row_Previous(row));
  EXPECT_FALSE(Row_Last(row));
  EXPECT_TRUE(Row::nil.Get(row));
  // A row on no record has sysID 0 and reads, writes and deletes nothing.
  EXPECT_EQ(Row::sysID.Get(row), 0u);
  EXPECT_EQ(ImageUID(row), "-");
  EXPECT_FALSE(SetText(row, imageUID, "x"));
  EXPECT_FALSE(Row_Delete(row));
  EXPECT_EQ(Table::GetRowsCount(imageTable), 0u);
  AddStudy(3, "9");
  Instance * fresh = NewRow(imageTable);
  // A fresh row's Next goes to the first record; a fresh row's Previous, below, goes to the last.
  EXPECT_TRUE(Row_Next(fresh));
  EXPECT_EQ(ImageUID(fresh), "9.1");
  Instance * last = NewRow(imageTable);
  EXPECT_TRUE(Row_Previous(last));
  EXPECT_EQ(ImageUID(last), "9.3");
  EXPECT_TRUE(Row_Previous(last));
  EXPECT_EQ(ImageUID(last), "9.2");
  /* After a delete a re-positioning Next starts again at the first record. */
  EXPECT_TRUE(Row_Delete(last));
  // After deleting 9.2, Next starts again from the first record, 9.1.
  EXPECT_TRUE(Row_Next(last));
  EXPECT_EQ(ImageUID(last), "9.1");
  // Synch puts `fresh` on `last`'s record, ROWID 1.
  EXPECT_TRUE(Row_Synch(fresh, last));
  EXPECT_EQ(Row::sysID.Get(fresh), 1u);
  /* Moving the primary key moves the record. */
  uint moved = 77;
  // Writing ID, the primary key, renumbers the record from 1 to 77, and sysID follows.
  EXPECT_TRUE(Row_SetData(fresh, imageID, {ImageEntry::_class, &moved}));
  EXPECT_EQ(Row::sysID.Get(fresh), 77u);
  // Setting sysID places the row on record 77, the moved 9.1.
  Row::sysID.Set(fresh, 77);
  EXPECT_EQ(ImageUID(fresh), "9.1");
  EXPECT_FALSE(Row_Query(fresh, "SELECT nonsense FROM"));
  // ROWIDs 3 and 77 remain, so the descending query starts at 77.
  EXPECT_TRUE(Row_Query(fresh, "SELECT ROWID FROM ImageEntries ORDER BY ROWID DESC"));
  EXPECT_STREQ(Row_GetColumn(fresh, 0), "77");
  /* A '?' inside a quoted text is no parameter: the query lands at once. */
  EXPECT_TRUE(Row_Query(fresh, "SELECT ROWID FROM ImageEntries WHERE 'why?' <> '' ORDER BY ROWID DESC"));
  EXPECT_STREQ(Row_GetColumn(fresh, 0), "77");
  // A query that fails to compile leaves the row with no current statement.
  EXPECT_FALSE(Row_Query(fresh, "SELECT nonsense FROM"));
  EXPECT_TRUE(Row_Next(fresh)); /* no current statement: the default one */
  // With the default statement in ROWID order, the first record is ROWID 3 (9.3), ahead of 77.
  EXPECT_EQ(ImageUID(fresh), "9.3");
}

TEST_F(SQLiteRowTest, NewRecordsAreRenumberedBelowTwoToThe32) {
  OutputOf([&] { InitSchema(); });
  Instance * row = NewRow(imageTable);
  // Explicit ids 1, 2, 4 and 2^32 - 1 leave no id above the largest free, so later Adds fill the
  // gaps below.
  ASSERT_TRUE(Row_AddID(row, 1));
  ASSERT_TRUE(Row_AddID(row, 2));
  ASSERT_TRUE(Row_AddID(row, 4));
  ASSERT_TRUE(Row_AddID(row, 0xFFFFFFFFull));
  EXPECT_EQ(Row::sysID.Get(row), 0xFFFFFFFFu);
  struct Case {
    uint id;
  } expected[] = {{3}, {5}, {6}};
  for (const Case & c : expected) {
    ASSERT_TRUE(Row_Add(row));
    EXPECT_EQ(Row::sysID.Get(row), c.id);
    EXPECT_FALSE(Row::nil.Get(row));
  }
}

TEST_F(SQLiteRowTest, IdsAboveTwoToThe31AreStoredAsTheUnsignedNumbersTheyAre) {
  OutputOf([&] { InitSchema(); });
  // Ids on both sides of 2^31 must not come back negative from a signed 32-bit reading.
  const uint ids[] = {0x7FFFFFFFu, 0x80000000u, 0xC0000001u, 0xFFFFFFFEu};
  Instance * studies = NewRow(studyTable);
  Instance * pages = NewRow(imageTable);
  for (uint id : ids) {
    ASSERT_TRUE(Row_AddID(studies, id));
    EXPECT_EQ(Row::sysID.Get(studies), id);
    ASSERT_TRUE(Row_Add(pages));
    ASSERT_TRUE(Row_SetData(pages, imageStudy, {StudyEntry::_class, &id}));
  }
  Row::tbl.Set(studies, nullptr);
  Row::tbl.Set(pages, nullptr);
  eInstance_DecRef(ds);
  ds = nullptr;

  const std::string numbers = "2147483647\n2147483648\n3221225473\n4294967294\n";
  EXPECT_EQ(Shell("SELECT ROWID FROM StudyEntries ORDER BY ROWID;\n"), numbers);
  EXPECT_EQ(Shell("SELECT Study FROM ImageEntries ORDER BY ROWID;\n"), numbers);
  // 4294967295 is 0xFFFFFFFF, stored by the shell and found below by the driver as a uint.
  EXPECT_EQ(Shell("INSERT INTO ImageEntries (`Image UID`, Study) VALUES ('shell', 4294967295);\n"), "");

  SetUpDataSourceAgain();
  ASSERT_NE(InitSchema(), nullptr);
  studies = NewRow(studyTable);
  pages = NewRow(imageTable);
  for (uint id : ids) {
    TypedObject key{StudyEntry::_class, &id};
    ASSERT_TRUE(Row_Find(studies, studyID, MoveOptions::middle, MatchOptions::nil, key)) << id;
    EXPECT_EQ(Row::sysID.Get(studies), id);
    ASSERT_TRUE(Row_Find(pages, imageStudy, MoveOptions::middle, MatchOptions::nil, key)) << id;
    uint read = 0;
    TypedObject out{StudyEntry::_class, &read};
    ASSERT_TRUE(Row_GetData(pages, imageStudy, &out));
    EXPECT_EQ(read, id);
  }
  uint last = 0xFFFFFFFFu;
  ASSERT_TRUE(Row_Find(pages, imageStudy, MoveOptions::middle, MatchOptions::nil, {StudyEntry::_class, &last}));
  EXPECT_EQ(ImageUID(pages), "shell");
}

TEST_F(SQLiteRowTest, AddFailsAndLeavesNoRecordWhenNoRowIdBelowTwoToThe32IsFree) {
  OutputOf([&] { InitSchema(); });
  eInstance_DecRef(ds);
  ds = nullptr;
  /* Every ROWID from 2^32 - 16 up to 2^32 - 1 taken, and one above: SQLite's next is 2^32 + 1. */
  EXPECT_EQ(Shell("WITH RECURSIVE n(id) AS (SELECT 4294967280 UNION ALL SELECT id + 1 FROM n WHERE id < 4294967296)\n"
                  "INSERT INTO ImageEntries (ROWID, `Image UID`) SELECT id, 'filled' FROM n;\n"),
            "");
  SetUpDataSourceAgain();
  ASSERT_NE(InitSchema(), nullptr);
  /* Filling all 2^32 - 1 ids in a file is out of reach: the table starts its search for a free
     id where an earlier search of it would have stopped, below the filled stretch. */
  SQLiteTable::Of(imageTable)->rowIDMark = 4294967279ll;
  Instance * row = NewRow(imageTable);
  // The failed Add leaves the row nil, with sysID 0 and no new record: the count stays 17.
  EXPECT_FALSE(Row_Add(row));
  EXPECT_TRUE(Row::nil.Get(row));
  EXPECT_EQ(Row::sysID.Get(row), 0u);
  EXPECT_EQ(ImageUID(row), "-");
  EXPECT_EQ(Table::GetRowsCount(imageTable), 17u);
  /* Once an id is free again, Add takes it. */
  uint freed = 4294967290u;
  ASSERT_TRUE(Row_Find(row, imageID, MoveOptions::middle, MatchOptions::nil, {ImageEntry::_class, &freed}));
  ASSERT_TRUE(Row_Delete(row));
  // The deleted 4294967290 is the one free id, so Add takes it and the count is 17 again.
  ASSERT_TRUE(Row_Add(row));
  EXPECT_EQ(Row::sysID.Get(row), freed);
  Row::tbl.Set(row, nullptr);
  eInstance_DecRef(ds);
  ds = nullptr;
  // The maximum stays 2^32, the row the driver never uses.
  EXPECT_EQ(Shell("SELECT COUNT(*), MAX(ROWID) FROM ImageEntries;\n"), "17|4294967296\n");
}

TEST_F(SQLiteRowTest, DescendingKeysOrderSearchesBothWays) {
  OutputOf([&] { InitSchema(); });
  // Four studies with no pages, so that pages can point at studies 1 and 2.
  for (int i = 0; i < 4; i++) AddStudy(0, "x");
  Instance * row = NewRow(imageTable);
  /* Two pages of study 1 and three of study 2, added out of their name order. */
  const struct {
    uint study;
    const char * uid;
  } pages[] = {{1, "b"}, {2, "c"}, {1, "a"}, {2, "e"}, {2, "d"}};
  for (const auto & p : pages) {
    ASSERT_TRUE(Row_Add(row));
    ASSERT_TRUE(SetText(row, imageUID, p.uid));
    uint study = p.study;
    ASSERT_TRUE(Row_SetData(row, imageStudy, {StudyEntry::_class, &study}));
  }
  /* A key without a field is refused and leaves the table's order as it was. */
  FieldIndex missing[] = {{nullptr, IndexOrder::ascending, nullptr, nullptr, nullptr}};
  EXPECT_FALSE(Table_Index(imageTable, 1, missing));
  FieldIndex keys[] = {{imageUID, IndexOrder::descending, nullptr, nullptr, nullptr}};
  // With a descending key on Image UID, walking the table reads the UIDs in reverse order.
  ASSERT_TRUE(Table_Index(imageTable, 1, keys));
  Instance * walk = NewRow(imageTable);
  std::string order;
  while (Row_Next(walk)) order += ImageUID(walk);
  EXPECT_EQ(order, "edcba");
  uint two = 2;
  Instance * find = NewRow(imageTable);
  // Study 2's pages, c, e and d, are ordered by the index as e, d, c, so the Find lands on e.
  ASSERT_TRUE(Row_Find(find, imageStudy, MoveOptions::middle, MatchOptions::nil, {StudyEntry::_class, &two}));
  EXPECT_EQ(ImageUID(find), "e");
  EXPECT_TRUE(Row_Next(find));
  EXPECT_EQ(ImageUID(find), "d");
  EXPECT_TRUE(Row_Previous(find));
  ASSERT_EQ(ImageUID(find), "e");
  std::string forwards = ImageUID(find);
  while (Row_Next(find)) forwards += ImageUID(find);
  EXPECT_EQ(forwards, "edc");
  std::string backwards;
  while (Row_Previous(find)) backwards += ImageUID(find);
  // The forward walk ends nil, so Previous starts at the last match, c, and climbs back to e
  // before it fails.
  EXPECT_EQ(backwards, "cde"); /* from nil: the last match, then back to the first */
}

/* ---- Custom functions ---- */

struct Shout : RuntimeClass<Shout> {
  static constexpr ClassDeclaration declaration{"Shout", "zda::SQLCustomFunction", normalClass};
  struct Data {
    char * last;
  };
  static char * Function(Instance * self, char * text) {
    // The text of the last result stays with the object: the previous one is freed, and the
    // returned pointer is owned by this member.
    eSystem_Delete(Of(self)->last);
    Of(self)->last = zovra::sys::CopyString(text);
    // The cast to unsigned char keeps bytes above 0x7F from reaching toupper as negative values.
    for (char * c = Of(self)->last; c && *c; c++) *c = (char)toupper((unsigned char)*c);
    return Of(self)->last;
  }
  static void Destruct(Instance * self) { eSystem_Delete(Of(self)->last); }
  static void Describe(ClassBuilder<Shout> & c) { c.Method("String function(String text)", Function); }
};

struct AddInts : RuntimeClass<AddInts> {
  static constexpr ClassDeclaration declaration{"AddInts", "zda::SQLCustomFunction", normalClass};
  // Two int arguments, so a call with one argument does not compile (see the cases below).
  static int Function(Instance *, int a, int b) { return a + b; }
  static void Describe(ClassBuilder<AddInts> & c) { c.Method("int function(int a, int b)", Function); }
};

struct Halve : RuntimeClass<Halve> {
  static constexpr ClassDeclaration declaration{"Halve", "zda::SQLCustomFunction", normalClass};
  // Halving 5 gives 2.5, answered as a real.
  static double Function(Instance *, double x) { return x / 2; }
  static void Describe(ClassBuilder<Halve> & c) { c.Method("double function(double x)", Function); }
};

struct Varying : RuntimeClass<Varying> {
  static constexpr ClassDeclaration declaration{"Varying", "zda::SQLCustomFunction", normalClass};
  static int Function(Instance *, int) { return 0; }
  // A variadic prototype: CreateCustomFunction refuses it.
  static void Describe(ClassBuilder<Varying> & c) { c.Method("int function(int count, ...)", Function); }
};

struct DateResult : RuntimeClass<DateResult> {
  static constexpr ClassDeclaration declaration{"DateResult", "zda::SQLCustomFunction", normalClass};
  static zovra::sys::DateTime Function(Instance *) { return {}; }
  // A DateTime result: CreateCustomFunction refuses it.
  static void Describe(ClassBuilder<DateResult> & c) { c.Method("zovra::sys::DateTime function()", Function); }
};

TEST_F(SQLiteRowTest, CustomFunctionsAreCalledFromSqlWithTheirDeclaredArguments) {
  ASSERT_TRUE((RegisterRuntimeClasses<Shout, AddInts, Halve, Varying, DateResult>(app)));
  Instance * db = nullptr;
  OutputOf([&] { db = InitSchema(); });
  ASSERT_NE(db, nullptr);
  Instance *shout = Shout::New(), *add = AddInts::New(), *halve = Halve::New();
  // The function objects are held until the connection has closed, since it may call them until
  // then.
  for (Instance * f : {shout, add, halve}) eInstance_IncRef(f);
  EXPECT_TRUE(Database::CreateCustomFunction(db, "shout", shout));
  EXPECT_TRUE(Database::CreateCustomFunction(db, "addints", add));
  EXPECT_TRUE(Database::CreateCustomFunction(db, "halve", halve));
  Instance * refused = Varying::New();
  eInstance_IncRef(refused);
  EXPECT_FALSE(Database::CreateCustomFunction(db, "varying", refused));
  Instance * date = DateResult::New();
  eInstance_IncRef(date);
  EXPECT_FALSE(Database::CreateCustomFunction(db, "dateresult", date));

  Instance * row = NewRow(imageTable);
  const struct {
    const char * query;
    const char * column; /* null: the query does not compile */
  } cases[] = {{"SELECT 0, shout('quiet')", "QUIET"},  {"SELECT 0, addints(40, 2)", "42"},
               {"SELECT 0, addints(-5, 2)", "-3"},     {"SELECT 0, halve(5)", "2.5"},
               {"SELECT 0, shout('a', 'b')", nullptr}, {"SELECT 0, addints(1)", nullptr},
               {"SELECT 0, varying(1)", nullptr}};
  for (const auto & c : cases) {
    if (!c.column) {
      EXPECT_FALSE(Row_Query(row, c.query)) << c.query;
      continue;
    }
    EXPECT_TRUE(Row_Query(row, c.query)) << c.query;
    // Each query's first column is a constant 0, and the function's result is read from column 1.
    EXPECT_STREQ(Row_GetColumn(row, 1), c.column) << c.query;
  }
  // After the last call, the object still holds the result it returned.
  EXPECT_STREQ(Shout::Of(shout)->last, "QUIET"); /* its own copy, still its own */
  Row::tbl.Set(row, nullptr);
  eInstance_DecRef(row);
  eInstance_DecRef(ds); /* the connection goes before the function objects */
  ds = nullptr;
  for (Instance * f : {shout, add, halve, refused, date}) eInstance_DecRef(f);
}

/* A function whose prototype names a class nowhere registered. */
struct UnknownWord : RuntimeClass<UnknownWord> {
  static constexpr ClassDeclaration declaration{"UnknownWord", "zda::SQLCustomFunction", normalClass};
  static int Function(Instance *, void *) { return 0; }
  // Nowhere is not registered, so the prototype's argument names no class and the function is
  // refused.
  static void Describe(ClassBuilder<UnknownWord> & c) { c.Method("int function(Nowhere x)", Function); }
};

/* A member of a serialised column compared in SQL without case and accents: the function's
   prototype reads "String function(NT pn)", and NT is the class its instantiation names. */
TEST_F(SQLiteRowTest, AMemberOfASerialisedColumnIsComparedFolded) {
  ASSERT_TRUE((RegisterRuntimeClasses<UnknownWord>(app)));
  Instance * db = nullptr;
  OutputOf([&] { db = InitSchema(); });
  ASSERT_NE(db, nullptr);
  const char * const lastNames[] = {"MULLER", "M\xC3\xBCller", "Mueller", "Schmidt", nullptr, "m\xC3\xBCLLER"};
  Instance * study = NewRow(studyTable);
  for (const char * lastName : lastNames) {
    ASSERT_TRUE(Row_Add(study));
    Instance * info = StudyInfo::New();
    StudyInfo::Of(info)->studyUID = zovra::sys::CopyString("1.2");
    StudyInfo::Of(info)->lastName = zovra::sys::CopyString(lastName);
    const bool written = Row_SetData(study, studyInfo, {StudyInfo::_class, info});
    eInstance_Delete(info);
    ASSERT_TRUE(written);
    // Added UID keeps the last name, or "-" for the null one, and the queries below list this
    // column.
    ASSERT_TRUE(SetText(study, addedUID, lastName ? lastName : "-"));
  }
  Row::tbl.Set(study, nullptr);
  eInstance_DecRef(study);

  // An instantiation of GetMemberString reading StudyInfo's lastName member. NoCaseAccent is given
  // to SQL as fold.
  Instance * lastName = eInstance_New(ClassNamed("zda::GetMemberString<StudyInfo, name = StudyInfo::lastName>"));
  Instance * fold = NoCaseAccent::New();
  Instance * nowhere = eInstance_New(ClassNamed("zda::GetMemberString<Nowhere>"));
  Instance * unknown = UnknownWord::New();
  ASSERT_TRUE(lastName && fold && nowhere && unknown);
  for (Instance * f : {lastName, fold, nowhere, unknown}) eInstance_IncRef(f);
  EXPECT_TRUE(Database::CreateCustomFunction(db, "lastname", lastName));
  EXPECT_TRUE(Database::CreateCustomFunction(db, "fold", fold));
  /* A type argument naming no class, and a word naming none, are refused. */
  EXPECT_FALSE(Database::CreateCustomFunction(db, "nowhere", nowhere));
  EXPECT_FALSE(Database::CreateCustomFunction(db, "unknown", unknown));

  Instance * row = NewRow(studyTable);
  const auto listed = [&](const char * query, const char * typed) {
    std::string found;
    // "(refused)" means the query did not compile or its parameter could not be bound. Otherwise
    // it answers the column 0 texts, joined by commas.
    if (!Row_Query(row, query) || !Row_SetQueryParamText(row, 1, typed)) return std::string("(refused)");
    for (bool on = Row_Next(row); on; on = Row_Next(row))
      found += std::string(found.empty() ? "" : ",") + Row_GetColumn(row, 0);
    return found;
  };
  // Folding each side makes MULLER, Müller and mÜLLER equal; Mueller stays a different name.
  const char * const equal = "SELECT \"Added UID\" FROM StudyEntries WHERE lastname(Info) = fold(?) ORDER BY ROWID";
  const char * const like = "SELECT \"Added UID\" FROM StudyEntries WHERE lastname(Info) LIKE ? ORDER BY ROWID";
  const struct {
    const char * query;
    const char * typed;
    const char * found;
  } cases[] = {
      {equal, "m\xC3\xBCller", "MULLER,M\xC3\xBCller,m\xC3\xBCLLER"},
      {equal, "MULLER", "MULLER,M\xC3\xBCller,m\xC3\xBCLLER"},
      {equal, "mueller", "Mueller"},
      {equal, "", "-"},
      {like, "%ll%", "MULLER,M\xC3\xBCller,Mueller,m\xC3\xBCLLER"},
      {like, "%\xC3\xBC%", ""},
      {"SELECT \"Added UID\" FROM StudyEntries WHERE nowhere(Info) = ?", "x", "(refused)"},
  };
  for (const auto & c : cases) EXPECT_EQ(listed(c.query, c.typed), c.found) << c.query << " " << c.typed;
  Row::tbl.Set(row, nullptr);
  eInstance_DecRef(row);
  eInstance_DecRef(ds); /* the connection goes before the function objects */
  ds = nullptr;
  for (Instance * f : {lastName, fold, nowhere, unknown}) eInstance_DecRef(f);
}

}  // namespace

namespace {

/* The text of every statement the connection runs, as SQLite's trace hook reports it. */
std::vector<std::string> traced;
// SQLITE_TRACE_STMT hands over the statement's unexpanded text as the last argument, so bound
// values show as '?'.
int Trace(unsigned, void *, void *, void * text) {
  traced.push_back(static_cast<const char *>(text));
  return 0;
}

TEST_F(SQLiteRowTest, StatementsAreThePartsTextsOrTheirBoundForms) {
  Instance * db = nullptr;
  OutputOf([&] { db = InitSchema(); });
  ASSERT_NE(db, nullptr);
  AddStudy(2, "t");
  // Tracing starts after the schema and study are made, so only the statements of the calls below
  // are recorded.
  sqlite3_trace_v2(ConnectionOf(db), SQLITE_TRACE_STMT, Trace, nullptr);
  traced.clear();
  Instance * row = NewRow(imageTable);
  uint study = 1;
  Row_Next(row);
  Row_Find(row, imageStudy, MoveOptions::middle, MatchOptions::nil, {StudyEntry::_class, &study});
  Row_Next(row);
  Row_Previous(row);
  Row_Select(row, MoveOptions::nil);
  Row_Previous(row);
  Row_Last(row);
  Row_Previous(row);
  Row_Next(row);
  Row_Add(row);
  SetText(row, imageUID, "u");
  Row_Delete(row);
  Table::GetRowsCount(imageTable);
  // Tracing stops before the comparison, so no later statement is added to `traced`.
  sqlite3_trace_v2(ConnectionOf(db), 0, nullptr, nullptr);
  const std::string T = "`ImageEntries`";
  const std::vector<std::string> expected = {
      "SELECT ROWID, * FROM " + T + " ORDER BY ROWID;",
      "SELECT ROWID, * FROM " + T + " WHERE `Study` = ? ORDER BY ROWID;",
      "SELECT ROWID, * FROM " + T + " WHERE `Study` = ? AND (`ID` < ? OR (`ID` = ? AND (0))) ORDER BY `ID` DESC;",
      "SELECT ROWID, * FROM " + T + " WHERE `Study` = ? AND (`ID` < ? OR (`ID` = ? AND (0))) ORDER BY `ID` DESC;",
      "SELECT MAX(ROWID), * FROM " + T,
      "SELECT ROWID, * FROM " + T + " WHERE ROWID < ? ORDER BY ROWID DESC LIMIT 1;",
      "SELECT ROWID, * FROM " + T + " WHERE ROWID > ? ORDER BY ROWID LIMIT 1;",
      "INSERT INTO " + T + " DEFAULT VALUES;",
      "SELECT ROWID, * FROM " + T + " WHERE ROWID = ?;",
      "UPDATE " + T + " SET `Image UID` = ? WHERE ROWID = ?;",
      /* the row just added is read again, so that it answers what was written */
      "SELECT ROWID, * FROM " + T + " WHERE ROWID = ?;",
      "DELETE FROM " + T + " WHERE ROWID = ?;",
      "SELECT COUNT(*) FROM " + T + ";",
  };
  // The comparison is exact and ordered: an extra statement, a missing one or a change in any text
  // fails it.
  EXPECT_EQ(traced, expected);
}

}  // namespace
