/* The menu bar and its pop-ups on the Test driver: keys, the mouse, choosing, placement and the
   system menu. Input goes in through Window::KeyMessage and Window::MouseMessage as a driver
   would send it. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/controls/menu.h"
#include "gui/controls/popupMenu.h"
#include "gui/core/control.h"
#include "gui/core/keyCodes.h"
#include "gui/core/windowInternal.h"
#include "gui/core/windowMenuCommands.h"
#include "tests/gui/guiFixture.h"

using namespace zovra::com;
using namespace zovra::gui;
using namespace zovra::gui::controls;

namespace {

std::vector<std::string> choices;
bool exitDestroys = false;

std::string Label(Instance * item) {
  const char * text = MenuItem::Of(item)->text;
  return text ? std::string(text, strcspn(text, "\t")) : "";
}

bool Chosen(Instance * window, Instance * item, uint32) {
  choices.push_back(Label(item));
  if (exitDestroys && Label(item) == "Exit") Window::Destroy(window, 0);
  return true;
}

Instance * Item(Instance * menu, const char * text, Key hotKey, Key accelerator = 0) {
  Instance * i = MenuItem::New();
  MenuItem::text.Set(i, text);
  MenuItem::hotKey.Set(i, hotKey);
  if (accelerator) MenuItem::accelerator.Set(i, accelerator);
  MenuItem::NotifySelect.SetOn(i, Chosen);
  MenuItem::parent.Set(i, menu);
  return i;
}
Instance * Sub(Instance * menu, const char * text, Key hotKey) {
  Instance * sub = Menu::New();
  Menu::text.Set(sub, text);
  Menu::hotKey.Set(sub, hotKey);
  Menu::parent.Set(sub, menu);
  return sub;
}

class PopupMenuTest : public GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    StartGui();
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
    Instance * frame = Window::New();
    Window::borderStyle.Set(frame, BorderStyle::sizable);
    Window::position.Set(frame, {x, y});
    Window::size.Set(frame, {w, h});
    Instance * menu = Menu::New();
    Instance * file = Sub(menu, "File", KeyCode::f);
    Item(file, "Open", KeyCode::o, PredefinedKey::ctrlO);
    Item(file, "Save", KeyCode::s, PredefinedKey::ctrlS);
    Instance * divider = MenuDivider::New();
    MenuItem::parent.Set(divider, file);
    Item(file, "Exit", KeyCode::x);
    Instance * edit = Sub(menu, "Edit", KeyCode::e);
    Item(edit, "Undo", KeyCode::u);
    check = Item(edit, "Check", KeyCode::c);
    MenuItem::checkable.Set(check, true);
    Instance * bar = MenuDivider::New();
    MenuItem::parent.Set(bar, menu);
    Item(Sub(menu, "Help", KeyCode::h), "About", KeyCode::a, KeyCode::f1);
    Window::menu.Set(frame, menu);
    Window::hasMenuBar.Set(frame, true);
    EXPECT_TRUE(Window::Create(frame));
    ChangeActivation(frame, true, true, false, true, nullptr, nullptr);
    return frame;
  }
  static Instance * BarOf(Instance * frame) { return Window::Of(frame)->menuBar; }

  /* The open pop-ups: pop-up menus under the desktop, from the bar's down. */
  std::vector<Instance *> Open() {
    std::vector<Instance *> open;
    for (auto * c = static_cast<Instance *>(Window::Of(Gui()->desktop)->children.first); c; c = Window::Of(c)->next)
      if (eClass_IsDerived(c->_class, PopupMenu::_class) && !Window::destroyed.Get(c)) open.push_back(c);
    return open;
  }
  std::string SelectedLabel(Instance * popup) {
    auto * link = static_cast<ItemPtr *>(PopupMenu::Of(popup)->selected);
    if (!link) return "";
    auto * d = MenuItem::Of(link->item);
    return d->subMenu ? Menu::Of(d->subMenu)->text : Label(link->item);
  }

  /* A key pressed and released on the frame, as the driver sends it: the routing adds the hit
     after the key-down. */
  void Press(Instance * frame, Key key, unichar ch = 0) {
    Window::KeyMessage(frame, Window::OnKeyDown, key, ch);
    if (!Window::destroyed.Get(frame)) Window::KeyMessage(frame, Window::OnKeyUp, key, 0);
  }
  /* A key pressed on the open pop-up, or on the frame when none is open (the pop-up is the root
     with the keyboard). */
  void Send(Instance * frame, zovra::gui::Key key, unichar ch = 0) {
    std::vector<Instance *> open = Open();
    Window::KeyMessage(open.empty() ? frame : open.back(), Window::OnKeyDown, key, ch);
  }

  Instance * check = nullptr;
};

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

