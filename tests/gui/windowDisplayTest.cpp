/* Repainting a root on the "TestDisplay" driver, which copies scrolls and blends: which boxes each
   window draws, which boxes are scrolled and copied to the screen, and that the picture after any
   of it equals a full render; translucent children blended here and cleared on the frame buffer;
   backgrounds at alpha 0; a root the system frames: its back buffer, exposes and grabs. */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "system/win32.h"
#include "tests/gui/paintFixture.h"

using namespace zovra::com;
using namespace zovra::gui;
using namespace zovra::gui::testing;
using namespace paint_test;
using zovra::sys::Box;

namespace {

class WindowDisplayTest : public PaintFixture {
 protected:
  void TearDown() override {
    if (root) Window::Destroy(root, 0);
    PaintFixture::TearDown();
  }
  /* root 200 x 150 with child (10, 10) 100 x 80 and top (60, 50) 40 x 40 over it. */
  void MakeTree(const char * driver) {
    root = Live(nullptr, "root", 30, 20, 200, 150, driver);
    child = Live(root, "child", 10, 10, 100, 80);
    top = Live(root, "top", 60, 50, 40, 40);
    ASSERT_NE(Window::Of(root)->display, nullptr);
    Repaint();
  }
  static Instance * Live(Instance * parent, const char * name, int x, int y, int w, int h,
                         const char * driver = nullptr) {
    return PaintFixture::Live(PatternWindow::_class, parent, name, x, y, w, h, driver);
  }
  void Repaint() { RepaintRoot(root); }
  std::vector<std::string> Updates() {
    std::vector<std::string> boxes;
    for (const UpdateCall & u : TestDisplayCalls().updates) boxes.push_back(Text(u.box));
    return boxes;
  }
  std::vector<std::string> Scrolls() {
    std::vector<std::string> scrolls;
    for (const ScrollCall & s : TestDisplayCalls().scrolls)
      scrolls.push_back(Text(s.box) + " by " + std::to_string(s.x) + "," + std::to_string(s.y));
    return scrolls;
  }
  std::vector<uint> Pixels() { return GrabbedPixels(root); }
  std::vector<uint> BackBuffer() { return BackBufferOf(root); }
  uint PixelAt(int x, int y) {
    return BackBuffer()[(size_t)y * zovra::gfx::Display::Of(Window::Of(root)->display)->width + x];
  }
  std::vector<uint> FullRender() { return FullRenderOf(root); }
  /* A root the system frames, with a menu bar, around a real Win32 window that is never shown,
     and a child: the root's client starts where the system puts it (25 rows lower for the bar),
     and its back buffer holds the system's client area alone, the menu bar's rows at its top. */
  void MakeSystemFramedRoot(bool menuBar = true, bool scrollBars = false) {
    TestDriver().realSystemWindows = true;
    root = eInstance_New(PatternWindow::_class);
    Window::caption.Set(root, "root");
    Window::borderStyle.Set(root, BorderStyle::sizable);
    Window::nativeDecorations.Set(root, true);
    Window::hasMenuBar.Set(root, menuBar);
    if (scrollBars) {
      Window::hasHorzScroll.Set(root, true);
      Window::hasVertScroll.Set(root, true);
      Window::scrollArea.Set(root, {2000, 2000});
    }
    Anchor anchor{};
    anchor.left = {AnchorValueType::offset, {40}};
    anchor.top = {AnchorValueType::offset, {30}};
    Window::anchor.Set(root, anchor);
    Window::size.Set(root, {300, 220});
    ASSERT_TRUE(Window::Create(root));
    child = Live(root, "child", 10, 10, 100, 80);
    hwnd = static_cast<HWND>(Window::Of(root)->systemHandle);
    ASSERT_TRUE(IsWindow(hwnd));
    EXPECT_FALSE(IsWindowVisible(hwnd));
    ASSERT_NO_FATAL_FAILURE(CheckBackBufferIsTheSystemsClient());
    Repaint();
  }
  void CheckBackBufferIsTheSystemsClient() {
    auto * r = Window::Of(root);
    RECT frame{}, client{};
    POINT origin{0, 0};
    ASSERT_TRUE(GetWindowRect(hwnd, &frame));
    ASSERT_TRUE(GetClientRect(hwnd, &client));
    ASSERT_TRUE(ClientToScreen(hwnd, &origin));
    EXPECT_GT(origin.x - frame.left, 0);
    EXPECT_EQ(r->clientStart.x, origin.x - frame.left);
    const int bar = Window::hasMenuBar.Get(root) ? 25 : 0;
    EXPECT_EQ(r->clientStart.y, origin.y - frame.top + bar);
    auto * d = zovra::gfx::Display::Of(r->display);
    EXPECT_EQ(d->width, client.right);
    EXPECT_EQ(d->height, client.bottom);
    if (!r->sbh) {
      EXPECT_EQ(d->height, r->clientSize.h + bar);
    }
    const std::vector<uint> back = BackBuffer();
    EXPECT_EQ(back.size(), (size_t)client.right * client.bottom);
  }
  Instance *root = nullptr, *child = nullptr, *top = nullptr;
  HWND hwnd = nullptr;
};

TEST_F(WindowDisplayTest, RootsChooseTheDriverByName) {
  MakeTree(testDisplayName);
  Instance * system = zovra::gfx::Display::Of(Window::Of(root)->display)->displaySystem;
  EXPECT_STREQ(zovra::gfx::DisplayDriver::name.Get(zovra::gfx::DisplaySystem::Of(system)->driver), testDisplayName);
  EXPECT_STREQ(Window::displayDriver.Get(root), testDisplayName);
  EXPECT_EQ(Window::Of(child)->display, Window::Of(root)->display);
}

/* A scroll of the child is carried out by one Display::Scroll per recorded box with the summed
   distance; only the uncovered strips are drawn and copied (plus what was invalid), and the
   picture is the one a full render gives. */
TEST_F(WindowDisplayTest, ScrollsCopyAndRedrawOnlyTheStrips) {
  struct Step {
    int x, y;
  };
  const struct {
    const char * name;
    bool topShown;
    std::vector<Step> steps;
    std::vector<std::string> scrolls, redraws, updates;
  } cases[] = {
      {"down 5", false, {{0, 5}}, {"{10,10,109,89} by 0,5"}, {"child:{0,75,99,79}"}, {"{10,85,109,89}"}},
      {"right 3", false, {{-3, 0}}, {"{10,10,109,89} by -3,0"}, {"child:{0,0,2,79}"}, {"{10,10,12,89}"}},
      {"two scrolls summed", false, {{0, 3}, {0, 2}}, {"{10,10,109,89} by 0,5"}, {"child:{0,75,99,79}"},
       {"{10,85,109,89}"}},
      {"further than the box", false, {{0, 200}}, {"{10,10,109,89} by 0,200"}, {"child:{0,0,99,79}"},
       {"{10,10,109,89}"}},
      /* The opaque top window is not scrolled: the child's visible part goes in pieces. */
      {"around an opaque window",
       true,
       {{0, 5}},
       {"{10,10,109,49} by 0,5", "{10,50,59,89} by 0,5", "{100,50,109,89} by 0,5"},
       {"child:{0,35,99,39}", "child:{0,75,49,79}", "child:{90,75,99,79}"},
       {"{10,45,109,49}", "{10,85,59,89}", "{100,85,109,89}"}},
  };
  MakeTree(testDisplayName);
  for (const auto & c : cases) {
    SCOPED_TRACE(c.name);
    Window::visible.Set(top, c.topShown);
    Window_Update(root, nullptr);
    Repaint();
    for (const Step & s : c.steps) ScrollBy(child, s.x, s.y);
    Repaint();
    EXPECT_EQ(Scrolls(), c.scrolls);
    EXPECT_EQ(redraws, c.redraws);
    EXPECT_EQ(Updates(), c.updates);
    EXPECT_EQ(Window::Of(child)->pendingScroll.x, 0);
    EXPECT_EQ(Window::Of(child)->pendingScroll.y, 0);
    const std::vector<uint> partial = Pixels();
    EXPECT_EQ(FirstDifference(partial, FullRender(), 200), "");
  }
}

/* A child moved or resized leaves its old place to what lies below it and is drawn whole at its
   new one. */
TEST_F(WindowDisplayTest, AMovedOrResizedChildRepaintsBothPlaces) {
  const struct {
    const char * name;
    Size size;
    int x, y;
    std::vector<std::string> redraws;
  } cases[] = {
      {"shrunk", {60, 50}, 10, 10, {"root:{10,10,109,89}", "child:{0,0,59,49}"}},
      /* What the grown child covers is its own to draw. */
      {"grown", {150, 100}, 10, 10, {"root:{10,10,109,89}", "child:{0,0,149,99}"}},
      /* Anchor, then size: the second reposition gives up the place the first took. */
      {"moved",
       {100, 80},
       40,
       30,
       {"root:{10,10,109,29}", "root:{10,30,39,89}", "root:{40,30,139,109}", "child:{0,0,99,79}"}},
  };
  MakeTree(testDisplayName);
  Window::visible.Set(top, false);
  for (const auto & c : cases) {
    SCOPED_TRACE(c.name);
    Window::size.Set(child, {100, 80});
    Anchor anchor{};
    anchor.left = {AnchorValueType::offset, {10}};
    anchor.top = {AnchorValueType::offset, {10}};
    Window::anchor.Set(child, anchor);
    Window_Update(root, nullptr);
    Repaint();
    anchor.left.distance = c.x;
    anchor.top.distance = c.y;
    Window::anchor.Set(child, anchor);
    Window::size.Set(child, c.size);
    Repaint();
    EXPECT_EQ(redraws, c.redraws);
    const std::vector<uint> partial = Pixels();
    EXPECT_EQ(FirstDifference(partial, FullRender(), 200), "");
  }
}

/* A window that does not manage its display is told to paint itself, with no surface, at every
   repaint and every expose, and nothing reaches the screen; a root without a display ignores a
   repaint. */
TEST_F(WindowDisplayTest, WindowsNotManagingTheirDisplayAreAskedToPaint) {
  MakeTree(testDisplayName);
  Window::SetState(root, StateFlags::manageDisplay, false);
  Repaint();
  Window_HandleExpose(root, {0, 0, 50, 50});
  Window::SetState(root, StateFlags::manageDisplay, true);
  EXPECT_EQ(redraws, (std::vector<std::string>{"root:-", "root:-"}));
  EXPECT_TRUE(Updates().empty());

  Instance * display = Window::Of(root)->display;
  Window::Of(root)->display = nullptr;
  Window_Update(child, nullptr);
  redraws.clear();
  ClearTestDisplayLog();
  UpdateDisplay(root);
  Window::Of(root)->display = display;
  EXPECT_TRUE(redraws.empty());
  EXPECT_TRUE(Updates().empty());
}

/* A see-through window (drawBehind at alpha 0) cannot be copied: its scroll redraws its client
   area whole, and nothing is scrolled. */
TEST_F(WindowDisplayTest, ASeeThroughWindowsScrollRedrawsIt) {
  MakeTree(testDisplayName);
  Window::visible.Set(top, false);
  Window::SetFlag(child, WindowBits::drawBehind, true);
  Window::Of(child)->background = 0x00FFFFFFu;
  Window_Update(root, nullptr);
  Repaint();
  ScrollBy(child, 0, 5);
  Repaint();
  EXPECT_TRUE(Scrolls().empty());
  EXPECT_EQ(redraws, (std::vector<std::string>{"root:{10,10,109,89}", "child:{0,0,99,79}"}));
  EXPECT_EQ(Updates(), (std::vector<std::string>{"{10,10,109,89}"}));
}

/* Backgrounds, on both drivers: a translucent child (drawBehind at alpha 0x80) is blended over
   what lies below it where the display blends, and cleared to its premultiplied colour on the
   frame buffer, which does not; a child at alpha 0 without drawBehind draws no background; a
   drawBehind root at alpha 0 clears to transparent black. A repaint of the child alone gives the
   full render's pixels. */
TEST_F(WindowDisplayTest, BackgroundsBlendOrCopyByTheDisplay) {
  const struct {
    const char * name;
    const char * driver;
    bool rootDrawBehind;
    uint rootBackground, childBackground;
    bool childDrawBehind;
    uint rootPixel, childPixel;
  } cases[] = {
      {"translucent, blended", testDisplayName, false, 0xFF0000FFu, 0x80FF0000u, true, 0xFF0000FFu, 0xFF80007Fu},
      {"translucent, copied", nullptr, false, 0xFF0000FFu, 0x80FF0000u, true, 0xFF0000FFu, 0x80800000u},
      {"alpha 0 child, blending", testDisplayName, false, 0xFF0000FFu, 0x00FF0000u, false, 0xFF0000FFu, 0xFF0000FFu},
      {"alpha 0 child, frame buffer", nullptr, false, 0xFF0000FFu, 0x00FF0000u, false, 0xFF0000FFu, 0xFF0000FFu},
      {"see-through root, blending", testDisplayName, true, 0x00123456u, 0xFF00FF00u, false, 0u, 0xFF00FF00u},
      {"see-through root, frame buffer", nullptr, true, 0x00123456u, 0xFF00FF00u, false, 0u, 0xFF00FF00u},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.name);
    root = eInstance_New(Window::_class);
    if (c.driver) Window::displayDriver.Set(root, c.driver);
    Window::size.Set(root, {120, 90});
    Window::SetFlag(root, WindowBits::drawBehind, c.rootDrawBehind);
    ASSERT_TRUE(Window::Create(root));
    Window::Of(root)->background = c.rootBackground;
    child = eInstance_New(Window::_class);
    Window::parent.Set(child, root);
    Anchor anchor{};
    anchor.left = {AnchorValueType::offset, {20}};
    anchor.top = {AnchorValueType::offset, {10}};
    Window::anchor.Set(child, anchor);
    Window::size.Set(child, {50, 40});
    Window::SetFlag(child, WindowBits::drawBehind, c.childDrawBehind);
    ASSERT_TRUE(Window::Create(child));
    Window::Of(child)->background = c.childBackground;
    const std::vector<uint> full = FullRender();
    EXPECT_EQ(PixelAt(5, 5), c.rootPixel);
    EXPECT_EQ(PixelAt(40, 30), c.childPixel);
    Window_Update(child, nullptr);
    Repaint();
    EXPECT_EQ(FirstDifference(Pixels(), full, 120), "");
    Window::Destroy(root, 0);
    root = child = nullptr;
  }
}

