/* Opening files and asking about them, whatever their kind.
 *
 * One set of functions serves every kind of name: a file inside a resource archive
 * ("<archive>path" or ":path", served by the archive file system), an HTTP resource ("http://",
 * "https://"), a File held in memory ("File://" and its address in hexadecimal, see
 * FileIdentity) and an operating-system file (UTF-8 names crossing to Win32 as UTF-16). Nothing is
 * shown or logged: failures answer null, 0 or false.
 *
 * Archive and HTTP names are dispatched here to the modules that serve them; until those modules
 * install themselves (SetArchiveFileSystem, SetURLOpener) such names answer null, 0 or false.
 */
#pragma once

#include "system/dateTime.h"
#include "system/file.h"

namespace zovra::sys {

/* What a name is: a bit class over a 32-bit bool. ORDER FileAttribs: the registered bits. */
typedef uint32 FileAttribs;
struct FileAttrib {
  static constexpr FileAttribs isFile = 1u << 0;
  static constexpr FileAttribs isArchive = 1u << 1; /* the system's archive attribute */
  static constexpr FileAttribs isHidden = 1u << 2;
  static constexpr FileAttribs isReadOnly = 1u << 3;
  static constexpr FileAttribs isSystem = 1u << 4;
  static constexpr FileAttribs isTemporary = 1u << 5;
  static constexpr FileAttribs isDirectory = 1u << 6; /* also drives, servers and shares */
  static constexpr FileAttribs isDrive = 1u << 7;
  static constexpr FileAttribs isCDROM = 1u << 8;
  static constexpr FileAttribs isRemote = 1u << 9;
  static constexpr FileAttribs isRemovable = 1u << 10;
  static constexpr FileAttribs isServer = 1u << 11;
  static constexpr FileAttribs isShare = 1u << 12;
};

/* The run-time bit class zovra::sys::FileAttribs. */
struct FileAttribsClass : RuntimeClass<FileAttribsClass> {
  static constexpr ClassDeclaration declaration{"zovra::sys::FileAttribs", "bool", bitClass, publicAccess};
  static constexpr BitField bits[] = {
      {"isFile", "bool", 1, 0},      {"isArchive", "bool", 1, 1},    {"isHidden", "bool", 1, 2},
      {"isReadOnly", "bool", 1, 3},  {"isSystem", "bool", 1, 4},     {"isTemporary", "bool", 1, 5},
      {"isDirectory", "bool", 1, 6}, {"isDrive", "bool", 1, 7},      {"isCDROM", "bool", 1, 8},
      {"isRemote", "bool", 1, 9},    {"isRemovable", "bool", 1, 10}, {"isServer", "bool", 1, 11},
      {"isShare", "bool", 1, 12}};
  static_assert(FileAttrib::isShare == 1u << 12 && FileAttrib::isDirectory == 1u << 6, "ORDER FileAttribs");
};

/* What the system knows of a file. Times are seconds since 1970 UTC. */
struct FileStats : RuntimeClass<FileStats> {
  static constexpr ClassDeclaration declaration{"zovra::sys::FileStats", "", structClass, publicAccess};
  struct Data {
    FileAttribs attribs;
    FileSize size;
    SecSince1970 accessed;
    SecSince1970 modified;
    SecSince1970 created;
  };
  static void Describe(ClassBuilder<FileStats> & c);
};
using FileStatsData = FileStats::Data;

/* The file system of resource archives: class-level operations, no instance data. The archive
   module registers the class that implements them and installs it here. */
struct FileSystem : RuntimeClass<FileSystem> {
  static constexpr ClassDeclaration declaration{"zovra::sys::FileSystem", "", normalClass, baseSystemAccess};
  struct Data {};

  /* ORDER FileSystem slots: the class-level operations, in their registered order (and in
     FileSystemSlot's). Their bodies take no object. */
  static inline ClassVirtual<Instance *(const char *, const char *, FileOpenMode)> Open{
      "zovra::sys::File ::Open(char * archive, char * name, zovra::sys::FileOpenMode mode)"};
  static inline ClassVirtual<FileAttribs(const char *, const char *)> Exists{
      "zovra::sys::FileAttribs ::Exists(char * archive, char * fileName)"};
  static inline ClassVirtual<bool(const char *, const char *, FileSize *)> GetSize{
      "bool ::GetSize(char * archive, char * fileName, zovra::sys::FileSize * size)"};
  static inline ClassVirtual<bool(const char *, const char *, FileStats::Data *)> Stats{
      "bool ::Stats(char * archive, char * fileName, zovra::sys::FileStats stats)"};
  static inline ClassVirtual<void(const char *, char *)> FixCase{"void ::FixCase(char * archive, char * fileName)"};
  static inline ClassVirtual<bool(Instance *, const char *, const char *)> Find{
      "bool ::Find(zovra::sys::FileDesc file, char * archive, char * name)"};
  static inline ClassVirtual<bool(Instance *)> FindNext{"bool ::FindNext(zovra::sys::FileDesc file)"};
  static inline ClassVirtual<void(Instance *)> CloseDir{"void ::CloseDir(zovra::sys::FileDesc file)"};
  static inline ClassVirtual<Instance *(const char *, uint32)> OpenArchive{
      "zovra::sys::Archive ::OpenArchive(char * fileName, zovra::sys::ArchiveOpenFlags create)"};
  static inline ClassVirtual<bool(const char *, FileSize *)> QuerySize{
      "bool ::QuerySize(char * fileName, zovra::sys::FileSize * size)"};

