/* Pointer messages into Window::MouseMessage, in desktop coordinates.
 *
 * Client coordinates in lParam are signed: a captured pointer left or above the window gives
 * negative ones. A move to the point of the previous move is consequential (the system repeats
 * moves for its own reasons). A double click whose handler does not consume it is followed by
 * the button press it also is.
 */
#include <windowsx.h>

#include "gui/core/control.h"
#include "gui/core/window.h"
#include "gui/drivers/win32Internal.h"

namespace zovra::gui::drivers {

namespace {

/* The rows of the menu bar the toolkit draws inside a system-framed root's client area. */
constexpr int menuBarRows = 25;

bool Down(int virtualKey) { return (GetKeyState(virtualKey) & 0x8000) != 0; }

struct MouseRow {
  UINT message;
  const Window::MouseHandler * method;
  bool activate;
  const Window::MouseHandler * pressAfter; /* for a double click not consumed; null: none */
};

const MouseRow * RowOf(UINT message) {
  static const MouseRow rows[] = {
      {WM_MOUSEMOVE, &Window::OnMouseMove, false, nullptr},
      {WM_NCMOUSEMOVE, &Window::OnMouseMove, false, nullptr},
      {WM_LBUTTONDOWN, &Window::OnLeftButtonDown, true, nullptr},
      {WM_LBUTTONUP, &Window::OnLeftButtonUp, false, nullptr},
      {WM_LBUTTONDBLCLK, &Window::OnLeftDoubleClick, true, &Window::OnLeftButtonDown},
      {WM_RBUTTONDOWN, &Window::OnRightButtonDown, true, nullptr},
      {WM_RBUTTONUP, &Window::OnRightButtonUp, false, nullptr},
      {WM_RBUTTONDBLCLK, &Window::OnRightDoubleClick, true, &Window::OnRightButtonDown},
      {WM_MBUTTONDOWN, &Window::OnMiddleButtonDown, true, nullptr},
      {WM_MBUTTONUP, &Window::OnMiddleButtonUp, false, nullptr},
      {WM_MBUTTONDBLCLK, &Window::OnMiddleDoubleClick, false, &Window::OnMiddleButtonDown},
  };
  for (const MouseRow & row : rows)
    if (row.message == message) return &row;
  return nullptr;
}

}  // namespace

LRESULT Win32MouseMessage(HWND, Instance * window, UINT message, WPARAM wParam, LPARAM lParam) {
  const MouseRow * row = RowOf(message);
  if (!row) return 0;
  auto * w = Window::Of(window);
  int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  Modifiers mods = 0;
  if (Down(VK_SHIFT)) mods |= ModifierFlag::shift;
  if (Down(VK_CONTROL)) mods |= ModifierFlag::ctrl;
  if (Down(VK_MENU)) mods |= ModifierFlag::alt;
  if (message == WM_NCMOUSEMOVE) {
    /* wParam holds the hit-test code here, not the buttons. */
    if (Down(VK_LBUTTON)) mods |= ModifierFlag::left;
    if (Down(VK_MBUTTON)) mods |= ModifierFlag::middle;
    if (Down(VK_RBUTTON)) mods |= ModifierFlag::right;
  } else {
    x += w->absPosition.x;
    y += w->absPosition.y;
    if (Window::State(window, StateFlags::nativeDecorations)) {
      x += w->clientStart.x;
      y += w->clientStart.y;
      if (Window::Flag(window, WindowBits::hasMenuBar)) y -= menuBarRows;
    }
    if (wParam & MK_LBUTTON) mods |= ModifierFlag::left;
    if (wParam & MK_MBUTTON) mods |= ModifierFlag::middle;
    if (wParam & MK_RBUTTON) mods |= ModifierFlag::right;
  }
  bool consequential = false;
  if (message == WM_MOUSEMOVE) {
    consequential = win32.lastMouseMove.x == x && win32.lastMouseMove.y == y;
    win32.lastMouseMove = POINT{x, y};
  }
  HeldInstance held(window);
  Modifiers given = mods;
  const bool notConsumed = Window::MouseMessage(window, *row->method, x, y, &given, consequential, row->activate);
  if (notConsumed && row->pressAfter && !Destroyed(window)) {
    given = mods;
    Window::MouseMessage(window, *row->pressAfter, x, y, &given, false, true);
  }
  return 0;
}

}  // namespace zovra::gui::drivers
