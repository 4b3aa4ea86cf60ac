/* ZARArchive: opening and creating an archive in its host, the root folder, reading entries,
 * and the close that packs the archive.
 */
#include "system/zarArchive.h"

#include <cstring>

#include "object/memory/memory.h"
#include "object/registry/registry.h"
#include "system/archiveFile.h"
#include "system/bufferedFile.h"
#include "system/tempFile.h"
#include "system/win32.h"

namespace zovra::sys {

/* Folders nest at most this deep; a deeper tree counts as damaged (bounded recursion). */
static constexpr int maxDepth = 256;
/* The compaction's move buffer never grows past this. */
static constexpr uint moveBufferLimit = 0x400000;

/* ---- Walking the whole tree ---- */

/* Visits every entry below the directory block at `directory`, depth first: `directoryBlock`
   (position, first, last) before a folder's entries, `entry` (read) for each. False when the
   tree is damaged: a block that cannot be read or lies outside the archive, a chain that loops or
   does not end at the folder's last entry, folders nested too deep. */
template <typename OnDirectory, typename OnEntry>
static bool VisitTree(ArchiveSpan & span, uint directory, int depth, OnDirectory & directoryBlock, OnEntry & entry) {
  uint block[2];
  if (depth > maxDepth || !ReadUints(span.host, directory, block, 2) || (!block[0]) != (!block[1])) return false;
  directoryBlock(directory, block[0], block[1]);
  ArchiveEntryRead read;
  ChainWalk walk(span, block[0]);
  uint previous = 0;
  while (walk.Next(&read)) {
    if (read.entry.prev != previous) return false;
    previous = read.position;
    const ArchiveEntryRead here = read;
    entry(here);
    if (here.entry.type != (uint)ZAREntryType::file && !VisitTree(span, here.data(), depth + 1, directoryBlock, entry))
      return false;
  }
  /* The walk stopped at the chain's end only when the last entry read is the folder's last. */
  return previous == block[1];
}

/* ---- The tail and the total ---- */

ArchiveSpan ZARArchive_Span(Instance * archive) {
  ZARArchive::Data * a = ZARArchive::Of(archive);
  return SpanOf(a->host, a->archiveStart);
}

void ZARArchive_WriteTail(Instance * archive) {
  ZARArchive::Data * a = ZARArchive::Of(archive);
  if (!a->rootDir || !a->host) return;
  const uint tail = SpaceTail(a->freeBlocks);
  WriteUint(a->host, a->archiveStart + 12, Archive::Of(archive)->totalSize);
  WriteUint(a->host, tail, tail + ZAR_FOOTER_SIZE - a->archiveStart);
  File::Truncate(a->host, tail + ZAR_FOOTER_SIZE);
}

void ZARArchive_AddToTotal(Instance * archive, int64_t change) {
  Archive::totalSize.Set(archive, (FileSize)(Archive::Of(archive)->totalSize + change));
}

/* ---- Closing ---- */

/* Copies `count` bytes from `from` down to `to` (to < from), front to back. */
static void MoveDown(Instance * host, uint from, uint to, uint count, byte * buffer, uint bufferSize) {
  while (count) {
    const uint chunk = count < bufferSize ? count : bufferSize;
    File::Seek(host, (int)from, FileSeekMode::start);
    File::Read(host, buffer, 1, chunk);
    File::Seek(host, (int)to, FileSeekMode::start);
    File::Write(host, buffer, 1, chunk);
    from += chunk;
    to += chunk;
    count -= chunk;
  }
}

/* Squeezes the free blocks out: the positions first (the tree is read as it is before any byte
   moves), then the data. Only a tree found sound and a move buffer in hand let it start. */
static void Compact(ZARArchive::Data * a) {
  OldList & space = a->freeBlocks;
  if (space.count < 2) return;
  ArchiveSpan span = SpanOf(a->host, a->archiveStart);
  auto ignoreDirectory = [](uint, uint, uint) {};
  auto ignoreEntry = [](const ArchiveEntryRead &) {};
  if (!VisitTree(span, a->rootDir, 0, ignoreDirectory, ignoreEntry)) return;
  uint bufferSize = SpaceLargestSpan(space);
  if (bufferSize > moveBufferLimit) bufferSize = moveBufferLimit;
  byte * buffer = bufferSize ? static_cast<byte *>(eSystem_New(bufferSize)) : nullptr;
  if (bufferSize && !buffer) return;

  auto moved = [&](uint position) { return position ? SpaceCompacted(space, position) : 0; };
  auto rewriteDirectory = [&](uint directory, uint first, uint last) {
    if (moved(first) != first) WriteUint(a->host, directory, moved(first));
    if (moved(last) != last) WriteUint(a->host, directory + 4, moved(last));
  };
  auto rewriteEntry = [&](const ArchiveEntryRead & read) {
    if (moved(read.entry.prev) != read.entry.prev) WriteUint(a->host, read.position + 20, moved(read.entry.prev));
    if (moved(read.entry.next) != read.entry.next) WriteUint(a->host, read.position + 24, moved(read.entry.next));
  };
  RenewBudget(span);
  VisitTree(span, a->rootDir, 0, rewriteDirectory, rewriteEntry);

  for (FreeBlock * b = static_cast<FreeBlock *>(space.first); b && b->next;) {
    FreeBlock * n = b->next;
    MoveDown(a->host, b->end + 1, b->start, n->start - b->end - 1, buffer, bufferSize);
    n->start -= b->end - b->start + 1;
    space.Delete(b);
    b = n;
  }
  eSystem_Delete(buffer);
}

void ZARArchive::Destruct(Instance * self) {
  Data * a = Of(self);
  if (a->host && a->rootDir && a->writeAccess) {
    Compact(a);
    ZARArchive_WriteTail(self);
  }
  if (a->host && a->writeAccess) {
    File_Flush(a->host);
    File::Unlock(a->host, 0, 0, true);
  }
  if (a->host) zovra::com::eInstance_DecRef(a->host);
  a->host = nullptr;
  SpaceFree(a->freeBlocks);
}

/* ---- Opening ---- */

static Instance * OpenHost(const char * fileName, ArchiveOpenFlags flags) {
  const FileOpenMode mode = flags & ArchiveOpenFlag::writeAccess ? FileOpenMode::readWrite : FileOpenMode::read;
  Instance * host;
  if (!fileName) {
    host = TempFile::New();
    if (host) TempFile::openMode.Set(host, FileOpenMode::readWrite);
  } else
    host = flags & ArchiveOpenFlag::buffered ? FileOpenBuffered(fileName, mode) : FileOpen(fileName, mode);
  if (host) zovra::com::eInstance_IncRef(host);
  return host;
}

/* The host, tried again 10 times 10 ms apart with waitLock; a missing file is created for a
   writable open. */
static Instance * OpenHostAsAsked(const char * fileName, ArchiveOpenFlags flags) {
  const bool writable = flags & ArchiveOpenFlag::writeAccess;
  for (int tries = flags & ArchiveOpenFlag::waitLock ? 10 : 0;; tries--) {
    if (Instance * host = OpenHost(fileName, flags)) return host;
    if (!tries) break;
    Sleep(10);
  }
  if (!writable || !fileName || FileExists(fileName)) return nullptr;
  Instance * created = FileOpen(fileName, FileOpenMode::writeRead);
  if (!created) return nullptr;
  zovra::com::eInstance_Delete(created);
  return OpenHost(fileName, flags);
}

/* The free space of an archive found in the host: behind the footer, or (buffered) every byte
   the tree does not use. */
static bool FindFreeSpace(ZARArchive::Data * a, bool buffered) {
  const uint size = File::GetSize(a->host);
  if (buffered) {
    if (!SpaceReset(a->freeBlocks, a->rootDir + ZAR_DIRECTORY_SIZE)) return false;
    ArchiveSpan span = SpanOf(a->host, a->archiveStart);
    bool ok = true;
    auto ignoreDirectory = [](uint, uint, uint) {};
    auto used = [&](const ArchiveEntryRead & read) {
      ok = SpaceUse(a->freeBlocks, read.position, (uint)EntryBlockSize(read.entry)) && ok;
    };
    /* Space the walk of a damaged tree never reached may still hold entries: then nothing is
       known to be free, and new data goes after everything. */
    if (!VisitTree(span, a->rootDir, 0, ignoreDirectory, used)) return SpaceReset(a->freeBlocks, size);
    return ok;
  }
  /* A footer that does not give the archive's length cannot be trusted to point at free space:
     the new data then goes after everything. */
  uint length = 0;
  const bool footerSound = ReadUints(a->host, size - ZAR_FOOTER_SIZE, &length, 1) &&
                           (uint64)a->archiveStart + length == size && length >= ZAR_HEADER_SIZE + ZAR_FOOTER_SIZE;
  return SpaceReset(a->freeBlocks, footerSound ? size - ZAR_FOOTER_SIZE : size);
}

/* A new empty archive after the host's current end; its root block is written but not yet taken. */
static bool AppendArchive(ZARArchive::Data * a) {
  File::Seek(a->host, 0, FileSeekMode::end);
  a->archiveStart = File::GetSize(a->host);
  a->rootDir = 0;
  byte bytes[ZAR_HEADER_SIZE + ZAR_DIRECTORY_SIZE] = {};
  EncodeHeader(bytes, 0);
  return SpaceReset(a->freeBlocks, a->archiveStart + ZAR_HEADER_SIZE) &&
         File::Seek(a->host, (int)a->archiveStart, FileSeekMode::start) &&
         File::Write(a->host, bytes, 1, sizeof bytes) == (int)sizeof bytes;
}

Instance * ZARArchive_Open(const char * fileName, ArchiveOpenFlags flags) {
  const bool writable = flags & ArchiveOpenFlag::writeAccess;
  if (!fileName && !writable) return nullptr;
  Instance * archive = ZARArchive::New();
  if (!archive) return nullptr;
  ZARArchive::Data * a = ZARArchive::Of(archive);
  a->writeAccess = writable;
  a->host = OpenHostAsAsked(fileName, flags);
  bool ok = a->host != nullptr;
  /* The lock comes first: whoever holds the archive may be writing it, so it is not even read
     before the lock is ours. */
  if (ok && writable && (flags & ArchiveOpenFlag::exclusive))
    ok = File::Lock(a->host, FileLock::exclusive, 0, 0, flags & ArchiveOpenFlag::waitLock);
  uint start;
  if (ok && LocateArchive(a->host, LocateOrder::writerOrder, &start)) {
    a->archiveStart = start;
    a->rootDir = start + ZAR_HEADER_SIZE;
    uint total = 0;
    ReadUints(a->host, start + 12, &total, 1);
    Archive::totalSize.Set(archive, total);
    if (writable) ok = FindFreeSpace(a, flags & ArchiveOpenFlag::buffered);
  } else if (ok)
    ok = writable && AppendArchive(a);
  if (!ok) {
    /* Closed untouched; closing the host gives up a lock taken. */
    a->writeAccess = false;
    zovra::com::eInstance_Delete(archive);
    return nullptr;
  }
  return archive;
}

/* ---- Archive operations ---- */

static Instance * ZARArchive_OpenDirectory(Instance * self, const char * name, FileStatsData * stats,
                                           ArchiveAddMode addMode) {
  ZARArchive::Data * a = ZARArchive::Of(self);
  const bool readOnly = addMode == ArchiveAddMode::readOnlyDir;
  uint position = 0, block[2] = {0, 0};
  if (a->rootDir && ReadUints(a->host, a->rootDir, block, 2))
    position = a->rootDir;
  else if (a->writeAccess && (addMode == ArchiveAddMode::replace || addMode == ArchiveAddMode::update)) {
    a->rootDir = position = SpaceAllocate(a->freeBlocks, ZAR_DIRECTORY_SIZE);
    block[0] = block[1] = 0;
  }
  Instance * root = ZARArchiveDir_New(self, position, readOnly || !a->writeAccess);
  if (!root) return nullptr;
  ZARArchiveDir::Of(root)->first = block[0];
  ZARArchiveDir::Of(root)->last = block[1];
  if (!name || !*name) return root;
  zovra::com::eInstance_IncRef(root);
  Instance * folder = ArchiveDir::OpenDirectory(root, name, stats, addMode);
  zovra::com::eInstance_DecRef(root); /* writes the root block back when writable */
  return folder;
}

static bool ZARArchive_Clear(Instance * self) {
  ZARArchive::Of(self)->rootDir = 0;
  return true;
}

static Instance * ZARArchive_FileOpen(Instance * self, const char * fileName) {
  ArchiveSpan span = ZARArchive_Span(self);
  ArchiveEntryRead entry;
  if (WalkArchivePath(span, span.start + ZAR_HEADER_SIZE, fileName, &entry) != FileAttrib::isFile) return nullptr;
  return LoadArchiveEntry(span, entry);
}

static FileAttribs ZARArchive_FileExists(Instance * self, const char * fileName) {
  ArchiveSpan span = ZARArchive_Span(self);
  return WalkArchivePath(span, span.start + ZAR_HEADER_SIZE, fileName, nullptr);
}

static Instance * ZARArchive_FileOpenAtPosition(Instance * self, uint position) {
  ArchiveSpan span = ZARArchive_Span(self);
  ArchiveEntryRead entry;
  return ReadEntryAt(span, position, &entry) ? LoadArchiveEntry(span, entry) : nullptr;
}

static void ZARArchive_SetBufferSize(Instance * self, uint size) {
  Instance * host = ZARArchive::Of(self)->host;
  if (host && eClass_IsDerived(host->_class, BufferedFile::_class)) BufferedFile::bufferSize.Set(host, size);
}

static void ZARArchive_SetBufferRead(Instance * self, uint size) {
  Instance * host = ZARArchive::Of(self)->host;
  if (host && eClass_IsDerived(host->_class, BufferedFile::_class)) BufferedFile::bufferRead.Set(host, size);
}

void ZARArchive::Describe(ClassBuilder<ZARArchive> & c) {
  using zovra::com::privateAccess;
  c.Member("host", "zovra::sys::File", &Data::host, privateAccess);
  c.Member("archiveStart", "uint", &Data::archiveStart, privateAccess);
  c.Member("rootDir", "uint", &Data::rootDir, privateAccess);
  c.Member("freeBlocks", "zovra::sys::OldList", &Data::freeBlocks, privateAccess);
  c.Member("writeAccess", "bool", &Data::writeAccess, privateAccess);
  c.Override(Archive::OpenDirectory, ZARArchive_OpenDirectory);
  c.Override(Archive::Clear, ZARArchive_Clear);
  c.Override(Archive::FileOpen, ZARArchive_FileOpen);
  c.Override(Archive::FileExists, ZARArchive_FileExists);
  c.Override(Archive::FileOpenAtPosition, ZARArchive_FileOpenAtPosition);
  c.Override(Archive::SetBufferSize, ZARArchive_SetBufferSize);
  c.Override(Archive::SetBufferRead, ZARArchive_SetBufferRead);
}

}  // namespace zovra::sys
