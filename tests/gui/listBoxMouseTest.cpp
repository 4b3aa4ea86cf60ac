/* The list box under the mouse on the Test driver: clicks with Shift and Ctrl on single and
   multi-selection lists, the free selection of a pull-down list, a second click on the current
   row, noDragging, row drags with the NotifyMove answer, collapse boxes and double clicks, the
   header buttons' sorting, resizing (Escape undoing it), auto-sizing and column moves, scrolling
   while the pointer is held below the list (timers by ProcessTimers), and random mouse sequences
   over lists of random switches. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/controls/button.h"
#include "gui/controls/editBox.h"
#include "graphics/graphicsResources.h"
#include "gui/controls/listBox.h"
#include "gui/core/control.h"
#include "gui/core/guiApplication.h"
#include "gui/core/keyCodes.h"
#include "gui/core/timer.h"
#include "gui/core/window.h"
#include "system/clock.h"
#include "tests/common/fuzz.h"
#include "tests/gui/guiFixture.h"
#include "tests/gui/testDisplay.h"
#include "tests/object/registryFixture.h"

using namespace zovra::com;
using namespace zovra::gui;
using namespace zovra::gui::controls;
using namespace zovra::gui::testing;

namespace {

std::vector<std::string> notices;
bool allowMove = true;

std::string Text(Instance * row) {
  if (!row) return "none";
  const char * s = DataRow::string.Get(row);
  return s ? s : "";
}
bool NoteSelect(Instance *, Instance *, Instance * row, uint32) {
  notices.push_back("select " + Text(row));
  return true;
}
bool NoteHighlight(Instance *, Instance *, Instance * row, uint32) {
  notices.push_back("highlight " + Text(row));
  return true;
}
bool NoteReclick(Instance *, Instance *, Instance * row, uint32) {
  notices.push_back("reclick " + Text(row));
  return true;
}
bool NoteMove(Instance *, Instance *, Instance * row, uint32) {
  notices.push_back("move after " + Text(row));
  return allowMove;
}
bool NoteDoubleClick(Instance *, Instance *, int, int, uint32) {
  notices.push_back("double click");
  return true;
}
bool NoteRightClick(Instance *, Instance *, int x, int y, uint32) {
  notices.push_back("right click " + std::to_string(x) + "," + std::to_string(y));
  return true;
}
std::string Header(Instance * field) {
  const char * h = DataField::header.Get(field);
  return h ? h : "";
}
bool NoteSort(Instance *, Instance *, Instance * field, uint32) {
  notices.push_back("sort " + Header(field) + " " + std::to_string(DataField::sortOrder.Get(field)));
  return true;
}
bool NoteMovedField(Instance *, Instance *, Instance * field, uint32) {
  notices.push_back("moved " + Header(field));
  return true;
}
bool NoteResized(Instance *, Instance *, Instance * field, uint32) {
  notices.push_back("resized " + Header(field) + " " + std::to_string(DataField::width.Get(field)));
  return true;
}
bool NoteCollapse(Instance *, Instance *, Instance * row, bool collapsed) {
  notices.push_back(std::string(collapsed ? "collapse " : "expand ") + Text(row));
  return true;
}

constexpr int rowH = 16; /* the Test display's glyphs are 10 high */

