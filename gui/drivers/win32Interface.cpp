/* The Win32 interface driver's operations: root windows, the message pump and the GUI thread's
 * sleep, the pointer, the keyboard state and screen modes. The clipboard is in
 * win32Clipboard.cpp, the desktop area in win32Desktop.cpp, the window procedure in
 * win32WindowProcedure.cpp (with the key, mouse, activation and input-method files beside it).
 *
 * Everything runs on the GUI thread with the application lock held, except the multimedia
 * timer's callback, which only releases the GUI semaphore.
 */
#include "gui/drivers/win32Interface.h"

#include <windows.h>
// clang-format off
#include <mmsystem.h>
// clang-format on

#include "graphics/pixelFormat.h"
#include "gui/core/guiApplication.h"
#include "gui/core/window.h"
#include "gui/drivers/win32Internal.h"
#include "object/memory/memory.h"
#include "object/text/textConversion.h"
#include "system/mutex.h"
#include "system/semaphore.h"
#include "system/systemRecord.h"

namespace zovra::gui::drivers {

using zovra::sys::Mutex;

// Implements the Win32 interface driver's operations and binds them into the Interface class in
// Describe, all sharing the one `win32` state record. Win32_Initialize must run first: it
// registers the window class that every root window is created from, loads the nine system cursors
// and starts the thread timer whose WM_TIMER bounds each wait. The GUI loop alternates
// Win32_ProcessInput, which dispatches queued messages to the window procedure, with Win32_Wait,
// which sleeps until a message, the event semaphore or the timer period. Root windows map onto
// popup windows whose owner and styles come from the Window's flags, and calls that may block on
// other threads drop the application lock around them.
const wchar_t win32WindowClass[] = L"ZOVRA Application";
// Property name that Win32_DestroyRootWindow removes from each root window before destroying it.
const wchar_t win32HeldHalfProperty[] = L"ZOVRA held UTF-16 half";

// The single driver state record read and written by this file's operations and by the desktop,
// icon and input-method code.
Win32State win32;

/* The thread timer's period: its WM_TIMER ends the message wait at least this often. */
static constexpr UINT threadTimerMs = 54;

/* ORDER SystemCursor */
static const LPCWSTR systemCursorIds[9] = {IDC_ARROW,  IDC_IBEAM,    IDC_CROSS,  IDC_SIZEALL, IDC_SIZENESW,
                                           IDC_SIZENS, IDC_SIZENWSE, IDC_SIZEWE, IDC_HAND};

// Six names, matching the count that Win32_GraphicsDrivers reports.
static const char * graphicsDriverNames[6] = {"GDI", "DirectDraw", "OpenGL", "Direct3D", "Direct3D8", "Direct3D9"};

HCURSOR Win32CurrentCursor() {
  // Only indices 0 to 8 name one of the nine loaded cursors; -1, set by Win32_Initialize, and any
  // other value give a null cursor.
  return win32.currentCursor >= 0 && win32.currentCursor < 9 ? win32.cursors[win32.currentCursor] : nullptr;
}

Instance * WindowOfHandle(HWND hwnd) {
  // The Window pointer is stored in GWLP_USERDATA by Win32_CreateRootWindow and cleared by
  // Win32_DestroyRootWindow, so a handle gives null before binding and after teardown.
  return hwnd ? reinterpret_cast<Instance *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)) : nullptr;
}

static HWND HandleOf(Instance * window) {
  return window ? static_cast<HWND>(Window::Of(window)->systemHandle) : nullptr;
}

/* How often the GUI thread holds the application lock; 0 when another thread holds it. */
static int HeldLockCount() {
  if (!guiApp) return 0;
  // Reads the critical section behind the lock mutex: its owning thread is compared with the
  // caller's, and its recursion count is how many Lock calls are outstanding.
  _RTL_CRITICAL_SECTION * section = Mutex::CriticalSection(GuiApplication::Of(guiApp)->lockMutex);
  if (!section || (DWORD)(uintptr_t)section->OwningThread != GetCurrentThreadId()) return 0;
  return section->RecursionCount;
}

