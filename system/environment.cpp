/* Environment variables and the working directory: thin wide-call wrappers.
 *
 * GetWorkingDir gives the empty string rather than a cut path when the directory does not fit:
 * a cut path names another directory.
 */
#include "system/environment.h"

#include <cstring>

#include "object/memory/memory.h"
#include "object/registry/registry.h"
#include "system/wideText.h"
#include "system/win32.h"

namespace zovra::sys {

/* The longest value GetEnvironment reads, in UTF-16 units with its terminator. */
constexpr DWORD ENVIRONMENT_UNITS = 2048;

char * GetEnvironment(const char * envName, char * envValue, int max) {
  if (!envValue || max <= 0) return envValue;
  envValue[0] = 0;
  WideText name(envName);
  if (!name) return envValue;
  wchar_t value[ENVIRONMENT_UNITS];
  DWORD length = GetEnvironmentVariableW(name.get(), value, ENVIRONMENT_UNITS);
  if (length == 0 || length >= ENVIRONMENT_UNITS) return envValue;
  ToUTF8(value, envValue, max);
  return envValue;
}

void SetEnvironment(const char * envName, const char * envValue) {
  WideText name(envName), value(envValue ? envValue : "");
  if (name && value) SetEnvironmentVariableW(name.get(), value.get());
}

void UnsetEnvironment(const char * envName) {
  WideText name(envName);
  if (name) SetEnvironmentVariableW(name.get(), nullptr);
}

char * GetWorkingDir(char * buf, int size) {
  if (!buf || size <= 0) return buf;
  buf[0] = 0;
  wchar_t * wide = static_cast<wchar_t *>(eSystem_New((uint)size * sizeof(wchar_t)));
  if (!wide) return buf;
  DWORD length = GetCurrentDirectoryW((DWORD)size, wide);
  if (length > 0 && length < (DWORD)size) {
    /* A path cut to fit the bytes would name another directory. */
    char * whole = static_cast<char *>(eSystem_New((uint)length * 3 + 1));
    if (whole) {
      ToUTF8(wide, whole, (int)length * 3 + 1);
      if (strlen(whole) < (size_t)size) strcpy(buf, whole);
      eSystem_Delete(whole);
    }
  }
  eSystem_Delete(wide);
  return buf;
}

bool ChangeWorkingDir(const char * buf) {
  WideText path(buf);
  return path && SetCurrentDirectoryW(path.get());
}

/* ORDER the environment functions. */
static const struct {
  const char * name;
  const char * prototype;
  void * function;
} functions[] = {
    {"zovra::sys::GetEnvironment", "char * GetEnvironment(char * envName, char * envValue, int max)",
     zovra::com::AsEntry(GetEnvironment)},
    {"zovra::sys::SetEnvironment", "void SetEnvironment(char * envName, char * envValue)",
     zovra::com::AsEntry(SetEnvironment)},
    {"zovra::sys::UnsetEnvironment", "void UnsetEnvironment(char * envName)", zovra::com::AsEntry(UnsetEnvironment)},
    {"zovra::sys::GetWorkingDir", "char * GetWorkingDir(char * buf, int size)", zovra::com::AsEntry(GetWorkingDir)},
    {"zovra::sys::ChangeWorkingDir", "bool ChangeWorkingDir(char * buf)", zovra::com::AsEntry(ChangeWorkingDir)},
};

bool RegisterEnvironmentFunctions(Module * module) {
  bool ok = true;
  for (const auto & f : functions)
    ok = zovra::com::PublishFunction(f.name, f.prototype, f.function, module, zovra::com::baseSystemAccess) && ok;
  return ok;
}

}  // namespace zovra::sys
