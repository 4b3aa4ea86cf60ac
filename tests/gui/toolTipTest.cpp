/* A button's tool tip: made through the control's `toolTip`, its text split into lines, shown after
   half a second of rest 20 pixels below the pointer and never while the pointer keeps moving,
   hidden 0.3 s after leaving unless the pointer entered it, never shown in an inactive root; its
   control gets its own handlers back when the tip lets go; many tips leave no block behind. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/controls/button.h"
#include "gui/controls/toolTip.h"
#include "gui/core/timer.h"
#include "system/clock.h"
#include "gui/core/windowInternal.h"
#include "tests/gui/inputFixture.h"
#include "tests/object/registryFixture.h"

using namespace zovra::com;
using namespace zovra::gui;
using namespace zovra::gui::controls;
using zovra::ToolTip;

namespace {

class ToolTipTest : public InputFixture {
 protected:
  // The root sits at (40, 30), 300 by 200, and is made active because a tip never shows in an
  // inactive root.
  void SetUp() override {
    InputFixture::SetUp();
    root = Make("root", nullptr, 40, 30, 300, 200);
    eInstance_IncRef(root);
    ASSERT_TRUE(Window::Create(root));
    ChangeActivation(root, true, true, false, true, nullptr, nullptr);
  }
  void TearDown() override {
    if (!Window::State(root, StateFlags::destroyed)) Window::DestroyTree(root, 0);
    eInstance_DecRef(root);
    InputFixture::TearDown();
  }
  // The tip text is set before Create; the tip instance already exists then, as the attach test
  // checks.
  Instance * MakeButton(const char * tip) {
    Instance * b = Button::New();
    Window::parent.Set(b, root);
    Window::position.Set(b, {10, 10});
    Window::size.Set(b, {60, 24});
    CommonControl::toolTip.Set(b, tip);
    return b;
  }
  static Instance * TipOf(Instance * b) { return CommonControl::Of(b)->toolTip; }
  // The time the timer last started; the tests add their delays to this value.
  static zovra::sys::Time Started(Instance * timer) { return Timer::Of(timer)->lastTime; }
  Instance * root = nullptr;
};

// A line feed splits only when text follows it; a trailing one stays in the last line, so "a\n\n"
// gives "a" and "\n", and "" gives one empty line.
TEST_F(ToolTipTest, TheTextSplitsIntoLinesAtLineFeeds) {
  struct Case {
    const char * text;
    std::vector<std::string> lines;
  } cases[] = {
      {"two\nwords", {"two", "words"}},
      {"one\n", {"one\n"}},
      {"two\n\nwords", {"two", "", "words"}},
      {"\n", {"\n"}},
      {"", {""}},
      {"a\n\n", {"a", "\n"}},
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(c.text);
    Instance * tip = ToolTip::New();
    eInstance_IncRef(tip);
    ToolTip::tip.Set(tip, c.text);
    auto * d = ToolTip::Of(tip);
    std::vector<std::string> got;
    // Each line is a pointer plus a length into the text, so it is copied by len.
    for (int i = 0; i < d->lineCount; i++) got.emplace_back(d->lines[i].string, d->lines[i].len);
    EXPECT_EQ(got, c.lines);
    EXPECT_STREQ(ToolTip::tip.Get(tip), c.text);
    eInstance_DecRef(tip);
  }
}

TEST_F(ToolTipTest, AControlsToolTipAttachesWhenTheControlIsCreated) {
  Instance * b = MakeButton("Save\nthe pages");
  Instance * tip = TipOf(b);
  ASSERT_NE(tip, nullptr);
  EXPECT_TRUE(eInstance_IsDerived(tip, ToolTip::_class));
  EXPECT_STREQ(CommonControl::toolTip.Get(b), "Save\nthe pages");
  ASSERT_TRUE(Window::Create(b));
  EXPECT_EQ(ToolTip::Of(tip)->control, b);
  EXPECT_EQ(Window::Of(tip)->master, b);
  // The tip is placed under the desktop, not under the button's root.
  EXPECT_EQ(Window::Of(tip)->parent, Gui()->desktop) << "off the window tree";
  EXPECT_FALSE(Window::State(tip, StateFlags::created)) << "hidden until the pointer rests";
}

TEST_F(ToolTipTest, RestingShowsTheTipBelowThePointerAndLeavingHidesIt) {
  enum After { leaveOnly, leaveIntoTip, press, keepMoving, inactiveRoot };
  struct Case {
    const char * what;
    After after;
    bool shownAtRest; /* shown after the 0.5 s rest */
    bool shownAtEnd;  /* 0.4 s after what follows */
  } cases[] = {
      {"left: gone 0.3 s later", leaveOnly, true, false},
      {"left into the tip: stays", leaveIntoTip, true, true},
      {"a press on the control hides it at once", press, true, false},
      {"moving every 0.1 s never shows it", keepMoving, false, false},
      {"an inactive root shows none", inactiveRoot, false, false},
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(c.what);
    Instance * b = MakeButton("Send");
    ASSERT_TRUE(Window::Create(b));
    Instance * tip = TipOf(b);
    auto * d = ToolTip::Of(tip);
    // The root is made inactive before the pointer enters, so no show can start.
    if (c.after == inactiveRoot) ChangeActivation(root, false, false, false, true, nullptr, nullptr);
    Window::OnMouseOver(b, 5, 6, 0);
    zovra::sys::Time t = Started(d->showTimer);
    if (c.after == keepMoving) {
      // Each move comes 0.1 s after the last and restarts the show timer, so 0.5 s of rest is
      // never reached; t is read again after each move.
      for (int k = 1; k <= 20; k++) {
        t += 0.1;
        ProcessTimers(app, t);
        Window::OnMouseMove(b, 5 + k, 6, 0);
        ASSERT_FALSE(Window::State(tip, StateFlags::created)) << k;
        t = Started(d->showTimer);
      }
    } else {
      // At 0.49 s the tip must still be hidden; at 0.5 s it shows.
      ProcessTimers(app, t + 0.49);
      EXPECT_FALSE(Window::State(tip, StateFlags::created)) << "not before half a second";
      ProcessTimers(app, t + 0.5);
    }
    EXPECT_EQ(Window::State(tip, StateFlags::created), c.shownAtRest);
    if (c.shownAtRest) {
      auto * bw = Window::Of(b);
      // Placed at the pointer inside the client area and 20 pixels lower: with the pointer at (5,
      // 6) the tip's top left is the client origin plus (5, 26).
      EXPECT_EQ(Window::Of(tip)->absPosition.x, bw->absPosition.x + bw->clientStart.x + 5);
      EXPECT_EQ(Window::Of(tip)->absPosition.y, bw->absPosition.y + bw->clientStart.y + 6 + 20);
    }
    switch (c.after) {
    case leaveOnly: Window::OnMouseLeave(b, 0); break;
    case leaveIntoTip:
      Window::OnMouseLeave(b, 0);
      Window::OnMouseOver(tip, 1, 1, 0);
      break;
    case press: Window::OnLeftButtonDown(b, 5, 6, 0); break;
    default: break;
    }
    if (c.after == press) {
      EXPECT_FALSE(Window::State(tip, StateFlags::created));
    }
    // Hide delays count from the hide timer's start when it has one; in the other cases they count
    // from t.
    const zovra::sys::Time left = d->hideTimer && Timer::Of(d->hideTimer)->started ? Started(d->hideTimer) : t;
    // At 0.29 s the leaveOnly tip is still shown; at 0.4 s every case must be in its end state.
    ProcessTimers(app, left + 0.29);
    if (c.after == leaveOnly) {
      EXPECT_TRUE(Window::State(tip, StateFlags::created)) << "not before 0.3 s";
    }
    ProcessTimers(app, left + 0.4);
    EXPECT_EQ(Window::State(tip, StateFlags::created), c.shownAtEnd);
    // Releases the press before the button is destroyed.
    if (c.after == press) Window::OnLeftButtonUp(b, 5, 6, 0);
    // Makes the root active again so the next case starts like the others.
    if (c.after == inactiveRoot) ChangeActivation(root, true, true, false, true, nullptr, nullptr);
    Window::DestroyTree(b, 0);
  }
}

