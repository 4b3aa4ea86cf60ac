/* The drop box on the Test driver: its classes' records; the none row and the navigation keys of a
   closed box; opening, placing and closing the pull-down; the order of the master's notices (close,
   then select) and a veto of the close; typed text confirmed or abandoned once; SelectRow, Clear and
   DeleteRow telling the master once; the main window's Sex and Modality boxes through the list's
   own keys and mouse; the enumeration editor of a data box; the anchor editor; and a seeded fuzz
   of typed texts among openings, closings and choices. */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gui/controls/anchorEditor.h"
#include "gui/controls/button.h"
#include "gui/controls/dataBox.h"
#include "gui/controls/dropBox.h"
#include "gui/controls/editBox.h"
#include "gui/controls/listBox.h"
#include "gui/core/control.h"
#include "gui/core/key.h"
#include "gui/core/keyCodes.h"
#include "object/memory/memory.h"
#include "object/types/dataTypes.h"
#include "system/date.h"
#include "tests/common/fuzz.h"
#include "tests/gui/paintFixture.h"
#include "tests/gui/testDisplay.h"
#include "tests/gui/testInterface.h"
#include "tests/object/registryFixture.h"

using namespace zovra::com;
using namespace zovra::gui;
using namespace zovra::gui::controls;
using namespace zovra::gui::testing;
using namespace paint_test;

namespace {

std::vector<std::string> notices;
bool closeAnswer = true;

std::string RowName(Instance * row) {
  if (!row) return "none";
  const char * s = DataRow::string.Get(row);
  return s ? s : "?";
}

bool NoteSelect(Instance *, Instance *, Instance * row, uint32 mods) {
  notices.push_back("select " + RowName(row) + ((mods & ModifierFlag::closingDropDown) ? " closing" : ""));
  return true;
}
bool NoteClose(Instance *, Instance *) {
  notices.push_back("close");
  return closeAnswer;
}
bool NoteHighlight(Instance *, Instance *, Instance * row, uint32) {
  notices.push_back("highlight " + RowName(row));
  return true;
}
bool NoteText(Instance *, Instance *, const char * text, bool confirmed) {
  notices.push_back(std::string("text ") + (text ? text : "(null)") + (confirmed ? " confirmed" : " abandoned"));
  return true;
}

using Notices = std::vector<std::string>;

class DropBoxTest : public PaintFixture {
 protected:
  void SetUp() override {
    PaintFixture::SetUp();
    notices.clear();
    closeAnswer = true;
    root = Live(NamedWindow::_class, nullptr, "root", 20, 20, 400, 300, testDisplayName);
    Window::tabCycle.Set(root, true);
    other = Live(NamedWindow::_class, root, "other", 300, 250, 40, 20);
  }
  void TearDown() override {
    for (Instance * box : boxes) eInstance_DecRef(box);
    boxes.clear();
    if (root) Window::Destroy(root, 0);
    root = nullptr;
    notices.clear();
    PaintFixture::TearDown();
  }
  /* A box at (x, y) of `parent` (the root), 100 x 20 unless sized by itself, with the rows. */
  Instance * MakeBox(const std::vector<const char *> & rows, bool showNone = false, bool editText = false,
                     Instance * parent = nullptr, int x = 10, int y = 10, bool sized = true) {
    Instance * box = DropBox::New();
    eInstance_IncRef(box);
    boxes.push_back(box);
    Window::parent.Set(box, parent ? parent : root);
    Anchor anchor{};
    anchor.left = {AnchorValueType::offset, {x}};
    anchor.top = {AnchorValueType::offset, {y}};
    Window::anchor.Set(box, anchor);
    if (sized) Window::size.Set(box, {100, 20});
    DropBox::NotifySelect.SetOn(box, NoteSelect);
    DropBox::NotifyClose.SetOn(box, NoteClose);
    DropBox::NotifyHighlight.SetOn(box, NoteHighlight);
    DropBox::NotifyTextEntry.SetOn(box, NoteText);
    DropBox::showNone.Set(box, showNone);
    DropBox::editText.Set(box, editText);
    for (const char * r : rows) DropBox::AddString(box, r);
    EXPECT_TRUE(Window::Create(box));
    return box;
  }
  static Instance * List(Instance * box) { return DropBox::listBox.Get(box); }
  static Instance * Row(Instance * box, int index) {
    Instance * r = ListBox::firstRow.Get(List(box));
    if (r && DataRow::Of(r)->noneRow) r = DataRow::Of(r)->next;
    for (int i = 0; r && i < index; i++) r = DataRow::Of(r)->next;
    return r;
  }
  /* The box's choice and the list's current row agree; the choice's name. */
  static std::string Chosen(Instance * box) {
    Instance * listRow = ListBox::currentRow.Get(List(box));
    Instance * choice = DropBox::currentRow.Get(box);
    EXPECT_EQ(listRow && DataRow::Of(listRow)->noneRow ? nullptr : listRow, choice) << "box and list disagree";
    return RowName(choice);
  }
  bool Press(uint32 key, unichar ch = 0) {
    const bool down = Window::KeyMessage(root, Window::OnKeyDown, key, ch);
    Window::KeyMessage(root, Window::OnKeyUp, key, ch);
    return down;
  }
  void ClickAt(Instance * window, int x, int y) {
    const Point p = Window::Of(window)->absPosition;
    Modifiers mods = 0;
    Window::MouseMessage(root, Window::OnLeftButtonDown, p.x + x, p.y + y, &mods, false, true);
    mods = 0;
    Window::MouseMessage(root, Window::OnLeftButtonUp, p.x + x, p.y + y, &mods, false, true);
  }
  /* The list choosing a row, as a click on the pull-down's row ends. */
  static bool ListChooses(Instance * box, Instance * row) {
    Instance * list = List(box);
    ListBox::SetCurrentRow(list, row, false);
    return ListBox::NotifySelect.Through(list, box, list, row, 0u);
  }
  static void Type(Instance * box, const char * text) {
    Instance * edit = DropBox::editBox.Get(box);
    ASSERT_NE(edit, nullptr);
    EditBox_End(edit);
    EditBox_PutS(edit, text);
  }

