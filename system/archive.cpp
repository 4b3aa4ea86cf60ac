/* The archive interface's registration, its properties, ArchiveDir's Add and ArchiveOpen, which
 * hands the opening to the installed archive file system.
 */
#include "system/archive.h"

#include "object/registry/registry.h"
#include "system/archiveFileSystem.h"

namespace zovra::sys {

/* ---- Archive ---- */

static void Archive_SetTotalSize(Instance * self, FileSize size) { Archive::Of(self)->totalSize = size; }
static FileSize Archive_GetTotalSize(Instance * self) { return Archive::Of(self)->totalSize; }

// The buffer properties forward to the SetBufferSize and SetBufferRead virtuals, so a derived
// archive's override handles a property write; they have no getter, hence the nullptr at 90 and
// 91.
static void Archive_SetBufferSizeProperty(Instance * self, uint size) { Archive::SetBufferSize(self, size); }
static void Archive_SetBufferReadProperty(Instance * self, uint size) { Archive::SetBufferRead(self, size); }

void Archive::Describe(ClassBuilder<Archive> & c) {
  c.Member("totalSize", "zovra::sys::FileSize", &Data::totalSize);
  // Virtuals are registered in the slot order the header declares.
  c.Virtual(OpenDirectory);
  c.Virtual(Clear);
  c.Virtual(FileOpen);
  c.Virtual(FileExists);
  c.Virtual(FileOpenAtPosition);
  c.Virtual(SetBufferSize);
  c.Virtual(SetBufferRead);
  // The totalSize setter and getter go straight to the Data field, with no virtual in between.
  c.Property<Archive_SetTotalSize, Archive_GetTotalSize>(totalSize).Watchable();
  c.Property<Archive_SetBufferSizeProperty, nullptr>(bufferSize).Watchable();
  c.Property<Archive_SetBufferReadProperty, nullptr>(bufferRead).Watchable();
}

/* ---- ArchiveDir ---- */

bool ArchiveDir_Add(Instance * self, const char * name, const char * path, ArchiveAddMode addMode, int compression,
                    int * ratio, uint * newPosition) {
  Instance * input = zovra::sys::FileOpen(path, FileOpenMode::read);
  if (!input) return false;
  // This reference is held across AddFromFile and dropped right after, whatever AddFromFile
  // returns.
  zovra::com::eInstance_IncRef(input);
  // Zeroed first: FileGetStats's result is ignored, so a failing call passes zeroed stats rather
  // than garbage, and AddFromFile never gets a null stats from this path.
  FileStatsData stats{};
  FileGetStats(path, &stats);
  bool added = ArchiveDir::AddFromFile(self, name, input, &stats, addMode, compression, ratio, newPosition);
  zovra::com::eInstance_DecRef(input);
  return added;
}

void ArchiveDir::Describe(ClassBuilder<ArchiveDir> & c) {
  c.Virtual(OpenDirectory);
  c.Virtual(AddFromFile);
  c.Virtual(AddFromFileAtPosition);
  c.Virtual(Delete);
  c.Virtual(Move);
  c.Virtual(Rename);
  c.Virtual(FileOpen);
  c.Virtual(FileExists);
  // Add is published as a plain method, not a virtual, so derived folders change it only through
  // AddFromFile.
  c.Method(
      "bool Add(const char * name, const char * path, zovra::sys::ArchiveAddMode addMode, int compression, "
      "int * ratio, unsigned int * newPosition)",
      ArchiveDir_Add);
}

/* ---- Opening ---- */

Instance * ArchiveOpen(const char * fileName, ArchiveOpenFlags flags) {
  Class * fileSystem = ArchiveFileSystemClass();
  // Null when the installed file system class supplies no OpenArchive, and then ArchiveOpen
  // returns null.
  auto open = FileSystem::OpenArchive.Of(fileSystem);
  return open ? open(fileName, flags) : nullptr;
}

bool RegisterArchiveModule(Module * module) {
  bool ok = zovra::com::RegisterRuntimeClasses<ArchiveAddModeClass, ArchiveOpenFlagsClass, Archive, ArchiveDir>(module);
  // The && puts ok on the right, so the function is published even after class registration
  // failed; the result is false if either step failed.
  ok = zovra::com::PublishFunction(
           "zovra::sys::ArchiveOpen",
           "zovra::sys::Archive ArchiveOpen(char * fileName, zovra::sys::ArchiveOpenFlags flags)",
           zovra::com::AsEntry(ArchiveOpen), module, zovra::com::baseSystemAccess) &&
       ok;
  return ok;
}

}  // namespace zovra::sys
