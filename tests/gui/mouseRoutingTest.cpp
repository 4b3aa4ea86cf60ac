/* Mouse routing: hit testing, click-through, hover notices, capture, the cursor's shape and
   client coordinates, on a root "frame" at (10, 10) holding "a" (with its child "aa") and "b".
   Points are desktop coordinates; the Test driver's pointer follows every injected move. */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gui/core/cursor.h"
#include "gui/core/guiApplication.h"
#include "tests/gui/inputFixture.h"

using namespace zovra::com;
using namespace zovra::gui;
using namespace zovra::gui::testing;
using recording::log;

namespace {

class MouseRoutingTest : public InputFixture {
 protected:
  void SetUp() override {
    InputFixture::SetUp();
    frame = Make("frame", nullptr, 10, 10, 300, 200);
    a = Make("a", frame, 0, 0, 100, 80);
    aa = Make("aa", a, 10, 10, 40, 30);
    b = Make("b", frame, 100, 0, 100, 80);
    ASSERT_TRUE(Window::Create(frame));
    ChangeActivation(a, true, true, false, true, nullptr, nullptr);
    log.events.clear();
  }
  void TearDown() override {
    Window::Destroy(frame, 0);
    InputFixture::TearDown();
  }
  bool Send(const Window::MouseHandler & method, int x, int y, Modifiers mods = 0) {
    TestDriver().pointerX = x;
    TestDriver().pointerY = y;
    return Window::MouseMessage(frame, method, x, y, &mods, false, true);
  }
  /* The logged events whose handler name contains `part`. */
  std::vector<std::string> Events(const char * part) {
    std::vector<std::string> found;
    for (const std::string & e : log.events)
      if (e.find(part) != std::string::npos) found.push_back(e);
    return found;
  }
  int Cursor() { return TestDriver().mouseCursor; }

