/* The main loop: Initialize, Main, the input pass, the display update, the wait and the desktop's
 * position.
 *
 * The GUI thread holds the application lock from Initialize on, except inside Wait and for the
 * instant of the release-and-retake that ends a pass that did not wait, so that other threads
 * (the image queue) get their turn at the windows.
 */
#include <cstring>

#include "gui/core/guiApplication.h"
#include "gui/core/guiLoopInternal.h"
#include "gui/core/interface.h"
#include "gui/core/timer.h"
#include "object/registry/records.h"
#include "system/clock.h"
#include "system/environment.h"
#include "system/mutex.h"

namespace zovra::gui {

using zovra::sys::Mutex;

/* Initialize runs once per application: the flag goes with guiApp. */
static bool initialized = false;

bool InitializeRan(Instance * app) { return initialized && app == guiApp; }
void ForgetInitialize() { initialized = false; }

/* The bound of the "ZOVRA_DRIVER" value, its terminator included. */
constexpr int driverNameBuffer = 1024;

void GuiApplication::Initialize(Instance * self, bool switchMode) {
  if (initialized || self != guiApp) return;
  Data * g = Of(self);
  char requested[driverNameBuffer];
  zovra::sys::GetEnvironment("ZOVRA_DRIVER", requested, sizeof requested);
  g->fullScreenMode = true;
  initialized = true;
  Lock(self);
  MakeDesktop(self);
  const bool graphical = reinterpret_cast<zovra::com::Application *>(self)->app.isGUIApp & 1;
  const char * name = requested[0] ? requested : graphical && !g->textMode ? "GDI" : "Win32Console";
  if (switchMode) {
    SwitchMode(self, false, name, (Resolution)0, (PixelFormat)0, 0, nullptr, true);
    if (!g->interfaceDriver) {
      /* The next window object tries again; the lock it takes again is this one. */
      initialized = false;
      Unlock(self);
    }
  } else {
    eSystem_Delete(g->driver);
    g->driver = zovra::sys::CopyString(name);
  }
}

void GuiApplication::Main(Instance * self) {
  if (Init(self)) {
    Data * g = Of(self);
    CreateAutoWindows(self);
    if (Instance * desktop = g->desktop) {
      zovra::com::eInstance_IncRef(desktop);
      while (g->desktop && g->interfaceDriver && AnyTopLevelShown(self)) {
        LockChildDisplays(self);
        UpdateDisplay(self);
        UnlockChildDisplays(self);
        const bool processed = ProcessInput(self, true);
        if (Cycle(self, !processed) && !processed) {
          Wait(self);
        } else {
          Unlock(self);
          Lock(self);
        }
      }
      zovra::com::eInstance_DecRef(desktop);
    }
  }
  Terminate(self);
}

bool GuiApplication::ProcessInput(Instance * self, bool useProcessAll) {
  Data * g = Of(self);
  if (!g->interfaceDriver) return false;
  /* Socket callbacks do not count: a pass that only served the network is idle. */
  ProcessNetworkEvents(self);
  CheckServiceTimeOuts();
  bool processed = ProcessFileNotifications(self);
  if (ProcessTimers(self, zovra::sys::GetTimeMonotonic())) processed = true;
  /* The driver may have gone in a handler. */
  if (g->interfaceDriver && Interface::ProcessInput(g->interfaceDriver, useProcessAll && g->alwaysEmptyInput))
    processed = true;
  return processed;
}

void GuiApplication::UpdateDisplay(Instance * self) {
  if (Of(self)->interfaceDriver) UpdateDesktopDisplay(self);
}

void GuiApplication::Wait(Instance * self) {
  Data * g = Of(self);
  Unlock(self);
  Mutex::Wait(g->waitMutex);
  g->waiting = true;
  if (g->interfaceDriver) Interface::Wait(g->interfaceDriver);
  g->waiting = false;
  Mutex::Release(g->waitMutex);
  Lock(self);
}

bool GuiApplication::SetDesktopPosition(Instance * self, int x, int y, int w, int h, bool moveChildren) {
  return PlaceDesktop(self, x, y, w, h, moveChildren);
}

}  // namespace zovra::gui
