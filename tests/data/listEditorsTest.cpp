/* The list editors of IdList, StringList and DataList in a data box on the Test driver: the rows a
 * value opens with (a trailing empty row to type into), cells typed into and ended with Enter,
 * emptied rows taken out, and saving the rows back into the value. Typed texts are outside data:
 * random bytes of any length end as the list's own texts, never crash it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/dataTypes.h"
#include "data/library.h"
#include "data/ui/dataWidgets.h"
#include "gui/controls/dataBox.h"
#include "gui/controls/editBox.h"
#include "gui/controls/listBox.h"
#include "gui/core/control.h"
#include "gui/core/key.h"
#include "object/containers/oldList.h"
#include "object/types/dataTypes.h"
#include "tests/common/fuzz.h"
#include "tests/gui/paintFixture.h"

using namespace zovra::com;
using zovra::gui::KeyCode;
using zovra::gui::Size;
using zovra::gui::Window;
using zovra::gui::Window_Activate;
using zovra::gui::controls::DataBox;
using zovra::gui::controls::DataBox_SaveData;
using zovra::gui::controls::DataField;
using zovra::gui::controls::DataRow;
using zovra::gui::controls::EditBox_DeleteSelection;
using zovra::gui::controls::EditBox_PutS;
using zovra::gui::controls::EditBox_SelectAll;
using zovra::gui::controls::ListBox;
using paint_test::NamedWindow;
using paint_test::PaintFixture;

namespace {

/* Ids shown as plain numbers, and lists of them, of texts and of ints. */
struct EditedEntry : RuntimeClass<EditedEntry> {
  static constexpr ClassDeclaration declaration{"EditedEntry", "zda::Id", unitClass};
};
struct EditedEntries : RuntimeClass<EditedEntries> {
  static constexpr ClassDeclaration declaration{"EditedEntries", "zda::IdList", normalClass};
};
struct EditedTexts : RuntimeClass<EditedTexts> {
  static constexpr ClassDeclaration declaration{"EditedTexts", "zda::DataList", structClass};
  struct Data : zovra::sys::OldList {};
  static void Describe(ClassBuilder<EditedTexts> & c) { c.ClassLevelValue(zda::DataList::type, "char *"); }
};
struct EditedInts : RuntimeClass<EditedInts> {
  static constexpr ClassDeclaration declaration{"EditedInts", "zda::DataList", structClass};
  struct Data : zovra::sys::OldList {};
  static void Describe(ClassBuilder<EditedInts> & c) { c.ClassLevelValue(zda::DataList::type, "int"); }
};

class ListEditorsTest : public PaintFixture {
 protected:
  void SetUp() override {
    PaintFixture::SetUp();
    ASSERT_TRUE(zda::RegisterDataTypesModule(app));
    ASSERT_TRUE(zda::RegisterDataTypeEditors(app));
    ASSERT_TRUE((RegisterRuntimeClasses<EditedEntry, EditedEntries, EditedTexts, EditedInts>(app)));
    zda::IdList::type.Set(EditedEntries::_class, EditedEntry::_class);
    /* The first edit box's colour scheme sets up its array class once for the process. */
    eInstance_Delete(zovra::gui::controls::SyntaxColorScheme::New());
    root = Live(NamedWindow::_class, nullptr, "root", 0, 0, 300, 200, zovra::gui::testing::testDisplayName);
  }
  void TearDown() override {
    if (root) Window::Destroy(root, 0);
    root = nullptr;
    PaintFixture::TearDown();
  }

  /* A data box editing the value at `data` as `type`. */
  Instance * Box(Class * type, void * data) {
    Instance * box = DataBox::New();
    Window::parent.Set(box, root);
    Window::size.Set(box, Size{200, 150});
    DataBox::Of(box)->type = type;
    DataBox::Of(box)->data = data;
    EXPECT_TRUE(Window::Create(box));
    EXPECT_TRUE(Window_Activate(box));
    return box;
  }
  static Instance * List(Instance * box) { return DataBox::Of(box)->editor; }

  void Key(uint32 key, unichar ch = 0) {
    Window::KeyMessage(root, Window::OnKeyDown, key, ch);
    Window::KeyMessage(root, Window::OnKeyUp, key, ch);
  }

  static Instance * RowAt(Instance * list, int index) {
    Instance * r = ListBox::firstRow.Get(list);
    while (r && index-- > 0) r = DataRow::GetNextRow(r);
    return r;
  }