// ReleaseLock and TakeLock are used as a pair with the same count, so the lock returns to its
// former depth; with a count of 3, three Unlocks then three Locks.
static void ReleaseLock(int times) {
  for (int i = 0; i < times; i++) GuiApplication::Unlock(guiApp);
}
static void TakeLock(int times) {
  for (int i = 0; i < times; i++) GuiApplication::Lock(guiApp);
}

/* ---- Life, input and waiting ---- */

static bool Win32_Initialize() {
  // The module handle kept here serves class registration, window creation and CreateIcon.
  win32.instance = GetModuleHandleW(nullptr);
  WNDCLASSW windowClass = {};
  // CS_DBLCLKS lets the class receive double-click messages.
  windowClass.style = CS_DBLCLKS;
  windowClass.lpfnWndProc = Win32WindowProcedure;
  windowClass.hInstance = win32.instance;
  windowClass.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  windowClass.lpszClassName = win32WindowClass;
  /* A second Initialize in one process finds the class registered already. */
  RegisterClassW(&windowClass);
  // Joins the parent process's console when there is one; the result is ignored, so a program
  // started without a console carries on.
  AttachConsole(ATTACH_PARENT_PROCESS);
  win32.taskBar = FindWindowW(L"Shell_TrayWnd", nullptr);
  // Loaded in SystemCursor order, so a cursor number indexes this table directly.
  for (int i = 0; i < 9; i++) win32.cursors[i] = LoadCursorW(nullptr, systemCursorIds[i]);
  // No cursor chosen yet, so the first Win32_SetMouseCursor with any value differs and calls
  // SetCursor.
  win32.currentCursor = -1;
  // A timer without a window posts WM_TIMER to this thread's queue every 54 ms; the guard keeps a
  // repeated Initialize from starting a second one.
  if (!win32.threadTimer) win32.threadTimer = SetTimer(nullptr, 0, threadTimerMs, nullptr);
  return true;
}

static void StopMultimediaTimer() {
  // The handle is zeroed, so stopping twice, or stopping when none runs, does nothing.
  if (win32.multimediaTimer) timeKillEvent(win32.multimediaTimer);
  win32.multimediaTimer = 0;
}

static void Win32_Terminate() { StopMultimediaTimer(); }

static bool Win32_ProcessInput(bool processAll) {
  // Windowed mode re-reads the desktop area on every pass; UpdateDesktopArea itself skips calls
  // that come within 0.1 s of the last check.
  if (!win32.fullScreen) UpdateDesktopArea(true);
  MSG message;
  // Answers false, removing nothing, when the queue is empty.
  if (!PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE)) return false;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
    // Without processAll a pass dispatches one message; with it, a WM_TIMER still ends the pass,
    // so a steady flow of messages returns control to the caller at least once per timer period.
    if (!processAll || message.message == WM_TIMER) break;
  }
  return true;
}

static void Win32_Wait() {
  void * semaphore = zovra::sys::systemRecord.eventSemaphore;
  HANDLE handle = semaphore ? zovra::sys::Semaphore::Of(semaphore)->handle : nullptr;
  // Wakes on the event semaphore, on any queued input or after 54 ms, whichever comes first; with
  // no semaphore handle only messages and the timeout can wake it.
  MsgWaitForMultipleObjects(handle ? 1 : 0, handle ? &handle : nullptr, FALSE, threadTimerMs, QS_ALLINPUT);
}

UINT MultimediaTimerDelay(uint hertz) {
  /* Above 1000 Hz the quotient is 0 ms, which the system refuses: the fastest it takes instead. */
  const UINT delay = 1000 / hertz;
  return delay ? delay : 1;
}

static void CALLBACK MultimediaTick(UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) {
  // Runs on the system's timer thread, so it only signals the GUI's event and touches no window
  // state.
  GuiApplication::SignalEvent(guiApp);
}

