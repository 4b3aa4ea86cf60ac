/* The window procedure of the Win32 driver's root windows.
 *
 * Messages that reach a system window before CreateRootWindow stored its Window go to
 * DefWindowProcW (root windows are top-level pop-ups). The pointer shape is the driver's current
 * cursor on every WM_SETCURSOR over the client area.
 */
#include <windowsx.h>

#include "gui/drivers/win32Internal.h"

namespace zovra::gui::drivers {

LRESULT CALLBACK Win32WindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Instance * window = WindowOfHandle(hwnd);
  if (!window) return DefWindowProcW(hwnd, message, wParam, lParam);
  switch (message) {
  case WM_SETCURSOR:
    if (LOWORD(lParam) == HTCLIENT) {
      SetCursor(Win32CurrentCursor());
      return TRUE;
    }
    break;
  case WM_ERASEBKGND: return TRUE; /* the window code draws the whole background */
  default: break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace zovra::gui::drivers
