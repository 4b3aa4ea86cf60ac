/* Surfaces on bitmaps, and a block of another bitmap grabbed through one. */
#include "graphics/bitmap.h"
#include "graphics/lfbDriver.h"
#include "graphics/surface.h"

namespace zovra::gfx {

Instance * Bitmap_GetSurface(Instance * self, int x, int y, const Box * clip) {
  if (!self) return nullptr;
  BitmapData * b = Bitmap::Of(self);
  Class * driver = b->driver ? b->driver : GetLFBDriver();
  Instance * surface = driver ? Surface::New() : nullptr;
  if (!surface) return nullptr;
  zovra::com::eInstance_IncRef(surface);
  SurfaceData * s = Surface::Of(surface);
  s->width = clip ? (int)((int64)clip->right - clip->left + 1) : b->width;
  s->height = clip ? (int)((int64)clip->bottom - clip->top + 1) : b->height;
  s->displaySystem = b->displaySystem;
  s->driver = driver;
  Box box{0, 0, (int)((int64)s->width - 1), (int)((int64)s->height - 1)};
  box.Clip(clip);
  /* Never beyond the picture: a clip larger than the bitmap would have the primitives write past
     its pixels. */
  const Box picture{(int)(0 - (int64)x), (int)(0 - (int64)y), (int)((int64)b->width - 1 - x),
                    (int)((int64)b->height - 1 - y)};
  box.Clip(&picture);
  if (!DisplayDriver::GetBitmapSurface(driver, b->displaySystem, surface, self, x, y, &box)) {
    zovra::com::eInstance_DecRef(surface);
    return nullptr;
  }
  Surface_TextOpacity(surface, false);
  Surface_SetForeground(surface, 0xFFFFFFFF);
  Surface_SetBackground(surface, 0xFF000000);
  return surface;
}

void Bitmap_Grab(Instance * self, Instance * src, int x, int y) {
  if (!self) return;
  Instance * surface = Bitmap_GetSurface(self, 0, 0, nullptr);
  if (!surface) return;
  Surface::Of(surface)->blend = false; /* a fresh surface: nobody watches it yet */
  const BitmapData * b = Bitmap::Of(self);
  Surface_Blit(surface, src, 0, 0, x, y, b->width, b->height);
  zovra::com::eInstance_DecRef(surface);
}

}  // namespace zovra::gfx