class ListBoxMouseTest : public GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    StartGui(true);
    notices.clear();
    allowMove = true;
    root = Window::New();
    Window::displayDriver.Set(root, testDisplayName); /* its fonts measure texts: 7 pixels a glyph */
    Window::borderStyle.Set(root, BorderStyle::none);
    Window::position.Set(root, Point{0, 0});
    Window::size.Set(root, Size{400, 300});
  }
  void TearDown() override {
    if (root) Window::Destroy(root, 0);
    StopAllTimers(app);
    GuiFixture::TearDown();
  }

  /* A list at (10, 20) in the root, `h` high, with the columns Name (60 wide, taking 68) and
     Value and rows r0.. (values v0..); its master hears every notice. Not created yet. */
  Instance * List(int rows, int h = 8 * rowH, bool header = false) {
    Instance * list = ListBox::New();
    Window::parent.Set(list, root);
    Window::master.Set(list, root);
    Window::position.Set(list, Point{10, 20});
    Window::size.Set(list, Size{200, h});
    Window::borderStyle.Set(list, BorderStyle::none);
    ListBox::hasHeader.Set(list, header); /* before the columns, which then get their buttons */
    name = Field(list, "Name", 60);
    value = Field(list, "Value", 40);
    for (int i = 0; i < rows; i++) Row(list, ("r" + std::to_string(i)).c_str(), ("v" + std::to_string(i)).c_str());
    ListBox::NotifySelect.SetOn(list, &NoteSelect);
    ListBox::NotifyHighlight.SetOn(list, &NoteHighlight);
    ListBox::NotifyReclick.SetOn(list, &NoteReclick);
    ListBox::NotifyMove.SetOn(list, &NoteMove);
    ListBox::NotifyDoubleClick.SetOn(list, &NoteDoubleClick);
    ListBox::NotifyRightClick.SetOn(list, &NoteRightClick);
    ListBox::NotifySort.SetOn(list, &NoteSort);
    ListBox::NotifyMovedField.SetOn(list, &NoteMovedField);
    ListBox::NotifyResized.SetOn(list, &NoteResized);
    ListBox::NotifyCollapse.SetOn(list, &NoteCollapse);
    return list;
  }
  Instance * Field(Instance * list, const char * header, int width) {
    Instance * field = DataField::New();
    DataField::dataType.Set(field, eSystem_FindClass(app, "char *"));
    DataField::header.Set(field, header);
    DataField::width.Set(field, width);
    return ListBox::AddField(list, field);
  }
  Instance * Row(Instance * list, const char * text, const char * second) {
    Instance * row = ListBox::AddRow(list);
    DataRow::SetData(row, name, text);
    DataRow::SetData(row, value, second);
    return row;
  }
  /* Creates the root and gives the list the focus, so that clicks are not activation clicks. */
  void Show(Instance * list) {
    TestDriver().pointerX = TestDriver().pointerY = 399; /* away from the list */
    ASSERT_TRUE(Window::Create(Window::created.Get(root) ? list : root));
    Window_Activate(list);
    notices.clear();
  }

  /* Pointer events at a point of `window`'s client area. */
  bool Mouse(const Window::MouseHandler & method, Instance * window, int x, int y, Modifiers mods = 0) {
    const Point at = Window::Of(window)->absPosition, client = Window::Of(window)->clientStart;
    TestDriver().pointerX = at.x + client.x + x;
    TestDriver().pointerY = at.y + client.y + y;
    return Window::MouseMessage(root, method, at.x + client.x + x, at.y + client.y + y, &mods, false, true);
  }
  void Click(Instance * w, int x, int y, Modifiers mods = 0) {
    Mouse(Window::OnLeftButtonDown, w, x, y, mods);
    Mouse(Window::OnLeftButtonUp, w, x, y, mods);
  }
  void Tick(Instance * timer) {
    const auto * t = Timer::Of(timer);
    ProcessTimers(app, t->lastTime + t->delay);
  }
  /* The middle of the i-th row shown. */
  static int RowY(Instance * list, int i) { return (ListBox::hasHeader.Get(list) ? rowH : 0) + i * rowH + rowH / 2; }

  /* Each visible row's state: '.' unselected, 'S' selected, '+' and '-' the temporary states. */
  static std::string States(Instance * list) {
    std::string s;
    for (Instance * r = ListBox::firstRow.Get(list); r; r = DataRow::GetNextRow(r))
      s += ".S+-"[(int)DataRow::Of(r)->selectedFlag];
    return s;
  }
  static std::string Order(Instance * list) {
    std::string s;
    for (Instance * r = ListBox::firstRow.Get(list); r; r = DataRow::GetNextRow(r)) s += Text(r) + " ";
    return s;
  }

  Instance * root = nullptr;
  Instance *name = nullptr, *value = nullptr;
};

struct Press {
  int row; /* -1: below the rows */
  Modifiers mods;
  bool right = false;
};

/* Clicks on a six-row list (room for eight): the states, the anchor and the current row after
   them, and the notices of the last click. */
