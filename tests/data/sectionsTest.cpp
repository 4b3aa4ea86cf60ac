/* The list and edit sections over an SQLite table on the Test driver: the state of an empty table,
 * New on text and non-text name fields, the save question's three answers given through the modal
 * loop's input, Delete, Save on Alt+V and Revert on Alt+R, closing, a new record's fields edited in
 * place, and a save that fails on a read-only database file. Records are checked with sqlite3.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/controls/button.h"
#include "gui/controls/editBox.h"
#include "tests/data/fieldWidgetsFixture.h"

using namespace zovra::com;
using namespace zda;
using zovra::gui::DialogResult;
using zovra::gui::KeyCode;
using zovra::gui::KeyModifier;
using zovra::gui::Window;
using zovra::gui::controls::DataBox;
using zovra::gui::controls::DataRow;
using zovra::gui::controls::EditBox;
using zovra::gui::controls::ListBox;
using Strings = std::vector<std::string>;

namespace {

// The class is registered in SetUp; its table property is pointed at the Numbers table in the test
// that uses it.
struct NumberId : RuntimeClass<NumberId> {
  static constexpr ClassDeclaration declaration{"NumberId", "zda::Id", unitClass};
};

// Dialogs are recorded as caption, a bar, then text; this is the question raised when leaving a
// modified entry.
const char * const saveQuestion =
    "List Editor | You have modified this entry. Would you like to save it before proceeding?";

class SectionsTest : public FieldWidgetsFixture {
 public:
  void SetUp() override {
    FieldWidgetsFixture::SetUp();
    ASSERT_TRUE(RegisterRuntimeClass<NumberId>(app));
  }
  // DropPair runs before the fixture's own teardown, so the sections are destroyed while what the
  // fixture set up is still there.
  void TearDown() override {
    DropPair();
    FieldWidgetsFixture::TearDown();
  }

  /* The pair over `table`, with field boxes for `fields`, created. */
  void MakePair(Instance * table, const std::vector<Instance *> & fields) {
    // One data box per field is bound to the edit section. Both sections get the table, the edit
    // section first.
    DropPair();
    listSection = ListSection::New();
    editSection = EditSection::New();
    Window::parent.Set(listSection, root);
    Window::parent.Set(editSection, root);
    ListSection::editor.Set(listSection, editSection);
    boxes.clear();
    for (Instance * field : fields) {
      Instance * box = FieldDataBox::New();
      FieldDataBox::editor.Set(box, editSection);
      FieldDataBox::field.Set(box, field);
      boxes.push_back(box);
    }
    EditSection::table.Set(editSection, table);
    ListSection::table.Set(listSection, table);
    // The first pair is created by creating the root. Later pairs find the root already created,
    // so each section is created on its own.
    if (!Window::created.Get(root)) {
      ASSERT_TRUE(Window::Create(root));
    } else {
      ASSERT_TRUE(Window::Create(listSection));
      ASSERT_TRUE(Window::Create(editSection));
    }
  }
  void DropPair() {
    if (listSection) {
      // Clearing the modified flag first keeps Destroy from raising the save question, which
      // destroying with changes does, as the closing test shows.
      SetModified(false);
      Window::Destroy(listSection, 0);
      Window::Destroy(editSection, 0);
    }
    listSection = editSection = nullptr;
  }

  Instance * List() { return ListSection::Of(listSection)->list; }
  Strings ListRows() { return Rows(List()); }
  std::string Current() {
    Instance * r = ListBox::currentRow.Get(List());
    const char * s = r ? DataRow::string.Get(r) : nullptr;
    return s ? s : "<none>";
  }
  bool Modified() { return Window::modifiedDocument.Get(editSection); }
  void SetModified(bool on) { Window::modifiedDocument.Set(editSection, on); }
  static std::string Shown(Instance * box) {
    Instance * edit = DataBox::Of(box)->editor;
    const char * text = edit ? EditBox::contents.Get(edit) : nullptr;
    return text ? text : "<none>";
  }
  /* Types `text` over the box's text, as a user would. */
  void Edit(Instance * box, const std::string & text) {
    // Selecting all before PutS makes the text replace the old contents rather than add to them.
    Instance * edit = DataBox::Of(box)->editor;
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(zovra::gui::Window_Activate(edit));
    zovra::gui::controls::EditBox_SelectAll(edit);
    zovra::gui::controls::EditBox_PutS(edit, text.c_str());
  }
  Instance * RowNamed(const char * name) {
    // Returns the first row whose string matches exactly, or null when none does.
    for (Instance * r = ListBox::firstRow.Get(List()); r; r = DataRow::GetNextRow(r))
      if (const char * s = DataRow::string.Get(r); s && !strcmp(s, name)) return r;
    return nullptr;
  }
  bool Disabled(Instance * window) { return Window::disabled.Get(window); }

  Instance * listSection = nullptr;
  Instance * editSection = nullptr;
  std::vector<Instance *> boxes;
};

