/* The queue database: what a new queue holds (checked with the sqlite3 shell), what InitSchema
 * refuses, the stored form of a study's record, the properties of record ids, and the patient
 * name's display form.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "object/text/stringUtilities.h"
#include "object/types/dataTypesInternal.h"
#include "tests/app/queueFixture.h"
#include "tests/object/registryFixture.h"

using namespace zovra::com;
using namespace zovra::app;
using namespace zda;

namespace {

class QueueDatabaseTest : public QueueDatabaseFixture {};

TEST_F(QueueDatabaseTest, ANewQueueHasItsTablesTheirFieldsAndMetaRows) {
  ASSERT_NE(Open(), nullptr);
  CloseDataSource();
  EXPECT_EQ(
      Shell("PRAGMA table_info(StudyEntries);\nPRAGMA table_info(ImageEntries);\nPRAGMA table_info(IssuedUIDs);\n"),
      "0|ID|INTEGER|0||1\n1|Info|TEXT|0||0\n2|Added Time|TEXT|0||0\n3|Added UID|TEXT|0||0\n"
      "4|Refusal|INTEGER|0||0\n"
      "0|ID|INTEGER|0||1\n1|Image UID|TEXT|0||0\n2|Study|INTEGER|0||0\n3|File Name|TEXT|0||0\n"
      "4|Unanswered|INTEGER|0||0\n"
      "0|Last Added UID|TEXT|0||0\n");
  EXPECT_EQ(Shell("SELECT * FROM zda_table_fields;\n"),
            "StudyEntries|ID|StudyEntry|0\nStudyEntries|Info|StudyInfo|0\nStudyEntries|Added Time|DateTime|0\n"
            "StudyEntries|Added "
            "UID|String|0\nStudyEntries|Refusal|int|0\nImageEntries|ID|ImageEntry|0\nImageEntries|Image UID|String|0\n"
            "ImageEntries|Study|StudyEntry|0\nImageEntries|File Name|String|0\nImageEntries|Unanswered|int|0\n"
            "IssuedUIDs|Last Added UID|String|0\n");
}

TEST_F(QueueDatabaseTest, ASecondCallAnswersNullAndAReopenKeepsTheStudies) {
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(Open(), nullptr);
  for (const char * uid : {"1.2.1", "1.2.2"}) {
    Instance * row = NewStudyRow();
    ASSERT_TRUE(Row_Add(row));
    RowStudyEntries::addedUID.Set(row, uid);
    ReleaseRow(row);
  }
  CloseDataSource();
  OpenDataSource();
  ASSERT_NE(Open(), nullptr);
  Instance * row = NewStudyRow();
  std::string seen;
  for (bool more = Row_First(row); more; more = Row_Next(row)) {
    const char * uid = RowStudyEntries::addedUID.Get(row);
    seen += std::string(uid ? uid : "(null)") + ";";
    eSystem_Delete((void *)uid);
  }
  ReleaseRow(row);
  EXPECT_EQ(seen, "1.2.1;1.2.2;");
}

/* Files InitSchema must refuse: what is in queue.sqlite before it runs. */
TEST_F(QueueDatabaseTest, RefusesATextFileAndARetypedOrMissingField) {
  const struct {
    const char * name;
    const char * script; /* sqlite3 script making the file; empty: a text file instead */
  } cases[] = {
      {"text file", ""},
      {"retyped Info",
       "CREATE TABLE zda_table_fields(Table_Name TEXT, Name TEXT, Type TEXT, Length INT);\n"
       "CREATE TABLE StudyEntries(ID INTEGER PRIMARY KEY, Info TEXT, `Added Time` TEXT, `Added UID` TEXT);\n"
       "INSERT INTO zda_table_fields VALUES('StudyEntries','ID','StudyEntry',0),('StudyEntries','Info','int',0),"
       "('StudyEntries','Added Time','DateTime',0),('StudyEntries','Added UID','String',0);\n"},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.name);
    CloseDataSource();
    DeleteFileW(Wide(Path("queue.sqlite")).c_str());
    if (c.script[0])
      ASSERT_EQ(Shell(c.script), "");
    else
      ASSERT_TRUE(WriteFileBytes(Path("queue.sqlite"), "These are not the rows you are looking for.\n"));
    OpenDataSource();
    EXPECT_EQ(Open(), nullptr);
    EXPECT_EQ(queueSchema.studyEntries, nullptr);
  }
}

