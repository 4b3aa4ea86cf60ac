/* Button's construction values, properties, kinds and radio groups, its measuring and sizes, and
 * its input: a mouse press takes the capture, a key press (space, the hot key, the master's
 * default key) runs the same path at (0, 0) without it, and a release inside ends in
 * NotifyClicked on the master. Its drawing is in buttonDrawing.cpp.
 */
#include "gui/controls/button.h"

#include <algorithm>
#include <cstring>

#include "graphics/bitmap.h"
#include "graphics/display.h"
#include "graphics/graphicsResources.h"
#include "gui/core/guiApplication.h"
#include "gui/core/key.h"
#include "gui/core/control.h"
#include "gui/core/windowControls.h"

namespace zovra::gui::controls {

using zovra::gfx::BitmapResource;
using zovra::gfx::FontResource;

namespace {

using P = ButtonPress;

/* A press by a key has no place: it is inside even on a button never given a size (the hidden
   close button of a frame the system draws still closes by its key). The key's release runs
   while the key flag still holds, so that it is inside too. */
bool Inside(Instance * self, int x, int y) {
  // A key press counts as inside whatever the size; otherwise the bounds are half-open, e.g. on a
  // 60 by 20 button (59, 19) is inside and (60, 0) is not.
  if (Button::Press(self, P::keyPressed)) return true;
  Size size = Window::Of(self)->size;
  return x >= 0 && y >= 0 && x < size.w && y < size.h;
}

/* A notice may destroy the button (a close button destroys its window, and the button with it):
   the press and release hold the button across their notices (HeldInstance), and a destroyed
   button is not drawn again. */

void Redraw(Instance * self) {
  if (!Destroyed(self)) Window_Update(self, nullptr);
}

// Presses outside are ignored. A toggle flips between down and up here and notifies Pushed then
// Clicked at once, with no capture or press flags, so its release does nothing. Any other button
// takes the capture when pressed by the mouse, none when by key, and is marked pressed only if
// Pushed returns true.
bool Button_OnLeftButtonDown(Instance * self, int x, int y, uint32 mods) {
  if (!Inside(self, x, y)) return true;
  HeldInstance held(self);
  auto * d = Button::Of(self);
  if (Button::Bit(self, ButtonBits::toggle)) {
    d->state = d->state == ButtonState::down ? ButtonState::up : ButtonState::down;
    // Clicked runs only when Pushed returned true, and the redraw only when both did.
    if (NotifyMaster(Button::NotifyPushed, self, x, y, mods) && NotifyMaster(Button::NotifyClicked, self, x, y, mods))
      Redraw(self);
    return true;
  }
  if (!Button::Press(self, P::keyPressed)) {
    // If the capture cannot be taken, the press is dropped with no notice.
    if (!Window::Capture(self)) return true;
    Button::SetPress(self, P::captured, true);
  }
  if (NotifyMaster(Button::NotifyPushed, self, x, y, mods)) {
    Button::SetPress(self, P::pressed, true);
    // A stayUp button keeps its look while pressed.
    if (!Button::Bit(self, ButtonBits::stayUp)) d->state = ButtonState::down;
    Redraw(self);
  }
  return true;
}

// Releases the capture before any notice and always sends Released. The rest runs only for a press
// Pushed accepted: a release outside just restores the up look; one inside flips a check box,
// checks a radio button (its siblings go off through the checked setter) and sends Clicked, but
// only if Released returned true.
bool Button_OnLeftButtonUp(Instance * self, int x, int y, uint32 mods) {
  if (Button::Bit(self, ButtonBits::toggle)) return true;
  HeldInstance held(self);
  auto * d = Button::Of(self);
  if (Button::Press(self, P::captured)) {
    Button::SetPress(self, P::captured, false);
    Window::ReleaseCapture(self);
  }
  bool released = NotifyMaster(Button::NotifyReleased, self, x, y, mods);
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
  // The pointer may still be over the button, which then shows over rather than up.
  d->state = Button::Press(self, P::mouseOver) ? ButtonState::over : ButtonState::up;
  Redraw(self);
  return released ? NotifyMaster(Button::NotifyClicked, self, x, y, mods) : true;
}

/* A cancelled press (deactivation, Escape): released at (0, 0), never clicked. */
bool Button_OnActivate(Instance * self, bool active, Instance *, bool *, bool) {
  // Deactivation cancels a press of a non-toggle button: the capture is released and, if pressed,
  // Released is sent at (0, 0); the press flags are cleared only when that notice returns true.
  // Clicked is never sent here, and a redraw follows in every case.
  if (!active && !Button::Bit(self, ButtonBits::toggle)) {
    if (Button::Press(self, P::captured)) {
      Button::SetPress(self, P::captured, false);
      Window::ReleaseCapture(self);
    }
    if (Button::Press(self, P::pressed) && NotifyMaster(Button::NotifyReleased, self, 0, 0, 0u)) {
      Button::SetPress(self, P::pressed, false);
      Button::SetPress(self, P::keyPressed, false);
      Button::Of(self)->state = ButtonState::up;
    }
  }
  Redraw(self);
  return true;
}

// Declared here for Button_OnKeyHit; defined below.
bool MoveByArrow(Instance * self, bool forward);

// Keys with Ctrl or Alt are ignored. Escape acts only while a key press is under way, cancelling
// it through OnActivate.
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
  // A hot key on a keyRepeat button is left to Button_OnKeyHit.
  if (code == KeyCode::hotKey && repeat) return true;
  if (code == KeyCode::space || code == KeyCode::defaultKey || code == KeyCode::hotKey) {
    // The key flag is set first, so OnLeftButtonDown finds (0, 0) inside and skips the capture.
    Button::SetPress(self, P::keyPressed, true);
    Window::OnLeftButtonDown(self, 0, 0, mods);
    // True for the hot key, false for space and the default key.
    return code == KeyCode::hotKey;
  }
  return true;
}

// Ends a key press on plain space, Enter, keypad Enter, or a plain hot key of a non-repeating
// button; other keys, or no key press under way, are ignored. Returns false except for the hot
// key.
bool Button_OnKeyUp(Instance * self, uint32 key, uint32) {
  Modifiers mods = ModifiersOf(key);
  Key code = KeyCodeOf(key);
  bool reacts = (code == KeyCode::space && !mods) || code == KeyCode::enter || code == KeyCode::keyPadEnter ||
                (code == KeyCode::hotKey && !mods && !Button::Bit(self, ButtonBits::keyRepeat));
  if (!reacts || !Button::Press(self, P::keyPressed)) return true;
  HeldInstance held(self);
  Window::OnLeftButtonUp(self, 0, 0, mods);
  Button::SetPress(self, P::keyPressed, false);
  return code != KeyCode::hotKey;
}

/* A key-repeat button clicks once per repeated hot key. */
bool Button_OnKeyHit(Instance * self, uint32 key, uint32) {
  // Arrows move the focus: up and left backward, right and down forward.
  if (key == KeyCode::up || key == KeyCode::left) return MoveByArrow(self, false);
  if (key == KeyCode::right || key == KeyCode::down) return MoveByArrow(self, true);
  // Each hot key hit on a keyRepeat button runs a whole press and release under the key flag, so
  // each repeat is one click.
  if (key != KeyCode::hotKey || !Button::Bit(self, ButtonBits::keyRepeat)) return true;
  HeldInstance held(self);
  Button::SetPress(self, P::keyPressed, true);
  Window::OnLeftButtonDown(self, 0, 0, 0);
  Window::OnLeftButtonUp(self, 0, 0, 0);
  Button::SetPress(self, P::keyPressed, false);
  return false;
}

// The mouseOver flag is set even during a key press, but the state is then left alone. A plain
// button shows down while still pressed (the pointer came back during a drag), else over; a toggle
// or stayUp button shows over unless it is down.
bool Button_OnMouseOver(Instance * self, int x, int y, uint32 mods) {
  Button::SetPress(self, P::mouseOver, true);
  if (Button::Press(self, P::keyPressed)) return true;
  HeldInstance held(self);
  auto * d = Button::Of(self);
  if (!Button::Bit(self, ButtonBits::toggle) && !Button::Bit(self, ButtonBits::stayUp))
    d->state = Button::Press(self, P::pressed) ? ButtonState::down : ButtonState::over;
  else if (d->state != ButtonState::down)
    d->state = ButtonState::over;
  if (NotifyMaster(Button::NotifyMouseOver, self, x, y, mods)) Redraw(self);
  return true;
}

// Skipped during a key press, except that mouseOver is always cleared. The look returns to up
// unless a stayDown button is pressed or a toggle is in a state other than over, e.g. a toggle
// left down stays down.
bool Button_OnMouseLeave(Instance * self, uint32 mods) {
  if (!Button::Press(self, P::keyPressed)) {
    HeldInstance held(self);
    auto * d = Button::Of(self);
    const bool keepDown = Button::Bit(self, ButtonBits::stayDown) && Button::Press(self, P::pressed);
    const bool toggleKept = Button::Bit(self, ButtonBits::toggle) && d->state != ButtonState::over;
    if (!keepDown && !toggleKept) d->state = ButtonState::up;
    if (NotifyMaster(Button::NotifyMouseLeave, self, mods)) Redraw(self);
  }
  Button::SetPress(self, P::mouseOver, false);
  return true;
}

/* Moves that follow from another event (a window moved under the pointer) are not the user's. */
bool Button_OnMouseMove(Instance * self, int x, int y, uint32 mods) {
  if (mods & ModifierFlag::isSideEffect) return true;
  HeldInstance held(self);
  return NotifyMaster(Button::NotifyMouseMove, self, x, y, mods);
}

bool Button_OnLeftDoubleClick(Instance * self, int x, int y, uint32 mods) {
  return NotifyMaster(Button::NotifyDoubleClick, self, x, y, mods);
}

// Only a captured press that was also pressed is cancelled: back to up, with no Released or
// Clicked notice.
void Button_OnMouseCaptureLost(Instance * self) {
  if (!Button::Press(self, P::captured)) return;
  Button::SetPress(self, P::captured, false);
  if (!Button::Press(self, P::pressed)) return;
  Button::SetPress(self, P::pressed, false);
  Button::Of(self)->state = ButtonState::up;
  Redraw(self);
}

/* The loaded picture of a BitmapResource, or null while it is not loaded. */
Instance * Loaded(Instance * resource) { return resource ? BitmapResource::Of(resource)->bitmap : nullptr; }

// False for a null or empty caption.
bool HasText(Instance * self) {
  const char * caption = Window::Of(self)->caption;
  return caption && caption[0];
}

// Check boxes and radio buttons, which size and default differently from other buttons.
bool IsSmallKind(Instance * self) {
  return Button::Bit(self, ButtonBits::checkBox) || Button::Bit(self, ButtonBits::radio);
}

// False when there is no application.
bool TextMode() { return guiApp && GuiApplication::Of(guiApp)->textMode; }

// Measures the caption; with none, the height of a space and a width of 80. Without a display
// nothing is measured and the old sizes stay. A picture left or right adds its width plus 4, e.g.
// text 40 wide and a 16-wide picture give 60; above or below adds its height plus 4. Centred or
// scaled pictures and the small kinds add nothing.
bool Button_OnLoadGraphics(Instance * self) {
  auto * d = Button::Of(self);
  auto * w = Window::Of(self);
  d->font = w->usedFont ? FontResource::Of(w->usedFont)->font : nullptr;
  if (Instance * display = Window::DisplayOf(self)) {
    if (HasText(self)) {
      zovra::gfx::Display_FontExtent(display, d->font, w->caption, (int)strlen(w->caption), &d->textWidth,
                                     &d->textHeight);
    } else {
      int spaceWidth = 0;
      zovra::gfx::Display_FontExtent(display, d->font, " ", 1, &spaceWidth, &d->textHeight);
      d->textWidth = 80;
    }
  }
  Instance * image = Button::ShownImage(self);
  if (image && d->bitmapAlignment != BoxAlignment::center && !IsSmallKind(self) &&
      !Button::Bit(self, ButtonBits::scale)) {
    auto * b = zovra::gfx::Bitmap::Of(image);
    if (d->bitmapAlignment == BoxAlignment::left || d->bitmapAlignment == BoxAlignment::right)
      d->textWidth += b->width + 4;
    else
      d->textHeight += b->height + 4;
  }
  return true;
}

/* A size of 0 is one the layout did not ask for: the button takes one from its text or picture. */
bool Button_OnResizing(Instance * self, int * width, int * height) {
  // Check boxes, radio buttons and bevelOver buttons take their up picture's size for a 0 side,
  // then grow to fit the text whatever was asked: height at least textHeight + 2, width at least
  // textWidth + 26 (34 in text mode) with a caption, else at least the height (32 minimum in text
  // mode). Example: textHeight 14, textWidth 50, width 20 asked: 16 high, 76 wide.
  auto * d = Button::Of(self);
  const bool text = HasText(self), textMode = TextMode();
  int w = *width, h = *height;
  if (IsSmallKind(self) || Button::Bit(self, ButtonBits::bevelOver)) {
    if (Instance * image = Loaded(d->bitmaps[(int)ButtonState::up])) {
      if (!w) w = zovra::gfx::Bitmap::Of(image)->width;
      if (!h) h = zovra::gfx::Bitmap::Of(image)->height;
    }
    h = std::max(h, d->textHeight + 2);
    if (text)
      w = std::max(w, d->textWidth + (textMode ? 34 : 26));
    else
      w = std::max(w, textMode ? std::max(h, 32) : h);
  } else if (Instance * image = Loaded(d->bitmaps[(int)ButtonState::up]); !text && image) {
    // A picture with no caption gives its own size.
    if (!w) w = zovra::gfx::Bitmap::Of(image)->width;
    if (!h) h = zovra::gfx::Bitmap::Of(image)->height;
  } else if (textMode && Button::Bit(self, ButtonBits::bevel)) {
    // The max with 0 keeps a padded size from going negative.
    if (!w) w = std::max(d->textWidth + 8, 0);
    if (!h) h = std::max(d->textHeight + 16, 0);
  } else {
    // Other buttons pad the text by 12 across and 8 down, e.g. text 50 by 14 gives 62 by 22.
    if (!w) w = std::max(d->textWidth + 12, 0);
    if (!h) h = std::max(d->textHeight + 8, 0);
  }
  *width = w;
  *height = h;
  return true;
}

/* The requested size applied again, so that a size taken from the text is taken anew. */
void Remeasure(Instance * self) {
  // OnLoadGraphics runs first because OnResizing reads the text sizes it updates; setting the size
  // to initSize then runs the sizing again.
  Window::OnLoadGraphics(self);
  Window::size.Set(self, Window::initSize.Get(self));
}

void WatchText(Instance * self) { Remeasure(self); }

/* Colours that followed the up entry keep following it. */
void FollowColor(uint32 * colors, uint32 value) {
  // Down, over and disabled entries equal to the old up value take the new one, e.g. all at
  // 0xE5EAF5 all change, while one set apart keeps its colour. The checked entries are never
  // changed here.
  const uint32 old = colors[(int)ButtonState::up];
  for (ButtonState s : {ButtonState::down, ButtonState::over, ButtonState::disabled})
    if (colors[(int)s] == old) colors[(int)s] = value;
  colors[(int)ButtonState::up] = value;
}
void WatchForeground(Instance * self) {
  // Only the low 24 bits of the window's colour are kept.
  FollowColor(Button::Of(self)->textColors, Window::Of(self)->foreground & 0xFFFFFF);
}
void WatchBackground(Instance * self) {
  FollowColor(Button::Of(self)->colors, Window::Of(self)->background & 0xFFFFFF);
}

/* Arrows move the focus the way Tab and Shift+Tab do; in a row of flat radio buttons the one
   reached is clicked too, and the move stays within the row's parent. */
bool MoveByArrow(Instance * self, bool forward) {
  // Without a parent nothing moves. Returns false after moving the focus, true when the cycle did
  // nothing.
  Instance * parent = Window::Of(self)->parent;
  if (!parent) return true;
  const bool flatRadio = Button::Bit(self, ButtonBits::bevelOver) && Button::Bit(self, ButtonBits::radio);
  HeldInstance held(self);
  /* The cycle steps forward (Tab's way) when asked "backward". */
  if (!Window::CycleChildren(parent, forward, false, false, !flatRadio)) return true;
  Instance * next = Window::Of(parent)->activeChild;
  // Only another flat radio button is clicked, by a mouse-style press and release at (0, 0)
  // without the key flag, so it must have a non-zero size to count as inside.
  if (flatRadio && next && next != self && eClass_IsDerived(next->_class, Button::_class) &&
      Button::Bit(next, ButtonBits::bevelOver) && Button::Bit(next, ButtonBits::radio)) {
    HeldInstance heldNext(next);
    Window::OnLeftButtonDown(next, 0, 0, 0);
    // The release is skipped if the press's notices destroyed it.
    if (!Destroyed(next)) Window::OnLeftButtonUp(next, 0, 0, 0);
  }
  return false;
}

/* Setters of the switches kept in `bits`. */
template <const BitField & Bit>
void SetSwitch(Instance * self, bool value) {
  // Each switch property below reads or writes its own bit and nothing else.
  Button::SetBit(self, Bit, value);
}
template <const BitField & Bit>
bool GetSwitch(Instance * self) {
  return Button::Bit(self, Bit);
}

/* The window's opacity and drawBehind, which check boxes and radio buttons default to see-through. */
void SetOpacity(Instance * self, float value) { Window::opacity.Set(self, value); }
float GetOpacity(Instance * self) { return Window::opacity.Get(self); }
void SetDrawBehind(Instance * self, bool value) { Window::drawBehind.Set(self, value); }
bool GetDrawBehind(Instance * self) { return Window::drawBehind.Get(self); }
// Check boxes and radio buttons default to opacity 0 and drawBehind on, others to 1 and off; a
// value counts as set when it differs from that default.
bool OpacityIsSet(Instance * self) { return GetOpacity(self) != (IsSmallKind(self) ? 0.0f : 1.0f); }
bool DrawBehindIsSet(Instance * self) { return GetDrawBehind(self) != IsSmallKind(self); }

// Turning bevel on ends the radio, check box and bevelOver kinds; both ways, opacity and
// drawBehind follow: opaque and not drawn behind with a bevel, see-through and drawn behind
// without.
void SetBevel(Instance * self, bool value) {
  Button::SetBit(self, ButtonBits::bevel, value);
  if (value) {
    Button::RemoveRadio(self);
    Button::SetBit(self, ButtonBits::checkBox, false);
    Button::SetBit(self, ButtonBits::bevelOver, false);
  }
  Window::opacity.Set(self, value ? 1.0f : 0.0f);
  Window::drawBehind.Set(self, !value);
}

// Offset follows bevelOver both ways; turning it on clears only the bevel bit, so SetBevel's
// opacity changes do not run.
void SetBevelOver(Instance * self, bool value) {
  if (value) Button::SetBit(self, ButtonBits::bevel, false);
  Button::SetBit(self, ButtonBits::bevelOver, value);
  Button::SetBit(self, ButtonBits::offset, value);
}

// Turning it on gives a 0xFFFFFF background, ends the radio and bevel bits and makes the button
// see-through; turning it off restores none of these. Both re-measure, since check boxes size
// differently.
void SetCheckbox(Instance * self, bool value) {
  Button::SetBit(self, ButtonBits::checkBox, value);
  if (value) {
    Window::background.Set(self, 0xFFFFFF);
    Button::RemoveRadio(self);
    Button::SetBit(self, ButtonBits::bevel, false);
    Window::opacity.Set(self, 0.0f);
    Window::drawBehind.Set(self, true);
  }
  Remeasure(self);
}

/* Replaces the picture held at `index`: the new one joins the window's resources, the old one
   leaves them (which lets it go). */
void HoldPicture(Instance * self, int index, Instance * resource) {
  // Setting the slot to the resource it already holds does nothing, so its reference is not
  // dropped and taken again. The new one is held before the old one is released.
  Instance *& slot = Button::Of(self)->bitmaps[index];
  if (resource == slot) return;
  Instance * old = slot;
  slot = resource;
  if (resource) {
    eInstance_IncRef(resource);
    Window_AddResource(self, resource);
  }
  if (old) {
    Window_RemoveResource(self, old);
    eInstance_DecRef(old);
  }
}

// Null when allocation fails; HoldPicture then leaves the slot empty.
Instance * NewPicture(const char * fileName, bool grayed) {
  Instance * resource = BitmapResource::New();
  if (!resource) return nullptr;
  if (fileName) BitmapResource::fileName.Set(resource, fileName);
  if (grayed) BitmapResource::grayed.Set(resource, true);
  return resource;
}

/* Puts a picture of its own (a new resource, held by the button alone) at `index`. */
void HoldNewPicture(Instance * self, int index, const char * fileName, bool grayed) {
  HoldPicture(self, index, NewPicture(fileName, grayed));
}

struct OptionBoxPicture {
  ButtonState state;
  const char * fileName;
};
// Six state pictures of the radio kind; the over states have none, so ShownImage falls back for
// them.
constexpr OptionBoxPicture optionBoxPictures[] = {
    {ButtonState::up, "<:zovra>elements/optionBoxUp.png"},
    {ButtonState::down, "<:zovra>elements/optionBoxDown.png"},
    {ButtonState::disabled, "<:zovra>elements/optionBoxDisabled.png"},
    {ButtonState::upChecked, "<:zovra>elements/optionBoxSelectedUp.png"},
    {ButtonState::downChecked, "<:zovra>elements/optionBoxSelectedDown.png"},
    {ButtonState::disabledChecked, "<:zovra>elements/optionBoxDisabledSelected.png"},
};

// Turning it on adds the radio pictures only when the up slot is empty and sets the kind bits
// directly, so SetBevel's and SetCheckbox's side effects do not run. Turning it off drops the
// radio pictures. Both re-measure.
void SetRadio(Instance * self, bool value) {
  if (value) {
    /* A button with a picture of its own keeps it. */
    if (!Button::Of(self)->bitmaps[(int)ButtonState::up])
      for (const OptionBoxPicture & picture : optionBoxPictures)
        HoldNewPicture(self, (int)picture.state, picture.fileName, false);
    Button::SetBit(self, ButtonBits::checkBox, false);
    Button::SetBit(self, ButtonBits::bevel, false);
    Button::SetBit(self, ButtonBits::radio, true);
    Window::opacity.Set(self, 0.0f);
    Window::drawBehind.Set(self, true);
  } else {
    Button::RemoveRadio(self);
  }
  Remeasure(self);
}

/* Checking a radio button unchecks its radio siblings of its own class or a derived one. */
void SetChecked(Instance * self, bool value) {
  // For a toggle, checked is the down state and siblings are untouched. Checking a radio button
  // first unchecks each checked radio sibling whose class is its own or derived from it; `next` is
  // read before the sibling is changed. The button's own flag is set after.
  auto * d = Button::Of(self);
  HeldInstance held(self);
  if (Button::Bit(self, ButtonBits::toggle)) {
    d->state = value ? ButtonState::down : ButtonState::up;
  } else {
    if (value && Button::Bit(self, ButtonBits::radio)) {
      if (Instance * parent = Window::Of(self)->parent) {
        for (Instance * sibling = static_cast<Instance *>(Window::Of(parent)->children.first); sibling;) {
          Instance * next = Window::Of(sibling)->next;
          if (sibling != self && eClass_IsDerived(sibling->_class, self->_class) &&
              Button::Bit(sibling, ButtonBits::radio) && Button::Press(sibling, P::checkedFlag))
            Button::checked.Set(sibling, false);
          sibling = next;
        }
      }
    }
    Button::SetPress(self, P::checkedFlag, value);
  }
  Redraw(self);
}
// Mirrors SetChecked: a toggle's down state, else the checked flag.
bool GetChecked(Instance * self) {
  return Button::Bit(self, ButtonBits::toggle) ? Button::Of(self)->state == ButtonState::down
                                               : Button::Press(self, P::checkedFlag);
}

/* A new picture drops every per-state one; its greyed copy is made for the disabled state. */
void SetBitmap(Instance * self, Instance * value) {
  HeldInstance held(value); /* it may be one of those dropped below */
  // The up slot takes the new picture first, then every other slot, disabled included, is emptied.
  HoldPicture(self, (int)ButtonState::up, value);
  for (int i = 1; i < buttonStateCount; i++) HoldPicture(self, i, nullptr);
  /* A picture brings its greyed copy; no picture, none. */
  if (value) HoldNewPicture(self, (int)ButtonState::disabled, BitmapResource::Of(value)->fileName, true);
}
Instance * GetBitmap(Instance * self) { return Button::Of(self)->bitmaps[(int)ButtonState::up]; }

// Entries for the methods registered in Describe.
void RemoveRadioEntry(Instance * self) { Button::RemoveRadio(self); }
void SetColorEntry(Instance * self, ButtonState state, uint32 color) { Button::SetColor(self, state, color); }
void SetTextColorEntry(Instance * self, ButtonState state, uint32 color) { Button::SetTextColor(self, state, color); }

}  // namespace