TEST_F(ListBoxMouseTest, ClicksWithShiftAndCtrlSelect) {
  constexpr Modifiers shift = ModifierFlag::shift, ctrl = ModifierFlag::ctrl;
  struct Case {
    const char * name;
    bool multi;
    std::vector<Press> presses;
    const char * states;
    int anchor, current;
    std::vector<std::string> lastNotices;
  } cases[] = {
      {"single click", false, {{2, 0}}, "..S...", 0, 2, {"select r2"}},
      {"single, then another", false, {{2, 0}, {4, 0}}, "....S.", 0, 4, {"select r4"}},
      {"plain click", true, {{1, 0}}, ".+....", 1, 1, {"select r1"}},
      {"shift extends from the anchor", true, {{1, 0}, {3, shift}}, ".SSS..", 1, 3, {"select r3"}},
      {"shift again replaces the range", true, {{1, 0}, {3, shift}, {0, shift}}, "SS....", 1, 0, {"select r0"}},
      {"ctrl toggles one row", true, {{1, 0}, {3, ctrl}}, ".S.+..", 3, 3, {"select r3"}},
      {"ctrl on a selected row", true, {{1, 0}, {1, ctrl}}, ".-....", 1, 1, {"select r1"}},
      {"ctrl+shift toggles the range but the anchor", true, {{4, 0}, {2, shift | ctrl}}, "..+++.", 4, 2,
       {"select r2"}},
      {"below the rows", true, {{2, 0}, {-1, 0}}, "......", 5, 5, {"select r5"}},
      {"right on a selected row keeps the selection", true, {{1, 0}, {3, shift}, {2, 0, true}}, ".SSS..", 2, 2,
       {"select r2", "right click 5,40"}},
      {"right on another row selects it alone", true, {{1, 0}, {3, shift}, {5, 0, true}}, ".....S", 5, 5,
       {"select r5", "right click 5,88"}},
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(c.name);
    Instance * list = List(6);
    ListBox::multiSelect.Set(list, c.multi);
    Show(list);
    for (const Press & p : c.presses) {
      notices.clear();
      const int y = p.row < 0 ? 7 * rowH : RowY(list, p.row);
      Mouse(p.right ? Window::OnRightButtonDown : Window::OnLeftButtonDown, list, 5, y, p.mods);
      Mouse(p.right ? Window::OnRightButtonUp : Window::OnLeftButtonUp, list, 5, y, p.mods);
    }
    EXPECT_EQ(States(list), c.states);
    auto * d = ListBox::Of(list);
    if (c.multi) {
      EXPECT_EQ(Text(d->selectionAnchor), "r" + std::to_string(c.anchor));
    }
    EXPECT_EQ(Text(d->currentRow), "r" + std::to_string(c.current));
    EXPECT_EQ(notices, c.lastNotices);
    EXPECT_FALSE(d->mouseHeld);
    EXPECT_EQ(GuiApplication::Of(app)->windowCaptured, nullptr);
    Window::Destroy(list, 0);
  }
}

/* A free-selection list highlights the row under the held pointer and chooses on release inside;
   a release outside chooses nothing; without a press the highlight still follows the pointer. */
TEST_F(ListBoxMouseTest, FreeSelectFollowsThePointerAndChoosesOnRelease) {
  struct Case {
    const char * name;
    bool press;
    int releaseY;
    std::vector<std::string> expected;
  } cases[] = {
      {"held, released inside", true, 3 * rowH + rowH / 2, {"highlight r2", "highlight r3", "select r3"}},
      {"held, released outside", true, 200, {"highlight r2", "highlight r3"}},
      {"hovered, released inside", false, 3 * rowH + rowH / 2, {"highlight r2", "highlight r3", "select r3"}},
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(c.name);
    Instance * list = List(6);
    ListBox::freeSelect.Set(list, true);
    Show(list);
    if (c.press) Mouse(Window::OnLeftButtonDown, list, 5, RowY(list, 1));
    EXPECT_TRUE(notices.empty()) << "a press chooses nothing";
    EXPECT_EQ(ListBox::currentRow.Get(list), nullptr);
    Mouse(Window::OnMouseMove, list, 5, RowY(list, 2));
    Mouse(Window::OnMouseMove, list, 5, RowY(list, 3));
    EXPECT_EQ(States(list), "...S..");
    Mouse(Window::OnLeftButtonUp, list, 5, c.releaseY);
    EXPECT_EQ(notices, c.expected);
    EXPECT_EQ(GuiApplication::Of(app)->windowCaptured, nullptr);
    Window::Destroy(list, 0);
    notices.clear();
  }
}

/* A second click on the current row: NotifyReclick on release (not when released elsewhere),
   or, over an editable column, the editor opens on that column instead; with noDragging every
   press on a row sends NotifyReclick at once and the mouse is not held. */
