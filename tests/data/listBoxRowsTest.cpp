/* A table's fields and records in a list box, on every engine: columns from the fields, one row
 * per record tagged with its id and holding its values, a single field's texts, and the rows of
 * the SQLite table checked against what the sqlite3 shell lists. Stored texts are outside data:
 * any bytes, any length, come back whole.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/sqlite/sqliteDriver.h"
#include "data/ui/dataWidgets.h"
#include "gui/controls/listBox.h"
#include "object/text/stringUtilities.h"
#include "object/types/dataTypes.h"
#include "tests/common/fuzz.h"
#include "tests/data/sqliteShell.h"
#include "tests/data/zdbFixture.h"

using namespace zovra::com;
using namespace zda;
using zovra::gui::controls::DataField;
using zovra::gui::controls::DataRow;
using zovra::gui::controls::ListBox;

namespace {

struct Person {
  const char * name; /* null: the field is never written */
  int age;
};

const Person people[] = {{"Mara", 40}, {"Ben", 31}, {"Jos\xC3\xA9", 7}, {nullptr, 0}, {"", -3}};

class ListBoxRowsTest : public ZDBFixture, public testing::WithParamInterface<const char *> {
 public:
  void SetUp() override {
    ZDBFixture::SetUp();
    ASSERT_TRUE(RegisterSQLiteModule(zda));
    const std::string engine = GetParam();
    if (engine == "SQLite") {
      sqlite = NewDataSource("SQLite", scratch.c_str());
      db = DataSource_OpenDatabase(sqlite, "lists", CreateOptions::create);
    } else {
      db = engine == "ZDB" ? Create("lists") : Memory();
    }
    ASSERT_NE(db, nullptr);
    table = OpenTable(db, "People");
    ASSERT_NE(table, nullptr);
    name = Table::AddField(table, "Name", ClassNamed("String"), 0);
    age = Table::AddField(table, "Age", ClassNamed("int"), 0);
    ASSERT_NE(name, nullptr);
    ASSERT_NE(age, nullptr);
    list = ListBox::New();
    eInstance_IncRef(list);
  }
  void TearDown() override {
    eInstance_DecRef(list);
    if (sqlite) eInstance_DecRef(sqlite);
    DestroySQLiteInstances();
    ZDBFixture::TearDown();
  }

  void AddPeople() {
    Instance * row = NewRow(table);
    for (const Person & p : people) {
      ASSERT_TRUE(Row_Add(row));
      if (p.name) {
        ASSERT_TRUE(SetText(row, name, p.name));
      }
      ASSERT_TRUE(SetInt(row, age, p.age));
    }
    Drop(row);
  }

  /* A cell's text through its column's type; a cell without a value (no text) reads empty. */
  static std::string CellText(Instance * row, Instance * column) {
    Class * type = DataField::dataType.Get(column);
    void * data = DataRow::GetData(row, column);
    if (!data) return "";
    char buffer[zovra::sys::MAX_F_STRING] = {};
    const char * text = CallOnGetString(type, data, buffer, nullptr, nullptr);
    return text ? text : "";
  }

  /* Each row as "tag|cell|cell...". */
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    for (Instance * r = ListBox::firstRow.Get(list); r; r = DataRow::GetNextRow(r)) {
      std::string line = std::to_string(DataRow::tag.Get(r));
      for (Instance * f = ListBox::firstField.Get(list); f; f = DataField::Of(f)->next) line += "|" + CellText(r, f);
      rows.push_back(line);
    }
    return rows;
  }

  /* The records as a fresh row walks them, in the same form, read without the list (a text the
     engine has none of, or cannot read, as empty). */
  std::vector<std::string> Records() {
    std::vector<std::string> records;
    Instance * row = NewRow(table);
    for (bool on = Row_First(row); on; on = Row_Next(row)) {
      std::string text = Text(row, name);
      if (text == "(null)" || text == "-") text.clear();
      records.push_back(std::to_string(Row::sysID.Get(row)) + "|" + text + "|" +
                        std::to_string(Int(row, age)));
    }
    Drop(row);
    return records;
  }

  Instance *sqlite = nullptr, *db = nullptr, *table = nullptr, *name = nullptr, *age = nullptr, *list = nullptr;
};

