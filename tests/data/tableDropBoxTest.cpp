/* Table drop boxes over SQLite tables on the Test driver: the listing with and without a filter and
 * an exclusion, refills that keep or lose the chosen id, Del, the type-ahead completion, a typed
 * name that becomes a record, the Id type's editor and an IdList edited through it. Typed names
 * are outside data: random texts end as entries or completions, never crash the box.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gui/controls/editBox.h"
#include "tests/common/fuzz.h"
#include "tests/data/fieldWidgetsFixture.h"

using namespace zovra::com;
using namespace zda;
using zovra::gui::KeyCode;
using zovra::gui::Window;
using zovra::gui::controls::DataBox;
using zovra::gui::controls::DataRow;
using zovra::gui::controls::DropBox;
using zovra::gui::controls::EditBox;
using zovra::gui::controls::ListBox;
using Strings = std::vector<std::string>;

namespace {

// Builds table drop boxes over the fixture's kinds table as children of the fixture's root window.
class TableDropBoxTest : public FieldWidgetsFixture {
 public:
  /* A drop box over the kinds, configured by `configure` before its creation. */
  template <typename Configure>
  Instance * KindsBox(Configure configure) {
    Instance * box = TableDropBox::New();
    Window::parent.Set(box, root);
    TableDropBox::table.Set(box, kinds);
    // configure runs before Create, so table, filter and exclusion are set for the box's first
    // fill.
    configure(box);
    // The root is created once; later boxes are created under the live root.
    if (!Window::created.Get(root)) {
      EXPECT_TRUE(Window::Create(root));
    }
    Window::Create(box);
    return box;
  }
  Instance * KindsBox() {
    return KindsBox([](Instance *) {});
  }
  // Counts the tables the database has open, to check that a box closes what it opened.
  int TablesOpen() { return Database::Of(db)->tables.count; }

  /* Types `text` into the box's edit line, as keys. */
  void Type(Instance * box, const std::string & text) {
    Instance * edit = DropBox::editBox.Get(box);
    ASSERT_NE(edit, nullptr);
    zovra::gui::Window_Activate(edit);
    // Each character goes as KeyCode::a carrying its byte value, bytes above 127 as the Latin-1
    // code of that value.
    for (char c : text) Key(KeyCode::a, (unichar)(unsigned char)c);
  }
};

/* An exclusion leaves out the record of that id, or with an IdList filter the records whose list
   holds it; an exclusion of 0 excludes nothing, and a filter of 0 still filters. */
TEST_F(TableDropBoxTest, FiltersAndExclusionsListTheirRecords) {
  // Kinds get ids in the order added, as the Name#id entries show: Tools 1, Lamps 2, Desks 3,
  // Loose 4, Chairs 5; Lamps and Desks sit in group Tools, Chairs in Loose.
  const uint tools = AddKind("Tools");
  const uint lamps = AddKind("Lamps", tools);
  const uint desks = AddKind("Desks", tools);
  const uint loose = AddKind("Loose");
  AddKind("Chairs", loose);
  AddItem("A");
  AddItem("B", 0, 0, {tools, lamps});
  AddItem("C", 0, 0, {tools});
  AddItem("D", 0, 0, {lamps});
  struct Case {
    const char * name;
    bool onItems;
    Instance * filterField;
    bool filtered;
    uint filter, exclusion;
    // Entries as Name#id, sorted by name.
    Strings listed;
  } cases[] = {
      {"no filter", false, nullptr, false, 0, 0, {"Chairs#5", "Desks#3", "Lamps#2", "Loose#4", "Tools#1"}},
      {"no filter, one left out by id", false, nullptr, false, 0, lamps, {"Chairs#5", "Desks#3", "Loose#4", "Tools#1"}},
      {"Id filter", false, kindGroup, true, tools, 0, {"Desks#3", "Lamps#2"}},
      {"Id filter, one left out by id", false, kindGroup, true, tools, desks, {"Lamps#2"}},
      {"Id filter of 0 still filters: no record has group 0", false, kindGroup, true, 0, 0, {}},
      {"a filter field not filtered", false, kindGroup, false, tools, 0,
       {"Chairs#5", "Desks#3", "Lamps#2", "Loose#4", "Tools#1"}},
      {"IdList filter", true, nullptr, true, tools, 0, {"B#2", "C#3"}},
      {"IdList filter, lists holding the exclusion left out", true, nullptr, true, tools, lamps, {"C#3"}},
      {"IdList filter, exclusion 0", true, nullptr, true, lamps, 0, {"B#2", "D#4"}},
  };
  for (const Case & k : cases) {
    Instance * box = KindsBox([&](Instance * b) {
      // onItems switches the box to the items table, filtered through their tag lists.
      if (k.onItems) {
        TableDropBox::table.Set(b, items);
        TableDropBox::filterField.Set(b, itemTags);
      } else if (k.filterField) {
        TableDropBox::filterField.Set(b, k.filterField);
      }
      // filter is set only when filtered, so an unset filter and a filter of 0 differ.
      if (k.filtered) TableDropBox::filter.Set(b, k.filter);
      TableDropBox::exclusion.Set(b, k.exclusion);
    });
    EXPECT_EQ(Entries(box), k.listed) << k.name;
    Window::Destroy(box, 0);
  }
}

