/* Pixel storage of memory bitmaps, with one spare page kept for the next picture.
 *
 * A page's picture is tens of megabytes, and fresh memory costs far more to touch the first time
 * than the decoding that fills it: a program that loads page after page would pay that for every
 * page. So the last page-sized picture freed is kept as the one spare, and the next picture that
 * fits in it takes it instead of fresh memory. At most one spare is kept, only for pictures from
 * spareMinBytes to spareMaxBytes (a page, not an icon and not a poster); a freed picture at least
 * as large as the spare replaces it, and the smaller of the two is released.
 *
 * Every picture is a block of the allocator (object/memory/memory.h), so a picture from anywhere
 * else in the allocator may be freed here, and a picture from here may be freed with
 * eSystem_Delete. The spare lies above the pooled sizes: it is never one of the pools' live
 * blocks. ReleaseSparePixels gives it back (the graphics module's unload calls it; a test that
 * counts the heap's memory calls it first). Safe from any thread.
 */
#pragma once

#include "object/form/runtime.h"

namespace zovra::gfx {

/* The sizes of picture, in bytes, that may be kept as the spare: from 4 MiB (a page at 100 dpi)
   to 96 MiB (an A3 page at 300 dpi, four bytes a pixel). */
constexpr uint64 spareMinBytes = 4ull << 20;
constexpr uint64 spareMaxBytes = 96ull << 20;

/* A picture of `bytes` bytes (1 to 2^32 - 1), zero-filled when `zeroed`; the spare when it fits.
   Null when memory cannot be had. */
byte * NewPixels(uint64 bytes, bool zeroed);
/* Frees a picture (null does nothing), keeping it as the spare when it is page-sized. */
void DeletePixels(void * pixels);
/* Releases the spare, if any. */
void ReleaseSparePixels();
/* The bytes of the spare kept now, 0 for none. */
uint64 SparePixelBytes();

}  // namespace zovra::gfx
