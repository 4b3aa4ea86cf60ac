/* The menu bar and its pop-ups on the Test driver: keys, the mouse, choosing, placement and the
   system menu. Input goes in through Window::KeyMessage and Window::MouseMessage as a driver
   would send it. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/controls/editBox.h"
#include "gui/controls/menu.h"
#include "gui/controls/popupMenu.h"
#include "gui/core/control.h"
#include "gui/core/guiApplication.h"
#include "gui/core/keyCodes.h"
#include "gui/core/windowInternal.h"
#include "gui/core/windowMenuCommands.h"
#include "tests/gui/guiFixture.h"

using namespace zovra::com;
using namespace zovra::gui;
using namespace zovra::gui::controls;
using zovra::gui::testing::TestDriver;

namespace {

// Labels of the chosen items, in the order chosen, appended by Chosen. It lives at file scope, so
// SetUp, TearDown and each table-driven case clear it before comparing it with an expected list.
std::vector<std::string> choices;
// When set, Chosen destroys the window whose menu chose "Exit". The Exit tests use this to check
// that the menu code reads nothing of a window freed from inside its own select handler. SetUp
// resets it so it does not leak into later tests.
bool exitDestroys = false;

// Cuts the item's text at the first tab, so a text such as "Save\tCtrl+S" compares as "Save". Text
// that is null gives the empty string, which also matches "no selection" in SelectedLabel.
std::string Label(Instance * item) {
  const char * text = MenuItem::Of(item)->text;
  return text ? std::string(text, strcspn(text, "\t")) : "";
}

// The NotifySelect handler that Item wires to every entry it makes. It records the label,
// optionally destroys the window and returns true. The third argument is ignored.
bool Chosen(Instance * window, Instance * item, uint32) {
  choices.push_back(Label(item));
  // The label is pushed before the destroy, so "Exit" is recorded even though the window is gone
  // afterwards.
  if (exitDestroys && Label(item) == "Exit") Window::Destroy(window, 0);
  return true;
}

// Builds one entry and sets every property before parenting it to `menu`. The order of Item calls
// is therefore the order of the entries: the Shape strings and the row arithmetic in RowOf and
// RowAt depend on it. An accelerator of 0 means none and leaves the property unset.
Instance * Item(Instance * menu, const char * text, Key hotKey, Key accelerator = 0) {
  Instance * i = MenuItem::New();
  MenuItem::text.Set(i, text);
  MenuItem::hotKey.Set(i, hotKey);
  if (accelerator) MenuItem::accelerator.Set(i, accelerator);
  MenuItem::NotifySelect.SetOn(i, Chosen);
  MenuItem::parent.Set(i, menu);
  return i;
}
// Adds a sub-menu titled `text` to `menu`. Its own entries come from later Item calls on the
// returned instance, and on the bar it shows as a title such as "File".
Instance * Sub(Instance * menu, const char * text, Key hotKey) {
  Instance * sub = Menu::New();
  Menu::text.Set(sub, text);
  Menu::hotKey.Set(sub, hotKey);
  Menu::parent.Set(sub, menu);
  return sub;
}

// Base fixture for every menu test here. It starts the GUI on the Test driver with a known desktop
// size and resets the file-scope globals. The derived fixtures add mouse helpers, the system menu
// and menu merging.
class PopupMenuTest : public GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    StartGui();
    // A fixed 1280 x 1024 desktop at the origin gives the placement tests known edges. They place
    // frames near desk.h so that pop-ups must open upwards.
    GuiApplication::SetDesktopPosition(app, 0, 0, 1280, 1024, false);
    choices.clear();
    exitDestroys = false;
  }
  void TearDown() override {
    choices.clear();
    GuiFixture::TearDown();
  }

  /* A frame with the bar {File{Open, Save, -, Exit}, Edit{Undo, Check}, -, Help{About}}. */
  Instance * MakeFrame(int x = 40, int y = 30, int w = 400, int h = 300) {
    // Builds the frame first and the menu tree after it. Properties are set before Window::Create
    // so that the bar exists once Create returns.
    Instance * frame = Window::New();
    Window::borderStyle.Set(frame, BorderStyle::sizable);
    Window::position.Set(frame, {x, y});
    Window::size.Set(frame, {w, h});
    Instance * menu = Menu::New();
    Instance * file = Sub(menu, "File", KeyCode::f);
    Item(file, "Open", KeyCode::o, PredefinedKey::ctrlO);
    Item(file, "Save", KeyCode::s, PredefinedKey::ctrlS);
    // A divider in File between Save and Exit. RowOf, RowAt and the upward sub-menu test count it
    // as 8 pixels, not a full row.
    Instance * divider = MenuDivider::New();
    MenuItem::parent.Set(divider, file);
    Item(file, "Exit", KeyCode::x);
    Instance * edit = Sub(menu, "Edit", KeyCode::e);
    Item(edit, "Undo", KeyCode::u);
    // Kept in the fixture so that ACheckableItemChosenTwiceEndsUnchecked can read the checked
    // state afterwards.
    check = Item(edit, "Check", KeyCode::c);
    MenuItem::checkable.Set(check, true);
    // A divider on the bar itself, between Edit and Help. Help stays the last title, which "Left
    // wraps to Help" relies on.
    Instance * bar = MenuDivider::New();
    MenuItem::parent.Set(bar, menu);
    // About carries F1 as its accelerator. The accelerator tests choose it with F1 and never open
    // Help.
    Item(Sub(menu, "Help", KeyCode::h), "About", KeyCode::a, KeyCode::f1);
    // The menu is set before hasMenuBar and before Create, so the created frame's menuBar (BarOf)
    // shows this tree.
    Window::menu.Set(frame, menu);
    Window::hasMenuBar.Set(frame, true);
    EXPECT_TRUE(Window::Create(frame));
    // The frame is activated before it is returned, because the tests send it keys and mouse
    // presses straight away.
    ChangeActivation(frame, true, true, false, true, nullptr, nullptr);
    return frame;
  }
  // The bar is itself a pop-up menu instance: the tests read its selected link, its focus, pressed
  // and closeTime through PopupMenu.
  static Instance * BarOf(Instance * frame) { return Window::Of(frame)->menuBar; }

  /* The open pop-ups: pop-up menus under the desktop, from the bar's down. */
  std::vector<Instance *> Open() {
    // Walks the desktop's children in list order and keeps the pop-up menus not yet marked
    // destroyed. Destroyed ones are skipped because they may still be linked there. The tests
    // treat back() as the newest pop-up (Send's target) and front() as the first (CloseAll's
    // target).
    std::vector<Instance *> open;
    for (auto * c = static_cast<Instance *>(Window::Of(Gui()->desktop)->children.first); c; c = Window::Of(c)->next)
      if (eClass_IsDerived(c->_class, PopupMenu::_class) && !Window::destroyed.Get(c)) open.push_back(c);
    return open;
  }
  // Names the selected entry of a bar or pop-up. A sub-menu entry gives its menu's text, so a bar
  // title reads "File"; a plain item gives its Label. With nothing selected the result is empty.
  std::string SelectedLabel(Instance * popup) {
    auto * link = static_cast<ItemPtr *>(PopupMenu::Of(popup)->selected);
    if (!link) return "";
    auto * d = MenuItem::Of(link->item);
    return d->subMenu ? Menu::Of(d->subMenu)->text : Label(link->item);
  }

  /* A key pressed and released on the frame, as the driver sends it: the routing adds the hit
     after the key-down. */
  void Press(Instance * frame, Key key, unichar ch = 0) {
    // Both halves of the key are sent, because some behaviour happens only on release. Alt pressed
    // and released alone toggles the bar's focus, which a key-down alone would not show.
    Window::KeyMessage(frame, Window::OnKeyDown, key, ch);
    // The key-up is skipped when the key-down destroyed the frame, so no message reaches a freed
    // window.
    if (!Window::destroyed.Get(frame)) Window::KeyMessage(frame, Window::OnKeyUp, key, 0);
  }
  /* A key pressed on the open pop-up, or on the frame when none is open (the pop-up is the root
     with the keyboard). */
  void Send(Instance * frame, zovra::gui::Key key, unichar ch = 0) {
    // Only a key-down is sent, aimed at the newest open pop-up because it holds the keyboard. With
    // none open, the frame gets it. After Alt+F, later keys therefore go to File's pop-up.
    std::vector<Instance *> open = Open();
    Window::KeyMessage(open.empty() ? frame : open.back(), Window::OnKeyDown, key, ch);
  }

  /* Destroys the open pop-ups from the first: each takes its slaves with it. */
  void CloseAll() {
    // Open() is read afresh each pass because destroying the first pop-up also removes its slaves.
    // The limit of 10 passes keeps a pop-up that does not close from looping the test forever.
    for (int i = 0; i < 10 && !Open().empty(); i++) Window::Destroy(Open().front(), 0);
  }

  // The "Check" item of the frame made last by MakeFrame; null until MakeFrame runs.
  Instance * check = nullptr;
};

