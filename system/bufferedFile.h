/* BufferedFile: a read-ahead window in front of another File.
 *
 * Many small reads and short seeks (catalogues, resource archives, report data) cost few calls on
 * the underlying file, its `handle`: reads fill a window of bufferSize bytes (512 KiB by default)
 * at least bufferRead bytes at a time. Writes go straight through to the handle and are mirrored
 * into the window so that later reads see them. The handle must not be used directly meanwhile:
 * this object alone moves its position.
 *
 * Window invariant: the window holds the file's bytes from offset pos - bufferPos on; its first
 * bufferCount bytes are valid, bufferCount <= bufferSize. bufferPos may lie past bufferCount (the
 * position is past the valid data), and those bytes are never taken as valid.
 */
#pragma once

#include "object/form/runtime.h"

#include "system/file.h"

namespace zovra::sys {

struct BufferedFile : RuntimeClass<BufferedFile> {
  static constexpr ClassDeclaration declaration{"zovra::sys::BufferedFile", "zovra::sys::File", normalClass,
                                                publicAccess};
  struct Data {
    Instance * handle; /* the underlying File; one counted reference held */
    uint bufferSize;   /* capacity of the window */
    uint bufferCount;  /* valid bytes at the start of the window */
    uint bufferPos;    /* the window offset of pos */
    uint pos;          /* current position in the file */
    byte * buffer;     /* the window, bufferSize bytes; owned */
    bool32 eof;        /* a read found no more bytes, or a Seek went past the end */
    uint bufferRead;   /* the smallest read asked of the handle */
    uint fileSize;     /* the file's length as this object knows it */
  };

  static inline PropertyRef<Instance *> handle{"handle", "zovra::sys::File"};
  static inline PropertyRef<uint> bufferSize{"bufferSize", "uint"};
  static inline PropertyRef<uint> bufferRead{"bufferRead", "uint"};

  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<BufferedFile> & c);
};

constexpr uint BUFFERED_FILE_WINDOW = 524288;
constexpr uint BUFFERED_FILE_MIN_READ = 1024;

/* FileOpen (fileName, mode) behind a new window; null when the open fails. The reference count
   starts at 0, as FileOpen's does. */
Instance * FileOpenBuffered(const char * fileName, FileOpenMode mode);

bool RegisterBufferedFileModule(Module * module);

}  // namespace zovra::sys
