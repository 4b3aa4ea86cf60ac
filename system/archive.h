/* The archive interface: an archive file that can be opened, browsed and edited.
 *
 * An Archive (the whole archive, opened with ArchiveOpen and closed by releasing it) hands out
 * ArchiveDir objects, one folder each, through which entries are added from files, deleted, moved
 * to another folder, given new names, opened for reading and tested. The resource archive
 * (system/zarArchive.h) implements it; the archive-based database engine keeps its databases this
 * way. A folder object belongs to its archive and is released before it; releasing a writable
 * folder object writes its folder back.
 */
#pragma once

#include "system/fileOpen.h"

namespace zovra::sys {

/* ORDER ArchiveAddMode: how an add or a folder opening treats an entry of the same name. */
enum class ArchiveAddMode : int32_t {
  replace = 0,    /* an existing entry is deleted and the new one written; a missing folder is made */
  refresh = 1,    /* only an existing entry that differs is replaced; nothing is added or made */
  update = 2,     /* a missing entry is added; an existing one replaced only when it differs */
  readOnlyDir = 3 /* reading: no folder is made, the folder object never writes its block back,
                     an add writes without deleting an entry of the same name */
};

struct ArchiveAddModeClass : RuntimeClass<ArchiveAddModeClass> {
  static constexpr ClassDeclaration declaration{"zovra::sys::ArchiveAddMode", "", enumClass, publicAccess};
  static constexpr EnumEntry values[] = {{"replace", (int)ArchiveAddMode::replace},
                                         {"refresh", (int)ArchiveAddMode::refresh},
                                         {"update", (int)ArchiveAddMode::update},
                                         {"readOnlyDir", (int)ArchiveAddMode::readOnlyDir}};
};

/* ORDER ArchiveOpenFlags: the registered bits. */
typedef uint32 ArchiveOpenFlags;
struct ArchiveOpenFlag {
  static constexpr ArchiveOpenFlags writeAccess = 1u << 0; /* read-write; the archive is made when missing */
  static constexpr ArchiveOpenFlags buffered = 1u << 1;    /* the host behind a BufferedFile */
  static constexpr ArchiveOpenFlags exclusive = 1u << 2;   /* with writeAccess: lock the host exclusively */
  static constexpr ArchiveOpenFlags waitLock = 1u << 3;    /* retry a failing open, wait for the lock */
};

struct ArchiveOpenFlagsClass : RuntimeClass<ArchiveOpenFlagsClass> {
  static constexpr ClassDeclaration declaration{"zovra::sys::ArchiveOpenFlags", "uint", bitClass, publicAccess};
  static constexpr BitField bits[] = {{"writeAccess", "bool", 1, 0},
                                      {"buffered", "bool", 1, 1},
                                      {"exclusive", "bool", 1, 2},
                                      {"waitLock", "bool", 1, 3}};
};

struct Archive : RuntimeClass<Archive> {
  static constexpr ClassDeclaration declaration{"zovra::sys::Archive", "", normalClass, publicAccess};
  struct Data {
    FileSize totalSize; /* the sum of the uncompressed sizes of the file entries */
  };

  /* Virtual operations, in slot order. */
  static inline VirtualMethod<Instance *(Instance *, const char *, FileStatsData *, ArchiveAddMode)> OpenDirectory{
      "zovra::sys::ArchiveDir OpenDirectory(const char * name, zovra::sys::FileStats stats, "
      "zovra::sys::ArchiveAddMode addMode)"};
  static inline VirtualMethod<bool(Instance *)> Clear{"bool Clear()"};
  static inline VirtualMethod<Instance *(Instance *, const char *)> FileOpen{
      "zovra::sys::File FileOpen(const char * fileName)"};
  static inline VirtualMethod<FileAttribs(Instance *, const char *)> FileExists{
      "zovra::sys::FileAttribs FileExists(const char * fileName)"};
  static inline VirtualMethod<Instance *(Instance *, uint)> FileOpenAtPosition{
      "zovra::sys::File FileOpenAtPosition(unsigned int position)"};
  static inline VirtualMethod<void(Instance *, uint)> SetBufferSize{"void SetBufferSize(unsigned int bufferSize)"};
  static inline VirtualMethod<void(Instance *, uint)> SetBufferRead{"void SetBufferRead(unsigned int bufferRead)"};

