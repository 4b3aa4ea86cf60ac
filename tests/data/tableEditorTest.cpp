/* The table editor and its field boxes on the Test driver, over SQLite and ZDB: the listing, loading
 * a selected record, the yes/no/cancel answers when a modified record would be left, stepping past
 * the end, new and removed records, read-only editors, a save the database refuses, and where a
 * field box's row comes from.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "object/text/stringUtilities.h"
#include "tests/data/tableEditorFixture.h"

using namespace zovra::com;
using namespace zda;
using zovra::gui::DialogResult;
using zovra::gui::Window;
using zovra::gui::controls::DataBox;
using zovra::gui::controls::DataRow;
using zovra::gui::controls::ListBox;

namespace {

const std::vector<PersonRecord> household = {{"Mara", 40}, {"Ben", 31}, {"Cleo", 7}};

const char * const leaveQuestion =
    "Table Editor|You have modified this entry. Would you like to save it before proceeding?";

class TableEditorTest : public TableEditorFixture, public testing::WithParamInterface<const char *> {
 public:
  void SetUp() override {
    TableEditorFixture::SetUp();
    OpenPeople(GetParam(), household);
    BuildForm();
    ASSERT_TRUE(Show());
  }
  /* Selects the list row of `text` as a click would. */
  void Pick(const std::string & text) {
    Instance * row = ListRow(text);
    ASSERT_NE(row, nullptr) << text;
    ListBox::SelectRow(list, row);
  }
};

TEST_P(TableEditorTest, ListsEveryRecordAndLoadsTheOnePicked) {
  EXPECT_EQ(ListTexts(), (std::vector<std::string>{"Ben", "Cleo", "Mara"}));
  EXPECT_TRUE(TableEditor_ListingDone(editor));
  Pick("Mara");
  EXPECT_EQ(BoxText(nameBox), "Mara");
  EXPECT_EQ(*(int *)DataBox::Of(ageBox)->data, 40);
  EXPECT_EQ(TableEditor::selectedId.Get(editor), 1u);
  EXPECT_FALSE(Modified());
}

/* What each answer does to a modified record, by the operation that would leave it. */
TEST_P(TableEditorTest, LeavingAModifiedRecordFollowsTheAnswer) {
  enum class Step { pick, next, close, search };
  const struct {
    Step step;
    DialogResult answer;
    const char * stored; /* Ben's record afterwards */
    const char * shown;  /* the name box afterwards */
    bool modified;
    bool stepped; /* what the operation answered, where it answers */
  } cases[] = {
      {Step::pick, DialogResult::yes, "Benny", "Mara", false, false},
      {Step::pick, DialogResult::no, "Ben", "Mara", false, false},
      {Step::pick, DialogResult::cancel, "Ben", "Benny", true, false},
      {Step::next, DialogResult::yes, "Benny", "Cleo", false, true},
      {Step::next, DialogResult::no, "Ben", "Cleo", false, true},
      {Step::next, DialogResult::cancel, "Ben", "Benny", true, false},
      {Step::close, DialogResult::yes, "Benny", "Benny", false, true},
      {Step::close, DialogResult::no, "Ben", "Ben", false, true},
      {Step::close, DialogResult::cancel, "Ben", "Benny", true, false},
      {Step::search, DialogResult::yes, "Benny", "", false, true},
      {Step::search, DialogResult::no, "Ben", "", false, true},
      {Step::search, DialogResult::cancel, "Ben", "Benny", true, false},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(testing::Message() << (int)c.step << " answered " << (int)c.answer);
    DestroyForm();
    Instance * row = NewRow(peopleTable);
    uint two = 2;
    ASSERT_TRUE(Row_Find(row, id, MoveOptions::middle, MatchOptions::nil, {ClassNamed("uint"), &two}));
    ASSERT_TRUE(SetText(row, name, "Ben"));
    Drop(row);
    BuildForm();
    ASSERT_TRUE(Show());
    Pick("Ben");
    Type(nameBox, "Benny");
    ASSERT_TRUE(Modified());
    asked.clear();
    Answer(c.answer);
    bool answered = false;
    switch (c.step) {
    case Step::pick:
      Pick("Mara");
      EXPECT_EQ(CurrentText(), c.answer == DialogResult::cancel ? "Ben" : "Mara");
      break;
    case Step::next: answered = TableEditor_SelectNext(editor, false); break;
    case Step::close: answered = TableEditor_NotifyClosing(editor); break;
    case Step::search:
      TableEditor::searchString.Set(editor, "e");
      RunListing();
      answered = !Modified();
      break;
    }
    EXPECT_EQ(asked, std::vector<std::string>{leaveQuestion});
    if (c.step != Step::pick) {
      EXPECT_EQ(answered, c.stepped);
    }
    EXPECT_EQ(BoxText(nameBox), c.shown);
    EXPECT_EQ(Modified(), c.modified);
    EXPECT_EQ(StoredNames()[1], c.stored);
  }
}