static void Win32_SetTimerResolution(uint hertz) {
  // The old timer is stopped first, so at most one runs; a hertz of 0 leaves none.
  StopMultimediaTimer();
  if (!hertz) return;
  const UINT delay = MultimediaTimerDelay(hertz);
  // Periodic, with its resolution equal to its period; a failed timeSetEvent stores 0, which
  // StopMultimediaTimer treats as no timer.
  win32.multimediaTimer = timeSetEvent(delay, delay, MultimediaTick, 0, TIME_PERIODIC);
}

static const char ** Win32_GraphicsDrivers(int * count) {
  *count = 6;
  return graphicsDriverNames;
}

static void Win32_GetCurrentMode(bool * fullScreen, Resolution * resolution, PixelFormat * colorDepth,
                                 int * refreshRate) {
  *fullScreen = win32.fullScreen;
  if (!win32.fullScreen) return;
  const DEVMODEW & mode = win32.displayMode;
  // Searches the 22 resolutions for the mode's width and height; when none matches, *resolution is
  // left as the caller set it.
  for (int r = 0; r < 22; r++) {
    if (zovra::gfx::GetResolutionWidth((Resolution)r) == (int)mode.dmPelsWidth &&
        zovra::gfx::GetResolutionHeight((Resolution)r) == (int)mode.dmPelsHeight) {
      *resolution = (Resolution)r;
      break;
    }
  }
  *colorDepth = mode.dmBitsPerPel == 8    ? PixelFormat::pixelFormat8
                : mode.dmBitsPerPel == 16 ? PixelFormat::pixelFormat555
                                          : PixelFormat::pixelFormat888;
  *refreshRate = (int)mode.dmDisplayFrequency;
}

static bool Win32_ScreenMode(bool fullScreen, Resolution resolution, PixelFormat colorDepth, int refreshRate,
                             bool * textMode) {
  win32.fullScreen = fullScreen;
  HDC screen = GetDC(nullptr);
  const int screenBits = GetDeviceCaps(screen, BITSPIXEL), screenRefresh = GetDeviceCaps(screen, VREFRESH);
  ReleaseDC(nullptr, screen);
  const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
  if (fullScreen) {
    DEVMODEW & mode = win32.displayMode;
    mode = DEVMODEW{};
    mode.dmSize = sizeof(DEVMODEW);
    mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
    // A zero depth, resolution or refresh rate keeps the screen's current value; resolution 0 with
    // a screen 1920 wide asks for 1920.
    mode.dmBitsPerPel = (int)colorDepth ? zovra::gfx::GetDepthBits(colorDepth) : screenBits;
    mode.dmPelsWidth = (int)resolution ? zovra::gfx::GetResolutionWidth(resolution) : screenW;
    mode.dmPelsHeight = (int)resolution ? zovra::gfx::GetResolutionHeight(resolution) : screenH;
    mode.dmDisplayFrequency = refreshRate ? refreshRate : screenRefresh;
    // On failure the display mode is left unchanged and false is returned.
    if (ChangeDisplaySettingsW(&mode, CDS_FULLSCREEN) != DISP_CHANGE_SUCCESSFUL) return false;
    HDC dc = GetDC(nullptr);
    SetSystemPaletteUse(dc, SYSPAL_NOSTATIC);
    ReleaseDC(nullptr, dc);
    if (guiApp) GuiApplication::SetDesktopPosition(guiApp, 0, 0, screenW, screenH, false);
  } else {
    // Each switch to windowed except the first with firstWindowedSwitch set restores the
    // registry's display mode.
    if (!win32.firstWindowedSwitch) ChangeDisplaySettingsW(nullptr, 0);
    win32.firstWindowedSwitch = false;
    HDC dc = GetDC(nullptr);
    SetSystemPaletteUse(dc, SYSPAL_STATIC);
    ReleaseDC(nullptr, dc);
    // Zeroed first because UpdateDesktopArea writes the origin only when monitors, task bar or
    // auto-hide state differ from what it last saw.
    win32.desktopOrigin = POINT{0, 0};
    win32.lastAreaCheck = -1; /* the area is read now, not after the 0.1 s pause */
    UpdateDesktopArea(false);
  }
  (void)textMode;
  return true;
}

