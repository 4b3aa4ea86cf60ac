/* Modal dialogs and input: while a message box is up over its master "frame", the master and
   its children hear no key or click, not even the box's own hot keys pressed on the master. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/controls/button.h"
#include "gui/core/windowModal.h"
#include "gui/dialogs/messageBox.h"
#include "tests/gui/testInterface.h"
#include "tests/gui/inputFixture.h"

/* windows.h names its own MessageBox macro. */
#undef MessageBox

using namespace zovra::com;
using namespace zovra::gui;
using namespace zovra::gui::testing;
using zovra::gui::dialogs::MessageBox;
using zovra::gui::dialogs::MessageBoxType;
using zovra::gui::testing::QueueInput;
using recording::log;

namespace {

class ModalInputTest : public InputFixture {
 protected:
  void SetUp() override {
    InputFixture::SetUp();
    frame = Make("frame", nullptr, 10, 10, 300, 200);
    a = Make("a", frame, 0, 0, 100, 80);
    eInstance_IncRef(frame);
    ASSERT_TRUE(Window::Create(frame));
    ChangeActivation(a, true, true, false, true, nullptr, nullptr);
  }
  void TearDown() override {
    if (box) eInstance_DecRef(box);
    Window::Destroy(frame, 0);
    eInstance_DecRef(frame);
    InputFixture::TearDown();
  }
  void OpenBox(MessageBoxType type) {
    box = MessageBox::New();
    eInstance_IncRef(box);
    Window::master.Set(box, frame);
    Window::isModal.Set(box, true);
    MessageBox::type.Set(box, type);
    Window::size.Set(box, {240, 100});
    ASSERT_TRUE(Window::Create(box));
    ASSERT_EQ(Window::GetModalBlocker(a), box);
  }
  void Press(Instance * root, Key key, unichar ch) {
    Window::KeyMessage(root, Window::OnKeyDown, key, ch);
    Window::KeyMessage(root, Window::OnKeyUp, key, ch);
  }
  Instance *frame, *a, *box = nullptr;
};

TEST_F(ModalInputTest, TheBlockedMasterHearsNothing) {
  OpenBox(MessageBoxType::okCancel);
  log.events.clear();
  Press(frame, KeyCode::a, 'a');
  Press(frame, KeyCode::o, 'o'); /* the box's hot key, pressed on the master */
  Modifiers mods = 0;
  Window::MouseMessage(frame, Window::OnLeftButtonDown, 30, 30, &mods, false, true);
  mods = 0;
  Window::MouseMessage(frame, Window::OnLeftButtonUp, 30, 30, &mods, false, true);
  for (const std::string & e : log.events) {
    EXPECT_EQ(e.find("OnKey"), std::string::npos) << e;
    EXPECT_EQ(e.find("Button"), std::string::npos) << e;
  }
  EXPECT_FALSE(Window::destroyed.Get(box));
}

/* A message box run modally answers what the operator types or clicks while its loop runs: each
   row queues its input for the loop's passes and expects the loop's answer. */
struct Answered {
  const char * what;
  MessageBoxType type;
  std::vector<std::pair<Key, unichar>> keys; /* each pressed and released on the box */
  DialogResult click;                        /* else the button with this id is clicked */
  DialogResult expected;
};

constexpr DialogResult noClick = (DialogResult)-1;

const Answered answers[] = {
    {"n presses No", MessageBoxType::yesNo, {{KeyCode::n, 'n'}}, noClick, DialogResult::no},
    {"n presses No beside Cancel", MessageBoxType::yesNoCancel, {{KeyCode::n, 'n'}}, noClick, DialogResult::no},
    {"Escape cancels", MessageBoxType::okCancel, {{KeyCode::escape, 27}}, noClick, DialogResult::cancel},
    {"no button of an OK box takes Escape; Enter then presses OK", MessageBoxType::ok,
     {{KeyCode::escape, 27}, {KeyCode::enter, 13}}, noClick, DialogResult::ok},
    {"Enter presses the default, Yes", MessageBoxType::yesNo, {{KeyCode::enter, 13}}, noClick, DialogResult::yes},
    {"Enter presses the default, OK", MessageBoxType::ok, {{KeyCode::enter, 13}}, noClick, DialogResult::ok},
    {"a key that is no button's passes, then y", MessageBoxType::yesNo, {{KeyCode::q, 'q'}, {KeyCode::y, 'y'}},
     noClick, DialogResult::yes},
    {"Tab to No, then Enter: the focused button is the default", MessageBoxType::yesNo,
     {{KeyCode::tab, 9}, {KeyCode::enter, 13}}, noClick, DialogResult::no},
    {"a click on Cancel", MessageBoxType::okCancel, {}, DialogResult::cancel, DialogResult::cancel},
    {"a click on No", MessageBoxType::yesNoCancel, {}, DialogResult::no, DialogResult::no},
};

class ModalAnswerTest : public ModalInputTest, public ::testing::WithParamInterface<int> {};

Instance * ButtonWithId(Instance * box, DialogResult id) {
  for (Instance * c = static_cast<Instance *>(Window::Of(box)->children.first); c; c = Window::Of(c)->next)
    if (eClass_IsDerived(c->_class, zovra::gui::controls::Button::_class) && Window::Of(c)->id == (int64)id) return c;
  return nullptr;
}

TEST_P(ModalAnswerTest, Row) {
  const Answered & row = answers[GetParam()];
  SCOPED_TRACE(row.what);
  Instance * dialog = MessageBox::New();
  eInstance_IncRef(dialog);
  Window::master.Set(dialog, frame);
  MessageBox::type.Set(dialog, row.type);
  Window::size.Set(dialog, {240, 100});
  /* Buttons are not measured yet: each is given a measured one's size. */
  QueueInput([dialog] {
    for (Instance * c = static_cast<Instance *>(Window::Of(dialog)->children.first); c; c = Window::Of(c)->next)
      if (eClass_IsDerived(c->_class, zovra::gui::controls::Button::_class))
        Window::sizeAnchor.Set(c, SizeAnchor{{64, 21}, false, false});
  });
  for (auto [key, ch] : row.keys)
    QueueInput([this, dialog, key, ch] { Press(dialog, key, ch); });
  bool clicked = false;
  if (row.click != noClick) {
    QueueInput([&, dialog] {
      Instance * button = ButtonWithId(dialog, row.click);
      if (!button) return;
      Point at = Window::Of(button)->absPosition;
      for (const Window::MouseHandler * m : {&Window::OnLeftButtonDown, &Window::OnLeftButtonUp}) {
        Modifiers mods = 0;
        zovra::gui::testing::TestDriver().pointerX = at.x + 5;
        zovra::gui::testing::TestDriver().pointerY = at.y + 5;
        Window::MouseMessage(dialog, *m, at.x + 5, at.y + 5, &mods, false, true);
      }
      clicked = true;
    });
  }
  /* Whatever the input left undone, the loop ends. */
  QueueInput([dialog] {
    if (!Window::State(dialog, StateFlags::destroyed)) Window::Destroy(dialog, 99);
  });
  EXPECT_EQ(Window_Modal(dialog), (int64)row.expected);
  EXPECT_EQ(clicked, row.click != noClick);
  eInstance_DecRef(dialog);
}

INSTANTIATE_TEST_SUITE_P(Inputs, ModalAnswerTest, ::testing::Range(0, (int)std::size(answers)));

}  // namespace