TEST_P(TableEditorTest, SteppingPastTheEndKeepsTheShownRecord) {
  Pick("Cleo");
  ASSERT_EQ(BoxText(nameBox), "Cleo");
  const uint shown = TableEditor::selectedId.Get(editor);
  EXPECT_FALSE(TableEditor_SelectNext(editor, false));
  EXPECT_EQ(TableEditor::selectedId.Get(editor), shown);
  EXPECT_EQ(BoxText(nameBox), "Cleo");
  /* The editing row is back on the shown record: a write lands there. */
  Type(nameBox, "Cleopatra");
  EXPECT_TRUE(TableEditor_Write(editor));
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Mara", "Ben", "Cleopatra"}));
  EXPECT_TRUE(TableEditor_SelectNext(editor, true));
  EXPECT_EQ(BoxText(nameBox), "Mara");
  EXPECT_TRUE(TableEditor_SelectPrevious(editor, true));
  EXPECT_EQ(BoxText(nameBox), "Cleopatra");
}

TEST_P(TableEditorTest, ANewRecordShowsItsPlaceholderUntilWritten) {
  Pick("Ben");
  TableEditor_CreateRow(editor);
  EXPECT_EQ(CurrentText(), "[New]");
  EXPECT_EQ(TableEditor::selectedId.Get(editor), 4u);
  EXPECT_EQ(BoxText(nameBox), "[New]");
  Type(nameBox, "Dora");
  EXPECT_TRUE(TableEditor_Write(editor));
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Mara", "Ben", "Cleo", "Dora"}));
  /* A modified editor makes no new record. */
  Type(nameBox, "Dorothea");
  TableEditor_CreateRow(editor);
  EXPECT_EQ(StoredNames().size(), 4u);
}

TEST_P(TableEditorTest, RemovingAsksFirst) {
  Pick("Ben");
  Answer(DialogResult::no);
  TableEditor_Remove(editor);
  EXPECT_EQ(asked, std::vector<std::string>{
                       "Table Editor|You are about to permanently remove an entry.\nDo you wish to continue?"});
  EXPECT_EQ(StoredNames().size(), 3u);
  EXPECT_EQ(BoxText(nameBox), "Ben");
  Answer(DialogResult::yes);
  TableEditor_Remove(editor);
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Mara", "Cleo"}));
  EXPECT_EQ(ListTexts(), (std::vector<std::string>{"Cleo", "Mara"}));
}

TEST_P(TableEditorTest, AReadOnlyEditorMarksItsBoxesReadOnly) {
  DestroyForm();
  BuildForm();
  TableEditor::readOnly.Set(editor, true);
  ASSERT_TRUE(Show());
  EXPECT_TRUE(DataBox::Of(nameBox)->readOnly);
  EXPECT_TRUE(DataBox::Of(ageBox)->readOnly);
}

TEST_P(TableEditorTest, FullListingCanBeTurnedOff) {
  DestroyForm();
  BuildForm();
  TableEditor::disabledFullListing.Set(editor, true);
  ASSERT_TRUE(Show());
  EXPECT_TRUE(ListTexts().empty());
  EXPECT_TRUE(TableEditor_ListingDone(editor));
}

