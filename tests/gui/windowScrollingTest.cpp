/* A window's scroll area, bars and position, and its states, on the Test driver with the tests'
   skin (16-pixel bars). */
#include <gtest/gtest.h>

#include <vector>

#include "gui/controls/scrollBar.h"
#include "gui/core/window.h"
#include "gui/core/windowInternal.h"
#include "tests/gui/guiFixture.h"

using namespace zovra::com;
using namespace zovra::gui;
using zovra::gui::controls::ScrollBar;
using zovra::gui::testing::TestSkin;

namespace {

class WindowScrollingTest : public GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    StartGui(true);
  }
};

// Records every position the scroll handlers receive, one list per axis, so the tests can check
// which axes notified and with which values; tests must reset it before acting.
struct Scrolls {
  std::vector<int> h, v;
} scrolls;
// Handlers for horizontal and vertical scroll notifications; they ignore everything but the new
// position.
void NoteH(Instance *, int, int position, uint32) { scrolls.h.push_back(position); }
void NoteV(Instance *, int, int position, uint32) { scrolls.v.push_back(position); }

TEST_F(WindowScrollingTest, APagePreviewScrollsThroughItsBars) {
  Instance * frame = Window::New();
  Window::size.Set(frame, Size{800, 600});
  Instance * preview = Window::New();
  Window::parent.Set(preview, frame);
  Window::size.Set(preview, Size{600, 400});
  Window::hasHorzScroll.Set(preview, true);
  Window::hasVertScroll.Set(preview, true);
  Window::OnHScroll.SetOn(preview, &NoteH);
  Window::OnVScroll.SetOn(preview, &NoteV);
  ASSERT_TRUE(Window::Create(frame));
  auto * w = Window::Of(preview);
  ASSERT_NE(w->sbh, nullptr);
  ASSERT_NE(w->sbv, nullptr);

  // Each bar takes 16 pixels, leaving a 584x384 client; range is area minus client plus one: 2480
  // - 584 + 1 = 1897 and 3508 - 384 + 1 = 3125.
  Window::scrollArea.Set(preview, Size{2480, 3508});
  EXPECT_EQ(ScrollBar::range.Get(w->sbh), 1897);
  EXPECT_EQ(ScrollBar::range.Get(w->sbv), 3125);
  EXPECT_EQ(w->clientSize.w, 584);
  EXPECT_EQ(w->clientSize.h, 384);

  // Clears positions noted while the window was created or sized, so only the scroll below is
  // counted.
  scrolls = {};
  // Out-of-range positions clamp to 0 and range minus one (3124); only the vertical axis changes,
  // so only it notifies.
  Window::scroll.Set(preview, Point{-5, 99999});
  EXPECT_EQ(w->scroll.x, 0);
  EXPECT_EQ(w->scroll.y, 3124);
  EXPECT_TRUE(scrolls.h.empty());
  EXPECT_EQ(scrolls.v, std::vector<int>{3124});
  // Setting the same out-of-range point again clamps to the same position.
  Window::scroll.Set(preview, Point{-5, 99999});
  EXPECT_EQ(scrolls.v.size(), 1u) << "no change, no notification";
  Window::Destroy(frame, 0);
}

TEST_F(WindowScrollingTest, StateChangesBeforeCreationOnlyStoreAndAVetoKeepsTheLayout) {
  Instance * frame = Window::New();
  Window::size.Set(frame, Size{500, 300});
  Instance * doc = Window::New();
  Window::parent.Set(doc, frame);
  Window::size.Set(doc, Size{200, 100});
  // Before creation, the state is stored but the size stays 200 wide.
  Window::state.Set(doc, WindowState::maximized);
  EXPECT_EQ(Window::Of(doc)->state, WindowState::maximized);
  EXPECT_EQ(Window::Of(doc)->size.w, 200);
  ASSERT_TRUE(Window::Create(frame));
  // Creation applies the stored maximized state, filling the frame's 500-pixel width.
  EXPECT_EQ(Window::Of(doc)->size.w, 500) << "maximized on creation";
  Window::state.Set(doc, WindowState::normal);
  EXPECT_EQ(Window::Of(doc)->size.w, 200);
  // A state-change handler returning false vetoes the change.
  Window::OnStateChange.SetOn(
      doc, +[](Instance *, WindowState, uint32) { return false; });
  Window::state.Set(doc, WindowState::maximized);
  EXPECT_EQ(Window::Of(doc)->state, WindowState::normal);
  EXPECT_EQ(Window::Of(doc)->size.w, 200);
  Window::Destroy(frame, 0);
}

TEST_F(WindowScrollingTest, MinimizedWindowsTakeSlotsAlongTheBottom) {
  Instance * frame = Window::New();
  Window::size.Set(frame, Size{500, 300});
  std::vector<Instance *> docs;
  for (int i = 0; i < 4; i++) {
    Instance * d = Window::New();
    Window::parent.Set(d, frame);
    Window::size.Set(d, Size{100, 50});
    docs.push_back(d);
  }
  ASSERT_TRUE(Window::Create(frame));
  // Each window minimized in turn takes the next slot.
  for (Instance * d : docs) Window::state.Set(d, WindowState::minimized);
  struct {
    int slot, x;
    int rowFromBottom;
  } expected[] = {{0, 0, 0}, {1, 160, 0}, {2, 320, 0}, {3, 0, 1}};
  // The first slot's bottom edge is the baseline the other rows are measured against.
  int bottom = Window::Of(docs[0])->position.y + Window::Of(docs[0])->size.h;
  for (int i = 0; i < 4; i++) {
    auto * w = Window::Of(docs[i]);
    EXPECT_EQ(w->minimizedSlot, expected[i].slot) << i;
    EXPECT_EQ(w->position.x, expected[i].x) << i;
    EXPECT_EQ(w->size.w, MINIMIZED_WIDTH) << i;
    EXPECT_EQ(w->position.y + w->size.h, bottom - 24 * expected[i].rowFromBottom) << i;
  }
  Window::Destroy(frame, 0);
}

}  // namespace
