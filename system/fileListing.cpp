/* FileListing: disk folders through FindFirstFileW/FindNextFileW, the drive letters, the network
 * provider's servers and shares, and archive folders through the archive file system.
 *
 * Network enumerations go to the "Microsoft Windows Network" provider; the result buffer starts at
 * 16384 bytes and grows to what the provider asks for. Without a provider (Wine) the enumeration
 * cannot be opened and the listing ends at once.
 */
#include "system/fileListing.h"

#include <cctype>
#include <cstring>

#include "object/memory/memory.h"
#include "object/text/pathUtilities.h"
#include "object/registry/registry.h"
#include "system/wideText.h"
#include "system/win32.h"

#include <winnetwk.h>

namespace zovra::sys {

using zovra::com::Class;

// The four kinds of operating-system listing a Dir can walk. NextEntry dispatches on it; archive
// folders never reach it because they go through desc->fileSystem instead.
enum class Place { disk, drives, servers, shares };

/* The state of an operating-system listing. */
struct Dir {
  // Set before the first entry is filled, by Start for drives, by StartNetwork for servers or
  // shares, and by StartDisk for folders.
  Place place;
  // Opened by StartDisk. Close tests for both null and INVALID_HANDLE_VALUE, because an unstarted
  // listing leaves the first and a failed FindFirstFileW leaves the second.
  HANDLE find;              /* disk folders: the system's find handle */
  // Start sets all 26 low bits for "/". NextDrive clears each bit as it visits that letter, so a
  // letter is reported at most once.
  uint32 drivesLeft;        /* the drive list: letters not yet visited (bit 0 = A) */
  // Index into resources of the next record to report. NextServer sets it back to 0 each time it
  // loads another workgroup's servers.
  int resource;             /* the next record of resources */
  NETRESOURCEW * resources; /* shares of the server, or servers of the current workgroup; owned */
  int numResources;
  // Index of the next workgroup whose servers NextServer will enumerate. Once it reaches
  // numWorkGroups the server list ends.
  int workGroup;             /* the server list: the current workgroup */
  NETRESOURCEW * workGroups; /* owned */
  int numWorkGroups;
  // Copied from the caller's directory by Start and truncated to MAX_LOCATION. StartNetwork and
  // StartDisk read it, and FillDiskEntry prefixes it to every entry's path.
  char name[MAX_LOCATION]; /* the directory being listed */
};

// Signatures of the archive file system's class-level slots, which ArchiveFileSystemOperation
// returns untyped. They take the FileDesc and no instance.
typedef bool (*FileSystemFind)(FileDesc * file, const char * archive, const char * name);
typedef bool (*FileSystemFindNext)(FileDesc * file);
typedef void (*FileSystemCloseDir)(FileDesc * file);

static const wchar_t networkProvider[] = L"Microsoft Windows Network";

/* ---- Extensions ---- */

static bool IsExtensionCharacter(char c) { return isalnum((unsigned char)c) || c == '_'; }

// Rejects null, empty, "." and "..", accepts anything else when there is no list, and otherwise
// compares the name's extension case-insensitively with each token. Example: "a.PNG" against "png,
// jpg" gives first token "png", length 3, equal to strlen("PNG"), and _strnicmp matches, so the
// result is true.
bool ExtensionMatches(const char * name, const char * extensions) {
  if (!name || !name[0] || !strcmp(name, ".") || !strcmp(name, "..")) return false;
  if (!extensions) return true;
  char extension[MAX_EXTENSION];
  GetExtension(name, extension);
  const char * p = extensions;
  while (*p) {
    while (*p && !IsExtensionCharacter(*p)) p++;
    const char * start = p;
    while (IsExtensionCharacter(*p)) p++;
    // A trailing separator leaves an empty token of length zero, which never matches. The outer
    // loop then ends at the terminator.
    size_t length = (size_t)(p - start);
    // The strlen test makes the match exact, so "jp" does not match "jpg". Tokens of MAX_EXTENSION
    // characters or more never match.
    if (length && length < MAX_EXTENSION && strlen(extension) == length && !_strnicmp(start, extension, length))
      return true;
  }
  // A name without an extension always ends here when a list is given, because empty tokens are
  // never compared.
  return false;
}

/* ---- Entries ---- */

static void FillDiskEntry(FileDesc * desc, const WIN32_FIND_DATAW & found) {
  // The name is converted from UTF-16. The path joins the listed directory and the name, and falls
  // back to the bare name when PathCat fails.
  ToUTF8(found.cFileName, desc->name, MAX_FILENAME);
  strcpy(desc->path, desc->dir->name);
  if (!PathCat(desc->path, desc->name)) strcpy(desc->path, desc->name);
  const DWORD a = found.dwFileAttributes;
  FileStatsData & s = desc->stats;
  // Each entry is marked either isDirectory or isFile. The remaining bits map one to one from the
  // Win32 attributes.
  s.attribs = (a & FILE_ATTRIBUTE_DIRECTORY ? FileAttrib::isDirectory : FileAttrib::isFile) |
              (a & FILE_ATTRIBUTE_ARCHIVE ? FileAttrib::isArchive : 0) |
              (a & FILE_ATTRIBUTE_HIDDEN ? FileAttrib::isHidden : 0) |
              (a & FILE_ATTRIBUTE_READONLY ? FileAttrib::isReadOnly : 0) |
              (a & FILE_ATTRIBUTE_SYSTEM ? FileAttrib::isSystem : 0) |
              (a & FILE_ATTRIBUTE_TEMPORARY ? FileAttrib::isTemporary : 0);
  s.size = found.nFileSizeLow;
  s.accessed = SecondsFromFileTime(found.ftLastAccessTime.dwLowDateTime, found.ftLastAccessTime.dwHighDateTime);
  s.modified = SecondsFromFileTime(found.ftLastWriteTime.dwLowDateTime, found.ftLastWriteTime.dwHighDateTime);
  s.created = SecondsFromFileTime(found.ftCreationTime.dwLowDateTime, found.ftCreationTime.dwHighDateTime);
}

/* A drive, server or share: a directory without size or times. */
static void FillPlaceEntry(FileDesc * desc, FileAttribs attribs, const char * path, const char * name) {
  // Reset first so that size and times from an earlier entry never carry over to a drive, server
  // or share.
  desc->stats = FileStatsData{};
  desc->stats.attribs = attribs;
  snprintf(desc->path, MAX_LOCATION, "%s", path);
  snprintf(desc->name, MAX_FILENAME, "%s", name);
}

/* The next drive still in the mask; false when none is left. */
static bool NextDrive(FileDesc * desc) {
  Dir * dir = desc->dir;
  for (int letter = 0; letter < 26; letter++) {
    // Letters are scanned from A to Z. Letters already visited or never set are skipped, so each
    // call resumes after the last drive it reported.
    if (!(dir->drivesLeft & (1u << letter))) continue;
    dir->drivesLeft &= ~(1u << letter);
    wchar_t root[4] = {(wchar_t)(L'A' + letter), L':', L'\\', 0};
    wchar_t device[3] = {root[0], L':', 0};
    UINT type = GetDriveTypeW(root);
    FileAttribs attribs = FileAttrib::isDirectory | FileAttrib::isDrive;
    // A letter without a root directory is kept only when WNetGetConnectionW answers
    // ERROR_CONNECTION_UNAVAIL. Any other answer skips the letter.
    if (type == DRIVE_NO_ROOT_DIR) {
      wchar_t remote[MAX_PATH];
      DWORD size = MAX_PATH;
      if (WNetGetConnectionW(device, remote, &size) != ERROR_CONNECTION_UNAVAIL) continue;
    } else if (type == DRIVE_REMOTE)
      attribs |= FileAttrib::isRemote;
    else if (type == DRIVE_CDROM)
      attribs |= FileAttrib::isCDROM;
    else if (type == DRIVE_REMOVABLE)
      attribs |= FileAttrib::isRemovable;
    // Both path and name default to the letter, e.g. "D:". A volume with a non-empty label
    // becomes, for example, "D: [Data]".
    char path[3] = {(char)('A' + letter), ':', 0};
    char name[MAX_FILENAME];
    snprintf(name, sizeof(name), "%s", path);
    /* Removable and network drives are not asked for a label: no spinning floppy, no wait for a
       disconnected server. */
    if (type != DRIVE_NO_ROOT_DIR && type != DRIVE_REMOTE && type != DRIVE_REMOVABLE) {
      wchar_t label[MAX_FILENAME];
      if (GetVolumeInformationW(root, label, MAX_FILENAME, nullptr, nullptr, nullptr, nullptr, 0) && label[0]) {
        char labelText[MAX_FILENAME];
        ToUTF8(label, labelText, MAX_FILENAME);
        snprintf(name, sizeof(name), "%s [%s]", path, labelText);
      }
    }
    // Each reported drive is isDirectory|isDrive, plus at most one of isRemote, isCDROM or
    // isRemovable.
    FillPlaceEntry(desc, attribs, path, name);
    return true;
  }
  // All letters have been visited. drivesLeft is now zero, so later calls also return false.
  return false;
}

/* Every record of one network enumeration into a new array; false when it cannot be opened. */
static bool EnumerateNetwork(NETRESOURCEW * container, NETRESOURCEW ** records, int * count) {
  *records = nullptr;
  *count = 0;
  HANDLE enumeration;
  // Returns false only when the enumeration cannot be opened. Any later failure ends the loop
  // early and still returns true with the records copied so far.
  if (WNetOpenEnumW(RESOURCE_GLOBALNET, RESOURCETYPE_DISK, 0, container, &enumeration) != NO_ERROR) return false;
  DWORD size = 16384;
  void * buffer = eSystem_New(size);
  for (;;) {
    if (!buffer) break;
    // (DWORD)-1 asks for as many entries as the buffer can hold.
    DWORD entries = (DWORD)-1;
    DWORD asked = size;
    DWORD result = WNetEnumResourceW(enumeration, &entries, buffer, &asked);
    // When the provider needs more room, it writes the required size into asked. The buffer is
    // grown to that size and the same call is repeated. ERROR_MORE_DATA with asked not above size
    // falls through and ends the loop.
    if (result == ERROR_MORE_DATA && asked > size) {
      void * larger = eSystem_Renew(buffer, asked);
      if (!larger) break;
      buffer = larger;
      size = asked;
      continue;
    }
    // ERROR_NO_MORE_ITEMS, any other error, or an empty batch ends the enumeration.
    if (result != NO_ERROR || !entries) break;
    /* The records point into the buffer: keep the buffer with them (records then texts). */
    NETRESOURCEW * grown =
        static_cast<NETRESOURCEW *>(eSystem_Renew(*records, (uint)((*count + entries) * sizeof(NETRESOURCEW))));
    if (!grown) break;
    *records = grown;
    for (DWORD i = 0; i < entries; i++) {
      NETRESOURCEW & r = static_cast<NETRESOURCEW *>(buffer)[i];
      NETRESOURCEW & kept = (*records)[(*count)++];
      // Only scope, type, usage and a private copy of the remote name are kept, so the provider
      // buffer can be freed at the end. If the copy cannot be allocated, lpRemoteName stays null
      // and NextShare and NextServer skip that record.
      kept = NETRESOURCEW{};
      kept.dwScope = r.dwScope;
      kept.dwType = r.dwType;
      kept.dwUsage = r.dwUsage;
      if (r.lpRemoteName) {
        size_t length = wcslen(r.lpRemoteName) + 1;
        kept.lpRemoteName = static_cast<wchar_t *>(eSystem_New((uint)(length * sizeof(wchar_t))));
        if (kept.lpRemoteName) memcpy(kept.lpRemoteName, r.lpRemoteName, length * sizeof(wchar_t));
      }
    }
  }
  eSystem_Delete(buffer);
  WNetCloseEnum(enumeration);
  return true;
}

// Frees every copied remote name and then the array, and zeroes both. Calling it twice, as
// NextServer and then Close may do, is therefore harmless.
static void FreeRecords(NETRESOURCEW *& records, int & count) {
  for (int i = 0; i < count; i++) eSystem_Delete(records[i].lpRemoteName);
  eSystem_Delete(records);
  records = nullptr;
  count = 0;
}

/* The record's remote name as an entry: the path in UTF-8, the name its last component. */
static void FillNetworkEntry(FileDesc * desc, const NETRESOURCEW & record, FileAttribs attribs, bool server) {
  char path[MAX_LOCATION];
  ToUTF8(record.lpRemoteName ? record.lpRemoteName : L"", path, MAX_LOCATION);
  // Server paths are lowercased except the first letter after the two backslashes, so "\\FILESRV"
  // becomes "\\Filesrv". Share paths keep their case.
  if (server) {
    for (char * c = path; *c; c++) *c = (char)tolower((unsigned char)*c);
    if (path[0] == '\\' && path[1] == '\\') path[2] = (char)toupper((unsigned char)path[2]);
  }
  char name[MAX_FILENAME];
  // The entry name is the last component, e.g. "docs" for "\\server\docs".
  GetLastDirectory(path, name);
  FillPlaceEntry(desc, attribs, path, name);
}

// Reports the next record that has a remote name. There is no refill, so the share list ends with
// the one enumeration StartNetwork made.
static bool NextShare(FileDesc * desc) {
  Dir * dir = desc->dir;
  while (dir->resource < dir->numResources) {
    const NETRESOURCEW & record = dir->resources[dir->resource++];
    if (!record.lpRemoteName) continue;
    FillNetworkEntry(desc, record, FileAttrib::isDirectory | FileAttrib::isShare, false);
    return true;
  }
  return false;
}

// Drains the current workgroup's servers, then frees them and enumerates the next workgroup into
// resources, until no workgroup is left. A workgroup whose enumeration fails leaves resources
// empty, so the loop moves on to the next one.
static bool NextServer(FileDesc * desc) {
  Dir * dir = desc->dir;
  for (;;) {
    while (dir->resource < dir->numResources) {
      const NETRESOURCEW & record = dir->resources[dir->resource++];
      if (!record.lpRemoteName) continue;
      FillNetworkEntry(desc, record, FileAttrib::isDirectory | FileAttrib::isServer, true);
      return true;
    }
    FreeRecords(dir->resources, dir->numResources);
    dir->resource = 0;
    if (dir->workGroup >= dir->numWorkGroups) return false;
    EnumerateNetwork(&dir->workGroups[dir->workGroup++], &dir->resources, &dir->numResources);
  }
}

// The first entry came from FindFirstFileW in StartDisk, so this only continues the search.
static bool NextDiskEntry(FileDesc * desc) {
  WIN32_FIND_DATAW found;
  if (!FindNextFileW(desc->dir->find, &found)) return false;
  FillDiskEntry(desc, found);
  return true;
}

// Archive listings go to the FindNext slot. When that slot is missing, the listing ends.
static bool NextEntry(FileDesc * desc) {
  if (desc->fileSystem) {
    auto findNext = reinterpret_cast<FileSystemFindNext>(ArchiveFileSystemOperation(FileSystemSlot::FindNext));
    return findNext && findNext(desc);
  }
  switch (desc->dir->place) {
  case Place::drives: return NextDrive(desc);
  case Place::shares: return NextShare(desc);
  case Place::servers: return NextServer(desc);
  case Place::disk: return NextDiskEntry(desc);
  }
  return false;
}

// The archive file system frees its own state first, then the operating-system state is released,
// and finally desc itself. The caller must therefore drop its pointer, as FileListing_Stop does.
static void Close(FileDesc * desc) {
  if (!desc) return;
  if (desc->fileSystem) {
    auto closeDir = reinterpret_cast<FileSystemCloseDir>(ArchiveFileSystemOperation(FileSystemSlot::CloseDir));
    if (closeDir) closeDir(desc);
  }
  if (Dir * dir = desc->dir) {
    if (dir->find && dir->find != INVALID_HANDLE_VALUE) FindClose(dir->find);
    FreeRecords(dir->resources, dir->numResources);
    FreeRecords(dir->workGroups, dir->numWorkGroups);
    eSystem_Delete(dir);
  }
  eSystem_Delete(desc);
}

// dir->name[2] separates "\\" from "\\server". Start only sends names that have no further
// backslash after the first two.
static bool StartNetwork(FileDesc * desc) {
  Dir * dir = desc->dir;
  WideText name(dir->name);
  NETRESOURCEW container{};
  container.dwScope = RESOURCE_GLOBALNET;
  container.dwType = RESOURCETYPE_DISK;
  container.lpProvider = const_cast<wchar_t *>(networkProvider);
  if (dir->name[2]) {
    dir->place = Place::shares;
    container.lpRemoteName = const_cast<wchar_t *>(name.get());
    // When the first enumeration fails, ReconnectNetworkPath is tried and the enumeration is
    // repeated once.
    if (!EnumerateNetwork(&container, &dir->resources, &dir->numResources) &&
        !(ReconnectNetworkPath(name.get()) && EnumerateNetwork(&container, &dir->resources, &dir->numResources)))
      return false;
    return NextShare(desc);
  }
  dir->place = Place::servers;
  // With no remote name and container usage, the enumeration lists the provider's workgroups.
  // NextServer then fetches each workgroup's servers lazily.
  container.dwUsage = RESOURCEUSAGE_CONTAINER;
  if (!EnumerateNetwork(&container, &dir->workGroups, &dir->numWorkGroups)) return false;
  return NextServer(desc);
}

static bool StartDisk(FileDesc * desc) {
  Dir * dir = desc->dir;
  dir->place = Place::disk;
  // Eight extra bytes leave room for the separator and "*.*". For example, "C:\dir" becomes
  // "C:\dir\*.*", and an empty name becomes "*.*".
  char pattern[MAX_LOCATION + 8];
  snprintf(pattern, sizeof(pattern), "%s%s*.*", dir->name, dir->name[0] ? "\\" : "");
  WideText widePattern(pattern);
  if (!widePattern) return false;
  WIN32_FIND_DATAW found;
  dir->find = FindFirstFileW(widePattern.get(), &found);
  // A failed search is retried once after ReconnectNetworkPath succeeds on the pattern.
  if (dir->find == INVALID_HANDLE_VALUE && ReconnectNetworkPath(widePattern.get()))
    dir->find = FindFirstFileW(widePattern.get(), &found);
  if (dir->find == INVALID_HANDLE_VALUE) return false;
  FillDiskEntry(desc, found);
  return true;
}

/* The first entry of the listing, or null. */
static FileDesc * Start(const char * directory) {
  // Zero-filled, so fileSystem, fileSystemState and dir start null and Close can run on a partly
  // started listing.
  FileDesc * desc = static_cast<FileDesc *>(eSystem_New0(sizeof(FileDesc)));
  if (!desc) return nullptr;
  char archive[MAX_LOCATION];
  const char * inner;
  // Archive paths never get a Dir. desc->fileSystem is set only after Find succeeds; on failure
  // desc is freed directly, without CloseDir.
  if (SplitArchivePath(directory, archive, &inner)) {
    auto find = reinterpret_cast<FileSystemFind>(ArchiveFileSystemOperation(FileSystemSlot::Find));
    if (find && find(desc, archive, inner)) {
      desc->fileSystem = ArchiveFileSystemClass();
      return desc;
    }
    eSystem_Delete(desc);
    return nullptr;
  }
  Dir * dir = static_cast<Dir *>(eSystem_New0(sizeof(Dir)));
  if (!dir) {
    eSystem_Delete(desc);
    return nullptr;
  }
  desc->dir = dir;
  snprintf(dir->name, MAX_LOCATION, "%s", directory);
  bool started;
  // "/" lists the drives. "\\" or "\\server" with no third backslash goes to the network.
  // Everything else, including "\\server\share", is listed as a disk folder.
  if (!strcmp(directory, "/")) {
    dir->place = Place::drives;
    dir->drivesLeft = (1u << 26) - 1;
    started = NextDrive(desc);
  } else if (directory[0] == '\\' && directory[1] == '\\' && !strchr(directory + 2, '\\'))
    started = StartNetwork(desc);
  else
    started = StartDisk(desc);
  // Close releases whatever the failed start left behind, such as copied network records.
  if (!started) {
    Close(desc);
    return nullptr;
  }
  return desc;
}

/* Drives are never filtered; "." and ".." never pass; directories always do. */
static bool Accepted(const FileDesc * desc, const char * extensions) {
  // For drives the name is "D:" or "D: [label]", which the extension filter is never applied to.
  if (desc->dir && desc->dir->place == Place::drives) return true;
  // Passing a null list uses ExtensionMatches only for its rejection of empty names, "." and "..".
  if (!ExtensionMatches(desc->name, nullptr)) return false;
  return desc->stats.attribs & FileAttrib::isDirectory || ExtensionMatches(desc->name, extensions);
}

// The first call (current null) starts from directory, and later calls advance. Rejected entries
// are skipped in a loop. At the end the listing is stopped, so current is null and the next call
// starts over.
bool FileListing_Find(FileListingData * listing) {
  if (!listing) return false;
  FileDesc * desc = listing->current;
  bool positioned;
  if (!desc) {
    if (!listing->directory) return false;
    desc = listing->current = Start(listing->directory);
    positioned = desc != nullptr;
  } else
    positioned = NextEntry(desc);
  while (positioned && !Accepted(desc, listing->extensions)) positioned = NextEntry(desc);
  if (!positioned) FileListing_Stop(listing);
  return positioned;
}

void FileListing_Stop(FileListingData * listing) {
  if (!listing) return;
  Close(listing->current);
  listing->current = nullptr;
}

const char * FileListing_GetName(FileListingData * listing) {
  return listing && listing->current ? listing->current->name : nullptr;
}

const char * FileListing_GetPath(FileListingData * listing) {
  return listing && listing->current ? listing->current->path : nullptr;
}

// Writes zeroed stats when there is no current entry, so callers always get defined values.
void FileListing_GetStats(FileListingData * listing, FileStatsData * stats) {
  if (!stats) return;
  *stats = listing && listing->current ? listing->current->stats : FileStatsData{};
}

// current is registered as private; name, path and stats are get-only properties read from the
// current entry.
void FileListing::Describe(ClassBuilder<FileListing> & c) {
  c.Member("directory", "char *", &Data::directory);
  c.Member("extensions", "char *", &Data::extensions);
  c.Member("current", "void *", &Data::current, zovra::com::privateAccess);
  c.Method("Find", "bool Find(void)", FileListing_Find);
  c.Method("Stop", "void Stop(void)", FileListing_Stop);
  c.Property<nullptr, FileListing_GetName>(name);
  c.Property<nullptr, FileListing_GetPath>(path);
  c.Property<nullptr, FileListing_GetStats>(stats);
}

bool RegisterFileListingModule(Module * module) {
  return zovra::com::RegisterRuntimeClass<FileListing>(module) != nullptr;
}

}  // namespace zovra::sys