INSTANTIATE_TEST_SUITE_P(Engines, TableEditorTest, testing::Values("SQLite", "ZDB"));

/* A database that refuses the write: the user is told, the editor stays modified and the record
   is as it was, as the sqlite3 shell reads it. */
TEST_F(TableEditorFixture, ASaveTheDatabaseRefusesKeepsTheEditorModified) {
  OpenPeople("SQLite", household);
  eInstance_DecRef(sqlite);
  sqlite = nullptr;
  ASSERT_TRUE(SetFileAttributesW(Wide(Path("people.sqlite")).c_str(), FILE_ATTRIBUTE_READONLY));
  OpenPeople("SQLite", household, CreateOptions::readOnly);
  BuildForm();
  ASSERT_TRUE(Show());
  ListBox::SelectRow(list, ListRow("Ben"));
  Type(nameBox, "Benny");
  Answer(DialogResult::ok);
  EXPECT_FALSE(TableEditor_Write(editor));
  EXPECT_EQ(asked, std::vector<std::string>{"Table Editor|Error saving entry"});
  EXPECT_TRUE(Modified());
  EXPECT_EQ(ListTexts(), (std::vector<std::string>{"Ben", "Cleo", "Mara"}));
  /* The step that asked for the save stops. */
  asked.clear();
  Answer(DialogResult::yes);
  Answer(DialogResult::ok);
  EXPECT_FALSE(TableEditor_SelectNext(editor, false));
  EXPECT_EQ(asked, (std::vector<std::string>{leaveQuestion, "Table Editor|Error saving entry"}));
  EXPECT_EQ(BoxText(nameBox), "Benny");
  EXPECT_TRUE(Modified());
  DestroyForm();
  eInstance_DecRef(sqlite);
  sqlite = nullptr;
  EXPECT_EQ(RunShell(scratch, Path("people.sqlite"), "SELECT Id, Name FROM People ORDER BY Id;\n"),
            "1|Mara\n2|Ben\n3|Cleo\n");
  SetFileAttributesW(Wide(Path("people.sqlite")).c_str(), FILE_ATTRIBUTE_NORMAL);
}

/* A box of another table shows and saves only through a look-up on a record; a box joins one
   editor at a time, once. */
TEST_F(TableEditorFixture, AFieldBoxFindsItsRowThroughTheEditor) {
  OpenPeople("SQLite", household);
  BuildForm();
  Instance * pets = OpenTable(db, "Pets");
  Instance * petName = Field(pets, "Name", ClassNamed("String"));
  Instance * other = NewBox(petName, 60);
  ASSERT_TRUE(Show());
  EXPECT_EQ(FieldBox::row.Get(nameBox), TableEditor::Of(editor)->editRow);
  EXPECT_EQ(FieldBox::row.Get(other), nullptr);
  ListBox::SelectRow(list, ListRow("Ben"));
  EXPECT_EQ(BoxText(other), "");
  Type(other, "Rex");
  EXPECT_TRUE(TableEditor_Write(editor));
  EXPECT_EQ(FieldBox::row.Get(other), nullptr);

  EXPECT_EQ(TableEditor::Of(editor)->fieldBoxes.count, 3);
  FieldBox::editor.Set(nameBox, editor);
  EXPECT_EQ(TableEditor::Of(editor)->fieldBoxes.count, 3);
  Instance * second = TableEditor::New();
  eInstance_IncRef(second);
  FieldBox::editor.Set(nameBox, second);
  EXPECT_EQ(TableEditor::Of(editor)->fieldBoxes.count, 2);
  EXPECT_EQ(TableEditor::Of(second)->fieldBoxes.count, 1);
  FieldBox::editor.Set(nameBox, editor);
  EXPECT_EQ(TableEditor::Of(second)->fieldBoxes.count, 0);
  eInstance_DecRef(second);
  CloseSQLite();
  EXPECT_EQ(RunShell(scratch, Path("people.sqlite"), "SELECT COUNT(*) FROM Pets;\n"), "0\n");
}