  Instance * root = nullptr;
  Instance * other = nullptr;
  std::vector<Instance *> boxes;
};

/* ---- Reflection ---- */

TEST_F(DropBoxTest, RegistersItsBitsSlotsAndPropertiesInOrder) {
  ASSERT_NE(DropBox::_class, nullptr);
  EXPECT_EQ(DropBox::_class->base, CommonControl::_class);
  EXPECT_STREQ(Window::classIcon.Get(DropBox::_class), "<:zovra>controls/dropBox.png");
  const struct {
    const char * name;
    int position;
  } bits[] = {{"noHighlight", 0}, {"noStipple", 1}, {"editText", 2}, {"activeColor", 3}, {"showNone", 4},
              {"changeContents", 5}};
  for (const auto & b : bits) {
    BitMember * m = (BitMember *)eClass_FindDataMember(DropBoxBits::_class, b.name, app, nullptr, nullptr);
    ASSERT_NE(m, nullptr) << b.name;
    EXPECT_EQ(m->pos, b.position) << b.name;
    EXPECT_EQ(m->size, 1) << b.name;
  }

  const char * slots[] = {"NotifySelect", "NotifyClose", "NotifyHighlight", "NotifyTextEntry", "OnDropDown",
                          "OnCloseDropDown"};
  const int first = CommonControl::_class->vTblSize;
  for (int i = 0; i < 6; i++) {
    Method * m = eClass_FindMethod(DropBox::_class, slots[i], app);
    ASSERT_NE(m, nullptr) << slots[i];
    EXPECT_EQ(m->vid, first + i) << slots[i];
  }
  EXPECT_EQ(DropBox::_class->vTblSize, first + 6);

  std::vector<std::string> properties;
  for (auto * p = static_cast<Property *>(DropBox::_class->membersAndProperties.first); p; p = p->next)
    if (p->isProperty)
      properties.push_back(std::string(p->name) + " " + (p->category ? p->category : "-") +
                           (p->IsSet ? " isSet" : ""));
  EXPECT_EQ(properties, (std::vector<std::string>{
                            "activeStipple Appearance", "showButton Appearance", "alignment Appearance",
                            "noHighlight Appearance", "activeColor Appearance", "currentRow Private",
                            "firstRow -", "contents Data", "editText Behavior", "editBox -",
                            "typingTimeout Behavior", "rowHeight Appearance", "maxShown Behavior", "pullDown -",
                            "showNone -", "selectionColor - isSet", "selectionText - isSet", "changeContents -",
                            "listBox -", "rowCount -"}));

  DataMember * button = eClass_FindDataMember(DropBox::_class, "button", app, nullptr, nullptr);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->memberAccess, publicAccess);
  EXPECT_EQ(button->offset, 0);
  DataMember * listBox = eClass_FindDataMember(DropBox::_class, "listBox", app, nullptr, nullptr);
  ASSERT_NE(listBox, nullptr);
  EXPECT_EQ(listBox->memberAccess, privateAccess);

  /* The anchor editor's classes. */
  const struct {
    Class * cls;
    const char * base;
  } editors[] = {{AnchorDropBox::_class, "zovra::gui::controls::DropBox"},
                 {AnchorEditor::_class, "zovra::gui::Window"},
                 {AnchorButton::_class, "zovra::gui::controls::Button"},
                 {AnchorRelButton::_class, "zovra::gui::controls::Button"}};
  for (const auto & e : editors) {
    ASSERT_NE(e.cls, nullptr);
    EXPECT_STREQ(e.cls->base->fullName, e.base) << e.cls->fullName;
  }
  for (const char * name : {"anchor", "control", "relButtons", "buttons", "dropDown"})
    EXPECT_NE(eClass_FindDataMember(AnchorDropBox::_class, name, app, nullptr, nullptr), nullptr) << name;
}

/* A new box: the bits construction sets, its button and list set up, and its size from "W". */
TEST_F(DropBoxTest, ConstructionAndSizeFromTheFont) {
  Instance * box = MakeBox({}, false, false, nullptr, 10, 10, false);
  EXPECT_TRUE(DropBox::activeColor.Get(box));
  EXPECT_TRUE(DropBox::changeContents.Get(box));
  EXPECT_TRUE(DropBox::activeStipple.Get(box));
  EXPECT_EQ(DropBox::maxShown.Get(box), 1000);
  EXPECT_EQ(Window::borderStyle.Get(box), BorderStyle::deep);
  Instance * button = DropBox::Of(box)->button;
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(Button::toggle.Get(button));
  EXPECT_EQ(Window::Of(button)->size.w, 16);
  EXPECT_EQ(Button::symbol.Get(button), (unichar)0x19);
  Instance * list = List(box);
  EXPECT_TRUE(ListBox::freeSelect.Get(list));
  EXPECT_TRUE(Window::interim.Get(list));
  EXPECT_EQ(Window::Of(list)->master, box);
  EXPECT_FALSE(Window::visible.Get(list));
  /* The Test driver's glyphs are 10 pixels high: "W" counts as 16, giving 100 x 20. */
  EXPECT_EQ(Window::Of(box)->clientSize.w, 100);
  EXPECT_EQ(Window::Of(box)->clientSize.h, 20);
}

/* ---- A closed box's keys ---- */

