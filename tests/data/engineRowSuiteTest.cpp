/* One suite of row operations run on every engine (SQLite, ZDB on a file, ZDB in memory): adding,
 * reading and writing values, walking both ways, finding with and without an index, deleting.
 * Each case checks only what the engines agree on, so a difference is a fault of one of them; walks
 * start from new rows, as the engines' cursors differ after an add or a search.
 */
#include <gtest/gtest.h>

#include "data/sqlite/sqliteDriver.h"
#include "tests/data/zdbFixture.h"

using namespace zovra::com;
using namespace zda;

namespace {

// Runs one set of row tests on each engine named by the test parameter. SetUp opens a database on
// that engine, adds a People table with Name and Age fields, and fills it through one shared row.
// Tests then use that row or fresh rows from Names and Renew, because where a row stands after an
// add or a find differs between engines. IndexBy builds an index and renews the row, so later
// finds start from a new row. TearDown drops the row before releasing the SQLite source and the
// fixture.
class EngineRowSuite : public ZDBFixture, public testing::WithParamInterface<const char *> {
 public:
  void SetUp() override {
    ZDBFixture::SetUp();
    ASSERT_TRUE(RegisterSQLiteModule(zda));
    const std::string engine = GetParam();
    // Only "SQLite" gets its own data source, kept in sqlite so TearDown can release it. "ZDB"
    // uses the fixture's Create, and any other name, here "MemoryZDB", uses Memory.
    if (engine == "SQLite") {
      sqlite = NewDataSource("SQLite", scratch.c_str());
      db = DataSource_OpenDatabase(sqlite, "suite", CreateOptions::create);
    } else
      db = engine == "ZDB" ? Create("suite") : Memory();
    ASSERT_NE(db, nullptr);
    table = OpenTable(db, "People");
    ASSERT_NE(table, nullptr);
    name = Table::AddField(table, "Name", ClassNamed("String"), 0);
    age = Table::AddField(table, "Age", ClassNamed("int"), 0);
    ASSERT_NE(name, nullptr);
    ASSERT_NE(age, nullptr);
    row = NewRow(table);
    // Two Bens and two ages of 40 give the finds a second match and the indexes ties to order.
    const struct {
      const char * name;
      int age;
    } people[] = {{"Mara", 40}, {"Ben", 31}, {"Ida", 40}, {"Ben", 57}, {"Zoe", 22}};
    for (const auto & p : people) {
      // Each Row_Add makes a new record that the next SetText and SetInt fill, so the records are
      // stored in this list's order.
      ASSERT_TRUE(Row_Add(row));
      ASSERT_TRUE(SetText(row, name, p.name));
      ASSERT_TRUE(SetInt(row, age, p.age));
    }
  }
  void TearDown() override {
    Drop(row);
    // sqlite is set only on the SQLite run.
    if (sqlite) eInstance_DecRef(sqlite);
    DestroySQLiteInstances();
    ZDBFixture::TearDown();
  }
  /* "Name/Age" of each record a new row meets from `from` on. */
  std::vector<std::string> Names(MoveOptions from = MoveOptions::first) {
    std::vector<std::string> names;
    Instance * walker = NewRow(table);
    const MoveOptions step = from == MoveOptions::last ? MoveOptions::previous : MoveOptions::next;
    // The cap of 20 entries ends the loop if a walk never reports its end. The table holds at most
    // six records in these tests.
    for (bool on = Row_Select(walker, from); on && names.size() < 20; on = Row_Select(walker, step))
      names.push_back(Text(walker, name) + "/" + std::to_string(Int(walker, age)));
    Drop(walker);
    return names;
  }
  /* A new row in place of `row`. */
  void Renew() {
    Drop(row);
    row = NewRow(table);
  }
  void IndexBy(std::vector<FieldIndex> keys) {
    ASSERT_TRUE(Table::GenerateIndex(table, (int)keys.size(), keys.data(), true));
    Renew();
  }
  bool FindText(MoveOptions move, const char * text) {
    // A first move starts the search over, and a next move goes on from the row's current record.
    return Row_Find(row, name, move, MatchOptions::nil, {ClassNamed("String"), (void *)text});
  }

