/* The edit box in a window on the Test driver: the clipboard, the "Edit" menu merged into the
   window's bar and its states, the right-click menu, the focus (Tab into a field selects it all,
   leaving it changed tells the master once), and the mouse: clicks, Shift+clicks, double clicks
   and dragging the selection. */
#include <cstring>
#include <string>
#include <vector>

#include "gui/controls/editBox.h"
#include "gui/controls/menu.h"
#include "gui/controls/popupMenu.h"
#include "gui/core/control.h"
#include "gui/core/key.h"
#include "gui/dialogs/findDialog.h"
#include "gui/dialogs/replaceDialog.h"
#include "tests/gui/guiFixture.h"

using namespace zovra::com;
using namespace zovra::gui;
using namespace zovra::gui::controls;
using zovra::gui::testing::TestDriver;

namespace {

using LineList = std::vector<std::string>;

int modifiedNotices;
bool refuseModified; /* the master refuses the change it is told of */
bool NoteModified(Instance *, Instance *) {
  modifiedNotices++;
  return !refuseModified;
}

class EditBoxInputTest : public GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    StartGui(true);
    /* The edit boxes' search settings are the process's: a program starts with nothing searched. */
    editBoxSearch = {};
    modifiedNotices = 0;
    refuseModified = false;
    root = Window::New();
    eInstance_IncRef(root);
    Window::borderStyle.Set(root, BorderStyle::sizable);
    Window::position.Set(root, {20, 20});
    Window::size.Set(root, {400, 300});
    Window::tabCycle.Set(root, true);
    Window::mergeMenus.Set(root, true);
    Instance * bar = Menu::New();
    Instance * file = Menu::New();
    Menu::text.Set(file, "File");
    Menu::parent.Set(file, bar);
    Window::menu.Set(root, bar);
    Window::hasMenuBar.Set(root, true);
    ASSERT_TRUE(Window::Create(root));
  }
  void TearDown() override {
    for (auto it = held.rbegin(); it != held.rend(); ++it) eInstance_DecRef(*it);
    held.clear();
    if (!Window::State(root, StateFlags::destroyed)) Window::Destroy(root, 0);
    eInstance_DecRef(root);
    GuiFixture::TearDown();
  }
  Instance * MakeBox(int x, int y, int w, int h, bool multiLine) {
    Instance * box = EditBox::New();
    eInstance_IncRef(box);
    held.push_back(box);
    Window::parent.Set(box, root);
    Window::master.Set(box, root);
    Window::position.Set(box, {x, y});
    Window::size.Set(box, {w, h});
    EditBox::multiLine.Set(box, multiLine);
    EditBox::NotifyModified.SetOn(box, NoteModified);
    EXPECT_TRUE(Window::Create(box));
    return box;
  }
  static EditBox::Data * D(Instance * box) { return EditBox::Of(box); }
  static LineList Lines(Instance * box) {
    LineList lines;
    for (auto * l = (EditLine *)D(box)->lines.first; l; l = l->next) lines.emplace_back(l->buffer, (size_t)l->count);
    return lines;
  }
  static std::string Text(Instance * box) {
    std::string text;
    for (const std::string & l : Lines(box)) text += l + "\n";
    if (!text.empty()) text.pop_back();
    return text;
  }
  static void Select(Instance * box, int y1, int x1, int y2, int x2) {
    auto line = [&](int y) {
      auto * l = (EditLine *)D(box)->lines.first;
      for (int i = 0; l && i < y; i++) l = l->next;
      return l;
    };
    EditBox_Select(box, line(y1), y1, x1, line(y2), y2, x2);
  }
  bool Press(zovra::gui::Key key, unichar ch = 0) { return Window::KeyMessage(root, Window::OnKeyDown, key, ch); }
  /* The items of the "Edit" menu as the bar shows them: text up to the tab, and '-' for a
     disabled one. */
  static std::string States(Instance * menu) {
    std::string out;
    for (auto * l = (ItemPtr *)Menu::Of(menu)->items.first; l; l = l->next) {
      auto * item = MenuItem::Of(l->item);
      if (item->isDivider || !item->text) continue;
      if (!out.empty()) out += ", ";
      out += (item->disabled ? "-" : "") + std::string(item->text, strcspn(item->text, "\t"));
      if (item->checked) out += "*";
    }
    return out;
  }
  Instance * BarEditMenu() { return Menu::FindMenu(Window::Of(root)->menu, "Edit"); }

  Instance * root = nullptr;
  std::vector<Instance *> held;
};