TEST_P(ListBoxRowsTest, FieldsBecomeColumnsInPlaceOfWhatTheListHad) {
  ListBox::AddString(list, "old row");
  Table_GUIListBoxAddFields(table, list);
  EXPECT_EQ(ListBox::firstRow.Get(list), nullptr);
  struct Expected {
    const char * header;
    const char * type;
  } expected[] = {{"Name", "String"}, {"Age", "int"}};
  Instance * f = ListBox::firstField.Get(list);
  for (const Expected & e : expected) {
    ASSERT_NE(f, nullptr) << e.header;
    EXPECT_STREQ(DataField::header.Get(f), e.header);
    EXPECT_EQ(DataField::dataType.Get(f), ClassNamed(e.type)) << e.header;
    EXPECT_EQ(DataField::width.Get(f), 100) << e.header;
    EXPECT_TRUE(DataField::editable.Get(f)) << e.header;
    EXPECT_EQ(DataField::alignment.Get(f), zovra::gfx::Alignment::left) << e.header;
    f = DataField::Of(f)->next;
  }
  EXPECT_EQ(f, nullptr);
}

TEST_P(ListBoxRowsTest, RecordsBecomeRowsTaggedWithTheirIds) {
  AddPeople();
  Table_GUIListBoxAddFields(table, list);
  Table_GUIListBoxAddRows(table, list);
  const std::vector<std::string> records = Records();
  ASSERT_EQ(records.size(), std::size(people));
  EXPECT_EQ(Rows(), records);
  /* Again: the rows are replaced, not added to. */
  Table_GUIListBoxAddRows(table, list);
  EXPECT_EQ(Rows(), records);
  if (!sqlite) return;
  /* What the shell lists of the same file, row id first, once the driver let go of it. */
  eInstance_DecRef(sqlite);
  sqlite = nullptr;
  const std::string listed = RunShell(scratch, scratch + "\\lists.sqlite",
                                      "SELECT ROWID, coalesce(Name, ''), Age FROM People ORDER BY ROWID;\n");
  std::string rows;
  for (const std::string & r : Rows()) rows += r + "\n";
  EXPECT_EQ(rows, listed);
}

TEST_P(ListBoxRowsTest, AnEmptyTableOnlyClearsTheRows) {
  Table_GUIListBoxAddFields(table, list);
  ListBox::AddString(list, "stale");
  Table_GUIListBoxAddRows(table, list);
  EXPECT_EQ(ListBox::firstRow.Get(list), nullptr);
  EXPECT_NE(ListBox::firstField.Get(list), nullptr);
  Table_GUIListBoxAddRowsField(table, list, "Name");
  EXPECT_EQ(ListBox::firstRow.Get(list), nullptr);
}

TEST_P(ListBoxRowsTest, OneFieldsTextsBecomeRows) {
  AddPeople();
  ListBox::AddString(list, "stale");
  Table_GUIListBoxAddRowsField(table, list, "Age");
  std::vector<std::string> ages;
  for (Instance * r = ListBox::firstRow.Get(list); r; r = DataRow::GetNextRow(r)) {
    const char * text = DataRow::string.Get(r);
    ages.push_back(text ? text : "<null>");
  }
  EXPECT_EQ(ages, (std::vector<std::string>{"40", "31", "7", "0", "-3"}));
  Table_GUIListBoxAddRowsField(table, list, "NoSuchField");
  EXPECT_EQ(ListBox::firstRow.Get(list), nullptr);
}

/* The list keeps the pointer of a column that does not own its values: the text read is handed
   over, not freed under it. */
