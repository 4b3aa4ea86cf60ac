/* The System module's register function: its parts register themselves in order. */
#include "system/systemModule.h"

#include "system/environment.h"
#include "system/errorLog.h"
#include "system/processes.h"
#include "system/systemRecord.h"

namespace zovra::sys {

namespace {

/* The system record as a run-time struct, for the tools that show the runtime's state. */
struct SystemClass : RuntimeClass<SystemClass> {
  static constexpr ClassDeclaration declaration{"zovra::sys::System", "", structClass, zovra::com::privateAccess};
  using Data = SystemRecord;
  static void Describe(ClassBuilder<SystemClass> & c) {
    c.Member("errorLoggingMode", "zovra::sys::LoggingMode", &Data::errorLoggingMode);
    c.Member("errorBuffer", "char *", &Data::errorBuffer);
    c.Member("errorBufferSize", "int", &Data::errorBufferSize);
    c.Member("logFile", "char[797]", &Data::logFile);
    c.Member("lastErrorCode", "zovra::sys::ErrorCode", &Data::lastErrorCode);
    c.Member("errorLevel", "zovra::sys::ErrorLevel", &Data::errorLevel);
    c.Member("eventSemaphore", "zovra::sys::Semaphore", &Data::eventSemaphore);
    c.Member("fileMonitors", "zovra::sys::OldList", &Data::fileMonitors);
    c.Member("fileMonitorMutex", "zovra::sys::Mutex", &Data::fileMonitorMutex);
    c.Member("fileMonitorThread", "zovra::sys::Thread", &Data::fileMonitorThread);
    c.Member("systemTerminate", "bool", &Data::systemTerminate);
  }
};
static_assert(zovra::sys::MAX_LOCATION == 797, "the logFile member's registered type");

}  // namespace

bool RegisterSystemModule(Module * module) {
  /* ORDER System module parts */
  bool ok = RegisterErrorLog(module);
  ok = RegisterRuntimeClass<SystemClass>(module) != nullptr && ok;
  ok = RegisterEnvironmentFunctions(module) && ok;
  ok = RegisterProcessFunctions(module) && ok;
  return ok;
}

}  // namespace zovra::sys