TEST_F(ListBoxMouseTest, ReclickAndNoDragging) {
  struct Case {
    const char * name;
    bool noDragging, editable;
    int x, releaseRow;
    std::vector<std::string> expected;
    bool editor;
  } cases[] = {
      {"released on the row", false, false, 5, 2, {"select r2", "reclick r2"}, false},
      {"released on another row", false, false, 5, 4, {"select r2"}, false},
      {"over an editable column", false, true, 90, 2, {"select r2"}, true},
      {"over a column not editable", false, true, 5, 2, {"select r2", "reclick r2"}, false},
      {"noDragging", true, false, 5, 2, {"select r2", "reclick r2", "reclick r2"}, false},
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(c.name);
    Instance * list = List(6);
    ListBox::noDragging.Set(list, c.noDragging);
    DataField::editable.Set(value, c.editable);
    Show(list);
    Click(list, 5, RowY(list, 2));
    Mouse(Window::OnLeftButtonDown, list, c.x, RowY(list, 2));
    EXPECT_EQ(ListBox::Of(list)->mouseHeld, !c.noDragging);
    EXPECT_EQ(GuiApplication::Of(app)->windowCaptured, c.noDragging ? nullptr : list);
    Mouse(Window::OnLeftButtonUp, list, c.x, RowY(list, c.releaseRow));
    EXPECT_EQ(notices, c.expected);
    EXPECT_EQ(Text(ListBox::currentRow.Get(list)), "r2");
    Instance * box = ListBox::Of(list)->editData;
    EXPECT_EQ(box && Window::visible.Get(box), c.editor);
    if (c.editor) {
      EXPECT_EQ(ListBox::currentField.Get(list), value);
    }
    Window::Destroy(list, 0);
    notices.clear();
  }
}

/* Dragging the current row of a single-selection list: NotifyMove names the row it would follow
   and its false answer keeps the order; on a multi-selection list the selected rows move as a
   block, and a drop on a selected row does nothing. */
TEST_F(ListBoxMouseTest, RowDragsMoveRowsUnlessVetoed) {
  struct Case {
    const char * name;
    bool multi;
    std::vector<Press> select; /* clicks before the drag */
    int from, to;
    bool allow;
    int dropIndex;
    const char * order;
    std::vector<std::string> moveNotices;
  } cases[] = {
      {"down", false, {{1, 0}}, 1, 4, true, 4, "r0 r2 r3 r4 r1 r5 ", {"move after r4"}},
      {"up", false, {{4, 0}}, 4, 1, true, 1, "r0 r4 r1 r2 r3 r5 ", {"move after r0"}},
      {"to the top", false, {{3, 0}}, 3, 0, true, 0, "r3 r0 r1 r2 r4 r5 ", {"move after none"}},
      {"vetoed", false, {{1, 0}}, 1, 4, false, 4, "r0 r1 r2 r3 r4 r5 ", {"move after r4"}},
      {"a block down", true, {{1, 0}, {2, ModifierFlag::shift}}, 1, 4, true, 5, "r0 r3 r4 r1 r2 r5 ", {}},
      {"a block up", true, {{3, 0}, {4, ModifierFlag::shift}}, 4, 1, true, 1, "r0 r3 r4 r1 r2 r5 ", {}},
      {"onto a selected row", true, {{1, 0}, {3, ModifierFlag::shift}}, 1, 3, true, -1, "r0 r1 r2 r3 r4 r5 ", {}},
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(c.name);
    Instance * list = List(6);
    ListBox::moveRows.Set(list, true);
    ListBox::multiSelect.Set(list, c.multi);
    Show(list);
    allowMove = c.allow;
    for (const Press & p : c.select) Click(list, 5, RowY(list, p.row), p.mods);
    notices.clear();
    Mouse(Window::OnLeftButtonDown, list, 5, RowY(list, c.from));
    auto * d = ListBox::Of(list);
    ASSERT_NE(d->dragRow, nullptr);
    EXPECT_EQ(Text(d->dragRow), "r" + std::to_string(c.from));
    Mouse(Window::OnMouseMove, list, 5, RowY(list, (c.from + c.to) / 2));
    Mouse(Window::OnMouseMove, list, 5, RowY(list, c.to));
    EXPECT_EQ(d->dropIndex, c.dropIndex);
    notices.clear();
    Mouse(Window::OnLeftButtonUp, list, 5, RowY(list, c.to));
    EXPECT_EQ(Order(list), c.order);
    EXPECT_EQ(notices, c.moveNotices);
    EXPECT_EQ(d->dragRow, nullptr);
    EXPECT_EQ(d->dropIndex, -1);
    EXPECT_FALSE(d->rowsMoved);
    Window::Destroy(list, 0);
  }
}

/* Pressing and releasing the dragged row without moving is a plain click on it: a kept
   multi-selection gives way to that row alone. */
