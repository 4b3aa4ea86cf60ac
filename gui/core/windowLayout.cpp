/* Window layout: a place and size resolved from the effective anchor pair against the parent's
 * client area, the decorations and the limits, then stored with everything that follows from it
 * (client area, scroll area, absolute position, clipping, the children) and applied (child layout,
 * OnResize and OnPosition, the root window and its display).
 *
 * Sizes and positions come from outside data (settings, forms): every sum is made in 64 bits and
 * clamped back to int, fractions are clamped before they are converted, and tiling and cascading
 * count at least one client, so no anchor makes the layout divide by zero or wrap.
 */
#include <algorithm>
#include <cmath>

#include "graphics/display.h"
#include "gui/core/guiApplication.h"
#include "gui/core/interface.h"
#include "gui/core/skin.h"
#include "gui/core/windowControls.h"
#include "gui/core/windowInternal.h"
#include "gui/core/windowLayout.h"

namespace zovra::gui {

namespace {

// RepositionTo compares scrolledPosition.x with this value and does not invalidate an old place in
// the parent while it holds, since a window never laid out there has no place to redraw.
constexpr int unplacedMarker = INT32_MIN; /* scrolledPosition.x before the first layout in a new parent */
// StoreGeometry passes depth + 1 to each child and stops descending once depth reaches this value,
// so its recursion is at most 256 levels deep.
constexpr int maxLayoutDepth = 256;       /* nesting of children laid out again; deeper ones keep their place */

// Reads the fixed border bit from the window flags; RepositionTo and ResolveAnchorsOf use it for
// framed windows.
bool Framed(Instance * self) { return Window::Flag(self, BorderBitsClass::fixed); }
bool TextMode() { return guiApp && GuiApplication::Of(guiApp)->textMode; }

// Sums made in 64 bits come back saturated, not wrapped: Clamp(int64(3000000000)) gives INT32_MAX.
int Clamp(int64 v) { return (int)std::clamp<int64>(v, INT32_MIN, INT32_MAX); }
// NaN becomes 0 and infinities saturate, so a division or percent gone wrong still yields a usable
// int.
int Clamp(double v) {
  if (std::isnan(v)) return 0;
  return (int)std::clamp<double>(v, INT32_MIN, INT32_MAX);
}
// Floor and ceil keep negatives on the grid: AlignDown(-3, 8) is -8, AlignDown(13, 8) is 8, and
// AlignUp(13, 8) is 16. The callers here pass only 8 or 16 as step.
int AlignDown(int v, int step) { return Clamp((int64)std::floor((double)v / step) * step); }
int AlignUp(int v, int step) { return Clamp((int64)std::ceil((double)v / step) * step); }

// With no application or no skin, both scroll bar sizes are 0, so every bar adjustment below adds
// or removes nothing.
Class * CurrentSkin() { return guiApp ? GuiApplication::Of(guiApp)->currentSkin : nullptr; }
int VerticalSBW() { return CurrentSkin() ? Skin::VerticalSBW(CurrentSkin()) : 0; }
int HorizontalSBH() { return CurrentSkin() ? Skin::HorizontalSBH(CurrentSkin()) : 0; }

// Without the scroll bar controls every bar reports range 1, which StoreGeometry treats as a bar
// that needs no room.
int ScrollBarRange(Instance * bar) { return windowControls.scrollBars ? windowControls.scrollBars->range(bar) : 1; }

// Any type but none counts as set, including middleRelative, cascade and the tiled types.
bool Set(AnchorValueType t) { return t != AnchorValueType::none; }
// A null window counts as not visible, so an absent scroll bar adds no room.
bool Visible(Instance * w) { return w && !Window::Flag(w, WindowBits::hidden); }

/* What a root's back buffer holds: the whole window, or, where the system draws the frame, the
   system's client area: the menu bar, the client area, the visible scroll bars and the status
   bar (DisplayOffset puts the client area within it). */
Size BackBufferSize(Instance * self) {
  // Example: client 400x300 with a menu bar, a status bar and both bars visible at 16 pixels gives
  // 416 x (300+25+18+16) = 416x359.
  auto * w = Window::Of(self);
  if (!Window::State(self, StateFlags::nativeDecorations) || !w->systemHandle) return w->size;
  int64 width = w->clientSize.w, height = w->clientSize.h;
  if (Window::Flag(self, WindowBits::hasMenuBar)) height += 25;
  if (w->statusBar) height += 18;
  if (Visible(w->sbv)) width += VerticalSBW();
  if (Visible(w->sbh)) height += HorizontalSBH();
  return {Clamp(width), Clamp(height)};
}

/* The edge an anchor value gives, from the near side; fractions to the nearest, halves away. */
int NearEdge(const AnchorValue & v, int64 reference) {
  // Offsets are taken as given. Relative values use std::round, so 0.25 of 250 (62.5) gives 63.
  // Every other type gives 0, and with reference 0 a relative edge is also 0.
  if (v.type == AnchorValueType::offset) return v.distance;
  if (v.type == AnchorValueType::relative) return Clamp(std::round((double)v.percent * reference));
  return 0;
}

/* The far edge (right or bottom) measured from the near side; false when there is none. */
bool FarEdge(const AnchorValue & v, int64 reference, double * edge) {
  // Examples: offset 20 against 800 gives 780. Relative 0.25 against 250 gives trunc(187.5) = 187.
  // On false, *edge is left unchanged.
  if (v.type == AnchorValueType::offset)
    *edge = (double)(reference - v.distance);
  else if (v.type == AnchorValueType::relative)
    *edge = std::trunc((1.0 - v.percent) * reference);
  else
    return false;
  return true;
}

/* The free part of the parent for tiled and cascaded clients: tool bars along its edges are left
   out, and room taken by its visible scroll bars is given back. */
void FreeArea(Instance * parent, int * cw, int * ch, int * tx, int * ty) {
  // A child wider than tall counts as a horizontal bar, any other as a vertical one. Only bars
  // lying wholly in the outer quarter of an edge move that edge. Example: ch 600 gives top 150 and
  // bottom 450. A bar at y 0 with height 30 sets ty to 30, and one at y 580 cuts ch to 580,
  // leaving 550.
  int top = *ch / 4, bottom = *ch - *ch / 4, left = *cw / 4, right = *cw - *cw / 4;
  // Counts the links walked and stops at maxChainSteps.
  int steps = 0;
  for (auto * c = static_cast<Instance *>(Window::Of(parent)->children.first); c && steps < maxChainSteps;
       c = Window::Of(c)->next, steps++) {
    // The clients being tiled and hidden children never shrink the free area.
    if (Window::Flag(c, WindowBits::isActiveClient) || !Visible(c)) continue;
    auto * cd = Window::Of(c);
    if (cd->size.w > cd->size.h) {
      int end = Clamp((int64)cd->position.y + cd->size.h);
      if (end < top)
        *ty = std::max(*ty, end);
      else if (cd->position.y > bottom)
        *ch = std::min(*ch, cd->position.y);
    } else {
      int end = Clamp((int64)cd->position.x + cd->size.w);
      if (end < left)
        *tx = std::max(*tx, end);
      else if (cd->position.x > right)
        *cw = std::min(*cw, cd->position.x);
    }
  }
  *ch -= *ty;
  *cw -= *tx;
  auto * p = Window::Of(parent);
  // The parent's client size already excludes its visible bars, so their room is added back for
  // the clients to use.
  if (Visible(p->sbv)) *cw = Clamp((int64)*cw + VerticalSBW());
  if (Visible(p->sbh)) *ch = Clamp((int64)*ch + HorizontalSBH());
}

/* Tiling: clientIndex's cell among n = visible, non-minimized clients (at least one). */
void Tile(Instance * self, bool vertical, int cw, int ch, int tx, int ty, int * x, int * y, int * width, int * height) {
  // The parent's counts give n, raised to at least 1, and a row is kept free for minimized clients
  // when there are any.
  auto * p = Window::Of(Window::Of(self)->parent);
  int n = std::max(1, p->visibleClientCount - p->minimizedClientCount);
  if (p->minimizedClientCount > 0) ch -= TextMode() ? 16 : 24;
  // Example with n = 6: a is 2. Horizontal tiling gives 3 rows and 2 columns; vertical tiling
  // gives 2 rows and 3 columns.
  int a = std::max(1, (int)std::floor(std::sqrt((double)n)));
  int rows = vertical ? a : n / a, cols = vertical ? n / a : a;
  rows = std::max(rows, 1);
  cols = std::max(cols, 1);
  // Cells the grid lacks go to the last rem columns, one extra row each. Example with n = 5: a 2x2
  // grid and rem 1. Indices 0 and 1 fill column 0, which has 2 rows, and indices 2 to 4 fill
  // column 1, which has 3 rows.
  int rem = n - rows * cols;
  // A negative clientIndex is treated as 0.
  int k = std::max(0, Window::Of(self)->clientIndex);
  int column, row, perColumn;
  if (rem == 0 || k < (cols - rem) * rows) {
    column = k / rows;
    row = k % rows;
    perColumn = rows;
  } else {
    int j = k - (cols - rem) * rows;
    column = (cols - rem) + j / (rows + 1);
    row = j % (rows + 1);
    perColumn = rows + 1;
  }
  // The products are made in 64 bits and divided last, so a cell's right edge equals the next
  // cell's left edge and no pixels are lost between cells.
  int64 left = tx + (int64)cw * column / cols, right = tx + (int64)cw * (column + 1) / cols;
  int64 top = ty + (int64)ch * row / perColumn, bottom = ty + (int64)ch * (row + 1) / perColumn;
  // In text mode every cell edge snaps down to the 8x16 character grid.
  if (TextMode()) {
    left = AlignDown(Clamp(left), 8);
    right = AlignDown(Clamp(right), 8);
    top = AlignDown(Clamp(top), 16);
    bottom = AlignDown(Clamp(bottom), 16);
  }
  *x = Clamp(left);
  *y = Clamp(top);
  *width = Clamp(right - left);
  *height = Clamp(bottom - top);
}

/* The window that decides the monitor of a root window's work area. */
Instance * MonitorWindow(Instance * self) {
  // A shown window picks its own monitor. One whose master is the desktop follows the desktop's
  // active child. Any other follows its master's root window, or itself when it has no master.
  auto * w = Window::Of(self);
  if (Window::State(self, StateFlags::shown)) return self;
  if (w->master == DesktopWindow()) return Window::Of(DesktopWindow())->activeChild;
  Instance * root = w->master ? Window::Of(w->master)->rootWindow : nullptr;
  return root ? root : self;
}

// The limit is in parent coordinates and the box in window coordinates. Subtracting `at` converts
// between them: a limit right of 100 with at.x 80 caps box.right at 20.
Box ClipTo(Box box, const Box * limit, Point at) {
  if (!limit) return box;
  box.left = std::max(box.left, limit->left - at.x);
  box.top = std::max(box.top, limit->top - at.y);
  box.right = std::min(box.right, limit->right - at.x);
  box.bottom = std::min(box.bottom, limit->bottom - at.y);
  return box;
}

}  // namespace

// Turns the anchor pair into x, y and the outer width and height. The size is first taken to
// client size, limited, offered to OnResizing and grown back by the decorations; the place is then
// found and offered to OnMoving.
Placement ResolveAnchorsOf(Instance * self, const Anchor & A, const SizeAnchor & S) {
  auto * w = Window::Of(self);
  Instance * P = w->parent ? w->parent : DesktopWindow();
  // With no parent to measure against, offsets are used as given (relative edges give 0) and the
  // size comes straight from S.
  if (!P || P == self) return {NearEdge(A.left, 0), NearEdge(A.top, 0), S.size.w, S.size.h};
  auto * p = Window::Of(P);
  /* A window's own scroll bars stand along its client area's bottom and right edges, where the
     scrolling code puts them: a pass over the children must not place them by their anchors. */
  if ((self == p->sbh || self == p->sbv) && !Window::State(self, StateFlags::anchored)) {
    // The horizontal bar sits under the client area at its full width; the vertical one sits to
    // the right of it at full height.
    if (self == p->sbh)
      return {p->clientStart.x, Clamp((int64)p->clientStart.y + p->clientSize.h), p->clientSize.w, HorizontalSBH()};
    return {Clamp((int64)p->clientStart.x + p->clientSize.w), p->clientStart.y, VerticalSBW(), p->clientSize.h};
  }
  // Only a window in the normal state gets the size limits and the OnResizing and OnMoving hooks.
  bool normal = w->state == WindowState::normal;
  // pw and ph are the references for anchors; cw and ch are the room for cascading and tiling.
  int pw = p->clientSize.w, cw = pw, ph = p->clientSize.h, ch = ph;
  int64 x = NearEdge(A.left, 0), y = NearEdge(A.top, 0);
  int64 width = S.size.w, height = S.size.h;
  int ox = 0, oy = 0, tx = 0, ty = 0;

  // A root measures against its monitor's screen area. The origin offsets ox and oy apply only on
  // an axis anchored by offsets on both sides or left unset.
  if (w->rootWindow == self && InterfaceDriver()) {
    Box box{0, 0, pw - 1, ph - 1};
    Interface::GetScreenArea(InterfaceDriver(), MonitorWindow(self), &box);
    if ((A.left.type == AnchorValueType::offset && A.right.type == AnchorValueType::offset) ||
        A.left.type == AnchorValueType::none) {
      ox = box.left;
      pw = cw = Clamp((int64)box.right - box.left + 1);
    }
    if ((A.top.type == AnchorValueType::offset && A.bottom.type == AnchorValueType::offset) ||
        A.top.type == AnchorValueType::none) {
      oy = box.top;
      ph = ch = Clamp((int64)box.bottom - box.top + 1);
    }
  }
  // Non-client children measure against the parent's whole size. Unframed children of a scrolling
  // parent measure against its scroll area, but cw and ch keep the visible client size.
  if (Window::Flag(self, WindowBits::nonClient)) {
    pw = cw = p->size.w;
    ph = ch = p->size.h;
  } else if (!Framed(self)) {
    if (p->scrollArea.w && !Window::Flag(self, WindowBits::dontScrollHorz)) pw = p->scrollArea.w;
    if (p->scrollArea.h && !Window::Flag(self, WindowBits::dontScrollVert)) ph = p->scrollArea.h;
  }
  cw = std::max(cw, w->decorationMinimum.w);
  ch = std::max(ch, w->decorationMinimum.h);
  pw = std::max(pw, w->decorationMinimum.w);
  ph = std::max(ph, w->decorationMinimum.h);

  // Left-anchored positions round up to the character grid; right-only ones round down.
  if (TextMode()) {
    if (!Set(A.left.type) && Set(A.right.type))
      x = AlignDown(Clamp(x), 8);
    else if (Set(A.left.type))
      x = AlignUp(Clamp(x), 8);
    if (!Set(A.top.type) && Set(A.bottom.type))
      y = AlignDown(Clamp(y), 16);
    else if (Set(A.top.type))
      y = AlignUp(Clamp(y), 16);
  }
  // A root with system decorations that is not yet shown is placed before GetDecorationsSize is
  // asked. Sizes below 1 are passed as 1.
  if (Window::State(self, StateFlags::nativeDecorations) && w->systemHandle && InterfaceDriver() &&
      !Window::State(self, StateFlags::shown))
    Interface::PositionRootWindow(InterfaceDriver(), self, Clamp(x), Clamp(y), std::max(1, w->size.w),
                                  std::max(1, w->size.h), true, true);

  int ex = 0, ey = 0;
  Window::GetDecorationsSize(self, &ex, &ey);

  // This relies on cascade and the tiled types coming after the other types in AnchorValueType.
  bool tiling = (int)A.left.type >= (int)AnchorValueType::cascade;
  bool hasRight = false, hasBottom = false;
  double rx = 0, by = 0;
  // A tiled or cascaded window that is minimized or maximized is placed by its plain anchors like
  // any other.
  if (!tiling || !normal) {
    // A client-sized request is made an outer size here. The subtraction after this branch then
    // makes width the client width in every branch.
    if (S.isClientW) width += ex;
    if (S.isClientH) height += ey;
    if (A.left.type == AnchorValueType::offset || A.left.type == AnchorValueType::relative)
      x = NearEdge(A.left, pw);
    else
      hasRight = FarEdge(A.right, pw, &rx);
    if (A.top.type == AnchorValueType::offset || A.top.type == AnchorValueType::relative)
      y = NearEdge(A.top, ph);
    else
      hasBottom = FarEdge(A.bottom, ph, &by);
    /* Both edges set: a relative far edge measures from pw (ph) like an offset one, so that a
       scrolling parent gives both the same reference. */
    if (Set(A.left.type) && Set(A.right.type)) {
      double r =
          A.right.type == AnchorValueType::relative ? (1.0 - A.right.percent) * pw : (double)pw - A.right.distance;
      width = std::max<int64>(0, (int64)Clamp(std::trunc(r + 0.5)) - x);
    }
    if (Set(A.top.type) && Set(A.bottom.type)) {
      double b =
          A.bottom.type == AnchorValueType::relative ? (1.0 - A.bottom.percent) * ph : (double)ph - A.bottom.distance;
      height = std::max<int64>(0, (int64)Clamp(std::trunc(b + 0.5)) - y);
    }
  } else {
    // Cascading and tiling measure the free area, not pw and ph.
    FreeArea(P, &cw, &ch, &tx, &ty);
    if (A.left.type == AnchorValueType::cascade) {
      // Example: a free area of 1000x600 gives 800x480, decorations included.
      width = (int64)(cw * 0.8);
      height = (int64)(ch * 0.8);
    } else {
      int tw, th, tlx, tly;
      Tile(self, A.left.type == AnchorValueType::vTiled, cw, ch, tx, ty, &tlx, &tly, &tw, &th);
      x = tlx;
      y = tly;
      width = tw;
      height = th;
    }
  }
  width -= ex;
  height -= ey;

  int iw = Clamp(width), ih = Clamp(height);
  if (normal) {
    // Sizing by client or between both edges never gives 0. The maximum is applied last, so it
    // wins over a larger minimum.
    bool bothH = Set(A.left.type) && Set(A.right.type), bothV = Set(A.top.type) && Set(A.bottom.type);
    iw = std::max(iw, S.isClientW || bothH ? 1 : 0);
    ih = std::max(ih, S.isClientH || bothV ? 1 : 0);
    iw = std::min(std::max(iw, w->minClientSize.w), w->maxClientSize.w);
    ih = std::min(std::max(ih, w->minClientSize.h), w->maxClientSize.h);
    // When the virtual area outgrows the client and the bar exists, the bar's room is taken out
    // before OnResizing sees the size and given back afterwards. A veto from OnResizing keeps the
    // current client size.
    bool roomV = (S.isClientW || iw == 0 || bothH) && w->virtualArea.h > ih && w->sbv;
    bool roomH = (S.isClientH || ih == 0 || bothV) && w->virtualArea.w > iw && w->sbh;
    if (roomV && iw) iw -= VerticalSBW();
    if (roomH && ih) ih -= HorizontalSBH();
    if (!Window::OnResizing(self, &iw, &ih)) {
      iw = w->clientSize.w;
      ih = w->clientSize.h;
    }
    if (roomV) iw = Clamp((int64)iw + VerticalSBW());
    if (roomH) ih = Clamp((int64)ih + HorizontalSBH());
    iw = std::max(iw, w->decorationMinimum.w);
    ih = std::max(ih, w->decorationMinimum.h);
  } else {
    iw = std::max(iw, 0);
    ih = std::max(ih, 0);
  }
  // Adds the decorations back, so iw and ih are outer sizes from here on.
  iw = Clamp((int64)iw + ex);
  ih = Clamp((int64)ih + ey);
  if (TextMode()) {
    iw = AlignDown(iw, 8);
    ih = AlignDown(ih, 16);
  }

  if (tiling && normal && A.left.type == AnchorValueType::cascade) {
    if (p->minimizedClientCount > 0) ch -= TextMode() ? 16 : 24;
    // m is how many cascade steps fit. In graphics mode the windows spread evenly over the free
    // room: if m is 4, then cnt is 4 and sx is 200/3, and clientIndex 5 wraps to j = 1, giving x =
    // 66 + tx. In text mode the step snaps to the grid.
    int m = (int)std::min(((int64)ch - ih) / CASCADE_SPACE, ((int64)cw - iw) / CASCADE_SPACE);
    int j;
    double sx, sy;
    if (!TextMode()) {
      int cnt = std::max(m, 2);
      sx = ((double)cw - iw) / (cnt - 1);
      sy = ((double)ch - ih) / (cnt - 1);
      j = std::max(0, w->clientIndex) % cnt;
    } else {
      m = std::max(m, 1);
      int cnt = m + 1;
      sx = AlignDown(Clamp(((int64)cw - iw) / m), 8);
      sy = AlignDown(Clamp(((int64)ch - ih) / m), 16);
      j = std::max(0, w->clientIndex) % cnt;
    }
    x = Clamp(std::trunc(sx * j)) + (int64)tx;
    y = Clamp(std::trunc(sy * j)) + (int64)ty;
  } else if (!tiling) {
    // Example for an unset left edge: pw 800, iw 300 and horz.distance 0 give 400 - 150 = 250. An
    // edge set by offset or relative value was already resolved and takes none of these branches.
    if (A.left.type == AnchorValueType::none && !hasRight)
      x = (int64)A.horz.distance + pw / 2 - iw / 2;
    else if (A.left.type == AnchorValueType::middleRelative && !hasRight)
      x = Clamp(std::trunc((A.horz.percent + 0.5) * pw - iw / 2));
    else if (hasRight)
      x = Clamp(std::trunc(rx - iw));
    if (A.top.type == AnchorValueType::none && !hasBottom)
      y = (int64)A.vert.distance + ph / 2 - ih / 2;
    else if (A.top.type == AnchorValueType::middleRelative && !hasBottom)
      y = Clamp(std::trunc((A.vert.percent + 0.5) * ph - ih / 2));
    else if (hasBottom)
      y = Clamp(std::trunc(by - ih));
  }
  // A veto from OnMoving keeps the current position.
  int ix = Clamp(x), iy = Clamp(y);
  if (normal && !Window::OnMoving(self, &ix, &iy, iw, ih)) {
    ix = w->position.x;
    iy = w->position.y;
  }
  if (TextMode()) {
    ix = AlignDown(ix, 8);
    iy = AlignDown(iy, 16);
  }
  if (Window::State(self, StateFlags::anchored) && Framed(self) && Window::Flag(self, WindowBits::isActiveClient))
    Window::SetState(self, StateFlags::anchored, false);
  // Adds the monitor origin found for roots, which is 0 for every other window.
  return {Clamp((int64)ix + ox), Clamp((int64)iy + oy), iw, ih};
}

// Writes the given place and size and recomputes what follows from them. Children are stored again
// at their own recorded geometry, not re-resolved from anchors, with their bars refreshed.
void StoreGeometry(Instance * self, int x, int y, int width, int height, bool updateParentArea, bool updateScrollBars,
                   int depth) {
  auto * w = Window::Of(self);
  Instance * parent = w->parent;
  w->position = {x, y};
  // SetWindowArea receives pointers to clientStart, size and clientSize, starting from the origin
  // and the full size.
  w->size = w->clientSize = {width, height};
  w->scrolledPosition = w->position;
  bool nonClient = Window::Flag(self, WindowBits::nonClient);
  if (parent && !nonClient) {
    if (!Window::Flag(self, WindowBits::dontScrollHorz))
      w->scrolledPosition.x = Clamp((int64)x - Window::Of(parent)->scroll.x);
    if (!Window::Flag(self, WindowBits::dontScrollVert))
      w->scrolledPosition.y = Clamp((int64)y - Window::Of(parent)->scroll.y);
  }
  w->clientStart = {0, 0};
  Window::SetWindowArea(self, &w->clientStart.x, &w->clientStart.y, &w->size.w, &w->size.h, &w->clientSize.w,
                        &w->clientSize.h);
  ComputeVirtualArea(self);
  if (updateParentArea && parent) ShrinkParentArea(self);
  // When the bars are not refreshed they keep their range, and a bar that is shown (range above 1
  // or dontHide) takes its room from the client size, never below 0.
  if (updateScrollBars) {
    RefreshScrollBars(self);
  } else if (CurrentSkin()) {
    /* The bars keep their ranges: the client area leaves them their room. */
    bool dontHide = ScrollFlagsClass::dontHide.Get(w->scrollFlags);
    if (w->sbv && (dontHide || ScrollBarRange(w->sbv) > 1))
      w->clientSize.w = std::max(0, w->clientSize.w - VerticalSBW());
    if (w->sbh && (dontHide || ScrollBarRange(w->sbh) > 1))
      w->clientSize.h = std::max(0, w->clientSize.h - HorizontalSBH());
  }
  w->scrollArea = {std::max(w->clientSize.w, w->virtualArea.w), std::max(w->clientSize.h, w->virtualArea.h)};
  // Example: parent at absolute (100,50) with clientStart (4,24) and a child scrolled to (10,10)
  // gives (114,84), before any offset from the driver.
  w->absPosition = w->scrolledPosition;
  if (parent) {
    if (InterfaceDriver()) Interface::OffsetWindow(InterfaceDriver(), self, &w->absPosition.x, &w->absPosition.y);
    auto * p = Window::Of(parent);
    int64 ax = (int64)w->absPosition.x + p->absPosition.x + (nonClient ? 0 : p->clientStart.x);
    int64 ay = (int64)w->absPosition.y + p->absPosition.y + (nonClient ? 0 : p->clientStart.y);
    w->absPosition = {Clamp(ax), Clamp(ay)};
  }
  // SetBox receives the unclipped window area; the stored one is clipped afterwards by clipLimit.
  w->windowArea = {0, 0, Clamp((int64)w->size.w - 1), Clamp((int64)w->size.h - 1)};
  Window::SetBox(self, w->windowArea);
  w->windowArea = ClipTo(w->windowArea, w->clipLimit, w->scrolledPosition);
  Point clientAt{Clamp((int64)w->scrolledPosition.x + w->clientStart.x),
                 Clamp((int64)w->scrolledPosition.y + w->clientStart.y)};
  w->clientArea =
      ClipTo({0, 0, Clamp((int64)w->clientSize.w - 1), Clamp((int64)w->clientSize.h - 1)}, w->clipLimit, clientAt);
  // Children pass false for updateParentArea, so only the top call shrinks its parent's area.
  if (depth < maxLayoutDepth) {
    for (auto * c = static_cast<Instance *>(w->children.first); c; c = Window::Of(c)->next) {
      auto * cd = Window::Of(c);
      StoreGeometry(c, cd->position.x, cd->position.y, cd->size.w, cd->size.h, false, true, depth + 1);
    }
  }
  Window_UpdateCaret(self);
}

// Returns false for a destroyed window, for a nested call made while positioning, and for a root
// whose display was not resized or could not be.
bool RepositionTo(Instance * self, int x, int y, int width, int height, bool force, bool processAnchors,
                  bool updateScrollBars, bool thisOnly, bool changeRootWindow) {
  auto * w = Window::Of(self);
  if (Window::State(self, StateFlags::destroyed)) return false;
  // force makes the window count as moved and resized, so the hooks run even at an unchanged
  // place.
  bool moved = force || w->position.x != x || w->position.y != y;
  bool resized = force || w->size.w != width || w->size.h != height;
  Size oldClient = w->clientSize;
  bool isRoot = w->rootWindow == self;
  // The old place is invalidated before StoreGeometry overwrites windowArea and scrolledPosition.
  if (!isRoot && w->display && w->parent && w->scrolledPosition.x != unplacedMarker) {
    /* The place the window leaves, its window area moved into the parent's client coordinates
       (a non-client child's position counts from the parent's corner). */
    const Point start = Window::Flag(self, WindowBits::nonClient) ? Window::Of(w->parent)->clientStart : Point{0, 0};
    // Example: a non-client child at (0,0) with parent clientStart (4,24) covers from (-4,-24) in
    // client coordinates; Invalidate later adds clientStart back.
    const int64 dx = (int64)w->scrolledPosition.x - start.x, dy = (int64)w->scrolledPosition.y - start.y;
    Box covered{Clamp(w->windowArea.left + dx), Clamp(w->windowArea.top + dy), Clamp(w->windowArea.right + dx),
                Clamp(w->windowArea.bottom + dy)};
    Window_Update(w->parent, &covered);
  }
  StoreGeometry(self, x, y, width, height, true, updateScrollBars, 0);
  if (!isRoot && w->display) Window_Update(self, nullptr); /* and the place it takes */
  bool clientResized = force || oldClient.w != w->clientSize.w || oldClient.h != w->clientSize.h;
  // A nested call still stores its geometry but skips the hooks and children below.
  if (Window::State(self, StateFlags::positioning)) return false;
  Window::SetState(self, StateFlags::positioning, true);
  bool created = Created(self);
  if (clientResized) {
    if (!thisOnly) {
      Window::UpdateNonClient(self);
      if (processAnchors) {
        // next is read first because repositioning a child can run handlers. Normal children with
        // only left and top offsets keep their place.
        for (auto * c = static_cast<Instance *>(w->children.first); c;) {
          Instance * next = Window::Of(c)->next;
          auto * cd = Window::Of(c);
          const Anchor & a = cd->effectiveAnchor;
          bool plain = a.left.type == AnchorValueType::offset && a.top.type == AnchorValueType::offset &&
                       a.right.type == AnchorValueType::none && a.bottom.type == AnchorValueType::none;
          if (Created(c) && (!plain || cd->state != WindowState::normal)) {
            Placement r = ResolveAnchorsOf(c, cd->effectiveAnchor, cd->effectiveSizeAnchor);
            RepositionTo(c, r.x, r.y, r.width, r.height, true, true, true, false, true);
          }
          c = next;
        }
      }
    }
    if (created) Window::OnResize(self, w->clientSize.w, w->clientSize.h);
  }
  if (created && (moved || clientResized))
    Window::OnPosition(self, w->position.x, w->position.y, w->clientSize.w, w->clientSize.h);
  bool result = true;
  // Roots other than the desktop and 3D windows also move their system window and resize their
  // display.
  if (isRoot && self != DesktopWindow() && !Window::State(self, StateFlags::is3D)) {
    if (w->systemHandle && (moved || resized) && changeRootWindow && InterfaceDriver() && created)
      Interface::PositionRootWindow(InterfaceDriver(), self, w->absPosition.x, w->absPosition.y, w->size.w, w->size.h,
                                    moved, resized);
    if (w->display && created) {
      // An unresized display leaves the result false. With manageDisplay the width and height are
      // recorded only when the resize succeeds.
      if (!resized) {
        result = false;
      } else if (Window::State(self, StateFlags::manageDisplay)) {
        const Size back = BackBufferSize(self);
        result = zovra::gfx::Display_Resize(w->display, back.w, back.h);
        if (result) {
          zovra::gfx::Display::Of(w->display)->width = back.w;
          zovra::gfx::Display::Of(w->display)->height = back.h;
        }
      }
      if (resized) Window::SetState(self, StateFlags::backStale, true);
      Window_Update(self, nullptr);
    } else if (!w->display) {
      result = false;
    }
    // Without a display the system window is placed here, since the earlier call needs a
    // display-less case too; UpdateRootWindow runs either way.
    if (w->systemHandle && changeRootWindow && InterfaceDriver() && created) {
      if ((moved || resized) && !w->display)
        Interface::PositionRootWindow(InterfaceDriver(), self, w->absPosition.x, w->absPosition.y, w->size.w, w->size.h,
                                      moved, resized);
      Interface::UpdateRootWindow(InterfaceDriver(), self);
    }
  }
  Window::SetState(self, StateFlags::positioning, false);
  return result;
}

// changeRootWindow is false, so neither PositionRootWindow nor UpdateRootWindow is called. force
// is false, so an unchanged place and size runs no hooks.
void Window::ExternalPosition(Instance * self, int x, int y, int width, int height) {
  RepositionTo(self, x, y, width, height, false, true, true, false, false);
}

void ResolveAnchors(Instance *) {}

// Resolves the effective anchors with ResolveAnchorsOf and passes every flag through to
// RepositionTo.
void Reposition(Instance * self, bool force, bool processAnchors, bool updateScrollBars, bool thisOnly,
                bool changeRootWindow) {
  auto * w = Window::Of(self);
  Placement r = ResolveAnchorsOf(self, w->effectiveAnchor, w->effectiveSizeAnchor);
  RepositionTo(self, r.x, r.y, r.width, r.height, force, processAnchors, updateScrollBars, thisOnly, changeRootWindow);
}

}  // namespace zovra::gui
