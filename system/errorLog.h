/* The error log: a severity-levelled error code, a logging mode that decides where log text goes,
 * and the last error.
 *
 * Log text goes, by mode, nowhere, to standard output or standard error, to the debugger, appended
 * to a log file, or into one shared 102500-byte buffer that DumpErrors shows in a message box
 * (msgBox) or writes to standard output (buffer). Log, Logf, DumpErrors and SetLoggingMode take one
 * lock, so lines logged by several threads stay whole. Text that no longer fits the buffer is cut;
 * text for a log file that cannot be opened goes to standard error instead of being lost.
 *
 * The state lives in the system record (system/systemRecord.h). The message box and the debugger
 * output go through replaceable functions so that tests can see them.
 */
#pragma once

#include "object/text/cUtilities.h"
#include "object/form/runtime.h"

namespace zovra::sys {

/* ORDER LoggingMode: the registered values (LoggingModeClass). */
enum class LoggingMode : int32_t {
  noLogging = 0,
  stdOut = 1,
  stdErr = 2,
  debug = 3,
  logFile = 4,
  msgBox = 5,
  buffer = 6
};
/* ORDER ErrorLevel */
enum class ErrorLevel : int32_t { veryFatal = 0, fatal = 1, major = 2, minor = 3 };

/* A code (12 bits) and its level (2 bits above it); 0 is no error. */
typedef uint32 ErrorCode;
constexpr ErrorCode MakeErrorCode(uint32 code, ErrorLevel level) {
  return (code & 0xFFFu) | (((uint32)level & 3u) << 12);
}

/* The system's own codes, level veryFatal. ORDER SysErrorCode: the message table's order. */
enum SysErrorCode : uint32 {
  allocationFailed = 1,
  nameInexistant = 2,
  nameExists = 3,
  missingLibrary = 4,
  fileNotFound = 5,
  writeFailed = 6,
};

/* The size of the collected-text buffer, its terminator included. */
constexpr int ERROR_BUFFER_SIZE = 102500;

struct LoggingModeClass : RuntimeClass<LoggingModeClass> {
  static constexpr ClassDeclaration declaration{"zovra::sys::LoggingMode", "", enumClass, publicAccess};
  static constexpr EnumEntry values[] = {{"noLogging", 0}, {"stdOut", 1}, {"stdErr", 2}, {"debug", 3},
                                         {"logFile", 4},   {"msgBox", 5}, {"buffer", 6}};
};
struct ErrorLevelClass : RuntimeClass<ErrorLevelClass> {
  static constexpr ClassDeclaration declaration{"zovra::sys::ErrorLevel", "", enumClass, publicAccess};
  static constexpr EnumEntry values[] = {{"veryFatal", 0}, {"fatal", 1}, {"major", 2}, {"minor", 3}};
};
struct ErrorCodeClass : RuntimeClass<ErrorCodeClass> {
  static constexpr ClassDeclaration declaration{"zovra::sys::ErrorCode", "uint", bitClass, publicAccess};
  static constexpr BitField bits[] = {{"code", "uint", 12, 0}, {"level", "zovra::sys::ErrorLevel", 2, 12}};
};
struct SysErrorCodeClass : RuntimeClass<SysErrorCodeClass> {
  static constexpr ClassDeclaration declaration{"zovra::sys::SysErrorCode", "zovra::sys::ErrorCode", enumClass,
                                                publicAccess};
  static constexpr EnumEntry values[] = {{"allocationFailed", 1}, {"nameInexistant", 2}, {"nameExists", 3},
                                         {"missingLibrary", 4},   {"fileNotFound", 5},   {"writeFailed", 6}};
};

/* Sets the mode. logFile: `where` is the file name, which is created or emptied; a name of
   MAX_LOCATION bytes or more is refused and the mode stays as it was. msgBox, buffer: the buffer is
   made when missing, and emptied. debug: announces the log on the debugger output. noLogging:
   DumpErrors(true), then the buffer is freed. */
void SetLoggingMode(LoggingMode mode, const void * where);
/* Sends `text` where the mode says. */
void Log(const char * text);
/* Formats into MAX_F_STRING bytes (longer text is cut), then Log. */
void Logf(const char * format, ...) ZOVRA_PRINTF_FORMAT(1, 2);
/* Logs "System Error [level]: text (details).\n" when the code's level is within the error level;
   records the code in every case. A code past the message table logs "Unknown error". */
void LogErrorCode(ErrorCode errorCode, const char * details);
/* The same with an enumeration's own message table: the text of a code is texts[code], "Unknown
   error" past the table's `count` entries or for a null entry. */
void LogErrorCodeWithTexts(ErrorCode errorCode, const char * details, const char * const * texts, int count);
/* With `display`, shows the collected text (message box; standard output in mode buffer); then
   empties the buffer. Nothing without collected text. */
void DumpErrors(bool display);
uint GetLastErrorCode();
void ResetError();
void SetErrorLevel(ErrorLevel level);

/* The application name of the message-box caption and the debugger line; null goes back to the
   default. The GUI application installs its appName, which must stay valid until replaced. */
void SetLogApplicationName(const char * name);

/* Where a message box and debugger text go; null goes back to the system's MessageBoxW and
   OutputDebugStringW. For tests. */
typedef void (*LogBoxOutput)(const wchar_t * text, const wchar_t * caption);
typedef void (*LogDebugOutput)(const wchar_t * text);
void SetLogOutputs(LogBoxOutput box, LogDebugOutput debug);

/* Registers the log's classes and functions. Part of RegisterSystemModule (system/systemModule.h). */
bool RegisterErrorLog(Module * module);

}  // namespace zovra::sys
