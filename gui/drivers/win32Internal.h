/* The Win32 interface driver's state and the operations its files share. */
#pragma once

#include <climits>

#include "gui/drivers/win32Interface.h"

namespace zovra::gui::drivers {

/* The driver's state: one per process. */
struct Win32State {
  HINSTANCE instance = nullptr; /* the module's, from Initialize */
  HWND taskBar = nullptr;       /* "Shell_TrayWnd", found again when it can no longer be queried */
  HCURSOR cursors[9] = {};      /* ORDER SystemCursor */
  int currentCursor = -1;       /* index into cursors; -1: none */
  UINT multimediaTimer = 0;     /* the periodic timer; 0: none */
  UINT_PTR threadTimer = 0;     /* the 54 ms thread timer; runs until the process ends */
  bool fullScreen = false;
  DEVMODEW displayMode = {};       /* the mode last given to ChangeDisplaySettingsW */
  bool firstWindowedSwitch = true; /* the first switch to windowed mode resets nothing */
  POINT desktopOrigin = {0, 0};    /* added to root positions, subtracted from system ones */
  RECT taskBarRect = {};           /* the task bar's placement last seen */
  UINT appBarState = 0;            /* ABM_GETSTATE last seen; bit 0: auto-hide */
  RECT workAreas[32] = {};         /* the monitors' work areas last enumerated */
  int workAreaCount = 0;
  double lastAreaCheck = -1, lastAppBarQuery = -1; /* seconds; -1: never */
  bool displayChanging = false;                    /* a WM_DISPLAYCHANGE is being handled */
  bool reorderPending = false;                     /* the application came back: restack the roots */
  POINT lastMouseMove = {INT_MIN, INT_MIN};        /* desktop point of the last WM_MOUSEMOVE */
  WPARAM lastDisplayBits = 0;                      /* the last WM_DISPLAYCHANGE's depth ... */
  LPARAM lastDisplaySize = 0;                      /* ... and size */
};
extern Win32State win32;

/* The window property that holds the first UTF-16 half of a character until its second comes. */
extern const wchar_t win32HeldHalfProperty[];

/* The Window a system window keeps; null before CreateRootWindow stored it. */
Instance * WindowOfHandle(HWND hwnd);

/* Moves the desktop to the primary monitor's area less the task bar when monitors, task bar or
   auto-hide changed; queries at most every 0.1 s. */
void UpdateDesktopArea(bool moveChildren);
void Win32_GetScreenArea(Instance * window, Box * box);

bool Win32_SetIcon(Instance * window, Instance * icon);

/* A system icon of a 32-bit ColorAlpha picture (`stride` pixels between rows); transparent where
   alpha is 0. Null for an empty picture. */
HICON MakeIcon(int width, int height, const uint32 * picture, int stride);

void Win32_ClearClipboard();
bool Win32_AllocateClipboard(void * block, uint size);
bool Win32_SaveClipboard(void * block);
bool Win32_LoadClipboard(void * block);
void Win32_UnloadClipboard(void * block);

/* A new UTF-8 copy (eSystem_New) of the UTF-16 text in `bytes` bytes at `words`, read no further
   than those bytes and up to the first terminator; lone surrogates become U+FFFD. */
char * UTF16BlockToUTF8(const uint16 * words, size_t bytes);

/* The window procedure's handlers by concern; each answers the message's result. `window` is
   the Window the system window keeps. */
LRESULT Win32KeyboardMessage(HWND hwnd, Instance * window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT Win32MouseMessage(HWND hwnd, Instance * window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT Win32ActivateApp(HWND hwnd, Instance * window, WPARAM wParam);
LRESULT Win32NonClientActivate(HWND hwnd, Instance * window, WPARAM wParam, LPARAM lParam);
LRESULT Win32InputMethodMessage(HWND hwnd, Instance * window, UINT message, WPARAM wParam, LPARAM lParam);
/* Moves the composition window of `hwnd` to the caret owner's caret; `setFont` also gives it the
   owner's font. */
void PlaceComposition(HWND hwnd, Instance * window, bool setFont);

/* Takes a root window the system moved or sized to (x, y, w, h) relative to the desktop origin,
   kept within the window's limits (the system window is sized back when they differ). */
void AeroSnapPosition(Instance * window, int x, int y, int w, int h);

}  // namespace zovra::gui::drivers
