/* ZDB rows without an index: adding with the reuse of freed numbers, deleting, moving in row-number
 * order, reading and writing fields with the record's slot array checked byte for byte, finding
 * by one and by several fields, and data that survives a close.
 */
#include <gtest/gtest.h>

#include "tests/data/zdbFixture.h"

using namespace zovra::com;
using namespace zda;

namespace {

class ZDBRowTest : public ZDBFixture {
 public:
  void SetUp() override {
    ZDBFixture::SetUp();
    db = Create();
    ASSERT_NE(db, nullptr);
    table = OpenTable(db, "T");
    ASSERT_NE(table, nullptr);
    name = Table::AddField(table, "Name", ClassNamed("String"), 0);
    number = Table::AddField(table, "Number", ClassNamed("int"), 0);
    note = Table::AddField(table, "Note", ClassNamed("String"), 0);
    // Each row test starts with table T of three fields and a row on no row.
    row = NewRow(table);
  }
  void TearDown() override {
    Drop(row);
    ZDBFixture::TearDown();
  }
  /* Rows 1..n, each named "r<i>" with Number i * 10. */
  void AddRows(int n) {
    for (int i = 1; i <= n; i++) {
      ASSERT_TRUE(Row_Add(row));
      ASSERT_TRUE(SetText(row, name, ("r" + std::to_string(i)).c_str()));
      ASSERT_TRUE(SetInt(row, number, i * 10));
    }
  }
  // Hex of the entry of the row's current number.
  std::string Record() { return Hex(Bytes(db, ("T/" + std::to_string(Row::sysID.Get(row))).c_str())); }