  /* Edits the row's cell: its text replaced by `text`, then Enter. */
  void TypeInto(Instance * list, int index, const std::string & text) {
    Instance * row = RowAt(list, index);
    ASSERT_NE(row, nullptr) << index;
    DataRow::Edit(row, nullptr);
    Instance * cell = ListBox::Of(list)->editData;
    ASSERT_NE(cell, nullptr);
    Instance * edit = DataBox::Of(cell)->editor;
    ASSERT_NE(edit, nullptr);
    Window_Activate(edit);
    EditBox_SelectAll(edit);
    EditBox_DeleteSelection(edit);
    EditBox_PutS(edit, text.c_str());
    Key(KeyCode::enter);
  }

  /* Each row's text, "-" for an unset cell. */
  static std::vector<std::string> Rows(Instance * list) {
    std::vector<std::string> rows;
    Instance * field = ListBox::firstField.Get(list);
    for (Instance * r = ListBox::firstRow.Get(list); r; r = DataRow::GetNextRow(r)) {
      void * data = DataRow::GetData(r, field);
      char buffer[zovra::sys::MAX_F_STRING] = {};
      const char * text = data ? CallOnGetString(DataField::Of(field)->dataType, data, buffer, nullptr, nullptr) : "-";
      rows.push_back(text ? text : "-");
    }
    return rows;
  }

  static std::vector<std::string> Strings(Instance * list) {
    std::vector<std::string> strings;
    if (list)
      for (auto * n = zda::StringList::Of(list)->tree.first(); n; n = n->next())
        strings.push_back(reinterpret_cast<const char *>(n->key));
    return strings;
  }
  static std::vector<uint> Ids(Instance * list) {
    std::vector<uint> ids;
    if (list)
      for (int i = 0; i < zda::IdList::Of(list)->count; i++) ids.push_back(zda::IdList::Of(list)->ids[i]);
    return ids;
  }

  Instance * root = nullptr;
};

TEST_F(ListEditorsTest, StringListRowsTypedIntoAndSaved) {
  Instance * value = nullptr;
  Instance * box = Box(zda::StringList::_class, &value);
  Instance * list = List(box);
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(ListBox::alwaysEdit.Get(list));
  EXPECT_FALSE(Window::modifiedDocument.Get(list));
  /* A null list opens with the empty row alone; nothing to save yet. */
  EXPECT_EQ(Rows(list), std::vector<std::string>{"-"});
  EXPECT_FALSE(DataBox_SaveData(box));
  EXPECT_EQ(value, nullptr);

  TypeInto(list, 0, "beta");
  EXPECT_EQ(Rows(list), (std::vector<std::string>{"beta", "-"}));
  TypeInto(list, 1, "alpha");
  EXPECT_EQ(Rows(list), (std::vector<std::string>{"beta", "alpha", "-"}));
  TypeInto(list, 2, "beta");
  EXPECT_EQ(Rows(list), (std::vector<std::string>{"beta", "alpha", "beta", "-"}));
  /* An emptied row that has a next row goes. */
  TypeInto(list, 0, "");
  EXPECT_EQ(Rows(list), (std::vector<std::string>{"alpha", "beta", "-"}));

  ASSERT_TRUE(DataBox_SaveData(box));
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(Strings(value), (std::vector<std::string>{"alpha", "beta"}));
  /* Saving rebuilt the editor from the value: its rows in key order, then the empty one. */
  list = List(box);
  EXPECT_EQ(Rows(list), (std::vector<std::string>{"alpha", "beta", "-"}));
  EXPECT_FALSE(DataBox_SaveData(box));

  TypeInto(list, 1, "gamma");
  TypeInto(list, 2, "delta");
  ASSERT_TRUE(DataBox_SaveData(box));
  EXPECT_EQ(Strings(value), (std::vector<std::string>{"alpha", "delta", "gamma"}));
  Window::Destroy(box, 0);
  eInstance_DecRef(value);
}

struct DataListCase {
  const char * type;
  std::vector<const char *> typed; /* into the last row each */
  std::vector<std::string> rowsAfter;
  int emptied; /* the row then emptied */
  std::vector<std::string> saved;
};