TEST_F(ToolTipTest, DetachingGivesTheControlItsHandlersBack) {
  Instance * b = MakeButton("Load");
  eInstance_IncRef(b);
  const Window::MouseHandler * handlers[] = {&Window::OnMouseOver, &Window::OnMouseMove, &Window::OnLeftButtonDown};
  std::vector<Function> own;
  // Keeps the Button class's own handler entries, read before the tip hooks them when the button
  // is created.
  for (auto * h : handlers) own.push_back(Button::_class->_vTbl[h->Slot()]);
  const Function ownLeave = Button::_class->_vTbl[Window::OnMouseLeave.Slot()];
  ASSERT_TRUE(Window::Create(b));
  Instance * tip = TipOf(b);
  // After Create the instance's table entries differ from the class's: the tip has put its own
  // handlers in.
  for (size_t i = 0; i < 3; i++) EXPECT_NE(b->_vTbl[handlers[i]->Slot()], own[i]) << "hooked";
  Window::DestroyTree(b, 0);
  // Destroying the tree unhooks the tip and puts every entry back, including the mouse-leave one.
  for (size_t i = 0; i < 3; i++) EXPECT_EQ(b->_vTbl[handlers[i]->Slot()], own[i]) << i;
  EXPECT_EQ(b->_vTbl[Window::OnMouseLeave.Slot()], ownLeave);
  EXPECT_EQ(ToolTip::Of(tip)->control, nullptr);
  EXPECT_EQ(Window::Of(tip)->master, nullptr);
  eInstance_DecRef(b);
}

TEST_F(ToolTipTest, AHundredTipsShownAndGoneLeaveNoBlockBehind) {
  // Counts the live pooled blocks first, so only blocks left by this loop would change the count.
  const int before = LivePooledBlocks();
  for (int i = 0; i < 100; i++) {
    Instance * b = MakeButton(i % 2 ? "Look\nUp" : "Send");
    ASSERT_TRUE(Window::Create(b));
    Window::OnMouseOver(b, 3, 3, 0);
    // 0.6 s after the show timer started, so the tip is shown before the button is destroyed.
    ProcessTimers(app, Started(ToolTip::Of(TipOf(b))->showTimer) + 0.6);
    // Every third button gets a new tip text while its tip is shown.
    if (i % 3 == 0) CommonControl::toolTip.Set(b, "again");
    Window::DestroyTree(b, 0);
  }
  // Runs timers 10 s on, so any pending hide or show timer fires before the count is taken.
  ProcessTimers(app, zovra::sys::GetTimeMonotonic() + 10);
  EXPECT_EQ(LivePooledBlocks(), before);
}

}  // namespace