TEST_F(DropBoxTest, TheNoneRowAndTheArrows) {
  Instance * box = MakeBox({"Alpha", "Beta", "Gamma"}, true);
  Window_Activate(box);
  FullRepaint(root);
  bool none = false;
  for (const TextCall & t : TestDisplayCalls().texts)
    if (t.text == "(none)" && t.x == 2 && t.y == 2) none = true;
  EXPECT_TRUE(none) << "a box without a choice writes (none) at (2, 2)";

  struct Step {
    uint32 key;
    const char * chosen;
    Notices said;
  } steps[] = {
      {KeyCode::up, "none", {}},                       /* nothing before the none row */
      {KeyCode::down, "Alpha", {"select Alpha"}},
      {KeyCode::down, "Beta", {"select Beta"}},
      {KeyCode::up, "Alpha", {"select Alpha"}},
      {KeyCode::up, "none", {"select none"}},
      {KeyCode::end, "Gamma", {"select Gamma"}},
      {KeyCode::down, "Gamma", {}},                    /* nothing after the last */
      {KeyCode::home, "none", {"select none"}},
      {KeyCode::pageDown, "Gamma", {"select Gamma"}},
      {KeyCode::pageUp, "none", {"select none"}},
  };
  for (const Step & s : steps) {
    SCOPED_TRACE(std::string("key ") + std::to_string(s.key) + " to " + s.chosen);
    notices.clear();
    Press(s.key);
    EXPECT_EQ(notices, s.said);
    EXPECT_EQ(Chosen(box), s.chosen);
  }
  EXPECT_EQ(DropBox::pullDown.Get(box), nullptr);
}

TEST_F(DropBoxTest, PageKeysStepByMaxShown) {
  std::vector<std::string> names;
  for (int i = 0; i < 30; i++) names.push_back("row" + std::to_string(i));
  std::vector<const char *> rows;
  for (const auto & n : names) rows.push_back(n.c_str());
  Instance * box = MakeBox(rows);
  Window_Activate(box);
  /* Without a choice and without the none row the keys do nothing. */
  Press(KeyCode::down);
  EXPECT_EQ(notices, Notices{});
  DropBox::currentRow.Set(box, Row(box, 0));
  EXPECT_EQ(notices, Notices{}) << "currentRow is the silent way";
  Press(KeyCode::pageDown);
  EXPECT_EQ(Chosen(box), "row29");
  DropBox::maxShown.Set(box, 7);
  const struct {
    uint32 key;
    const char * chosen;
  } steps[] = {{KeyCode::pageUp, "row22"}, {KeyCode::pageUp, "row15"}, {KeyCode::pageUp, "row8"},
               {KeyCode::pageUp, "row1"},  {KeyCode::pageUp, "row0"},  {KeyCode::pageDown, "row7"}};
  for (const auto & s : steps) {
    Press(s.key);
    EXPECT_EQ(Chosen(box), s.chosen);
  }
}

/* ---- Opening, choosing, closing ---- */

TEST_F(DropBoxTest, AChoiceClosesThenSelectsAndAVetoedCloseSelectsNothing) {
  Instance * box = MakeBox({"Alpha", "Beta", "Gamma"});
  Window_Activate(box);
  ClickAt(box, 5, 5);
  Instance * pullDown = DropBox::pullDown.Get(box);
  ASSERT_EQ(pullDown, List(box));
  EXPECT_TRUE(Window::visible.Get(pullDown));
  EXPECT_TRUE(Button::checked.Get(DropBox::Of(box)->button));
  notices.clear();
  ListChooses(box, Row(box, 1));
  EXPECT_EQ(notices, (Notices{"close", "select Beta closing"}));
  EXPECT_EQ(Chosen(box), "Beta");
  EXPECT_EQ(DropBox::pullDown.Get(box), nullptr);
  EXPECT_FALSE(Window::visible.Get(List(box)));
  EXPECT_FALSE(Button::checked.Get(DropBox::Of(box)->button));

  /* Space opens; a close the master refuses keeps the old choice. */
  Press(KeyCode::space);
  ASSERT_NE(DropBox::pullDown.Get(box), nullptr);
  closeAnswer = false;
  notices.clear();
  EXPECT_FALSE(ListChooses(box, Row(box, 2)));
  EXPECT_EQ(notices, Notices{"close"});
  EXPECT_EQ(RowName(DropBox::currentRow.Get(box)), "Beta");
  EXPECT_EQ(DropBox::pullDown.Get(box), nullptr);

  /* Enter on an open box chooses the list's current row. */
  closeAnswer = true;
  Press(KeyCode::space);
  ASSERT_NE(DropBox::pullDown.Get(box), nullptr);
  ListBox::SetCurrentRow(List(box), Row(box, 0), false);
  notices.clear();
  Press(KeyCode::enter);
  EXPECT_EQ(notices, (Notices{"close", "select Alpha closing"}));
  EXPECT_EQ(Chosen(box), "Alpha");

  /* Escape closes without a choice; the button's press opens and closes. */
  Press(KeyCode::space);
  notices.clear();
  Press(KeyCode::escape);
  EXPECT_EQ(notices, Notices{"close"});
  EXPECT_EQ(DropBox::pullDown.Get(box), nullptr);
  Instance * button = DropBox::Of(box)->button;
  Window::OnLeftButtonDown(button, 1, 1, 0u);
  EXPECT_NE(DropBox::pullDown.Get(box), nullptr);
  EXPECT_TRUE(Button::checked.Get(button));
  notices.clear();
  Window::OnLeftButtonDown(button, 1, 1, 0u);
  EXPECT_EQ(notices, Notices{"close"});
  EXPECT_EQ(DropBox::pullDown.Get(box), nullptr);
  EXPECT_FALSE(Button::checked.Get(button));
}

/* A pull-down that is never made: the box stays closed and its button up on every path. */
Instance * NoPullDown(Instance *) { return nullptr; }

