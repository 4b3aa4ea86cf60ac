/* PaneSplitter's anchoring of itself and its panes, its fraction mode and its drag. */
#include "gui/controls/paneSplitter.h"

#include <cmath>

#include "gui/core/control.h"
#include "gui/core/cursor.h"
#include "gui/core/guiApplication.h"

namespace zovra {

using gui::Anchor;
using gui::AnchorValue;
using gui::AnchorValueType;
using gui::GuiApplication;
using gui::NotifyMaster;
using gui::SystemCursor;
using gui::Window;
using gui::controls::ScrollDirection;
using sys::Point;
using sys::Size;

namespace {

// The clamp in PaneSplitter_OnMouseMove uses this margin: with a parent span of 400, a dragged
// split stays within 20 to 380.
constexpr int dragMargin = 20; /* a drag keeps the bar this far inside the parent */

// Builds an offset-type anchor value with the given distance; its other fields stay
// zero-initialized.
AnchorValue Offset(int distance) {
  AnchorValue value{};
  value.type = AnchorValueType::offset;
  value.distance = distance;
  return value;
}
// A value-initialized AnchorValue; Construct uses it to clear the left and right sides so that
// SetSplit can fill them later.
AnchorValue Unset() { return AnchorValue{}; }

// Gives null when no GUI application exists, so the window gets a null cursor.
Instance * SystemCursorOf(SystemCursor shape) {
  return gui::guiApp ? GuiApplication::GetCursor(gui::guiApp, (int)shape) : nullptr;
}

// True only for vertical, so a horizontal bar and a bar whose orientation is still the unset -1
// both count as not upright.
bool Upright(Instance * self) { return PaneSplitter::Of(self)->orientation == ScrollDirection::vertical; }

/* The parent's client size along the bar's axis: its width for an upright bar, else its height. */
int ParentSpan(Instance * self, bool upright) {
  // A splitter without a parent sees a span of 0.
  Instance * parent = Window::Of(self)->parent;
  if (!parent) return 0;
  Size size = Window::Of(parent)->clientSize;
  return upright ? size.w : size.h;
}

/* A double cut toward zero and held inside int (a fraction from a form or a file may be anything). */
int SaturatedInt(double value) {
  // NaN is the only value that differs from itself; NaN and out-of-range values are handled here
  // because converting them to int is undefined.
  if (!(value == value)) return 0;
  if (value >= 2147483647.0) return 2147483647;
  if (value <= -2147483648.0) return -2147483647 - 1;
  return (int)value;
}
// Saturates the int64 sums that SetSplit and the drag compute, so a large split or gap cannot wrap
// around.
int SaturatedInt(int64 value) {
  return value > 2147483647 ? 2147483647 : value < -2147483647 - 1 ? -2147483647 - 1 : (int)value;
}

/* Replaces one side of a window's anchor, keeping the others. */
void SetSide(Instance * window, AnchorValue Anchor::*side, int distance) {
  // Goes through the anchor property rather than the field, so the window re-lays itself out after
  // the change.
  Anchor anchor = Window::anchor.Get(window);
  anchor.*side = Offset(distance);
  Window::anchor.Set(window, anchor);
}

// While the orientation is still unset, the split is only stored; the panes are anchored later,
// when OnResize or SetOrientation has given a direction.
void SetSplit(Instance * self, int value) {
  auto * d = PaneSplitter::Of(self);
  d->split = value;
  if (d->orientation == ScrollDirection::vertical || d->orientation == ScrollDirection::horizontal) {
    /* Cleared first: writing the bar's own anchor resizes it, and an OnResize that still saw
       `scaled` would put the old fraction back over this split. */
    d->scaled = false;
    const bool upright = Upright(self);
    const Size own = Window::Of(self)->size;
    const int thickness = upright ? own.w : own.h;
    const int64 span = ParentSpan(self, upright);
    // Example for an upright bar 6 wide, a parent 400 wide, split 150 and gap 2: the first pane's
    // right side is offset 252, so it ends at 148, and the second pane's left side is 158, just
    // past the bar at 150 to 156.
    if (d->firstPane)
      SetSide(d->firstPane, upright ? &Anchor::right : &Anchor::bottom,
              SaturatedInt(span - (int64)value + d->toolGap));
    if (d->secondPane)
      SetSide(d->secondPane, upright ? &Anchor::left : &Anchor::top,
              SaturatedInt((int64)value + thickness + d->toolGap));
    // The bar is anchored last, after both panes already match the new split.
    SetSide(self, upright ? &Anchor::left : &Anchor::top, value);
  }
}
int GetSplit(Instance * self) { return PaneSplitter::Of(self)->split; }

// Example: a fraction of 0.3 of a 401-wide parent gives 120.3, plus 0.5 is 120.8, cut to a split
// of 120.
void SetScaleSplit(Instance * self, double value) {
  auto * d = PaneSplitter::Of(self);
  d->scaleSplit = value;
  const int span = ParentSpan(self, Upright(self));
  // Setting the split clears `scaled`, so `scaled` must be set back afterwards; in the other
  // order, fraction mode would be lost.
  PaneSplitter::split.Set(self, SaturatedInt(value * span + 0.5));
  d->scaled = true;
}
double GetScaleSplit(Instance * self) { return PaneSplitter::Of(self)->scaleSplit; }

// Any value other than vertical takes the horizontal branch. Only the sides across the bar's axis
// are anchored here; the side along the axis comes from SetSplit.
void SetOrientation(Instance * self, ScrollDirection value) {
  auto * d = PaneSplitter::Of(self);
  d->orientation = value;
  Anchor anchor{};
  if (value == ScrollDirection::vertical) {
    Window::size.Set(self, Size{d->toolSize, 0});
    anchor.top = Offset(-2);
    anchor.bottom = Offset(-2);
    Window::anchor.Set(self, anchor);
    Window::cursor.Set(self, SystemCursorOf(SystemCursor::sizeWE));
  } else {
    Window::position.Set(self, Point{0, 0});
    Window::size.Set(self, Size{0, d->toolSize});
    anchor.left = Offset(-2);
    anchor.right = Offset(-2);
    Window::anchor.Set(self, anchor);
    Window::cursor.Set(self, SystemCursorOf(SystemCursor::sizeNS));
  }
}
ScrollDirection GetOrientation(Instance * self) { return PaneSplitter::Of(self)->orientation; }

/* Setting a pane anchors it at once against the split as it stands. */
void SetFirstPane(Instance * self, Instance * pane) {
  PaneSplitter::Of(self)->firstPane = pane;
  PaneSplitter::split.Set(self, PaneSplitter::Of(self)->split);
}
void SetSecondPane(Instance * self, Instance * pane) {
  PaneSplitter::Of(self)->secondPane = pane;
  PaneSplitter::split.Set(self, PaneSplitter::Of(self)->split);
}
/* Two names for each pane: each name has its own setter and getter, so that its watchers hear
   of it alone. */
void SetLeftPane(Instance * self, Instance * pane) { SetFirstPane(self, pane); }
void SetTopPane(Instance * self, Instance * pane) { SetFirstPane(self, pane); }
void SetRightPane(Instance * self, Instance * pane) { SetSecondPane(self, pane); }
void SetBottomPane(Instance * self, Instance * pane) { SetSecondPane(self, pane); }
Instance * GetLeftPane(Instance * self) { return PaneSplitter::Of(self)->firstPane; }
Instance * GetTopPane(Instance * self) { return PaneSplitter::Of(self)->firstPane; }
Instance * GetRightPane(Instance * self) { return PaneSplitter::Of(self)->secondPane; }
Instance * GetBottomPane(Instance * self) { return PaneSplitter::Of(self)->secondPane; }

// Only stored: a new tool size changes nothing until the next SetOrientation, and a new gap
// changes nothing until the next split is set.
void SetToolSize(Instance * self, int value) { PaneSplitter::Of(self)->toolSize = value; }
int GetToolSize(Instance * self) { return PaneSplitter::Of(self)->toolSize; }
void SetToolGap(Instance * self, int value) { PaneSplitter::Of(self)->toolGap = value; }
int GetToolGap(Instance * self) { return PaneSplitter::Of(self)->toolGap; }

void Notify(Instance * self) { NotifyMaster(PaneSplitter::NotifyResized, self); }

// Copies the bar's resize cursor onto the parent, so the shape still shows when the pointer runs
// ahead of the bar; passing null clears it.
void ParentCursor(Instance * self, Instance * cursor) {
  if (Instance * parent = Window::Of(self)->parent) Window::cursor.Set(parent, cursor);
}

// With no pane there is nothing to lay out. An unset orientation becomes vertical here, which
// matches the upright size and cursor that Construct gives the bar.
void PaneSplitter_OnResize(Instance * self, int, int) {
  auto * d = PaneSplitter::Of(self);
  if (!d->firstPane && !d->secondPane) return;
  if ((int)d->orientation == -1) d->orientation = ScrollDirection::vertical;
  // In fraction mode the split is worked out again from the new parent span; otherwise the pixel
  // split is re-anchored as it stands.
  if (d->scaled)
    PaneSplitter::scaleSplit.Set(self, d->scaleSplit);
  else
    PaneSplitter::split.Set(self, d->split);
}

bool PaneSplitter_OnMouseLeave(Instance * self, uint32) {
  ParentCursor(self, nullptr);
  return true;
}

/* Screen coordinate of a point of the bar along its axis. */
int64 ScreenAlong(Instance * self, int x, int y) {
  const Point abs = Window::Of(self)->absPosition;
  return Upright(self) ? (int64)x + abs.x : (int64)y + abs.y;
}

// A failed capture leaves `dragging` false, so the bar does not move.
bool PaneSplitter_OnLeftButtonDown(Instance * self, int x, int y, uint32) {
  auto * d = PaneSplitter::Of(self);
  /* Without the capture the bar would follow a pointer whose button it never hears released. */
  if (!Window::Capture(self)) return true;
  d->dragging = true;
  d->dragScreenStart = SaturatedInt(ScreenAlong(self, x, y));
  const Point position = Window::Of(self)->position;
  d->dragBarStart = Upright(self) ? position.x : position.y;
  return true;
}

// `scaled` is saved and restored around the drag, so a splitter in fraction mode stays in fraction
// mode, with its fraction taken from the dragged split.
bool PaneSplitter_OnMouseMove(Instance * self, int x, int y, uint32) {
  auto * d = PaneSplitter::Of(self);
  ParentCursor(self, Window::Of(self)->cursor);
  if (!d->dragging) return true;
  const bool wasScaled = d->scaled;
  d->scaled = false;
  const bool upright = Upright(self);
  // Example: a bar starting at 150 and pressed at screen 300, with the pointer now at 340, gives n
  // = 190.
  int64 n = (int64)d->dragBarStart + (ScreenAlong(self, x, y) - d->dragScreenStart);
  const int64 span = ParentSpan(self, upright);
  if (n < dragMargin) n = dragMargin;
  if (n > span - dragMargin) n = span - dragMargin;
  PaneSplitter::split.Set(self, SaturatedInt(n));
  /* A parent with no extent along the axis has no fraction to give: the old one stays. */
  if (const int now = ParentSpan(self, upright)) d->scaleSplit = (double)d->split / now;
  d->scaled = wasScaled;
  Notify(self);
  return true;
}

// Releases the capture, resets the parent's cursor and tells the master the final position once.
bool PaneSplitter_OnLeftButtonUp(Instance * self, int, int, uint32) {
  auto * d = PaneSplitter::Of(self);
  if (!d->dragging) return true;
  Window::ReleaseCapture(self);
  ParentCursor(self, nullptr);
  d->dragging = false;
  Notify(self);
  return true;
}

/* A lost capture ends the drag: no release will come. */
void PaneSplitter_OnMouseCaptureLost(Instance * self) { PaneSplitter::Of(self)->dragging = false; }

}  // namespace

// Lays the bar out as an upright bar 6 wide, yet leaves the orientation at -1, so the first
// OnResize chooses vertical unless an orientation was set.
bool PaneSplitter::Construct(Instance * self) {
  auto * d = Of(self);
  Window::background.Set(self, 0xE5EAF5);
  Window::borderStyle.Set(self, gui::BorderStyle::bevel);
  Anchor anchor{};
  anchor.top = Offset(-2);
  anchor.bottom = Offset(-2);
  anchor.left = Unset();
  anchor.right = Unset();
  Window::anchor.Set(self, anchor);
  Window::stayOnTop.Set(self, true);
  Window::inactive.Set(self, true);
  Window::size.Set(self, Size{6, 0});
  Window::cursor.Set(self, SystemCursorOf(SystemCursor::sizeWE));
  d->orientation = (ScrollDirection)-1;
  d->toolSize = 6;
  d->toolGap = 2;
  return true;
}

void PaneSplitter::Describe(ClassBuilder<PaneSplitter> & c) {
  c.Member("dragging", "bool", &Data::dragging, privateAccess);
  c.Member("dragScreenStart", "int", &Data::dragScreenStart, privateAccess);
  c.Member("dragBarStart", "int", &Data::dragBarStart, privateAccess);
  c.Member("firstPane", "zovra::gui::Window", &Data::firstPane, privateAccess);
  c.Member("secondPane", "zovra::gui::Window", &Data::secondPane, privateAccess);
  c.Member("scaleSplit", "double", &Data::scaleSplit, privateAccess);
  c.Member("split", "int", &Data::split, privateAccess);
  c.Member("scaled", "bool", &Data::scaled, privateAccess);
  c.Member("orientation", "zovra::gui::controls::ScrollDirection", &Data::orientation, privateAccess);
  c.Member("toolSize", "int", &Data::toolSize, privateAccess);
  c.Member("toolGap", "int", &Data::toolGap, privateAccess);
  c.Virtual(NotifyResized);
  c.Override(Window::OnResize, PaneSplitter_OnResize);
  c.Override(Window::OnMouseLeave, PaneSplitter_OnMouseLeave);
  c.Override(Window::OnMouseMove, PaneSplitter_OnMouseMove);
  c.Override(Window::OnLeftButtonDown, PaneSplitter_OnLeftButtonDown);
  c.Override(Window::OnLeftButtonUp, PaneSplitter_OnLeftButtonUp);
  c.Override(Window::OnMouseCaptureLost, PaneSplitter_OnMouseCaptureLost);
  c.Property<SetToolSize, GetToolSize>(toolSize);
  c.Property<SetToolGap, GetToolGap>(toolGap);
  c.Property<SetLeftPane, GetLeftPane>(leftPane);
  c.Property<SetRightPane, GetRightPane>(rightPane);
  c.Property<SetTopPane, GetTopPane>(topPane);
  c.Property<SetBottomPane, GetBottomPane>(bottomPane);
  c.Property<SetScaleSplit, GetScaleSplit>(scaleSplit);
  c.Property<SetOrientation, GetOrientation>(orientation);
  c.Property<SetSplit, GetSplit>(split);
}

// Both steps always run, because the class registration comes first; the result is false if either
// of them fails.
bool RegisterPaneSplitterModule(Module * module) {
  bool ok = RegisterRuntimeClasses<PaneSplitter>(module);
  return PublishDefine("zovra::defaultToolSize", "6", module, privateAccess) && ok;
}

}  // namespace zovra