/* The tables as the driver wrote them before they were numbered with AUTOINCREMENT, with a study
   of id 7 (the largest) and its two pages; `KEY` stands for the "ID" columns' constraint. */
std::string OlderQueueScript(const std::string & key) {
  return "CREATE TABLE zda_table_fields(Table_Name TEXT, Name TEXT, Type TEXT, Length INT);\n"
         "CREATE TABLE `StudyEntries`(`ID` INTEGER " +
         key +
         ", `Info` TEXT, `Added Time` TEXT, `Added UID` TEXT);\n"
         "CREATE TABLE `ImageEntries`(`ID` INTEGER " +
         key +
         ", `Image UID` TEXT, `Study` INTEGER REFERENCES `StudyEntries`(`ID`), `File Name` TEXT);\n"
         "CREATE INDEX `index_ImageEntries_Study+` ON `ImageEntries` (`Study` ASC);\n"
         "INSERT INTO zda_table_fields "
         "VALUES('StudyEntries','ID','StudyEntry',0),('StudyEntries','Info','StudyInfo',0),"
         "('StudyEntries','Added Time','DateTime',0),('StudyEntries','Added UID','String',0),"
         "('ImageEntries','ID','ImageEntry',0),('ImageEntries','Image UID','String',0),"
         "('ImageEntries','Study','StudyEntry',0),('ImageEntries','File Name','String',0);\n"
         "INSERT INTO StudyEntries(ID, `Added UID`) VALUES(1, '1.2.1'), (7, '1.2.7');\n"
         "INSERT INTO ImageEntries VALUES(1, '1.2.7.1', 7, 'a'), (2, '1.2.7.2', 7, 'b');\n";
}

/* A queue made before studies could be marked refused, and before the last UID issued was kept,
   opens: the field and the table are added, its rows and files are kept, and its studies read as
   queued (no refusal) until one is marked. */
TEST_F(QueueDatabaseTest, AnOlderQueueGainsTheRefusalFieldAndItsStudiesStayQueued) {
  CloseDataSource();
  ASSERT_EQ(Shell(OlderQueueScript("PRIMARY KEY")), "");
  OpenDataSource();
  ASSERT_NE(Open(), nullptr);
  Instance * row = NewStudyRow();
  std::string seen;
  for (bool more = Row_First(row); more; more = Row_Next(row))
    seen +=
        std::to_string(RowStudyEntries::id.Get(row)) + ":" + std::to_string(RowStudyEntries::refusal.Get(row)) + ";";
  ReleaseRow(row);
  EXPECT_EQ(seen, "1:0;7:0;");
  EXPECT_EQ(LastAddedUID(), "");
  EXPECT_TRUE(RecordAddedUID("1.2.8"));
  EXPECT_TRUE(RecordAddedUID("1.2.9"));
  EXPECT_EQ(LastAddedUID(), "1.2.9");
  EXPECT_TRUE(MarkStudyRefused(7, 0xC000));
  EXPECT_FALSE(MarkStudyRefused(8, 0xC000)); /* no such study */
  CloseDataSource();
  EXPECT_EQ(Shell("SELECT ID, Refusal FROM StudyEntries;\nSELECT COUNT(*) FROM ImageEntries;\n"
                  "SELECT * FROM IssuedUIDs;\n"),
            "1|\n7|49152\n2\n1.2.9\n");
}

/* The last UID issued only rises: a record of one not later than it leaves it; a stored value
   that is no UID of the queue's is no floor. */
