/* The "Test" interface driver's operations: the state of tests/gui/testInterface.h, traced. */
#include "tests/gui/testInterface.h"

#include <windows.h>

#include <algorithm>

#include "gui/core/clipBoard.h"
#include "gui/core/guiApplication.h"
#include "gui/core/window.h"
#include "system/mutex.h"
#include "object/memory/memory.h"
#include "system/environment.h"
#include "system/semaphore.h"
#include "system/systemRecord.h"
#include "tests/gui/testDisplay.h"

namespace zovra::gui::testing {

using Guard = std::lock_guard<std::recursive_mutex>;

/* Key codes the state rules read. */
enum : uint32 {
  // Implements the "Test" interface driver, with every Interface slot reading or writing one
  // process-wide TestDriverState. A test sets fields of that state to choose the answers (held
  // keys and toggles, clipboard text, screen and work area, wait bound, startup result), then
  // reads the counters and the trace of call lines the driver appends. Root windows are keyed by
  // their window instance and numbered from 1, and a real Win32 window is optionally made for
  // each. Queued input steps run in ProcessInput, and Wait blocks on the system event semaphore.
  // StartGuiOnTestDriver registers the classes, resets the state, selects "LFB" and turns the
  // application into a started GuiApplication.
  leftControl = 29,
  leftShift = 42,
  rightShift = 54,
  leftAlt = 56,
  rightControl = 97,
  rightAlt = 100,
  shiftPair = 256,
  altPair = 257,
  controlPair = 258,
  capsState = 263,
  numState = 264,
  scrollState = 265,
};

// Allocated once and shared by every thread; the functions below take its recursive lock around
// their use of the state's fields.
static TestDriverState * state = new TestDriverState();

TestDriverState & TestDriver() { return *state; }

// Restores the defaults each test starts from: root ids restart at 1, mouseCursor -1 means none
// set, and the 1280x1024 screen has a 1280x994 work area; the display log is cleared too.
void ResetTestDriver() {
  Guard g(state->lock);
  state->roots.clear();
  state->nextRootId = 1;
  state->trace.clear();
  state->heldAtLock.clear();
  state->input.clear();
  state->inputPasses = 0;
  state->waitBoundMs = 0;
  state->waits = state->signalledWaits = 0;
  state->initializeAnswer = true;
  state->initializeCalls = state->terminateCalls = 0;
  state->timerHertz = 0;
  state->fullScreen = false;
  state->realSystemWindows = false;
  state->pointerX = state->pointerY = 0;
  state->mouseRange = Box{};
  state->mouseRangeSet = false;
  state->mouseCapture = nullptr;
  state->mouseCursor = -1;
  state->caretX = state->caretY = state->caretSize = 0;
  state->keysDown.clear();
  state->grantAcquisition = false;
  state->capsOn = state->numOn = state->scrollOn = false;
  state->clipboard.clear();
  state->clipboardHasText = false;
  state->screen = Box{0, 0, 1279, 1023};
  state->workArea = Box{0, 0, 1279, 993};
  ClearTestDisplayLog();
}

// Steps run later in ProcessInput, in the order they were queued.
void QueueInput(std::function<void()> step) {
  Guard g(state->lock);
  state->input.push_back(std::move(step));
}

void TestDriverState::Trace(const std::string & line) {
  Guard g(lock);
  trace.push_back(line);
}

// Ids start at 1, so 0 safely means "not a root".
int TestDriverState::RootId(Instance * window) {
  Guard g(lock);
  auto found = roots.find(window);
  return found == roots.end() ? 0 : found->second.id;
}

/* "Call #id" for a root, "Call -" for a window that is none. */
static std::string About(const char * call, Instance * window) {
  // RootId takes the lock itself; because the lock is recursive, callers that already hold it may
  // call About.
  const int id = state->RootId(window);
  return std::string(call) + (id ? " #" + std::to_string(id) : std::string(" -"));
}

// Takes no lock of its own, so every caller holds state->lock while it uses the returned pointer.
static TestRoot * Root(Instance * window) {
  auto found = state->roots.find(window);
  return found == state->roots.end() ? nullptr : &found->second;
}

/* ---- Life, input and waiting ---- */

static bool Test_Initialize() {
  // Setting initializeAnswer to false lets a test make startup fail.
  Guard g(state->lock);
  state->initializeCalls++;
  state->Trace("Initialize");
  return state->initializeAnswer;
}

static void Test_Terminate() {
  Guard g(state->lock);
  state->terminateCalls++;
  state->Trace("Terminate");
}

// Every call counts as a pass, even when nothing is queued. Steps are popped one at a time under
// the lock and run outside it; with three queued, a pass with false runs 1 and returns true, a
// pass with true runs 2 and returns true, and the next pass returns false.
static bool Test_ProcessInput(bool processAll) {
  {
    Guard g(state->lock);
    state->inputPasses++;
  }
  bool any = false;
  for (;;) {
    std::function<void()> step;
    {
      Guard g(state->lock);
      if (state->input.empty()) break;
      step = std::move(state->input.front());
      state->input.pop_front();
    }
    any = true;
    step(); /* outside the lock: a step may queue further steps or wait for another thread */
    if (!processAll) break;
  }
  return any;
}

// The wait is counted before blocking; a bound of 0 (the reset default) only polls, and with no
// semaphore the call returns after counting.
static void Test_Wait() {
  unsigned bound;
  {
    Guard g(state->lock);
    state->waits++;
    bound = state->waitBoundMs;
  }
  void * semaphore = zovra::sys::systemRecord.eventSemaphore;
  if (!semaphore) return;
  // Only a signalled semaphore counts; a timeout or a failed wait leaves signalledWaits unchanged.
  if (WaitForSingleObject(zovra::sys::Semaphore::Of(semaphore)->handle, bound) == WAIT_OBJECT_0) {
    Guard g(state->lock);
    state->signalledWaits++;
  }
}

/* Whether the calling thread holds `mutex` (a zovra::sys::Mutex). */
static bool Held(void * mutex) {
  // The Win32 critical section records its owner's thread id, which is compared with the calling
  // thread's id.
  return mutex && (DWORD)(uintptr_t)zovra::sys::Mutex::CriticalSection(mutex)->OwningThread == GetCurrentThreadId();
}

// Records which locks the caller held on entry, as "", "application", "display" or "application
// display"; both are checked before the state lock is taken.
static void Test_Lock(Instance * window) {
  std::string held;
  if (guiApp && Held(GuiApplication::Of(guiApp)->lockMutex)) held = "application";
  if (window && Held(Window::Of(window)->displayMutex)) held += held.empty() ? "display" : " display";
  Guard g(state->lock);
  state->heldAtLock.push_back(held);
  state->Trace(About("Lock", window));
}
static void Test_Unlock(Instance * window) { state->Trace(About("Unlock", window)); }
static void Test_SetTimerResolution(uint hertz) {
  Guard g(state->lock);
  state->timerHertz = hertz;
}

// The one graphics driver this interface offers.
const char * testGraphicsDrivers[1] = {"LFB"};

static const char ** Test_GraphicsDrivers(int * count) {
  *count = 1;
  return testGraphicsDrivers;
}

// Only fullScreen comes from the state; resolution, depth and refresh rate are always 0.
static void Test_GetCurrentMode(bool * fullScreen, Resolution * resolution, PixelFormat * colorDepth,
                                int * refreshRate) {
  Guard g(state->lock);
  *fullScreen = state->fullScreen;
  *resolution = (Resolution)0;
  *colorDepth = (PixelFormat)0;
  *refreshRate = 0;
}

/* The desktop takes the screen in full-screen mode and the work area in a window, as the Win32
   driver sizes it. It is placed after the state's lock is let go: placing takes the desktop
   display's lock, and elsewhere the application's locks are taken before the state's. */
static bool Test_ScreenMode(bool fullScreen, Resolution, PixelFormat, int, bool * textMode) {
  // With the test's screen {-8,4,1016,771} in full-screen mode, the desktop is placed at -8,4 with
  // size 1025x768, since the box is inclusive; without guiApp only the state changes.
  Box area;
  {
    Guard g(state->lock);
    state->fullScreen = fullScreen;
    *textMode = false;
    state->Trace(fullScreen ? "ScreenMode full" : "ScreenMode windowed");
    area = fullScreen ? state->screen : state->workArea;
  }
  if (guiApp) GuiApplication::SetDesktopPosition(guiApp, area.left, area.top, area.Width(), area.Height(), false);
  return true;
}

/* ---- Root windows ---- */

static void * Test_CreateRootWindow(Instance * window) {
  // Ids keep increasing until the next reset. The handle returned is the real window, or else the
  // id cast to a pointer, so it is never null.
  Guard g(state->lock);
  TestRoot root;
  root.id = state->nextRootId++;
  if (state->realSystemWindows)
    root.systemWindow = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                        GetModuleHandleW(nullptr), nullptr);
  // Creating the same window twice replaces its record with a new id.
  state->roots[window] = root;
  state->Trace(About("CreateRootWindow", window));
  return root.systemWindow ? root.systemWindow : reinterpret_cast<void *>((intptr_t)root.id);
}

