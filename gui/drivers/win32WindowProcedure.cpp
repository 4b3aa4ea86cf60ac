/* The window procedure of the Win32 driver's root windows: system messages turned into the
 * toolkit's own operations. Keys are in win32KeyTranslation.cpp, the pointer in
 * win32MouseTranslation.cpp, activation in win32Activation.cpp, the input method in
 * win32InputMethod.cpp; moves, sizes, paints and the rest are here.
 *
 * Messages that reach a system window before CreateRootWindow stored its Window go to
 * DefWindowProcW (root windows are top-level pop-ups), as do those of a Window neither live nor
 * being created. A root without native decorations
 * answers every hit test with HTCLIENT: the toolkit moves and sizes it itself. It runs on the GUI
 * thread inside DispatchMessageW, with the application lock held.
 */

#include <algorithm>
#include <climits>

#include "graphics/display.h"
#include "graphics/pixelFormat.h"
#include "gui/core/guiApplication.h"
#include "gui/core/interface.h"
#include "gui/core/control.h"
#include "gui/drivers/win32Internal.h"

namespace zovra::gui::drivers {

namespace {

bool Native(Instance * window) { return Window::State(window, StateFlags::nativeDecorations); }
bool ModeSwitching() { return guiApp && GuiApplication::Of(guiApp)->modeSwitching; }

int Clamp(int64 v) { return (int)std::clamp<int64>(v, INT_MIN, INT_MAX); }

/* A client dimension for a proposed outer one: raised to the minimum (1 when none), lowered to
   the maximum. */
int LimitClient(int64 outer, int decoration, int minimum, int maximum) {
  return (int)std::min<int64>(std::max<int64>(outer - decoration, minimum > 0 ? minimum : 1), maximum);
}

/* The outer size the window takes for a proposed one: the client size within its limits,
   offered to OnResizing, never below its decorationMinimum; the decoration size added back. */
Size LimitedOuterSize(Instance * window, int64 width, int64 height) {
  auto * w = Window::Of(window);
  int dw = 0, dh = 0;
  Window::GetDecorationsSize(window, &dw, &dh);
  int cw = LimitClient(width, dw, w->minClientSize.w, w->maxClientSize.w);
  int ch = LimitClient(height, dh, w->minClientSize.h, w->maxClientSize.h);
  if (!Window::OnResizing(window, &cw, &ch)) {
    cw = w->clientSize.w;
    ch = w->clientSize.h;
  }
  cw = std::max(cw, w->decorationMinimum.w);
  ch = std::max(ch, w->decorationMinimum.h);
  return {Clamp((int64)cw + dw), Clamp((int64)ch + dh)};
}

/* The system window's rectangle relative to the desktop origin. */
void SnapToSystemRectangle(HWND hwnd, Instance * window) {
  RECT r{};
  if (!GetWindowRect(hwnd, &r)) return;
  AeroSnapPosition(window, r.left - win32.desktopOrigin.x, r.top - win32.desktopOrigin.y, r.right - r.left,
                   r.bottom - r.top);
}

LRESULT OnSize(HWND hwnd, Instance * window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!Native(window)) return DefWindowProcW(hwnd, message, wParam, lParam);
  const WindowState state = Window::Of(window)->state;
  if (wParam == SIZE_MAXIMIZED) {
    if (state != WindowState::maximized) Window::state.Set(window, WindowState::maximized);
  } else if (wParam == SIZE_MINIMIZED) {
    if (state != WindowState::minimized) Window::state.Set(window, WindowState::minimized);
  } else if (wParam == SIZE_RESTORED) {
    if (state != WindowState::normal && Window::visible.Get(window)) Window::state.Set(window, WindowState::normal);
  }
  SnapToSystemRectangle(hwnd, window);
  if (!ModeSwitching()) Window_RepaintNow(window, nullptr);
  return 0;
}

/* True when the window repaints itself whole anyway: its first invalid box covers all of it. */
bool WhollyInvalid(Instance * window) {
  auto * w = Window::Of(window);
  if (!Window::State(window, StateFlags::manageDisplay)) return false;
  const auto * first = static_cast<const BoxItem *>(w->invalidArea.first);
  return first && first->box.left <= 0 && first->box.top <= 0 && first->box.right >= w->size.w - 1 &&
         first->box.bottom >= w->size.h - 1;
}

LRESULT OnPaint(HWND hwnd, Instance * window) {
  Instance * display = Window::Of(window)->display;
  if (Window::State(window, StateFlags::alphaBlend) && display &&
      zovra::gfx::Display::pixelFormat.Get(display) == zovra::gfx::PixelFormat::pixelFormat888) {
    /* A layered window is presented whole by its display; the request is only acknowledged, or
       the system would repeat it for ever. */
    ValidateRect(hwnd, nullptr);
    return 0;
  }
  PAINTSTRUCT paint;
  if (!BeginPaint(hwnd, &paint)) return 0;
  const RECT & r = paint.rcPaint;
  if (r.right > r.left && r.bottom > r.top && !WhollyInvalid(window))
    Window_HandleExpose(window, Box{r.left, r.top, r.right - 1, r.bottom - 1});
  EndPaint(hwnd, &paint);
  return 0;
}

LRESULT OnSetCursor(HWND hwnd, Instance * window, WPARAM wParam, LPARAM lParam) {
  if (Native(window) && DefWindowProcW(hwnd, WM_SETCURSOR, wParam, lParam)) return 1;
  SetCursor(Win32CurrentCursor());
  return 0;
}

LRESULT OnDisplayChange(HWND hwnd, Instance * window, WPARAM wParam, LPARAM lParam) {
  if (wParam == win32.lastDisplayBits && lParam == win32.lastDisplaySize) return 0;
  win32.lastDisplayBits = wParam;
  win32.lastDisplaySize = lParam;
  win32.displayChanging = true;
  Instance * desktop = DesktopWindow();
  if (desktop && Window::ResetDisplay(desktop) && !Window::Flag(window, WindowBits::hidden))
    ::ShowWindow(hwnd, SW_SHOWNOACTIVATE);
  char caption[captionBufferSize];
  Window_GetCaptionText(window, caption);
  if (Class * driver = InterfaceDriver()) Interface::SetRootWindowCaption(driver, window, caption);
  win32.displayChanging = false;
  return 0;
}

/* The proposed rectangle kept within the window's limits, anchored on the edge opposite the one
   dragged. */
LRESULT OnSizing(Instance * window, WPARAM edge, LPARAM lParam) {
  RECT * r = reinterpret_cast<RECT *>(lParam);
  if (!r) return 1;
  const Size size = LimitedOuterSize(window, (int64)r->right - r->left, (int64)r->bottom - r->top);
  if (edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT)
    r->left = Clamp((int64)r->right - size.w);
  else
    r->right = Clamp((int64)r->left + size.w);
  if (edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT)
    r->top = Clamp((int64)r->bottom - size.h);
  else
    r->bottom = Clamp((int64)r->top + size.h);
  return 1;
}

LRESULT OnPalette(HWND hwnd, Instance * window) {
  if (Instance * display = Window::Of(window)->display) zovra::gfx::Display_RestorePalette(display);
  UpdateWindow(hwnd);
  return 0;
}

}  // namespace