TEST_F(DropBoxTest, NoPullDownLeavesTheBoxClosedAndItsButtonUp) {
  Instance * box = MakeBox({"Alpha"});
  DropBox::OnDropDown.SetOn(box, NoPullDown);
  Window_Activate(box);
  Instance * button = DropBox::Of(box)->button;
  const char * paths[] = {"click", "space", "button"};
  for (const char * path : paths) {
    SCOPED_TRACE(path);
    if (!strcmp(path, "click")) ClickAt(box, 5, 5);
    if (!strcmp(path, "space")) Press(KeyCode::space);
    if (!strcmp(path, "button")) Window::OnLeftButtonDown(button, 1, 1, 0u);
    EXPECT_EQ(DropBox::pullDown.Get(box), nullptr);
    EXPECT_FALSE(Button::checked.Get(button));
  }
}

/* Placing: below when it fits, above near the work area's bottom when only that fits, else below
   cut to whole rows. Expected places come from the desktop's height, the box's place and the rows. */
TEST_F(DropBoxTest, PlacesThePullDownAboveOrBelow) {
  Instance * desktop = DesktopWindow();
  ASSERT_NE(desktop, nullptr);
  /* The desktop as tall as the Test driver's screen. */
  Window::Of(desktop)->clientSize.h = TestDriver().screen.bottom + 1;
  const int H = Window::Of(desktop)->clientSize.h;
  const Point origin = Window::Of(desktop)->absPosition;
  struct Case {
    const char * name;
    int rows;
    int boxY; /* the box's y in a root as tall as the desktop */
    char place; /* 'b'elow, 'a'bove, 'c'ut below */
  } cases[] = {
      {"room below", 5, 100, 'b'},
      {"near the bottom, fits above", 10, H - 30, 'a'},
      {"too tall for either, cut below", 40, H / 2 - 12, 'c'},
  };
  std::vector<std::string> names;
  for (int i = 0; i < 40; i++) names.push_back("r" + std::to_string(i));
  for (const Case & c : cases) {
    SCOPED_TRACE(c.name);
    Instance * host = Live(NamedWindow::_class, nullptr, "host", 50, 0, 200, H, testDisplayName);
    Window::borderStyle.Set(host, BorderStyle::none);
    std::vector<const char *> rows;
    for (int i = 0; i < c.rows; i++) rows.push_back(names[i].c_str());
    Instance * box = MakeBox(rows, false, false, host, 10, c.boxY);
    const Point at = Window::Of(box)->absPosition;
    const int dy = at.y - origin.y, boxH = Window::Of(box)->size.h;
    const int h = c.rows * 16;
    int y, expectH = h;
    char place = 'b';
    if (dy + boxH + h > H && h < dy) {
      y = dy - h;
      place = 'a';
    } else {
      y = dy + boxH;
      if (y + h > H) expectH = 16 * ((H - y) / 16), place = 'c';
    }
    EXPECT_EQ(place, c.place) << "the case's own geometry";
    DropBox::maxShown.Set(box, 1000);
    Window::OnKeyDown(box, KeyCode::space, 0);
    Instance * pullDown = DropBox::pullDown.Get(box);
    ASSERT_NE(pullDown, nullptr);
    /* Above, the window with its frame ends where the box begins, not over it. */
    if (place == 'a') y -= Window::Of(pullDown)->size.h - Window::Of(pullDown)->clientSize.h;
    EXPECT_EQ(Window::Of(pullDown)->position.y, y);
    if (place == 'a') {
      EXPECT_EQ(Window::Of(pullDown)->position.y + Window::Of(pullDown)->size.h, dy);
    }
    EXPECT_GT(Window::Of(pullDown)->size.h, Window::Of(pullDown)->clientSize.h) << "a list with a frame";
    EXPECT_EQ(Window::Of(pullDown)->clientSize.h, expectH);
    EXPECT_EQ(expectH % 16, 0);
    Window::OnKeyDown(box, KeyCode::space, 0);
    Window::Destroy(host, 0);
  }
}

/* ---- Telling the master once ---- */

TEST_F(DropBoxTest, SelectRowClearAndDeleteRowNotifyOnce) {
  Instance * box = MakeBox({"Alpha", "Beta", "Gamma"});
  DropBox::SelectRow(box, Row(box, 1));
  EXPECT_EQ(notices, Notices{"select Beta"});
  DropBox::SelectRow(box, Row(box, 1));
  EXPECT_EQ(notices, Notices{"select Beta"}) << "the same row again says nothing";
  EXPECT_EQ(Chosen(box), "Beta");

  notices.clear();
  DropBox::DeleteRow(box, nullptr);
  EXPECT_EQ(notices, Notices{"select none"}) << "no row stands in for the deleted one";
  EXPECT_EQ(Chosen(box), "none");
  EXPECT_EQ(DropBox::GetRowCount(box), 2);
  EXPECT_EQ(DropBox::GetTag(box), 0);
  EXPECT_EQ(DropBox::GetData(box, nullptr), nullptr);

  notices.clear();
  DropBox::DeleteRow(box, Row(box, 0));
  EXPECT_EQ(notices, Notices{}) << "deleting a row not chosen";

  DropBox::SelectRow(box, Row(box, 0));
  notices.clear();
  DropBox::Clear(box);
  EXPECT_EQ(notices, (Notices{"highlight none", "select none"}));
  EXPECT_EQ(Chosen(box), "none");
  EXPECT_EQ(DropBox::GetRowCount(box), 0);
  notices.clear();
  DropBox::Clear(box);
  EXPECT_EQ(notices, Notices{"highlight none"}) << "nothing chosen, nothing to tell";
}

/* AddStringf and its published entry cut the text on a whole character at 1024 bytes, and a
   null format adds an empty row. */
