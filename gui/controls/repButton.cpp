/* RepButton's press, its two timers and its hot key. Its notifications run on its master with
 * the button as first argument, as Button's do; each click goes through the button's own
 * table, so a repeat reaches the same NotifyClicked as the press.
 */
#include "gui/controls/repButton.h"

#include "gui/core/control.h"
#include "gui/core/keyCodes.h"
#include "gui/core/timer.h"
#include "object/registry/heldReference.h"

namespace zovra::gui::controls {

namespace {

void StopTimers(Instance * self) {
  auto * d = RepButton::Of(self);
  if (d->timer) Timer::Stop(d->timer);
  if (d->timer2) Timer::Stop(d->timer2);
}

/* The press and release end here whatever ends them: no timer outlives the hold. */
void EndHold(Instance * self) {
  RepButton::Of(self)->pressing = false;
  StopTimers(self);
}

bool Click(Instance * self, int x, int y, uint32 mods) { return NotifyMaster(Button::NotifyClicked, self, x, y, mods); }

/* A button that can no longer be clicked (destroyed, disabled or hidden while held) ends its
   hold instead: the window core does not tell it that its capture went. */
bool Clickable(Instance * self) { return !Destroyed(self) && Window::IsEnabled(self) && Window::visible.Get(self); }
void EndUnclickableHold(Instance * self) {
  if (Button::Press(self, ButtonPress::captured)) {
    Button::SetPress(self, ButtonPress::captured, false);
    Window::ReleaseCapture(self);
  }
  EndHold(self);
}

/* One repeat; the click itself may destroy the button. */
bool Repeat(Instance * self) {
  HeldInstance held(self);
  if (!Clickable(self)) {
    EndUnclickableHold(self);
    return true;
  }
  Click(self, 0, 0, 0);
  if (!Clickable(self)) EndUnclickableHold(self);
  return true;
}

/* The first delay is over: the repeat starts on this pass's time and fires once at once. */
bool FirstDelayExpired(Instance * self) {
  auto * d = RepButton::Of(self);
  HeldInstance held(self);
  if (d->timer) Timer::Stop(d->timer);
  if (d->timer2) {
    Timer::Start(d->timer2);
    if (d->timer) Timer::Of(d->timer2)->lastTime = Timer::Of(d->timer)->lastTime;
  }
  return Repeat(self);
}

bool RepButton_NotifyPushed(Instance *, Instance * button, int x, int y, uint32 mods) {
  HeldInstance held(button);
  RepButton::Of(button)->pressing = true;
  Click(button, x, y, mods);
  if (!Clickable(button))
    EndUnclickableHold(button);
  else if (Instance * timer = RepButton::Of(button)->timer)
    Timer::Start(timer);
  return false;
}

bool RepButton_NotifyMouseLeave(Instance *, Instance * button, uint32) {
  StopTimers(button);
  return true;
}

bool RepButton_NotifyReleased(Instance * master, Instance * button, int, int, uint32 mods) {
  RepButton::Of(button)->pressing = false;
  Button::NotifyMouseLeave.Through(button, master, button, mods);
  return false;
}

bool RepButton_NotifyMouseOver(Instance *, Instance * button, int, int, uint32) {
  auto * d = RepButton::Of(button);
  if (d->pressing && d->timer2 && !Destroyed(button)) Timer::Start(d->timer2);
  return true;
}

/* The press never reaches Button's `pressed` (NotifyPushed answers false), so a lost capture is
   the only word that the hold ended without its release. */
void RepButton_OnMouseCaptureLost(Instance * self) {
  HeldInstance held(self);
  const bool captured = Button::Press(self, ButtonPress::captured);
  Button::SetPress(self, ButtonPress::captured, false);
  if (captured) EndHold(self);
}

bool RepButton_OnKeyDown(Instance * self, uint32 key, uint32) {
  if (key != KeyCode::hotKey) return true;
  return NotifyMaster(Button::NotifyPushed, self, 0, 0, 0u);
}
bool RepButton_OnKeyUp(Instance * self, uint32 key, uint32) {
  if (key != KeyCode::hotKey) return true;
  return NotifyMaster(Button::NotifyReleased, self, 0, 0, 0u);
}
bool RepButton_OnKeyHit(Instance * self, uint32 key, uint32) {
  if (key != KeyCode::hotKey) return true;
  HeldInstance held(self);
  return Click(self, 0, 0, 0);
}

/* A hold ends with the button's destruction (the core stops its timers; a key's hold would
   otherwise outlive it). Then the destruction goes on as its base's. */
void RepButton_OnDestroy(Instance * self) {
  EndHold(self);
  const auto base = Window::OnDestroy.Of(Button::_class);
  if (base && base != RepButton_OnDestroy) base(self);
}

void SetDelay0(Instance * self, zovra::sys::Seconds value) {
  if (Instance * timer = RepButton::Of(self)->timer) Timer::delay.Set(timer, value);
}
void SetDelay(Instance * self, zovra::sys::Seconds value) {
  if (Instance * timer = RepButton::Of(self)->timer2) Timer::delay.Set(timer, value);
}

Instance * NewTimer(Instance * button, zovra::sys::Seconds delay, bool (*expired)(Instance *)) {
  Instance * timer = Timer::_class ? Timer::New() : nullptr;
  if (!timer) return nullptr;
  eInstance_IncRef(timer);
  Timer::userData.Set(timer, button);
  Timer::delay.Set(timer, delay);
  Timer::DelayExpired.SetOn(timer, expired);
  return timer;
}

}  // namespace

bool RepButton::Construct(Instance * self) {
  auto * d = Of(self);
  Window::isRemote.Set(self, true);
  Window::inactive.Set(self, true);
  d->timer = NewTimer(self, 0.5, FirstDelayExpired);
  d->timer2 = NewTimer(self, 0.1, Repeat);
  return d->timer && d->timer2;
}

void RepButton::Destruct(Instance * self) {
  auto * d = Of(self);
  StopTimers(self);
  ReleaseHeld(d->timer);
  ReleaseHeld(d->timer2);
}

void RepButton::Describe(ClassBuilder<RepButton> & c) {
  c.Member("pressing", "bool", &Data::pressing, privateAccess);
  c.Member("timer", "zovra::gui::Timer", &Data::timer, privateAccess);
  c.Member("timer2", "zovra::gui::Timer", &Data::timer2, privateAccess);
  c.Override(Window::OnKeyDown, RepButton_OnKeyDown);
  c.Override(Window::OnKeyUp, RepButton_OnKeyUp);
  c.Override(Window::OnKeyHit, RepButton_OnKeyHit);
  c.Override(Window::OnMouseCaptureLost, RepButton_OnMouseCaptureLost);
  c.Override(Window::OnDestroy, RepButton_OnDestroy);
  c.Override(Button::NotifyPushed, RepButton_NotifyPushed);
  c.Override(Button::NotifyReleased, RepButton_NotifyReleased);
  c.Override(Button::NotifyMouseOver, RepButton_NotifyMouseOver);
  c.Override(Button::NotifyMouseLeave, RepButton_NotifyMouseLeave);
  c.Property<SetDelay0, nullptr>(delay0);
  c.Property<SetDelay, nullptr>(delay);
}

bool RegisterRepButtonModule(Module * module) { return RegisterRuntimeClasses<RepButton>(module); }

}  // namespace zovra::gui::controls
