/* The console driver's operations: the console's life, its input queue and the GUI thread's
 * sleep, the caret as the console's cursor, the mouse range and the keyboard state. Input records
 * are translated in win32ConsoleInput.cpp; the clipboard is the Win32 driver's.
 */
#include "gui/drivers/win32ConsoleInterface.h"

#include "gui/core/guiApplication.h"
#include "gui/core/window.h"
#include "gui/drivers/driverModules.h"
#include "gui/drivers/win32ConsoleInternal.h"
#include "gui/drivers/win32Internal.h"
#include "object/memory/memory.h"
#include "object/text/textConversion.h"
#include "system/errorLog.h"
#include "system/semaphore.h"
#include "system/systemRecord.h"

namespace zovra::gui::drivers {

// The largest int; as the range's right and bottom edge it never limits a position.
static constexpr int unbounded = 2147483647;
static const char * consoleGraphicsDrivers[1] = {"Win32Console"};

static void SetTitle(const char * text) {
  uint16 * title = zovra::sys::UTF8toUTF16(text ? text : "", nullptr);
  // Null text gives an empty title, and so does a failed conversion.
  SetConsoleTitleW(title ? reinterpret_cast<const wchar_t *>(title) : L"");
  eSystem_Delete(title);
}

// The size is the percent of the cell that the cursor fills.
static void ShowCursor(bool visible, DWORD size) {
  CONSOLE_CURSOR_INFO info = {size, visible};
  SetConsoleCursorInfo(console.output, &info);
}

static bool Console_Initialize() {
  // AllocConsole fails when the process already has a console, so allocated marks only a console
  // made here, and Console_Terminate frees only that one.
  console.allocated = AllocConsole();
  if (HWND window = GetConsoleWindow()) {
    SetWindowPos(window, nullptr, 10, 10, 800, 600, SWP_NOZORDER);
    ShowWindow(window, SW_SHOWNORMAL);
    SetForegroundWindow(window);
  }
  /* The console's own buffers, also when the program's standard handles were redirected. */
  console.input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  console.output = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
  if (console.input == INVALID_HANDLE_VALUE) console.input = nullptr;
  if (console.output == INVALID_HANDLE_VALUE) console.output = nullptr;
  // Only window and mouse input are asked for; without processed input, Ctrl+C arrives as a key
  // record instead of a signal.
  if (console.input) SetConsoleMode(console.input, ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT);
  // The input state is reset before any record is read.
  ResetConsoleInput();
  Instance * desktop = guiApp ? GuiApplication::Of(guiApp)->desktop : nullptr;
  SetTitle(desktop ? Window::Of(desktop)->caption : nullptr);
  ShowCursor(false, 100);
  // A thread timer ticks every 54 ms, about 18 times a second, and its message ends the sleep in
  // Console_Wait.
  if (!console.timer) console.timer = SetTimer(nullptr, 0, 54, nullptr);
  return true;
}

static void Console_Terminate() {
  if (console.output) {
    // The output mode is set back and the cursor shown again before the console is handed back.
    SetConsoleMode(console.output, ENABLE_PROCESSED_OUTPUT);
    ShowCursor(true, 100);
  }
  zovra::sys::DumpErrors(true);
  if (HWND window = GetConsoleWindow()) {
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof placement;
    GetWindowPlacement(window, &placement);
    // A showCmd of 0 is SW_HIDE, so the console window is hidden.
    placement.showCmd = 0;
    SetWindowPlacement(window, &placement);
  }
  /* A console this driver made goes with it: no console window stays after a failed start. */
  if (console.input) CloseHandle(console.input);
  if (console.output) CloseHandle(console.output);
  console.input = console.output = nullptr;
  if (console.allocated) FreeConsole();
  console.allocated = false;
}

static DWORD PendingRecords() {
  DWORD count = 0;
  // No input handle, or a failed count, reads as nothing pending.
  if (!console.input || !GetNumberOfConsoleInputEvents(console.input, &count)) return 0;
  return count;
}

static bool Console_ProcessInput(bool processAll) {
  // False means no record was waiting; a read failure later still answers true.
  if (!PendingRecords()) return false;
  do {
    INPUT_RECORD record;
    DWORD read = 0;
    // One record per read; without processAll only the first is handled.
    if (!ReadConsoleInputA(console.input, &record, 1, &read) || !read) break;
    HandleConsoleRecord(record);
  } while (processAll && PendingRecords());
  return true;
}

static void Console_Wait() {
  HANDLE handles[2];
  DWORD count = 0;
  if (console.input) handles[count++] = console.input;
  void * semaphore = zovra::sys::systemRecord.eventSemaphore;
  if (semaphore) handles[count++] = zovra::sys::Semaphore::Of(semaphore)->handle;
  // It wakes on console input, the event semaphore or a timer message; with neither handle, only
  // the timer ends the wait.
  if (MsgWaitForMultipleObjects(count, handles, FALSE, INFINITE, QS_TIMER) == WAIT_OBJECT_0 + count) {
    /* Take the timer's message, so that it does not end the next wait at once. */
    MSG message;
    PeekMessageA(&message, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE);
  }
}

// One graphics driver, the console's own.
static const char ** Console_GraphicsDrivers(int * count) {
  *count = 1;
  return consoleGraphicsDrivers;
}

// The console always reports itself as full screen in text mode.
static void Console_GetCurrentMode(bool * fullScreen, Resolution *, PixelFormat * colorDepth, int *) {
  *fullScreen = true;
  *colorDepth = PixelFormat::pixelFormatText;
}

static void Console_EnsureFullScreen(bool * fullScreen) { *fullScreen = true; }

static bool Console_ScreenMode(bool fullScreen, Resolution, PixelFormat, int, bool * textMode) {
  // A windowed mode is refused.
  if (!fullScreen) return false;
  // The display goes back to its stored mode.
  ChangeDisplaySettingsA(nullptr, 0);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!console.output || !GetConsoleScreenBufferInfo(console.output, &info)) return false;
  // The buffer is sized to the visible window, so a window reaching right 79 and bottom 24 gives
  // an 80 by 25 buffer and no scroll bars.
  const SHORT columns = (SHORT)(info.srWindow.Right + 1), rows = (SHORT)(info.srWindow.Bottom + 1);
  SetConsoleScreenBufferSize(console.output, COORD{columns, rows});
  if (guiApp)
    GuiApplication::SetDesktopPosition(guiApp, 0, 0, columns * consoleCellWidth, rows * consoleCellHeight, false);
  // Right and bottom are lifted; left and top keep the 0 from the reset.
  console.range.right = console.range.bottom = unbounded;
  *textMode = true;
  return true;
}