TEST_F(TableDropBoxTest, TheSecondTableOfAnIdFilterGoesAfterTheRefill) {
  const uint tools = AddKind("Tools");
  AddKind("Lamps", tools);
  // Taken before the box exists: an Id filter opens a second table to list its records.
  const int open = TablesOpen();
  Instance * box = KindsBox([&](Instance * b) {
    TableDropBox::filterField.Set(b, kindGroup);
    TableDropBox::filter.Set(b, tools);
  });
  EXPECT_EQ(Entries(box), Strings{"Lamps#2"});
  // Three refills: a table left open by each would raise the count by three.
  for (int i = 0; i < 3; i++) TableDropBox::Refill(box);
  EXPECT_EQ(TablesOpen(), open);
}

TEST_F(TableDropBoxTest, NoTableIdFieldOrNameFieldLeavesTheBoxEmpty) {
  AddKind("Tools");
  // With no name field set the box lists by the default Name field.
  EXPECT_EQ(Entries(KindsBox()), Strings{"Tools#1"}) << "the default name field";
  // A box with no table at all.
  Instance * none = TableDropBox::New();
  Window::parent.Set(none, root);
  Window::Create(none);
  EXPECT_EQ(Entries(none), Strings{});
  // With the default id field set to a name kinds lacks, nothing is listed.
  SetDefaultIdField("Number");
  EXPECT_EQ(Entries(KindsBox()), Strings{}) << "no id field";
  // Restores the default id field for later tests.
  SetDefaultIdField(nullptr);
}

TEST_F(TableDropBoxTest, TheDefaultNameIsKeptAsACopy) {
  AddKind("Tools");
  Instance * other = Table::AddField(kinds, "Title", ClassNamed("String"), 0);
  ASSERT_NE(other, nullptr);
  {
    // The buffer is overwritten right after the call, so the box can only find Title if
    // SetDefaultNameField kept a copy of its own.
    std::string name = "Title";
    SetDefaultNameField(name.c_str());
    name.assign(64, 'x');
  }
  Instance * box = KindsBox();
  EXPECT_EQ(TableDropBox::Of(box)->nameField, other);
  // Null brings back the default Name.
  SetDefaultNameField(nullptr);
  EXPECT_STREQ(DefaultNameField(), "Name");
}

TEST_F(TableDropBoxTest, TypeAheadProposesTheFirstEntryInListOrder) {
  // Smith is added before Smart, yet sm proposes Smart: the first entry in sorted list order, not
  // id order.
  AddKind("Smith");
  AddKind("Smart");
  AddKind("Bolt");
  Instance * box = KindsBox([](Instance * b) {
    DropBox::editText.Set(b, true);
    // The completion runs from the edit box's chars-added notification.
    EditBox::NotifyCharsAdded.SetOn(DropBox::editBox.Get(b), TableDropBox_EditNotifyCharsAdded);
  });
  Type(box, "sm");
  Instance * edit = DropBox::editBox.Get(box);
  EXPECT_STREQ(EditBox::contents.Get(edit), "Smart");
  char selected[64] = {};
  // GetSel copies the selected text; the proposed tail stays selected.
  zovra::gui::controls::EditBox_GetSel(edit, selected, false);
  EXPECT_STREQ(selected, "art") << "typing on replaces the proposed tail";
  // i replaces the selected art, leaving smi, so Smith is proposed.
  Type(box, "i");
  EXPECT_STREQ(EditBox::contents.Get(edit), "Smith") << "the completion runs again for new characters";
}