TEST_F(ListBoxMouseTest, ARowPressedAndReleasedUnmovedIsAClick) {
  Instance * list = List(6);
  ListBox::moveRows.Set(list, true);
  ListBox::multiSelect.Set(list, true);
  Show(list);
  Click(list, 5, RowY(list, 1));
  Click(list, 5, RowY(list, 3), ModifierFlag::shift);
  ASSERT_EQ(States(list), ".SSS..");
  Mouse(Window::OnLeftButtonDown, list, 5, RowY(list, 2));
  EXPECT_EQ(States(list), ".SSS..") << "the press keeps the selection for a drag";
  Mouse(Window::OnLeftButtonUp, list, 5, RowY(list, 2));
  EXPECT_EQ(States(list), "..+...");
  EXPECT_EQ(Text(ListBox::Of(list)->selectionAnchor), "r2");
}

/* The collapse box of a row with sub-rows flips it, selecting nothing; a double click on the row
   tells the master, then flips it too. */
TEST_F(ListBoxMouseTest, CollapseBoxesAndDoubleClicks) {
  Instance * list = List(2);
  Instance * parent = ListBox::firstRow.Get(list);
  DataRow::string.Set(DataRow::AddRow(parent), "child");
  ListBox::collapseControl.Set(list, true);
  Show(list);
  ASSERT_EQ(Order(list), "r0 child r1 ");
  Click(list, 7, RowY(list, 0));
  EXPECT_EQ(notices, (std::vector<std::string>{"collapse r0"}));
  EXPECT_EQ(ListBox::currentRow.Get(list), nullptr);
  EXPECT_EQ(Order(list), "r0 r1 ");
  notices.clear();
  Mouse(Window::OnLeftButtonDown, list, 40, RowY(list, 0));
  Mouse(Window::OnLeftButtonUp, list, 40, RowY(list, 0));
  Mouse(Window::OnLeftDoubleClick, list, 40, RowY(list, 0));
  Mouse(Window::OnLeftButtonUp, list, 40, RowY(list, 0));
  EXPECT_EQ(notices, (std::vector<std::string>{"select r0", "double click", "expand r0"}));
  EXPECT_EQ(Order(list), "r0 child r1 ");
}

/* Header clicks sort by the column clicked, a second click on the sort column turns its order. */
TEST_F(ListBoxMouseTest, HeaderClicksSort) {
  Instance * list = List(0, 8 * rowH, true);
  ListBox::sortable.Set(list, true);
  ListBox::fillLastField.Set(list, false);
  Row(list, "b", "3");
  Row(list, "c", "1");
  Row(list, "a", "2");
  Show(list);
  struct Step {
    bool onName;
    const char * order;
    const char * notice;
  } steps[] = {
      {true, "a b c ", "sort Name 1"},
      {true, "c b a ", "sort Name -1"},
      {false, "c a b ", "sort Value 1"},
      {true, "c b a ", "sort Name -1"},
  };
  for (const Step & s : steps) {
    notices.clear();
    Instance * button = DataField::Of(s.onName ? name : value)->headButton;
    Click(button, 20, 8);
    EXPECT_EQ(Order(list), s.order);
    EXPECT_EQ(notices, (std::vector<std::string>{s.notice}));
  }
  notices.clear();
  Click(ListBox::Of(list)->headerFiller, 40, 8);
  EXPECT_TRUE(notices.empty()) << "the filler sorts nothing";
}

/* A header turned on after the columns came, before or after the list's creation, gives them
   their buttons as AddField would, and those buttons sort. */
TEST_F(ListBoxMouseTest, AHeaderSetAfterTheColumnsGivesThemButtons) {
  for (bool createdFirst : {false, true}) {
    SCOPED_TRACE(createdFirst ? "list created first" : "list created after");
    Instance * list = List(0);
    ListBox::sortable.Set(list, true);
    ListBox::fillLastField.Set(list, false);
    Row(list, "b", "3");
    Row(list, "a", "2");
    if (createdFirst) Show(list);
    ListBox::hasHeader.Set(list, true);
    if (!createdFirst) Show(list);
    for (Instance * field : {name, value}) {
      Instance * button = DataField::Of(field)->headButton;
      ASSERT_NE(button, nullptr);
      EXPECT_STREQ(Window::caption.Get(button), DataField::header.Get(field));
      EXPECT_TRUE(Window::State(button, StateFlags::created));
    }
    Click(DataField::Of(name)->headButton, 20, 8);
    EXPECT_EQ(Order(list), "a b ");
    EXPECT_EQ(notices, (std::vector<std::string>{"sort Name 1"}));
    Window::Destroy(list, 0);
  }
}

/* A column button dragged over another column moves the column after it, or before it when
   dragged to the left; the drag ends without a sort. */