TEST_F(DropBoxTest, FormattedRowsAreCutOnACharacter) {
  Instance * box = MakeBox({});
  Method * method = eClass_FindMethod(DropBox::_class, "AddStringf", app);
  ASSERT_NE(method, nullptr);
  const auto entry = reinterpret_cast<Instance * (*)(Instance *, const char *, ...)>(method->function);
  struct Case {
    std::string text;
    size_t expected;
  } cases[] = {
      {std::string(1023, 'a') + "\xC3\xA9", 1023},     /* é would end at 1025 */
      {std::string(1022, 'a') + "\xC3\xA9", 1024},     /* fits exactly */
      {std::string(1022, 'a') + "\xE2\x82\xAC", 1022}, /* € would end at 1025 */
      {std::string(3000, 'b'), 1024},
      {"short", 5},
  };
  auto length = [](Instance * row) {
    const char * text = row ? static_cast<const char *>(DataRow::GetData(row, nullptr)) : nullptr;
    return text ? strlen(text) : 0;
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(c.text.size());
    EXPECT_EQ(length(DropBox::AddStringf(box, "%s", c.text.c_str())), c.expected);
    EXPECT_EQ(length(entry(box, "%s", c.text.c_str())), c.expected);
  }
  /* Called through a pointer: the compiler would refuse a null format written out. */
  Instance * (*const addStringf)(Instance *, const char *, ...) = DropBox::AddStringf;
  const char * none = nullptr;
  Instance * row = addStringf(box, none);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(length(row), 0u);
  row = entry(box, none);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(length(row), 0u);
}

/* Right opens a box, but a box editing a list cell lets it go to the list. */
TEST_F(DropBoxTest, RightPassesOnInAListCellEditor) {
  Instance * list = ListBox::New();
  Window::parent.Set(list, root);
  Window::size.Set(list, {200, 100});
  ASSERT_TRUE(Window::Create(list));
  Instance * inCell = MakeBox({"Alpha"});
  Window::master.Set(inCell, list);
  EXPECT_TRUE(Window::OnKeyDown(inCell, KeyCode::right, 0));
  EXPECT_EQ(DropBox::pullDown.Get(inCell), nullptr);
  Instance * plain = MakeBox({"Alpha"});
  EXPECT_FALSE(Window::OnKeyDown(plain, KeyCode::right, 0));
  EXPECT_NE(DropBox::pullDown.Get(plain), nullptr);
}

/* ---- Typed text ---- */

TEST_F(DropBoxTest, TypedTextIsConfirmedOrAbandonedOnce) {
  Instance * box = MakeBox({"Alpha", "Beta"}, false, true);
  Instance * edit = DropBox::editBox.Get(box);
  ASSERT_NE(edit, nullptr);
  EXPECT_FALSE(Window::tabCycle.Get(box));
  EXPECT_FALSE(Window::inactive.Get(DropBox::Of(box)->button));
  Window_Activate(edit);
  struct Case {
    uint32 key;
    const char * typed;
    Notices said;
  } cases[] = {
      {KeyCode::enter, "abc", {"text abc confirmed"}},
      {KeyCode::escape, "de", {"text abcde abandoned"}},
      {KeyCode::enter, "", {}}, /* nothing typed since */
      {KeyCode::tab, "f", {"text abcdef confirmed"}},
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(c.typed);
    if (!Window::State(edit, StateFlags::active)) Window_Activate(edit);
    notices.clear();
    if (*c.typed) Type(box, c.typed);
    Press(c.key);
    EXPECT_EQ(notices, c.said);
  }
  EXPECT_TRUE(Window::State(other, StateFlags::active)) << "Tab left the box";

  /* A chosen row replaces the text, and typed text it overtakes goes unconfirmed. */
  Window_Activate(edit);
  Type(box, "zz");
  notices.clear();
  DropBox::currentRow.Set(box, Row(box, 1));
  EXPECT_EQ(notices, Notices{"text abcdefzz abandoned"});
  EXPECT_STREQ(DropBox::contents.Get(box), "Beta");
  EXPECT_FALSE(DropBox::Save(box)) << "nothing typed since";
  Type(box, "!");
  notices.clear();
  EXPECT_TRUE(DropBox::Save(box));
  EXPECT_EQ(notices, Notices{"text Beta! confirmed"});
}

/* ---- The main window's boxes ---- */

/* The form's two boxes: Sex with its tags, Modality's 13 rows, both with the none row. */
class FormBoxesTest : public DropBoxTest {
 protected:
  void SetUp() override {
    DropBoxTest::SetUp();
    sex = MakeBox({}, true);
    female = DropBox::AddString(sex, "Female");
    DataRow::tag.Set(female, 'F');
    male = DropBox::AddString(sex, "Male");
    DataRow::tag.Set(male, 'M');
    const char * modalities[] = {"CR", "CT", "DR", "DX", "MG", "MR", "NM", "OT", "PR", "RF", "RG", "US", "XA"};
    modality = MakeBox(std::vector<const char *>(std::begin(modalities), std::end(modalities)), true, false,
                       nullptr, 10, 40);
  }
  /* A letter typed on the focused box. */
  void Letter(char c) { Press(LetterCode(c), (unichar)c); }
  static uint32 LetterCode(char c) {
    static const uint32 codes[] = {KeyCode::a, KeyCode::b, KeyCode::c, KeyCode::d, KeyCode::e, KeyCode::f, KeyCode::g,
                                   KeyCode::h, KeyCode::i, KeyCode::j, KeyCode::k, KeyCode::l, KeyCode::m, KeyCode::n,
                                   KeyCode::o, KeyCode::p, KeyCode::q, KeyCode::r, KeyCode::s, KeyCode::t, KeyCode::u,
                                   KeyCode::v, KeyCode::w, KeyCode::x, KeyCode::y, KeyCode::z};
    return codes[c - 'a'];
  }
  /* The pointer through the open pull-down's own routing: onto the row shown at `index` (the none
     row is 0), then, with `click`, a press and a release there. */
  void PointAtRow(Instance * box, int index, bool click) {
    Instance * pullDown = DropBox::pullDown.Get(box);
    ASSERT_NE(pullDown, nullptr);
    HeldInstance held(pullDown);
    const Window::Data * w = Window::Of(pullDown);
    const int rowH = ListBox::rowHeight.Get(pullDown);
    const int x = w->absPosition.x + w->clientStart.x + 20;
    const int y = w->absPosition.y + w->clientStart.y + index * rowH + rowH / 2;
    Modifiers mods = 0;
    Window::MouseMessage(pullDown, Window::OnMouseMove, x, y, &mods, false, false);
    if (!click) return;
    mods = ModifierFlag::left;
    Window::MouseMessage(pullDown, Window::OnLeftButtonDown, x, y, &mods, false, true);
    mods = 0;
    Window::MouseMessage(pullDown, Window::OnLeftButtonUp, x, y, &mods, false, true);
  }
  /* A click on the closed box: the press opens it, and the pull-down, which then holds the
     pointer, takes the release. */
  void OpenByClick(Instance * box) {
    const Point p = Window::Of(box)->absPosition;
    Modifiers mods = ModifierFlag::left;
    Window::MouseMessage(root, Window::OnLeftButtonDown, p.x + 5, p.y + 5, &mods, false, true);
    Instance * pullDown = DropBox::pullDown.Get(box);
    ASSERT_NE(pullDown, nullptr);
    mods = 0;
    Window::MouseMessage(pullDown, Window::OnLeftButtonUp, p.x + 5, p.y + 5, &mods, false, true);
  }
  Instance *sex = nullptr, *modality = nullptr, *female = nullptr, *male = nullptr;
};