TEST_F(TableDropBoxTest, DelClearsTheChoiceAndTellsTheMasterOnce) {
  AddKind("Tools");
  Instance * box = KindsBox();
  int told = 0;
  // A captureless lambda cannot reach `told`, so a static pointer carries it.
  static int * counter;
  counter = &told;
  DropBox::NotifySelect.SetOn(box, [](Instance *, Instance *, Instance * row, uint32) {
    // Only a null row, a cleared choice, is counted.
    if (!row) (*counter)++;
    return true;
  });
  DropBox::SelectRow(box, DropBox::FindRow(box, 1));
  ASSERT_NE(DropBox::currentRow.Get(box), nullptr);
  ASSERT_TRUE(zovra::gui::Window_Activate(box));
  Key(KeyCode::del);
  EXPECT_EQ(DropBox::currentRow.Get(box), nullptr);
  EXPECT_EQ(told, 1);
  // A second Del, with nothing chosen, must not notify.
  Key(KeyCode::del);
  EXPECT_EQ(told, 1) << "no choice: nothing told";
}

TEST_F(TableDropBoxTest, DelMarksTheMasterModifiedByDefault) {
  AddKind("Tools");
  Instance * box = KindsBox();
  DropBox::SelectRow(box, DropBox::FindRow(box, 1));
  // Cleared first, so only Del can have set it.
  Window::modifiedDocument.Set(root, false);
  ASSERT_TRUE(zovra::gui::Window_Activate(box));
  Key(KeyCode::del);
  EXPECT_TRUE(Window::modifiedDocument.Get(root));
}

/* ---- The data boxes ---- */

class DropDataBoxTest : public TableDropBoxTest {
 public:
  static inline int changes = 0;
  // Counts each change notification and answers true.
  static bool CountChange(Instance *, Instance *, bool) {
    changes++;
    return true;
  }
};

TEST_F(DropDataBoxTest, ARefillKeepsTheIdOrLosesItAndTellsTheMasterOnlyForAFieldBox) {
  const uint tools = AddKind("Tools");
  const uint lamps = AddKind("Lamps", tools);
  AddKind("Desks", tools);
  AddItem("Lamp", 0, lamps);
  // The row of the one item, Lamp, whose kind is lamps.
  Instance * row = NewRow(items);
  ASSERT_TRUE(Row_First(row));
  struct Case {
    const char * name;
    bool field;
    uint exclusion;
    bool kept;
    bool told;
  } cases[] = {
      {"DropDataBox, id kept", false, 0, true, false},
      {"DropDataBox, id left out", false, lamps, false, false},
      {"FieldDropDataBox, id kept", true, 0, true, true},
      {"FieldDropDataBox, id left out", true, lamps, false, true},
  };
  for (const Case & c : cases) {
    uint value = lamps;
    // field picks a FieldDropDataBox bound to the items row and its kind field; otherwise a
    // DropDataBox editing the local value as a KindId.
    Instance * box = eInstance_New(c.field ? FieldDropDataBox::_class : DropDataBox::_class);
    Window::parent.Set(box, root);
    if (c.field) {
      FieldDataBox::row.Set(box, row);
      FieldDataBox::field.Set(box, itemKind);
    } else {
      DataBox::Of(box)->type = KindId::_class;
      DataBox::Of(box)->data = &value;
    }
    if (!Window::created.Get(root)) {
      ASSERT_TRUE(Window::Create(root));
    }
    Window::Create(box);
    // A field box reads its value only on Load.
    if (c.field) FieldDataBox_Load(box);
    Instance * drop = DataBox::Of(box)->editor;
    ASSERT_NE(drop, nullptr) << c.name;
    EXPECT_EQ(DropBox::GetTag(drop), (int64)lamps) << c.name;
    // Reset and hooked after creation and load, so only the refill is counted.
    changes = 0;
    DataBox::NotifyChanged.SetOn(box, CountChange);
    if (c.field) {
      // Excluding lamps removes the row of the current id, so the refill cannot keep it.
      FieldDropDataBox::exclusion.Set(box, c.exclusion);
      FieldDropDataBox_Refill(box);
    } else {
      DropDataBox::exclusion.Set(box, c.exclusion);
      DropDataBox_Refill(box);
    }
    EXPECT_EQ(DropBox::currentRow.Get(drop) != nullptr, c.kept) << c.name;
    if (c.kept) {
      EXPECT_EQ(DropBox::GetTag(drop), (int64)lamps) << c.name;
    }
    // Only the field boxes report a change, whether the id was kept or lost.
    EXPECT_EQ(changes > 0, c.told) << c.name;
    Window::Destroy(box, 0);
  }
  Drop(row);
}

