/* ZDB indexes: the order of equal and descending keys, moves and finds through an index, the
 * index kept in step by adds, deletes and changed values, one index per set of keys, and the
 * stored "index_" files: written at a clean close, read (not rebuilt) when sound, deleted at a
 * table's first change, and rebuilt when damaged.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/data/zdbFixture.h"

using namespace zovra::com;
using namespace zda;

namespace {

class ZDBIndexTest : public ZDBFixture {
 public:
  void SetUp() override {
    ZDBFixture::SetUp();
    // Every index test starts on a fresh database with table T, its fields Name and Date, and one
    // row.
    OpenAll(true);
  }
  void TearDown() override {
    Drop(row);
    ZDBFixture::TearDown();
  }
  void OpenAll(bool create) {
    db = create ? Create() : Open();
    ASSERT_NE(db, nullptr);
    // create is false on reopen, so T must already exist in the file.
    table = OpenTable(db, "T", create);
    ASSERT_NE(table, nullptr);
    if (create) {
      name = Table::AddField(table, "Name", ClassNamed("String"), 0);
      date = Table::AddField(table, "Date", ClassNamed("int"), 0);
    } else {
      // On reopen the fields are looked up by name, so the handles point into the reopened table.
      name = Table::FindField(table, "Name");
      date = Table::FindField(table, "Date");
    }
    row = NewRow(table);
  }
  void Reopen() {
    Drop(row);
    // row is cleared after Drop, so if OpenAll fails before making a new row, TearDown does not
    // drop the old one a second time.
    row = nullptr;
    CloseAll();
    OpenAll(false);
  }
  /* Rows named by `names` with Date 1, 2, ... */
  void AddRows(const std::vector<const char *> & names) {
    int i = 0;
    for (const char * text : names) {
      ASSERT_TRUE(Row_Add(row));
      ASSERT_TRUE(SetText(row, name, text));
      // Date is each name's position in the list, from 1 up; on a fresh table it equals the row
      // number.
      ASSERT_TRUE(SetInt(row, date, ++i));
    }
  }
  /* Indexes the table by Name ascending and Date descending; a new row walks that order. */
  bool IndexByNameAndDate(bool init = true) {
    FieldIndex keys[2] = {{name, IndexOrder::ascending, nullptr, nullptr, nullptr},
                          {date, IndexOrder::descending, nullptr, nullptr, nullptr}};
    // init decides persistence: an index made with init true is stored at a clean close and read
    // back from its "index_" entry, and one made with false never is.
    bool made = Table::GenerateIndex(table, 2, keys, init);
    Drop(row);
    row = NewRow(table);
    return made;
  }
  // The table's internal state, where tests look at the index list and the tree.
  DBTable * State() { return ZDBTable::Of(table)->state; }

  Instance *db = nullptr, *table = nullptr, *name = nullptr, *date = nullptr, *row = nullptr;
};