char * HashedId(uint64 value) { return zovra::sys::CopyString(("#" + std::to_string(value)).c_str()); }

/* The list's columns from list fields: a text, a number, a number as text and an id through a
   custom look-up; a new record's text columns read "[New]" until it is written, and a write shows
   the written record in its row. */
TEST_F(TableEditorFixture, ListFieldsFillTheColumns) {
  OpenPeople("SQLite", household);
  BuildForm();
  Class * text = ClassNamed("String");
  const struct {
    Instance * field;
    Class * type;
    CustomLookupFunction lookup;
  } columns[] = {{name, text, nullptr}, {age, ClassNamed("int"), nullptr}, {age, text, nullptr}, {id, text, HashedId}};
  Instance * fields = eInstance_New(ClassNamed("zovra::com::Array<zda::ListField>"));
  ASSERT_NE(fields, nullptr);
  std::vector<Instance *> dataFields;
  for (const auto & c : columns) {
    Instance * df = zovra::gui::controls::DataField::New();
    zovra::gui::controls::DataField::dataType.Set(df, c.type);
    zovra::gui::controls::DataField::freeData.Set(df, true);
    eInstance_IncRef(df); /* the record's */
    dataFields.push_back(df);
    ListFieldRecord record{c.field, df, nullptr, nullptr, nullptr, c.lookup};
    Container::Add(fields, Element_FromPointer(&record));
  }
  TableEditor::listFields.Set(editor, fields);
  TableEditor::listSortField.Set(editor, dataFields[0]);
  TableEditor::listSortOrder.Set(editor, 1);
  ASSERT_TRUE(Show());
  auto rows = [&] {
    std::vector<std::string> shown;
    for (Instance * r = ListBox::firstRow.Get(list); r; r = DataRow::GetNextRow(r)) {
      const char * n = static_cast<const char *>(DataRow::GetData(r, dataFields[0]));
      const int * a = static_cast<const int *>(DataRow::GetData(r, dataFields[1]));
      const char * t = static_cast<const char *>(DataRow::GetData(r, dataFields[2]));
      const char * h = static_cast<const char *>(DataRow::GetData(r, dataFields[3]));
      shown.push_back(std::string(n ? n : "-") + "|" + (a ? std::to_string(*a) : "-") + "|" + (t ? t : "-") + "|" +
                      (h ? h : "-") + "|" + std::to_string(DataRow::tag.Get(r)));
    }
    return shown;
  };
  EXPECT_EQ(rows(), (std::vector<std::string>{"Ben|31|31|#2|2", "Cleo|7|7|#3|3", "Mara|40|40|#1|1"}));
  ListBox::SelectRow(list, ListBox::firstRow.Get(list));
  EXPECT_EQ(BoxText(nameBox), "Ben");
  Type(nameBox, "Abe");
  EXPECT_TRUE(TableEditor_Write(editor));
  EXPECT_EQ(rows()[0], "Abe|31|31|#2|2");
  TableEditor_CreateRow(editor);
  Instance * added = ListBox::currentRow.Get(list);
  ASSERT_NE(added, nullptr);
  EXPECT_STREQ(static_cast<const char *>(DataRow::GetData(added, dataFields[0])), "[New]");
  EXPECT_EQ(DataRow::tag.Get(added), 4);
  Type(nameBox, "Zed");
  EXPECT_TRUE(TableEditor_Write(editor));
  EXPECT_EQ(rows().back().substr(0, 4), "Zed|");
  DestroyForm();
  /* The records let their columns go. */
  Container::Free(fields);
  eInstance_Delete(fields);
}