TEST_F(QueueDatabaseTest, TheLastAddedUIDRecordedNeverGoesBack) {
  Instance * db = Open();
  ASSERT_NE(db, nullptr);
  zovra::sys::DateTime day{};
  day.year = 2099, day.month = (zovra::sys::Month)9, day.day = 25, day.hour = 2, day.minute = 30;
  zovra::sys::DateTime earlierHour = day, nextDay = day;
  earlierHour.hour = 1;
  nextDay.day = 26, nextDay.hour = 0;
  char at500[UID_SIZE], at501[UID_SIZE], anHourBefore[UID_SIZE], dayAfter[UID_SIZE];
  FormatAddedUID(at500, 77, day, 500);
  FormatAddedUID(at501, 77, day, 501);
  FormatAddedUID(anHourBefore, 77, earlierHour, 999);
  FormatAddedUID(dayAfter, 77, nextDay, 0);
  const struct {
    const char * stored;
    const char * recorded;
    const char * kept;
  } cases[] = {
      {at500, anHourBefore, at500}, {at500, at500, at500},           {at500, at501, at501},
      {at501, at500, at501},        {at500, dayAfter, dayAfter},     {"1.2.9", anHourBefore, anHourBefore},
      {"", anHourBefore, anHourBefore},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(std::string(c.stored) + " then " + c.recorded);
    ASSERT_TRUE(RunOne(ConnectionOf(db), "DELETE FROM IssuedUIDs;"));
    if (*c.stored) {
      ASSERT_TRUE(RunOne(ConnectionOf(db), std::string("INSERT INTO IssuedUIDs VALUES('") + c.stored + "');"));
    }
    EXPECT_TRUE(RecordAddedUID(c.recorded));
    EXPECT_EQ(LastAddedUID(), c.kept);
  }
}

/* Adds a row to `table` (a new row of its class from `make`); answers its id. */
uint AddRow(Instance * (*make)(), PropertyRef<uint> & id) {
  Instance * row = make();
  const uint added = Row_Add(row) ? id.Get(row) : 0;
  ReleaseRow(row);
  return added;
}
/* Deletes the row of `table` whose "ID" is `id`. */
bool DeleteRow(Instance * (*make)(), PropertyRef<uint> & goTo, PropertyRef<uint> & id, uint value) {
  Instance * row = make();
  goTo.Set(row, value);
  const bool deleted = !Row::nil.Get(row) && id.Get(row) == value && Row_Delete(row);
  ReleaseRow(row);
  return deleted;
}

/* An id that went is never given again: not to the next row when the row with the largest id
   went, nor after a reopen. A new queue numbers so, and an older file's tables are rebuilt to,
   their rows, ids and indexes kept; a table of a shape the rebuild does not know is used as it
   is. */
TEST_F(QueueDatabaseTest, IdsThatWentAreNeverGivenAgain) {
  const struct {
    const char * name;
    std::string script; /* empty: a new queue */
    bool numbered;      /* the tables number with AUTOINCREMENT */
  } cases[] = {
      {"a new queue", "", true},
      {"an older file", OlderQueueScript("PRIMARY KEY"), true},
      {"an older file of another shape", OlderQueueScript("PRIMARY KEY ASC"), false},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.name);
    CloseDataSource();
    DeleteFileW(Wide(Path("queue.sqlite")).c_str());
    if (!c.script.empty()) {
      ASSERT_EQ(Shell(c.script), "");
    }
    OpenDataSource();
    ASSERT_NE(Open(), nullptr);
    uint study = 7, page = 2; /* the largest ids */
    if (c.script.empty()) {
      for (int i = 0; i < 2; i++) study = AddRow(NewStudyRow, RowStudyEntries::id);
      for (int i = 0; i < 2; i++) page = AddRow(NewImageRow, RowImageEntries::id);
      ASSERT_EQ(study, 2u);
      ASSERT_EQ(page, 2u);
    }
    for (const char * when : {"at once", "after a reopen"}) {
      SCOPED_TRACE(when);
      ASSERT_TRUE(DeleteRow(NewStudyRow, RowStudyEntries::_id, RowStudyEntries::id, study));
      ASSERT_TRUE(DeleteRow(NewImageRow, RowImageEntries::_id, RowImageEntries::id, page));
      const uint nextStudy = AddRow(NewStudyRow, RowStudyEntries::id);
      const uint nextPage = AddRow(NewImageRow, RowImageEntries::id);
      if (c.numbered) {
        EXPECT_EQ(nextStudy, study + 1);
        EXPECT_EQ(nextPage, page + 1);
      }
      EXPECT_NE(nextStudy, 0u);
      EXPECT_NE(nextPage, 0u);
      study = nextStudy, page = nextPage;
      CloseDataSource();
      OpenDataSource();
      ASSERT_NE(Open(), nullptr);
    }
    CloseDataSource();
    const std::string schema = Shell("SELECT sql FROM sqlite_master WHERE name IN ('StudyEntries', 'ImageEntries');\n");
    EXPECT_EQ(schema.find("AUTOINCREMENT") != std::string::npos, c.numbered) << schema;
    if (!c.script.empty()) {
      /* What the older file held is still there, with its ids and its index. */
      EXPECT_EQ(Shell("SELECT ID, `Added UID` FROM StudyEntries WHERE ID = 1;\n"), "1|1.2.1\n");
      EXPECT_EQ(Shell("SELECT ID, `Image UID`, Study FROM ImageEntries WHERE ID = 1;\n"), "1|1.2.7.1|7\n");
      EXPECT_EQ(Shell("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'ImageEntries';\n"),
                "index_ImageEntries_Study+\n");
    }
    OpenDataSource();
  }
}