// Only while the radio bit is on, empties the six radio picture slots whatever they hold now; the
// bit is cleared either way.
void Button::RemoveRadio(Instance * self) {
  if (Bit(self, ButtonBits::radio))
    for (const OptionBoxPicture & picture : optionBoxPictures) HoldPicture(self, (int)picture.state, nullptr);
  SetBit(self, ButtonBits::radio, false);
}

// States outside 0 to buttonStateCount - 1 are ignored; the unsigned cast rejects negative values
// too.
void Button::SetColor(Instance * self, ButtonState state, uint32 color) {
  if ((uint32)state < (uint32)buttonStateCount) Of(self)->colors[(int)state] = color;
}
void Button::SetTextColor(Instance * self, ButtonState state, uint32 color) {
  if ((uint32)state < (uint32)buttonStateCount) Of(self)->textColors[(int)state] = color;
}

// A disabled button shows its loaded disabled picture if it has one. Otherwise the state is
// clamped to 0..3 and a checked button adds 4, e.g. state 1 checked tries slot 5, then slot 4,
// then the up slot; null when none is loaded.
Instance * Button::ShownImage(Instance * self) {
  auto * d = Of(self);
  if (!Window::IsEnabled(self))
    if (Instance * grayed = Loaded(d->bitmaps[(int)ButtonState::disabled])) return grayed;
  const int s = std::clamp((int)d->state, 0, 3), c = Press(self, P::checkedFlag) ? 4 : 0;
  if (Instance * image = Loaded(d->bitmaps[c + s])) return image;
  if (Instance * image = Loaded(d->bitmaps[c])) return image;
  return Loaded(d->bitmaps[(int)ButtonState::up]);
}

