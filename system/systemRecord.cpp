/* The global system record, the signal that wakes the GUI thread and the making of the
   file-monitor mutex. */
#include "system/systemRecord.h"

#include "system/mutex.h"
#include "system/semaphore.h"
#include "system/win32.h"

namespace zovra::sys {

SystemRecord systemRecord = {};

void SignalSystemEvent() { Semaphore::Release(systemRecord.eventSemaphore); }

void * FileMonitorMutex() {
  void * mutex = systemRecord.fileMonitorMutex;
  if (mutex) return mutex;
  void * made = Mutex::New();
  if (!made) return nullptr;
  /* Two threads may start their first monitors at once: the first mutex installed wins. */
  void * installed = InterlockedCompareExchangePointer(&systemRecord.fileMonitorMutex, made, nullptr);
  if (installed) {
    Mutex::DeleteBlock(made);
    return installed;
  }
  return made;
}

}  // namespace zovra::sys
