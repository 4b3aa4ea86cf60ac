/* The Win32 interface driver in-process, with Win32 itself as the oracle: the styles and owner of
   root windows read back from the system windows, the keyboard state after SendInput, the message
   pump's stops, the wait's wake-up, the clipboard's Unicode text both ways (and seeded blocks of
   any shape from other programs), the multimedia timer's period and the desktop's usable area
   beside a task bar at each edge. */
#include <gtest/gtest.h>

/* Before windows.h, whose macros would rename the file fixture's calls. */
#include "tests/gui/guiFixture.h"
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <string>
#include <thread>
#include <vector>

#include "gui/core/clipBoard.h"
#include "gui/core/guiApplication.h"
#include "gui/core/key.h"
#include "gui/core/window.h"
#include "gui/drivers/win32Interface.h"
#include "gui/drivers/win32Internal.h"
#include "object/memory/memory.h"
#include "object/text/textConversion.h"
#include "system/mutex.h"
#include "system/semaphore.h"
#include "system/systemRecord.h"
#include "tests/common/fuzz.h"

using namespace zovra::com;
using namespace zovra::gui;
using zovra::gui::drivers::Win32Interface;

namespace {

class Win32InterfaceTest : public GuiFixture {
 protected:
  Class * Driver() { return Win32Interface::_class; }
  void SetUp() override {
    GuiFixture::SetUp();
    ASSERT_NE(Driver(), nullptr);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  /* The driver's system window for `w`, its handle stored and `w` marked a root; null when the
     driver made none. */
  HWND MakeRoot(Instance * w) {
    HWND hwnd = static_cast<HWND>(Interface::CreateRootWindow(Driver(), w));
    Window::Of(w)->systemHandle = hwnd;
    Window::Of(w)->rootWindow = w;
    return hwnd;
  }
  /* Ends what MakeRoot began: the system window destroyed, the mark taken off, `w` deleted. */
  void DropRoot(Instance * w) {
    Interface::DestroyRootWindow(Driver(), w);
    Window::Of(w)->rootWindow = nullptr;
    eInstance_Delete(w);
  }
};

/* ---- Root windows ---- */

struct StyleCase {
  const char * name;
  uint32 border; /* BorderStyle */
  bool native;   /* nativeDecorations */
  std::vector<const BitField *> bits;
  DWORD style, exStyle; /* what the system window must have; WS_POPUP always */
};

TEST_F(Win32InterfaceTest, RootWindowStylesFollowTheWindowFlags) {
  ASSERT_TRUE(Interface::Initialize(Driver()));
  const StyleCase cases[] = {
      {"frameless", 0, true, {}, 0, 0},
      {"fixed, native", (uint32)BorderStyle::fixed, true, {&WindowBits::hasClose}, WS_CAPTION | WS_SYSMENU, 0},
      {"sizable with boxes",
       (uint32)BorderStyle::sizable,
       true,
       {&WindowBits::hasClose, &WindowBits::hasMinimize, &WindowBits::hasMaximize},
       WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
       0},
      {"sizable, drawn by the skin",
       (uint32)BorderStyle::sizable,
       false,
       {&WindowBits::hasClose, &WindowBits::hasMinimize, &WindowBits::hasMaximize},
       WS_MINIMIZEBOX,
       0},
      {"stay on top", 0, true, {&WindowBits::stayOnTop}, 0, WS_EX_TOPMOST},
      {"thin", (uint32)BorderStyle::thin, true, {}, WS_CAPTION, WS_EX_TOOLWINDOW | WS_EX_APPWINDOW},
      {"task bar", 0, true, {&WindowBits::showInTaskBar}, 0, WS_EX_APPWINDOW},
  };
  for (const StyleCase & c : cases) {
    SCOPED_TRACE(c.name);
    Instance * w = Window::New();
    Window::caption.Set(w, "Style");
    Window::Of(w)->windowFlags = c.border;
    for (const BitField * bit : c.bits) Window::SetFlag(w, *bit, true);
    Window::SetState(w, StateFlags::nativeDecorations, c.native);
    HWND hwnd = MakeRoot(w);
    ASSERT_NE(hwnd, nullptr);
    const DWORD style = (DWORD)GetWindowLongPtrW(hwnd, GWL_STYLE);
    const DWORD exStyle = (DWORD)GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
    const DWORD checked = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    EXPECT_EQ(style & checked, (c.style | WS_POPUP) & checked);
    const DWORD checkedEx = WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_APPWINDOW | WS_EX_LAYERED;
    EXPECT_EQ(exStyle & checkedEx, c.exStyle);
    /* The Window is kept at full pointer width. */
    EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(w));
    Interface::DestroyRootWindow(Driver(), w);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(Window::Of(w)->systemHandle, nullptr);
    DropRoot(w);
  }
}

TEST_F(Win32InterfaceTest, ModalWindowIsOwnedByItsMastersRootAndOthersAreNot) {
  MakeGuiApplication();
  ASSERT_TRUE(Interface::Initialize(Driver()));
  Instance * master = Window::New();
  HWND masterHandle = MakeRoot(master);
  ASSERT_NE(masterHandle, nullptr);
  for (const bool modal : {true, false}) {
    Instance * w = Window::New();
    Window::Of(w)->master = master;
    Window::SetFlag(w, WindowBits::modal, modal);
    HWND hwnd = MakeRoot(w);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(GetWindow(hwnd, GW_OWNER), modal ? masterHandle : nullptr) << modal;
    Window::Of(w)->master = nullptr;
    DropRoot(w);
  }
  DropRoot(master);
}

/* Who owns a root's system window: its master's root for a modal or interim window, nobody once
   it shows in the task bar or when it has no master. */
TEST_F(Win32InterfaceTest, OwnerFollowsTheWindowFlags) {
  MakeGuiApplication();
  ASSERT_TRUE(Interface::Initialize(Driver()));
  Instance * master = Window::New();
  HWND masterHandle = MakeRoot(master);
  ASSERT_NE(masterHandle, nullptr);
  const struct {
    const char * name;
    bool hasMaster;
    std::vector<const BitField *> bits;
    bool owned;
  } cases[] = {
      {"plain", true, {}, false},
      {"modal", true, {&WindowBits::modal}, true},
      {"interim", true, {&WindowBits::interim}, true},
      {"modal in the task bar", true, {&WindowBits::modal, &WindowBits::showInTaskBar}, false},
      {"modal without a master", false, {&WindowBits::modal}, false},
      {"stay on top, modal", true, {&WindowBits::modal, &WindowBits::stayOnTop}, true},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.name);
    Instance * w = Window::New();
    if (c.hasMaster) Window::Of(w)->master = master;
    for (const BitField * bit : c.bits) Window::SetFlag(w, *bit, true);
    HWND hwnd = MakeRoot(w);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(GetWindow(hwnd, GW_OWNER), c.owned ? masterHandle : nullptr);
    Window::Of(w)->master = nullptr;
    DropRoot(w);
  }
  DropRoot(master);
}