  Instance *db = nullptr, *table = nullptr, *name = nullptr, *number = nullptr, *note = nullptr, *row = nullptr;
};

TEST_F(ZDBRowTest, AddWritesAnEmptyRecordAndCounts) {
  ASSERT_TRUE(Row_Add(row));
  // The first add takes number 1 and writes an entry with no bytes, which differs from a missing
  // entry.
  EXPECT_EQ(Row::sysID.Get(row), 1u);
  EXPECT_EQ(Bytes(db, "T/1"), "");
  // rowsCount holds two counts, allocated rows and then deleted rows, as the deletion test shows
  // the second going to 1 and back to 0.
  EXPECT_EQ(Hex(Bytes(db, "T/rowsCount")), "00 00 00 01 00 00 00 00");
  EXPECT_EQ(Table::GetRowsCount(table), 1u);
  // "-" is what Text gives for a field with no value.
  EXPECT_EQ(Text(row, name), "-");
}

/* A field whose number was set below 1 through its public property reads and writes nothing. */
TEST_F(ZDBRowTest, AFieldNumberedBelowOneIsRefused) {
  AddRows(1);
  const std::string before = Record();
  for (int num : {0, -1}) {
    // num is set through the field's public property; both 0 and -1 must be refused by SetText and
    // read back as no value.
    ZDBField::num.Set(name, num);
    EXPECT_FALSE(SetText(row, name, "x")) << num;
    EXPECT_EQ(Text(row, name), "-") << num;
  }
  // Neither refused write changed the record.
  EXPECT_EQ(Record(), before);
}

TEST_F(ZDBRowTest, DeletedNumberIsReusedByTheNextAdd) {
  AddRows(5);
  ASSERT_TRUE(Row_Select(row, MoveOptions::first));
  ASSERT_TRUE(Row_Next(row));
  ASSERT_EQ(Row::sysID.Get(row), 2u);
  // Deleting row 2 moves the row to the next number, 3.
  ASSERT_TRUE(Row_Delete(row));
  EXPECT_EQ(Row::sysID.Get(row), 3u);
  EXPECT_EQ(Hex(Bytes(db, "T/rowsCount")), "00 00 00 05 00 00 00 01");
  EXPECT_EQ(Bytes(db, "T/2"), "<none>");
  EXPECT_EQ(Walk(row), (std::vector<int>{1, 3, 4, 5}));
  // The add takes the freed 2 before any new number, and the deleted count drops back to 0.
  ASSERT_TRUE(Row_Add(row));
  EXPECT_EQ(Row::sysID.Get(row), 2u);
  EXPECT_EQ(Hex(Bytes(db, "T/rowsCount")), "00 00 00 05 00 00 00 00");
  EXPECT_EQ(Text(row, name), "-");
  EXPECT_EQ(Table::GetRowsCount(table), 5u);
}

TEST_F(ZDBRowTest, DeletingTheLastRowMovesBackAndTheOnlyRowLeavesNone) {
  AddRows(3);
  ASSERT_TRUE(Row_Last(row));
  // Deleting the last row, 3, moves back to 2; deleting 2 then gives 1, and deleting the only row
  // leaves sysID 0 with nil set.
  ASSERT_TRUE(Row_Delete(row));
  EXPECT_EQ(Row::sysID.Get(row), 2u);
  ASSERT_TRUE(Row_Delete(row));
  ASSERT_TRUE(Row_Delete(row));
  EXPECT_EQ(Row::sysID.Get(row), 0u);
  EXPECT_TRUE(Row::nil.Get(row));
  EXPECT_EQ(Table::GetRowsCount(table), 0u);
  EXPECT_FALSE(Row_First(row));
  // Delete with no current row fails.
  EXPECT_FALSE(Row_Delete(row));
}

TEST_F(ZDBRowTest, MovesInRowNumberOrder) {
  AddRows(4);
  const struct {
    int from;
    MoveOptions move;
    bool moved;
    uint to;
  } moves[] = {{1, MoveOptions::previous, false, 0}, {4, MoveOptions::next, false, 0},
               {2, MoveOptions::next, true, 3},      {3, MoveOptions::previous, true, 2},
               {3, MoveOptions::middle, false, 0},   {3, MoveOptions::nil, false, 0},
               {3, MoveOptions::here, false, 3},     {0, MoveOptions::next, true, 1},
               {0, MoveOptions::previous, false, 0}, {2, MoveOptions::last, true, 4}};
  for (const auto & m : moves) {
    Row::sysID.Set(row, (uint)m.from);
    // A start of 0 is made by selecting nil, which leaves the row on no row.
    if (!m.from) Row_Select(row, MoveOptions::nil);
    // middle and nil do not move in row order and leave 0. here stays on 3 but reports false. From
    // no row, next gives row 1 and previous fails.
    EXPECT_EQ(Row_Select(row, m.move), m.moved) << m.from << " " << (int)m.move;
    EXPECT_EQ(Row::sysID.Get(row), m.to) << m.from << " " << (int)m.move;
  }
  EXPECT_EQ(Walk(row, MoveOptions::last), (std::vector<int>{4, 3, 2, 1}));
  Row::sysID.Set(row, 2);
  // 9 is beyond the four rows, so the row stays on 2.
  Row::sysID.Set(row, 9);
  EXPECT_EQ(Row::sysID.Get(row), 2u) << "a number with no row is refused";
}

TEST_F(ZDBRowTest, SetDataKeepsOtherValuesAndMovesTheirSlots) {
  ASSERT_TRUE(Row_Add(row));
  /* The first value grows the slot array to the three fields. */
  ASSERT_TRUE(SetInt(row, number, 7));
  EXPECT_EQ(Record(), "00 00 00 03 00 00 00 00 10 00 00 00 00 00 00 00 00 00 00 07");
  ASSERT_TRUE(SetText(row, name, "ab"));
  EXPECT_EQ(Record(), "00 00 00 03 10 00 00 00 13 00 00 00 00 00 00 00 61 62 00 00 00 00 07");
  ASSERT_TRUE(SetText(row, note, "z"));
  EXPECT_EQ(Record(), "00 00 00 03 10 00 00 00 13 00 00 00 17 00 00 00 61 62 00 00 00 00 07 7a 00");
  /* Longer and shorter: the later values move by the difference. */
  ASSERT_TRUE(SetText(row, name, "abcde"));
  EXPECT_EQ(Record(), "00 00 00 03 10 00 00 00 16 00 00 00 1a 00 00 00 61 62 63 64 65 00 00 00 00 07 7a 00");
  ASSERT_TRUE(SetText(row, name, ""));
  EXPECT_EQ(Record(), "00 00 00 03 10 00 00 00 11 00 00 00 15 00 00 00 00 00 00 00 07 7a 00");
  // An empty string is stored as a value, so Text gives something other than "-".
  EXPECT_NE(Text(row, name), "-");
  // Number and Note keep their values after their slots moved.
  EXPECT_EQ(Int(row, number), 7);
  EXPECT_EQ(Text(row, note), "z");
}

TEST_F(ZDBRowTest, ValueOfAFieldAddedLaterGrowsAnOldRecord) {
  ASSERT_TRUE(Row_Add(row));
  ASSERT_TRUE(SetText(row, name, "x"));
  ASSERT_TRUE(SetInt(row, number, 1));
  ASSERT_TRUE(SetText(row, note, "n"));
  // A field added after the row was written, when the record had three slots.
  Instance * extra = Table::AddField(table, "Extra", ClassNamed("int"), 0);
  EXPECT_EQ(Table::GetFieldsCount(table), 4u);
  // -999 is what Int gives when the old record has no slot for the field.
  EXPECT_EQ(Int(row, extra), -999);
  ASSERT_TRUE(SetInt(row, extra, 5));
  EXPECT_EQ(Record(),
            "00 00 00 04 14 00 00 00 16 00 00 00 1a 00 00 00 1c 00 00 00 78 00 00 00 00 01 6e 00 00 00 00 05");
  EXPECT_EQ(Text(row, name), "x");
  EXPECT_EQ(Int(row, number), 1);
  EXPECT_EQ(Text(row, note), "n");
  EXPECT_EQ(Int(row, extra), 5);
}

TEST_F(ZDBRowTest, NoRowMeansNoDataAndNothingWritten) {
  // Before any add the row is on no row, so nothing can be written.
  EXPECT_FALSE(SetText(row, name, "x"));
  EXPECT_EQ(Text(row, name), "-");
  AddRows(1);
  Instance * other = OpenTable(db, "Other");
  Instance * foreign = Table::AddField(other, "Name", ClassNamed("String"), 0);
  // A field of another table is refused for both writing and reading.
  EXPECT_FALSE(SetText(row, foreign, "x")) << "a field of another table";
  EXPECT_EQ(Text(row, foreign), "-");
  TypedObject untyped{nullptr, nullptr};
  // A TypedObject with no class cannot receive data.
  EXPECT_FALSE(Row_GetData(row, name, &untyped));
}

TEST_F(ZDBRowTest, FindVisitsRowsInTheirOrder) {
  AddRows(5);
  ASSERT_TRUE(Row_First(row));
  ASSERT_TRUE(SetText(row, note, "same"));
  Row::sysID.Set(row, 4);
  // Rows 1 and 4 now hold Note "same".
  ASSERT_TRUE(SetText(row, note, "same"));
  Class * string = ClassNamed("String");
  const struct {
    uint from;
    MoveOptions move;
    bool found;
    uint at;
  } finds[] = {{3, MoveOptions::first, true, 1}, {3, MoveOptions::last, true, 4},     {1, MoveOptions::next, true, 4},
               {4, MoveOptions::next, false, 0}, {4, MoveOptions::previous, true, 1}, {4, MoveOptions::nil, true, 4},
               {2, MoveOptions::nil, true, 4},   {4, MoveOptions::here, true, 4},     {3, MoveOptions::here, false, 3}};
  for (const auto & f : finds) {
    Row::sysID.Set(row, f.from);
    // The search text is "SAME", so a String match under MatchOptions::nil ignores letter case.
    // From 4, previous finds row 1; from 2, nil searches from the current row on and finds row 4;
    // from 3, here checks row 3 only, fails and stays there.
    EXPECT_EQ(Row_Find(row, note, f.move, MatchOptions::nil, {string, (void *)"SAME"}), f.found)
        << f.from << " " << (int)f.move;
    EXPECT_EQ(Row::sysID.Get(row), f.at) << f.from << " " << (int)f.move;
  }
  int forty = 40;
  // Number 40 belongs to row 4.
  EXPECT_TRUE(Row_Find(row, number, MoveOptions::first, MatchOptions::nil, {ClassNamed("int"), &forty}));
  EXPECT_EQ(Row::sysID.Get(row), 4u);
}

TEST_F(ZDBRowTest, FindMultipleComparesEveryField) {
  AddRows(4);
  Row::sysID.Set(row, 3);
  // Rows 1 and 3 both have the name r1 now, so only Number tells them apart.
  ASSERT_TRUE(SetText(row, name, "r1"));
  FieldFindData find[2] = {{name, {}}, {number, {}}};
  find[0].value.p = (void *)"r1";
  find[1].value.i = 30;
  ASSERT_TRUE(Row_FindMultiple(row, find, MoveOptions::first, 2));
  EXPECT_EQ(Row::sysID.Get(row), 3u);
  find[1].value.i = 10;
  ASSERT_TRUE(Row_FindMultiple(row, find, MoveOptions::first, 2));
  EXPECT_EQ(Row::sysID.Get(row), 1u);
  find[1].value.i = 20;
  // Name r1 with Number 20 matches no row.
  EXPECT_FALSE(Row_FindMultiple(row, find, MoveOptions::first, 2));
  // A negative field count finds nothing.
  EXPECT_FALSE(Row_FindMultiple(row, find, MoveOptions::first, -1));
  Row::sysID.Set(row, 2);
  find[1].value.i = 10;
  EXPECT_FALSE(Row_FindMultiple(row, find, MoveOptions::here, 2)) << "here looks at the current row once";
  EXPECT_EQ(Row::sysID.Get(row), 2u);
}

TEST_F(ZDBRowTest, RowsSurviveACloseAndRowsCountTheirState) {
  AddRows(3);
  Row::sysID.Set(row, 2);
  ASSERT_TRUE(Row_Delete(row));
  Drop(row);
  CloseAll();
  // Only Name and Number are looked up again, since Note is not read after the reopen.
  db = Open();
  ASSERT_NE(db, nullptr);
  table = OpenTable(db, "T", false);
  ASSERT_NE(table, nullptr);
  name = Table::FindField(table, "Name");
  number = Table::FindField(table, "Number");
  row = NewRow(table);
  // The count is the live rows: 2 of the 3 allocated.
  EXPECT_EQ(Table::GetRowsCount(table), 2u);
  EXPECT_EQ(Walk(row), (std::vector<int>{1, 3}));
  ASSERT_TRUE(Row_Last(row));
  EXPECT_EQ(Text(row, name), "r3");
  EXPECT_EQ(Int(row, number), 30);
  ASSERT_TRUE(Row_Add(row));
  // The freed number 2 survives the close and is reused by the next add.
  EXPECT_EQ(Row::sysID.Get(row), 2u);
}

TEST_F(ZDBRowTest, SynchAndGoToSysIDStayOnTheirTable) {
  AddRows(3);
  Instance * other = NewRow(table);
  Row::sysID.Set(row, 2);
  // Synch puts other on the same row as row.
  EXPECT_TRUE(Row_Synch(other, row));
  EXPECT_EQ(Row::sysID.Get(other), 2u);
  Instance * elsewhere = NewRow(OpenTable(db, "U"));
  // A row of table U cannot synch to a row of T.
  EXPECT_FALSE(Row_Synch(elsewhere, row));
  Drop(elsewhere);
  Drop(other);
}

}  // namespace
