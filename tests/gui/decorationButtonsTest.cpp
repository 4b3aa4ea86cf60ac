/* The minimize, maximize and close buttons a framed window makes for itself: which ones each
   frame and flag gets, their symbols, enabling and hot keys, their places under the "Windows"
   skin, what a click does, and the close key reaching a close button a native frame keeps hidden.
   Also the menu bar and status bar a window is given before its creation. */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/controls/button.h"
#include "gui/controls/menu.h"
#include "gui/controls/popupMenu.h"
#include "gui/controls/statusBar.h"
#include "gui/core/windowModal.h"
#include "gui/core/windowSkin.h"
#include "gui/dialogs/messageBox.h"
#include "tests/gui/inputFixture.h"
#include "tests/gui/testInterface.h"
#include "tests/object/registryFixture.h"

/* windows.h names its own MessageBox macro. */
#undef MessageBox

using namespace zovra::com;
using namespace zovra::gui;
using zovra::gui::controls::Button;
using zovra::gui::controls::Menu;
using zovra::gui::controls::PopupMenu;
using zovra::gui::controls::StatusBar;
using zovra::gui::dialogs::MessageBox;
using zovra::gui::dialogs::MessageBoxType;
using zovra::gui::testing::QueueInput;
using zovra::gui::testing::TestDriver;

