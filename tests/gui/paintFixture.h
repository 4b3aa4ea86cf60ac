/* What the repaint tests share: windows that record what they are asked to draw, the root's
 * repaint as the main loop does it, its pictures (grabbed, read from the back buffer, fully
 * rendered), and the random changes their fuzzes make to a small tree.
 *
 * Each window class logs into `redraws`, as "name:{box}" (the surface's box in client
 * coordinates) or "name:-" for a window told to paint itself without a surface; a NamedWindow
 * logs its name alone. The name is the window's caption.
 */
#pragma once

#include <string>
#include <vector>

#include "graphics/bitmap.h"
#include "graphics/display.h"
#include "graphics/lfbRecords.h"
#include "gui/core/windowInternal.h"
#include "tests/common/fuzz.h"
#include "tests/gui/guiFixture.h"
#include "tests/gui/testDisplay.h"

namespace paint_test {

using zovra::com::Class;
using zovra::com::Instance;
using zovra::com::uint;
using zovra::gui::Window;
using zovra::sys::Box;

inline std::string Text(const Box & b) {
  return "{" + std::to_string(b.left) + "," + std::to_string(b.top) + "," + std::to_string(b.right) + "," +
         std::to_string(b.bottom) + "}";
}

/* Where two pictures of one size first differ, or "" when equal. */
inline std::string FirstDifference(const std::vector<uint> & a, const std::vector<uint> & b, int width) {
  if (a.size() != b.size()) return "sizes differ";
  for (size_t i = 0; i < a.size(); i++)
    if (a[i] != b[i])
      return "at " + std::to_string(i % width) + "," + std::to_string(i / width) + ": " + std::to_string(a[i]) +
             " vs " + std::to_string(b[i]);
  return "";
}

inline std::vector<std::string> redraws;

inline std::string NameOf(Instance * self) {
  const char * caption = Window::Of(self)->caption;
  return caption ? caption : "?";
}

/* Logs the box, or "-", and answers whether there is a surface to draw on. */
inline bool LogRedraw(Instance * self, Instance * surface) {
  if (!surface) {
    redraws.push_back(NameOf(self) + ":-");
    return false;
  }
  Box box;
  zovra::gfx::Surface_GetBox(surface, &box);
  redraws.push_back(NameOf(self) + ":" + Text(box));
  return true;
}

/* Something of its own, so that a box drawn in the wrong place shows in the pixels. */
inline void PaintedRedraw(Instance * self, Instance * surface) {
  if (!LogRedraw(self, surface)) return;
  const uint shade = 0xFF000000u | (uint)(NameOf(self).size() * 0x303030);
  zovra::gfx::Surface_SetForeground(surface, shade);
  zovra::gfx::Surface_SetBackground(surface, shade);
  zovra::gfx::Surface_Area(surface, 3, 2, 30, 12);
}

/* A picture that follows the scroll position in both directions: rows coloured by their content
   row, every fifth content column crossed by a line of its own colour. A copy by the wrong
   distance, or a strip not redrawn, shows. */
inline void PatternRedraw(Instance * self, Instance * surface) {
  if (!LogRedraw(self, surface)) return;
  auto * w = Window::Of(self);
  Box box;
  zovra::gfx::Surface_GetBox(surface, &box);
  const uint tint = (uint)NameOf(self).size() * 0x1F;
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

inline void NamedRedraw(Instance * self, Instance * surface) {
  redraws.push_back(NameOf(self) + (surface ? "" : ":-"));
}

struct PaintedWindow : zovra::com::RuntimeClass<PaintedWindow> {
  static constexpr zovra::com::ClassDeclaration declaration{"PaintedWindow", "zovra::gui::Window",
                                                            zovra::com::normalClass, zovra::com::publicAccess};
  static void Describe(zovra::com::ClassBuilder<PaintedWindow> & c) { c.Override(Window::OnRedraw, PaintedRedraw); }
};
struct PatternWindow : zovra::com::RuntimeClass<PatternWindow> {
  static constexpr zovra::com::ClassDeclaration declaration{"PatternWindow", "zovra::gui::Window",
                                                            zovra::com::normalClass, zovra::com::publicAccess};
  static void Describe(zovra::com::ClassBuilder<PatternWindow> & c) { c.Override(Window::OnRedraw, PatternRedraw); }
};
struct NamedWindow : zovra::com::RuntimeClass<NamedWindow> {
  static constexpr zovra::com::ClassDeclaration declaration{"NamedWindow", "zovra::gui::Window",
                                                            zovra::com::normalClass, zovra::com::publicAccess};
  static void Describe(zovra::com::ClassBuilder<NamedWindow> & c) { c.Override(Window::OnRedraw, NamedRedraw); }
};

/* The window's content scrolled by (x, y), as the scroll position's setter asks it. */
inline void ScrollBy(Instance * w, int x, int y) {
  Window::Of(w)->scroll.x += x;
  Window::Of(w)->scroll.y += y;
  zovra::gui::Window_Scroll(w, x, y);
}

/* A GuiApplication on the Test driver with the recording window classes registered. */
class PaintFixture : public GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    MakeGuiApplication();
    ASSERT_TRUE((zovra::com::RegisterRuntimeClasses<PaintedWindow, PatternWindow, NamedWindow>(app)));
    zovra::gui::GuiApplication::Initialize(app, true);
  }

