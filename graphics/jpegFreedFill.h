/* A check on the JPEG loader's use of the library's memory: while a fill byte is set, every block
 * the library hands out to the loaded picture is overwritten with that byte just before the
 * library frees it, so that a read of freed memory sees the fill, not the old values that freed
 * memory often still holds. Tests set it; the program never does.
 */
#pragma once

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

namespace zovra::gfx {

/* The byte (0-255) freed blocks are overwritten with; negative: nothing is overwritten. */
void SetJPEGFreedFill(int fill);

/* Makes `cinfo`'s memory manager overwrite freed blocks while a fill is set; call it right after
   jpeg_create_decompress. Its records live in the library's own pools. */
void FillFreedBlocks(j_common_ptr cinfo);

}  // namespace zovra::gfx