TEST_F(DropDataBoxTest, ATypedNameMatchingNoEntryBecomesARecord) {
  AddKind("Tools");
  const uint item = AddItem("Lamp");
  Instance * row = NewRow(items);
  ASSERT_TRUE(Row_First(row));
  Instance * box = EditFieldDropDataBox::New();
  Window::parent.Set(box, root);
  FieldDataBox::row.Set(box, row);
  FieldDataBox::field.Set(box, itemKind);
  ASSERT_TRUE(Window::Create(root));
  FieldDataBox_Load(box);
  Instance * drop = DataBox::Of(box)->editor;
  ASSERT_NE(drop, nullptr);
  ASSERT_TRUE(DropBox::editText.Get(drop));
  // The text is set again after SelectRow(nullptr), so Save sees Garden with no row chosen.
  DropBox::contents.Set(drop, "Garden");
  DropBox::SelectRow(drop, nullptr);
  DropBox::contents.Set(drop, "Garden");
  // No entry is named Garden, so Save adds it to Kinds as id 2 and stores 2 in the item's Kind.
  EXPECT_TRUE(FieldDataBox::Save(box));
  EXPECT_EQ(Sql("SELECT Id, Name FROM Kinds ORDER BY Id;"), "1|Tools\n2|Garden\n");
  EXPECT_EQ(Sql("SELECT Kind FROM Items WHERE Id = " + std::to_string(item) + ";"), "2\n");
  // The editor now has the new record as its current row.
  EXPECT_EQ(DropBox::GetTag(DataBox::Of(box)->editor), 2);
  Drop(row);
}

/* ---- The Id type's editor ---- */

TEST_F(TableDropBoxTest, AnIdIsEditedByNameInATableDropBox) {
  AddKind("Tools");
  const uint lamps = AddKind("Lamps");
  AddKind("Desks");
  uint value = lamps;
  Instance * box = DataBox::New();
  Window::parent.Set(box, root);
  DataBox::Of(box)->type = KindId::_class;
  DataBox::Of(box)->data = &value;
  ASSERT_TRUE(Window::Create(root));
  Instance * drop = DataBox::Of(box)->editor;
  ASSERT_TRUE(drop && eClass_IsDerived(drop->_class, TableDropBox::_class));
  // Listed by name, each with its id tag.
  EXPECT_EQ(Entries(drop), (Strings{"Desks#3", "Lamps#2", "Tools#1"}));
  EXPECT_EQ(DropBox::GetTag(drop), (int64)lamps) << "the row of the value is current";

  DropBox::SelectRow(drop, DropBox::FindRow(drop, 3));
  EXPECT_EQ(value, 3u) << "a choice is written through SetData";

  const struct {
    const char * typed;
    uint value;
  } typed[] = {{"  Tools ", 1}, {"Desks", 3}, {"tools", 0}, {"Nothing", 0}};
  for (const auto & t : typed) {
    value = 2;
    // The editor is fetched again after Refresh, which reloads it from value.
    zovra::gui::controls::DataBox_Refresh(box);
    drop = DataBox::Of(box)->editor;
    // Delivers the typed text to the box's text-entry handler with the drop box as its sender.
    DropBox::NotifyTextEntry.Through(drop, box, drop, t.typed, true);
    EXPECT_EQ(value, t.value) << "typed \"" << t.typed << "\"";
  }
}