/* The drawn caret: two columns (x + 1, x + 2) of the background's inverse, its height high, where
   the system caret is told to be; a move leaves nothing behind and a height of 0 erases it, each
   repaint giving the full render's pixels. */
TEST_F(WindowDisplayTest, TheCaretIsTwoInvertedColumns) {
  root = eInstance_New(Window::_class);
  Window::displayDriver.Set(root, testDisplayName);
  Window::size.Set(root, {80, 60});
  ASSERT_TRUE(Window::Create(root));
  Window::Of(root)->background = 0xFF336699u;
  ASSERT_TRUE(Window::State(root, StateFlags::active));
  FullRender();
  const struct {
    int x, y, size;
  } steps[] = {{10, 5, 12}, {30, 20, 8}, {30, 20, 0}};
  for (const auto & step : steps) {
    SCOPED_TRACE(std::to_string(step.x) + "," + std::to_string(step.y) + " " + std::to_string(step.size));
    Window_SetCaret(root, step.x, step.y, step.size);
    EXPECT_EQ(TestDriver().caretSize, step.size);
    if (step.size) {
      EXPECT_EQ(TestDriver().caretX, Window::Of(root)->absPosition.x + step.x);
      EXPECT_EQ(TestDriver().caretY, Window::Of(root)->absPosition.y + step.y);
    }
    Repaint();
    const std::vector<uint> partial = BackBuffer();
    for (int y = 0; y < 60; y++)
      for (int x = 0; x < 80; x++) {
        const bool caret = step.size && (x == step.x + 1 || x == step.x + 2) && y >= step.y && y < step.y + step.size;
        ASSERT_EQ(partial[(size_t)y * 80 + x], caret ? 0xFFCC9966u : 0xFF336699u) << x << "," << y;
      }
    EXPECT_EQ(FirstDifference(partial, FullRender(), 80), "");
  }
}