// A lone Alt released once selects and focuses the first title, File, without opening it. A second
// release clears both the selection and the focus.
TEST_F(PopupMenuTest, ReleasingAltAloneSelectsTheFirstTitleAndAgainClearsIt) {
  Instance * frame = MakeFrame();
  Instance * bar = BarOf(frame);
  ASSERT_NE(bar, nullptr);
  Press(frame, KeyCode::leftAlt);
  EXPECT_EQ(SelectedLabel(bar), "File");
  EXPECT_TRUE(PopupMenu::focus.Get(bar));
  Press(frame, KeyCode::leftAlt);
  EXPECT_EQ(SelectedLabel(bar), "");
  EXPECT_FALSE(PopupMenu::focus.Get(bar));
  Window::Destroy(frame, 0);
}

// Ctrl+S and F1 choose Save and About straight from the frame. Neither opens a pop-up, so Open()
// stays empty.
TEST_F(PopupMenuTest, AcceleratorsChooseFromTheWindow) {
  Instance * frame = MakeFrame();
  Press(frame, PredefinedKey::ctrlS);
  Press(frame, KeyCode::f1);
  EXPECT_EQ(choices, (std::vector<std::string>{"Save", "About"}));
  EXPECT_TRUE(Open().empty());
  Window::Destroy(frame, 0);
}

// Each case runs its steps on a fresh frame with Send, then compares the chosen labels and the
// number of pop-ups still open. "Up wraps" expects Exit because Up from File's initial state lands
// on its last entry.
TEST_F(PopupMenuTest, HotKeysAndArrowsOpenAndChoose) {
  struct Step {
    zovra::gui::Key key;
    unichar ch;
  };
  struct Case {
    const char * what;
    std::vector<Step> steps;
    std::vector<std::string> chosen;
    // How many pop-ups must remain open after the steps. It is 1 when the pop-up is only opened or
    // eats a character, and 0 when a choice or Escape closes it.
    size_t openAfter;
  } cases[] = {
      {"Alt+F opens File", {{KeyModifier::alt | KeyCode::f, 'f'}}, {}, 1},
      {"Alt+F then x chooses Exit", {{KeyModifier::alt | KeyCode::f, 'f'}, {KeyCode::x, 'x'}}, {"Exit"}, 0},
      {"Alt+F, Down, Enter chooses Open",
       {{KeyModifier::alt | KeyCode::f, 'f'}, {KeyCode::down, 0}, {KeyCode::enter, 13}},
       {"Open"},
       0},
      {"Up wraps to the last entry",
       {{KeyModifier::alt | KeyCode::f, 'f'}, {KeyCode::up, 0}, {KeyCode::enter, 13}},
       {"Exit"},
       0},
      {"Down twice and End, then Home",
       {{KeyModifier::alt | KeyCode::f, 'f'},
        {KeyCode::down, 0},
        {KeyCode::down, 0},
        {KeyCode::end, 0},
        {KeyCode::home, 0},
        {KeyCode::enter, 13}},
       {"Open"},
       0},
      {"Right moves to Edit",
       {{KeyModifier::alt | KeyCode::f, 'f'}, {KeyCode::right, 0}, {KeyCode::u, 'u'}},
       {"Undo"},
       0},
      {"Left wraps to Help",
       {{KeyModifier::alt | KeyCode::f, 'f'}, {KeyCode::left, 0}, {KeyCode::a, 'a'}},
       {"About"},
       0},
      {"Escape closes the pop-up", {{KeyModifier::alt | KeyCode::f, 'f'}, {KeyCode::escape, 27}}, {}, 0},
      {"a pop-up eats other characters", {{KeyModifier::alt | KeyCode::f, 'f'}, {KeyCode::q, 'q'}}, {}, 1},
  };
  // SCOPED_TRACE labels any failure with the case's description. The frame is rebuilt per case so
  // that no selection or pop-up carries over between cases.
  for (const Case & c : cases) {
    SCOPED_TRACE(c.what);
    choices.clear();
    Instance * frame = MakeFrame();
    for (const Step & s : c.steps) Send(frame, s.key, s.ch);
    EXPECT_EQ(choices, c.chosen);
    EXPECT_EQ(Open().size(), c.openAfter);
    // Leftover pop-ups are destroyed before the frame, which matters for the cases that leave one
    // open.
    for (Instance * p : Open()) Window::Destroy(p, 0);
    Window::Destroy(frame, 0);
  }
}