/* An Id class's `Refill` is declared as the body the editor installs: it runs with the drop box. */
std::vector<Instance *> refilled;
// Records each drop box it runs on and leaves that box with one string.
void RefillWithOneRow(Instance * drop) {
  refilled.push_back(drop);
  DropBox::Clear(drop);
  DropBox::AddString(drop, "Only");
}
TEST_F(TableDropBoxTest, AnIdClassRefillIsTheEditorsRefill) {
  // The Refill property is typed as taking the drop box, so a function set on KindId gets the
  // editor.
  zovra::com::ClassProperty * property = zovra::com::eClass_FindClassProperty(zda::Id::_class, "Refill");
  ASSERT_NE(property, nullptr);
  EXPECT_STREQ(property->dataTypeString, "void (*)(zda::TableDropBox)");
  AddKind("Tools");
  refilled.clear();
  zda::Id::refill.Set(KindId::_class, RefillWithOneRow);
  EXPECT_EQ(zda::Id::ClassDataOf(KindId::_class)->refill, RefillWithOneRow);
  uint value = 0;
  Instance * box = DataBox::New();
  Window::parent.Set(box, root);
  DataBox::Of(box)->type = KindId::_class;
  DataBox::Of(box)->data = &value;
  ASSERT_TRUE(Window::Create(root));
  Instance * drop = DataBox::Of(box)->editor;
  ASSERT_NE(drop, nullptr);
  EXPECT_FALSE(refilled.empty());
  // Every call ran on the editor itself.
  for (Instance * r : refilled) EXPECT_EQ(r, drop);
  const Strings entries = Entries(drop);
  // No Tools#1: the class's refill replaced the table's listing.
  EXPECT_EQ(std::count(entries.begin(), entries.end(), "Tools#1"), 0) << "the table's own fill replaced";
  zda::Id::refill.Set(KindId::_class, nullptr);
}

TEST_F(TableDropBoxTest, AnIdOfNoRecordIsKeptAndShownAsNoRow) {
  AddKind("Tools");
  // 9 names no record; only Tools, id 1, exists.
  uint value = 9;
  Instance * box = DataBox::New();
  Window::parent.Set(box, root);
  DataBox::Of(box)->type = KindId::_class;
  DataBox::Of(box)->data = &value;
  ASSERT_TRUE(Window::Create(root));
  Instance * drop = DataBox::Of(box)->editor;
  ASSERT_NE(drop, nullptr);
  // The value stays 9 rather than being reset.
  EXPECT_EQ(value, 9u);
  // No current row, so the tag is 0.
  EXPECT_EQ(DropBox::GetTag(drop), 0);
}

TEST_F(TableDropBoxTest, AnIdListCellIsEditedThroughTheTableDropBox) {
  AddKind("Tools");
  AddKind("Lamps");
  // The extra reference keeps the list alive past the box; it is released at the end.
  Instance * value = eInstance_New(KindIds::_class);
  eInstance_IncRef(value);
  IdList_Add(value, 1);
  Instance * box = DataBox::New();
  Window::parent.Set(box, root);
  Window::size.Set(box, zovra::gui::Size{200, 150});
  DataBox::Of(box)->type = KindIds::_class;
  DataBox::Of(box)->data = &value;
  ASSERT_TRUE(Window::Create(root));
  Instance * list = DataBox::Of(box)->editor;
  ASSERT_NE(list, nullptr);
  // Editing the last row adds an id, as the count of 2 after the save shows.
  Instance * last = ListBox::lastRow.Get(list);
  ASSERT_NE(last, nullptr);
  DataRow::Edit(last, nullptr);
  Instance * cell = ListBox::Of(list)->editData;
  ASSERT_NE(cell, nullptr);
  Instance * drop = DataBox::Of(cell)->editor;
  ASSERT_TRUE(drop && eClass_IsDerived(drop->_class, TableDropBox::_class));
  EXPECT_EQ(Entries(drop), (Strings{"Lamps#2", "Tools#1"}));
  // Chooses Lamps, id 2.
  DropBox::SelectRow(drop, DropBox::FindRow(drop, 2));
  // true keeps the edit, as the saved count of 2 shows.
  ListBox::StopEditing(list, true);
  ASSERT_TRUE(zovra::gui::controls::DataBox_SaveData(box));
  ASSERT_EQ(IdList::Of(value)->count, 2);
  // The new id follows the existing 1.
  EXPECT_EQ(IdList::Of(value)->ids[1], 2u);
  Window::Destroy(box, 0);
  eInstance_DecRef(value);
}

