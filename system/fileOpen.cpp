/* Opening files and file queries: the name dispatch, Win32 file calls, temporary names and the
 * reconnection of remembered network drives.
 *
 * Every operating-system name is converted to UTF-16 and handed to the wide Win32 calls (or the C
 * runtime's wide open), so names outside the ANSI code page work. The network calls go to the
 * "Microsoft Windows Network" provider; where there is none (Wine) they fail at once.
 */
#include "system/fileOpen.h"

#include <cstring>
#include <ctime>

#include "object/text/pathUtilities.h"
#include "object/registry/registry.h"
#include "system/directories.h"
#include "system/wideText.h"
#include "system/win32.h"

#include <winnetwk.h>
#include <fcntl.h>
#include <io.h>

namespace zovra::sys {

using zovra::com::Class;

// Passed as the provider in IsNetworkServer's query, so only this provider is asked whether a name
// is a server.
static const wchar_t networkProvider[] = L"Microsoft Windows Network";

/* ---- Dispatch to the modules serving other kinds of names ---- */

static Class * archiveFileSystem;
static URLOpener urlOpener;

// A plain static store: the class stays installed until it is replaced, and null removes it.
void SetArchiveFileSystem(Class * fileSystem) { archiveFileSystem = fileSystem; }
Class * ArchiveFileSystemClass() { return archiveFileSystem; }
void SetURLOpener(URLOpener opener) { urlOpener = opener; }

// Each slot maps to the installed class's operation, cast to the generic Function type; the caller
// must cast it back to the typedef matching the slot, as FileOpen does with FileSystemOpen.
zovra::com::Function ArchiveFileSystemOperation(FileSystemSlot slot) {
  using zovra::com::Function;
  Class * c = archiveFileSystem;
  switch (slot) {
  case FileSystemSlot::Open: return reinterpret_cast<Function>(FileSystem::Open.Of(c));
  case FileSystemSlot::Exists: return reinterpret_cast<Function>(FileSystem::Exists.Of(c));
  case FileSystemSlot::GetSize: return reinterpret_cast<Function>(FileSystem::GetSize.Of(c));
  case FileSystemSlot::Stats: return reinterpret_cast<Function>(FileSystem::Stats.Of(c));
  case FileSystemSlot::FixCase: return reinterpret_cast<Function>(FileSystem::FixCase.Of(c));
  case FileSystemSlot::Find: return reinterpret_cast<Function>(FileSystem::Find.Of(c));
  case FileSystemSlot::FindNext: return reinterpret_cast<Function>(FileSystem::FindNext.Of(c));
  case FileSystemSlot::CloseDir: return reinterpret_cast<Function>(FileSystem::CloseDir.Of(c));
  case FileSystemSlot::OpenArchive: return reinterpret_cast<Function>(FileSystem::OpenArchive.Of(c));
  case FileSystemSlot::QuerySize: return reinterpret_cast<Function>(FileSystem::QuerySize.Of(c));
  // count is not an operation; it, and any value outside the enumeration, falls through to null.
  case FileSystemSlot::count: break;
  }
  return nullptr;
}

static bool StartsWith(const char * text, const char * prefix) { return strncmp(text, prefix, strlen(prefix)) == 0; }

/* The address after "File://": hexadecimal digits of either case, at most a pointer's worth, with
   an optional "0x". Zero for anything else. */
static uintptr ParseFileIdentity(const char * digits) {
  // The optional "0x" or "0X" is skipped; "0x" alone leaves no digits and answers 0.
  if (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) digits += 2;
  uintptr value = 0;
  int count = 0;
  for (; *digits; digits++, count++) {
    char c = *digits;
    int digit = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
    // A non-hex character or one digit too many answers 0; with an 8-byte uintptr, the 17th digit
    // fails.
    if (digit < 0 || count == 2 * (int)sizeof(uintptr)) return 0;
    // Each digit shifts the value one nibble left: "1A" gives 1, then 0x10 | 10 = 26.
    value = value << 4 | (uintptr)digit;
  }
  return value;
}

/* ---- FileOpen ---- */

/* ORDER FileOpenMode: the stdio mode of each, and whether it reads and writes. */
static const struct {
  // The wide mode string handed to _wfopen; null for index 0, which opens nothing.
  const wchar_t * stream;
  bool reads, writes;
} openModes[] = {
    {nullptr, false, false}, {L"rb", true, false}, {L"wb", false, true}, {L"ab", false, true},
    {L"r+b", true, true},    {L"w+b", true, true}, {L"a+b", true, true},
};

static Instance * OpenSystemFile(const char * fileName, FileOpenMode mode) {
  WideText name(fileName);
  if (!name) return nullptr;
  const int index = (int)mode;
  // Mode 0 only tries to reconnect a network path and answers null, whether or not the
  // reconnection succeeds.
  if (index == 0) {
    ReconnectNetworkPath(name.get());
    return nullptr;
  }
  // Guards the table: modes outside 1..6 open nothing.
  if (index < 1 || index > 6) return nullptr;
  FILE * stream = _wfopen(name.get(), openModes[index].stream);
  if (!stream) return nullptr;
  Instance * file = File::New();
  if (!file) {
    // The stream is closed when no File can be made, so the opened file does not stay open.
    fclose(stream);
    return nullptr;
  }
  File::Data * f = File::Of(file);
  // For the "+" modes input and output are the same FILE, so reads and writes share one position.
  if (openModes[index].reads) f->input = stream;
  if (openModes[index].writes) f->output = stream;
  return file;
}

Instance * FileCreateNew(const char * fileName, bool * existed) {
  *existed = false;
  WideText name(fileName);
  if (!name) return nullptr;
  /* Shared as fopen shares, so that readers may look at the file while it is written. */
  HANDLE handle = CreateFileW(name.get(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  // `*existed` becomes true only for ERROR_FILE_EXISTS; any other failure, such as a missing
  // folder or denied access, leaves it false.
  if (handle == INVALID_HANDLE_VALUE) {
    *existed = GetLastError() == ERROR_FILE_EXISTS;
    return nullptr;
  }
  // On success the descriptor owns the handle; on failure the handle is still ours, hence the
  // CloseHandle.
  const int descriptor = _open_osfhandle((intptr_t)handle, _O_WRONLY | _O_BINARY);
  if (descriptor < 0) {
    CloseHandle(handle);
    return nullptr;
  }
  FILE * stream = _wfdopen(descriptor, L"wb");
  if (!stream) {
    // The descriptor still owns the handle here, so closing the descriptor closes the handle too.
    _close(descriptor);
    return nullptr;
  }
  Instance * file = File::New();
  if (!file) {
    // Closing the stream also closes its descriptor and the Win32 handle beneath it.
    fclose(stream);
    return nullptr;
  }
  File::Of(file)->output = stream;
  return file;
}

Instance * FileOpen(const char * fileName, FileOpenMode mode) {
  if (!fileName) return nullptr;
  char archive[MAX_LOCATION];
  const char * inner;
  if (SplitArchivePath(fileName, archive, &inner)) {
    auto open = reinterpret_cast<FileSystemOpen>(ArchiveFileSystemOperation(FileSystemSlot::Open));
    // An archive name with no Open operation installed answers null rather than trying the disk.
    return open ? open(archive, inner, mode) : nullptr;
  }
  if (StartsWith(fileName, "http://") || StartsWith(fileName, "https://"))
    return urlOpener ? urlOpener(fileName) : nullptr;
  if (StartsWith(fileName, "File://")) {
    // A malformed address reaches TakeLiveFile as 0.
    Instance * file = TakeLiveFile(ParseFileIdentity(fileName + strlen("File://")));
    if (file) File::Seek(file, 0, FileSeekMode::start);
    return file;
  }
  return OpenSystemFile(fileName, mode);
}

/* ---- Queries ---- */

/* Whether the network provider knows `name` as a server: its answer's remote name is the name. */
static bool IsNetworkServer(const wchar_t * name) {
  NETRESOURCEW resource{};
  resource.dwScope = RESOURCE_GLOBALNET;
  resource.dwType = RESOURCETYPE_DISK;
  resource.lpRemoteName = const_cast<wchar_t *>(name);
  resource.lpProvider = const_cast<wchar_t *>(networkProvider);
  // A first guess of 32 bytes; the call writes the size it needs back into `size` when this is too
  // small.
  DWORD size = 32;
  void * buffer = nullptr;
  DWORD result = ERROR_MORE_DATA;
  /* The provider names the size it needs; a provider that keeps asking for more is given up on. */
  for (int attempt = 0; attempt < 4 && result == ERROR_MORE_DATA; attempt++) {
    // If the buffer cannot grow, the loop stops with the result still ERROR_MORE_DATA, and the
    // answer is false.
    void * larger = eSystem_Renew(buffer, size);
    if (!larger) break;
    buffer = larger;
    wchar_t * system = nullptr;
    result = WNetGetResourceInformationW(&resource, buffer, &size, &system);
  }
  // The returned remote name must equal the asked name, ignoring case: "\\HOST" matches "\\host".
  bool server = result == NO_ERROR && static_cast<NETRESOURCEW *>(buffer)->lpRemoteName &&
                lstrcmpiW(static_cast<NETRESOURCEW *>(buffer)->lpRemoteName, name) == 0;
  // The buffer is freed whatever the result, including when the first allocation failed and it is
  // still null.
  eSystem_Delete(buffer);
  return server;
}

FileAttribs FileExists(const char * fileName) {
  if (!fileName) return 0;
  char archive[MAX_LOCATION];
  const char * inner;
  if (SplitArchivePath(fileName, archive, &inner)) {
    auto exists = reinterpret_cast<FileSystemExists>(ArchiveFileSystemOperation(FileSystemSlot::Exists));
    return exists ? exists(archive, inner) : 0;
  }
  if (StartsWith(fileName, "http://")) return FileAttrib::isFile;
  // The literal "\\\\" is two backslashes, the root of the network.
  if (!strcmp(fileName, "/") || !strcmp(fileName, "\\\\")) return FileAttrib::isDirectory;

  WideText name(fileName);
  if (!name) return 0;
  DWORD attributes = GetFileAttributesW(name.get());
  // One reconnection attempt, then a single retry of the same query.
  if (attributes == INVALID_FILE_ATTRIBUTES && ReconnectNetworkPath(name.get()))
    attributes = GetFileAttributesW(name.get());
  // A missing UNC name may still be a server, which has no attributes of its own; any other
  // missing name answers 0.
  if (attributes == INVALID_FILE_ATTRIBUTES)
    return StartsWith(fileName, "\\\\") && IsNetworkServer(name.get()) ? FileAttrib::isDirectory | FileAttrib::isServer
                                                                       : 0;
  // Only isDirectory or isFile is reported; hidden, read-only and the other system attributes are
  // dropped.
  return attributes & FILE_ATTRIBUTE_DIRECTORY ? FileAttrib::isDirectory : FileAttrib::isFile;
}

bool FileGetSize(const char * fileName, FileSize * size) {
  // Zeroed first, so every failure leaves 0 in the caller's variable.
  if (size) *size = 0;
  if (!fileName || !size) return false;
  char archive[MAX_LOCATION];
  const char * inner;
  if (SplitArchivePath(fileName, archive, &inner)) {
    auto getSize = reinterpret_cast<FileSystemGetSize>(ArchiveFileSystemOperation(FileSystemSlot::GetSize));
    return getSize && getSize(archive, inner, size);
  }
  WideText name(fileName);
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!name || !GetFileAttributesExW(name.get(), GetFileExInfoStandard, &data)) return false;
  // A non-zero high word means the file is 4 GiB or larger, which FileSize cannot hold, so it
  // fails.
  if (data.nFileSizeHigh) return false;
  *size = data.nFileSizeLow;
  return true;
}

// The FILETIME is read as UTC; milliseconds are dropped, and SYSTEMTIME's months 1..12 become
// Month 0..11.
SecSince1970 SecondsFromFileTime(uint32 low, uint32 high) {
  FILETIME time{low, high};
  SYSTEMTIME fields;
  // A time the system cannot convert answers 0.
  if (!FileTimeToSystemTime(&time, &fields)) return 0;
  DateTime dateTime{};
  dateTime.year = fields.wYear;
  dateTime.month = (Month)(fields.wMonth - 1);
  dateTime.day = fields.wDay;
  dateTime.hour = fields.wHour;
  dateTime.minute = fields.wMinute;
  dateTime.second = fields.wSecond;
  return dateTime.ToSeconds();
}

void FileTimeFromSeconds(SecSince1970 seconds, uint32 * low, uint32 * high) {
  DateTime dateTime{};
  dateTime.FromSeconds(seconds);
  SYSTEMTIME fields{};
  fields.wYear = (WORD)dateTime.year;
  fields.wMonth = (WORD)(dateTime.month + 1);
  fields.wDay = (WORD)dateTime.day;
  fields.wHour = (WORD)dateTime.hour;
  fields.wMinute = (WORD)dateTime.minute;
  fields.wSecond = (WORD)dateTime.second;
  FILETIME time{};
  // If the conversion fails, `time` stays zeroed and both words come out 0.
  SystemTimeToFileTime(&fields, &time);
  *low = time.dwLowDateTime;
  *high = time.dwHighDateTime;
}

bool FileGetStats(const char * fileName, FileStatsData * stats) {
  if (!fileName || !stats) return false;
  char archive[MAX_LOCATION];
  const char * inner;
  if (SplitArchivePath(fileName, archive, &inner)) {
    auto getStats = reinterpret_cast<FileSystemStats>(ArchiveFileSystemOperation(FileSystemSlot::Stats));
    return getStats && getStats(archive, inner, stats);
  }
  WideText name(fileName);
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!name || !GetFileAttributesExW(name.get(), GetFileExInfoStandard, &data)) return false;
  if (data.nFileSizeHigh) return false;
  stats->size = data.nFileSizeLow;
  // attribs is isDirectory or 0; unlike FileExists, isFile is never set here.
  stats->attribs = data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? FileAttrib::isDirectory : 0;
  // Backup semantics let CreateFileW open a directory as well as a file, so directories get their
  // times too.
  HANDLE handle =
      CreateFileW(name.get(), 0, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  // When the handle or the times cannot be had, the size and attribs are still filled in and the
  // answer is true.
  if (handle != INVALID_HANDLE_VALUE) {
    FILETIME created, accessed, modified;
    if (GetFileTime(handle, &created, &accessed, &modified)) {
      stats->created = SecondsFromFileTime(created.dwLowDateTime, created.dwHighDateTime);
      stats->accessed = SecondsFromFileTime(accessed.dwLowDateTime, accessed.dwHighDateTime);
      stats->modified = SecondsFromFileTime(modified.dwLowDateTime, modified.dwHighDateTime);
    }
    CloseHandle(handle);
  }
  return true;
}

bool FileSetTime(const char * fileName, TimeStamp created, TimeStamp accessed, TimeStamp modified) {
  // One reading of the clock serves all three stamps; zero stamps are replaced before the null
  // check, which does not change the result.
  const SecSince1970 now = (SecSince1970)time(nullptr);
  if (!created) created = now;
  if (!accessed) accessed = now;
  if (!modified) modified = now;
  if (!fileName) return false;
  WideText name(fileName);
  if (!name) return false;
  // Opened for writing because SetFileTime needs it, and with backup semantics so directories can
  // be stamped.
  HANDLE handle = CreateFileW(name.get(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  FILETIME times[3];
  // In SetFileTime's order: creation, last access, last write.
  const SecSince1970 stamps[3] = {created, accessed, modified};
  for (int i = 0; i < 3; i++) {
    uint32 low, high;
    FileTimeFromSeconds(stamps[i], &low, &high);
    times[i] = {low, high};
  }
  bool set = SetFileTime(handle, &times[0], &times[1], &times[2]);
  CloseHandle(handle);
  return set;
}

bool FileTruncate(const char * fileName, FileSize size) {
  if (!fileName) return false;
  WideText name(fileName);
  if (!name) return false;
  // OPEN_ALWAYS creates the file when it is missing, so truncating a missing name makes it at
  // `size`.
  HANDLE handle = CreateFileW(name.get(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  FILE_END_OF_FILE_INFO info;
  info.EndOfFile.QuadPart = size;
  bool set = SetFileInformationByHandle(handle, FileEndOfFileInfo, &info, sizeof(info));
  CloseHandle(handle);
  return set;
}

bool FileSetAttribs(const char * fileName, FileAttribs attribs) {
  if (!fileName) return false;
  WideText name(fileName);
  if (!name) return false;
  // Only hidden and read-only are mapped: isHidden | isSystem sets just FILE_ATTRIBUTE_HIDDEN.
  DWORD attributes = (attribs & FileAttrib::isHidden ? FILE_ATTRIBUTE_HIDDEN : 0) |
                     (attribs & FileAttrib::isReadOnly ? FILE_ATTRIBUTE_READONLY : 0);
  // No bits give FILE_ATTRIBUTE_NORMAL, which clears the file's attributes.
  return SetFileAttributesW(name.get(), attributes ? attributes : FILE_ATTRIBUTE_NORMAL);
}

/* ---- Temporary names ---- */

/* A new unique empty file in the temporary folder, its UTF-8 name into `tempFileName`. */
static bool MakeTemporaryName(char * tempFileName, const char * prefix) {
  if (!tempFileName) return false;
  tempFileName[0] = 0;
  wchar_t folder[MAX_PATH + 1];
  wchar_t name[MAX_PATH];
  // GetTempPathW answers the length it needs when the buffer is too small, hence the check against
  // MAX_PATH.
  DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  if (!length || length > MAX_PATH) return false;
  WideText widePrefix(prefix ? prefix : "");
  // A unique value of 0 makes GetTempFileNameW create the empty file itself, which reserves the
  // name.
  if (!widePrefix || !GetTempFileNameW(folder, widePrefix.get(), 0, name)) return false;
  // The UTF-16 name is converted into the caller's MAX_LOCATION bytes.
  ToUTF8(name, tempFileName, MAX_LOCATION);
  return true;
}

Instance * CreateTemporaryFile(char * tempFileName, const char * prefix) {
  if (!MakeTemporaryName(tempFileName, prefix)) return nullptr;
  // readWrite opens the existing empty file without truncating it.
  return FileOpen(tempFileName, FileOpenMode::readWrite);
}

void CreateTemporaryDir(char * tempFileName, const char * prefix) {
  if (!MakeTemporaryName(tempFileName, prefix)) return;
  // The empty file that reserved the name is deleted so a directory can take that name; on failure
  // the name stays empty and nothing is made.
  DeleteFile(tempFileName);
  MakeDir(tempFileName);
}

/* ---- Network ---- */

struct OwnerSearch {
  DWORD process;
  HWND found;
};

// Runs once for each window; returning FALSE stops the enumeration at the first visible match.
static BOOL CALLBACK FirstVisibleWindow(HWND window, LPARAM parameter) {
  OwnerSearch * search = reinterpret_cast<OwnerSearch *>(parameter);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  // With `process` at 0 any visible window matches; otherwise it must belong to that process.
  if (!IsWindowVisible(window) || (search->process && process != search->process)) return TRUE;
  search->found = window;
  return FALSE;
}

/* The window the system's credential prompt belongs to: the calling thread's first visible window,
   else the process's, else none. */
static HWND PromptOwner() {
  // process 0: the thread enumeration accepts any visible window of this thread.
  OwnerSearch search{0, nullptr};
  EnumThreadWindows(GetCurrentThreadId(), FirstVisibleWindow, reinterpret_cast<LPARAM>(&search));
  if (!search.found) {
    // Falls back to every top-level window, filtered to this process.
    search.process = GetCurrentProcessId();
    EnumWindows(FirstVisibleWindow, reinterpret_cast<LPARAM>(&search));
  }
  return search.found;
}

bool ReconnectNetworkPath(const wchar_t * path) {
  if (!path) return false;
  wchar_t remote[MAX_LOCATION];
  wchar_t local[MAX_LOCATION];
  const wchar_t * remoteName = path;
  const wchar_t * localName = nullptr;
  // A UNC path is itself the remote name and needs no local device.
  if (!(path[0] == L'\\' && path[1] == L'\\')) {
    // The volume root of "Z:\\dir\\f" is "Z:\\"; dropping its last character gives "Z:", the
    // device form WNetGetConnectionW takes.
    if (!GetVolumePathNameW(path, local, MAX_LOCATION)) return false;
    size_t length = wcslen(local);
    if (length) local[length - 1] = 0;
    DWORD size = MAX_LOCATION;
    // Only ERROR_CONNECTION_UNAVAIL, a remembered drive that is not connected, goes on; connected,
    // local or unknown drives answer false.
    if (WNetGetConnectionW(local, remote, &size) != ERROR_CONNECTION_UNAVAIL) return false;
    remoteName = remote;
    localName = local;
  }
  NETRESOURCEW resource{};
  resource.dwType = RESOURCETYPE_DISK;
  resource.lpRemoteName = const_cast<wchar_t *>(remoteName);
  resource.lpLocalName = const_cast<wchar_t *>(localName);
  // CONNECT_INTERACTIVE lets the system ask for credentials, with its prompt owned by
  // PromptOwner's window or by none.
  return WNetAddConnection3W(PromptOwner(), &resource, nullptr, nullptr, CONNECT_INTERACTIVE) == NO_ERROR;
}

/* ---- Registration ---- */

void FileStats::Describe(ClassBuilder<FileStats> & c) {
  c.Member("attribs", "zovra::sys::FileAttribs", &Data::attribs);
  c.Member("size", "zovra::sys::FileSize", &Data::size);
  c.Member("accessed", "zovra::sys::SecSince1970", &Data::accessed);
  c.Member("modified", "zovra::sys::SecSince1970", &Data::modified);
  c.Member("created", "zovra::sys::SecSince1970", &Data::created);
}

/* ORDER the functions of this module. */
static const struct {
  const char * name;
  const char * prototype;
  void * function;
} functions[] = {
    {"zovra::sys::FileOpen", "zovra::sys::File FileOpen(char * fileName, zovra::sys::FileOpenMode mode)",
     zovra::com::AsEntry(FileOpen)},
    {"zovra::sys::FileExists", "zovra::sys::FileAttribs FileExists(char * fileName)", zovra::com::AsEntry(FileExists)},
    {"zovra::sys::FileGetSize", "bool FileGetSize(char * fileName, zovra::sys::FileSize * size)",
     zovra::com::AsEntry(FileGetSize)},
    {"zovra::sys::FileGetStats", "bool FileGetStats(char * fileName, zovra::sys::FileStats stats)",
     zovra::com::AsEntry(FileGetStats)},
    {"zovra::sys::FileSetTime",
     "bool FileSetTime(char * fileName, zovra::sys::TimeStamp created, zovra::sys::TimeStamp accessed, "
     "zovra::sys::TimeStamp modified)",
     zovra::com::AsEntry(FileSetTime)},
    {"zovra::sys::FileTruncate", "bool FileTruncate(char * fileName, zovra::sys::FileSize size)",
     zovra::com::AsEntry(FileTruncate)},
    {"zovra::sys::FileSetAttribs", "bool FileSetAttribs(char * fileName, zovra::sys::FileAttribs attribs)",
     zovra::com::AsEntry(FileSetAttribs)},
    {"zovra::sys::CreateTemporaryFile", "zovra::sys::File CreateTemporaryFile(char * tempFileName, char * template)",
     zovra::com::AsEntry(CreateTemporaryFile)},
    {"zovra::sys::CreateTemporaryDir", "void CreateTemporaryDir(char * tempFileName, char * template)",
     zovra::com::AsEntry(CreateTemporaryDir)},
};

// The registration order fixes the slot numbers, which FileSystemSlot and FileSystemSlotOf must
// list in the same order.
void FileSystem::Describe(ClassBuilder<FileSystem> & c) {
  /* ORDER FileSystem slots */
  c.Virtual(Open);
  c.Virtual(Exists);
  c.Virtual(GetSize);
  c.Virtual(Stats);
  c.Virtual(FixCase);
  c.Virtual(Find);
  c.Virtual(FindNext);
  c.Virtual(CloseDir);
  c.Virtual(OpenArchive);
  c.Virtual(QuerySize);
}

int FileSystemSlotOf(FileSystemSlot slot) {
  /* ORDER FileSystem slots */
  const int slots[] = {FileSystem::Open.Slot(),     FileSystem::Exists.Slot(),   FileSystem::GetSize.Slot(),
                       FileSystem::Stats.Slot(),    FileSystem::FixCase.Slot(),  FileSystem::Find.Slot(),
                       FileSystem::FindNext.Slot(), FileSystem::CloseDir.Slot(), FileSystem::OpenArchive.Slot(),
                       FileSystem::QuerySize.Slot()};
  // Fails the build if the table and the enumeration differ in length.
  static_assert(sizeof(slots) / sizeof(slots[0]) == (size_t)FileSystemSlot::count, "one operation per slot");
  int index = (int)slot;
  // An index outside the enumeration answers -1 instead of reading past the table.
  return index >= 0 && index < (int)FileSystemSlot::count ? slots[index] : -1;
}

bool RegisterFileOpenModule(Module * module) {
  bool ok = zovra::com::RegisterRuntimeClass<FileAttribsClass>(module) != nullptr;
  // The registration is written before `&& ok`, so every class and function is still registered
  // after an earlier failure; the answer is false if any one failed.
  ok = zovra::com::RegisterRuntimeClass<FileStats>(module) != nullptr && ok;
  ok = zovra::com::RegisterRuntimeClass<FileSystem>(module) != nullptr && ok;
  for (const auto & f : functions)
    ok = zovra::com::PublishFunction(f.name, f.prototype, f.function, module, zovra::com::baseSystemAccess) && ok;
  return ok;
}

}  // namespace zovra::sys
