/* The repeat button held through timer passes at chosen times: a click at the press, one at
   delay0 and one every delay after; a hold ended by the release, by disabling or hiding the
   button, by a lost capture or by its own click destroying it clicks no more and leaves no timer
   running. Also its registered fields and overrides. */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gui/controls/repButton.h"
#include "gui/core/keyCodes.h"
#include "gui/core/timer.h"
#include "tests/gui/inputFixture.h"
#include "tests/object/registryFixture.h"

using namespace zovra::com;
using namespace zovra::gui;
using namespace zovra::gui::controls;

namespace {

// Shared between the free callback and the fixture; it is reset in SetUp and again before each
// case.
int clicks = 0;
// An optional hook run after each counted click, which lets a case act from inside the click, for
// instance by destroying the button.
std::function<void(Instance *)> onClick;
// Has the NotifyClicked signature; it counts the click, runs the hook if one is set, and always
// returns true.
bool CountClick(Instance *, Instance * button, int, int, uint32) {
  clicks++;
  if (onClick) onClick(button);
  return true;
}

class RepButtonTest : public InputFixture {
 protected:
  // The root is created once per test and given an extra reference, so TearDown can still query
  // and release it after destroying it.
  void SetUp() override {
    InputFixture::SetUp();
    clicks = 0;
    onClick = nullptr;
    root = Make("root", nullptr, 10, 10, 300, 200);
    eInstance_IncRef(root);
    ASSERT_TRUE(Window::Create(root));
  }
  void TearDown() override {
    onClick = nullptr;
    // The root is destroyed only when it is not already marked destroyed, so a test that tore it
    // down does not destroy it twice.
    if (!Window::State(root, StateFlags::destroyed)) Window::DestroyTree(root, 0);
    eInstance_DecRef(root);
    InputFixture::TearDown();
  }
  // The caller owns the extra reference taken here and must release it with eInstance_DecRef after
  // DestroyTree.
  Instance * MakeRepButton() {
    Instance * b = RepButton::New();
    eInstance_IncRef(b);
    Window::parent.Set(b, root);
    Window::master.Set(b, root);
    Window::position.Set(b, {10, 10});
    Window::size.Set(b, {20, 20});
    Button::NotifyClicked.SetOn(b, &CountClick);
    EXPECT_TRUE(Window::Create(b));
    return b;
  }
  // The button counts as repeating while either its delay timer or its repeat timer is started.
  static bool Running(Instance * b) {
    auto * d = RepButton::Of(b);
    return Timer::Of(d->timer)->started || Timer::Of(d->timer2)->started;
  }
  Instance * root = nullptr;
};

// Cases run in one loop; trace for 1.05 s held: one click at the press, one at 0.5, then 0.6, 0.7,
// 0.8, 0.9 and 1.0, which makes 7.
TEST_F(RepButtonTest, ClicksAtThePressThenAfterDelay0ThenEveryDelay) {
  enum End { release, disable, hide, captureLost, ownClickDestroys, leave };
  struct Case {
    const char * what;
    End end;
    int endAt; /* hundredths of a second after the press */
    int clicks;
  } cases[] = {
      {"held 1.05 s: the press, 0.5, then 0.6 .. 1.0", release, 105, 7},
      {"released before 0.5 s: one", release, 45, 1},
      {"released right at 0.5 s after its repeat", release, 50, 2},
      {"disabled at 0.65 s", disable, 65, 3},
      {"hidden at 0.65 s", hide, 65, 3},
      {"capture lost at 0.65 s", captureLost, 65, 3},
      {"destroyed by its third click", ownClickDestroys, 0, 3},
      {"pointer off at 0.3 s pauses it", leave, 30, 1},
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(c.what);
    // Pooled blocks are counted before each case, so timers or other allocations left behind by an
    // ended hold show up at the end.
    const int before = LivePooledBlocks();
    Instance * b = MakeRepButton();
    clicks = 0;
    if (c.end == ownClickDestroys)
      onClick = [&](Instance * button) {
        // Destroys the button from inside its third click, at 0.6 s; the later timer passes must
        // then count nothing more.
        if (clicks == 3) Window::DestroyTree(button, 0);
      };
    Window::OnMouseOver(b, 5, 5, 0);
    Window::OnLeftButtonDown(b, 5, 5, 0);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(Gui()->windowCaptured, b);
    // Ticks are measured from the delay timer's own start time, so tick k is k hundredths of a
    // second after the press.
    const zovra::sys::Time start = Timer::Of(RepButton::Of(b)->timer)->lastTime;
    for (int k = 1; k <= 150; k++) {
      ProcessTimers(app, start + k * 0.01);
      // The ending event runs after that tick's timer pass, so a release at 50 still sees the 0.5
      // s repeat first, giving two clicks.
      if (k != c.endAt) continue;
      switch (c.end) {
      case release: Window::OnLeftButtonUp(b, 5, 5, 0); break;
      case disable: Window::disabled.Set(b, true); break;
      case hide: Window::visible.Set(b, false); break;
      case captureLost: /* as the window core takes it away */
        Window::ReleaseCapture(b);
        Window::OnMouseCaptureLost(b);
        break;
      case leave: Window::OnMouseLeave(b, 0); break;
      case ownClickDestroys: break;
      }
    }
    EXPECT_EQ(clicks, c.clicks);
    EXPECT_FALSE(Running(b));
    // Leaving only pauses the hold, so the pressed state and the capture are not checked for that
    // case.
    if (c.end != leave) {
      EXPECT_FALSE(RepButton::Of(b)->pressing);
      EXPECT_NE(Gui()->windowCaptured, b);
    }
    onClick = nullptr;
    // Capture is released explicitly because the leave case still holds it when the loop ends.
    Window::ReleaseCapture(b);
    Window::DestroyTree(b, 0);
    eInstance_DecRef(b);
    // After the button is destroyed and released, the pooled block count must be back where it
    // started.
    EXPECT_EQ(LivePooledBlocks(), before);
  }
}

/* Coming back over the held button resumes the repeat at once, at `delay`. */
TEST_F(RepButtonTest, ComingBackResumesTheRepeat) {
  Instance * b = MakeRepButton();
  RepButton::delay.Set(b, 0.2);
  Window::OnLeftButtonDown(b, 5, 5, 0);
  Window::OnMouseLeave(b, 0);
  // Leaving stops both timers while the button is still pressed.
  EXPECT_FALSE(Running(b));
  Window::OnMouseOver(b, 5, 5, 0);
  // Coming back starts the repeat timer directly and skips the initial delay.
  EXPECT_TRUE(Timer::Of(RepButton::Of(b)->timer2)->started);
  EXPECT_FALSE(Timer::Of(RepButton::Of(b)->timer)->started);
  const zovra::sys::Time start = Timer::Of(RepButton::Of(b)->timer2)->lastTime;
  for (int k = 1; k <= 50; k++) ProcessTimers(app, start + k * 0.01);
  // One click at the press, then two over the 0.5 s of ticks at the 0.2 s delay.
  EXPECT_EQ(clicks, 1 + 2); /* at 0.2 and 0.4 */
  Window::OnLeftButtonUp(b, 5, 5, 0);
  EXPECT_FALSE(Running(b));
  Window::DestroyTree(b, 0);
  eInstance_DecRef(b);
}

/* The hot key pushes on key down, releases on key up and clicks on a repeated hit. */
TEST_F(RepButtonTest, HotKeyPushesReleasesAndClicks) {
  Instance * b = MakeRepButton();
  // Key handlers return false once they consume the key, so false here means the hot key was
  // taken.
  EXPECT_FALSE(Window::OnKeyDown(b, KeyCode::hotKey, 0));
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(RepButton::Of(b)->pressing);
  EXPECT_TRUE(Running(b));
  // A repeated hit of the hot key adds one click without ending the hold.
  EXPECT_TRUE(Window::OnKeyHit(b, KeyCode::hotKey, 0));
  EXPECT_EQ(clicks, 2);
  EXPECT_FALSE(Window::OnKeyUp(b, KeyCode::hotKey, 0));
  EXPECT_FALSE(RepButton::Of(b)->pressing);
  EXPECT_FALSE(Running(b));
  // Any other key is passed on (true) and clicks nothing.
  EXPECT_TRUE(Window::OnKeyDown(b, KeyCode::space, 0)); /* not its key */
  EXPECT_EQ(clicks, 2);
  Window::DestroyTree(b, 0);
  eInstance_DecRef(b);
}

TEST_F(RepButtonTest, Reflection) {
  Class * cls = RepButton::_class;
  EXPECT_STREQ(cls->base->fullName, "zovra::gui::controls::Button");
  std::vector<std::string> members;
  // Lists every entry in registration order, with properties marked, so the order of fields and
  // properties is checked in one comparison.
  for (auto * m = static_cast<DataMember *>(cls->membersAndProperties.first); m; m = m->next)
    members.push_back(std::string(m->name) + " " + m->dataTypeString + (m->isProperty ? " property" : ""));
  EXPECT_EQ(members,
            (std::vector<std::string>{"pressing bool", "timer zovra::gui::Timer", "timer2 zovra::gui::Timer",
                                      "delay0 zovra::sys::Seconds property", "delay zovra::sys::Seconds property"}));
  Property * delay0 = eClass_FindProperty(cls, "delay0", app);
  ASSERT_NE(delay0, nullptr);
  // delay0 can be set but has no getter.
  EXPECT_EQ(delay0->Get, nullptr);
  /* Its overrides fill the slots of Window and Button; the rest stay Button's. */
  const char * own[] = {"OnKeyDown",       "OnKeyUp",          "OnKeyHit",           "NotifyPushed", "NotifyReleased",
                        "NotifyMouseOver", "NotifyMouseLeave", "OnMouseCaptureLost", "OnDestroy"};
  for (const char * name : own) {
    Method * m = eClass_FindMethod(cls, name, app);
    ASSERT_NE(m, nullptr) << name;
    // Each listed slot must differ from Button's entry at the same index, which shows the repeat
    // button fills it itself.
    EXPECT_NE(cls->_vTbl[m->vid], Button::_class->_vTbl[m->vid]) << name;
  }
  for (const char * name : {"NotifyClicked", "OnLeftButtonDown", "OnRedraw"}) {
    Method * m = eClass_FindMethod(cls, name, app);
    ASSERT_NE(m, nullptr) << name;
    // These slots must hold exactly Button's entries.
    EXPECT_EQ(cls->_vTbl[m->vid], Button::_class->_vTbl[m->vid]) << name;
  }
  Instance * b = MakeRepButton();
  // A newly made repeat button is remote and inactive.
  EXPECT_TRUE(Window::isRemote.Get(b));
  EXPECT_TRUE(Window::inactive.Get(b));
  // The delay timer defaults to 0.5 s and the repeat timer to 0.1 s, the timings the click counts
  // above depend on.
  EXPECT_DOUBLE_EQ(Timer::Of(RepButton::Of(b)->timer)->delay, 0.5);
  EXPECT_DOUBLE_EQ(Timer::Of(RepButton::Of(b)->timer2)->delay, 0.1);
  Window::DestroyTree(b, 0);
  eInstance_DecRef(b);
}

}  // namespace