  /* A created root on the Test display, w x h in `background`, without the system's decorations
     or a border: its client area is the whole window. */
  static Instance * BorderlessRoot(int w, int h, uint background) {
    Instance * root = zovra::com::eInstance_New(Window::_class);
    Window::displayDriver.Set(root, zovra::gui::testing::testDisplayName);
    Window::nativeDecorations.Set(root, false);
    Window::borderStyle.Set(root, zovra::gui::BorderStyle::none);
    Window::background.Set(root, background);
    Window::size.Set(root, {w, h});
    EXPECT_TRUE(Window::Create(root));
    return root;
  }
  /* A created window of `cls` captioned `name`, w x h at (x, y) of `parent` (a root without one),
     on the display driver `driver` when given. */
  static Instance * Live(Class * cls, Instance * parent, const char * name, int x, int y, int w, int h,
                         const char * driver = nullptr) {
    Instance * window = zovra::com::eInstance_New(cls);
    if (parent) Window::parent.Set(window, parent);
    if (driver) Window::displayDriver.Set(window, driver);
    Window::caption.Set(window, name);
    zovra::gui::Anchor anchor{};
    anchor.left = {zovra::gui::AnchorValueType::offset, {x}};
    anchor.top = {zovra::gui::AnchorValueType::offset, {y}};
    Window::anchor.Set(window, anchor);
    Window::size.Set(window, {w, h});
    EXPECT_TRUE(Window::Create(window));
    return window;
  }
  /* The root's repaint as the main loop does it, recorded afresh. */
  static void RepaintRoot(Instance * root) {
    redraws.clear();
    zovra::gui::testing::ClearTestDisplayLog();
    zovra::gfx::Display_Lock(Window::Of(root)->display, true);
    zovra::gui::UpdateDisplay(root);
    zovra::gfx::Display_Unlock(Window::Of(root)->display);
  }
  /* The same with every window drawn whole. */
  static void FullRepaint(Instance * root) {
    Window::SetState(root, zovra::gui::StateFlags::fullRender, true);
    RepaintRoot(root);
    Window::SetState(root, zovra::gui::StateFlags::fullRender, false);
  }
  /* The root whole, as Window::Grab gives it. */
  static std::vector<uint> GrabbedPixels(Instance * root) {
    Instance * bitmap = zovra::gfx::Bitmap::New();
    EXPECT_TRUE(zovra::gui::Grab(root, bitmap, nullptr, true));
    std::vector<uint> pixels = PixelsOf(bitmap);
    zovra::com::eInstance_DecRef(bitmap);
    return pixels;
  }
  /* The root's back buffer as it is, read directly. */
  static std::vector<uint> BackBufferOf(Instance * root) {
    auto * d = static_cast<zovra::gfx::LFBDisplay *>(zovra::gfx::Display::Of(Window::Of(root)->display)->driverData);
    return PixelsOf(d->bitmap);
  }
  static std::vector<uint> PixelsOf(Instance * bitmap) {
    auto * b = zovra::gfx::Bitmap::Of(bitmap);
    std::vector<uint> pixels;
    for (int y = 0; y < b->height; y++)
      for (int x = 0; x < b->width; x++) pixels.push_back(reinterpret_cast<uint *>(b->picture)[y * b->stride + x]);
    return pixels;
  }
  /* The pixels a full render of the tree gives. */
  static std::vector<uint> FullRenderOf(Instance * root) {
    FullRepaint(root);
    return GrabbedPixels(root);
  }
};

/* A box as the system may expose it or a caller invalidate it: mostly about the tree, one
   coordinate in eight far outside, sometimes empty or upside down. */
inline Box RandomBox(fuzz::Rng & rng) {
  auto coordinate = [&rng]() { return rng.OneIn(8) ? (int)(rng.Next() % 200001) - 100000 : (int)rng.Below(260) - 30; };
  Box b{coordinate(), coordinate(), 0, 0};
  b.right = b.left + (int)rng.Below(120) - 10;
  b.bottom = b.top + (int)rng.Below(120) - 10;
  return b;
}

/* The changes the repaint fuzzes make to a root with a child and a top window over it: a few of
   invalidations, shows and hides of the top window, opacity changes, exposes of a stale back
   buffer, and, where the display copies scrolls (`withScrolls`), scrolls and resizes of the
   windows without children. */
inline void RandomChanges(fuzz::Rng & rng, Instance * root, Instance * child, Instance * top, bool withScrolls) {
  Instance * windows[] = {root, child, top};
  for (int step = 0, steps = 1 + (int)rng.Below(6); step < steps; step++) {
    Instance * w = windows[rng.Below(3)];
    uint64_t kind = rng.Below(withScrolls ? 7 : 5);
    if (!withScrolls && kind == 4) kind = 6; /* the whole window invalidated */
    switch (kind) {
    case 0: {
      Box b = RandomBox(rng);
      zovra::gui::Window_Update(w, &b);
      break;
    }
    case 1: Window::visible.Set(top, !Window::visible.Get(top)); break;
    case 2:
      Window::SetFlag(top, zovra::gui::WindowBits::drawBehind, rng.OneIn(2));
      Window::Of(top)->background = ((uint)rng.Below(256) << 24) | 0xFF0000u;
      zovra::gui::Window_Update(top, nullptr);
      break;
    case 3:
      Window::SetState(root, zovra::gui::StateFlags::backStale, true);
      zovra::gui::Window_HandleExpose(root, RandomBox(rng));
      break;
    case 4: /* windows without children: the scroll position moves no child here */
      ScrollBy(w == root ? child : w, (int)rng.Below(41) - 20, (int)rng.Below(41) - 20);
      break;
    case 5: Window::size.Set(w == root ? child : w, {20 + (int)rng.Below(120), 20 + (int)rng.Below(100)}); break;
    default: zovra::gui::Window_Update(w, nullptr);
    }
  }
}

}  // namespace paint_test