static void Test_DestroyRootWindow(Instance * window) {
  Guard g(state->lock);
  state->Trace(About("DestroyRootWindow", window));
  // A real window is destroyed before its record is erased.
  if (TestRoot * root = Root(window); root && root->systemWindow) DestroyWindow(static_cast<HWND>(root->systemWindow));
  /* The window object may be freed and its address reused: the record goes. */
  state->roots.erase(window);
}

static void Test_SetRootWindowCaption(Instance * window, const char * name) {
  Guard g(state->lock);
  state->Trace(About("SetRootWindowCaption", window) + " " + (name ? name : ""));
  // A null name is kept as an empty caption.
  if (TestRoot * root = Root(window)) root->caption = name ? name : "";
}

// The trace line is written even for an unknown window; only the flagged fields change, and
// SWP_NOMOVE or SWP_NOSIZE makes the real window ignore the values that were not flagged.
static void Test_PositionRootWindow(Instance * window, int x, int y, int w, int h, bool move, bool resize) {
  Guard g(state->lock);
  state->Trace(About("PositionRootWindow", window) + " " + std::to_string(x) + "," + std::to_string(y) + " " +
               std::to_string(w) + "x" + std::to_string(h) + (move ? " move" : "") + (resize ? " resize" : ""));
  if (TestRoot * root = Root(window)) {
    if (move) root->x = x, root->y = y;
    if (resize) root->w = w, root->h = h;
    if (root->systemWindow && (move || resize))
      SetWindowPos(static_cast<HWND>(root->systemWindow), nullptr, x, y, w, h,
                   SWP_NOZORDER | SWP_NOACTIVATE | (move ? 0 : SWP_NOMOVE) | (resize ? 0 : SWP_NOSIZE));
  }
}