/* A sub-editor of the form's editor on the same table, showing Mara's age in `ageBox`; held. */
Instance * SubEditorOfAge(Instance *& ageBox, Instance * root, Instance * editor, Instance * table, Instance * id,
                          Instance * age) {
  Instance * sub = TableEditor::New();
  eInstance_IncRef(sub);
  Window::parent.Set(sub, root);
  TableEditor::table.Set(sub, table);
  TableEditor::idField.Set(sub, id);
  ageBox = zda::FieldBox::New();
  Window::parent.Set(ageBox, sub);
  Window::size.Set(ageBox, {100, 22});
  FieldBox::field.Set(ageBox, age);
  TableEditor::masterEditor.Set(sub, editor);
  if (Window::Create(sub) && TableEditor_Select(sub, 1)) return sub;
  eInstance_DecRef(sub);
  return nullptr;
}

/* A sub-editor on the same database is written with its master, in the master's transaction. */
TEST_F(TableEditorFixture, WritingAMasterWritesItsSubEditors) {
  OpenPeople("SQLite", household);
  BuildForm();
  ASSERT_TRUE(Show());
  ListBox::SelectRow(list, ListRow("Ben"));
  Instance * subAge = nullptr;
  Instance * sub = SubEditorOfAge(subAge, root, editor, peopleTable, id, age);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(*(int *)DataBox::Of(subAge)->data, 40);
  Type(nameBox, "Benny");
  Type(subAge, "41");
  EXPECT_TRUE(TableEditor_Write(editor));
  EXPECT_FALSE(Window::modifiedDocument.Get(sub));
  DestroyForm();
  eInstance_DecRef(sub);
  CloseSQLite();
  EXPECT_EQ(RunShell(scratch, Path("people.sqlite"), "SELECT Id, Name, Age FROM People ORDER BY Id;\n"),
            "1|Mara|41\n2|Benny|31\n3|Cleo|7\n");
}

/* A save that fails part way keeps nothing: the master's field went in before its sub-editor's
   write was refused, and the transaction is taken back, not committed. */
TEST_F(TableEditorFixture, ASaveRefusedPartWayWritesNothing) {
  OpenPeople("SQLite", household);
  CloseSQLite();
  ASSERT_EQ(RunShell(scratch, Path("people.sqlite"),
                     "CREATE TRIGGER AgeBound BEFORE UPDATE OF Age ON People WHEN NEW.Age > 150 "
                     "BEGIN SELECT RAISE(ABORT, 'no such age'); END;\n"),
            "");
  OpenPeople("SQLite", household, CreateOptions::no);
  BuildForm();
  ASSERT_TRUE(Show());
  ListBox::SelectRow(list, ListRow("Ben"));
  Instance * subAge = nullptr;
  Instance * sub = SubEditorOfAge(subAge, root, editor, peopleTable, id, age);
  ASSERT_NE(sub, nullptr);
  Type(nameBox, "Benny");
  Type(subAge, "999");
  Answer(DialogResult::ok);
  EXPECT_FALSE(TableEditor_Write(editor));
  EXPECT_EQ(asked, std::vector<std::string>{"Table Editor|Error saving entry"});
  EXPECT_TRUE(Modified());
  DestroyForm();
  eInstance_DecRef(sub);
  CloseSQLite();
  EXPECT_EQ(RunShell(scratch, Path("people.sqlite"), "SELECT Id, Name, Age FROM People ORDER BY Id;\n"),
            "1|Mara|40\n2|Ben|31\n3|Cleo|7\n");
}

struct PetEntry : RuntimeClass<PetEntry> {
  static constexpr ClassDeclaration declaration{"PetEntry", "zda::Id", unitClass};
};

/* A box over a related table edits the record the look-up keyed by that table finds; with no
   related record it shows and saves nothing. */
