/* The queue database: what a new queue holds (checked with the sqlite3 shell), what InitSchema
 * refuses, the stored form of a study's record, and the patient name's display form.
 */
#include <gtest/gtest.h>

#include "object/text/stringUtilities.h"
#include "tests/app/queueFixture.h"

using namespace zovra::com;
using namespace zovra::app;
using namespace zda;

namespace {

class QueueDatabaseTest : public QueueDatabaseFixture {};

TEST_F(QueueDatabaseTest, ANewQueueHasBothTablesTheirFieldsAndMetaRows) {
  ASSERT_NE(Open(), nullptr);
  CloseDataSource();
  EXPECT_EQ(Shell("PRAGMA table_info(StudyEntries);\nPRAGMA table_info(ImageEntries);\n"),
            "0|ID|INTEGER|0||1\n1|Info|TEXT|0||0\n2|Added Time|TEXT|0||0\n3|Added UID|TEXT|0||0\n"
            "0|ID|INTEGER|0||1\n1|Image UID|TEXT|0||0\n2|Study|INTEGER|0||0\n3|File Name|TEXT|0||0\n");
  EXPECT_EQ(Shell("SELECT * FROM zda_table_fields;\n"),
            "StudyEntries|ID|StudyEntry|0\nStudyEntries|Info|StudyInfo|0\nStudyEntries|Added Time|DateTime|0\n"
            "StudyEntries|Added UID|String|0\nImageEntries|ID|ImageEntry|0\nImageEntries|Image UID|String|0\n"
            "ImageEntries|Study|StudyEntry|0\nImageEntries|File Name|String|0\n");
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