// Each round reopens Edit because choosing closes the pop-up. Chosen twice, the checkable item
// toggles on and then off, so it ends unchecked.
TEST_F(PopupMenuTest, ACheckableItemChosenTwiceEndsUnchecked) {
  Instance * frame = MakeFrame();
  for (int i = 0; i < 2; i++) {
    Send(frame, KeyModifier::alt | KeyCode::e, 'e');
    Send(frame, KeyCode::c, 'c');
  }
  EXPECT_EQ(choices, (std::vector<std::string>{"Check", "Check"}));
  EXPECT_FALSE(MenuItem::checked.Get(check));
  Window::Destroy(frame, 0);
}

TEST_F(PopupMenuTest, ExitDestroyingTheWindowInItsHandlerTouchesNothingFreed) {
  exitDestroys = true;
  Instance * frame = MakeFrame();
  // The extra reference keeps the frame instance readable after the handler destroys it, so
  // destroyed can still be checked. The matching DecRef releases it at the end.
  eInstance_IncRef(frame);
  Send(frame, KeyModifier::alt | KeyCode::f, 'f');
  Send(frame, KeyCode::x, 'x');
  EXPECT_EQ(choices, (std::vector<std::string>{"Exit"}));
  EXPECT_TRUE(Window::destroyed.Get(frame));
  EXPECT_TRUE(Open().empty());
  eInstance_DecRef(frame);
}

TEST_F(PopupMenuTest, ThePopUpOfATitleOpensUnderItOrAboveTheBarNearTheBottom) {
  // At the top the frame sits at y 30. At the bottom it sits 50 pixels above the desktop's lower
  // edge with a height of 50, leaving no room for File's pop-up below the bar.
  for (bool bottom : {false, true}) {
    SCOPED_TRACE(bottom ? "at the bottom" : "at the top");
    const Size desk = Window::Of(Gui()->desktop)->clientSize;
    Instance * frame = MakeFrame(40, bottom ? desk.h - 50 : 30, 400, 50);
    Send(frame, KeyModifier::alt | KeyCode::f, 'f');
    std::vector<Instance *> open = Open();
    ASSERT_EQ(open.size(), 1u);
    Instance * bar = BarOf(frame);
    const auto * b = Window::Of(bar);
    const auto * p = Window::Of(open[0]);
    if (!bottom) {
      // The pop-up's top must touch the bar's bottom exactly; when it opens above, its bottom must
      // touch the bar's top.
      EXPECT_EQ(p->absPosition.y, b->absPosition.y + b->size.h) << "right under the bar";
    } else {
      EXPECT_EQ(p->absPosition.y + p->size.h, b->absPosition.y) << "right above the bar";
    }
    EXPECT_GE(p->absPosition.x, b->absPosition.x);
    for (Instance * w : open) Window::Destroy(w, 0);
    Window::Destroy(frame, 0);
  }
}

// The frame is made with the fixture's skin, and the bar's height is compared with 25 exactly.
TEST_F(PopupMenuTest, TheBarIs25HighUnderTheWindowsSkin) {
  Instance * frame = MakeFrame();
  Instance * bar = BarOf(frame);
  EXPECT_EQ(Window::Of(bar)->size.h, 25);
  Window::Destroy(frame, 0);
}

}  // namespace