TEST_F(TableEditorFixture, ALookUpGivesABoxItsRelatedRecord) {
  static Instance * petsTable = nullptr;
  ASSERT_TRUE((RegisterRuntimeClasses<PetEntry>(app)));
  eClass_SetProperty(PetEntry::_class, "table", (int64)(uintptr)&petsTable);
  OpenPeople("SQLite", household);
  petsTable = OpenTable(db, "Pets");
  Instance * petId = Field(petsTable, "Id", PetEntry::_class);
  Instance * petName = Field(petsTable, "Name", ClassNamed("String"));
  Instance * pet = Field(peopleTable, "Pet", PetEntry::_class);
  Instance * row = NewRow(petsTable);
  for (const char * n : {"Tom", "Rex"}) {
    ASSERT_TRUE(Row_Add(row));
    ASSERT_TRUE(SetText(row, petName, n));
  }
  Drop(row);
  row = NewRow(peopleTable);
  uint two = 2;
  ASSERT_TRUE(Row_Find(row, id, MoveOptions::middle, MatchOptions::nil, {ClassNamed("uint"), &two}));
  ASSERT_TRUE(Row_SetData(row, pet, {ClassNamed("uint"), &two}));
  Drop(row);
  BuildForm();
  Instance * petBox = NewBox(petName, 60);
  Instance * lookup = Lookup::New();
  Lookup::Of(lookup)->valueField = pet;
  Lookup::Of(lookup)->findField = petId;
  Instance * lookups = eInstance_New(ClassNamed("zovra::com::Array<zda::Lookup>"));
  ASSERT_NE(lookups, nullptr);
  Container::Add(lookups, Element_FromPointer(lookup));
  TableEditor::lookups.Set(editor, lookups);
  ASSERT_TRUE(Show());
  ListBox::SelectRow(list, ListRow("Ben"));
  EXPECT_EQ(BoxText(petBox), "Rex");
  Type(petBox, "Rexy");
  EXPECT_TRUE(TableEditor_Write(editor));
  ListBox::SelectRow(list, ListRow("Mara"));
  EXPECT_EQ(FieldBox::row.Get(petBox), nullptr);
  EXPECT_EQ(BoxText(petBox), "");
  Type(petBox, "Nobody");
  EXPECT_TRUE(TableEditor_Write(editor));
  CloseSQLite();
  EXPECT_EQ(RunShell(scratch, Path("people.sqlite"), "SELECT Id, Name FROM Pets ORDER BY Id;\n"), "1|Tom\n2|Rexy\n");
}

/* Pets and their owners: Mara owns Tom and Kit, Cleo owns Rex; Mara and Cleo are filtered by
   pet kind 2. */
class RelatedTablesTest : public TableEditorFixture {
 public:
  void SetUp() override {
    TableEditorFixture::SetUp();
    ASSERT_TRUE((RegisterRuntimeClasses<PetEntry>(app)));
    eClass_SetProperty(PetEntry::_class, "table", (int64)(uintptr)&pets);
    OpenPeople("SQLite", household);
    pets = OpenTable(db, "Pets");
    petId = Field(pets, "Id", PetEntry::_class);
    petName = Field(pets, "Name", ClassNamed("String"));
    owner = Field(pets, "Owner", PersonEntry::_class);
    kind = Field(peopleTable, "Kind", PetEntry::_class);
    const struct {
      const char * name;
      uint owner;
    } rows[] = {{"Tom", 1}, {"Rex", 3}, {"Kit", 1}};
    Instance * row = NewRow(pets);
    for (const auto & r : rows) {
      ASSERT_TRUE(Row_Add(row));
      ASSERT_TRUE(SetText(row, petName, r.name));
      uint value = r.owner;
      ASSERT_TRUE(Row_SetData(row, owner, {ClassNamed("uint"), &value}));
    }
    Drop(row);
    row = NewRow(peopleTable);
    const uint kinds[] = {2, 1, 2};
    int i = 0;
    for (bool on = Row_First(row); on; on = Row_Next(row)) {
      uint value = kinds[i++];
      ASSERT_TRUE(Row_SetData(row, kind, {ClassNamed("uint"), &value}));
    }
    Drop(row);
  }

  /* An editor of one pet, set up by its class. */
  struct PetEditor : RuntimeClass<PetEditor> {
    static constexpr ClassDeclaration declaration{"PetEditor", "zda::TableEditor", normalClass};
    static bool Construct(Instance * self) {
      TableEditor::table.Set(self, pets);
      TableEditor::idField.Set(self, petId);
      return true;
    }
  };