// Every root window's handle is the output buffer.
static void * Console_CreateRootWindow(Instance *) { return console.output; }

static void Console_SetRootWindowCaption(Instance * window, const char * name) {
  // Only the desktop's caption becomes the console title.
  if (guiApp && window == GuiApplication::Of(guiApp)->desktop) SetTitle(name);
}

static void Console_SetCaret(int x, int y, int size) {
  Instance * desktop = guiApp ? GuiApplication::Of(guiApp)->desktop : nullptr;
  const zovra::sys::Size area = desktop ? Window::Of(desktop)->clientSize : zovra::sys::Size{0, 0};
  const bool inside = x >= 0 && y >= 0 && x < area.w && y < area.h;
  // The cursor shows only with a nonzero size and a position inside the desktop's client area; a
  // hidden one still gets a size.
  ShowCursor(size != 0 && inside, size ? (DWORD)size : 99);
  // Pixels are divided down to a cell by integer division.
  SetConsoleCursorPosition(console.output, COORD{(SHORT)(x / consoleCellWidth), (SHORT)(y / consoleCellHeight)});
}

static void Console_GetMousePosition(int * x, int * y) {
  *x = console.mouseX;
  *y = console.mouseY;
}

static void Console_SetMousePosition(int x, int y) {
  console.mouseX = x;
  // Only the stored position changes; no system cursor is moved.
  console.mouseY = y;
}

