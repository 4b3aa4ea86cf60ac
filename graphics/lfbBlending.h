/* The frame-buffer driver's blending loops: bitmaps with alphaBlend drawn onto a blending surface.
 *
 * Blit paints a pixelFormatAlpha source as a coverage mask in the surface's blitTint, and reads
 * any other source as 32-bit ARGB; Stretch and Filter read 32-bit ARGB. The targets are
 * pixelFormat888 (its alpha byte by the surface's alphaWrite) and the 16-bit pixelFormat555 and
 * pixelFormat565, which take the 16-bit rule with its caps (7905 = 31 x 255, 16065 = 63 x 255);
 * other targets are left as they are. Mirrored draws read each source row from its right end
 * (Blit, Stretch) or write each row from its right end (Filter), as the kernels do. The caller
 * has clipped both blocks inside their pictures.
 */
#pragma once

#include "graphics/bitmap.h"
#include "graphics/surface.h"

namespace zovra::gfx {

void BlendBlit(const SurfaceData * surface, const BitmapData * src, BitmapData * dst, int dx, int dy, int sx, int sy,
               int w, int h, bool flip);
void BlendStretch(const SurfaceData * surface, const BitmapData * src, BitmapData * dst, int dx, int dy, int sx, int sy,
                  int w, int h, int sw, int sh, bool flip);
void BlendFilter(const SurfaceData * surface, const BitmapData * src, BitmapData * dst, int dx, int dy, int sx, int sy,
                 int w, int h, int sw, int sh, bool flip);

}  // namespace zovra::gfx