static void Test_UpdateRootWindow(Instance * window) {
  Guard g(state->lock);
  state->Trace(About("UpdateRootWindow", window));
  if (TestRoot * root = Root(window)) root->updates++;
}

static void Test_SetRootWindowState(Instance * window, WindowStateValue windowState, bool visible) {
  Guard g(state->lock);
  state->Trace(About("SetRootWindowState", window) + " " + std::to_string(windowState) +
               (visible ? " visible" : " hidden"));
  if (TestRoot * root = Root(window)) root->state = windowState, root->visible = visible;
}

static void Test_ActivateRootWindow(Instance * window) {
  Guard g(state->lock);
  state->Trace(About("ActivateRootWindow", window));
  if (TestRoot * root = Root(window)) root->activations++;
}

static void Test_OrderRootWindow(Instance * window, bool topMost) {
  Guard g(state->lock);
  state->Trace(About("OrderRootWindow", window) + (topMost ? " top" : " normal"));
  if (TestRoot * root = Root(window)) root->topMost = topMost;
}

static void Test_SetRootWindowColor(Instance * window) { state->Trace(About("SetRootWindowColor", window)); }

static void Test_FlashRootWindow(Instance * window) {
  Guard g(state->lock);
  state->Trace(About("FlashRootWindow", window));
  if (TestRoot * root = Root(window)) root->flashes++;
}

static void Test_StartMoving(Instance * window, int x, int y, bool fromKeyBoard) {
  state->Trace(About("StartMoving", window) + " " + std::to_string(x) + "," + std::to_string(y) +
               (fromKeyBoard ? " keyboard" : ""));
}
static void Test_StopMoving(Instance * window) { state->Trace(About("StopMoving", window)); }

/* ---- Pointer, caret and keys ---- */

static void Test_GetMousePosition(int * x, int * y) {
  Guard g(state->lock);
  *x = state->pointerX;
  *y = state->pointerY;
}

static void Test_SetMousePosition(int x, int y) {
  Guard g(state->lock);
  state->pointerX = x;
  state->pointerY = y;
  state->Trace("SetMousePosition " + std::to_string(x) + "," + std::to_string(y));
}

static void Test_SetMouseRange(Instance * window, Box * box) {
  Guard g(state->lock);
  // The range counts as set only when both a window and a box are given; clearing it leaves the
  // old mouseRange in place.
  state->mouseRangeSet = window && box;
  if (state->mouseRangeSet) state->mouseRange = *box;
  state->Trace(window ? About("SetMouseRange", window) : "SetMouseRange none");
}

static void Test_SetMouseCapture(Instance * window) {
  Guard g(state->lock);
  state->mouseCapture = window;
  state->Trace(window ? About("SetMouseCapture", window) : "SetMouseCapture none");
}

