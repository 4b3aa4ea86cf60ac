/* ZARFile: reading an archive entry, raw from its host or from the inflated buffer, and the
 * checked load of an entry.
 */
#include "system/archiveFile.h"

#include <cstring>

#include <zlib.h>

#include "object/memory/memory.h"
#include "object/registry/registry.h"

namespace zovra::sys {

/* ---- Loading ---- */

/* Where the inflated buffer starts: small, so that a false size costs nothing before zlib has
   produced the bytes that justify more. */
static constexpr uint firstCapacity = 64 * 1024;

/* The `cSize` bytes at `at` inflated into a new buffer of exactly `size` bytes (none for size 0);
   false when the stream is short, damaged or yields another length. */
static bool Inflate(Instance * host, uint at, uint cSize, uint size, byte ** inflated) {
  byte * stream = static_cast<byte *>(eSystem_New(cSize));
  if (!stream) return false;
  // The whole compressed stream is read into memory first; a failed seek or a short read fails the
  // entry.
  bool ok = File::Seek(host, (int)at, FileSeekMode::start) && File::Read(host, stream, 1, cSize) == (int)cSize;
  z_stream z{};
  byte * output = nullptr;
  uint capacity = 0;
  if (ok && inflateInit(&z) != Z_OK) ok = false;
  if (ok) {
    z.next_in = stream;
    z.avail_in = cSize;
    int result = Z_OK;
    byte spare; /* past size: any byte landing here makes the entry too long */
    // The loop stops when inflate ends or errs, or once output passes size.
    while (result == Z_OK && z.total_out <= size) {
      // The buffer grows only when full, doubling from 64 KiB and capped at size: for size 200000
      // the capacities go 65536, 131072, 200000.
      if (z.total_out == capacity && capacity < size) {
        uint64 grown = capacity ? (uint64)capacity * 2 : firstCapacity;
        if (grown > size) grown = size;
        byte * larger = static_cast<byte *>(eSystem_Renew(output, (uint)grown));
        // A failed allocation leaves result at Z_OK, so the check at 318 fails.
        if (!larger) break;
        output = larger;
        capacity = (uint)grown;
      }
      // Once the buffer holds size bytes, inflate writes into the one-byte spare; any byte there
      // makes total_out exceed size, which ends the loop and fails the entry. For size 0 the
      // capacity stays 0, so only the spare is used and a good stream yields a null buffer.
      z.next_out = z.total_out < capacity ? output + z.total_out : &spare;
      z.avail_out = z.total_out < capacity ? capacity - (uint)z.total_out : 1;
      result = inflate(&z, Z_NO_FLUSH);
    }
    // Success needs the stream to end exactly at size bytes; a truncated stream ends with
    // Z_BUF_ERROR and fails here.
    ok = result == Z_STREAM_END && z.total_out == size;
    inflateEnd(&z);
  }
  eSystem_Delete(stream);
  if (!ok) {
    eSystem_Delete(output);
    return false;
  }
  *inflated = output;
  return true;
}

Instance * LoadArchiveEntry(const ArchiveSpan & span, const ArchiveEntryRead & read) {
  const ZAREntry & e = read.entry;
  const uint data = read.data();
  // The bytes the entry occupies in the host: cSize when compressed, otherwise size.
  const uint stored = e.cSize ? e.cSize : e.size;
  // The sum is taken in 64 bits so it cannot wrap; data stays at most 0x7FFFFFFF because Seek
  // takes an int.
  if ((uint64)data + stored > span.end || data > 0x7FFFFFFFu) return nullptr;
  Instance * file = ZARFile::New();
  if (!file) return nullptr;
  ZARFile::Data * z = ZARFile::Of(file);
  z->size = e.size;
  // Compressed entries are inflated whole into memory; raw entries are read through the host at
  // offset start, which keeps a host reference until Destruct.
  if (e.cSize) {
    if (!Inflate(span.host, data, e.cSize, e.size, &z->buffer)) {
      zovra::com::eInstance_Delete(file);
      return nullptr;
    }
  } else {
    z->host = span.host;
    z->start = data;
    zovra::com::eInstance_IncRef(span.host);
  }
  return file;
}

/* ---- Reading ---- */

static bool SeekHost(ZARFile::Data * z, uint position) {
  // Entry positions map to host offsets as start plus position.
  return File::Seek(z->host, (int)(z->start + position), FileSeekMode::start);
}

/* Moves to `target` when it lies within the entry. */
static bool MoveTo(ZARFile::Data * z, int64_t target) {
  // A target equal to size is allowed: it is the position just past the last byte.
  if (target < 0 || target > (int64_t)z->size) return false;
  z->position = (uint)target;
  return z->host ? SeekHost(z, z->position) : true;
}

static bool ZARFile_Seek(Instance * self, int pos, FileSeekMode mode) {
  ZARFile::Data * z = ZARFile::Of(self);
  switch (mode) {
  // The sum is taken in 64 bits so a large pos cannot wrap.
  case FileSeekMode::current: return MoveTo(z, (int64_t)z->position + pos);
  /* From the end only backwards: 0 would stand past the last byte. */
  case FileSeekMode::end: return pos < 0 && MoveTo(z, (int64_t)z->size + pos);
  // Start and any other mode treat pos as an absolute position.
  default: return MoveTo(z, pos);
  }
}

static uint ZARFile_Tell(Instance * self) { return ZARFile::Of(self)->position; }

static int ZARFile_Read(Instance * self, void * destination, uint size, uint count) {
  ZARFile::Data * z = ZARFile::Of(self);
  // A zero element size returns 0 before the division below.
  if (!size || z->position >= z->size) return 0;
  // Only whole elements are read: with size 10, 25 bytes left and count 5, n is 2 and 20 bytes are
  // read.
  uint n = (z->size - z->position) / size;
  if (count < n) n = count;
  if (!n) return 0;
  if (z->host) {
    // The host is re-seeked before each read, so its current position never matters.
    if (!SeekHost(z, z->position)) return 0;
    int read = File::Read(z->host, destination, size, n);
    // Position then advances only by the elements actually read; a negative result counts as none.
    n = read > 0 ? (uint)read : 0;
  } else if (destination)
    memcpy(destination, z->buffer + z->position, (size_t)n * size);
  z->position += n * size;
  return (int)n;
}

// Entries are read-only: each write operation refuses.
static int ZARFile_Write(Instance *, const void *, uint, uint) { return 0; }
static bool ZARFile_Putc(Instance *, char) { return false; }
static bool ZARFile_Puts(Instance *, const char *) { return false; }

static bool ZARFile_Getc(Instance * self, char * ch) {
  ZARFile::Data * z = ZARFile::Of(self);
  if (z->position >= z->size) return false;
  if (!z->host) {
    if (ch) *ch = (char)z->buffer[z->position];
    z->position++;
    return true;
  }
  if (!SeekHost(z, z->position)) return false;
  z->position++;
  return File::Getc(z->host, ch);
}

static bool ZARFile_Eof(Instance * self) {
  ZARFile::Data * z = ZARFile::Of(self);
  if (z->position >= z->size) return true;
  // A memory entry ends only by position; a hosted one also reports the host's end of file.
  return z->host ? File::Eof(z->host) : false;
}

static uint ZARFile_GetSize(Instance * self) { return ZARFile::Of(self)->size; }

static void ZARFile_CloseInput(Instance * self) {
  // Close calls reach the host only for raw entries; inflated ones have nothing to close.
  if (Instance * host = ZARFile::Of(self)->host) File::CloseInput(host);
}
static void ZARFile_CloseOutput(Instance * self) {
  if (Instance * host = ZARFile::Of(self)->host) File::CloseOutput(host);
}

// Frees the inflated buffer and drops the host reference taken at load; nulling both makes a
// second call harmless.
void ZARFile::Destruct(Instance * self) {
  Data * z = Of(self);
  eSystem_Delete(z->buffer);
  z->buffer = nullptr;
  if (z->host) zovra::com::eInstance_DecRef(z->host);
  z->host = nullptr;
}

void ZARFile::Describe(ClassBuilder<ZARFile> & c) {
  using zovra::com::privateAccess;
  c.Member("position", "uint", &Data::position, privateAccess);
  c.Member("size", "uint", &Data::size, privateAccess);
  c.Member("buffer", "byte *", &Data::buffer, privateAccess);
  c.Member("host", "zovra::sys::File", &Data::host, privateAccess);
  c.Member("start", "uint", &Data::start, privateAccess);
  // These overrides replace the File virtuals for every ZARFile, so callers read an entry through
  // the ordinary File interface.
  c.Override(File::Seek, ZARFile_Seek);
  c.Override(File::Tell, ZARFile_Tell);
  c.Override(File::Read, ZARFile_Read);
  c.Override(File::Write, ZARFile_Write);
  c.Override(File::Getc, ZARFile_Getc);
  c.Override(File::Putc, ZARFile_Putc);
  c.Override(File::Puts, ZARFile_Puts);
  c.Override(File::Eof, ZARFile_Eof);
  c.Override(File::GetSize, ZARFile_GetSize);
  c.Override(File::CloseInput, ZARFile_CloseInput);
  c.Override(File::CloseOutput, ZARFile_CloseOutput);
}

// True only when the class was registered.
bool RegisterArchiveFileModule(Module * module) { return zovra::com::RegisterRuntimeClass<ZARFile>(module) != nullptr; }

}  // namespace zovra::sys
