/* The Win32 driver's desktop area: the primary monitor less the task bar, followed as monitors,
 * task bar and its auto-hide state change; and the usable area of the monitor nearest a window.
 */
#include <windows.h>
// clang-format off
#include <shellapi.h>
// clang-format on

#include <cstring>

#include "gui/core/guiApplication.h"
#include "gui/core/window.h"
#include "gui/drivers/win32Internal.h"

namespace zovra::gui::drivers {

static double Seconds() { return (double)GetTickCount64() / 1000.0; }

/* One enumeration answers the work areas, the virtual screen (the monitors' bounding box) and the
   primary monitor: under Wine every further monitor query re-reads the display settings through
   the server, which an idle program would pay ten times a second. */
struct MonitorList {
  RECT areas[32];
  int count;
  RECT bounds;         /* the virtual screen */
  HMONITOR primary;    /* null: none found */
  RECT primaryRect;
};

static BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM context) {
  MonitorList * list = reinterpret_cast<MonitorList *>(context);
  if (list->count >= 32) return FALSE;
  MONITORINFO info = {};
  info.cbSize = sizeof(MONITORINFO);
  if (!GetMonitorInfoW(monitor, &info)) return TRUE;
  list->areas[list->count++] = info.rcWork;
  if (list->count == 1)
    list->bounds = info.rcMonitor;
  else
    UnionRect(&list->bounds, &list->bounds, &info.rcMonitor);
  if (info.dwFlags & MONITORINFOF_PRIMARY) {
    list->primary = monitor;
    list->primaryRect = info.rcMonitor;
  }
  return TRUE;
}

/* The task bar's normal placement; the bar is looked for again when it cannot be read. */
static bool TaskBarPlacement(RECT * rect) {
  WINDOWPLACEMENT placement = {};
  placement.length = sizeof(WINDOWPLACEMENT);
  if (!win32.taskBar || !GetWindowPlacement(win32.taskBar, &placement)) {
    win32.taskBar = FindWindowW(L"Shell_TrayWnd", nullptr);
    if (!win32.taskBar || !GetWindowPlacement(win32.taskBar, &placement)) return false;
  }
  *rect = placement.rcNormalPosition;
  return true;
}

static bool OnMonitor(HWND window, HMONITOR monitor) {
  return window && MonitorFromWindow(window, MONITOR_DEFAULTTONULL) == monitor;
}

void UpdateDesktopArea(bool moveChildren) {
  const double now = Seconds();
  if (win32.lastAreaCheck >= 0 && now - win32.lastAreaCheck < 0.1) return;
  win32.lastAreaCheck = now;
  UINT appBarState = win32.appBarState;
  if (win32.lastAppBarQuery < 0 || now - win32.lastAppBarQuery > 1) {
    APPBARDATA data = {};
    data.cbSize = sizeof(APPBARDATA);
    appBarState = (UINT)SHAppBarMessage(ABM_GETSTATE, &data);
    win32.lastAppBarQuery = now;
  }
  MonitorList monitors{};
  EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
  int same = 0;
  while (same < monitors.count && same < win32.workAreaCount &&
         EqualRect(&monitors.areas[same], &win32.workAreas[same]))
    same++;
  const bool monitorsChanged = same < monitors.count || monitors.count != win32.workAreaCount;
  memcpy(win32.workAreas, monitors.areas, sizeof monitors.areas);
  win32.workAreaCount = monitors.count;
  if (guiApp) {
    GuiApplication::Data * app = GuiApplication::Of(guiApp);
    const RECT & v = monitors.bounds;
    app->virtualScreen = {v.right - v.left, v.bottom - v.top};
    app->virtualScreenPos = {v.left, v.top};
  }

  int x = 0, y = 0, w = 0, h = 0;
  HMONITOR primary = monitors.primary;
  if (primary) {
    const RECT & m = monitors.primaryRect;
    x = m.left, y = m.top;
    w = m.right - m.left, h = m.bottom - m.top;
  }
  RECT bar{};
  const bool hasBar = TaskBarPlacement(&bar);
  if (hasBar && OnMonitor(win32.taskBar, primary)) {
    const bool autoHide = appBarState & ABS_AUTOHIDE;
    if (bar.top <= 0 && bar.bottom >= h - 1) {
      if (bar.left <= 0) {
        x = autoHide ? 1 : bar.right;
        w -= x;
      } else {
        w = autoHide ? w - 1 : (bar.left < w ? bar.left : w);
      }
    } else if (bar.left <= 0 && bar.right >= w - 1) {
      if (bar.top <= 0) {
        y = autoHide ? 1 : bar.bottom;
        h -= y;
      } else {
        h = autoHide ? h - 1 : (bar.top < h ? bar.top : h);
      }
    }
  }
  if (!monitorsChanged && EqualRect(&bar, &win32.taskBarRect) && appBarState == win32.appBarState) return;
  win32.appBarState = appBarState;
  win32.taskBarRect = bar;
  win32.desktopOrigin = POINT{x, y};
  if (!guiApp) return;
  if (Instance * desktop = GuiApplication::Of(guiApp)->desktop) Window::Of(desktop)->size.w = 0;
  GuiApplication::SetDesktopPosition(guiApp, x, y, w, h, moveChildren);
}

void Win32_GetScreenArea(Instance * window, Box * box) {
  HWND hwnd = window ? static_cast<HWND>(Window::Of(window)->systemHandle) : nullptr;
  HMONITOR monitor = MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST);
  MONITORINFO info = {};
  info.cbSize = sizeof(MONITORINFO);
  if (!monitor || !GetMonitorInfoW(monitor, &info)) return;
  const RECT & m = info.rcMonitor;
  /* Without a task bar of ours to measure, the system's own word on the usable part. */
  const RECT & w = info.rcWork;
  Box area{w.left, w.top, w.right - 1, w.bottom - 1};
  if (OnMonitor(win32.taskBar, monitor)) {
    area = Box{m.left, m.top, m.right - 1, m.bottom - 1};
    const RECT & bar = win32.taskBarRect;
    const bool autoHide = win32.appBarState & ABS_AUTOHIDE;
    if (bar.top <= area.top && bar.bottom >= area.bottom) {
      if (bar.left <= area.left)
        area.left = autoHide ? area.left + 1 : bar.right;
      else
        area.right = autoHide ? m.right - 2 : bar.left;
    } else if (bar.left <= area.left && bar.right >= area.right) {
      if (bar.top <= area.top)
        area.top = autoHide ? area.top + 1 : bar.bottom;
      else
        area.bottom = autoHide ? m.bottom - 2 : bar.top;
    }
  }
  area.left -= win32.desktopOrigin.x, area.right -= win32.desktopOrigin.x;
  area.top -= win32.desktopOrigin.y, area.bottom -= win32.desktopOrigin.y;
  *box = area;
}

}  // namespace zovra::gui::drivers