static void Test_SetMouseCursor(int cursor) {
  Guard g(state->lock);
  state->mouseCursor = cursor;
  state->Trace("SetMouseCursor " + std::to_string(cursor));
}

static void Test_SetCaret(int x, int y, int size) {
  Guard g(state->lock);
  state->caretX = x, state->caretY = y, state->caretSize = size;
}

// A linear search of keysDown; callers hold the lock.
static bool KeyDown(uint32 code) {
  return std::find(state->keysDown.begin(), state->keysDown.end(), code) != state->keysDown.end();
}

/* A key below 256 is down when held; the three pair codes when either key of the pair is; the
   state codes answer the toggles. */
static bool Test_GetKeyState(KeyValue key) {
  // With keysDown {97}, key 258 is true through the right control key. Key 30 | 0x10000 falls to
  // the default case and is false, because it is not below 256.
  Guard g(state->lock);
  switch (key) {
  case shiftPair: return KeyDown(leftShift) || KeyDown(rightShift);
  case altPair: return KeyDown(leftAlt) || KeyDown(rightAlt);
  case controlPair: return KeyDown(leftControl) || KeyDown(rightControl);
  case capsState: return state->capsOn;
  case numState: return state->numOn;
  case scrollState: return state->scrollOn;
  default: return key < 256 && KeyDown(key);
  }
}

// The answer is grantAcquisition whether the call acquires or releases.
static bool Test_AcquireInput(Instance * window, bool acquired) {
  Guard g(state->lock);
  state->Trace(About("AcquireInput", window) + (acquired ? " on" : " off"));
  return state->grantAcquisition;
}
static bool Test_GetMouseState(MouseButtons *, int *, int *) { return false; }
static bool Test_GetJoystickState(int, Joystick *) { return false; }

/* ---- Clipboard ---- */

/* What the driver gave a clipboard: its text buffer, marked by a handle of its own. */
static char clipboardMark;

static void Test_ClearClipboard() {
  Guard g(state->lock);
  state->clipboard.clear();
  state->clipboardHasText = false;
  state->Trace("ClearClipboard");
}

// A size of 0 still allocates 1 byte. The previous text is freed only when clipboardMark shows
// this driver allocated it, and on allocation failure the old text and handle stay.
static bool Test_AllocateClipboard(void * block, uint size) {
  ClipBoard::Data * c = ClipBoard::Of(block);
  char * text = static_cast<char *>(eSystem_New0(size ? size : 1));
  if (!text) return false;
  eSystem_Delete(c->handle == &clipboardMark ? c->text : nullptr);
  c->text = text;
  c->handle = &clipboardMark;
  return true;
}

// A block without text saves nothing and returns false; the text is copied up to its first NUL.
static bool Test_SaveClipboard(void * block) {
  ClipBoard::Data * c = ClipBoard::Of(block);
  Guard g(state->lock);
  state->Trace("SaveClipboard");
  if (!c->text) return false;
  state->clipboard = c->text;
  state->clipboardHasText = true;
  return true;
}

// The buffer gets the text plus its NUL, so "hello" takes 6 bytes.
static bool Test_LoadClipboard(void * block) {
  ClipBoard::Data * c = ClipBoard::Of(block);
  Guard g(state->lock);
  state->Trace("LoadClipboard");
  if (!state->clipboardHasText) return false;
  if (!Test_AllocateClipboard(block, (uint)state->clipboard.size() + 1)) return false;
  memcpy(c->text, state->clipboard.c_str(), state->clipboard.size() + 1);
  return true;
}

static void Test_UnloadClipboard(void * block) {
  ClipBoard::Data * c = ClipBoard::Of(block);
  // Text is freed only if this driver allocated it, but both fields are cleared in every case.
  if (c->handle == &clipboardMark) eSystem_Delete(c->text);
  c->text = nullptr;
  c->handle = nullptr;
}

/* ---- Screen ---- */

static void Test_GetScreenArea(Instance *, Box * box) {
  // The work area is answered even in full-screen mode.
  Guard g(state->lock);
  *box = state->workArea;
}

// The icon is ignored and the call always succeeds.
static bool Test_SetIcon(Instance * window, Instance *) {
  state->Trace(About("SetIcon", window));
  return true;
}

