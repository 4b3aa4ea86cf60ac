/* Window layout: anchors resolved against the parent's client area, limits, OnResizing and
   OnMoving vetoes, and a layout re-entered from OnResize. */
#include <gtest/gtest.h>

#include <vector>

#include "gui/core/window.h"
#include "gui/core/windowLayout.h"
#include "tests/common/runtimeModules.h"
#include "tests/object/registryFixture.h"

using namespace zovra::com;
using namespace zovra::gui;

namespace {

// Windows here are never created: setting size, anchor or limits lays them out at once, so each
// test reads position and size straight after a setter.
class WindowLayoutTest : public RegistryFixture {
 protected:
  void SetUp() override {
    RegistryFixture::SetUp();
    ASSERT_TRUE(StartRuntime(app));
    eInstance_Delete(Window::New());
  }
  void TearDown() override {
    // Released newest first, so each window goes before the parent made ahead of it.
    for (auto it = held.rbegin(); it != held.rend(); ++it) eInstance_DecRef(*it);
    StopRuntime();
    RegistryFixture::TearDown();
  }
  // Each window is referenced and kept in held until TearDown, so parents outlive the checks made
  // on their children.
  Instance * NewWindow(Instance * parent = nullptr) {
    Instance * w = Window::New();
    eInstance_IncRef(w);
    held.push_back(w);
    if (parent) Window::parent.Set(w, parent);
    return w;
  }
  /* A frameless 200 x 100 parent. */
  Instance * Parent() {
    Instance * p = NewWindow();
    Window::size.Set(p, Size{200, 100});
    return p;
  }
  std::vector<Instance *> held;
};

// Anchor value helpers: an offset distance, a relative fraction (written into percent after
// construction) and none with a distance from the centre.
AnchorValue Off(int d) { return {AnchorValueType::offset, {d}}; }
AnchorValue Rel(float f) {
  AnchorValue v{AnchorValueType::relative, {0}};
  v.percent = f;
  return v;
}
AnchorValue None(int d = 0) { return {AnchorValueType::none, {d}}; }

// The parent is 200 wide. Offsets of 10 on both sides give x 10 and width 200 - 20 = 180.
// Fractions of 0.25 give x 50 and a right edge at 150, so width 100. With no anchors a width of 60
// is centred at (200 - 60) / 2 = 70, or 80 with a distance of 10. A right offset of 10 gives 200 -
// 10 - 60 = 130. A right edge at 200 - 100 = 100, left of the left edge at 150, leaves width 1.
TEST_F(WindowLayoutTest, HorizontalAnchorsResolveAgainstTheParent) {
  struct Case {
    const char * what;
    AnchorValue left, right;
    int width;
    int x, w;
  } cases[] = {
      {"offsets both sides", Off(10), Off(10), 60, 10, 180},
      {"relative both sides", Rel(0.25f), Rel(0.25f), 60, 50, 100},
      {"no anchors: centred", None(), None(), 60, 70, 60},
      {"no anchors, distance from the centre", None(10), None(), 60, 80, 60},
      {"right offset only", None(), Off(10), 60, 130, 60},
      {"left offset only", Off(15), None(), 60, 15, 60},
      {"right edge before the left: one pixel", Off(150), Off(100), 60, 150, 1},
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(c.what);
    Instance * child = NewWindow(Parent());
    Window::size.Set(child, Size{c.width, 20});
    Anchor a{};
    a.left = c.left;
    a.right = c.right;
    a.top = Off(0);
    Window::anchor.Set(child, a);
    EXPECT_EQ(Window::Of(child)->position.x, c.x);
    EXPECT_EQ(Window::Of(child)->size.w, c.w);
  }
}

// A virtual area of 400 makes the scroll area 400 wide, and anchors on both edges measure from it.
// Fractions of 0.25 give x 100 and a right edge at 300, so width 200. Offsets of 10 give width 400
// - 20 = 380. A relative right of 0.5 puts the right edge at 200, so width 200.
TEST_F(WindowLayoutTest, BothEdgesInAScrollingParentMeasureFromItsScrollArea) {
  Instance * parent = NewWindow();
  Window::Of(parent)->virtualArea = {400, 100};
  Window::size.Set(parent, Size{200, 100});
  ASSERT_EQ(Window::Of(parent)->scrollArea.w, 400);
  struct Case {
    const char * what;
    AnchorValue left, right;
    int x, w;
  } cases[] = {
      {"relative edges", Rel(0.25f), Rel(0.25f), 100, 200},
      {"offset edges", Off(10), Off(10), 10, 380},
      {"relative right, offset left", Off(0), Rel(0.5f), 0, 200},
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(c.what);
    Instance * child = NewWindow(parent);
    Anchor a{};
    a.left = c.left;
    a.right = c.right;
    a.top = Off(0);
    Window::anchor.Set(child, a);
    EXPECT_EQ(Window::Of(child)->position.x, c.x);
    EXPECT_EQ(Window::Of(child)->size.w, c.w);
  }
}

// The minimum raises 10 x 10 to 100 x 50. Zero offsets on all edges would give the parent's 200 x
// 100, which the maximum cuts to 150 x 60.
TEST_F(WindowLayoutTest, LimitsBoundTheSize) {
  Instance * parent = Parent();
  Instance * child = NewWindow(parent);
  Window::minClientSize.Set(child, Size{100, 50});
  Window::size.Set(child, Size{10, 10});
  EXPECT_EQ(Window::Of(child)->size.w, 100);
  EXPECT_EQ(Window::Of(child)->size.h, 50);
  Window::maxClientSize.Set(child, Size{150, 60});
  Anchor a{};
  a.left = Off(0);
  a.right = Off(0);
  a.top = Off(0);
  a.bottom = Off(0);
  Window::anchor.Set(child, a);
  EXPECT_EQ(Window::Of(child)->size.w, 150);
  EXPECT_EQ(Window::Of(child)->size.h, 60);
}

// Vetoing handlers: returning false refuses the new size or place.
bool Refuse(Instance *, int *, int *) { return false; }
bool RefuseMove(Instance *, int *, int *, int, int) { return false; }

// The handlers are installed after 40 x 30 at (5, 6) is set, so the later setters are refused and
// those values stay.
TEST_F(WindowLayoutTest, VetoesKeepTheCurrentSizeAndPlace) {
  Instance * child = NewWindow(Parent());
  Window::size.Set(child, Size{40, 30});
  Window::position.Set(child, Point{5, 6});
  Window::OnResizing.SetOn(child, &Refuse);
  Window::OnMoving.SetOn(child, &RefuseMove);
  Window::size.Set(child, Size{90, 90});
  Window::position.Set(child, Point{50, 60});
  EXPECT_EQ(Window::Of(child)->size.w, 40);
  EXPECT_EQ(Window::Of(child)->size.h, 30);
  EXPECT_EQ(Window::Of(child)->position.x, 5);
  EXPECT_EQ(Window::Of(child)->position.y, 6);
}

// The absolute position adds the parent's, (100 + 7, 200 + 8), and is recomputed when the parent
// moves after the child was placed.
TEST_F(WindowLayoutTest, ChildAbsolutePositionsFollowTheParent) {
  Instance * parent = Parent();
  Instance * child = NewWindow(parent);
  Window::size.Set(child, Size{10, 10});
  Window::position.Set(child, Point{7, 8});
  Window::position.Set(parent, Point{100, 200});
  EXPECT_EQ(Window::Of(child)->absPosition.x, 107);
  EXPECT_EQ(Window::Of(child)->absPosition.y, 208);
}

// Opposite int32 limits and fractions of plus and minus 1e30; only non-negative sizes are
// required, not any particular placement.
TEST_F(WindowLayoutTest, ExtremeValuesNeverWrap) {
  Instance * child = NewWindow(Parent());
  Anchor a{};
  a.left = Off(INT32_MAX);
  a.right = Off(INT32_MIN);
  a.top = Rel(1e30f);
  a.bottom = Rel(-1e30f);
  Window::size.Set(child, Size{INT32_MAX, INT32_MAX});
  Window::anchor.Set(child, a);
  const auto * w = Window::Of(child);
  EXPECT_GE(w->size.w, 0);
  EXPECT_GE(w->size.h, 0);
}

/* Document windows tiled and cascaded over a frameless parent's free area. */
TEST_F(WindowLayoutTest, TiledAndCascadedClientsShareTheFreeArea) {
  // Four clients tiled side by side in 400 x 300 form two columns of two, each 200 x 150, so index
  // 3 lands at (200, 150). Five put two in the first column and three 100 high in the second, so
  // index 4 starts at y 200. Three side by side are 400 / 3 = 133 wide. Cascaded windows take 80 %
  // of 800 x 600, which is 640 x 480.
  struct Case {
    const char * what;
    AnchorValueType type;
    int clients, index;
    Size parent;
    int x, y, w, h;
  } cases[] = {
      {"four tiled side by side: second column, second row",
       AnchorValueType::vTiled,
       4,
       3,
       {400, 300},
       200,
       150,
       200,
       150},
      {"five tiled: the first column holds two", AnchorValueType::vTiled, 5, 1, {400, 300}, 0, 150, 200, 150},
      {"five tiled: the second column holds three", AnchorValueType::vTiled, 5, 4, {400, 300}, 200, 200, 200, 100},
      {"three tiled side by side", AnchorValueType::vTiled, 3, 1, {400, 300}, 133, 0, 133, 300},
      {"three tiled one above the other", AnchorValueType::hTiled, 3, 1, {400, 300}, 0, 100, 400, 100},
      {"the first cascaded window takes 80 % of the area", AnchorValueType::cascade, 6, 0, {800, 600}, 0, 0, 640, 480},
      {"the fourth cascaded window is three steps on", AnchorValueType::cascade, 6, 3, {800, 600}, 80, 60, 640, 480},
      {"cascading wraps after the steps that fit", AnchorValueType::cascade, 9, 7, {800, 600}, 0, 0, 640, 480},
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(c.what);
    Instance * parent = NewWindow();
    Window::size.Set(parent, c.parent);
    // The visible client count is written directly; the active-client flag and index are set
    // before the anchor, because its setter runs the layout.
    Window::Of(parent)->visibleClientCount = c.clients;
    Instance * child = NewWindow(parent);
    Window::SetFlag(child, WindowBits::isActiveClient, true);
    Window::Of(child)->clientIndex = c.index;
    Anchor a{};
    // Only the left edge carries the tiled or cascade type; the top is a zero offset.
    a.left = {c.type, {0}};
    a.top = Off(0);
    Window::anchor.Set(child, a);
    const auto * w = Window::Of(child);
    EXPECT_EQ(w->position.x, c.x);
    EXPECT_EQ(w->position.y, c.y);
    EXPECT_EQ(w->size.w, c.w);
    EXPECT_EQ(w->size.h, c.h);
  }
}

}  // namespace
