/* Reading and writing BMP files and in-memory BMP data.
 *
 * What comes from the file is trusted for nothing: the info record's own size says where the
 * palette starts (later forms of the record are longer than the 40 bytes read here), at most 256
 * palette entries are read whatever `clrUsed` says, and none past the pixels' start; the pixels of every depth start at
 * `offBits`, an uncompressed picture must fit in the data the file holds before anything is
 * allocated for it, and RLE8 runs and moves that reach outside the picture are dropped.
 * In-memory data has no file header: its pixels follow the info record and the palette.
 */
#include "graphics/bmpFormat.h"

#include <climits>
#include <cstring>
#include <vector>

#include "graphics/lfbDriver.h"
#include "object/memory/memory.h"
#include "object/registry/registry.h"
#include "system/file.h"
#include "system/fileOpen.h"

namespace zovra::gfx {

using zovra::sys::File;
using zovra::sys::FileSeekMode;

namespace {

constexpr uint maxPaletteRead = 256;

bool ReadExactly(Instance * file, void * buffer, uint length) {
  return length == 0 || File::Read(file, buffer, 1, length) == (int)length;
}

bool SeekTo(Instance * file, uint64 position) {
  return position <= INT_MAX && File::Seek(file, (int)position, FileSeekMode::start);
}

/* Bytes one after the other for RLE8, read from the file a block at a time. */
class ByteReader {
 public:
  explicit ByteReader(Instance * file) : file(file) {}
  bool Next(byte & b) {
    if (at == length) {
      const int got = File::Read(file, block, 1, sizeof block);
      if (got <= 0) return false;
      length = got;
      at = 0;
    }
    b = block[at++];
    return true;
  }

