/* The page file: one queued page in the queue folder, named "<Image UID>.image".
 *
 * A 16-byte header of four big-endian 32-bit values (pixel format, width, height, stride in
 * pixels), then the picture bytes exactly as a bitmap holds them: height rows of stride pixels.
 * The queue writes and reads pixelFormat888 only (4 bytes a pixel, 0xAARRGGBB little-endian). No magic number and
 * no checksum: the file is outside data, so the reader accepts a header only when it describes
 * exactly the bytes the file has, before it allocates anything.
 */
#pragma once

#include "object/form/runtime.h"

namespace zovra::app {

constexpr int PAGE_HEADER_SIZE = 16;
/* Rows and Columns are 16-bit in the data set. */
constexpr int MAX_PAGE_SIDE = 65535;

/* Writes `bitmap` (which must be in pixelFormat888) to the new file `path` and flushes it to the
   disk. A file of that name is never touched: another study's page, or one a crash left. False
   when the file exists (`*existed` true), cannot be made, or any write, the flush or the close
   failed (the caller deletes what is left of the file it made). */
bool WritePageFile(const char * path, Instance * bitmap, bool * existed);

enum class PageRead { ok, missing, unavailable, damaged };
/* Reads the page at `path` into `bitmap` (pixelFormat888). `missing` when there is no such file;
   `unavailable` when the file is there but cannot be opened now (another program holds it) or
   its picture cannot have memory now: worth another try later; `damaged` when its header is not
   a pixelFormat888 page describing exactly its bytes or the picture cannot be read. */
PageRead ReadPageFile(const char * path, Instance * bitmap);

/* What a checked header says of a page's picture. */
struct PageHeader {
  int width, height;
  uint32 stride; /* pixels a row takes in the file, at least `width` */
};
/* Whether the page file header `bytes` describes exactly a file of `fileSize` bytes holding a
   pixelFormat888 page (ReadPageFile's check); its values into `header` when it does. */
bool CheckPageHeader(const byte bytes[PAGE_HEADER_SIZE], uint64 fileSize, PageHeader * header);

/* Whether `fileName` is the page file of `imageUID` directly in `folder`: the only files the
   queue reads or deletes. */
bool IsQueuePageName(const char * folder, const char * imageUID, const char * fileName);
/* The page file name of `imageUID` in `folder` into `path` (MAX_LOCATION bytes); false when it
   does not fit. */
bool PageFileName(char * path, const char * folder, const char * imageUID);

}  // namespace zovra::app