/* Whether another thread could take the application lock now (it tries without waiting). */
bool LockFreeForOthers() {
  bool entered = false;
  std::thread other([&entered] {
    _RTL_CRITICAL_SECTION * section = zovra::sys::Mutex::CriticalSection(GuiApplication::Of(guiApp)->lockMutex);
    entered = TryEnterCriticalSection(section);
    if (entered) LeaveCriticalSection(section);
  });
  other.join();
  return entered;
}

/* How often the calling thread holds the application lock. */
LONG Holds() {
  _RTL_CRITICAL_SECTION * section = zovra::sys::Mutex::CriticalSection(GuiApplication::Of(guiApp)->lockMutex);
  return (DWORD)(uintptr_t)section->OwningThread == GetCurrentThreadId() ? section->RecursionCount : 0;
}

WNDPROC driverProcedure;
std::vector<std::string> lockDuring; /* per message watched: "free" or "held" */

LRESULT CALLBACK WatchingProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETTEXT || message == WM_DESTROY)
    lockDuring.push_back(std::string(message == WM_SETTEXT ? "text " : "destroy ") +
                         (LockFreeForOthers() ? "free" : "held"));
  return CallWindowProcW(driverProcedure, hwnd, message, wParam, lParam);
}

TEST_F(Win32InterfaceTest, CaptionPositionAndDestructionReachTheSystemWindow) {
  MakeGuiApplication();
  ASSERT_TRUE(Interface::Initialize(Driver()));
  Instance * w = Window::New();
  HWND hwnd = MakeRoot(w);
  ASSERT_NE(hwnd, nullptr);
  driverProcedure =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WatchingProcedure)));
  lockDuring.clear();
  const LONG holdsBefore = Holds();
  GuiApplication::Lock(guiApp); /* held twice by the GUI thread, as inside the loop */
  GuiApplication::Lock(guiApp);
  Interface::SetRootWindowCaption(Driver(), w, "Patient \xc3\xa9\xe4\xb8\xad");
  wchar_t title[64] = {};
  GetWindowTextW(hwnd, title, 64);
  EXPECT_EQ(std::wstring(title), L"Patient \u00e9\u4e2d");

  Interface::PositionRootWindow(Driver(), w, 30, 40, 200, 100, true, true);
  RECT rect;
  GetWindowRect(hwnd, &rect);
  EXPECT_EQ(rect.right - rect.left, 200);
  EXPECT_EQ(rect.bottom - rect.top, 100);
  Interface::PositionRootWindow(Driver(), w, 0, 0, 300, 120, false, true);
  RECT resized;
  GetWindowRect(hwnd, &resized);
  EXPECT_EQ(resized.left, rect.left) << "a resize alone does not move";
  EXPECT_EQ(resized.right - resized.left, 300);

  Interface::DestroyRootWindow(Driver(), w);
  EXPECT_FALSE(IsWindow(hwnd));
  /* The caption lets go of one hold (one remains), destruction of all of them. */
  EXPECT_EQ(lockDuring, (std::vector<std::string>{"text held", "destroy free"}));
  EXPECT_EQ(Holds(), holdsBefore + 2) << "every hold taken back";
  GuiApplication::Unlock(guiApp);
  GuiApplication::Unlock(guiApp);
  DropRoot(w);
}

