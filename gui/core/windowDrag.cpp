/* Moving and resizing a window by a drag, started by the mouse or from the keyboard.
 *
 * The drag state lives in the application: the window moved (`windowMoving`), whether it is
 * resized and which edges follow the pointer, its place and size when the drag began and the
 * pointer's reference point (`movingLast`). Each pointer report computes the new placement from
 * those, never from the previous step, so a vetoed or clamped step does not drift.
 */
#include <algorithm>
#include <cstdint>

#include "gui/core/guiApplication.h"
#include "gui/core/interface.h"
#include "gui/core/windowInternal.h"
#include "gui/core/windowLayout.h"

namespace zovra::gui {

namespace {

bool inDrag = false;

uint32 Border(Instance * w) { return WindowBits::borderBits.Get(Window::Of(w)->windowFlags); }
bool Fixed(Instance * w) { return BorderBitsClass::fixed.Get(Border(w)); }
bool Sizable(Instance * w) { return BorderBitsClass::sizable.Get(Border(w)); }

/* Sums of outside coordinates stay inside int. */
int Sum(int64 v) { return (int)std::clamp<int64>(v, INT32_MIN, INT32_MAX); }

/* The left (top) edge dragged: the far edge stays, the size never goes below `minimum`, and the
   near edge never passes the parent's last column (row). Answers the new delta. */
int NearEdge(int start, int startSize, int size, int minimum, int parentClient) {
  int newSize = std::max(size, minimum);
  int edge = (int)std::min<int64>((int64)start + startSize - newSize, (int64)parentClient - 1);
  return Sum((int64)edge - start);
}

/* The top edge dragged: as the left edge, and kept at or below the parent's client top as far as
   the height can give way: a window above the top keeps `floor` (its minimum in the first pass,
   its final height in the second), where the top rule alone would leave it shorter, even
   negative. */
int TopEdge(int start, int startSize, int size, int minimum, int parentClient, int floor) {
  int64 dy = NearEdge(start, startSize, size, minimum, parentClient);
  dy = std::max<int64>(dy, -(int64)start);
  return Sum(std::min<int64>(dy, (int64)startSize - floor));
}

int AlignDown(int v, int step) { return v >= 0 ? v / step * step : -((-(int64)v + step - 1) / step * step); }

}  // namespace

void DragWindow(Instance *, int x, int y, bool consequential) {
  if (inDrag || !guiApp) return;
  auto * app = GuiApplication::Of(guiApp);
  inDrag = true;
  app->cursorUpdate = true;

  if (Instance * scrolling = app->windowScrolling; scrolling && !consequential) {
    auto * s = Window::Of(scrolling);
    SetScrollPosition(scrolling, s->sbh ? Sum((int64)app->scrollBefore.x + app->scrollStart.x - x) : 0,
                      s->sbv ? Sum((int64)app->scrollBefore.y + app->scrollStart.y - y) : 0);
  }

  Instance * self = app->windowMoving;
  if (!self || Window::State(self, StateFlags::destroyed) || (x == app->movingPointer.x && y == app->movingPointer.y)) {
    inDrag = false;
    return;
  }
  eInstance_IncRef(self);
  auto * w = Window::Of(self);
  Instance * parent = w->parent;
  Size parentClient = parent ? Window::Of(parent)->clientSize : Size{0, 0};
  int nw = w->size.w, nh = w->size.h;
  int dx = Sum((int64)x - app->movingLast.x), dy = Sum((int64)y - app->movingLast.y);
  int ex = 0, ey = 0;
  Window::GetDecorationsSize(self, &ex, &ey);
  const Point start = app->positionBefore;
  const Size startSize = app->sizeBefore;
  const bool text = app->textMode;
  int nx = w->scrolledPosition.x, ny = w->scrolledPosition.y;

  if (app->resizing) {
    if (app->resizeX) {
      dx = NearEdge(start.x, startSize.w, Sum((int64)startSize.w - dx), w->decorationMinimum.w, parentClient.w);
      nw = Sum((int64)startSize.w - dx);
    }
    if (app->resizeY) {
      dy = TopEdge(start.y, startSize.h, Sum((int64)startSize.h - dy), w->decorationMinimum.h, parentClient.h,
                   w->decorationMinimum.h);
      nh = Sum((int64)startSize.h - dy);
    }
    if (app->resizeEndX) nw = Sum(std::max((int64)startSize.w + dx, 1 - (int64)nx));
    if (app->resizeEndY) nh = Sum((int64)startSize.h + dy);

    int cw = std::min(std::max(Sum((int64)nw - ex), std::max(w->minClientSize.w, 1)), w->maxClientSize.w);
    int ch = std::min(std::max(Sum((int64)nh - ey), std::max(w->minClientSize.h, 1)), w->maxClientSize.h);
    if (!Window::OnResizing(self, &cw, &ch)) {
      cw = w->clientSize.w;
      ch = w->clientSize.h;
    }
    cw = std::max(cw, w->decorationMinimum.w);
    ch = std::max(ch, w->decorationMinimum.h);
    nw = Sum((int64)cw + ex);
    nh = Sum((int64)ch + ey);
    if (text) {
      nw = AlignDown(nw, 8);
      nh = AlignDown(nh, 16);
    }
    /* Once more with the final size, so that the opposite edges stay where they were. */
    if (app->resizeX) {
      dx = NearEdge(start.x, startSize.w, nw, w->decorationMinimum.w, parentClient.w);
      nw = Sum((int64)startSize.w - dx);
    }
    if (app->resizeY) {
      dy = TopEdge(start.y, startSize.h, nh, w->decorationMinimum.h, parentClient.h,
                   std::max(nh, w->decorationMinimum.h));
      nh = Sum((int64)startSize.h - dy);
    }
  }
  if (!app->resizing || app->resizeX) nx = Sum((int64)start.x + dx);
  if (!app->resizing || app->resizeY) ny = Sum((int64)start.y + dy);

  if (!app->resizing) {
    /* Some of the window stays reachable: upper bounds first, then the lower ones, which win. */
    if (parent == DesktopWindow() && app->virtualScreen.w) {
      nx = Sum(std::min<int64>(nx, (int64)app->virtualScreenPos.x + app->virtualScreen.w - 1));
      nx = Sum(std::max<int64>(nx, (int64)app->virtualScreenPos.x + 1 - nw));
      ny = Sum(std::min<int64>(ny, (int64)app->virtualScreenPos.y + app->virtualScreen.h - 1));
      ny = Sum(std::max<int64>(ny, (int64)app->virtualScreenPos.y + 1 - nh));
    } else if (parent) {
      auto * p = Window::Of(parent);
      int64 areaW = p->virtualArea.w ? p->virtualArea.w : p->clientSize.w;
      int64 areaH = p->virtualArea.h ? p->virtualArea.h : p->clientSize.h;
      nx = Sum(std::max<int64>(std::min<int64>(nx, areaW - 1), 1 - (int64)nw));
      ny = Sum(std::max<int64>(std::min<int64>(ny, areaH - 1), 1 - (int64)nh));
    }
  }

  bool onlyFarEdges = app->resizing && !app->resizeX && !app->resizeY;
  if (!onlyFarEdges && !Window::OnMoving(self, &nx, &ny, nw, nh)) {
    nx = w->scrolledPosition.x;
    ny = w->scrolledPosition.y;
  }
  if (text) {
    nx = AlignDown(nx, 8);
    ny = AlignDown(ny, 16);
  }
  /* The drag ran where the window shows; its place is in the parent's content, framed or not. */
  if (parent && !Window::Flag(self, WindowBits::nonClient)) {
    if (!Window::Flag(self, WindowBits::dontScrollHorz)) nx = Sum((int64)nx + Window::Of(parent)->scroll.x);
    if (!Window::Flag(self, WindowBits::dontScrollVert)) ny = Sum((int64)ny + Window::Of(parent)->scroll.y);
  }

  Anchor placed{};
  placed.left = {AnchorValueType::offset, {nx}};
  placed.top = {AnchorValueType::offset, {ny}};
  placed.right = {AnchorValueType::none, {0}};
  placed.bottom = {AnchorValueType::none, {0}};
  SizeAnchor placedSize{{nw, nh}, false, false};
  if (Fixed(self) && w->state == WindowState::normal) {
    w->normalAnchor = placed;
    w->normalSizeAnchor = placedSize;
    Window::SetState(self, StateFlags::anchored, false);
  }
  w->effectiveAnchor = placed;
  w->effectiveSizeAnchor = placedSize;
  RepositionTo(self, nx, ny, nw, nh, false, true, app->resizing, false, true);
  app->movingPointer = {x, y};
  eInstance_DecRef(self);
  inDrag = false;
}

void StartKeyboardMoveSize(Instance * self, bool resize, bool warp) {
  if (!self || !guiApp || self == DesktopWindow() || Window::State(self, StateFlags::destroyed)) return;
  auto * w = Window::Of(self);
  if (w->state == WindowState::maximized) return;
  if (resize ? !Sizable(self) || w->state == WindowState::minimized
             : !Fixed(self) && !Window::State(self, StateFlags::moveable))
    return;
  auto * app = GuiApplication::Of(guiApp);
  app->resizing = resize;
  app->resizeX = app->resizeY = false;
  app->resizeEndX = app->resizeEndY = resize;
  app->windowMoving = self;
  app->movingPointer = app->movingLast = w->absPosition;
  if (resize)
    app->movingLast = {Sum((int64)w->absPosition.x + w->size.w - 1), Sum((int64)w->absPosition.y + w->size.h - 1)};
  app->positionBefore = w->scrolledPosition;
  app->sizeBefore = w->size;
  Window_UpdateDecorations(self);

  Class * driver = InterfaceDriver();
  if (warp) {
    if (driver) Interface::SetMousePosition(driver, app->movingLast.x, app->movingLast.y);
  } else if (driver) {
    int px = 0, py = 0;
    Interface::GetMousePosition(driver, &px, &py);
    app->movingLast = {Sum((int64)app->movingLast.x + px - w->absPosition.x),
                       Sum((int64)app->movingLast.y + py - w->absPosition.y)};
  }
  if (Instance * parent = w->parent) {
    if (Window::Flag(self, WindowBits::nonClient))
      Window::SetMouseRangeToWindow(parent);
    else
      Window::SetMouseRangeToClient(parent);
  }
  Window::Capture(self);
  if (w->rootWindow == self && driver) Interface::StartMoving(driver, self, app->movingLast.x, app->movingLast.y, true);
}

}  // namespace zovra::gui
