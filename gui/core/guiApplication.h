/* GuiApplication: the application class of every program that shows windows.
 *
 * What exists of it so far is its meeting point with the network layer and the other threads:
 * the application lock, the GUI thread's event semaphore and the signal that ends the GUI
 * thread's wait, and the network dispatch pass that runs the callbacks of shared sockets and
 * services on the GUI thread. The network thread and the connect threads wake the GUI thread
 * through the system record's event semaphore (SignalSystemEvent), which this class creates and
 * destroys. The file monitor thread wakes it the same way, and ProcessFileNotifications delivers
 * the monitors' notifications on the GUI thread. The windows, the driver and the main loop come
 * later.
 *
 * The program's Application instance becomes a GuiApplication by evolving into an application
 * class derived from it; the first GuiApplication constructed is `guiApp`.
 */
#pragma once

#include "object/form/runtime.h"

namespace zovra::gui {

struct GuiApplication : RuntimeClass<GuiApplication> {
  static constexpr ClassDeclaration declaration{"zovra::gui::GuiApplication", "zovra::com::Application",
                                                zovra::com::normalClass, zovra::com::publicAccess};
  struct Data {
    void * waitMutex; /* Mutex held by the GUI thread for the whole of its sleep */
    bool32 waiting;   /* the GUI thread sleeps */
    void * lockMutex; /* Mutex: the application lock */
    int64 mainThread; /* the thread that constructed the application */
    char * appName;   /* the name in the error log's box caption and debugger line; owned */
  };

  /* Get only. */
  static inline PropertyRef<const char *> appName{"appName", "char *"};

  /* Take and release the application lock (recursive). */
  static void Lock(Instance * self);
  static void Unlock(Instance * self);
  /* Releases the GUI semaphore once; callable from any thread. */
  static void SignalEvent(Instance * self);
  /* Waits on the GUI semaphore. */
  static void WaitEvent(Instance * self);
  /* Keep dispatch passes out until the matching Resume (the network's processMutex); nothing
     when the network layer is down. */
  static void PauseNetworkEvents(Instance * self);
  static void ResumeNetworkEvents(Instance * self);
  /* One dispatch pass of the network events, on the GUI thread; true when anything was
     dispatched. False at once when the network layer is down. */
  static bool ProcessNetworkEvents(Instance * self);
  /* Blocks the calling thread until a dispatch pass next dispatches something. On the thread that
     brought the network up it waits on the GUI semaphore instead. The caller holds the processing
     lock (PauseNetworkEvents). */
  static void WaitNetworkEvent(Instance * self);
  /* One pass over the file monitors' queued notifications, on the GUI thread: each goes to its
     monitor's OnFileNotify or OnDirNotify on the monitor's userData; a false answer stops the
     monitor. True when any was delivered; false at once when a pass already runs further up
     this thread's stack. */
  static bool ProcessFileNotifications(Instance * self);

  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<GuiApplication> & c);
};

/* The first GuiApplication constructed, while it exists; null otherwise. */
extern Instance * guiApp;

/* Registers zovra::gui::GuiApplication into `module`. */
bool RegisterGuiApplicationModule(Module * module);

}  // namespace zovra::gui