/* The operations on a root, the pointer and the cursor, read back from the system. */
TEST_F(Win32InterfaceTest, OperationsReadBackFromTheSystem) {
  MakeGuiApplication();
  ASSERT_TRUE(Interface::Initialize(Driver()));
  Instance * w = Window::New();
  HWND hwnd = MakeRoot(w);
  ASSERT_NE(hwnd, nullptr);
  Interface::PositionRootWindow(Driver(), w, 10, 10, 120, 80, true, true);

  Interface::OrderRootWindow(Driver(), w, true);
  EXPECT_TRUE(GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
  Interface::OrderRootWindow(Driver(), w, false);
  EXPECT_FALSE(GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST);

  Interface::SetRootWindowState(Driver(), w, (int)WindowState::normal, true);
  EXPECT_TRUE(IsWindowVisible(hwnd));
  EXPECT_FALSE(IsIconic(hwnd));
  Interface::SetRootWindowState(Driver(), w, (int)WindowState::minimized, true);
  EXPECT_TRUE(IsIconic(hwnd));
  Interface::SetRootWindowState(Driver(), w, (int)WindowState::normal, false);
  EXPECT_FALSE(IsWindowVisible(hwnd));
  Interface::SetRootWindowState(Driver(), w, (int)WindowState::normal, true);

  Interface::SetMouseCapture(Driver(), w);
  EXPECT_EQ(GetCapture(), hwnd);
  Interface::SetMouseCapture(Driver(), nullptr);
  EXPECT_EQ(GetCapture(), nullptr);

  Interface::SetMousePosition(Driver(), 37, 41);
  int x = 0, y = 0;
  Interface::GetMousePosition(Driver(), &x, &y);
  EXPECT_EQ(x, 37);
  EXPECT_EQ(y, 41);

  Box range{20, 30, 300, 200};
  Interface::SetMouseRange(Driver(), w, &range);
  RECT clip{};
  GetClipCursor(&clip);
  EXPECT_EQ(clip.left, 20);
  EXPECT_EQ(clip.top, 30);
  EXPECT_EQ(clip.right, 300);
  EXPECT_EQ(clip.bottom, 200);
  Interface::SetMouseRange(Driver(), w, nullptr);
  GetClipCursor(&clip);
  EXPECT_EQ(clip.right - clip.left, GetSystemMetrics(SM_CXVIRTUALSCREEN)) << "the confinement lifted";

  Interface::SetMouseCursor(Driver(), 1); /* SystemCursor iBeam */
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_IBEAM));
  EXPECT_EQ(drivers::Win32CurrentCursor(), LoadCursorW(nullptr, IDC_IBEAM));
  Interface::SetMouseCursor(Driver(), -1);
  EXPECT_EQ(drivers::Win32CurrentCursor(), nullptr);

  DropRoot(w);
}

/* The operations the first table leaves: activation, a native maximized root, the icon, the hosted
   graphics drivers, the windowed mode, and the inputs the driver does not offer. */