/* ---- Root windows ---- */

/* The root window of `window`'s master, for the owner; null for none or the desktop. */
static Instance * MasterRoot(Instance * window) {
  Instance * master = Window::Of(window)->master;
  // A master that is the desktop counts as none, so such windows get no owner.
  if (!master || !guiApp || master == GuiApplication::Of(guiApp)->desktop) return nullptr;
  return Window::Of(master)->rootWindow;
}

RootWindowStyle RootStyleOf(Instance * window) {
  RootWindowStyle result{WS_POPUP, 0, nullptr};
  Instance * ownerRoot = MasterRoot(window);
  // Only modal and interim windows are owned, which keeps them above their owner's system window.
  if (ownerRoot && (Window::Flag(window, WindowBits::modal) || Window::Flag(window, WindowBits::interim))) {
    Instance * ownerWindow = ownerRoot;
    // For a 3D root that has a parent, the parent's handle becomes the owner.
    if (Window::State(ownerRoot, StateFlags::is3D) && Window::Of(ownerRoot)->parent)
      ownerWindow = Window::Of(ownerRoot)->parent;
    result.owner = HandleOf(ownerWindow);
  }
  const bool thin = Window::Flag(window, BorderBitsClass::thin);
  if (Window::Flag(window, WindowBits::stayOnTop)) result.exStyle |= WS_EX_TOPMOST;
  if (Window::State(window, StateFlags::alphaBlend)) result.exStyle |= WS_EX_LAYERED;
  // Task-bar windows, and thin windows left unowned, get WS_EX_APPWINDOW and drop any owner so the
  // system shows them a task bar button.
  if (Window::Flag(window, WindowBits::showInTaskBar) || (!result.owner && thin)) {
    result.exStyle |= WS_EX_APPWINDOW;
    result.owner = nullptr;
  }
  if (thin) result.exStyle |= WS_EX_TOOLWINDOW;
  // Caption, system menu, sizing frame and maximize box come only with native decorations; the
  // minimize box follows its flag either way.
  if (Window::State(window, StateFlags::nativeDecorations)) {
    if (Window::Flag(window, BorderBitsClass::fixed)) result.style |= WS_CAPTION;
    if (Window::Flag(window, WindowBits::hasClose)) result.style |= WS_SYSMENU;
    if (Window::Flag(window, BorderBitsClass::sizable)) result.style |= WS_THICKFRAME;
    if (Window::Flag(window, WindowBits::hasMaximize)) result.style |= WS_MAXIMIZEBOX;
  }
  if (Window::Flag(window, WindowBits::hasMinimize)) result.style |= WS_MINIMIZEBOX;
  return result;
}

static void * Win32_CreateRootWindow(Instance * window) {
  HWND hwnd = HandleOf(window);
  if (!hwnd) {
    // A null caption becomes an empty title, and a failed conversion falls back to L"".
    uint16 * title = zovra::sys::UTF8toUTF16(Window::Of(window)->caption ? Window::Of(window)->caption : "", nullptr);
    const wchar_t * titleText = title ? reinterpret_cast<const wchar_t *>(title) : L"";
    if (win32.fullScreen) {
      // Full screen: a screen-sized popup shown at once. Windowed: a hidden 1 x 1 window, sized
      // and shown later by the position and state operations.
      hwnd = CreateWindowExW(0, win32WindowClass, titleText, WS_POPUP, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                             GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, win32.instance, nullptr);
      if (hwnd) ShowWindow(hwnd, SW_SHOWNORMAL);
    } else {
      const RootWindowStyle style = RootStyleOf(window);
      hwnd = CreateWindowExW(style.exStyle, win32WindowClass, titleText, style.style, 0, 0, 1, 1, style.owner, nullptr,
                             win32.instance, nullptr);
    }
    eSystem_Delete(title);
  }
  /* Messages before this point went to DefWindowProcW: the procedure finds no Window yet. */
  if (hwnd) SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
  // A root window that already has a handle gets only its user data rebound; null means creation
  // failed.
  return hwnd;
}