// SetBevel(true) also makes the button opaque and not drawn behind. Text is 0 in every state but
// disabled.
bool Button::Construct(Instance * self) {
  auto * d = Of(self);
  Window::background.Set(self, 0xE5EAF5);
  Window::foreground.Set(self, 0x000000);
  Window::borderStyle.Set(self, BorderStyle::none);
  SetBevel(self, true);
  SetBit(self, ButtonBits::offset, true);
  d->alignment = zovra::gfx::Alignment::center;
  d->state = ButtonState::up;
  for (uint32 & color : d->textColors) color = 0;
  d->textColors[(int)ButtonState::disabled] = 0x555555;
  for (ButtonState s : {ButtonState::up, ButtonState::down, ButtonState::over}) d->colors[(int)s] = 0xE5EAF5;
  d->colors[(int)ButtonState::disabled] = 0xFFFFFF;
  d->colors[(int)ButtonState::upChecked] = d->colors[(int)ButtonState::downChecked] = 0xE9E5DD;
  d->colors[(int)ButtonState::overChecked] = d->colors[(int)ButtonState::disabledChecked] = 0xE5EAF5;
  return true;
}

/* The window's destructor lets the resources go; the button's own references go here. */
void Button::Destruct(Instance * self) {
  // Each held picture is released once, its slot emptied first.
  for (Instance *& held : Of(self)->bitmaps) {
    Instance * old = held;
    held = nullptr;
    if (old) eInstance_DecRef(old);
  }
}

