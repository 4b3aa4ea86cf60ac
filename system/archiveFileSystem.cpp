/* The archive file system: opening the host named by an archive text, the module fallback, and
 * the file queries and folder listing over the walks of system/archiveFormat.h.
 */
#include "system/archiveFileSystem.h"

#include <cstring>
#include <new>

#include "object/memory/memory.h"
#include "object/modules/module.h"
#include "object/registry/registry.h"
#include "system/archive.h"
#include "system/archiveFile.h"
#include "system/zarArchive.h"

namespace zovra::sys {

/* ---- Opening an archive text ---- */

/* The host file named by an archive text, read only, one reference held; null when missing. */
static Instance * OpenHost(const char * archive) {
  Instance * host;
  if (archive[0] == ':') {
    char path[MAX_LOCATION];
    if (!zovra::com::LocateModule(archive + 1, path)) return nullptr;
    host = FileOpen(path, FileOpenMode::read);
  } else
    host = FileOpen(archive, FileOpenMode::read);
  if (host) zovra::com::eInstance_IncRef(host);
  return host;
}

/* An archive opened for one operation, with the path to look up inside it. */
struct OpenedArchive {
  ArchiveSpan span{};
  char inner[MAX_LOCATION] = "";
  bool throughExecutable = false; /* a module's folder in the executable's archive */

