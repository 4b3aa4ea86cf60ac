/* Button's construction values, its stored properties, and the press: a mouse press takes the
 * capture, a key press (space, the hot key, the master's default key) runs the same path at
 * (0, 0) without it, and a release inside ends in NotifyClicked on the master.
 */
#include "gui/controls/button.h"

#include "gui/core/key.h"
#include "gui/core/control.h"
#include "gui/core/windowControls.h"

namespace zovra::gui::controls {

namespace {

using P = ButtonPress;

/* A notification on the master through the button's own table; no master answers true. */
template <typename Slot, typename... Args>
bool Notify(const Slot & slot, Instance * self, Args... args) {
  Instance * master = Window::Of(self)->master;
  return master ? slot.Through(self, master, self, args...) : true;
}

/* A press by a key has no place: it is inside even on a button never given a size (the hidden
   close button of a frame the system draws still closes by its key). The key's release runs
   while the key flag still holds, so that it is inside too. */
bool Inside(Instance * self, int x, int y) {
  if (Button::Press(self, P::keyPressed)) return true;
  Size size = Window::Of(self)->size;
  return x >= 0 && y >= 0 && x < size.w && y < size.h;
}

/* A notice may destroy the button (a close button destroys its window, and the button with it):
   the press and release hold the button across their notices, and a destroyed button is not
   drawn again. */
struct HeldButton {
  Instance * button;
  explicit HeldButton(Instance * b) : button(b) { eInstance_IncRef(b); }
  ~HeldButton() { eInstance_DecRef(button); }
  HeldButton(const HeldButton &) = delete;
  HeldButton & operator=(const HeldButton &) = delete;
};

void Redraw(Instance * self) {
  if (!Window::State(self, StateFlags::destroyed)) Window_Update(self, nullptr);
}

bool Button_OnLeftButtonDown(Instance * self, int x, int y, uint32 mods) {
  if (!Inside(self, x, y)) return true;
  HeldButton held(self);
  auto * d = Button::Of(self);
  if (Button::Bit(self, ButtonBits::toggle)) {
    d->state = d->state == ButtonState::down ? ButtonState::up : ButtonState::down;
    if (Notify(Button::NotifyPushed, self, x, y, mods) && Notify(Button::NotifyClicked, self, x, y, mods)) Redraw(self);
    return true;
  }
  if (!Button::Press(self, P::keyPressed)) {
    if (!Window::Capture(self)) return true;
    Button::SetPress(self, P::captured, true);
  }
  if (Notify(Button::NotifyPushed, self, x, y, mods)) {
    Button::SetPress(self, P::pressed, true);
    if (!Button::Bit(self, ButtonBits::stayUp)) d->state = ButtonState::down;
    Redraw(self);
  }
  return true;
}

bool Button_OnLeftButtonUp(Instance * self, int x, int y, uint32 mods) {
  if (Button::Bit(self, ButtonBits::toggle)) return true;
  HeldButton held(self);
  auto * d = Button::Of(self);
  if (Button::Press(self, P::captured)) {
    Button::SetPress(self, P::captured, false);
    Window::ReleaseCapture(self);
  }
  bool released = Notify(Button::NotifyReleased, self, x, y, mods);
  if (!Button::Press(self, P::pressed)) return true;
  Button::SetPress(self, P::pressed, false);
  if (!Inside(self, x, y)) {
    d->state = ButtonState::up;
    Redraw(self);
    return true;
  }
  if (Button::Bit(self, ButtonBits::checkBox))
    Button::checked.Set(self, !Button::Press(self, P::checkedFlag));
  else if (Button::Bit(self, ButtonBits::radio))
    Button::checked.Set(self, true);
  d->state = Button::Press(self, P::mouseOver) ? ButtonState::over : ButtonState::up;
  Redraw(self);
  return released ? Notify(Button::NotifyClicked, self, x, y, mods) : true;
}

/* A cancelled press (deactivation, Escape): released at (0, 0), never clicked. */
bool Button_OnActivate(Instance * self, bool active, Instance *, bool *, bool) {
  if (!active && !Button::Bit(self, ButtonBits::toggle)) {
    if (Button::Press(self, P::captured)) {
      Button::SetPress(self, P::captured, false);
      Window::ReleaseCapture(self);
    }
    if (Button::Press(self, P::pressed) && Notify(Button::NotifyReleased, self, 0, 0, 0u)) {
      Button::SetPress(self, P::pressed, false);
      Button::SetPress(self, P::keyPressed, false);
      Button::Of(self)->state = ButtonState::up;
    }
  }
  Redraw(self);
  return true;
}

bool Button_OnKeyDown(Instance * self, uint32 key, uint32) {
  Modifiers mods = ModifiersOf(key);
  if (mods & (ModifierFlag::ctrl | ModifierFlag::alt)) return true;
  Key code = KeyCodeOf(key);
  if (code == KeyCode::escape) {
    if (!Button::Press(self, P::keyPressed)) return true;
    Window::OnActivate(self, false, nullptr, nullptr, true);
    return false;
  }
  bool repeat = Button::Bit(self, ButtonBits::keyRepeat);
  if (code == KeyCode::hotKey && repeat) return true;
  if (code == KeyCode::space || code == KeyCode::defaultKey || code == KeyCode::hotKey) {
    Button::SetPress(self, P::keyPressed, true);
    Window::OnLeftButtonDown(self, 0, 0, mods);
    return code == KeyCode::hotKey;
  }
  return true;
}

bool Button_OnKeyUp(Instance * self, uint32 key, uint32) {
  Modifiers mods = ModifiersOf(key);
  Key code = KeyCodeOf(key);
  bool reacts = (code == KeyCode::space && !mods) || code == KeyCode::enter || code == KeyCode::keyPadEnter ||
                (code == KeyCode::hotKey && !mods && !Button::Bit(self, ButtonBits::keyRepeat));
  if (!reacts || !Button::Press(self, P::keyPressed)) return true;
  HeldButton held(self);
  Window::OnLeftButtonUp(self, 0, 0, mods);
  Button::SetPress(self, P::keyPressed, false);
  return code != KeyCode::hotKey;
}

/* A key-repeat button clicks once per repeated hot key. */
bool Button_OnKeyHit(Instance * self, uint32 key, uint32) {
  if (key != KeyCode::hotKey || !Button::Bit(self, ButtonBits::keyRepeat)) return true;
  HeldButton held(self);
  Button::SetPress(self, P::keyPressed, true);
  Window::OnLeftButtonDown(self, 0, 0, 0);
  Window::OnLeftButtonUp(self, 0, 0, 0);
  Button::SetPress(self, P::keyPressed, false);
  return false;
}

/* The pointer's arrival, departure and moves reach the master (a scroll bar's arrows pause and
   resume their repeat, its thumb is dragged). */
bool Button_OnMouseOver(Instance * self, int x, int y, uint32 mods) {
  Button::SetPress(self, P::mouseOver, true);
  if (Button::Press(self, P::keyPressed)) return true;
  Notify(Button::NotifyMouseOver, self, x, y, mods);
  return true;
}
bool Button_OnMouseLeave(Instance * self, uint32 mods) {
  if (!Button::Press(self, P::keyPressed)) Notify(Button::NotifyMouseLeave, self, mods);
  Button::SetPress(self, P::mouseOver, false);
  return true;
}
bool Button_OnMouseMove(Instance * self, int x, int y, uint32 mods) {
  if (mods & ModifierFlag::isSideEffect) return true;
  HeldButton held(self);
  return Notify(Button::NotifyMouseMove, self, x, y, mods);
}
void Button_OnMouseCaptureLost(Instance * self) {
  if (!Button::Press(self, P::captured)) return;
  Button::SetPress(self, P::captured, false);
  if (!Button::Press(self, P::pressed)) return;
  Button::SetPress(self, P::pressed, false);
  Button::Of(self)->state = ButtonState::up;
  Redraw(self);
}

/* Setters of the switches kept in `bits`. */
template <const BitField & Bit>
void SetSwitch(Instance * self, bool value) {
  Button::SetBit(self, Bit, value);
}
template <const BitField & Bit>
bool GetSwitch(Instance * self) {
  return Button::Bit(self, Bit);
}

void SetBevel(Instance * self, bool value) {
  Button::SetBit(self, ButtonBits::bevel, value);
  if (value) {
    Button::SetBit(self, ButtonBits::radio, false);
    Button::SetBit(self, ButtonBits::checkBox, false);
    Button::SetBit(self, ButtonBits::bevelOver, false);
  }
  Window::opacity.Set(self, value ? 1.0f : 0.0f);
  Window::drawBehind.Set(self, !value);
}

void SetBevelOver(Instance * self, bool value) {
  if (value) Button::SetBit(self, ButtonBits::bevel, false);
  Button::SetBit(self, ButtonBits::bevelOver, value);
  Button::SetBit(self, ButtonBits::offset, value);
}

void SetCheckbox(Instance * self, bool value) {
  Button::SetBit(self, ButtonBits::checkBox, value);
  if (!value) return;
  Window::background.Set(self, 0xFFFFFF);
  Button::SetBit(self, ButtonBits::radio, false);
  Button::SetBit(self, ButtonBits::bevel, false);
  Window::opacity.Set(self, 0.0f);
  Window::drawBehind.Set(self, true);
}

void SetRadio(Instance * self, bool value) {
  Button::SetBit(self, ButtonBits::radio, value);
  if (!value) return;
  Button::SetBit(self, ButtonBits::checkBox, false);
  Button::SetBit(self, ButtonBits::bevel, false);
  Window::opacity.Set(self, 0.0f);
  Window::drawBehind.Set(self, true);
}

void SetChecked(Instance * self, bool value) {
  auto * d = Button::Of(self);
  if (Button::Bit(self, ButtonBits::toggle)) {
    d->state = value ? ButtonState::down : ButtonState::up;
  } else {
    Button::SetPress(self, P::checkedFlag, value);
  }
  Redraw(self);
}
bool GetChecked(Instance * self) {
  return Button::Bit(self, ButtonBits::toggle) ? Button::Of(self)->state == ButtonState::down
                                               : Button::Press(self, P::checkedFlag);
}

void SetBitmap(Instance * self, Instance * value) {
  auto * d = Button::Of(self);
  if (value) eInstance_IncRef(value);
  for (Instance *& held : d->bitmaps) {
    Instance * old = held;
    held = nullptr;
    if (old) eInstance_DecRef(old);
  }
  d->bitmaps[(int)ButtonState::up] = value;
}
Instance * GetBitmap(Instance * self) { return Button::Of(self)->bitmaps[(int)ButtonState::up]; }

}  // namespace

bool Button::Construct(Instance * self) {
  auto * d = Of(self);
  Window::background.Set(self, 0xE5EAF5);
  Window::foreground.Set(self, 0x000000);
  Window::borderStyle.Set(self, BorderStyle::none);
  SetBevel(self, true);
  SetBit(self, ButtonBits::offset, true);
  d->alignment = zovra::gfx::Alignment::center;
  d->state = ButtonState::up;
  d->textColors[(int)ButtonState::disabled] = 0x555555;
  for (ButtonState s : {ButtonState::up, ButtonState::down, ButtonState::over}) d->colors[(int)s] = 0xE5EAF5;
  d->colors[(int)ButtonState::disabled] = 0xFFFFFF;
  d->colors[(int)ButtonState::upChecked] = d->colors[(int)ButtonState::downChecked] = 0xE9E5DD;
  d->colors[(int)ButtonState::overChecked] = d->colors[(int)ButtonState::disabledChecked] = 0xE5EAF5;
  return true;
}

void Button::Destruct(Instance * self) { SetBitmap(self, nullptr); }

void Button::Describe(ClassBuilder<Button> & c) {
  c.Virtual(NotifyClicked);
  c.Virtual(NotifyDoubleClick);
  c.Virtual(NotifyPushed);
  c.Virtual(NotifyReleased);
  c.Virtual(NotifyMouseMove);
  c.Virtual(NotifyMouseOver);
  c.Virtual(NotifyMouseLeave);
  c.Override(Window::OnActivate, Button_OnActivate);
  c.Override(Window::OnKeyDown, Button_OnKeyDown);
  c.Override(Window::OnKeyUp, Button_OnKeyUp);
  c.Override(Window::OnKeyHit, Button_OnKeyHit);
  c.Override(Window::OnMouseOver, Button_OnMouseOver);
  c.Override(Window::OnMouseLeave, Button_OnMouseLeave);
  c.Override(Window::OnMouseMove, Button_OnMouseMove);
  c.Override(Window::OnLeftButtonDown, Button_OnLeftButtonDown);
  c.Override(Window::OnLeftButtonUp, Button_OnLeftButtonUp);
  c.Override(Window::OnMouseCaptureLost, Button_OnMouseCaptureLost);
  c.Property<SetRadio, GetSwitch<ButtonBits::radio>>(isRadio).Category("Behavior");
  c.Property<SetCheckbox, GetSwitch<ButtonBits::checkBox>>(isCheckbox).Category("Behavior");
  c.Property<SetBevel, GetSwitch<ButtonBits::bevel>>(bevel).Category("Behavior");
  c.Property<SetBevelOver, GetSwitch<ButtonBits::bevelOver>>(bevelOver).Category("Behavior");
  c.Property<SetSwitch<ButtonBits::toggle>, GetSwitch<ButtonBits::toggle>>(toggle).Category("Behavior");
  c.Property<SetChecked, GetChecked>(checked).Category("Appearance");
  c.Property<&Data::alignment>(alignment).Category("Appearance");
  c.Property<SetBitmap, GetBitmap>(bitmap).Category("Appearance");
  c.Property<SetSwitch<ButtonBits::stayUp>, GetSwitch<ButtonBits::stayUp>>(stayUp).Category("Behavior");
  c.Property<SetSwitch<ButtonBits::scale>, GetSwitch<ButtonBits::scale>>(scaleBitmap).Category("Appearance");
  c.Property<SetSwitch<ButtonBits::keyRepeat>, GetSwitch<ButtonBits::keyRepeat>>(keyRepeat).Category("Behavior");
  c.Property<&Data::symbol>(symbol).Category("Appearance");
  c.Property<SetSwitch<ButtonBits::ellipsis>, GetSwitch<ButtonBits::ellipsis>>(ellipsis).Category("Appearance");
  c.Property<SetSwitch<ButtonBits::stayDown>, GetSwitch<ButtonBits::stayDown>>(stayDown).Category("Behavior");
  c.Property<SetSwitch<ButtonBits::offset>, GetSwitch<ButtonBits::offset>>(offset).Category("Behavior");
  c.Property<&Data::state>(buttonState);
  c.Property<&Data::bitmapAlignment>(bitmapAlignment).Category("Appearance");
}

namespace {

/* What the window core asks of its decoration buttons (gui/core/windowControls.h). */
Instance * MakeDecorationButton(Instance ** slot, Instance * window, Instance * place,
                                DecorationButtonCalls::NotifyClickedBody clicked, Key hotKey) {
  if (!Button::_class) return nullptr;
  Instance * made = Button::New();
  if (!made) return nullptr;
  *slot = made;
  Window::parent.Set(made, place);
  Window::master.Set(made, window);
  Window::inactive.Set(made, true);
  Window::nonClient.Set(made, true);
  Window::visible.Set(made, false);
  Button::NotifyClicked.SetOn(made, clicked);
  if (hotKey) Window::hotKey.Set(made, hotKey);
  return made;
}
void SetDecorationSymbol(Instance * button, unichar symbol) { Button::symbol.Set(button, symbol); }

constexpr DecorationButtonCalls decorationButtonCalls{MakeDecorationButton, SetDecorationSymbol};

}  // namespace

bool RegisterButtonModule(Module * module) {
  windowControls.decorationButtons = &decorationButtonCalls;
  return RegisterRuntimeClasses<ButtonBits, ButtonStateClass, BoxAlignmentClass, Button>(module);
}

}  // namespace zovra::gui::controls
