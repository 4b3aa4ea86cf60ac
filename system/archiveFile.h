/* ZARFile: one file entry of a resource archive, opened for reading.
 *
 * A raw entry is read in place from the host file, which the ZARFile shares with whoever opened
 * it: every read seeks the host first, so several entries of one host can be read in turn on one
 * thread. A compressed entry is inflated whole at open time into a buffer of its own; it opens only
 * when its stream is complete, inflates without error and yields exactly the entry's size. The
 * inflated buffer grows with the output zlib actually produces, so a damaged size field cannot
 * make it allocate more than the stream delivers. Entries are read only.
 */
#pragma once

#include "system/archiveFormat.h"

namespace zovra::sys {

struct ZARFile : RuntimeClass<ZARFile> {
  static constexpr ClassDeclaration declaration{"zovra::sys::ZARFile", "zovra::sys::File", normalClass, publicAccess};
  struct Data {
    uint position;   /* offset inside the entry, 0 <= position <= size */
    uint size;       /* the entry's uncompressed size */
    byte * buffer;   /* the inflated data of a compressed entry; owned; null for a raw entry */
    Instance * host; /* the host file of a raw entry, one reference held; null when compressed */
    uint start;      /* host offset of a raw entry's first data byte */
  };
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<ZARFile> & c);
};

/* A new ZARFile (reference count 0) over the entry `read` of the archive in `span`, or null when
   the entry is not a whole file: its data lies outside the archive, or its stream is short, does
   not inflate or inflates to another size. A raw entry takes one reference on the host. */
Instance * LoadArchiveEntry(const ArchiveSpan & span, const ArchiveEntryRead & read);

bool RegisterArchiveFileModule(Module * module);

}  // namespace zovra::sys
