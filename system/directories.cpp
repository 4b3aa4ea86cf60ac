/* Directories and files: the path walk of MakeDir and RemoveDir, and thin wide-call wrappers.
 *
 * The walk builds the location level by level in a MAX_LOCATION buffer: the root part first (a
 * drive "C:", a share's "\\", or one separator), then each component (at most MAX_FILENAME - 1
 * characters kept; the rest of a longer one is skipped), joined with backslashes. A path that does
 * not fit the buffer ends the walk where it stops fitting.
 */
#include "system/directories.h"

#include <cstring>

#include "object/text/pathUtilities.h"
#include "object/registry/registry.h"
#include "system/fileOpen.h"
#include "system/wideText.h"
#include "system/win32.h"

namespace zovra::sys {

static bool IsSeparator(char c) { return c == '/' || c == '\\'; }

/* Calls `visit` with each level of `path`, root down; stops early when visit answers false. */
template <typename Visit>
static void WalkPath(const char * path, Visit visit) {
  char location[MAX_LOCATION];
  int length = 0;
  if (path[0] && (path[1] == ':' || (path[0] == '\\' && path[1] == '\\')))
    length = 2;
  else if (IsSeparator(path[0]))
    length = 1;
  memcpy(location, path, length);
  location[length] = 0;
  const char * p = path + length;
  for (;;) {
    while (IsSeparator(*p)) p++;
    if (!*p) return;
    const char * end = p;
    while (*end && !IsSeparator(*end)) end++;
    int componentLength = (int)(end - p);
    if (componentLength > MAX_FILENAME - 1) componentLength = MAX_FILENAME - 1;
    bool separator = length && !IsSeparator(location[length - 1]);
    if (length + separator + componentLength >= MAX_LOCATION) return;
    if (separator) location[length++] = '\\';
    memcpy(location + length, p, componentLength);
    length += componentLength;
    location[length] = 0;
    if (!visit(location)) return;
    p = end;
  }
}

bool MakeDir(const char * path) {
  if (!path) return false;
  bool result = false;
  WalkPath(path, [&](const char * location) {
    if (FileExists(location) != FileAttrib::isDirectory) {
      WideText name(location);
      result = name && CreateDirectoryW(name.get(), nullptr);
    }
    return true;
  });
  return result;
}

bool RemoveDir(const char * path) {
  if (!path) return false;
  bool lastRemoved = false;
  WalkPath(path, [&](const char * location) {
    lastRemoved = false;
    if (FileExists(location) == FileAttrib::isDirectory) {
      WideText name(location);
      lastRemoved = name && RemoveDirectoryW(name.get());
    }
    return true;
  });
  return lastRemoved;
}

bool DeleteFile(const char * fileName) {
  WideText name(fileName);
  return name && DeleteFileW(name.get());
}

bool RenameFile(const char * oldName, const char * newName) {
  WideText from(oldName), to(newName);
  return from && to && MoveFileExW(from.get(), to.get(), 0);
}

bool MoveFile(const char * source, const char * dest) {
  WideText from(source), to(dest);
  return from && to && MoveFileExW(from.get(), to.get(), MOVEFILE_COPY_ALLOWED);
}

void GetFreeSpace(const char * path, FileSize64 * size) {
  if (!size) return;
  *size = 0;
  WideText name(path);
  ULARGE_INTEGER available;
  if ((!path || name) && GetDiskFreeSpaceExW(name.get(), &available, nullptr, nullptr)) *size = available.QuadPart;
}

/* ORDER the functions of this module. */
static const struct {
  const char * name;
  const char * prototype;
  void * function;
} functions[] = {
    {"zovra::sys::MakeDir", "bool MakeDir(char * path)", zovra::com::AsEntry(MakeDir)},
    {"zovra::sys::RemoveDir", "bool RemoveDir(char * path)", zovra::com::AsEntry(RemoveDir)},
    {"zovra::sys::DeleteFile", "bool DeleteFile(char * fileName)", zovra::com::AsEntry(DeleteFile)},
    {"zovra::sys::RenameFile", "bool RenameFile(char * oldName, char * newName)", zovra::com::AsEntry(RenameFile)},
    {"zovra::sys::MoveFile", "bool MoveFile(char * source, char * dest)", zovra::com::AsEntry(MoveFile)},
    {"zovra::sys::GetFreeSpace", "void GetFreeSpace(char * path, zovra::sys::FileSize64 * size)",
     zovra::com::AsEntry(GetFreeSpace)},
};

bool RegisterDirectoriesModule(Module * module) {
  bool ok = true;
  for (const auto & f : functions)
    ok = zovra::com::PublishFunction(f.name, f.prototype, f.function, module, zovra::com::baseSystemAccess) && ok;
  return ok;
}

}  // namespace zovra::sys
