/* ScrollBar's position, range and thumb, its arrows, track and thumb under the mouse, the repeat
 * of a held arrow or track, its keys, layout and drawing.
 *
 * Positions are computed in 64 bits and clamped back, so that steps and totals near the ends of
 * int (a window's scroll area comes from outside data) never wrap; every division is guarded, so
 * zero and negative ranges, lengths and steps leave the thumb where it is.
 *
 * The arrows and the thumb are Buttons whose master is the bar: their notifications, hooked on
 * each instance, drive the bar. A held arrow or track starts `delayTimer` (0.5 s), whose expiry
 * starts `repeatTimer` (0.1 s). A press that ends without its release reaching the bar (its
 * capture lost, the bar disabled, hidden or destroyed) stops both timers.
 */
#include "gui/controls/scrollBar.h"

#include "gui/core/windowControls.h"

#include <algorithm>

#include "graphics/graphicsResources.h"
#include "graphics/surface.h"
#include "gui/controls/button.h"
#include "gui/core/control.h"
#include "gui/core/guiApplication.h"
#include "gui/core/key.h"
#include "gui/core/keyCodes.h"
#include "gui/core/timer.h"
#include "object/registry/heldReference.h"

namespace zovra::gui::controls {

namespace {

using namespace zovra::gfx;

// The vertical, window-owned and snap flags are packed in sbBits; these two read and write one of
// them.
bool Bit(Instance * self, const BitField & bit) { return bit.Get(ScrollBar::Of(self)->sbBits); }
void SetBit(Instance * self, const BitField & bit, bool on) {
  ScrollBar::Of(self)->sbBits = (uint32)bit.Set(ScrollBar::Of(self)->sbBits, on);
}
bool Vertical(Instance * self) { return Bit(self, ScrollBarBits::vertical); }

// Without a guiApp the bar lays out in pixel units.
bool TextMode() { return guiApp && GuiApplication::Of(guiApp)->textMode; }

/* The unit of lengths along the axis: a character cell in text mode, 16 pixels otherwise. */
int Unit(Instance * self) { return !TextMode() ? 16 : Vertical(self) ? 16 : 8; }

// Saturates a 64-bit intermediate back into int, so a total near INT32_MAX plus a seen of 10 stays
// INT32_MAX instead of wrapping.
int Clamp64(int64 value) { return (int)std::clamp<int64>(value, INT32_MIN, INT32_MAX); }

/* The next multiple of `u` at or above a positive value; others unchanged. */
int64 RoundUp(int64 value, int u) { return value > 0 && value % u ? value + u - value % u : value; }

/* Length along the bar's axis of a window's client area (or a button's size). */
int AxisLength(Instance * bar, Instance * window, bool client) {
  // Callers pass client = true for the bar itself and false for its buttons, whose whole size
  // counts.
  const auto * w = Window::Of(window);
  Size size = client ? w->clientSize : w->size;
  return Vertical(bar) ? size.h : size.w;
}

int UpLength(Instance * self) {
  Instance * up = ScrollBar::Of(self)->upBtn;
  // A bar without an up arrow starts its track at 0.
  return up ? AxisLength(self, up, false) : 0;
}

int64 Track(Instance * self) {
  auto * d = ScrollBar::Of(self);
  // The track is the client length less both arrows: a 100-pixel vertical bar with two 16-pixel
  // arrows has 68. In int64, a tiny bar gives a negative track rather than a wrapped one.
  int64 track = AxisLength(self, self, true) - (int64)UpLength(self);
  if (d->downBtn) track -= AxisLength(self, d->downBtn, false);
  return track;
}

/* The room the thumb moves in. */
int64 Free(Instance * self) {
  int64 free = Track(self) - ScrollBar::Of(self)->thumbSize;
  // The free room is track minus thumb. In text mode it is rounded up to the next cell, so 37
  // becomes 40 with a unit of 8.
  return TextMode() ? RoundUp(free, Unit(self)) : free;
}

void ComputeThumbSize(Instance * self) {
  auto * d = ScrollBar::Of(self);
  int64 track = Track(self);
  // The thumb gets the share seen / total of the track. A zero total skips the division and falls
  // to the least size below.
  int64 size = d->total == 0 ? 0 : track * d->seen / d->total;
  size = std::min<int64>(size, track - 1);
  int least = Vertical(self) ? 16 : Unit(self);
  // The thumb is kept one under the track, then raised to 16 (vertical) or one unit. Track 68,
  // seen 10 and total 100 give 6, which is raised to 16.
  d->thumbSize = Clamp64(std::max<int64>(size, least));
}

void MoveWindow(Instance * window, int x, int y, int w, int h) {
  Window::position.Set(window, Point{x, y});
  Window::size.Set(window, Size{w, h});
}

/* The thumb's start for the current position, and the thumb moved there; a bar of one position
   leaves it where it is. */
void PlaceThumb(Instance * self) {
  auto * d = ScrollBar::Of(self);
  // With one position there is nothing to map, and range - 1 is the divisor below, so this also
  // guards against dividing by zero.
  if (d->range < 2) return;
  // Free 52, position 50 and range 101 give 52 * 50 / 100 = 26; adding the up arrow's 16 makes
  // thumbOffset 42.
  int64 offset = Free(self) * d->scrollPos / (d->range - 1);
  if (TextMode()) offset = RoundUp(offset, Unit(self));
  d->thumbOffset = Clamp64(offset + UpLength(self));
  // The offset is stored even without a thumb button, because the track press and the paging shade
  // compare against it.
  if (!d->thumb) return;
  Size full = Window::Of(self)->size;
  if (Vertical(self))
    MoveWindow(d->thumb, 0, d->thumbOffset, full.w, d->thumbSize);
  else
    MoveWindow(d->thumb, d->thumbOffset, 0, d->thumbSize, full.h);
}

/* Seen is at least 1; a snapping bar lowers it to a multiple of its line step, to 0 below one step. */
int SnapSeen(Instance * self, int value) {
  auto * d = ScrollBar::Of(self);
  // The max comes first, so a zero or negative seen snaps starting from 1.
  value = std::max(value, 1);
  if (Bit(self, ScrollBarBits::snap) && d->lineStep >= 1) value -= value % d->lineStep;
  return value;
}

void SetRange(Instance * self, int value) {
  auto * d = ScrollBar::Of(self);
  // The range property is stored as a total: range r with seen s gives total r + s - 1, and
  // Action's total - seen + 1 gives r back. Range 91 with seen 10 stores total 100.
  d->total = Clamp64((int64)value + d->seen - 1);
  ScrollBar::Action(self, ScrollBarAction::setRange, d->scrollPos, 0);
}
int GetRange(Instance * self) { return ScrollBar::Of(self)->range; }

void SetSeen(Instance * self, int value) {
  // Each amount setter reruns Action with setRange and the current position. That recomputes range
  // and thumb, clamps a position past the new end and notifies the master.
  ScrollBar::Of(self)->seen = SnapSeen(self, value);
  ScrollBar::Action(self, ScrollBarAction::setRange, ScrollBar::Of(self)->scrollPos, 0);
}
int GetSeen(Instance * self) { return ScrollBar::Of(self)->seen; }

void SetTotal(Instance * self, int value) {
  auto * d = ScrollBar::Of(self);
  // A total of 0 means everything is seen: total becomes seen, and the range becomes 1.
  d->total = value == 0 ? d->seen : value;
  ScrollBar::Action(self, ScrollBarAction::setRange, d->scrollPos, 0);
}
int GetTotal(Instance * self) { return ScrollBar::Of(self)->total; }

void SetDirection(Instance * self, ScrollDirection value) {
  // Only the bit flips here. Arrows, symbols and thumb follow the direction at post-create,
  // apply-graphics and resize.
  SetBit(self, ScrollBarBits::vertical, value == ScrollDirection::vertical);
}
ScrollDirection GetDirection(Instance * self) {
  return Vertical(self) ? ScrollDirection::vertical : ScrollDirection::horizontal;
}
void SetWindowOwned(Instance * self, bool value) { SetBit(self, ScrollBarBits::window, value); }
void SetSnap(Instance * self, bool value) { SetBit(self, ScrollBarBits::snap, value); }
bool GetSnap(Instance * self) { return Bit(self, ScrollBarBits::snap); }
// Going through Action clamps the position to 0..range-1, snaps it and notifies the master.
void SetThumbPosition(Instance * self, int value) { ScrollBar::Action(self, ScrollBarAction::setPosition, value, 0); }
int GetThumbPosition(Instance * self) { return ScrollBar::Of(self)->scrollPos; }

/* Mouse actions pass the modifiers in the key's modifier bits, code 0. */
Key MouseKey(uint32 mods) { return MakeKey(0, mods); }

void Repaint(Instance * self) {
  // Asks nothing of a destroyed bar; callers run it after Action, whose notification may destroy
  // the bar.
  if (!Destroyed(self)) Window_Update(self, nullptr);
}

void StartTimer(Instance * timer) {
  if (timer) Timer::Start(timer);
}
void StopTimers(Instance * self) {
  auto * d = ScrollBar::Of(self);
  if (d->delayTimer) Timer::Stop(d->delayTimer);
  if (d->repeatTimer) Timer::Stop(d->repeatTimer);
}

/* Ends whatever press the bar was in. */
void EndPress(Instance * self) {
  // Every end of a press comes here: a release, a lost capture, disabling, and a repeat tick that
  // finds the press cannot go on.
  ScrollBar::Of(self)->pressedAction = ScrollBarAction::none;
  StopTimers(self);
}

bool Paging(ScrollBarAction action) { return action == ScrollBarAction::pageUp || action == ScrollBarAction::pageDown; }
bool Stepping(ScrollBarAction action) { return action == ScrollBarAction::up || action == ScrollBarAction::down; }

/* A press can only go on while the bar lives, is enabled and shown, and, for an arrow, while the
   arrow still holds its press. */
bool PressGoesOn(Instance * self) {
  auto * d = ScrollBar::Of(self);
  if (Destroyed(self) || !Window::IsEnabled(self) || !Window::visible.Get(self)) return false;
  // For an arrow press the arrow's own pressed state must still be set, so the repeat stops at its
  // next tick once the arrow lets go. A track press depends only on the bar.
  if (d->pressedAction == ScrollBarAction::up) return d->upBtn && Button::Press(d->upBtn, ButtonPress::pressed);
  if (d->pressedAction == ScrollBarAction::down) return d->downBtn && Button::Press(d->downBtn, ButtonPress::pressed);
  return true;
}

bool ScrollBar_RepeatStep(Instance * self) {
  // Held so that a master destroying the bar from NotifyScrolling does not free it under this
  // handler.
  HeldInstance held(self);
  auto * d = ScrollBar::Of(self);
  if (!PressGoesOn(self)) {
    EndPress(self);
    return true;
  }
  if (Stepping(d->pressedAction)) {
    // An arrow repeat moves one line step per tick, wherever the pointer is.
    ScrollBar::Action(self, d->pressedAction, 0, 0);
    return true;
  }
  // A track repeat pages only while the pointer is in the bar, and always toward the pointer.
  if (d->mouseInside) {
    // Above the thumb pages up and past its end pages down. Over the thumb the action becomes
    // none, which stops the shade; a later tick pages again if the pointer leaves the thumb's
    // span. The int64 sum cannot overflow.
    d->pressedAction = d->mouseCoord < d->thumbOffset                                 ? ScrollBarAction::pageUp
                       : (int64)d->mouseCoord >= (int64)d->thumbOffset + d->thumbSize ? ScrollBarAction::pageDown
                                                                                      : ScrollBarAction::none;
    if (d->pressedAction != ScrollBarAction::none) ScrollBar::Action(self, d->pressedAction, 0, 0);
    Repaint(self);
  }
  return true;
}

bool ScrollBar_DelayExpired(Instance * self) {
  auto * d = ScrollBar::Of(self);
  // Stopping the delay timer makes it fire once per press; from here on the repeat timer drives
  // the press.
  if (d->delayTimer) Timer::Stop(d->delayTimer);
  if (!PressGoesOn(self)) {
    EndPress(self);
    return true;
  }
  StartTimer(d->repeatTimer);
  /* The repeat counts from the pass that ended the delay, as the delay counted from the press. */
  if (d->repeatTimer && d->delayTimer) Timer::Of(d->repeatTimer)->lastTime = Timer::Of(d->delayTimer)->lastTime;
  // The first repeat step runs at once, when the delay ends.
  return ScrollBar_RepeatStep(self);
}

/* ---- The arrows ---- */

bool Arrow_NotifyPushed(Instance * self, Instance * button, int, int, uint32 mods) {
  HeldInstance held(self);
  auto * d = ScrollBar::Of(self);
  // Any arrow other than upBtn counts as the down arrow.
  d->pressedAction = button == d->upBtn ? ScrollBarAction::up : ScrollBarAction::down;
  ScrollBar::Action(self, d->pressedAction, 0, MouseKey(mods));
  // The first step happens at the push. The delay timer starts only if that step's notification
  // left the bar alive.
  if (!Destroyed(self)) StartTimer(d->delayTimer);
  return true;
}
bool Arrow_NotifyMouseLeave(Instance * self, Instance *, uint32) {
  // Leaving the arrow pauses the repeat but keeps pressedAction, so coming back over it restarts
  // the repeat timer, not the delay.
  StopTimers(self);
  return true;
}
bool Arrow_NotifyMouseOver(Instance * self, Instance *, int, int, uint32) {
  // Only an arrow press resumes here; a thumb drag or a track press is left alone.
  if (Stepping(ScrollBar::Of(self)->pressedAction)) StartTimer(ScrollBar::Of(self)->repeatTimer);
  return true;
}
bool Arrow_NotifyReleased(Instance * self, Instance *, int, int, uint32) {
  EndPress(self);
  return true;
}

/* ---- The thumb ---- */

bool Thumb_NotifyPushed(Instance * self, Instance *, int x, int y, uint32) {
  auto * d = ScrollBar::Of(self);
  d->pressedAction = ScrollBarAction::setPosition;
  // The grab point inside the thumb is remembered so the drag keeps that point under the pointer.
  d->dragStart = Point{x, y};
  return true;
}

bool Thumb_NotifyMouseMove(Instance * self, Instance * thumb, int x, int y, uint32 mods) {
  auto * d = ScrollBar::Of(self);
  // Moves flagged isSideEffect, and moves outside a thumb drag, do not drag.
  if (d->pressedAction != ScrollBarAction::setPosition || (mods & ModifierFlag::isSideEffect)) return true;
  const Point at = Window::Of(thumb)->position;
  // Thumb position plus pointer minus grab point gives where the thumb's start should go, in the
  // bar's coordinates; int64 keeps the sums from wrapping.
  int64 p = Vertical(self) ? (int64)at.y + y - d->dragStart.y : (int64)at.x + x - d->dragStart.x;
  int64 free = Free(self);
  // A free room of 0 means the thumb fills the track, so there is no position to derive and no
  // division.
  if (free == 0) return true;
  // Range 101, a thumb start of 42, an up arrow of 16 and free room 52 give 100 * 26 / 52 = 50.
  int64 position = ((int64)d->range - 1) * (p - UpLength(self)) / free;
  if (TextMode()) position = RoundUp(position, Unit(self));
  // Snapping rounds down to a multiple of the line step, toward minus infinity for negatives: with
  // step 10, 57 gives 50 and -3 gives -10, which Action clamps to 0.
  if (Bit(self, ScrollBarBits::snap) && d->lineStep >= 1) {
    int64 rest = position % d->lineStep;
    position -= rest < 0 ? rest + d->lineStep : rest;
  }
  // Held because Action's notification may destroy the bar.
  HeldInstance held(self);
  ScrollBar::Action(self, ScrollBarAction::setPosition, Clamp64(position), MouseKey(mods));
  return true;
}

bool Thumb_NotifyReleased(Instance * self, Instance *, int, int, uint32) {
  EndPress(self);
  return true;
}

/* ---- The bar's own handlers ---- */

bool ScrollBar_OnKeyHit(Instance * self, uint32 key, uint32) {
  // Up and left step back, right and down step forward. The key code goes to the master as the
  // action's key.
  switch (key) {
  case KeyCode::up:
  case KeyCode::left: ScrollBar::Action(self, ScrollBarAction::up, 0, key); break;
  case KeyCode::right:
  case KeyCode::down: ScrollBar::Action(self, ScrollBarAction::down, 0, key); break;
  case KeyCode::pageUp: ScrollBar::Action(self, ScrollBarAction::pageUp, 0, key); break;
  case KeyCode::pageDown: ScrollBar::Action(self, ScrollBarAction::pageDown, 0, key); break;
  default: break;
  }
  return true;
}

bool ScrollBar_OnKeyDown(Instance * self, uint32 key, uint32) {
  // Home moves to 0 and End to range - 1, through Action on key down.
  if (key == KeyCode::home) ScrollBar::Action(self, ScrollBarAction::home, 0, key);
  if (key == KeyCode::end) ScrollBar::Action(self, ScrollBarAction::end, 0, key);
  return true;
}

bool ScrollBar_OnMouseMove(Instance * self, int x, int y, uint32) {
  // Only the coordinate along the axis is kept; the track repeat compares it with the thumb.
  ScrollBar::Of(self)->mouseCoord = Vertical(self) ? y : x;
  return true;
}

bool ScrollBar_OnMouseOver(Instance * self, int, int, uint32) {
  ScrollBar::Of(self)->mouseInside = true;
  return true;
}

bool ScrollBar_OnMouseLeave(Instance * self, uint32) {
  auto * d = ScrollBar::Of(self);
  d->mouseInside = false;
  // Leaving clears the paging shade at once. The press itself stays, and repeat ticks page again
  // only once the pointer is back inside.
  if (Paging(d->pressedAction)) Repaint(self);
  return true;
}

bool ScrollBar_OnLeftButtonDown(Instance * self, int x, int y, uint32 mods) {
  auto * d = ScrollBar::Of(self);
  int along = Vertical(self) ? y : x;
  /* Without the capture the release would never reach the bar, and the paging would not end. */
  if (!Window::Capture(self)) return true;
  HeldInstance held(self);
  // A press before thumbOffset pages up; any press at or after it pages down.
  d->pressedAction = along < d->thumbOffset ? ScrollBarAction::pageUp : ScrollBarAction::pageDown;
  ScrollBar::Action(self, d->pressedAction, 0, MouseKey(mods));
  // The first page step's notification may destroy the bar; then no timer starts.
  if (Destroyed(self)) return true;
  StartTimer(d->delayTimer);
  Repaint(self);
  return true;
}

bool ScrollBar_OnLeftButtonUp(Instance * self, int, int, uint32) {
  // Ends the press, gives back the capture taken at button down and repaints to clear the shade.
  EndPress(self);
  Window::ReleaseCapture(self);
  Repaint(self);
  return true;
}

/* The capture a track press took went elsewhere (the bar disabled, hidden or another window
   capturing): the press is over, as at a release. */
void ScrollBar_OnMouseCaptureLost(Instance * self) {
  EndPress(self);
  Repaint(self);
}

bool ScrollBar_OnResizing(Instance * self, int * width, int * height) {
  const int u = TextMode() ? 8 : 16;
  if (Vertical(self)) {
    // A zero length along the axis defaults to 100. Across the axis the bar is at least one unit
    // (vertical) or 16 (horizontal); along it at least 48 or three units, so a text-mode
    // horizontal bar is at least 24 wide.
    if (*height == 0) *height = 100;
    *width = std::max(*width, u);
    *height = std::max(*height, 48);
  } else {
    if (*width == 0) *width = 100;
    *height = std::max(*height, 16);
    *width = std::max(*width, 3 * u);
  }
  return true;
}

void ScrollBar_OnResize(Instance * self, int, int) {
  // A window's own bar only recomputes and moves its thumb. A free bar reruns Action with its
  // position, which also recomputes the range, clamps and notifies the master.
  if (Bit(self, ScrollBarBits::window)) {
    ComputeThumbSize(self);
    PlaceThumb(self);
  } else {
    ScrollBar::Action(self, ScrollBarAction::setPosition, ScrollBar::Of(self)->scrollPos, 0);
  }
}

// An anchor edge at a fixed offset from the parent's side.
AnchorValue Edge(int distance) {
  AnchorValue value{};
  value.type = AnchorValueType::offset;
  value.distance = distance;
  return value;
}

/* One arrow: 16 long along the axis, across the whole bar, on its end. */
void PlaceArrow(Instance * self, Instance * arrow, bool atStart) {
  // The arrow is anchored across the whole axis and to one end so it follows resizes. Its length
  // is 16 even in text mode.
  if (!arrow) return;
  Anchor anchor{};
  if (Vertical(self)) {
    anchor.left = anchor.right = Edge(0);
    (atStart ? anchor.top : anchor.bottom) = Edge(0);
    Window::anchor.Set(arrow, anchor);
    Window::size.Set(arrow, Size{Window::Of(self)->clientSize.w, 16});
  } else {
    anchor.top = anchor.bottom = Edge(0);
    (atStart ? anchor.left : anchor.right) = Edge(0);
    Window::anchor.Set(arrow, anchor);
    Window::size.Set(arrow, Size{16, Window::Of(self)->clientSize.h});
  }
}

void LayOutArrows(Instance * self) {
  auto * d = ScrollBar::Of(self);
  PlaceArrow(self, d->upBtn, true);
  PlaceArrow(self, d->downBtn, false);
  // Both symbols depend on the direction and are reset whenever the arrows are laid out.
  if (d->upBtn) Button::symbol.Set(d->upBtn, Vertical(self) ? 0x1E : 0x11);
  if (d->downBtn) Button::symbol.Set(d->downBtn, Vertical(self) ? 0x1F : 0x10);
}

void SetArrowPicture(Instance * arrow, const char * fileName) {
  // Nothing happens without an arrow, the bitmap class or a new instance.
  if (!arrow || !BitmapResource::_class) return;
  Instance * bitmap = eInstance_New(BitmapResource::_class);
  if (!bitmap) return;
  BitmapResource::fileName.Set(bitmap, fileName);
  /* A new resource has no reference yet: the button's keeps it. */
  Button::bitmap.Set(arrow, bitmap);
}

bool ScrollBar_OnPostCreate(Instance * self) {
  auto * d = ScrollBar::Of(self);
  // Arrows and pictures follow the direction set before creation.
  LayOutArrows(self);
  bool vertical = Vertical(self);
  SetArrowPicture(d->downBtn, vertical ? "<:zovra>elements/arrowDown.png" : "<:zovra>elements/arrowRight.png");
  SetArrowPicture(d->upBtn, vertical ? "<:zovra>elements/arrowUp.png" : "<:zovra>elements/arrowLeft.png");
  // Computes range, thumb and a clamped position for the first time, and notifies the master.
  ScrollBar::Action(self, ScrollBarAction::setPosition, d->scrollPos, 0);
  return true;
}

void ScrollBar_OnApplyGraphics(Instance * self) {
  auto * d = ScrollBar::Of(self);
  const bool text = TextMode();
  for (Instance * part : {d->upBtn, d->downBtn, d->thumb})
    if (part) Window::background.Set(part, text ? 0x00AAAA : 0xE5EAF5);
  Window::background.Set(self, text ? 0x00AAAA : 0xE0E0E0);
  LayOutArrows(self);
  // The thumb is first sized at the start, at least one unit (vertical) or 16 across; PlaceThumb
  // then moves it to its offset unless the range is below 2.
  if (d->thumb) {
    Size client = Window::Of(self)->clientSize;
    if (Vertical(self))
      MoveWindow(d->thumb, 0, 0, std::max(client.w, Unit(self)), d->thumbSize);
    else
      MoveWindow(d->thumb, 0, 0, d->thumbSize, std::max(client.h, 16));
  }
  PlaceThumb(self);
}

void ScrollBar_OnRedraw(Instance * self, Instance * surface) {
  auto * d = ScrollBar::Of(self);
  const Size client = Window::Of(self)->clientSize;
  // In text mode the whole client area is first filled with the drawing character.
  if (TextMode()) {
    Surface_SetForeground(surface, OpaqueColor(0x0000AA));
    Surface_DrawingChar(surface, 0xB1);
    Surface_Area(surface, 0, 0, client.w - 1, client.h - 1);
  }
  // The shade shows only for a track press with the pointer inside the bar.
  if (!Paging(d->pressedAction) || !d->mouseInside) return;
  const int u = Unit(self);
  // The shade runs from the near arrow to the thumb's middle, or from there to the far arrow. With
  // thumbOffset 42 and size 16, paging up vertically shades rows 16 to 49.
  const int mid = Clamp64((int64)d->thumbOffset + d->thumbSize / 2);
  const bool up = d->pressedAction == ScrollBarAction::pageUp;
  Surface_SetBackground(surface, OpaqueColor(0x555555));
  if (Vertical(self))
    Surface_Area(surface, 0, up ? 16 : mid, client.w - 1, up ? mid - 1 : client.h - 17);
  else
    Surface_Area(surface, up ? u : mid, 0, up ? mid - 1 : client.w - u - 1, client.h - 1);
}

/* The thumb shows only on an enabled bar. Disabling ends a press held in the bar: the window core
   takes the capture from a disabled window without telling it, so the arrow, the thumb or the
   track would stay pressed and the repeat would never end. */
void ScrollBar_DisabledChanged(Instance * bar) {
  auto * d = ScrollBar::Of(bar);
  // Enabling only shows the thumb again.
  const bool disabled = Window::disabled.Get(bar);
  if (d->thumb) Window::visible.Set(d->thumb, !disabled);
  if (!disabled) return;
  // On disabling, each part holding the capture releases it and gets OnMouseCaptureLost directly.
  // Then the bar releases its own capture and ends its press.
  for (Instance * part : {d->upBtn, d->downBtn, d->thumb}) {
    if (!part || !Button::Press(part, ButtonPress::captured)) continue;
    Window::ReleaseCapture(part);
    Window::OnMouseCaptureLost(part);
  }
  Window::ReleaseCapture(bar);
  EndPress(bar);
}

}  // namespace

bool ScrollBar::Action(Instance * self, ScrollBarAction action, int newPosition, uint32 key) {
  auto * d = Of(self);
  int old = d->scrollPos;
  // The range is recomputed from total and seen on every action and is at least 1: total 100 and
  // seen 10 give 91 positions, 0 to 90.
  d->range = Clamp64(std::max<int64>(1, (int64)d->total - d->seen + 1));
  // The thumb size is recomputed too, since the track or seen may have changed.
  ComputeThumbSize(self);
  int64 position = d->scrollPos;
  switch (action) {
  case ScrollBarAction::up: position -= d->lineStep; break;
  case ScrollBarAction::down: position += d->lineStep; break;
  case ScrollBarAction::pageUp: position -= d->pageStep; break;
  case ScrollBarAction::pageDown: position += d->pageStep; break;
  // A wheel notch moves three line steps; int64 keeps 3 * lineStep from overflowing.
  case ScrollBarAction::wheelUp: position -= 3 * (int64)d->lineStep; break;
  case ScrollBarAction::wheelDown: position += 3 * (int64)d->lineStep; break;
  case ScrollBarAction::home: position = 0; break;
  case ScrollBarAction::end: position = d->range - 1; break;
  case ScrollBarAction::setPosition:
  // Callers of setRange pass the current position, so it is only clamped into the new range.
  case ScrollBarAction::setRange: position = newPosition; break;
  default: break;
  }
  // Snapping rounds a positive non-multiple up: with step 10, 41 gives 50, and the clamp may then
  // lower it to range - 1.
  if (Bit(self, ScrollBarBits::snap) && d->lineStep >= 1 && position > 0 && position % d->lineStep)
    position += d->lineStep - position % d->lineStep;
  // Since the range is at least 1, the clamp bounds 0 and range - 1 are always in order.
  d->scrollPos = (int)std::clamp<int64>(position, 0, d->range - 1);
  PlaceThumb(self);
  // The master hears every action, even one that leaves the position unchanged; the return value
  // tells whether it moved.
  NotifyMaster(NotifyScrolling, self, action, d->scrollPos, key);
  return d->scrollPos != old;
}

void SBSetSeen(Instance * bar, int value) {
  auto * d = ScrollBar::Of(bar);
  d->seen = SnapSeen(bar, value);
  // Passes the range that total and seen give to the range property. Its setter computes total as
  // range + seen - 1, the same total, then reruns Action.
  ScrollBar::range.Set(bar, Clamp64(std::max<int64>(1, (int64)d->total - d->seen + 1)));
}

void SBSetTotal(Instance * bar, int value) {
  auto * d = ScrollBar::Of(bar);
  // Zero means the total equals seen; the range goes through the range property as in SBSetSeen.
  d->total = value == 0 ? d->seen : value;
  ScrollBar::range.Set(bar, Clamp64(std::max<int64>(1, (int64)d->total - d->seen + 1)));
}

bool ScrollBar::Construct(Instance * self) {
  auto * d = Of(self);
  // The bar holds one reference to each of its five parts. Any may be null, and each use checks
  // it.
  d->downBtn = NewHeld(Button::_class);
  d->upBtn = NewHeld(Button::_class);
  d->thumb = NewHeld(Button::_class);
  d->delayTimer = NewHeld(Timer::_class);
  d->repeatTimer = NewHeld(Timer::_class);
  Window::background.Set(self, 0xE0E0E0);
  for (Instance * arrow : {d->upBtn, d->downBtn}) {
    if (!arrow) continue;
    Window::parent.Set(arrow, self);
    Window::master.Set(arrow, self);
    Window::inactive.Set(arrow, true);
    // The hooks are set on these instances only, so these buttons drive the bar while other
    // Buttons keep their own handlers.
    Button::NotifyPushed.SetOn(arrow, &Arrow_NotifyPushed);
    Button::NotifyReleased.SetOn(arrow, &Arrow_NotifyReleased);
    Button::NotifyMouseOver.SetOn(arrow, &Arrow_NotifyMouseOver);
    Button::NotifyMouseLeave.SetOn(arrow, &Arrow_NotifyMouseLeave);
  }
  if (d->thumb) {
    Window::parent.Set(d->thumb, self);
    Window::master.Set(d->thumb, self);
    Button::stayUp.Set(d->thumb, true);
    Button::NotifyPushed.SetOn(d->thumb, &Thumb_NotifyPushed);
    Button::NotifyMouseMove.SetOn(d->thumb, &Thumb_NotifyMouseMove);
    Button::NotifyReleased.SetOn(d->thumb, &Thumb_NotifyReleased);
  }
  if (d->delayTimer) {
    Timer::userData.Set(d->delayTimer, self);
    Timer::delay.Set(d->delayTimer, 0.5);
    Timer::DelayExpired.SetOn(d->delayTimer, &ScrollBar_DelayExpired);
  }
  if (d->repeatTimer) {
    Timer::userData.Set(d->repeatTimer, self);
    Timer::delay.Set(d->repeatTimer, 0.1);
    Timer::DelayExpired.SetOn(d->repeatTimer, &ScrollBar_RepeatStep);
  }
  // The defaults agree with Action's formula: total 100 - seen 1 + 1 = range 100.
  d->lineStep = 1;
  d->pageStep = 5;
  d->range = 100;
  d->seen = 1;
  d->total = 100;
  return true;
}

void ScrollBar::Destruct(Instance * self) {
  auto * d = Of(self);
  // The timers stop before their references are dropped, so neither fires against this bar while
  // it is being destroyed.
  StopTimers(self);
  ReleaseHeld(d->downBtn);
  ReleaseHeld(d->upBtn);
  ReleaseHeld(d->thumb);
  ReleaseHeld(d->delayTimer);
  ReleaseHeld(d->repeatTimer);
}

void ScrollBar::Describe(ClassBuilder<ScrollBar> & c) {
  c.Member("sbBits", "zovra::gui::controls::ScrollBarBits", &Data::sbBits, privateAccess);
  c.Member("lineStep", "int", &Data::lineStep, privateAccess);
  c.Member("pageStep", "int", &Data::pageStep, privateAccess);
  c.Member("range", "int", &Data::range, privateAccess);
  c.Member("seen", "int", &Data::seen, privateAccess);
  c.Member("total", "int", &Data::total, privateAccess);
  c.Member("downBtn", "zovra::gui::controls::Button", &Data::downBtn);
  c.Member("upBtn", "zovra::gui::controls::Button", &Data::upBtn);
  c.Member("thumb", "zovra::gui::controls::Button", &Data::thumb);
  c.Member("scrollPos", "int", &Data::scrollPos, privateAccess);
  c.Member("mouseCoord", "int", &Data::mouseCoord, privateAccess);
  c.Member("thumbSize", "int", &Data::thumbSize);
  c.Member("thumbOffset", "int", &Data::thumbOffset, privateAccess);
  c.Member("delayTimer", "zovra::gui::Timer", &Data::delayTimer, privateAccess);
  c.Member("repeatTimer", "zovra::gui::Timer", &Data::repeatTimer, privateAccess);
  c.Member("pressedAction", "zovra::gui::controls::ScrollBarAction", &Data::pressedAction, privateAccess);
  c.Member("dragStart", "zovra::sys::Point", &Data::dragStart, privateAccess);
  c.Member("mouseInside", "bool", &Data::mouseInside, privateAccess);
  c.Virtual(NotifyScrolling);
  c.Override(Window::OnPostCreate, ScrollBar_OnPostCreate);
  c.Override(Window::OnResizing, ScrollBar_OnResizing);
  c.Override(Window::OnResize, ScrollBar_OnResize);
  c.Override(Window::OnApplyGraphics, ScrollBar_OnApplyGraphics);
  c.Override(Window::OnRedraw, ScrollBar_OnRedraw);
  c.Override(Window::OnKeyDown, ScrollBar_OnKeyDown);
  c.Override(Window::OnKeyHit, ScrollBar_OnKeyHit);
  c.Override(Window::OnMouseOver, ScrollBar_OnMouseOver);
  c.Override(Window::OnMouseLeave, ScrollBar_OnMouseLeave);
  c.Override(Window::OnMouseMove, ScrollBar_OnMouseMove);
  c.Override(Window::OnLeftButtonDown, ScrollBar_OnLeftButtonDown);
  c.Override(Window::OnLeftButtonUp, ScrollBar_OnLeftButtonUp);
  c.Override(Window::OnMouseCaptureLost, ScrollBar_OnMouseCaptureLost);
  c.Property<SetDirection, GetDirection>(direction).Category("Appearance");
  c.Property<SetWindowOwned, nullptr>(windowOwned);
  c.Property<SetSnap, GetSnap>(snap).Category("Behavior");
  c.Property<SetRange, GetRange>(range).Category("Behavior");
  c.Property<SetSeen, GetSeen>(seen).Category("Behavior");
  c.Property<SetTotal, GetTotal>(total).Category("Behavior");
  c.Property<&Data::lineStep>(lineStep).Category("Behavior");
  c.Property<&Data::pageStep>(pageStep).Category("Behavior");
  c.Property<SetThumbPosition, GetThumbPosition>(thumbPosition).Category("Behavior");
  c.ClassLevelValue(Window::classIcon, "<:zovra>controls/scrollBarHorizontal.png");
  // Watching disabled lets disabling end a held press.
  c.Watch(Window::disabled, ScrollBar_DisabledChanged);
}

namespace {

/* What the window core asks of its own bars (gui/core/windowControls.h). */
Instance * MakeWindowBar(Instance ** slot, Instance * window, bool horizontal, bool snapping,
                         ScrollBarCalls::NotifyScrollingBody notify) {
  if (!ScrollBar::_class) return nullptr;
  Instance * made = ScrollBar::New();
  if (!made) return nullptr;
  *slot = made;
  Window::parent.Set(made, window);
  Window::master.Set(made, window);
  ScrollBar::direction.Set(made, horizontal ? ScrollDirection::horizontal : ScrollDirection::vertical);
  ScrollBar::windowOwned.Set(made, true);
  Window::inactive.Set(made, true);
  Window::nonClient.Set(made, true);
  ScrollBar::snap.Set(made, snapping);
  ScrollBar::NotifyScrolling.SetOn(made, notify);
  return made;
}
int WindowBarRange(Instance * bar) { return ScrollBar::Of(bar)->range; }
int WindowBarPosition(Instance * bar) { return ScrollBar::Of(bar)->scrollPos; }
bool WindowBarAction(Instance * bar, ScrollBarAction action, int position, Key key) {
  return ScrollBar::Action(bar, action, position, key);
}
void SetWindowBarAmounts(Instance * bar, int seen, int total) {
  // Seen is set before total because a total of 0 takes the seen value.
  SBSetSeen(bar, seen);
  SBSetTotal(bar, total);
}
void SetWindowBarSeenAndTotal(Instance * bar, int seen, int total) {
  // Sets both through the properties rather than SBSetSeen and SBSetTotal; seen still goes first
  // for the same reason.
  ScrollBar::seen.Set(bar, seen);
  ScrollBar::total.Set(bar, total);
}
void SetWindowBarLineStep(Instance * bar, int step) { ScrollBar::lineStep.Set(bar, step); }
void SetWindowBarPageStep(Instance * bar, int step) { ScrollBar::pageStep.Set(bar, step); }
void SetWindowBarThumbPosition(Instance * bar, int position) { ScrollBar::thumbPosition.Set(bar, position); }

constexpr ScrollBarCalls windowBarCalls{MakeWindowBar,        WindowBarRange,       WindowBarPosition,
                                        WindowBarAction,      SetWindowBarAmounts,  SetWindowBarSeenAndTotal,
                                        SetWindowBarLineStep, SetWindowBarPageStep, SetWindowBarThumbPosition};

}  // namespace

bool RegisterScrollBarModule(Module * module) {
  // The window core reaches its bars only through this table, installed when the module registers.
  windowControls.scrollBars = &windowBarCalls;
  bool ok = RegisterRuntimeClasses<ScrollDirectionClass, ScrollBarActionClass, ScrollBarBits, ScrollBar>(module);
  // The results are combined with &=, so every registration is tried even after one fails.
  ok &= PublishFunction("zovra::gui::controls::SBSetSeen",
                        "void zovra::gui::controls::SBSetSeen(zovra::gui::controls::ScrollBar sb, int value)",
                        AsEntry(SBSetSeen), module, publicAccess);
  ok &= PublishFunction("zovra::gui::controls::SBSetTotal",
                        "void zovra::gui::controls::SBSetTotal(zovra::gui::controls::ScrollBar sb, int value)",
                        AsEntry(SBSetTotal), module, publicAccess);
  return ok;
}

}  // namespace zovra::gui::controls