TEST_F(SectionsTest, AnEmptyTableDisablesEditingUntilNew) {
  MakePair(items, {itemName});
  auto * e = EditSection::Of(editSection);
  auto * l = ListSection::Of(listSection);
  // An empty table leaves only New enabled; the edit section, Save, Revert and Delete stay
  // disabled.
  EXPECT_TRUE(Disabled(editSection));
  EXPECT_TRUE(Disabled(e->btnSave));
  EXPECT_TRUE(Disabled(e->btnReload));
  EXPECT_TRUE(Disabled(l->btnDelete));
  EXPECT_FALSE(Disabled(l->btnNew));

  // Alt+W adds a new entry, and the empty answer list shows no question is asked on the way.
  Answering({}, [&] { Key(KeyModifier::alt | KeyCode::w); });
  EXPECT_EQ(asked, Strings{});
  EXPECT_FALSE(Disabled(editSection));
  EXPECT_FALSE(Disabled(e->btnSave));
  EXPECT_FALSE(Disabled(e->btnReload));
  EXPECT_FALSE(Disabled(l->btnDelete));
  EXPECT_EQ(ListRows(), Strings{"[New]#1"});
  EXPECT_EQ(Shown(boxes[0]), "[New]");
  EXPECT_EQ(Sql("SELECT Id, Name, Active FROM Items;"), "1|[New]|1\n");
}

TEST_F(SectionsTest, ANewEntryWithoutATextNameIsNamedByItsIdOnceSaved) {
  static Instance * numbers;
  // numbers is static so the address given to the class property below stays valid; it is set back
  // to null at the end.
  numbers = Database::OpenTable(db, "Numbers", 257);
  ASSERT_NE(numbers, nullptr);
  SetClassProperty(NumberId::_class, "table", &numbers);
  ASSERT_NE(Table::AddField(numbers, "Id", NumberId::_class, 0), nullptr);
  Instance * value = Table::AddField(numbers, "Name", ClassNamed("int"), 0);
  ASSERT_NE(value, nullptr);
  MakePair(numbers, {value});
  ListSection_New(listSection);
  ListSection_New(listSection);
  EXPECT_EQ(ListRows(), (Strings{"[New]#1", "[New]#2"}));
  // The field is an int, not text, so the saved entry, id 2, takes "Entry 2" as its name instead
  // of keeping "[New]".
  ASSERT_TRUE(EditSection_EditSave(editSection));
  // Compared ignoring case, '[' comes before 'e', so "[New]" stays first; with case, the capital
  // 'E' sorts before '[' and the order would flip.
  EXPECT_EQ(ListRows(), (Strings{"[New]#1", "Entry 2#2"})) << "sorted without regard to case";
  ListBox::SelectRow(List(), RowNamed("[New]"));
  ASSERT_TRUE(EditSection_EditSave(editSection));
  EXPECT_EQ(ListRows(), (Strings{"Entry 1#1", "Entry 2#2"}));
  numbers = nullptr;
}