void AeroSnapPosition(Instance * window, int x, int y, int w, int h) {
  auto * data = Window::Of(window);
  const Size size = LimitedOuterSize(window, w, h);
  if (size.w != w || size.h != h) {
    if (data->absPosition.x != x) x = Clamp((int64)x + w - size.w);
    if (Class * driver = InterfaceDriver())
      Interface::PositionRootWindow(driver, window, x, y, size.w, size.h, x != data->absPosition.x, true);
  }
  Window::ExternalPosition(window, x, y, size.w, size.h);
}

LRESULT CALLBACK Win32WindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Instance * window = WindowOfHandle(hwnd);
  /* A Window neither live nor being created holds no reference on itself that the handling could
     lean on: the system handles its messages. */
  if (!window || !(Created(window) || Window::State(window, StateFlags::createRequested)))
    return DefWindowProcW(hwnd, message, wParam, lParam);
  switch (message) {
  case WM_MOVE: SnapToSystemRectangle(hwnd, window); return 0;
  case WM_SIZE: return OnSize(hwnd, window, message, wParam, lParam);
  case WM_ENTERMENULOOP:
  case WM_EXITMENULOOP:
  case WM_ENTERSIZEMOVE:
  case WM_EXITSIZEMOVE: return 0;
  case WM_PAINT: return OnPaint(hwnd, window);
  case WM_ERASEBKGND: return TRUE; /* the window code draws the whole background */
  case WM_CLOSE: Window::Destroy(window, 0); return 0;
  case WM_ACTIVATEAPP: return Win32ActivateApp(hwnd, window, wParam);
  case WM_SETCURSOR: return OnSetCursor(hwnd, window, wParam, lParam);
  case WM_DISPLAYCHANGE: return OnDisplayChange(hwnd, window, wParam, lParam);
  case WM_NCHITTEST:
    if (!Native(window)) return HTCLIENT;
    break;
  case WM_NCACTIVATE: return Win32NonClientActivate(hwnd, window, wParam, lParam);
  case WM_NCMOUSEMOVE: Win32MouseMessage(hwnd, window, message, wParam, lParam); break;
  case WM_KEYDOWN:
  case WM_KEYUP:
  case WM_SYSKEYDOWN:
  case WM_SYSKEYUP:
  case WM_CHAR:
  case WM_MOUSEWHEEL: return Win32KeyboardMessage(hwnd, window, message, wParam, lParam);
  case WM_MOUSEMOVE:
  case WM_LBUTTONDOWN:
  case WM_LBUTTONUP:
  case WM_LBUTTONDBLCLK:
  case WM_RBUTTONDOWN:
  case WM_RBUTTONUP:
  case WM_RBUTTONDBLCLK:
  case WM_MBUTTONDOWN:
  case WM_MBUTTONUP:
  case WM_MBUTTONDBLCLK: return Win32MouseMessage(hwnd, window, message, wParam, lParam);
  case WM_IME_STARTCOMPOSITION:
  case WM_IME_ENDCOMPOSITION: return Win32InputMethodMessage(hwnd, window, message, wParam, lParam);
  case WM_SIZING: return OnSizing(window, wParam, lParam);
  case WM_QUERYNEWPALETTE:
  case WM_PALETTECHANGED: return OnPalette(hwnd, window);
  default: break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace zovra::gui::drivers