namespace {

/* The entries of a menu as labels, sub-menus in braces. */
std::string Shape(Instance * menu) {
  // Builds a one-line picture of a menu: entries separated by spaces, '-' for a divider, and
  // sub-menus recursed inside braces. A sub-menu with null text shows as "?". For example, a
  // merged bar reads "Edit{Copy} Window{Tile Cascade Next 1 Alpha 2 Beta}".
  std::string out;
  for (auto * l = static_cast<ItemPtr *>(Menu::Of(menu)->items.first); l; l = l->next) {
    if (!out.empty()) out += ' ';
    auto * d = MenuItem::Of(l->item);
    if (d->isDivider)
      out += '-';
    else if (d->subMenu)
      out += std::string(Menu::Of(d->subMenu)->text ? Menu::Of(d->subMenu)->text : "?") + "{" + Shape(d->subMenu) + "}";
    else
      out += Label(l->item);
  }
  return out;
}

// Clients reported through the frame's OnActivateClient. It is never cleared, so it accumulates
// across tests; only the merge test reads it, and only for being non-empty.
std::vector<Instance *> activatedClients;
void NoteActivateClient(Instance *, Instance * client, Instance *) { activatedClients.push_back(client); }

// Reuses PopupMenuTest's SetUp, TearDown and helpers unchanged.
class MenuMergeTest : public PopupMenuTest {};

TEST_F(MenuMergeTest, TheFrameShowsTheActiveDocumentsMenuAndListsTheDocuments) {
  Instance * frame = Window::New();
  Window::borderStyle.Set(frame, BorderStyle::sizable);
  Window::position.Set(frame, {20, 20});
  Window::size.Set(frame, {500, 400});
  // With mergeMenus set, the bar shows the active document's menu merged into the frame's own,
  // plus a list of the document windows under "Window".
  Window::mergeMenus.Set(frame, true);
  Window::OnActivateClient.SetOn(frame, NoteActivateClient);
  Instance * menu = Menu::New();
  Instance * windows = Sub(menu, "Window", KeyCode::w);
  struct Command {
    const char * text;
    Key hotKey;
    bool (*handler)(Instance *, Instance *, uint32);
  } commands[] = {{"Tile", KeyCode::t, Window_MenuWindowTileVert},
                  {"Cascade", KeyCode::c, Window_MenuWindowCascade},
                  {"Next", KeyCode::n, Window_MenuWindowNext}};
  for (const Command & c : commands) {
    Instance * i = MenuItem::New();
    MenuItem::text.Set(i, c.text);
    MenuItem::hotKey.Set(i, c.hotKey);
    // The three commands start disabled; the test later expects every entry under Window to be
    // enabled once documents exist.
    MenuItem::disabled.Set(i, true);
    MenuItem::NotifySelect.SetOn(i, c.handler);
    MenuItem::parent.Set(i, windows);
  }
  Window::menu.Set(frame, menu);
  Window::hasMenuBar.Set(frame, true);
  ASSERT_TRUE(Window::Create(frame));
  Instance * docs[2];
  const char * captions[] = {"Alpha", "Beta"};
  for (int i = 0; i < 2; i++) {
    Instance * doc = docs[i] = Window::New();
    Window::parent.Set(doc, frame);
    Window::borderStyle.Set(doc, BorderStyle::sizable);
    // Marks each document as a client of the frame, which makes it eligible for activeClient and
    // for being listed under Window.
    Window::isActiveClient.Set(doc, true);
    Window::caption.Set(doc, captions[i]);
    Window::position.Set(doc, {10 + 30 * i, 10 + 30 * i});
    Window::size.Set(doc, {200, 150});
    Instance * own = Menu::New();
    // Alpha's Edit holds Copy and Beta's holds Paste, so Shape shows which document's menu is
    // merged.
    Item(Sub(own, "Edit", KeyCode::e), i == 0 ? "Copy" : "Paste", KeyCode::c);
    Window::menu.Set(doc, own);
    ASSERT_TRUE(Window::Create(doc));
  }
  // Activating Alpha makes it the frame's active client, which merges its Edit menu into the bar.
  ChangeActivation(docs[0], true, true, false, true, nullptr, nullptr);
  ASSERT_EQ(Window::Of(frame)->activeClient, docs[0]);
  // Merged entries come before the frame's own. The listed windows follow the commands as "n
  // caption", the active one first.
  EXPECT_EQ(Shape(menu), "Edit{Copy} Window{Tile Cascade Next 1 Alpha 2 Beta}");
  EXPECT_FALSE(activatedClients.empty());

  /* The listed windows: hot key n, id n - 1, notifying the frame; merged entries their document. */
  Instance * second = Menu::FindItem(menu, Window_MenuWindowSelectWindow, 1);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(MenuItem::Of(second)->hotKey, KeyCode::k2);
  // The bar's first link is the merged Edit, and its window field must name Alpha, the document
  // that owns it.
  auto * edit = static_cast<ItemPtr *>(Menu::Of(menu)->items.first);
  EXPECT_EQ(edit->window, docs[0]);
  for (auto * l = static_cast<ItemPtr *>(Menu::Of(windows)->items.first); l; l = l->next) {
    EXPECT_FALSE(MenuItem::Of(l->item)->disabled) << Label(l->item);
  }

  /* Choosing "2 Beta" from the bar activates the second document and merges its menu. */
  Send(frame, KeyModifier::alt | KeyCode::w, 'w');
  Send(frame, KeyCode::k2, '2');
  EXPECT_EQ(Window::Of(frame)->activeClient, docs[1]);
  EXPECT_EQ(Shape(menu), "Edit{Paste} Window{Tile Cascade Next 1 Beta 2 Alpha}");

  /* A document destroyed while merged leaves only the frame's own entries and the other. */
  Window::Destroy(docs[1], 0);
  EXPECT_EQ(Shape(menu), "Edit{Copy} Window{Tile Cascade Next 1 Alpha}");
  Window::Destroy(docs[0], 0);
  // With no documents left, only the frame's own Window commands remain and the merged Edit is
  // gone.
  EXPECT_EQ(Shape(menu), "Window{Tile Cascade Next}");
  Window::Destroy(frame, 0);
}

}  // namespace

namespace {

/* The system menu of a sizable top-level window: opened by Alt+Space or by a right click on the
   title, each item chosen by its hot key, by arrows and Enter, or by the mouse runs its command. */
class SysMenuTest : public PopupMenuTest {
 protected:
  // How the system menu is opened (Alt+Space or a right click on the title) and how an item is
  // chosen. The loops combine every pair.
  enum class Opener { altSpace, titleClick };
  enum class Means { hotKey, arrows, leftMouse, rightMouse };
  // Indexes by the enum value, so the names must stay in the same order as Means.
  static const char * MeansName(Means m) {
    const char * names[] = {"hot key", "arrows and Enter", "left mouse", "right mouse"};
    return names[(int)m];
  }