/* On the display that copies scrolls and blends: random invalidations, scrolls, resizes, shows,
   hides, opacity changes and exposes (boxes far outside included) never leave the back buffer
   unlike a full render after the repaint. */
TEST_F(WindowDisplayTest, RandomChangesWithScrollsRepaintToTheFullRender) {
  MakeTree(testDisplayName);
  fuzz::Run(60, [&](fuzz::Rng & rng, uint64_t) {
    RandomChanges(rng, root, child, top, true);
    Repaint();
    const std::vector<uint> partial = Pixels();
    ASSERT_EQ(FirstDifference(partial, FullRender(), 200), "");
  });
}

/* The back buffer of a root the system frames is the system's client area, whatever the frame
   holds: the client area below a menu bar's 25 rows, beside and above visible scroll bars. */
TEST_F(WindowDisplayTest, ASystemFramedRootsBackBufferIsTheSystemsClientArea) {
  const struct {
    const char * name;
    bool menuBar, scrollBars;
  } cases[] = {{"plain", false, false}, {"menu bar", true, false}, {"menu bar and scroll bars", true, true}};
  for (const auto & c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(MakeSystemFramedRoot(c.menuBar, c.scrollBars));
    if (c.scrollBars) {
      ASSERT_NE(Window::Of(root)->sbv, nullptr);
      EXPECT_FALSE(Window::Flag(Window::Of(root)->sbv, WindowBits::hidden));
      EXPECT_FALSE(Window::Flag(Window::Of(root)->sbh, WindowBits::hidden));
    }
    Window::size.Set(root, {340, 250});
    ASSERT_NO_FATAL_FAILURE(CheckBackBufferIsTheSystemsClient());
    Window::Destroy(root, 0);
    root = child = nullptr;
  }
}

