/* Files and byte counts as data values: unit texts, in-memory copies and the compressed wire form.
 *
 * A serialised File is outside data when it is read back: neither its size nor its cSize is
 * trusted for an allocation. The compressed bytes are read and inflated in chunks, so memory
 * follows the bytes that really arrive, and inflation stops as soon as it would pass the size the
 * record announced.
 */
#include "system/fileValues.h"

#include <cstdlib>
#include <cstring>
#include <zlib.h>

#include "object/memory/memory.h"
#include "object/serialization/serialization.h"
#include "object/text/stringUtilities.h"
#include "system/fileOpen.h"
#include "system/tempFile.h"

namespace zovra::sys {

using zovra::com::byte;

/* ---- Byte counts ---- */

/* ORDER units: the first unit found after the number wins, in this order. */
struct UnitFactor {
  const char * upper;
  const char * lower;
  double factor;
};
static const UnitFactor units64[] = {
    {"PB", "pb", 1125899906842624.0}, {"TB", "tb", 1099511627776.0}, {"GB", "gb", 1073741824.0},
    {"MB", "mb", 1048576.0},          {"KB", "kb", 1024.0},
};
static const UnitFactor * const units32 = units64 + 2;

/* The number of `string` times the factor of its unit, or -1 for no text. */
static double ParseByteCount(const char * string, const UnitFactor * units, int unitCount) {
  if (!string) return -1;
  char * rest = nullptr;
  double count = strtod(string, &rest);
  for (int i = 0; i < unitCount; i++)
    if (strstr(rest, units[i].upper) || strstr(rest, units[i].lower)) return count * units[i].factor;
  return count;
}

char * FileSize_OnGetString(Class *, const FileSize * value, char * tempString, void *, bool *) {
  PrintSize(tempString, value ? *value : 0, 2);
  return tempString;
}

bool FileSize_OnGetDataFromString(Class *, FileSize * value, const char * string) {
  double count = ParseByteCount(string, units32, 3);
  if (!value || !(count >= 0) || count >= 4294967296.0) return false;
  *value = (FileSize)count;
  return true;
}

int FileSize_OnCompare(Class *, const FileSize * a, const FileSize * b) {
  if (!a || !b) return 0;
  return *a > *b ? 1 : *a < *b ? -1 : 0;
}

char * FileSize64_OnGetString(Class *, const FileSize64 * value, char * tempString, void *, bool *) {
  PrintBigSize(tempString, value ? (double)*value : 0, 2);
  return tempString;
}

bool FileSize64_OnGetDataFromString(Class *, FileSize64 * value, const char * string) {
  double count = ParseByteCount(string, units64, 5);
  if (!value || !(count >= 0) || count >= 18446744073709551616.0) return false;
  /* Above 2^63 the conversion goes through the signed range, so the top bit is added back. */
  *value = count >= 9223372036854775808.0 ? (FileSize64)(count - 9223372036854775808.0) + 0x8000000000000000ull
                                          : (FileSize64)count;
  return true;
}

int FileSize64_OnCompare(Class *, const FileSize64 * a, const FileSize64 * b) {
  if (!a || !b) return 0;
  return *a > *b ? 1 : *a < *b ? -1 : 0;
}

void FileSizeClass::Describe(ClassBuilder<FileSizeClass> & c) {
  c.OnCompare(FileSize_OnCompare);
  c.OnGetString(FileSize_OnGetString);
  c.OnGetDataFromString(FileSize_OnGetDataFromString);
}

void FileSize64Class::Describe(ClassBuilder<FileSize64Class> & c) {
  c.OnCompare(FileSize64_OnCompare);
  c.OnGetString(FileSize64_OnGetString);
  c.OnGetDataFromString(FileSize64_OnGetDataFromString);
}

/* ---- File values ---- */

static constexpr uint copyChunk = 4096;
static constexpr uint nullFile = 0xFFFFFFFF;

char * File_OnGetString(Class *, Instance * file, char * tempString, void *, bool *) {
  if (!file) return nullptr;
  PrintSize(tempString, File::GetSize(file), 2);
  return tempString;
}

bool File_OnGetDataFromString(Class *, Instance ** file, const char * string) {
  if (!file) return false;
  if (!string || !string[0]) {
    *file = nullptr;
    return true;
  }
  Instance * source = FileOpen(string, FileOpenMode::read);
  if (!source) return false;
  zovra::com::eInstance_IncRef(source);
  Instance * copy = TempFile::New();
  if (copy) {
    byte chunk[copyChunk];
    while (!File::Eof(source)) {
      int count = File::Read(source, chunk, 1, copyChunk);
      if (count <= 0) break;
      File::Write(copy, chunk, 1, (uint)count);
    }
  }
  zovra::com::eInstance_DecRef(source);
  if (!copy) return false;
  *file = copy;
  return true;
}

/* The whole content of `file`, compressed; null when it cannot be read whole or compressed. */
static byte * Compress(Instance * file, uint size, uLongf * compressedSize) {
  uint64 room = (uint64)size + size / 1000 + 12;
  if (room > 0xFFFFFFFFu) return nullptr;
  byte * content = static_cast<byte *>(eSystem_New(size ? size : 1));
  byte * compressed = static_cast<byte *>(eSystem_New((uint)room));
  bool ok = content && compressed;
  if (ok) {
    File::Seek(file, 0, FileSeekMode::start);
    ok = (uint)File::Read(file, content, 1, size) == size;
  }
  *compressedSize = (uLongf)room;
  if (ok) ok = compress2(compressed, compressedSize, content, size, 9) == Z_OK;
  eSystem_Delete(content);
  if (!ok) {
    eSystem_Delete(compressed);
    return nullptr;
  }
  return compressed;
}

void File_OnSerialize(Class *, Instance * file, Instance * channel) {
  using zovra::com::WriteBigEndian;
  if (!file) {
    WriteBigEndian(channel, nullFile, 4);
    return;
  }
  uint size = File::GetSize(file);
  uLongf compressedSize = 0;
  byte * compressed = size != nullFile ? Compress(file, size, &compressedSize) : nullptr;
  if (!compressed) {
    WriteBigEndian(channel, nullFile, 4);
    return;
  }
  WriteBigEndian(channel, size, 4);
  WriteBigEndian(channel, compressedSize, 4);
  zovra::com::WriteChannel(channel, compressed, (uint)compressedSize);
  eSystem_Delete(compressed);
}

/* Inflates `cSize` bytes from the channel into `file`, consuming all of them that arrive; true
   when they form one zlib stream of exactly `size` bytes. */
static bool InflateInto(Instance * file, Instance * channel, uint size, uint cSize) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return false;
  byte input[copyChunk];
  byte output[copyChunk];
  uint64 produced = 0;
  int status = Z_OK;
  bool failed = false;
  while (cSize) {
    uint want = cSize < copyChunk ? cSize : copyChunk;
    uint got = zovra::com::ReadChannel(channel, input, want);
    cSize -= got;
    if (got < want) cSize = 0; /* the channel ran dry: the data is short */
    if (got < want) failed = true;
    if (failed || status == Z_STREAM_END) continue; /* consume the rest */
    stream.next_in = input;
    stream.avail_in = got;
    do {
      stream.next_out = output;
      stream.avail_out = copyChunk;
      status = inflate(&stream, Z_NO_FLUSH);
      uint made = copyChunk - stream.avail_out;
      produced += made;
      if ((status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) || produced > size) {
        failed = true;
        break;
      }
      if (made && (uint)File::Write(file, output, 1, made) != made) {
        failed = true;
        break;
      }
    } while (status != Z_STREAM_END && (stream.avail_in || !stream.avail_out));
  }
  inflateEnd(&stream);
  return !failed && status == Z_STREAM_END && produced == size;
}

void File_OnUnserialize(Class *, Instance ** file, Instance * channel) {
  using zovra::com::ReadBigEndian;
  if (!file) return;
  *file = nullptr;
  uint64 size, cSize;
  if (!ReadBigEndian(channel, 4, &size) || size == nullFile) return;
  if (!ReadBigEndian(channel, 4, &cSize)) return;
  Instance * content = TempFile::New();
  if (!content) return;
  if (!InflateInto(content, channel, (uint)size, (uint)cSize)) {
    zovra::com::eInstance_Delete(content);
    return;
  }
  File::Seek(content, 0, FileSeekMode::start);
  *file = content;
}

bool RegisterFileValuesModule(Module * module) {
  bool size = zovra::com::RegisterRuntimeClass<FileSizeClass>(module) != nullptr;
  bool size64 = zovra::com::RegisterRuntimeClass<FileSize64Class>(module) != nullptr;
  return size && size64;
}

}  // namespace zovra::sys
