/* Repainting a root on the Test driver: which windows draw which boxes, which boxes reach the
   screen, and that the back buffer after a partial repaint or an expose equals a full render. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/bitmap.h"
#include "graphics/display.h"
#include "gui/core/windowInternal.h"
#include "tests/common/fuzz.h"
#include "tests/gui/guiFixture.h"

using namespace zovra::com;
using namespace zovra::gui;
using zovra::sys::Box;

namespace {

std::string Text(const Box & b) {
  return "{" + std::to_string(b.left) + "," + std::to_string(b.top) + "," + std::to_string(b.right) + "," +
         std::to_string(b.bottom) + "}";
}

/* What was drawn (window name and client box; "-" for a null surface) and copied to the screen. */
std::vector<std::string> redraws, screenUpdates;

/* Where two pictures of one size first differ, or "" when equal. */
std::string FirstDifference(const std::vector<uint> & a, const std::vector<uint> & b, int width) {
  if (a.size() != b.size()) return "sizes differ";
  for (size_t i = 0; i < a.size(); i++)
    if (a[i] != b[i])
      return "at " + std::to_string(i % width) + "," + std::to_string(i / width) + ": " + std::to_string(a[i]) +
             " vs " + std::to_string(b[i]);
  return "";
}
Function originalUpdate = nullptr;

void RecordingUpdate(Instance * display, Box * box) {
  screenUpdates.push_back(Text(*box));
  reinterpret_cast<void (*)(Instance *, Box *)>(originalUpdate)(display, box);
}

void RecordingRedraw(Instance * self, Instance * surface) {
  std::string name = Window::Of(self)->caption ? Window::Of(self)->caption : "?";
  if (!surface) {
    redraws.push_back(name + ":-");
    return;
  }
  Box box;
  zovra::gfx::Surface_GetBox(surface, &box);
  redraws.push_back(name + ":" + Text(box));
  /* Something of its own, so that a box drawn in the wrong place shows in the pixels. */
  zovra::gfx::Surface_SetForeground(surface, 0xFF000000u | (uint)(name.size() * 0x303030));
  zovra::gfx::Surface_SetBackground(surface, 0xFF000000u | (uint)(name.size() * 0x303030));
  zovra::gfx::Surface_Area(surface, 3, 2, 30, 12);
}

struct PaintedWindow : RuntimeClass<PaintedWindow> {
  static constexpr ClassDeclaration declaration{"PaintedWindow", "zovra::gui::Window", normalClass, publicAccess};
  static void Describe(ClassBuilder<PaintedWindow> & c) { c.Override(Window::OnRedraw, RecordingRedraw); }
};

class WindowPaintTest : public GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    MakeGuiApplication();
    ASSERT_TRUE((RegisterRuntimeClasses<PaintedWindow>(app)));
    GuiApplication::Initialize(app, true);
    root = Live(nullptr, "root", 30, 20, 200, 150);
    child = Live(root, "child", 10, 10, 100, 80);
    top = Live(root, "top", 60, 50, 40, 40);
    Instance * system = zovra::gfx::Display::Of(Window::Of(root)->display)->displaySystem;
    driver = zovra::gfx::DisplaySystem::Of(system)->driver;
    slot = zovra::gfx::DisplayDriver::Update.Slot();
    originalUpdate = driver->_vTbl[slot];
    driver->_vTbl[slot] = reinterpret_cast<Function>(&RecordingUpdate);
    Repaint();
  }
  void TearDown() override {
    driver->_vTbl[slot] = originalUpdate;
    Window::Destroy(root, 0);
    GuiFixture::TearDown();
  }
  Instance * Live(Instance * parent, const char * name, int x, int y, int w, int h) {
    Instance * window = eInstance_New(PaintedWindow::_class);
    if (parent) Window::parent.Set(window, parent);
    Window::caption.Set(window, name);
    Anchor anchor{};
    anchor.left = {AnchorValueType::offset, {x}};
    anchor.top = {AnchorValueType::offset, {y}};
    Window::anchor.Set(window, anchor);
    Window::size.Set(window, {w, h});
    EXPECT_TRUE(Window::Create(window));
    return window;
  }
  /* The root's repaint, recorded afresh. */
  void Repaint() {
    redraws.clear();
    screenUpdates.clear();
    zovra::gfx::Display_Lock(Window::Of(root)->display, true);
    UpdateDisplay(root);
    zovra::gfx::Display_Unlock(Window::Of(root)->display);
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
  /* The pixels a full render of the tree gives. */
  std::vector<uint> FullRender() {
    Window::SetState(root, StateFlags::fullRender, true);
    Repaint();
    Window::SetState(root, StateFlags::fullRender, false);
    return Pixels();
  }
  Instance *root = nullptr, *child = nullptr, *top = nullptr;
  Class * driver = nullptr;
  int slot = -1;
};

struct RepaintCase {
  const char * name;
  const char * window; /* invalidated: "child" or "top" */
  Box box;             /* client coordinates */
  bool topSeeThrough;  /* the top window drawBehind at half opacity */
  std::vector<std::string> redraws, screenUpdates;

  /* Where two pictures of one size first differ, or "" when equal. */
  std::string FirstDifference(const std::vector<uint> & a, const std::vector<uint> & b, int width) {
    if (a.size() != b.size()) return "sizes differ";
    for (size_t i = 0; i < a.size(); i++)
      if (a[i] != b[i])
        return "at " + std::to_string(i % width) + "," + std::to_string(i / width) + ": " + std::to_string(a[i]) +
               " vs " + std::to_string(b[i]);
    return "";
  }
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
    Update(top, nullptr);
    Repaint();
    const std::vector<uint> full = FullRender();
    Instance * target = std::string(c.window) == "child" ? child : top;
    Update(target, &c.box);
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
  Update(root, &stale);
  Window::Of(root)->invalidArea.Empty();
  Window::Of(child)->invalidArea.Empty();
  Window::SetState(root, StateFlags::backStale, true);
  redraws.clear();
  screenUpdates.clear();
  HandleExpose(root, {5, 5, 100, 100});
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
  HandleExpose(root, {0, 0, 3, 3});
  ASSERT_NE(staleBack.first, nullptr);
  EXPECT_EQ(staleBack.first, staleBack.last);
  EXPECT_EQ(Text(static_cast<BoxItem *>(staleBack.first)->box), "{15,10,168,113}");
}

/* Exposed boxes come from the system: any box, far outside included. Random invalidations, hides,
   shows, opacity changes and exposes never leave the back buffer unlike a full render. */
TEST_F(WindowPaintTest, RandomChangesRepaintToTheFullRender) {
  fuzz::Run(40, [&](fuzz::Rng & rng, uint64_t) {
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
      switch (rng.Below(5)) {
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
      default: Update(w, nullptr);
      }
    }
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
    RepaintNow(child, &box);
    Gui()->waiting = false;
    EXPECT_EQ(Window::State(root, StateFlags::needsUpdate), waiting);
    EXPECT_EQ(redraws, waiting ? std::vector<std::string>{} : std::vector<std::string>{"child:{0,0,9,9}"});
    EXPECT_EQ(screenUpdates, waiting ? std::vector<std::string>{} : std::vector<std::string>{"{10,10,19,19}"});
    Repaint();
  }
}

}  // namespace