  static inline PropertyRef<FileSize> totalSize{"totalSize", "zovra::sys::FileSize"};
  /* Set only. */
  static inline PropertyRef<uint> bufferSize{"bufferSize", "uint"};
  static inline PropertyRef<uint> bufferRead{"bufferRead", "uint"};

  static void Describe(ClassBuilder<Archive> & c);
};

struct ArchiveDir : RuntimeClass<ArchiveDir> {
  static constexpr ClassDeclaration declaration{"zovra::sys::ArchiveDir", "", normalClass, publicAccess};
  struct Data {};

  /* Virtual operations, in slot order. `compression` is a zlib level (0 stores raw); `ratio`
     (optional) receives the compressed size in thousandths of the size, `newPosition` (optional)
     the new entry's block or 0 when nothing was written. A null `stats` takes the size from the
     input and the times from the entry replaced. */
  static inline VirtualMethod<Instance *(Instance *, const char *, FileStatsData *, ArchiveAddMode)> OpenDirectory{
      "zovra::sys::ArchiveDir OpenDirectory(const char * name, zovra::sys::FileStats stats, "
      "zovra::sys::ArchiveAddMode addMode)"};
  static inline VirtualMethod<bool(Instance *, const char *, Instance *, FileStatsData *, ArchiveAddMode, int, int *,
                                   uint *)>
      AddFromFile{
          "bool AddFromFile(const char * name, zovra::sys::File input, zovra::sys::FileStats stats, "
          "zovra::sys::ArchiveAddMode addMode, int compression, int * ratio, unsigned int * newPosition)"};
  static inline VirtualMethod<bool(Instance *, uint, const char *, Instance *, FileStatsData *, ArchiveAddMode, int,
                                   int *, uint *)>
      AddFromFileAtPosition{
          "bool AddFromFileAtPosition(unsigned int position, const char * name, "
          "zovra::sys::File input, zovra::sys::FileStats stats, zovra::sys::ArchiveAddMode addMode, "
          "int compression, int * ratio, unsigned int * newPosition)"};
  static inline VirtualMethod<bool(Instance *, const char *)> Delete{"bool Delete(const char * fileName)"};
  static inline VirtualMethod<bool(Instance *, const char *, Instance *)> Move{
      "bool Move(const char * name, zovra::sys::ArchiveDir to)"};
  static inline VirtualMethod<bool(Instance *, const char *, const char *)> Rename{
      "bool Rename(const char * name, const char * newName)"};
  static inline VirtualMethod<Instance *(Instance *, const char *)> FileOpen{
      "zovra::sys::File FileOpen(const char * fileName)"};
  static inline VirtualMethod<FileAttribs(Instance *, const char *)> FileExists{
      "zovra::sys::FileAttribs FileExists(const char * fileName)"};

  static void Describe(ClassBuilder<ArchiveDir> & c);
};

/* Adds the file `path` (opened with FileOpen, its stats from FileGetStats) as `name` through
   AddFromFile; false, the archive untouched, when the file cannot be opened. */
bool ArchiveDir_Add(Instance * self, const char * name, const char * path, ArchiveAddMode addMode, int compression,
                    int * ratio, uint * newPosition);

/* The archive `fileName` (null: a new archive in memory, which needs writeAccess), opened as
   `flags` say, with one reference for the caller; null on failure. */
Instance * ArchiveOpen(const char * fileName, ArchiveOpenFlags flags);

/* Registers ArchiveAddMode, ArchiveOpenFlags, Archive, ArchiveDir, ArchiveOpen and
   ArchiveQuerySize: the interface, without the resource archive behind it. */
bool RegisterArchiveModule(Module * module);

}  // namespace zovra::sys
