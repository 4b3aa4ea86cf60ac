/* Win32Interface: the interface driver for the Windows desktop.
 *
 * Every root window gets a top-level system window of the class "ZOVRA Application" (a pop-up,
 * never an MDI child) that keeps its Window in GWLP_USERDATA. The GUI thread pumps the thread's
 * message queue in ProcessInput and sleeps in MsgWaitForMultipleObjects on the GUI semaphore and
 * the queue, woken at least every 54 ms by a thread timer. The desktop follows the primary
 * monitor's area less the task bar. The driver hosts the display driver "GDI".
 *
 * The helpers below are the driver's pure rules, published for its tests.
 */
#pragma once

#include <windows.h>

#include <string>

#include "gui/core/interface.h"
#include "gui/drivers/driverModules.h"

namespace zovra::gui::drivers {

struct Win32Interface : RuntimeClass<Win32Interface> {
  static constexpr ClassDeclaration declaration{"zovra::gui::drivers::Win32Interface", "zovra::gui::Interface",
                                                normalClass, publicAccess};
  struct Data {};
  static void Describe(ClassBuilder<Win32Interface> & c);
};

/* The system window class's name. */
extern const wchar_t win32WindowClass[];

/* The virtual key GetKeyState reads for a key code below 256; 0 for a code without one. */
int VirtualKeyOfCode(uint32 code);

/* The styles and owner CreateRootWindow gives `window` (a Window) outside full screen. */
struct RootWindowStyle {
  DWORD style, exStyle;
  HWND owner;
};
RootWindowStyle RootStyleOf(Instance * window);

/* An icon's AND mask for a picture of width x height whose pixel (x, y) is transparent when
   `transparent(x, y)`: one bit per pixel, most significant first, each row padded to 16 bits as
   CreateIcon reads it. */
std::string IconMask(int width, int height, bool (*transparent)(const void * context, int x, int y),
                     const void * context);

/* The periodic multimedia timer's delay for `hertz` (non-zero): 1000 / hertz ms, at least 1. */
UINT MultimediaTimerDelay(uint hertz);

/* The window procedure of every root window. */
LRESULT CALLBACK Win32WindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

/* The cursor the driver shows (SetMouseCursor's), for WM_SETCURSOR. */
HCURSOR Win32CurrentCursor();

}  // namespace zovra::gui::drivers