/* A root the system frames: after each resize its back buffer is the system's client area, and
   exposing any box (display coordinates, far outside too) gives the full render's pixels there. */
TEST_F(WindowDisplayTest, ExposeOfASystemFramedRootGivesTheFullRender) {
  ASSERT_NO_FATAL_FAILURE(MakeSystemFramedRoot());
  const Box boxes[] = {{0, 0, 9, 9},       {5, 20, 150, 60},    {100, 100, 400, 400},
                       {-50, -50, 1000, 1000}, {250, 0, 330, 12}, {-100000, 3, 100000, 4}};
  int step = 0;
  for (const Box & box : boxes) {
    SCOPED_TRACE(Text(box));
    const Size size = step++ % 2 ? Size{300, 220} : Size{330, 240};
    Window::size.Set(root, size);
    RECT now{};
    ASSERT_TRUE(GetWindowRect(hwnd, &now));
    EXPECT_EQ(now.right - now.left, size.w);
    ASSERT_NO_FATAL_FAILURE(CheckBackBufferIsTheSystemsClient());
    ASSERT_TRUE(Window::State(root, StateFlags::backStale));
    Window_HandleExpose(root, box);
    const std::vector<uint> exposed = BackBuffer();
    FullRender();
    const std::vector<uint> full = BackBuffer();
    auto * d = zovra::gfx::Display::Of(Window::Of(root)->display);
    const int width = d->width, height = d->height;
    ASSERT_EQ(exposed.size(), (size_t)width * height);
    for (int y = std::max(box.top, 0); y <= std::min(box.bottom, height - 1); y++)
      for (int x = std::max(box.left, 0); x <= std::min(box.right, width - 1); x++)
        ASSERT_EQ(exposed[(size_t)y * width + x], full[(size_t)y * width + x]) << x << "," << y;
  }
}

