/* Repainting a root on the Test driver: which windows draw which boxes, which boxes reach the
   screen, and that the back buffer after a partial repaint or an expose equals a full render. */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "gui/controls/button.h"
#include "tests/common/slotPatch.h"
#include "tests/gui/paintFixture.h"

using namespace zovra::com;
using namespace zovra::gui;
using namespace paint_test;
using zovra::sys::Box;

namespace {

/* The boxes copied to the screen. */
std::vector<std::string> screenUpdates;
using UpdatePatch = testkit::SlotPatch<decltype(zovra::gfx::DisplayDriver::Update)>;
UpdatePatch::Body originalUpdate = nullptr;

void RecordingUpdate(Instance * display, Box * box) {
  screenUpdates.push_back(Text(*box));
  originalUpdate(display, box);
}

class WindowPaintTest : public PaintFixture {
 protected:
  void SetUp() override {
    PaintFixture::SetUp();
    root = Live(PaintedWindow::_class, nullptr, "root", 30, 20, 200, 150);
    child = Live(PaintedWindow::_class, root, "child", 10, 10, 100, 80);
    top = Live(PaintedWindow::_class, root, "top", 60, 50, 40, 40);
    Instance * system = zovra::gfx::Display::Of(Window::Of(root)->display)->displaySystem;
    updates.emplace(zovra::gfx::DisplaySystem::Of(system)->driver, zovra::gfx::DisplayDriver::Update, RecordingUpdate);
    originalUpdate = updates->Original();
    Repaint();
  }
  void TearDown() override {
    updates.reset();
    Window::Destroy(root, 0);
    PaintFixture::TearDown();
  }
  /* The root's repaint, recorded afresh. */
  void Repaint() {
    screenUpdates.clear();
    RepaintRoot(root);
  }
  std::vector<uint> Pixels() { return GrabbedPixels(root); }
  /* The pixels a full render of the tree gives. */
  std::vector<uint> FullRender() { return FullRenderOf(root); }
  Instance *root = nullptr, *child = nullptr, *top = nullptr;
  std::optional<UpdatePatch> updates; /* the screen updates recorded */
};

struct RepaintCase {
  const char * name;
  const char * window; /* invalidated: "child" or "top" */
  Box box;             /* client coordinates */
  bool topSeeThrough;  /* the top window drawBehind at half opacity */
  std::vector<std::string> redraws, screenUpdates;
};

/* Only invalid boxes are drawn and copied; a see-through window's damage repaints what lies below
   it (the child, where the child hides the root), an opaque one stops it. */
TEST_F(WindowPaintTest, RepaintDrawsAndCopiesOnlyTheDamage) {
  const RepaintCase cases[] = {
      {"child box", "child", {0, 0, 9, 9}, false, {"child:{0,0,9,9}"}, {"{10,10,19,19}"}},
      {"under opaque top", "child", {50, 40, 60, 50}, false, {}, {}},
      {"opaque top", "top", {0, 0, 4, 4}, false, {"top:{0,0,4,4}"}, {"{60,50,64,54}"}},
      {"see-through top", "top", {0, 0, 4, 4}, true, {"child:{50,40,54,44}", "top:{0,0,4,4}"}, {"{60,50,64,54}"}},
  };
  for (const RepaintCase & c : cases) {
    SCOPED_TRACE(c.name);
    Window::SetFlag(top, WindowBits::drawBehind, c.topSeeThrough);
    Window::Of(top)->background = c.topSeeThrough ? 0x80FF0000u : 0xFFFF0000u;
    Window_Update(top, nullptr);
    Repaint();
    const std::vector<uint> full = FullRender();
    Instance * target = std::string(c.window) == "child" ? child : top;
    Window_Update(target, &c.box);
    Repaint();
    EXPECT_EQ(redraws, c.redraws);
    EXPECT_EQ(screenUpdates, c.screenUpdates);
    EXPECT_EQ(FirstDifference(Pixels(), full, 200), "");
  }
}

TEST_F(WindowPaintTest, FullRenderDrawsEveryWindowWhole) {
  Window::SetState(root, StateFlags::fullRender, true);
  Repaint();
  Window::SetState(root, StateFlags::fullRender, false);
  EXPECT_EQ(redraws, (std::vector<std::string>{"root:{0,0,199,149}", "child:{0,0,99,79}", "top:{0,0,39,39}"}));
  EXPECT_EQ(screenUpdates, (std::vector<std::string>{"{0,0,199,149}"}));
}

/* A window that does not manage its display is told to paint itself, with no surface. */
TEST_F(WindowPaintTest, AWindowNotManagingItsDisplayGetsANullSurface) {
  Window::SetState(root, StateFlags::manageDisplay, false);
  Repaint();
  Window::SetState(root, StateFlags::manageDisplay, true);
  EXPECT_EQ(redraws, (std::vector<std::string>{"root:-"}));
  EXPECT_TRUE(screenUpdates.empty());
}

/* Expose with a stale back buffer renders only the stale part of the box, then copies the box;
   the picture then equals a full render. */
TEST_F(WindowPaintTest, ExposeRendersOnlyTheStalePart) {
  const std::vector<uint> full = FullRender();
  Box stale{0, 0, 19, 19};
  Window_Update(root, &stale);
  Window::Of(root)->invalidArea.Empty();
  Window::Of(child)->invalidArea.Empty();
  Window::SetState(root, StateFlags::backStale, true);
  redraws.clear();
  screenUpdates.clear();
  Window_HandleExpose(root, {5, 5, 100, 100});
  EXPECT_EQ(redraws, (std::vector<std::string>{"root:{5,5,19,19}", "child:{0,0,9,9}"}));
  EXPECT_EQ(screenUpdates, (std::vector<std::string>{"{5,5,100,100}"}));
  EXPECT_FALSE(Window::State(root, StateFlags::backStale));
  EXPECT_EQ(FirstDifference(Pixels(), full, 200), "");
}

TEST_F(WindowPaintTest, ElevenStaleBoxesMergeIntoOne) {
  auto & staleBack = Window::Of(root)->staleBack;
  staleBack.Empty();
  for (int i = 0; i < 12; i++) staleBack.AddBox({i * 15, i * 10, i * 15 + 3, i * 10 + 3});
  Window::SetState(root, StateFlags::backStale, true);
  Window_HandleExpose(root, {0, 0, 3, 3});
  ASSERT_NE(staleBack.first, nullptr);
  EXPECT_EQ(staleBack.first, staleBack.last);
  EXPECT_EQ(Text(static_cast<BoxItem *>(staleBack.first)->box), "{15,10,168,113}");
}

/* A control draws its disabled look from its own flag or an ancestor's: setting either redraws it
   at the next repaint, with no mouse move, and clearing it brings the first picture back. */
TEST_F(WindowPaintTest, ADisabledChangeRepaintsTheWindowAndItsChildren) {
  /* A check box: its well turns grey when disabled. */
  Instance * button = Live(zovra::gui::controls::Button::_class, child, "OK", 5, 5, 64, 24);
  zovra::gui::controls::Button::isCheckbox.Set(button, true);
  Repaint();
  const std::vector<uint> enabled = Pixels();
  ASSERT_EQ(FirstDifference(enabled, FullRender(), 200), "");
  const struct {
    const char * what;
    Instance * disabled;
  } cases[] = {{"the check box", button}, {"its parent", child}};
  for (const auto & c : cases) {
    SCOPED_TRACE(c.what);
    Window::disabled.Set(c.disabled, true);
    Repaint();
    const std::vector<uint> disabled = Pixels();
    EXPECT_NE(FirstDifference(disabled, enabled, 200), "") << "the disabled look";
    EXPECT_EQ(FirstDifference(disabled, FullRender(), 200), "");
    Window::disabled.Set(c.disabled, false);
    Repaint();
    EXPECT_EQ(FirstDifference(Pixels(), enabled, 200), "");
  }
}

/* Exposed boxes come from the system: any box, far outside included. Random invalidations, hides,
   shows, opacity changes and exposes never leave the back buffer unlike a full render. */
TEST_F(WindowPaintTest, RandomChangesRepaintToTheFullRender) {
  fuzz::Run(40, [&](fuzz::Rng & rng, uint64_t) {
    RandomChanges(rng, root, child, top, false);
    Repaint();
    const std::vector<uint> partial = Pixels();
    ASSERT_EQ(FirstDifference(partial, FullRender(), 200), "");
  });
}

/* Inside a system move or resize loop: while the main loop sleeps the repaint is left to it (only
   the invalidation and the signal happen), otherwise the box is repainted at once. */
TEST_F(WindowPaintTest, RepaintNowLeavesTheRepaintToASleepingLoop) {
  for (bool waiting : {true, false}) {
    SCOPED_TRACE(waiting ? "waiting" : "not waiting");
    Gui()->waiting = waiting;
    redraws.clear();
    screenUpdates.clear();
    const Box box{0, 0, 9, 9};
    Window_RepaintNow(child, &box);
    Gui()->waiting = false;
    EXPECT_EQ(Window::State(root, StateFlags::needsUpdate), waiting);
    EXPECT_EQ(redraws, waiting ? std::vector<std::string>{} : std::vector<std::string>{"child:{0,0,9,9}"});
    EXPECT_EQ(screenUpdates, waiting ? std::vector<std::string>{} : std::vector<std::string>{"{10,10,19,19}"});
    Repaint();
  }
}

}  // namespace
