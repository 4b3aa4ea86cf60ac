/* A popup window of the test's own for the GDI driver, with its display system and display.
 *
 * The GUI's windows are not there to make one, so the window is plain Win32: a popup at a fixed
 * place on the desktop whose window procedure only validates what it is asked to paint (the
 * tests present by hand, through the driver).
 */
#pragma once

#include "graphics/display.h"
#include "graphics/displaySystem.h"
#include "graphics/gdiDriver.h"
#include "graphics/surface.h"

namespace gditest {

inline LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    ValidateRect(window, nullptr);
    return 0;
  }
  if (message == WM_ERASEBKGND) return 1;
  return DefWindowProcW(window, message, wParam, lParam);
}

inline HWND OpenWindow(int x, int y, int width, int height, DWORD exStyle = 0) {
  static const wchar_t className[] = L"SheetrelayGdiTest";
  WNDCLASSW wc{};
  wc.lpfnWndProc = WindowProcedure;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = className;
  RegisterClassW(&wc); /* a second registration fails harmlessly */
  HWND window = CreateWindowExW(exStyle, className, L"GDI", WS_POPUP | WS_VISIBLE, x, y, width, height, nullptr,
                                nullptr, wc.hInstance, nullptr);
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  return window;
}

/* Handles the window's pending messages. */
inline void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

/* A window, its GDI system and its display of the window's size; each part null when it could
   not be made. */
struct GdiWindow {
  GdiWindow(int x, int y, int width, int height, bool alphaBlend = false) : width(width), height(height) {
    window = OpenWindow(x, y, width, height, alphaBlend ? WS_EX_LAYERED : 0);
    system = zovra::gfx::DisplaySystem::New();
    zovra::com::eInstance_IncRef(system);
    if (!zovra::gfx::DisplaySystem_Create(system, "GDI", window, false)) return;
    display = zovra::gfx::Display::New();
    zovra::com::eInstance_IncRef(display);
    zovra::gfx::Display::Of(display)->alphaBlend = alphaBlend;
    created = zovra::gfx::Display_Create(display, system, window);
    resized = zovra::gfx::Display_Resize(display, width, height);
  }
  ~GdiWindow() {
    if (display) zovra::com::eInstance_DecRef(display);
    if (system) zovra::com::eInstance_DecRef(system);
    if (window) DestroyWindow(window);
    Pump();
  }
  GdiWindow(const GdiWindow &) = delete;
  GdiWindow & operator=(const GdiWindow &) = delete;

  zovra::gfx::GDIDisplay * Record() const { return zovra::gfx::GDI_DisplayRecord(display); }
  zovra::gfx::BitmapData * BackBuffer() const {
    return Record() && Record()->bitmap ? zovra::gfx::Bitmap::Of(Record()->bitmap) : nullptr;
  }
  /* Puts the whole back buffer on the window. */
  void Present() const {
    zovra::sys::Box whole{0, 0, width - 1, height - 1};
    zovra::gfx::Display_StartUpdate(display);
    zovra::gfx::Display_Update(display, &whole);
    zovra::gfx::Display_EndUpdate(display);
    GdiFlush();
  }

  int width, height;
  HWND window = nullptr;
  zovra::com::Instance * system = nullptr;
  zovra::com::Instance * display = nullptr;
  bool created = false, resized = false;
};

}  // namespace gditest