TEST_F(Win32InterfaceTest, MoreOperationsReadBackFromTheSystem) {
  MakeGuiApplication();
  ASSERT_TRUE(Interface::Initialize(Driver()));
  Instance * a = Window::New();
  Instance * b = Window::New();
  for (Instance * w : {a, b}) {
    HWND hwnd = MakeRoot(w);
    ASSERT_NE(hwnd, nullptr);
    Interface::PositionRootWindow(Driver(), w, 10, 10, 120, 80, true, true);
    Interface::SetRootWindowState(Driver(), w, (int)WindowState::normal, true);
  }
  HWND aHandle = static_cast<HWND>(Window::Of(a)->systemHandle), bHandle = static_cast<HWND>(Window::Of(b)->systemHandle);
  Interface::ActivateRootWindow(Driver(), a);
  EXPECT_EQ(GetForegroundWindow(), aHandle);
  Interface::ActivateRootWindow(Driver(), b);
  EXPECT_EQ(GetForegroundWindow(), bHandle);
  Interface::UpdateRootWindow(Driver(), b);
  RECT update;
  EXPECT_FALSE(GetUpdateRect(bHandle, &update, FALSE)) << "nothing left to paint";

  /* Maximized shows maximized only with the system's frame. */
  Window::SetState(a, StateFlags::nativeDecorations, true);
  Window::SetState(a, StateFlags::active, true);
  Interface::SetRootWindowState(Driver(), a, (int)WindowState::maximized, true);
  EXPECT_TRUE(IsZoomed(aHandle));
  Interface::SetRootWindowState(Driver(), a, (int)WindowState::normal, true);
  EXPECT_FALSE(IsZoomed(aHandle));
  Window::SetState(a, StateFlags::nativeDecorations, false);
  Interface::SetRootWindowState(Driver(), a, (int)WindowState::maximized, true);
  EXPECT_FALSE(IsZoomed(aHandle));

  /* Without an icon of its own the window keeps none of ours. */
  EXPECT_TRUE(Interface::SetIcon(Driver(), a, nullptr));
  EXPECT_EQ(SendMessageW(aHandle, WM_GETICON, ICON_BIG, 0), 0);

  int count = 0;
  const char ** names = Interface::GraphicsDrivers(Driver(), &count);
  ASSERT_EQ(count, 6);
  EXPECT_STREQ(names[0], "GDI");
  bool fullScreen = true;
  Resolution resolution{};
  PixelFormat format{};
  int refresh = -1;
  bool textMode = false;
  ASSERT_TRUE(Interface::ScreenMode(Driver(), false, (Resolution)0, (PixelFormat)0, 0, &textMode));
  Interface::GetCurrentMode(Driver(), &fullScreen, &resolution, &format, &refresh);
  EXPECT_FALSE(fullScreen);

  MouseButtons buttons{};
  int x = 0, y = 0;
  Joystick joystick{};
  EXPECT_FALSE(Interface::AcquireInput(Driver(), a, true));
  EXPECT_FALSE(Interface::GetMouseState(Driver(), &buttons, &x, &y));
  EXPECT_FALSE(Interface::GetJoystickState(Driver(), 0, &joystick));

  for (Instance * w : {a, b}) DropRoot(w);
}

/* ---- Keys ---- */

struct KeyCase {
  uint32 code;
  WORD virtualKey; /* the key pressed */
};

void Press(WORD virtualKey, bool down) {
  INPUT input = {};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = virtualKey;
  input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
  SendInput(1, &input, sizeof(INPUT));
}

TEST_F(Win32InterfaceTest, KeyStateAnswersTheMappedVirtualKey) {
  const KeyCase cases[] = {
      {KeyCode::a, 'A'},
      {KeyCode::m, 'M'},
      {KeyCode::k0, '0'},
      {KeyCode::k5, '5'},
      {KeyCode::f1, VK_F1},
      {KeyCode::f10, VK_F10},
      {KeyCode::f12, VK_F12},
      {KeyCode::slash, VK_OEM_2},
      {KeyCode::keyPadSlash, VK_DIVIDE},
      {KeyCode::keyPad0, VK_NUMPAD0},
      {KeyCode::keyPadMinus, VK_SUBTRACT},
      {KeyCode::del, VK_DELETE},
      {KeyCode::pageDown, VK_NEXT},
      {KeyCode::leftAlt, VK_LMENU},
      {KeyCode::shift, VK_SHIFT},
      {KeyCode::alt, VK_MENU},
      {KeyCode::control, VK_CONTROL},
  };
  for (const KeyCase & c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(drivers::VirtualKeyOfCode(c.code), c.code == KeyCode::alt ? VK_MENU : (int)c.virtualKey);
    Press(c.virtualKey, true);
    EXPECT_TRUE(Interface::GetKeyState(Driver(), c.code));
    Press(c.virtualKey, false);
    EXPECT_FALSE(Interface::GetKeyState(Driver(), c.code));
  }
  /* The keypad's slash is not the '/' key. */
  Press(VK_DIVIDE, true);
  EXPECT_FALSE(Interface::GetKeyState(Driver(), KeyCode::slash));
  Press(VK_DIVIDE, false);
  for (uint32 none : {KeyCode::rightControl, KeyCode::printScreen, KeyCode::pauseBreak, KeyCode::keyPadEnter,
                      (uint32)KeyCode::wheelUp, (uint32)KeyModifier::shift | KeyCode::a})
    EXPECT_FALSE(Interface::GetKeyState(Driver(), none)) << none;
}

