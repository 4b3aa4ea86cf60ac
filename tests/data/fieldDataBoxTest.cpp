/* Field data boxes over an SQLite table on the Test driver: loading a record's field into the box,
 * saving it back (read back with sqlite3) and what Save answers, the boxes that ignore Load and Save,
 * a text field without a value, a second field bound, the caption, Enter, and the check box.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/controls/button.h"
#include "gui/controls/editBox.h"
#include "tests/data/fieldWidgetsFixture.h"

using namespace zovra::com;
using namespace zda;
using zovra::gui::KeyCode;
using zovra::gui::Size;
using zovra::gui::Window;
using zovra::gui::controls::Button;
using zovra::gui::controls::DataBox;
using zovra::gui::controls::EditBox;

namespace {

/* A value whose objects count their own ends. */
struct Tally : RuntimeClass<Tally> {
  static constexpr ClassDeclaration declaration{"Tally", "", normalClass};
  struct Data {
    int value;
  };
  static inline int ended = 0;
  static void Destruct(Instance *) { ended++; }
  static void Describe(ClassBuilder<Tally> & c) { c.Member("value", "int", &Data::value); }
};

class FieldDataBoxTest : public FieldWidgetsFixture {
 public:
  void SetUp() override {
    FieldWidgetsFixture::SetUp();
    ASSERT_TRUE(RegisterRuntimeClass<Tally>(app));
    row = NewRow(items);
  }
  void TearDown() override {
    /* A box under a root never created is never created either: only this reference ends it,
       and with it the row and field it holds. */
    for (Instance * box : boxes) eInstance_DecRef(box);
    boxes.clear();
    Drop(row);
    FieldWidgetsFixture::TearDown();
  }

  /* A new box of `boxClass`, held by the test until its end. */
  Instance * NewBox(Class * boxClass = nullptr) {
    Instance * box = eInstance_New(boxClass ? boxClass : FieldDataBox::_class);
    eInstance_IncRef(box);
    boxes.push_back(box);
    return box;
  }
  /* A field box in the root on `field` of `row`, created with the root. */
  Instance * Box(Instance * field, const char * caption = nullptr, Class * boxClass = nullptr) {
    Instance * box = NewBox(boxClass);
    Window::parent.Set(box, root);
    if (caption) Window::caption.Set(box, caption);
    FieldDataBox::row.Set(box, row);
    FieldDataBox::field.Set(box, field);
    return box;
  }
  static std::string Text(Instance * box) {
    void * data = DataBox::Of(box)->data;
    const char * text = data ? *static_cast<char **>(data) : nullptr;
    return text ? text : "<null>";
  }
  static int Int(Instance * box) { return *static_cast<int *>(DataBox::Of(box)->data); }
  void GoTo(uint id) {
    ASSERT_TRUE(Row_Find(row, itemId, MoveOptions::middle, MatchOptions::nil, {ItemId::_class, &id}));
  }

  Instance * row = nullptr;
  std::vector<Instance *> boxes;
};

TEST_F(FieldDataBoxTest, LoadShowsTheRecordAndSaveWritesItBack) {
  const uint id = AddItem("Lamp", 3);
  Instance * name = Box(itemName);
  Instance * count = Box(itemCount);
  ASSERT_TRUE(Window::Create(root));
  GoTo(id);
  FieldDataBox_Load(name);
  FieldDataBox_Load(count);
  EXPECT_EQ(Text(name), "Lamp");
  EXPECT_EQ(Int(count), 3);

  Instance * edit = DataBox::Of(name)->editor;
  ASSERT_NE(edit, nullptr);
  zovra::gui::Window_Activate(edit);
  zovra::gui::controls::EditBox_SelectAll(edit);
  zovra::gui::controls::EditBox_PutS(edit, "Desk lamp");
  EXPECT_TRUE(FieldDataBox::Save(name));
  EXPECT_EQ(Text(name), "Desk lamp");
  EXPECT_EQ(Sql("SELECT Name FROM Items WHERE Id = " + std::to_string(id) + ";"), "Desk lamp\n");
}

