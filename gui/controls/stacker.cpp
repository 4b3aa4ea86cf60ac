/* Stacker's membership, layout, end buttons and scrolling. Layout runs from each change of a
 * child's membership, visibility or size and from each resize of the stacker; setting a child's
 * anchor may come back here through the child's resize, so a walk holds its children and works on
 * a copy of the list.
 */
#include "gui/controls/stacker.h"

#include <algorithm>
#include <vector>

#include "graphics/graphicsResources.h"
#include "gui/controls/repButton.h"
#include "gui/core/control.h"
#include "object/containers/array.h"

namespace zovra::gui::controls {

namespace {

using zovra::com::Array;

// Pixels each end-button click moves the scroll position along the stacking axis.
constexpr int scrollStep = 16;

// Rewrites the whole bits word with only this one field changed, so the other switches keep their
// values.
void SetBit(Instance * self, const BitField & bit, bool on) {
  Stacker::Of(self)->bits = (uint32)bit.Set(Stacker::Of(self)->bits, on);
}

// Any direction other than horizontal stacks vertically.
bool Horizontal(Instance * self) { return Stacker::Of(self)->direction == ScrollDirection::horizontal; }

/* The body a class's table holds for a window slot, unless it is `own` (no recursion into us). */
template <typename Result, typename... Args>
Result Base(const VirtualMethod<Result(Instance *, Args...)> & method, Instance * self,
            Result (*own)(Instance *, Args...), Args... args) {
  const auto body = method.Of(Window::_class);
  // An empty slot, or one that holds this same override, gives the empty-slot result instead of a
  // call, so an override never calls itself.
  if (!body || body == own) return com::EmptySlotResult<Result>();
  return body(self, args...);
}

// A raw view of the array's storage, or null without an array; callers read it again after each
// membership change rather than keeping it.
Instance ** Items(Instance * self) {
  Instance * a = Stacker::Of(self)->controls;
  return a ? reinterpret_cast<Instance **>(Array::Of(a)->array) : nullptr;
}

// Finds the child by pointer identity, or gives -1. With no array, Count is 0, so the loop never
// runs and the null from Items is never read.
int IndexOf(Instance * self, Instance * child) {
  Instance ** items = Items(self);
  const int n = Stacker::Count(self);
  for (int i = 0; i < n; i++)
    if (items[i] == child) return i;
  return -1;
}

/* Takes `child` out of the list and lets go of it. */
void Unstack(Instance * self, Instance * child) {
  const int i = IndexOf(self, child);
  if (i < 0) return;
  auto * d = Stacker::Of(self);
  // Array_Remove takes the address of the element slot, which is why the index is looked up first.
  zovra::com::Array_Remove(d->controls, reinterpret_cast<zovra::com::IteratorPointer *>(&Items(self)[i]));
  // The flipper holds no reference, so it is cleared here; the next walk then does no flip.
  if (d->flipper == child) d->flipper = nullptr;
  // Drops the reference that was taken when the child was stacked.
  eInstance_DecRef(child);
}

/* The stacked children, each held while a walk runs. */
struct Snapshot {
  std::vector<Instance *> items;
  // Copies the pointers and takes a reference on each. A child that a re-entrant layout unstacks
  // or destroys (anchor set, then child resize, then OnChildResized) still stays valid for the
  // rest of this walk.
  explicit Snapshot(Instance * self) {
    const int n = Stacker::Count(self);
    items.assign(Items(self), Items(self) + n);
    for (Instance * c : items) eInstance_IncRef(c);
  }
  // The references go when Layout's scope ends, after all of its steps.
  ~Snapshot() {
    for (Instance * c : items) eInstance_DecRef(c);
  }
  Snapshot(const Snapshot &) = delete;
  Snapshot & operator=(const Snapshot &) = delete;
};

// Only client windows that are visible and not destroyed take room; the others keep their anchors
// untouched.
bool Placed(Instance * child) {
  return !Window::Flag(child, WindowBits::nonClient) && Window::visible.Get(child) && !Destroyed(child);
}

// An anchor value that fixes an edge `distance` pixels from that side of the parent.
AnchorValue Offset(int distance) {
  AnchorValue v{};
  v.type = AnchorValueType::offset;
  v.distance = distance;
  return v;
}

/* The edge of `a` a walk sets: the near one (left or top) or the far one (right or bottom). */
AnchorValue & Edge(Anchor & a, bool horizontal, bool farEnd) {
  if (horizontal) return farEnd ? a.right : a.left;
  return farEnd ? a.bottom : a.top;
}

// Changes only the one edge of a copy of the anchor. When that edge is already an offset at `pos`,
// the set is skipped, because setting an anchor can resize the child and come back into Layout.
void AnchorEdge(Instance * child, bool horizontal, bool farEnd, int pos) {
  Anchor a = Window::Of(child)->anchor;
  AnchorValue & e = Edge(a, horizontal, farEnd);
  if (e.type == AnchorValueType::offset && e.distance == pos) return;
  e = Offset(pos);
  Window::anchor.Set(child, a);
}

// The component along the stacking axis: width or x when horizontal, height or y otherwise.
int Along(Size s, bool horizontal) { return horizontal ? s.w : s.h; }
int Along(Point p, bool horizontal) { return horizontal ? p.x : p.y; }

/* An end button that gets disabled while drawn pressed is released outside itself: no click. */
void Disable(Instance * button, bool off) {
  if (!button) return;
  Window::disabled.Set(button, off);
  if (off && Button::Of(button)->state == ButtonState::down) Window::OnLeftButtonUp(button, -1, 0, 0);
}

void UpdateEndButtons(Instance * self) {
  auto * d = Stacker::Of(self);
  auto * w = Window::Of(self);
  const bool h = Horizontal(self);
  const int scroll = Along(w->scroll, h);
  // Disabling a pressed button releases it and may run code that destroys the stacker. The hold
  // keeps it valid, and the next line checks Destroyed before it touches the second button.
  HeldInstance hold(self);
  Disable(d->previousButton, scroll == 0);
  // Next is disabled once the view reaches the scroll area's end: with scroll 40, client 200 and
  // area 240, 240 >= 240, so it is disabled.
  if (!Destroyed(self)) Disable(d->nextButton, scroll + Along(w->clientSize, h) >= Along(w->scrollArea, h));
}

void ShowEndButtons(Instance * self, bool show) {
  auto * d = Stacker::Of(self);
  // Sets visibility only where it differs, so repeated layouts cause no visibility changes.
  for (Instance * b : {d->previousButton, d->nextButton})
    if (b && Window::visible.Get(b) != show) Window::visible.Set(b, show);
}

void Layout(Instance * self, int width, int height) {
  // Anchors each placed child at a running position along the axis, then may fit the stacker's own
  // length, then sets the scroll area and end buttons. `width`/`height` are the length that the
  // content is compared against for scrolling.
  if (!Live(self)) return;
  // Anchor and size sets below can run code that would otherwise free the stacker mid-walk.
  HeldInstance hold(self);
  auto * d = Stacker::Of(self);
  const bool h = Horizontal(self);
  const bool reverse = Stacker::Bit(self, StackerBits::reverse);
  Snapshot snap(self);
  const std::vector<Instance *> & c = snap.items;
  const int n = (int)c.size();
  Instance * flipper = d->flipper;

  /* The walk starts at the first child; `reverse` only turns the anchored edge round, so the
     first child sits at the far end's margin. */
  int pos = d->margin;
  bool forward = true, flipped = false;
  // `i` steps by +1 or -1, and the walk ends when `i` leaves 0..n-1.
  for (int i = 0; i >= 0 && i < n; i += forward ? 1 : -1) {
    Instance * child = c[i];
    // After the flip, the walk goes backward from the last child and stops at the flipper, so the
    // flipper is anchored only once. With margin 0, gap 5 and children A(10) F(20) B(30) C(40): A
    // is near at 0, F is near at 15; then C is far at 0 and B is far at 45, and the walk stops at
    // F with pos 80.
    if (flipped && child == flipper) break;
    if (!Placed(child)) continue;
    // The far edge is used when exactly one of `flipped` and `reverse` holds.
    AnchorEdge(child, h, flipped != reverse, pos);
    // After the last child, pos stands one gap past its end.
    pos += Along(Window::Of(child)->size, h) + d->gap;
    if (child == flipper && !flipped) {
      flipped = true;
      forward = !forward;
      pos = d->margin;
      i = forward ? -1 : n; /* the loop's step lands on the other end */
    }
  }
  // In the example above, F's far edge goes at 80, so F spans from 15 at the near side to 80 from
  // the far side.
  if (flipped && Stacker::Bit(self, StackerBits::flipSpring) && Placed(flipper))
    AnchorEdge(flipper, h, !reverse, pos);

  if (Destroyed(self)) return;
  // Only without a flip. The length is margin + children + gaps + margin + decorations: with
  // margin 4, gap 5 and children 10 and 20, pos is 44 and the length is 44 - 5 + 4 = 43 plus
  // decorations.
  if (!flipped && Stacker::Bit(self, StackerBits::autoSize)) {
    auto * w = Window::Of(self);
    Size size = w->size;
    const int decorations = Along(w->size, h) - Along(w->clientSize, h);
    (h ? size.w : size.h) = pos - d->gap + d->margin + decorations;
    // While this flag is set, OnResize and OnChildResized skip layout, so the self-resize starts
    // no nested walk.
    d->autoSizing = true;
    Window::size.Set(self, size);
    d->autoSizing = false;
  }

  const bool scrollable = Stacker::Bit(self, StackerBits::scrollable);
  // The content needs scrolling when pos (trailing gap included) is longer than the given length;
  // only the axis component of the scroll area is set.
  if (scrollable && pos > (h ? width : height)) {
    Window::scrollArea.Set(self, h ? Size{pos, 0} : Size{0, pos});
    if (Stacker::Bit(self, StackerBits::endButtons)) ShowEndButtons(self, true);
  } else {
    ShowEndButtons(self, false);
    Window::scrollArea.Set(self, Size{0, 0});
  }
  if (scrollable && !Destroyed(self)) {
    // Setting each own child's anchor to its present value has the window core place it again
    // under the new scroll area; children whose parent has changed are skipped.
    for (Instance * child : c)
      if (Placed(child) && Window::Of(child)->parent == self) Window::anchor.Set(child, Window::Of(child)->anchor);
    UpdateEndButtons(self);
  }
}

void LayoutNow(Instance * self) {
  // Uses the stacker's full size, not its client size.
  Size s = Window::Of(self)->size;
  Layout(self, s.w, s.h);
}

/* A new layout, as a size set to itself gives one. */
void Relayout(Instance * self) {
  // Setting the size can run code that destroys the stacker before LayoutNow.
  HeldInstance hold(self);
  Window::size.Set(self, Window::Of(self)->size);
  LayoutNow(self);
}

void Step(Instance * self, int delta) {
  auto * w = Window::Of(self);
  const bool h = Horizontal(self);
  Point scroll = w->scroll;
  (h ? scroll.x : scroll.y) += delta;
  Window::scroll.Set(self, scroll);
}

/* The end buttons' clicks, run on the stacker. */
bool PreviousClicked(Instance * self, Instance *, int, int, uint32) {
  HeldInstance hold(self);
  auto * d = Stacker::Of(self);
  Step(self, -scrollStep);
  // Scrolling may destroy the stacker, and then neither button is touched.
  if (Destroyed(self)) return false;
  // Moving back leaves room ahead, so next is enabled; previous is disabled once the start is
  // reached.
  if (Along(Window::Of(self)->scroll, Horizontal(self)) <= 0) Disable(d->previousButton, true);
  Disable(d->nextButton, false);
  Relayout(self);
  return false;
}
bool NextClicked(Instance * self, Instance *, int, int, uint32) {
  HeldInstance hold(self);
  auto * d = Stacker::Of(self);
  Step(self, scrollStep);
  if (Destroyed(self)) return false;
  auto * w = Window::Of(self);
  const bool h = Horizontal(self);
  // The same end test as UpdateEndButtons.
  if (Along(w->scroll, h) + Along(w->clientSize, h) >= Along(w->scrollArea, h)) Disable(d->nextButton, true);
  Disable(d->previousButton, false);
  Relayout(self);
  return false;
}

Instance * NewEndButton(Instance * self, bool next) {
  // Null when the RepButton class isn't registered or New fails; Dress, ShowEndButtons and Disable
  // all accept a null button.
  if (!RepButton::_class) return nullptr;
  Instance * b = RepButton::New();
  if (!b) return nullptr;
  // The stacker's own reference, released in Destruct.
  eInstance_IncRef(b);
  // Non-client, so OnChildAddedOrRemoved never stacks it; it stays hidden until a layout shows it.
  Window::nonClient.Set(b, true);
  Window::visible.Set(b, false);
  Window::parent.Set(b, self);
  // With the stacker as master, the click handlers below get the stacker as `self`.
  Window::master.Set(b, self);
  Button::bevelOver.Set(b, true);
  Button::keyRepeat.Set(b, true);
  Button::opacity.Set(b, 0);
  RepButton::delay0.Set(b, 0.1);
  Button::NotifyClicked.SetOn(b, next ? NextClicked : PreviousClicked);
  return b;
}

void Dress(Instance * button, const char * fileName, Anchor anchor) {
  // The bitmap is set only when BitmapResource is registered; the anchor is set in every case.
  if (!button) return;
  if (zovra::gfx::BitmapResource::_class) {
    Instance * bitmap = zovra::gfx::BitmapResource::New();
    zovra::gfx::BitmapResource::fileName.Set(bitmap, fileName);
    Button::bitmap.Set(button, bitmap);
  }
  Window::anchor.Set(button, anchor);
}

// Pins each button 2 pixels from three sides at its own end of the axis. Only OnPostCreate runs
// this, so a later direction change leaves the buttons as dressed.
void DressEndButtons(Instance * self) {
  auto * d = Stacker::Of(self);
  Anchor prev{}, next{};
  if (Horizontal(self)) {
    prev.left = prev.top = prev.bottom = Offset(2);
    next.top = next.right = next.bottom = Offset(2);
    Dress(d->previousButton, "<:zovra>elements/arrowLeft.png", prev);
    Dress(d->nextButton, "<:zovra>elements/arrowRight.png", next);
  } else {
    prev.left = prev.top = prev.right = Offset(2);
    next.left = next.right = next.bottom = Offset(2);
    Dress(d->previousButton, "<:zovra>elements/arrowUp.png", prev);
    Dress(d->nextButton, "<:zovra>elements/arrowDown.png", next);
  }
}

/* ---- Window slots ---- */

bool Stacker_OnCreate(Instance * self) {
  // Holds back layout while the children are created with the stacker; OnPostCreate clears the bit
  // and lays out once.
  SetBit(self, StackerBits::holdChildMonitoring, true);
  return Base(Window::OnCreate, self, Stacker_OnCreate);
}

void Stacker_OnResize(Instance * self, int width, int height) {
  Base(Window::OnResize, self, Stacker_OnResize, width, height);
  // No layout while held back, or while an autoSize layout is resizing the stacker itself.
  if (Stacker::Bit(self, StackerBits::holdChildMonitoring) || Stacker::Of(self)->autoSizing) return;
  Layout(self, width, height);
}

bool Stacker_OnPostCreate(Instance * self) {
  HeldInstance hold(self);
  // The base runs first, then the bit is cleared and one layout is run with the client size.
  const bool ok = Base(Window::OnPostCreate, self, Stacker_OnPostCreate);
  SetBit(self, StackerBits::holdChildMonitoring, false);
  Size client = Window::Of(self)->clientSize;
  Stacker_OnResize(self, client.w, client.h);
  if (!Destroyed(self)) DressEndButtons(self);
  return ok;
}

void Stacker_OnChildAddedOrRemoved(Instance * self, Instance * child, bool removed) {
  Base(Window::OnChildAddedOrRemoved, self, Stacker_OnChildAddedOrRemoved, child, removed);
  // Non-client children, such as the end buttons, are never stacked.
  if (!child || Window::Flag(child, WindowBits::nonClient)) return;
  auto * d = Stacker::Of(self);
  if (!d->controls) return;
  const bool stackerGoing = Destroyed(self);
  if (removed) {
    // A removed child is unstacked if it is destroyed, unless the stacker is going too (then
    // Destruct releases it), or if it now has another parent.
    if ((Destroyed(child) && !stackerGoing) || Window::Of(child)->parent != self) Unstack(self, child);
  } else if (IndexOf(self, child) < 0 && Window::Of(child)->parent == self && !Destroyed(child) &&
             (Created(child) || (!Created(self) && Window::State(child, StateFlags::autoCreate)))) {
    // The list's reference, dropped in Unstack.
    eInstance_IncRef(child);
    zovra::com::Array_Add(d->controls, zovra::com::Element_FromPointer(child));
  }
  // Runs for both adds and removes, and also for changes that were not stacked.
  if (!Stacker::Bit(self, StackerBits::holdChildMonitoring)) LayoutNow(self);
}

void Stacker_OnChildVisibilityToggled(Instance * self, Instance * child, bool visible) {
  Base(Window::OnChildVisibilityToggled, self, Stacker_OnChildVisibilityToggled, child, visible);
  if (!Stacker::Bit(self, StackerBits::holdChildMonitoring)) LayoutNow(self);
}

void Stacker_OnChildResized(Instance * self, Instance * child, int x, int y, int w, int h) {
  Base(Window::OnChildResized, self, Stacker_OnChildResized, child, x, y, w, h);
  // Skips the resizes that an autoSize layout's own size set causes.
  if (!Stacker::Bit(self, StackerBits::holdChildMonitoring) && !Stacker::Of(self)->autoSizing) LayoutNow(self);
}

/* Any other change of the scroll position sets the end buttons again. */
void ScrollMoved(Instance * self) {
  auto * d = Stacker::Of(self);
  // Without end buttons, scrolling touches neither of them.
  if (!Stacker::Bit(self, StackerBits::endButtons)) return;
  // Both are enabled first, so UpdateEndButtons decides each one from the new position alone.
  Disable(d->previousButton, false);
  Disable(d->nextButton, false);
  UpdateEndButtons(self);
}
void Stacker_OnVScroll(Instance * self, int action, int position, uint32 key) {
  Base(Window::OnVScroll, self, Stacker_OnVScroll, action, position, key);
  ScrollMoved(self);
}
void Stacker_OnHScroll(Instance * self, int action, int position, uint32 key) {
  Base(Window::OnHScroll, self, Stacker_OnHScroll, action, position, key);
  ScrollMoved(self);
}

// Room is kept for the buttons only when both switches are on, even if the content fits.
bool EndButtonsRoom(Instance * self) {
  return Stacker::Bit(self, StackerBits::scrollable) && Stacker::Bit(self, StackerBits::endButtons);
}

void Stacker_GetDecorationsSize(Instance * self, int * w, int * h) {
  Base(Window::GetDecorationsSize, self, Stacker_GetDecorationsSize, w, h);
  if (!EndButtonsRoom(self)) return;
  auto * d = Stacker::Of(self);
  const bool horizontal = Horizontal(self);
  // 8 pixels plus each button's length along the axis: two 16-pixel buttons add 40 to the width
  // when horizontal.
  int room = 8;
  for (Instance * b : {d->previousButton, d->nextButton})
    if (b) room += Along(Window::Of(b)->size, horizontal);
  *(horizontal ? w : h) += room;
}

void Stacker_SetWindowArea(Instance * self, int * x, int * y, int * w, int * h, int * cw, int * ch) {
  Base(Window::SetWindowArea, self, Stacker_SetWindowArea, x, y, w, h, cw, ch);
  if (!EndButtonsRoom(self)) return;
  auto * d = Stacker::Of(self);
  const bool horizontal = Horizontal(self);
  // The client area starts past the previous button plus 4 pixels of space.
  const int shift = (d->previousButton ? Along(Window::Of(d->previousButton)->size, horizontal) : 0) + 4;
  int room = 8;
  for (Instance * b : {d->previousButton, d->nextButton})
    if (b) room += Along(Window::Of(b)->size, horizontal);
  /* A skin's area already leaves the room (it asks GetDecorationsSize); the bare window's not. */
  if (horizontal) {
    *x += shift;
    // Trimmed only when both pointers are given, and never below 0: with w 200 and 16-pixel
    // buttons, cw becomes at most 160.
    if (cw && w) *cw = std::max(0, std::min(*cw, *w - room));
  } else {
    *y += shift;
    if (ch && h) *ch = std::max(0, std::min(*ch, *h - room));
  }
}

/* ---- Properties ---- */

void SetDirection(Instance * self, ScrollDirection v) { Stacker::Of(self)->direction = v; }
// The direction, gap, margin and flipper setters only store the value; it takes effect at the next
// layout.
ScrollDirection GetDirection(Instance * self) { return Stacker::Of(self)->direction; }
void SetGap(Instance * self, int v) { Stacker::Of(self)->gap = v; }
int GetGap(Instance * self) { return Stacker::Of(self)->gap; }
void SetMargin(Instance * self, int v) { Stacker::Of(self)->margin = v; }
int GetMargin(Instance * self) { return Stacker::Of(self)->margin; }
// A flipper that isn't stacked never matches in the walk, so no flip happens.
void SetFlipper(Instance * self, Instance * v) { Stacker::Of(self)->flipper = v; }
Instance * GetFlipper(Instance * self) { return Stacker::Of(self)->flipper; }
// Read-only: membership changes only through children being added or removed.
Instance * GetControls(Instance * self) { return Stacker::Of(self)->controls; }

template <const BitField & bit>
void SetSwitch(Instance * self, bool v) {
  SetBit(self, bit, v);
}
template <const BitField & bit>
bool GetSwitch(Instance * self) {
  return Stacker::Bit(self, bit);
}

void SetScrollable(Instance * self, bool v) {
  // An unchanged value does nothing; otherwise OnResize lays out unless layout is held back.
  if (Stacker::Bit(self, StackerBits::scrollable) == v) return;
  SetBit(self, StackerBits::scrollable, v);
  Size client = Window::Of(self)->clientSize;
  Stacker_OnResize(self, client.w, client.h);
}

void SetAutoSize(Instance * self, bool v) {
  SetBit(self, StackerBits::autoSize, v);
  // Turning autoSize off leaves modifyVirtualArea as it is.
  if (v) Window::modifyVirtualArea.Set(self, false);
}

void SetEndButtons(Instance * self, bool v) {
  SetBit(self, StackerBits::endButtons, v);
  // When not scrollable, visibility waits for the next layout.
  if (Stacker::Bit(self, StackerBits::scrollable)) ShowEndButtons(self, v);
}

/* ---- Methods ---- */

Instance * GetNextStackedItemEntry(Instance * self, Instance * current, bool previous, Class * filter) {
  // Adapters that give the runtime's method table the static members.
  return Stacker::GetNextStackedItem(self, current, previous, filter);
}
void MakeControlVisibleEntry(Instance * self, Instance * control) { Stacker::MakeControlVisible(self, control); }
void DestroyChildrenEntry(Instance * self) { Stacker::DestroyChildren(self); }

}  // namespace

int Stacker::Count(Instance * self) {
  Instance * a = Of(self)->controls;
  // 0 when there is no array.
  return a ? (int)Array::Of(a)->count : 0;
}

Instance * Stacker::At(Instance * self, int index) {
  // Null for an index out of range.
  return index >= 0 && index < Count(self) ? Items(self)[index] : nullptr;
}

Instance * Stacker::GetNextStackedItem(Instance * self, Instance * current, bool previous, Class * filter) {
  std::vector<Instance *> eligible;
  const int n = Count(self);
  for (int i = 0; i < n; i++) {
    Instance * c = Items(self)[i];
    // Only client children that are created and visible can be chosen.
    if (Window::Flag(c, WindowBits::nonClient) || !Created(c) || !Window::visible.Get(c)) continue;
    if (filter && !eClass_IsDerived(c->_class, filter)) continue;
    eligible.push_back(c);
  }
  if (eligible.empty()) return nullptr;
  // True when exactly one of `previous` and `reverse` holds.
  const bool backward = previous != Bit(self, StackerBits::reverse);
  const int m = (int)eligible.size();
  if (!current) return backward ? eligible.back() : eligible.front();
  /* The position of `current` among all stacked children decides what follows it, eligible or not. */
  const int at = IndexOf(self, current);
  // A `current` that isn't stacked is treated as no current.
  if (at < 0) return backward ? eligible.back() : eligible.front();
  if (backward) {
    // With stacked A B C D, eligible A C D and current B: forward gives C, backward gives A.
    // Forward from D finds nothing after it and wraps to A.
    for (int k = m - 1; k >= 0; k--)
      if (IndexOf(self, eligible[k]) < at) return eligible[k];
    return eligible.back();
  }
  for (int k = 0; k < m; k++)
    if (IndexOf(self, eligible[k]) > at) return eligible[k];
  return eligible.front();
}

void Stacker::MakeControlVisible(Instance * self, Instance * control) {
  if (!control) return;
  const bool h = Horizontal(self);
  auto * cw = Window::Of(control);
  auto * w = Window::Of(self);
  const int p = Along(cw->position, h), s = Along(cw->size, h);
  const int v = Along(w->scroll, h), c = Along(w->clientSize, h);
  // Returns when the control, with 15 pixels each side, lies strictly inside the view.
  if (p - 15 > v && p + s + 15 < v + c) return;
  int target = p;
  // Centres a control shorter than the view, offset by 8 pixels: with c 200, s 40, p 300 and v 0,
  // target = 300 - 88 = 212. A control that is not shorter is brought to the view's start.
  if (s < c) target -= (p - 15 <= v) ? (c - s - 16) / 2 : (c - s + 16) / 2;
  Point scroll = w->scroll;
  (h ? scroll.x : scroll.y) = std::max(0, target);
  HeldInstance hold(self);
  Window::scroll.Set(self, scroll);
  if (!Destroyed(self)) Relayout(self);
}

void Stacker::DestroyChildren(Instance * self) {
  HeldInstance hold(self);
  if (Live(self)) {
    /* Each child is asked once: one whose OnClose refuses stays stacked, and the walk goes on. */
    std::vector<Instance *> asked;
    for (;;) {
      Instance * next = nullptr;
      const int n = Count(self);
      for (int i = 0; i < n && !next; i++) {
        Instance * c = Items(self)[i];
        if (Live(c) && std::find(asked.begin(), asked.end(), c) == asked.end()) next = c;
      }
      if (!next) break;
      asked.push_back(next);
      // The reference keeps every asked pointer valid while the `find` calls compare it; all of
      // them are released after the walk.
      eInstance_IncRef(next);
      Window::Destroy(next, 0);
      // The walk stops once a child's destruction takes the stacker down.
      if (Destroyed(self)) break;
    }
    for (Instance * c : asked) eInstance_DecRef(c);
    return;
  }
  // When not live, children are unstacked from the end and destroyed directly. The extra reference
  // keeps each one across Unstack, which drops the list's reference.
  while (Count(self) > 0) {
    Instance * c = Items(self)[Count(self) - 1];
    eInstance_IncRef(c);
    Unstack(self, c);
    Window::Destroy(c, 0);
    eInstance_DecRef(c);
  }
}

bool Stacker::Construct(Instance * self) {
  auto * d = Of(self);
  // The array class is found by name in the stacker class's module; without it construction fails.
  Class * arrayClass = eSystem_FindClass(self->_class->module, "zovra::com::Array<zovra::gui::Window>");
  d->controls = arrayClass ? eInstance_New(arrayClass) : nullptr;
  if (!d->controls) return false;
  // The stacker's reference on the list, released in Destruct.
  eInstance_IncRef(d->controls);
  d->gap = 5;
  d->direction = ScrollDirection::vertical;
  // End buttons are on by default, and either button may be null.
  SetBit(self, StackerBits::endButtons, true);
  d->previousButton = NewEndButton(self, false);
  d->nextButton = NewEndButton(self, true);
  return true;
}

void Stacker::Destruct(Instance * self) {
  auto * d = Of(self);
  if (Instance * a = d->controls) {
    while (Count(self) > 0) Unstack(self, Items(self)[Count(self) - 1]);
    d->controls = nullptr;
    eInstance_DecRef(a);
  }
  for (Instance ** b : {&d->previousButton, &d->nextButton}) {
    if (!*b) continue;
    // Each field is cleared before its reference is dropped, so no code reached by that release
    // sees the old pointer.
    Instance * held = *b;
    *b = nullptr;
    eInstance_DecRef(held);
  }
}

void Stacker::Describe(ClassBuilder<Stacker> & c) {
  // All data members are private; the properties below are the way in.
  c.Member("bits", "zovra::gui::controls::StackerBits", &Data::bits, privateAccess);
  c.Member("direction", "zovra::gui::controls::ScrollDirection", &Data::direction, privateAccess);
  c.Member("gap", "int", &Data::gap, privateAccess);
  c.Member("margin", "int", &Data::margin, privateAccess);
  c.Member("controls", "zovra::com::Array<zovra::gui::Window>", &Data::controls, privateAccess);
  c.Member("flipper", "zovra::gui::Window", &Data::flipper, privateAccess);
  c.Member("previousButton", "zovra::sys::RepButton", &Data::previousButton, privateAccess);
  c.Member("nextButton", "zovra::sys::RepButton", &Data::nextButton, privateAccess);
  c.Member("autoSizing", "bool", &Data::autoSizing, privateAccess);
  c.Override(Window::OnCreate, Stacker_OnCreate);
  c.Override(Window::OnPostCreate, Stacker_OnPostCreate);
  c.Override(Window::OnResize, Stacker_OnResize);
  c.Override(Window::OnVScroll, Stacker_OnVScroll);
  c.Override(Window::OnHScroll, Stacker_OnHScroll);
  c.Override(Window::OnChildAddedOrRemoved, Stacker_OnChildAddedOrRemoved);
  c.Override(Window::OnChildVisibilityToggled, Stacker_OnChildVisibilityToggled);
  c.Override(Window::OnChildResized, Stacker_OnChildResized);
  c.Override(Window::GetDecorationsSize, Stacker_GetDecorationsSize);
  c.Override(Window::SetWindowArea, Stacker_SetWindowArea);
  c.Method("zovra::gui::Window GetNextStackedItem(zovra::gui::Window current, bool previous, subclass(zovra::gui::Window) filter)",
           GetNextStackedItemEntry);
  c.Method("void MakeControlVisible(zovra::gui::Window control)", MakeControlVisibleEntry);
  c.Method("void DestroyChildren(void)", DestroyChildrenEntry);
  c.Property<SetDirection, GetDirection>(direction);
  c.Property<SetGap, GetGap>(gap);
  // Switches that store their bit with no layout use the generic setter; the others have their own
  // setters that act on the change.
  c.Property<SetSwitch<StackerBits::reverse>, GetSwitch<StackerBits::reverse>>(reverse);
  c.Property<SetScrollable, GetSwitch<StackerBits::scrollable>>(scrollable);
  c.Property<nullptr, GetControls>(controls);
  c.Property<SetFlipper, GetFlipper>(flipper);
  c.Property<SetSwitch<StackerBits::flipSpring>, GetSwitch<StackerBits::flipSpring>>(flipSpring);
  c.Property<SetAutoSize, GetSwitch<StackerBits::autoSize>>(autoSize);
  c.Property<SetMargin, GetMargin>(margin);
  c.Property<SetEndButtons, GetSwitch<StackerBits::endButtons>>(endButtons);
}

// Registers the bit class together with the stacker.
bool RegisterStackerModule(Module * module) { return RegisterRuntimeClasses<StackerBits, Stacker>(module); }

}  // namespace zovra::gui::controls
