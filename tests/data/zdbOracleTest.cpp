/* The ZDB layout checked against its Python implementation (tests/data/zdbOracle.py): a database
 * Python laid out and packed at build time opens and reads, and the database left here is checked
 * by Python after the tests (ZDBLayoutReadByPython).
 */
#include <gtest/gtest.h>

#include "object/modules/module.h"
#include "tests/data/zdbFixture.h"

using namespace zovra::com;
using namespace zda;

namespace {

/* The folder of this test program, with a trailing separator. */
std::string ProgramFolder() {
  char path[zovra::sys::MAX_LOCATION];
  // A module path that cannot be found gives an empty folder.
  if (!LocateModule(nullptr, path)) return "";
  std::string program = path;
  // With no separator, find_last_of returns npos, and npos + 1 wraps to 0, so the result is empty
  // too.
  return program.substr(0, program.find_last_of("\\/") + 1);
}

using ZDBOracle = ZDBFixture;

TEST_F(ZDBOracle, OpensWhatPythonLaidOut) {
  // The fixture is copied under Path, so the row added below changes only the copy.
  ASSERT_TRUE(WriteFileBytes(Path("python.zdb"), ReadFileBytes(ProgramFolder() + "zdbFixtures\\python.zdb")));
  Instance * db = Open("python");
  ASSERT_NE(db, nullptr);
  Instance * names = Database::GetTables(db);
  // Tables come back in the order the Python side wrote them.
  ASSERT_EQ(StringArray_Count(names), 2);
  EXPECT_STREQ(StringArray_At(names, 0), "People");
  EXPECT_STREQ(StringArray_At(names, 1), "Empty");
  Instance * empty = OpenTable(db, "Empty", false);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(Table::GetRowsCount(empty), 0u);
  EXPECT_EQ(Table::GetFieldsCount(empty), 0u);

  Instance * people = OpenTable(db, "People", false);
  ASSERT_NE(people, nullptr);
  EXPECT_EQ(Table::GetRowsCount(people), 3u);
  Instance * name = Table::FindField(people, "Name");
  Instance * age = Table::FindField(people, "Age");
  ASSERT_NE(age, nullptr);
  EXPECT_EQ(Field::GetType(age), ClassNamed("int"));
  Instance * row = NewRow(people);
  std::vector<std::string> rows;
  for (bool on = Row_First(row); on; on = Row_Next(row))
    rows.push_back(std::to_string(Row::sysID.Get(row)) + ":" + Text(row, name) + "/" + std::to_string(Int(row, age)));
  // Row 2 is free. "-" and -999 are what Text and Int give for a missing value, so row 3 has no
  // Name and row 4 has no Age.
  EXPECT_EQ(rows, (std::vector<std::string>{"1:Ada/36", "3:-/7", "4:Cy/-999"}));

  FieldIndex byName{name, IndexOrder::ascending, nullptr, nullptr, nullptr};
  // init true reads the tree Python stored instead of building one.
  ASSERT_TRUE(Table::GenerateIndex(people, 1, &byName, true));
  EXPECT_EQ(ZDBTable::Of(people)->state->firstIndex->tree.root->key, 4u) << "the stored tree is read";
  Drop(row);
  row = NewRow(people);
  // Ada (1) and Cy (4) by name, then row 3, which has no name, last.
  EXPECT_EQ(Walk(row), (std::vector<int>{1, 4, 3}));
  ASSERT_TRUE(Row_Add(row));
  EXPECT_EQ(Row::sysID.Get(row), 2u) << "the free row is reused";
  Drop(row);
}

TEST_F(ZDBOracle, LeavesADatabaseForPython) {
  Instance * db = Create("oracle");
  ASSERT_NE(db, nullptr);
  Instance * people = OpenTable(db, "People");
  Instance * name = Table::AddField(people, "Name", ClassNamed("String"), 0);
  Instance * date = Table::AddField(people, "Date", ClassNamed("int"), 0);
  Instance * row = NewRow(people);
  const struct {
    const char * name;
    int date;
  } rows[] = {{"Ada", 5}, {"Xaver", 2}, {"Al", 9}};
  for (const auto & r : rows) {
    ASSERT_TRUE(Row_Add(row));
    ASSERT_TRUE(SetText(row, name, r.name));
    ASSERT_TRUE(SetInt(row, date, r.date));
  }
  Row::sysID.Set(row, 1);
  // Row 1 grows to "Adalbert" and shrinks back, so its later slots move both ways before Python
  // reads the file.
  ASSERT_TRUE(SetText(row, name, "Adalbert"));
  ASSERT_TRUE(SetText(row, name, "Al"));
  Row::sysID.Set(row, 2);
  // Deleting row 2 frees its number, and the next add takes it again.
  ASSERT_TRUE(Row_Delete(row));
  ASSERT_TRUE(Row_Add(row));
  ASSERT_EQ(Row::sysID.Get(row), 2u);
  ASSERT_TRUE(SetText(row, name, "Bo"));
  ASSERT_TRUE(SetInt(row, date, 1));
  FieldIndex keys[2] = {{name, IndexOrder::ascending, nullptr, nullptr, nullptr},
                        {date, IndexOrder::descending, nullptr, nullptr, nullptr}};
  // init true, so the clean close stores this index for Python to check.
  ASSERT_TRUE(Table::GenerateIndex(people, 2, keys, true));
  Drop(row);
  // Table One gets a single row whose record is empty.
  Instance * one = NewRow(OpenTable(db, "One"));
  ASSERT_TRUE(Row_Add(one));
  Drop(one);
  // CloseAll writes everything before the file is copied.
  CloseAll();

  const std::string folder = ProgramFolder() + "zdbOutput";
  // The result of CreateDirectoryW is not checked, so a folder that already exists does not stop
  // the copy.
  CreateDirectoryW(Wide(folder).c_str(), nullptr);
  EXPECT_TRUE(WriteFileBytes(folder + "\\oracle.zdb", ReadFileBytes(Path("oracle.zdb"))));
}

}  // namespace
