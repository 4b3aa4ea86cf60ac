/* The application's calls that only forward to the interface driver, through the Test driver:
   its choice by "ZOVRA_DRIVER", the desktop's area at a mode switch, the clipboard, the cursors,
   the key state with its pair and toggle codes, the input script and the wait that a signal ends. */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "gui/core/clipBoard.h"
#include "gui/core/cursor.h"
#include "gui/skins/windowsSkin.h"
#include "tests/common/waitFor.h"
#include "tests/gui/guiFixture.h"

using namespace zovra::com;
using namespace zovra::gui;
using namespace zovra::gui::testing;

namespace {

class TestDriverTest : public GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    MakeGuiApplication();
  }
  void Start() {
    GuiApplication::Initialize(app, true);
    ASSERT_EQ(Gui()->interfaceDriver, TestInterface::_class);
  }
};

TEST_F(TestDriverTest, TheFirstSwitchFindsTheDriverHostingTheNamedGraphicsDriver) {
  Start();
  EXPECT_STREQ(Gui()->driver, "LFB");
  /* The first graphical skin registered: the runtime's own. */
  EXPECT_EQ(Gui()->currentSkin, zovra::gui::skins::WindowsSkin::_class);
  EXPECT_STREQ(GuiApplication::skin.Get(app), "Windows");
  EXPECT_FALSE(Gui()->modeSwitching);
  EXPECT_EQ(TestDriver().initializeCalls, 1);
  /* Once per application: a second start changes nothing. */
  GuiApplication::Initialize(app, true);
  EXPECT_EQ(TestDriver().initializeCalls, 1);
}

/* The driver's screen mode places the desktop as the Win32 driver's does: on the work area in a
   window, on the whole screen in full-screen mode. Both areas are off the origin and of odd sizes,
   so that a swapped edge or an off-by-one of the inclusive boxes shows. */
TEST_F(TestDriverTest, TheDesktopTakesTheWorkAreaOrTheWholeScreen) {
  TestDriver().screen = Box{-8, 4, 1016, 771};   /* 1025 x 768 */
  TestDriver().workArea = Box{12, 30, 810, 620}; /* 799 x 591 */
  const struct {
    const char * step;
    bool fullScreen;
    int x, y, w, h;
  } steps[] = {
      {"the first switch, windowed", false, 12, 30, 799, 591},
      {"to full screen", true, -8, 4, 1025, 768},
      {"back to a window", false, 12, 30, 799, 591},
  };
  Start();
  for (const auto & s : steps) {
    if (&s != steps) { /* the first is Start's own */
      bool textMode = true;
      ASSERT_TRUE(
          Interface::ScreenMode(Gui()->interfaceDriver, s.fullScreen, (Resolution)0, (PixelFormat)0, 0, &textMode));
    }
    const Window::Data * desktop = Window::Of(Gui()->desktop);
    EXPECT_EQ(desktop->clientStart.x, s.x) << s.step;
    EXPECT_EQ(desktop->clientStart.y, s.y) << s.step;
    EXPECT_EQ(desktop->size.w, s.w) << s.step;
    EXPECT_EQ(desktop->size.h, s.h) << s.step;
    EXPECT_EQ(desktop->clientSize.h, s.h) << s.step;
  }
}

TEST_F(TestDriverTest, ClipboardTextGoesToTheSystemAndBack) {
  Start();
  Instance * out = ClipBoard::New();
  ASSERT_TRUE(ClipBoard::Allocate(out, 6));
  strcpy(ClipBoard::Of(out)->text, "hello");
  EXPECT_TRUE(ClipBoard::Save(out));
  EXPECT_EQ(TestDriver().clipboard, "hello");
  ClipBoard::DeleteBlock(out);

  Instance * in = ClipBoard::New();
  ASSERT_TRUE(ClipBoard::Load(in));
  EXPECT_STREQ(ClipBoard::memory.Get(in), "hello");
  ClipBoard::Unload(in);
  EXPECT_EQ(ClipBoard::Of(in)->text, nullptr);

  ClipBoard::Clear(in);
  EXPECT_FALSE(ClipBoard::Load(in));
  EXPECT_EQ(ClipBoard::Of(in)->text, nullptr);
  ClipBoard::DeleteBlock(in);
}