static void Console_SetMouseRange(Instance *, Box * box) {
  // A null box lifts every limit.
  console.range = box ? *box : Box{0, 0, unbounded, unbounded};
}

// Key values past the 256 scan codes that ask for a lock key's toggle state.
enum : uint32 { capsState = 263, numState = 264, scrollState = 265 };

static bool Console_GetKeyState(KeyValue key) {
  // Scan codes answer from the flags that HandleKey keeps.
  if (key < 256) return console.pressed[key];
  switch (key) {
  // The low bit of GetKeyState is the toggle, so these report whether the lock is on, not whether
  // the key is down.
  case capsState: return GetKeyState(VK_CAPITAL) & 1;
  case numState: return GetKeyState(VK_NUMLOCK) & 1;
  case scrollState: return GetKeyState(VK_SCROLL) & 1;
  default: return false;
  }
}

// The console gives no mouse state, input acquisition or joystick; each answers false, and Lock
// and Unlock do nothing.
static bool Console_False3(MouseButtons *, int *, int *) { return false; }
static bool Console_AcquireInput(Instance *, bool) { return false; }
static bool Console_GetJoystickState(int, Joystick *) { return false; }
static void Console_Nothing(Instance *) {}

void Win32ConsoleInterface::Describe(ClassBuilder<Win32ConsoleInterface> & c) {
  c.ClassLevelValue(Interface::name, "Win32Console");
  c.Override(Interface::Initialize, Console_Initialize);
  c.Override(Interface::Terminate, Console_Terminate);
  c.Override(Interface::ProcessInput, Console_ProcessInput);
  c.Override(Interface::Wait, Console_Wait);
  c.Override(Interface::Lock, Console_Nothing);
  c.Override(Interface::Unlock, Console_Nothing);
  c.Override(Interface::GraphicsDrivers, Console_GraphicsDrivers);
  c.Override(Interface::GetCurrentMode, Console_GetCurrentMode);
  c.Override(Interface::EnsureFullScreen, Console_EnsureFullScreen);
  c.Override(Interface::ScreenMode, Console_ScreenMode);
  c.Override(Interface::CreateRootWindow, Console_CreateRootWindow);
  c.Override(Interface::SetRootWindowCaption, Console_SetRootWindowCaption);
  c.Override(Interface::SetCaret, Console_SetCaret);
  c.Override(Interface::GetMousePosition, Console_GetMousePosition);
  c.Override(Interface::SetMousePosition, Console_SetMousePosition);
  c.Override(Interface::SetMouseRange, Console_SetMouseRange);
  c.Override(Interface::GetKeyState, Console_GetKeyState);
  // The clipboard operations are the Win32 driver's own.
  c.Override(Interface::ClearClipboard, Win32_ClearClipboard);
  c.Override(Interface::AllocateClipboard, Win32_AllocateClipboard);
  c.Override(Interface::SaveClipboard, Win32_SaveClipboard);
  c.Override(Interface::LoadClipboard, Win32_LoadClipboard);
  c.Override(Interface::UnloadClipboard, Win32_UnloadClipboard);
  c.Override(Interface::AcquireInput, Console_AcquireInput);
  c.Override(Interface::GetMouseState, Console_False3);
  c.Override(Interface::GetJoystickState, Console_GetJoystickState);
}

bool RegisterWin32ConsoleInterfaceModule(Module * module) {
  // A registration counts as done when it yields a class.
  return zovra::com::RegisterRuntimeClass<Win32ConsoleInterface>(module) != nullptr;
}

}  // namespace zovra::gui::drivers