/* Every code with a virtual key, pressed through the system's input: the state follows. The
   lock keys are pressed twice, so their toggles end as they began. */
TEST_F(Win32InterfaceTest, KeyStateFollowsEveryMappedCode) {
  for (uint32 code = 1; code < 256; code++) {
    const int virtualKey = drivers::VirtualKeyOfCode(code);
    if (!virtualKey) continue;
    SCOPED_TRACE(code);
    const bool toggles = virtualKey == VK_CAPITAL || virtualKey == VK_NUMLOCK || virtualKey == VK_SCROLL;
    for (int press = 0; press < (toggles ? 2 : 1); press++) {
      Press((WORD)virtualKey, true);
      EXPECT_TRUE(Interface::GetKeyState(Driver(), code));
      Press((WORD)virtualKey, false);
      EXPECT_FALSE(Interface::GetKeyState(Driver(), code));
    }
  }
}

/* ---- Pump and wait ---- */

TEST_F(Win32InterfaceTest, ProcessInputStopsAfterATimerMessage) {
  /* The driver's own thread timer, started by an earlier test's Initialize, would put its
     WM_TIMER anywhere in the queue: it stops for this test and starts again after it. */
  if (drivers::win32.threadTimer) KillTimer(nullptr, drivers::win32.threadTimer);
  drivers::win32.threadTimer = 0;
  MSG pending;
  while (PeekMessageW(&pending, nullptr, 0, 0, PM_REMOVE)) {
  }
  const DWORD thread = GetCurrentThreadId();
  EXPECT_FALSE(Interface::ProcessInput(Driver(), true)) << "an empty queue";
  PostThreadMessageW(thread, WM_USER, 0, 0);
  PostThreadMessageW(thread, WM_TIMER, 0, 0);
  PostThreadMessageW(thread, WM_USER + 1, 0, 0);
  EXPECT_TRUE(Interface::ProcessInput(Driver(), true));
  MSG message;
  ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(message.message, (UINT)WM_USER + 1) << "the pass ended at the timer";
  EXPECT_TRUE(Interface::ProcessInput(Driver(), true));
  EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE));

  PostThreadMessageW(thread, WM_USER, 0, 0);
  PostThreadMessageW(thread, WM_USER + 1, 0, 0);
  EXPECT_TRUE(Interface::ProcessInput(Driver(), false));
  ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(message.message, (UINT)WM_USER + 1) << "one message without processAll";
  while (PeekMessageW(&pending, nullptr, 0, 0, PM_REMOVE)) {
  }
  ASSERT_TRUE(Interface::Initialize(Driver()));
  EXPECT_NE(drivers::win32.threadTimer, (UINT_PTR)0) << "the thread timer runs again";
}

TEST_F(Win32InterfaceTest, WaitTakesTheSignalOfTheGuiSemaphore) {
  MakeGuiApplication();
  void * semaphore = zovra::sys::systemRecord.eventSemaphore;
  ASSERT_NE(semaphore, nullptr);
  GuiApplication::SignalEvent(guiApp);
  Interface::Wait(Driver());
  EXPECT_EQ(WaitForSingleObject(zovra::sys::Semaphore::Of(semaphore)->handle, 0), (DWORD)WAIT_TIMEOUT)
      << "the wait consumed the signal";
}

TEST_F(Win32InterfaceTest, MultimediaTimerPeriod) {
  const struct {
    uint hertz;
    UINT ms;
  } cases[] = {{1, 1000}, {18, 55}, {1000, 1}, {1001, 1}, {60000, 1}};
  for (const auto & c : cases) EXPECT_EQ(drivers::MultimediaTimerDelay(c.hertz), c.ms) << c.hertz;
  /* A periodic timer above 1000 Hz runs and releases the semaphore. */
  MakeGuiApplication();
  void * semaphore = zovra::sys::systemRecord.eventSemaphore;
  Interface::SetTimerResolution(Driver(), 2000);
  EXPECT_EQ(WaitForSingleObject(zovra::sys::Semaphore::Of(semaphore)->handle, 10000), (DWORD)WAIT_OBJECT_0);
  Interface::SetTimerResolution(Driver(), 0);
}