TEST_F(FormBoxesTest, TagsAndTheArrows) {
  EXPECT_EQ(DropBox::GetRowCount(modality), 14) << "13 rows and the none row";
  EXPECT_EQ(DropBox::FindRow(sex, 'M'), male);
  EXPECT_EQ(DropBox::FindRow(sex, 0), nullptr) << "the none row is never found";

  Window_Activate(sex);
  Press(KeyCode::down);
  EXPECT_EQ(DropBox::GetTag(sex), 'F');
  Press(KeyCode::down);
  EXPECT_EQ(DropBox::GetTag(sex), 'M');
  Press(KeyCode::home);
  EXPECT_EQ(DropBox::GetTag(sex), 0);

  Window_Activate(modality);
  notices.clear();
  Press(KeyCode::end);
  Press(KeyCode::up);
  EXPECT_EQ(notices, (Notices{"select XA", "select US"}));
}

/* Letters go to the list's own type-ahead, open or closed: one letter looks from the row after
   the chosen one, round to the first. Closed, a find is a choice; open, it only lights the row
   until Enter chooses. */
TEST_F(FormBoxesTest, TypeAheadThroughTheListsKeys) {
  Window_Activate(modality);
  struct Step {
    char letter; /* 0: the key instead */
    uint32 key;
    Notices said;
    const char * chosen;
  } steps[] = {
      {'m', 0, {"select MG"}, "MG"},
      {'m', 0, {"select MR"}, "MR"},
      {'m', 0, {"select MG"}, "MG"}, /* round again */
      {'c', 0, {"select CR"}, "CR"},
      {'x', 0, {"select XA"}, "XA"},
      {'q', 0, {}, "XA"}, /* no row starts with q */
      {0, KeyCode::space, {}, "XA"},
      {'d', 0, {"highlight DR"}, "XA"},
      {'d', 0, {"highlight DX"}, "XA"},
      {0, KeyCode::enter, {"close", "select DX closing"}, "DX"},
  };
  for (const Step & s : steps) {
    SCOPED_TRACE(s.letter ? std::string(1, s.letter) : "key " + std::to_string(s.key));
    notices.clear();
    if (s.letter)
      Letter(s.letter);
    else
      Press(s.key);
    EXPECT_EQ(notices, s.said);
    EXPECT_EQ(RowName(DropBox::currentRow.Get(modality)), s.chosen);
  }
  EXPECT_EQ(DropBox::pullDown.Get(modality), nullptr);

  /* Sex: "f" and "m" give the tags. */
  Window_Activate(sex);
  Letter('m');
  EXPECT_EQ(DropBox::GetTag(sex), 'M');
  Letter('f');
  EXPECT_EQ(DropBox::GetTag(sex), 'F');
}

/* The pointer over the open pull-down lights rows; a press and release on one closes, then
   chooses it; Escape after pointing chooses nothing. */
TEST_F(FormBoxesTest, TheMouseThroughTheOpenList) {
  Window_Activate(modality);
  OpenByClick(modality);
  ASSERT_NE(DropBox::pullDown.Get(modality), nullptr);
  notices.clear();
  PointAtRow(modality, 3, false);
  EXPECT_EQ(notices, Notices{"highlight DR"});
  notices.clear();
  PointAtRow(modality, 2, true);
  EXPECT_EQ(notices, (Notices{"highlight CT", "close", "select CT closing"}));
  EXPECT_EQ(Chosen(modality), "CT");
  EXPECT_EQ(DropBox::pullDown.Get(modality), nullptr);

  Window_Activate(sex);
  OpenByClick(sex);
  ASSERT_NE(DropBox::pullDown.Get(sex), nullptr);
  PointAtRow(sex, 2, false);
  notices.clear();
  Press(KeyCode::escape);
  EXPECT_EQ(notices, Notices{"close"});
  EXPECT_EQ(RowName(DropBox::currentRow.Get(sex)), "none");
  OpenByClick(sex);
  notices.clear();
  PointAtRow(sex, 1, true);
  EXPECT_EQ(notices, (Notices{"highlight Female", "close", "select Female closing"}));
  EXPECT_EQ(DropBox::GetTag(sex), 'F');
}

/* ---- The enumeration editor ---- */

bool changedClosing = false;
int changes = 0;
bool NoteChanged(Instance *, Instance *, bool closingDropDown) {
  changes++;
  changedClosing = closingDropDown;
  return true;
}

