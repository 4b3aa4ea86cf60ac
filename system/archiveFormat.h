/* The resource archive's bytes on disk, and the bounded walks every reader and writer shares.
 *
 * An archive is a tree of folders and files inside one host file: a 16-byte header (recognition
 * bytes, version, the total uncompressed size), the root's directory block (first and last entry
 * of the folder), entry blocks (a 32-byte header, the name, then the data: a folder's directory
 * block, a file's raw bytes or one zlib stream) and a footer giving the archive's length. Every
 * integer is a little-endian uint32 and every stored position an absolute offset in the host file,
 * so an archive may follow other bytes (an executable) and is then found through its footer.
 *
 * Stored positions are outside data: a walk only follows positions whose whole block lies inside
 * the archive, never visits more entries than the archive can hold, and stops at a chain that
 * comes back on itself. A damaged archive thus answers "not found" instead of hanging its reader.
 */
#pragma once

#include "object/text/pathUtilities.h"
#include "system/dateTime.h"
#include "system/file.h"
#include "system/fileOpen.h"

namespace zovra::sys {

constexpr byte zarRecognition[8] = {'z', 'A', 'R', 0xE4, 0x0B, 0x0C, 0x03, 0x00};
constexpr uint ZAR_VERSION = 0x00010000;
constexpr uint ZAR_HEADER_SIZE = 16;
constexpr uint ZAR_DIRECTORY_SIZE = 8;
constexpr uint ZAR_ENTRY_SIZE = 32;
constexpr uint ZAR_FOOTER_SIZE = 4;
/* The longest name; path components are cut to it. */
constexpr uint ZAR_MAX_NAME = MAX_FILENAME - 1;

/* ORDER ZAREntryType */
enum class ZAREntryType : uint { file = 1, folder = 2 };

/* The header at the archive's start. */
struct ZARHeader {
  byte recognition[8];
  uint version;
  FileSize totalSize;
};

/* The header of an entry block; the name follows it. */
struct ZAREntry {
  uint type; /* ZAREntryType */
  TimeStamp32 created;
  TimeStamp32 modified;
  FileSize size;  /* uncompressed size of a file; 0 for a folder */
  FileSize cSize; /* length of the stored zlib stream; 0 when stored raw */
  uint prev;      /* neighbours in the folder's chain, 0 at its ends */
  uint next;
  uint nameLen;
};

/* Bytes after the name: a folder's directory block, a file's stored data. */
uint EntryDataSize(const ZAREntry & entry);
/* The whole block: header, name and data, in 64 bits so that no stored size wraps it. */
uint64 EntryBlockSize(const ZAREntry & entry);

/* ---- Little-endian access to the host file ---- */

/* Reads `count` uint32 values at host offset `position`; false on a failed seek or short read. */
bool ReadUints(Instance * host, uint position, uint * values, int count);
/* Writes them; false on a failed seek or short write. */
bool WriteUints(Instance * host, uint position, const uint * values, int count);
bool WriteUint(Instance * host, uint position, uint value);
/* The 32-byte header of an entry into `entry`, from the host's current position. */
bool ReadEntryHeader(Instance * host, ZAREntry * entry);
bool WriteEntryHeader(Instance * host, uint position, const ZAREntry & entry);
/* The header for a new archive with `totalSize` 0. */
void EncodeHeader(byte bytes[ZAR_HEADER_SIZE], FileSize totalSize);

/* ---- Names ---- */

/* A name an entry may be given: 1 to 273 bytes without "/" or "\", or exactly "/" or "\". */
bool IsValidEntryName(const char * name);
/* A stored or given name "/" or "\" read as the platform separator, in place. */
void NormaliseEntryName(char * name);
/* Names compare ASCII case-insensitively, as Windows does on both targets. */
bool SameEntryName(const char * a, const char * b);

/* ---- Locating and walking ---- */

/* Where an archive lies in its host, and the walk budget over it. Entry blocks must lie within
   [start + 24, end); a walk visits at most `budget` entries. */
struct ArchiveSpan {
  Instance * host;
  uint start; /* archiveStart: the header's offset */
  uint end;   /* the host's length when the span was taken */
  uint budget;
};

enum class LocateOrder { readerOrder, writerOrder };
/* Finds the archive in `host` (the first 16 bytes, or behind the footer; `order` says which is
   tried first) and sets *archiveStart; false when neither holds the recognition bytes. */
bool LocateArchive(Instance * host, LocateOrder order, uint * archiveStart);
/* The span of the archive at `archiveStart` in `host`, as long as the host is now, with a fresh
   budget: no chain of a sound archive holds more entries than its bytes can. */
ArchiveSpan SpanOf(Instance * host, uint archiveStart);
/* Renews the budget for another walk over the same span. */
void RenewBudget(ArchiveSpan & span);

/* One entry read by a walk. */
struct ArchiveEntryRead {
  uint position; /* the block's offset */
  ZAREntry entry;
  char name[MAX_FILENAME]; /* as stored, a "/" or "\" already read as the separator */
  uint data() const { return position + ZAR_ENTRY_SIZE + entry.nameLen; }
};

/* Reads the entry at `position`, checked against the span: the block lies inside the archive
   and the name is at most 273 bytes. Costs one unit of the budget; false when it is spent. */
bool ReadEntryAt(ArchiveSpan & span, uint position, ArchiveEntryRead * read);

/* Follows a folder's chain from `first`, counting on the span's budget and stopping at a loop.
   Usage: for (ChainWalk w(span, first); w.Next(&e);) ... */
class ChainWalk {
 public:
  ChainWalk(ArchiveSpan & span, uint first) : span_(&span), next_(first) {}
  /* The next entry, or false at the end of the chain or at damage. */
  bool Next(ArchiveEntryRead * read);

 private:
  ArchiveSpan * span_;
  uint next_;
  uint tortoise_ = 0; /* Brent's loop finder: a remembered position and the steps since */
  uint power_ = 1;
  uint steps_ = 0;
};

/* The entry named `name` (compared as SameEntryName) in the folder whose chain starts at
   `first`; false when missing or the chain is damaged. */
bool FindInChain(ArchiveSpan & span, uint first, const char * name, ArchiveEntryRead * found);

/* Walks `path` from the directory block at `directory`: isFile or isDirectory for what it names
   (an empty path names the folder itself), 0 when not found. On a match `found` (when given) is
   the entry; `storedPath` (MAX_LOCATION bytes, when given) receives the stored names of the
   components joined with the platform separator. */
FileAttribs WalkArchivePath(ArchiveSpan & span, uint directory, const char * path, ArchiveEntryRead * found,
                            char * storedPath = nullptr);

/* The same walk from a folder whose chain starts at `first` (a folder object's cached start). */
FileAttribs WalkChainPath(ArchiveSpan & span, uint first, const char * path, ArchiveEntryRead * found,
                          char * storedPath = nullptr);

/* Registers the private records ZARHeader, ZAREntry and ZAREntryType. */
bool RegisterArchiveFormatModule(Module * module);

}  // namespace zovra::sys
