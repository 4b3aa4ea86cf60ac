/* The pixel-format conversion kernels and their table.
 *
 * ConvertBitmap (graphics/lfbDriver.cpp) allocates a zero-filled picture in the target format and
 * fills it with convertFunctions[source format x 9 + target format]; an empty entry means the
 * pair cannot be converted. A kernel walks the target row by row and reads the source pixel at
 * the same place (strides count pixels), and cannot fail. Most kernels honour the source's
 * `transparent` flag: an empty source pixel gives the empty target value 0, and a visible pixel
 * that would come out as 0 gets the darkest visible value instead, so it stays visible.
 */
#pragma once

#include "graphics/bitmap.h"

namespace zovra::gfx {

/* The parts of a frame-buffer display system a conversion reads: its 256-entry palette and, for
   each 15-bit colour in Color555 layout, that palette's index (32768 bytes). The record grows
   with the display systems. */
struct LFBSystem {
  ColorAlpha * palette;
  byte * rgbLookup;
};
constexpr uint rgbLookupSize = 32768;

/* (the display system's record or null, source, target); both bitmaps have the same size. */
typedef void (*ConvertKernel)(const LFBSystem * system, const BitmapData * source, BitmapData * target);

/* ORDER PixelFormat, row = source, column = target. */
extern const ConvertKernel * const convertFunctions; /* pixelFormatCount x pixelFormatCount entries */

/* The conversion kernels module: the table is constant, so there is nothing to register. */
bool RegisterConvertKernelsModule(Module * module);

}  // namespace zovra::gfx