/* ---- Clipboard ---- */

/* The system clipboard's Unicode text as units, terminator included; empty for none. */
std::vector<uint16> SystemClipboard() {
  std::vector<uint16> units;
  if (!OpenClipboard(nullptr)) return units;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    const uint16 * words = static_cast<const uint16 *>(GlobalLock(data));
    const size_t count = GlobalSize(data) / 2;
    units.assign(words, words + count);
    GlobalUnlock(data);
  }
  CloseClipboard();
  return units;
}

/* Puts `bytes` bytes of `words` on the clipboard as they are. */
bool PutBlock(const void * words, size_t bytes) {
  static HWND owner =
      CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes ? bytes : 1);
  if (!memory) return false;
  memcpy(GlobalLock(memory), words, bytes);
  GlobalUnlock(memory);
  if (!OpenClipboard(owner)) return GlobalFree(memory), false;
  EmptyClipboard();
  const bool set = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
  CloseClipboard();
  if (!set) GlobalFree(memory);
  return set;
}

struct ClipboardText {
  const char * name;
  std::string utf8;
  std::u16string utf16;
};

TEST_F(Win32InterfaceTest, ClipboardSavesAndLoadsUnicodeText) {
  MakeGuiApplication();
  const ClipboardText texts[] = {
      {"empty", "", u""},
      {"Latin-1", "M\xc3\xbcller \xc3\x89mile", u"M\u00fcller \u00c9mile"},
      {"CJK", "\xe5\xb1\xb1\xe7\x94\xb0", u"\u5c71\u7530"},
      {"non-BMP", "a\xf0\x9f\x98\x80z", u"a\U0001F600z"},
  };
  for (const ClipboardText & t : texts) {
    SCOPED_TRACE(t.name);
    uint8_t block[sizeof(ClipBoard::Data)] = {};
    ASSERT_TRUE(Interface::AllocateClipboard(Driver(), block, (uint)t.utf8.size() + 1));
    memcpy(ClipBoard::Of(block)->text, t.utf8.c_str(), t.utf8.size() + 1);
    ASSERT_TRUE(Interface::SaveClipboard(Driver(), block));
    Interface::UnloadClipboard(Driver(), block);
    std::vector<uint16> expected(t.utf16.begin(), t.utf16.end());
    expected.push_back(0); /* an empty text is a single terminator */
    EXPECT_EQ(SystemClipboard(), expected);

    ASSERT_TRUE(Interface::LoadClipboard(Driver(), block));
    EXPECT_EQ(std::string(ClipBoard::Of(block)->text), t.utf8);
    Interface::UnloadClipboard(Driver(), block);
    EXPECT_EQ(ClipBoard::Of(block)->text, nullptr);
  }
  Interface::ClearClipboard(Driver());
  uint8_t block[sizeof(ClipBoard::Data)] = {};
  EXPECT_FALSE(Interface::LoadClipboard(Driver(), block)) << "an empty clipboard has no text";
  EXPECT_FALSE(Interface::SaveClipboard(Driver(), block)) << "nothing to save";
}

/* Blocks as another program may leave them, read by the driver's reader within their size (the
   system may mend a block on its way through the clipboard, so the reader is fed directly). */
TEST_F(Win32InterfaceTest, ClipboardBlocksAreReadWithinTheirSize) {
  const struct {
    const char * name;
    std::vector<uint16> units;
    size_t bytes;
    std::string expected;
  } cases[] = {
      {"no terminator", {'a', 'b', 'c'}, 6, "abc"},
      {"odd size", {'a', 'b', 'c'}, 5, "ab"},
      {"terminator inside", {'a', 0, 'c'}, 6, "a"},
      {"lone high surrogate at the end", {'a', 0xD83D}, 4, "a\xef\xbf\xbd"},
      {"high surrogate cut by the size", {'a', 0xD83D, 0xDE00}, 4, "a\xef\xbf\xbd"},
      {"lone low surrogate",
       {0xDE00, 'b', 0},
       6,
       "\xef\xbf\xbd"
       "b"},
      {"pair", {0xD83D, 0xDE00, 0}, 6, "\xf0\x9f\x98\x80"},
      {"empty block", {}, 0, ""},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.name);
    /* An exact-size heap copy: a read past it is a read past the data. */
    uint16 * words = c.units.empty() ? nullptr : new uint16[c.units.size()];
    if (words) memcpy(words, c.units.data(), c.units.size() * 2);
    char * text = drivers::UTF16BlockToUTF8(words, c.bytes);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), c.expected);
    eSystem_Delete(text);
    delete[] words;
  }
  /* Through the system clipboard: a block with its terminator comes out whole. */
  const uint16 block[] = {'x', 0xD83D, 0xDE00, 0};
  ASSERT_TRUE(PutBlock(block, sizeof block));
  uint8_t clip[sizeof(ClipBoard::Data)] = {};
  ASSERT_TRUE(Interface::LoadClipboard(Driver(), clip));
  EXPECT_EQ(std::string(ClipBoard::Of(clip)->text), "x\xf0\x9f\x98\x80");
  Interface::UnloadClipboard(Driver(), clip);
}