static void Win32_DestroyRootWindow(Instance * window) {
  HWND hwnd = HandleOf(window);
  if (!hwnd) return;
  /* Destruction sends messages that other threads' work may wait on: the lock goes entirely. */
  const int held = HeldLockCount();
  // Every recursion level is released, not just one, so no other thread stays blocked on the lock
  // while destruction's messages are processed.
  ReleaseLock(held);
  HICON big = reinterpret_cast<HICON>(SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0));
  // The class icon is shared and left alone; any other big icon, such as one Win32_SetIcon made,
  // is destroyed with the window.
  if (big && big != reinterpret_cast<HICON>(GetClassLongPtrW(hwnd, GCLP_HICON))) DestroyIcon(big);
  ShowWindow(hwnd, SW_HIDE);
  // Cleared before DestroyWindow, so the messages destruction sends find no Window through
  // WindowOfHandle.
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
  RemovePropW(hwnd, win32HeldHalfProperty); /* the system wants its window's properties gone first */
  DestroyWindow(hwnd);
  // The lock is retaken to its former depth before the Window data is written.
  TakeLock(held);
  Window::Of(window)->systemHandle = nullptr;
}

static void Win32_SetRootWindowCaption(Instance * window, const char * name) {
  HWND hwnd = HandleOf(window);
  if (!hwnd) return;
  uint16 * title = zovra::sys::UTF8toUTF16(name ? name : "", nullptr);
  const bool held = HeldLockCount() > 0;
  if (held) GuiApplication::Unlock(guiApp);
  SetWindowTextW(hwnd, title ? reinterpret_cast<const wchar_t *>(title) : L"");
  if (held) GuiApplication::Lock(guiApp);
  eSystem_Delete(title);
}

static void Win32_PositionRootWindow(Instance * window, int x, int y, int w, int h, bool move, bool resize) {
  HWND hwnd = HandleOf(window);
  if (!hwnd) return;
  // Windowed coordinates are relative to the desktop origin: with a top task bar whose bottom is
  // 40, GUI y 10 becomes screen y 50.
  if (!win32.fullScreen) x += win32.desktopOrigin.x, y += win32.desktopOrigin.y;
  Window::Data * data = Window::Of(window);
  // A shown, maximized window with native decorations keeps the system's placement, except during
  // a mode switch.
  if (Window::State(window, StateFlags::shown) && data->state == WindowState::maximized &&
      Window::State(window, StateFlags::nativeDecorations) && !(guiApp && GuiApplication::Of(guiApp)->modeSwitching))
    return;
  // Moves and sizes without activating, without changing z-order and without copying old client
  // bits.
  UINT flags = SWP_NOCOPYBITS | SWP_NOACTIVATE | SWP_NOZORDER;
  if (!move) flags |= SWP_NOMOVE;
  if (!resize) flags |= SWP_NOSIZE;
  SetWindowPos(hwnd, nullptr, x, y, w, h, flags);
}

static void Win32_UpdateRootWindow(Instance * window) {
  if (HWND hwnd = HandleOf(window)) UpdateWindow(hwnd);
}

static void Win32_SetRootWindowState(Instance * window, WindowStateValue state, bool visible) {
  HWND hwnd = HandleOf(window);
  if (!hwnd) return;
  if (!visible) {
    ShowWindow(hwnd, SW_HIDE);
  } else if (state == (int)WindowState::minimized) {
    ShowWindow(hwnd, SW_MINIMIZE);
  } else if (state == (int)WindowState::normal || state == (int)WindowState::maximized) {
    // Shown without activation while the display changes, or when the window is inactive and was
    // not created to activate.
    const bool quiet =
        win32.displayChanging || (!Window::State(window, StateFlags::active) &&
                                  Window::Of(window)->creationActivation != CreationActivationOption::activate);
    if (quiet)
      ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    else if (state == (int)WindowState::maximized && Window::State(window, StateFlags::nativeDecorations))
      ShowWindow(hwnd, SW_SHOWMAXIMIZED);
    else
      ShowWindow(hwnd, SW_SHOWNORMAL);
  }
}