/* A grab of a root the system frames, or of its child, takes the window's box from where the
   back buffer keeps it: the root's client area 25
   rows down (below the menu bar), a child at its place in that client area; a box of the client
   coordinates moves with it. */
TEST_F(WindowDisplayTest, GrabOfASystemFramedRootTakesItsBoxFromTheBackBuffer) {
  ASSERT_NO_FATAL_FAILURE(MakeSystemFramedRoot());
  FullRender();
  auto * d = zovra::gfx::Display::Of(Window::Of(root)->display);
  const int width = d->width;
  const std::vector<uint> back = BackBuffer();
  const Box someBox{3, 4, 22, 11};
  const struct {
    const char * name;
    Instance ** window;
    const Box * box;
    bool decorations;
    int left, top, w, h; /* where the grab lies in the back buffer */
  } cases[] = {
      {"the root's client", &root, nullptr, false, 0, 25, Window::Of(root)->clientSize.w,
       Window::Of(root)->clientSize.h},
      {"a box of the root's client", &root, &someBox, false, 3, 29, 20, 8},
      {"a child", &child, nullptr, true, 10, 35, 100, 80},
      {"a box of a child", &child, &someBox, true, 13, 39, 20, 8},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.name);
    Instance * bitmap = zovra::gfx::Bitmap::New();
    eInstance_IncRef(bitmap);
    ASSERT_TRUE(Grab(*c.window, bitmap, c.box, c.decorations));
    auto * b = zovra::gfx::Bitmap::Of(bitmap);
    ASSERT_EQ(b->width, c.w);
    ASSERT_EQ(b->height, c.h);
    for (int y = 0; y < c.h; y++)
      for (int x = 0; x < c.w; x++)
        ASSERT_EQ(reinterpret_cast<uint *>(b->picture)[y * b->stride + x],
                  back[(size_t)(c.top + y) * width + c.left + x])
            << x << "," << y;
    eInstance_DecRef(bitmap);
  }
}

}  // namespace
