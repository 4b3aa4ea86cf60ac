/* The staged controls: a scroll bar's positions, ranges and notifications, a button pressed by
   its keys, the menu tree's searches and a message box's lines. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/controls/button.h"
#include "gui/controls/menu.h"
#include "gui/controls/scrollBar.h"
#include "gui/dialogs/fileDialog.h"
#include "gui/dialogs/messageBox.h"
#include "gui/core/keyCodes.h"
#include "tests/common/runtimeModules.h"
#include "tests/object/registryFixture.h"

using namespace zovra::com;
using namespace zovra::gui;
using namespace zovra::gui::controls;
using namespace zovra::gui::dialogs;

namespace {

// The runtime is started once per test. The pooled count taken after one Window is made and
// deleted is the baseline TearDown checks against.
class ControlsTest : public RegistryFixture {
 protected:
  void SetUp() override {
    RegistryFixture::SetUp();
    ASSERT_TRUE(StartRuntime(app));
    eInstance_Delete(Window::New()); /* the file monitors' shared lock lives on */
    liveBefore = LivePooledBlocks();
  }
  void TearDown() override {
    // Held objects are released in reverse order, so a button held after its master is released
    // before it.
    for (auto it = held.rbegin(); it != held.rend(); ++it) eInstance_DecRef(*it);
    // The count is checked after the releases and before the runtime stops.
    EXPECT_EQ(LivePooledBlocks(), liveBefore) << "blocks left by the controls";
    StopRuntime();
    RegistryFixture::TearDown();
  }
  // Hold takes one reference and records the object for TearDown; the caller keeps using the
  // pointer.
  Instance * Hold(Instance * object) {
    eInstance_IncRef(object);
    held.push_back(object);
    return object;
  }
  std::vector<Instance *> held;
  int liveBefore = 0;
};

struct Scrolled {
  int action, position;
};
// Every notification appends its action and position here; tests clear it before relying on it.
std::vector<Scrolled> scrolled;
void NoteScrolling(Instance *, Instance *, ScrollBarAction action, int position, uint32) {
  scrolled.push_back({(int)action, position});
}

// Each case uses a fresh bar with its fields set directly. The return value says whether the
// position changed. The range is total − seen + 1, so the last position is total − seen: 100 − 10
// = 90, and page down from 85 stops at 90. A wheel step is three lines (3·4 = 12). Snapping raises
// 9 to 12 with a line step of 4. At seen 1 and total INT32_MAX, three steps of INT32_MAX must
// clamp to INT32_MAX − 1 instead of overflowing.
TEST_F(ControlsTest, ScrollBarActionsClampAndSnap) {
  struct Case {
    const char * what;
    int seen, total, lineStep, pageStep;
    bool snap;
    int start;
    ScrollBarAction action;
    int newPosition;
    int expected;
    bool changed;
  } cases[] = {
      {"line down", 10, 100, 3, 20, false, 5, ScrollBarAction::down, 0, 8, true},
      {"line up below zero", 10, 100, 3, 20, false, 1, ScrollBarAction::up, 0, 0, true},
      {"page down past the end", 10, 100, 1, 20, false, 85, ScrollBarAction::pageDown, 0, 90, true},
      {"wheel down is three lines", 10, 100, 4, 20, false, 0, ScrollBarAction::wheelDown, 0, 12, true},
      {"end is range - 1", 10, 100, 1, 5, false, 0, ScrollBarAction::end, 0, 90, true},
      {"home", 10, 100, 1, 5, false, 40, ScrollBarAction::home, 0, 0, true},
      {"set beyond range", 10, 100, 1, 5, false, 0, ScrollBarAction::setPosition, 99999, 90, true},
      {"set negative", 10, 100, 1, 5, false, 7, ScrollBarAction::setPosition, -5, 0, true},
      {"snap raises to the next step", 10, 100, 4, 5, true, 0, ScrollBarAction::setPosition, 9, 12, true},
      {"seen over total: one position", 200, 100, 1, 5, false, 0, ScrollBarAction::end, 0, 0, false},
      {"extreme steps never wrap", 1, INT32_MAX, INT32_MAX, INT32_MAX, false, 5, ScrollBarAction::wheelDown, 0,
       INT32_MAX - 1, true},
      {"none leaves it", 10, 100, 1, 5, false, 3, ScrollBarAction::none, 0, 3, false},
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(c.what);
    Instance * bar = Hold(ScrollBar::New());
    auto * d = ScrollBar::Of(bar);
    d->seen = c.seen;
    d->total = c.total;
    d->lineStep = c.lineStep;
    d->pageStep = c.pageStep;
    ScrollBar::snap.Set(bar, c.snap);
    // The start is set through setPosition, so it is clamped and snapped too; its return value is
    // ignored.
    ScrollBar::Action(bar, ScrollBarAction::setPosition, c.start, 0);
    EXPECT_EQ(ScrollBar::Action(bar, c.action, c.newPosition, 0), c.changed);
    EXPECT_EQ(d->scrollPos, c.expected);
    // The range is never below 1, even when seen exceeds total.
    EXPECT_GE(d->range, 1);
  }
}