TEST_F(FieldDataBoxTest, BoxesWithoutFieldOrRowAndHiddenBoxesIgnoreLoadAndSave) {
  const uint id = AddItem("Lamp");
  struct Case {
    const char * name;
    bool field, row, visible;
  } cases[] = {{"no field", false, true, true}, {"no row", true, false, true}, {"hidden", true, true, false}};
  for (const Case & c : cases) {
    Instance * box = NewBox();
    Window::parent.Set(box, root);
    if (c.row) FieldDataBox::row.Set(box, row);
    if (c.field) FieldDataBox::field.Set(box, itemName);
    Window::visible.Set(box, c.visible);
    if (!Window::created.Get(root)) {
      ASSERT_TRUE(Window::Create(root));
    }
    Window::Create(box);
    GoTo(id);
    FieldDataBox_Load(box);
    if (c.field) {
      EXPECT_EQ(Text(box), "") << c.name << ": nothing loaded";
    }
    EXPECT_FALSE(FieldDataBox::Save(box)) << c.name;
    EXPECT_EQ(Sql("SELECT Name FROM Items;"), "Lamp\n") << c.name;
    Window::Destroy(box, 0);
  }
}

TEST_F(FieldDataBoxTest, ATextFieldWithoutAValueLoadsAsAnEmptyText) {
  const uint id = AddItem(nullptr);
  Instance * box = Box(itemName);
  ASSERT_TRUE(Window::Create(root));
  GoTo(id);
  FieldDataBox_Load(box);
  EXPECT_EQ(Text(box), "");
  FieldDataBox_Clear(box);
  EXPECT_EQ(Text(box), "") << "cleared: an empty text again";
}

TEST_F(FieldDataBoxTest, ASecondFieldReleasesTheFirstValueWithItsOwnType) {
  Instance * tally = Table::AddField(items, "Tally", Tally::_class, 0);
  ASSERT_NE(tally, nullptr);
  Instance * box = Box(tally);
  EXPECT_EQ(DataBox::Of(box)->type, Tally::_class);
  const int before = Tally::ended;
  FieldDataBox::field.Set(box, itemCount);
  EXPECT_EQ(Tally::ended, before + 1) << "the empty Tally the store held is gone";
  EXPECT_EQ(DataBox::Of(box)->type, ClassNamed("int"));
  EXPECT_EQ(Int(box), 0);
}

TEST_F(FieldDataBoxTest, ABoxShowsTheFieldsNameUnlessItHasACaption) {
  Instance * named = Box(itemName);
  Instance * captioned = Box(itemName, "Title");
  EXPECT_STREQ(Window::caption.Get(named), "Name");
  EXPECT_STREQ(Window::caption.Get(captioned), "Title");
}

TEST_F(FieldDataBoxTest, EnterMovesToTheNextFieldAsTabDoes) {
  AddItem("Lamp", 3);
  Instance * first = Box(itemName);
  Instance * second = Box(itemCount);
  ASSERT_TRUE(Window::Create(root));
  ASSERT_TRUE(Row_First(row));
  FieldDataBox_Load(first);
  FieldDataBox_Load(second);
  ASSERT_TRUE(zovra::gui::Window_Activate(DataBox::Of(first)->editor));
  ASSERT_EQ(Window::activeChild.Get(root), first);
  Key(KeyCode::enter);
  EXPECT_EQ(Window::activeChild.Get(root), second);
}

TEST_F(FieldDataBoxTest, ACheckButtonTogglesItsValueUnlessReadOnly) {
  const uint id = AddItem("Lamp");
  struct Case {
    bool readOnly;
    bool checkedAfter;
  } cases[] = {{false, true}, {true, false}};
  for (const Case & c : cases) {
    Instance * box = Box(itemActive, "Active", FieldCheckButton::_class);
    EXPECT_EQ(DataBox::Of(box)->type, CheckBool::_class);
    if (!Window::created.Get(root)) {
      ASSERT_TRUE(Window::Create(root));
    }
    Window::Create(box);
    GoTo(id);
    FieldDataBox_Load(box);
    Instance * check = DataBox::Of(box)->editor;
    ASSERT_NE(check, nullptr);
    ASSERT_TRUE(eClass_IsDerived(check->_class, Button::_class));
    EXPECT_FALSE(Button::checked.Get(check));
    /* A read-only box makes no editor: this one is made read-only once it shows its check box. */
    DataBox::Of(box)->readOnly = c.readOnly;
    ASSERT_TRUE(zovra::gui::Window_Activate(check));
    Key(KeyCode::space, ' ');
    check = DataBox::Of(box)->editor;
    EXPECT_EQ(Button::checked.Get(check), c.checkedAfter) << "read-only " << c.readOnly;
    EXPECT_EQ(Int(box), c.checkedAfter ? 1 : 0) << "read-only " << c.readOnly;
    Window::Destroy(box, 0);
  }
}

}  // namespace
