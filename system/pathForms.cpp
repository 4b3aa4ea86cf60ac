/* System path forms: the component walk of FileFixCase and its six conversions.
 *
 * Each component is looked up with FindFirstFileW on the path fixed so far joined with the
 * component; the entry found gives the stored case. Network names are fixed from the provider:
 * a server name is written lower case with a capital first letter, a share as the server lists
 * it. Components with wildcard characters are never looked up (a lookup would match some other
 * entry).
 */
#include "system/pathForms.h"

#include <cctype>
#include <cstring>

#include "object/memory/memory.h"
#include "object/text/pathUtilities.h"
#include "object/registry/registry.h"
#include "object/text/stringUtilities.h"
#include "system/fileOpen.h"
#include "system/wideText.h"
#include "system/win32.h"

#include <winnetwk.h>

namespace zovra::sys {

static const wchar_t networkProvider[] = L"Microsoft Windows Network";

static bool IsSeparator(char c) { return c == '/' || c == '\\'; }

/* A text being built in a MAX_LOCATION buffer; `overflow` once something did not fit. */
struct Result {
  char text[MAX_LOCATION] = "";
  int length = 0;
  bool overflow = false;

  void Append(const char * more) {
    int n = (int)strlen(more);
    if (length + n >= MAX_LOCATION) {
      overflow = true;
      return;
    }
    memcpy(text + length, more, n + 1);
    length += n;
  }
};

/* The share of `server` (a "\\server" text) named `share` ignoring case, with its stored case,
   into `share`; lower case when the provider does not list it. */
static void FixShare(const char * server, char * share) {
  bool found = false;
  WideText serverName(server);
  NETRESOURCEW container{};
  container.dwScope = RESOURCE_GLOBALNET;
  container.dwType = RESOURCETYPE_DISK;
  container.lpRemoteName = const_cast<wchar_t *>(serverName.get());
  container.lpProvider = const_cast<wchar_t *>(networkProvider);
  HANDLE enumeration;
  if (serverName && WNetOpenEnumW(RESOURCE_GLOBALNET, RESOURCETYPE_DISK, 0, &container, &enumeration) == NO_ERROR) {
    DWORD size = 16384;
    void * buffer = eSystem_New(size);
    while (buffer && !found) {
      DWORD entries = (DWORD)-1, asked = size;
      DWORD result = WNetEnumResourceW(enumeration, &entries, buffer, &asked);
      if (result == ERROR_MORE_DATA && asked > size) {
        void * larger = eSystem_Renew(buffer, asked);
        if (!larger) break;
        buffer = larger;
        size = asked;
        continue;
      }
      if (result != NO_ERROR) break;
      for (DWORD i = 0; i < entries && !found; i++) {
        const wchar_t * remote = static_cast<NETRESOURCEW *>(buffer)[i].lpRemoteName;
        if (!remote) continue;
        char path[MAX_LOCATION], last[MAX_FILENAME];
        ToUTF8(remote, path, MAX_LOCATION);
        GetLastDirectory(path, last);
        if (!_stricmp(last, share)) {
          strcpy(share, last);
          found = true;
        }
      }
    }
    eSystem_Delete(buffer);
    WNetCloseEnum(enumeration);
  }
  if (!found)
    for (char * c = share; *c; c++) *c = (char)tolower((unsigned char)*c);
}

/* The stored name of `component` inside the folder `folder` (the path fixed so far: empty for a
   relative name, "\\" for the current drive's root), into `component`; unchanged when nothing
   is found. */
static void FixComponent(const char * folder, char * component) {
  if (strpbrk(component, "*?")) return;
  const size_t folderLength = strlen(folder);
  const char * joint = folderLength && folder[folderLength - 1] != '\\' ? "\\" : "";
  char search[MAX_LOCATION + MAX_FILENAME + 2];
  snprintf(search, sizeof(search), "%s%s%s", folder, joint, component);
  WideText wide(search);
  if (!wide || wcslen(wide.get()) > MAX_PATH) return;
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(wide.get(), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  FindClose(find);
  ToUTF8(found.cFileName, component, MAX_FILENAME);
}

/* The system form of an operating-system path into `result`. */
static void FixSystemPath(const char * path, Result & result) {
  const char * p = path;
  const bool fromSeparator = IsSeparator(path[0]);
  if (path[0] && path[1] == ':') {
    const char drive[3] = {(char)toupper((unsigned char)path[0]), ':', 0};
    result.Append(drive);
    p = path + 2;
  } else if (IsSeparator(path[0]) && IsSeparator(path[1])) {
    result.Append("\\\\");
    p = path + 2;
  } else if (!strcmp(path, "/")) {
    result.Append("/");
    return;
  }
  for (;;) {
    bool separated = false;
    while (IsSeparator(*p)) {
      p++;
      separated = true;
    }
    if (!*p) {
      /* Separators at the end leave one empty last component: a trailing backslash. */
      if (separated && (result.length || fromSeparator) && strcmp(result.text, "\\\\")) result.Append("\\");
      return;
    }
    char component[MAX_FILENAME];
    int length = 0;
    for (; *p && !IsSeparator(*p); p++)
      if (length < MAX_FILENAME - 1) component[length++] = *p;
    component[length] = 0;

    if (!strcmp(result.text, "\\\\")) { /* a server */
      for (int i = 0; i < length; i++)
        component[i] = (char)(i ? tolower((unsigned char)component[i]) : toupper((unsigned char)component[i]));
      result.Append(component);
      continue;
    }
    if (!strncmp(result.text, "\\\\", 2) && !strchr(result.text + 2, '\\')) { /* a share */
      FixShare(result.text, component);
      result.Append("\\");
      result.Append(component);
      continue;
    }
    const bool dots = !strcmp(component, ".") || !strcmp(component, "..");
    if (!dots) FixComponent(result.length ? result.text : fromSeparator ? "\\" : "", component);
    if (result.length || fromSeparator) result.Append("\\");
    result.Append(component);
  }
}

void FileFixCase(char * file) {
  if (!file) return;
  Result result;
  char archive[MAX_LOCATION];
  const char * inner;
  if (SplitArchivePath(file, archive, &inner)) {
    if (archive[0] != ':') FileFixCase(archive);
    char innerFixed[MAX_LOCATION];
    snprintf(innerFixed, sizeof(innerFixed), "%s", inner);
    auto fixCase = reinterpret_cast<FileSystemFixCase>(ArchiveFileSystemOperation(FileSystemSlot::FixCase));
    if (fixCase) fixCase(archive, innerFixed);
    result.Append("<");
    result.Append(archive);
    result.Append(">");
    result.Append(innerFixed);
  } else if (!strncmp(file, "http://", 7))
    return;
  else
    FixSystemPath(file, result);
  if (!result.overflow) strcpy(file, result.text);
}

void MakeSystemPath(char * p) { FileFixCase(p); }

/* `p` into a MAX_LOCATION buffer; false when it does not fit. */
static bool CopyIn(char * d, const char * p) {
  if (d == p) return true;
  if (!p) {
    d[0] = 0;
    return true;
  }
  size_t length = strlen(p);
  if (length >= (size_t)MAX_LOCATION) return false;
  memcpy(d, p, length + 1);
  return true;
}

char * CopySystemPath(const char * p) {
  if (!p) return nullptr;
  char fixed[MAX_LOCATION];
  if (!CopyIn(fixed, p)) return CopyString(p);
  FileFixCase(fixed);
  return CopyString(fixed);
}

char * GetSystemPathBuffer(char * d, const char * p) {
  if (!d) return nullptr;
  if (CopyIn(d, p)) FileFixCase(d);
  return d;
}

void MakeSlashPath(char * p) {
  if (!p) return;
  FileFixCase(p);
  ChangeCh(p, '\\', '/');
}

char * GetSlashPathBuffer(char * d, const char * p) {
  if (!d) return nullptr;
  if (CopyIn(d, p)) MakeSlashPath(d);
  return d;
}

char * CopyUnixPath(const char * p) {
  if (!p) return nullptr;
  char fixed[MAX_LOCATION];
  if (!CopyIn(fixed, p)) return CopyString(p);
  MakeSlashPath(fixed);
  return CopyString(fixed);
}

/* ORDER the functions of this module. */
static const struct {
  const char * name;
  const char * prototype;
  void * function;
} functions[] = {
    {"zovra::sys::FileFixCase", "void FileFixCase(char * file)", zovra::com::AsEntry(FileFixCase)},
    {"zovra::sys::MakeSystemPath", "void MakeSystemPath(char * p)", zovra::com::AsEntry(MakeSystemPath)},
    {"zovra::sys::CopySystemPath", "char * CopySystemPath(char * p)", zovra::com::AsEntry(CopySystemPath)},
    {"zovra::sys::GetSystemPathBuffer", "char * GetSystemPathBuffer(char * d, char * p)",
     zovra::com::AsEntry(GetSystemPathBuffer)},
    {"zovra::sys::MakeSlashPath", "void MakeSlashPath(char * p)", zovra::com::AsEntry(MakeSlashPath)},
    {"zovra::sys::GetSlashPathBuffer", "char * GetSlashPathBuffer(char * d, char * p)",
     zovra::com::AsEntry(GetSlashPathBuffer)},
    {"zovra::sys::CopyUnixPath", "char * CopyUnixPath(char * p)", zovra::com::AsEntry(CopyUnixPath)},
};

bool RegisterPathFormsModule(zovra::com::Module * module) {
  bool ok = true;
  for (const auto & f : functions)
    ok = zovra::com::PublishFunction(f.name, f.prototype, f.function, module, zovra::com::baseSystemAccess) && ok;
  return ok;
}

}  // namespace zovra::sys