TEST_F(DropBoxTest, EnumerationEditorListsTheValuesAndWritesAChoice) {
  Class * month = eSystem_FindClass(app, "zovra::sys::Month");
  ASSERT_NE(month, nullptr);
  int value = 4;
  Instance * box = eInstance_New(DataBox::_class);
  Window::parent.Set(box, root);
  Window::size.Set(box, {120, 21});
  DataBox::Of(box)->type = month;
  DataBox::Of(box)->data = &value;
  DataBox::NotifyChanged.SetOn(box, NoteChanged);
  changes = 0;
  ASSERT_TRUE(Window::Create(box));
  Instance * editor = DataBox::Of(box)->editor;
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(eClass_IsDerived(editor->_class, DropBox::_class));
  EXPECT_EQ(Window::Of(editor)->parent, box);
  EXPECT_FALSE(DropBox::activeStipple.Get(editor));
  ASSERT_EQ(DropBox::GetRowCount(editor), 12);
  char text[MAX_F_STRING];
  std::vector<std::string> shown, expected;
  for (Instance * r = ListBox::firstRow.Get(DropBox::listBox.Get(editor)); r; r = DataRow::Of(r)->next)
    shown.push_back(CallOnGetString(month, DataRow::GetData(r, nullptr), text, nullptr, nullptr));
  for (int i = 0; i < 12; i++) expected.push_back(CallOnGetString(month, &i, text, nullptr, nullptr));
  EXPECT_EQ(shown, expected) << "the values in their registered order";
  ASSERT_NE(DropBox::currentRow.Get(editor), nullptr);
  EXPECT_EQ(*(int *)DropBox::GetData(editor, nullptr), 4);

  /* A choice writes at once. */
  Instance * list = DropBox::listBox.Get(editor);
  Instance * ninth = ListBox::firstRow.Get(list);
  for (int i = 0; i < 9; i++) ninth = DataRow::Of(ninth)->next;
  DropBox::SelectRow(editor, ninth);
  EXPECT_EQ(value, 9);
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(changedClosing);
  Window::OnKeyDown(editor, KeyCode::space, 0);
  ASSERT_NE(DropBox::pullDown.Get(editor), nullptr);
  ListBox::NotifySelect.Through(list, editor, list, ListBox::firstRow.Get(list), 0u);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(changes, 2);
  EXPECT_TRUE(changedClosing);
  /* Nothing left to save: the value was written when chosen. */
  EXPECT_FALSE(CallOnSaveEdit(month, &value, editor, nullptr));
  EXPECT_FALSE(DataBox_SaveData(box));
  Window::Destroy(box, 0);

  /* Read-only: a box that is never created, with no rows. */
  Instance * readOnly = eInstance_New(DataBox::_class);
  eInstance_IncRef(readOnly);
  Window::parent.Set(readOnly, root);
  DataBox::Of(readOnly)->type = month;
  DataBox::Of(readOnly)->data = &value;
  DataBox::Of(readOnly)->readOnly = true;
  Instance * made = Enum_OnEdit(month, &value, readOnly, readOnly, 0, 0, 0, 0, nullptr);
  ASSERT_NE(made, nullptr);
  eInstance_IncRef(made);
  EXPECT_FALSE(Window::autoCreate.Get(made));
  EXPECT_EQ(DropBox::GetRowCount(made), 0);
  EXPECT_FALSE(Window::State(made, StateFlags::created));
  Window::parent.Set(made, nullptr);
  eInstance_DecRef(made);
  eInstance_DecRef(readOnly);
}

/* ---- The anchor editor ---- */

std::string AnchorText(const Anchor & a) {
  char text[MAX_F_STRING] = {};
  Anchor_OnGetString(nullptr, &a, text, nullptr, nullptr);
  return text;
}

TEST_F(DropBoxTest, AnchorEditorButtonsGiveTheAnchorOfTheControlsPlace) {
  /* A control 100 x 50 at (40, 30) in a parent whose client area is 400 x 200. */
  Instance * parent = Live(NamedWindow::_class, root, "parent", 0, 0, 400, 200);
  Window::borderStyle.Set(parent, BorderStyle::none);
  Instance * control = Live(NamedWindow::_class, parent, "control", 40, 30, 100, 50);
  ASSERT_EQ(Window::Of(parent)->clientSize.w, 400);
  ASSERT_EQ(Window::Of(parent)->clientSize.h, 200);
  struct Click {
    bool relative;
    int edge;
  };
  struct Case {
    const char * name;
    std::vector<Click> clicks;
    const char * text;
  } cases[] = {
      /* Offsets: left 40, top 30, right 400 - 40 - 100 = 260, bottom 200 - 30 - 50 = 120; centred
         offsets 40 + 50 - 200 = -110 and 30 + 25 - 100 = -45; fractions over 400 and 200. */
      {"left", {{false, anchorLeft}}, "left = 40, vert = -45"},
      {"left and top", {{false, anchorLeft}, {false, anchorTop}}, "left = 40, top = 30"},
      {"right", {{false, anchorRight}}, "right = 260, vert = -45"},
      {"bottom", {{false, anchorBottom}}, "horz = -110, bottom = 120"},
      {"left then off", {{false, anchorLeft}, {false, anchorLeft}}, "horz = -110, vert = -45"},
      {"left relative", {{false, anchorLeft}, {false, anchorRight}, {true, anchorLeft}},
       "left = 0.1, right = 260, vert = -45"},
      {"centred at a fraction", {{true, anchorLeft}}, "horz = -0.275, vert = -45"},
      {"centred, then left", {{true, anchorLeft}, {false, anchorLeft}}, "left = 40, vert = -45"},
      {"bottom relative", {{false, anchorBottom}, {false, anchorTop}, {true, anchorBottom}},
       "horz = -110, top = 30, bottom = 0.6"},
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(c.name);
    Anchor start{};
    Instance * box = Anchor_OnEdit(AnchorClass::_class, &start, root, root, 10, 250, 200, 20, control);
    ASSERT_NE(box, nullptr);
    eInstance_IncRef(box);
    ASSERT_TRUE(DropBox::editText.Get(box));
    Window::OnKeyDown(box, KeyCode::hotKey, 0);
    Instance * pullDown = DropBox::pullDown.Get(box);
    ASSERT_NE(pullDown, nullptr);
    EXPECT_TRUE(eClass_IsDerived(pullDown->_class, AnchorEditor::_class));
    auto * d = AnchorDropBox::Of(box);
    for (const Click & k : c.clicks) {
      Instance * b = k.relative ? d->relButtons[k.edge] : d->buttons[k.edge];
      ASSERT_NE(b, nullptr);
      Window::OnLeftButtonDown(b, 1, 1, 0u);
    }
    EXPECT_EQ(AnchorText(d->anchor), c.text);
    EXPECT_STREQ(DropBox::contents.Get(box), c.text);
    /* The "centred, then left" case: both "%" buttons of the axis are off. */
    if (!strcmp(c.name, "centred, then left")) {
      EXPECT_FALSE(Button::checked.Get(d->relButtons[anchorLeft]));
      EXPECT_FALSE(Button::checked.Get(d->relButtons[anchorRight]));
    }
    /* Escape in the pull-down closes it. */
    Window::OnKeyDown(pullDown, KeyCode::escape, 0);
    EXPECT_EQ(DropBox::pullDown.Get(box), nullptr);
    Window::Destroy(box, 0);
    eInstance_DecRef(box);
  }
}

