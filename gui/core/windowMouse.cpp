/* Mouse routing, capture, hover, the pointer's shape, position and confinement, and input
 * acquisition.
 *
 * The driver calls Window::MouseMessage on the root under the pointer (or holding the capture)
 * with desktop coordinates. The target is found by hit testing (WindowAtPoint); the capture
 * takes precedence; a window that a modal window blocks gets nothing; a button-down may
 * activate, start a title-bar move, an edge resize or a middle-button scroll; hover notices
 * (OnMouseOver, OnMouseLeave) follow `prevWindow`; the cursor is chosen; and the target's
 * handler gets client coordinates. A click not consumed by a clickThrough window falls to the
 * window below it, each window being tried once.
 *
 * Handlers may create, hide, disable and destroy windows at any call: every window used after a
 * call is held by a reference across it and checked for `destroyed`.
 */
#include <algorithm>
#include <vector>

#include "gui/core/cursor.h"
#include "gui/core/guiApplication.h"
#include "gui/core/interface.h"
#include "gui/core/windowInternal.h"

namespace zovra::gui {

namespace {

// Turns one driver pointer event into handler calls. MouseMessage hit-tests each pass twice: once
// accepting disabled windows to find the topmost window, once without them for hover and Alt
// clicks. It then lets StartDrags record a move, resize or scroll, and repeats below a
// clickThrough window. The drag and hover state (windowMoving, resizing, windowScrolling,
// windowCaptured, prevWindow) lives in the application data and is shared with EndMoving,
// ReleaseCapture and SelectMouseCursor, which reads it to pick the cursor. Acquisition is tracked
// both by each window's inputAcquired bit and by the application's acquiredWindow.
bool Is(Instance * w, const BitField & bit) { return Window::State(w, bit); }
bool Has(Instance * w, const BitField & bit) { return Window::Flag(w, bit); }
bool Fixed(Instance * w) { return BorderBitsClass::fixed.Get(WindowBits::borderBits.Get(Window::Of(w)->windowFlags)); }
GuiApplication::Data * App() { return GuiApplication::Of(guiApp); }

void Hold(Instance * w) {
  if (w) eInstance_IncRef(w);
}
void Release(Instance * w) {
  if (w) eInstance_DecRef(w);
}

/* Handler coordinates are 16-bit in every driver's world. */
int Clamp16(int v) { return v < -32768 ? -32768 : v > 32767 ? 32767 : v; }

// Converts desktop coordinates to client coordinates by removing the window's absolute position
// and its client offset; e.g. x 500, absPosition.x 100 and clientStart.x 4 give 396, clamped to 16
// bits.
void ClientPoint(Instance * w, int x, int y, int * cx, int * cy) {
  auto * d = Window::Of(w);
  *cx = Clamp16(x - d->absPosition.x - d->clientStart.x);
  *cy = Clamp16(y - d->absPosition.y - d->clientStart.y);
}

// Compares handler addresses, so only these four members count as presses; a double click counts
// as a press.
bool IsButtonDown(const Window::MouseHandler & m) {
  return &m == &Window::OnLeftButtonDown || &m == &Window::OnRightButtonDown || &m == &Window::OnMiddleButtonDown ||
         &m == &Window::OnLeftDoubleClick;
}

/* The child of `w` on the parent chain of `inner`, or null. */
Instance * ChildContaining(Instance * w, Instance * inner) {
  // Returns inner itself when its parent is w; the walk gives up with null after maxChainSteps
  // links.
  int steps = 0;
  for (Instance * c = inner; c && steps < maxChainSteps; c = Window::Of(c)->parent, steps++)
    if (Window::Of(c)->parent == w) return c;
  return nullptr;
}

/* Walks children from `start` towards the bottom, asking each; the first window found wins. */
Instance * SearchChildren(Instance * w, Instance * start, int x, int y, bool clickThrough, bool acceptDisabled,
                          Instance * last) {
  // Asks each child in turn with the same flags and `last`, so the search recurses into each
  // child's subtree before trying the next sibling.
  auto * d = Window::Of(w);
  for (Instance * c = start; c; c = Window::Of(c)->previous) {
    // The status bar is never hit here, and a child that belongs to another root is skipped.
    if (c == d->statusBar || Window::Of(c)->rootWindow != d->rootWindow) continue;
    if (Instance * found = Window::WindowAtPoint(c, x, y, clickThrough, acceptDisabled, last)) return found;
  }
  return nullptr;
}

}  // namespace

// Returns the deepest shown window under the desktop point, preferring children to self. A
// clickThrough window, and the window `last`, are never returned themselves, though their children
// can be.
Instance * Window::WindowAtPoint(Instance * self, int x, int y, bool clickThrough, bool acceptDisabled,
                                 Instance * last) {
  // A hidden or destroyed window hides its whole subtree from hit testing.
  if (!self || !Is(self, StateFlags::shown) || Is(self, StateFlags::destroyed)) return nullptr;
  auto * w = Of(self);
  if (Is(self, StateFlags::disabled) && !acceptDisabled) return nullptr;
  if (!IsInside(self, x - w->absPosition.x, y - w->absPosition.y)) return nullptr;
  Instance * candidate = self;
  if ((clickThrough && Has(self, WindowBits::clickThrough)) || self == last) candidate = nullptr;
  if (Is(self, StateFlags::disabled)) return candidate;

  // s is the child of self on last's parent chain; it is null when there is no `last` or `last` is
  // self.
  Instance * s = (last && last != self) ? ChildContaining(self, last) : nullptr;
  Instance * first = static_cast<Instance *>(w->children.first);
  Instance * lastChild = static_cast<Instance *>(w->children.last);
  Instance * start = s ? ((Of(s)->previous == first) ? nullptr : s) : lastChild;
  Instance * found = SearchChildren(self, start, x, y, clickThrough, acceptDisabled, last);
  // When clickThrough has ruled out every child hit, the children are searched again with it off,
  // so a clickThrough child can still be returned.
  if (!found && clickThrough) {
    Instance * second = s ? ((Of(s)->previous == first) ? nullptr : Of(s)->previous) : lastChild;
    found = SearchChildren(self, second, x, y, false, acceptDisabled, last);
  }
  if (found) return found;
  // An ancestor of `last` is not offered again, so a later pass cannot fall back onto a window
  // that contains the one just tried.
  if (last && last != self && IsSelfOrAncestor(last, self)) return nullptr;
  return candidate;
}

namespace {

/* An Alt click's window: the first movable window from M up that is not maximized. */
Instance * AltClickWindow(Instance * m, const Window::MouseHandler & method) {
  // A right click stays on the window under the pointer; the other buttons climb to a movable
  // window.
  if (&method == &Window::OnRightButtonDown) return m;
  int steps = 0;
  for (Instance * u = m; u && steps < maxChainSteps; u = Window::Of(u)->parent, steps++)
    if ((Fixed(u) || Is(u, StateFlags::moveable)) && Window::Of(u)->state != WindowState::maximized) return u;
  return nullptr;
}

/* A button-down on the target: moves, resizes, the system menu, middle-button scrolling and
   the title-bar double click. False when the event must not be delivered. */
bool StartDrags(Instance * o, const Window::MouseHandler & method, int x, int y, bool altClick) {
  // Records the start of a move, resize or middle-button scroll in the application data and
  // captures the pointer, so later events reach `o` wherever the pointer goes.
  auto * app = App();
  auto * d = Window::Of(o);
  // wx, wy are window coordinates, the form the title-bar and edge tests take.
  int wx = x - d->absPosition.x, wy = y - d->absPosition.y;
  bool maximized = d->state == WindowState::maximized;
  if (&method == &Window::OnLeftButtonDown) {
    bool title = !maximized && Window::IsMouseMoving(o, wx, wy, d->size.w, d->size.h);
    // The edge test runs only off the title bar (or on a maximized window), and only when no plain
    // move is already under way; a hit sets the four edge flags and remembers the size.
    if ((maximized || !title) && (!app->windowMoving || app->resizing)) {
      bool rx = false, ry = false, rex = false, rey = false;
      if (Window::IsMouseResizing(o, wx, wy, d->size.w, d->size.h, &rx, &ry, &rex, &rey)) {
        app->resizeX = rx, app->resizeY = ry, app->resizeEndX = rex, app->resizeEndY = rey;
        app->resizing = true;
        app->sizeBefore = d->size;
      }
    }
    // A resize is run as a move with resizing set, so both paths capture the pointer and remember
    // where the pointer and the window started.
    if (altClick || app->resizing || title || (app->windowMoving && !app->resizing)) {
      Window::Capture(o);
      app->windowMoving = o;
      app->movingPointer = app->movingLast = {x, y};
      app->positionBefore = d->scrolledPosition; /* where it shows, as a keyboard start takes it */
      // A root window also tells the driver, so the system can move its native window.
      if (d->rootWindow == o && InterfaceDriver()) Interface::StartMoving(InterfaceDriver(), o, 0, 0, false);
    }
  } else if (&method == &Window::OnRightButtonDown && Fixed(o)) {
    if (altClick || Window::IsMouseMoving(o, wx, wy, d->size.w, d->size.h)) {
      Window_ShowSysMenu(o, x, y);
      return false;
    }
  } else if (&method == &Window::OnMiddleButtonDown && (d->sbv || d->sbh)) {
    Window::Capture(o);
    app->windowScrolling = o;
    app->scrollStart = {x, y};
    app->scrollBefore = d->scroll;
  } else if (&method == &Window::OnLeftDoubleClick && Has(o, WindowBits::hasMaximize) &&
             Window::IsMouseMoving(o, wx, wy, d->size.w, d->size.h)) {
    Window_SetState(o, maximized ? WindowState::normal : WindowState::maximized);
    return false;
  }
  return true;
}

/* Confines the pointer while a window is moved. */
void ConfineMove(Instance * o) {
  // The moving window, not `o`, decides the range: a top-level window is left free, a nonClient
  // child may roam its parent's whole window, and any other child stays in its parent's client
  // area.
  Instance * moving = App()->windowMoving;
  Instance * parent = Window::Of(moving)->parent;
  if (!parent)
    Window::FreeMouseRange(moving);
  else if (Has(moving, WindowBits::nonClient))
    Window::SetMouseRangeToWindow(parent);
  else
    Window::SetMouseRangeToClient(parent);
  Window_UpdateDecorations(o);
}

}  // namespace

// Returns false when a handler refused the event or activation failed. Each pass handles one
// window; when that window is clickThrough and left the event unconsumed, the next pass hit-tests
// again with it as `last`.
bool Window::MouseMessage(Instance * self, const MouseHandler & method, int x, int y, Modifiers * mods,
                          bool consequential, bool activate) {
  if (!self || !guiApp) return true;
  auto * app = App();
  // mods may be null; a local value then collects the side-effect and activation flags.
  Modifiers localMods = 0;
  if (!mods) mods = &localMods;
  bool movingOnEntry = app->windowMoving != nullptr;
  bool scrollingOnEntry = app->windowScrolling != nullptr;
  Instance * last = nullptr;
  /* Windows already tried, held: activation may raise a window tried before above the one
     just tried, and each window gets the click once at most. */
  std::vector<Instance *> tried;
  Hold(self);
  bool result = true;
  // The pass limit bounds the fall-through even if windows keep appearing below.
  for (int pass = 0; pass < maxChainSteps; pass++) {
    Instance * found = WindowAtPoint(self, x, y, false, true, last);
    // Stops once the topmost window is one already tried, e.g. after activation raised it above
    // the last window tried.
    if (found && std::find(tried.begin(), tried.end(), found) != tried.end()) break;
    Instance * m = WindowAtPoint(self, x, y, false, false, last);
    // The previous pass's `last` is released only after both searches have used it.
    Release(last);
    last = nullptr;
    Hold(found);
    Hold(m);
    // A disabled topmost window gets nothing, and the event does not go to the enabled window
    // beneath it.
    Instance * o = (found && !Is(found, StateFlags::disabled)) ? found : nullptr;
    if (consequential) *mods |= ModifierFlag::isSideEffect;
    DragWindow(self, x, y, consequential);

    // A capture held by a window of this root overrides the hit test; a capture window that has
    // become disabled loses the capture instead.
    Instance * captured = app->windowCaptured;
    if (captured && Of(captured)->rootWindow == self) {
      if (IsEnabled(captured))
        o = captured;
      else
        Window::ReleaseCapture(captured);
    }

    bool altClick = false;
    // An Alt click needs activation, a press, and Alt without Ctrl or Shift; the root gets a zero
    // OnKeyDown before the found window takes the click.
    if (m && activate && IsButtonDown(method) && (*mods & ModifierFlag::alt) &&
        !(*mods & (ModifierFlag::ctrl | ModifierFlag::shift))) {
      if (Instance * u = AltClickWindow(m, method)) {
        KeyMessage(Of(u)->rootWindow, OnKeyDown, 0, 0);
        o = u;
        altClick = true;
      }
    }

    bool deliver = true;
    // Activation is aimed at the modal blocker when there is one, so a click on a blocked window
    // activates the modal window.
    if (o && activate && IsButtonDown(method)) {
      Instance * blocker = GetModalBlocker(o);
      Instance * v = blocker ? blocker : o;
      if (!altClick && !Has(v, WindowBits::isRemote)) {
        Instance * a = v;
        int steps = 0;
        while (a && a != DesktopWindow() && Has(a, WindowBits::inactive) && steps++ < maxChainSteps) a = Of(a)->parent;
        if (a == DesktopWindow()) a = nullptr;
        // A top-level window outside full-screen is left to the system to activate.
        bool systemActivates = Of(v)->parent == DesktopWindow() && !app->fullScreen;
        bool noActivation = (a && Is(a, StateFlags::active)) || systemActivates;
        // An interim window that is not IsSelfOrAncestor of `o` forces activation here.
        if (noActivation && app->interimWindow && !IsSelfOrAncestor(app->interimWindow, o)) noActivation = false;
        if (!noActivation) {
          // A double click that would need activation is swallowed instead of activating.
          if (&method == &OnLeftDoubleClick) {
            o = nullptr;
          } else {
            Hold(v);
            // Activation runs handlers that may destroy v, so it is held across the call; on
            // failure every reference taken so far is dropped before returning false.
            bool ok = ChangeActivation(v, true, true, false, true, nullptr, nullptr);
            bool gone = Is(v, StateFlags::destroyed);
            Release(v);
            if (!ok || gone) {
              Release(m);
              Release(found);
              Release(self);
              return false;
            }
            // Clearing activate keeps later clickThrough passes from activating again.
            activate = false;
          }
          *mods |= ModifierFlag::isActivate;
        }
      }
      // Drags start only on an unblocked, live target, and not while another window holds the
      // capture unless the click is an Alt click.
      if (o && !blocker && !Is(o, StateFlags::destroyed) && (!app->windowCaptured || altClick))
        deliver = StartDrags(o, method, x, y, altClick);
      if (app->windowMoving && o) ConfineMove(o);
    } else if (&method == &OnLeftButtonUp) {
      if (app->windowMoving) EndMoving(app->windowMoving);
    } else if (&method == &OnMiddleButtonUp) {
      // windowScrolling is cleared before the capture is released, so the synthetic move in
      // ReleaseCapture is not treated as part of the scroll.
      if (Instance * scrolling = app->windowScrolling) {
        app->windowScrolling = nullptr;
        Window::ReleaseCapture(scrolling);
      }
    }

    // Rechecked after activation, which may have destroyed `o` or put a modal window over it.
    Instance * target = (o && !Is(o, StateFlags::destroyed) && !GetModalBlocker(o)) ? o : nullptr;
    // A blocked window under the pointer gets no hover notices.
    if (m && GetModalBlocker(m)) {
      Release(m);
      m = nullptr;
    }

    if (app->windowCaptured || m) {
      Instance * p = app->prevWindow;
      // The previous hover window always loses mouseInside; it gets OnMouseLeave unless
      // IsSelfOrAncestor(p, m) holds, and a refusal stops delivery.
      if (p && p != m) {
        SetState(p, StateFlags::mouseInside, false);
        app->prevWindow = nullptr;
        if (!(m && IsSelfOrAncestor(p, m)) && !OnMouseLeave(p, *mods)) result = false;
      }
      if (result && m && !Is(m, StateFlags::destroyed)) {
        auto * md = Of(m);
        Box area = md->windowArea;
        int wx = x - md->absPosition.x, wy = y - md->absPosition.y;
        // OnMouseOver is sent once on entry, and only while the point lies in m's window area, in
        // window coordinates.
        if (wx >= area.left && wx <= area.right && wy >= area.top && wy <= area.bottom && m != p) {
          SetState(m, StateFlags::mouseInside, true);
          int cx, cy;
          ClientPoint(m, x, y, &cx, &cy);
          result = OnMouseOver(m, cx, cy, *mods);
        }
      }
      // m is remembered only while a reference beyond this call's own hold exists, so prevWindow
      // does not outlive the window.
      app->prevWindow = (m && m->_refCount > 1 && !Is(m, StateFlags::destroyed)) ? m : nullptr;
    }

    SelectMouseCursor(self);

    // No handler runs while a window is moving or resizing, or if a move or scroll was under way
    // on entry, so drags swallow the events that drive them.
    if (result && deliver && target && !app->windowMoving && !movingOnEntry && !scrollingOnEntry &&
        !Is(target, StateFlags::disabled) && !Is(target, StateFlags::destroyed)) {
      int cx, cy;
      ClientPoint(target, x, y, &cx, &cy);
      Hold(target);
      if (!method(target, cx, cy, *mods)) result = false;
      Release(target);
    }

    Release(m);
    if (!result || !found) {
      Release(found);
      break;
    }
    // Falls through only below a live clickThrough window that is not the root itself.
    if (!Has(found, WindowBits::clickThrough) || found == self || Is(found, StateFlags::destroyed)) {
      Release(found);
      break;
    }
    // `last` and `tried` each hold their own reference; both are dropped at the end.
    last = found; /* the next pass looks below it */
    tried.push_back(found);
    Hold(found);
  }
  Release(last);
  for (Instance * w : tried) Release(w);
  Release(self);
  return result;
}

// Sends a synthetic OnMouseMove at the current pointer position so that hover and the cursor
// follow a window change. It runs only for the desktop or a direct child of it, and only while
// moving or when a window is under the pointer.
void ConsequentialMouseMove(Instance * self, bool evenWhileMoving) {
  if (!self || !guiApp || !InterfaceDriver()) return;
  auto * app = App();
  Instance * root = Window::Of(self)->rootWindow;
  if (!root) return;
  if (app->windowMoving && !evenWhileMoving) return;
  Instance * desktop = DesktopWindow();
  if (root != desktop && Window::Of(root)->parent != desktop) return;
  int x = 0, y = 0;
  Interface::GetMousePosition(InterfaceDriver(), &x, &y);
  if (app->windowMoving || Window::WindowAtPoint(root, x, y, true, false, nullptr)) {
    Modifiers mods = 0;
    Window::MouseMessage(root, Window::OnMouseMove, x, y, &mods, true, false);
  }
}

// Only the capturing window can release the capture. prevWindow is cleared so that the synthetic
// move sends OnMouseOver again; self is held because that move runs handlers.
void Window::ReleaseCapture(Instance * self) {
  if (!guiApp || App()->windowCaptured != self) return;
  App()->windowCaptured = nullptr;
  App()->prevWindow = nullptr;
  if (InterfaceDriver()) Interface::SetMouseCapture(InterfaceDriver(), nullptr);
  Hold(self);
  ConsequentialMouseMove(self, false);
  Release(self);
}

void EndMoving(Instance * self) {
  if (!guiApp || App()->windowMoving != self) return;
  auto * app = App();
  app->windowMoving = nullptr;
  Window_UpdateDecorations(self);
  Window::SetMouseRange(self, nullptr);
  Instance * root = Window::Of(self)->rootWindow;
  if (root && Window::State(root, StateFlags::active) && InterfaceDriver())
    Interface::StopMoving(InterfaceDriver(), root);
  Window::ReleaseCapture(self);
  app->resizing = app->resizeX = app->resizeEndX = app->resizeY = app->resizeEndY = false;
}

namespace {

/* The resize cursor for a set of edge flags; -1 when they name no edge. */
int ResizeCursor(bool rx, bool ry, bool rex, bool rey) {
  // Opposite edge pairs map to the diagonals: both end edges (or both start edges) give NWSE, and
  // one start with one end edge gives NESW; a single axis gives NS or WE.
  if ((rex && rey) || (rx && ry)) return (int)SystemCursor::sizeNWSE;
  if ((rex && ry) || (rx && rey)) return (int)SystemCursor::sizeNESW;
  if ((ry || rey) && !rx && !rex) return (int)SystemCursor::sizeNS;
  if ((rx || rex) && !ry && !rey) return (int)SystemCursor::sizeWE;
  return -1;
}

Instance * SystemCursorOf(int cursor) { return GuiApplication::GetCursor(guiApp, cursor); }

/* The interim window's cursor, or R's, or the arrow. */
Instance * InterimCursor(Instance * r) {
  // Called only while an interim window exists; its cursor wins over r's.
  Instance * interim = App()->interimWindow;
  if (Window::Of(interim)->cursor) return Window::Of(interim)->cursor;
  if (Window::Of(r)->cursor) return Window::Of(r)->cursor;
  return SystemCursorOf((int)SystemCursor::arrow);
}

}  // namespace

// Picks the cursor from the current state in this order. A move or scroll in progress gives the
// moving cursor. Resize edges come next: the recorded ones during a resize, or those under the
// pointer when nothing blocks or captures. Otherwise the first cursor on a window chain is used.
// When nothing is chosen the current cursor stays.
void Window::SelectMouseCursor(Instance * self) {
  if (!self || !guiApp) return;
  auto * app = App();
  int x = 0, y = 0;
  GetMousePosition(DesktopWindow(), &x, &y);
  Instance * root = Of(self)->rootWindow;
  Instance * r = root ? WindowAtPoint(root, x, y, true, false, nullptr) : nullptr;
  Instance * chosen = nullptr;
  if ((app->windowMoving && !app->resizing) || app->windowScrolling) {
    chosen = SystemCursorOf((int)SystemCursor::moving);
  } else if (r) {
    Instance * blocker = GetModalBlocker(r);
    auto * rd = Of(r);
    int wx = x - rd->absPosition.x, wy = y - rd->absPosition.y;
    int mapped = -1;
    if (app->resizing) {
      mapped = ResizeCursor(app->resizeX, app->resizeY, app->resizeEndX, app->resizeEndY);
    } else if (!blocker && !app->windowCaptured) {
      bool rx = false, ry = false, rex = false, rey = false;
      if (IsMouseResizing(r, wx, wy, rd->size.w, rd->size.h, &rx, &ry, &rex, &rey))
        mapped = ResizeCursor(rx, ry, rex, rey);
    }
    if (mapped >= 0) {
      chosen = SystemCursorOf(mapped);
      // During a resize a modal blocker forces the arrow, and an interim window overrides the edge
      // cursor.
      if (app->resizing && blocker)
        chosen = SystemCursorOf((int)SystemCursor::arrow);
      else if (app->interimWindow)
        chosen = InterimCursor(r);
    } else {
      Instance * applies = nullptr;
      if (app->windowCaptured && !app->interimWindow)
        applies = app->windowCaptured;
      else if (!blocker && !app->interimWindow) {
        Box c = rd->clientArea;
        int cx = wx - rd->clientStart.x, cy = wy - rd->clientStart.y;
        bool inClient = cx >= c.left && cx <= c.right && cy >= c.top && cy <= c.bottom;
        // Inside the client area r's own chain decides; over r's frame the chain starts at its
        // parent.
        applies = inClient ? r : rd->parent;
      }
      int steps = 0;
      // The first window with a cursor wins, and a nonClient window on the way forces the arrow.
      for (Instance * w = applies; w && steps < maxChainSteps; w = Of(w)->parent, steps++) {
        if (Of(w)->cursor) {
          chosen = Of(w)->cursor;
          break;
        }
        if (Has(w, WindowBits::nonClient)) {
          chosen = SystemCursorOf((int)SystemCursor::arrow);
          break;
        }
      }
      if (!applies) {
        if (blocker)
          chosen = SystemCursorOf((int)SystemCursor::arrow);
        else if (app->interimWindow)
          chosen = InterimCursor(r);
      }
    }
  }
  if (chosen) GuiApplication::SetCurrentCursor(guiApp, chosen);
}

// Reports 0,0 while input is acquired or the full-screen desktop is inactive. Otherwise the
// position is client-relative, e.g. pointer 300 with absPosition.x 100 and clientStart.x 4 gives
// 196; the desktop, or a null self, gets desktop coordinates.
void Window::GetMousePosition(Instance * self, int * x, int * y) {
  int px = 0, py = 0;
  if (guiApp && InterfaceDriver()) {
    auto * app = App();
    Instance * desktop = DesktopWindow();
    bool blind = app->acquiredWindow || (app->fullScreenMode && desktop && !State(desktop, StateFlags::active));
    if (!blind) {
      Interface::GetMousePosition(InterfaceDriver(), &px, &py);
      if (self && self != desktop) {
        px -= Of(self)->absPosition.x + Of(self)->clientStart.x;
        py -= Of(self)->absPosition.y + Of(self)->clientStart.y;
      }
    }
  }
  if (x) *x = px;
  if (y) *y = py;
}

// Adds the client offset back, giving window coordinates: 196 becomes 200 in the example above.
void Window::GetNCMousePosition(Instance * self, int * x, int * y) {
  int px, py;
  GetMousePosition(self, &px, &py);
  if (x) *x = px + Of(self)->clientStart.x;
  if (y) *y = py + Of(self)->clientStart.y;
}

// The range is in client coordinates and is moved to desktop coordinates for the driver. A null
// range frees the pointer, except in full-screen mode, where it is bounded by the desktop's window
// area.
void Window::SetMouseRange(Instance * self, const Box * range) {
  if (!guiApp || !InterfaceDriver()) return;
  auto * w = Of(self);
  if (range) {
    int dx = w->absPosition.x + w->clientStart.x, dy = w->absPosition.y + w->clientStart.y;
    Box box{range->left + dx, range->top + dy, range->right + dx, range->bottom + dy};
    Interface::SetMouseRange(InterfaceDriver(), w->rootWindow, &box);
  } else if (App()->fullScreenMode && DesktopWindow()) {
    Box box = Of(DesktopWindow())->windowArea;
    Interface::SetMouseRange(InterfaceDriver(), w->rootWindow, &box);
  } else {
    Interface::SetMouseRange(InterfaceDriver(), w->rootWindow, nullptr);
  }
}

void Window::SetMouseRangeToClient(Instance * self) {
  auto * w = Of(self);
  if (self == DesktopWindow() && guiApp && !App()->fullScreenMode) return SetMouseRange(self, nullptr);
  // For a 640×480 client the box is 0..639 by 0..479, then narrowed to clientArea.
  Box box{0, 0, w->clientSize.w - 1, w->clientSize.h - 1};
  box.left = std::max(box.left, w->clientArea.left);
  box.top = std::max(box.top, w->clientArea.top);
  box.right = std::min(box.right, w->clientArea.right);
  box.bottom = std::min(box.bottom, w->clientArea.bottom);
  SetMouseRange(self, &box);
}

void Window::SetMouseRangeToWindow(Instance * self) {
  auto * w = Of(self);
  if (self == DesktopWindow()) return SetMouseRangeToClient(self);
  // Covers the whole window, decorations included, in client coordinates; e.g. size 200 wide with
  // clientStart.x 4 gives -4..195.
  Box box{-w->clientStart.x, -w->clientStart.y, w->size.w - w->clientStart.x - 1, w->size.h - w->clientStart.y - 1};
  SetMouseRange(self, &box);
}

/* Acquisition for the window's current state: the pointer hidden and held in the client area
   while it succeeds, given back where it was when released. */
static bool PerformAcquisition(Instance * self, bool acquired) {
  // The pointer position is saved, then the pointer is moved to absPosition plus half the client
  // size, before the driver is asked. On success the pointer is bounded to the client area and
  // hidden (cursor -1). On release or refusal the range is freed, the cursor is reselected and the
  // pointer goes back to the saved spot.
  auto * app = App();
  auto * w = Window::Of(self);
  if (acquired) {
    Interface::GetMousePosition(InterfaceDriver(), &app->acquiredPosition.x, &app->acquiredPosition.y);
    Interface::SetMousePosition(InterfaceDriver(), w->absPosition.x + w->clientSize.w / 2,
                                w->absPosition.y + w->clientSize.h / 2);
  }
  bool ok = Interface::AcquireInput(InterfaceDriver(), w->rootWindow, acquired);
  if (ok) app->acquiredWindow = acquired ? self : nullptr;
  if (ok && acquired) {
    Window::SetMouseRangeToClient(self);
    Interface::SetMouseCursor(InterfaceDriver(), -1);
  } else {
    Window::FreeMouseRange(self);
    Window::SelectMouseCursor(self);
    /* Released, or refused: the pointer goes back where the operator left it (a refusal would
       otherwise leave it warped to the middle of the window). */
    Interface::SetMousePosition(InterfaceDriver(), app->acquiredPosition.x, app->acquiredPosition.y);
  }
  return ok;
}

bool Window::AcquireInput(Instance * self, bool acquired) {
  // Asking for the state already held succeeds without calling the driver.
  if (State(self, StateFlags::inputAcquired) == acquired) return true;
  if (!guiApp || !InterfaceDriver()) return false;
  auto * w = Of(self);
  // Only an active window, or a hidden one set to activate when it is created, acquires; any other
  // window returns true and is left unchanged.
  bool eligible = State(self, StateFlags::active) ||
                  (!State(self, StateFlags::shown) && w->creationActivation == CreationActivationOption::activate);
  if (!eligible) return true;
  bool ok = PerformAcquisition(self, acquired);
  // On failure the bit is set to the opposite of the request, which is the state it already held.
  SetState(self, StateFlags::inputAcquired, ok ? acquired : !acquired);
  return ok;
}

/* Redoes (or, going away, undoes) the acquisition of a window that holds the input. */
void AcquireWindowInput(Instance * self, bool state) {
  // Acts only for a window that has the inputAcquired bit or is recorded as acquiredWindow.
  if (!guiApp || !InterfaceDriver()) return;
  if (!Window::State(self, StateFlags::inputAcquired) && App()->acquiredWindow != self) return;
  PerformAcquisition(self, state);
}

}  // namespace zovra::gui
