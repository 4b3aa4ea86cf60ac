/* The resource archive format: header and entry encoding, name rules, locating an archive in its
 * host file and the bounded walks over folder chains.
 */
#include "system/archiveFormat.h"

#include <cstring>

#include "object/registry/registry.h"

namespace zovra::sys {

/* The smallest entry block: a header and a one-byte name. A chain longer than the archive's bytes
   divided by it cannot be sound. */
static constexpr uint smallestBlock = ZAR_ENTRY_SIZE + 1;

// A folder's data is its 8-byte directory block whatever its stored sizes say; a file's data is
// its zlib stream when cSize is nonzero, otherwise its raw bytes.
uint EntryDataSize(const ZAREntry & entry) {
  if (entry.type != (uint)ZAREntryType::file) return ZAR_DIRECTORY_SIZE;
  return entry.cSize ? entry.cSize : entry.size;
}

// For example, a file with a 5-byte name, size 100 and cSize 40 takes 32 + 5 + 40 = 77 bytes. The
// 64-bit sum keeps a damaged nameLen or size from wrapping past the span check in ReadEntryAt.
uint64 EntryBlockSize(const ZAREntry & entry) { return (uint64)ZAR_ENTRY_SIZE + entry.nameLen + EntryDataSize(entry); }

/* ---- Little-endian access ---- */

static uint Decode(const byte * b) { return (uint)b[0] | (uint)b[1] << 8 | (uint)b[2] << 16 | (uint)b[3] << 24; }
// Least significant byte first, the inverse of Decode: 0x00010000 is written as 00 00 01 00.
static void Encode(byte * b, uint v) {
  b[0] = (byte)v;
  b[1] = (byte)(v >> 8);
  b[2] = (byte)(v >> 16);
  b[3] = (byte)(v >> 24);
}

/* File::Seek takes an int: positions past 2 GiB cannot be reached. */
static bool SeekTo(Instance * host, uint position) {
  // Positions above 0x7FFFFFFF are refused rather than passed to Seek, where the cast to int would
  // turn them negative.
  return position <= 0x7FFFFFFFu && File::Seek(host, (int)position, FileSeekMode::start);
}

// Reads from wherever the host stands, so callers seek first. At most eight values fit the 32-byte
// buffer, and a larger count fails without reading. A short read fails before any value is
// written.
static bool ReadHere(Instance * host, uint * values, int count) {
  byte bytes[ZAR_ENTRY_SIZE];
  if (count > (int)(sizeof bytes / 4) || File::Read(host, bytes, 4, (uint)count) != count) return false;
  for (int i = 0; i < count; i++) values[i] = Decode(bytes + 4 * i);
  return true;
}

bool ReadUints(Instance * host, uint position, uint * values, int count) {
  return SeekTo(host, position) && ReadHere(host, values, count);
}

// Encodes every value before seeking, so an over-long count fails with the host untouched; the
// eight-value limit matches ReadHere's.
bool WriteUints(Instance * host, uint position, const uint * values, int count) {
  byte bytes[ZAR_ENTRY_SIZE];
  if (count > (int)(sizeof bytes / 4)) return false;
  for (int i = 0; i < count; i++) Encode(bytes + 4 * i, values[i]);
  return SeekTo(host, position) && File::Write(host, bytes, 4, (uint)count) == count;
}

bool WriteUint(Instance * host, uint position, uint value) { return WriteUints(host, position, &value, 1); }

// The eight fields are read in their stored order, which WriteEntryHeader repeats. Callers
// position the host at the block first, as ReadEntryAt does.
bool ReadEntryHeader(Instance * host, ZAREntry * entry) {
  uint v[8];
  if (!ReadHere(host, v, 8)) return false;
  *entry = ZAREntry{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]};
  return true;
}

bool WriteEntryHeader(Instance * host, uint position, const ZAREntry & e) {
  const uint v[8] = {e.type, e.created, e.modified, e.size, e.cSize, e.prev, e.next, e.nameLen};
  return WriteUints(host, position, v, 8);
}

// The recognition bytes go at 0, the version at 8 and the total size at 12, the offset
// ZARFileSystem_QuerySize reads back.
void EncodeHeader(byte bytes[ZAR_HEADER_SIZE], FileSize totalSize) {
  memcpy(bytes, zarRecognition, sizeof zarRecognition);
  Encode(bytes + 8, ZAR_VERSION);
  Encode(bytes + 12, totalSize);
}

/* ---- Names ---- */

static bool IsSeparatorName(const char * name) { return !strcmp(name, "/") || !strcmp(name, "\\"); }

// Length counts bytes, from 1 to ZAR_MAX_NAME. "a/b" fails because it holds a separator, while "/"
// alone passes as the one name a separator may form.
bool IsValidEntryName(const char * name) {
  if (!name) return false;
  const size_t length = strlen(name);
  if (!length || length > ZAR_MAX_NAME) return false;
  return IsSeparatorName(name) || !strpbrk(name, "/\\");
}

