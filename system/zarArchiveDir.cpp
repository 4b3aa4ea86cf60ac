/* ZARArchiveDir: the folder operations of a resource archive: sub-folders, adds (raw or zlib,
 * with the replace, refresh and update rules), deletes, moves, new names, and reading.
 *
 * Entry headers, the neighbours' links and the folder's own first and last are written as they
 * change, so the tree on disk is whole after every operation (a folder object opened read only
 * keeps its first and last to itself). The folder object's cached first and last stay the
 * authority for its own lookups. A replaced entry is deleted only after its successor has been
 * written, so a failed add keeps it.
 */
#include "system/zarArchive.h"

#include <cstring>

#include <zlib.h>

#include "object/memory/memory.h"
#include "object/registry/registry.h"
#include "system/archiveFile.h"

namespace zovra::sys {

static constexpr int maxDepth = 256;
static constexpr uint copyChunk = 8192;
static constexpr uint renameBufferLimit = 0x400000;

using DirData = ZARArchiveDir::Data;

static Instance * HostOf(const DirData * d) { return ZARArchive::Of(d->archive)->host; }
/* Whether this folder object may change the archive. */
static bool Writable(const DirData * d) {
  return d->position && !d->readOnly && ZARArchive::Of(d->archive)->writeAccess;
}
static OldList & SpaceOf(const DirData * d) { return ZARArchive::Of(d->archive)->freeBlocks; }

Instance * ZARArchiveDir_New(Instance * archive, uint position, bool readOnly) {
  Instance * dir = ZARArchiveDir::New();
  if (!dir) return nullptr;
  DirData * d = ZARArchiveDir::Of(dir);
  d->archive = archive;
  d->position = position;
  d->readOnly = readOnly || !ZARArchive::Of(archive)->writeAccess;
  return dir;
}

/* Writes the cached first and last to the folder's block. */
static void WriteEnds(const DirData * d) {
  if (!Writable(d)) return;
  const uint block[2] = {d->first, d->last};
  WriteUints(HostOf(d), d->position, block, 2);
}

/* `name` as entries compare it: "/" and "\" alone are the separator. False for a null name or
   one longer than a name can be. */
static bool NameOf(const char * name, char * normal) {
  if (!name || strlen(name) > ZAR_MAX_NAME) return false;
  strcpy(normal, name);
  NormaliseEntryName(normal);
  return true;
}

/* The entry of this folder named `name`. */
static bool Lookup(const DirData * d, ArchiveSpan & span, const char * name, ArchiveEntryRead * found) {
  char normal[MAX_FILENAME];
  return d->first && NameOf(name, normal) && FindInChain(span, d->first, normal, found);
}

/* Copies `count` bytes from `from` to `to`, front to back (so a copy downwards may overlap). */
static bool CopyBytes(Instance * host, uint from, uint to, uint count, byte * buffer, uint bufferSize) {
  while (count) {
    const uint chunk = count < bufferSize ? count : bufferSize;
    if (!File::Seek(host, (int)from, FileSeekMode::start) || File::Read(host, buffer, 1, chunk) != (int)chunk ||
        !File::Seek(host, (int)to, FileSeekMode::start) || File::Write(host, buffer, 1, chunk) != (int)chunk)
      return false;
    from += chunk;
    to += chunk;
    count -= chunk;
  }
  return true;
}

static bool WriteHeaderAndName(Instance * host, uint block, const ZAREntry & entry, const char * name) {
  return WriteEntryHeader(host, block, entry) && File::Write(host, name, 1, entry.nameLen) == (int)entry.nameLen;
}

/* ---- Deleting ---- */

/* Frees every block below the folder whose directory block is at `directory`. */
static void FreeContent(DirData * d, ArchiveSpan & span, uint directory, int depth) {
  uint block[2];
  if (depth > maxDepth || !ReadUints(span.host, directory, block, 2)) return;
  ArchiveEntryRead child;
  for (ChainWalk walk(span, block[0]); walk.Next(&child);) {
    const ArchiveEntryRead here = child;
    if (here.entry.type != (uint)ZAREntryType::file) FreeContent(d, span, here.data(), depth + 1);
    SpaceRelease(SpaceOf(d), here.position, (uint)EntryBlockSize(here.entry));
    ZARArchive_AddToTotal(d->archive, -(int64_t)here.entry.size);
  }
}

/* Takes the entry out of this folder's chain (its neighbours and the cached ends). */
static void Unlink(DirData * d, const ArchiveEntryRead & read) {
  Instance * host = HostOf(d);
  const ZAREntry & e = read.entry;
  if (e.prev) WriteUint(host, e.prev + 24, e.next);
  if (e.next) WriteUint(host, e.next + 20, e.prev);
  if (d->last == read.position) d->last = e.prev;
  if (d->first == read.position) d->first = e.next;
}

/* Deletes the entry (a folder with everything in it). */
static void DeleteEntry(DirData * d, ArchiveSpan & span, const ArchiveEntryRead & read) {
  if (read.entry.type != (uint)ZAREntryType::file) FreeContent(d, span, read.data(), 1);
  Unlink(d, read);
  SpaceRelease(SpaceOf(d), read.position, (uint)EntryBlockSize(read.entry));
  ZARArchive_AddToTotal(d->archive, -(int64_t)read.entry.size);
}

static bool ZARArchiveDir_Delete(Instance * self, const char * fileName) {
  DirData * d = ZARArchiveDir::Of(self);
  ArchiveSpan span = ZARArchive_Span(d->archive);
  ArchiveEntryRead entry;
  if (!Writable(d) || !Lookup(d, span, fileName, &entry)) return false;
  DeleteEntry(d, span, entry);
  WriteEnds(d);
  return true;
}

/* ---- Adding ---- */

/* The data to store: the input compressed at `level` into a new buffer, when asked. */
struct Stored {
  byte * compressed = nullptr;
  uint cSize = 0;
  ~Stored() { eSystem_Delete(compressed); }
};

static bool Compress(Instance * input, uint size, int level, Stored & stored) {
  byte * copy = static_cast<byte *>(eSystem_New(size));
  if (!copy) return false;
  uint got = 0;
  for (int n; got < size && (n = File::Read(input, copy + got, 1, size - got)) > 0;) got += (uint)n;
  bool ok = got == size;
  /* zlib's own bound, in 64 bits: its uLong is 32 bits on Windows. */
  const uint64 bound = (uint64)size + (size >> 12) + (size >> 14) + (size >> 25) + 13;
  if (ok && bound <= 0xFFFFFFFFu) stored.compressed = static_cast<byte *>(eSystem_New((uint)bound));
  uLongf length = (uLongf)bound;
  ok = ok && stored.compressed && compress2(stored.compressed, &length, copy, size, level) == Z_OK;
  stored.cSize = (uint)length;
  eSystem_Delete(copy);
  return ok;
}

/* The input's next `size` bytes to the host's current position, through a small buffer; false
   when the input ends early or a write fails. */
static bool CopyInput(Instance * input, Instance * host, uint size) {
  byte buffer[copyChunk];
  while (size) {
    const int n = File::Read(input, buffer, 1, size < copyChunk ? size : copyChunk);
    if (n <= 0 || File::Write(host, buffer, 1, (uint)n) != n) return false;
    size -= (uint)n;
  }
  return true;
}

/* Writes a new file entry at the end of this folder's chain; its block position, or 0. */
static uint WriteFileEntry(DirData * d, const char * name, Instance * input, const ZAREntry & header, int level,
                           int * ratio) {
  Stored stored;
  ZAREntry e = header;
  if (level && e.size) {
    if (!Compress(input, e.size, level, stored)) return 0;
    e.cSize = stored.cSize;
    if (ratio) *ratio = (int)((uint64)e.cSize * 1000 / e.size);
  }
  const uint64 blockSize = EntryBlockSize(e);
  const uint block = blockSize <= 0xFFFFFFFFu ? SpaceAllocate(SpaceOf(d), (uint)blockSize) : 0;
  if (!block) return 0;
  Instance * host = HostOf(d);
  bool ok = WriteHeaderAndName(host, block, e, name);
  if (ok && e.cSize)
    ok = File::Write(host, stored.compressed, 1, e.cSize) == (int)e.cSize;
  else if (ok)
    ok = CopyInput(input, host, e.size);
  if (!ok) {
    SpaceRelease(SpaceOf(d), block, (uint)blockSize);
    return 0;
  }
  return block;
}

/* The add shared by AddFromFile and AddFromFileAtPosition, `existing` being the entry of that
   name (or at that position), or null. */
static bool AddEntry(Instance * self, const ArchiveEntryRead * existing, const char * name, Instance * input,
                     FileStatsData * stats, ArchiveAddMode addMode, int compression, int * ratio, uint * newPosition) {
  DirData * d = ZARArchiveDir::Of(self);
  if (ratio) *ratio = 0;
  if (newPosition) *newPosition = 0;
  if (!input || !IsValidEntryName(name) || !d->position || !ZARArchive::Of(d->archive)->writeAccess) return false;
  ZAREntry e{};
  e.type = (uint)ZAREntryType::file;
  if (stats) {
    e.size = stats->size;
    e.created = (TimeStamp32)stats->created;
    e.modified = (TimeStamp32)stats->modified;
  } else {
    e.size = File::GetSize(input);
    e.created = existing ? existing->entry.created : 0;
    e.modified = existing ? existing->entry.modified : 0;
  }
  const bool same = existing && existing->entry.size == e.size && existing->entry.created == e.created &&
                    existing->entry.modified == e.modified;
  bool replaces = false;
  switch (addMode) {
  case ArchiveAddMode::replace: replaces = existing != nullptr; break;
  case ArchiveAddMode::refresh:
    if (!existing || same) return true;
    replaces = true;
    break;
  case ArchiveAddMode::update:
    if (same) return true;
    replaces = existing != nullptr;
    break;
  default: break;
  }
  e.prev = d->last;
  e.nameLen = (uint)strlen(name);
  const uint block = WriteFileEntry(d, name, input, e, compression, ratio);
  if (!block) return false;
  Instance * host = HostOf(d);
  if (e.prev) WriteUint(host, e.prev + 24, block);
  d->last = block;
  if (!d->first) d->first = block;
  ZARArchive_AddToTotal(d->archive, e.size);
  if (replaces) {
    /* Read again: its links may have changed when the new entry was appended after it. */
    ArchiveSpan span = ZARArchive_Span(d->archive);
    ArchiveEntryRead current;
    if (ReadEntryAt(span, existing->position, &current)) DeleteEntry(d, span, current);
  }
  WriteEnds(d);
  if (newPosition) *newPosition = block;
  return true;
}

static bool ZARArchiveDir_AddFromFile(Instance * self, const char * name, Instance * input, FileStatsData * stats,
                                      ArchiveAddMode addMode, int compression, int * ratio, uint * newPosition) {
  DirData * d = ZARArchiveDir::Of(self);
  ArchiveSpan span = ZARArchive_Span(d->archive);
  ArchiveEntryRead existing;
  const bool found = Lookup(d, span, name, &existing);
  return AddEntry(self, found ? &existing : nullptr, name, input, stats, addMode, compression, ratio, newPosition);
}

static bool ZARArchiveDir_AddFromFileAtPosition(Instance * self, uint position, const char * name, Instance * input,
                                                FileStatsData * stats, ArchiveAddMode addMode, int compression,
                                                int * ratio, uint * newPosition) {
  DirData * d = ZARArchiveDir::Of(self);
  ArchiveSpan span = ZARArchive_Span(d->archive);
  ArchiveEntryRead existing;
  if (position && !ReadEntryAt(span, position, &existing)) {
    if (ratio) *ratio = 0;
    if (newPosition) *newPosition = 0;
    return false;
  }
  return AddEntry(self, position ? &existing : nullptr, name, input, stats, addMode, compression, ratio, newPosition);
}

/* ---- Folders ---- */

/* Every component of `path` fits a name. */
static bool ComponentsFit(const char * path) {
  size_t run = 0;
  for (const char * c = path; *c; c++) {
    run = *c == '/' || *c == '\\' ? 0 : run + 1;
    if (run > ZAR_MAX_NAME) return false;
  }
  return true;
}

/* A new folder entry `name` at the end of this folder's chain; the position of its directory
   block, or 0. */
static uint WriteFolderEntry(DirData * d, const char * name, const FileStatsData * stats) {
  if (!IsValidEntryName(name)) return 0;
  ZAREntry e{};
  e.type = (uint)ZAREntryType::folder;
  if (stats) {
    e.created = (TimeStamp32)stats->created;
    e.modified = (TimeStamp32)stats->modified;
  }
  e.prev = d->last;
  e.nameLen = (uint)strlen(name);
  const uint blockSize = ZAR_ENTRY_SIZE + e.nameLen + ZAR_DIRECTORY_SIZE;
  const uint block = SpaceAllocate(SpaceOf(d), blockSize);
  if (!block) return 0;
  Instance * host = HostOf(d);
  const uint empty[2] = {0, 0};
  if (!WriteHeaderAndName(host, block, e, name) ||
      !WriteUints(host, block + blockSize - ZAR_DIRECTORY_SIZE, empty, 2)) {
    SpaceRelease(SpaceOf(d), block, blockSize);
    return 0;
  }
  if (e.prev) WriteUint(host, e.prev + 24, block);
  d->last = block;
  if (!d->first) d->first = block;
  WriteEnds(d);
  return block + blockSize - ZAR_DIRECTORY_SIZE;
}

static Instance * ZARArchiveDir_OpenDirectory(Instance * self, const char * name, FileStatsData * stats,
                                              ArchiveAddMode addMode) {
  DirData * d = ZARArchiveDir::Of(self);
  if (!name || !ComponentsFit(name)) return nullptr;
  const bool readOnly = addMode == ArchiveAddMode::readOnlyDir;
  char component[MAX_FILENAME], rest[MAX_LOCATION];
  SplitDirectory(name, component, rest);
  NormaliseEntryName(component);
  const FileStatsData * lastStats = *rest ? nullptr : stats;
  ArchiveSpan span = ZARArchive_Span(d->archive);
  ArchiveEntryRead entry;
  uint position = 0, block[2] = {0, 0};
  if (Lookup(d, span, component, &entry)) {
    if (entry.entry.type == (uint)ZAREntryType::file) return nullptr;
    if (!ReadUints(span.host, entry.data(), block, 2)) return nullptr;
    position = entry.data();
    if (lastStats && !readOnly && Writable(d)) {
      const uint times[2] = {(TimeStamp32)lastStats->created, (TimeStamp32)lastStats->modified};
      WriteUints(span.host, entry.position + 4, times, 2);
    }
  } else if ((addMode == ArchiveAddMode::replace || addMode == ArchiveAddMode::update) && Writable(d)) {
    position = WriteFolderEntry(d, component, lastStats);
    if (!position) return nullptr;
  }
  Instance * folder = ZARArchiveDir_New(d->archive, position, readOnly);
  if (!folder) return nullptr;
  ZARArchiveDir::Of(folder)->first = block[0];
  ZARArchiveDir::Of(folder)->last = block[1];
  if (!*rest) return folder;
  zovra::com::eInstance_IncRef(folder);
  Instance * result = ArchiveDir::OpenDirectory(folder, rest, stats, addMode);
  zovra::com::eInstance_DecRef(folder);
  return result;
}

/* Whether the folder whose directory block is at `directory` holds, at any depth, the folder
   whose block is at `target`. */
static bool HoldsFolder(ArchiveSpan & span, uint directory, uint target, int depth) {
  uint block[2];
  if (depth > maxDepth || !ReadUints(span.host, directory, block, 2)) return false;
  ArchiveEntryRead child;
  for (ChainWalk walk(span, block[0]); walk.Next(&child);) {
    if (child.entry.type == (uint)ZAREntryType::file) continue;
    const uint inner = child.data();
    if (inner == target || HoldsFolder(span, inner, target, depth + 1)) return true;
  }
  return false;
}

static bool ZARArchiveDir_Move(Instance * self, const char * name, Instance * to) {
  DirData * d = ZARArchiveDir::Of(self);
  if (!to || !zovra::com::eInstance_IsDerived(to, ZARArchiveDir::_class)) return false;
  DirData * t = ZARArchiveDir::Of(to);
  if (t->archive != d->archive || t->position == d->position || !Writable(d) || !Writable(t)) return false;
  ArchiveSpan span = ZARArchive_Span(d->archive);
  ArchiveEntryRead entry, clash;
  if (!Lookup(d, span, name, &entry) || Lookup(t, span, entry.name, &clash)) return false;
  /* A folder moved into itself would leave the tree and take its content with it. */
  if (entry.entry.type != (uint)ZAREntryType::file &&
      (entry.data() == t->position || HoldsFolder(span, entry.data(), t->position, 1)))
    return false;
  Unlink(d, entry);
  Instance * host = HostOf(d);
  const uint links[2] = {t->last, 0};
  if (t->last) WriteUint(host, t->last + 24, entry.position);
  if (!t->first) t->first = entry.position;
  t->last = entry.position;
  WriteUints(host, entry.position + 20, links, 2);
  WriteEnds(d);
  WriteEnds(t);
  return true;
}

static bool ZARArchiveDir_Rename(Instance * self, const char * name, const char * newName) {
  DirData * d = ZARArchiveDir::Of(self);
  char normal[MAX_FILENAME];
  if (!Writable(d) || !IsValidEntryName(newName) || !NameOf(newName, normal)) return false;
  ArchiveSpan span = ZARArchive_Span(d->archive);
  ArchiveEntryRead entry;
  if (!Lookup(d, span, name, &entry)) return false;
  Instance * host = HostOf(d);
  const ZAREntry & e = entry.entry;
  const uint dataSize = EntryDataSize(e), oldLength = e.nameLen, newLength = (uint)strlen(normal);
  const uint bufferSize = dataSize < renameBufferLimit ? dataSize : renameBufferLimit;
  byte * buffer = bufferSize ? static_cast<byte *>(eSystem_New(bufferSize)) : nullptr;
  if (bufferSize && !buffer) return false;
  bool ok = true;
  if (newLength > oldLength) {
    /* The entry moves to a block of the new size and keeps its place in the chain. */
    ZAREntry moved = e;
    moved.nameLen = newLength;
    const uint64 blockSize = EntryBlockSize(moved);
    const uint block = blockSize <= 0xFFFFFFFFu ? SpaceAllocate(SpaceOf(d), (uint)blockSize) : 0;
    ok = block && WriteHeaderAndName(host, block, moved, normal) &&
         CopyBytes(host, entry.data(), block + ZAR_ENTRY_SIZE + newLength, dataSize, buffer, bufferSize);
    if (ok) {
      if (e.prev) WriteUint(host, e.prev + 24, block);
      if (e.next) WriteUint(host, e.next + 20, block);
      if (d->first == entry.position) d->first = block;
      if (d->last == entry.position) d->last = block;
      if (e.type != (uint)ZAREntryType::file) {
        const uint empty[2] = {0, 0};
        WriteUints(host, entry.data(), empty, 2);
      }
      SpaceRelease(SpaceOf(d), entry.position, (uint)EntryBlockSize(e));
    } else if (block)
      SpaceRelease(SpaceOf(d), block, (uint)blockSize);
  } else {
    ok = WriteUint(host, entry.position + 28, newLength) && File::Write(host, normal, 1, newLength) == (int)newLength;
    if (ok && newLength < oldLength) {
      /* The data moves down behind the shorter name; a move that fails is reported, and its
         bytes are not given away as free space. */
      ok = CopyBytes(host, entry.data(), entry.position + ZAR_ENTRY_SIZE + newLength, dataSize, buffer, bufferSize);
      if (ok) SpaceRelease(SpaceOf(d), entry.position + ZAR_ENTRY_SIZE + newLength + dataSize, oldLength - newLength);
    }
  }
  eSystem_Delete(buffer);
  WriteEnds(d);
  return ok;
}

/* ---- Reading ---- */

static Instance * ZARArchiveDir_FileOpen(Instance * self, const char * fileName) {
  DirData * d = ZARArchiveDir::Of(self);
  if (!d->position) return nullptr;
  ArchiveSpan span = ZARArchive_Span(d->archive);
  ArchiveEntryRead entry;
  if (WalkChainPath(span, d->first, fileName, &entry) != FileAttrib::isFile) return nullptr;
  return LoadArchiveEntry(span, entry);
}

static FileAttribs ZARArchiveDir_FileExists(Instance * self, const char * fileName) {
  DirData * d = ZARArchiveDir::Of(self);
  if (!d->position) return 0;
  ArchiveSpan span = ZARArchive_Span(d->archive);
  return WalkChainPath(span, d->first, fileName, nullptr);
}

void ZARArchiveDir::Destruct(Instance * self) {
  Data * d = Of(self);
  if (!Writable(d)) return;
  WriteEnds(d);
  ZARArchive_WriteTail(d->archive);
}

void ZARArchiveDir::Describe(ClassBuilder<ZARArchiveDir> & c) {
  using zovra::com::privateAccess;
  c.Member("archive", "zovra::sys::ZARArchive", &Data::archive, privateAccess);
  c.Member("position", "uint", &Data::position, privateAccess);
  c.Member("first", "uint", &Data::first, privateAccess);
  c.Member("last", "uint", &Data::last, privateAccess);
  c.Member("readOnly", "bool", &Data::readOnly, privateAccess);
  c.Override(ArchiveDir::OpenDirectory, ZARArchiveDir_OpenDirectory);
  c.Override(ArchiveDir::AddFromFile, ZARArchiveDir_AddFromFile);
  c.Override(ArchiveDir::AddFromFileAtPosition, ZARArchiveDir_AddFromFileAtPosition);
  c.Override(ArchiveDir::Delete, ZARArchiveDir_Delete);
  c.Override(ArchiveDir::Move, ZARArchiveDir_Move);
  c.Override(ArchiveDir::Rename, ZARArchiveDir_Rename);
  c.Override(ArchiveDir::FileOpen, ZARArchiveDir_FileOpen);
  c.Override(ArchiveDir::FileExists, ZARArchiveDir_FileExists);
}

bool RegisterZARArchiveClasses(Module * module) {
  bool ok = RegisterArchiveSpaceModule(module);
  ok = zovra::com::RegisterRuntimeClasses<ZARArchive, ZARArchiveDir>(module) && ok;
  return ok;
}

}  // namespace zovra::sys
