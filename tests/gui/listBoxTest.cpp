/* The list box's model: its registered classes, the cells and rows, the tree against a plain
   reference tree under random operations, stable sorting of look-up answers, the searches,
   type-ahead, and live blocks coming back after Clear and ClearFields. */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graphics/graphicsResources.h"
#include "gui/controls/listBox.h"
#include "gui/core/timer.h"
#include "object/containers/oldList.h"
#include "tests/common/fuzz.h"
#include "tests/common/runtimeModules.h"
#include "tests/object/registryFixture.h"

using namespace zovra::com;
using namespace zovra::gui;
using namespace zovra::gui::controls;
using zovra::gfx::FontResource;
using zovra::sys::OldList;

namespace {

// Fixture for every list box case: it starts the runtime on top of the registry fixture and keeps
// a reference to each instance passed through Hold. It records the selection and collapse notices
// in a shared vector. On teardown it checks that the pooled block count is back to where it stood
// before the case began.
class ListBoxTest : public RegistryFixture {
 protected:
  // The window is made and deleted before liveBefore is read, so whatever a first window leaves
  // alive is already in the baseline and is not counted against the list at teardown.
  void SetUp() override {
    RegistryFixture::SetUp();
    ASSERT_TRUE(StartRuntime(app));
    eInstance_Delete(Window::New()); /* the file monitors' shared lock lives on */
    liveBefore = LivePooledBlocks();
    // notices is static and shared by all cases, so it is emptied here; otherwise one case's
    // notices would leak into the next case's expectations.
    notices.clear();
  }
  void TearDown() override {
    // References are dropped in reverse order of Hold. For a NewList pair the list is released
    // before its master. The block check runs only after everything held is gone, but before the
    // runtime stops.
    for (auto it = held.rbegin(); it != held.rend(); ++it) eInstance_DecRef(*it);
    held.clear();
    EXPECT_EQ(LivePooledBlocks(), liveBefore) << "blocks left by the list";
    StopRuntime();
    RegistryFixture::TearDown();
  }
  // Each call adds exactly one reference and records the instance, and TearDown drops exactly that
  // one; references the caller got from New are not touched here.
  Instance * Hold(Instance * object) {
    eInstance_IncRef(object);
    held.push_back(object);
    return object;
  }
  /* A list whose master notes the selection notices. */
  Instance * NewList() {
    // The master is held first, so the reverse walk in TearDown releases the list before the
    // window it reports to.
    Instance * master = Hold(Window::New());
    Instance * list = Hold(ListBox::New());
    Window::master.Set(list, master);
    // Both handlers are static and write to the static notices vector, so the expected notice
    // lists in the cases read in the order the list fired them.
    ListBox::NotifySelect.SetOn(list, &NoteSelect);
    ListBox::NotifyCollapse.SetOn(list, &NoteCollapse);
    return list;
  }
  // The column's type is looked up by name in app, for example "char *" or "int". The field is
  // handed to ListBox::AddField and not held, and the value returned is whatever AddField answers.
  Instance * AddField(Instance * list, const char * type) {
    Instance * field = DataField::New();
    DataField::dataType.Set(field, eSystem_FindClass(app, type));
    return ListBox::AddField(list, field);
  }
  // A null row is written as "select none", which is how the deletion and Clear cases see the
  // current row going away.
  static bool NoteSelect(Instance *, Instance *, Instance * row, uint32) {
    notices.push_back(row ? std::string("select ") + Text(row) : std::string("select none"));
    return true;
  }
  static bool NoteCollapse(Instance *, Instance *, Instance * row, bool collapsed) {
    notices.push_back(std::string(collapsed ? "collapse " : "expand ") + Text(row));
    return true;
  }
  // A row without a first-column string reads as the empty string, so a missing text and an empty
  // one compare equal in the expectations.
  static std::string Text(Instance * row) {
    const char * s = DataRow::string.Get(row);
    return s ? s : "";
  }
  /* The visible rows' first-column texts, in display order. */
  static std::vector<std::string> Shown(Instance * list) {
    // firstRow followed by GetNextRow gives the rows currently shown. The random-operations case
    // checks this against the reference tree's preorder walk that skips collapsed subtrees.
    std::vector<std::string> texts;
    for (Instance * r = ListBox::firstRow.Get(list); r; r = DataRow::GetNextRow(r))
      texts.push_back(DataRow::Of(r)->noneRow ? "(none)" : Text(r));
    return texts;
  }
  // Inline static, so that the static notice handlers can append to it without an instance.
  static inline std::vector<std::string> notices;
  std::vector<Instance *> held;
  // Pooled block count taken in SetUp after the warm-up window; TearDown compares against it.
  int liveBefore = 0;
};

/* ---- Reflection ---- */

TEST_F(ListBoxTest, RegistersItsClassesSlotsAndPropertiesInOrder) {
  // Walks the registered class chain from the cell class through next, taking at most seven
  // entries, so only the registration order of these seven is fixed.
  std::vector<std::string> order;
  for (Class * c = ListBoxCellClass::_class; c && order.size() < 7; c = c->next) order.push_back(c->fullName);
  EXPECT_EQ(order, (std::vector<std::string>{
                       "ListBox_zc}zovra::gui::controls::ListBoxCell", "zovra::gui::controls::ListBoxBits",
                       "zovra::gui::controls::DataDisplayFlags", "zovra::gui::controls::SelectedFlag",
                       "zovra::gui::controls::DataField", "zovra::gui::controls::DataRow",
                       "zovra::gui::controls::ListBox"}));
  // The reflected structure size must equal the C++ size. The cell header must be exactly three
  // pointers, so it tracks the target's pointer width.
  EXPECT_EQ(ListBoxCellClass::_class->structSize, (int)sizeof(ListBoxCell));
  EXPECT_EQ(listBoxCellHeaderSize, 3 * sizeof(void *));
  EXPECT_STREQ(Window::classIcon.Get(ListBox::_class), "<:zovra>controls/listBox.png");

  const char * slots[] = {"NotifySelect",     "NotifyHighlight", "NotifyReclick",    "NotifySort",
                          "NotifyChanged",    "NotifyKeyDown",   "NotifyEdited",     "NotifyEditDone",
                          "NotifyMovedField", "NotifyMove",      "NotifyDoubleClick", "NotifyRightClick",
                          "NotifyResized",    "NotifyCollapse",  "NotifyKeyHit",     "NotifyModified",
                          "NotifyEditing"};
  // The seventeen notification methods must take consecutive virtual slots right after
  // CommonControl's table, in the listed order. For example, NotifyCollapse is 14th in the list,
  // so its vid is first + 13.
  const int first = CommonControl::_class->vTblSize;
  for (int i = 0; i < 17; i++) {
    Method * m = eClass_FindMethod(ListBox::_class, slots[i], app);
    ASSERT_NE(m, nullptr) << slots[i];
    EXPECT_EQ(m->vid, first + i) << slots[i];
  }
  // No slot follows the notifications, so adding a virtual method anywhere in the class shifts
  // this count.
  EXPECT_EQ(ListBox::_class->vTblSize, first + 17);

  std::vector<std::string> properties;
  // Only the entries flagged isProperty are kept. Each reads as "name category", with "-" when
  // there is no category and " isSet" appended when an IsSet accessor exists. The expected vector
  // therefore also pins the declaration order.
  for (auto * p = static_cast<Property *>(ListBox::_class->membersAndProperties.first); p; p = p->next)
    if (p->isProperty)
      properties.push_back(std::string(p->name) + " " + (p->category ? p->category : "-") +
                           (p->IsSet ? " isSet" : ""));
  EXPECT_EQ(properties, (std::vector<std::string>{
                            "freeSelect Behavior",         "currentRow Private",
                            "currentField -",              "rowHeight Appearance isSet",
                            "typingTimeout Behavior",      "moveRows Behavior",
                            "moveFields Behavior",         "resizable Behavior",
                            "autoScroll Behavior",         "alwaysHighLight Appearance",
                            "hasClearHeader Appearance",   "hasHeader Appearance",
                            "multiSelect Behavior",        "alwaysEdit Behavior",
                            "fullRowSelect Appearance",    "collapseControl Appearance",
                            "treeBranches Appearance",     "rootCollapseButton Appearance",
                            "sortable Behavior",           "noDragging Behavior",
                            "fillLastField Behavior",      "numSelections -",
                            "currentIndex -",              "lastRow -",
                            "firstRow -",                  "rowCount -",
                            "firstField -",                "selectionColor - isSet",
                            "selectionText - isSet",       "stippleColor -",
                            "expandOnAdd -"}));

  /* Pointer-sized members have the C++ fields' sizes on both targets. */
  struct Member {
    // The third value of each entry is compared with the member's memberOffset, so each entry
    // fixes where that member starts. Using sizeof(void *) and sizeof(OldList) lets the same table
    // hold on 32- and 64-bit targets.
    Class * cls;
    const char * name;
    int size;
  } members[] = {
      {DataRow::_class, "prev", (int)sizeof(void *)},      {DataRow::_class, "cells", (int)sizeof(OldList)},
      {DataRow::_class, "tag", 8},                         {DataRow::_class, "subRows", (int)sizeof(OldList)},
      {ListBox::_class, "fields", (int)sizeof(OldList)},   {ListBox::_class, "typingTimeout", 8},
      {ListBox::_class, "editData", (int)sizeof(void *)},  {DataField::_class, "userData", (int)sizeof(void *)},
  };
  for (const Member & m : members) {
    // Both optional outputs are passed as nullptr; only the member itself is needed.
    DataMember * member = eClass_FindDataMember(m.cls, m.name, app, nullptr, nullptr);
    ASSERT_NE(member, nullptr) << m.name;
    EXPECT_EQ(member->memberOffset, m.size) << m.cls->fullName << "::" << m.name;
  }
}

// Checks what a freshly made list holds before any column or row exists, and then how a few
// setters change related state.
TEST_F(ListBoxTest, NewListDefaultsAndSwitches) {
  Instance * list = NewList();
  auto * d = ListBox::Of(list);
  EXPECT_EQ(d->rowHeight, 16);
  EXPECT_EQ(d->typingTimeout, 0.5);
  EXPECT_EQ(d->maxShownRows, 10);
  EXPECT_EQ(d->dropIndex, -1);
  EXPECT_EQ(d->stippleColor, 0xFFFFFF80u);
  EXPECT_TRUE(ListBox::fullRowSelect.Get(list));
  EXPECT_TRUE(ListBox::fillLastField.Get(list));
  EXPECT_TRUE(ListBox::expandOnAdd.Get(list));
  EXPECT_FALSE(ListBox::multiSelect.Get(list));
  EXPECT_TRUE(Window::hasVertScroll.Get(list));
  EXPECT_TRUE(Window::snapVertScroll.Get(list));
  EXPECT_EQ(Timer::Of(d->typingTimer)->delay, 0.5);
  EXPECT_EQ(Timer::Of(d->scrollTimer)->delay, 0.1);

  // Turning on the clear header must also turn on the plain header and create the header filler
  // window.
  ListBox::hasClearHeader.Set(list, true);
  EXPECT_TRUE(ListBox::hasHeader.Get(list));
  EXPECT_NE(d->headerFiller, nullptr);
  // A non-zero colour reads back with the top byte filled, while zero reads back as zero, so zero
  // is not widened.
  ListBox::selectionColor.Set(list, 0x123456);
  EXPECT_EQ(ListBox::selectionColor.Get(list), 0xFF123456u);
  ListBox::selectionColor.Set(list, 0);
  EXPECT_EQ(ListBox::selectionColor.Get(list), 0u);
  // A non-zero height marks heightSet. Setting 0 clears the bit, and the getter then answers the
  // default 16 again rather than 0.
  ListBox::rowHeight.Set(list, 23);
  EXPECT_EQ(ListBox::rowHeight.Get(list), 23);
  EXPECT_TRUE(ListBox::Bit(list, ListBoxBits::heightSet));
  ListBox::rowHeight.Set(list, 0);
  EXPECT_FALSE(ListBox::Bit(list, ListBoxBits::heightSet));
  EXPECT_EQ(ListBox::rowHeight.Get(list), 16);

  /* A font gives the list its bold twin, replaced at the next font. */
  for (const char * face : {"Tahoma", "Arial"}) {
    Instance * font = FontResource::New();
    FontResource::faceName.Set(font, face);
    FontResource::size.Set(font, 9.5f);
    Window::font.Set(list, font);
    ASSERT_NE(d->boldFont, nullptr);
    EXPECT_STREQ(FontResource::Of(d->boldFont)->faceName, face);
    EXPECT_EQ(FontResource::Of(d->boldFont)->size, 9.5f);
    EXPECT_TRUE(FontResource::bold.Get(d->boldFont));
  }
}

/* ---- Cells, columns and rows ---- */

TEST_F(ListBoxTest, TheAutomaticColumnTakesStringsUntilTheFirstAddField) {
  // Before any AddField the list already has a default column, so AddString works straight away
  // and its text lands there.
  Instance * list = NewList();
  Instance * row = ListBox::AddString(list, "at once");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(Text(row), "at once");
  EXPECT_TRUE(DataField::Of(ListBox::firstField.Get(list))->defaultField);
  // The first real column replaces the default one. It becomes firstField at index 0, the count
  // stays 1, and the existing row keeps a single cell that is unset.
  Instance * name = AddField(list, "char *");
  EXPECT_EQ(ListBox::firstField.Get(list), name);
  EXPECT_EQ(DataField::index.Get(name), 0);
  EXPECT_EQ(ListBox::Of(list)->numFields, 1);
  EXPECT_EQ(DataRow::Of(row)->cells.count, 1);
  EXPECT_EQ(DataRow::GetData(row, name), nullptr) << "the new column's cell is unset";
  // A second column takes index 1 and every existing row gains a cell for it.
  Instance * count = AddField(list, "int");
  EXPECT_EQ(DataField::index.Get(count), 1);
  EXPECT_EQ(DataRow::Of(row)->cells.count, 2);
  const int value = 42;
  // SetData takes a pointer to the value. For an int column GetData answers a pointer to the
  // stored copy, and UnsetData makes it answer nullptr again.
  DataRow::SetData(row, count, &value);
  EXPECT_EQ(*static_cast<int *>(DataRow::GetData(row, count)), 42);
  DataRow::UnsetData(row, count);
  EXPECT_EQ(DataRow::GetData(row, count), nullptr);
  /* Columns keep their cells by index whatever their display order. */
  DataField::position.Set(count, 1);
  EXPECT_EQ(ListBox::firstField.Get(list), count);
  EXPECT_EQ(DataField::position.Get(name), 2);
  DataRow::SetData(row, name, "named");
  ListBox::RemoveField(list, count);
  EXPECT_EQ(DataField::index.Get(name), 0);
  EXPECT_EQ(DataRow::Of(row)->cells.count, 1);
  EXPECT_EQ(Text(row), "named");
  EXPECT_EQ(DataField::position.Get(count), -1) << "the list let the column go";
}

TEST_F(ListBoxTest, StringsAreCopiedOrHeldByFreeData) {
  Instance * list = NewList();
  Instance * field = AddField(list, "char *");
  // One caller buffer is used for several rows so copying and holding can be told apart by
  // pointer.
  char text[] = "same";
  Instance * a = ListBox::AddString(list, text);
  Instance * b = ListBox::AddString(list, text);
  // With freeData on, each AddString stores its own copy: the pointer differs from the caller's
  // buffer and from the other row's copy.
  EXPECT_NE(DataRow::GetData(a, field), (void *)text);
  EXPECT_NE(DataRow::GetData(a, field), DataRow::GetData(b, field));
  // With freeData off, the caller's pointer itself is stored.
  DataField::freeData.Set(field, false);
  Instance * c = ListBox::AddString(list, text);
  EXPECT_EQ(DataRow::GetData(c, field), (void *)text) << "held, never freed";
  // freeData is turned back on before UnsetData, so a's own copy is released rather than left
  // behind.
  DataField::freeData.Set(field, true);
  DataRow::UnsetData(a, field);
  EXPECT_EQ(DataRow::GetData(a, field), nullptr);
  /* A row or column of another list gives no cell. */
  Instance * other = NewList();
  // A field belonging to another list gives no cell, and SetData answers nullptr.
  EXPECT_EQ(DataRow::SetData(a, ListBox::firstField.Get(other), "x"), nullptr);
  EXPECT_EQ(ListBox::GetData(list, nullptr), nullptr) << "no current row";
  // freeData is switched off just for deleting c, because c points at the stack buffer. It is
  // switched back on so the remaining copies are freed when the list goes.
  DataField::freeData.Set(field, false);
  ListBox::DeleteRow(list, c); /* its text is the caller's */
  DataField::freeData.Set(field, true);
}

TEST_F(ListBoxTest, FormattedTextsAreCutOnACharacter) {
  Instance * list = NewList();
  Instance * field = AddField(list, "char *");
  // With no current column, the formatted rows' texts are read back from the only column.
  ListBox::currentField.Set(list, nullptr);
  // Formatted text is limited to 1024 bytes and cut before a multi-byte character that would cross
  // the limit. For example, 1022 ASCII bytes plus a three-byte character would end at byte 1025,
  // so 1022 bytes are kept. 1021 bytes plus a four-byte character also ends at 1025, so the
  // trailing z is lost too and 1021 remain.
  struct Case {
    std::string text;
    size_t expected;
  } cases[] = {
      {std::string(1023, 'a') + "\xC3\xA9", 1023},          /* é would end at 1025 */
      {std::string(1022, 'a') + "\xC3\xA9", 1024},          /* fits exactly */
      {std::string(1022, 'a') + "\xE2\x82\xAC", 1022},      /* € would end at 1025 */
      {std::string(1021, 'a') + "\xF0\x9F\x98\x80" "z", 1021},
      {std::string(3000, 'b'), 1024},
      {"short", 5},
  };
  for (const Case & c : cases) {
    Instance * row = ListBox::AddStringf(list, "%s", c.text.c_str());
    EXPECT_EQ(strlen(static_cast<char *>(DataRow::GetData(row, field))), c.expected);
    // The same limit and cut hold for child rows added through DataRow::AddStringf.
    Instance * sub = DataRow::AddStringf(row, "%s", c.text.c_str());
    EXPECT_EQ(strlen(static_cast<char *>(DataRow::GetData(sub, field))), c.expected);
  }
}

TEST_F(ListBoxTest, AddStringfGoesToTheCurrentColumnAndAddStringToTheFirst) {
  Instance * list = NewList();
  Instance * first = AddField(list, "char *");
  Instance * second = AddField(list, "char *");
  Instance * parent = ListBox::AddString(list, "parent");
  ListBox::currentField.Set(list, second);
  // AddStringf writes into the current column, here the second. AddString always writes into the
  // first column. In each row the other column's cell is left unset.
  Instance * formatted = DataRow::AddStringf(parent, "%d", 7);
  Instance * plain = DataRow::AddString(parent, "plain");
  EXPECT_EQ(DataRow::GetData(formatted, first), nullptr);
  EXPECT_STREQ(static_cast<char *>(DataRow::GetData(formatted, second)), "7");
  EXPECT_STREQ(static_cast<char *>(DataRow::GetData(plain, first)), "plain");
  EXPECT_EQ(DataRow::GetData(plain, second), nullptr);
}

TEST_F(ListBoxTest, RowsUnderACollapsedRowAreNotCountedUntilExpanded) {
  Instance * list = NewList();
  Instance * a = ListBox::AddString(list, "a");
  Instance * b = ListBox::AddString(list, "b");
  // Collapsing a row with no children yet still sends the collapse notice.
  DataRow::collapsed.Set(a, true);
  EXPECT_EQ(notices, (std::vector<std::string>{"collapse a"}));
  // Children added under a collapsed row are not counted. They report index -1, and b keeps index
  // 1 as if they were absent.
  Instance * a1 = DataRow::AddString(a, "a1");
  Instance * a2 = DataRow::AddString(a, "a2");
  EXPECT_EQ(ListBox::rowCount.Get(list), 2);
  EXPECT_EQ(DataRow::index.Get(a1), -1);
  EXPECT_EQ(DataRow::index.Get(b), 1);
  // On expanding, the indices follow display order: a 0, a1 1, a2 2, b 3.
  DataRow::collapsed.Set(a, false);
  EXPECT_EQ(ListBox::rowCount.Get(list), 4);
  EXPECT_EQ(DataRow::index.Get(a1), 1);
  EXPECT_EQ(DataRow::index.Get(a2), 2);
  EXPECT_EQ(DataRow::index.Get(b), 3);
  EXPECT_EQ(Shown(list), (std::vector<std::string>{"a", "a1", "a2", "b"}));
  /* Collapsing over the current row makes the collapsed row current, with a notice. */
  ListBox::SelectRow(list, a2);
  notices.clear();
  DataRow::collapsed.Set(a, true);
  EXPECT_EQ(ListBox::currentRow.Get(list), a);
  EXPECT_EQ(notices, (std::vector<std::string>{"select a", "collapse a"}));
  EXPECT_FALSE(DataRow::selected.Get(a2));
}

TEST_F(ListBoxTest, DeletingTheCurrentRowChoosesTheNextOrThePrevious) {
  // current indexes the three rows a, b and c. -1 stands for the case where b and c are deleted
  // first so that a is the only row left.
  struct Case {
    const char * what;
    int current;
    std::vector<std::string> notices;
    std::string after;
  } cases[] = {
      {"middle: the next row", 1, {"select c"}, "c"},
      {"last: the previous row", 2, {"select b"}, "b"},
      {"only row: none", -1, {"select none"}, ""},
  };
  for (const Case & c : cases) {
    Instance * list = NewList();
    Instance * rows[3] = {ListBox::AddString(list, "a"), ListBox::AddString(list, "b"), ListBox::AddString(list, "c")};
    Instance * target = c.current >= 0 ? rows[c.current] : nullptr;
    if (!target) {
      ListBox::DeleteRow(list, rows[1]);
      ListBox::DeleteRow(list, rows[2]);
      target = rows[0];
    }
    ListBox::SelectRow(list, target);
    notices.clear();
    // DeleteRow with a null row deletes the current one. Deleting b chooses c, deleting the last
    // row c falls back to b, and deleting the only row leaves none; each change comes with one
    // notice.
    ListBox::DeleteRow(list, nullptr);
    EXPECT_EQ(notices, c.notices) << c.what;
    Instance * now = ListBox::currentRow.Get(list);
    EXPECT_EQ(now ? Text(now) : "", c.after) << c.what;
    // The row chosen after a deletion is also selected, not just made current.
    if (now) {
      EXPECT_TRUE(DataRow::selected.Get(now)) << c.what;
    }
  }
}

TEST_F(ListBoxTest, ARowGivenItsOwnDescendantAsParentStays) {
  Instance * list = NewList();
  Instance * a = ListBox::AddString(list, "a");
  Instance * a1 = DataRow::AddString(a, "a1");
  Instance * a11 = DataRow::AddString(a1, "a11");
  Instance * b = ListBox::AddString(list, "b");
  // Making a row its own parent, or the parent of one of its descendants, is ignored: a stays at
  // the top and the order is unchanged in all three tries.
  for (Instance * under : {a, a1, a11}) {
    DataRow::parent.Set(a, under);
    EXPECT_EQ(DataRow::parent.Get(a), nullptr);
    EXPECT_EQ(Shown(list), (std::vector<std::string>{"a", "a1", "a11", "b"}));
  }
  // Moving a1 under a collapsed b reopens b because expandOnAdd is on. a1 moves together with its
  // child a11 and goes to the end of b's children.
  DataRow::collapsed.Set(b, true);
  DataRow::parent.Set(a1, b);
  EXPECT_FALSE(DataRow::collapsed.Get(b)) << "expandOnAdd opens the new parent";
  EXPECT_EQ(Shown(list), (std::vector<std::string>{"a", "b", "a1", "a11"}));
  // Clearing a1's parent puts it at the end of the top level, which is where it already was on
  // screen. lastRow now answers a1, the last top-level row, not its child a11.
  DataRow::parent.Set(a1, nullptr);
  EXPECT_EQ(Shown(list), (std::vector<std::string>{"a", "b", "a1", "a11"}));
  EXPECT_EQ(ListBox::lastRow.Get(list), a1);
}

TEST_F(ListBoxTest, MultiSelectionListsTheSelectedVisibleRows) {
  Instance * list = NewList();
  Instance * rows[4];
  for (int i = 0; i < 4; i++) rows[i] = ListBox::AddStringf(list, "r%d", i);
  // In a single-selection list, a selected flag is not counted and GetMultiSelection adds no
  // links.
  DataRow::selected.Set(rows[1], true);
  EXPECT_EQ(ListBox::numSelections.Get(list), 0) << "a single-selection list counts none";
  OldList taken{};
  ListBox::GetMultiSelection(list, &taken);
  EXPECT_EQ(taken.count, 0);
  ListBox::multiSelect.Set(list, true);
  DataRow::selected.Set(rows[3], true);
  // The flags are set directly. tempSelected counts as selected even though the row was never
  // selected through the property, and tempUnselected does not count. So rows 1, 2 and 3 give 3.
  DataRow::Of(rows[2])->selectedFlag = SelectedFlag::tempSelected;
  DataRow::Of(rows[0])->selectedFlag = SelectedFlag::tempUnselected;
  EXPECT_EQ(ListBox::numSelections.Get(list), 3);
  ListBox::GetMultiSelection(list, &taken);
  std::vector<Instance *> got;
  // Each link's data is a row, and the links come in display order.
  for (auto * link = static_cast<zovra::sys::OldLink *>(taken.first); link; link = link->next)
    got.push_back(static_cast<Instance *>(link->data));
  EXPECT_EQ(got, (std::vector<Instance *>{rows[1], rows[2], rows[3]}));
  // taken owns its links and is freed before the list goes.
  taken.Free(nullptr);
  ListBox::multiSelect.Set(list, false);
}

/* ---- Searching ---- */

TEST_F(ListBoxTest, TextSearches) {
  Instance * list = NewList();
  Instance * first = AddField(list, "char *");
  Instance * second = AddField(list, "char *");
  // A none row is added first. FindRow(0) still answers the first added row, so the none row takes
  // no number.
  ListBox::AddRowNone(list);
  // The empty first-column text leaves that cell unset, while the second column always gets a
  // text.
  const char * texts[][2] = {{"Beta", "x"}, {"alpha", "y"}, {"Alphabet", "z"}, {"", "w"}, {"beta", "v"}};
  Instance * rows[5];
  for (int i = 0; i < 5; i++) {
    rows[i] = ListBox::AddRow(list);
    if (*texts[i][0]) DataRow::SetData(rows[i], first, texts[i][0]);
    DataRow::SetData(rows[i], second, texts[i][1]);
  }
  // "Alp" is case-sensitive, so "alpha" is passed over for "Alphabet". After "Alphabet", "Be"
  // finds only "Beta" by wrapping, because "beta" differs in case. Starting from "Beta" itself the
  // only match is the start row, which is never answered. With case ignored, "alphab" fits only
  // "Alphabet", and "b" fits "Beta" and "beta" equally, so the first one wins.
  struct Case {
    const char * what;
    std::function<Instance *()> search;
    Instance * expected;
  } cases[] = {
      {"exact", [&] { return ListBox::FindString(list, "alpha"); }, rows[1]},
      {"exact is case-sensitive", [&] { return ListBox::FindString(list, "ALPHA"); }, nullptr},
      {"empty finds nothing", [&] { return ListBox::FindString(list, ""); }, nullptr},
      {"null finds nothing", [&] { return ListBox::FindSubString(list, nullptr); }, nullptr},
      {"prefix", [&] { return ListBox::FindSubString(list, "Alp"); }, rows[2]},
      {"a later column is not tried once one had text", [&] { return ListBox::FindSubString(list, "w"); }, nullptr},
      {"after a row", [&] { return ListBox::FindSubStringAfter(list, rows[2], "Be"); }, rows[0]},
      {"after wraps to the top", [&] { return ListBox::FindSubStringAfter(list, rows[4], "Be"); }, rows[0]},
      {"after never answers the row itself", [&] { return ListBox::FindSubStringAfter(list, rows[0], "Be"); },
       nullptr},
      {"after a null row searches from the top", [&] { return ListBox::FindSubStringAfter(list, nullptr, "al"); },
       rows[1]},
      {"case-insensitive best", [&] { return ListBox::FindSubStringi(list, "alphab"); }, rows[2]},
      {"case-insensitive, a tie keeps the first", [&] { return ListBox::FindSubStringi(list, "b"); },
       rows[0]},
  };
  for (const Case & c : cases) EXPECT_EQ(c.search(), c.expected) << c.what;
  EXPECT_EQ(ListBox::FindRow(list, 0), rows[0]) << "the none row is skipped";
}

TEST_F(ListBoxTest, FindSubStringAfterARowOutsideTheViewSearchesOnce) {
  Instance * list = NewList();
  Instance * a = ListBox::AddString(list, "apple");
  Instance * hidden = DataRow::AddString(a, "avocado");
  ListBox::AddString(list, "banana");
  DataRow::collapsed.Set(a, true);
  // The search starts from a row hidden under a collapsed parent. "b" still finds banana, and "zz"
  // ends with nullptr after one pass rather than going round again. A row from another list makes
  // the search start from the top, which finds apple.
  EXPECT_EQ(ListBox::FindSubStringAfter(list, hidden, "b"), ListBox::lastRow.Get(list));
  EXPECT_EQ(ListBox::FindSubStringAfter(list, hidden, "zz"), nullptr);
  Instance * other = NewList();
  Instance * stranger = ListBox::AddString(other, "apple");
  EXPECT_EQ(ListBox::FindSubStringAfter(list, stranger, "ap"), a);
}

TEST_F(ListBoxTest, TypeAheadTriesEveryColumnWithTheWholeTypedString) {
  Instance * list = NewList();
  // The first column stays unset in every row, so each match below has to come from the second
  // column.
  Instance * empty = AddField(list, "char *");
  Instance * names = AddField(list, "char *");
  (void)empty;
  Instance * rows[3];
  const char * texts[] = {"Acorn", "Abbey", "Bell"};
  for (int i = 0; i < 3; i++) {
    rows[i] = ListBox::AddRow(list);
    DataRow::SetData(rows[i], names, texts[i]);
  }
  // 'a' finds Acorn. 'B' is added as "ab", stored in lower case, which finds Abbey. 'x' would make
  // "abx", which matches nothing, so the call answers false and the x is dropped.
  EXPECT_TRUE(ListBox::TypeAhead(list, 'a', false));
  EXPECT_EQ(ListBox::currentRow.Get(list), rows[0]);
  EXPECT_TRUE(ListBox::TypeAhead(list, 'B', false));
  EXPECT_EQ(ListBox::currentRow.Get(list), rows[1]) << "\"ab\" in the second column";
  EXPECT_STREQ(ListBox::Of(list)->typedString, "ab");
  EXPECT_FALSE(ListBox::TypeAhead(list, 'x', false));
  EXPECT_STREQ(ListBox::Of(list)->typedString, "ab") << "a character that finds nothing is taken off";
  // With the third argument true, the search starts after the current row Abbey and wraps round to
  // Acorn, and the typed string is left empty afterwards.
  EXPECT_TRUE(ListBox::TypeAhead(list, 'a', true));
  EXPECT_EQ(ListBox::currentRow.Get(list), rows[0]) << "one character starts after the current row, round";
  EXPECT_STREQ(ListBox::Of(list)->typedString, "");
}

/* Type-ahead ignores case beyond A-Z: typed letters and row texts meet in the system's lower case. */
TEST_F(ListBoxTest, TypeAheadFoldsCaseBeyondAsciiLetters) {
  Instance * list = NewList();
  Instance * zeta = ListBox::AddString(list, "Zeta");
  Instance * ueber = ListBox::AddString(list,
                                        "\xC3\xBC"
                                        "ber"); /* über */
  Instance * oezdemir = ListBox::AddString(list,
                                           "\xC3\x96"
                                           "zdemir"); /* Özdemir */
  Instance * sigma = ListBox::AddString(list,
                                        "\xCE\xA3"
                                        "igma"); /* Σigma */
  ListBox::AddString(list, "\xFF\xFE");          /* not UTF-8 at all */
  struct Case {
    const char * what;
    unichar typed;
    Instance * found;
    const char * kept; /* the typed string after it, a search going on */
  } cases[] = {
      {"a capital finds its small letter", 0xDC /* Ü */, ueber, "\xC3\xBC"},
      {"a small letter finds its capital", 0xF6 /* ö */, oezdemir, "\xC3\xB6"},
      {"Greek", 0x3C3 /* σ */, sigma, "\xCF\x83"},
      {"ASCII as before", 'z', zeta, "z"},
      {"no row starts with it", 0xC9 /* É */, nullptr, ""},
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from Zeta as the current row with an empty typed string. A case that finds
    // nothing must leave Zeta current.
    ListBox::currentRow.Set(list, zeta);
    if (char * typed = ListBox::Of(list)->typedString) typed[0] = '\0'; /* a new search */
    // The typed character is kept as its lower-case UTF-8 form. A miss answers false and keeps
    // nothing. The row that is not UTF-8 must not disturb any of the matches.
    EXPECT_EQ(ListBox::TypeAhead(list, c.typed, false), c.found != nullptr);
    EXPECT_EQ(ListBox::currentRow.Get(list), c.found ? c.found : zeta);
    EXPECT_STREQ(ListBox::Of(list)->typedString, c.kept);
  }
}

/* ---- Stable sorting ---- */

/* Look-up answers sorted by time, then by date, both descending, as the study list does: equal
   dates keep the time order, equal times keep the order of arrival, as a stable sort gives. */
TEST_F(ListBoxTest, StudyAnswersSortStablyByTimeThenDate) {
  Instance * list = NewList();
  Instance * name = AddField(list, "char *");
  Instance * date = AddField(list, "int");
  Instance * time = AddField(list, "char *");
  struct Answer {
    std::string name;
    int date;
    std::string time;
  };
  std::vector<Answer> answers;
  // The fixed seed makes the forty answers the same on every run. There are five dates and four
  // times, so both sort keys have many ties and the stability shows.
  fuzz::Rng rng(46);
  const int dates[] = {20240105, 20231130, 20240105 + 2, 19991231, 20231130 + 1};
  // Times are text columns compared as strings, so "083000.5" sorts after "083000". Dates are an
  // int column compared as numbers.
  const char * times[] = {"083000", "141500", "083000.5", "235959"};
  for (int i = 0; i < 40; i++)
    answers.push_back({"study " + std::to_string(i), dates[rng.Below(5)], times[rng.Below(4)]});
  ListBox::AddRowNone(list);
  for (const Answer & a : answers) {
    Instance * row = ListBox::AddRow(list);
    DataRow::SetData(row, name, a.name.c_str());
    DataRow::SetData(row, date, &a.date);
    DataRow::SetData(row, time, a.time.c_str());
  }
  // Two descending sorts, time and then date. Rows with equal dates must keep the time order left
  // by the first sort, which only a stable sort gives.
  ListBox::Sort(list, time, -1);
  ListBox::Sort(list, date, -1);
  /* What sorted(..., reverse=True) gives, by time and then by date. */
  std::vector<Answer> expected = answers;
  // The expected order is built the same way, with std::stable_sort and greater-than comparisons
  // standing for the descending order.
  std::stable_sort(expected.begin(), expected.end(), [](const Answer & a, const Answer & b) { return a.time > b.time; });
  std::stable_sort(expected.begin(), expected.end(), [](const Answer & a, const Answer & b) { return a.date > b.date; });
  // The none row stays on top whatever the sort order, so it heads the expected list.
  std::vector<std::string> want{"(none)"};
  for (const Answer & a : expected) want.push_back(a.name);
  EXPECT_EQ(Shown(list), want);
  EXPECT_EQ(DataField::sortOrder.Get(date), -1);
  for (int i = 0; i < 41; i++) EXPECT_EQ(ListBox::Of(list)->rowCount, 41);
  /* Ascending keeps the none row first too; order 0 is ascending. */
  ListBox::Sort(list, date, 0);
  EXPECT_EQ(DataField::sortOrder.Get(date), 1);
  EXPECT_EQ(Shown(list).front(), "(none)");
  int previous = 0;
  for (Instance * r = DataRow::GetNextRow(ListBox::firstRow.Get(list)); r; r = DataRow::GetNextRow(r)) {
    const int d = *static_cast<int *>(DataRow::GetData(r, date));
    EXPECT_LE(previous, d);
    previous = d;
  }
}

/* ---- The model against a reference tree ---- */

struct RefRow {
  // Mirror of one list row: the Instance it stands for, its text, its parent and children in
  // display order, and whether it is collapsed.
  Instance * row;
  std::string text;
  RefRow * parent = nullptr;
  std::vector<RefRow *> children;
  bool collapsed = false;
};

// ReferenceTree owns every RefRow in all, including deleted ones whose row is set to null, so
// pointers held elsewhere stay valid. top keeps the top-level order and current is the row the
// list should have current.
class ReferenceTree {
 public:
  std::vector<RefRow *> top;
  std::vector<std::unique_ptr<RefRow>> all;
  RefRow * current = nullptr;

