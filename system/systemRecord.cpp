/* The global system record and the signal that wakes the GUI thread. */
#include "system/systemRecord.h"

#include "system/semaphore.h"

namespace zovra::sys {

SystemRecord systemRecord = {};

void SignalSystemEvent() { Semaphore::Release(systemRecord.eventSemaphore); }

}  // namespace zovra::sys
