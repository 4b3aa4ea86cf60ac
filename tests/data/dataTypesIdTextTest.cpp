/* Record ids shown as their record on a real queue, in SQLite and in ZDB: the name field's value, the texts of
 * id 0 and of an id no record has, an id class without a name field, a name longer than the
 * caller's buffer and a name field that is itself an id; an IdList of such ids joins their texts.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/data/dataTypesFixture.h"
#include "tests/data/sqliteFixture.h"
#include "tests/object/guardedBuffer.h"

using namespace zovra::com;
using namespace zda;

namespace {

/* Studies listed by their ids. */
struct StudyList : RuntimeClass<StudyList> {
  static constexpr ClassDeclaration declaration{"StudyList", "zda::IdList", normalClass};
};

class IdTextTest : public SQLiteFixture, public testing::WithParamInterface<const char *> {
 public:
  void SetUp() override {
    driver = GetParam();
    SQLiteFixture::SetUp();
    ASSERT_NE(RegisterRuntimeClass<StudyList>(app), nullptr);
    eClass_SetProperty(StudyList::_class, "type", (int64)(uintptr)StudyEntry::_class);
    SetDefaultIdField("ID");
    OutputOf([&] { InitSchema(); });
    ASSERT_NE(studyTable, nullptr);
  }
  void TearDown() override {
    SetDefaultIdField("Id");
    SQLiteFixture::TearDown();
  }

  /* A study whose "Added UID" is `uid`; answers its id. */
  uint AddStudy(const std::string & uid) {
    Instance * row = NewRow(studyTable);
    EXPECT_TRUE(Row_Add(row));
    /* ZDB keeps ids in the field itself; in SQLite the field is the ROWID and stays as it is. */
    const uint id = Row::sysID.Get(row);
    EXPECT_TRUE(Row_SetData(row, studyID, {StudyEntry::_class, (void *)&id}));
    EXPECT_TRUE(Row_SetData(row, addedUID, {ClassNamed("String"), (void *)uid.c_str()}));
    Row::tbl.Set(row, nullptr);
    eInstance_DecRef(row);
    return id;
  }

  std::string IdText(uint id) { return DataTypesFixture::Text(StudyEntry::_class, &id); }
};

TEST_P(IdTextTest, AnIdReadsAsItsRecordsNameField) {
  eClass_SetProperty(StudyEntry::_class, "nameField", (int64)(uintptr)&addedUID);
  const uint first = AddStudy("1.2.840.1"), second = AddStudy("1.2.840.2");
  const struct {
    uint id;
    std::string text;
  } cases[] = {
      {0, "(Click to add a new item...)"},
      {first, "1.2.840.1"},
      {second, "1.2.840.2"},
      {9, "(Invalid StudyEntries entry: 9)"},
      {0x80000001u, "(Invalid StudyEntries entry: 2147483649)"},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(IdText(c.id), c.text);
  }
  /* The table keeps the look-up row it made, for the next id. */
  Instance * lookup = Table::Of(studyTable)->lookupRow;
  ASSERT_NE(lookup, nullptr);
  EXPECT_EQ(Row::tbl.Get(lookup), studyTable);
  EXPECT_EQ(IdText(first), "1.2.840.1");
  EXPECT_EQ(Table::Of(studyTable)->lookupRow, lookup);

  Instance * list = DataTypesFixture::NewIdList(StudyList::_class, {second, 9, first});
  EXPECT_EQ(DataTypesFixture::Text(StudyList::_class, list), "1.2.840.2, (Invalid StudyEntries entry: 9), 1.2.840.1");
  eInstance_DecRef(list);
}

TEST_P(IdTextTest, ANameFieldHoldingAnIdReadsAsThatIdsRecord) {
  eClass_SetProperty(StudyEntry::_class, "nameField", (int64)(uintptr)&addedUID);
  eClass_SetProperty(ImageEntry::_class, "nameField", (int64)(uintptr)&imageStudy);
  const uint study = AddStudy("1.2.840.5");
  Instance * row = NewRow(imageTable);
  ASSERT_TRUE(Row_Add(row));
  const uint page = Row::sysID.Get(row);
  EXPECT_TRUE(Row_SetData(row, imageID, {ImageEntry::_class, (void *)&page}));
  EXPECT_TRUE(Row_SetData(row, imageStudy, {StudyEntry::_class, (void *)&study}));
  Row::tbl.Set(row, nullptr);
  eInstance_DecRef(row);
  EXPECT_EQ(DataTypesFixture::Text(ImageEntry::_class, &page), "1.2.840.5");
}

TEST_P(IdTextTest, WithoutANameFieldTheBufferStaysAndTheConsoleSaysWhy) {
  const uint id = AddStudy("1.2.840.3");
  char buffer[MAX_F_STRING] = "before";
  const std::string output = OutputOf([&] { CallOnGetString(StudyEntry::_class, &id, buffer, nullptr, nullptr); });
  EXPECT_STREQ(buffer, "before");
  EXPECT_EQ(output, "Id::OnGetString -- data type has no class_data(nameField)\n");
}

TEST_P(IdTextTest, ANameLongerThanTheBufferIsCutToIt) {
  eClass_SetProperty(StudyEntry::_class, "nameField", (int64)(uintptr)&addedUID);
  const uint id = AddStudy(std::string(3000, '7'));
  GuardedBuffer buffer(MAX_F_STRING);
  const char * text = CallOnGetString(StudyEntry::_class, &id, buffer.data(), nullptr, nullptr);
  EXPECT_EQ(text, buffer.data());
  EXPECT_EQ(std::string(text), std::string(MAX_F_STRING - 1, '7'));
  EXPECT_TRUE(buffer.GuardIntact());
}

INSTANTIATE_TEST_SUITE_P(Drivers, IdTextTest, testing::Values("SQLite", "ZDB"),
                         [](const testing::TestParamInfo<const char *> & info) { return std::string(info.param); });

}  // namespace
