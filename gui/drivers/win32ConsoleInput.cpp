/* The console driver's input: console records into key and mouse calls on the desktop.
 *
 * Records come from the console, so from outside: a scan code beyond the 256 pressed-key flags is
 * dropped, positions are clamped to the mouse range, and a buffer size is never taken below
 * zero. Every button change in one mouse record is delivered, in a fixed order, so that no
 * release arrives without its press.
 */
#include "gui/core/guiApplication.h"
#include "gui/core/key.h"
#include "gui/core/scanCodes.h"
#include "gui/core/window.h"
#include "gui/drivers/win32ConsoleInternal.h"

namespace zovra::gui::drivers {

// Shared with the console interface: the pressed-key flags, the mouse position, the held buttons,
// the mouse range and the console handles.
ConsoleState console;

static Instance * Desktop() { return guiApp ? GuiApplication::Of(guiApp)->desktop : nullptr; }

/* ORDER ConsoleKeyEvent */
static const VirtualMethod<bool(Instance *, uint32, uint32)> * const keyHandlers[] = {
    &Window::OnKeyDown, &Window::OnKeyHit, &Window::OnKeyUp};
/* ORDER ConsoleMouseEvent */
static const VirtualMethod<bool(Instance *, int, int, uint32)> * const mouseHandlers[] = {
    &Window::OnMouseMove,         &Window::OnLeftButtonDown,  &Window::OnMiddleButtonDown, &Window::OnRightButtonDown,
    &Window::OnLeftButtonUp,      &Window::OnMiddleButtonUp,  &Window::OnRightButtonUp,    &Window::OnLeftDoubleClick,
    &Window::OnMiddleDoubleClick, &Window::OnRightDoubleClick};

static bool DeliverKey(ConsoleKeyEvent event, uint32 key, uint32 character) {
  Instance * desktop = Desktop();
  // With no desktop yet the key counts as handled.
  return desktop ? (*keyHandlers[(int)event])(desktop, key, character) : true;
}

static bool DeliverMouse(ConsoleMouseEvent event, int x, int y, uint32 modifiers, bool consequential, bool activate) {
  Instance * desktop = Desktop();
  if (!desktop) return true;
  if (activate) modifiers |= ModifierFlag::isActivate;
  if (consequential) modifiers |= ModifierFlag::isSideEffect;
  // The activate and side-effect flags are added to the modifiers before the handler that the
  // event indexes is called.
  return (*mouseHandlers[(int)event])(desktop, x, y, modifiers);
}

// HandleKey and HandleMouse deliver only through this table, never straight to the handlers.
ConsoleDelivery consoleDelivery = {DeliverKey, DeliverMouse};

// The range becomes an all-zero box, so every mouse position clamps to 0,0 until
// Console_ScreenMode or Console_SetMouseRange widens it.
void ResetConsoleInput() {
  for (bool & down : console.pressed) down = false;
  console.mouseX = console.mouseY = 0;
  console.buttons = 0;
  console.range = Box{0, 0, 0, 0};
}

// Left and right Alt both give alt, and left and right Ctrl both give ctrl.
static uint32 ModifierKeys(DWORD controlState) {
  uint32 modifiers = 0;
  if (controlState & SHIFT_PRESSED) modifiers |= KeyModifier::shift;
  if (controlState & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) modifiers |= KeyModifier::alt;
  if (controlState & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) modifiers |= KeyModifier::ctrl;
  return modifiers;
}

static void HandleKey(const KEY_EVENT_RECORD & key) {
  uint32 code = key.wVirtualScanCode;
  // The limit is checked on the raw scan code, before the extended mapping.
  if (code >= 256) return;
  if (key.dwControlKeyState & ENHANCED_KEY) code = GetExtendedKey(code);
  const uint32 value = code | ModifierKeys(key.dwControlKeyState);
  // The byte goes through unsigned char, so a character above 127 stays positive.
  const uint32 character = (unsigned char)key.uChar.AsciiChar;
  if (key.bKeyDown) {
    const bool repeat = console.pressed[code];
    console.pressed[code] = true;
    // A down for a key already flagged pressed is a repeat and goes out as a hit, so the first
    // record gives down and later ones give hits until the release clears the flag.
    consoleDelivery.key(repeat ? ConsoleKeyEvent::hit : ConsoleKeyEvent::down, value, character);
  } else {
    console.pressed[code] = false;
    consoleDelivery.key(ConsoleKeyEvent::up, value, character);
  }
}

// Values below low give low, values above high give high; with the reset range 0..0 every value
// gives 0.
static int Clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

/* ORDER of the button changes delivered: presses left, middle, right, then releases. */
static const struct {
  DWORD bit;
  ConsoleMouseEvent press, release, doubleClick;
} buttonOrder[] = {
    {FROM_LEFT_1ST_BUTTON_PRESSED, ConsoleMouseEvent::leftDown, ConsoleMouseEvent::leftUp,
     ConsoleMouseEvent::leftDoubleClick},
    {FROM_LEFT_2ND_BUTTON_PRESSED, ConsoleMouseEvent::middleDown, ConsoleMouseEvent::middleUp,
     ConsoleMouseEvent::middleDoubleClick},
    {RIGHTMOST_BUTTON_PRESSED, ConsoleMouseEvent::rightDown, ConsoleMouseEvent::rightUp,
     ConsoleMouseEvent::rightDoubleClick},
};

// Only the three buttons in buttonOrder are kept, so other buttons never reach console.buttons or
// the handlers.
static DWORD ButtonBits(DWORD state) {
  return state & (FROM_LEFT_1ST_BUTTON_PRESSED | FROM_LEFT_2ND_BUTTON_PRESSED | RIGHTMOST_BUTTON_PRESSED);
}

// Every new press in the record is delivered before any release, each in left, middle, right
// order, all at the last stored position.
static void DeliverButtonChanges(DWORD now, uint32 modifiers, bool activatePress) {
  for (const auto & b : buttonOrder)
    if ((now & b.bit) && !(console.buttons & b.bit))
      consoleDelivery.mouse(b.press, console.mouseX, console.mouseY, modifiers, false, activatePress);
  for (const auto & b : buttonOrder)
    if (!(now & b.bit) && (console.buttons & b.bit))
      consoleDelivery.mouse(b.release, console.mouseX, console.mouseY, modifiers, false, false);
}

static void HandleMouse(const MOUSE_EVENT_RECORD & mouse) {
  uint32 modifiers = 0;
  if (mouse.dwControlKeyState & SHIFT_PRESSED) modifiers |= ModifierFlag::shift;
  if (mouse.dwControlKeyState & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) modifiers |= ModifierFlag::alt;
  if (mouse.dwControlKeyState & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) modifiers |= ModifierFlag::ctrl;
  const DWORD now = ButtonBits(mouse.dwButtonState);
  // A moved record gives a position in cells, scaled to pixels and clamped; a move is sent only
  // when the clamped position changed.
  if (mouse.dwEventFlags & MOUSE_MOVED) {
    const int x = Clamp(mouse.dwMousePosition.X * consoleCellWidth, console.range.left, console.range.right);
    const int y = Clamp(mouse.dwMousePosition.Y * consoleCellHeight, console.range.top, console.range.bottom);
    if (x != console.mouseX || y != console.mouseY) {
      console.mouseX = x, console.mouseY = y;
      consoleDelivery.mouse(ConsoleMouseEvent::move, x, y, modifiers, false, false);
    }
  } else if (mouse.dwEventFlags & DOUBLE_CLICK) {
    bool asButtons = true;
    // Only the first newly pressed button, in buttonOrder, gets the double-click event.
    for (const auto & b : buttonOrder) {
      if ((now & b.bit) && !(console.buttons & b.bit)) {
        asButtons = consoleDelivery.mouse(b.doubleClick, console.mouseX, console.mouseY, modifiers, false, true);
        break;
      }
    }
    // A false answer from the double-click handler consumes the record; otherwise its changes go
    // out as plain presses and releases, without the activate flag.
    if (asButtons) DeliverButtonChanges(now, modifiers, false);
  } else {
    DeliverButtonChanges(now, modifiers, true);
  }
  // The next record's changes are worked out against this state.
  console.buttons = now;
}

static void HandleBufferSize(const WINDOW_BUFFER_SIZE_RECORD & size) {
  // Negative sizes become 0, so a record of -3 by 25 gives a buffer of 0 by 25.
  const int columns = size.dwSize.X > 0 ? size.dwSize.X : 0, rows = size.dwSize.Y > 0 ? size.dwSize.Y : 0;
  if (console.output) SetConsoleScreenBufferSize(console.output, COORD{(SHORT)columns, (SHORT)rows});
  // The desktop takes the new buffer size in pixels, one cell per character.
  if (guiApp)
    GuiApplication::SetDesktopPosition(guiApp, 0, 0, columns * consoleCellWidth, rows * consoleCellHeight, true);
}

void HandleConsoleRecord(const INPUT_RECORD & record) {
  switch (record.EventType) {
  case KEY_EVENT: HandleKey(record.Event.KeyEvent); break;
  case MOUSE_EVENT: HandleMouse(record.Event.MouseEvent); break;
  case WINDOW_BUFFER_SIZE_EVENT: HandleBufferSize(record.Event.WindowBufferSizeEvent); break;
  // Focus and menu records are ignored.
  default: break;
  }
}

}  // namespace zovra::gui::drivers
