/* Invalidation and scrolling on live windows of the Test driver: what a window, its children
   and its root mark, what a window that is not shown (its own or an ancestor's hiding) ignores, a root already wholly
   invalid, the strips around the client area, and a scroll recorded or turned into an invalidation. */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "graphics/display.h"
#include "gui/core/windowInternal.h"
#include "tests/gui/guiFixture.h"

using namespace zovra::com;
using namespace zovra::gui;
using zovra::sys::Box;

namespace {

class WindowInvalidationTest : public GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    StartGui();
    root = Live(nullptr, 30, 20, 200, 150);
    child = Live(root, 10, 10, 100, 80);
    grandchild = Live(child, 50, 40, 30, 30);
    sibling = Live(root, 150, 100, 40, 40);
    Clean();
  }
  void TearDown() override {
    Window::Destroy(root, 0);
    GuiFixture::TearDown();
  }
  Instance * Live(Instance * parent, int x, int y, int w, int h) {
    Instance * window = Window::New();
    if (parent) Window::parent.Set(window, parent);
    Anchor anchor{};
    anchor.left = {AnchorValueType::offset, {x}};
    anchor.top = {AnchorValueType::offset, {y}};
    Window::anchor.Set(window, anchor);
    Window::size.Set(window, {w, h});
    EXPECT_TRUE(Window::Create(window));
    return window;
  }
  /* Nothing invalid anywhere, no repaint asked. */
  void Clean() {
    for (Instance * w : {root, child, grandchild, sibling}) {
      Window::Of(w)->invalidArea.Empty();
      Window::Of(w)->staleBack.Empty();
      Window::Of(w)->scrollBoxes.Empty();
      Window::Of(w)->pendingScroll = {0, 0};
    }
    Window::SetState(root, StateFlags::needsUpdate, false);
  }
  static std::vector<Box> Boxes(const Extent & extent) {
    std::vector<Box> boxes;
    for (auto * item = static_cast<BoxItem *>(extent.first); item; item = static_cast<BoxItem *>(item->next))
      boxes.push_back(item->box);
    return boxes;
  }
  static bool Covers(const Extent & extent, int x, int y) {
    for (const Box & b : Boxes(extent))
      if (x >= b.left && x <= b.right && y >= b.top && y <= b.bottom) return true;
    return false;
  }
  bool NeedsUpdate() { return Window::State(root, StateFlags::needsUpdate); }
  Instance *root = nullptr, *child = nullptr, *grandchild = nullptr, *sibling = nullptr;
};

/* The extent's boxes as "{l,t,r,b}" in order. */
std::string Listed(const Extent & extent) {
  std::string text;
  for (auto * item = static_cast<BoxItem *>(extent.first); item; item = static_cast<BoxItem *>(item->next)) {
    const Box & b = item->box;
    text += "{" + std::to_string(b.left) + "," + std::to_string(b.top) + "," + std::to_string(b.right) + "," +
            std::to_string(b.bottom) + "}";
  }
  return text;
}

/* A box of the child reaches the grandchild it covers, not the sibling, and the root's stale
   back-buffer area in root coordinates. */
TEST_F(WindowInvalidationTest, ARegionSpreadsToCoveredChildrenAndTheRoot) {
  Box region{40, 30, 500, 60};
  Window_Update(child, &region);
  EXPECT_TRUE(NeedsUpdate());
  EXPECT_EQ(Listed(Window::Of(child)->invalidArea), "{40,30,99,60}");
  EXPECT_EQ(Listed(Window::Of(grandchild)->invalidArea), "{0,0,29,20}");
  EXPECT_TRUE(Boxes(Window::Of(sibling)->invalidArea).empty());
  EXPECT_EQ(Listed(Window::Of(root)->staleBack), "{50,40,109,70}");
  EXPECT_TRUE(Boxes(Window::Of(root)->invalidArea).empty());
}

