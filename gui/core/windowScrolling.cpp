/* A window's virtual area, its scroll bars and its scroll position.
 *
 * The virtual area is what scrolling covers: computed from the children while automatic, or set
 * by the program (SetScrollArea). The bars' seen and total amounts follow the client size and
 * the virtual area; a bar is shown when it has more than one position, or always, disabled, with
 * `dontHideScroll`. A window without a bar on an axis clamps its position itself.
 */
#include <algorithm>

#include "gui/core/guiApplication.h"
#include "gui/core/skin.h"
#include "gui/core/windowControls.h"
#include "gui/core/windowInternal.h"
#include "gui/core/windowLayout.h"

namespace zovra::gui {

namespace {

using controls::ScrollBarAction;

/* The bars are the scroll bar module's: a window has bars only when it is registered. */
const ScrollBarCalls & Bars() {
  static const ScrollBarCalls none{};
  return windowControls.scrollBars ? *windowControls.scrollBars : none;
}
// Without a bar module a bar reports a single position, so every "more than one position" test
// below fails and no bar is counted as needed.
int Range(Instance * bar) { return Bars().range ? Bars().range(bar) : 1; }
int BarPosition(Instance * bar) { return Bars().position ? Bars().position(bar) : 0; }
void Act(Instance * bar, ScrollBarAction action, int position, uint32 key) {
  if (Bars().action) Bars().action(bar, action, position, key);
}

bool TextMode() { return guiApp && GuiApplication::Of(guiApp)->textMode; }
Class * CurrentSkin() { return guiApp ? GuiApplication::Of(guiApp)->currentSkin : nullptr; }
int VerticalSBW() { return CurrentSkin() ? Skin::VerticalSBW(CurrentSkin()) : 0; }
int HorizontalSBH() { return CurrentSkin() ? Skin::HorizontalSBH(CurrentSkin()) : 0; }
// Saturates a 64-bit value into the int range, so sums near the limits pin instead of wrapping:
// for example, INT32_MAX + 10 gives INT32_MAX.
int Clamp(int64 v) { return (int)std::clamp<int64>(v, INT32_MIN, INT32_MAX); }
bool Hidden(Instance * w) { return Window::Flag(w, WindowBits::hidden); }

/* The scroll steps, in text mode on the character grid. */
Point Steps(Instance * self) {
  // In text mode the steps are rounded down to the 8 by 16 character cell, with one cell at least:
  // x 20 becomes 16, x 5 becomes 8 (5 - 5 is 0, raised to 8), and y 40 becomes 32. Outside text
  // mode the final max only keeps zero or negative steps at 1.
  Point s = Window::Of(self)->scrollLineStep;
  if (TextMode()) {
    s.x = std::max(8, s.x - s.x % 8);
    s.y = std::max(16, s.y - s.y % 16);
  }
  return {std::max(1, s.x), std::max(1, s.y)};
}

// Rounds a positive value up to the next multiple of `step`, while zero, negatives and exact
// multiples stay as they are: 25 with step 8 gives 25 + 8 - 1 = 32. The 64-bit sum and Clamp keep
// values near INT32_MAX from wrapping.
int SnapUp(int v, int step) { return v > 0 && v % step ? Clamp((int64)v + step - v % step) : v; }

/* A child that moves with the scroll position. */
bool Scrolls(Instance * c) {
  // A child exempt on only one axis still scrolls; only one exempt on both, a non-client child or
  // a maximized child stays put.
  return !Window::Flag(c, WindowBits::nonClient) && Window::Of(c)->state != WindowState::maximized &&
         !(Window::Flag(c, WindowBits::dontScrollHorz) && Window::Flag(c, WindowBits::dontScrollVert));
}

/* Lays out again every child that scrolls; true when there was one. */
bool LayOutScrollingChildren(Instance * self) {
  bool any = false;
  for (auto * c = static_cast<Instance *>(Window::Of(self)->children.first); c;) {
    // The next link is read before the child is repositioned, so the walk does not rely on the
    // child's links after RepositionTo.
    Instance * next = Window::Of(c)->next;
    if (Scrolls(c)) {
      auto * cd = Window::Of(c);
      // The child's place is resolved again from its effective anchors and applied, rather than
      // offset by a scroll delta.
      Placement r = ResolveAnchorsOf(c, cd->effectiveAnchor, cd->effectiveSizeAnchor);
      RepositionTo(c, r.x, r.y, r.width, r.height, false, true, false, false, false);
      any = true;
    }
    c = next;
  }
  return any;
}

/* A position on an axis without a bar, kept inside the area and snapped. */
int ClampedPosition(int requested, int client, int virtualSize, int step, bool snap) {
  // The page is the client size, at least 1, rounded down to the step when snapping. The count of
  // positions is the area minus the page plus one, at least 1; a zero area uses the page itself,
  // so the count is 1 and the position 0. Example: client 100, area 250, step 16 with snapping
  // gives a page of 96 and 155 positions. A request of 40 snaps up to 48, and one of 200 is
  // clamped to 154, snaps up to 160 and is pulled back to 154.
  int page = std::max(client, 1);
  if (snap) page = std::max(1, page - page % step);
  int count = (int)std::max<int64>(1, (int64)(virtualSize ? virtualSize : page) - page + 1);
  int position = std::clamp(requested, 0, count - 1);
  if (snap) position = std::min(SnapUp(position, step), std::max(0, count - 1));
  return position;
}

void ApplyPosition(Instance * self, bool horizontal, int position, ScrollBarAction action, uint32 key) {
  auto * w = Window::Of(self);
  int & current = horizontal ? w->scroll.x : w->scroll.y;
  // An unchanged position sends no notice. The handlers get the unrounded position, and only the
  // stored value is rounded down to the text grid, so in text mode 17 is reported but 16 is kept.
  if (position == current) return;
  if (horizontal)
    Window::OnHScroll(self, (int)action, position, key);
  else
    Window::OnVScroll(self, (int)action, position, key);
  if (TextMode()) position = horizontal ? position - position % 8 : position - position % 16;
  current = position;
}

void SetBarAmounts(Instance * bar, int seen, int total) {
  if (Bars().setAmounts) Bars().setAmounts(bar, seen, total);
}

}  // namespace

void ComputeVirtualArea(Instance * self) {
  auto * w = Window::Of(self);
  // The area is left alone when the program set it (SetScrollArea), without an application, or
  // when the window has neither bar.
  if (Window::State(self, StateFlags::dontAutoScrollArea) || !guiApp || (!w->sbh && !w->sbv)) return;
  int64 mx = 0, my = 0;
  bool counted = false;
  for (auto * c = static_cast<Instance *>(w->children.first); c; c = Window::Of(c)->next) {
    auto * cd = Window::Of(c);
    // Only created, unhidden, client children marked to modify the area count, and a child exempt
    // from scrolling on either axis is left out.
    if (!Window::State(c, StateFlags::modifyVirtualArea) || Hidden(c) || !Window::State(c, StateFlags::created) ||
        Window::Flag(c, WindowBits::dontScrollHorz) || Window::Flag(c, WindowBits::dontScrollVert) ||
        Window::Flag(c, WindowBits::nonClient))
      continue;
    counted = true;
    const Anchor & a = cd->effectiveAnchor;
    // Children tied to the right or bottom edge follow the client and never widen the area. With
    // an offset left edge the position counts as it is, and with no left anchor a negative
    // position counts as 0: a child 100 wide at x -20 adds 80 in the first case and 100 in the
    // second. Other left anchor types add nothing.
    if (a.right.type == AnchorValueType::none) {
      if (a.left.type == AnchorValueType::offset)
        mx = std::max<int64>(mx, (int64)cd->position.x + cd->size.w);
      else if (a.left.type == AnchorValueType::none)
        mx = std::max<int64>(mx, (int64)std::max(cd->position.x, 0) + cd->size.w);
    }
    if (a.bottom.type == AnchorValueType::none) {
      if (a.top.type == AnchorValueType::offset)
        my = std::max<int64>(my, (int64)cd->position.y + cd->size.h);
      else if (a.top.type == AnchorValueType::none)
        my = std::max<int64>(my, (int64)std::max(cd->position.y, 0) + cd->size.h);
    }
  }
  // The area is kept only when the content overflows the client on some axis. For a 300 by 200
  // client and children reaching 250 by 400, it becomes 250 by 400 before snapping.
  if (counted && (w->clientSize.h < my || w->clientSize.w < mx)) {
    Point s = Steps(self);
    int x = Clamp(mx), y = Clamp(my);
    if (ScrollFlagsClass::snapX.Get(w->scrollFlags)) x = SnapUp(x, s.x);
    if (ScrollFlagsClass::snapY.Get(w->scrollFlags)) y = SnapUp(y, s.y);
    w->virtualArea = {x, y};
  } else if (w->virtualArea.w || w->virtualArea.h) {
    w->virtualArea = {0, 0};
    SetScrollPosition(self, 0, 0);
  }
}

// The usual refresh fits the bars again but does not lay the window out again.
void RefreshScrollBars(Instance * self) { RefreshScrollBars(self, true, false); }

void RefreshScrollBars(Instance * self, bool resizeBars, bool reposition) {
  auto * w = Window::Of(self);
  if (Window::State(self, StateFlags::destroyed)) return;
  int rw = w->virtualArea.w, rh = w->virtualArea.h;
  // A maximized active child covers the client, so the area counts as empty and nothing scrolls.
  if (w->activeChild && Window::Of(w->activeChild)->state == WindowState::maximized) rw = rh = 0;
  Instance *sbh = w->sbh, *sbv = w->sbv;
  bool toggleH = false, toggleV = false, barPositionChanged = false;
  if (CurrentSkin() && resizeBars) {
    Point start{0, 0};
    Size size = w->size, client = w->size;
    // SetWindowArea derives the client size from the whole window's size by removing the
    // decorations; the default body keeps the client equal to the window.
    Window::SetWindowArea(self, &start.x, &start.y, &size.w, &size.h, &client.w, &client.h);
    int cw = client.w, ch = client.h;
    if (!ScrollFlagsClass::dontHide.Get(w->scrollFlags)) {
      // Ranges and positions from before the refit let the bars be told afterwards when their
      // range changed.
      int rangeH = sbh ? Range(sbh) : 1, rangeV = sbv ? Range(sbv) : 1;
      int posH = sbh ? BarPosition(sbh) : 0, posV = sbv ? BarPosition(sbv) : 0;
      // The horizontal bar is fitted to the full client width first, and it takes its height from
      // the client only when it turned out to be needed.
      if (sbh) {
        SetBarAmounts(sbh, cw, rw);
        if (Range(sbh) > 1) ch -= HorizontalSBH();
      }
      if (sbv) {
        SetBarAmounts(sbv, ch, rh);
        // A needed vertical bar narrows the client, which can make the horizontal bar needed after
        // all; for instance, an area 195 wide fits a 200-wide client until a 16-wide vertical bar
        // leaves 184. When the horizontal bar just became needed, the height shrinks and the
        // vertical bar is fitted again.
        if (Range(sbv) > 1) {
          cw -= VerticalSBW();
          if (sbh) {
            bool before = Range(sbh) > 1;
            SetBarAmounts(sbh, cw, rw);
            if (!before && Range(sbh) > 1) {
              ch -= HorizontalSBH();
              SetBarAmounts(sbv, ch, rh);
            }
          }
        }
        // The setRange action carries the position held before the refit. The horizontal bar is
        // told only inside the vertical bar's branch.
        if (sbh && Range(sbh) != rangeH) Act(sbh, ScrollBarAction::setRange, posH, 0);
        if (Range(sbv) != rangeV) Act(sbv, ScrollBarAction::setRange, posV, 0);
      }
      // A toggle is due when the shown state disagrees with the need: hidden but with two or more
      // positions, or shown with fewer.
      if (sbh) toggleH = Hidden(sbh) == (Range(sbh) >= 2);
      if (sbv) toggleV = Hidden(sbv) == (Range(sbv) >= 2);
    } else {
      // With dontHide both bars always take their space, and a bar that has nothing to scroll is
      // disabled instead of hidden.
      if (sbv) cw -= VerticalSBW();
      if (sbh) ch -= HorizontalSBH();
      for (Instance * bar : {sbh, sbv}) {
        if (!bar) continue;
        bool horizontal = bar == sbh;
        if (Bars().setSeenAndTotal) Bars().setSeenAndTotal(bar, horizontal ? cw : ch, horizontal ? rw : rh);
        Window::disabled.Set(bar, Range(bar) < 2);
      }
      // In this mode a toggle only ever shows a hidden bar.
      toggleH = sbh && Hidden(sbh);
      toggleV = sbv && Hidden(sbv);
    }
    // Bars wider than the window could leave a negative client, which is stored as 0.
    w->clientSize = {std::max(cw, 0), std::max(ch, 0)};
    if (toggleH || toggleV) {
      if (reposition) {
        // The window is laid out again at its own place and size, so that its content follows the
        // new client. OnResize runs under the positioning state and is skipped when already
        // positioning, so it is not entered twice.
        RepositionTo(self, w->position.x, w->position.y, w->size.w, w->size.h, false, true, false, false, false);
        if (!Window::State(self, StateFlags::positioning)) {
          Window::SetState(self, StateFlags::positioning, true);
          Window::OnResize(self, w->clientSize.w, w->clientSize.h);
          Window::SetState(self, StateFlags::positioning, false);
        }
      }
      // Setting visible to the current hidden value flips the bar's state.
      if (toggleH) Window::visible.Set(sbh, Hidden(sbh));
      if (toggleV) Window::visible.Set(sbv, Hidden(sbv));
    }
  }
  // The scroll area is never smaller than the client on either axis.
  w->scrollArea = {std::max(w->clientSize.w, w->virtualArea.w), std::max(w->clientSize.h, w->virtualArea.h)};
  // One page step of a bar equals the client's extent on its axis.
  if (sbh && Bars().setPageStep) Bars().setPageStep(sbh, w->clientSize.w);
  if (sbv && Bars().setPageStep) Bars().setPageStep(sbv, w->clientSize.h);
  Point s = Steps(self);
  for (bool horizontal : {true, false}) {
    Instance * bar = horizontal ? sbh : sbv;
    int current = horizontal ? w->scroll.x : w->scroll.y;
    int position;
    // On an axis with a bar, the bar's position wins; on an axis without one, the current position
    // is clamped into the new area. Only a difference coming from a bar marks children for layout.
    if (bar) {
      position = BarPosition(bar);
      if (position != current) barPositionChanged = true;
    } else {
      position = horizontal ? ClampedPosition(current, w->clientSize.w, w->virtualArea.w, s.x,
                                              ScrollFlagsClass::snapX.Get(w->scrollFlags))
                            : ClampedPosition(current, w->clientSize.h, w->virtualArea.h, s.y,
                                              ScrollFlagsClass::snapY.Get(w->scrollFlags));
    }
    ApplyPosition(self, horizontal, position, ScrollBarAction::setRange, 0);
  }
  // Bars not placed by anchors run along the bottom and right edges of the client, 64-bit sums
  // saturating, and are fitted again after they move.
  if (sbh && !Window::State(sbh, StateFlags::anchored)) {
    RepositionTo(sbh, w->clientStart.x, Clamp((int64)w->clientStart.y + w->clientSize.h), w->clientSize.w,
                 HorizontalSBH(), false, false, false, true, false);
    if (resizeBars) SetBarAmounts(sbh, w->clientSize.w, rw);
  }
  if (sbv && !Window::State(sbv, StateFlags::anchored)) {
    RepositionTo(sbv, Clamp((int64)w->clientStart.x + w->clientSize.w), w->clientStart.y, VerticalSBW(),
                 w->clientSize.h, false, false, false, true, false);
    if (resizeBars) SetBarAmounts(sbv, w->clientSize.h, rh);
  }
  // Children are laid out again only when a bar moved the position or a bar toggled; a position
  // clamped on an axis without a bar does not count.
  if (barPositionChanged || toggleH || toggleV) LayOutScrollingChildren(self);
}

void SetScrollArea(Instance * self, int width, int height, bool snapToStep) {
  auto * w = Window::Of(self);
  // Snapping applies only on the axes whose snap flag is set, and only when the caller asks for
  // it.
  if (snapToStep) {
    Point s = Steps(self);
    if (ScrollFlagsClass::snapX.Get(w->scrollFlags)) width = SnapUp(width, s.x);
    if (ScrollFlagsClass::snapY.Get(w->scrollFlags)) height = SnapUp(height, s.y);
  }
  w->virtualArea = {width, height};
  // A positive size stops ComputeVirtualArea from overwriting it, while 0 by 0 hands the area back
  // to the automatic computation.
  Window::SetState(self, StateFlags::dontAutoScrollArea, height > 0 || width > 0);
  RefreshScrollBars(self, true, true);
}

void SetScrollPosition(Instance * self, int x, int y) {
  auto * w = Window::Of(self);
  Point s = Steps(self);
  // With a bar the request goes to the bar through its action call; without one it is clamped to
  // the area and applied directly.
  if (w->sbh)
    Act(w->sbh, ScrollBarAction::setPosition, x, 0);
  else
    ApplyPosition(
        self, true,
        ClampedPosition(x, w->clientSize.w, w->virtualArea.w, s.x, ScrollFlagsClass::snapX.Get(w->scrollFlags)),
        ScrollBarAction::setPosition, 0);
  if (w->sbv)
    Act(w->sbv, ScrollBarAction::setPosition, y, 0);
  else
    ApplyPosition(
        self, false,
        ClampedPosition(y, w->clientSize.h, w->virtualArea.h, s.y, ScrollFlagsClass::snapY.Get(w->scrollFlags)),
        ScrollBarAction::setPosition, 0);
  // The caret is updated here only when some axis has no bar, since ScrollBarNotify updates it for
  // changes that come from a bar.
  if (!w->sbh || !w->sbv) Window_UpdateCaret(self);
}

/* The NotifyScrolling of a window's own bars, run on the window. A range change only repaints,
   so that a refresh never enters the layout again. */
void ScrollBarNotify(Instance * self, Instance * bar, controls::ScrollBarAction action, int position, uint32 key) {
  auto * w = Window::Of(self);
  // A range change repaints at most once, and only when some child scrolls; it never lays children
  // out again.
  if (action == ScrollBarAction::setRange) {
    for (auto * c = static_cast<Instance *>(w->children.first); c; c = Window::Of(c)->next)
      if (Scrolls(c)) {
        Window_Update(self, nullptr);
        break;
      }
  } else if (bar == w->sbh || bar == w->sbv) {
    bool horizontal = bar == w->sbh;
    int before = horizontal ? w->scroll.x : w->scroll.y;
    ApplyPosition(self, horizontal, position, action, key);
    // Children are laid out again and the window repainted only when the position really changed
    // and at least one child scrolls.
    if ((horizontal ? w->scroll.x : w->scroll.y) != before && LayOutScrollingChildren(self)) Window_Update(self, nullptr);
  }
  Window_UpdateCaret(self);
}

void ShrinkParentArea(Instance * self) {
  auto * w = Window::Of(self);
  Instance * parent = w->parent;
  // Only fixed-border client children that scroll on both axes matter, inside a live parent.
  if (!parent || Window::State(parent, StateFlags::destroyed) || !Window::Flag(self, BorderBitsClass::fixed) ||
      Window::Flag(self, WindowBits::dontScrollHorz) || Window::Flag(self, WindowBits::dontScrollVert) ||
      Window::Flag(self, WindowBits::nonClient))
    return;
  auto * p = Window::Of(parent);
  // The parent must compute its own area, and that area must be non-zero on both axes. The parent
  // is then laid out again in place.
  if (Window::State(parent, StateFlags::dontAutoScrollArea) || !p->virtualArea.w || !p->virtualArea.h) return;
  RepositionTo(parent, p->position.x, p->position.y, p->size.w, p->size.h, false, true, true, false, false);
}

}  // namespace zovra::gui
