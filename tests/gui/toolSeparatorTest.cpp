/* The tool separator's etched line: 4 x 24 and see-through, a dark line at x 1 and a white one at
   x 2 from y 0 to 23. The golden is computed from those numbers over a frame around the separator
   and compared with the root's back buffer on the "TestDisplay" driver. */
#include <gtest/gtest.h>

#include <vector>

#include "gui/controls/toolBar.h"
#include "tests/gui/paintFixture.h"

using namespace zovra::com;
using namespace zovra::gui;
using namespace zovra::gui::testing;
using namespace paint_test;
using zovra::ToolSeparator;

namespace {

constexpr uint rootBackground = 0x123456;
constexpr uint dark = 0x555555, light = 0xFFFFFF;
constexpr int width = 4, height = 24, atX = 30, atY = 20;
constexpr int frame = 3; /* pixels of the root checked round the separator */

/* What the root shows at (x, y) of the separator's box (outside it too). */
uint Golden(int x, int y) {
  if (y < 0 || y >= height) return rootBackground;
  if (x == 1) return dark;
  if (x == 2) return light;
  return rootBackground;
}

class ToolSeparatorTest : public PaintFixture {
 protected:
  void SetUp() override {
    PaintFixture::SetUp();
    root = BorderlessRoot(120, 80, rootBackground);
    ASSERT_TRUE(Window::State(root, StateFlags::created));
  }
  void TearDown() override {
    if (root && !Window::State(root, StateFlags::destroyed)) Window::Destroy(root, 0);
    PaintFixture::TearDown();
  }
  Instance * root = nullptr;
};

TEST_F(ToolSeparatorTest, DrawsADarkAndAWhiteLineOnWhatLiesBelow) {
  Instance * separator = ToolSeparator::New();
  Window::parent.Set(separator, root);
  Anchor anchor{};
  anchor.left = {AnchorValueType::offset, {atX}};
  anchor.top = {AnchorValueType::offset, {atY}};
  Window::anchor.Set(separator, anchor);
  ASSERT_TRUE(Window::Create(separator));
  EXPECT_EQ(Window::Of(separator)->size.w, width);
  EXPECT_EQ(Window::Of(separator)->size.h, height);

  FullRepaint(root);
  const std::vector<uint> back = BackBufferOf(root);
  const int rootWidth = Window::Of(root)->size.w;
  std::vector<uint> shown, golden;
  for (int y = -frame; y < height + frame; y++)
    for (int x = -frame; x < width + frame; x++) {
      shown.push_back(back[(size_t)(atY + y) * rootWidth + atX + x] & 0xFFFFFF);
      golden.push_back(Golden(x, y));
    }
  EXPECT_EQ(FirstDifference(shown, golden, width + 2 * frame), "");
}

}  // namespace