namespace {

class DecorationButtonsTest : public InputFixture {
 protected:
  void SetUp() override {
    InputFixture::SetUp();
    ApplySkin(Window::_class, "Windows", nullptr);
  }
  void TearDown() override {
    for (auto it = held.rbegin(); it != held.rend(); ++it) {
      if (!Window::State(*it, StateFlags::destroyed)) Window::Destroy(*it, 0);
      eInstance_DecRef(*it);
    }
    UnapplySkin(Window::_class);
    InputFixture::TearDown();
  }
  /* A window under `parent` (the desktop for null) with the given frame and buttons, not created. */
  Instance * Framed(BorderStyle border, bool maximize, bool minimize, bool close, Instance * parent = nullptr,
                    bool client = false, bool native = false) {
    Instance * w = Make("w", parent, 20, 20, 300, 200);
    eInstance_IncRef(w);
    held.push_back(w);
    Window::borderStyle.Set(w, border);
    Window::hasMaximize.Set(w, maximize);
    Window::hasMinimize.Set(w, minimize);
    Window::hasClose.Set(w, close);
    if (client) Window::isActiveClient.Set(w, true);
    Window::nativeDecorations.Set(w, native);
    return w;
  }
  /* The same, created. */
  Instance * Created(BorderStyle border, bool maximize, bool minimize, bool close, Instance * parent = nullptr,
                     bool client = false, bool native = false) {
    Instance * w = Framed(border, maximize, minimize, close, parent, client, native);
    EXPECT_TRUE(Window::Create(w));
    return w;
  }
  /* A press and a release of the left button in the middle of the button `which` names when the
     press runs, queued as the Test driver's input: to the root under the pointer, in desktop
     coordinates. `after` runs right after the release. */
  static void QueueClick(std::function<Instance *()> which, std::function<void()> after = nullptr) {
    struct Shared {
      Instance * root = nullptr;
      int x = 0, y = 0;
    };
    auto at = std::make_shared<Shared>();
    QueueInput([which, at] {
      Instance * button = which();
      if (!button) return;
      at->root = Window::Of(button)->rootWindow;
      Point p = Window::Of(button)->absPosition;
      Size size = Window::Of(button)->size;
      at->x = p.x + size.w / 2, at->y = p.y + size.h / 2;
      EXPECT_EQ(Window::WindowAtPoint(at->root, at->x, at->y, false, false, nullptr), button);
      Send(at->root, Window::OnLeftButtonDown, at->x, at->y);
    });
    QueueInput([at, after] {
      if (at->root) Send(at->root, Window::OnLeftButtonUp, at->x, at->y);
      if (after) after();
    });
  }
  static void Send(Instance * root, const Window::MouseHandler & method, int x, int y) {
    TestDriver().pointerX = x;
    TestDriver().pointerY = y;
    Modifiers mods = 0;
    Window::MouseMessage(root, method, x, y, &mods, false, true);
  }
  /* The click run at once, through the driver's input pass. */
  static void ClickThroughDriver(Instance * button) {
    QueueClick([button] { return button; });
    Interface::ProcessInput(GuiApplication::Of(guiApp)->interfaceDriver, true);
  }
  static bool Press(Instance * root, Key key) {
    bool down = Window::KeyMessage(root, Window::OnKeyDown, key, 0);
    bool up = Window::KeyMessage(root, Window::OnKeyUp, key, 0);
    return down && up;
  }
  std::vector<Instance *> held;
};

/* Which buttons a window gets, and each one's symbol, enabling and hot key. */
struct Wanted {
  const char * what;
  BorderStyle border;
  bool maximize, minimize, close, client;
  bool made;       /* all three with maximize or minimize, else close alone when asked */
  bool closeAlone; /* only the close button */
  Key closeKey;
};

const Wanted wanted[] = {
    {"no frame and no flags", BorderStyle::none, false, false, false, false, false, false, 0},
    {"the flags alone decide, with no frame too", BorderStyle::none, true, true, true, false, true, false,
     (Key)PredefinedKey::altF4},
    {"a frame without flags", BorderStyle::fixed, false, false, false, false, false, false, 0},
    {"close alone", BorderStyle::fixed, false, false, true, false, true, true, (Key)PredefinedKey::altF4},
    {"minimize brings all three", BorderStyle::fixed, false, true, false, false, true, false,
     (Key)PredefinedKey::altF4},
    {"all three, sizable", BorderStyle::sizable, true, true, true, false, true, false, (Key)PredefinedKey::altF4},
    {"a client's close key", BorderStyle::sizable, true, false, true, true, true, false, (Key)PredefinedKey::ctrlF4},
};

class DecorationWantedTest : public DecorationButtonsTest, public ::testing::WithParamInterface<int> {};

TEST_P(DecorationWantedTest, Row) {
  const Wanted & row = wanted[GetParam()];
  SCOPED_TRACE(row.what);
  Instance * parent = nullptr;
  if (row.client) parent = Created(BorderStyle::sizable, false, false, false);
  Instance * w = Created(row.border, row.maximize, row.minimize, row.close, parent, row.client);
  auto * d = Window::Of(w);
  ASSERT_EQ(d->closeButton != nullptr, row.made);
  EXPECT_EQ(d->maximizeButton != nullptr, row.made && !row.closeAlone);
  EXPECT_EQ(d->minimizeButton != nullptr, row.made && !row.closeAlone);
  if (!row.made) return;
  EXPECT_EQ(Window::Of(d->closeButton)->parent, w);
  EXPECT_EQ(Window::Of(d->closeButton)->master, w);
  EXPECT_TRUE(Window::nonClient.Get(d->closeButton));
  EXPECT_TRUE(Window::inactive.Get(d->closeButton));
  EXPECT_EQ(Button::symbol.Get(d->closeButton), (unichar)'X');
  EXPECT_EQ(Window::disabled.Get(d->closeButton), !row.close);
  EXPECT_EQ(Window::hotKey.Get(d->closeButton), row.closeKey);
  if (row.closeAlone) return;
  EXPECT_EQ(Button::symbol.Get(d->maximizeButton), (unichar)24);
  EXPECT_EQ(Button::symbol.Get(d->minimizeButton), (unichar)25);
  EXPECT_EQ(Window::disabled.Get(d->maximizeButton), !row.maximize);
  EXPECT_EQ(Window::disabled.Get(d->minimizeButton), !row.minimize);
  EXPECT_EQ(Window::hotKey.Get(d->maximizeButton), (Key)PredefinedKey::altEnter);
  EXPECT_EQ(Window::hotKey.Get(d->minimizeButton), (Key)PredefinedKey::altM);
}

INSTANTIATE_TEST_SUITE_P(Frames, DecorationWantedTest, ::testing::Range(0, (int)std::size(wanted)));

TEST_F(DecorationButtonsTest, ClearingTheFlagsDropsTheButtons) {
  Instance * w = Created(BorderStyle::sizable, true, true, true);
  Window::hasMaximize.Set(w, false);
  Window::hasMinimize.Set(w, false);
  EXPECT_EQ(Window::Of(w)->maximizeButton, nullptr);
  EXPECT_EQ(Window::Of(w)->minimizeButton, nullptr);
  ASSERT_NE(Window::Of(w)->closeButton, nullptr);
  Window::hasClose.Set(w, false);
  EXPECT_EQ(Window::Of(w)->closeButton, nullptr);
}

/* The skin puts them in the top right corner, 15 x 15, from the right at i + 35, i + 20 and i + 2,
   where i is the frame's inset, and shows them. */
struct Place {
  const char * what;
  BorderStyle border;
  WindowState state;
  int i;
};

const Place places[] = {
    {"fixed", BorderStyle::fixed, WindowState::normal, 3},
    {"sizable", BorderStyle::sizable, WindowState::normal, 4},
    {"sizable, maximized", BorderStyle::sizable, WindowState::maximized, 0},
    {"sizable, minimized", BorderStyle::sizable, WindowState::minimized, 3},
};

class DecorationPlaceTest : public DecorationButtonsTest, public ::testing::WithParamInterface<int> {};

TEST_P(DecorationPlaceTest, Row) {
  const Place & row = places[GetParam()];
  SCOPED_TRACE(row.what);
  Instance * w = Created(row.border, true, true, true);
  SetWindowState(w, row.state, false, 0);
  auto * d = Window::Of(w);
  const struct {
    Instance * button;
    int right;
  } expected[] = {{d->minimizeButton, row.i + 35}, {d->maximizeButton, row.i + 20}, {d->closeButton, row.i + 2}};
  for (const auto & e : expected) {
    ASSERT_NE(e.button, nullptr);
    auto * b = Window::Of(e.button);
    EXPECT_EQ(b->size.w, 15);
    EXPECT_EQ(b->size.h, 15);
    EXPECT_EQ(b->absPosition.x - d->absPosition.x, d->size.w - e.right - 15);
    EXPECT_EQ(b->absPosition.y - d->absPosition.y, row.i + 2);
    EXPECT_TRUE(Window::visible.Get(e.button));
    EXPECT_TRUE(Window::State(e.button, StateFlags::shown));
  }
}

INSTANTIATE_TEST_SUITE_P(Frames, DecorationPlaceTest, ::testing::Range(0, (int)std::size(places)));

/* The system draws a native frame's buttons: ours are made but never shown. */
TEST_F(DecorationButtonsTest, NativeFrameNeverShowsThem) {
  Instance * w = Created(BorderStyle::sizable, true, true, true, nullptr, false, true);
  ASSERT_NE(Window::Of(w)->systemHandle, nullptr);
  for (WindowState state : {WindowState::normal, WindowState::maximized, WindowState::normal}) {
    SetWindowState(w, state, false, 0);
    for (Instance * b : {Window::Of(w)->minimizeButton, Window::Of(w)->maximizeButton, Window::Of(w)->closeButton}) {
      ASSERT_NE(b, nullptr);
      EXPECT_FALSE(Window::visible.Get(b));
    }
  }
}

TEST_F(DecorationButtonsTest, MaximizeTogglesAndSaysSo) {
  Instance * w = Created(BorderStyle::sizable, true, true, true);
  Instance * button = Window::Of(w)->maximizeButton;
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(Button::NotifyClicked.Through(button, w, button, 0, 0, 0));
  EXPECT_EQ(Window::Of(w)->state, WindowState::maximized);
  EXPECT_EQ(Button::symbol.Get(Window::Of(w)->maximizeButton), (unichar)18);
  button = Window::Of(w)->maximizeButton;
  EXPECT_FALSE(Button::NotifyClicked.Through(button, w, button, 0, 0, 0));
  EXPECT_EQ(Window::Of(w)->state, WindowState::normal);
  EXPECT_EQ(Button::symbol.Get(Window::Of(w)->maximizeButton), (unichar)24);
}

TEST_F(DecorationButtonsTest, MinimizeTogglesAndActivatesTheNextClient) {
  Instance * frame = Created(BorderStyle::sizable, false, false, false);
  Instance * other = Created(BorderStyle::sizable, true, true, true, frame, true);
  Instance * w = Created(BorderStyle::sizable, true, true, true, frame, true);
  ChangeActivation(w, true, true, false, true, nullptr, nullptr);
  ASSERT_EQ(Window::Of(frame)->activeChild, w);
  Instance * button = Window::Of(w)->minimizeButton;
  EXPECT_FALSE(Button::NotifyClicked.Through(button, w, button, 0, 0, 0));
  EXPECT_EQ(Window::Of(w)->state, WindowState::minimized);
  EXPECT_EQ(Window::Of(frame)->activeChild, other);
  EXPECT_EQ(Button::symbol.Get(Window::Of(w)->minimizeButton), (unichar)18);
  button = Window::Of(w)->minimizeButton;
  EXPECT_FALSE(Button::NotifyClicked.Through(button, w, button, 0, 0, 0));
  EXPECT_EQ(Window::Of(w)->state, WindowState::normal);
  EXPECT_EQ(Button::symbol.Get(Window::Of(w)->minimizeButton), (unichar)25);
}

TEST_F(DecorationButtonsTest, CloseDestroysTheWindow) {
  Instance * w = Created(BorderStyle::fixed, false, false, true);
  Instance * button = Window::Of(w)->closeButton;
  EXPECT_TRUE(Button::NotifyClicked.Through(button, w, button, 0, 0, 0));
  EXPECT_TRUE(Window::State(w, StateFlags::destroyed));
}

/* A click through the driver on each button of a document among two in a frame: what it does to
   the document and which one is active afterwards. */
enum class Which { minimize, maximize, close };

struct Clicked {
  const char * what;
  WindowState from;
  Which button;
  WindowState to;
  bool destroyed;
  bool otherActive; /* the frame's next client took over */
};

const Clicked clicks[] = {
    {"minimize", WindowState::normal, Which::minimize, WindowState::minimized, false, true},
    {"minimize restores a minimized one", WindowState::minimized, Which::minimize, WindowState::normal, false, false},
    {"maximize", WindowState::normal, Which::maximize, WindowState::maximized, false, false},
    {"maximize restores a maximized one", WindowState::maximized, Which::maximize, WindowState::normal, false, false},
    {"close destroys", WindowState::normal, Which::close, WindowState::normal, true, true},
};

class DecorationClickTest : public DecorationButtonsTest, public ::testing::WithParamInterface<int> {};

TEST_P(DecorationClickTest, Row) {
  const Clicked & row = clicks[GetParam()];
  SCOPED_TRACE(row.what);
  Instance * frame = Framed(BorderStyle::sizable, false, false, false);
  Window::size.Set(frame, {600, 400});
  ASSERT_TRUE(Window::Create(frame));
  Instance * other = Created(BorderStyle::sizable, true, true, true, frame, true);
  Instance * w = Created(BorderStyle::sizable, true, true, true, frame, true);
  Window::position.Set(w, {200, 100});
  ChangeActivation(w, true, true, false, true, nullptr, nullptr);
  SetWindowState(w, row.from, false, 0);
  ASSERT_EQ(Window::Of(frame)->activeChild, w);
  auto * d = Window::Of(w);
  Instance * button = row.button == Which::minimize   ? d->minimizeButton
                      : row.button == Which::maximize ? d->maximizeButton
                                                      : d->closeButton;
  ASSERT_NE(button, nullptr);
  ClickThroughDriver(button);
  EXPECT_EQ(Window::State(w, StateFlags::destroyed), row.destroyed);
  if (!row.destroyed) {
    EXPECT_EQ(d->state, row.to);
  }
  EXPECT_EQ(Window::Of(frame)->activeChild, row.otherActive ? other : w);
}

INSTANTIATE_TEST_SUITE_P(Buttons, DecorationClickTest, ::testing::Range(0, (int)std::size(clicks)));

/* A click on the close button destroys the window and the button with it, inside the button's own
   release: nothing is touched afterwards and nothing is left behind. */
TEST_F(DecorationButtonsTest, ClosingByItsButtonFreesEverything) {
  Instance * first = Window::New();
  Window::Create(first);
  Window::Destroy(first, 0);
  for (bool native : {false, true}) {
    const int before = LivePooledBlocks();
    Instance * w = Make("w", nullptr, 20, 20, 300, 200);
    Window::borderStyle.Set(w, BorderStyle::sizable);
    Window::hasClose.Set(w, true);
    Window::hasMaximize.Set(w, true);
    Window::nativeDecorations.Set(w, native);
    ASSERT_TRUE(Window::Create(w));
    Instance * close = Window::Of(w)->closeButton;
    ASSERT_NE(close, nullptr);
    eInstance_IncRef(w);
    if (native) {
      /* No button to click: the system's own close comes as the close key. */
      Press(w, (Key)PredefinedKey::altF4);
    } else {
      ClickThroughDriver(close);
    }
    EXPECT_TRUE(Window::State(w, StateFlags::destroyed));
    recording::log.names.erase(w);
    eInstance_DecRef(w);
    EXPECT_EQ(LivePooledBlocks(), before) << (native ? "native" : "skinned");
  }
}

/* The same when the press and release reach the button from a caller that holds nothing (a control
   passing a click on), the window held by nobody either: a plain button and a toggle button whose
   click destroys the window they sit in, the toggle's click coming in its press. The button lives
   until its own handler is over, then goes with everything else. */
struct Freed {
  bool button = false;    /* the button's memory went */
  bool inHandler = false; /* ... already inside its click handler */
  int clicks = 0;
};
Freed freed;

bool DestroyMaster(Instance * self, Instance *, int, int, uint32) {
  Window::Destroy(self, 0);
  freed.inHandler = freed.button;
  freed.clicks++;
  return true;
}

}  // namespace

