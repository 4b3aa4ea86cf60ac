/* Root windows placed in the Test driver's work area, and a layout re-entered from OnResize. */
#include <gtest/gtest.h>

#include "gui/core/window.h"
#include "gui/core/windowLayout.h"
#include "tests/gui/guiFixture.h"

using namespace zovra::com;
using namespace zovra::gui;
using zovra::gui::testing::TestDriver;

namespace {

class WindowPlacementTest : public GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    StartGui();
  }
};

/* The program's main window: a fixed frame with a menu bar around a 780 x 424 client area,
   centred on the work area 3 pixels right and 30 up. The work area is the one of the screen the
   window will be on, so a task bar moves and shrinks it. */
TEST_F(WindowPlacementTest, TheMainWindowIsCentredOnTheWorkArea) {
  const struct {
    const char * what;
    Box workArea;
  } cases[] = {
      {"no task bar offset", {0, 0, 1279, 993}},
      {"a task bar along the top", {0, 40, 1279, 1023}},
      {"a task bar on the left", {60, 0, 1279, 1023}},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.what);
    TestDriver().workArea = c.workArea;
    Instance * w = Window::New();
    eInstance_IncRef(w);
    Window::borderStyle.Set(w, BorderStyle::fixed);
    Window::hasMinimize.Set(w, true);
    Window::hasClose.Set(w, true);
    Window::hasMenuBar.Set(w, true);
    Window::clientSize.Set(w, Size{780, 424});
    Anchor a{};
    a.horz = {AnchorValueType::none, {3}};
    a.vert = {AnchorValueType::none, {-30}};
    a.right = a.bottom = {AnchorValueType::none, {0}};
    Window::anchor.Set(w, a);
    ASSERT_TRUE(Window::Create(w));

    auto * d = Window::Of(w);
    int ex = 0, ey = 0;
    Window::GetDecorationsSize(w, &ex, &ey);
    EXPECT_GT(ey, 0) << "the frame and the menu bar take room";
    EXPECT_EQ(d->clientSize.w, 780);
    EXPECT_EQ(d->clientSize.h, 424);
    EXPECT_EQ(d->size.w, 780 + ex);
    EXPECT_EQ(d->size.h, 424 + ey);
    const int pw = c.workArea.right - c.workArea.left + 1, ph = c.workArea.bottom - c.workArea.top + 1;
    EXPECT_EQ(d->position.x, c.workArea.left + 3 + pw / 2 - d->size.w / 2);
    EXPECT_EQ(d->position.y, c.workArea.top - 30 + ph / 2 - d->size.h / 2);
    EXPECT_EQ(TestDriver().roots[w].x, d->position.x);
    EXPECT_EQ(TestDriver().roots[w].y, d->position.y);
    Window::Destroy(w, 0);
    eInstance_DecRef(w);
  }
}

struct Counts {
  int parentResizes = 0, childResizes = 0;
} counts;
Instance * reentered = nullptr;

void Parent_OnResize(Instance * self, int, int) {
  counts.parentResizes++;
  auto * w = Window::Of(self);
  EXPECT_FALSE(
      RepositionTo(self, w->position.x, w->position.y, w->size.w + 20, w->size.h, true, true, true, false, false))
      << "a nested positioning of the same window answers false";
  reentered = self;
}
void Child_OnResize(Instance *, int, int) { counts.childResizes++; }

/* OnResize positioning its own window again: the nested call stores the new geometry but lays
   the children out only once, and raises no second OnResize. */
TEST_F(WindowPlacementTest, RepositionReenteredFromOnResizeLaysChildrenOutOnce) {
  Instance * parent = Window::New();
  eInstance_IncRef(parent);
  Window::size.Set(parent, Size{300, 200});
  Instance * child = Window::New();
  Window::parent.Set(child, parent);
  Anchor a{};
  a.left = a.right = a.top = a.bottom = {AnchorValueType::offset, {10}};
  Window::anchor.Set(child, a);
  ASSERT_TRUE(Window::Create(parent));
  Window::OnResize.SetOn(parent, &Parent_OnResize);
  Window::OnResize.SetOn(child, &Child_OnResize);
  counts = {};
  reentered = nullptr;

  Window::size.Set(parent, Size{400, 250});
  EXPECT_EQ(reentered, parent);
  EXPECT_EQ(counts.parentResizes, 1);
  EXPECT_EQ(counts.childResizes, 1);
  EXPECT_EQ(Window::Of(parent)->size.w, 420) << "the nested call's geometry is stored";
  EXPECT_EQ(Window::Of(child)->size.w, 380) << "laid out for the size that started the layout";
  Window::Destroy(parent, 0);
  eInstance_DecRef(parent);
}

}  // namespace