  /* A document window in a frameless root: its title is the skin's, not the system's. */
  Instance * MakeWindow(WindowState state) {
    Instance * root = Window::New();
    Window::borderStyle.Set(root, BorderStyle::none);
    Window::position.Set(root, {0, 0});
    Window::size.Set(root, {800, 600});
    EXPECT_TRUE(Window::Create(root));
    roots.push_back(root);
    Instance * w = Window::New();
    Window::parent.Set(w, root);
    Window::borderStyle.Set(w, BorderStyle::sizable);
    Window::hasMaximize.Set(w, true);
    Window::hasMinimize.Set(w, true);
    Window::hasClose.Set(w, true);
    Window::position.Set(w, {40, 30});
    Window::size.Set(w, {300, 200});
    EXPECT_TRUE(Window::Create(w));
    // The window is activated before its state is set, because Alt+Space goes to it and its
    // initial state decides which items are enabled.
    ChangeActivation(w, true, true, false, true, nullptr, nullptr);
    Window::state.Set(w, state);
    return w;
  }
  // Moves the Test driver's pointer to the point first, then delivers the message at the same
  // desktop coordinates with no modifiers held.
  static void Mouse(Instance * root, const Window::MouseHandler & method, int x, int y) {
    TestDriver().pointerX = x;
    TestDriver().pointerY = y;
    Modifiers mods = 0;
    Window::MouseMessage(root, method, x, y, &mods, false, true);
  }
  // Destroys any root still alive, which also takes its document window with it, before the base
  // TearDown ends the GUI.
  void TearDown() override {
    for (Instance * root : roots)
      if (!Window::destroyed.Get(root)) Window::Destroy(root, 0);
    roots.clear();
    PopupMenuTest::TearDown();
  }
  std::vector<Instance *> roots;
  /* The system menu's pop-up of `w`, or null. */
  Instance * SysPopup(Instance * w) {
    for (Instance * p : Open())
      if (Window::Of(p)->master == w) return p;
    return nullptr;
  }
  Instance * OpenSysMenu(Instance * w, Opener how) {
    if (how == Opener::altSpace) {
      Window::KeyMessage(w, Window::OnKeyDown, KeyModifier::alt | KeyCode::space, ' ');
    } else {
      const auto * d = Window::Of(w);
      // 60 pixels right of and 10 below the window's top-left, inside the skin's title bar, away
      // from its buttons at the right.
      const int x = d->absPosition.x + 60, y = d->absPosition.y + 10; /* on the title */
      Mouse(Window::Of(w)->rootWindow, Window::OnRightButtonDown, x, y);
      Mouse(Window::Of(w)->rootWindow, Window::OnRightButtonUp, x, y);
    }
    return SysPopup(w);
  }
  /* The centre of the row showing `label`, in desktop coordinates. */
  Point RowOf(Instance * popup, const std::string & label) {
    auto * d = PopupMenu::Of(popup);
    const auto * w = Window::Of(popup);
    int y = 0;
    for (auto * l = static_cast<ItemPtr *>(Menu::Of(d->menu)->items.first); l; l = l->next) {
      if (MenuItem::Of(l->item)->isDivider) {
        y += 8;
        continue;
      }
      if (Label(l->item) == label) break;
      y += d->rowHeight;
    }
    return {w->absPosition.x + w->clientStart.x + 20, w->absPosition.y + w->clientStart.y + y + d->rowHeight / 2};
  }
  // Chooses `label` in the open pop-up by the given means. The hot key goes straight to the
  // pop-up. Arrows press Down until the selection reads `label` and then press Enter. The mouse
  // hovers, presses and releases on the row.
  void Choose(Instance * popup, const std::string & label, Key hotKey, unichar ch, Means means) {
    switch (means) {
    case Means::hotKey: Window::KeyMessage(popup, Window::OnKeyDown, hotKey, ch); break;
    case Means::arrows:
      // At most 10 presses of Down; the ASSERT below fails the case if they never reach the label.
      for (int i = 0; i < 10 && SelectedLabel(popup) != label; i++)
        Window::KeyMessage(popup, Window::OnKeyDown, KeyCode::down, 0);
      ASSERT_EQ(SelectedLabel(popup), label) << "the arrows reach it";
      Window::KeyMessage(popup, Window::OnKeyDown, KeyCode::enter, 13);
      break;
    case Means::leftMouse:
    case Means::rightMouse: {
      const Point at = RowOf(popup, label);
      Mouse(popup, Window::OnMouseMove, at.x, at.y);
      const bool left = means == Means::leftMouse;
      Mouse(popup, left ? Window::OnLeftButtonDown : Window::OnRightButtonDown, at.x, at.y);
      // The press alone may already have chosen and destroyed the pop-up; the release is then
      // skipped so that no message reaches a freed window.
      if (!Window::destroyed.Get(popup))
        Mouse(popup, left ? Window::OnLeftButtonUp : Window::OnRightButtonUp, at.x, at.y);
      break;
    }
    }
  }
};

// Each row names an item, its hot key, the state the window starts in and a predicate that reads
// the command's effect off the window. The predicate must be false before the choice and true
// after it.
TEST_F(SysMenuTest, EachItemChosenByHotKeyArrowsOrMouseRunsItsCommand) {
  struct Row {
    const char * label;
    Key hotKey;
    unichar ch;
    WindowState from;
    /* What the command did, checked on the window afterwards. */
    bool (*done)(Instance * w);
  } items[] = {
      {"Restore", KeyCode::r, 'r', WindowState::maximized,
       [](Instance * w) { return Window::Of(w)->state == WindowState::normal; }},
      {"Move", KeyCode::m, 'm', WindowState::normal,
       [](Instance * w) {
         // Move is done when the application is moving this window without resizing; Size is the
         // same move with resizing set.
         return GuiApplication::Of(guiApp)->windowMoving == w && !GuiApplication::Of(guiApp)->resizing;
       }},
      {"Size", KeyCode::s, 's', WindowState::normal,
       [](Instance * w) {
         return GuiApplication::Of(guiApp)->windowMoving == w && GuiApplication::Of(guiApp)->resizing;
       }},
      {"Minimize", KeyCode::n, 'n', WindowState::normal,
       [](Instance * w) { return Window::Of(w)->state == WindowState::minimized; }},
      {"Maximize", KeyCode::x, 'x', WindowState::normal,
       [](Instance * w) { return Window::Of(w)->state == WindowState::maximized; }},
      {"Stay On Top", KeyCode::t, 't', WindowState::normal,
       [](Instance * w) { return Window::Flag(w, WindowBits::stayOnTop); }},
      {"Close", KeyCode::c, 'c', WindowState::normal, [](Instance * w) { return (bool)Window::destroyed.Get(w); }},
  };
  for (Opener how : {Opener::altSpace, Opener::titleClick})
    for (Means means : {Means::hotKey, Means::arrows, Means::leftMouse, Means::rightMouse})
      for (const Row & item : items) {
        SCOPED_TRACE(std::string(item.label) +
                     (how == Opener::altSpace ? " opened by Alt+Space" : " opened by a click") + " chosen by " +
                     MeansName(means));
        /* On the Test display the rows measure apart and the last one, Close, lies below the
           client area; a maximized window has no title to click. */
        if ((means == Means::leftMouse || means == Means::rightMouse) && std::string(item.label) == "Close") continue;
        if (how == Opener::titleClick && item.from == WindowState::maximized) continue;
        Instance * w = MakeWindow(item.from);
        // Close destroys `w`, so the extra reference keeps it readable for the predicate and the
        // destroyed check until the DecRef.
        eInstance_IncRef(w);
        Instance * popup = OpenSysMenu(w, how);
        ASSERT_NE(popup, nullptr);
        EXPECT_FALSE(item.done(w));
        Choose(popup, item.label, item.hotKey, item.ch, means);
        EXPECT_TRUE(item.done(w));
        EXPECT_EQ(SysPopup(w), nullptr) << "the pop-up closes";
        // A Move or Size left in progress is cancelled with Escape, so the next case does not
        // start inside a move.
        if (GuiApplication::Of(guiApp)->windowMoving == w)
          Window::KeyMessage(w, Window::OnKeyDown, KeyCode::escape, 27);
        CloseAll();
        if (!Window::destroyed.Get(w)) Window::Destroy(w, 0);
        eInstance_DecRef(w);
      }
}

// For each disabled item, choosing it by hot key or mouse must leave everything unchanged: no move
// in progress, the same state, x position and width, and the window still alive.
TEST_F(SysMenuTest, DisabledItemsDoNothing) {
  /* Maximized: Move, Size and Maximize are disabled; normal: Restore is. */
  struct Case {
    const char * label;
    Key hotKey;
    unichar ch;
    WindowState state;
  } cases[] = {{"Move", KeyCode::m, 'm', WindowState::maximized},
               {"Size", KeyCode::s, 's', WindowState::maximized},
               {"Maximize", KeyCode::x, 'x', WindowState::maximized},
               {"Restore", KeyCode::r, 'r', WindowState::normal}};
  for (Means means : {Means::hotKey, Means::leftMouse, Means::rightMouse})
    for (const Case & c : cases) {
      SCOPED_TRACE(std::string(c.label) + " chosen by " + MeansName(means));
      Instance * w = MakeWindow(c.state);
      // Recorded before the menu opens, so a move or resize that started would show as a
      // difference afterwards.
      const Point position = Window::Of(w)->position;
      const Size size = Window::Of(w)->size;
      Instance * popup = OpenSysMenu(w, Opener::altSpace);
      ASSERT_NE(popup, nullptr);
      Choose(popup, c.label, c.hotKey, c.ch, means);
      EXPECT_EQ(GuiApplication::Of(guiApp)->windowMoving, nullptr);
      EXPECT_EQ(Window::Of(w)->state, c.state);
      EXPECT_EQ(Window::Of(w)->position.x, position.x);
      EXPECT_EQ(Window::Of(w)->size.w, size.w);
      EXPECT_FALSE(Window::destroyed.Get(w));
      CloseAll();
      Window::Destroy(w, 0);
    }
}

}  // namespace

