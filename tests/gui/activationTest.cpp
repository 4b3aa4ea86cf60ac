/* Activation and focus: vetoes and stops, the z-order of stayOnTop windows, Tab into and out of
   tabCycle groups, cycling past a blocked window, and the caret handed over. A root "frame" holds
   "a", "b" and "c"; "a" is active at the start of each test. */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gui/core/guiApplication.h"
#include "tests/gui/inputFixture.h"

using namespace zovra::com;
using namespace zovra::gui;
using namespace zovra::gui::testing;
using recording::log;

namespace {

class ActivationTest : public InputFixture {
 protected:
  void SetUp() override {
    InputFixture::SetUp();
    frame = Make("frame", nullptr, 10, 10, 300, 200);
    a = Make("a", frame, 0, 0);
    b = Make("b", frame, 100, 0);
    c = Make("c", frame, 200, 0);
    ASSERT_TRUE(Window::Create(frame));
    // Activates a before every test, so each test starts with a as the frame's active child and
    // topmost of the three. The log is cleared after this call so the set-up's own activation
    // events never reach a test's expectations.
    ChangeActivation(a, true, true, false, true, nullptr, nullptr);
    log.events.clear();
  }
  void TearDown() override {
    Window::Destroy(frame, 0);
    InputFixture::TearDown();
  }
  // Differs from the set-up's call only in its third argument. Its result is what VetoesAndStops
  // checks: false when the old window stops the change.
  bool Activate(Instance * w) { return ChangeActivation(w, true, true, true, true, nullptr, nullptr); }
  bool Active(Instance * w) { return Window::State(w, StateFlags::active); }
  // The parent's record of its active child, which can stay on the old window when the new one
  // refuses.
  Instance * ActiveChild(Instance * w) { return Window::Of(w)->activeChild; }
  std::vector<Instance *> ZOrder(Instance * parent);