  // Make only creates and records the row; the caller inserts it among its siblings.
  RefRow * Make(Instance * row, const std::string & text, RefRow * parent) {
    auto made = std::make_unique<RefRow>();
    made->row = row;
    made->text = text;
    made->parent = parent;
    all.push_back(std::move(made));
    return all.back().get();
  }
  // Answers the vector that holds r: its parent's children, or top for a top-level row.
  std::vector<RefRow *> & Siblings(RefRow * r) { return r->parent ? r->parent->children : top; }
  // Preorder walk that skips the children of collapsed rows, which gives the expected display
  // order.
  void Visible(const std::vector<RefRow *> & rows, std::vector<RefRow *> & out) const {
    for (RefRow * r : rows) {
      out.push_back(r);
      if (!r->collapsed) Visible(r->children, out);
    }
  }
  std::vector<RefRow *> Visible() const {
    std::vector<RefRow *> out;
    Visible(top, out);
    return out;
  }
  // True when r is ancestor itself or lies anywhere beneath it.
  bool Within(RefRow * r, RefRow * ancestor) const {
    for (; r; r = r->parent)
      if (r == ancestor) return true;
    return false;
  }
  // Only ancestors are checked, so a collapsed row is itself visible while its subtree is hidden.
  bool IsVisible(RefRow * r) const {
    for (RefRow * p = r->parent; p; p = p->parent)
      if (p->collapsed) return false;
    return true;
  }
  // r must be among its siblings, because the found position is erased without a check.
  void Unlink(RefRow * r) {
    auto & s = Siblings(r);
    s.erase(std::find(s.begin(), s.end(), r));
  }
  // Clears the Instance of r and of its whole subtree so Live and anyRow never offer a deleted row
  // again.
  void Forget(RefRow * r) {
    for (RefRow * c : r->children) Forget(c);
    r->row = nullptr;
  }
  /* Sorts every level stably by text (the texts are lower-case letters). */
  void Sort(std::vector<RefRow *> & rows, int order) {
    for (RefRow * r : rows) Sort(r->children, order);
    std::stable_sort(rows.begin(), rows.end(),
                     [&](RefRow * a, RefRow * b) { return order > 0 ? a->text < b->text : a->text > b->text; });
  }
  // Rows not yet deleted, hidden ones included, in creation order.
  std::vector<RefRow *> Live() const {
    std::vector<RefRow *> out;
    for (const auto & r : all)
      if (r->row) out.push_back(r.get());
    return out;
  }
};

TEST_F(ListBoxTest, RandomOperationsKeepTheModelInStepWithAReferenceTree) {
  // Sixty runs, each with its own random stream. Each run builds a list without a master, so no
  // notices are recorded here.
  fuzz::Run(60, [&](fuzz::Rng & rng, uint64_t) {
    Instance * list = ListBox::New();
    eInstance_IncRef(list);
    Instance * field = AddField(list, "char *");
    ReferenceTree ref;
    // Two letters from 4 × 3 choices, so equal texts come up often and the sorts' stability is
    // exercised.
    auto word = [&] { return std::string(1, (char)('a' + rng.Below(4))) + (char)('a' + rng.Below(3)); };
    auto anyRow = [&]() -> RefRow * {
      auto live = ref.Live();
      return live.empty() ? nullptr : live[rng.Below(live.size())];
    };
    for (int step = 0; step < 80; step++) {
      // Ops 6 and 8 act only on a top-level or visible target, and op 9 does nothing. The checks
      // after the step still run in every case.
      const int op = (int)rng.Below(10);
      std::string text = word();
      RefRow * target = anyRow();
      // Adding at the end of the top level is also the fallback when no live row exists.
      if (op == 0 || !target) {
        ref.top.push_back(ref.Make(ListBox::AddString(list, text.c_str()), text, nullptr));
      } else if (op == 1) {
        // A null after inserts at the front of the top level, which the reference mirrors with
        // begin().
        RefRow * after = rng.OneIn(3) || ref.top.empty() ? nullptr : ref.top[rng.Below(ref.top.size())];
        Instance * row = ListBox::AddRowAfter(list, after ? after->row : nullptr);
        DataRow::SetData(row, field, text.c_str());
        auto at = after ? std::find(ref.top.begin(), ref.top.end(), after) + 1 : ref.top.begin();
        ref.top.insert(at, ref.Make(row, text, nullptr));
      } else if (op == 2) {
        Instance * row = DataRow::AddString(target->row, text.c_str());
        target->children.push_back(ref.Make(row, text, target));
      } else if (op == 3) {
        auto visible = ref.Visible();
        // When the current row is deleted or lies inside the deleted subtree, the list should
        // choose the next visible row past the subtree, else the one just before it, else none.
        // For example, with a, a1, b shown and a1 current, deleting a makes b current.
        if (ref.current && ref.Within(ref.current, target)) {
          /* The next row shown after the deleted ones, else the one before. */
          auto at = std::find(visible.begin(), visible.end(), target);
          auto after = at + 1;
          while (after != visible.end() && ref.Within(*after, target)) ++after;
          ref.current = after != visible.end() ? *after : (at != visible.begin() ? *(at - 1) : nullptr);
        }
        ListBox::DeleteRow(list, target->row);
        ref.Unlink(target);
        ref.Forget(target);
      } else if (op == 4) {
        // Collapsing a visible row above the current row moves the current row up to it. A
        // collapse inside an already hidden part leaves the current row alone.
        const bool collapse = !target->collapsed;
        DataRow::collapsed.Set(target->row, collapse);
        if (collapse && ref.IsVisible(target) && ref.current && ref.current != target &&
            ref.Within(ref.current, target))
          ref.current = target;
        target->collapsed = collapse;
      } else if (op == 5) {
        RefRow * parent = rng.OneIn(4) ? nullptr : anyRow();
        // The reference changes only when the parent really changes and would not create a cycle.
        // The new parent is opened as expandOnAdd does, and a current row that ends up hidden
        // moves to its outermost collapsed ancestor.
        DataRow::parent.Set(target->row, parent ? parent->row : nullptr);
        if (parent != target->parent && !(parent && ref.Within(parent, target))) {
          ref.Unlink(target);
          target->parent = parent;
          ref.Siblings(target).push_back(target);
          if (parent) parent->collapsed = false;
          if (ref.current && !ref.IsVisible(ref.current)) {
            RefRow * seen = ref.current;
            for (RefRow * p = ref.current->parent; p; p = p->parent)
              if (p->collapsed) seen = p;
            ref.current = seen;
          }
        }
      } else if (op == 6 && !target->parent) {
        // Move is tried only on top-level rows. A null after puts the row first, and moving a row
        // after itself leaves it in place.
        RefRow * after = rng.OneIn(3) ? nullptr : ref.top[rng.Below(ref.top.size())];
        DataRow::Move(target->row, after ? after->row : nullptr);
        if (after != target) {
          ref.Unlink(target);
          auto at = after ? std::find(ref.top.begin(), ref.top.end(), after) + 1 : ref.top.begin();
          ref.top.insert(at, target);
        }
      } else if (op == 7) {
        // The list and the reference are sorted in the same random direction.
        const int order = rng.OneIn(2) ? 1 : -1;
        ListBox::Sort(list, field, order);
        ref.Sort(ref.top, order);
      } else if (op == 8 && ref.IsVisible(target)) {
        // Only visible rows are selected, so the reference's current row is always one the list
        // can show.
        ListBox::SelectRow(list, target->row);
        ref.current = target;
      }
      /* What must agree after each step. */
      auto visible = ref.Visible();
      std::vector<Instance *> want, got;
      for (RefRow * r : visible) want.push_back(r->row);
      for (Instance * r = ListBox::firstRow.Get(list); r; r = DataRow::GetNextRow(r)) got.push_back(r);
      ASSERT_EQ(got, want) << "step " << step << " op " << op;
      ASSERT_EQ(ListBox::rowCount.Get(list), (int)visible.size());
      for (size_t i = 0; i < visible.size(); i++) ASSERT_EQ(DataRow::index.Get(visible[i]->row), (int)i);
      for (RefRow * r : ref.Live())
        if (!ref.IsVisible(r)) {
          ASSERT_EQ(DataRow::index.Get(r->row), -1);
        }
      ASSERT_EQ(ListBox::currentRow.Get(list), ref.current ? ref.current->row : nullptr) << "step " << step;
      ASSERT_EQ(ListBox::currentIndex.Get(list), ref.current ? DataRow::index.Get(ref.current->row) : -1);
      auto * d = ListBox::Of(list);
      for (Instance * kept : {d->selectionAnchor, d->firstRowShown})
        if (kept) {
          ASSERT_TRUE(std::find(want.begin(), want.end(), kept) != want.end()) << "step " << step;
        }
      ASSERT_EQ(d->firstRowShown == nullptr, visible.empty()) << "step " << step;
      /* A scroll from wherever the view stands lands on the first row at or below the position,
         else on the last. */
      const int rowHeight = std::max(ListBox::rowHeight.Get(list), 1);
      // The position ranges from one row above the top to two rows past the end. Expected is the
      // first row whose top i × h is at or below the position, else the last row. For example,
      // with h = 16 a position of 20 lands on row 2 (32 ≥ 20), and -5 lands on row 0.
      const int position = (int)rng.Below((uint64_t)(visible.size() + 3) * (uint64_t)rowHeight) - rowHeight;
      ListBox::ScrollTo(list, position);
      Instance * wantShown = want.empty() ? nullptr : want.back();
      for (size_t i = 0; i < want.size(); i++)
        if ((int64)i * rowHeight >= position) {
          wantShown = want[i];
          break;
        }
      ASSERT_EQ(d->firstRowShown, wantShown) << "step " << step << " scrolled to " << position;
    }
    eInstance_DecRef(list);
  });
}

/* Scrolling costs the rows passed, not the rows above: the queue log's 100,000 rows page by page
   down and back up, and jumps between the ends, finish within the test's time limit (walking from
   the first row on every call took minutes). */
TEST_F(ListBoxTest, ScrollingAHundredThousandRowsPageByPageWalksOnlyThePagesPassed) {
  Instance * list = NewList();
  Instance * field = AddField(list, "int");
  // Each row stores its own number, so the first shown row can be read off as a value.
  constexpr int rows = 100000;
  for (int i = 0; i < rows; i++) {
    Instance * row = ListBox::AddRow(list);
    ASSERT_NE(row, nullptr);
    DataRow::SetData(row, field, &i);
  }
  ASSERT_EQ(ListBox::rowCount.Get(list), rows);
  // The height is pinned at 16 so each row's position is exactly number × 16.
  ListBox::rowHeight.Set(list, 16);
  const int rowHeight = ListBox::rowHeight.Get(list);
  ASSERT_EQ(rowHeight, 16);
  constexpr int pageRows = 10;
  auto * d = ListBox::Of(list);
  auto shownValue = [&] { return *static_cast<int *>(DataRow::GetData(d->firstRowShown, field)); };
  // Going down a page at a time, a position on a row's top shows that row.
  for (int top = 0; top < rows; top += pageRows) {
    ListBox::ScrollTo(list, top * rowHeight);
    ASSERT_EQ(shownValue(), top);
  }
  // Coming back up, the position is half a row above the row's top. For row 99999 that is 99999 ×
  // 16 − 8, and the first row at or below it is still 99999.
  for (int top = rows - 1; top >= 0; top -= pageRows) {
    ListBox::ScrollTo(list, top * rowHeight - rowHeight / 2);
    ASSERT_EQ(shownValue(), top) << "a position inside a row shows the row below it";
  }
  for (int jump = 0; jump < 1000; jump++) {
    const bool toEnd = jump % 2 == 0;
    // Alternating between the ends. INT32_MAX lies past every row, so it lands on the last one.
    ListBox::ScrollTo(list, toEnd ? INT32_MAX : 0);
    ASSERT_EQ(shownValue(), toEnd ? rows - 1 : 0);
  }
}

TEST_F(ListBoxTest, ClearAndClearFieldsBringTheBlocksBack) {
  Instance * list = NewList();
  // After ClearFields not even the default column is left, so AddString answers nullptr. The block
  // count at that point is the bare baseline.
  ListBox::hasHeader.Set(list, true);
  ListBox::ClearFields(list);
  EXPECT_EQ(ListBox::AddString(list, "no column"), nullptr);
  const int bare = LivePooledBlocks();
  Instance * text = AddField(list, "char *");
  Instance * number = AddField(list, "int");
  // The baseline with two columns and no rows.
  const int columns = LivePooledBlocks();
  for (int i = 0; i < 50; i++) {
    Instance * row = ListBox::AddStringf(list, "row %d", i);
    DataRow::SetData(row, number, &i);
    DataRow::AddStringf(row, "sub %d", i);
  }
  // The last row is made current so Clear has a current row to drop, which gives exactly one
  // "select none" notice.
  ListBox::SelectRow(list, ListBox::lastRow.Get(list));
  (void)text;
  notices.clear();
  ListBox::Clear(list);
  EXPECT_EQ(notices, (std::vector<std::string>{"select none"}));
  EXPECT_EQ(ListBox::rowCount.Get(list), 0);
  EXPECT_EQ(ListBox::currentRow.Get(list), nullptr);
  // Clear frees rows, cells and child rows but keeps the columns, so the count returns to the
  // two-column baseline.
  EXPECT_EQ(LivePooledBlocks(), columns);
  for (int i = 0; i < 5; i++) ListBox::AddStringf(list, "again %d", i);
  // ClearFields with rows present frees both rows and columns, back down to the bare baseline.
  ListBox::ClearFields(list);
  EXPECT_EQ(ListBox::firstField.Get(list), nullptr);
  EXPECT_EQ(LivePooledBlocks(), bare);
}

/* ---- Fuzz: rows of random texts ---- */

TEST_F(ListBoxTest, FuzzRandomTextsSortSearchAndTypeAhead) {
  // 150 runs on a list with only its default column. Blocks are counted after construction, so
  // only what the rows add is measured.
  fuzz::Run(150, [&](fuzz::Rng & rng, uint64_t) {
    Instance * list = ListBox::New();
    eInstance_IncRef(list);
    const int before = LivePooledBlocks();
    Instance * field = ListBox::firstField.Get(list);
    std::vector<std::string> texts;
    const int rows = (int)rng.Below(40);
    for (int i = 0; i < rows; i++) {
      // Mostly 24 random bytes, but one text in eight is 4096 bytes, past the 1024-byte formatted
      // limit. texts records what was actually stored, so a cut AddStringf text is what the prefix
      // probes use.
      fuzz::Bytes bytes = fuzz::RandomBytes(rng, rng.OneIn(8) ? 4096 : 24);
      std::string text(bytes.begin(), bytes.end());
      text = text.c_str(); /* a C text ends at its first NUL */
      Instance * row = rng.OneIn(2) ? ListBox::AddString(list, text.c_str())
                                    : ListBox::AddStringf(list, "%s", text.c_str());
      ASSERT_NE(row, nullptr);
      const char * stored = static_cast<const char *>(DataRow::GetData(row, field));
      texts.push_back(stored ? stored : "");
      // Some rows get a child with the same text and some are collapsed, so hidden rows take part
      // in the sort and the searches.
      if (rng.OneIn(4)) DataRow::AddString(row, text.c_str());
      if (rng.OneIn(6)) DataRow::collapsed.Set(row, true);
    }
    if (rng.OneIn(3)) ListBox::AddRowNone(list);
    ListBox::Sort(list, field, rng.OneIn(2) ? 1 : -1);
    // rowCount must equal the number of rows reached by walking from firstRow.
    ASSERT_EQ(ListBox::rowCount.Get(list),
              (int)[&] {
                int n = 0;
                for (Instance * r = ListBox::firstRow.Get(list); r; r = DataRow::GetNextRow(r)) n++;
                return n;
              }());
    // A non-empty prefix of a stored text must find a row whose first column starts with it. The
    // other searches and type-ahead calls, including code points across the whole Unicode range,
    // are only required to leave the list consistent for the checks that follow.
    for (int i = 0; i < 8 && !texts.empty(); i++) {
      const std::string & text = texts[rng.Below(texts.size())];
      const std::string prefix = text.substr(0, rng.Below(text.size() + 1));
      Instance * found = ListBox::FindSubString(list, prefix.c_str());
      if (!prefix.empty()) {
        ASSERT_NE(found, nullptr);
        const char * s = static_cast<const char *>(DataRow::GetData(found, field));
        ASSERT_TRUE(s && strncmp(s, prefix.c_str(), prefix.size()) == 0);
      }
      ListBox::FindSubStringi(list, prefix.c_str());
      ListBox::FindSubStringAfter(list, ListBox::currentRow.Get(list), prefix.c_str());
      ListBox::TypeAhead(list, (unichar)rng.Below(0x110000), rng.OneIn(3));
      ListBox::TypeAhead(list, prefix.empty() ? 'a' : (unsigned char)prefix[0], false);
    }
    // After sizing to fit, the column is at least 8 wide even when every text is empty.
    DataField::AutoSize(field);
    ASSERT_GE(DataField::width.Get(field), 8) << "at least the header's margin";
    ListBox::Clear(list);
    // Emptying the typed string leaves its buffer allocated, so at most one block more than the
    // baseline may remain after Clear.
    ListBox::Of(list)->typedString[0] = '\0';
    EXPECT_LE(LivePooledBlocks(), before + 1) << "only the typed string may have grown";
    eInstance_DecRef(list);
  });
}

/* ---- Preferred sizes ---- */

TEST_F(ListBoxTest, PreferredSizeCountsRowsUpToTheMaximum) {
  // Width is 3 plus each column's width plus 8, so 3 + 58 + 78 = 139. Height is 16 per row, capped
  // at 10 rows and not counting the header. An empty list gives five rows each way, and any size
  // already given is kept.
  struct Case {
    const char * what;
    int rows;
    bool header;
    int w, h;             /* asked */
    int wantW, wantH;     /* answered */
  } cases[] = {
      {"empty: 5 x 5 rows", 0, false, 0, 0, 5 * 16, 5 * 16},
      {"empty keeps a given size", 0, false, 33, 44, 33, 44},
      {"3 rows, the header not counted", 3, true, 0, 0, 3 + (50 + 8) + (70 + 8), 3 * 16},
      {"never more than 10 rows", 12, false, 0, 0, 3 + (50 + 8) + (70 + 8), 10 * 16},
      {"a given width stays", 12, false, 99, 0, 99, 10 * 16},
  };
  for (const Case & c : cases) {
    Instance * list = NewList();
    // resizable is turned on before the columns and rows are added. OnResizing then fills in only
    // the width or height that was passed as zero, keeping any value already given.
    ListBox::resizable.Set(list, true);
    Instance * a = AddField(list, "char *");
    Instance * b = AddField(list, "int");
    DataField::width.Set(a, 50);
    DataField::width.Set(b, 70);
    if (c.header) ListBox::hasHeader.Set(list, true);
    for (int i = 0; i < c.rows; i++) ListBox::AddStringf(list, "row %d", i);
    int w = c.w, h = c.h;
    Window::OnResizing(list, &w, &h);
    EXPECT_EQ(w, c.wantW) << c.what;
    EXPECT_EQ(h, c.wantH) << c.what;
  }
}

}  // namespace