 public:
  Instance *frame, *a, *aa, *b;
};

TEST_F(MouseRoutingTest, HitTestFindsTheTopmostShownWindow) {
  struct {
    int x, y;
    Instance * expected;
  } points[] = {{15, 15, nullptr},  {25, 25, nullptr},   {60, 60, nullptr},
                {150, 50, nullptr}, {250, 150, nullptr}, {400, 400, nullptr}};
  points[0].expected = a, points[1].expected = aa, points[2].expected = a, points[3].expected = b;
  points[4].expected = frame;
  for (auto & p : points)
    EXPECT_EQ(Window::WindowAtPoint(frame, p.x, p.y, false, false, nullptr), p.expected) << p.x << "," << p.y;
  Window::disabled.Set(a, true);
  EXPECT_EQ(Window::WindowAtPoint(frame, 25, 25, false, true, nullptr), a) << "a disabled window hides its children";
  EXPECT_EQ(Window::WindowAtPoint(frame, 25, 25, false, false, nullptr), frame);
}

TEST_F(MouseRoutingTest, HoverFollowsTheNearestWindowUnderThePointer) {
  struct Step {
    int x, y;
    std::vector<std::string> events;
  } steps[] = {
      {50, 70, {"a OnMouseOver 40,60", "a OnMouseMove 40,60"}},
      {25, 25, {"aa OnMouseOver 5,5", "aa OnMouseMove 5,5"}},                      /* into the child: a is not left */
      {50, 70, {"aa OnMouseLeave", "a OnMouseOver 40,60", "a OnMouseMove 40,60"}}, /* back: a is entered again */
      {250, 150, {"a OnMouseLeave", "frame OnMouseOver 240,140", "frame OnMouseMove 240,140"}},
      {25, 25, {"aa OnMouseOver 5,5", "aa OnMouseMove 5,5"}}, /* into a descendant: no leave */
      {250,
       150,
       {"aa OnMouseLeave", "frame OnMouseOver 240,140",
        "frame OnMouseMove 240,140"}}, /* out through aa's edge: a hears nothing */
  };
  for (const Step & step : steps) {
    log.events.clear();
    Send(Window::OnMouseMove, step.x, step.y);
    EXPECT_EQ(log.events, step.events) << step.x << "," << step.y;
  }
}

TEST_F(MouseRoutingTest, ClickThroughTriesEachWindowUnderThePointOnce) {
  Instance * s1 = Make("s1", frame, 200, 100, 50, 50);
  Instance * s2 = Make("s2", frame, 200, 100, 50, 50);
  Instance * s3 = Make("s3", frame, 200, 100, 50, 50);
  for (Instance * s : {s1, s2, s3}) {
    Window::clickThrough.Set(s, true);
    Window::creationActivation.Set(s, CreationActivationOption::doNothing);
    ASSERT_TRUE(Window::Create(s));
  }
  log.events.clear();
  EXPECT_TRUE(Send(Window::OnLeftButtonDown, 220, 120));
  EXPECT_EQ(Events("ButtonDown"),
            (std::vector<std::string>{"s3 OnLeftButtonDown 10,10", "s2 OnLeftButtonDown 10,10",
                                      "s1 OnLeftButtonDown 10,10", "frame OnLeftButtonDown 210,110"}));
  /* s3 is active now: s2 is activated and raised above s3, which the next pass meets again. */
  log.events.clear();
  EXPECT_TRUE(Send(Window::OnLeftButtonDown, 220, 120));
  EXPECT_EQ(Events("ButtonDown"), (std::vector<std::string>{"s3 OnLeftButtonDown 10,10", "s2 OnLeftButtonDown 10,10"}));
  /* Again s3 goes above s2, which was tried: the loop ends there, before s1. */
  log.events.clear();
  EXPECT_TRUE(Send(Window::OnLeftButtonDown, 220, 120));
  EXPECT_EQ(Events("ButtonDown"), (std::vector<std::string>{"s2 OnLeftButtonDown 10,10", "s3 OnLeftButtonDown 10,10"}));
  /* A window consuming the click stops the fall. */
  log.events.clear();
  log.consume = {"s3 OnLeftButtonDown"};
  EXPECT_FALSE(Send(Window::OnLeftButtonDown, 220, 120));
  EXPECT_EQ(Events("ButtonDown"), (std::vector<std::string>{"s3 OnLeftButtonDown 10,10"}));
}

TEST_F(MouseRoutingTest, CaptureIsOneWindowsAndADisabledHolderLosesIt) {
  ASSERT_TRUE(Window::Capture(a));
  EXPECT_TRUE(Window::Capture(a));
  EXPECT_FALSE(Window::Capture(b));
  EXPECT_EQ(Gui()->windowCaptured, a);
  /* The capture holder gets the events wherever the pointer is, coordinates clamped. */
  log.events.clear();
  Send(Window::OnLeftButtonUp, 150, 50);
  Send(Window::OnLeftButtonUp, 100000, -100000);
  EXPECT_EQ(Events("ButtonUp"), (std::vector<std::string>{"a OnLeftButtonUp 140,40", "a OnLeftButtonUp 32767,-32768"}));
  Window::disabled.Set(a, true);
  log.events.clear();
  Send(Window::OnLeftButtonUp, 150, 50);
  EXPECT_EQ(Gui()->windowCaptured, nullptr);
  EXPECT_EQ(TestDriver().mouseCapture, nullptr);
  EXPECT_EQ(Events("ButtonUp"), (std::vector<std::string>{"b OnLeftButtonUp 40,40"}));
}

TEST_F(MouseRoutingTest, ReleasingTheCaptureReplaysAMove) {
  Send(Window::OnMouseMove, 150, 50);
  ASSERT_TRUE(Window::Capture(a));
  log.events.clear();
  Window::ReleaseCapture(a);
  EXPECT_EQ(Gui()->windowCaptured, nullptr);
  EXPECT_EQ(Events("OnMouseMove"), (std::vector<std::string>{"b OnMouseMove 40,40"}));
}

TEST_F(MouseRoutingTest, CursorShapes) {
  log.edges = {a};
  Instance * hand = GuiApplication::GetCursor(app, (int)SystemCursor::hand);
  struct {
    const char * where;
    int x, y;
    SystemCursor expected;
  } cases[] = {
      {"left edge", 11, 50, SystemCursor::sizeWE},    {"right edge", 108, 50, SystemCursor::sizeWE},
      {"top edge", 60, 11, SystemCursor::sizeNS},     {"bottom edge", 60, 88, SystemCursor::sizeNS},
      {"top left", 11, 11, SystemCursor::sizeNWSE},   {"bottom right", 108, 88, SystemCursor::sizeNWSE},
      {"top right", 108, 11, SystemCursor::sizeNESW}, {"bottom left", 11, 88, SystemCursor::sizeNESW},
  };
  for (auto & c : cases) {
    Send(Window::OnMouseMove, c.x, c.y);
    EXPECT_EQ(Cursor(), (int)c.expected) << c.where;
  }
  Window::Of(frame)->cursor = hand;
  Window::Of(a)->cursor = Window::Of(aa)->cursor = nullptr; /* windows start with the arrow */
  Send(Window::OnMouseMove, 30, 30);
  EXPECT_EQ(Cursor(), (int)SystemCursor::hand) << "inherited from an ancestor";
  Window::SetFlag(aa, WindowBits::nonClient, true);
  Send(Window::OnMouseMove, 30, 30);
  EXPECT_EQ(Cursor(), (int)SystemCursor::arrow) << "a nonClient window without a cursor";
  Window::SetFlag(aa, WindowBits::nonClient, false);
  Gui()->windowMoving = b;
  Send(Window::OnMouseMove, 30, 30);
  EXPECT_EQ(Cursor(), (int)SystemCursor::moving) << "while a window is dragged";
  Gui()->windowMoving = nullptr;
}

TEST_F(MouseRoutingTest, ABlockedWindowGetsNoClickAndTheArrow) {
  Instance * hand = GuiApplication::GetCursor(app, (int)SystemCursor::hand);
  Window::Of(frame)->cursor = hand;
  Instance * dialog = Make("dialog", nullptr, 500, 500, 100, 100);
  Window::master.Set(dialog, frame);
  Window::isModal.Set(dialog, true);
  ASSERT_TRUE(Window::Create(dialog));
  ASSERT_EQ(Window::GetModalBlocker(a), dialog);
  log.events.clear();
  Send(Window::OnLeftButtonDown, 150, 50);
  Send(Window::OnMouseMove, 150, 50);
  EXPECT_EQ(Events("b "), (std::vector<std::string>{}));
  EXPECT_EQ(Cursor(), (int)SystemCursor::arrow);
  Window::Destroy(dialog, 0);
}

/* Acquisition fails on the real drivers; granted by the Test driver, it hides the pointer in the
   middle of the client area, and every window then reads the pointer as (0, 0) until release puts
   the pointer back. */
TEST_F(MouseRoutingTest, AcquiredInputReadsThePointerAsZero) {
  TestDriver().pointerX = 200, TestDriver().pointerY = 150;
  auto Position = [](Instance * w) {
    int x = -1, y = -1;
    Window::GetMousePosition(w, &x, &y);
    return std::to_string(x) + "," + std::to_string(y);
  };
  ASSERT_EQ(Position(a), "190,140");
  EXPECT_FALSE(Window::AcquireInput(a, true)) << "refused by the driver";
  EXPECT_EQ(Gui()->acquiredWindow, nullptr);
  EXPECT_FALSE(Window::State(a, StateFlags::inputAcquired));
  EXPECT_EQ(Position(a), "190,140");

  TestDriver().grantAcquisition = true;
  TestDriver().pointerX = 200, TestDriver().pointerY = 150;
  ASSERT_TRUE(Window::AcquireInput(a, true));
  EXPECT_EQ(Gui()->acquiredWindow, a);
  EXPECT_EQ(TestDriver().mouseCursor, -1) << "no cursor";
  EXPECT_EQ(TestDriver().pointerX, 10 + 50);
  EXPECT_EQ(TestDriver().pointerY, 10 + 40);
  for (Instance * w : {a, b, frame, Gui()->desktop}) EXPECT_EQ(Position(w), "0,0") << log.Name(w);
  int x = 7, y = 7;
  Window::GetNCMousePosition(a, &x, nullptr);
  EXPECT_EQ(x, 0);
  Window::GetMousePosition(a, nullptr, &y);
  EXPECT_EQ(y, 0);
  ASSERT_TRUE(Window::AcquireInput(a, false));
  EXPECT_EQ(Gui()->acquiredWindow, nullptr);
  EXPECT_EQ(TestDriver().pointerX, 200);
  EXPECT_EQ(TestDriver().pointerY, 150);
  EXPECT_EQ(Position(a), "190,140");
}

/* Presses that start a move, open the system menu or toggle maximized reach no handler, and while
   a window is dragged no handler hears the pointer's moves and buttons. */
TEST_F(MouseRoutingTest, PressesThatMoveOrMaximizeAreNotDelivered) {
  constexpr Modifiers alt = 1u << 2;
  const struct {
    const char * what;
    std::function<void(MouseRoutingTest &)> setup;
    const Window::MouseHandler * method;
    int x, y;
    Modifiers mods;
    Instance * MouseRoutingTest::*moving; /* windowMoving afterwards */
    WindowState aState;
  } cases[] = {
      {"Alt+left anywhere in a movable window moves it",
       [](MouseRoutingTest & t) { Window::moveable.Set(t.a, true); }, &Window::OnLeftButtonDown, 30, 30, alt,
       &MouseRoutingTest::a, WindowState::normal},
      {"a left press on the title moves the window", [](MouseRoutingTest & t) { log.titles = {t.a}; },
       &Window::OnLeftButtonDown, 50, 12, 0, &MouseRoutingTest::a, WindowState::normal},
      {"Alt+right on a fixed window opens its system menu",
       [](MouseRoutingTest & t) { Window::borderStyle.Set(t.a, BorderStyle::fixed); }, &Window::OnRightButtonDown, 30,
       30, alt, nullptr, WindowState::normal},
      {"a double click on the title maximizes",
       [](MouseRoutingTest & t) {
         log.titles = {t.a};
         Window::hasMaximize.Set(t.a, true);
       },
       &Window::OnLeftDoubleClick, 50, 12, 0, nullptr, WindowState::maximized},
  };
  for (auto & row : cases) {
    SCOPED_TRACE(row.what);
    row.setup(*this);
    log.events.clear();
    Send(*row.method, row.x, row.y, row.mods);
    EXPECT_EQ(Events("Button"), std::vector<std::string>{});
    EXPECT_EQ(Gui()->windowMoving, row.moving ? this->*row.moving : nullptr);
    EXPECT_EQ(Window::Of(a)->state, row.aState);
    if (Gui()->windowMoving) {
      EXPECT_EQ(Gui()->windowCaptured, a);
      /* The pointer moves on and the window follows it: no move or button reaches a handler, the
         release included. */
      Send(Window::OnMouseMove, 150, 50);
      EXPECT_EQ(Events("OnMouseMove"), std::vector<std::string>{});
      log.events.clear();
      Send(Window::OnLeftButtonUp, 150, 50);
      EXPECT_EQ(Events("Button"), std::vector<std::string>{});
      EXPECT_EQ(Gui()->windowMoving, nullptr) << "the release ends the move";
      EXPECT_EQ(Gui()->windowCaptured, nullptr);
    }
    /* The system menu a row opened closes first: while it is open, clicks elsewhere only close it. */
    if (Instance * menu = Gui()->interimWindow) Window::Destroy(menu, 0);
    Window::state.Set(a, WindowState::normal);
    Window::position.Set(a, {0, 0}); /* back from where a drag took it */
    Window::moveable.Set(a, false);
    Window::borderStyle.Set(a, BorderStyle::none);
    Window::hasMaximize.Set(a, false);
    log.titles.clear();
  }
}

}  // namespace