TEST_F(ListBoxMouseTest, HeaderDragsMoveColumns) {
  struct Case {
    const char * name;
    bool dragName; /* else Value */
    int toX;       /* list x */
    const char * order;
    std::vector<std::string> expected;
  } cases[] = {
      {"right", true, 90, "Value Name Extra ", {"moved Name"}},
      {"to the end", true, 190, "Value Extra Name ", {"moved Name"}},
      {"left", false, 10, "Value Name Extra ", {"moved Value"}},
      {"back over itself", true, 30, "Name Value Extra ", {}},
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(c.name);
    Instance * list = List(2, 8 * rowH, true);
    Field(list, "Extra", 30);
    ListBox::sortable.Set(list, true);
    ListBox::moveFields.Set(list, true);
    Show(list);
    Instance * dragged = c.dragName ? name : value;
    Instance * button = DataField::Of(dragged)->headButton;
    const int bx = DataField::Of(dragged)->x;
    Mouse(Window::OnLeftButtonDown, button, 20, 8);
    EXPECT_EQ(ListBox::Of(list)->movingField, dragged);
    EXPECT_TRUE(Button::stayDown.Get(button));
    Mouse(Window::OnMouseMove, button, 75 - bx, 8);
    Mouse(Window::OnMouseMove, button, c.toX - bx, 8);
    Mouse(Window::OnLeftButtonUp, button, c.toX - bx, 8);
    std::string order;
    for (Instance * f = ListBox::firstField.Get(list); f; f = DataField::Of(f)->next) order += Header(f) + " ";
    EXPECT_EQ(order, c.order);
    EXPECT_EQ(notices, c.expected);
    EXPECT_FALSE(Button::stayDown.Get(button));
    auto * d = ListBox::Of(list);
    EXPECT_EQ(d->movingField, nullptr);
    EXPECT_EQ(d->dropField, nullptr);
    EXPECT_FALSE(d->fieldMoved);
    Window::Destroy(list, 0);
    notices.clear();
  }
}

/* The right edge of a header button (and the left edge of the next) resizes the column as the
   pointer moves; the release tells the master. Fixed columns stay. */
TEST_F(ListBoxMouseTest, HeaderEdgesResizeColumns) {
  struct Case {
    const char * name;
    bool onValue; /* the press on Value's left edge, else on Name's right edge */
    bool fixed;
    int moveBy;
    bool escape;
    int width;
    std::vector<std::string> expected;
  } cases[] = {
      {"wider from the right edge", false, false, 20, false, 80, {"resized Name 80"}},
      {"narrower from the next column's left edge", true, false, -30, false, 30, {"resized Name 30"}},
      {"never below -8", false, false, -200, false, -8, {"resized Name -8"}},
      {"fixed", false, true, 20, false, 60, {}},
      {"Escape gives the width back", false, false, 20, true, 60, {}},
      {"Escape after narrowing", true, false, -30, true, 60, {}},
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(c.name);
    Instance * list = List(2, 8 * rowH, true);
    ListBox::resizable.Set(list, true);
    DataField::fixed.Set(name, c.fixed);
    Show(list);
    Instance * button = DataField::Of(c.onValue ? value : name)->headButton;
    const int x = c.onValue ? 1 : 66; /* Name's button is 68 wide */
    Mouse(Window::OnLeftButtonDown, button, x, 8);
    Mouse(Window::OnMouseMove, button, x + c.moveBy, 8);
    if (c.escape) {
      EXPECT_NE(DataField::width.Get(name), 60);
      Window::KeyMessage(list, Window::OnKeyDown, KeyCode::escape, 0);
      Mouse(Window::OnMouseMove, button, x + c.moveBy + 10, 8);
    }
    Mouse(Window::OnLeftButtonUp, button, x + c.moveBy, 8);
    EXPECT_EQ(DataField::width.Get(name), c.width);
    EXPECT_EQ(notices, c.expected);
    EXPECT_EQ(ListBox::Of(list)->resizingField, nullptr);
    Window::Destroy(list, 0);
    notices.clear();
  }
}

/* With an always-open editor the column boundaries in the rows resize too: a press within a
   pixel of the line before Value (at 67) widens Name as the pointer moves; the release ends it,
   Escape before it gives the width back. */
