/* Modal dialogs and input: while a message box is up over its master "frame", the master and
   its children hear no key or click, not even the box's own hot keys pressed on the master. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/dialogs/messageBox.h"
#include "tests/gui/inputFixture.h"

/* windows.h names its own MessageBox macro. */
#undef MessageBox

using namespace zovra::com;
using namespace zovra::gui;
using namespace zovra::gui::testing;
using zovra::gui::dialogs::MessageBox;
using zovra::gui::dialogs::MessageBoxType;
using input_test::log;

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

}  // namespace