TEST_F(EditBoxInputTest, CopyPutsLinesJoinedByCrLfAndPasteGivesThemBack) {
  Instance * box = MakeBox(10, 10, 200, 100, true);
  EditBox_AddS(box, "ab\ncd");
  Select(box, 0, 1, 1, 1);
  EditBox_Copy(box);
  EXPECT_EQ(TestDriver().clipboard, "b\r\nc");
  EditBox_GoToPosition(box, nullptr, 1, 2);
  EditBox_Paste(box);
  EXPECT_EQ(Lines(box), (LineList{"ab", "cdb", "c"}));
  /* Cut takes the selection away; an empty selection copies nothing. */
  Select(box, 0, 0, 0, 2);
  EditBox_Cut(box);
  EXPECT_EQ(TestDriver().clipboard, "ab");
  EXPECT_EQ(Lines(box), (LineList{"", "cdb", "c"}));
  EditBox_Copy(box);
  EXPECT_EQ(TestDriver().clipboard, "ab");
  /* A lone CR and a tab pasted into a single-line field. */
  Instance * field = MakeBox(10, 150, 158, 19, false);
  TestDriver().clipboard = "M\xC3\xBCller^\xC5\x81ukasz\r\tx";
  TestDriver().clipboardHasText = true;
  EditBox_Paste(field);
  EXPECT_EQ(Text(field), "M\xC3\xBCller^\xC5\x81ukasz\tx");
}

TEST_F(EditBoxInputTest, KeysReachTheFocusedBoxThroughTheWindow) {
  Instance * box = MakeBox(10, 10, 200, 100, true);
  ASSERT_TRUE(Window_Activate(box));
  Press(KeyCode::a, 'a');
  Press(KeyCode::a, 0x1F600);
  Press(KeyModifier::shift | KeyCode::left);
  Press(KeyModifier::ctrl | KeyCode::c);
  EXPECT_EQ(TestDriver().clipboard, "\xF0\x9F\x98\x80");
  Press(KeyModifier::ctrl | KeyCode::a);
  Press(KeyModifier::ctrl | KeyCode::x);
  EXPECT_EQ(TestDriver().clipboard, "a\xF0\x9F\x98\x80");
  EXPECT_EQ(Text(box), "");
  Press(KeyModifier::ctrl | KeyCode::v);
  Press(KeyModifier::ctrl | KeyCode::v);
  EXPECT_EQ(Text(box),
            "a\xF0\x9F\x98\x80"
            "a\xF0\x9F\x98\x80");
  /* A master's NotifyKeyDown answering false keeps the key from the box. */
  EditBox::NotifyKeyDown.SetOn(box, [](Instance *, Instance *, uint32, unichar) { return false; });
  Press(KeyCode::b, 'b');
  EXPECT_EQ(Text(box),
            "a\xF0\x9F\x98\x80"
            "a\xF0\x9F\x98\x80");
}