TEST_F(ListBoxMouseTest, RowBoundariesResizeWithAlwaysEdit) {
  for (bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "Escape" : "released");
    Instance * list = List(4);
    ListBox::alwaysEdit.Set(list, true);
    ListBox::resizable.Set(list, true);
    Show(list);
    Mouse(Window::OnLeftButtonDown, list, 68, RowY(list, 1));
    auto * d = ListBox::Of(list);
    EXPECT_EQ(d->resizingField, name);
    EXPECT_EQ(GuiApplication::Of(app)->windowCaptured, list);
    Mouse(Window::OnMouseMove, list, 88, RowY(list, 1));
    EXPECT_EQ(DataField::width.Get(name), 80);
    if (escape) Window::KeyMessage(list, Window::OnKeyDown, KeyCode::escape, 0);
    Mouse(Window::OnLeftButtonUp, list, 88, RowY(list, 1));
    EXPECT_EQ(DataField::width.Get(name), escape ? 60 : 80);
    EXPECT_EQ(d->resizingField, nullptr);
    EXPECT_EQ(GuiApplication::Of(app)->windowCaptured, nullptr);
    Window::Destroy(list, 0);
  }
}

/* A double click on a column's right edge sizes it to its widest text (7 pixels a glyph). */
TEST_F(ListBoxMouseTest, HeaderEdgeDoubleClickAutoSizes) {
  Instance * list = List(2, 8 * rowH, true);
  Row(list, "a much longer name", "x");
  Instance * font = zovra::gfx::FontResource::New();
  zovra::gfx::FontResource::faceName.Set(font, "Tahoma");
  zovra::gfx::FontResource::size.Set(font, 9);
  Window::font.Set(list, font);
  ListBox::resizable.Set(list, true);
  Show(list);
  Mouse(Window::OnLeftDoubleClick, DataField::Of(name)->headButton, 66, 8);
  EXPECT_EQ(DataField::width.Get(name), 18 * 7);
  Mouse(Window::OnLeftDoubleClick, DataField::Of(value)->headButton, 20, 8);
  EXPECT_EQ(DataField::width.Get(value), 40) << "away from an edge nothing is sized";
}

/* Held below a list whose rows pass its bottom, the pointer scrolls it a line per timer tick,
   the row at the bottom becoming current; the release stops the timer. */
TEST_F(ListBoxMouseTest, HeldBelowTheListScrollsByTheTimer) {
  Instance * list = List(20, 6 * rowH);
  Show(list);
  auto * d = ListBox::Of(list);
  Mouse(Window::OnLeftButtonDown, list, 5, RowY(list, 2));
  notices.clear();
  Mouse(Window::OnMouseMove, list, 5, 6 * rowH + 30);
  ASSERT_TRUE(Timer::Of(d->scrollTimer)->started);
  EXPECT_EQ(Text(d->currentRow), "r5");
  for (int tick = 1; tick <= 3; tick++) {
    Tick(d->scrollTimer);
    EXPECT_EQ(Window::Of(list)->scroll.y, tick * rowH);
    EXPECT_EQ(DataRow::Of(d->firstRowShown)->index, tick);
    EXPECT_EQ(Text(d->currentRow), "r" + std::to_string(5 + tick));
  }
  EXPECT_EQ(notices, (std::vector<std::string>{"select r5", "select r6", "select r7", "select r8"}));
  Mouse(Window::OnLeftButtonUp, list, 5, 6 * rowH + 30);
  EXPECT_FALSE(Timer::Of(d->scrollTimer)->started);
  EXPECT_EQ(GuiApplication::Of(app)->windowCaptured, nullptr);
}

/* Random presses, moves, releases, double clicks, right clicks, timer passes and Escape over
   lists of random switches, rows and sub-rows, headers and columns, some rows deleted by the
   master while it hears a selection: afterwards the list's rows, their numbers and its current
   row, anchor and first row shown agree, nothing holds the mouse, no timer runs, and every block
   is back once the lists are gone. */
bool DeleteOnSelect(Instance *, Instance * list, Instance * row, uint32) {
  if (row && DataRow::Of(row)->index % 5 == 4) ListBox::DeleteRow(list, row);
  return true;
}

