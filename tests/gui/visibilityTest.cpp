/* Showing and hiding, the stacking flag and the Window menu's commands, on a root "frame"
   holding "a", "b" and "c", activated in that order (so the activation order is a, b, c). */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/controls/menu.h"
#include "gui/core/guiApplication.h"
#include "gui/core/windowMenuCommands.h"
#include "tests/gui/inputFixture.h"

using namespace zovra::com;
using namespace zovra::gui;
using namespace zovra::gui::testing;
using recording::log;

namespace {

// Fixture over a root "frame" with children a, b and c. SetUp only builds the tree; each test
// calls CreateWith, which can first rebuild the tree so that chosen windows are clients before
// anything is created.
class VisibilityTest : public InputFixture {
 protected:
  void SetUp() override {
    InputFixture::SetUp();
    // Builds with no clients. CreateWith passes its client names to Build, so a tree left
    // uncreated here can still be replaced.
    Build();
  }
  void TearDown() override {
    // Runs before InputFixture::TearDown, while the windows can still be destroyed or deleted.
    Discard();
    InputFixture::TearDown();
  }
  /* Nobody holds the windows: a created tree goes with its destruction, one never created is
     deleted here. */
  void Discard() {
    // Once the frame is created, destroying it takes a, b and c with it, so the children are not
    // deleted one by one.
    if (Window::State(frame, StateFlags::created)) {
      Window::Destroy(frame, 0);
      return;
    }
    // An uncreated tree belongs to no one, so each of the four instances is deleted here.
    for (Instance * w : {a, b, c, frame}) eInstance_Delete(w);
  }
  /* The tree, the windows whose names `clients` holds made clients before they join the frame. */
  void Build(const std::string & clients = "") {
    // The frame is a root: its parent is null.
    frame = Make("frame", nullptr, 10, 10, 300, 200);
    // The children join the frame in the order a, b, c. That is the stacking order ZOrder asserts
    // at the start of the stay-on-top test.
    a = Child("a", 0, clients), b = Child("b", 100, clients), c = Child("c", 200, clients);
  }
  Instance * Child(const char * name, int x, const std::string & clients) {
    Instance * w = Make(name, nullptr, x, 0);
    // Matches by substring of `clients`; for example "ac" makes a and c clients but leaves b
    // ordinary. The flag is set before the window gets its parent.
    Window::isActiveClient.Set(w, clients.find(name) != std::string::npos);
    Window::parent.Set(w, frame);
    return w;
  }
  /* Creates the tree and activates a, b, c. */
  void CreateWith(const std::string & clients = "") {
    // An empty `clients` keeps the tree built in SetUp. Any other value throws away the current
    // tree, created or not, and builds a new one. Rows that loop over CreateWith depend on this to
    // start fresh each time.
    if (!clients.empty()) {
      Discard();
      Build(clients);
    }
    ASSERT_TRUE(Window::Create(frame));
    // Activating a, then b, then c leaves c active. It also records each window as activated after
    // the one before it, which the hand-over tests follow back from c to b to a.
    for (Instance * w : {a, b, c}) Activate(w);
    // Clears the activation events, so each test's log holds only what happened after setup.
    log.events.clear();
  }
  static void Activate(Instance * w) { ChangeActivation(w, true, true, true, true, nullptr, nullptr); }
  Instance * ActiveChild() { return Window::Of(frame)->activeChild; }
  Instance * ActiveClient() { return Window::Of(frame)->activeClient; }
  // Walks the frame's child list from first to last, bottom to top.
  std::vector<Instance *> ZOrder() {
    std::vector<Instance *> order;
    for (Instance * w = static_cast<Instance *>(Window::Of(frame)->children.first); w; w = Window::Of(w)->next)
      order.push_back(w);
    return order;
  }