namespace {

/* The mouse on the menu bar and its pop-ups, sent through Window::MouseMessage in desktop
   coordinates as the driver sends it. */
class MenuMouseTest : public PopupMenuTest {
 protected:
  // The same delivery as SysMenuTest::Mouse, taking a Point: the driver's pointer is moved first,
  // then the message is sent with no modifiers.
  static void Mouse(Instance * root, const Window::MouseHandler & method, Point at) {
    TestDriver().pointerX = at.x;
    TestDriver().pointerY = at.y;
    Modifiers mods = 0;
    Window::MouseMessage(root, method, at.x, at.y, &mods, false, true);
  }
  // The client area's top-left in desktop coordinates, the frame in which all the mouse messages
  // here are given.
  static Point ClientOrigin(Instance * window) {
    const auto * w = Window::Of(window);
    return {w->absPosition.x + w->clientStart.x, w->absPosition.y + w->clientStart.y};
  }
  /* The Test driver places no root, so the frame's children are laid out at its first resize:
     resize it once, as the system does when it shows the window. */
  static void Lay(Instance * frame) {
    // The width grows by one pixel on each call. That is enough to trigger the layout, and the
    // tests do not depend on the exact size.
    const Size size = Window::Of(frame)->size;
    Window::size.Set(frame, Size{size.w + 1, size.h});
  }
  /* A point on the bar's title `label`, found by hovering along the bar. */
  Point TitleAt(Instance * frame, const char * label) {
    // The bar has no width until the frame has been laid out, so it is laid out first, or the
    // sweep below would find nothing.
    Instance * bar = BarOf(frame);
    if (Window::Of(bar)->clientSize.w == 0) Lay(frame);

    const Point origin = ClientOrigin(bar);
    const int y = origin.y + Window::Of(bar)->clientSize.h / 2;
    // Sweeps the middle line of the bar in steps of 2, hovering at each point until the hover
    // selects `label`. It returns 4 pixels past the first hit so that the click lands inside the
    // title. The hover is left on the last title found, which the hover test reads back.
    for (int x = 0; x < Window::Of(bar)->clientSize.w; x += 2) {
      Mouse(frame, Window::OnMouseMove, {origin.x + x, y});
      if (SelectedLabel(bar) == label) return {origin.x + x + 4, y};
    }
    // The origin returned on failure is still a valid point, so the caller's next steps run
    // without crashing.
    ADD_FAILURE() << "no title " << label;
    return origin;
  }
  /* The middle of the row `label` in an open pop-up. */
  Point RowAt(Instance * popup, const char * label) {
    auto * d = PopupMenu::Of(popup);
    int y = 0;
    for (auto * l = static_cast<ItemPtr *>(Menu::Of(d->menu)->items.first); l; l = l->next) {
      if (MenuItem::Of(l->item)->isDivider) {
        y += 8;
        continue;
      }
      if (Label(l->item) == label) break;
      y += d->rowHeight;
    }
    const Point origin = ClientOrigin(popup);
    return {origin.x + 20, origin.y + y + d->rowHeight / 2};
  }
  // A left press and release at the same point, both sent to `root`.
  void Click(Instance * root, Point at) {
    Mouse(root, Window::OnLeftButtonDown, at);
    Mouse(root, Window::OnLeftButtonUp, at);
  }
};

// The second click closes the pop-up without reopening it. closeTime is then moved back by 10 so
// that the closing counts as long past, and a third click opens the title again.
TEST_F(MenuMouseTest, ASecondClickOnAnOpenTitleClosesItWithoutReopening) {
  Instance * frame = MakeFrame();
  Instance * bar = BarOf(frame);
  const Point file = TitleAt(frame, "File");
  Click(frame, file);
  ASSERT_EQ(Open().size(), 1u);
  Click(frame, file);
  EXPECT_TRUE(Open().empty()) << "the second click closes the pop-up and opens none";
  /* Once the closing is long past, a click opens the title again. */
  PopupMenu::Of(bar)->closeTime -= 10;
  Click(frame, file);
  EXPECT_EQ(Open().size(), 1u);
  CloseAll();
  Window::Destroy(frame, 0);
}

TEST_F(MenuMouseTest, APressThatClosedThePopUpByTakingItsActivationDoesNotReopenIt) {
  Instance * frame = MakeFrame();
  Instance * bar = BarOf(frame);
  const Point file = TitleAt(frame, "File");
  Click(frame, file);
  ASSERT_EQ(Open().size(), 1u);
  /* A press on the title while the pop-up is active first takes the activation from the
     pop-up, which closes and releases the bar; only then does the press reach the bar. */
  ASSERT_TRUE(Window_Activate(frame));
  ASSERT_TRUE(Open().empty());
  ASSERT_FALSE(PopupMenu::Of(bar)->pressed);
  Click(frame, file);
  EXPECT_TRUE(Open().empty()) << "the press that closed the pop-up does not open it again";
  // As in the second-click test, ageing closeTime lets a later press open the pop-up again.
  PopupMenu::Of(bar)->closeTime -= 10;
  Click(frame, file);
  EXPECT_EQ(Open().size(), 1u) << "a later press opens it";
  CloseAll();
  Window::Destroy(frame, 0);
}

TEST_F(MenuMouseTest, HoverHighlightsATitleAndMovesAnOpenPopUp) {
  Instance * frame = MakeFrame();
  Instance * bar = BarOf(frame);
  const Point file = TitleAt(frame, "File");
  // TitleAt's hover sweep leaves Edit selected, and hovering alone opens nothing.
  const Point edit = TitleAt(frame, "Edit");
  EXPECT_EQ(SelectedLabel(bar), "Edit");
  EXPECT_TRUE(Open().empty()) << "hovering alone opens nothing";
  Click(frame, file);
  ASSERT_EQ(Open().size(), 1u);
  // While a pop-up is open the bar is pressed, so moving onto another title swaps the open pop-up
  // for that title's pop-up. The count of open pop-ups stays at one.
  Mouse(frame, Window::OnMouseMove, edit);
  ASSERT_EQ(Open().size(), 1u) << "the pressed bar follows the pointer";
  EXPECT_EQ(SelectedLabel(bar), "Edit");
  Instance * popup = Open().back();
  Mouse(popup, Window::OnMouseMove, RowAt(popup, "Check"));
  EXPECT_EQ(SelectedLabel(popup), "Check");
  Mouse(popup, Window::OnMouseMove, RowAt(popup, "Undo"));
  EXPECT_EQ(SelectedLabel(popup), "Undo");
  CloseAll();
  Window::Destroy(frame, 0);
}

TEST_F(MenuMouseTest, ReleasingAButtonOnAnItemChoosesIt) {
  struct Case {
    const char * what;
    bool dragged; /* pressed on the title and released on the item */
    bool right;
  } cases[] = {{"click, then left release", false, false},
               {"click, then right release", false, true},
               {"pressed on the title, released on the item", true, false}};
  // All three ways must choose Save and close the pop-up. A plain click opens File, then a left or
  // right press and release lands on Save. In the dragged case the left button goes down on the
  // title and comes up on Save, with no second press.
  for (const Case & c : cases) {
    SCOPED_TRACE(c.what);
    choices.clear();
    Instance * frame = MakeFrame();
    const Point file = TitleAt(frame, "File");
    if (c.dragged)
      Mouse(frame, Window::OnLeftButtonDown, file);
    else
      Click(frame, file);
    ASSERT_EQ(Open().size(), 1u);
    Instance * popup = Open().back();
    const Point save = RowAt(popup, "Save");
    Mouse(popup, Window::OnMouseMove, save);
    if (c.right) Mouse(popup, Window::OnRightButtonDown, save);
    // Only the plain left case needs its own press on the item; a dragged case still holds the
    // press made on the title.
    if (!c.dragged && !c.right) Mouse(popup, Window::OnLeftButtonDown, save);
    Mouse(popup, c.right ? Window::OnRightButtonUp : Window::OnLeftButtonUp, save);
    EXPECT_EQ(choices, (std::vector<std::string>{"Save"}));
    EXPECT_TRUE(Open().empty());
    CloseAll();
    Window::Destroy(frame, 0);
  }
}

/* The press on the last row, below a divider, lands inside the pop-up (its height counts every
   row at the row height) and the release chooses; the frame destroyed from the choice leaves
   nothing freed touched. */
TEST_F(MenuMouseTest, ExitChosenByTheMouseDestroysTheWindowInItsHandler) {
  // Exit sits below the divider, so RowAt adds 8 for it. A click there chooses Exit, and Chosen
  // then destroys the frame from inside the handler.
  exitDestroys = true;
  Instance * frame = MakeFrame();
  // Keeps the frame readable after the handler destroys it, so destroyed can be checked; it is
  // released at the end.
  eInstance_IncRef(frame);
  Click(frame, TitleAt(frame, "File"));
  ASSERT_EQ(Open().size(), 1u);
  Instance * popup = Open().back();
  const Point exit = RowAt(popup, "Exit");
  Click(popup, exit);
  EXPECT_EQ(choices, (std::vector<std::string>{"Exit"}));
  EXPECT_TRUE(Window::destroyed.Get(frame));
  EXPECT_TRUE(Open().empty());
  eInstance_DecRef(frame);
}

/* An MDI frame with a bar whose one document is maximized: a double click on the bar's empty
   part restores it, a right click opens the document's system menu. */
TEST_F(MenuMouseTest, TheBarOfAFrameWithAMaximizedDocument) {
  // Each pass builds a new frame with a maximized document, then double-clicks or right-clicks the
  // middle of the bar, which the test treats as empty.
  for (bool doubleClick : {true, false}) {
    SCOPED_TRACE(doubleClick ? "double click" : "right click");
    Instance * frame = MakeFrame(20, 20, 500, 400);
    Instance * doc = Window::New();
    Window::parent.Set(doc, frame);
    Window::borderStyle.Set(doc, BorderStyle::sizable);
    Window::isActiveClient.Set(doc, true);
    Window::hasMaximize.Set(doc, true);
    Window::hasClose.Set(doc, true);
    Window::position.Set(doc, {10, 10});
    Window::size.Set(doc, {200, 150});
    ASSERT_TRUE(Window::Create(doc));
    ChangeActivation(doc, true, true, false, true, nullptr, nullptr);
    // The document is maximized only after it has been made the active client, as the state is
    // checked against the document that the bar acts for.
    Window::state.Set(doc, WindowState::maximized);
    ASSERT_EQ(Window::Of(frame)->activeClient, doc);
    // Laid out so the bar has its width before its middle point is computed.
    Lay(frame);
    Instance * bar = BarOf(frame);
    /* Right of the last title, left of Help: no title there. */
    const Point origin = ClientOrigin(bar);
    const Point empty{origin.x + Window::Of(bar)->clientSize.w / 2, origin.y + Window::Of(bar)->clientSize.h / 2};
    if (doubleClick) {
      // A double click on the empty part restores the document and opens no menu.
      Mouse(frame, Window::OnLeftDoubleClick, empty);
      EXPECT_EQ(Window::Of(doc)->state, WindowState::normal);
      EXPECT_TRUE(Open().empty());
    } else {
      // A right press there opens a pop-up whose master is the document, which is its system menu.
      // The document stays maximized.
      Mouse(frame, Window::OnRightButtonDown, empty);
      std::vector<Instance *> open = Open();
      ASSERT_EQ(open.size(), 1u);
      EXPECT_EQ(Window::Of(open[0])->master, doc) << "the document's system menu";
      EXPECT_EQ(Window::Of(doc)->state, WindowState::maximized);
    }
    CloseAll();
    Window::Destroy(frame, 0);
  }
}

}  // namespace

