/* Repainting a root on the "TestDisplay" driver, which copies scrolls and blends: which boxes each
   window draws, which boxes are scrolled and copied to the screen, and that the picture after any
   of it equals a full render; translucent children blended here and cleared on the frame buffer;
   backgrounds at alpha 0. */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "graphics/bitmap.h"
#include "graphics/display.h"
#include "graphics/lfbRecords.h"
#include "gui/core/windowInternal.h"
#include "system/win32.h"
#include "tests/common/fuzz.h"
#include "tests/gui/guiFixture.h"
#include "tests/gui/testDisplay.h"

using namespace zovra::com;
using namespace zovra::gui;
using namespace zovra::gui::testing;
using zovra::sys::Box;

namespace {

std::string Text(const Box & b) {
  return "{" + std::to_string(b.left) + "," + std::to_string(b.top) + "," + std::to_string(b.right) + "," +
         std::to_string(b.bottom) + "}";
}

std::vector<std::string> redraws;

/* A picture that follows the scroll position in both directions: rows coloured by their content
   row, every fifth content column crossed by a line of its own colour. A copy by the wrong
   distance, or a strip not redrawn, shows. */
void PatternRedraw(Instance * self, Instance * surface) {
  auto * w = Window::Of(self);
  const std::string name = w->caption ? w->caption : "?";
  if (!surface) {
    redraws.push_back(name + ":-");
    return;
  }
  Box box;
  zovra::gfx::Surface_GetBox(surface, &box);
  redraws.push_back(name + ":" + Text(box));
  const uint tint = (uint)name.size() * 0x1F;
  for (int y = box.top; y <= box.bottom; y++) {
    const uint row = (uint)(y + w->scroll.y);
    zovra::gfx::Surface_SetBackground(surface, 0xFF000000u | ((row * 37) & 0xFF) << 8 | tint);
    zovra::gfx::Surface_Area(surface, box.left, y, box.right, y);
  }
  for (int x = box.left; x <= box.right; x++) {
    const int column = x + w->scroll.x;
    if (column % 5) continue;
    zovra::gfx::Surface_SetForeground(surface, 0xFF000000u | ((uint)(column * 53) & 0xFF) << 16);
    zovra::gfx::Surface_DrawLine(surface, x, box.top, x, box.bottom);
  }
}

struct PatternWindow : RuntimeClass<PatternWindow> {
  static constexpr ClassDeclaration declaration{"PatternWindow", "zovra::gui::Window", normalClass, publicAccess};
  static void Describe(ClassBuilder<PatternWindow> & c) { c.Override(Window::OnRedraw, PatternRedraw); }
};

/* Where two pictures of one size first differ, or "" when equal. */
std::string FirstDifference(const std::vector<uint> & a, const std::vector<uint> & b, int width) {
  if (a.size() != b.size()) return "sizes differ";
  for (size_t i = 0; i < a.size(); i++)
    if (a[i] != b[i])
      return "at " + std::to_string(i % width) + "," + std::to_string(i / width) + ": " + std::to_string(a[i]) +
             " vs " + std::to_string(b[i]);
  return "";
}

class WindowDisplayTest : public GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    MakeGuiApplication();
    ASSERT_TRUE((RegisterRuntimeClasses<PatternWindow>(app)));
    GuiApplication::Initialize(app, true);
  }
  void TearDown() override {
    if (root) Window::Destroy(root, 0);
    GuiFixture::TearDown();
  }
  /* root 200 x 150 with child (10, 10) 100 x 80 and top (60, 50) 40 x 40 over it. */
  void MakeTree(const char * driver) {
    root = Live(nullptr, "root", 30, 20, 200, 150, driver);
    child = Live(root, "child", 10, 10, 100, 80);
    top = Live(root, "top", 60, 50, 40, 40);
    ASSERT_NE(Window::Of(root)->display, nullptr);
    Repaint();
  }
  Instance * Live(Instance * parent, const char * name, int x, int y, int w, int h, const char * driver = nullptr) {
    Instance * window = eInstance_New(PatternWindow::_class);
    if (parent) Window::parent.Set(window, parent);
    if (driver) Window::displayDriver.Set(window, driver);
    Window::caption.Set(window, name);
    Anchor anchor{};
    anchor.left = {AnchorValueType::offset, {x}};
    anchor.top = {AnchorValueType::offset, {y}};
    Window::anchor.Set(window, anchor);
    Window::size.Set(window, {w, h});
    EXPECT_TRUE(Window::Create(window));
    return window;
  }
  void Repaint() {
    redraws.clear();
    ClearTestDisplayLog();
    zovra::gfx::Display_Lock(Window::Of(root)->display, true);
    UpdateDisplay(root);
    zovra::gfx::Display_Unlock(Window::Of(root)->display);
  }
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
  std::vector<uint> Pixels() {
    Instance * bitmap = zovra::gfx::Bitmap::New();
    EXPECT_TRUE(Grab(root, bitmap, nullptr, true));
    auto * b = zovra::gfx::Bitmap::Of(bitmap);
    std::vector<uint> pixels;
    for (int y = 0; y < b->height; y++)
      for (int x = 0; x < b->width; x++) pixels.push_back(reinterpret_cast<uint *>(b->picture)[y * b->stride + x]);
    eInstance_DecRef(bitmap);
    return pixels;
  }
  /* The root's back buffer as it is, read directly. */
  std::vector<uint> BackBuffer() {
    auto * d = static_cast<zovra::gfx::LFBDisplay *>(zovra::gfx::Display::Of(Window::Of(root)->display)->driverData);
    auto * b = zovra::gfx::Bitmap::Of(d->bitmap);
    std::vector<uint> pixels;
    for (int y = 0; y < b->height; y++)
      for (int x = 0; x < b->width; x++) pixels.push_back(reinterpret_cast<uint *>(b->picture)[y * b->stride + x]);
    return pixels;
  }
  uint PixelAt(int x, int y) { return BackBuffer()[(size_t)y * Window::Of(root)->size.w + x]; }
  std::vector<uint> FullRender() {
    Window::SetState(root, StateFlags::fullRender, true);
    Repaint();
    Window::SetState(root, StateFlags::fullRender, false);
    return Pixels();
  }
  /* The window's content scrolled by (x, y), as the scroll position's setter asks it. */
  void ScrollBy(Instance * w, int x, int y) {
    Window::Of(w)->scroll.x += x;
    Window::Of(w)->scroll.y += y;
    Scroll(w, x, y);
  }
  Instance *root = nullptr, *child = nullptr, *top = nullptr;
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
    Update(root, nullptr);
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
    Update(root, nullptr);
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
  HandleExpose(root, {0, 0, 50, 50});
  Window::SetState(root, StateFlags::manageDisplay, true);
  EXPECT_EQ(redraws, (std::vector<std::string>{"root:-", "root:-"}));
  EXPECT_TRUE(Updates().empty());

  Instance * display = Window::Of(root)->display;
  Window::Of(root)->display = nullptr;
  Update(child, nullptr);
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
  Update(root, nullptr);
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
    Update(child, nullptr);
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
    SetCaret(root, step.x, step.y, step.size);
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
    auto coordinate = [&rng]() {
      return rng.OneIn(8) ? (int)(rng.Next() % 200001) - 100000 : (int)rng.Below(260) - 30;
    };
    auto randomBox = [&]() {
      Box b{coordinate(), coordinate(), 0, 0};
      b.right = b.left + (int)rng.Below(120) - 10;
      b.bottom = b.top + (int)rng.Below(120) - 10;
      return b;
    };
    Instance * windows[] = {root, child, top};
    for (int step = 0, steps = 1 + (int)rng.Below(6); step < steps; step++) {
      Instance * w = windows[rng.Below(3)];
      switch (rng.Below(7)) {
      case 0: {
        Box b = randomBox();
        Update(w, &b);
        break;
      }
      case 1: Window::visible.Set(top, !Window::visible.Get(top)); break;
      case 2:
        Window::SetFlag(top, WindowBits::drawBehind, rng.OneIn(2));
        Window::Of(top)->background = ((uint)rng.Below(256) << 24) | 0xFF0000u;
        Update(top, nullptr);
        break;
      case 3: {
        Window::SetState(root, StateFlags::backStale, true);
        HandleExpose(root, randomBox());
        break;
      }
      case 4: /* windows without children: the scroll position moves no child here */
        ScrollBy(w == root ? child : w, (int)rng.Below(41) - 20, (int)rng.Below(41) - 20);
        break;
      case 5: Window::size.Set(w == root ? child : w, {20 + (int)rng.Below(120), 20 + (int)rng.Below(100)}); break;
      default: Update(w, nullptr);
      }
    }
    Repaint();
    const std::vector<uint> partial = Pixels();
    ASSERT_EQ(FirstDifference(partial, FullRender(), 200), "");
  });
}