// Only a name that is exactly "/" or "\" changes, to DIR_SEPS, so either stored spelling compares
// equal to the other.
void NormaliseEntryName(char * name) {
  if (IsSeparatorName(name)) strcpy(name, DIR_SEPS);
}

// Only A to Z fold; other bytes compare exactly. The terminators are compared too, so "ReadMe"
// matches "README", but "a" does not match "ab": it fails at 0 against 'b'.
bool SameEntryName(const char * a, const char * b) {
  for (;; a++, b++) {
    char x = *a, y = *b;
    if (x >= 'A' && x <= 'Z') x = (char)(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = (char)(y - 'A' + 'a');
    if (x != y) return false;
    if (!x) return true;
  }
}

/* ---- Locating ---- */

static bool RecognitionAt(Instance * host, uint position) {
  // All 16 header bytes must be readable, though only the recognition bytes are compared, so a
  // host cut short inside the header is not taken as an archive.
  byte bytes[ZAR_HEADER_SIZE];
  return SeekTo(host, position) && File::Read(host, bytes, 1, sizeof bytes) == (int)sizeof bytes &&
         !memcmp(bytes, zarRecognition, sizeof zarRecognition);
}

static bool AtStart(Instance * host, uint * archiveStart) {
  if (!RecognitionAt(host, 0)) return false;
  *archiveStart = 0;
  return true;
}

// The footer gives the archive's length back from the host's end: a 5000-byte host whose footer
// reads 1200 holds its archive at 3800. A host under 20 bytes, or a length beyond the host, is
// rejected before subtracting, so the start cannot wrap.
static bool BehindFooter(Instance * host, uint * archiveStart) {
  const uint size = File::GetSize(host);
  uint length;
  if (size < ZAR_HEADER_SIZE + ZAR_FOOTER_SIZE || !ReadUints(host, size - ZAR_FOOTER_SIZE, &length, 1)) return false;
  if (length > size || !RecognitionAt(host, size - length)) return false;
  *archiveStart = size - length;
  return true;
}

bool LocateArchive(Instance * host, LocateOrder order, uint * archiveStart) {
  if (!host) return false;
  // Readers try offset 0 first and writers the footer first; each falls back to the other.
  if (order == LocateOrder::readerOrder) return AtStart(host, archiveStart) || BehindFooter(host, archiveStart);
  return BehindFooter(host, archiveStart) || AtStart(host, archiveStart);
}

ArchiveSpan SpanOf(Instance * host, uint archiveStart) {
  // end is the host's size now; bytes appended later lie outside the span until a new one is
  // taken.
  ArchiveSpan span{host, archiveStart, File::GetSize(host), 0};
  RenewBudget(span);
  return span;
}

void RenewBudget(ArchiveSpan & span) {
  // The budget allows one entry per 33 bytes, plus one: an archive of 1000 bytes allows 1000 / 33
  // + 1 = 31 reads. An end at or before the start leaves 0, and every read then fails.
  span.budget = span.end > span.start ? (span.end - span.start) / smallestBlock + 1 : 0;
}

/* ---- Walking ---- */

bool ReadEntryAt(ArchiveSpan & span, uint position, ArchiveEntryRead * read) {
  // The budget is spent before any check, so failed reads count too. It is shared by every chain
  // walked on this span until RenewBudget.
  if (!span.budget) return false;
  span.budget--;
  // Entries start after the 16-byte header and the root's 8-byte directory block. Position 0, the
  // end of a chain, always falls below this.
  const uint64 firstEntry = (uint64)span.start + ZAR_HEADER_SIZE + ZAR_DIRECTORY_SIZE;
  if (position < firstEntry || (uint64)position + ZAR_ENTRY_SIZE > span.end) return false;
  if (!SeekTo(span.host, position) || !ReadEntryHeader(span.host, &read->entry)) return false;
  const ZAREntry & e = read->entry;
  // Checked before the name is read, so name never receives more than ZAR_MAX_NAME bytes plus the
  // terminator written next.
  if (e.nameLen > ZAR_MAX_NAME || position + EntryBlockSize(e) > span.end) return false;
  if (File::Read(span.host, read->name, 1, e.nameLen) != (int)e.nameLen) return false;
  read->name[e.nameLen] = 0;
  NormaliseEntryName(read->name);
  read->position = position;
  return true;
}

bool ChainWalk::Next(ArchiveEntryRead * read) {
  if (!next_) return false;
  // The tortoise moves to the current position after 1, 2, 4, ... steps, and a chain that returns
  // to it ends. For A → B → A, the walk reports A, B, A and then stops when B comes round again.
  if (next_ == tortoise_) return false; /* the chain came back on itself */
  if (steps_ == power_) {
    tortoise_ = next_;
    power_ *= 2;
    steps_ = 0;
  }
  steps_++;
  if (!ReadEntryAt(*span_, next_, read)) {
    // Damage ends the walk for good: later calls return false at once.
    next_ = 0;
    return false;
  }
  next_ = read->entry.next;
  return true;
}

// The first match in chain order wins, so a later entry with the same name is never found.
bool FindInChain(ArchiveSpan & span, uint first, const char * name, ArchiveEntryRead * found) {
  for (ChainWalk walk(span, first); walk.Next(found);)
    if (SameEntryName(found->name, name)) return true;
  return false;
}

FileAttribs WalkChainPath(ArchiveSpan & span, uint first, const char * path, ArchiveEntryRead * found,
                          char * storedPath) {
  // Cleared first, so a failed walk leaves an empty text rather than stale components.
  if (storedPath) storedPath[0] = 0;
  if (!path || !*path) return FileAttrib::isDirectory;
  char rest[MAX_LOCATION];
  char component[MAX_FILENAME];
  ArchiveEntryRead entry;
  snprintf(rest, sizeof rest, "%s", path);
  for (;;) {
    SplitDirectory(rest, component, rest);
    NormaliseEntryName(component);
    // first is 0 for an empty folder, whose chain has no entries, so any name below it is not
    // found.
    if (!first || !FindInChain(span, first, component, &entry)) return 0;
    // Once a join no longer fits, storedPath is dropped and later components are not appended.
    if (storedPath && !PathCat(storedPath, entry.name)) storedPath = nullptr;
    if (!*rest) {
      if (found) *found = entry;
      return entry.entry.type == (uint)ZAREntryType::file ? FileAttrib::isFile : FileAttrib::isDirectory;
    }
    // A file cannot hold further components, so "f.txt/x" is not found.
    if (entry.entry.type == (uint)ZAREntryType::file) return 0;
    uint block[2];
    // A folder's data is its directory block; its first word starts the next chain, all on the
    // same budget.
    if (!ReadUints(span.host, entry.data(), block, 2)) return 0;
    first = block[0];
  }
}

FileAttribs WalkArchivePath(ArchiveSpan & span, uint directory, const char * path, ArchiveEntryRead * found,
                            char * storedPath) {
  if (storedPath) storedPath[0] = 0;
  if (!path || !*path) return FileAttrib::isDirectory;
  uint block[2];
  // Only the first word, the folder's first entry, is used; the second word is read but not needed
  // here.
  if (!ReadUints(span.host, directory, block, 2)) return 0;
  return WalkChainPath(span, block[0], path, found, storedPath);
}

/* ---- Registration ---- */

struct ZAREntryTypeClass : RuntimeClass<ZAREntryTypeClass> {
  static constexpr ClassDeclaration declaration{"ZARArchive_zc}ZAREntryType", "", enumClass, privateAccess};
  static constexpr EnumEntry values[] = {{"ENTRY_FILE", (int)ZAREntryType::file},
                                         {"ENTRY_FOLDER", (int)ZAREntryType::folder}};
};

struct ZARHeaderClass : RuntimeClass<ZARHeaderClass> {
  static constexpr ClassDeclaration declaration{"ZARArchive_zc}ZARHeader", "", structClass, privateAccess};
  using Data = ZARHeader;
  // Each member is registered with its name, type text and field, in the struct's order.
  static void Describe(ClassBuilder<ZARHeaderClass> & c) {
    c.Member("recognition", "byte[8]", &Data::recognition);
    c.Member("version", "uint", &Data::version);
    c.Member("totalSize", "zovra::sys::FileSize", &Data::totalSize);
  }
};

struct ZAREntryClass : RuntimeClass<ZAREntryClass> {
  static constexpr ClassDeclaration declaration{"ZARArchive_zc}ZAREntry", "", structClass, privateAccess};
  using Data = ZAREntry;
  static void Describe(ClassBuilder<ZAREntryClass> & c) {
    c.Member("type", "ZARArchive_zc}ZAREntryType", &Data::type);
    c.Member("created", "zovra::sys::TimeStamp32", &Data::created);
    c.Member("modified", "zovra::sys::TimeStamp32", &Data::modified);
    c.Member("size", "zovra::sys::FileSize", &Data::size);
    c.Member("cSize", "zovra::sys::FileSize", &Data::cSize);
    c.Member("prev", "uint", &Data::prev);
    c.Member("next", "uint", &Data::next);
    c.Member("nameLen", "uint", &Data::nameLen);
  }
};

bool RegisterArchiveFormatModule(Module * module) {
  return zovra::com::RegisterRuntimeClasses<ZAREntryTypeClass, ZARHeaderClass, ZAREntryClass>(module);
}

}  // namespace zovra::sys