TEST_F(ListBoxMouseTest, RandomMouseSequencesKeepTheListConsistent) {
  Window::Destroy(root, 0);
  root = nullptr;
  StopAllTimers(app);
  /* The first edit box's colour scheme sets up its array class once for the process. */
  eInstance_Delete(SyntaxColorScheme::New());
  const int live = LivePooledBlocks();
  fuzz::Run(150, [&](fuzz::Rng & rng, uint64_t) {
    root = Window::New();
    Window::borderStyle.Set(root, BorderStyle::none);
    Window::size.Set(root, Size{400, 300});
    Instance * list = List(0, 16 + (int)rng.Below(10) * 13, rng.OneIn(2));
    if (rng.OneIn(3)) Field(list, "Third", (int)rng.Below(60) - 8);
    const BitField * switches[] = {&ListBoxBits::freeSelect, &ListBoxBits::multiSelect, &ListBoxBits::moveRows,
                                   &ListBoxBits::resizable,  &ListBoxBits::moveFields,  &ListBoxBits::alwaysEdit,
                                   &ListBoxBits::collapse,   &ListBoxBits::treeBranch,  &ListBoxBits::rootCollapse,
                                   &ListBoxBits::sortable,   &ListBoxBits::noDragging,  &ListBoxBits::fillLastField};
    for (const BitField * bit : switches) ListBox::SetBit(list, *bit, rng.OneIn(3));
    DataField::fixed.Set(name, rng.OneIn(4));
    DataField::editable.Set(value, rng.OneIn(2));
    std::vector<Instance *> rows;
    const int count = (int)rng.Below(25);
    for (int i = 0; i < count; i++) {
      Instance * parent = !rows.empty() && rng.OneIn(3) ? rows[rng.Below(rows.size())] : nullptr;
      Instance * row = parent ? DataRow::AddRow(parent) : ListBox::AddRow(list);
      DataRow::SetData(row, name, ("n" + std::to_string(rng.Below(100))).c_str());
      if (rng.OneIn(6)) DataRow::isHeader.Set(row, true);
      rows.push_back(row);
    }
    if (rng.OneIn(4)) ListBox::NotifySelect.SetOn(list, &DeleteOnSelect);
    allowMove = rng.OneIn(2);
    Show(list);
    std::vector<Instance *> targets = {list};
    for (Instance * f = ListBox::firstField.Get(list); f; f = DataField::Of(f)->next)
      if (DataField::Of(f)->headButton) targets.push_back(DataField::Of(f)->headButton);
    if (ListBox::Of(list)->headerFiller) targets.push_back(ListBox::Of(list)->headerFiller);
    auto * d = ListBox::Of(list);
    for (int step = 0; step < 60; step++) {
      Instance * target = targets[rng.Below(targets.size())];
      const int x = (int)rng.Below(260) - 30, y = (int)rng.Below(220) - 30;
      Modifiers mods = (Modifiers)rng.Below(8) | (rng.OneIn(8) ? ModifierFlag::isActivate : 0u);
      switch (rng.Below(12)) {
        case 0:
        case 1: Mouse(Window::OnLeftButtonDown, target, x, y, mods); break;
        case 2:
        case 3:
        case 4: Mouse(Window::OnMouseMove, target, x, y, mods); break;
        case 5:
        case 6: Mouse(Window::OnLeftButtonUp, target, x, y, mods); break;
        case 7: Mouse(Window::OnLeftDoubleClick, target, x, y, mods); break;
        case 8: Mouse(Window::OnRightButtonDown, target, x, y, mods); break;
        case 9: Mouse(Window::OnRightButtonUp, target, x, y, mods); break;
        case 10: ProcessTimers(app, zovra::sys::GetTimeMonotonic() + (double)rng.Below(30) / 10); break;
        case 11: Window::KeyMessage(list, Window::OnKeyDown, KeyCode::escape, 0); break;
      }
      int index = 0;
      for (Instance * r = ListBox::firstRow.Get(list); r; r = DataRow::GetNextRow(r), index++)
        ASSERT_EQ(DataRow::Of(r)->index, index);
      ASSERT_EQ(d->rowCount, index);
      for (Instance * kept : {d->currentRow, d->selectionAnchor, d->firstRowShown, d->dragRow, d->reclickRow})
        if (kept) {
          ASSERT_GE(DataRow::index.Get(kept), 0) << "a row the list keeps is shown";
        }
      ASSERT_GE(DataField::width.Get(name), -8);
    }
    Mouse(Window::OnLeftButtonUp, list, 0, 0);
    for (Instance * t : targets) Mouse(Window::OnLeftButtonUp, t, 0, 0);
    ProcessTimers(app, zovra::sys::GetTimeMonotonic() + 10);
    EXPECT_EQ(GuiApplication::Of(app)->windowCaptured, nullptr);
    EXPECT_FALSE(d->mouseHeld);
    EXPECT_FALSE(Timer::Of(d->scrollTimer)->started);
    Window::Destroy(root, 0);
    root = nullptr;
    StopAllTimers(app);
  });
  EXPECT_EQ(LivePooledBlocks(), live) << "blocks left by the lists";
}

}  // namespace
