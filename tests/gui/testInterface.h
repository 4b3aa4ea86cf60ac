/* The "Test" interface driver: the GUI's system side in memory, for every GUI test program.
 *
 * It hosts the frame-buffer graphics driver "LFB", so root windows get self-managed back buffers
 * in pixelFormat888 that a test reads directly (a root may choose the "TestDisplay" driver
 * instead, tests/gui/testDisplay.h). Root windows get fake handles (1, 2, ...), or real Win32
 * windows that are never shown when a test sets `realSystemWindows`; every
 * call about a root is appended to the trace ("CreateRootWindow #1", "SetRootWindowCaption #1
 * Title", ...) and its effect kept in the root's state. Input is a script: steps queued by the
 * test run on the GUI thread from ProcessInput (all of them with processAll, else one). Wait
 * sleeps on the GUI semaphore for at most the bound the test sets, and is counted. The pointer,
 * the keys down, the lock-key toggles, the clipboard, the screen and its work area live in the
 * driver's state.
 *
 * A program selects it as a real one would, by name: UseTestDriver sets "ZOVRA_DRIVER" to "LFB"
 * in the process, and the first mode switch finds the one interface that hosts that driver. The
 * state is one per process (the driver is a class, not an object); ResetTestDriver empties it.
 */
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "gui/core/interface.h"
#include "gui/core/skin.h"

namespace zovra::gui::testing {

/* What the driver knows of one root window. */
struct TestRoot {
  int id = 0;                     /* the fake handle's number */
  std::string caption;            /* SetRootWindowCaption */
  int x = 0, y = 0, w = 0, h = 0; /* PositionRootWindow's last values */
  int state = 0;                  /* SetRootWindowState's WindowState */
  bool visible = false;           /* ... and visibility */
  bool topMost = false;           /* OrderRootWindow */
  int activations = 0, flashes = 0, updates = 0;
  void * systemWindow = nullptr; /* the real Win32 window behind the handle, with realSystemWindows */
};

struct TestDriverState {
  std::recursive_mutex lock; /* input steps may be queued from any thread */

  /* Root windows, by Window. */
  std::map<Instance *, TestRoot> roots;
  int nextRootId = 1;
  /* Every root, lock, mouse and clipboard call in order. */
  std::vector<std::string> trace;
  /* For each Lock, the locks the calling thread held: "application" (the application lock) and
     "display" (the window's display mutex), in that order, as the loop must take them. */
  std::vector<std::string> heldAtLock;

  /* The input script: each step runs on the GUI thread inside ProcessInput. */
  std::deque<std::function<void()>> input;
  int inputPasses = 0; /* ProcessInput calls */

  /* Wait: at most this long on the GUI semaphore; how many waits, and how many ended by a
     signal. */
  unsigned waitBoundMs = 0;
  int waits = 0, signalledWaits = 0;

  /* Initialize's answer, and the driver's calls of its life. */
  bool initializeAnswer = true;
  int initializeCalls = 0, terminateCalls = 0;
  uint timerHertz = 0;
  bool fullScreen = false;
  /* Roots get real Win32 windows, never shown, as their handles (moved and sized with the
     root), so that a frame the system draws has the system's measures. */
  bool realSystemWindows = false;

  /* Pointer, keys and toggles. */
  int pointerX = 0, pointerY = 0;
  Box mouseRange{};
  bool mouseRangeSet = false;
  Instance * mouseCapture = nullptr;
  int mouseCursor = -1;
  int caretX = 0, caretY = 0, caretSize = 0;
  std::vector<uint32> keysDown; /* key codes held down */
  bool grantAcquisition = false; /* AcquireInput's answer (a real driver's fails) */
  bool capsOn = false, numOn = false, scrollOn = false;

  /* The system clipboard's text; `clipboardHasText` false for an empty (or non-text) one. */
  std::string clipboard;
  bool clipboardHasText = false;

  /* The screen and its usable area (screen coordinates, inclusive); a mode switch gives the desktop
     the screen when full, the work area when windowed. */
  Box screen{0, 0, 1279, 1023};
  Box workArea{0, 0, 1279, 993};

  void Trace(const std::string & line);
  /* The id of a root's fake handle, 0 for a window that is no root of this driver. */
  int RootId(Instance * window);
};

/* The driver's state (one per process). */
TestDriverState & TestDriver();
/* Empties it: roots, trace, script, counts and the in-memory devices back to their start. */
void ResetTestDriver();
/* Queues an input step for the GUI thread's next ProcessInput. */
void QueueInput(std::function<void()> step);

struct TestInterface : RuntimeClass<TestInterface> {
  static constexpr ClassDeclaration declaration{"zovra::gui::drivers::TestInterface", "zovra::gui::Interface",
                                                normalClass, publicAccess};
  struct Data {};
  static void Describe(ClassBuilder<TestInterface> & c);
};

/* A graphical skin named "Test", so that a mode switch on the driver finds a skin; its scroll bars
   are 16 pixels thick and it paints nothing. */
struct TestSkin : RuntimeClass<TestSkin> {
  static constexpr ClassDeclaration declaration{"zovra::gui::skins::TestSkin", "zovra::gui::Skin", normalClass,
                                                publicAccess};
  struct Data {};
  static void Describe(ClassBuilder<TestSkin> & c);
};

/* The names GraphicsDrivers answers: "LFB" alone. */
extern const char * testGraphicsDrivers[1];

/* Registers the driver, the skin and the "TestDisplay" display driver into `module` (after the
   runtime). */
bool RegisterTestInterface(Module * module);
/* "ZOVRA_DRIVER" = "LFB" in this process. */
void UseTestDriver();
/* For fixtures outside the GUI's own: registers the driver, empties and chooses it, evolves `app`
   into a GuiApplication and starts it with its desktop. False when a step fails. */
bool StartGuiOnTestDriver(zovra::com::Application *& app);

}  // namespace zovra::gui::testing
