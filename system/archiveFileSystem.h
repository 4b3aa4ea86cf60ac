/* ZARFileSystem: the file system behind names inside resource archives.
 *
 * FileOpen, FileExists, FileGetSize, FileGetStats, FileFixCase and FileListing hand names of the
 * forms "<archive>path" and ":path" here (system/fileOpen.h) once the archive module is
 * registered. The archive text names the host file: ":" is the executable, ":name" the file of
 * the loaded module `name`, anything else a file name opened with FileOpen (so an archive may
 * itself sit inside an archive). A ":name" whose module has no archive of its own (the runtime
 * linked into the executable) is read from the folder `name` of the executable's archive: every
 * operation falls back this way, so FileExists and FileOpen always agree.
 *
 * Each operation opens the host file, locates the archive, walks the path and releases the host
 * before it returns; a listing keeps the host open until it is closed.
 */
#pragma once

#include "system/archiveFormat.h"
#include "system/fileListing.h"

namespace zovra::sys {

struct ZARFileSystem : RuntimeClass<ZARFileSystem> {
  static constexpr ClassDeclaration declaration{"zovra::sys::ZARFileSystem", "zovra::sys::FileSystem", normalClass,
                                                baseSystemAccess};
  struct Data {};
  static void Describe(ClassBuilder<ZARFileSystem> & c);
};

/* The operations, also callable directly. */
Instance * ZARFileSystem_Open(const char * archive, const char * name, FileOpenMode mode);
FileAttribs ZARFileSystem_Exists(const char * archive, const char * fileName);
bool ZARFileSystem_GetSize(const char * archive, const char * fileName, FileSize * size);
bool ZARFileSystem_Stats(const char * archive, const char * fileName, FileStatsData * stats);
void ZARFileSystem_FixCase(const char * archive, char * fileName);
bool ZARFileSystem_Find(FileDesc * file, const char * archive, const char * name);
bool ZARFileSystem_FindNext(FileDesc * file);
void ZARFileSystem_CloseDir(FileDesc * file);
bool ZARFileSystem_QuerySize(const char * fileName, FileSize * size);

/* The archive's total uncompressed size, from its header; false when `fileName` holds no
   archive (size then untouched). */
bool ArchiveQuerySize(const char * fileName, FileSize * size);

/* Registers the resource archive (the format's records, ZARFile, ZARArchive and its folders,
   ZARFileSystem) and installs ZARFileSystem as the file system of archive names. File,
   FileSystem and the archive interface (RegisterArchiveModule) must be registered. */
bool RegisterZARArchiveModule(Module * module);
/* Uninstalls it, before its classes go. */
void UnregisterZARArchiveModule();
/* RegisterArchiveModule, then RegisterZARArchiveModule. */
bool RegisterArchiveFileSystemModule(Module * module);

}  // namespace zovra::sys