// Each slot named here is paired with the Test_ function of the same name.
void TestInterface::Describe(ClassBuilder<TestInterface> & c) {
  c.ClassLevelValue(Interface::name, "Test");
  c.Override(Interface::Initialize, Test_Initialize);
  c.Override(Interface::Terminate, Test_Terminate);
  c.Override(Interface::ProcessInput, Test_ProcessInput);
  c.Override(Interface::Wait, Test_Wait);
  c.Override(Interface::Lock, Test_Lock);
  c.Override(Interface::Unlock, Test_Unlock);
  c.Override(Interface::SetTimerResolution, Test_SetTimerResolution);
  c.Override(Interface::GraphicsDrivers, Test_GraphicsDrivers);
  c.Override(Interface::GetCurrentMode, Test_GetCurrentMode);
  c.Override(Interface::ScreenMode, Test_ScreenMode);
  c.Override(Interface::CreateRootWindow, Test_CreateRootWindow);
  c.Override(Interface::DestroyRootWindow, Test_DestroyRootWindow);
  c.Override(Interface::SetRootWindowCaption, Test_SetRootWindowCaption);
  c.Override(Interface::PositionRootWindow, Test_PositionRootWindow);
  c.Override(Interface::UpdateRootWindow, Test_UpdateRootWindow);
  c.Override(Interface::SetRootWindowState, Test_SetRootWindowState);
  c.Override(Interface::ActivateRootWindow, Test_ActivateRootWindow);
  c.Override(Interface::OrderRootWindow, Test_OrderRootWindow);
  c.Override(Interface::SetRootWindowColor, Test_SetRootWindowColor);
  c.Override(Interface::FlashRootWindow, Test_FlashRootWindow);
  c.Override(Interface::StartMoving, Test_StartMoving);
  c.Override(Interface::StopMoving, Test_StopMoving);
  c.Override(Interface::GetMousePosition, Test_GetMousePosition);
  c.Override(Interface::SetMousePosition, Test_SetMousePosition);
  c.Override(Interface::SetMouseRange, Test_SetMouseRange);
  c.Override(Interface::SetMouseCapture, Test_SetMouseCapture);
  c.Override(Interface::SetMouseCursor, Test_SetMouseCursor);
  c.Override(Interface::SetCaret, Test_SetCaret);
  c.Override(Interface::ClearClipboard, Test_ClearClipboard);
  c.Override(Interface::AllocateClipboard, Test_AllocateClipboard);
  c.Override(Interface::SaveClipboard, Test_SaveClipboard);
  c.Override(Interface::LoadClipboard, Test_LoadClipboard);
  c.Override(Interface::UnloadClipboard, Test_UnloadClipboard);
  c.Override(Interface::AcquireInput, Test_AcquireInput);
  c.Override(Interface::GetMouseState, Test_GetMouseState);
  c.Override(Interface::GetJoystickState, Test_GetJoystickState);
  c.Override(Interface::GetKeyState, Test_GetKeyState);
  c.Override(Interface::SetIcon, Test_SetIcon);
  c.Override(Interface::GetScreenArea, Test_GetScreenArea);
}

namespace {
/* Scroll bars of the tests' skin are 16 pixels thick. */
int TestSkin_ScrollBarThickness() { return 16; }
}  // namespace

// The vertical bar's width and the horizontal bar's height are both 16.
void TestSkin::Describe(ClassBuilder<TestSkin> & c) {
  c.ClassLevelValue(Skin::name, "Test");
  c.Override(Skin::VerticalSBW, TestSkin_ScrollBarThickness);
  c.Override(Skin::HorizontalSBH, TestSkin_ScrollBarThickness);
}

// The && short-circuits, so the display driver is registered only after both classes were.
bool RegisterTestInterface(Module * module) {
  return zovra::com::RegisterRuntimeClasses<TestInterface, TestSkin>(module) && RegisterTestDisplayDriver(module);
}

// Names the LFB graphics driver, which this interface offers.
void UseTestDriver() { zovra::sys::SetEnvironment("ZOVRA_DRIVER", "LFB"); }

// The order matters: classes are registered before ResetTestDriver clears the state and before the
// environment is set, and both happen before the application evolves. It fails when evolving does
// not yield the global guiApp, and it succeeds only if initialization produced a desktop.
bool StartGuiOnTestDriver(zovra::com::Application *& app) {
  if (!RegisterTestInterface(app)) return false;
  ResetTestDriver();
  UseTestDriver();
  zovra::com::Instance * instance = app;
  zovra::com::eInstance_Evolve(&instance, GuiApplication::_class);
  app = static_cast<zovra::com::Application *>(instance);
  if (!app || guiApp != app) return false;
  GuiApplication::Initialize(app, true);
  return GuiApplication::Of(app)->desktop != nullptr;
}

}  // namespace zovra::gui::testing