/* A root the system frames, with a menu bar, around a real Win32 window that is never shown: its
   client starts where the system puts it (25 rows lower for the bar), its back buffer is shifted by
   that, and after each resize exposing any box (display coordinates, far outside too) gives the
   full render's pixels there. */
TEST_F(WindowDisplayTest, ExposeOfASystemFramedRootGivesTheFullRender) {
  TestDriver().realSystemWindows = true;
  root = eInstance_New(PatternWindow::_class);
  Window::caption.Set(root, "root");
  Window::borderStyle.Set(root, BorderStyle::sizable);
  Window::nativeDecorations.Set(root, true);
  Window::hasMenuBar.Set(root, true);
  Anchor anchor{};
  anchor.left = {AnchorValueType::offset, {40}};
  anchor.top = {AnchorValueType::offset, {30}};
  Window::anchor.Set(root, anchor);
  Window::size.Set(root, {300, 220});
  ASSERT_TRUE(Window::Create(root));
  child = Live(root, "child", 10, 10, 100, 80);
  auto * r = Window::Of(root);
  HWND hwnd = static_cast<HWND>(r->systemHandle);
  ASSERT_TRUE(IsWindow(hwnd));
  EXPECT_FALSE(IsWindowVisible(hwnd));
  RECT frame{};
  POINT origin{0, 0};
  ASSERT_TRUE(GetWindowRect(hwnd, &frame));
  ASSERT_TRUE(ClientToScreen(hwnd, &origin));
  EXPECT_GT(origin.x - frame.left, 0);
  EXPECT_EQ(r->clientStart.x, origin.x - frame.left);
  EXPECT_EQ(r->clientStart.y, origin.y - frame.top + 25);
  Repaint();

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
    ASSERT_TRUE(Window::State(root, StateFlags::backStale));
    HandleExpose(root, box);
    const std::vector<uint> exposed = BackBuffer();
    FullRender();
    const std::vector<uint> full = BackBuffer();
    const int width = r->size.w, height = r->size.h;
    ASSERT_EQ(exposed.size(), (size_t)width * height);
    for (int y = std::max(box.top, 0); y <= std::min(box.bottom, height - 1); y++)
      for (int x = std::max(box.left, 0); x <= std::min(box.right, width - 1); x++)
        ASSERT_EQ(exposed[(size_t)y * width + x], full[(size_t)y * width + x]) << x << "," << y;
  }
}

}  // namespace