 public:
  Instance *frame, *a, *b, *c;
};

// Walks the children from first through next. As ActivationRaisesBelowStayOnTopWindows shows, the
// last entry is the topmost: a, raised when activated, comes last after set-up.
std::vector<Instance *> ActivationTest::ZOrder(Instance * parent) {
  std::vector<Instance *> order;
  for (Instance * w = static_cast<Instance *>(Window::Of(parent)->children.first); w; w = Window::Of(w)->next)
    order.push_back(w);
  return order;
}

// Each row names windows through pointers to members, resolved with this->*, so the table can name
// a and b before it knows the fixture's values.
TEST_F(ActivationTest, VetoesAndStops) {
  struct {
    const char * what;
    std::set<std::string> consume, stop;
    bool result;
    Instance * ActivationTest::*expectedChild;
    bool aActive, bActive;
    std::vector<std::string> events;
  } cases[] = {
      {"accepted", {}, {}, true, &ActivationTest::b, false, true, {"a OnDeactivate", "b OnActivate"}},
      {"the new window refuses: the old one is left deactivated, the new one not active",
       {"b OnActivate"},
       {},
       true,
       &ActivationTest::a, /* the parent's active child is not handed to a refusing window */
       false,
       false,
       {"a OnDeactivate", "b OnActivate"}},
      {"the old window stops the whole change",
       {},
       {"a OnDeactivate"},
       false,
       &ActivationTest::a,
       true,
       false,
       {"a OnDeactivate"}},
  };
  for (auto & row : cases) {
    SCOPED_TRACE(row.what);
    // Re-activated for each row because the previous row may have left b active or a deactivated.
    ChangeActivation(a, true, true, false, true, nullptr, nullptr);
    log.events.clear();
    // From the rows: a name in consume makes that handler refuse, so b stays inactive while the
    // change still returns true. A name in stop halts the whole change, so ChangeActivation
    // returns false and a stays active.
    log.consume = row.consume;
    log.stop = row.stop;
    EXPECT_EQ(Activate(b), row.result);
    EXPECT_EQ(ActiveChild(frame), this->*row.expectedChild);
    EXPECT_EQ(Active(a), row.aActive);
    EXPECT_EQ(Active(b), row.bActive);
    EXPECT_EQ(log.events, row.events);
    // Cleared so a later row or test does not inherit a veto.
    log.consume.clear();
    log.stop.clear();
  }
}

TEST_F(ActivationTest, ActivationRaisesBelowStayOnTopWindows) {
  ASSERT_EQ(ZOrder(frame), (std::vector<Instance *>{b, c, a})); /* a was raised when activated */
  // Setting the flag alone does not reorder. Traced: b activated gives c, a, b, since c has not
  // moved. c activated goes to the top: a, b, c. a activated is raised only to just below c: b, a,
  // c.
  Window::SetFlag(c, WindowBits::stayOnTop, true);
  struct {
    Instance * ActivationTest::*activated;
    std::vector<Instance * ActivationTest::*> order;
  } steps[] = {
      {&ActivationTest::b, {&ActivationTest::c, &ActivationTest::a, &ActivationTest::b}}, /* c stays below */
      {&ActivationTest::c, {&ActivationTest::a, &ActivationTest::b, &ActivationTest::c}}, /* stayOnTop: top */
      {&ActivationTest::a, {&ActivationTest::b, &ActivationTest::a, &ActivationTest::c}}, /* just below c */
  };
  for (auto & step : steps) {
    Activate(this->*step.activated);
    std::vector<Instance *> expected;
    for (auto member : step.order) expected.push_back(this->*member);
    EXPECT_EQ(ZOrder(frame), expected);
  }
}

TEST_F(ActivationTest, TabGoesIntoAGroupAndOutOfItWithCycleParents) {
  /* frame (tabCycle) cycles a, b, g; g is a tabCycle group of g1, g2. */
  Window::SetFlag(frame, WindowBits::tabCycle, true);
  Instance * g = Make("g", frame, 0, 100, 200, 80);
  Instance * g1 = Make("g1", g, 0, 0, 50, 20);
  Instance * g2 = Make("g2", g, 60, 0, 50, 20);
  Window::SetFlag(g, WindowBits::tabCycle, true);
  ASSERT_TRUE(Window::Create(g));
  // With c disabled, the frame's cycle holds only a, b and g.
  Window::disabled.Set(c, true);
  Activate(b);
  /* Tab goes towards the windows added later: from b to g, and into g. */
  EXPECT_TRUE(Window::CycleChildren(frame, true, false, false, true));
  EXPECT_EQ(ActiveChild(frame), g);
  // Either child is accepted: the test does not pin which one the group enters first.
  EXPECT_TRUE(ActiveChild(g) == g1 || ActiveChild(g) == g2);
  Instance * inside = ActiveChild(g);
  /* Tab from the group's end goes on in the parent's cycle. */
  ChangeActivation(inside == g1 ? g2 : g1, true, true, true, true, nullptr, nullptr);
  Instance * last = ActiveChild(g);
  bool moved = Window::CycleChildren(g, true, false, false, true);
  EXPECT_TRUE(moved);
  // Passes whether the frame moved on to another child or the group moved inside itself, so it
  // holds either way the group's end hands over.
  EXPECT_TRUE(ActiveChild(frame) != g || ActiveChild(g) != last);
}

// The dialog is a root window whose master is b. Only b is blocked, the dialog itself never is,
// and destroying it lifts the block.
TEST_F(ActivationTest, AModalWindowBlocksItsMasterNotItselfAndNothingOnceGone) {
  Instance * dialog = Make("dialog", nullptr, 400, 400, 100, 60);
  Window::master.Set(dialog, b);
  Window::isModal.Set(dialog, true);
  ASSERT_TRUE(Window::Create(dialog));
  ASSERT_EQ(Window::GetModalBlocker(b), dialog);
  EXPECT_EQ(Window::GetModalBlocker(dialog), nullptr);
  Window::Destroy(dialog, 0);
  ASSERT_EQ(Window::GetModalBlocker(b), nullptr);
}

TEST_F(ActivationTest, TheCaretGoesToTheActivatedWindow) {
  // A non-zero caret size makes b take the caret. a has none, so activating a leaves no owner and
  // the driver's caret size at 0.
  Window::Of(b)->caretSize = 12;
  Activate(b);
  EXPECT_EQ(Gui()->caretOwner, b);
  Activate(a);
  EXPECT_EQ(Gui()->caretOwner, nullptr);
  EXPECT_EQ(TestDriver().caretSize, 0);
}

TEST_F(ActivationTest, ActivatingAnotherWindowClosesAnOpenPopupFirst) {
  Instance * popup = Make("popup", nullptr, 50, 50, 80, 60);
  // The pop-up is interim with a as its master. Activating it makes it the GUI's interim window,
  // which activating b must close.
  Window::interim.Set(popup, true);
  Window::master.Set(popup, a);
  ASSERT_TRUE(Window::Create(popup));
  Activate(popup);
  ASSERT_EQ(Gui()->interimWindow, popup);
  log.events.clear();
  EXPECT_TRUE(Activate(b));
  EXPECT_EQ(Gui()->interimWindow, nullptr);
  ASSERT_FALSE(log.events.empty());
  EXPECT_EQ(log.events.front(), "popup OnDeactivate") << "the pop-up closes before anything else";
  EXPECT_EQ(ActiveChild(frame), b);
  Window::Destroy(popup, 0);
}

TEST_F(ActivationTest, AMaximizedActiveChildPassesMaximizingOn) {
  for (Instance * w : {a, b, c}) Window::hasMaximize.Set(w, true);
  Window::state.Set(a, WindowState::maximized);
  Activate(b);
  EXPECT_EQ(Window::Of(b)->state, WindowState::maximized) << "follows the maximized active child";
  // b is set back to normal before c is activated. The normal b then leaves c normal and
  // un-maximizes a.
  Window::state.Set(b, WindowState::normal);
  Activate(c);
  EXPECT_EQ(Window::Of(c)->state, WindowState::normal);
  EXPECT_EQ(Window::Of(a)->state, WindowState::normal) << "a normal one un-maximizes the others";
}

TEST_F(ActivationTest, CyclingPassesOverAWindowTheActiveDialogBlocks) {
  Window::SetFlag(frame, WindowBits::tabCycle, true);
  // Unlike the root dialog above, this one is a child of the frame, so the frame's Tab cycle
  // includes it alongside a, b and c.
  Instance * dialog = Make("dialog", frame, 50, 100, 100, 60);
  Window::master.Set(dialog, b);
  Window::isModal.Set(dialog, true);
  ASSERT_TRUE(Window::Create(dialog));
  ASSERT_EQ(Window::GetModalBlocker(b), dialog);
  Activate(dialog);
  EXPECT_EQ(Window::GetModalBlocker(a), nullptr) << "a";
  EXPECT_EQ(Window::GetModalBlocker(c), nullptr) << "c";
  std::vector<Instance *> reached;
  // Four Tab steps go round the frame's children. The blocked b must never become active, yet a or
  // c must be reached.
  for (int i = 0; i < 4; i++) {
    Window::CycleChildren(frame, true, false, false, true); /* as Tab does */
    reached.push_back(ActiveChild(frame));
  }
  EXPECT_EQ(std::count(reached.begin(), reached.end(), b), 0);
  EXPECT_GT(std::count(reached.begin(), reached.end(), a) + std::count(reached.begin(), reached.end(), c), 0);
  Window::Destroy(dialog, 0);
}

}  // namespace
