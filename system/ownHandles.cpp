/* Starting a child with an explicit handle list. */
#include "system/ownHandles.h"

#include <initializer_list>

#include "object/memory/memory.h"

namespace zovra::sys {

// Starts a child that inherits only the distinct, non-null standard handles of `startup`, passed
// through a one-entry attribute list that is freed before returning. With no handle set, the child
// inherits nothing and gets plain startup info. The last error is kept across cleanup.
bool CreateProcessWithOwnHandles(wchar_t * commandLine, DWORD flags, void * environment, const STARTUPINFOW & startup,
                                 PROCESS_INFORMATION & info) {
  /* The list names each handle once: a child's output and error are often one handle. */
  HANDLE handles[3];
  DWORD count = 0;
  for (HANDLE h : {startup.hStdInput, startup.hStdOutput, startup.hStdError}) {
    // A null handle counts as already listed and is skipped: with input null and output and error
    // both H, count ends at 1.
    bool listed = !h;
    for (DWORD i = 0; i < count && !listed; i++) listed = handles[i] == h;
    if (!listed) handles[count++] = h;
  }

  SIZE_T size = 0;
  // This first call only reports the size the list needs; its failure is expected and ignored.
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  auto * attributes = static_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(eSystem_New0((unsigned)size));
  if (!attributes) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  const bool initialized = InitializeProcThreadAttributeList(attributes, 1, 0, &size);
  bool ok = initialized && (!count || UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                                                handles, count * sizeof(HANDLE), nullptr, nullptr));
  if (ok) {
    STARTUPINFOEXW extended{};
    extended.StartupInfo = startup;
    // cb must match whether EXTENDED_STARTUPINFO_PRESENT is passed.
    extended.StartupInfo.cb = count ? sizeof extended : sizeof extended.StartupInfo;
    extended.lpAttributeList = count ? attributes : nullptr;
    ok = CreateProcessW(nullptr, commandLine, nullptr, nullptr, count > 0,
                        flags | (count ? EXTENDED_STARTUPINFO_PRESENT : 0), environment, nullptr, &extended.StartupInfo,
                        &info);
  }
  // Read before cleanup, whose calls may overwrite it.
  const DWORD error = GetLastError();
  if (initialized) DeleteProcThreadAttributeList(attributes);
  eSystem_Delete(attributes);
  SetLastError(error);
  return ok;
}

}  // namespace zovra::sys