 public:
  // Public so that tests can form member pointers such as &VisibilityTest::c. The steps tables use
  // these to pick a window and then dereference it with this->*.
  Instance *frame, *a, *b, *c;
};

using Member = Instance * VisibilityTest::*;

TEST_F(VisibilityTest, HidingTheActiveChildActivatesTheOneActivatedBeforeIt) {
  CreateWith();
  const struct {
    Member hidden, active;
    std::vector<std::string> events;
  } steps[] = {
      {&VisibilityTest::c, &VisibilityTest::b, {"c OnDeactivate", "b OnActivate"}},
      {&VisibilityTest::b, &VisibilityTest::a, {"b OnDeactivate", "a OnActivate"}},
      {&VisibilityTest::a, nullptr, {"a OnDeactivate"}}, /* the last one: nobody is active */
  };
  // Each step hides the window that is active at that point, so the chain goes c, then b, then a.
  // Hiding a leaves no window to hand over to, so nothing becomes active.
  for (auto & step : steps) {
    log.events.clear();
    Window::visible.Set(this->*step.hidden, false);
    EXPECT_EQ(ActiveChild(), step.active ? this->*step.active : nullptr) << log.Name(this->*step.hidden);
    EXPECT_EQ(log.events, step.events) << log.Name(this->*step.hidden);
    EXPECT_FALSE(Window::State(this->*step.hidden, StateFlags::active));
  }
}

TEST_F(VisibilityTest, AHiddenOrInactiveSiblingIsPassedOver) {
  CreateWith();
  // b is not active, so hiding it changes nothing. Hiding c afterwards passes over the hidden b
  // and activates a.
  Window::visible.Set(b, false); /* not active: nothing moves */
  EXPECT_EQ(ActiveChild(), c);
  log.events.clear();
  Window::visible.Set(c, false);
  EXPECT_EQ(ActiveChild(), a);
  EXPECT_EQ(log.events, (std::vector<std::string>{"c OnDeactivate", "a OnActivate"}));
}

TEST_F(VisibilityTest, AClientHandsOverToTheLastActiveClient) {
  const struct {
    const char * what;
    const char * clients;
    Member hidden;
    Member active, activeClient;
  } cases[] = {
      {"the active child and client: the client before it, past the non-client b",
       "ac",
       &VisibilityTest::c,
       &VisibilityTest::a,
       &VisibilityTest::a},
      {"no other client: the last active sibling, and no active client",
       "c",
       &VisibilityTest::c,
       &VisibilityTest::b,
       nullptr},
      {"the active client but not the active child: the next client, the focus stays",
       "ab",
       &VisibilityTest::b,
       &VisibilityTest::c,
       &VisibilityTest::a},
      {"the active client, no other: none",
       "b",
       &VisibilityTest::b,
       &VisibilityTest::c,
       nullptr},
  };
  for (auto & row : cases) {
    SCOPED_TRACE(row.what);
    // Each row rebuilds and recreates the tree with its own clients, so rows do not depend on one
    // another.
    CreateWith(row.clients);
    Window::visible.Set(this->*row.hidden, false);
    EXPECT_EQ(ActiveChild(), this->*row.active);
    EXPECT_EQ(ActiveClient(), row.activeClient ? this->*row.activeClient : nullptr);
  }
}

TEST_F(VisibilityTest, ClientsAreCountedAndNumberedLowestFirst) {
  CreateWith("abc");
  auto * f = Window::Of(frame);
  ASSERT_EQ(f->visibleClientCount, 3);
  // With a and b hidden, only c stays visible and keeps its index. So b, shown next, takes the
  // free index 0, and a then takes 1.
  Window::visible.Set(a, false);
  Window::visible.Set(b, false);
  EXPECT_EQ(f->visibleClientCount, 1);
  Window::visible.Set(b, true);
  EXPECT_EQ(f->visibleClientCount, 2);
  EXPECT_EQ(Window::Of(b)->clientIndex, 0) << "the lowest index no visible client holds";
  Window::visible.Set(a, true);
  EXPECT_EQ(Window::Of(a)->clientIndex, 1);
  /* Hiding or showing twice counts once. */
  Window::visible.Set(a, true);
  EXPECT_EQ(f->visibleClientCount, 3);
  // A minimized client is counted in both counts. Hiding it removes it from both once, even if it
  // is hidden twice. Showing it adds it back to both.
  Window::state.Set(c, WindowState::minimized);
  ASSERT_EQ(f->minimizedClientCount, 1);
  Window::visible.Set(c, false);
  Window::visible.Set(c, false);
  EXPECT_EQ(f->visibleClientCount, 2);
  EXPECT_EQ(f->minimizedClientCount, 0);
  Window::visible.Set(c, true);
  EXPECT_EQ(f->visibleClientCount, 3);
  EXPECT_EQ(f->minimizedClientCount, 1);
}

TEST_F(VisibilityTest, ShowingActivatesAsCreationAsked) {
  CreateWith();
  const struct {
    CreationActivationOption option;
    bool activated;
    int flashes;
  } cases[] = {
      {CreationActivationOption::activate, true, 0},
      {CreationActivationOption::flash, false, 1},
      {CreationActivationOption::doNothing, false, 0},
  };
  for (auto & row : cases) {
    SCOPED_TRACE((int)row.option);
    // Activates b and hides a first, so a is neither active nor shown when its option is applied.
    // The frame's flash counter is reset before each showing.
    Activate(b);
    Window::visible.Set(a, false);
    Window::creationActivation.Set(a, row.option);
    TestDriver().roots[frame].flashes = 0;
    Window::visible.Set(a, true);
    EXPECT_EQ(ActiveChild() == a, row.activated);
    EXPECT_EQ(TestDriver().roots[frame].flashes, row.flashes);
    EXPECT_TRUE(Window::State(a, StateFlags::shown));
  }
}

/* Creating a shown window activates or flashes it as its creation asks, once: in the activation
   trace, one activation or flash per Create, for a root and for a child of the frame. */
TEST_F(VisibilityTest, CreatingActivatesOrFlashesOnce) {
  CreateWith();
  const struct {
    const char * what;
    bool root;
    CreationActivationOption option;
    int activations, flashes;
  } cases[] = {
      {"a root activated", true, CreationActivationOption::activate, 1, 0},
      {"a root flashed", true, CreationActivationOption::flash, 0, 1},
      {"a root left alone", true, CreationActivationOption::doNothing, 0, 0},
      {"a child activated", false, CreationActivationOption::activate, 1, 0},
      {"a child flashed", false, CreationActivationOption::flash, 0, 1},
      {"a child left alone", false, CreationActivationOption::doNothing, 0, 0},
  };
  for (auto & row : cases) {
    SCOPED_TRACE(row.what);
    // The same name "w" serves for every row. For a child row, the events and flashes go to the
    // frame's root entry in the driver.
    Instance * w = Make("w", row.root ? nullptr : frame, 20, 20, 60, 40);
    Window::creationActivation.Set(w, row.option);
    Instance * root = row.root ? w : frame;
    TestDriver().roots[frame].activations = TestDriver().roots[frame].flashes = 0;
    log.events.clear();
    ASSERT_TRUE(Window::Create(w));
    int activations = 0;
    // Counts only the events for "w OnActivate". Other windows' events in the log do not change
    // the count.
    for (const std::string & e : log.events) activations += e == "w OnActivate";
    EXPECT_EQ(activations, row.activations) << ::testing::PrintToString(log.events);
    // The driver's own activation counter is checked only when w is itself a root.
    if (row.root) {
      EXPECT_EQ(TestDriver().roots[root].activations, row.activations);
    }
    EXPECT_EQ(TestDriver().roots[root].flashes, row.flashes);
    Window::Destroy(w, 0);
  }
}

TEST_F(VisibilityTest, AHiddenModalDialogBlocksNothingUntilShownAgain) {
  CreateWith();
  Instance * dialog = Make("dialog", nullptr, 400, 300, 100, 60);
  Window::master.Set(dialog, frame);
  Window::isModal.Set(dialog, true);
  ASSERT_TRUE(Window::Create(dialog));
  Instance * desktop = Gui()->desktop;
  // While the modal dialog is shown and owned by the frame, a is blocked by the dialog and the
  // dialog is the desktop's active child.
  ASSERT_EQ(Window::GetModalBlocker(a), dialog);
  ASSERT_EQ(Window::Of(desktop)->activeChild, dialog);
  TestDriver().trace.clear();
  // Hiding the dialog lifts the block and hands activation back to the frame. Showing it again
  // restores both the block and the activation.
  Window::visible.Set(dialog, false);
  EXPECT_EQ(Window::GetModalBlocker(a), nullptr);
  EXPECT_EQ(Window::Of(desktop)->activeChild, frame) << "the root activated before it";
  EXPECT_FALSE(Window::State(dialog, StateFlags::shown));
  EXPECT_FALSE(TestDriver().roots[dialog].visible);
  Window::visible.Set(dialog, true);
  EXPECT_EQ(Window::GetModalBlocker(a), dialog);
  EXPECT_TRUE(TestDriver().roots[dialog].visible);
  EXPECT_EQ(Window::Of(desktop)->activeChild, dialog);
  Window::Destroy(dialog, 0);
}

TEST_F(VisibilityTest, StayOnTopMovesUpAndBackAboveTheLastActivatedOrdinarySibling) {
  CreateWith();
  ASSERT_EQ(ZOrder(), (std::vector<Instance *>{a, b, c}));
  const struct {
    Member window;
    bool value;
    std::vector<Member> order;
  } steps[] = {
      {&VisibilityTest::b, true, {&VisibilityTest::a, &VisibilityTest::c, &VisibilityTest::b}},
      {&VisibilityTest::b, true, {&VisibilityTest::a, &VisibilityTest::c, &VisibilityTest::b}},
      /* back down: just above a, activated before b, not above c */
      {&VisibilityTest::b, false, {&VisibilityTest::a, &VisibilityTest::b, &VisibilityTest::c}},
      {&VisibilityTest::a, true, {&VisibilityTest::b, &VisibilityTest::c, &VisibilityTest::a}},
      /* nothing activated before a: the very bottom */
      {&VisibilityTest::a, false, {&VisibilityTest::a, &VisibilityTest::b, &VisibilityTest::c}},
  };
  for (auto & step : steps) {
    // Repeating the same value leaves the order as it was. On the way down, b returns just above
    // a, the last ordinary sibling activated before it. Nothing was activated before a, so a goes
    // to the very bottom.
    Window::stayOnTop.Set(this->*step.window, step.value);
    EXPECT_EQ(Window::stayOnTop.Get(this->*step.window), step.value);
    std::vector<Instance *> expected;
    for (Member m : step.order) expected.push_back(this->*m);
    EXPECT_EQ(ZOrder(), expected) << log.Name(this->*step.window) << " " << step.value;
  }
  /* A root is ordered by the system. */
  Window_MenuWindowStayOnTop(frame, nullptr, 0);
  EXPECT_TRUE(TestDriver().roots[frame].topMost);
  Window_MenuWindowStayOnTop(frame, nullptr, 0);
  EXPECT_FALSE(TestDriver().roots[frame].topMost);
}

TEST_F(VisibilityTest, SelectWindowCountsVisibleClientsFromTheActiveOne) {
  CreateWith("abc");
  using zovra::gui::controls::MenuItem;
  Instance * item = MenuItem::New();
  // Holds a reference so the item stays alive across all the menu calls. The matching release is
  // at the end of the test.
  eInstance_IncRef(item);
  /* New cycling children go in front: the cycle list is c, b, a, and from c (active) on: c, b, a. */
  const struct {
    uint64 id;
    Member active;
  } cases[] = {
      {1, &VisibilityTest::b},          {0, &VisibilityTest::b}, /* 0 is the active client itself */
      {1, &VisibilityTest::a},          {2, &VisibilityTest::b}, /* from a on: a, c, b */
      {3, &VisibilityTest::b},                                   /* past the visible clients: nothing */
      {~(uint64)0, &VisibilityTest::b},
  };
  for (auto & row : cases) {
    MenuItem::id.Set(item, row.id);
    // Each id counts visible clients from the active one, with 0 meaning the active client itself.
    // For example, from c the order is c, b, a, so id 1 picks b. An id past the last visible
    // client leaves the active client as it is, yet the command still returns true.
    EXPECT_TRUE(Window_MenuWindowSelectWindow(frame, item, 0));
    EXPECT_EQ(ActiveClient(), this->*row.active) << row.id;
  }
  /* A hidden client is not counted. */
  Window::visible.Set(a, false);
  Activate(c);
  MenuItem::id.Set(item, 2);
  // With a hidden, counting from c gives only c and b. So id 2 is past the end and c stays active,
  // while id 1 picks b.
  Window_MenuWindowSelectWindow(frame, item, 0);
  EXPECT_EQ(ActiveClient(), c);
  MenuItem::id.Set(item, 1);
  Window_MenuWindowSelectWindow(frame, item, 0);
  EXPECT_EQ(ActiveClient(), b);
  eInstance_DecRef(item);
}

}  // namespace