/* A COMMIT that fails (here a deferred constraint the engine checks only then) leaves no
   transaction open: the rows are all back, and the next deletion has a transaction of its own. */
TEST_F(QueueDatabaseTest, AFailedCommitOfAStudysDeletionRollsBack) {
  Instance * db = Open();
  ASSERT_NE(db, nullptr);
  Instance * row = NewStudyRow();
  ASSERT_TRUE(Row_Add(row));
  const uint study = RowStudyEntries::id.Get(row);
  ReleaseRow(row);
  for (int v = 0; v < 2; v++) {
    row = NewImageRow();
    ASSERT_TRUE(Row_Add(row));
    RowImageEntries::study.Set(row, study);
    ReleaseRow(row);
  }
  sqlite3 * connection = ConnectionOf(db);
  for (const char * sql :
       {"PRAGMA foreign_keys = ON;", "CREATE TABLE Parent(ID INTEGER PRIMARY KEY);",
        "CREATE TABLE Child(Ref INTEGER REFERENCES Parent(ID) DEFERRABLE INITIALLY DEFERRED);",
        "CREATE TRIGGER Refuse AFTER DELETE ON StudyEntries BEGIN INSERT INTO Child VALUES(1); END;"})
    ASSERT_TRUE(RunOne(connection, sql)) << sql;
  bool deleted = true;
  OutputOf([&] { deleted = DeleteStudyRows(db, study); });
  EXPECT_FALSE(deleted);
  EXPECT_TRUE(sqlite3_get_autocommit(connection)); /* no transaction left open */
  EXPECT_EQ(Table::GetRowsCount(queueSchema.studyEntries), 1u);
  EXPECT_EQ(Table::GetRowsCount(queueSchema.imageEntries), 2u);
  ASSERT_TRUE(RunOne(connection, "DROP TRIGGER Refuse;"));
  EXPECT_TRUE(DeleteStudyRows(db, study));
  EXPECT_TRUE(sqlite3_get_autocommit(connection));
  EXPECT_EQ(Table::GetRowsCount(queueSchema.studyEntries), 0u);
  EXPECT_EQ(Table::GetRowsCount(queueSchema.imageEntries), 0u);
}

TEST_F(QueueDatabaseTest, TheRecordIsStoredInItsSerialisedForm) {
  ASSERT_NE(Open(), nullptr);
  Instance * info = NewInfo();
  StudyInfo::Data * d = StudyInfo::Of(info);
  d->studyUID = zovra::sys::CopyString("1.2");
  d->year = 2021, d->month = 2, d->day = 3, d->hour = 9, d->minute = 30, d->second = 5;
  d->lastName = zovra::sys::CopyString("Doe");
  d->firstName = zovra::sys::CopyString("J\xC3\xA9");
  d->bdYear = -1, d->bdMonth = 12, d->bdDay = 31, d->sex = 'F';
  Instance * row = NewStudyRow();
  ASSERT_TRUE(Row_Add(row));
  RowStudyEntries::info.Set(row, info);
  RowStudyEntries::_id.Set(row, RowStudyEntries::id.Get(row));
  Instance * back = RowStudyEntries::info.Get(row);
  ASSERT_NE(back, nullptr);
  EXPECT_STREQ(StudyInfo::Of(back)->modality, ""); /* a null text reads back empty */
  EXPECT_EQ(StudyInfo::Of(back)->month, 2);
  EXPECT_EQ(StudyInfo::Of(back)->second, 5);
  EXPECT_STREQ(StudyInfo::Of(back)->lastName, "Doe");
  EXPECT_STREQ(StudyInfo::Of(back)->firstName, "J\xC3\xA9");
  EXPECT_EQ(StudyInfo::Of(back)->bdYear, -1);
  EXPECT_EQ(StudyInfo::Of(back)->sex, 'F');
  eInstance_Delete(back);
  ReleaseRow(row);
  eInstance_DecRef(info);
  CloseDataSource();
  EXPECT_EQ(Shell("SELECT hex(Info) FROM StudyEntries;\n"),
            "312E3200"
            "000007E5"
            "00000002"
            "00000003"
            "00000009"
            "0000001E"
            "00000005"
            "00"
            "00"
            "00"
            "446F6500"
            "00"
            "4AC3A900"
            "00"
            "FFFFFFFF"
            "0000000C"
            "0000001F"
            "46\n");
}