TEST_F(EditBoxInputTest, TheEditMenuJoinsTheBarAndFollowsSelectionHistoryAndReadOnly) {
  Instance * other = MakeBox(10, 150, 158, 19, false);
  Instance * box = MakeBox(10, 10, 200, 100, true);
  ASSERT_TRUE(Window_Activate(box));
  Instance * edit = BarEditMenu();
  ASSERT_NE(edit, nullptr) << "the box's menu is merged into the bar";
  EXPECT_EQ(Menu::Of(edit)->hotKey, KeyCode::e);
  EXPECT_EQ(States(edit),
            "-Cut, -Copy, Paste, -Delete, Select All, -Undo, -Redo, Find Previous, Find Next, Find..., "
            "Replace..., Go To..., Insert Tabs");
  Press(KeyCode::a, 'a');
  Press(KeyCode::b, 'b');
  Press(KeyModifier::shift | KeyCode::left);
  EXPECT_EQ(States(edit),
            "Cut, Copy, Paste, Delete, Select All, Undo, -Redo, Find Previous, Find Next, Find..., "
            "Replace..., Go To..., Insert Tabs");
  Press(KeyModifier::ctrl | KeyCode::z);
  EXPECT_EQ(States(edit),
            "-Cut, -Copy, Paste, -Delete, Select All, Undo, Redo, Find Previous, Find Next, Find..., "
            "Replace..., Go To..., Insert Tabs");
  EditBox::readOnly.Set(box, true);
  EditBox::useTab.Set(box, true);
  Select(box, 0, 0, 0, 1);
  EXPECT_EQ(States(edit),
            "-Cut, Copy, -Paste, -Delete, Select All, Undo, Redo, Find Previous, Find Next, Find..., "
            "Replace..., Go To..., Insert Tabs*");
  /* Texts, hot keys and accelerators of the items; every item answers. */
  struct Item {
    const char * text;
    zovra::gui::Key hotKey, accelerator;
  };
  const Item items[] = {{"Cut\tCtrl+X", KeyCode::t, 0},
                        {"Copy\tCtrl+C", KeyCode::c, 0},
                        {"Paste\tCtrl+V", KeyCode::p, 0},
                        {"Delete\tDel", KeyCode::d, 0},
                        {"Select All\tCtrl+A", KeyCode::a, 0},
                        {"Undo\tCtrl+Z", KeyCode::u, 0},
                        {"Redo\tCtrl+Y", KeyCode::o, 0},
                        {"Find Previous\tShift-F3", KeyCode::e, PredefinedKey::shiftF3},
                        {"Find Next\tF3", KeyCode::n, KeyCode::f3},
                        {"Find...\tCtrl+F", KeyCode::f, PredefinedKey::ctrlF},
                        {"Replace...\tCtrl+R", KeyCode::r, PredefinedKey::ctrlR},
                        {"Go To...\tCtrl+G", KeyCode::g, PredefinedKey::ctrlG},
                        {"Insert Tabs", KeyCode::i, 0}};
  size_t i = 0;
  for (auto * l = (ItemPtr *)Menu::Of(edit)->items.first; l; l = l->next) {
    auto * item = MenuItem::Of(l->item);
    if (item->isDivider) continue;
    ASSERT_LT(i, std::size(items));
    EXPECT_STREQ(item->text, items[i].text);
    EXPECT_EQ(item->hotKey, items[i].hotKey) << items[i].text;
    EXPECT_EQ(item->accelerator, items[i].accelerator) << items[i].text;
    EXPECT_TRUE(MenuItem::NotifySelect.Through(l->item, box, l->item, 0u)) << items[i].text;
    i++;
  }
  EXPECT_EQ(i, std::size(items));
  /* The find and replace items opened their dialogs, each modal over the one before (Find Next and
     Find Previous too, with nothing searched yet); they are closed again. */
  std::vector<Instance *> dialogs;
  for (Instance * c = (Instance *)Window::Of(Gui()->desktop)->children.first; c; c = Window::Of(c)->next)
    if (!Window::State(c, StateFlags::destroyed) &&
        (eClass_IsDerived(c->_class, zovra::gui::dialogs::FindDialog::_class) ||
         eClass_IsDerived(c->_class, zovra::gui::dialogs::ReplaceDialog::_class)))
      dialogs.push_back(c);
  EXPECT_EQ(dialogs.size(), 4u);
  for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it) Window::Destroy(*it, 0);
  /* Insert Tabs sets useTab to its check mark. */
  EXPECT_TRUE(EditBox::useTab.Get(box));
  /* Another box taking the focus takes the bar's "Edit" with it: its own items show. */
  ASSERT_TRUE(Window_Activate(other));
  edit = BarEditMenu();
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(States(edit),
            "-Cut, -Copy, Paste, -Delete, Select All, -Undo, -Redo, Find Previous, Find Next, Find..., "
            "Replace..., Go To..., Insert Tabs");
}

TEST_F(EditBoxInputTest, TabIntoAFieldSelectsItAllAndLeavingItChangedTellsTheMasterOnce) {
  Instance * first = MakeBox(10, 10, 158, 19, false);
  Instance * second = MakeBox(10, 40, 158, 19, false);
  EditBox::contents.Set(second, "Doe^John");
  ASSERT_TRUE(Window_Activate(first));
  Press(KeyCode::x, 'x');
  EXPECT_EQ(modifiedNotices, 0);
  EXPECT_FALSE(Press(KeyCode::tab));
  ASSERT_EQ(Window::Of(root)->activeChild, second);
  EXPECT_EQ(modifiedNotices, 1);
  EXPECT_EQ(D(second)->selX, 0);
  EXPECT_EQ(D(second)->x, 8);
  EXPECT_EQ(D(first)->x, 0) << "a field left goes back to its start";
  /* Typing replaces the selected text; leaving unchanged tells nothing. */
  Press(KeyCode::s, 'S');
  EXPECT_EQ(Text(second), "S");
  Press(KeyModifier::shift | KeyCode::tab);
  EXPECT_EQ(modifiedNotices, 2);
  Press(KeyCode::tab);
  Press(KeyCode::tab);
  EXPECT_EQ(modifiedNotices, 2);
}

