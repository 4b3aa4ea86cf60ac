/* The global system record: the state the system services share across threads.
 *
 * Only the fields that the GUI application and the network layer use exist yet: the GUI thread's
 * event semaphore and the file-monitor mutex. Both are made by the GUI application's construction
 * and destroyed by its destruction; until then they are null, so a signal goes nowhere and
 * file-monitor locking does nothing. The error log and the file monitor add their own fields here.
 */
#pragma once

namespace zovra::sys {

struct SystemRecord {
  void * eventSemaphore;   /* Semaphore the GUI thread waits on between passes; null without a GUI */
  void * fileMonitorMutex; /* Mutex guarding the file monitors; null without a GUI */
};

/* The one system record, all zero at start. */
extern SystemRecord systemRecord;

/* Wakes the GUI thread: releases the event semaphore once when it exists (its maximum is 1, so
   several signals before a wait wake it once). Callable from any thread. */
void SignalSystemEvent();

}  // namespace zovra::sys
