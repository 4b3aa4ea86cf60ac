/* BufferedFile: the window arithmetic of reads, seeks and mirrored writes.
 *
 * Positions are unsigned 32-bit, as the file sizes they stand for. Every copy into the window is
 * bounded by bufferSize, whatever bufferRead or a seek distance asks for.
 */
#include "system/bufferedFile.h"

#include <cstring>

#include "object/memory/memory.h"
#include "object/registry/registry.h"
#include "system/fileOpen.h"

namespace zovra::sys {

// BufferedFile keeps a window of file bytes in front of a counted File handle and overrides the
// File methods on it. Read and Getc copy from the window and refill it through FillWindow, which
// seeks the handle to the offset each time. Seek moves inside the window, reads a short gap
// forward, or empties the window. Write goes straight to the handle at pos and then mirrors the
// bytes into the window. Every method shares pos, the window fields, eof and fileSize; SetHandle
// resets the window and pos, and FileOpenBuffered sets the handle and the starting fileSize.
static void EmptyWindow(BufferedFile::Data * b) { b->bufferCount = b->bufferPos = 0; }

static uint Smaller(uint a, uint b) { return a < b ? a : b; }
static uint Larger(uint a, uint b) { return a > b ? a : b; }

/* Reads up to `count` bytes of the handle from file offset `offset` into the window after its
   valid data; answers the count read. */
static uint FillWindow(BufferedFile::Data * b, uint offset, uint count) {
  // Capped at the free room after the valid data, so a bufferRead or gap larger than the window
  // cannot write past it.
  count = Smaller(count, b->bufferSize - b->bufferCount);
  if (!count) return 0;
  // The handle is seeked on every fill because Write and earlier fills leave it elsewhere.
  File::Seek(b->handle, (int)offset, FileSeekMode::start);
  int read = File::Read(b->handle, b->buffer + b->bufferCount, 1, count);
  return read > 0 ? (uint)read : 0;
}

static int BufferedFile_Read(Instance * self, void * destination, uint size, uint count) {
  BufferedFile::Data * b = BufferedFile::Of(self);
  // The product is taken in 64 bits so that a size times count above 4 GiB is refused instead of
  // wrapping.
  uint64 total = (uint64)size * count;
  if (!b->handle || !size || total > 0xFFFFFFFFu) return 0;
  byte * out = static_cast<byte *>(destination);
  uint wanted = (uint)total, done = 0;
  for (;;) {
    if (b->bufferCount > b->bufferPos) {
      uint n = Smaller(b->bufferCount - b->bufferPos, wanted);
      if (out) memcpy(out + done, b->buffer + b->bufferPos, n);
      b->bufferPos += n;
      done += n;
      wanted -= n;
    }
    if (!wanted) break;
    uint toRead;
    // A small request reads at least bufferRead bytes after the valid data. A request of a whole
    // window or more empties the window and asks for bufferSize bytes.
    if (wanted < b->bufferSize) {
      toRead = Larger(wanted, b->bufferRead);
      if (b->bufferPos > b->bufferCount) {
        /* A gap between the valid data and the position: fill it too while the window has room. */
        uint through = b->bufferPos - b->bufferCount + wanted;
        // The window is kept only when through is above toRead and below bufferCount. For example,
        // with bufferRead 1024, bufferCount 100, bufferPos 150 and wanted 30, through is 80, so
        // the window is emptied.
        if (through > toRead && through < b->bufferCount)
          toRead = through;
        else
          EmptyWindow(b);
      }
      // The read would not fit after the valid data, so the window restarts at the current
      // position.
      if (b->bufferCount + toRead > b->bufferSize) EmptyWindow(b);
    } else {
      toRead = b->bufferSize;
      EmptyWindow(b);
    }
    // pos + done is the current position; adding bufferCount - bufferPos gives the file offset
    // just after the valid data. The unsigned wrap still lands right when bufferPos is past
    // bufferCount.
    uint read = FillWindow(b, b->pos + done + b->bufferCount - b->bufferPos, toRead);
    // A fill that yields nothing ends the read with eof set; the bytes already copied still count.
    if (!read) {
      b->eof = true;
      break;
    }
    b->bufferCount += read;
  }
  b->pos += done;
  // Only whole items are answered. With size 4 and done 10 it answers 2, though pos moved 10.
  return (int)(done / size);
}

static bool BufferedFile_Getc(Instance * self, char * ch) {
  BufferedFile::Data * b = BufferedFile::Of(self);
  if (!b->handle) return false;
  // An exhausted window is refilled with a whole window from pos.
  if (b->bufferPos >= b->bufferCount) {
    EmptyWindow(b);
    b->bufferCount = FillWindow(b, b->pos, b->bufferSize);
    if (!b->bufferCount) {
      b->eof = true;
      return false;
    }
  }
  if (ch) *ch = (char)b->buffer[b->bufferPos];
  b->bufferPos++;
  b->pos++;
  return true;
}

static bool BufferedFile_Seek(Instance * self, int offset, FileSeekMode mode) {
  BufferedFile::Data * b = BufferedFile::Of(self);
  uint target;
  switch (mode) {
  case FileSeekMode::start: target = (uint)offset; break;
  case FileSeekMode::current: target = b->pos + (uint)offset; break;
  case FileSeekMode::end: target = b->fileSize + (uint)offset; break;
  // An unknown mode leaves everything unchanged and answers true.
  default: return true;
  }
  if (target == b->pos) return true;
  // start is the file offset of window byte 0.
  uint start = b->pos - b->bufferPos;
  // A target before the window or a window or more past pos drops the window; the next read
  // refills at the target.
  if (target < start || target >= b->pos + b->bufferSize)
    EmptyWindow(b);
  else if (target < start + b->bufferCount)
    b->bufferPos = target - start;
  else {
    uint gap = target - b->pos - b->bufferCount;
    // With bufferPos 0, pos 1000, bufferCount 300 and target 1400, gap is 100, below 600. So 100
    // bytes are read from offset 1300 and bufferPos becomes 400.
    if (gap >= 2 * b->bufferCount || gap > b->bufferSize)
      EmptyWindow(b);
    else {
      b->bufferCount += FillWindow(b, start + b->bufferCount, gap);
      b->bufferPos = target - start;
    }
  }
  b->pos = target;
  // Only a target beyond fileSize sets eof; seeking exactly to the end clears it.
  b->eof = target > b->fileSize;
  return true;
}

static int BufferedFile_Write(Instance * self, const void * data, uint size, uint count) {
  BufferedFile::Data * b = BufferedFile::Of(self);
  if (!b->handle) return 0;
  // The handle is put at pos first, since fills may have moved it.
  File::Seek(b->handle, (int)b->pos, FileSeekMode::start);
  int written = File::Write(b->handle, data, size, count);
  uint n = written > 0 ? (uint)written : 0;
  // len counts only the items the handle reported written.
  uint len = size * n;
  const byte * bytes = static_cast<const byte *>(data);
  b->pos += len;
  b->fileSize = Larger(b->fileSize, b->pos);

  if (!len) return (int)n;
  /* The written bytes join the window's valid data only when they follow on from it: with a gap
     between the valid data and the position (after a seek past it, or a Truncate that cut it),
     the gap's bytes were never read and must not become valid. The window then holds just what
     was written. */
  uint space = b->bufferSize > b->bufferPos ? b->bufferSize - b->bufferPos : 0;
  if (len > space || b->bufferCount < b->bufferPos) {
    // shift is how far the write runs past the window's end; the kept data slides left by that
    // much, dropping the oldest bytes.
    uint shift = len > space ? len - space : 0;
    if (b->bufferCount < b->bufferPos || len >= b->bufferSize || shift >= b->bufferPos) {
      // Only the write's last bufferSize bytes are kept. For example, a 600 KiB write into a 512
      // KiB window keeps its last 512 KiB, and the position ends the window.
      uint kept = Smaller(len, b->bufferSize);
      memcpy(b->buffer, bytes + len - kept, kept);
      b->bufferPos = b->bufferCount = kept;
      return (int)n;
    }
    memmove(b->buffer, b->buffer + shift, b->bufferPos - shift);
    b->bufferPos -= shift;
    b->bufferCount -= shift;
  }
  memcpy(b->buffer + b->bufferPos, bytes, len);
  b->bufferPos += len;
  // The valid count grows only when the write ran past the old valid end.
  b->bufferCount = Larger(b->bufferCount, b->bufferPos);
  return (int)n;
}

static bool BufferedFile_Putc(Instance * self, char ch) { return BufferedFile_Write(self, &ch, 1, 1) != 0; }

static bool BufferedFile_Puts(Instance * self, const char * string) {
  uint length = string ? (uint)strlen(string) : 0;
  // A null string writes nothing and counts as success.
  return (uint)BufferedFile_Write(self, string, 1, length) == length;
}

static uint BufferedFile_Tell(Instance * self) { return BufferedFile::Of(self)->pos; }
static bool BufferedFile_Eof(Instance * self) { return BufferedFile::Of(self)->eof; }
static uint BufferedFile_GetSize(Instance * self) { return BufferedFile::Of(self)->fileSize; }

static bool BufferedFile_Truncate(Instance * self, FileSize size) {
  BufferedFile::Data * b = BufferedFile::Of(self);
  if (!b->handle || !File::Truncate(b->handle, size)) return false;
  uint start = b->pos - b->bufferPos;
  // Valid bytes beyond the new size are dropped; a window starting at or past it keeps none.
  b->bufferCount = start >= size ? 0 : Smaller(b->bufferCount, size - start);
  /* The file is now exactly `size` long, also when that extended it. */
  b->fileSize = size;
  return true;
}

static void BufferedFile_CloseInput(Instance * self) {
  if (Instance * handle = BufferedFile::Of(self)->handle) File::CloseInput(handle);
}
static void BufferedFile_CloseOutput(Instance * self) {
  if (Instance * handle = BufferedFile::Of(self)->handle) File::CloseOutput(handle);
}
static bool BufferedFile_Lock(Instance * self, FileLock type, uint64 start, uint64 length, bool wait) {
  Instance * handle = BufferedFile::Of(self)->handle;
  return handle && File::Lock(handle, type, start, length, wait);
}
static bool BufferedFile_Unlock(Instance * self, uint64 start, uint64 length, bool wait) {
  Instance * handle = BufferedFile::Of(self)->handle;
  return handle && File::Unlock(handle, start, length, wait);
}

bool BufferedFile::Construct(Instance * self) {
  Data * b = Of(self);
  // A false answer refuses the instance when the default window cannot be had.
  b->buffer = static_cast<byte *>(eSystem_New(BUFFERED_FILE_WINDOW));
  b->bufferSize = BUFFERED_FILE_WINDOW;
  b->bufferRead = BUFFERED_FILE_MIN_READ;
  return b->buffer != nullptr;
}

void BufferedFile::Destruct(Instance * self) {
  Data * b = Of(self);
  // This gives back the reference SetHandle took.
  if (b->handle) zovra::com::eInstance_DecRef(b->handle);
  b->handle = nullptr;
  eSystem_Delete(b->buffer);
  b->buffer = nullptr;
}

static void BufferedFile_SetHandle(Instance * self, Instance * handle) {
  BufferedFile::Data * b = BufferedFile::Of(self);
  // The increment comes before the decrement so that setting the current handle again never drops
  // its count to zero in between.
  if (handle) zovra::com::eInstance_IncRef(handle);
  if (b->handle) zovra::com::eInstance_DecRef(b->handle);
  b->handle = handle;
  EmptyWindow(b);
  // The window and pos restart for the new handle; fileSize is left as it was.
  b->pos = 0;
}
static Instance * BufferedFile_GetHandle(Instance * self) { return BufferedFile::Of(self)->handle; }

/* A window that cannot be resized keeps its old size. */
static void BufferedFile_SetBufferSize(Instance * self, uint size) {
  BufferedFile::Data * b = BufferedFile::Of(self);
  byte * resized = static_cast<byte *>(eSystem_Renew(b->buffer, size));
  // A null result is taken only when the asked size is 0.
  if (resized || !size) {
    b->buffer = resized;
    b->bufferSize = size;
    b->bufferCount = Smaller(b->bufferCount, size);
  }
}
static uint BufferedFile_GetBufferSize(Instance * self) { return BufferedFile::Of(self)->bufferSize; }
static void BufferedFile_SetBufferRead(Instance * self, uint size) { BufferedFile::Of(self)->bufferRead = size; }
static uint BufferedFile_GetBufferRead(Instance * self) { return BufferedFile::Of(self)->bufferRead; }

Instance * FileOpenBuffered(const char * fileName, FileOpenMode mode) {
  Instance * buffered = BufferedFile::New();
  if (!buffered) return nullptr;
  Instance * handle = FileOpen(fileName, mode);
  if (!handle) {
    zovra::com::eInstance_Delete(buffered);
    return nullptr;
  }
  BufferedFile::handle.Set(buffered, handle);
  // This marks the handle as used behind a buffer.
  File::buffered.Set(handle, 1);
  // fileSize is read from the handle once; from then on Write and Truncate keep it.
  BufferedFile::Of(buffered)->fileSize = File::GetSize(handle);
  return buffered;
}

void BufferedFile::Describe(ClassBuilder<BufferedFile> & c) {
  using zovra::com::privateAccess;
  c.Member("handle", "zovra::sys::File", &Data::handle, privateAccess);
  c.Member("bufferSize", "uint", &Data::bufferSize, privateAccess);
  c.Member("bufferCount", "uint", &Data::bufferCount, privateAccess);
  c.Member("bufferPos", "uint", &Data::bufferPos, privateAccess);
  c.Member("pos", "uint", &Data::pos, privateAccess);
  c.Member("buffer", "byte *", &Data::buffer, privateAccess);
  c.Member("eof", "bool", &Data::eof, privateAccess);
  c.Member("bufferRead", "uint", &Data::bufferRead, privateAccess);
  c.Member("fileSize", "uint", &Data::fileSize, privateAccess);
  c.Override(File::Seek, BufferedFile_Seek);
  c.Override(File::Tell, BufferedFile_Tell);
  c.Override(File::Read, BufferedFile_Read);
  c.Override(File::Write, BufferedFile_Write);
  c.Override(File::Getc, BufferedFile_Getc);
  c.Override(File::Putc, BufferedFile_Putc);
  c.Override(File::Puts, BufferedFile_Puts);
  c.Override(File::Eof, BufferedFile_Eof);
  c.Override(File::Truncate, BufferedFile_Truncate);
  c.Override(File::GetSize, BufferedFile_GetSize);
  c.Override(File::CloseInput, BufferedFile_CloseInput);
  c.Override(File::CloseOutput, BufferedFile_CloseOutput);
  c.Override(File::Lock, BufferedFile_Lock);
  c.Override(File::Unlock, BufferedFile_Unlock);
  c.Property<BufferedFile_SetHandle, BufferedFile_GetHandle>(handle);
  c.Property<BufferedFile_SetBufferSize, BufferedFile_GetBufferSize>(bufferSize);
  c.Property<BufferedFile_SetBufferRead, BufferedFile_GetBufferRead>(bufferRead);
}

bool RegisterBufferedFileModule(Module * module) {
  return zovra::com::RegisterRuntimeClass<BufferedFile>(module) != nullptr;
}

}  // namespace zovra::sys