TEST_F(EditBoxInputTest, RightClickOpensThePopUpWithTheSelectionsStates) {
  Instance * box = MakeBox(10, 10, 200, 100, true);
  ASSERT_TRUE(Window_Activate(box));
  EditBox_AddS(box, "abc");
  Select(box, 0, 0, 0, 2);
  Window::OnRightButtonDown(box, 30, 5, 0);
  Window::OnRightButtonUp(box, 30, 5, 0);
  Instance * popup = nullptr;
  for (Instance * c = (Instance *)Window::Of(Gui()->desktop)->children.first; c; c = Window::Of(c)->next)
    if (eClass_IsDerived(c->_class, PopupMenu::_class) && Window::Of(c)->master == box) popup = c;
  ASSERT_NE(popup, nullptr);
  Instance * menu = PopupMenu::Of(popup)->menu;
  EXPECT_EQ(States(menu), "Cut, Copy, Paste, Delete, Select All");
  /* Its Cut runs on the box. */
  auto * first = (ItemPtr *)Menu::Of(menu)->items.first;
  MenuItem::NotifySelect.Through(first->item, box, first->item, 0u);
  EXPECT_EQ(Text(box), "c");
  EXPECT_EQ(TestDriver().clipboard, "ab");
  Window::Destroy(popup, 0);
  /* Read-only: only Copy (with a selection) and Select All. */
  EditBox::readOnly.Set(box, true);
  Select(box, 0, 0, 0, 1);
  Window::OnRightButtonDown(box, 30, 5, 0);
  Window::OnRightButtonUp(box, 30, 5, 0);
  popup = nullptr;
  for (Instance * c = (Instance *)Window::Of(Gui()->desktop)->children.first; c; c = Window::Of(c)->next)
    if (eClass_IsDerived(c->_class, PopupMenu::_class) && Window::Of(c)->master == box &&
        !Window::State(c, StateFlags::destroyed))
      popup = c;
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(States(PopupMenu::Of(popup)->menu), "-Cut, Copy, -Paste, -Delete, Select All");
}

}  // namespace