TEST_F(SectionsTest, TheSaveQuestionsAnswersKeepDiscardOrSaveTheChanges) {
  const uint a = AddItem("Apple"), b = AddItem("Bread");
  struct Case {
    DialogResult answer;
    std::string current, shown, stored;
    bool modified;
    Strings rows;
  } cases[] = {
      {DialogResult::cancel, "Apple", "Apricot", "Apple|Bread", true, {"Apple#1", "Bread#2"}},
      {DialogResult::no, "Bread", "Bread", "Apple|Bread", false, {"Apple#1", "Bread#2"}},
      {DialogResult::yes, "Bread", "Bread", "Apricot|Bread", false, {"Apricot#1", "Bread#2"}},
  };
  for (const Case & c : cases) {
    asked.clear();
    // Both names are written back through a row before each case, so a previous "yes" that saved
    // "Apricot" does not change this case's start.
    Instance * row = NewRow(items);
    for (uint id : {a, b}) {
      ASSERT_TRUE(Row_Find(row, itemId, MoveOptions::middle, MatchOptions::nil, {ItemId::_class, &id}));
      SetText(row, itemName, id == a ? "Apple" : "Bread");
    }
    Drop(row);
    MakePair(items, {itemName});
    ASSERT_EQ(Current(), "Apple");
    Edit(boxes[0], "Apricot");
    ASSERT_TRUE(Modified());
    // Selecting another row while modified raises the save question, which is answered with the
    // case's answer. Cancel stays on Apple with "Apricot" still shown, no moves on and discards
    // it, and yes saves it and then moves on.
    Answering({c.answer}, [&] { ListBox::SelectRow(List(), RowNamed("Bread")); });
    EXPECT_EQ(asked, Strings{saveQuestion}) << (int)c.answer;
    EXPECT_EQ(Current(), c.current) << (int)c.answer;
    EXPECT_EQ(Shown(boxes[0]), c.shown) << (int)c.answer;
    EXPECT_EQ(Modified(), c.modified) << (int)c.answer;
    EXPECT_EQ(ListRows(), c.rows) << (int)c.answer;
    const std::string stored = Sql("SELECT group_concat(Name, '|') FROM (SELECT Name FROM Items ORDER BY Id);");
    EXPECT_EQ(stored, c.stored + "\n") << (int)c.answer;
  }
}

TEST_F(SectionsTest, SaveHasAltVAndRevertAltR) {
  AddItem("Apple");
  MakePair(items, {itemName});
  auto * e = EditSection::Of(editSection);
  EXPECT_EQ(Window::hotKey.Get(e->btnSave), KeyModifier::alt | KeyCode::v);
  EXPECT_EQ(Window::hotKey.Get(e->btnReload), KeyModifier::alt | KeyCode::r);

  Edit(boxes[0], "Apricot");
  // Revert puts the stored name back in the box and clears the modified flag without writing to
  // the database.
  Key(KeyModifier::alt | KeyCode::r);
  EXPECT_EQ(Shown(boxes[0]), "Apple") << "reverted";
  EXPECT_FALSE(Modified());
  EXPECT_EQ(Sql("SELECT Name FROM Items;"), "Apple\n");

  Edit(boxes[0], "Apricot");
  Key(KeyModifier::alt | KeyCode::v);
  EXPECT_FALSE(Modified());
  EXPECT_EQ(Shown(boxes[0]), "Apricot");
  EXPECT_EQ(Sql("SELECT Name FROM Items;"), "Apricot\n") << "saved, never discarded";
  EXPECT_EQ(ListRows(), Strings{"Apricot#1"});
}

TEST_F(SectionsTest, DeleteAsksAndANoChangesNothing) {
  AddItem("Apple");
  AddItem("Bread");
  MakePair(items, {itemName});
  // Alt+D asks first; "no" leaves both rows and records, and "yes" below removes Apple and moves
  // the selection to Bread.
  Answering({DialogResult::no}, [&] { Key(KeyModifier::alt | KeyCode::d); });
  EXPECT_EQ(asked, Strings{"List Editor | You are about to delete an entry.\\nDo you wish to continue?"});
  EXPECT_EQ(ListRows(), (Strings{"Apple#1", "Bread#2"}));
  EXPECT_EQ(Sql("SELECT count(*) FROM Items;"), "2\n");

  Answering({DialogResult::yes}, [&] { Key(KeyModifier::alt | KeyCode::d); });
  EXPECT_EQ(ListRows(), Strings{"Bread#2"});
  EXPECT_EQ(Sql("SELECT Id, Name FROM Items;"), "2|Bread\n");
  EXPECT_EQ(Current(), "Bread");
  EXPECT_EQ(Shown(boxes[0]), "Bread");
}

