/* The caret of the focused window: the system caret told in desktop coordinates, the drawn
   caret's column invalidated where it was and where it goes, hidden with a height of 0 or when
   scrolled out of the client area. */
#include <gtest/gtest.h>

#include <string>

#include "gui/core/windowInternal.h"
#include "tests/gui/guiFixture.h"

using namespace zovra::com;
using namespace zovra::gui;
using namespace zovra::gui::testing;
using zovra::sys::Box;

namespace {

class WindowCaretTest : public GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    MakeGuiApplication();
    GuiApplication::Initialize(app, true);
    window = Window::New();
    Window::size.Set(window, {200, 150});
    ASSERT_TRUE(Window::Create(window));
    ASSERT_TRUE(Window::State(window, StateFlags::active));
    Clean();
  }
  void TearDown() override {
    Window::Destroy(window, 0);
    GuiFixture::TearDown();
  }
  void Clean() {
    Window::Of(window)->invalidArea.Empty();
    Window::Of(window)->staleBack.Empty();
  }
  /* The window's invalid boxes as "{l,t,r,b}", client coordinates (the window has no frame). */
  std::string Invalid() {
    std::string text;
    for (auto * item = static_cast<BoxItem *>(Window::Of(window)->invalidArea.first); item;
         item = static_cast<BoxItem *>(item->next))
      text += "{" + std::to_string(item->box.left) + "," + std::to_string(item->box.top) + "," +
              std::to_string(item->box.right) + "," + std::to_string(item->box.bottom) + "}";
    return text;
  }
  std::string SystemCaret() {
    auto & d = TestDriver();
    return std::to_string(d.caretX) + "," + std::to_string(d.caretY) + "," + std::to_string(d.caretSize);
  }
  std::string At(int x, int y, int size) {
    auto * w = Window::Of(window);
    return std::to_string(w->absPosition.x + w->clientStart.x + x) + "," +
           std::to_string(w->absPosition.y + w->clientStart.y + y) + "," + std::to_string(size);
  }
  Instance * window = nullptr;
};

TEST_F(WindowCaretTest, MovesInvalidateTheOldAndNewColumnsTogether) {
  ASSERT_EQ(Window::Of(window)->clientStart.x, 0);
  Window_SetCaret(window, 10, 20, 12);
  EXPECT_EQ(Gui()->caretOwner, window);
  EXPECT_TRUE(Gui()->caretVisible);
  EXPECT_EQ(SystemCaret(), At(10, 20, 12));
  EXPECT_EQ(Invalid(), "{11,20,12,31}");

  Clean();
  Window_SetCaret(window, 30, 15, 12);
  EXPECT_EQ(SystemCaret(), At(30, 15, 12));
  EXPECT_EQ(Invalid(), "{11,15,32,31}");

  /* The same place and height again: nothing to redraw, unless forced. */
  Clean();
  Window_SetCaret(window, 30, 15, 12);
  EXPECT_EQ(Invalid(), "");
  Window_UpdateCaret(window, true, false);
  EXPECT_EQ(Invalid(), "{31,15,32,26}");
}

TEST_F(WindowCaretTest, HeightZeroHidesAndErases) {
  Window_SetCaret(window, 10, 20, 12);
  Clean();
  Window_SetCaret(window, 10, 20, 0);
  EXPECT_EQ(SystemCaret(), "0,0,0");
  EXPECT_FALSE(Gui()->caretVisible);
  EXPECT_EQ(Gui()->caretOwner, nullptr);
  EXPECT_EQ(Invalid(), "{11,20,12,31}");
}

TEST_F(WindowCaretTest, ScrolledOutOfTheClientAreaHidesAndBackShows) {
  Window_SetCaret(window, 10, 20, 12);
  Window::Of(window)->scroll = {0, 40};
  Window_UpdateCaret(window);
  EXPECT_EQ(SystemCaret(), "0,0,0");
  EXPECT_FALSE(Gui()->caretVisible);
  Window::Of(window)->scroll = {0, 5};
  Clean();
  Window_UpdateCaret(window);
  EXPECT_EQ(SystemCaret(), At(10, 15, 12));
  EXPECT_TRUE(Gui()->caretVisible);
  EXPECT_EQ(Invalid(), "{11,15,12,26}");
  Window::Of(window)->scroll = {0, 0};
}

/* A window that is not the caret's owner neither moves the system caret nor marks anything. */
TEST_F(WindowCaretTest, OnlyTheOwnerShowsItsCaret) {
  Gui()->caretOwner = nullptr;
  Window::Of(window)->caretPosition = {10, 20};
  Window::Of(window)->caretSize = 12;
  TestDriver().caretSize = 99;
  Window_UpdateCaret(window);
  EXPECT_EQ(TestDriver().caretSize, 99);
  EXPECT_EQ(Invalid(), "");
}

}  // namespace
