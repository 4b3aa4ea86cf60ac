/* GuiApplication: construction and destruction, the application lock and the GUI semaphore.
 *
 * The GUI semaphore is the system record's event semaphore (initial 0, maximum 1): the network
 * thread, the connect threads and, later, the file monitor and the driver's timer release it to
 * end the GUI thread's wait early. Only the first GuiApplication (guiApp) makes and destroys it,
 * so that a second application object cannot replace it under the first one. The file-monitor
 * mutex is made here when no monitor made it before; at the end the monitor thread is joined and
 * the mutex destroyed unless monitor objects still live.
 */
#include "gui/core/guiApplication.h"

#include "object/registry/registry.h"
#include "object/text/stringUtilities.h"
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

Instance * guiApp = nullptr;

/* The application's name until a program names itself. */
static const char defaultAppName[] = "ZOVRA Application";

static const char * GuiApplication_GetAppName(Instance * self) { return GuiApplication::Of(self)->appName; }

bool GuiApplication::Construct(Instance * self) {
  Data * g = Of(self);
  g->waitMutex = Mutex::New();
  g->lockMutex = Mutex::New();
  g->mainThread = zovra::sys::GetCurrentThreadID();
  g->appName = zovra::sys::CopyString(defaultAppName);
  if (!guiApp) {
    guiApp = self;
    systemRecord.eventSemaphore = Semaphore::New();
    zovra::sys::FileMonitorMutex();
    zovra::sys::SetLogApplicationName(g->appName);
  }
  return g->waitMutex && g->lockMutex && g->appName && systemRecord.eventSemaphore && systemRecord.fileMonitorMutex;
}

void GuiApplication::Destruct(Instance * self) {
  Data * g = Of(self);
  zovra::net::Network_Terminate();
  if (guiApp == self) {
    /* The monitor thread is joined here: it would otherwise poll on into the runtime's unload. */
    zovra::sys::ShutDownFileMonitors();
    Semaphore::DeleteBlock(systemRecord.eventSemaphore);
    systemRecord.eventSemaphore = nullptr;
    zovra::sys::SetLogApplicationName(nullptr);
    guiApp = nullptr;
  }
  eSystem_Delete(g->appName);
  g->appName = nullptr;
  Mutex::DeleteBlock(g->waitMutex);
  Mutex::DeleteBlock(g->lockMutex);
  g->waitMutex = g->lockMutex = nullptr;
}

void GuiApplication::Lock(Instance * self) { Mutex::Wait(Of(self)->lockMutex); }
void GuiApplication::Unlock(Instance * self) { Mutex::Release(Of(self)->lockMutex); }
void GuiApplication::SignalEvent(Instance *) { zovra::sys::SignalSystemEvent(); }
void GuiApplication::WaitEvent(Instance *) { Semaphore::Wait(systemRecord.eventSemaphore); }

void GuiApplication::PauseNetworkEvents(Instance *) {
  if (zovra::net::network.networkInitialized) Mutex::Wait(zovra::net::network.processMutex);
}

void GuiApplication::ResumeNetworkEvents(Instance *) {
  if (zovra::net::network.networkInitialized) Mutex::Release(zovra::net::network.processMutex);
}

void GuiApplication::Describe(ClassBuilder<GuiApplication> & c) {
  using zovra::com::privateAccess;
  c.Member("waitMutex", "zovra::sys::Mutex", &Data::waitMutex, privateAccess);
  c.Member("waiting", "bool", &Data::waiting, privateAccess);
  c.Member("lockMutex", "zovra::sys::Mutex", &Data::lockMutex, privateAccess);
  c.Member("mainThread", "int64", &Data::mainThread, privateAccess);
  c.Member("appName", "char *", &Data::appName, privateAccess);
  c.Method("void Lock(void)", Lock);
  c.Method("void Unlock(void)", Unlock);
  c.Method("void SignalEvent(void)", SignalEvent);
  c.Method("void WaitEvent(void)", WaitEvent);
  c.Method("void PauseNetworkEvents(void)", PauseNetworkEvents);
  c.Method("void ResumeNetworkEvents(void)", ResumeNetworkEvents);
  c.Method("bool ProcessNetworkEvents(void)", ProcessNetworkEvents);
  c.Method("void WaitNetworkEvent(void)", WaitNetworkEvent);
  c.Method("bool ProcessFileNotifications(void)", ProcessFileNotifications);
  c.Property<nullptr, GuiApplication_GetAppName>(appName);
}

bool RegisterGuiApplicationModule(Module * module) {
  return zovra::com::RegisterRuntimeClass<GuiApplication>(module) != nullptr;
}

}  // namespace zovra::gui