/* Random names stored and random texts typed: every name is listed, and the completion leaves
   either the typed text or an entry that begins with it. */
TEST_F(TableDropBoxTest, FuzzTypedAndStoredNames) {
  Instance * box = KindsBox([](Instance * b) {
    DropBox::editText.Set(b, true);
    EditBox::NotifyCharsAdded.SetOn(DropBox::editBox.Get(b), TableDropBox_EditNotifyCharsAdded);
  });
  std::vector<std::string> names;
  auto lower = [](std::string t) {
    for (char & c : t)
      if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    return t;
  };
  fuzz::Run(60, [&](fuzz::Rng & rng, uint64_t) {
    // At most 12 names; each random name is cut at its first NUL, so empty names occur too, and
    // every one, repeats included, must get an entry.
    if (names.size() < 12) {
      fuzz::Bytes bytes = fuzz::RandomBytes(rng, 24);
      std::string name(bytes.begin(), bytes.end());
      name = name.substr(0, name.find('\0'));
      AddKind(name.c_str());
      names.push_back(name);
      TableDropBox::Refill(box);
      ASSERT_EQ(Entries(box).size(), names.size()) << fuzz::Hex(bytes);
    }
    Instance * edit = DropBox::editBox.Get(box);
    // The edit line is emptied before each round.
    EditBox::contents.Set(edit, "");
    std::string source;
    // Half the rounds type a prefix of a stored name, the other half random bytes.
    if (rng.OneIn(2)) {
      source = names[rng.Below(names.size())];
    } else {
      fuzz::Bytes bytes = fuzz::RandomBytes(rng, 8);
      source.assign(bytes.begin(), bytes.end());
    }
    /* Printable ASCII typed as it is, other bytes as the Latin-1 letters of their values. */
    std::string typed;
    zovra::gui::Window_Activate(edit);
    // keep runs from 0 to the whole source.
    const size_t keep = rng.Below(source.size() + 1);
    for (size_t i = 0; i < keep; i++) {
      const unsigned char ch = (unsigned char)source[i];
      if (ch < 32 || (ch >= 127 && ch < 160)) continue; /* control characters are not typed */
      if (ch < 128) {
        typed += (char)ch;
      } else {
        // A byte from 160 up becomes its Latin-1 letter in UTF-8: 0xE9 gives 0xC3 then 0xA9.
        typed += (char)(0xC0 | ch >> 6);
        typed += (char)(0x80 | (ch & 0x3F));
      }
      Key(KeyCode::a, ch);
    }
    const char * shown = EditBox::contents.Get(edit);
    ASSERT_NE(shown, nullptr);
    const std::string value = shown;
    // Text unchanged: no completion was made.
    if (value == typed) return;
    bool entry = false;
    // Otherwise the shown text must equal some entry.
    for (Instance * r = ListBox::firstRow.Get(DropBox::listBox.Get(box)); r; r = DataRow::GetNextRow(r))
      if (const char * s = DataRow::string.Get(r)) entry |= value == s;
    EXPECT_TRUE(entry) << fuzz::Hex(fuzz::Bytes(value.begin(), value.end())) << " is neither typed ("
                       << fuzz::Hex(fuzz::Bytes(typed.begin(), typed.end())) << ") nor an entry";
    // The prefix check runs only for ASCII typed text and ignores case, as sm completing to Smart
    // shows; lower changes only A to Z.
    bool ascii = true;
    for (char c : typed) ascii &= (unsigned char)c < 128;
    if (entry && ascii) {
      EXPECT_EQ(lower(value).rfind(lower(typed), 0), 0u) << "\"" << value << "\" for \"" << typed << "\"";
    }
  });
}

}  // namespace