TEST_F(PopupMenuTest, AcceleratorsChooseFromTheWindow) {
  Instance * frame = MakeFrame();
  Press(frame, PredefinedKey::ctrlS);
  Press(frame, KeyCode::f1);
  EXPECT_EQ(choices, (std::vector<std::string>{"Save", "About"}));
  EXPECT_TRUE(Open().empty());
  Window::Destroy(frame, 0);
}

TEST_F(PopupMenuTest, HotKeysAndArrowsOpenAndChoose) {
  struct Step {
    zovra::gui::Key key;
    unichar ch;
  };
  struct Case {
    const char * what;
    std::vector<Step> steps;
    std::vector<std::string> chosen;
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
  for (const Case & c : cases) {
    SCOPED_TRACE(c.what);
    choices.clear();
    Instance * frame = MakeFrame();
    for (const Step & s : c.steps) Send(frame, s.key, s.ch);
    EXPECT_EQ(choices, c.chosen);
    EXPECT_EQ(Open().size(), c.openAfter);
    for (Instance * p : Open()) Window::Destroy(p, 0);
    Window::Destroy(frame, 0);
  }
}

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
  eInstance_IncRef(frame);
  Send(frame, KeyModifier::alt | KeyCode::f, 'f');
  Send(frame, KeyCode::x, 'x');
  EXPECT_EQ(choices, (std::vector<std::string>{"Exit"}));
  EXPECT_TRUE(Window::destroyed.Get(frame));
  EXPECT_TRUE(Open().empty());
  eInstance_DecRef(frame);
}

TEST_F(PopupMenuTest, ThePopUpOfATitleOpensUnderItOrAboveTheBarNearTheBottom) {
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
      EXPECT_EQ(p->absPosition.y, b->absPosition.y + b->size.h) << "right under the bar";
    } else {
      EXPECT_EQ(p->absPosition.y + p->size.h, b->absPosition.y) << "right above the bar";
    }
    EXPECT_GE(p->absPosition.x, b->absPosition.x);
    for (Instance * w : open) Window::Destroy(w, 0);
    Window::Destroy(frame, 0);
  }
}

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

std::vector<Instance *> activatedClients;
void NoteActivateClient(Instance *, Instance * client, Instance *) { activatedClients.push_back(client); }

class MenuMergeTest : public PopupMenuTest {};

TEST_F(MenuMergeTest, TheFrameShowsTheActiveDocumentsMenuAndListsTheDocuments) {
  Instance * frame = Window::New();
  Window::borderStyle.Set(frame, BorderStyle::sizable);
  Window::position.Set(frame, {20, 20});
  Window::size.Set(frame, {500, 400});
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
    Window::isActiveClient.Set(doc, true);
    Window::caption.Set(doc, captions[i]);
    Window::position.Set(doc, {10 + 30 * i, 10 + 30 * i});
    Window::size.Set(doc, {200, 150});
    Instance * own = Menu::New();
    Item(Sub(own, "Edit", KeyCode::e), i == 0 ? "Copy" : "Paste", KeyCode::c);
    Window::menu.Set(doc, own);
    ASSERT_TRUE(Window::Create(doc));
  }
  ChangeActivation(docs[0], true, true, false, true, nullptr, nullptr);
  ASSERT_EQ(Window::Of(frame)->activeClient, docs[0]);
  EXPECT_EQ(Shape(menu), "Edit{Copy} Window{Tile Cascade Next 1 Alpha 2 Beta}");
  EXPECT_FALSE(activatedClients.empty());

  /* The listed windows: hot key n, id n - 1, notifying the frame; merged entries their document. */
  Instance * second = Menu::FindItem(menu, Window_MenuWindowSelectWindow, 1);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(MenuItem::Of(second)->hotKey, KeyCode::k2);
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
  EXPECT_EQ(Shape(menu), "Window{Tile Cascade Next}");
  Window::Destroy(frame, 0);
}

}  // namespace
