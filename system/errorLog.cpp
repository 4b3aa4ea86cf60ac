/* The error log: where log text goes, the collected-text buffer and the message table.
 *
 * One recursive lock guards the mode, the buffer and the file name: SetLoggingMode(noLogging)
 * dumps the buffer while it holds the lock, and a message box shown by DumpErrors keeps other
 * threads' Log calls waiting rather than letting them write into a buffer being shown.
 */
#include "system/errorLog.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "object/memory/memory.h"
#include "object/registry/registry.h"
#include "system/fileOpen.h"
#include "system/systemRecord.h"
#include "system/wideText.h"
#include "system/win32.h"

namespace zovra::sys {

/* ORDER SysErrorCode: indexed by the code field. */
static const char * const systemMessages[] = {
    "No error",
    "Memory allocation failed",
    "Inexistant string identifier specified",
    "Identic string identifier already exists",
    "Shared library loading failed",
    "File not found",
    "Couldn't write to file",
};
static const char unknownError[] = "Unknown error";
static const char defaultApplicationName[] = "ZOVRA Application";

static std::recursive_mutex logLock;
static const char * applicationName;

static void SystemBox(const wchar_t * text, const wchar_t * caption) {
  MessageBoxW(nullptr, text, caption, MB_OK | MB_ICONWARNING);
}
static void SystemDebugOutput(const wchar_t * text) { OutputDebugStringW(text); }

static LogBoxOutput boxOutput = SystemBox;
static LogDebugOutput debugOutput = SystemDebugOutput;

void SetLogOutputs(LogBoxOutput box, LogDebugOutput debug) {
  std::lock_guard<std::recursive_mutex> guard(logLock);
  boxOutput = box ? box : SystemBox;
  debugOutput = debug ? debug : SystemDebugOutput;
}

void SetLogApplicationName(const char * name) {
  std::lock_guard<std::recursive_mutex> guard(logLock);
  applicationName = name;
}

static const char * ApplicationName() { return applicationName ? applicationName : defaultApplicationName; }

static void ToDebugger(const char * text) {
  WideText wide(text);
  if (wide) debugOutput(wide.get());
}

static void ToStream(FILE * stream, const char * text) {
  fputs(text, stream);
  fflush(stream);
}

/* Appends what fits of `text` to the buffer; the rest is cut. */
static void ToBuffer(const char * text) {
  SystemRecord & s = systemRecord;
  if (!s.errorBuffer) return;
  size_t used = strlen(s.errorBuffer);
  size_t room = (size_t)s.errorBufferSize - 1 - used;
  size_t length = strlen(text);
  if (length > room) length = room;
  memcpy(s.errorBuffer + used, text, length);
  s.errorBuffer[used + length] = 0;
}

static void ToLogFile(const char * text) {
  // The log file is opened in append mode for each piece of text rather than kept open. When it
  // cannot be opened, the text goes to standard error.
  Instance * file = FileOpen(systemRecord.logFile, FileOpenMode::append);
  if (!file) {
    ToStream(stderr, text);
    return;
  }
  eInstance_IncRef(file);
  File::Puts(file, text);
  eInstance_DecRef(file);
}

void Log(const char * text) {
  if (!text) return;
  std::lock_guard<std::recursive_mutex> guard(logLock);
  // msgBox and buffer collect text the same way; they differ only when DumpErrors shows it.
  // noLogging and any value outside the enumeration drop the text.
  switch ((LoggingMode)systemRecord.errorLoggingMode) {
  case LoggingMode::stdOut: ToStream(stdout, text); break;
  case LoggingMode::stdErr: ToStream(stderr, text); break;
  case LoggingMode::debug: ToDebugger(text); break;
  case LoggingMode::logFile: ToLogFile(text); break;
  case LoggingMode::msgBox:
  case LoggingMode::buffer: ToBuffer(text); break;
  default: break;
  }
}

void Logf(const char * format, ...) {
  if (!format) return;
  char text[MAX_F_STRING];
  va_list args;
  va_start(args, format);
  /* Vsnprintf leaves a cut text unterminated. */
  zovra::com::Vsnprintf(text, sizeof text - 1, format, args);
  va_end(args);
  text[sizeof text - 1] = 0;
  Log(text);
}

void LogErrorCodeWithTexts(ErrorCode errorCode, const char * details, const char * const * texts, int count) {
  // The code is the low 12 bits and the level the next 2; higher bits are ignored. Example:
  // MakeErrorCode(5, major) is 0x2005, giving code 5 ("File not found") and level 2.
  const uint32 code = errorCode & 0xFFFu;
  const int level = (int)((errorCode >> 12) & 3u);
  const char * text = texts && code < (uint32)count && texts[code] ? texts[code] : unknownError;
  // Lower levels are more severe, so an error level of major (2) logs veryFatal, fatal and major
  // codes and skips minor ones.
  if (level <= systemRecord.errorLevel) {
    if (details)
      Logf("System Error [%d]: %s (%s).\n", level, text, details);
    else
      Logf("System Error [%d]: %s.\n", level, text);
  }
  // The code is recorded even when its level filtered out the message.
  systemRecord.lastErrorCode = errorCode;
}

void LogErrorCode(ErrorCode errorCode, const char * details) {
  LogErrorCodeWithTexts(errorCode, details, systemMessages, (int)(sizeof systemMessages / sizeof systemMessages[0]));
}

static void ShowBox(const char * text) {
  char caption[MAX_F_STRING];
  // The size passed is one short of the array, and the next line terminates it, as in Logf.
  zovra::com::Snprintf(caption, sizeof caption - 1, "%s - Error Log", ApplicationName());
  caption[sizeof caption - 1] = 0;
  WideText wideText(text), wideCaption(caption);
  // If either text fails to convert to UTF-16, nothing is shown.
  if (wideText && wideCaption) boxOutput(wideText.get(), wideCaption.get());
}

void DumpErrors(bool display) {
  std::lock_guard<std::recursive_mutex> guard(logLock);
  char * buffer = systemRecord.errorBuffer;
  // The early return means an empty buffer never produces an empty message box.
  if (!buffer || !buffer[0]) return;
  if (display) {
    // Only mode buffer writes to standard output. Every other mode shows the box, including
    // noLogging when SetLoggingMode calls here, since it stores the new mode first.
    if ((LoggingMode)systemRecord.errorLoggingMode == LoggingMode::buffer)
      ToStream(stdout, buffer); /* the collected text is never a format */
    else
      ShowBox(buffer);
  }
  // The buffer is emptied even when display is false, so a call with false discards the collected
  // text.
  buffer[0] = 0;
}

void SetLoggingMode(LoggingMode mode, const void * where) {
  std::lock_guard<std::recursive_mutex> guard(logLock);
  SystemRecord & s = systemRecord;
  if (mode == LoggingMode::logFile) {
    const char * name = static_cast<const char *>(where);
    // This is checked before the mode is stored, so a refused name leaves both the mode and the
    // previous file name unchanged.
    if (!name || strlen(name) >= sizeof s.logFile) return;
    strcpy(s.logFile, name);
  }
  s.errorLoggingMode = (int32_t)mode;
  switch (mode) {
  case LoggingMode::logFile: {
    // Opening in write mode creates or empties the file. A failure is not reported; later Log
    // calls then fall back to standard error.
    Instance * file = FileOpen(s.logFile, FileOpenMode::write);
    if (file) {
      eInstance_IncRef(file);
      eInstance_DecRef(file);
    }
    break;
  }
  case LoggingMode::msgBox:
  case LoggingMode::buffer:
    // An existing buffer is kept when switching between msgBox and buffer, but it is emptied. If
    // allocation fails, the size stays 0 and ToBuffer drops text.
    if (!s.errorBuffer) {
      s.errorBuffer = static_cast<char *>(eSystem_New(ERROR_BUFFER_SIZE));
      s.errorBufferSize = s.errorBuffer ? ERROR_BUFFER_SIZE : 0;
    }
    if (s.errorBuffer) s.errorBuffer[0] = 0;
    break;
  case LoggingMode::debug:
    ToDebugger("\n");
    ToDebugger(ApplicationName());
    ToDebugger(" - Logging Errors...\n");
    break;
  case LoggingMode::noLogging:
    // DumpErrors takes logLock again on this thread, which is why the lock is recursive. The
    // buffer is freed only after it has been shown.
    DumpErrors(true);
    eSystem_Delete(s.errorBuffer);
    s.errorBuffer = nullptr;
    s.errorBufferSize = 0;
    break;
  default: break;
  }
}

uint GetLastErrorCode() { return systemRecord.lastErrorCode; }
void ResetError() { systemRecord.lastErrorCode = 0; }
void SetErrorLevel(ErrorLevel level) { systemRecord.errorLevel = (int32_t)level; }

/* ORDER the log's functions. */
static const struct {
  const char * name;
  const char * prototype;
  void * function;
} functions[] = {
    {"zovra::sys::SetLoggingMode", "void SetLoggingMode(zovra::sys::LoggingMode mode, void * where)",
     zovra::com::AsEntry(SetLoggingMode)},
    {"zovra::sys::Log", "void Log(char * text)", zovra::com::AsEntry(Log)},
    {"zovra::sys::Logf", "void Logf(char * format, ...)", zovra::com::AsEntry(Logf)},
    {"zovra::sys::LogErrorCode", "void LogErrorCode(zovra::sys::ErrorCode errorCode, char * details)",
     zovra::com::AsEntry(LogErrorCode)},
    {"zovra::sys::DumpErrors", "void DumpErrors(bool display)", zovra::com::AsEntry(DumpErrors)},
    {"zovra::sys::GetLastErrorCode", "uint GetLastErrorCode(void)", zovra::com::AsEntry(GetLastErrorCode)},
    {"zovra::sys::ResetError", "void ResetError(void)", zovra::com::AsEntry(ResetError)},
    {"zovra::sys::SetErrorLevel", "void SetErrorLevel(zovra::sys::ErrorLevel level)",
     zovra::com::AsEntry(SetErrorLevel)},
};

// Each result is combined as "call && ok", so every class and function is still registered after
// one fails; the result is false if any failed.
bool RegisterErrorLog(Module * module) {
  /* ORDER the log's classes */
  bool ok = RegisterRuntimeClass<LoggingModeClass>(module) != nullptr;
  ok = RegisterRuntimeClass<ErrorLevelClass>(module) != nullptr && ok;
  ok = RegisterRuntimeClass<ErrorCodeClass>(module) != nullptr && ok;
  ok = RegisterRuntimeClass<SysErrorCodeClass>(module) != nullptr && ok;
  // AllErrors stands for minor, the largest level number. Passing it to SetErrorLevel lets codes
  // of every level be logged.
  ok = zovra::com::PublishDefine("zovra::sys::AllErrors", "zovra::sys::ErrorLevel::Minor", module,
                                 zovra::com::publicAccess) &&
       ok;
  for (const auto & f : functions)
    ok = zovra::com::PublishFunction(f.name, f.prototype, f.function, module, zovra::com::baseSystemAccess) && ok;
  return ok;
}

}  // namespace zovra::sys