/* ---- Properties of record ids ---- */

/* A date and time with every field given. */
zovra::sys::DateTime At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  return zovra::sys::DateTime{year, (zovra::sys::Month)month, day, hour, minute, second, {}, 0};
}

class IdPropertiesTest : public QueueDatabaseTest {
 protected:
  void SetUp() override {
    QueueDatabaseTest::SetUp();
    ASSERT_NE(Open(), nullptr);
    Instance * info = NewInfo();
    StudyInfo::Of(info)->lastName = zovra::sys::CopyString("Doe");
    Instance * row = NewStudyRow();
    ASSERT_TRUE(Row_Add(row));
    RowStudyEntries::info.Set(row, info);
    RowStudyEntries::addedTime.Set(row, At(2021, 2, 3, 9, 30, 5));
    RowStudyEntries::addedUID.Set(row, "1.2.3");
    study = RowStudyEntries::id.Get(row);
    ReleaseRow(row);
    eInstance_DecRef(info);
    row = NewImageRow();
    ASSERT_TRUE(Row_Add(row));
    RowImageEntries::imgUID.Set(row, "1.2.3.1");
    RowImageEntries::study.Set(row, study);
    RowImageEntries::fileName.Set(row, "C:\\queue\\1.2.3.1.image");
    page = RowImageEntries::id.Get(row);
    ReleaseRow(row);
    ASSERT_NE(study, 0u);
    ASSERT_NE(page, 0u);
  }
  /* Both tables as the sqlite3 shell prints them. */
  std::string Tables() {
    return Shell(
        "SELECT ID, hex(Info), hex(`Added Time`), `Added UID` FROM StudyEntries;\n"
        "SELECT * FROM ImageEntries;\n");
  }
  static std::string Text(const char * owned) {
    std::string text = owned ? owned : "(null)";
    eSystem_Delete((void *)owned);
    return text;
  }

  uint study = 0;
  uint page = 0;
};

TEST_F(IdPropertiesTest, GettersReadTheRecordTheIdNames) {
  EXPECT_EQ(StudyEntry::id.Get(study), study);
  EXPECT_EQ(Text(StudyEntry::addedUID.Get(study)), "1.2.3");
  const zovra::sys::DateTime time = StudyEntry::addedTime.Get(study);
  EXPECT_EQ(time.year, 2021);
  EXPECT_EQ(time.second, 5);
  Instance * info = StudyEntry::info.Get(study);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->_refCount, 0);
  EXPECT_STREQ(StudyInfo::Of(info)->lastName, "Doe");
  eInstance_Delete(info);

  // The row's own getter answers the same: a new instance without references.
  Instance * row = NewStudyRow();
  RowStudyEntries::_id.Set(row, study);
  info = RowStudyEntries::info.Get(row);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->_refCount, 0);
  eInstance_IncRef(info);
  eInstance_DecRef(info); /* deletes it */
  ReleaseRow(row);

  EXPECT_EQ(ImageEntry::id.Get(page), page);
  EXPECT_EQ(Text(ImageEntry::imgUID.Get(page)), "1.2.3.1");
  EXPECT_EQ(ImageEntry::study.Get(page), study);
  EXPECT_EQ(Text(ImageEntry::fileName.Get(page)), "C:\\queue\\1.2.3.1.image");
}

