/* TempFile: the File operations over a growable memory block.
 *
 * Sizes are 32-bit (FileSize); every length is computed in 64 bits first so that a request past
 * 4 GiB fails instead of wrapping. New bytes (from a growing Seek or Truncate) are zero.
 */
#include "system/tempFile.h"

#include <cstring>

#include "object/memory/memory.h"
#include "object/registry/registry.h"

namespace zovra::sys {

static constexpr uint64 maxContent = 0xFFFFFFFFu;

/* Makes room for `length` bytes of content; the bytes past the old size are zero. False, nothing
   changed, when the memory cannot be had or the length passes 4 GiB. */
static bool Grow(TempFile::Data * t, uint64 length) {
  // Lengths arrive in 64 bits, so a request past 4 GiB is refused here instead of wrapping when it
  // is later cast to uint.
  if (length > maxContent) return false;
  if (length > t->allocated) {
    // Capacity at least doubles, so repeated appends cost amortised constant time: with 100
    // allocated and a length of 150 it becomes 200; with 10 allocated and a length of 50, doubling
    // gives only 20, so it becomes 100.
    uint64 capacity = (uint64)t->allocated * 2;
    if (capacity < length) capacity = length * 2;
    if (capacity > maxContent) capacity = maxContent;
    byte * grown = static_cast<byte *>(eSystem_Renew(t->buffer, (uint)capacity));
    if (!grown) return false;
    t->buffer = grown;
    t->allocated = (uint)capacity;
  }
  // Zero-fills only the bytes between the old size and the new length, so a seek past the end
  // followed by a write leaves zeros in the gap.
  if (length > t->size) {
    memset(t->buffer + t->size, 0, (size_t)(length - t->size));
    t->size = (uint)length;
  }
  return true;
}

static bool TempFile_Seek(Instance * self, int offset, FileSeekMode mode) {
  TempFile::Data * t = TempFile::Of(self);
  int64_t target;
  switch (mode) {
  case FileSeekMode::start: target = offset; break;
  case FileSeekMode::current: target = (int64_t)t->position + offset; break;
  case FileSeekMode::end: target = (int64_t)t->size + offset; break;
  default: t->eof = false; return true;
  }
  if (target < 0) {
    /* Before the start: from the end the position stops at 0, otherwise at the end. */
    t->position = mode == FileSeekMode::end ? 0 : t->size;
    return false;
  }
  // Reaching or passing the end grows the content only in readWrite mode; in the default writeRead
  // mode set by Construct the position stops at the size and the call fails.
  if (target >= t->size && !(mode == FileSeekMode::end && offset < 0)) {
    if (t->openMode != FileOpenMode::readWrite) {
      t->position = t->size;
      return false;
    }
    if (!Grow(t, (uint64)target)) return false;
  }
  t->position = (uint)target;
  t->eof = false;
  return true;
}

static uint TempFile_Tell(Instance * self) { return TempFile::Of(self)->position; }

static int TempFile_Read(Instance * self, void * destination, uint size, uint count) {
  TempFile::Data * t = TempFile::Of(self);
  // The flag is set only when a read starts at or past the end, so the read that consumes the last
  // bytes still leaves it clear and the next read sets it.
  if (t->position >= t->size) t->eof = true;
  uint64 wanted = (uint64)size * count;
  uint64 left = t->size - t->position;
  uint n = (uint)(wanted < left ? wanted : left);
  if (destination && n) memcpy(destination, t->buffer + t->position, n);
  t->position += n;
  // Counts whole items: with size 4, count 3 and 10 bytes left, all 10 bytes are copied and the
  // position moves by 10, but 2 is returned.
  return size ? (int)(n / size) : 0;
}

static int TempFile_Write(Instance * self, const void * source, uint size, uint count) {
  TempFile::Data * t = TempFile::Of(self);
  uint64 length = (uint64)size * count;
  // An empty request or a null source writes nothing and reports 0 items.
  if (!length || !source) return 0;
  uint64 end = t->position + length;
  // Bytes between the old size and the write's end are made by Grow, which fails the write without
  // changing anything when memory or the 4 GiB limit refuses.
  if (end > t->size && !Grow(t, end)) return 0;
  memcpy(t->buffer + t->position, source, (size_t)length);
  t->position = (uint)end;
  return (int)(length / size);
}

static bool TempFile_Getc(Instance * self, char * ch) {
  // At the end Read sets eof before copying nothing, so the result is false.
  return TempFile_Read(self, ch, 1, 1) == 1 && !TempFile::Of(self)->eof;
}

static bool TempFile_Putc(Instance * self, char ch) { return TempFile_Write(self, &ch, 1, 1) != 0; }

static bool TempFile_Puts(Instance * self, const char * string) {
  uint length = string ? (uint)strlen(string) : 0;
  // An empty or null string counts as written; otherwise every byte must be written.
  return length == 0 || (uint)TempFile_Write(self, string, 1, length) == length;
}

static bool TempFile_Eof(Instance * self) { return TempFile::Of(self)->eof; }

static bool TempFile_Truncate(Instance * self, FileSize size) {
  TempFile::Data * t = TempFile::Of(self);
  byte * resized = static_cast<byte *>(eSystem_Renew(t->buffer, size));
  // A size of 0 may leave a null buffer, which is accepted; any other failed resize keeps the old
  // buffer and content.
  if (size && !resized) return false;
  t->buffer = resized;
  if (size > t->size) memset(t->buffer + t->size, 0, size - t->size);
  // The allocation is set to exactly the new size, so the next growth starts doubling from there.
  t->size = t->allocated = size;
  if (t->position > size) t->position = size;
  return true;
}

static uint TempFile_GetSize(Instance * self) { return TempFile::Of(self)->size; }

bool TempFile::Construct(Instance * self) {
  // The default mode is writeRead, under which Seek never extends the content.
  Of(self)->openMode = FileOpenMode::writeRead;
  return true;
}

void TempFile::Destruct(Instance * self) {
  eSystem_Delete(Of(self)->buffer);
  Of(self)->buffer = nullptr;
}

static void TempFile_SetOpenMode(Instance * self, FileOpenMode mode) { TempFile::Of(self)->openMode = mode; }
static FileOpenMode TempFile_GetOpenMode(Instance * self) { return TempFile::Of(self)->openMode; }
static byte * TempFile_GetBuffer(Instance * self) { return TempFile::Of(self)->buffer; }

void TempFile::Describe(ClassBuilder<TempFile> & c) {
  using zovra::com::privateAccess;
  c.Member("buffer", "byte *", &Data::buffer, privateAccess);
  c.Member("size", "uint", &Data::size, privateAccess);
  c.Member("position", "uint", &Data::position, privateAccess);
  c.Member("eof", "bool", &Data::eof, privateAccess);
  c.Member("openMode", "zovra::sys::FileOpenMode", &Data::openMode, privateAccess);
  c.Member("allocated", "uint", &Data::allocated, privateAccess);
  c.Override(File::Seek, TempFile_Seek);
  c.Override(File::Tell, TempFile_Tell);
  c.Override(File::Read, TempFile_Read);
  c.Override(File::Write, TempFile_Write);
  c.Override(File::Getc, TempFile_Getc);
  c.Override(File::Putc, TempFile_Putc);
  c.Override(File::Puts, TempFile_Puts);
  c.Override(File::Eof, TempFile_Eof);
  c.Override(File::Truncate, TempFile_Truncate);
  c.Override(File::GetSize, TempFile_GetSize);
  c.Property<TempFile_SetOpenMode, TempFile_GetOpenMode>(openMode);
  // The buffer is exposed read-only; it is released only by Destruct.
  c.Property<nullptr, TempFile_GetBuffer>(buffer);
}

bool RegisterTempFileModule(Module * module) { return zovra::com::RegisterRuntimeClass<TempFile>(module) != nullptr; }

}  // namespace zovra::sys