TEST_F(DropBoxTest, AnchorEditorTypedTextIsSavedOrRefreshed) {
  Anchor anchor{};
  anchor.left = {AnchorValueType::offset, {10}};
  Instance * box = Anchor_OnEdit(AnchorClass::_class, &anchor, root, root, 10, 250, 200, 20, nullptr);
  ASSERT_NE(box, nullptr);
  eInstance_IncRef(box);
  EXPECT_STREQ(DropBox::contents.Get(box), "left = 10");
  Instance * edit = DropBox::editBox.Get(box);
  const struct {
    const char * typed;
    bool saved;
    const char * after;
  } cases[] = {
      {"left = 5, right = 0.5", true, "left = 5, right = 0.5"},
      {"top = zz", false, "left = 5, right = 0.5"},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.typed);
    EditBox::contents.Set(edit, c.typed);
    Window::modifiedDocument.Set(edit, true);
    EXPECT_TRUE(Anchor_OnSaveEdit(AnchorClass::_class, &anchor, box, nullptr));
    EXPECT_EQ(AnchorText(AnchorDropBox::Of(box)->anchor), c.after);
    EXPECT_STREQ(DropBox::contents.Get(box), c.after);
  }
  EXPECT_FALSE(Anchor_OnSaveEdit(AnchorClass::_class, &anchor, box, nullptr)) << "nothing typed since";
  Window::Destroy(box, 0);
  eInstance_DecRef(box);
}

/* ---- Fuzz ---- */

/* Random typed and pasted texts into an editable box, among openings, closings, choices, Enter,
   Escape, Tab and SelectRow: every confirmation reports the text once, the box's choice and the
   list's agree, and no block is left behind. */
TEST_F(DropBoxTest, FuzzTypedTextsAmongOpeningsAndChoices) {
  fuzz::Run(60, [&](fuzz::Rng & rng, uint64_t input) {
    if (input == 0) { /* what a first box loads once (fonts, the edit box's menus) is not a leak */
      Instance * first = MakeBox({"Alpha"}, true, true);
      Window_Activate(DropBox::editBox.Get(first));
      Window::OnKeyDown(first, KeyCode::hotKey, 0);
      Window::OnKeyDown(first, KeyCode::hotKey, 0);
      Window::Destroy(first, 0);
      boxes.pop_back();
      eInstance_DecRef(first);
    }
    const int liveBefore = LivePooledBlocks();
    {
      Instance * box = MakeBox({"Alpha", "Beta", "Gamma"}, rng.OneIn(2), true);
      Instance * edit = DropBox::editBox.Get(box);
      Window_Activate(edit);
      for (int step = 0; step < 24; step++) {
        notices.clear();
        switch (rng.Below(8)) {
          case 0: {
            std::string text;
            const int n = (int)rng.Below(12);
            for (int i = 0; i < n; i++) text += (char)(rng.OneIn(4) ? rng.Byte() : 'a' + rng.Below(26));
            if (!Window::State(edit, StateFlags::active)) Window_Activate(edit);
            EditBox_PutS(edit, text.c_str());
            break;
          }
          case 1: Press(KeyCode::enter); break;
          case 2: Press(KeyCode::escape); break;
          case 3: Press(KeyCode::tab); break;
          case 4: Window::OnLeftButtonDown(DropBox::Of(box)->button, 1, 1, 0u); break;
          case 5: DropBox::SelectRow(box, rng.OneIn(4) ? nullptr : Row(box, (int)rng.Below(3))); break;
          case 6:
            if (DropBox::pullDown.Get(box)) ListChooses(box, Row(box, (int)rng.Below(3)));
            break;
          case 7: Window::OnKeyDown(box, rng.OneIn(2) ? KeyCode::hotKey : KeyCode::down, 0); break;
        }
        int texts = 0;
        for (const std::string & n : notices) texts += n.rfind("text ", 0) == 0;
        EXPECT_LE(texts, 1) << "a text handed over once";
        Chosen(box);
        if (::testing::Test::HasFailure()) return;
      }
      Window::Destroy(box, 0);
      boxes.pop_back();
      eInstance_DecRef(box);
    }
    EXPECT_EQ(LivePooledBlocks(), liveBefore) << "blocks left by the box";
  });
}

}  // namespace