  static void Describe(ClassBuilder<FileSystem> & c);
};

/* ORDER FileSystem slots */
enum class FileSystemSlot : int {
  Open,
  Exists,
  GetSize,
  Stats,
  FixCase,
  Find,
  FindNext,
  CloseDir,
  OpenArchive,
  QuerySize,
  count
};
typedef Instance * (*FileSystemOpen)(const char * archive, const char * name, FileOpenMode mode);
typedef FileAttribs (*FileSystemExists)(const char * archive, const char * fileName);
typedef bool (*FileSystemGetSize)(const char * archive, const char * fileName, FileSize * size);
typedef bool (*FileSystemStats)(const char * archive, const char * fileName, FileStatsData * stats);
typedef void (*FileSystemFixCase)(const char * archive, char * fileName);

/* The slot of a FileSystem operation, as registered. */
int FileSystemSlotOf(FileSystemSlot slot);
/* Installs the class serving archive names (derived from FileSystem); null removes it. */
void SetArchiveFileSystem(Class * fileSystem);
/* The installed archive file system, or null. */
Class * ArchiveFileSystemClass();
/* The installed archive file system's operation at `slot`, or null when none is installed. */
zovra::com::Function ArchiveFileSystemOperation(FileSystemSlot slot);

/* Opens "http://" and "https://" names; installed by the HTTP client. */
typedef Instance * (*URLOpener)(const char * name);
void SetURLOpener(URLOpener opener);

/* A new File (reference count 0: the caller releases it with eInstance_DecRef), or null. Modes
   outside read..appendRead open nothing; mode 0 first tries to reconnect a network path. */
Instance * FileOpen(const char * fileName, FileOpenMode mode);
/* Creates the operating-system file `fileName` and opens it for writing, only when no file of
   that name exists: the check and the creation are one step, so a file another run or program
   made is never truncated. Null when the file exists (`*existed` true) or cannot be made. */
Instance * FileCreateNew(const char * fileName, bool * existed);
/* isDirectory or isFile for an existing name, 0 when absent. "http://" names are files, "/" (the
   drives) and "\\" (the network) directories. */
FileAttribs FileExists(const char * fileName);
/* The length of the named file; false (and 0) when it cannot be read or passes 4 GiB. */
bool FileGetSize(const char * fileName, FileSize * size);
/* Size, isDirectory and the three times of the name. Times that cannot be read keep what the
   caller put there. */
bool FileGetStats(const char * fileName, FileStatsData * stats);
/* Sets the three times; a 0 stamp means now. */
bool FileSetTime(const char * fileName, TimeStamp created, TimeStamp accessed, TimeStamp modified);
/* Creates the file when missing and sets its length (cut or zero-extended). */
bool FileTruncate(const char * fileName, FileSize size);
/* Makes the file's system attributes hidden and read-only as `attribs` says, clearing every other
   one; answers whether the system took them. */
bool FileSetAttribs(const char * fileName, FileAttribs attribs);

/* A new empty file with a unique name in the system's temporary folder, opened readWrite; the
   name (UTF-8) goes to `tempFileName` (MAX_LOCATION bytes). The name begins with up to three
   characters of `prefix`. Null, and an empty name, on failure. */
Instance * CreateTemporaryFile(char * tempFileName, const char * prefix);
/* A new empty directory with a unique name in the temporary folder, named into `tempFileName`. */
void CreateTemporaryDir(char * tempFileName, const char * prefix);

/* Reconnects a remembered network drive or share that the path lies on, letting the system ask
   for credentials. False at once for anything else (and without a network provider). */
bool ReconnectNetworkPath(const wchar_t * path);

/* Win32 file times as seconds since 1970 UTC, and back. */
SecSince1970 SecondsFromFileTime(uint32 low, uint32 high);
void FileTimeFromSeconds(SecSince1970 seconds, uint32 * low, uint32 * high);

/* Registers FileAttribs, FileStats, FileSystem and the functions above into `module`. */
bool RegisterFileOpenModule(Module * module);

}  // namespace zovra::sys
