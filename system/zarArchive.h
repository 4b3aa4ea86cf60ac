/* ZARArchive and ZARArchiveDir: the resource archive as an Archive, open for reading or writing.
 *
 * ZARArchive opens or creates an archive in a host file (a File, a BufferedFile, or a TempFile
 * for an archive in memory), keeps the free byte ranges while it is writable (system/
 * archiveSpace.h) and, when the last reference goes, packs the archive so that it has no gaps,
 * brings the header's total and the footer up to date and cuts the host after the footer. A tree
 * that turns out damaged, or memory that is missing for the move, makes it close without packing:
 * the archive then keeps its gaps but stays readable.
 *
 * An unbuffered writable open trusts that a closed archive has no gaps: its free space begins at
 * the footer. A buffered one reads the whole tree and finds the gaps as free space.
 *
 * ZARArchiveDir is one folder of such an archive: it caches the folder's first and last entry and
 * writes them back (with the archive's total and footer) when it is released, unless it was
 * opened read only or has no block. Entry names are 1 to 273 bytes without "/" or "\" (or
 * exactly one of the two); adds, renames and new folders refuse others.
 */
#pragma once

#include "system/archive.h"
#include "system/archiveFormat.h"
#include "system/archiveSpace.h"

namespace zovra::sys {

struct ZARArchive : RuntimeClass<ZARArchive> {
  static constexpr ClassDeclaration declaration{"zovra::sys::ZARArchive", "zovra::sys::Archive", normalClass,
                                                publicAccess};
  struct Data {
    Instance * host;    /* one reference */
    uint archiveStart;  /* host offset of the header */
    uint rootDir;       /* the root's directory block; 0 until a new archive's root is opened */
    OldList freeBlocks; /* FreeBlocks, while writable */
    bool32 writeAccess;
  };
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<ZARArchive> & c);
};

struct ZARArchiveDir : RuntimeClass<ZARArchiveDir> {
  static constexpr ClassDeclaration declaration{"zovra::sys::ZARArchiveDir", "zovra::sys::ArchiveDir", normalClass,
                                                publicAccess};
  struct Data {
    Instance * archive; /* the ZARArchive; not a counted reference: it outlives its folders */
    uint position;      /* the folder's directory block; 0 for a folder object without one */
    uint first;         /* the cached chain ends: the authority while the object lives */
    uint last;
    bool32 readOnly;
  };
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<ZARArchiveDir> & c);
};

/* ZARFileSystem's OpenArchive: the archive `fileName` (null: in memory) as `flags` say; null on
   failure. The reference count is 0, as a new instance's: the caller takes its reference and
   closes the archive by releasing it. */
Instance * ZARArchive_Open(const char * fileName, ArchiveOpenFlags flags);

/* ---- Shared by the archive and its folders ---- */

/* The span of the archive as its host is now. */
ArchiveSpan ZARArchive_Span(Instance * archive);
/* Writes the header's total, the footer at the start of the free tail and cuts the host after it;
   nothing before the root exists. */
void ZARArchive_WriteTail(Instance * archive);
/* A new folder object (count 0) of `archive` at directory block `position` (0: none). */
Instance * ZARArchiveDir_New(Instance * archive, uint position, bool readOnly);
/* The total file size, kept through the property so that watchers hear of it. */
void ZARArchive_AddToTotal(Instance * archive, int64_t change);

/* Registers FreeBlock, ZARArchive and ZARArchiveDir. */
bool RegisterZARArchiveClasses(Module * module);

}  // namespace zovra::sys
