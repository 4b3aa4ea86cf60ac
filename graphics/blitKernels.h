/* The blit, stretch and filter kernels and their seven tables.
 *
 * The frame-buffer driver clips a block, then picks one kernel from a table and hands it the two
 * bitmaps and the block; the kernel runs the whole per-pixel loop with no test but the
 * transparency test. A kernel checks nothing: the caller guarantees that the block lies inside
 * both pictures, that a palette or shaded kernel's source has its 256-entry palette (and its shade
 * table), and that sizes are at least 1. An empty table entry means "draw nothing".
 *
 * Indices: format x 4 + transparent x 2 + flip for the 36-entry tables (the destination's format
 * for the palette tables), destination format x 2 + flip for the 18-entry shaded tables.
 * Mirroring is left to right only; rows keep their order.
 */
#pragma once

#include "graphics/bitmap.h"

namespace zovra::gfx {

/* (source, destination, destination x, y, source x, y, width, height) */
typedef void (*BlitKernel)(const BitmapData * src, BitmapData * dst, int dx, int dy, int sx, int sy, int w, int h);
/* as BlitKernel, the destination block w x h, then the source block's sw x sh */
typedef void (*StretchKernel)(const BitmapData * src, BitmapData * dst, int dx, int dy, int sx, int sy, int w, int h,
                              int sw, int sh);

constexpr int variantTableSize = pixelFormatCount * 4; /* format x 4 + transparent x 2 + flip */
constexpr int shadedTableSize = pixelFormatCount * 2;  /* destination format x 2 + flip */
constexpr int KernelIndex(PixelFormat format, bool transparent, bool flip) {
  return (int)format * 4 + (transparent ? 2 : 0) + (flip ? 1 : 0);
}
constexpr int ShadedKernelIndex(PixelFormat format, bool flip) { return (int)format * 2 + (flip ? 1 : 0); }

/* ORDER PixelFormat, each: the four variants Plain, Flip, Transparent, TransparentFlip. */
extern const BlitKernel * const blitFunctions;              /* same format, variantTableSize entries */
extern const BlitKernel * const paletteBlitFunctions;       /* 8-bit source, variantTableSize entries */
extern const BlitKernel * const shadedBlitFunctions;        /* shaded source, shadedTableSize entries */
extern const StretchKernel * const stretchFunctions;        /* nearest pixel, same format */
extern const StretchKernel * const filterFunctions;         /* bilinear or 2 x 2 average, same format */
extern const StretchKernel * const paletteStretchFunctions; /* 8-bit source, nearest pixel */
extern const StretchKernel * const shadedStretchFunctions;  /* shaded source, shadedTableSize entries */

/* The kernels module: every table is constant, so there is nothing to register. */
bool RegisterBlitKernelsModule(Module * module);

}  // namespace zovra::gfx