TEST_F(WindowInvalidationTest, WindowsNotShownIgnoreIt) {
  Window::visible.Set(child, false);
  Clean();
  for (Instance * w : {child, grandchild}) {
    Box region{0, 0, 5, 5};
    Window_Update(w, &region);
    Window_Update(w, nullptr);
  }
  EXPECT_FALSE(NeedsUpdate());
  for (Instance * w : {root, child, grandchild})
    EXPECT_TRUE(Boxes(Window::Of(w)->invalidArea).empty() && Boxes(Window::Of(w)->staleBack).empty());
  /* Empty and outside boxes add nothing either. */
  Box empty{10, 10, 9, 20}, outside{300, 300, 310, 310};
  Window_Update(sibling, &empty);
  Window_Update(sibling, &outside);
  EXPECT_TRUE(Boxes(Window::Of(sibling)->invalidArea).empty());
  EXPECT_TRUE(Boxes(Window::Of(root)->staleBack).empty());
  /* Shown again down the tree, the grandchild marks its boxes again. */
  Window::visible.Set(child, true);
  EXPECT_TRUE(Window::State(grandchild, StateFlags::shown));
  Clean();
  Box region{0, 0, 5, 5};
  Window_Update(grandchild, &region);
  EXPECT_EQ(Listed(Window::Of(root)->staleBack), "{60,50,65,55}");
}

/* A root already wholly invalid only asks for the repaint again. */
TEST_F(WindowInvalidationTest, AWhollyInvalidRootOnlyAsksForTheRepaint) {
  Window::Of(root)->invalidArea.AddBox(Window::Of(root)->windowArea);
  Window_Update(root, nullptr);
  EXPECT_TRUE(NeedsUpdate());
  EXPECT_TRUE(Boxes(Window::Of(root)->staleBack).empty());
  EXPECT_TRUE(Boxes(Window::Of(child)->invalidArea).empty());
  Clean();
  Window_Update(root, nullptr);
  EXPECT_EQ(Listed(Window::Of(root)->invalidArea), "{0,0,199,149}");
  EXPECT_EQ(Listed(Window::Of(child)->invalidArea), "{0,0,99,79}");
  EXPECT_EQ(Listed(Window::Of(sibling)->invalidArea), "{0,0,39,39}");
}

TEST_F(WindowInvalidationTest, DecorationStripsLeaveTheClientArea) {
  auto * w = Window::Of(child);
  w->clientStart = {4, 24};
  w->clientSize = {92, 52};
  Window_UpdateDecorations(child);
  for (auto [x, y, covered] :
       {std::tuple{0, 0, true}, std::tuple{99, 79, true}, std::tuple{3, 40, true}, std::tuple{96, 40, true},
        std::tuple{50, 23, true}, std::tuple{50, 76, true}, std::tuple{4, 24, false}, std::tuple{95, 75, false}})
    EXPECT_EQ(Covers(w->invalidArea, x, y), covered) << x << "," << y;
  w->clientStart = {0, 0};
  w->clientSize = {100, 80};
}

/* On a display that copies scrolls the client box and the distance are recorded; a see-through
   window (drawBehind at alpha 0), or a display that cannot copy, is invalidated instead. */
TEST_F(WindowInvalidationTest, ScrollsAreRecordedOrInvalidated) {
  Instance * system = zovra::gfx::Display::Of(Window::Of(root)->display)->displaySystem;
  uint & flags = zovra::gfx::DisplaySystem::Of(system)->flags;
  const uint saved = flags;
  struct Row {
    bool scrolling, seeThrough;
  } rows[] = {{true, false}, {true, true}, {false, false}};
  for (const Row & row : rows) {
    Clean();
    flags = row.scrolling ? saved | zovra::gfx::displayScrolling : saved & ~zovra::gfx::displayScrolling;
    Window::SetFlag(child, WindowBits::drawBehind, row.seeThrough);
    auto * w = Window::Of(child);
    const uint32 background = w->background;
    if (row.seeThrough) w->background &= 0xFFFFFF;
    Window_Scroll(child, 3, -2);
    Window_Scroll(child, 1, 5);
    const bool recorded = row.scrolling && !row.seeThrough;
    EXPECT_TRUE(NeedsUpdate());
    EXPECT_EQ(w->pendingScroll.x, recorded ? 4 : 0);
    EXPECT_EQ(w->pendingScroll.y, recorded ? 3 : 0);
    EXPECT_EQ(Boxes(w->scrollBoxes).size(), recorded ? 2u : 0u);
    EXPECT_EQ(Boxes(w->invalidArea).empty(), recorded);
    w->background = background;
    Window::SetFlag(child, WindowBits::drawBehind, false);
  }
  flags = saved;
}

}  // namespace