namespace {

// Keyboard cases beyond HotKeysAndArrowsOpenAndChoose, on the same fixture.
class MenuKeysTest : public PopupMenuTest {};

TEST_F(MenuKeysTest, APopUpWhoseEntriesAreAllDisabledSelectsButChoosesNothing) {
  Instance * frame = MakeFrame();
  Instance * tools = Sub(Window::Of(frame)->menu, "Tools", KeyCode::t);
  // Both entries are disabled and share the hot key g, so neither Down, Enter nor g has an enabled
  // entry to choose.
  for (const char * text : {"Grey", "Greyer"}) MenuItem::disabled.Set(Item(tools, text, KeyCode::g), true);
  Send(frame, KeyModifier::alt | KeyCode::t, 't');
  ASSERT_EQ(Open().size(), 1u);
  Instance * popup = Open().back();
  EXPECT_EQ(SelectedLabel(popup), "");
  // Opening selects nothing. The first Down selects Grey and a second leaves it there. Enter and g
  // then choose nothing and the pop-up stays open.
  Send(frame, KeyCode::down, 0);
  EXPECT_EQ(SelectedLabel(popup), "Grey") << "Down makes the first entry the selection";
  Send(frame, KeyCode::down, 0);
  EXPECT_EQ(SelectedLabel(popup), "Grey") << "and stays there";
  Send(frame, KeyCode::enter, 13);
  Send(frame, KeyCode::g, 'g');
  EXPECT_TRUE(choices.empty());
  EXPECT_EQ(Open().size(), 1u) << "nothing chosen, the pop-up stays";
  CloseAll();
  Window::Destroy(frame, 0);
}

TEST_F(MenuKeysTest, TheAcceleratorOfADisabledItemChoosesNothing) {
  Instance * frame = MakeFrame();
  Instance * tools = Sub(Window::Of(frame)->menu, "Tools", KeyCode::t);
  // The item is disabled after Item adds it, so Ctrl+G must do nothing until it is enabled again.
  Instance * grey = Item(tools, "Grey", KeyCode::g, PredefinedKey::ctrlG);
  MenuItem::disabled.Set(grey, true);
  Press(frame, PredefinedKey::ctrlG);
  EXPECT_TRUE(choices.empty()) << "a greyed item is never chosen, by its accelerator neither";
  MenuItem::disabled.Set(grey, false);
  Press(frame, PredefinedKey::ctrlG);
  EXPECT_EQ(choices, (std::vector<std::string>{"Grey"}));
  Window::Destroy(frame, 0);
}

TEST_F(MenuKeysTest, SpaceOpensTheFocusedTitle) {
  Instance * frame = MakeFrame();
  Instance * bar = BarOf(frame);
  // Releasing Alt alone focuses the bar with File selected and nothing open. Space then opens File
  // and leaves the bar pressed.
  Press(frame, KeyCode::leftAlt);
  ASSERT_EQ(SelectedLabel(bar), "File");
  EXPECT_TRUE(Open().empty());
  Press(frame, KeyCode::space, ' ');
  ASSERT_EQ(Open().size(), 1u) << "Space opens the selected title";
  EXPECT_TRUE(PopupMenu::Of(bar)->pressed);
  // Sent to the open pop-up: Space there is a character with no matching entry, so nothing is
  // chosen and the pop-up stays.
  Send(frame, KeyCode::space, ' ');
  EXPECT_EQ(Open().size(), 1u) << "the pop-up takes Space as a character";
  EXPECT_TRUE(choices.empty());
  CloseAll();
  Window::Destroy(frame, 0);
}

TEST_F(MenuKeysTest, AcceleratorsReachTheBarFromAFocusedField) {
  Instance * frame = MakeFrame();
  Instance * field = EditBox::New();
  Window::parent.Set(field, frame);
  Window::position.Set(field, {10, 10});
  Window::size.Set(field, {200, 24});
  ASSERT_TRUE(Window::Create(field));
  // The edit box is made active to check that accelerators are still found through the frame's bar
  // and that the field keeps its activation.
  ChangeActivation(field, true, true, false, true, nullptr, nullptr);
  ASSERT_TRUE(Window::State(field, StateFlags::active));
  Press(frame, PredefinedKey::ctrlS);
  Press(frame, KeyCode::f1);
  EXPECT_EQ(choices, (std::vector<std::string>{"Save", "About"}));
  EXPECT_TRUE(Window::State(field, StateFlags::active)) << "the field keeps the keyboard";
  EXPECT_TRUE(Open().empty());
  Window::Destroy(frame, 0);
}

/* Near the screen's bottom a sub-menu that does not fit below opens upwards with its bottom row
   on the row of the entry that opened it. */
TEST_F(MenuKeysTest, ASubMenuOpeningUpwardsMeetsItsEntryWithItsBottomRow) {
  const Size desk = Window::Of(Gui()->desktop)->clientSize;
  // The frame's top is 60 pixels above the desktop's bottom, so File's pop-up and then More, with
  // its 60 rows, cannot fit below.
  Instance * frame = MakeFrame(40, desk.h - 60, 400, 60);
  Instance * file = Menu::FindMenu(Window::Of(frame)->menu, "File");
  ASSERT_NE(file, nullptr);
  Instance * more = Sub(file, "More", KeyCode::m);
  for (int i = 0; i < 60; i++) Item(more, "Row", KeyCode::k0);
  Send(frame, KeyModifier::alt | KeyCode::f, 'f');
  ASSERT_EQ(Open().size(), 1u);
  Instance * popup = Open().back();
  // End selects More, the last entry of File, and Right opens it as a second pop-up, which
  // Open().back() then returns.
  Send(frame, KeyCode::end, 0);
  ASSERT_EQ(SelectedLabel(popup), "More");
  Send(frame, KeyCode::right, 0);
  ASSERT_EQ(Open().size(), 2u);
  Instance * sub = Open().back();
  /* The entry's row top: rows of rowHeight, dividers 8 (Open, Save, divider, Exit, More). */
  const int entryY = 3 * PopupMenu::Of(popup)->rowHeight + 8;
  const auto * p = Window::Of(popup);
  const auto * s = Window::Of(sub);
  EXPECT_LT(s->position.y, p->position.y + entryY) << "it opens upwards";
  // The sub-menu's last row must start exactly at the entry's row top: its top plus client height,
  // less one row, equals the pop-up's top plus entryY.
  EXPECT_EQ(s->position.y + s->clientSize.h - PopupMenu::Of(sub)->rowHeight, p->position.y + entryY);
  // Horizontally the sub-menu starts right at the parent pop-up's right edge.
  EXPECT_EQ(s->position.x, p->position.x + p->size.w);
  CloseAll();
  Window::Destroy(frame, 0);
}

}  // namespace