TEST_F(ZDBIndexTest, EqualKeysKeepRowOrderAndDescendingKeysReverse) {
  // Rows and names: b1 a2 c3 b4 a5 c6 b7.
  AddRows({"b", "a", "c", "b", "a", "c", "b"});
  FieldIndex byName{name, IndexOrder::ascending, nullptr, nullptr, nullptr};
  ASSERT_TRUE(Table::GenerateIndex(table, 1, &byName, false));
  Drop(row);
  row = NewRow(table);
  // Ascending by Name, equal names in row order: a at 2, 5, b at 1, 4, 7, c at 3, 6.
  EXPECT_EQ(Walk(row), (std::vector<int>{2, 5, 1, 4, 7, 3, 6}));
  EXPECT_EQ(Walk(row, MoveOptions::last), (std::vector<int>{6, 3, 7, 4, 1, 5, 2}));
  // With Date descending as the second key, and Date equal to the row number here, equal names
  // reverse: a 5, 2, b 7, 4, 1, c 6, 3.
  ASSERT_TRUE(IndexByNameAndDate(false));
  EXPECT_EQ(Walk(row), (std::vector<int>{5, 2, 7, 4, 1, 6, 3}));
  FieldIndex none{};
  // An index of zero keys puts the table back in plain row-number order.
  ASSERT_TRUE(Table::GenerateIndex(table, 0, &none, false));
  Drop(row);
  row = NewRow(table);
  EXPECT_EQ(Walk(row), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(ZDBIndexTest, IndexFollowsAddsDeletesAndChangedValues) {
  // Rows m1 c2 x3 with Date 1 to 3.
  AddRows({"m", "c", "x"});
  ASSERT_TRUE(IndexByNameAndDate());
  ASSERT_TRUE(Row_Add(row));
  // An add on an indexed table takes the next number, 4, and the new row sorts by its name as soon
  // as that is set: a4 c2 m1 x3.
  EXPECT_EQ(Row::sysID.Get(row), 4u);
  ASSERT_TRUE(SetText(row, name, "a"));
  EXPECT_EQ(Walk(row), (std::vector<int>{4, 2, 1, 3}));
  Row::sysID.Set(row, 3);
  // Renaming row 3 from x to b moves it in the index: a4 b3 c2 m1.
  ASSERT_TRUE(SetText(row, name, "b"));
  EXPECT_EQ(Walk(row), (std::vector<int>{4, 3, 2, 1}));
  Row::sysID.Set(row, 2);
  // Row 2 is c, so in index order m, row 1, follows it.
  ASSERT_TRUE(Row_Delete(row));
  EXPECT_EQ(Row::sysID.Get(row), 1u) << "the next in index order";
  EXPECT_EQ(Walk(row), (std::vector<int>{4, 3, 1}));
  ASSERT_TRUE(Row_Last(row));
  // The last in index order is row 1 (m); with nothing after it, the row falls back to row 3 (b).
  ASSERT_TRUE(Row_Delete(row));
  EXPECT_EQ(Row::sysID.Get(row), 3u) << "the last deleted: the one before";
  // Check tests the tree's soundness after the inserts, moves and deletions.
  EXPECT_TRUE(State()->firstIndex->tree.Check());
}

TEST_F(ZDBIndexTest, RowOnADeletedNodeMovesOnSafely) {
  AddRows({"a", "b", "c"});
  ASSERT_TRUE(IndexByNameAndDate());
  // A second row on the same index; both rows sit on row 2 before row deletes it.
  Instance * other = NewRow(table);
  Row::sysID.Set(other, 2);
  Row::sysID.Set(row, 2);
  ASSERT_TRUE(Row_Delete(row));
  // With the order a1 b2 c3 and other's node gone, Next still succeeds and lands on row 1.
  EXPECT_TRUE(Row_Next(other));
  EXPECT_EQ(Row::sysID.Get(other), 1u) << "its node gone, the row starts again";
  Drop(other);
}

TEST_F(ZDBIndexTest, FindThroughTheIndex) {
  AddRows({"b", "a", "c", "b", "a", "c", "b"});
  ASSERT_TRUE(IndexByNameAndDate());
  Class * string = ClassNamed("String");
  /* Index order: a(5) a(2) b(7) b(4) b(1) c(6) c(3). */
  const struct {
    uint from;
    MoveOptions move;
    const char * value;
    bool found;
    uint at;
  } finds[] = {{3, MoveOptions::first, "b", true, 7},     {3, MoveOptions::last, "b", true, 1},
               {3, MoveOptions::middle, "b", true, 7},    {7, MoveOptions::next, "b", true, 4},
               {1, MoveOptions::next, "b", false, 0},     {1, MoveOptions::previous, "b", true, 4},
               {7, MoveOptions::previous, "b", false, 0}, {6, MoveOptions::previous, "b", true, 1},
               {2, MoveOptions::next, "b", true, 7},      {4, MoveOptions::nil, "b", true, 4},
               {5, MoveOptions::nil, "b", true, 7},       {3, MoveOptions::here, "a", true, 5},
               {3, MoveOptions::first, "bb", false, 0},   {3, MoveOptions::first, "", false, 0}};
  // Traced on a5 a2 b7 b4 b1 c6 c3: from 1, next sees only c after b1 and fails; from 5, nil
  // searches on from a5 and stops at b7; from 3, here still gives the first a, row 5. Every failed
  // find leaves sysID 0.
  for (const auto & f : finds) {
    Row::sysID.Set(row, f.from);
    EXPECT_EQ(Row_Find(row, name, f.move, MatchOptions::nil, {string, (void *)f.value}), f.found)
        << f.from << " " << (int)f.move << " " << f.value;
    EXPECT_EQ(Row::sysID.Get(row), f.at) << f.from << " " << (int)f.move << " " << f.value;
  }
  FieldFindData find[2] = {{name, {}}, {date, {}}};
  find[0].value.p = (void *)"b";
  find[1].value.i = 4;
  // Both keys are compared: b with Date 4 is row 4.
  ASSERT_TRUE(Row_FindMultiple(row, find, MoveOptions::first, 2));
  EXPECT_EQ(Row::sysID.Get(row), 4u);
  find[1].value.i = 3;
  // No row has the name b with Date 3.
  EXPECT_FALSE(Row_FindMultiple(row, find, MoveOptions::first, 2));
  // A count of 1 compares only the first entry, name b, and gives the first b in index order, row
  // 7.
  ASSERT_TRUE(Row_FindMultiple(row, find, MoveOptions::first, 1));
  EXPECT_EQ(Row::sysID.Get(row), 7u);
}

TEST_F(ZDBIndexTest, FindMultipleHereGivesTheFirstEqualRowWhateverTheTreeShape) {
  /* Seven equal names: the build makes root 4, left 2 (1, 3), right 6 (5, 7). Searching from 6
     starts in the right subtree; the equal rows before it are still the first ones. */
  AddRows({"b", "b", "b", "b", "b", "b", "b"});
  FieldIndex byName{name, IndexOrder::ascending, nullptr, nullptr, nullptr};
  ASSERT_TRUE(Table::GenerateIndex(table, 1, &byName, false));
  Drop(row);
  row = NewRow(table);
  // The assertion pins the tree shape that the starting rows below depend on.
  ASSERT_EQ(State()->firstIndex->tree.root->key, 4u);
  FieldFindData find{name, {}};
  find.value.p = (void *)"b";
  // From 6 and 7 the search starts right of the root, and from 3 left of it; each must still reach
  // row 1.
  for (uint from : {6u, 7u, 3u}) {
    Row::sysID.Set(row, from);
    ASSERT_TRUE(Row_FindMultiple(row, &find, MoveOptions::here, 1)) << from;
    EXPECT_EQ(Row::sysID.Get(row), 1u) << from;
  }
  Row::sysID.Set(row, 7);
  find.value.p = (void *)"a";
  // here with a name that no row has fails.
  EXPECT_FALSE(Row_FindMultiple(row, &find, MoveOptions::here, 1));
}

TEST_F(ZDBIndexTest, RowsWithoutTheFieldsSlotDoNotHideOthersFromAnIndexSearch) {
  /* Rows 1 and 3 are just added (no slots at all), row 2 is named "a": the index orders a(2),
     then the rows without a name, 1 and 3, with row 1 at the root. */
  for (int i = 0; i < 3; i++) ASSERT_TRUE(Row_Add(row));
  Row::sysID.Set(row, 2);
  ASSERT_TRUE(SetText(row, name, "a"));
  FieldIndex byName{name, IndexOrder::ascending, nullptr, nullptr, nullptr};
  ASSERT_TRUE(Table::GenerateIndex(table, 1, &byName, false));
  Drop(row);
  row = NewRow(table);
  // Row 1 is pinned at the root, so a search for "a" must get past a root row that has no Name
  // slot.
  ASSERT_EQ(State()->firstIndex->tree.root->key, 1u);
  FieldFindData find{name, {}};
  find.value.p = (void *)"a";
  for (MoveOptions move : {MoveOptions::first, MoveOptions::last, MoveOptions::middle}) {
    // Selecting nil leaves the row on no row, so each move starts from the same place.
    Row_Select(row, MoveOptions::nil);
    EXPECT_TRUE(Row_Find(row, name, move, MatchOptions::nil, {ClassNamed("String"), (void *)"a"})) << (int)move;
    EXPECT_EQ(Row::sysID.Get(row), 2u) << (int)move;
    Row_Select(row, MoveOptions::nil);
    EXPECT_TRUE(Row_FindMultiple(row, &find, move, 1)) << (int)move;
    EXPECT_EQ(Row::sysID.Get(row), 2u) << (int)move;
  }
  find.value.p = (void *)"b";
  EXPECT_FALSE(Row_FindMultiple(row, &find, MoveOptions::first, 1)) << "a row without values is no match";
}

TEST_F(ZDBIndexTest, SameKeysMakeOneIndex) {
  AddRows({"a", "b"});
  ASSERT_TRUE(IndexByNameAndDate());
  // A second call with the same keys reuses the first index, so the list still holds one.
  ASSERT_TRUE(IndexByNameAndDate());
  EXPECT_EQ(State()->firstIndex, State()->lastIndex);
  Instance * foreign = Table::AddField(OpenTable(db, "U"), "Name", ClassNamed("String"), 0);
  FieldIndex wrong{foreign, IndexOrder::ascending, nullptr, nullptr, nullptr};
  // A key field from table U, or a null key field, refuses the whole index.
  EXPECT_FALSE(Table::GenerateIndex(table, 1, &wrong, true));
  FieldIndex missing{nullptr, IndexOrder::ascending, nullptr, nullptr, nullptr};
  EXPECT_FALSE(Table::GenerateIndex(table, 1, &missing, true));
}

TEST_F(ZDBIndexTest, CleanCloseStoresTheTreeAndTheFirstChangeDeletesIt) {
  AddRows({"b", "a", "c"});
  ASSERT_TRUE(IndexByNameAndDate());
  FieldIndex byDate{date, IndexOrder::ascending, nullptr, nullptr, nullptr};
  // A Date-only index made with init false.
  ASSERT_TRUE(Table::GenerateIndex(table, 1, &byDate, false)) << "not persistent: never stored";
  Reopen();
  std::vector<std::string> entries = Entries(db, "T");
  std::sort(entries.begin(), entries.end());
  // After reopening, only the persistent index has an entry; its name joins the key fields, each
  // followed by + for ascending or - for descending.
  EXPECT_EQ(entries, (std::vector<std::string>{"1", "2", "3", "fields", "index_Name+Date-", "rowsCount"}));
  /* Pre-order: 1 (root) 2 (left) 3 (right), as the index of a, b, c: rows 2, 1, 3. */
  EXPECT_EQ(Hex(Bytes(db, "T/index_Name+Date-")),
            "00 00 00 01 00 00 00 01 00 00 00 01 00 00 00 02 00 00 00 00 00 00 00 00 "
            "00 00 00 01 00 00 00 03 00 00 00 00 00 00 00 00");
  // Reads the stored tree back; the order is a2 b1 c3.
  ASSERT_TRUE(IndexByNameAndDate());
  EXPECT_EQ(Walk(row), (std::vector<int>{2, 1, 3}));
  // The add is the table's first change since reopening, so the stored entry goes.
  ASSERT_TRUE(Row_Add(row));
  EXPECT_EQ(Bytes(db, "T/index_Name+Date-"), "<none>") << "stale once the table changed";
  // "0" sorts before "a", so row 4 comes first once the index is built again.
  ASSERT_TRUE(SetText(row, name, "0"));
  Reopen();
  ASSERT_TRUE(IndexByNameAndDate());
  EXPECT_EQ(Walk(row), (std::vector<int>{4, 2, 1, 3}));
}

TEST_F(ZDBIndexTest, SoundStoredTreeIsReadAsItIs) {
  AddRows({"a", "b", "c"});
  ASSERT_TRUE(Row_Add(row));
  ASSERT_TRUE(SetText(row, name, "d"));
  Reopen();
  /* A build inserts 1, 2, 3, 4: root 2. Stored: root 3, left 2 (left 1), right 4: sound and
     balanced, another shape. */
  const std::string stored = std::string("\0\0\0\1\0\0\0\3", 8) + std::string("\0\0\0\1\0\0\0\2", 8) +
                             std::string("\0\0\0\1\0\0\0\1", 8) + std::string(8, '\0') + std::string(4, '\0') +
                             std::string("\0\0\0\1\0\0\0\4", 8) + std::string(8, '\0');
  // StoreFile writes the tree for Name ascending under the name GenerateIndex looks for; the
  // assertion takes a nonzero result as success.
  ASSERT_NE(StoreFile(ZDBDatabase::Of(db)->archive, "T", "index_Name+", 0, stored), 0u);
  FieldIndex byName{name, IndexOrder::ascending, nullptr, nullptr, nullptr};
  ASSERT_TRUE(Table::GenerateIndex(table, 1, &byName, true));
  EXPECT_EQ(State()->firstIndex->tree.root->key, 3u) << "read, not rebuilt";
  EXPECT_TRUE(State()->firstIndex->tree.Check());
  Drop(row);
  row = NewRow(table);
  // The in-order walk of a sound tree of another shape gives the same order, 1 to 4.
  EXPECT_EQ(Walk(row), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(Bytes(db, "T/index_Name+"), stored) << "kept: deleteIndex is off";
}

TEST_F(ZDBIndexTest, DamagedStoredTreesAreRebuiltAndDeleteIndexRemovesTheFile) {
  AddRows({"c", "b", "a"});
  Reopen();
  // node(key) is 00 00 00 01 followed by the key, most significant byte first; empty is 4 zero
  // bytes for a missing child.
  auto node = [](uint key) {
    return std::string("\0\0\0\1", 4) + std::string{(char)(key >> 24), (char)(key >> 16), (char)(key >> 8), (char)key};
  };
  const std::string empty(4, '\0');
  // Names c, b, a on rows 1, 2, 3 give the order a3 b2 c1; sound lists it in pre-order: root 2,
  // left 3, right 1.
  const std::string sound = node(2) + node(3) + empty + empty + node(1) + empty + empty;
  // Each case breaks the sound tree one way: keys out of order, a row twice, row 9 that is not in
  // use, a node fewer, a left chain of three, two bytes short, four bytes over, a flag other than
  // 1, and no bytes at all.
  const struct {
    const char * what;
    std::string bytes;
  } damaged[] = {{"out of order", node(2) + node(1) + empty + empty + node(3) + empty + empty},
                 {"a row twice", node(2) + node(3) + empty + empty + node(3) + empty + empty},
                 {"a free row", node(2) + node(3) + empty + empty + node(9) + empty + empty},
                 {"a row missing", node(2) + node(3) + empty + empty + empty},
                 {"unbalanced", node(3) + node(2) + node(1) + empty + empty + empty + empty},
                 {"cut short", sound.substr(0, sound.size() - 2)},
                 {"trailing bytes", sound + empty},
                 {"a bad flag", std::string("\0\0\0\7", 4) + sound.substr(4)},
                 {"empty", ""}};
  for (const auto & d : damaged) {
    FieldIndex byName{name, IndexOrder::ascending, nullptr, nullptr, nullptr};
    ASSERT_NE(StoreFile(ZDBDatabase::Of(db)->archive, "T", "index_Name+", 0, d.bytes), 0u);
    ASSERT_TRUE(Table::GenerateIndex(table, 1, &byName, true));
    Drop(row);
    row = NewRow(table);
    // Whatever the damage, the tree is built from the rows and walks a3 b2 c1.
    EXPECT_EQ(Walk(row), (std::vector<int>{3, 2, 1})) << d.what;
    EXPECT_TRUE(State()->firstIndex->tree.Check()) << d.what;
    // Reopening gives each case a freshly opened table, so GenerateIndex meets that case's entry.
    Reopen();
  }
  // Adding deleteIndex makes GenerateIndex remove the stored entry once it has used it.
  SetZDBIndexOptions(ZDBIndexOption::saveIndex | ZDBIndexOption::deleteIndex);
  ASSERT_NE(StoreFile(ZDBDatabase::Of(db)->archive, "T", "index_Name+", 0, sound), 0u);
  FieldIndex byName{name, IndexOrder::ascending, nullptr, nullptr, nullptr};
  ASSERT_TRUE(Table::GenerateIndex(table, 1, &byName, true));
  EXPECT_EQ(State()->firstIndex->tree.root->key, 2u);
  EXPECT_EQ(Bytes(db, "T/index_Name+"), "<none>");
}

TEST_F(ZDBIndexTest, MemberKeyOrdersByTheReferencedRecordsField) {
  Instance * studies = OpenTable(db, "Studies");
  Instance * id = Table::AddField(studies, "ID", ClassNamed("int"), 0);
  Instance * title = Table::AddField(studies, "Title", ClassNamed("String"), 0);
  Instance * study = NewRow(studies);
  const struct {
    int id;
    const char * title;
  } rows[] = {{10, "Zeta"}, {20, "Alpha"}, {30, "Mu"}};
  for (const auto & s : rows) {
    ASSERT_TRUE(Row_Add(study));
    ASSERT_TRUE(SetInt(study, id, s.id));
    ASSERT_TRUE(SetText(study, title, s.title));
  }
  Drop(study);
  /* T's Date holds a study's ID. */
  for (int studyID : {10, 30, 20, 10}) {
    ASSERT_TRUE(Row_Add(row));
    ASSERT_TRUE(SetInt(row, date, studyID));
  }
  // The key field is Date, but rows are ordered by the Title of the Studies row whose ID equals
  // their Date.
  FieldIndex byTitle{date, IndexOrder::ascending, title, studies, id};
  // Titles by row: 1 Zeta (10), 2 Mu (30), 3 Alpha (20), 4 Zeta (10); the two Zetas keep row
  // order.
  ASSERT_TRUE(Table::GenerateIndex(table, 1, &byTitle, false));
  Drop(row);
  row = NewRow(table);
  EXPECT_EQ(Walk(row), (std::vector<int>{3, 2, 1, 4})) << "Alpha, Mu, Zeta, Zeta";
  // The stored name writes the member key as Date.Title, followed by its order sign.
  EXPECT_EQ(IndexFileName(ZDBTable::Of(table)->index), "index_Date.Title+");
}

}  // namespace
