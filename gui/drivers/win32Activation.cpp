/* Activation messages: the application coming to the front or leaving it, and a root's caption
 * drawn active or not.
 *
 * The system activates windows on its own (a click, the task bar, another program); those
 * changes reach the toolkit through Window::ExternalActivate, and the caption is always drawn
 * as the toolkit sees the window. A root the system activates while a modal dialog blocks it
 * hands the activation to the dialog. Coming back to the application restacks the roots in the
 * toolkit's order, as the system may have reordered them meanwhile.
 */
#include "graphics/display.h"
#include "gui/core/guiApplication.h"
#include "gui/core/control.h"
#include "gui/drivers/win32Internal.h"

namespace zovra::gui::drivers {

namespace {

GuiApplication::Data * App() { return guiApp ? GuiApplication::Of(guiApp) : nullptr; }
bool ModeSwitching() { return App() && App()->modeSwitching; }
HWND HandleOf(Instance * window) { return window ? static_cast<HWND>(Window::Of(window)->systemHandle) : nullptr; }

void SetDesktopActive(bool active) {
  if (Instance * desktop = DesktopWindow()) Window::SetState(desktop, StateFlags::active, active);
}

/* True when `other` is a system window of another process or of a procedure not ours. */
bool Foreign(HWND other) {
  if (!other) return false;
  DWORD process = 0;
  GetWindowThreadProcessId(other, &process);
  if (process != GetCurrentProcessId()) return true;
  return reinterpret_cast<WNDPROC>(GetWindowLongPtrW(other, GWLP_WNDPROC)) != Win32WindowProcedure;
}

/* Every root placed again in the toolkit's order, bottom first. */
void Restack() {
  Instance * desktop = DesktopWindow();
  if (!desktop) return;
  for (auto * c = static_cast<Instance *>(Window::Of(desktop)->children.first); c; c = Window::Of(c)->next) {
    HWND hwnd = HandleOf(c);
    if (!hwnd) continue;
    SetWindowPos(hwnd, Window::Flag(c, WindowBits::stayOnTop) ? HWND_TOPMOST : HWND_TOP, 0, 0, 0, 0,
                 SWP_NOCOPYBITS | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
  }
}

}  // namespace

LRESULT Win32ActivateApp(HWND hwnd, Instance * window, WPARAM wParam) {
  const bool active = wParam != 0;
  Instance * desktop = DesktopWindow();
  if (ModeSwitching()) {
    SetDesktopActive(active);
    return 0;
  }
  if (win32.fullScreen) {
    HDC screen = GetDC(nullptr);
    if (active) {
      ChangeDisplaySettingsW(&win32.displayMode, CDS_FULLSCREEN);
      SetSystemPaletteUse(screen, SYSPAL_NOSTATIC);
      if (Instance * display = Window::Of(window)->display) zovra::gfx::Display_RestorePalette(display);
      ::ShowWindow(hwnd, SW_SHOWNORMAL);
      SetDesktopActive(true);
      if (Instance * display = Window::Of(window)->display) {
        const Size client = Window::Of(window)->clientSize;
        zovra::gfx::Display_Resize(display, client.w, client.h);
      }
      Window_Update(window, nullptr);
    } else {
      SetDesktopActive(false);
      ::ShowWindow(hwnd, SW_MINIMIZE);
      ChangeDisplaySettingsW(nullptr, 0);
      SetSystemPaletteUse(screen, SYSPAL_STATIC);
    }
    ReleaseDC(nullptr, screen);
    return 0;
  }
  if (active && desktop && !Window::State(desktop, StateFlags::active)) win32.reorderPending = true;
  SetDesktopActive(active);
  return 0;
}

LRESULT Win32NonClientActivate(HWND hwnd, Instance * window, WPARAM wParam, LPARAM lParam) {
  const bool special = win32.fullScreen || ModeSwitching();
  if (!special && !wParam) {
    HWND activated = GetForegroundWindow();
    if (activated == hwnd && lParam) activated = reinterpret_cast<HWND>(lParam);
    if (Foreign(activated)) Window::ExternalActivate(window, false, window);
    wParam = Window::State(window, StateFlags::active);
    return DefWindowProcW(hwnd, WM_NCACTIVATE, wParam, lParam);
  }
  if (!special) {
    Instance * blocker = Window::GetModalBlocker(window);
    FLASHWINFO stop = {};
    stop.cbSize = sizeof(FLASHWINFO);
    stop.hwnd = hwnd;
    stop.dwFlags = FLASHW_STOP;
    FlashWindowEx(&stop);
    const HWND blockerHandle = HandleOf(blocker);
    if (blocker && blockerHandle && blockerHandle != hwnd)
      Window::ExternalActivate(blocker, true, window);
    else
      Window::ExternalActivate(window, true, window);
  }
  if (win32.reorderPending) {
    Restack();
    win32.reorderPending = false;
  } else if (!Destroyed(window)) {
    wParam = Window::State(window, StateFlags::active);
  }
  return DefWindowProcW(hwnd, WM_NCACTIVATE, wParam, lParam);
}

}  // namespace zovra::gui::drivers
