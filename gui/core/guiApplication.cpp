/* GuiApplication: construction and destruction, the record's registration and properties, the
 * application lock and the GUI semaphore.
 *
 * The GUI semaphore is the system record's event semaphore (initial 0, maximum 1): the network
 * thread, the connect threads, the file monitor and the driver's timer release it to end the GUI
 * thread's wait early. Only the first GuiApplication (guiApp) makes and destroys it, so that a
 * second application object cannot replace it under the first one. The file-monitor mutex is made
 * here when no monitor made it before; at the end the monitor thread is joined and the mutex
 * destroyed unless monitor objects still live.
 */
#include "gui/core/guiApplication.h"

#include <cstring>

#include "graphics/bitmap.h"
#include "gui/core/cursor.h"
#include "gui/core/guiLoopInternal.h"
#include "gui/core/interface.h"
#include "gui/core/skin.h"
#include "gui/core/timer.h"
#include "object/registry/registry.h"
#include "object/text/stringUtilities.h"
#include "object/text/textConversion.h"
#include "system/translations.h"
#include "system/errorLog.h"
#include "system/fileMonitor.h"
#include "system/mutex.h"
#include "system/net/network.h"
#include "system/semaphore.h"
#include "system/systemRecord.h"
#include "system/thread.h"

namespace zovra::gui {

using zovra::sys::Mutex;
using zovra::sys::Semaphore;
using zovra::sys::systemRecord;

// Only Construct sets this, and only when it is still null; only the Destruct of that same
// instance clears it. Later application objects leave it alone, so they never take over the shared
// semaphore or the log name.
Instance * guiApp = nullptr;

// Both read guiApp alone, so a second application's desktop or driver is never answered here.
Instance * DesktopWindow() { return guiApp ? GuiApplication::Of(guiApp)->desktop : nullptr; }
Class * InterfaceDriver() { return guiApp ? GuiApplication::Of(guiApp)->interfaceDriver : nullptr; }

/* The application's name until a program names itself (translated). */
static const char defaultAppName[] = "ZOVRA Application";

/* The bytes a UTF-8 sequence takes, from its lead byte; 1 for anything that leads none. */
static size_t SequenceLength(unsigned char lead) { return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1; }

/* A copy of `name` cut to fewer than maxAppName bytes, never inside a UTF-8 sequence: a
   character the bound would split goes whole. Bytes that form no sequence are cut where the
   bound falls. */
static char * CopyAppName(const char * name) {
  // The cut is worked out on bytes. With maxAppName 1024, a longer name keeps at most 1023 bytes
  // (indexes 0..1022), and name[1023] is the first byte dropped.
  size_t length = strlen(name);
  if (length >= (size_t)GuiApplication::maxAppName) {
    length = GuiApplication::maxAppName - 1;
    // Walks back from the first dropped byte over at most three continuation bytes (10xxxxxx) to
    // find the lead of the character the bound falls in. Example: a 3-byte character at 1021..1023
    // makes name[1023] and name[1022] continuations, so lead stops at 1021.
    size_t lead = length;
    while (lead > 0 && length - lead < 3 && ((unsigned char)name[lead] & 0xC0) == 0x80) lead--;
    // The character is cut whole when it needs more bytes than the bound kept. In the example it
    // needs 3 but only 2 (1021, 1022) were kept, so length becomes 1021. If name[1023] leads a new
    // character, lead equals length and nothing changes. Three stray continuations end on a
    // continuation byte whose SequenceLength is 1, so the cut stays at the bound.
    if (lead < length && SequenceLength((unsigned char)name[lead]) > length - lead) length = lead;
  }
  // A failed allocation answers null. Construct then reports failure, and SetAppName keeps the old
  // name.
  char * copy = static_cast<char *>(eSystem_New(length + 1));
  if (!copy) return nullptr;
  memcpy(copy, name, length);
  copy[length] = '\0';
  return copy;
}

// Each allocation is tried even after an earlier one failed, so every field is set, null or not.
// The one result at the end reports whether all of them succeeded. The references taken on the
// bitmap and the cursors here are the ones Destruct drops.
bool GuiApplication::Construct(Instance * self) {
  Data * g = Of(self);
  g->cursorBackground = zovra::gfx::Bitmap::New();
  if (g->cursorBackground) zovra::com::eInstance_IncRef(g->cursorBackground);
  g->waitMutex = Mutex::New();
  g->lockMutex = Mutex::New();
  g->mainThread = zovra::sys::GetCurrentThreadID();
  // Decided before guiApp is set, so only the first construction makes the shared semaphore below.
  const bool first = !guiApp;
  if (first) guiApp = self;
  // The default name goes through the translation lookup with the application as the module, then
  // through CopyAppName's bound.
  g->appName = CopyAppName(GetTranslatedString(reinterpret_cast<Module *>(self), defaultAppName, nullptr));
  g->alwaysEmptyInput = true;
  // Timers are linked through their own data at TimerLinksOffset, so the list needs that offset
  // before any timer starts.
  g->timers.offset = (uint32_t)TimerLinksOffset();
  bool cursors = true;
  // The slot index is the SystemCursor value (arrow is 0, hand is 8). A failed New leaves that
  // slot null and makes the result false, but the loop still fills the other slots.
  for (int i = 0; i < systemCursorCount; i++) {
    Instance * cursor = Cursor::New();
    if (cursor) {
      zovra::com::eInstance_IncRef(cursor);
      Cursor::Of(cursor)->systemCursor = (SystemCursor)i;
    }
    g->systemCursors[i] = cursor;
    cursors = cursors && cursor;
  }
  // The call to FileMonitorMutex makes the file-monitor mutex if no monitor has made it yet. The
  // result below checks that it exists.
  if (first) {
    systemRecord.eventSemaphore = Semaphore::New();
    zovra::sys::FileMonitorMutex();
    zovra::sys::SetLogApplicationName(g->appName);
  }
  // A later application also checks the system record's semaphore and mutex. These are the ones
  // the first application made, so its success depends on them still being there.
  return g->cursorBackground && g->waitMutex && g->lockMutex && g->appName && cursors && systemRecord.eventSemaphore &&
         systemRecord.fileMonitorMutex;
}

// The steps run in this order: the desktop is released first, then the driver is terminated. The
// cursors lose their references after that, and the shared system-record objects go only for
// guiApp.
void GuiApplication::Destruct(Instance * self) {
  Data * g = Of(self);
  ReleaseDesktop(self);
  g->customCursors.Clear();
  // Initialize takes the application lock. It is released here once, and only when Initialize ran.
  if (InitializeRan(self)) Mutex::Release(g->lockMutex);
  if (g->interfaceDriver) Interface::Terminate(g->interfaceDriver);
  g->interfaceDriver = nullptr;
  for (Instance *& cursor : g->systemCursors) {
    if (cursor) zovra::com::eInstance_DecRef(cursor);
    cursor = nullptr;
  }
  zovra::net::Network_Terminate();
  // The monitor thread is shut down before the event semaphore is deleted, since that thread
  // releases the semaphore.
  if (guiApp == self) {
    /* The monitor thread is joined here: it would otherwise poll on into the runtime's unload. */
    zovra::sys::ShutDownFileMonitors();
    Semaphore::DeleteBlock(systemRecord.eventSemaphore);
    systemRecord.eventSemaphore = nullptr;
    zovra::sys::SetLogApplicationName(nullptr);
  }
  UnapplyCurrentSkin(self);
  StopAllTimers(self);
  if (g->cursorBackground) zovra::com::eInstance_DecRef(g->cursorBackground);
  g->cursorBackground = nullptr;
  // guiApp is cleared only after the skin is unapplied and the timers are stopped, so those steps
  // still run while guiApp names this application.
  if (guiApp == self) {
    ForgetInitialize();
    guiApp = nullptr;
  }
  eSystem_Delete(g->appName);
  g->appName = nullptr;
  eSystem_Delete(g->driver);
  g->driver = nullptr;
  Mutex::DeleteBlock(g->waitMutex);
  Mutex::DeleteBlock(g->lockMutex);
  g->waitMutex = g->lockMutex = nullptr;
}

// The lock is recursive, so every Lock needs a matching Unlock on the same thread.
void GuiApplication::Lock(Instance * self) { Mutex::Wait(Of(self)->lockMutex); }
void GuiApplication::Unlock(Instance * self) { Mutex::Release(Of(self)->lockMutex); }
// self is ignored: the release goes to the system record's semaphore. Because its maximum is 1,
// several signals before the GUI thread waits end only one wait.
void GuiApplication::SignalEvent(Instance *) { zovra::sys::SignalSystemEvent(); }
void GuiApplication::WaitEvent(Instance *) { Semaphore::Wait(systemRecord.eventSemaphore); }

// Both of these check networkInitialized, so while the network layer is down they take and release
// nothing.
void GuiApplication::PauseNetworkEvents(Instance *) {
  if (zovra::net::network.networkInitialized) Mutex::Wait(zovra::net::network.processMutex);
}

void GuiApplication::ResumeNetworkEvents(Instance *) {
  if (zovra::net::network.networkInitialized) Mutex::Release(zovra::net::network.processMutex);
}

// The argument indexes systemCursors by SystemCursor value. The answer is null outside 0..8, and
// also for a slot whose Cursor failed to construct.
Instance * GuiApplication::GetCursor(Instance * self, int cursor) {
  return cursor >= 0 && cursor < systemCursorCount ? Of(self)->systemCursors[cursor] : nullptr;
}

// Without a driver the answer is false, and the driver is not called.
bool GuiApplication::GetKeyState(Instance * self, uint32 key) {
  Class * driver = Of(self)->interfaceDriver;
  return driver && Interface::GetKeyState(driver, key);
}

bool GuiApplication::GetMouseState(Instance * self, uint32 * buttons, int * x, int * y) {
  Class * driver = Of(self)->interfaceDriver;
  return driver && Interface::GetMouseState(driver, buttons, x, y);
}

// currentCursor and cursorUpdate are set even for a null cursor or when there is no driver; only
// the driver call depends on both.
void GuiApplication::SetCurrentCursor(Instance * self, Instance * cursor) {
  Data * g = Of(self);
  g->currentCursor = cursor;
  if (cursor && g->interfaceDriver) {
    // A cursor with a bitmap in full-screen mode makes the driver get -1 instead of a SystemCursor
    // value. Every cursor has a null bitmap, so the else branch is the one taken.
    if (g->fullScreenMode && Cursor::Of(cursor)->bitmap) {
      Interface::SetMouseCursor(g->interfaceDriver, -1);
    } else {
      Interface::SetMouseCursor(g->interfaceDriver, (int)Cursor::Of(cursor)->systemCursor);
      // A system cursor is drawn by the driver, so the bitmap that would hold the screen behind a
      // drawn cursor is freed.
      if (g->cursorBackground) zovra::gfx::Bitmap_Free(g->cursorBackground);
    }
  }
  g->cursorUpdate = true;
}

/* Full-screen cursors are never drawn by the toolkit (no cursor has a bitmap), so nothing is
   saved or restored around the drawing. */
void GuiApplication::BeginCursorDrawing(Instance *) {}
void GuiApplication::EndCursorDrawing(Instance *) {}

/* ---- Properties ---- */

static const char * GuiApplication_GetAppName(Instance * self) { return GuiApplication::Of(self)->appName; }

// A null name is taken as empty. The copy is made before the old name is freed, so a failed copy
// leaves the name unchanged. The log name follows only for guiApp, while the desktop caption
// always follows.
static void GuiApplication_SetAppName(Instance * self, const char * name) {
  GuiApplication::Data * g = GuiApplication::Of(self);
  char * copy = CopyAppName(name ? name : "");
  if (!copy) return;
  eSystem_Delete(g->appName);
  g->appName = copy;
  if (guiApp == self) zovra::sys::SetLogApplicationName(g->appName);
  SetDesktopCaption(self, g->appName);
}

// The semaphore comes from the shared system record, so it is null before the first application is
// constructed and after guiApp's Destruct.
static Instance * GuiApplication_GetSemaphore(Instance *) {
  return static_cast<Instance *>(systemRecord.eventSemaphore);
}
static bool32 GuiApplication_GetAlwaysEmptyInput(Instance * self) { return GuiApplication::Of(self)->alwaysEmptyInput; }
static void GuiApplication_SetAlwaysEmptyInput(Instance * self, bool32 value) {
  GuiApplication::Of(self)->alwaysEmptyInput = value;
}
static bool32 GuiApplication_GetTextMode(Instance * self) { return GuiApplication::Of(self)->textMode; }
static void GuiApplication_SetTextMode(Instance * self, bool32 value) { GuiApplication::Of(self)->textMode = value; }
static Instance * GuiApplication_GetDesktop(Instance * self) { return GuiApplication::Of(self)->desktop; }
static Class * GuiApplication_GetCurrentSkin(Instance * self) { return GuiApplication::Of(self)->currentSkin; }
// The drivers and skins lists are always null, and their counts always 0.
static const char ** GuiApplication_GetNoList(Instance *) { return nullptr; }
static int GuiApplication_GetNoCount(Instance *) { return 0; }

// The value is stored even without a driver; the driver receives it at once only when one is
// present.
static void GuiApplication_SetTimerResolution(Instance * self, uint hertz) {
  GuiApplication::Data * g = GuiApplication::Of(self);
  g->timerResolution = hertz;
  if (g->interfaceDriver) Interface::SetTimerResolution(g->interfaceDriver, hertz);
}

static const char * GuiApplication_GetSkin(Instance * self) { return SkinName(GuiApplication::Of(self)->currentSkin); }
static void GuiApplication_SetSkin(Instance * self, const char * name) { GuiApplication::ApplySkinByName(self, name); }

/* The mode properties switch with the current values and the one given in its place. */
static void SwitchWith(Instance * self, bool full, const char * driverName, zovra::gfx::Resolution resolution,
                       zovra::gfx::PixelFormat format, int refreshRate) {
  // SwitchWith passes the current skin's name and fallBack true. None of the setters below writes
  // its own field, so a new value reaches Data only through SwitchMode. For example, setting the
  // resolution passes fullScreen, driver, pixelFormat and refreshRate as they stand, with the new
  // resolution in place of the current one.
  GuiApplication::SwitchMode(self, full, driverName, resolution, format, refreshRate,
                             SkinName(GuiApplication::Of(self)->currentSkin), true);
}
static bool32 GuiApplication_GetFullScreen(Instance * self) { return GuiApplication::Of(self)->fullScreen; }
static void GuiApplication_SetFullScreen(Instance * self, bool32 value) {
  GuiApplication::Data * g = GuiApplication::Of(self);
  SwitchWith(self, value, g->driver, g->resolution, g->pixelFormat, g->refreshRate);
}
static zovra::gfx::Resolution GuiApplication_GetResolution(Instance * self) {
  return GuiApplication::Of(self)->resolution;
}
static void GuiApplication_SetResolution(Instance * self, zovra::gfx::Resolution value) {
  GuiApplication::Data * g = GuiApplication::Of(self);
  SwitchWith(self, g->fullScreen, g->driver, value, g->pixelFormat, g->refreshRate);
}
static zovra::gfx::PixelFormat GuiApplication_GetPixelFormat(Instance * self) {
  return GuiApplication::Of(self)->pixelFormat;
}
static void GuiApplication_SetPixelFormat(Instance * self, zovra::gfx::PixelFormat value) {
  GuiApplication::Data * g = GuiApplication::Of(self);
  SwitchWith(self, g->fullScreen, g->driver, g->resolution, value, g->refreshRate);
}
static int GuiApplication_GetRefreshRate(Instance * self) { return GuiApplication::Of(self)->refreshRate; }
static void GuiApplication_SetRefreshRate(Instance * self, int value) {
  GuiApplication::Data * g = GuiApplication::Of(self);
  SwitchWith(self, g->fullScreen, g->driver, g->resolution, g->pixelFormat, value);
}
static const char * GuiApplication_GetDriver(Instance * self) { return GuiApplication::Of(self)->driver; }
static void GuiApplication_SetDriver(Instance * self, const char * value) {
  GuiApplication::Data * g = GuiApplication::Of(self);
  SwitchWith(self, g->fullScreen, value, g->resolution, g->pixelFormat, g->refreshRate);
}

// Members, slots and properties are registered in the order the header's ORDER comments fix.
// Adding or moving an entry means matching that order there.
void GuiApplication::Describe(ClassBuilder<GuiApplication> & c) {
  using zovra::com::privateAccess;
  /* ORDER GuiApplication members */
  c.Member("textMode", "bool", &Data::textMode);
  c.Member("interfaceDriver", "subclass(zovra::gui::Interface)", &Data::interfaceDriver);
  c.Member("currentSkin", "subclass(zovra::gui::Skin)", &Data::currentSkin);
  c.Member("desktop", "zovra::gui::Window", &Data::desktop);
  c.Member("modeSwitching", "bool", &Data::modeSwitching);
  c.Member("fullScreenMode", "bool", &Data::fullScreenMode);
  c.Member("fullScreen", "bool", &Data::fullScreen);
  c.Member("resolution", "zovra::gfx::Resolution", &Data::resolution);
  c.Member("pixelFormat", "zovra::gfx::PixelFormat", &Data::pixelFormat);
  c.Member("refreshRate", "int", &Data::refreshRate);
  c.Member("driver", "char *", &Data::driver);
  c.Member("systemCursors", "zovra::gui::Cursor[9]", &Data::systemCursors);
  c.Member("cursorUpdate", "bool", &Data::cursorUpdate);
  c.Member("customCursors", "zovra::sys::OldList", &Data::customCursors);
  c.Member("timers", "zovra::sys::OldList", &Data::timers);
  c.Member("prevWindow", "zovra::gui::Window", &Data::prevWindow);
  c.Member("windowCaptured", "zovra::gui::Window", &Data::windowCaptured);
  c.Member("windowMoving", "zovra::gui::Window", &Data::windowMoving);
  c.Member("movingLast", "zovra::sys::Point", &Data::movingLast);
  c.Member("positionBefore", "zovra::sys::Point", &Data::positionBefore);
  c.Member("sizeBefore", "zovra::sys::Size", &Data::sizeBefore);
  c.Member("movingPointer", "zovra::sys::Point", &Data::movingPointer);
  c.Member("resizing", "bool", &Data::resizing);
  c.Member("resizeX", "bool", &Data::resizeX);
  c.Member("resizeEndX", "bool", &Data::resizeEndX);
  c.Member("resizeY", "bool", &Data::resizeY);
  c.Member("resizeEndY", "bool", &Data::resizeEndY);
  c.Member("windowScrolling", "zovra::gui::Window", &Data::windowScrolling);
  c.Member("scrollBefore", "zovra::sys::Point", &Data::scrollBefore);
  c.Member("scrollStart", "zovra::sys::Point", &Data::scrollStart);
  c.Member("cursorBackground", "zovra::gfx::Bitmap", &Data::cursorBackground);
  c.Member("caretOwner", "zovra::gui::Window", &Data::caretOwner);
  c.Member("acquiredWindow", "zovra::gui::Window", &Data::acquiredWindow);
  c.Member("acquiredPosition", "zovra::sys::Point", &Data::acquiredPosition);
  c.Member("currentCursor", "zovra::gui::Cursor", &Data::currentCursor);
  c.Member("alwaysEmptyInput", "bool", &Data::alwaysEmptyInput);
  // The mutexes, appName and mainThread are registered private; the window and driver code reach
  // the other members directly.
  c.Member("waitMutex", "zovra::sys::Mutex", &Data::waitMutex, privateAccess);
  c.Member("waiting", "bool", &Data::waiting);
  c.Member("lockMutex", "zovra::sys::Mutex", &Data::lockMutex, privateAccess);
  c.Member("interimWindow", "zovra::gui::Window", &Data::interimWindow);
  c.Member("caretVisible", "bool", &Data::caretVisible);
  c.Member("appName", "char *", &Data::appName, privateAccess);
  c.Member("timerResolution", "uint", &Data::timerResolution);
  c.Member("virtualScreen", "zovra::sys::Size", &Data::virtualScreen);
  c.Member("virtualScreenPos", "zovra::sys::Point", &Data::virtualScreenPos);
  c.Member("mainThread", "int64", &Data::mainThread, privateAccess);
  /* ORDER GuiApplication slots */
  c.Override(applicationMain, Main);
  c.Virtual(Init);
  c.Virtual(Cycle);
  c.Virtual(Terminate);
  c.Method("bool ProcessInput(bool useProcessAll)", ProcessInput);
  c.Method("bool ProcessNetworkEvents(void)", ProcessNetworkEvents);
  c.Method("bool ProcessFileNotifications(void)", ProcessFileNotifications);
  c.Method("void UpdateDisplay(void)", UpdateDisplay);
  c.Method("void Wait(void)", Wait);
  c.Method("void Lock(void)", Lock);
  c.Method("void Unlock(void)", Unlock);
  c.Method("void SignalEvent(void)", SignalEvent);
  c.Method("void WaitEvent(void)", WaitEvent);
  c.Method("void PauseNetworkEvents(void)", PauseNetworkEvents);
  c.Method("void ResumeNetworkEvents(void)", ResumeNetworkEvents);
  c.Method("void WaitNetworkEvent(void)", WaitNetworkEvent);
  c.Method("zovra::gui::Cursor GetCursor(zovra::gui::SystemCursor cursor)", GetCursor);
  c.Method("bool GetKeyState(zovra::gui::Key key)", GetKeyState);
  c.Method("bool GetMouseState(zovra::gui::MouseButtons * buttons, int * x, int * y)", GetMouseState);
  c.Method(
      "bool SwitchMode(bool fullScreen, char * driverName, zovra::gfx::Resolution resolution, "
      "zovra::gfx::PixelFormat colorDepth, int refreshRate, char * skinName, bool fallBack)",
      SwitchMode);
  c.Method("bool SetDesktopPosition(int x, int y, int w, int h, bool moveChildren)", SetDesktopPosition);
  c.Method("void Initialize(bool switchMode)", Initialize, privateAccess);
  c.Method("void SetCurrentCursor(zovra::gui::Cursor cursor)", SetCurrentCursor, privateAccess);
  c.Method("bool ApplySkinByName(char * name)", ApplySkinByName, privateAccess);
  c.Method("void BeginCursorDrawing(void)", BeginCursorDrawing, privateAccess);
  c.Method("void EndCursorDrawing(void)", EndCursorDrawing, privateAccess);
  /* ORDER GuiApplication properties */
  c.Property<GuiApplication_SetAppName, GuiApplication_GetAppName>(appName);
  // A nullptr setter makes a property read-only (semaphore, desktop, the driver and skin lists and
  // counts, currentSkin).
  c.Property<nullptr, GuiApplication_GetSemaphore>(semaphore);
  c.Property<GuiApplication_SetAlwaysEmptyInput, GuiApplication_GetAlwaysEmptyInput>(alwaysEmptyInput);
  c.Property<GuiApplication_SetFullScreen, GuiApplication_GetFullScreen>(fullScreen);
  c.Property<GuiApplication_SetResolution, GuiApplication_GetResolution>(resolution);
  c.Property<GuiApplication_SetPixelFormat, GuiApplication_GetPixelFormat>(pixelFormat);
  c.Property<GuiApplication_SetRefreshRate, GuiApplication_GetRefreshRate>(refreshRate);
  c.Property<GuiApplication_SetDriver, GuiApplication_GetDriver>(driver);
  c.Property<GuiApplication_SetSkin, GuiApplication_GetSkin>(skin);
  c.Property<GuiApplication_SetTextMode, GuiApplication_GetTextMode>(textMode);
  c.Property<nullptr, GuiApplication_GetDesktop>(desktop);
  c.Property<nullptr, GuiApplication_GetNoList>(drivers);
  c.Property<nullptr, GuiApplication_GetNoList>(skins);
  c.Property<nullptr, GuiApplication_GetCurrentSkin>(currentSkin);
  c.Property<nullptr, GuiApplication_GetNoCount>(numDrivers);
  c.Property<nullptr, GuiApplication_GetNoCount>(numSkins);
  // A nullptr getter makes timerResolution write-only; its value is read back only through the
  // member.
  c.Property<GuiApplication_SetTimerResolution, nullptr>(timerResolution);
}

// RegisterGuiErrorTexts runs even when class registration failed, because it is evaluated first.
// The answer is false if either step fails.
bool RegisterGuiApplicationModule(Module * module) {
  bool ok = zovra::com::RegisterRuntimeClasses<GuiErrorCodeClass, GuiApplication>(module);
  return RegisterGuiErrorTexts(module) && ok;
}

}  // namespace zovra::gui
