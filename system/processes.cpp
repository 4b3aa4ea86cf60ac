/* Execute, ExecuteEnv and ShellOpen.
 *
 * Execute's child inherits no handle: a program started to run on its own must not keep this
 * process's sockets, pipes or files open after we close them. ShellOpen starts the shell in the
 * folder of the unquoted name (a document's programs look for their files there); an address has
 * no folder.
 */
#include "system/processes.h"

#include <cctype>
#include <cstdarg>
#include <cstring>

#include "object/memory/memory.h"
#include "object/text/pathUtilities.h"
#include "object/registry/registry.h"
#include "system/dualPipe.h"
#include "system/wideText.h"
#include "system/win32.h"

#include <shellapi.h>

namespace zovra::sys {

/* Command lines of Execute: 4099 characters and the terminator. */
constexpr int COMMAND_SIZE = 4100;
/* Names of ShellOpen: 4098 characters and the terminator. */
constexpr int SHELL_NAME_SIZE = 4099;

static bool Start(const char * env, const char * commandLine) {
  WideText line(commandLine);
  wchar_t * environment = WideEnvironmentBlock(env);
  bool ok = false;
  if (line && (!env || environment)) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    DWORD flags = CREATE_NEW_CONSOLE | (environment ? CREATE_UNICODE_ENVIRONMENT : 0);
    ok = CreateProcessW(nullptr, const_cast<wchar_t *>(line.get()), nullptr, nullptr, FALSE, flags, environment,
                        nullptr, &startup, &info);
    if (ok) {
      CloseHandle(info.hThread);
      CloseHandle(info.hProcess);
    }
  }
  eSystem_Delete(environment);
  return ok;
}

/* `format` into `text` of `size` bytes, terminated even when cut. */
static void FormatText(char * text, int size, const char * format, va_list args) ZOVRA_PRINTF_FORMAT(3, 0);
static void FormatText(char * text, int size, const char * format, va_list args) {
  zovra::com::Vsnprintf(text, (uintsize)size - 1, format, args);
  text[size - 1] = 0;
}

/* Starts the command `format` makes with `args`, with `env` or the program's environment. */
static bool StartFormatted(const char * env, const char * format, va_list args) ZOVRA_PRINTF_FORMAT(2, 0);
static bool StartFormatted(const char * env, const char * format, va_list args) {
  if (!format) return false;
  char * text = static_cast<char *>(eSystem_New(COMMAND_SIZE));
  if (!text) return false;
  FormatText(text, COMMAND_SIZE, format, args);
  bool ok = Start(env, text);
  eSystem_Delete(text);
  return ok;
}

bool Execute(const char * command, ...) {
  va_list args;
  va_start(args, command);
  const bool ok = StartFormatted(nullptr, command, args);
  va_end(args);
  return ok;
}

bool ExecuteEnv(const char * env, const char * command, ...) {
  va_list args;
  va_start(args, command);
  const bool ok = StartFormatted(env, command, args);
  va_end(args);
  return ok;
}

/* An address ("http://...", "mailto:...") begins with a scheme of two or more characters and a
   colon; a drive ("C:") has one letter. */
static bool IsAddress(const char * name) {
  int n = 0;
  while (isalnum((unsigned char)name[n]) || name[n] == '+' || name[n] == '-' || name[n] == '.') n++;
  return n >= 2 && name[n] == ':' && isalpha((unsigned char)name[0]);
}

bool ShellOpen(const char * fileName, ...) {
  if (!fileName) return false;
  char * name = static_cast<char *>(eSystem_New(SHELL_NAME_SIZE));
  char * quoted = static_cast<char *>(eSystem_New(SHELL_NAME_SIZE + 2));
  bool ok = false;
  if (name && quoted) {
    va_list args;
    va_start(args, fileName);
    FormatText(name, SHELL_NAME_SIZE, fileName, args);
    va_end(args);
    quoted[0] = '"';
    strcpy(quoted + 1, name);
    strcat(quoted, "\"");
    char folder[MAX_LOCATION] = "";
    if (!IsAddress(name) && strlen(name) < MAX_LOCATION) StripLastDirectory(name, folder);
    WideText wideName(quoted), wideFolder(folder);
    if (wideName && wideFolder) {
      HINSTANCE result = ShellExecuteW(nullptr, nullptr, wideName.get(), nullptr,
                                       folder[0] ? wideFolder.get() : nullptr, SW_SHOWNORMAL);
      ok = (intptr_t)result > 32;
    }
  }
  eSystem_Delete(name);
  eSystem_Delete(quoted);
  return ok;
}

/* ORDER the process functions. */
static const struct {
  const char * name;
  const char * prototype;
  void * function;
} functions[] = {
    {"zovra::sys::Execute", "bool Execute(char * command, ...)", zovra::com::AsEntry(Execute)},
    {"zovra::sys::ExecuteEnv", "bool ExecuteEnv(char * env, char * command, ...)", zovra::com::AsEntry(ExecuteEnv)},
    {"zovra::sys::ShellOpen", "bool ShellOpen(char * fileName, ...)", zovra::com::AsEntry(ShellOpen)},
};

bool RegisterProcessFunctions(Module * module) {
  bool ok = true;
  for (const auto & f : functions)
    ok = zovra::com::PublishFunction(f.name, f.prototype, f.function, module, zovra::com::baseSystemAccess) && ok;
  return ok;
}

}  // namespace zovra::sys
