/* The ZDB engine's use of the resource archive: walking a folder's raw entry headers, storing and
 * deleting files, reading entries by position, and the "rowsCount" files.
 *
 * Every write opens its folder afresh and releases it at once: a folder object caches its chain's
 * ends, so one kept across other writes to the same folder would write stale ends back.
 */
#include <cstring>

#include "data/zdbInternal.h"
#include "object/text/pathUtilities.h"
#include "object/text/stringUtilities.h"
#include "system/tempFile.h"
#include "system/zarArchive.h"

namespace zda {

using zovra::sys::Archive;
using zovra::sys::ArchiveAddMode;
using zovra::sys::ArchiveDir;
using zovra::sys::File;
using zovra::sys::ZARArchive;
using zovra::sys::ZARArchiveDir;

// Only an archive whose class derives from ZARArchive counts; when ZARArchive::_class is null, no
// archive does.
static bool IsResourceArchive(Instance * archive) {
  return archive && ZARArchive::_class && eClass_IsDerived(archive->_class, ZARArchive::_class);
}

// The folder comes back with one reference taken here, which the caller drops with
// eInstance_DecRef; null when the archive or path is null or the open fails.
static Instance * OpenFolder(Instance * archive, const char * path, ArchiveAddMode mode) {
  if (!archive || !path) return nullptr;
  Instance * folder = Archive::OpenDirectory(archive, path, nullptr, mode);
  if (folder) eInstance_IncRef(folder);
  return folder;
}

void WalkFolderEntries(Instance * archive, const char * path, void (*visit)(void *, const ArchiveEntryInfo &),
                       void * context) {
  if (!IsResourceArchive(archive)) return;
  Instance * folder = OpenFolder(archive, path, ArchiveAddMode::readOnlyDir);
  if (!folder) return;
  // A folder of another directory class is opened and released without any visit: the raw chain
  // walk below reads only ZAR folders.
  if (eClass_IsDerived(folder->_class, ZARArchiveDir::_class)) {
    zovra::sys::ArchiveSpan span = zovra::sys::ZARArchive_Span(archive);
    zovra::sys::ArchiveEntryRead entry;
    // Entries are visited in chain order, starting at the folder's cached first entry, each passed
    // as its position, type and name.
    for (zovra::sys::ChainWalk walk(span, ZARArchiveDir::Of(folder)->first); walk.Next(&entry);)
      visit(context, ArchiveEntryInfo{entry.position, entry.entry.type, entry.name});
  }
  eInstance_DecRef(folder);
}

char * JoinPath(const char * path, const char * name) {
  char joined[zovra::sys::MAX_LOCATION];
  snprintf(joined, sizeof joined, "%s", path ? path : "");
  // The path is copied into a fixed buffer first: a length that differs from the source means
  // snprintf cut it, and the result is then null rather than a shortened path. The same null comes
  // back when PathCat fails. A null path joins as empty, and the caller owns the copy.
  if (strlen(joined) != strlen(path ? path : "") || !zovra::sys::PathCat(joined, name)) return nullptr;
  return zovra::sys::CopyString(joined);
}

bool MakeFolder(Instance * archive, const char * path) {
  // Replace mode is used, as for every write here; the answer is only whether the open succeeded.
  Instance * folder = OpenFolder(archive, path, ArchiveAddMode::replace);
  eInstance_DecRef(folder);
  return folder != nullptr;
}

// The bytes go through a temporary file because the archive adds entries from a file. The result
// is the stored entry's position, or 0 when any step fails.
uint StoreFile(Instance * archive, const char * path, const char * name, uint position, const std::string & bytes) {
  Instance * folder = OpenFolder(archive, path, ArchiveAddMode::replace);
  if (!folder) return 0;
  Instance * input = zovra::sys::TempFile::New();
  uint stored = 0;
  if (input) {
    eInstance_IncRef(input);
    if (bytes.empty() || File::Write(input, bytes.data(), 1, (uint)bytes.size()) == (int)bytes.size()) {
      // Writing leaves the file at its end; the rewind lets the add read the bytes from the start.
      File::Seek(input, 0, zovra::sys::FileSeekMode::start);
      /* Without a position the entry of that name is replaced: AddFromFileAtPosition with 0
         would add a second one. */
      const bool added = position ? ArchiveDir::AddFromFileAtPosition(folder, position, name, input, nullptr,
                                                                      ArchiveAddMode::replace, 0, nullptr, &stored)
                                  : ArchiveDir::AddFromFile(folder, name, input, nullptr, ArchiveAddMode::replace, 0,
                                                            nullptr, &stored);
      // A failed add yields 0 even if `stored` was set.
      if (!added) stored = 0;
    }
    eInstance_DecRef(input);
  }
  eInstance_DecRef(folder);
  return stored;
}

bool DeleteArchiveFile(Instance * archive, const char * path, const char * name) {
  Instance * folder = OpenFolder(archive, path, ArchiveAddMode::replace);
  if (!folder) return false;
  bool deleted = ArchiveDir::Delete(folder, name);
  eInstance_DecRef(folder);
  return deleted;
}

/* The rest of the file; its own reads bound it, whatever size it claims. */
static void ReadAll(Instance * file, std::string * bytes) {
  bytes->clear();
  char chunk[4096];
  int n;
  while ((n = File::Read(file, chunk, 1, sizeof chunk)) > 0) bytes->append(chunk, (size_t)n);
}

bool ReadEntryBytes(Instance * archive, uint position, std::string * bytes) {
  // Position 0 stands for no entry, so nothing is opened.
  if (!archive || !position) return false;
  Instance * file = Archive::FileOpenAtPosition(archive, position);
  if (!file) return false;
  eInstance_IncRef(file);
  ReadAll(file, bytes);
  eInstance_DecRef(file);
  return true;
}

bool ReadArchiveFile(Instance * archive, const char * path, std::string * bytes) {
  if (!archive || !path) return false;
  Instance * file = Archive::FileOpen(archive, path);
  if (!file) return false;
  eInstance_IncRef(file);
  ReadAll(file, bytes);
  eInstance_DecRef(file);
  return true;
}

/* ---- Row counts ---- */

static int BigEndian32(const char * p) {
  const byte * b = reinterpret_cast<const byte *>(p);
  // The bytes are taken as unsigned before shifting so a high byte cannot sign-extend; for
  // example, 00 00 01 02 gives 258.
  return (int)((uint)b[0] << 24 | (uint)b[1] << 16 | (uint)b[2] << 8 | (uint)b[3]);
}

static void PutBigEndian32(std::string & bytes, uint value) {
  const char b[4] = {(char)(value >> 24), (char)(value >> 16), (char)(value >> 8), (char)value};
  bytes.append(b, 4);
}

// The "rowsCount" file is 8 bytes: the allocated count, then the deleted count, each big-endian. A
// caller's cached position spares the folder walk. Without one, the first type-1 entry named
// "rowsCount" is used.
bool RowsCountFileEdit(Instance * archive, const char * path, RowsCountFileAction action, int * allocated,
                       int * deleted, uint * position) {
  if (!archive || !path || !allocated || !deleted || !position) return false;
  if (!*position)
    WalkFolder(archive, path, [&](const ArchiveEntryInfo & entry) {
      if (!*position && entry.type == 1 && !strcmp(entry.name, "rowsCount")) *position = entry.position;
    });
  std::string bytes;
  // A missing, unreadable or shorter-than-8-byte file reads as 0 and 0.
  if (*position && ReadEntryBytes(archive, *position, &bytes) && bytes.size() >= 8) {
    *allocated = BigEndian32(bytes.data());
    *deleted = BigEndian32(bytes.data() + 4);
  } else
    *allocated = *deleted = 0;
  switch (action) {
  // init only reports the counts and writes nothing. With a file holding 5 and 2, del writes back
  // 5 and 3.
  case RowsCountFileAction::init: return true;
  case RowsCountFileAction::add: ++*allocated; break;
  case RowsCountFileAction::del: ++*deleted; break;
  case RowsCountFileAction::reuse: --*deleted; break;
  }
  std::string counts;
  PutBigEndian32(counts, (uint)*allocated);
  PutBigEndian32(counts, (uint)*deleted);
  uint stored = StoreFile(archive, path, "rowsCount", *position, counts);
  // When storing at the known position fails, the entry is stored again by name, replacing the
  // entry of that name. *position then holds the new position, or 0 when both attempts fail.
  if (!stored) stored = StoreFile(archive, path, "rowsCount", 0, counts);
  *position = stored;
  return stored != 0;
}

}  // namespace zda
