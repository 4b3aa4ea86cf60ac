/* GuiApplication::ProcessFileNotifications: the GUI thread's delivery of the file monitors'
 * queued notifications.
 *
 * The pass holds the file-monitor mutex throughout (it is recursive: a callback may start or stop
 * monitors) and a reference on the monitor it delivers and on its successor, so neither can be
 * destroyed under it. A monitor stopped by a callback during its own delivery stays in the list,
 * marked, until the outermost pass ends; one stopped while it is the successor leaves the list at
 * once, so the walk then starts over from the first monitor (queues already delivered are empty,
 * so nothing is delivered twice).
 */
#include "gui/core/guiApplication.h"

#include "object/memory/memory.h"
#include "object/registry/registry.h"
#include "system/fileMonitor.h"
#include "system/mutex.h"
#include "system/systemRecord.h"

namespace zovra::gui {

using zovra::sys::FileMonitor;
using zovra::sys::FileNotify;
using zovra::sys::systemRecord;

/* Passes running on this thread: a handler that opens a modal loop gets no nested delivery. */
static thread_local int deliveryDepth;

/* Delivers the queue of one monitor; true when anything was delivered. */
static bool Deliver(Instance * monitor) {
  FileMonitor::Data * m = FileMonitor::Of(monitor);
  if (m->delivering || m->toBeReleased) return false;
  bool delivered = false;
  m->delivering = true;
  while (FileNotify * n = static_cast<FileNotify *>(m->notifications.first)) {
    m->notifications.Remove(n);
    if (m->active) {
      Instance * object = static_cast<Instance *>(m->userData);
      bool goOn = m->watchDirectory
                      ? FileMonitor::OnDirNotify.Through(monitor, object, n->action, n->fileName, n->param)
                      : FileMonitor::OnFileNotify.Through(monitor, object, n->action, n->param);
      if (!goOn) FileMonitor::StopMonitoring(monitor);
    }
    zovra::sys::FreeFileNotify(n);
    delivered = true;
  }
  m->delivering = false;
  return delivered;
}

/* Still linked in the list (active, or marked to leave it after a delivery). */
static bool InList(Instance * monitor) {
  FileMonitor::Data * m = FileMonitor::Of(monitor);
  return m->active || m->toBeReleased;
}

bool GuiApplication::ProcessFileNotifications(Instance *) {
  if (deliveryDepth > 0 || !FileMonitor::_class) return false;
  void * mutex = zovra::sys::FileMonitorMutex();
  zovra::sys::Mutex::Wait(mutex);
  deliveryDepth++;
  bool processed = false;
  zovra::sys::OldList & list = systemRecord.fileMonitors;
  Instance * monitor = static_cast<Instance *>(list.first);
  if (monitor) eInstance_IncRef(monitor);
  while (monitor) {
    Instance * next = FileMonitor::Of(monitor)->next;
    if (next) eInstance_IncRef(next);
    processed |= Deliver(monitor);
    eInstance_DecRef(monitor);
    if (!next) break;
    /* A next monitor nobody else holds goes with our reference, and one that left the list has no
       place in it: either way the walk starts over (delivered queues are empty by now), so the
       monitors after it are not left waiting for the next wake. Each restart for the first case
       destroys a monitor, so the restarts are bounded. */
    if (next->_refCount <= 1 || !InList(next)) {
      eInstance_DecRef(next);
      next = static_cast<Instance *>(list.first);
      if (next) eInstance_IncRef(next);
    }
    monitor = next;
  }
  if (--deliveryDepth == 0) {
    Instance * m = static_cast<Instance *>(list.first);
    while (m) {
      Instance * after = FileMonitor::Of(m)->next;
      FileMonitor::Data * d = FileMonitor::Of(m);
      if (d->toBeReleased && !d->delivering) zovra::sys::FileMonitor_FreeData(m);
      m = after;
    }
  }
  zovra::sys::Mutex::Release(mutex);
  return processed;
}

}  // namespace zovra::gui