 private:
  Instance * file;
  byte block[4096];
  int at = 0, length = 0;
};

/* Bytes of one stored row of `bitCount` pixels, padded to 4. */
uint64 RowBytes(uint width, int bitCount) { return (((uint64)width * bitCount + 31) / 32) * 4; }

/* RLE8 into an 8-bit picture, from the bottom row up. */
bool DecodeRLE8(Instance * file, BitmapData * b) {
  ByteReader in(file);
  const int w = b->width, h = b->height;
  int x = 0, y = 0; /* y counts rows from the bottom */
  auto put = [&](byte value) {
    if (x < w && y < h) b->picture[(size_t)(h - 1 - y) * b->stride + x] = value;
    if (x < w) x++; /* beyond the right edge everything is dropped: x need not count on */
  };
  for (;;) {
    byte count, value;
    if (!in.Next(count) || !in.Next(value)) return false;
    if (count > 0) {
      for (int k = 0; k < count; k++) put(value);
      continue;
    }
    if (value == 0) { /* end of line */
      x = 0;
      if (++y >= h) return true;
    } else if (value == 1) { /* end of bitmap */
      return true;
    } else if (value == 2) { /* delta */
      byte dx, dy;
      if (!in.Next(dx) || !in.Next(dy)) return false;
      x = x + dx < w ? x + dx : w;
      y += dy;
      if (y >= h) return true;
    } else { /* absolute run */
      for (int k = 0; k < value; k++) {
        byte literal;
        if (!in.Next(literal)) return false;
        put(literal);
      }
      byte pad;
      if ((value & 1) && !in.Next(pad)) return false;
    }
  }
}

/* Decodes the picture whose records were read; `base` is where the data starts in the file,
   `offBits` where its pixels start relative to it, `paletteAt` its palette. */
bool Decode(Instance * bitmap, Instance * file, uint64 base, uint64 offBits, uint64 paletteAt, const BMPInfo & info) {
  if (info.size < sizeof(BMPInfo) || info.width > INT_MAX || info.height == INT_MIN) return false;
  const int bitCount = info.bitCount;
  if (bitCount != 1 && bitCount != 8 && bitCount != 24) return false;
  const int width = (int)info.width;
  const bool topDown = info.height < 0;
  const int height = topDown ? -info.height : info.height;
  const bool rle = bitCount == 8 && info.compression == 1;

  /* An uncompressed picture must be there in full before memory is given to it. */
  const uint fileSize = File::GetSize(file);
  const uint64 rowBytes = RowBytes(info.width, bitCount);
  if (!rle && fileSize && base + offBits + rowBytes * (uint64)(height < 0 ? 0 : height) > fileSize) {
    NoteLoadProblem(LoadProblem::cutShort);
    return false;
  }
  /* RLE8 writers spend at least a pair of bytes on each run of up to 255 pixels and end each
     row; a picture far beyond that is a damaged or hostile header. */
  if (rle && !PlausiblePicture((uint64)width * (uint64)height, fileSize, 4096)) {
    NoteLoadProblem(LoadProblem::cutShort);
    return false;
  }

  const bool eight = bitCount == 8;
  if (!Bitmap_Allocate(bitmap, nullptr, width, height, width,
                       eight ? PixelFormat::pixelFormat8 : PixelFormat::pixelFormat888, eight)) {
    NoteLoadProblem(LoadProblem::tooLarge);
    return false;
  }
  BitmapData * b = Bitmap::Of(bitmap);

  ColorAlpha twoColours[2] = {0, 0};
  if (bitCount != 24) {
    uint64 entries = info.clrUsed ? info.clrUsed : 1u << bitCount;
    if (entries > (eight ? maxPaletteRead : 2)) entries = eight ? maxPaletteRead : 2;
    /* The palette ends where the pixels start. */
    if (offBits >= paletteAt && entries > (offBits - paletteAt) / sizeof(ColorAlpha))
      entries = (offBits - paletteAt) / sizeof(ColorAlpha);
    ColorAlpha * palette = eight ? b->palette : twoColours;
    if (eight) memset(palette, 0, paletteBytes);
    if (!SeekTo(file, base + paletteAt) || !ReadExactly(file, palette, (uint)entries * sizeof(ColorAlpha)))
      return false;
    for (uint i = 0; i < (eight ? (uint)paletteEntries : 2u); i++) palette[i] |= 0xFF000000u;
  }
  if (!SeekTo(file, base + offBits)) return false;
  if (rle) return DecodeRLE8(file, b);

  std::vector<byte> row((size_t)rowBytes);
  for (int r = 0; r < height; r++) {
    if (!ReadExactly(file, row.data(), (uint)rowBytes)) {
      NoteLoadProblem(LoadProblem::cutShort);
      return false;
    }
    const int y = topDown ? r : height - 1 - r;
    if (eight) {
      memcpy(b->picture + (size_t)y * b->stride, row.data(), (size_t)width);
      continue;
    }
    uint * out = reinterpret_cast<uint *>(b->picture) + (size_t)y * b->stride;
    for (int x = 0; x < width; x++) {
      if (bitCount == 24)
        out[x] = 0xFF000000u + ((uint)row[3 * x + 2] << 16) + ((uint)row[3 * x + 1] << 8) + row[3 * x];
      else
        out[x] = twoColours[(row[x >> 3] >> (7 - (x & 7))) & 1];
    }
  }
  return true;
}

bool BMP_Load(Instance * bitmap, Instance * file) {
  if (!bitmap || !file) return false;
  const uint base = File::Tell(file);
  BMPHead head;
  BMPInfo info;
  if (!ReadExactly(file, head.type, 2) || head.type[0] != 'B' || head.type[1] != 'M') return false;
  if (!ReadExactly(file, &head.size, sizeof head - 2) || !ReadExactly(file, &info, sizeof info)) return false;
  return Decode(bitmap, file, base, head.offBits, sizeof head + (uint64)info.size, info);
}

bool MEMORYBMP_Load(Instance * bitmap, Instance * file) {
  if (!bitmap || !file) return false;
  const uint base = File::Tell(file);
  BMPInfo info;
  if (!ReadExactly(file, &info, sizeof info)) return false;
  /* No file header: the pixels follow the record and its palette. */
  const uint64 entries = info.clrUsed ? info.clrUsed : info.bitCount <= 8 ? 1ull << (info.bitCount & 15) : 0;
  return Decode(bitmap, file, base, info.size + entries * sizeof(ColorAlpha), info.size, info);
}

/* ---- Writing ---- */

/* The runs of one row: (length, value) pairs, each run at most 255 long. */
void EncodeRow(const byte * row, int width, std::vector<byte> & out) {
  for (int x = 0; x < width;) {
    int run = 1;
    while (x + run < width && run < 255 && row[x + run] == row[x]) run++;
    out.push_back((byte)run);
    out.push_back(row[x]);
    x += run;
  }
}

bool WriteAll(Instance * file, const void * data, size_t length) {
  return length == 0 || File::Write(file, data, 1, (uint)length) == (int)length;
}

bool WritePixels(Instance * file, BitmapData * b, bool rle) {
  const int w = b->width, h = b->height;
  if (b->pixelFormat == PixelFormat::pixelFormat888) {
    std::vector<byte> row((size_t)RowBytes((uint)w, 24), 0);
    for (int y = h - 1; y >= 0; y--) {
      uint * pixels = reinterpret_cast<uint *>(b->picture) + (size_t)y * b->stride;
      for (int x = 0; x < w; x++) {
        row[3 * x] = BlueOf(pixels[x]);
        row[3 * x + 1] = GreenOf(pixels[x]);
        row[3 * x + 2] = RedOf(pixels[x]);
        pixels[x] |= 0xFF000000u; /* what the file holds is opaque */
      }
      if (!WriteAll(file, row.data(), row.size())) return false;
    }
    return true;
  }
  const ColorAlpha * palette = b->palette ? b->palette : GetDefaultPalette();
  if (!WriteAll(file, palette, paletteBytes)) return false;
  if (!rle) {
    std::vector<byte> row((size_t)RowBytes((uint)w, 8), 0);
    for (int y = h - 1; y >= 0; y--) {
      memcpy(row.data(), b->picture + (size_t)y * b->stride, (size_t)w);
      if (!WriteAll(file, row.data(), row.size())) return false;
    }
    return true;
  }
  std::vector<byte> data;
  for (int y = h - 1; y >= 0; y--) {
    EncodeRow(b->picture + (size_t)y * b->stride, w, data);
    if (y > 0) data.insert(data.end(), {0, 0});
  }
  data.insert(data.end(), {0, 1});
  const uint counted = (uint)data.size();
  if (counted % 4 == 0) data.insert(data.end(), {0, 0});
  return WriteAll(file, data.data(), data.size()) && File::Seek(file, 34, FileSeekMode::start) &&
         WriteAll(file, &counted, sizeof counted);
}

bool BMP_Save(Instance * bitmap, const char * fileName, void * options) {
  if (!bitmap || !fileName) return false;
  BitmapData * b = Bitmap::Of(bitmap);
  const bool eight = b->pixelFormat == PixelFormat::pixelFormat8;
  if ((!eight && b->pixelFormat != PixelFormat::pixelFormat888) || !b->picture) return false;
  Instance * file = zovra::sys::FileOpen(fileName, zovra::sys::FileOpenMode::write);
  if (!file) return false;
  zovra::com::eInstance_IncRef(file);
  File::buffered.Set(file, true);
  BMPHead head = {{'B', 'M'}, 0, 0, 0, eight ? 14u + 40u + paletteBytes : 54u};
  BMPInfo info = {};
  info.size = sizeof info;
  info.width = (uint)b->width;
  info.height = b->height;
  info.planes = 1;
  info.bitCount = eight ? 8 : 24;
  info.compression = eight && options ? 1 : 0;
  const bool ok = WriteAll(file, &head, sizeof head) && WriteAll(file, &info, sizeof info) &&
                  WritePixels(file, b, info.compression == 1);
  zovra::com::eInstance_DecRef(file);
  return ok;
}

ColorAlpha * BMP_LoadPalette(const char * fileName, const char *) {
  Instance * file = fileName ? zovra::sys::FileOpen(fileName, zovra::sys::FileOpenMode::read) : nullptr;
  if (!file) return nullptr;
  zovra::com::eInstance_IncRef(file);
  BMPHead head;
  BMPInfo info;
  ColorAlpha * palette = nullptr;
  if (ReadExactly(file, &head, sizeof head) && ReadExactly(file, &info, sizeof info) && info.bitCount == 8 &&
      info.size >= sizeof info && SeekTo(file, sizeof head + (uint64)info.size)) {
    palette = static_cast<ColorAlpha *>(eSystem_New0(paletteBytes));
    const uint stored = info.clrUsed ? info.clrUsed : maxPaletteRead;
    const uint entries = stored < maxPaletteRead ? stored : maxPaletteRead;
    if (palette && ReadExactly(file, palette, entries * sizeof(ColorAlpha))) {
      for (int i = 0; i < paletteEntries; i++) palette[i] |= 0xFF000000u;
    } else {
      eSystem_Delete(palette);
      palette = nullptr;
    }
  }
  zovra::com::eInstance_DecRef(file);
  return palette;
}

bool Never_Save(Instance *, const char *, void *) { return false; }
ColorAlpha * No_LoadPalette(const char *, const char *) { return nullptr; }

const char * const memoryBMPExtensions[] = {"memorybmp", nullptr};
const char * const bmpExtensions[] = {"bmp", nullptr};

}  // namespace

void MEMORYBMPFormat::Describe(ClassBuilder<MEMORYBMPFormat> & c) {
  c.ClassLevelValue(BitmapFormat::extensions, memoryBMPExtensions);
  c.Override(BitmapFormat::Load, MEMORYBMP_Load);
  c.Override(BitmapFormat::Save, Never_Save);
  c.Override(BitmapFormat::LoadPalette, No_LoadPalette);
}

void BMPFormat::Describe(ClassBuilder<BMPFormat> & c) {
  c.ClassLevelValue(BitmapFormat::extensions, bmpExtensions);
  c.Override(BitmapFormat::Load, BMP_Load);
  c.Override(BitmapFormat::Save, BMP_Save);
  c.Override(BitmapFormat::LoadPalette, BMP_LoadPalette);
}

bool RegisterBMPFormatModule(Module * module) {
  return zovra::com::RegisterRuntimeClasses<MEMORYBMPFormat, BMPFormat>(module);
}

}  // namespace zovra::gfx
