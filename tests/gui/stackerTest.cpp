/* The stacker's layout by anchors (rows, columns, reverse, hidden and non-client children, the
   flipper with its spring, the automatic size), its end buttons and their held scrolling, and
   DestroyChildren with a child that refuses to close. */
#include <gtest/gtest.h>

#include <vector>

#include "gui/controls/repButton.h"
#include "gui/controls/stacker.h"
#include "gui/core/timer.h"
#include "tests/gui/inputFixture.h"
#include "tests/object/registryFixture.h"

using namespace zovra::com;
using namespace zovra::gui;
using namespace zovra::gui::controls;

namespace {

// Fixture whose root is a 400 by 300 window at 10,10, created in SetUp; every stacker in these
// tests is parented to it, so DestroyTree on the root in TearDown also takes any stacker a test
// did not destroy.
class StackerTest : public InputFixture {
 protected:
  void SetUp() override {
    InputFixture::SetUp();
    root = Make("root", nullptr, 10, 10, 400, 300);
    // The extra reference keeps root valid through DestroyTree, so TearDown can still read its
    // state; it is dropped only after the tree is gone.
    eInstance_IncRef(root);
    ASSERT_TRUE(Window::Create(root));
  }
  void TearDown() override {
    // The destroyed check means a test may destroy the root itself without TearDown destroying it
    // a second time.
    if (!Window::State(root, StateFlags::destroyed)) Window::DestroyTree(root, 0);
    eInstance_DecRef(root);
    InputFixture::TearDown();
  }
  /* A stacker of `length` along its axis and 40 across, not created. */
  Instance * MakeStacker(ScrollDirection direction, int length) {
    // Only the parent, direction, position and size are set here, so each test can set margin,
    // reverse, autoSize, flipper or scrollable before calling Window::Create.
    Instance * s = Stacker::New();
    Window::parent.Set(s, root);
    Stacker::direction.Set(s, direction);
    Window::position.Set(s, {5, 5});
    const bool h = direction == ScrollDirection::horizontal;
    // For example, horizontal with length 200 gives 200 by 40, and vertical gives 40 by 200.
    Window::size.Set(s, h ? Size{length, 40} : Size{40, length});
    return s;
  }
  Instance * Child(Instance * stacker, ScrollDirection direction, int length) {
    // Children made before the stacker is created are created with it; one added later must be
    // created on its own, as the end-button test does.
    Instance * c = Window::New();
    Window::parent.Set(c, stacker);
    const bool h = direction == ScrollDirection::horizontal;
    Window::size.Set(c, h ? Size{length, 20} : Size{20, length});
    return c;
  }
  // Reads the anchor side that lies along the axis: left or right for a row, top or bottom for a
  // column; farEnd picks right or bottom.
  static AnchorValue Edge(Instance * w, ScrollDirection direction, bool farEnd) {
    const Anchor & a = Window::Of(w)->anchor;
    if (direction == ScrollDirection::horizontal) return farEnd ? a.right : a.left;
    return farEnd ? a.bottom : a.top;
  }
  static int Along(Size s, ScrollDirection direction) { return direction == ScrollDirection::horizontal ? s.w : s.h; }
  static int Along(Point p, ScrollDirection direction) { return direction == ScrollDirection::horizontal ? p.x : p.y; }
  Instance * root = nullptr;
};

TEST_F(StackerTest, ChildrenAreAnchoredOneAfterAnotherAndAutoSizeFitsTheContent) {
  struct Case {
    const char * what;
    ScrollDirection direction;
    bool reverse;
    bool autoSize;
    int hidden;            /* index of a hidden child, or -1 */
    int nonClient;         /* index of a non-client child, or -1 */
    std::vector<int> edge; /* expected anchored edge per child, -1: untouched */
    int length;            /* expected client length along the axis */
  } cases[] = {
      /* margin 3, gap 5, lengths 10, 20, 30: 3, 3 + 10 + 5, 18 + 20 + 5; 3 + 60 + 2 * 5 + 3. */
      {"a row", ScrollDirection::horizontal, false, true, -1, -1, {3, 18, 43}, 76},
      {"a column", ScrollDirection::vertical, false, true, -1, -1, {3, 18, 43}, 76},
      {"a reversed row: the first child at the farEnd margin",
       ScrollDirection::horizontal,
       true,
       true,
       -1,
       -1,
       {3, 18, 43},
       76},
      {"a reversed column", ScrollDirection::vertical, true, false, -1, -1, {3, 18, 43}, 200},
      {"a hidden child takes no room", ScrollDirection::horizontal, false, true, 1, -1, {3, -1, 18}, 51},
      {"a non-client child takes no room", ScrollDirection::horizontal, false, true, -1, 0, {-1, 3, 28}, 61},
      {"without autoSize the length stays", ScrollDirection::horizontal, false, false, -1, -1, {3, 18, 43}, 200},
  };
  // Each case builds a fresh stacker 200 long with margin 3 and destroys it at the end, so no
  // children or anchors carry over between cases.
  for (const Case & c : cases) {
    SCOPED_TRACE(c.what);
    Instance * s = MakeStacker(c.direction, 200);
    Stacker::margin.Set(s, 3);
    Stacker::reverse.Set(s, c.reverse);
    Stacker::autoSize.Set(s, c.autoSize);
    std::vector<Instance *> kids;
    for (int i = 0; i < 3; i++) {
      // Children are 10, 20 and 30 long along the axis.
      Instance * k = Child(s, c.direction, 10 * (i + 1));
      if (i == c.hidden) Window::visible.Set(k, false);
      if (i == c.nonClient) Window::nonClient.Set(k, true);
      kids.push_back(k);
    }
    ASSERT_TRUE(Window::Create(s));
    for (int i = 0; i < 3; i++) {
      SCOPED_TRACE(i);
      // A reversed stacker anchors each child's far side, so c.reverse chooses which edge is
      // checked.
      AnchorValue nearEnd = Edge(kids[i], c.direction, c.reverse);
      // A hidden or non-client child keeps the none anchor it was made with; the next child then
      // takes its place, as in 3 and 18 for the hidden case.
      if (c.edge[i] < 0) {
        EXPECT_EQ(nearEnd.type, AnchorValueType::none) << "kept as it was";
        continue;
      }
      EXPECT_EQ(nearEnd.type, AnchorValueType::offset);
      EXPECT_EQ(nearEnd.distance, c.edge[i]);
      const int at = Along(Window::Of(kids[i])->position, c.direction);
      const int len = Along(Window::Of(kids[i])->size, c.direction);
      const int client = Along(Window::Of(s)->clientSize, c.direction);
      // In a reversed row the core turns the far-end offset into a position: with client 76, the
      // first child (edge 3, length 10) lands at 76 - 3 - 10 = 63.
      EXPECT_EQ(at, c.reverse ? client - c.edge[i] - len : c.edge[i]) << "placed by the window core";
    }
    // With autoSize the length is both margins plus the lengths and gaps of the children that take
    // room: the non-client case gives 3 + 20 + 5 + 30 + 3 = 61; without autoSize it stays 200.
    EXPECT_EQ(Along(Window::Of(s)->clientSize, c.direction), c.length);
    Window::DestroyTree(s, 0);
  }
}

TEST_F(StackerTest, AFlipperStacksTheRestFromTheFarEndAndItsSpringFillsTheSpace) {
  for (bool reverse : {false, true}) {
    SCOPED_TRACE(reverse ? "reversed" : "plain");
    Instance * s = MakeStacker(ScrollDirection::horizontal, 200);
    Stacker::margin.Set(s, 3);
    Stacker::reverse.Set(s, reverse);
    Stacker::flipSpring.Set(s, true);
    Stacker::autoSize.Set(s, true);
    std::vector<Instance *> kids;
    // Lengths 10, 20, 30 and 40; the second child becomes the flipper.
    for (int i = 0; i < 4; i++) kids.push_back(Child(s, ScrollDirection::horizontal, 10 * (i + 1)));
    Stacker::flipper.Set(s, kids[1]);
    ASSERT_TRUE(Window::Create(s));
    /* From the start: 1 at 3, 2 at 18; from the farEnd end: 4 at 3, 3 at 3 + 40 + 5 = 48, and the
       flipper's farEnd edge at 48 + 30 + 5 = 83. */
    const int expected[4] = {3, 18, 48, 3};
    for (int i = 0; i < 4; i++) {
      SCOPED_TRACE(i);
      // Children 0 and 1 are stacked from the near end and 2 and 3 from the far end, with the last
      // child nearest that end; reversing swaps which side each group uses.
      const bool farEnd = (i >= 2) != reverse;
      AnchorValue e = Edge(kids[i], ScrollDirection::horizontal, farEnd);
      EXPECT_EQ(e.type, AnchorValueType::offset);
      EXPECT_EQ(e.distance, expected[i]);
    }
    // With flipSpring the flipper is also anchored on its other side, at 83 from the far end, so
    // it stretches to 200 - 18 - 83 = 99.
    AnchorValue spring = Edge(kids[1], ScrollDirection::horizontal, !reverse);
    EXPECT_EQ(spring.type, AnchorValueType::offset);
    EXPECT_EQ(spring.distance, 83);
    EXPECT_EQ(Window::Of(kids[1])->size.w, 200 - 18 - 83) << "stretched between the groups";
    EXPECT_EQ(Window::Of(s)->clientSize.w, 200) << "autoSize does nothing after a flip";
    Window::DestroyTree(s, 0);
  }
}

TEST_F(StackerTest, EndButtonsShowOnlyWhenTheContentOutgrowsTheStacker) {
  for (ScrollDirection direction : {ScrollDirection::horizontal, ScrollDirection::vertical}) {
    SCOPED_TRACE((int)direction);
    // The stacker is 120 long and starts with a single child 30 long, which fits.
    Instance * s = MakeStacker(direction, 120);
    Stacker::scrollable.Set(s, true);
    Instance * first = Child(s, direction, 30);
    ASSERT_TRUE(Window::Create(s));
    // The end buttons are read from the stacker's data after Create.
    Instance * previous = Stacker::Of(s)->previousButton;
    Instance * next = Stacker::Of(s)->nextButton;
    EXPECT_FALSE(Window::visible.Get(previous));
    EXPECT_FALSE(Window::visible.Get(next));
    EXPECT_LE(Along(Window::Of(s)->scrollArea, direction), Along(Window::Of(s)->clientSize, direction))
        << "nothing to scroll";
    /* Grown to 3 x (80 + 5): past any client length the buttons leave. */
    Window::size.Set(first, direction == ScrollDirection::horizontal ? Size{80, 20} : Size{20, 80});
    // With three children of 80 and no margin set, the content takes 3 × (80 + 5) = 255, more than
    // 120, so both buttons show.
    for (int i = 0; i < 2; i++) ASSERT_TRUE(Window::Create(Child(s, direction, 80)));
    EXPECT_TRUE(Window::visible.Get(previous));
    EXPECT_TRUE(Window::visible.Get(next));
    EXPECT_EQ(Along(Window::Of(s)->scrollArea, direction), 5 * 0 + 3 * (80 + 5));
    // The disabled flag is checked here as a raw bit of stateFlags; at scroll 0 there is nothing
    // before, so previous is disabled while next is enabled.
    EXPECT_TRUE(Window::Of(previous)->stateFlags & (1u << StateFlags::disabled.position)) << "at scroll 0";
    EXPECT_FALSE(Window::State(next, StateFlags::disabled));
    Window::DestroyTree(s, 0);
  }
}

TEST_F(StackerTest, HoldingNextScrollsSixteenARepeatAndStopsReleasedAtTheEnd) {
  Instance * s = MakeStacker(ScrollDirection::horizontal, 150);
  Stacker::scrollable.Set(s, true);
  // Four children of 60 give a scroll area of 4 × 65 = 260.
  for (int i = 0; i < 4; i++) Child(s, ScrollDirection::horizontal, 60);
  ASSERT_TRUE(Window::Create(s));
  Instance * next = Stacker::Of(s)->nextButton;
  Instance * previous = Stacker::Of(s)->previousButton;
  const int client = Window::Of(s)->clientSize.w;
  const int area = Window::Of(s)->scrollArea.w;
  ASSERT_EQ(area, 4 * (60 + 5));
  ASSERT_GT(area, client);
  ASSERT_TRUE(Window::visible.Get(next));
  // The extra reference on the next button, dropped at the end, keeps it alive through the presses
  // and the timer ticks.
  eInstance_IncRef(next);
  Window::OnMouseOver(next, 2, 2, 0);
  Window::OnLeftButtonDown(next, 2, 2, 0);
  EXPECT_EQ(Window::Of(s)->scroll.x, 16) << "the press scrolls once";
  EXPECT_FALSE(Window::State(previous, StateFlags::disabled));
  // Simulated times are measured from the repeat timer's last time as set by the press, so the 10
  // ms ticks follow that moment.
  const zovra::sys::Time start = Timer::Of(RepButton::Of(next)->timer)->lastTime;
  std::vector<int> seen{Window::Of(s)->scroll.x};
  // 300 ticks of 10 ms each give three simulated seconds, enough to reach the end; only changes in
  // scroll are recorded.
  for (int k = 1; k <= 300; k++) {
    ProcessTimers(app, start + k * 0.01);
    if (Window::Of(s)->scroll.x != seen.back()) seen.push_back(Window::Of(s)->scroll.x);
  }
  // Every step except the last moves exactly 16; the last may be shorter so the view stops at the
  // end.
  for (size_t i = 1; i + 1 < seen.size(); i++) EXPECT_EQ(seen[i] - seen[i - 1], 16) << i;
  EXPECT_GE(seen.back() + client, area) << "reached the end";
  EXPECT_LT(seen[seen.size() - 2] + client, area) << "and no step past it";
  // At the end the button is disabled and let go: not pressing, not drawn down, and its second
  // timer stopped.
  EXPECT_TRUE(Window::State(next, StateFlags::disabled));
  EXPECT_FALSE(RepButton::Of(next)->pressing) << "released";
  EXPECT_NE(Button::Of(next)->state, ButtonState::down);
  EXPECT_FALSE(Timer::Of(RepButton::Of(next)->timer2)->started);
  Window::ReleaseCapture(next);
  eInstance_DecRef(next);
  Window::DestroyTree(s, 0);
}

/* Children 60 long at 0, 65, ..., 455 (gap 5) in a scrollable row of 300 whose end buttons leave
   a client of 220: a child with more than 15 pixels to spare on both sides stays where it is; another is
   centred, 8 pixels toward the side it came from ((220 - 60 - 16) / 2 = 72 before it from the
   start side, (220 - 60 + 16) / 2 = 88 from the end side), never before 0; one longer than the
   view goes to its start. */
TEST_F(StackerTest, MakeControlVisibleCentresAChildOutOfView) {
  Instance * s = MakeStacker(ScrollDirection::horizontal, 300);
  Stacker::scrollable.Set(s, true);
  std::vector<Instance *> children;
  for (int i = 0; i < 8; i++) children.push_back(Child(s, ScrollDirection::horizontal, 60));
  // Placed after eight children of 60 with their gaps, the 400-long child starts at 8 × 65 = 520.
  Instance * wide = Child(s, ScrollDirection::horizontal, 400);
  ASSERT_TRUE(Window::Create(s));
  // A client of 220 out of 300 leaves 80 for the two end buttons.
  ASSERT_EQ(Window::Of(s)->clientSize.w, 220);
  ASSERT_EQ(Window::Of(children[3])->position.x - Window::Of(s)->scroll.x, 195);
  const struct {
    const char * what;
    int scroll;
    Instance * child;
    int expected;
  } cases[] = {
      {"in view, 15 to spare", 0, children[1], 0},
      {"at the view's start: centred, 8 before", 195, children[3], 195 - 72},
      {"before the view", 300, children[2], 130 - 72},
      {"past the view's end: centred, 8 after", 0, children[5], 325 - 88},
      {"16 to spare at the end: stays", 51, children[3], 51},
      {"15 to spare at the end is too few", 50, children[3], 195 - 88},
      {"centred before the start: 0", 100, children[0], 0},
      {"longer than the view: its start", 0, wide, 520},
  };
  for (const auto & k : cases) {
    SCOPED_TRACE(k.what);
    // Scroll is set anew before each case, so no case depends on the one before. For example, with
    // scroll 51, child 3 ends at 195 - 51 + 60 = 204, leaving 16, so it stays; with scroll 50 only
    // 15 are left, so it is centred at 195 - 88 = 107.
    Window::scroll.Set(s, {k.scroll, 0});
    ASSERT_EQ(Window::Of(s)->scroll.x, k.scroll);
    Stacker::MakeControlVisible(s, k.child);
    EXPECT_EQ(Window::Of(s)->scroll.x, k.expected);
  }
  Window::DestroyTree(s, 0);
}

// As an OnClose handler, this returns false so the window refuses to close.
bool Refuse(Instance *, bool) { return false; }

TEST_F(StackerTest, DestroyChildrenEndsWhenAChildRefusesToClose) {
  // Making and releasing a first stacker keeps its list class's one-time creation out of the
  // pooled-block count taken next.
  Instance * warm = Stacker::New(); /* its list's class is made once, at the first stacker */
  eInstance_IncRef(warm);
  eInstance_DecRef(warm);
  const int before = LivePooledBlocks();
  Instance * s = MakeStacker(ScrollDirection::vertical, 200);
  // The extra reference keeps the stacker readable after DestroyChildren and until after
  // DestroyTree.
  eInstance_IncRef(s);
  std::vector<Instance *> kids;
  for (int i = 0; i < 3; i++) kids.push_back(Child(s, ScrollDirection::vertical, 20));
  Window::OnClose.SetOn(kids[0], Refuse);
  eInstance_IncRef(kids[0]);
  ASSERT_TRUE(Window::Create(s));
  ASSERT_EQ(Stacker::Count(s), 3);
  // The refusing child stays listed and undestroyed, while the other two are gone: the count drops
  // from 3 to 1.
  Stacker::DestroyChildren(s);
  EXPECT_EQ(Stacker::Count(s), 1);
  EXPECT_EQ(Stacker::At(s, 0), kids[0]);
  EXPECT_FALSE(Window::State(kids[0], StateFlags::destroyed));
  // The handler is cleared so that DestroyTree can close that child; the block count must then
  // return to where it was before the stacker was made.
  Window::OnClose.SetOn(kids[0], nullptr);
  eInstance_DecRef(kids[0]);
  Window::DestroyTree(s, 0);
  eInstance_DecRef(s);
  EXPECT_EQ(LivePooledBlocks(), before);
}

TEST_F(StackerTest, GetNextStackedItemWrapsAndSkipsHiddenChildren) {
  Instance * s = MakeStacker(ScrollDirection::horizontal, 200);
  std::vector<Instance *> kids;
  for (int i = 0; i < 4; i++) kids.push_back(Child(s, ScrollDirection::horizontal, 10));
  // Hidden child 2 must be skipped; cases check that a null current gives the first child (or the
  // last when going back), that 1 goes to 3, and that 3 wraps to 0 and 0 back to 3.
  Window::visible.Set(kids[2], false);
  ASSERT_TRUE(Window::Create(s));
  struct Case {
    int current; /* -1: none */
    bool previous;
    int expected;
  } cases[] = {{-1, false, 0}, {-1, true, 3}, {0, false, 1}, {1, false, 3}, {3, false, 0}, {0, true, 3}, {3, true, 1}};
  for (const Case & c : cases) {
    SCOPED_TRACE(::testing::Message() << c.current << (c.previous ? " back" : " on"));
    Instance * current = c.current < 0 ? nullptr : kids[c.current];
    EXPECT_EQ(Stacker::GetNextStackedItem(s, current, c.previous, nullptr), kids[c.expected]);
  }
  Window::DestroyTree(s, 0);
}

}  // namespace