  Instance *sqlite = nullptr, *db = nullptr, *table = nullptr, *name = nullptr, *age = nullptr, *row = nullptr;
};

TEST_P(EngineRowSuite, WalksBothWaysInInsertionOrder) {
  EXPECT_EQ(Table::GetRowsCount(table), 5u);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Mara/40", "Ben/31", "Ida/40", "Ben/57", "Zoe/22"}));
  // Walking from last gives insertion order reversed.
  EXPECT_EQ(Names(MoveOptions::last), (std::vector<std::string>{"Zoe/22", "Ben/57", "Ida/40", "Ben/31", "Mara/40"}));
}

TEST_P(EngineRowSuite, ValuesReadBackAfterChangesAndSysIDs) {
  Renew();
  ASSERT_TRUE(Row_First(row));
  // Setting sysID back to this value later moves a row onto this record without a walk.
  const uint first = Row::sysID.Get(row);
  ASSERT_TRUE(SetText(row, name, "Margarethe"));
  ASSERT_TRUE(SetInt(row, age, 41));
  Renew();
  ASSERT_TRUE(Row_First(row));
  ASSERT_TRUE(Row_Next(row));
  const uint second = Row::sysID.Get(row);
  ASSERT_TRUE(SetText(row, name, "B"));
  // Reading through sysID shows each record kept its own writes: the second record is now named B
  // but keeps its age of 31.
  Row::sysID.Set(row, first);
  EXPECT_EQ(Text(row, name), "Margarethe");
  EXPECT_EQ(Int(row, age), 41);
  Row::sysID.Set(row, second);
  EXPECT_EQ(Text(row, name), "B");
  EXPECT_EQ(Int(row, age), 31);
}

TEST_P(EngineRowSuite, FindsWithoutAnIndex) {
  ASSERT_TRUE(FindText(MoveOptions::first, "Ben"));
  EXPECT_EQ(Int(row, age), 31);
  ASSERT_TRUE(FindText(MoveOptions::next, "Ben"));
  EXPECT_EQ(Int(row, age), 57);
  EXPECT_FALSE(FindText(MoveOptions::next, "Ben"));
  EXPECT_FALSE(FindText(MoveOptions::first, "Nobody"));
  int forty = 40;
  // Matching Age = 40 from first gives Mara, who was added before Ida.
  ASSERT_TRUE(Row_Find(row, age, MoveOptions::first, MatchOptions::nil, {ClassNamed("int"), &forty}));
  EXPECT_EQ(Text(row, name), "Mara");
  // Every field given must match, so Ben with 57 skips the first Ben, whose age is 31.
  FieldFindData both[2] = {{name, {}}, {age, {}}};
  both[0].value.p = (void *)"Ben";
  both[1].value.i = 57;
  ASSERT_TRUE(Row_FindMultiple(row, both, MoveOptions::first, 2));
  EXPECT_EQ(Text(row, name) + "/" + std::to_string(Int(row, age)), "Ben/57");
}

TEST_P(EngineRowSuite, IndexOrdersWalksAndFinds) {
  IndexBy({{name, IndexOrder::ascending, nullptr, nullptr, nullptr},
           {age, IndexOrder::descending, nullptr, nullptr, nullptr}});
  // Name ascending, then age descending, puts Ben/57 before Ben/31, and finds follow that order.
  EXPECT_EQ(Names(), (std::vector<std::string>{"Ben/57", "Ben/31", "Ida/40", "Mara/40", "Zoe/22"}));
  ASSERT_TRUE(FindText(MoveOptions::first, "Ben"));
  EXPECT_EQ(Int(row, age), 57);
  ASSERT_TRUE(FindText(MoveOptions::next, "Ben"));
  EXPECT_EQ(Int(row, age), 31);
  EXPECT_FALSE(FindText(MoveOptions::next, "Ben"));
  ASSERT_TRUE(FindText(MoveOptions::first, "Ida"));
  EXPECT_EQ(Int(row, age), 40);
  IndexBy({{age, IndexOrder::ascending, nullptr, nullptr, nullptr}});
  // On age alone, the expected order keeps Mara before Ida at 40.
  EXPECT_EQ(Names(), (std::vector<std::string>{"Zoe/22", "Ben/31", "Mara/40", "Ida/40", "Ben/57"}));
}

TEST_P(EngineRowSuite, AddsAndDeletesKeepTheOthers) {
  ASSERT_TRUE(FindText(MoveOptions::first, "Ida"));
  ASSERT_TRUE(Row_Delete(row));
  EXPECT_EQ(Table::GetRowsCount(table), 4u);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Mara/40", "Ben/31", "Ben/57", "Zoe/22"}));
  Renew();
  // Deleting Zoe, the last record, and then Mara, the first, leaves only the two Bens.
  ASSERT_TRUE(Row_Last(row));
  ASSERT_TRUE(Row_Delete(row));
  Renew();
  ASSERT_TRUE(Row_First(row));
  ASSERT_TRUE(Row_Delete(row));
  EXPECT_EQ(Names(), (std::vector<std::string>{"Ben/31", "Ben/57"}));
  ASSERT_TRUE(Row_Add(row));
  ASSERT_TRUE(SetText(row, name, "New"));
  // The added record counts with only its name set.
  EXPECT_EQ(Table::GetRowsCount(table), 3u);
  EXPECT_TRUE(FindText(MoveOptions::first, "New"));
  // Each pass deletes the first record from a new row until Row_First fails on the empty table.
  for (Renew(); Row_First(row); Renew()) ASSERT_TRUE(Row_Delete(row));
  EXPECT_EQ(Table::GetRowsCount(table), 0u);
  EXPECT_EQ(Names(), std::vector<std::string>{});
}

TEST_P(EngineRowSuite, ARowJustAddedReadsBackWhatWasWritten) {
  // A row must read back its own writes right after an add, whichever engine holds it.
  ASSERT_TRUE(Row_Add(row));
  ASSERT_TRUE(SetText(row, name, "Fresh"));
  EXPECT_EQ(Text(row, name), "Fresh");
  ASSERT_TRUE(SetInt(row, age, 9));
  EXPECT_EQ(Int(row, age), 9);
  EXPECT_EQ(Text(row, name), "Fresh");
  ASSERT_TRUE(SetText(row, name, "Fresher"));
  EXPECT_EQ(Text(row, name), "Fresher");
  EXPECT_EQ(Int(row, age), 9);
}

// The name function uses the engine's name, so each result carries SQLite, ZDB or MemoryZDB.
INSTANTIATE_TEST_SUITE_P(Engines, EngineRowSuite, testing::Values("SQLite", "ZDB", "MemoryZDB"),
                         [](const testing::TestParamInfo<const char *> & info) { return std::string(info.param); });

}  // namespace