TEST_F(ListEditorsTest, DataListRowsTypedIntoAndSaved) {
  const DataListCase cases[] = {
      /* A text ended moves on to the next row, whose editing adds one more. */
      {"EditedTexts", {"one", "two", "three"}, {"one", "two", "three", "-", "-"}, 1, {"one", "three"}},
      {"EditedInts", {"7", "-2", "40"}, {"7", "-2", "40", "0"}, 0, {"-2", "40"}},
  };
  for (const DataListCase & c : cases) {
    SCOPED_TRACE(c.type);
    Class * cls = eSystem_FindClass(app, c.type);
    ASSERT_NE(cls, nullptr);
    zovra::sys::OldList value{};
    Instance * box = Box(cls, &value);
    Instance * list = List(box);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(Rows(list).size(), 1u);
    for (const char * text : c.typed) TypeInto(list, (int)Rows(list).size() - 1, text);
    /* Editing the last row added the next empty one. */
    EXPECT_EQ(Rows(list), c.rowsAfter);
    TypeInto(list, c.emptied, std::string(c.type) == "EditedTexts" ? "" : "0");
    ASSERT_TRUE(DataBox_SaveData(box));
    std::vector<std::string> saved;
    Class * element = zda::DataList_ElementClass(cls);
    for (auto * item = static_cast<zovra::sys::OldLink *>(value.first); item; item = item->next) {
      char buffer[zovra::sys::MAX_F_STRING] = {};
      const char * text = CallOnGetString(element, zda::DataList_ItemArgument(element, item), buffer, nullptr, nullptr);
      saved.push_back(text ? text : "-");
    }
    EXPECT_EQ(saved, c.saved);
    EXPECT_EQ(Rows(List(box)).back(), c.rowsAfter.back());
    Window::Destroy(box, 0);
    CallOnFree(cls, &value);
  }
}

TEST_F(ListEditorsTest, IdListRowsAndSaving) {
  Instance * value = nullptr;
  Instance * box = Box(EditedEntries::_class, &value);
  EXPECT_EQ(Rows(List(box)), std::vector<std::string>{"0"});
  Window::Destroy(box, 0);

  value = eInstance_New(EditedEntries::_class);
  eInstance_IncRef(value);
  zda::IdList_Add(value, 3);
  zda::IdList_Add(value, 7);
  box = Box(EditedEntries::_class, &value);
  Instance * list = List(box);
  EXPECT_EQ(Rows(list), (std::vector<std::string>{"3", "7", "0"}));
  EXPECT_FALSE(DataBox_SaveData(box));
  /* An id in the last row adds a row of id 0; an id 0 in another row takes it out. */
  TypeInto(list, 2, "12");
  EXPECT_EQ(Rows(list), (std::vector<std::string>{"3", "7", "12", "0"}));
  TypeInto(list, 0, "0");
  EXPECT_EQ(Rows(list), (std::vector<std::string>{"7", "12", "0"}));
  TypeInto(list, 1, "7");
  ASSERT_TRUE(DataBox_SaveData(box));
  /* Each nonzero id once. */
  EXPECT_EQ(Ids(value), (std::vector<uint>{7}));
  Window::Destroy(box, 0);
  eInstance_DecRef(value);
}

/* Random texts typed into a string list's rows: the saved list holds exactly the non-empty texts
   the rows were left with (as the edit box keeps them), and nothing crashes. */
TEST_F(ListEditorsTest, RandomTextsTypedIntoAStringList) {
  fuzz::Run(30, [&](fuzz::Rng & rng, uint64_t) {
    Instance * value = nullptr;
    Instance * box = Box(zda::StringList::_class, &value);
    const int count = 1 + (int)rng.Below(5);
    for (int i = 0; i < count; i++) {
      Instance * list = List(box);
      ASSERT_NE(list, nullptr);
      fuzz::Bytes bytes = fuzz::RandomBytes(rng, rng.OneIn(4) ? 4096 : 24);
      std::string text(bytes.begin(), bytes.end());
      text = text.substr(0, text.find('\0'));
      const int rows = (int)Rows(list).size();
      TypeInto(list, (int)rng.Below((uint64_t)rows), text);
    }
    Instance * list = List(box);
    std::vector<std::string> expected;
    Instance * field = ListBox::firstField.Get(list);
    for (Instance * r = ListBox::firstRow.Get(list); r; r = DataRow::GetNextRow(r))
      if (const char * t = static_cast<const char *>(DataRow::GetData(r, field)); t && *t) expected.push_back(t);
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    DataBox_SaveData(box);
    EXPECT_EQ(Strings(value), expected);
    Window::Destroy(box, 0);
    if (value) eInstance_DecRef(value);
  });
}

}  // namespace
