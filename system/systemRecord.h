/* The global system record: the state the system services share across threads.
 *
 * The error log's mode, buffer, file name, last code and level; the GUI thread's event semaphore;
 * and the file monitors' list, mutex, thread and end flag. The event semaphore is made and
 * destroyed by the GUI application; until it exists a signal goes nowhere. The file-monitor mutex
 * exists whenever monitors do: the first monitor to start makes it when no GUI application has.
 */
#pragma once

#include "object/containers/oldList.h"
#include "object/text/pathUtilities.h"
#include "object/form/runtime.h"

namespace zovra::sys {

struct SystemRecord {
  int32_t errorLoggingMode;                 /* LoggingMode: where log text goes; noLogging at start */
  char * errorBuffer;                       /* the collected text in the modes msgBox and buffer; else null */
  int32_t errorBufferSize;                  /* allocated size of errorBuffer, 0 without one */
  char logFile[MAX_LOCATION];               /* file name of the logFile mode */
  uint32_t lastErrorCode;                   /* ErrorCode: the last code given to LogErrorCode */
  int32_t errorLevel;                       /* ErrorLevel: the highest level logged; veryFatal at start */
  void * eventSemaphore;                    /* Semaphore the GUI thread waits on between passes; null without a GUI */
  OldList fileMonitors;                     /* the active FileMonitors (and those leaving after a delivery) */
  void * fileMonitorMutex;                  /* Mutex guarding the monitors; made by the first that needs it */
  zovra::com::Instance * fileMonitorThread; /* the MonitorThread, once a monitor has started */
  bool32 systemTerminate;                   /* asks the monitor thread to end */
};

/* The one system record, all zero at start. */
extern SystemRecord systemRecord;

/* Wakes the GUI thread: releases the event semaphore once when it exists (its maximum is 1, so
   several signals before a wait wake it once). Callable from any thread. */
void SignalSystemEvent();

/* The file-monitor mutex, made on first use from any thread (only one is ever installed); null
   only when no Mutex can be made. */
void * FileMonitorMutex();

}  // namespace zovra::sys