  ~OpenedArchive() {
    if (span.host) zovra::com::eInstance_DecRef(span.host);
  }
  uint root() const { return span.start + ZAR_HEADER_SIZE; }
};

static bool Locate(const char * archive, OpenedArchive & opened) {
  Instance * host = OpenHost(archive);
  uint start;
  if (!host) return false;
  if (!LocateArchive(host, LocateOrder::readerOrder, &start)) {
    zovra::com::eInstance_DecRef(host);
    return false;
  }
  opened.span = SpanOf(host, start);
  return true;
}

/* Opens the archive of `archive` and sets the path of `name` inside it; false when there is
   none. A module without an archive of its own is a folder of the executable's. */
static bool Open(const char * archive, const char * name, OpenedArchive & opened) {
  if (!archive || !name) return false;
  if (Locate(archive, opened)) {
    snprintf(opened.inner, sizeof opened.inner, "%s", name);
    return true;
  }
  if (archive[0] != ':' || !archive[1] || !Locate(":", opened)) return false;
  snprintf(opened.inner, sizeof opened.inner, "%s", archive + 1);
  opened.throughExecutable = true;
  return !*name || PathCat(opened.inner, name);
}

/* ---- Queries ---- */

Instance * ZARFileSystem_Open(const char * archive, const char * name, FileOpenMode mode) {
  OpenedArchive opened;
  if (mode != FileOpenMode::read || !Open(archive, name, opened)) return nullptr;
  ArchiveEntryRead entry;
  if (WalkArchivePath(opened.span, opened.root(), opened.inner, &entry) != FileAttrib::isFile) return nullptr;
  return LoadArchiveEntry(opened.span, entry);
}

FileAttribs ZARFileSystem_Exists(const char * archive, const char * fileName) {
  OpenedArchive opened;
  if (!Open(archive, fileName, opened)) return 0;
  return WalkArchivePath(opened.span, opened.root(), opened.inner, nullptr);
}

bool ZARFileSystem_GetSize(const char * archive, const char * fileName, FileSize * size) {
  OpenedArchive opened;
  if (!Open(archive, fileName, opened)) return false;
  ArchiveEntryRead entry;
  FileAttribs found = WalkArchivePath(opened.span, opened.root(), opened.inner, &entry);
  if (found && *opened.inner && size) *size = entry.entry.size;
  return true;
}

bool ZARFileSystem_Stats(const char * archive, const char * fileName, FileStatsData * stats) {
  OpenedArchive opened;
  if (!stats || !Open(archive, fileName, opened)) return false;
  ArchiveEntryRead entry{};
  if (!WalkArchivePath(opened.span, opened.root(), opened.inner, &entry)) return false;
  /* The root has no entry of its own: no size and no times. */
  const bool root = !*opened.inner;
  stats->size = root ? 0 : entry.entry.size;
  stats->accessed = 0;
  stats->modified = root ? 0 : (SecSince1970)entry.entry.modified;
  stats->created = root ? 0 : (SecSince1970)entry.entry.created;
  return true;
}

void ZARFileSystem_FixCase(const char * archive, char * fileName) {
  OpenedArchive opened;
  if (!fileName || !*fileName || !Open(archive, fileName, opened)) return;
  char stored[MAX_LOCATION];
  if (!WalkArchivePath(opened.span, opened.root(), opened.inner, nullptr, stored) || !*stored) return;
  const char * fixed = stored;
  if (opened.throughExecutable) {
    /* The module's folder is not part of the caller's name. */
    fixed = strchr(stored, DIR_SEP);
    if (!fixed) return;
    fixed++;
  }
  memmove(fileName, fixed, strlen(fixed) + 1);
}

bool ZARFileSystem_QuerySize(const char * fileName, FileSize * size) {
  OpenedArchive opened;
  if (!fileName || !Locate(fileName, opened)) return false;
  uint total;
  if (!ReadUints(opened.span.host, opened.span.start + 12, &total, 1)) return false;
  if (size) *size = total;
  return true;
}

bool ArchiveQuerySize(const char * fileName, FileSize * size) { return ZARFileSystem_QuerySize(fileName, size); }

/* ---- Listing ---- */

/* The state of one folder listing (a plain block). */
struct ZARDir {
  char path[MAX_LOCATION]; /* "<archive>folder", the front of every entry's path */
  ArchiveSpan span;        /* holds the host's reference while the listing runs */
  ChainWalk walk;
};

static void FreeDir(ZARDir * dir) {
  if (!dir) return;
  if (dir->span.host) zovra::com::eInstance_DecRef(dir->span.host);
  eSystem_Delete(dir);
}

/* The listing's next entry into `file`; false at the end. */
static bool Report(FileDesc * file) {
  ZARDir * dir = static_cast<ZARDir *>(file->fileSystemState);
  ArchiveEntryRead entry;
  if (!dir || !dir->walk.Next(&entry)) return false;
  const ZAREntry & e = entry.entry;
  file->stats.attribs = e.type == (uint)ZAREntryType::folder ? FileAttrib::isDirectory : FileAttrib::isFile;
  file->stats.size = e.size;
  file->stats.accessed = file->stats.modified = (SecSince1970)e.modified;
  file->stats.created = (SecSince1970)e.created;
  snprintf(file->name, sizeof file->name, "%s", entry.name);
  snprintf(file->path, sizeof file->path, "%s", dir->path);
  PathCat(file->path, entry.name);
  return true;
}

bool ZARFileSystem_Find(FileDesc * file, const char * archive, const char * name) {
  if (!file) return false;
  OpenedArchive opened;
  if (!Open(archive, name, opened)) return false;
  ArchiveEntryRead entry;
  FileAttribs found = WalkArchivePath(opened.span, opened.root(), opened.inner, &entry);
  uint block[2];
  const uint directory = *opened.inner ? entry.data() : opened.root();
  if (found != FileAttrib::isDirectory || !ReadUints(opened.span.host, directory, block, 2) || !block[0]) return false;
  void * memory = eSystem_New0(sizeof(ZARDir));
  if (!memory) return false;
  ArchiveSpan & span = static_cast<ZARDir *>(memory)->span;
  ZARDir * dir = new (memory) ZARDir{{}, opened.span, ChainWalk(span, block[0])};
  opened.span.host = nullptr; /* the listing holds it now */
  snprintf(dir->path, sizeof dir->path, "<%s>%s", archive, name);
  file->fileSystemState = dir;
  if (Report(file)) return true;
  file->fileSystemState = nullptr;
  FreeDir(dir);
  return false;
}

bool ZARFileSystem_FindNext(FileDesc * file) { return file && Report(file); }

void ZARFileSystem_CloseDir(FileDesc * file) {
  if (!file) return;
  FreeDir(static_cast<ZARDir *>(file->fileSystemState));
  file->fileSystemState = nullptr;
}

/* ---- Registration ---- */

/* The registered prototypes pass the listing's FileDesc as an object. */
static FileDesc * DescOf(Instance * file) { return reinterpret_cast<FileDesc *>(file); }
static bool Find(Instance * file, const char * archive, const char * name) {
  return ZARFileSystem_Find(DescOf(file), archive, name);
}
static bool FindNext(Instance * file) { return ZARFileSystem_FindNext(DescOf(file)); }
static void CloseDir(Instance * file) { ZARFileSystem_CloseDir(DescOf(file)); }

void ZARFileSystem::Describe(ClassBuilder<ZARFileSystem> & c) {
  /* ORDER FileSystem slots */
  c.Override(FileSystem::Open, ZARFileSystem_Open);
  c.Override(FileSystem::Exists, ZARFileSystem_Exists);
  c.Override(FileSystem::GetSize, ZARFileSystem_GetSize);
  c.Override(FileSystem::Stats, ZARFileSystem_Stats);
  c.Override(FileSystem::FixCase, ZARFileSystem_FixCase);
  c.Override(FileSystem::Find, Find);
  c.Override(FileSystem::FindNext, FindNext);
  c.Override(FileSystem::CloseDir, CloseDir);
  c.Override(FileSystem::OpenArchive, ZARArchive_Open);
  c.Override(FileSystem::QuerySize, ZARFileSystem_QuerySize);
}

bool RegisterZARArchiveModule(Module * module) {
  bool ok = RegisterArchiveFormatModule(module);
  ok = RegisterArchiveFileModule(module) && ok;
  ok = RegisterZARArchiveClasses(module) && ok;
  Class * fileSystem = zovra::com::RegisterRuntimeClass<ZARFileSystem>(module);
  if (fileSystem) SetArchiveFileSystem(fileSystem);
  return fileSystem != nullptr && ok;
}

void UnregisterZARArchiveModule() { SetArchiveFileSystem(nullptr); }

bool RegisterArchiveFileSystemModule(Module * module) {
  const bool ok = RegisterArchiveModule(module);
  return RegisterZARArchiveModule(module) && ok;
}

}  // namespace zovra::sys