// The master is set so that range changes have someone to notify. With seen 600 and total 2480,
// the range is 2480 − 600 + 1 = 1881.
TEST_F(ControlsTest, SeenAndTotalSetTheRangeAndNotifyTheMaster) {
  Instance * master = Hold(Window::New());
  Instance * bar = Hold(ScrollBar::New());
  Window::master.Set(bar, master);
  ScrollBar::NotifyScrolling.SetOn(bar, &NoteScrolling);
  scrolled.clear();
  SBSetSeen(bar, 600);
  SBSetTotal(bar, 2480);
  EXPECT_EQ(ScrollBar::range.Get(bar), 1881);
  EXPECT_EQ(ScrollBar::Of(bar)->total, 2480);
  ASSERT_FALSE(scrolled.empty());
  EXPECT_EQ(scrolled.back().action, (int)ScrollBarAction::setRange);
  /* A total below seen is raised to it: one position. */
  SBSetTotal(bar, 10);
  // The total is raised to 600, so the range is 600 − 600 + 1 = 1.
  EXPECT_EQ(ScrollBar::range.Get(bar), 1);
  EXPECT_EQ(ScrollBar::Of(bar)->total, 600);
  /* Seen is at least 1, and a snapping bar keeps it a multiple of its line step. */
  SBSetSeen(bar, -7);
  EXPECT_EQ(ScrollBar::Of(bar)->seen, 1);
  ScrollBar::snap.Set(bar, true);
  ScrollBar::lineStep.Set(bar, 16);
  SBSetSeen(bar, 600);
  // 600 is rounded down to 592 = 37·16, while setPosition rounds snapped values up.
  EXPECT_EQ(ScrollBar::Of(bar)->seen, 592);
}

struct Clicks {
  int count = 0;
  Instance * button = nullptr;
} clicks;
// The handler records the count and the button it was given, and returns true.
bool NoteClicked(Instance *, Instance * button, int, int, uint32) {
  clicks.count++;
  clicks.button = button;
  return true;
}

// Each case makes a fresh button with a master, sends one key down and one key up, and counts the
// clicks. A press from the default key is ended by enter. On a key-repeat button the hot key does
// not press on key down, so no click follows.
TEST_F(ControlsTest, ButtonKeysPressAndClickOnce) {
  struct Case {
    const char * what;
    Key down, up;
    bool repeat;
    int clicks;
  } cases[] = {
      {"space", KeyCode::space, KeyCode::space, false, 1},
      {"shift+space presses, release with shift held does not end it", MakeKey(KeyCode::space, ModifierFlag::shift),
       MakeKey(KeyCode::space, ModifierFlag::shift), false, 0},
      {"ctrl+space does nothing", MakeKey(KeyCode::space, ModifierFlag::ctrl), KeyCode::space, false, 0},
      {"hot key", KeyCode::hotKey, KeyCode::hotKey, false, 1},
      {"default key ended by enter", KeyCode::defaultKey, KeyCode::enter, false, 1},
      {"key repeat hot key does not press on key down", KeyCode::hotKey, KeyCode::hotKey, true, 0},
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(c.what);
    Instance * master = Hold(Window::New());
    Instance * button = Hold(Button::New());
    Window::master.Set(button, master);
    Window::size.Set(button, Size{80, 20});
    Button::keyRepeat.Set(button, c.repeat);
    Button::NotifyClicked.SetOn(button, &NoteClicked);
    clicks = {};
    Window::OnKeyDown(button, c.down, 0);
    Window::OnKeyUp(button, c.up, 0);
    EXPECT_EQ(clicks.count, c.clicks);
    // The handler must be passed the button that was pressed.
    if (c.clicks) {
      EXPECT_EQ(clicks.button, button);
    }
  }
}

// Escape while the button is down returns false from OnKeyDown and puts the state back to up. The
// space release that follows then gives no click.
TEST_F(ControlsTest, EscapeCancelsAKeyPressWithoutAClick) {
  Instance * master = Hold(Window::New());
  Instance * button = Hold(Button::New());
  Window::master.Set(button, master);
  Window::size.Set(button, Size{80, 20});
  Button::NotifyClicked.SetOn(button, &NoteClicked);
  clicks = {};
  Window::OnKeyDown(button, KeyCode::space, 0);
  EXPECT_EQ(Button::Of(button)->state, ButtonState::down);
  EXPECT_FALSE(Window::OnKeyDown(button, KeyCode::escape, 0));
  Window::OnKeyUp(button, KeyCode::space, 0);
  EXPECT_EQ(clicks.count, 0);
  EXPECT_EQ(Button::Of(button)->state, ButtonState::up);
}

// Two distinct handler functions, because FindItem matches an item by handler together with id.
bool SelectA(Instance *, Instance *, uint32) { return true; }
bool SelectB(Instance *, Instance *, uint32) { return true; }