TEST_F(TestDriverTest, ClipboardWithoutADriverAnswersFalse) {
  Instance * c = ClipBoard::New();
  EXPECT_FALSE(ClipBoard::Allocate(c, 4));
  EXPECT_FALSE(ClipBoard::Load(c));
  EXPECT_FALSE(ClipBoard::Save(c));
  EXPECT_TRUE(TestDriver().trace.empty());
  ClipBoard::DeleteBlock(c);
}

TEST_F(TestDriverTest, NineSystemCursorsAndTheCurrentOneReachTheDriver) {
  Start();
  for (int i = 0; i < systemCursorCount; i++) {
    Instance * cursor = GuiApplication::GetCursor(app, i);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ((int)Cursor::Of(cursor)->systemCursor, i);
    EXPECT_EQ(Cursor::Of(cursor)->bitmap, nullptr);
  }
  EXPECT_EQ(GuiApplication::GetCursor(app, -1), nullptr);
  EXPECT_EQ(GuiApplication::GetCursor(app, 9), nullptr);
  Instance * hand = GuiApplication::GetCursor(app, (int)SystemCursor::hand);
  GuiApplication::SetCurrentCursor(app, hand);
  EXPECT_EQ(TestDriver().mouseCursor, (int)SystemCursor::hand);
  EXPECT_EQ(Gui()->currentCursor, hand);
  EXPECT_TRUE(Gui()->cursorUpdate);
  EXPECT_FALSE(Cursor::Load(hand, "any.cur", 0, 0, nullptr));
}

TEST_F(TestDriverTest, KeyStateOfKeysPairsAndToggles) {
  EXPECT_FALSE(GuiApplication::GetKeyState(app, 42)); /* no driver */
  Start();
  const struct {
    std::vector<uint32> down;
    bool caps;
    uint32 key;
    bool expected;
  } cases[] = {
      {{42}, false, 42, true},
      {{42}, false, 54, false},
      {{42}, false, 256, true},
      {{54}, false, 256, true},
      {{29}, false, 258, true},
      {{97}, false, 258, true},
      {{56}, false, 257, true},
      {{100}, false, 257, true},
      {{30}, false, 256, false},
      {{}, true, 263, true},
      {{}, false, 263, false},
      {{58}, false, 263, false},
      {{30}, false, 30 | 0x10000, false},
  };
  for (const auto & c : cases) {
    TestDriver().keysDown = c.down;
    TestDriver().capsOn = c.caps;
    EXPECT_EQ(GuiApplication::GetKeyState(app, c.key), c.expected) << "key " << c.key;
  }
}

TEST_F(TestDriverTest, TheInputScriptRunsOnTheCallingPassOneStepOrAll) {
  Start();
  int ran = 0;
  for (int i = 0; i < 3; i++) QueueInput([&] { ran++; });
  EXPECT_TRUE(Interface::ProcessInput(Gui()->interfaceDriver, false));
  EXPECT_EQ(ran, 1);
  EXPECT_TRUE(Interface::ProcessInput(Gui()->interfaceDriver, true));
  EXPECT_EQ(ran, 3);
  EXPECT_FALSE(Interface::ProcessInput(Gui()->interfaceDriver, true));
}

TEST_F(TestDriverTest, ASignalFromAnotherThreadEndsALongWait) {
  Start();
  /* A wait the signal does not end lasts the whole bound and shows in the signalled count. */
  TestDriver().waitBoundMs = (unsigned)(testkit::waitBound * 1000);
  std::thread signaller([this] {
    /* Signals until the GUI thread is asleep and has been woken. */
    testkit::WaitFor([this] {
      {
        std::lock_guard<std::recursive_mutex> g(TestDriver().lock);
        if (TestDriver().signalledWaits) return true;
      }
      GuiApplication::SignalEvent(app);
      return false;
    });
  });
  GuiApplication::Wait(app);
  signaller.join();
  EXPECT_EQ(TestDriver().waits, 1);
  EXPECT_EQ(TestDriver().signalledWaits, 1);
  EXPECT_FALSE(Gui()->waiting);
}

}  // namespace