TEST_F(Win32InterfaceTest, FuzzClipboardBlocks) {
  fuzz::Run(300, [&](fuzz::Rng & rng, uint64_t) {
    std::vector<uint16> units(rng.Below(64));
    for (uint16 & u : units) {
      switch (rng.Below(4)) {
      case 0: u = (uint16)(0xD800 + rng.Below(0x800)); break; /* surrogates, paired or not */
      case 1: u = (uint16)rng.Below(0x80); break;
      default: u = (uint16)rng.Next(); break;
      }
    }
    const size_t bytes = units.size() * 2 - (units.empty() ? 0 : rng.Below(2));
    /* The block is copied to its own global memory: reading past it is reading past the data. */
    ASSERT_TRUE(PutBlock(units.data(), bytes));
    uint8_t block[sizeof(ClipBoard::Data)] = {};
    ASSERT_TRUE(Interface::LoadClipboard(Driver(), block));
    const char * text = ClipBoard::Of(block)->text;
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(zovra::sys::UTF8Validate(text));
    EXPECT_LE(strlen(text), units.size() * 3);
    Interface::UnloadClipboard(Driver(), block);
  });
}

/* ---- Icons ---- */

TEST_F(Win32InterfaceTest, IconMasksKeepTheirShapeAtAnyWidth) {
  for (const int width : {16, 20, 24, 33}) {
    SCOPED_TRACE(width);
    const int height = 7;
    auto transparentAt = [](int x, int y) { return (x * 7 + y * 3) % 5 == 0 || x == y; };
    std::vector<uint32_t> picture((size_t)width * height);
    for (int y = 0; y < height; y++)
      for (int x = 0; x < width; x++)
        picture[(size_t)y * width + x] = transparentAt(x, y) ? 0x00123456u : 0xFF000000u | (uint32_t)(x * 8 + y);
    HICON icon = drivers::MakeIcon(width, height, picture.data(), width);
    ASSERT_NE(icon, nullptr);
    ICONINFO info = {};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    /* The mask read back as a top-down 1-bit picture with rows of whole DWORDs. */
    struct {
      BITMAPINFOHEADER header;
      RGBQUAD colours[2];
    } format = {};
    format.header.biSize = sizeof(BITMAPINFOHEADER);
    format.header.biWidth = width;
    format.header.biHeight = -height;
    format.header.biPlanes = 1;
    format.header.biBitCount = 1;
    const int rowBytes = (width + 31) / 32 * 4;
    std::vector<uint8_t> mask((size_t)rowBytes * height);
    HDC dc = GetDC(nullptr);
    ASSERT_EQ(
        GetDIBits(dc, info.hbmMask, 0, height, mask.data(), reinterpret_cast<BITMAPINFO *>(&format), DIB_RGB_COLORS),
        height);
    ReleaseDC(nullptr, dc);
    for (int y = 0; y < height; y++) {
      std::string row, expected;
      for (int x = 0; x < width; x++) {
        row += (mask[(size_t)y * rowBytes + x / 8] & (0x80 >> (x % 8))) ? '1' : '0';
        expected += transparentAt(x, y) ? '1' : '0';
      }
      EXPECT_EQ(row, expected) << "row " << y;
    }
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);
    DestroyIcon(icon);
  }
}

/* ---- Desktop area ---- */