TEST_P(ListBoxRowsTest, ACellReadIntoAColumnThatOwnsNothingKeepsItsText) {
  AddPeople();
  Instance * column = DataField::New();
  DataField::freeData.Set(column, false);
  ListBox::AddField(list, column);
  Instance * listRow = ListBox::AddRow(list);
  Instance * row = NewRow(table);
  ASSERT_TRUE(Row_First(row));
  EXPECT_TRUE(Row_GUIDataRowSetData(row, listRow, column, name));
  Drop(row);
  char * kept = static_cast<char *>(DataRow::GetData(listRow, column));
  ASSERT_NE(kept, nullptr);
  /* Still a live block of the allocator, holding the text: a new block of its size is another
     one, and freeing it (now the caller's to free) is no second free. */
  char * other = zovra::sys::CopyString("Zzzz");
  EXPECT_NE(other, kept);
  EXPECT_STREQ(kept, "Mara");
  DataRow::UnsetData(listRow, column);
  eSystem_Delete(kept);
  eSystem_Delete(other);
}

TEST_P(ListBoxRowsTest, TheMethodsAreRegisteredOnRowsAndTables) {
  struct Case {
    Class * cls;
    const char * method;
  } cases[] = {{Row::_class, "GUIDataRowSetData"},
               {Table::_class, "GUIListBoxAddFields"},
               {Table::_class, "GUIListBoxAddRows"},
               {Table::_class, "GUIListBoxAddRowsField"}};
  for (const Case & c : cases) EXPECT_NE(eClass_FindMethod(c.cls, c.method, zda), nullptr) << c.method;
}

/* Texts of any bytes and length, stored and listed: each cell and each single-field row holds what
   the engine reads back for its record (SQLite keeps the bytes; the archive engine keeps texts as
   UTF-8, so it may have converted them). */
TEST_P(ListBoxRowsTest, StoredTextsOfAnyBytesComeBackWhole) {
  fuzz::Run(40, [&](fuzz::Rng & rng, uint64_t) {
    Instance * row = NewRow(table);
    for (; Row_First(row); row = NewRow(table)) {
      ASSERT_TRUE(Row_Delete(row));
      Drop(row);
    }
    std::vector<std::string> texts;
    const int count = 1 + (int)rng.Below(6);
    for (int i = 0; i < count; i++) {
      fuzz::Bytes bytes = fuzz::RandomBytes(rng, rng.OneIn(4) ? 4096 : 40);
      std::string text(bytes.begin(), bytes.end());
      text = text.substr(0, text.find('\0'));
      texts.push_back(text);
      ASSERT_TRUE(Row_Add(row));
      ASSERT_TRUE(SetText(row, name, text.c_str()));
      ASSERT_TRUE(SetInt(row, age, (int)rng.Next()));
    }
    Drop(row);
    std::vector<std::string> read;
    for (const std::string & record : Records()) {
      const size_t from = record.find('|') + 1;
      read.push_back(record.substr(from, record.rfind('|') - from));
    }
    ASSERT_EQ(read.size(), texts.size());
    if (std::string(GetParam()) == "SQLite") {
      EXPECT_EQ(read, texts);
    }
    Table_GUIListBoxAddFields(table, list);
    Table_GUIListBoxAddRows(table, list);
    std::vector<std::string> cells, single;
    for (Instance * r = ListBox::firstRow.Get(list); r; r = DataRow::GetNextRow(r)) {
      const char * text = static_cast<const char *>(DataRow::GetData(r, ListBox::firstField.Get(list)));
      cells.push_back(text ? text : "");
    }
    EXPECT_EQ(cells, read);
    Table_GUIListBoxAddRowsField(table, list, "Name");
    for (Instance * r = ListBox::firstRow.Get(list); r; r = DataRow::GetNextRow(r)) {
      const char * text = static_cast<const char *>(DataRow::GetData(r, ListBox::firstField.Get(list)));
      single.push_back(text ? text : "");
    }
    EXPECT_EQ(single, read);
  });
}

INSTANTIATE_TEST_SUITE_P(Engines, ListBoxRowsTest, testing::Values("SQLite", "ZDB", "MemoryZDB"),
                         [](const testing::TestParamInfo<const char *> & info) { return std::string(info.param); });

}  // namespace
