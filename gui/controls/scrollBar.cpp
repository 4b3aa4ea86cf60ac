/* ScrollBar's position, range and thumb length, its properties and its keys.
 *
 * Positions are computed in 64 bits and clamped back, so that steps and totals near the ends of
 * int (a window's scroll area comes from outside data) never wrap.
 */
#include "gui/controls/scrollBar.h"

#include "gui/core/windowControls.h"

#include <algorithm>

#include "gui/controls/button.h"
#include "gui/core/guiApplication.h"
#include "gui/core/keyCodes.h"
#include "gui/core/timer.h"

namespace zovra::gui::controls {

namespace {

bool Bit(Instance * self, const BitField & bit) { return bit.Get(ScrollBar::Of(self)->sbBits); }
void SetBit(Instance * self, const BitField & bit, bool on) {
  ScrollBar::Of(self)->sbBits = (uint32)bit.Set(ScrollBar::Of(self)->sbBits, on);
}

bool TextMode() { return guiApp && GuiApplication::Of(guiApp)->textMode; }

int Clamp64(int64 value) { return (int)std::clamp<int64>(value, INT32_MIN, INT32_MAX); }

/* Length along the bar's axis of a window's client area (or a button's size). */
int AxisLength(Instance * bar, Instance * window, bool client) {
  bool vertical = Bit(bar, ScrollBarBits::vertical);
  const auto * w = Window::Of(window);
  Size size = client ? w->clientSize : w->size;
  return vertical ? size.h : size.w;
}

void ComputeThumbSize(Instance * self) {
  auto * d = ScrollBar::Of(self);
  int64 track = AxisLength(self, self, true);
  if (d->upBtn) track -= AxisLength(self, d->upBtn, false);
  if (d->downBtn) track -= AxisLength(self, d->downBtn, false);
  int64 size = d->total == 0 ? 0 : track * d->seen / d->total;
  size = std::min<int64>(size, track - 1);
  int least = Bit(self, ScrollBarBits::vertical) || !TextMode() ? 16 : 8;
  d->thumbSize = Clamp64(std::max<int64>(size, least));
}

/* The thumb's start along the track for the current position. */
void PlaceThumb(Instance * self) {
  auto * d = ScrollBar::Of(self);
  int64 track = AxisLength(self, self, true);
  int start = d->upBtn ? AxisLength(self, d->upBtn, false) : 0;
  if (d->downBtn) track -= AxisLength(self, d->downBtn, false);
  track -= start;
  int64 room = std::max<int64>(0, track - d->thumbSize);
  int64 offset = d->range > 1 ? room * d->scrollPos / (d->range - 1) : 0;
  d->thumbOffset = Clamp64(start + offset);
}

int SnapSeen(Instance * self, int value) {
  auto * d = ScrollBar::Of(self);
  value = std::max(value, 1);
  if (Bit(self, ScrollBarBits::snap) && d->lineStep >= 1 && value >= d->lineStep) value -= value % d->lineStep;
  return value;
}

void SetRange(Instance * self, int value) {
  auto * d = ScrollBar::Of(self);
  d->total = Clamp64((int64)value + d->seen - 1);
  ScrollBar::Action(self, ScrollBarAction::setRange, d->scrollPos, 0);
}
int GetRange(Instance * self) { return ScrollBar::Of(self)->range; }

void SetSeen(Instance * self, int value) {
  ScrollBar::Of(self)->seen = SnapSeen(self, value);
  ScrollBar::Action(self, ScrollBarAction::setRange, ScrollBar::Of(self)->scrollPos, 0);
}
int GetSeen(Instance * self) { return ScrollBar::Of(self)->seen; }

void SetTotal(Instance * self, int value) {
  auto * d = ScrollBar::Of(self);
  d->total = value == 0 ? d->seen : value;
  ScrollBar::Action(self, ScrollBarAction::setRange, d->scrollPos, 0);
}
int GetTotal(Instance * self) { return ScrollBar::Of(self)->total; }

void SetDirection(Instance * self, ScrollDirection value) {
  SetBit(self, ScrollBarBits::vertical, value == ScrollDirection::vertical);
}
ScrollDirection GetDirection(Instance * self) {
  return Bit(self, ScrollBarBits::vertical) ? ScrollDirection::vertical : ScrollDirection::horizontal;
}
void SetWindowOwned(Instance * self, bool value) { SetBit(self, ScrollBarBits::window, value); }
void SetSnap(Instance * self, bool value) { SetBit(self, ScrollBarBits::snap, value); }
bool GetSnap(Instance * self) { return Bit(self, ScrollBarBits::snap); }
void SetThumbPosition(Instance * self, int value) { ScrollBar::Action(self, ScrollBarAction::setPosition, value, 0); }

bool ScrollBar_OnKeyHit(Instance * self, uint32 key, uint32) {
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
  if (key == KeyCode::home) ScrollBar::Action(self, ScrollBarAction::home, 0, key);
  if (key == KeyCode::end) ScrollBar::Action(self, ScrollBarAction::end, 0, key);
  return true;
}

void ScrollBar_OnResize(Instance * self, int, int) {
  ComputeThumbSize(self);
  PlaceThumb(self);
}

Instance * NewHeld(Class * cls) {
  Instance * object = cls ? eInstance_New(cls) : nullptr;
  if (object) eInstance_IncRef(object);
  return object;
}

void Release(Instance *& object) {
  if (!object) return;
  Instance * held = object;
  object = nullptr;
  eInstance_DecRef(held);
}

}  // namespace

bool ScrollBar::Action(Instance * self, ScrollBarAction action, int newPosition, uint32 key) {
  auto * d = Of(self);
  int old = d->scrollPos;
  d->range = Clamp64(std::max<int64>(1, (int64)d->total - d->seen + 1));
  ComputeThumbSize(self);
  int64 position = d->scrollPos;
  switch (action) {
  case ScrollBarAction::up: position -= d->lineStep; break;
  case ScrollBarAction::down: position += d->lineStep; break;
  case ScrollBarAction::pageUp: position -= d->pageStep; break;
  case ScrollBarAction::pageDown: position += d->pageStep; break;
  case ScrollBarAction::wheelUp: position -= 3 * (int64)d->lineStep; break;
  case ScrollBarAction::wheelDown: position += 3 * (int64)d->lineStep; break;
  case ScrollBarAction::home: position = 0; break;
  case ScrollBarAction::end: position = d->range - 1; break;
  case ScrollBarAction::setPosition:
  case ScrollBarAction::setRange: position = newPosition; break;
  default: break;
  }
  if (Bit(self, ScrollBarBits::snap) && d->lineStep >= 1 && position > 0 && position % d->lineStep)
    position += d->lineStep - position % d->lineStep;
  d->scrollPos = (int)std::clamp<int64>(position, 0, d->range - 1);
  PlaceThumb(self);
  if (Instance * master = Window::Of(self)->master)
    NotifyScrolling.Through(self, master, self, action, d->scrollPos, key);
  return d->scrollPos != old;
}

void SBSetSeen(Instance * bar, int value) {
  auto * d = ScrollBar::Of(bar);
  d->seen = SnapSeen(bar, value);
  ScrollBar::range.Set(bar, Clamp64(std::max<int64>(1, (int64)d->total - d->seen + 1)));
}

void SBSetTotal(Instance * bar, int value) {
  auto * d = ScrollBar::Of(bar);
  d->total = value == 0 ? d->seen : value;
  ScrollBar::range.Set(bar, Clamp64(std::max<int64>(1, (int64)d->total - d->seen + 1)));
}

bool ScrollBar::Construct(Instance * self) {
  auto * d = Of(self);
  d->downBtn = NewHeld(Button::_class);
  d->upBtn = NewHeld(Button::_class);
  d->thumb = NewHeld(Button::_class);
  d->delayTimer = NewHeld(Timer::_class);
  d->repeatTimer = NewHeld(Timer::_class);
  Window::background.Set(self, 0xE0E0E0);
  for (Instance * arrow : {d->upBtn, d->downBtn}) {
    if (!arrow) continue;
    Window::parent.Set(arrow, self);
    Window::inactive.Set(arrow, true);
  }
  if (d->thumb) {
    Window::parent.Set(d->thumb, self);
    Button::stayUp.Set(d->thumb, true);
  }
  if (d->delayTimer) {
    Timer::userData.Set(d->delayTimer, self);
    Timer::delay.Set(d->delayTimer, 0.5);
  }
  if (d->repeatTimer) {
    Timer::userData.Set(d->repeatTimer, self);
    Timer::delay.Set(d->repeatTimer, 0.1);
  }
  d->lineStep = 1;
  d->pageStep = 5;
  d->range = 100;
  d->seen = 1;
  d->total = 100;
  return true;
}

void ScrollBar::Destruct(Instance * self) {
  auto * d = Of(self);
  Release(d->downBtn);
  Release(d->upBtn);
  Release(d->thumb);
  Release(d->delayTimer);
  Release(d->repeatTimer);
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
  c.Override(Window::OnResize, ScrollBar_OnResize);
  c.Override(Window::OnKeyDown, ScrollBar_OnKeyDown);
  c.Override(Window::OnKeyHit, ScrollBar_OnKeyHit);
  c.Property<SetDirection, GetDirection>(direction).Category("Appearance");
  c.Property<SetWindowOwned, nullptr>(windowOwned);
  c.Property<SetSnap, GetSnap>(snap).Category("Behavior");
  c.Property<SetRange, GetRange>(range).Category("Behavior");
  c.Property<SetSeen, GetSeen>(seen).Category("Behavior");
  c.Property<SetTotal, GetTotal>(total).Category("Behavior");
  c.Property<&Data::lineStep>(lineStep).Category("Behavior");
  c.Property<&Data::pageStep>(pageStep).Category("Behavior");
  c.Property<SetThumbPosition, nullptr>(thumbPosition).Category("Behavior");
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
  SBSetSeen(bar, seen);
  SBSetTotal(bar, total);
}
void SetWindowBarSeenAndTotal(Instance * bar, int seen, int total) {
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
  windowControls.scrollBars = &windowBarCalls;
  bool ok = RegisterRuntimeClasses<ScrollDirectionClass, ScrollBarActionClass, ScrollBarBits, ScrollBar>(module);
  ok &= PublishFunction("zovra::gui::controls::SBSetSeen",
                        "void zovra::gui::controls::SBSetSeen(zovra::gui::controls::ScrollBar sb, int value)",
                        AsEntry(SBSetSeen), module, publicAccess);
  ok &= PublishFunction("zovra::gui::controls::SBSetTotal",
                        "void zovra::gui::controls::SBSetTotal(zovra::gui::controls::ScrollBar sb, int value)",
                        AsEntry(SBSetTotal), module, publicAccess);
  return ok;
}

}  // namespace zovra::gui::controls