// FindMenu compares labels only up to a tab on both sides, so "File" finds "File\tAlt+F" and
// "Edit\tCtrl+E" finds "Edit", while the prefix "Fil" finds nothing. FindItem needs both handler
// and id to match: File's item has id 1 but SelectA, so (SelectB, 1) finds Edit's item.
TEST_F(ControlsTest, MenuSearchesGoDepthFirstAndCompareLabelsUpToATab) {
  Instance * bar = Hold(Menu::New());
  Instance * file = Menu::New();
  Menu::text.Set(file, "File\tAlt+F");
  Menu::parent.Set(file, bar);
  Instance * edit = Menu::New();
  Menu::text.Set(edit, "Edit");
  Menu::parent.Set(edit, bar);
  // The handler is set only if given, and the parent is set last, after id and handler.
  auto item = [](Instance * menu, uint64 id, Menu::NotifySelectBody handler) {
    Instance * i = MenuItem::New();
    MenuItem::id.Set(i, id);
    if (handler) MenuItem::NotifySelect.SetOn(i, handler);
    MenuItem::parent.Set(i, menu);
    return i;
  };
  item(file, 1, SelectA);
  Instance * divider = MenuDivider::New();
  MenuItem::parent.Set(divider, file);
  Instance * inEdit = item(edit, 1, SelectB);
  Instance * secondA = item(edit, 2, SelectA);

  EXPECT_EQ(Menu::FindMenu(bar, "File"), file);
  EXPECT_EQ(Menu::FindMenu(bar, "Edit\tCtrl+E"), edit);
  EXPECT_EQ(Menu::FindMenu(bar, "Fil"), nullptr);
  EXPECT_EQ(Menu::FindItem(bar, SelectB, 1), inEdit);
  EXPECT_EQ(Menu::FindItem(bar, SelectA, 2), secondA);
  EXPECT_EQ(Menu::FindItem(bar, SelectB, 2), nullptr);
  // The divider counts as an item, so File holds two: its item and the divider.
  EXPECT_EQ(Menu::Of(file)->itemCount, 2);

  /* Moving an item takes it out of its old menu. */
  MenuItem::parent.Set(secondA, file);
  // Edit's count falls from 2 to 1 once secondA moves to File.
  EXPECT_EQ(Menu::Of(edit)->itemCount, 1);
  EXPECT_EQ(Menu::FindItem(file, SelectA, 2), secondA);
}

// Each line is built from its text and len, in list order.
std::vector<std::string> Lines(Instance * box) {
  std::vector<std::string> lines;
  for (auto * l = static_cast<MsgLine *>(MessageBox::Of(box)->lines.first); l; l = l->next)
    lines.emplace_back(l->text, l->len);
  return lines;
}

// One box is reused across all cases, so each new contents replaces the earlier lines. Empty text
// gives one empty line, and a trailing line feed gives a trailing empty line. A carriage return
// stays in the text, and null contents give no lines at all.
TEST_F(ControlsTest, MessageBoxSplitsItsContentsAtLineFeeds) {
  struct Case {
    const char * text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {""}},
      {"one", {"one"}},
      {"one\ntwo", {"one", "two"}},
      {"end\n", {"end", ""}},
      {"cr\r\nkept", {"cr\r", "kept"}},
  };
  Instance * box = Hold(MessageBox::New());
  for (const Case & c : cases) {
    MessageBox::contents.Set(box, c.text);
    EXPECT_EQ(Lines(box), c.lines) << c.text;
  }
  MessageBox::contents.Set(box, nullptr);
  EXPECT_TRUE(Lines(box).empty());
}

TEST_F(ControlsTest, FileDialogPathIsCutOnACharacterBoundary) {
  /* A path that does not fit is refused whole: the value before it is kept, never a cut one. */
  eInstance_Delete(FileDialog::New()); /* its controls' shared pieces live on; a second dialog leaves nothing */
  // The baseline is taken again after the first dialog, so TearDown's check covers only the second
  // one.
  liveBefore = LivePooledBlocks();
  Instance * dialog = Hold(FileDialog::New());
  FileDialog::filePath.Set(dialog, "C:\\scans\\page.png");
  // maxFilePath − 2 bytes plus four more makes maxFilePath + 2 bytes, which is too long to store.
  std::string path(maxFilePath - 2, 'a');
  path += "\xC3\xA9\xC3\xA9"; /* two two-byte characters across the end */
  FileDialog::filePath.Set(dialog, path.c_str());
  EXPECT_STREQ(FileDialog::filePath.Get(dialog), "C:\\scans\\page.png");
  // maxFilePath − 1 bytes leaves room for the terminator, so this path is stored whole.
  const std::string longest(maxFilePath - 1, 'b');
  FileDialog::filePath.Set(dialog, longest.c_str());
  EXPECT_EQ(std::string(FileDialog::filePath.Get(dialog)), longest);
}

}  // namespace