namespace {

/* Every character 8 pixels wide, rows 13 high. */
void FixedExtent(Instance *, zovra::gfx::Font, const char * text, int length, int * width, int * height) {
  int chars = 0;
  for (int i = 0; i < length; i++)
    if (((unsigned char)text[i] & 0xC0) != 0x80) chars++;
  if (width) *width = chars * 8;
  if (height) *height = 13;
}

class EditBoxMouseTest : public EditBoxInputTest {
 protected:
  Instance * FixedBox(const char * text) {
    Instance * box = MakeBox(10, 10, 300, 200, true);
    D(box)->FontExtent = FixedExtent;
    D(box)->space = {8, 13};
    EditBox::contents.Set(box, "");
    EditBox_AddS(box, text);
    return box;
  }
  /* The middle of character `column` of row `row`, in client pixels (text starts 3 right). */
  static int X(int column) { return 3 + column * 8 + 4; }
  static int Y(int row) { return row * 13 + 6; }
};

TEST_F(EditBoxMouseTest, ClicksDoubleClicksAndDrops) {
  Instance * box = FixedBox("abc\ndef\nghi\njkl");
  struct Click {
    const char * what;
    int x, y;
    uint32 mods;
    std::pair<int, int> anchor, caret;
  };
  const Click clicks[] = {
      {"left half of a character: before it", 3 + 2 * 8 + 3, Y(1), 0, {1, 2}, {1, 2}},
      {"right half: after it", 3 + 2 * 8 + 5, Y(1), 0, {1, 3}, {1, 3}},
      {"left of the text: offset 0", 0, Y(2), 0, {2, 0}, {2, 0}},
      {"Shift extends from the anchor", X(1), Y(0), ModifierFlag::shift, {2, 0}, {0, 1}},
  };
  for (const Click & c : clicks) {
    SCOPED_TRACE(c.what);
    Window::OnLeftButtonDown(box, c.x, c.y, c.mods);
    Window::OnLeftButtonUp(box, c.x, c.y, c.mods);
    EXPECT_EQ(std::make_pair(D(box)->selY, D(box)->selX), c.anchor);
    EXPECT_EQ(std::make_pair(D(box)->y, D(box)->x), c.caret);
  }
  /* Dragging "bc\ndef\ng" onto the 'k' of the last line: the target crosses the deletion and the
     text lands before the 'k'. */
  Select(box, 0, 1, 2, 1);
  Window::OnLeftButtonDown(box, X(2), Y(0), 0);
  EXPECT_TRUE(D(box)->mouseMove);
  Window::OnMouseMove(box, 3 + 8, Y(3), 0);
  Window::OnLeftButtonUp(box, 3 + 8, Y(3), 0);
  EXPECT_EQ(Lines(box), (LineList{"ahi", "jbc", "def", "gkl"}));
  EditBox_Undo(box);
  EXPECT_EQ(Lines(box), (LineList{"ahi", "jkl"}));
  EditBox_Undo(box);
  EXPECT_EQ(Lines(box), (LineList{"abc", "def", "ghi", "jkl"}));
  /* Dropped inside the selection: only the caret moves. */
  Select(box, 0, 0, 0, 3);
  Window::OnLeftButtonDown(box, X(1), Y(0), 0);
  Window::OnMouseMove(box, X(2) - 2, Y(0), 0);
  Window::OnLeftButtonUp(box, X(2) - 2, Y(0), 0);
  EXPECT_EQ(Lines(box), (LineList{"abc", "def", "ghi", "jkl"}));
  EXPECT_EQ(std::make_pair(D(box)->y, D(box)->x), std::make_pair(0, 2));
  EXPECT_EQ(std::make_pair(D(box)->selY, D(box)->selX), std::make_pair(0, 2));
}

TEST_F(EditBoxMouseTest, DoubleClickSelectsAWholeIdentifier) {
  Instance * box = FixedBox("x = ab_12c + 1");
  Window::OnLeftDoubleClick(box, X(6), Y(0), 0);
  EXPECT_EQ(std::make_pair(D(box)->selX, D(box)->x), std::make_pair(4, 10));
  Window::OnLeftButtonUp(box, X(6), Y(0), 0);
  /* A space selects nothing. */
  EditBox_GoToPosition(box, nullptr, 0, 0);
  Window::OnLeftDoubleClick(box, X(1), Y(0), 0);
  EXPECT_EQ(std::make_pair(D(box)->selX, D(box)->x), std::make_pair(0, 0));
}

/* A master refusing the change leaves it pending and the focus in the field: the flag stays set,
   the next field does not become active too, and the change is told again the next time the
   field is left; once accepted it is told no more. SetModified with a refusal leaves the flag
   set. */
TEST_F(EditBoxInputTest, ARefusedChangeStaysPending) {
  Instance * first = MakeBox(10, 10, 158, 19, false);
  Instance * second = MakeBox(10, 40, 158, 19, false);
  ASSERT_TRUE(Window_Activate(first));
  Press(KeyCode::x, 'x');
  refuseModified = true;
  Press(KeyCode::tab);
  EXPECT_EQ(modifiedNotices, 1);
  EXPECT_TRUE(D(first)->modified);
  EXPECT_EQ(Text(first), "x");
  EXPECT_EQ(Window::Of(root)->activeChild, first);
  EXPECT_TRUE(Window::State(first, StateFlags::active));
  EXPECT_FALSE(Window::State(second, StateFlags::active)) << "one active field";
  EXPECT_FALSE(Window_Activate(second));
  EXPECT_EQ(modifiedNotices, 2);
  EXPECT_TRUE(Window::State(first, StateFlags::active));
  EXPECT_FALSE(Window::State(second, StateFlags::active));
  refuseModified = false;
  ASSERT_TRUE(Window_Activate(first));
  ASSERT_TRUE(Window_Activate(second));
  EXPECT_EQ(modifiedNotices, 3);
  EXPECT_FALSE(D(first)->modified);
  ASSERT_TRUE(Window_Activate(first));
  ASSERT_TRUE(Window_Activate(second));
  EXPECT_EQ(modifiedNotices, 3);

  refuseModified = true;
  EditBox_SetModified(second, true);
  EXPECT_EQ(modifiedNotices, 4);
  EXPECT_TRUE(D(second)->modified);
  EditBox_SetModified(second, false);
  EXPECT_EQ(modifiedNotices, 4);
  EXPECT_FALSE(D(second)->modified);
}

}  // namespace