LRESULT CALLBACK PlainProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST_F(Win32InterfaceTest, ScreenAreaLeavesOutATaskBarAtEachEdge) {
  MakeGuiApplication();
  HMONITOR monitor = MonitorFromWindow(nullptr, MONITOR_DEFAULTTOPRIMARY);
  MONITORINFO info = {};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetMonitorInfoW(monitor, &info));
  const RECT m = info.rcMonitor;
  bool dummy = false;

  /* Without a task bar: the monitor's work area, inclusive. */
  ASSERT_TRUE(Interface::ScreenMode(Driver(), false, (Resolution)0, (PixelFormat)0, 0, &dummy));
  Box area{};
  Interface::GetScreenArea(Driver(), nullptr, &area);
  EXPECT_EQ(area.left, info.rcWork.left);
  EXPECT_EQ(area.top, info.rcWork.top);
  EXPECT_EQ(area.right, info.rcWork.right - 1);
  EXPECT_EQ(area.bottom, info.rcWork.bottom - 1);
  /* The virtual screen as the system gives it. */
  EXPECT_EQ(Gui()->virtualScreen.w, GetSystemMetrics(SM_CXVIRTUALSCREEN));
  EXPECT_EQ(Gui()->virtualScreen.h, GetSystemMetrics(SM_CYVIRTUALSCREEN));
  EXPECT_EQ(Gui()->virtualScreenPos.x, GetSystemMetrics(SM_XVIRTUALSCREEN));
  EXPECT_EQ(Gui()->virtualScreenPos.y, GetSystemMetrics(SM_YVIRTUALSCREEN));

  WNDCLASSW trayClass = {};
  trayClass.lpfnWndProc = PlainProcedure;
  trayClass.hInstance = GetModuleHandleW(nullptr);
  trayClass.lpszClassName = L"Shell_TrayWnd";
  RegisterClassW(&trayClass);
  const int w = m.right - m.left, h = m.bottom - m.top, bar = 30;
  /* An auto-hidden bar takes one pixel off: the system says which it is. */
  APPBARDATA query = {};
  query.cbSize = sizeof query;
  const bool autoHide = SHAppBarMessage(ABM_GETSTATE, &query) & ABS_AUTOHIDE;
  const int cut = autoHide ? 1 : bar, farEdge = autoHide ? 2 : bar;
  const struct {
    const char * edge;
    RECT rect;    /* the bar */
    Box expected; /* GetScreenArea, inclusive, before the desktop origin is taken off */
    int x, y;     /* the desktop's origin */
    int dw, dh;   /* the desktop's size */
  } cases[] = {
      {"left", {0, 0, bar, h}, {cut, 0, w - 1, h - 1}, cut, 0, w - cut, h},
      {"right", {w - bar, 0, w, h}, {0, 0, w - farEdge, h - 1}, 0, 0, w - cut, h},
      {"top", {0, 0, w, bar}, {0, cut, w - 1, h - 1}, 0, cut, w, h - cut},
      {"bottom", {0, h - bar, w, h}, {0, 0, w - 1, h - farEdge}, 0, 0, w, h - cut},
  };
  /* The desktop window, placed by the driver as the area changes. */
  GuiApplication::Initialize(app, false);
  Instance * desktop = Gui()->desktop;
  ASSERT_NE(desktop, nullptr);
  for (const auto & c : cases) {
    SCOPED_TRACE(c.edge);
    HWND tray = CreateWindowExW(WS_EX_TOOLWINDOW, L"Shell_TrayWnd", L"", WS_POPUP, c.rect.left, c.rect.top,
                                c.rect.right - c.rect.left, c.rect.bottom - c.rect.top, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(tray, nullptr);
    ASSERT_EQ(FindWindowW(L"Shell_TrayWnd", nullptr), tray);
    ASSERT_TRUE(Interface::Initialize(Driver())); /* finds the task bar */
    ASSERT_TRUE(Interface::ScreenMode(Driver(), false, (Resolution)0, (PixelFormat)0, 0, &dummy));
    Interface::GetScreenArea(Driver(), nullptr, &area);
    EXPECT_EQ(area.left, c.expected.left - c.x);
    EXPECT_EQ(area.top, c.expected.top - c.y);
    EXPECT_EQ(area.right, c.expected.right - c.x);
    EXPECT_EQ(area.bottom, c.expected.bottom - c.y);
    EXPECT_EQ(Window::Of(desktop)->clientStart.x, c.x);
    EXPECT_EQ(Window::Of(desktop)->clientStart.y, c.y);
    EXPECT_EQ(Window::Of(desktop)->size.w, c.dw);
    EXPECT_EQ(Window::Of(desktop)->size.h, c.dh);
    DestroyWindow(tray);
  }
  ASSERT_TRUE(Interface::ScreenMode(Driver(), false, (Resolution)0, (PixelFormat)0, 0, &dummy));
  /* The bar gone, the desktop is the monitor's whole area again. */
  EXPECT_EQ(Window::Of(desktop)->clientStart.x, 0);
  EXPECT_EQ(Window::Of(desktop)->clientStart.y, 0);
  EXPECT_EQ(Window::Of(desktop)->size.w, w);
  EXPECT_EQ(Window::Of(desktop)->size.h, h);
  UnregisterClassW(L"Shell_TrayWnd", GetModuleHandleW(nullptr));
}

}  // namespace