TEST_F(IdPropertiesTest, SettersWriteTheRecordTheIdNames) {
  StudyEntry::addedUID.Set(study, "1.2.4");
  StudyEntry::addedTime.Set(study, At(2022, 0, 1));
  Instance * info = NewInfo();
  StudyInfo::Of(info)->lastName = zovra::sys::CopyString("Roe");
  StudyEntry::info.Set(study, info);
  eInstance_DecRef(info);
  ImageEntry::imgUID.Set(page, "1.2.4.1");
  ImageEntry::fileName.Set(page, "C:\\queue\\1.2.4.1.image");
  ImageEntry::study.Set(page, study + 10);

  // What the rows read back.
  Instance * row = NewStudyRow();
  RowStudyEntries::_id.Set(row, study);
  EXPECT_EQ(Text(RowStudyEntries::addedUID.Get(row)), "1.2.4");
  EXPECT_EQ(RowStudyEntries::addedTime.Get(row).year, 2022);
  Instance * back = RowStudyEntries::info.Get(row);
  ASSERT_NE(back, nullptr);
  EXPECT_STREQ(StudyInfo::Of(back)->lastName, "Roe");
  eInstance_Delete(back);
  ReleaseRow(row);
  row = NewImageRow();
  RowImageEntries::_id.Set(row, page);
  EXPECT_EQ(Text(RowImageEntries::imgUID.Get(row)), "1.2.4.1");
  EXPECT_EQ(Text(RowImageEntries::fileName.Get(row)), "C:\\queue\\1.2.4.1.image");
  EXPECT_EQ(RowImageEntries::study.Get(row), study + 10);
  ReleaseRow(row);

  // `id` gives the record another "ID": the old one names nothing any more.
  ImageEntry::id.Set(page, 77);
  EXPECT_EQ(Text(ImageEntry::imgUID.Get(77)), "1.2.4.1");
  EXPECT_EQ(ImageEntry::imgUID.Get(page), nullptr);
  StudyEntry::id.Set(study, 55);
  EXPECT_EQ(Text(StudyEntry::addedUID.Get(55)), "1.2.4");
  CloseDataSource();
  EXPECT_EQ(Shell("SELECT ID, `Added UID` FROM StudyEntries;\nSELECT ID, `Image UID` FROM ImageEntries;\n"),
            "55|1.2.4\n77|1.2.4.1\n");
}

/* Reflection finds the properties by name on the id classes and calls them with the id where an
   object's address would go. */
TEST_F(IdPropertiesTest, TheRegistrysRecordsAreCalledWithTheIdValue) {
  auto record = [&](Class * idClass, const char * name) { return eClass_FindProperty(idClass, name, app); };
  for (auto [idClass, name] :
       std::initializer_list<std::pair<Class *, const char *>>{{StudyEntry::_class, "id"},
                                                               {StudyEntry::_class, "info"},
                                                               {StudyEntry::_class, "addedTime"},
                                                               {StudyEntry::_class, "addedUID"},
                                                               {ImageEntry::_class, "id"},
                                                               {ImageEntry::_class, "imgUID"},
                                                               {ImageEntry::_class, "study"},
                                                               {ImageEntry::_class, "fileName"}}) {
    Property * p = record(idClass, name);
    ASSERT_NE(p, nullptr) << name;
    EXPECT_NE(p->Set, nullptr) << name;
    EXPECT_NE(p->Get, nullptr) << name;
  }
  using GetText = const char * (*)(void *);
  using SetText = void (*)(void *, const char *);
  void * const asObject = (void *)(uintptr_t)page;
  reinterpret_cast<SetText>(record(ImageEntry::_class, "imgUID")->Set)(asObject, "1.2.3.9");
  EXPECT_EQ(Text(reinterpret_cast<GetText>(record(ImageEntry::_class, "imgUID")->Get)(asObject)), "1.2.3.9");
  EXPECT_EQ(Text(ImageEntry::imgUID.Get(page)), "1.2.3.9");
  Class * entryClass = eSystem_FindClass(app, "StudyEntry");
  EXPECT_EQ(Property_GetValue(record(ImageEntry::_class, "study"), entryClass, asObject), study);
  zovra::sys::DateTime time{};
  reinterpret_cast<void (*)(void *, zovra::sys::DateTime *)>(record(StudyEntry::_class, "addedTime")->Get)(
      (void *)(uintptr_t)study, &time);
  EXPECT_EQ(time.minute, 30);
}

