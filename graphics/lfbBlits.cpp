/* The frame-buffer driver's Blit, Stretch and Filter: clipping the two blocks, the choice between
 * blending and a kernel, and the DI slots, which call them unchanged.
 *
 * The clippers compute in 64 bits, and the scaled parts they cut are saturated rather than
 * converted out of range, so no argument can carry a block outside the source or the target: a
 * final test draws nothing unless the clipped blocks lie inside both pictures. Blending
 * (graphics/lfbBlending.cpp) runs when the source has alphaBlend and the surface blends; other
 * draws go through the kernel tables (graphics/blitKernels.h), and an empty entry draws nothing.
 */
#include <climits>
#include <cmath>
#include <cstring>

#include "graphics/blitKernels.h"
#include "graphics/display.h"
#include "graphics/lfbBlending.h"
#include "graphics/lfbDriver.h"
#include "graphics/lfbRecords.h"
#include "graphics/surface.h"
#include "object/memory/memory.h"

namespace zovra::gfx {

namespace {

/* The surface's target picture, or null. */
BitmapData * TargetOf(Instance * surface) {
  const LFBSurface * r = static_cast<const LFBSurface *>(Surface::Of(surface)->driverData);
  BitmapData * b = r && r->bitmap ? Bitmap::Of(r->bitmap) : nullptr;
  return b && b->picture ? b : nullptr;
}

bool BoxEmpty(const Box & box) { return box.right < box.left || box.bottom < box.top; }

/* Whether [at, at + size) lies inside [0, limit). */
bool Inside(int64 at, int64 size, int64 limit) { return at >= 0 && size >= 1 && at + size <= limit; }

/* The clipped destination block, in target pixels, and the source block. */
struct Blocks {
  int dx, dy, sx, sy, w, h, sw, sh;
  bool flip;
};

/* Adds the surface offset and checks both blocks against their pictures. */
bool Place(Instance * surface, const BitmapData * src, const BitmapData * dst, int64 dx, int64 dy, int64 sx, int64 sy,
           int64 w, int64 h, int64 sw, int64 sh, bool flip, Blocks & out) {
  if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return false;
  dx += Surface::Of(surface)->offset.x;
  dy += Surface::Of(surface)->offset.y;
  if (!Inside(sx, sw, src->width) || !Inside(sy, sh, src->height)) return false;
  if (!Inside(dx, w, dst->width) || !Inside(dy, h, dst->height)) return false;
  out = {(int)dx, (int)dy, (int)sx, (int)sy, (int)w, (int)h, (int)sw, (int)sh, flip};
  return true;
}

/* Clips a Blit's block to the source and the surface's box. */
bool ClipBlit(Instance * surface, const BitmapData * src, const BitmapData * dst, int64 dx, int64 dy, int64 sx,
              int64 sy, int64 w, int64 h, Blocks & out) {
  const Box box = Surface::Of(surface)->box;
  if (BoxEmpty(box)) return false;
  const bool flip = w < 0;
  if (flip) w = -w;
  if (sx < 0) dx -= sx, w += sx, sx = 0;
  if (sy < 0) dy -= sy, h += sy, sy = 0;
  if (sx + w >= src->width) w = src->width - sx;
  if (sy + h >= src->height) h = src->height - sy;
  if (dx < box.left) {
    w -= box.left - dx;
    if (!flip) sx += box.left - dx;
    dx = box.left;
  }
  if (dy < box.top) {
    sy += box.top - dy;
    h -= box.top - dy;
    dy = box.top;
  }
  if (dx + w > box.right) {
    if (flip) sx += dx + w - 1 - box.right;
    w = box.right - dx + 1;
  }
  if (dy + h > box.bottom) h = box.bottom - dy + 1;
  return Place(surface, src, dst, dx, dy, sx, sy, w, h, w, h, flip, out);
}

/* f x n stored as a 32-bit float and truncated toward zero, saturated to the int range. */
int64 Part(double f, int64 n) {
  const float v = (float)(f * (double)n);
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0f) return 2147483647;
  if (v <= -2147483648.0f) return -2147483647 - 1;
  return (int64)v;
}

int Sign(int64 v) { return (v > 0) - (v < 0); }

/* Clips a Stretch's or Filter's two blocks, cutting the source by the scaled amount. */
bool ClipStretch(Instance * surface, const BitmapData * src, const BitmapData * dst, int64 dx, int64 dy, int64 sx,
                 int64 sy, int64 w, int64 h, int64 sw, int64 sh, Blocks & out) {
  const Box box = Surface::Of(surface)->box;
  if (BoxEmpty(box)) return false;
  const bool flip = Sign(w) != Sign(sw);
  if (flip) w = w < 0 ? -w : w, sw = sw < 0 ? -sw : sw;
  /* Sizes only shrink below, so a block that starts empty stays empty. */
  if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return false;
  const double rx = (double)w / sw, ry = (double)h / sh, ix = (double)sw / w, iy = (double)sh / h;
  if (sx < 0) {
    const int64 d = Part(rx, -sx);
    sw += sx, sx = 0, dx += d, w -= d;
  }
  if (sy < 0) {
    const int64 d = Part(ry, -sy);
    sh += sy, sy = 0, dy += d, h -= d;
  }
  if (sx + sw >= src->width) w -= Part(rx, sx + sw - src->width), sw = src->width - sx;
  if (sy + sh >= src->height) h -= Part(ry, sy + sh - src->height), sh = src->height - sy;
  if (dx < box.left) {
    const int64 c = box.left - dx, d = Part(ix, c);
    if (!flip) sx += d;
    sw -= d, w -= c, dx = box.left;
  }
  if (dy < box.top) {
    const int64 c = box.top - dy, d = Part(iy, c);
    sy += d, sh -= d, h -= c, dy = box.top;
  }
  if (dx + w > box.right) {
    const int64 d = Part(ix, dx + w - box.right - 1);
    if (flip) sx += d;
    sw -= d, w = box.right - dx + 1;
  }
  if (dy + h > box.bottom) sh -= Part(iy, dy + h - box.bottom - 1), h = box.bottom - dy + 1;
  return Place(surface, src, dst, dx, dy, sx, sy, w, h, sw, sh, flip, out);
}

/* Blending needs a coverage mask or 32-bit pixels: a source of another size is drawn as if it
   did not blend, so that the loops never read past its picture. */
bool Blends(Instance * surface, const BitmapData * src) {
  if (!src->alphaBlend || !Surface::Of(surface)->blend) return false;
  const PixelFormat f = src->pixelFormat;
  return f == PixelFormat::pixelFormatAlpha || GetColorDepthShifts(f) == 2;
}

enum class Scaling { stretch, filter };

void LFB_Blit(Instance *, Instance * surface, Instance * source, int dx, int dy, int sx, int sy, int w, int h) {
  if (!surface || !source) return;
  BitmapData * src = Bitmap::Of(source);
  BitmapData * dst = TargetOf(surface);
  Blocks b;
  if (!src->picture || !dst || !ClipBlit(surface, src, dst, dx, dy, sx, sy, w, h, b)) return;
  if (Blends(surface, src)) {
    BlendBlit(Surface::Of(surface), src, dst, b.dx, b.dy, b.sx, b.sy, b.w, b.h, b.flip);
    return;
  }
  BlitKernel kernel = nullptr;
  if (src->paletteShades)
    kernel = shadedBlitFunctions[ShadedKernelIndex(dst->pixelFormat, b.flip)];
  else if (src->pixelFormat == dst->pixelFormat)
    kernel = blitFunctions[KernelIndex(dst->pixelFormat, src->transparent, b.flip)];
  else if (src->pixelFormat == PixelFormat::pixelFormat8)
    kernel = paletteBlitFunctions[KernelIndex(dst->pixelFormat, src->transparent, b.flip)];
  if (kernel) kernel(src, dst, b.dx, b.dy, b.sx, b.sy, b.w, b.h);
}

void Scale(Scaling scaling, Instance * surface, Instance * source, int dx, int dy, int sx, int sy, int w, int h, int sw,
           int sh) {
  if (!surface || !source) return;
  BitmapData * src = Bitmap::Of(source);
  BitmapData * dst = TargetOf(surface);
  Blocks b;
  if (!src->picture || !dst || !ClipStretch(surface, src, dst, dx, dy, sx, sy, w, h, sw, sh, b)) return;
  if (Blends(surface, src) && src->pixelFormat != PixelFormat::pixelFormatAlpha) {
    const SurfaceData * s = Surface::Of(surface);
    if (scaling == Scaling::stretch)
      BlendStretch(s, src, dst, b.dx, b.dy, b.sx, b.sy, b.w, b.h, b.sw, b.sh, b.flip);
    else
      BlendFilter(s, src, dst, b.dx, b.dy, b.sx, b.sy, b.w, b.h, b.sw, b.sh, b.flip);
    return;
  }
  const bool text = dst->pixelFormat == PixelFormat::pixelFormatText;
  StretchKernel kernel = nullptr;
  if (src->paletteShades)
    kernel = shadedStretchFunctions[ShadedKernelIndex(dst->pixelFormat, b.flip)];
  else if (src->pixelFormat == dst->pixelFormat)
    kernel = (scaling == Scaling::stretch ? stretchFunctions
                                          : filterFunctions)[KernelIndex(dst->pixelFormat, src->transparent, b.flip)];
  else if (src->pixelFormat == PixelFormat::pixelFormat8 && !text)
    kernel = paletteStretchFunctions[KernelIndex(dst->pixelFormat, src->transparent, b.flip)];
  if (kernel) kernel(src, dst, b.dx, b.dy, b.sx, b.sy, b.w, b.h, b.sw, b.sh);
}

void LFB_Stretch(Instance *, Instance * surface, Instance * source, int dx, int dy, int sx, int sy, int w, int h,
                 int sw, int sh) {
  Scale(Scaling::stretch, surface, source, dx, dy, sx, sy, w, h, sw, sh);
}
void LFB_Filter(Instance *, Instance * surface, Instance * source, int dx, int dy, int sx, int sy, int w, int h, int sw,
                int sh) {
  Scale(Scaling::filter, surface, source, dx, dy, sx, sy, w, h, sw, sh);
}

/* Copies the back buffer's w x h block at (x, y) into `bitmap`, which is allocated again in the
   back buffer's format when its format differs or it is too small. False when the bitmap cannot
   be allocated or given a surface (Display::Grab then frees it). An 8-bit back buffer's palette
   is copied into a palette the bitmap owns, never into the shared default palette. */
bool LFB_GrabScreen(Instance * display, Instance * bitmap, int x, int y, uint w, uint h) {
  if (!display || !bitmap || w < 1 || h < 1 || w > INT_MAX || h > INT_MAX) return false;
  const LFBDisplay * record = static_cast<const LFBDisplay *>(Display::Of(display)->driverData);
  if (!record || !record->bitmap) return false;
  const BitmapData * back = Bitmap::Of(record->bitmap);
  BitmapData * b = Bitmap::Of(bitmap);
  const bool eightBit = back->pixelFormat == PixelFormat::pixelFormat8;
  if (b->pixelFormat != back->pixelFormat || (uint)b->width < w || (uint)b->height < h || !b->picture) {
    if (!Bitmap_Allocate(bitmap, nullptr, (int)w, (int)h, (int)w, back->pixelFormat, eightBit)) return false;
  }
  if (eightBit && back->palette && !b->allocatePalette) {
    ColorAlpha * own = static_cast<ColorAlpha *>(eSystem_New(paletteBytes));
    if (!own) return false;
    b->palette = own;
    b->allocatePalette = true;
  }
  Instance * surface = Bitmap_GetSurface(bitmap, 0, 0, nullptr);
  if (!surface) return false;
  LFB_Blit(display, surface, record->bitmap, 0, 0, x, y, (int)w, (int)h);
  if (eightBit && back->palette) memcpy(b->palette, back->palette, paletteBytes);
  zovra::com::eInstance_DecRef(surface);
  return true;
}

}  // namespace

void DescribeLFBBlitSlots(ClassBuilder<LFBDisplayDriver> & c) {
  c.Override(DisplayDriver::GrabScreen, LFB_GrabScreen);
  c.Override(DisplayDriver::Blit, LFB_Blit);
  c.Override(DisplayDriver::Stretch, LFB_Stretch);
  c.Override(DisplayDriver::Filter, LFB_Filter);
  c.Override(DisplayDriver::BlitDI, LFB_Blit);
  c.Override(DisplayDriver::StretchDI, LFB_Stretch);
  c.Override(DisplayDriver::FilterDI, LFB_Filter);
}

}  // namespace zovra::gfx