TEST_F(SectionsTest, ClosingWithChangesAsksFirst) {
  AddItem("Apple");
  struct Case {
    DialogResult answer;
    bool closed;
    const char * stored;
  } cases[] = {{DialogResult::cancel, false, "Apple"}, {DialogResult::no, true, "Apple"}, {DialogResult::yes, true, "Apricot"}};
  for (const Case & c : cases) {
    asked.clear();
    Instance * row = NewRow(items);
    // The name is written back to "Apple" before each case, since the "yes" case saves "Apricot".
    ASSERT_TRUE(Row_First(row));
    SetText(row, itemName, "Apple");
    Drop(row);
    MakePair(items, {itemName});
    Edit(boxes[0], "Apricot");
    bool closed = false;
    // The extra reference is held across Destroy so the pointer can still be released afterwards,
    // whether or not the window closed.
    eInstance_IncRef(listSection);
    Answering({c.answer}, [&] { closed = Window::Destroy(listSection, 0); });
    EXPECT_EQ(closed, c.closed) << (int)c.answer;
    EXPECT_EQ(asked, Strings{saveQuestion}) << (int)c.answer;
    EXPECT_EQ(Sql("SELECT Name FROM Items;"), std::string(c.stored) + "\n") << (int)c.answer;
    eInstance_DecRef(listSection);
    // When closed, the edit section is destroyed too and both pointers are cleared so DropPair
    // skips them. A cancelled close leaves the pair for the next MakePair to drop.
    if (closed) {
      Window::Destroy(editSection, 0);
      listSection = editSection = nullptr;
    }
  }
}

TEST_F(SectionsTest, ANewRecordsFieldsAreEditedInPlaceAndReadBack) {
  AddItem("Bread", 2);
  MakePair(items, {itemName, itemCount});
  ListSection_New(listSection);
  ASSERT_EQ(Current(), "[New]");
  EXPECT_EQ(Shown(boxes[0]), "[New]");
  // A new record's count shows "0" before it is edited.
  EXPECT_EQ(Shown(boxes[1]), "0");
  Edit(boxes[0], "Chair");
  Edit(boxes[1], "7");
  ASSERT_TRUE(EditSection_EditSave(editSection));
  EXPECT_EQ(Sql("SELECT Id, Name, Count FROM Items ORDER BY Id;"), "1|Bread|2\n2|Chair|7\n");
  EXPECT_EQ(ListRows(), (Strings{"Bread#1", "Chair#2"}));
  EXPECT_EQ(Current(), "Chair");
  // Loading again reads both fields back from the saved record, so the boxes show what was stored
  // rather than what was typed.
  EditSection_EditLoad(editSection);
  EXPECT_EQ(Shown(boxes[0]), "Chair");
  EXPECT_EQ(Shown(boxes[1]), "7");
}

/* The file made read-only after the records were written, and opened so: the save's write fails. */
TEST_F(SectionsTest, AFailedSaveKeepsTheChangesAndSaysSo) {
  AddItem("Apple");
  AddItem("Bread");
  // The data source is released and its table pointers are cleared before the file is made
  // read-only. Then the source is set up again and the database opened read-only, so the save's
  // write fails.
  eInstance_DecRef(ds);
  ds = nullptr;
  items = kinds = nullptr;
  const std::wstring file = Wide(Path("widgets.sqlite"));
  ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
  SetUpDataSourceAgain();
  OpenDatabase(CreateOptions::readOnly);
  MakePair(items, {itemName});
  Edit(boxes[0], "Apricot");

  // The failed save raises an error dialog, answered with ok. The edit stays modified and shown,
  // and no list row takes the new name.
  Answering({DialogResult::ok}, [&] { Key(KeyModifier::alt | KeyCode::v); });
  EXPECT_EQ(asked, Strings{"List Editor | Error saving entry"});
  EXPECT_TRUE(Modified());
  EXPECT_EQ(Shown(boxes[0]), "Apricot");
  EXPECT_EQ(ListRows(), (Strings{"Apple#1", "Bread#2"})) << "no row renamed";

  asked.clear();
  // "Yes" to the save question tries to save, the save fails and the error is answered with ok, so
  // the selection stays on Apple.
  Answering({DialogResult::yes, DialogResult::ok},
            [&] { ListBox::SelectRow(List(), RowNamed("Bread")); });
  EXPECT_EQ(asked, (Strings{saveQuestion, "List Editor | Error saving entry"}));
  EXPECT_EQ(Current(), "Apple") << "the selection stops";
  EXPECT_TRUE(Modified());

  EXPECT_EQ(Sql("SELECT Name FROM Items ORDER BY Id;"), "Apple\nBread\n");
  DropPair();
  // The attribute is set back to normal after the pair is dropped, so the read-only flag does not
  // stay on the file.
  SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