TEST_F(IdPropertiesTest, AnIdOfNoRecordReadsNothingAndWritesNothing) {
  const std::string before = Tables();
  for (uint none : {0u, 999u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(none);
    EXPECT_EQ(StudyEntry::id.Get(none), 0u);
    EXPECT_EQ(StudyEntry::info.Get(none), nullptr);
    EXPECT_EQ(StudyEntry::addedTime.Get(none).year, 0);
    EXPECT_EQ(StudyEntry::addedUID.Get(none), nullptr);
    EXPECT_EQ(ImageEntry::id.Get(none), 0u);
    EXPECT_EQ(ImageEntry::imgUID.Get(none), nullptr);
    EXPECT_EQ(ImageEntry::study.Get(none), 0u);
    EXPECT_EQ(ImageEntry::fileName.Get(none), nullptr);

    Instance * info = NewInfo();
    StudyEntry::info.Set(none, info);
    eInstance_DecRef(info);
    StudyEntry::id.Set(none, 5);
    StudyEntry::addedTime.Set(none, At(1999, 0, 1));
    StudyEntry::addedUID.Set(none, "9.9");
    ImageEntry::id.Set(none, 6);
    ImageEntry::imgUID.Set(none, "9.9.1");
    ImageEntry::study.Set(none, study);
    ImageEntry::fileName.Set(none, "C:\\elsewhere");
  }
  EXPECT_EQ(Tables(), before);
}

TEST_F(IdPropertiesTest, WithoutTheSchemaTheyReadNothingAndWriteNothing) {
  CloseDataSource(); /* the tables are gone */
  EXPECT_EQ(StudyEntry::addedUID.Get(study), nullptr);
  EXPECT_EQ(ImageEntry::study.Get(page), 0u);
  StudyEntry::addedUID.Set(study, "9.9");
  ImageEntry::id.Set(page, 6);
}

/* Every value a getter answers is the caller's: freeing them leaves the allocator where it was. */
TEST_F(IdPropertiesTest, ValuesBelongToTheCaller) {
  auto readAll = [&] {
    const char * uids[] = {StudyEntry::addedUID.Get(study), ImageEntry::imgUID.Get(page),
                           ImageEntry::fileName.Get(page), StudyEntry::addedUID.Get(999)};
    Instance * info = StudyEntry::info.Get(study);
    /* Each get is a copy of its own. */
    const char * again = StudyEntry::addedUID.Get(study);
    EXPECT_NE(again, uids[0]);
    EXPECT_STREQ(again, uids[0]);
    eSystem_Delete((void *)again);
    for (const char * uid : uids) eSystem_Delete((void *)uid);
    if (info) eInstance_Delete(info);
    StudyEntry::addedTime.Get(study);
    StudyEntry::addedUID.Set(study, "1.2.3");
    ImageEntry::study.Set(page, study);
  };
  readAll(); /* the first round may leave what is kept for later rounds */
  const int live = LivePooledBlocks();
  for (int round = 0; round < 20; round++) readAll();
  EXPECT_EQ(LivePooledBlocks(), live);
}

TEST_F(QueueDatabaseTest, PatientNameDisplayForm) {
  const struct {
    const char *last, *first, *middle, *expected;
  } cases[] = {
      {"Smith", "John", "Paul", "Smith, John Paul"},
      {"Doe", "Jane", nullptr, "Doe, Jane"},
      {"", "Jane", "X", " X"},
      {nullptr, "Jane", nullptr, ""},
      {"Doe", "Jane", "", "Doe, Jane "},
  };
  for (const auto & c : cases) {
    Instance * info = NewInfo();
    StudyInfo::Data * d = StudyInfo::Of(info);
    d->lastName = zovra::sys::CopyString(c.last);
    d->firstName = zovra::sys::CopyString(c.first);
    d->middleName = zovra::sys::CopyString(c.middle);
    char name[PATIENT_NAME_SIZE];
    StudyInfo::GetPatientName(info, name);
    EXPECT_STREQ(name, c.expected);
    eInstance_DecRef(info);
  }
  Instance * info = NewInfo();
  std::string longName(3000, 'x');
  StudyInfo::Of(info)->lastName = zovra::sys::CopyString(longName.c_str());
  StudyInfo::Of(info)->middleName = zovra::sys::CopyString("M");
  char name[PATIENT_NAME_SIZE];
  StudyInfo::GetPatientName(info, name);
  EXPECT_EQ(std::string(name), longName.substr(0, PATIENT_NAME_SIZE - 1));
  eInstance_DecRef(info);
}

}  // namespace
