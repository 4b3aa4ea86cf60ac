/* The "Windows" skin's frame geometry: decoration size, minimum, client position, the zones for
   moving and resizing, and the places of the menu bar, status bar and decoration buttons. */
#include "gui/skins/windowsSkin.h"

#include "graphics/graphicsResources.h"
#include "gui/controls/button.h"
#include "gui/core/control.h"
#include "object/registry/registry.h"

#include <windows.h>

namespace zovra::gui::skins {

using zovra::gui::controls::Button;

namespace {

/* What the frame rules ask of a window. */
struct Frame {
  // These are decoded afresh from the border bits and window state on each call of FrameOf.
  // Nothing is cached between calls.
  bool native, merged, contour, fixed, sizable, deep, bevel;
  WindowState state;
  bool Normal() const { return state == WindowState::normal; }
  bool Minimized() const { return state == WindowState::minimized; }
  // The 4-pixel resize border exists only for a sizable frame in the normal state. Maximized and
  // minimized sizable windows lose it.
  bool SizableNormal() const { return sizable && Normal(); }
};

Frame FrameOf(Instance * self) {
  Frame f{};
  const uint32 border = (uint32)WindowBits::borderBits.Get(Window::Of(self)->windowFlags);
  f.native = HasNativeFrame(self);
  f.merged = IsMergedWithMenuBar(self);
  f.contour = BorderBitsClass::contour.Get(border);
  f.fixed = BorderBitsClass::fixed.Get(border);
  f.sizable = BorderBitsClass::sizable.Get(border);
  f.deep = BorderBitsClass::deep.Get(border);
  f.bevel = BorderBitsClass::bevel.Get(border);
  f.state = Window::Of(self)->state;
  return f;
}

// The operating-system window handle. It is used only when HasNativeFrame holds.
HWND SystemWindow(Instance * self) { return static_cast<HWND>(Window::Of(self)->systemHandle); }

// Returns null when BitmapResource is not registered. Otherwise every call makes a fresh resource.
Instance * NewBitmapResource(const char * fileName) {
  if (!zovra::gfx::BitmapResource::_class) return nullptr;
  Instance * bitmap = eInstance_New(zovra::gfx::BitmapResource::_class);
  if (bitmap) zovra::gfx::BitmapResource::fileName.Set(bitmap, fileName);
  return bitmap;
}

AnchorValue Offset(int distance) {
  AnchorValue value{};
  value.type = AnchorValueType::offset;
  value.distance = distance;
  return value;
}

// Buttons are anchored from the top and the right at a fixed 15×15. The bevel and picture are set
// only on Button-derived instances. A null button is ignored.
void PlaceDecorationButton(Instance * button, int top, int right, const char * fileName) {
  if (!button) return;
  Anchor anchor{};
  anchor.top = Offset(top);
  anchor.right = Offset(right);
  Window::anchor.Set(button, anchor);
  Size size{15, 15};
  Window::size.Set(button, size);
  if (Button::_class && eClass_IsDerived(button->_class, Button::_class)) {
    Button::bevel.Set(button, true);
    /* A new resource has no reference yet: the button's is the one that keeps it. */
    if (Instance * bitmap = NewBitmapResource(fileName)) Button::bitmap.Set(button, bitmap);
  }
  Window::visible.Set(button, true);
}

}  // namespace

/* The operating system draws the frame: native decorations on a root with a system handle. */
bool HasNativeFrame(Instance * self) {
  auto * w = Window::Of(self);
  // All three conditions must hold: native decorations are on, the window is its own root, and it
  // has a system handle.
  return Window::State(self, StateFlags::nativeDecorations) && w->rootWindow == self && w->systemHandle;
}

/* Maximized, and a menu bar on the chain of active clients up from the window. */
bool IsMergedWithMenuBar(Instance * self) {
  // Only maximized windows can merge. The walk checks the window and then its parents, stopping
  // with true at the first menu bar and with false at the first window that is not an active
  // client. It also gives up with false after maxChainSteps windows.
  if (Window::Of(self)->state != WindowState::maximized) return false;
  Instance * w = self;
  for (int steps = 0; w && steps < maxChainSteps; steps++) {
    if (Window::Flag(w, WindowBits::hasMenuBar)) return true;
    if (!Window::Flag(w, WindowBits::isActiveClient)) return false;
    w = Window::Of(w)->parent;
  }
  return false;
}

// Adds to the values passed in rather than replacing them. Each non-native term is twice the
// origin shift WindowsSkin_SetWindowArea applies, except the caption and menu bar, which sit only
// on top. For example, a deep, fixed, sizable, normal frame adds 12 to the width and 32 to the
// height.
void WindowsSkin_GetDecorationsSize(Instance * self, int * w, int * h) {
  Frame f = FrameOf(self);
  auto * data = Window::Of(self);
  if (Window::Flag(self, WindowBits::hasMenuBar) && !f.Minimized()) *h += 25;
  if (data->statusBar && !f.Minimized()) *h += 18;
  if (f.native) {
    RECT client, window;
    // The native frame size is the window rectangle less the client rectangle. If either call
    // fails, nothing is added for the frame.
    if (GetClientRect(SystemWindow(self), &client) && GetWindowRect(SystemWindow(self), &window)) {
      *w += (window.right - window.left) - client.right;
      *h += (window.bottom - window.top) - client.bottom;
    }
    return;
  }
  if ((f.deep || f.bevel) && !f.Minimized()) *w += 4, *h += 4;
  if (f.SizableNormal()) *w += 8, *h += 8;
  if (f.fixed && !f.merged) {
    *h += 20;
    if (!f.sizable || f.Minimized()) *w += 6, *h += 6;
  }
  if (f.contour && !f.fixed) *w += 2, *h += 2;
}

// The client origin is rebuilt from zero. The size goes through Window::GetDecorationsSize, so it
// follows whichever override is in place. The client size is clamped at zero: w = 200 with dw = 12
// gives 188, while w = 10 gives 0.
void WindowsSkin_SetWindowArea(Instance * self, int * x, int * y, int * w, int * h, int * cw, int * ch) {
  Frame f = FrameOf(self);
  *x = *y = 0;
  if (Window::Flag(self, WindowBits::hasMenuBar)) *y += 25;
  int dw = 0, dh = 0;
  Window::GetDecorationsSize(self, &dw, &dh);
  if (f.native) {
    POINT origin{0, 0};
    RECT window;
    // The frame offset is the screen position of the client origin less the window's top-left
    // corner.
    if (ClientToScreen(SystemWindow(self), &origin) && GetWindowRect(SystemWindow(self), &window)) {
      *x += origin.x - window.left;
      *y += origin.y - window.top;
    }
  } else {
    if (f.deep || f.bevel) *x += 2, *y += 2;
    if (f.SizableNormal()) *x += 4, *y += 4;
    if (f.fixed && !f.merged) {
      *y += 20;
      if (!f.sizable || f.Minimized()) *x += 3, *y += 3;
    }
    if (f.contour && !f.fixed) *x += 1, *y += 1;
  }
  *cw = *w - dw > 0 ? *w - dw : 0;
  *ch = *h - dh > 0 ? *h - dh : 0;
}

// A native frame leaves the minimum untouched. With a caption, sizable normal frame and both
// scroll bars: mw = 60 + 16 + 16 + 48 - 16 = 124 and mh = 3 + 16 + 48 = 67.
void WindowsSkin_SetWindowMinimum(Instance * self, int * mw, int * mh) {
  Frame f = FrameOf(self);
  if (f.native) return;
  bool caption = f.fixed && !f.merged;
  *mw = caption ? 60 : 0;
  *mh = caption ? 3 : 0;
  bool horz = Window::Flag(self, WindowBits::hasHorzScroll), vert = Window::Flag(self, WindowBits::hasVertScroll);
  if (f.SizableNormal()) *mw += 16;
  if (vert) *mw += 16;
  if (horz) *mh += 16;
  if (horz && vert) {
    *mw += 48;
    *mh += 48;
    if (f.SizableNormal()) *mw -= 16;
  }
}

// The caption row is 20 pixels tall and inset by 4 on sizable normal frames. With w = 200 it spans
// x 4..195 and y 4..23.
bool WindowsSkin_IsMouseMoving(Instance * self, int x, int y, int w, int) {
  Frame f = FrameOf(self);
  if (f.native || !f.fixed || f.merged) return false;
  int c = f.SizableNormal() ? 4 : 0;
  return x >= c && x <= w - c - 1 && y >= c && y <= c + 19;
}

// All four flags are cleared first, even when the function returns false.
bool WindowsSkin_IsMouseResizing(Instance * self, int x, int y, int w, int h, bool * resizeX, bool * resizeY,
                                 bool * resizeEndX, bool * resizeEndY) {
  *resizeX = *resizeY = *resizeEndX = *resizeEndY = false;
  Frame f = FrameOf(self);
  if (f.native || !f.sizable || !f.Normal()) return false;
  struct Zone {
    int x0, x1, y0, y1;
    bool *a, *b;
  };
  const Zone zones[] = {
      {0, 7, 0, 3, resizeX, resizeY},                       /* top-left corner */
      {w - 9, w - 1, 0, 3, resizeY, resizeEndX},            /* top-right corner */
      {0, 7, h - 5, h - 1, resizeEndY, resizeX},            /* bottom-left corner */
      {w - 9, w - 1, h - 5, h - 1, resizeEndY, resizeEndX}, /* bottom-right corner */
      {0, 4, 4, h - 5, resizeX, nullptr},                   /* left edge */
      {w - 5, w - 1, 4, h - 5, resizeEndX, nullptr},        /* right edge */
      {8, w - 9, 0, 3, resizeY, nullptr},                   /* top edge */
      {8, w - 9, h - 5, h - 1, resizeEndY, nullptr},        /* bottom edge */
  };
  bool any = false;
  // Every zone is tested, so overlapping zones each set their flags. For example, x = 2, y = 1
  // hits the top-left corner and sets resizeX and resizeY.
  for (const Zone & zone : zones) {
    if (x < zone.x0 || x > zone.x1 || y < zone.y0 || y > zone.y1) continue;
    *zone.a = true;
    if (zone.b) *zone.b = true;
    any = true;
  }
  return any;
}

// i is the frame thickness for the current state, and k adds 2 for a deep border. A native frame
// takes both from clientStart.x. The menu bar sits 25 pixels above the client start and is hidden
// when minimized.
void WindowsSkin_UpdateNonClient(Instance * self) {
  Frame f = FrameOf(self);
  auto * w = Window::Of(self);
  int i, k;
  if (f.native) {
    i = k = w->clientStart.x;
  } else {
    if (f.Minimized())
      i = 3;
    else if (f.sizable)
      i = f.Normal() ? 4 : f.merged ? 2 : 0;
    else if (f.fixed)
      i = 3;
    else
      i = f.contour ? 1 : 0;
    k = f.deep ? i + 2 : i;
  }
  const int W = w->size.w, H = w->size.h;
  if (Instance * menuBar = w->menuBar) {
    Window::visible.Set(menuBar, !f.Minimized());
    Anchor anchor{};
    anchor.left = Offset(w->clientStart.x);
    anchor.top = Offset(w->clientStart.y - 25);
    Window::anchor.Set(menuBar, anchor);
    Size size{W - 2 * k, 25};
    Window::size.Set(menuBar, size);
  }
  if (Instance * statusBar = w->statusBar) {
    if (f.Minimized()) {
      Window::visible.Set(statusBar, false);
    } else {
      Window::visible.Set(statusBar, true);
      Anchor anchor{};
      anchor.left = Offset(w->clientStart.x);
      // The status bar's bottom offset is the frame thickness i. Native frames derive it from the
      // space left below the client area instead, less the bar's 18 pixels.
      anchor.bottom = Offset(f.native ? H - w->clientSize.h - w->clientStart.y - 18 : i);
      Window::anchor.Set(statusBar, anchor);
      Size size{f.native ? W - 2 * w->clientStart.x : W - 2 * k, Window::Of(statusBar)->size.h};
      Window::size.Set(statusBar, size);
    }
  }
  // The operating system provides the decoration buttons of a native frame.
  if (f.native) return;
  const char * const * files = decorationBitmapFiles;
  // The buttons sit 35, 20 and 2 pixels in from the inner right edge. Minimize shows the restore
  // picture while minimized, and maximize shows it while maximized.
  PlaceDecorationButton(w->minimizeButton, i + 2, i + 35,
                        files[(int)(f.Minimized() ? SkinBitmap::restore : SkinBitmap::minimize)]);
  PlaceDecorationButton(w->maximizeButton, i + 2, i + 20,
                        files[(int)(w->state == WindowState::maximized ? SkinBitmap::restore : SkinBitmap::maximize)]);
  PlaceDecorationButton(w->closeButton, i + 2, i + 2, files[(int)SkinBitmap::close]);
}

}  // namespace zovra::gui::skins
