/* The frame-buffer display driver "LFB": memory bitmaps.
 *
 * Every bitmap that no display system owns is allocated, freed and converted by this driver; its
 * pictures are plain blocks from the allocator. It draws into bitmaps and into the back buffers
 * of displays (graphics/lfbRecords.h), and draws bitmaps onto surfaces through the kernels of
 * graphics/blitKernels.h or its blending loops (graphics/lfbBlending.h).
 */
#pragma once

#include "graphics/bitmap.h"
#include "graphics/convertKernels.h"
#include "graphics/displayDriver.h"

namespace zovra::gfx {

struct LFBDisplayDriver : RuntimeClass<LFBDisplayDriver> {
  static constexpr ClassDeclaration declaration{"zovra::gfx::drivers::LFBDisplayDriver", "zovra::gfx::DisplayDriver",
                                                normalClass, publicAccess};
  struct Data {};
  static void Describe(ClassBuilder<LFBDisplayDriver> & c);
};

/* The frame-buffer driver's class, found by its name; null before it is registered. */
Class * GetLFBDriver();

/* Gives `b` a zero-filled picture of `width` x `height` pixels in `format` (stride 0: chosen from
   the bytes per pixel), and the default palette or a copy of it. False, with nothing allocated,
   for a size below 1, a stride below the width, a format outside PixelFormat, a picture over
   maxPictureBytes or memory that cannot be had. The picture and an owned palette are released by
   LFB_FreePicture. */
bool LFB_AllocatePicture(BitmapData * b, int width, int height, int stride, PixelFormat format, bool allocatePalette);
void LFB_FreePicture(BitmapData * b);
/* As Bitmap_Allocate with this driver (stride chosen, the default palette), but the picture's bytes
   are left as the allocator gives them: for a decoder that writes every byte, where filling a
   page's picture with zeros first would cost a whole extra pass over it. */
bool LFB_AllocateBitmapToOverwrite(Instance * bitmap, int width, int height, PixelFormat format);

/* Converts `bitmap`'s picture in place to `format` (ConvertBitmap's rules); `palette`, for an
   8-bit target, is copied into a palette the bitmap owns; without one an 8-bit target takes the
   palette of the system's record (shared), else keeps its own. The kernels get the record. */
/* The per-system record of a system whose driver derives from this one, or null (this driver
   makes none itself). */
const LFBSystem * LFB_SystemRecord(Instance * displaySystem);
bool LFB_ConvertBitmap(Instance * displaySystem, Instance * bitmap, PixelFormat format, ColorAlpha * palette);

/* The system, display, palette, surface, primitive and font slots (graphics/lfbDisplay.cpp). */
void DescribeLFBDisplaySlots(ClassBuilder<LFBDisplayDriver> & c);
/* Blit, Stretch, Filter and their DI slots (graphics/lfbBlits.cpp). */
void DescribeLFBBlitSlots(ClassBuilder<LFBDisplayDriver> & c);

bool RegisterLFBDisplayDriverModule(Module * module);

}  // namespace zovra::gfx
