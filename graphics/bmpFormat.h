/* The BMP formats: BMP files (read: 1, 8 and 24 bits, RLE8; written: 8 bits, plain or RLE8, and
 * 24 bits) and the header-less in-memory form scanners deliver ("memorybmp").
 */
#pragma once

#include "graphics/bitmapFormat.h"

namespace zovra::gfx {

/* The two records at the front of a BMP file, little-endian, read and written as raw bytes. */
#pragma pack(push, 1)
struct BMPHead {
  byte type[2]; /* "BM" */
  uint size;    /* file size; written 0, not read */
  uint16 reserved1;
  uint16 reserved2;
  uint offBits; /* file offset of the pixel data */
};
struct BMPInfo {
  uint size; /* this record's size: 40, or more for the later forms whose first 40 bytes are these */
  uint width;
  int height; /* negative: rows stored top row first */
  uint16 planes;
  uint16 bitCount;  /* 1, 8 or 24 */
  uint compression; /* 0 none, 1 RLE8 */
  uint sizeImage;   /* bytes of RLE8 data as written */
  uint xPelsPerMeter;
  uint yPelsPerMeter;
  uint clrUsed; /* palette entries stored; 0 means all */
  uint clrImportant;
};
#pragma pack(pop)
static_assert(sizeof(BMPHead) == 14 && sizeof(BMPInfo) == 40, "the file's record sizes");

struct MEMORYBMPFormat : RuntimeClass<MEMORYBMPFormat> {
  static constexpr ClassDeclaration declaration{"zovra::gfx::bitmaps::MEMORYBMPFormat", "zovra::gfx::BitmapFormat",
                                                normalClass, publicAccess};
  struct Data {};
  static void Describe(ClassBuilder<MEMORYBMPFormat> & c);
};

struct BMPFormat : RuntimeClass<BMPFormat> {
  static constexpr ClassDeclaration declaration{"zovra::gfx::bitmaps::BMPFormat", "zovra::gfx::BitmapFormat",
                                                normalClass, publicAccess};
  struct Data {};
  static void Describe(ClassBuilder<BMPFormat> & c);
};

/* Registers MEMORYBMPFormat and BMPFormat, in that order. */
bool RegisterBMPFormatModule(Module * module);

}  // namespace zovra::gfx