  static inline Instance * pets = nullptr;
  static inline Instance * petId = nullptr;
  Instance *petName = nullptr, *owner = nullptr, *kind = nullptr;
};

/* Filtered by a field of a second table object, the editor steps among the matching records. */
TEST_F(RelatedTablesTest, AFilterMakesTheStepsFollowTheIndex) {
  BuildForm();
  Instance * index = OpenTable(db, "People", false);
  ASSERT_NE(index, nullptr);
  Instance * indexKind = Table::FindField(index, "Kind");
  FieldIndex key{indexKind, IndexOrder::ascending, nullptr, nullptr, nullptr};
  Table_Index(index, 1, &key);
  TableEditor::index.Set(editor, index);
  TableEditor::indexFilterField.Set(editor, indexKind);
  ASSERT_TRUE(Show());
  EXPECT_FALSE(TableEditor_Filter(editor, 2)); /* nothing selected yet */
  ListBox::SelectRow(list, ListRow("Mara"));
  EXPECT_FALSE(TableEditor_Filter(editor, 1));
  ASSERT_TRUE(TableEditor_Filter(editor, 2));
  EXPECT_TRUE(TableEditor_SelectNext(editor, false));
  EXPECT_EQ(BoxText(nameBox), "Cleo");
  EXPECT_FALSE(TableEditor_SelectNext(editor, false));
  EXPECT_EQ(BoxText(nameBox), "Cleo");
  EXPECT_TRUE(TableEditor_SelectPrevious(editor, false));
  EXPECT_EQ(BoxText(nameBox), "Mara");
}

/* One editor of the look-up's class per related record, made when a record loads and destroyed
   when the next one does. The editor's class is derived in the program's module, after the skin
   was applied, from a class of the data library's. */
TEST_F(RelatedTablesTest, DynamicLookupEditorsFollowTheRecord) {
  ASSERT_TRUE((RegisterRuntimeClasses<PetEditor>(app)));
  BuildForm();
  Instance * editors = eInstance_New(ClassNamed("zovra::com::Array<zda::LookupEditor>"));
  ASSERT_NE(editors, nullptr);
  LookupEditorRecord record{PetEditor::_class, root, id, owner, petId, nullptr};
  Container::Add(editors, Element_FromPointer(&record));
  TableEditor::dynamicLookupEditors.Set(editor, editors);
  ASSERT_TRUE(Show());
  auto shown = [&] {
    std::vector<uint> ids;
    const HeldList & made = TableEditor::Of(editor)->dynamicEditors;
    for (int i = 0; i < made.count; i++) ids.push_back(TableEditor::selectedId.Get(made.items[i]));
    return ids;
  };
  ListBox::SelectRow(list, ListRow("Mara"));
  EXPECT_EQ(shown(), (std::vector<uint>{1, 3}));
  EXPECT_EQ(TableEditor::Of(editor)->subEditors.count, 2);
  ListBox::SelectRow(list, ListRow("Cleo"));
  EXPECT_EQ(shown(), (std::vector<uint>{2}));
  ListBox::SelectRow(list, ListRow("Ben"));
  EXPECT_TRUE(shown().empty());
  DestroyForm();
  eInstance_Delete(editors);
}

/* The next slice from a tick's time: a tick measured at zero counts as 1 ms, and the slice stays
   within 32..2^20. */
TEST(ListingSlice, AdaptsToTheTickWithinItsBounds) {
  const struct {
    double spent;
    int slice, next;
  } cases[] = {{0.1, 128, 128}, {0.05, 128, 256}, {0.2, 128, 64}, {10.0, 128, 32},
               {0.0, 128, 12800}, {0.0, 1 << 20, 1 << 20}, {1e-9, 64, 6400}, {0.001, 100000, 1 << 20}};
  for (const auto & c : cases) EXPECT_EQ(AdaptSlice(0.1, c.spent, c.slice), c.next) << c.spent << " " << c.slice;
}

}  // namespace
