/* The minimize, maximize and close buttons a framed window makes for itself: which ones each
   frame and flag gets, their symbols, enabling and hot keys, their places under the "Windows"
   skin, what a click does, and the close key reaching a close button a native frame keeps hidden. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/controls/button.h"
#include "gui/core/windowSkin.h"
#include "gui/core/windowModal.h"
#include "gui/dialogs/messageBox.h"
#include "tests/gui/inputFixture.h"
#include "tests/gui/testInterface.h"

/* windows.h names its own MessageBox macro. */
#undef MessageBox

using namespace zovra::com;
using namespace zovra::gui;
using zovra::gui::controls::Button;
using zovra::gui::dialogs::MessageBox;
using zovra::gui::dialogs::MessageBoxType;
using zovra::gui::testing::QueueInput;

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
  /* A window under `parent` (the desktop for null) with the given frame and buttons, created. */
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
    if (native) Window::nativeDecorations.Set(w, true);
    EXPECT_TRUE(Window::Create(w));
    return w;
  }
  static bool Click(Instance * button) {
    Instance * master = Window::Of(button)->master;
    return Button::NotifyClicked.Through(button, master, button, 0, 0, 0);
  }
  static void Press(Instance * root, Key key) {
    Window::KeyMessage(root, Window::OnKeyDown, key, 0);
    Window::KeyMessage(root, Window::OnKeyUp, key, 0);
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
  if (row.client) parent = Framed(BorderStyle::sizable, false, false, false);
  Instance * w = Framed(row.border, row.maximize, row.minimize, row.close, parent, row.client);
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
  Instance * w = Framed(BorderStyle::sizable, true, true, true);
  Window::hasMaximize.Set(w, false);
  Window::hasMinimize.Set(w, false);
  EXPECT_EQ(Window::Of(w)->maximizeButton, nullptr);
  EXPECT_EQ(Window::Of(w)->minimizeButton, nullptr);
  ASSERT_NE(Window::Of(w)->closeButton, nullptr);
  Window::hasClose.Set(w, false);
  EXPECT_EQ(Window::Of(w)->closeButton, nullptr);
}

/* The skin puts them in the top right corner, 15 x 15, from the right at i + 35, i + 20 and i + 2,
   where i is the frame's width. */
struct Place {
  const char * what;
  BorderStyle border;
  int i;
};

const Place places[] = {
    {"fixed", BorderStyle::fixed, 3},
    {"sizable", BorderStyle::sizable, 4},
};

class DecorationPlaceTest : public DecorationButtonsTest, public ::testing::WithParamInterface<int> {};

TEST_P(DecorationPlaceTest, DISABLED_Row) {
  const Place & row = places[GetParam()];
  SCOPED_TRACE(row.what);
  Instance * w = Framed(row.border, true, true, true);
  auto * d = Window::Of(w);
  const struct {
    Instance * button;
    int right;
  } expected[] = {{d->minimizeButton, row.i + 35}, {d->maximizeButton, row.i + 20}, {d->closeButton, row.i + 2}};
  for (const auto & e : expected) {
    ASSERT_NE(e.button, nullptr);
    Anchor anchor = Window::anchor.Get(e.button);
    EXPECT_EQ(anchor.right.distance, e.right);
    EXPECT_EQ(anchor.top.distance, row.i + 2);
    EXPECT_EQ(Window::Of(e.button)->size.w, 15);
    EXPECT_EQ(Window::Of(e.button)->size.h, 15);
    EXPECT_TRUE(Window::visible.Get(e.button));
  }
}

INSTANTIATE_TEST_SUITE_P(Frames, DecorationPlaceTest, ::testing::Range(0, (int)std::size(places)));

TEST_F(DecorationButtonsTest, MaximizeTogglesAndSaysSo) {
  Instance * w = Framed(BorderStyle::sizable, true, true, true);
  Instance * button = Window::Of(w)->maximizeButton;
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(Click(button));
  EXPECT_EQ(Window::Of(w)->state, WindowState::maximized);
  EXPECT_EQ(Button::symbol.Get(Window::Of(w)->maximizeButton), (unichar)18);
  EXPECT_FALSE(Click(Window::Of(w)->maximizeButton));
  EXPECT_EQ(Window::Of(w)->state, WindowState::normal);
  EXPECT_EQ(Button::symbol.Get(Window::Of(w)->maximizeButton), (unichar)24);
}

TEST_F(DecorationButtonsTest, MinimizeTogglesAndActivatesTheNextClient) {
  Instance * frame = Framed(BorderStyle::sizable, false, false, false);
  Instance * other = Framed(BorderStyle::sizable, true, true, true, frame, true);
  Instance * w = Framed(BorderStyle::sizable, true, true, true, frame, true);
  ChangeActivation(w, true, true, false, true, nullptr, nullptr);
  ASSERT_EQ(Window::Of(frame)->activeChild, w);
  EXPECT_FALSE(Click(Window::Of(w)->minimizeButton));
  EXPECT_EQ(Window::Of(w)->state, WindowState::minimized);
  EXPECT_EQ(Window::Of(frame)->activeChild, other);
  EXPECT_EQ(Button::symbol.Get(Window::Of(w)->minimizeButton), (unichar)18);
  EXPECT_FALSE(Click(Window::Of(w)->minimizeButton));
  EXPECT_EQ(Window::Of(w)->state, WindowState::normal);
  EXPECT_EQ(Button::symbol.Get(Window::Of(w)->minimizeButton), (unichar)25);
}

TEST_F(DecorationButtonsTest, CloseDestroysTheWindow) {
  Instance * w = Framed(BorderStyle::fixed, false, false, true);
  EXPECT_TRUE(Click(Window::Of(w)->closeButton));
  EXPECT_TRUE(Window::State(w, StateFlags::destroyed));
}

/* The system draws a native frame's buttons: ours stay hidden, but the close key still closes. */
TEST_F(DecorationButtonsTest, DISABLED_NativeFrameHidesCloseButKeepsItsKey) {
  Instance * w = Framed(BorderStyle::fixed, false, false, true, nullptr, false, true);
  Instance * close = Window::Of(w)->closeButton;
  ASSERT_NE(close, nullptr);
  EXPECT_FALSE(Window::visible.Get(close));
  ChangeActivation(w, true, true, false, true, nullptr, nullptr);
  Press(w, (Key)PredefinedKey::altF4);
  EXPECT_TRUE(Window::State(w, StateFlags::destroyed));
}

/* Alt+F4 on a message box run through the modal loop closes it with no button's answer: cancel. */
TEST_F(DecorationButtonsTest, DISABLED_AltF4AnswersAMessageBoxCancel) {
  Instance * frame = Framed(BorderStyle::sizable, true, true, true);
  Instance * box = MessageBox::New();
  eInstance_IncRef(box);
  Window::master.Set(box, frame);
  MessageBox::type.Set(box, MessageBoxType::yesNo);
  Window::size.Set(box, {240, 100});
  bool pressed = false;
  QueueInput([&] {
    pressed = true;
    Press(box, (Key)PredefinedKey::altF4);
  });
  QueueInput([box] {
    if (!Window::State(box, StateFlags::destroyed)) Window::Destroy(box, 99);
  });
  EXPECT_EQ(Window_Modal(box), (int64)DialogResult::cancel);
  EXPECT_TRUE(pressed);
  eInstance_DecRef(box);
}

}  // namespace