namespace decoration_test {
struct WatchedButton : zovra::com::RuntimeClass<WatchedButton> {
  static constexpr zovra::com::ClassDeclaration declaration{"test::WatchedButton", "zovra::gui::controls::Button",
                                                            zovra::com::normalClass};
  static void Destruct(Instance *) { freed.button = true; }
  static void Describe(zovra::com::ClassBuilder<WatchedButton> &) {}
};
}  // namespace decoration_test

namespace {

class ButtonLifetimeTest : public DecorationButtonsTest {
 protected:
  void RegisterMore() override {
    ASSERT_NE(zovra::com::RegisterRuntimeClass<decoration_test::WatchedButton>(app), nullptr);
  }
};

TEST_F(ButtonLifetimeTest, AButtonDestroyedByItsOwnClickOutlivesItsHandler) {
  Instance * first = Window::New();
  Window::Create(first);
  Window::Destroy(first, 0);
  for (bool toggle : {false, true}) {
    SCOPED_TRACE(toggle ? "toggle" : "plain");
    const int before = LivePooledBlocks();
    freed = {};
    Instance * w = Window::New();
    Window::nativeDecorations.Set(w, false);
    Window::size.Set(w, {300, 200});
    ASSERT_TRUE(Window::Create(w));
    Instance * button = decoration_test::WatchedButton::New();
    Window::parent.Set(button, w);
    Window::master.Set(button, w);
    Window::size.Set(button, {40, 20});
    Button::toggle.Set(button, toggle);
    Button::NotifyClicked.SetOn(button, &DestroyMaster);
    ASSERT_TRUE(Window::Create(button));
    Window::OnLeftButtonDown(button, 5, 5, 0);
    if (!toggle) Window::OnLeftButtonUp(button, 5, 5, 0);
    EXPECT_EQ(freed.clicks, 1);
    EXPECT_FALSE(freed.inHandler);
    EXPECT_TRUE(freed.button);
    EXPECT_EQ(LivePooledBlocks(), before);
  }
}

/* The hot keys of the buttons, pressed on the root as a driver delivers them; a native frame keeps
   the keys of its hidden close and maximize buttons only. */
struct HotKeyRow {
  const char * what;
  bool native;
  bool client; /* a document in a frame, the keys pressed on the frame */
  WindowState from;
  Key key;
  WindowState to;
  bool destroyed;
};

const HotKeyRow hotKeys[] = {
    {"Alt+Enter maximizes", false, false, WindowState::normal, (Key)PredefinedKey::altEnter, WindowState::maximized,
     false},
    {"Alt+Enter restores", false, false, WindowState::maximized, (Key)PredefinedKey::altEnter, WindowState::normal,
     false},
    {"Alt+M minimizes", false, false, WindowState::normal, (Key)PredefinedKey::altM, WindowState::minimized, false},
    {"Alt+F4 closes a top-level window", false, false, WindowState::normal, (Key)PredefinedKey::altF4,
     WindowState::normal, true},
    {"Ctrl+F4 closes a document", false, true, WindowState::normal, (Key)PredefinedKey::ctrlF4, WindowState::normal,
     true},
    {"Alt+F4 leaves a document alone", false, true, WindowState::normal, (Key)PredefinedKey::altF4, WindowState::normal,
     false},
    {"native frame: Alt+F4 closes", true, false, WindowState::normal, (Key)PredefinedKey::altF4, WindowState::normal,
     true},
    {"native frame: Alt+Enter maximizes", true, false, WindowState::normal, (Key)PredefinedKey::altEnter,
     WindowState::maximized, false},
    {"native frame: Alt+M is not kept", true, false, WindowState::normal, (Key)PredefinedKey::altM, WindowState::normal,
     false},
};

class DecorationHotKeyTest : public DecorationButtonsTest, public ::testing::WithParamInterface<int> {};

TEST_P(DecorationHotKeyTest, Row) {
  const HotKeyRow & row = hotKeys[GetParam()];
  SCOPED_TRACE(row.what);
  Instance * root = nullptr;
  Instance * w = nullptr;
  if (row.client) {
    root = Created(BorderStyle::sizable, false, false, false);
    w = Created(BorderStyle::sizable, true, true, true, root, true);
  } else {
    root = w = Created(BorderStyle::sizable, true, true, true, nullptr, false, row.native);
  }
  ChangeActivation(w, true, true, false, true, nullptr, nullptr);
  SetWindowState(w, row.from, false, 0);
  Press(root, row.key);
  EXPECT_EQ(Window::State(w, StateFlags::destroyed), row.destroyed);
  if (!row.destroyed) {
    EXPECT_EQ(Window::Of(w)->state, row.to);
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, DecorationHotKeyTest, ::testing::Range(0, (int)std::size(hotKeys)));

/* A maximized document shows its buttons in its frame's menu bar; restored, they are its own again. */
TEST_F(DecorationButtonsTest, MaximizedDocumentPutsItsButtonsInTheMenuBar) {
  Instance * frame = Framed(BorderStyle::sizable, true, true, true);
  Window::size.Set(frame, {600, 400});
  Window::hasMenuBar.Set(frame, true);
  ASSERT_TRUE(Window::Create(frame));
  Instance * bar = Window::Of(frame)->menuBar;
  ASSERT_NE(bar, nullptr);
  Instance * doc = Created(BorderStyle::sizable, true, true, true, frame, true);
  ChangeActivation(doc, true, true, false, true, nullptr, nullptr);
  ASSERT_EQ(Window::Of(frame)->activeClient, doc);
  auto * d = Window::Of(doc);
  const struct {
    WindowState state;
    Instance * place;
  } steps[] = {{WindowState::maximized, bar}, {WindowState::normal, doc}};
  for (const auto & step : steps) {
    SetWindowState(doc, step.state, false, 0);
    for (Instance * b : {d->minimizeButton, d->maximizeButton, d->closeButton}) {
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(Window::Of(b)->parent, step.place);
      EXPECT_EQ(Window::Of(b)->master, doc);
      EXPECT_TRUE(Window::visible.Get(b));
    }
  }
  /* The frame's own buttons never moved. */
  EXPECT_EQ(Window::Of(Window::Of(frame)->closeButton)->parent, frame);
}

/* A menu bar and a status bar asked for before creation are there once the window is created;
   the flags cleared afterwards take them away. */
TEST_F(DecorationButtonsTest, BarsGivenBeforeCreationAppearWithIt) {
  Instance * w = Framed(BorderStyle::sizable, true, true, true);
  Instance * menu = Menu::New();
  Window::menu.Set(w, menu);
  Window::hasMenuBar.Set(w, true);
  Window::hasStatusBar.Set(w, true);
  Instance * status = Window::Of(w)->statusBar;
  ASSERT_NE(status, nullptr);
  EXPECT_FALSE(Window::State(status, StateFlags::created));
  EXPECT_EQ(Window::Of(w)->menuBar, nullptr);
  ASSERT_TRUE(Window::Create(w));

  Instance * bar = Window::Of(w)->menuBar;
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(eClass_IsDerived(bar->_class, PopupMenu::_class));
  EXPECT_EQ(PopupMenu::menu.Get(bar), menu);
  EXPECT_TRUE(PopupMenu::Of(bar)->isMenuBar);
  EXPECT_FALSE(Window::interim.Get(bar));
  EXPECT_TRUE(Window::inactive.Get(bar));
  EXPECT_TRUE(Window::nonClient.Get(bar));
  EXPECT_EQ(Window::Of(bar)->parent, w);
  EXPECT_TRUE(Window::State(bar, StateFlags::created));
  EXPECT_TRUE(Window::State(bar, StateFlags::shown));
  EXPECT_EQ(Window::Of(w)->statusBar, status);
  EXPECT_TRUE(Window::State(status, StateFlags::created));
  EXPECT_TRUE(Window::State(status, StateFlags::shown));
  /* The skin placed both: the bar right above the client area, the status bar on the frame's
     bottom edge (a sizable frame's inset is 4). */
  auto * d = Window::Of(w);
  EXPECT_EQ(Window::Of(bar)->absPosition.y + 25, d->absPosition.y + d->clientStart.y);
  EXPECT_EQ(Window::Of(bar)->size.h, 25);
  auto * s = Window::Of(status);
  EXPECT_EQ(s->absPosition.y + s->size.h, d->absPosition.y + d->size.h - 4);

  Window::hasMenuBar.Set(w, false);
  EXPECT_EQ(Window::Of(w)->menuBar, nullptr);
  EXPECT_TRUE(Window::State(bar, StateFlags::destroyed));
  Window::hasMenuBar.Set(w, true);
  ASSERT_NE(Window::Of(w)->menuBar, nullptr);
  EXPECT_EQ(PopupMenu::menu.Get(Window::Of(w)->menuBar), menu);
  Window::hasStatusBar.Set(w, false);
  EXPECT_EQ(Window::Of(w)->statusBar, nullptr);
}

/* A message box run modally closes through its close button with no button's answer: cancel,
   whether the close key reaches the hidden button of a native frame or the skin's shown button
   is clicked or its key pressed. */
struct BoxClose {
  const char * what;
  bool native;
  bool click;
};

const BoxClose boxCloses[] = {
    {"Alt+F4, native frame", true, false},
    {"Alt+F4, skinned frame", false, false},
    {"a click on the close button", false, true},
};

class DecorationMessageBoxTest : public DecorationButtonsTest, public ::testing::WithParamInterface<int> {};

TEST_P(DecorationMessageBoxTest, Row) {
  const BoxClose & row = boxCloses[GetParam()];
  SCOPED_TRACE(row.what);
  Instance * frame = Created(BorderStyle::sizable, true, true, true);
  Instance * box = MessageBox::New();
  eInstance_IncRef(box);
  Window::master.Set(box, frame);
  MessageBox::type.Set(box, MessageBoxType::yesNo);
  Window::size.Set(box, {240, 100});
  if (!row.native) {
    Window::nativeDecorations.Set(box, false);
    Window::borderStyle.Set(box, BorderStyle::fixed);
  }
  bool closedByInput = false;
  QueueInput([&] {
    Instance * close = Window::Of(box)->closeButton;
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(Window::visible.Get(close), !row.native);
  });
  if (row.click) {
    QueueClick([box] { return Window::Of(box)->closeButton; },
               [&] { closedByInput = Window::State(box, StateFlags::destroyed); });
  } else {
    QueueInput([&] {
      Press(box, (Key)PredefinedKey::altF4);
      closedByInput = Window::State(box, StateFlags::destroyed);
    });
  }
  /* Whatever the input left undone, the loop ends, with an answer no row expects. */
  QueueInput([box] {
    if (!Window::State(box, StateFlags::destroyed)) Window::Destroy(box, 99);
  });
  EXPECT_EQ(Window_Modal(box), (int64)DialogResult::cancel);
  EXPECT_TRUE(closedByInput);
  eInstance_DecRef(box);
}

INSTANTIATE_TEST_SUITE_P(Closes, DecorationMessageBoxTest, ::testing::Range(0, (int)std::size(boxCloses)));

}  // namespace
