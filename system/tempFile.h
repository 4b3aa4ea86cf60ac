/* TempFile: a File whose content lives in memory.
 *
 * It carries data that other code expects as a File: File values read back from serialised
 * records, archives built without a file name, and any buffer handed to code that takes a file
 * name, through "File://" names (FileIdentity). The content is a block from the allocator that
 * doubles as it grows. Seeking past the end grows the content (with zero bytes) only in openMode
 * readWrite; in every other mode it fails with the position at the end. Content never passes
 * 4 GiB: a write or seek that would, or whose memory cannot be had, changes nothing and fails.
 */
#pragma once

#include "object/form/runtime.h"

#include "system/file.h"

namespace zovra::sys {

struct TempFile : RuntimeClass<TempFile> {
  static constexpr ClassDeclaration declaration{"zovra::sys::TempFile", "zovra::sys::File", normalClass, publicAccess};
  struct Data {
    byte * buffer;         /* the content, `allocated` bytes; owned */
    uint size;             /* content length */
    uint position;         /* current position, never above size */
    bool32 eof;            /* set by a read that starts at the end; cleared by a successful Seek */
    FileOpenMode openMode; /* writeRead by default; readWrite lets Seek grow the content */
    uint allocated;        /* capacity of buffer */
  };

  static inline PropertyRef<FileOpenMode> openMode{"openMode", "zovra::sys::FileOpenMode"};
  /* Get only: the content, valid for GetSize bytes. */
  static inline PropertyRef<byte *> buffer{"buffer", "byte *"};

  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<TempFile> & c);
};

bool RegisterTempFileModule(Module * module);

}  // namespace zovra::sys