static void Win32_ActivateRootWindow(Instance * window) {
  // No foreground change is requested while the display is changing.
  if (HWND hwnd = HandleOf(window); hwnd && !win32.displayChanging) SetForegroundWindow(hwnd);
}

static void Win32_OrderRootWindow(Instance * window, bool topMost) {
  if (HWND hwnd = HandleOf(window))
    SetWindowPos(hwnd, topMost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOCOPYBITS | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOMOVE | SWP_NOSIZE);
}

static void Win32_FlashRootWindow(Instance * window) {
  HWND hwnd = HandleOf(window);
  if (!hwnd) return;
  FLASHWINFO info = {};
  info.cbSize = sizeof(FLASHWINFO);
  info.hwnd = hwnd;
  info.dwFlags = FLASHW_TRAY;
  // FLASHW_TRAY with a count of 1 flashes the task bar button once, leaving the caption alone.
  info.uCount = 1;
  const bool held = HeldLockCount() > 0;
  if (held) GuiApplication::Unlock(guiApp);
  FlashWindowEx(&info);
  if (held) GuiApplication::Lock(guiApp);
}

static void Win32_StartMoving(Instance * window, int x, int y, bool fromKeyBoard) {
  HWND hwnd = HandleOf(window);
  // Acts only for keyboard-started moves: the window is briefly topmost while a synthetic
  // left-button press is sent, then made non-topmost again.
  if (!hwnd || !fromKeyBoard) return;
  SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
  mouse_event(MOUSEEVENTF_LEFTDOWN, (DWORD)x, (DWORD)y, 0, 0);
  SetWindowPos(hwnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
}

static void Win32_StopMoving(Instance *) {
  // In windowed mode the GUI thread's priority returns to normal once a move ends.
  if (!win32.fullScreen) SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
}

/* ---- Pointer and keys ---- */

static void Win32_GetMousePosition(int * x, int * y) {
  POINT point{0, 0};
  // Screen coordinates, not desktop-relative; if GetCursorPos fails the answer is 0, 0.
  GetCursorPos(&point);
  *x = point.x;
  *y = point.y;
}

static void Win32_SetMousePosition(int x, int y) { SetCursorPos(x, y); }

static void Win32_SetMouseRange(Instance *, Box * box) {
  // A null box lifts any clipping.
  if (!box) {
    ClipCursor(nullptr);
    return;
  }
  RECT rect{box->left, box->top, box->right, box->bottom};
  ClipCursor(&rect);
}

static void Win32_SetMouseCapture(Instance * window) {
  // A window without a system handle, or a null one, releases capture.
  if (HWND hwnd = HandleOf(window))
    SetCapture(hwnd);
  else
    ReleaseCapture();
}

static void Win32_SetMouseCursor(int cursor) {
  // Repeating the current cursor is skipped; a number outside 0 to 8 sets a null cursor.
  if (cursor == win32.currentCursor) return;
  win32.currentCursor = cursor;
  SetCursor(Win32CurrentCursor());
}

// These three report the request as unsupported by answering false.
static bool Win32_AcquireInput(Instance *, bool) { return false; }
static bool Win32_GetMouseState(MouseButtons *, int *, int *) { return false; }
static bool Win32_GetJoystickState(int, Joystick *) { return false; }

// Codes asking whether a lock key is toggled on, rather than whether it is held down.
enum : uint32 { capsState = 263, numState = 264, scrollState = 265 };

static bool Win32_GetKeyState(KeyValue key) {
  // Codes below 259 are mapped to virtual keys; a code with no mapping answers false, and the high
  // bit of GetAsyncKeyState means down at this moment.
  if (key < 256 || key == 256 || key == 257 || key == 258) {
    const int virtualKey = VirtualKeyOfCode(key);
    return virtualKey && (GetAsyncKeyState(virtualKey) & 0x8000);
  }
  switch (key) {
  // The low bit of GetKeyState is the key's toggle state.
  case capsState: return GetKeyState(VK_CAPITAL) & 1;
  case numState: return GetKeyState(VK_NUMLOCK) & 1;
  case scrollState: return GetKeyState(VK_SCROLL) & 1;
  default: return false;
  }
}

void Win32Interface::Describe(ClassBuilder<Win32Interface> & c) {
  // The class-level name by which this driver is identified.
  c.ClassLevelValue(Interface::name, "Win32");
  c.Override(Interface::Initialize, Win32_Initialize);
  c.Override(Interface::Terminate, Win32_Terminate);
  c.Override(Interface::ProcessInput, Win32_ProcessInput);
  c.Override(Interface::Wait, Win32_Wait);
  c.Override(Interface::SetTimerResolution, Win32_SetTimerResolution);
  c.Override(Interface::GraphicsDrivers, Win32_GraphicsDrivers);
  c.Override(Interface::GetCurrentMode, Win32_GetCurrentMode);
  c.Override(Interface::ScreenMode, Win32_ScreenMode);
  c.Override(Interface::CreateRootWindow, Win32_CreateRootWindow);
  c.Override(Interface::DestroyRootWindow, Win32_DestroyRootWindow);
  c.Override(Interface::SetRootWindowCaption, Win32_SetRootWindowCaption);
  c.Override(Interface::PositionRootWindow, Win32_PositionRootWindow);
  c.Override(Interface::UpdateRootWindow, Win32_UpdateRootWindow);
  c.Override(Interface::SetRootWindowState, Win32_SetRootWindowState);
  c.Override(Interface::ActivateRootWindow, Win32_ActivateRootWindow);
  c.Override(Interface::OrderRootWindow, Win32_OrderRootWindow);
  c.Override(Interface::FlashRootWindow, Win32_FlashRootWindow);
  c.Override(Interface::StartMoving, Win32_StartMoving);
  c.Override(Interface::StopMoving, Win32_StopMoving);
  c.Override(Interface::GetMousePosition, Win32_GetMousePosition);
  c.Override(Interface::SetMousePosition, Win32_SetMousePosition);
  c.Override(Interface::SetMouseRange, Win32_SetMouseRange);
  c.Override(Interface::SetMouseCapture, Win32_SetMouseCapture);
  c.Override(Interface::SetMouseCursor, Win32_SetMouseCursor);
  c.Override(Interface::ClearClipboard, Win32_ClearClipboard);
  c.Override(Interface::AllocateClipboard, Win32_AllocateClipboard);
  c.Override(Interface::SaveClipboard, Win32_SaveClipboard);
  c.Override(Interface::LoadClipboard, Win32_LoadClipboard);
  c.Override(Interface::UnloadClipboard, Win32_UnloadClipboard);
  c.Override(Interface::AcquireInput, Win32_AcquireInput);
  c.Override(Interface::GetMouseState, Win32_GetMouseState);
  c.Override(Interface::GetJoystickState, Win32_GetJoystickState);
  c.Override(Interface::GetKeyState, Win32_GetKeyState);
  c.Override(Interface::GetScreenArea, Win32_GetScreenArea);
  c.Override(Interface::SetIcon, Win32_SetIcon);
}

bool RegisterWin32InterfaceModule(Module * module) {
  // Registration comes first; when it fails, false is returned and AeroSnapPosition is not
  // published.
  if (!zovra::com::RegisterRuntimeClass<Win32Interface>(module)) return false;
  return zovra::com::PublishFunction("AeroSnapPosition",
                                     "void AeroSnapPosition(zovra::gui::Window window, int x, int y, int w, int h)",
                                     zovra::com::AsEntry(AeroSnapPosition), module, publicAccess);
}

}  // namespace zovra::gui::drivers