// Registers members, notices, overrides, methods and properties; changes to the caption, font and
// colours run the watch handlers above.
void Button::Describe(ClassBuilder<Button> & c) {
  c.ClassLevelValue(Window::classIcon, "<:zovra>controls/button.png");
  c.Member("bits", "zovra::gui::controls::ButtonBits", &Data::bits, privateAccess);
  c.Member("state", "zovra::gui::controls::ButtonState", &Data::state, privateAccess);
  c.Member("bitmaps", "zovra::gfx::BitmapResource[8]", &Data::bitmaps, privateAccess);
  c.Member("textHeight", "int", &Data::textHeight, privateAccess);
  c.Member("textWidth", "int", &Data::textWidth, privateAccess);
  c.Member("symbol", "unichar", &Data::symbol, privateAccess);
  c.Member("textColors", "zovra::gfx::Color[8]", &Data::textColors, privateAccess);
  c.Member("font", "void *", &Data::font, privateAccess);
  c.Member("colors", "zovra::gfx::Color[8]", &Data::colors, privateAccess);
  c.Member("alignment", "zovra::gfx::Alignment", &Data::alignment, privateAccess);
  c.Member("bitmapAlignment", "zovra::gui::controls::BoxAlignment", &Data::bitmapAlignment, privateAccess);
  c.Member("press", "uint", &Data::press, privateAccess); /* ButtonPress: pressed .. checkedFlag */
  c.Virtual(NotifyClicked);
  c.Virtual(NotifyDoubleClick);
  c.Virtual(NotifyPushed);
  c.Virtual(NotifyReleased);
  c.Virtual(NotifyMouseMove);
  c.Virtual(NotifyMouseOver);
  c.Virtual(NotifyMouseLeave);
  c.Override(Window::OnResizing, Button_OnResizing);
  c.Override(Window::OnLoadGraphics, Button_OnLoadGraphics);
  c.Override(Window::OnRedraw, Button_OnRedraw);
  c.Override(Window::OnActivate, Button_OnActivate);
  c.Override(Window::OnKeyDown, Button_OnKeyDown);
  c.Override(Window::OnKeyUp, Button_OnKeyUp);
  c.Override(Window::OnKeyHit, Button_OnKeyHit);
  c.Override(Window::OnMouseOver, Button_OnMouseOver);
  c.Override(Window::OnMouseLeave, Button_OnMouseLeave);
  c.Override(Window::OnMouseMove, Button_OnMouseMove);
  c.Override(Window::OnLeftButtonDown, Button_OnLeftButtonDown);
  c.Override(Window::OnLeftButtonUp, Button_OnLeftButtonUp);
  c.Override(Window::OnLeftDoubleClick, Button_OnLeftDoubleClick);
  c.Override(Window::OnMouseCaptureLost, Button_OnMouseCaptureLost);
  c.Method("void RemoveRadio(void)", RemoveRadioEntry);
  c.Method("void SetColor(zovra::gui::controls::ButtonState state, zovra::gfx::Color color)", SetColorEntry);
  c.Method("void SetTextColor(zovra::gui::controls::ButtonState state, zovra::gfx::Color color)", SetTextColorEntry);
  // IsSet lets a value equal to the kind's default count as unset.
  c.Property<SetOpacity, GetOpacity>(opacity).IsSet(OpacityIsSet);
  c.Property<SetDrawBehind, GetDrawBehind>(drawBehind).IsSet(DrawBehindIsSet);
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
  /* It re-measures on its own caption and font and follows its own colours. */
  c.Watch(Window::caption, WatchText);
  c.Watch(Window::font, WatchText);
  c.Watch(Window::foreground, WatchForeground);
  c.Watch(Window::background, WatchBackground);
}

namespace {

/* What the window core asks of its decoration buttons (gui/core/windowControls.h). */
Instance * MakeDecorationButton(Instance ** slot, Instance * window, Instance * place,
                                DecorationButtonCalls::NotifyClickedBody clicked, Key hotKey) {
  // Null when Button is not registered or allocation fails. The slot is written before setup; the
  // button starts hidden, inactive and non-client, its master is the window, and a hot key is set
  // only when non-zero.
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

// The pair of calls the window core uses for its decoration buttons.
constexpr DecorationButtonCalls decorationButtonCalls{MakeDecorationButton, SetDecorationSymbol};

}  // namespace

// The calls are installed before the classes are registered; the result is the registration's.
bool RegisterButtonModule(Module * module) {
  windowControls.decorationButtons = &decorationButtonCalls;
  return RegisterRuntimeClasses<ButtonBits, ButtonStateClass, BoxAlignmentClass, Button>(module);
}

}  // namespace zovra::gui::controls
