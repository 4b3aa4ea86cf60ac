/* Keyboard messages into Window::KeyMessage.
 *
 * A key message takes the character message TranslateMessage queued right behind it, so the
 * window gets the key and its character in one call. The key code is the scan code (its
 * extended twin for an extended key); a repeat of a key coded above 127 (media and other
 * special keys) is not delivered. A key that has no scan code of its own delivers its character
 * alone, as a lone character message does: VK_PACKET, whose scan-code field holds a UTF-16 unit
 * (Unicode input sent by on-screen keyboards, remote desktops, barcode tools), and a plain scan
 * code from 96 up, which no key of a PC layout the toolkit reads has; Wine gives such codes to keys
 * of no place in its layout, and the toolkit's codes 96 to 111 are its extended keys. Ctrl and Alt held for AltGr do
 * not count as modifiers of the character they type. Key messages are held back while an input-method composition runs.
 *
 * A character beyond U+FFFF comes as two character messages, its UTF-16 halves. The first half
 * waits with the system window (a window property) for the second, and the window gets one key
 * event with the whole character; a half without its partner is dropped.
 */
#include <windowsx.h>

#include "gui/core/guiApplication.h"
#include "gui/core/scanCodes.h"
#include "gui/core/window.h"
#include "gui/drivers/win32Internal.h"

namespace zovra::gui::drivers {

namespace {

constexpr WPARAM mediaPlayPauseKey = 179; /* VK_MEDIA_PLAY_PAUSE */
constexpr Key firstMadeUpScanCode = 96;
constexpr LPARAM repeatBit = 0x40000000;

bool Down(int virtualKey) { return (GetKeyState(virtualKey) & 0x8000) != 0; }

/* True when `ch` is typed with Ctrl and Alt together on the current layout: AltGr. */
bool TypedWithAltGr(unichar ch) {
  if (!ch || ch > 0xFFFF) return false;
  const SHORT scan = VkKeyScanW((WCHAR)ch);
  if (scan == -1) return false; /* the layout has no key for it */
  return (HIBYTE(scan) & 6) == 6;
}

Key KeyCodeOfMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CHAR || message == WM_DEADCHAR) return 0;
  if (message == WM_MOUSEWHEEL) return GET_WHEEL_DELTA_WPARAM(wParam) < 0 ? KeyCode::wheelDown : KeyCode::wheelUp;
  if (wParam == VK_PACKET) return 0;
  const Key scan = (Key)((lParam >> 16) & 0xFF);
  if (!(lParam & (1 << 24))) return scan < firstMadeUpScanCode ? scan : 0;
  if (const Key extended = GetExtendedKey(scan)) return extended;
  return wParam == mediaPlayPauseKey ? KeyCode::play : 0;
}

/* One key event to the window; true when nobody consumed it. */
bool TranslateKey(Instance * window, UINT message, WPARAM wParam, LPARAM lParam, unichar ch) {
  if (message == WM_CHAR || message == WM_DEADCHAR) wParam = 0, lParam = 0;
  const bool altGr = TypedWithAltGr(ch);
  const Key code = KeyCodeOfMessage(message, wParam, lParam);
  Key key = code;
  if (Down(VK_SHIFT) && code != KeyCode::leftShift && code != KeyCode::rightShift) key |= KeyModifier::shift;
  if (Down(VK_CONTROL) && !altGr && code != KeyCode::leftControl && code != KeyCode::rightControl)
    key |= KeyModifier::ctrl;
  if (Down(VK_MENU) && !altGr && code != KeyCode::leftAlt && code != KeyCode::rightAlt) key |= KeyModifier::alt;
  if (message == WM_MOUSEWHEEL) return Window::KeyMessage(window, Window::OnKeyHit, key, 0);
  if (message == WM_KEYUP || message == WM_SYSKEYUP) return Window::KeyMessage(window, Window::OnKeyUp, key, ch);
  if (lParam & repeatBit) return code > 127 || Window::KeyMessage(window, Window::OnKeyHit, key, ch);
  return Window::KeyMessage(window, Window::OnKeyDown, key, ch);
}

bool HighHalf(unichar ch) { return ch >= 0xD800 && ch <= 0xDBFF; }
bool LowHalf(unichar ch) { return ch >= 0xDC00 && ch <= 0xDFFF; }

/* `ch` joined with the first half its window holds; false when there is nothing to deliver: a
   first half now held, or a second half without one. A held half not followed by its partner
   is let go by the window's next character. */
bool JoinHalves(HWND hwnd, unichar * ch) {
  const unichar held = (unichar) reinterpret_cast<uintptr_t>(RemovePropW(hwnd, win32HeldHalfProperty));
  if (HighHalf(*ch)) {
    SetPropW(hwnd, win32HeldHalfProperty, reinterpret_cast<HANDLE>((uintptr_t)*ch));
    return false;
  }
  if (!LowHalf(*ch)) return true;
  if (!HighHalf(held)) return false;
  *ch = 0x10000 + ((held - 0xD800) << 10) + (*ch - 0xDC00);
  return true;
}

/* The character message the system queued for this key message, taken out of the queue; 0 for
   none. */
unichar TakeCharacter(HWND hwnd, UINT message) {
  UINT first = 0, last = 0;
  switch (message) {
  case WM_KEYDOWN: first = last = WM_CHAR; break;
  case WM_KEYUP: first = WM_CHAR, last = WM_DEADCHAR; break;
  case WM_SYSKEYDOWN: first = last = WM_SYSCHAR; break;
  case WM_SYSKEYUP: first = WM_SYSCHAR, last = WM_SYSDEADCHAR; break;
  default: return 0;
  }
  MSG next;
  if (!PeekMessageW(&next, hwnd, first, last, PM_REMOVE)) return 0;
  return (unichar)next.wParam;
}

}  // namespace

LRESULT Win32KeyboardMessage(HWND hwnd, Instance * window, UINT message, WPARAM wParam, LPARAM lParam) {
  const bool keyMessage =
      message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
  if (keyMessage && Window::State(window, StateFlags::composing)) return 0;
  HeldInstance held(window);
  unichar ch = 0;
  if (message == WM_CHAR)
    ch = (unichar)wParam;
  else if (keyMessage)
    ch = TakeCharacter(hwnd, message);
  bool deliver = !ch || JoinHalves(hwnd, &ch);
  if (deliver && ch && (message == WM_KEYUP || message == WM_SYSKEYUP))
    deliver = TranslateKey(window, WM_KEYDOWN, wParam, repeatBit, ch);
  if (deliver) TranslateKey(window, message, wParam, lParam, ch);
  if (message == WM_CHAR && Window::State(window, StateFlags::composing) && guiApp &&
      GuiApplication::Of(guiApp)->caretOwner)
    PlaceComposition(hwnd, window, false);
  return 0;
}

}  // namespace zovra::gui::drivers
