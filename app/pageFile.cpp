/* The page file: writing a queued page and reading it back. */
#include "app/pageFile.h"

#include <cstring>

#include "graphics/bitmap.h"
#include "object/text/pathUtilities.h"
#include "system/fileOpen.h"

namespace zovra::app {

using zovra::gfx::Bitmap;
using zovra::gfx::PixelFormat;
using zovra::sys::File;

static void Put32(byte * p, uint32 v) {
  p[0] = (byte)(v >> 24), p[1] = (byte)(v >> 16), p[2] = (byte)(v >> 8), p[3] = (byte)v;
}
static uint32 Get32(const byte * p) { return (uint32)p[0] << 24 | (uint32)p[1] << 16 | (uint32)p[2] << 8 | p[3]; }

bool WritePageFile(const char * path, Instance * bitmap, bool * existed) {
  const Bitmap::Data * b = Bitmap::Of(bitmap);
  *existed = false;
  if (b->pixelFormat != PixelFormat::pixelFormat888 || !b->picture) return false;
  Instance * file = zovra::sys::FileCreateNew(path, existed);
  if (!file) return false;
  eInstance_IncRef(file);
  byte header[PAGE_HEADER_SIZE];
  Put32(header, (uint32)b->pixelFormat);
  Put32(header + 4, (uint32)b->width);
  Put32(header + 8, (uint32)b->height);
  Put32(header + 12, b->stride);
  bool ok = File::Write(file, header, 1, PAGE_HEADER_SIZE) == PAGE_HEADER_SIZE;
  ok = ok && File::Write(file, b->picture, 1, b->sizeBytes) == (int)b->sizeBytes;
  /* The rows that name the page commit after this: its bytes must be on the disk by then, and a
     full disk may show only at the flush or the close. */
  ok = ok && zovra::sys::File_FlushToDisk(file);
  ok = zovra::sys::File_CloseChecked(file) && ok;
  eInstance_DecRef(file);
  return ok;
}

bool CheckPageHeader(const byte bytes[PAGE_HEADER_SIZE], uint64 fileSize, PageHeader * header) {
  const int32_t format = (int32_t)Get32(bytes), width = (int32_t)Get32(bytes + 4);
  const int32_t height = (int32_t)Get32(bytes + 8);
  const uint32 stride = Get32(bytes + 12);
  /* The queue writes pixelFormat888 only: no other format is taken, so no conversion makes more
     of a file than its bytes. */
  const bool sane = format == (int32_t)PixelFormat::pixelFormat888 && width >= 1 && width <= MAX_PAGE_SIDE &&
                    height >= 1 && height <= MAX_PAGE_SIDE && stride >= (uint32)width;
  const uint64 pictureBytes = sane ? (uint64)stride * (uint64)height * 4 : 0;
  /* Only a header that describes exactly the file's bytes is taken. */
  if (!sane || fileSize < PAGE_HEADER_SIZE || pictureBytes != fileSize - PAGE_HEADER_SIZE ||
      pictureBytes > zovra::gfx::maxPictureBytes)
    return false;
  *header = {width, height, stride};
  return true;
}

PageRead ReadPageFile(const char * path, Instance * bitmap) {
  zovra::sys::FileSize size = 0;
  Instance * file = zovra::sys::FileOpen(path, zovra::sys::FileOpenMode::read);
  if (!file)
    return zovra::sys::FileExists(path) & zovra::sys::FileAttrib::isFile ? PageRead::unavailable : PageRead::missing;
  eInstance_IncRef(file);
  PageRead result = PageRead::damaged;
  byte bytes[PAGE_HEADER_SIZE];
  PageHeader header{};
  /* Only a header that describes exactly the file's bytes is given any memory. */
  if (zovra::sys::FileGetSize(path, &size) && size >= PAGE_HEADER_SIZE &&
      File::Read(file, bytes, 1, PAGE_HEADER_SIZE) == PAGE_HEADER_SIZE && CheckPageHeader(bytes, size, &header)) {
    const uint64 pictureBytes = (uint64)header.stride * (uint64)header.height * 4;
    if (!zovra::gfx::Bitmap_Allocate(bitmap, nullptr, header.width, header.height, (int)header.stride,
                                     PixelFormat::pixelFormat888, false))
      result = PageRead::unavailable; /* a whole page, but no memory for it now */
    else {
      Bitmap::Data * b = Bitmap::Of(bitmap);
      if (b->sizeBytes == pictureBytes && File::Read(file, b->picture, 1, b->sizeBytes) == (int)b->sizeBytes)
        result = PageRead::ok;
    }
  }
  File::Close(file);
  eInstance_DecRef(file);
  return result;
}

bool PageFileName(char * path, const char * folder, const char * imageUID) {
  if (!folder || !imageUID || strlen(folder) >= (size_t)zovra::sys::MAX_LOCATION) return false;
  strcpy(path, folder);
  if (!zovra::sys::PathCat(path, imageUID)) return false;
  const size_t n = strlen(path);
  if (n + sizeof ".image" > (size_t)zovra::sys::MAX_LOCATION) return false;
  memcpy(path + n, ".image", sizeof ".image");
  return true;
}

bool IsQueuePageName(const char * folder, const char * imageUID, const char * fileName) {
  if (!imageUID || !imageUID[0] || !fileName || strpbrk(imageUID, "/\\:*?\"<>|") || !strcmp(imageUID, ".") ||
      !strcmp(imageUID, ".."))
    return false;
  char path[zovra::sys::MAX_LOCATION];
  return PageFileName(path, folder, imageUID) && !strcmp(path, fileName);
}

}  // namespace zovra::app
