/* Bitmaps and display systems: allocation for a system, making a picture device-dependent, and
 * the seams of a grid of cells smoothed through a surface.
 */
#include "graphics/bitmap.h"
#include "graphics/bitmapFormat.h"
#include "graphics/displaySystem.h"
#include "graphics/lfbDriver.h"
#include "graphics/surface.h"

namespace zovra::gfx {

bool Bitmap_AllocateDD(Instance * self, Instance * displaySystem, int width, int height) {
  if (!self) return false;
  BitmapData * b = Bitmap::Of(self);
  /* The old picture goes first: it would be lost under the new one. */
  Bitmap_Free(self);
  // Without a display system the picture is 888 through the frame-buffer driver; with one, the
  // system's driver and its pixel format are used.
  PixelFormat format = PixelFormat::pixelFormat888;
  if (displaySystem) {
    b->displaySystem = displaySystem;
    b->driver = DisplaySystem::Of(displaySystem)->driver;
    format = DisplaySystem::Of(displaySystem)->pixelFormat;
  } else {
    b->displaySystem = nullptr;
    b->driver = GetLFBDriver();
  }
  // The first try uses the system's driver, or the frame-buffer driver when there is no system; a
  // null driver goes straight to the retry below.
  if (b->driver && DisplayDriver::AllocateBitmap(b->driver, displaySystem, self, width, height, 0, format, true))
    return true;
  // Before the retry the palette, shades and transparency are cleared, so the frame-buffer
  // allocation does not start from what the first try may have left; the format stays the one
  // chosen above.
  b->paletteShades = nullptr;
  b->palette = nullptr;
  b->allocatePalette = false;
  b->transparent = false;
  b->driver = GetLFBDriver();
  if (b->driver && DisplayDriver::AllocateBitmap(b->driver, nullptr, self, width, height, 0, format, true)) return true;
  // Both attempts failed: whatever was left is released and false returned.
  Bitmap_Free(self);
  return false;
}

/* MakeDD's and MakeMipMaps' tests: a system, and a picture no other driver made device-dependent. */
static bool CanMakeDD(Instance * self, Instance * displaySystem) {
  if (!self || !displaySystem || !DisplaySystem::Of(displaySystem)->driver) return false;
  Class * driver = Bitmap::Of(self)->driver;
  return !driver || driver == GetLFBDriver();
}

bool Bitmap_MakeDD(Instance * self, Instance * displaySystem) {
  if (!CanMakeDD(self, displaySystem)) return false;
  Class * driver = DisplaySystem::Of(displaySystem)->driver;
  // The bitmap's fields change only once the system's driver has taken the picture, so a refusal
  // returns false with them as they were.
  if (!DisplayDriver::MakeDDBitmap(driver, displaySystem, self, false)) return false;
  Bitmap::Of(self)->displaySystem = displaySystem;
  Bitmap::Of(self)->driver = driver;
  return true;
}

bool Bitmap_MakeMipMaps(Instance * self, Instance * displaySystem) {
  if (!CanMakeDD(self, displaySystem)) return false;
  // Same driver call as MakeDD but with its last argument true; unlike MakeDD, `driver` is left as
  // it was.
  if (!DisplayDriver::MakeDDBitmap(DisplaySystem::Of(displaySystem)->driver, displaySystem, self, true)) return false;
  Bitmap::Of(self)->displaySystem = displaySystem;
  return true;
}

/* The loaders' last step: made device-dependent for the system, or freed. */
bool BindToDisplaySystem(Instance * bitmap, Instance * displaySystem) {
  // Without a system the loaded memory bitmap is kept as it is.
  if (!displaySystem) return true;
  if (Bitmap_MakeDD(bitmap, displaySystem)) return true;
  // A picture the system's driver refused is released, so the load ends false with the bitmap
  // freed.
  Bitmap_Free(bitmap);
  return false;
}

static ColorAlpha Average(ColorAlpha a, ColorAlpha b) {
  // Each channel is the truncated mean of the two and the result is forced opaque: red 200 and 101
  // give 150.
  return OpaqueColor(
      MakeColor((RedOf(a) + RedOf(b)) >> 1, (GreenOf(a) + GreenOf(b)) >> 1, (BlueOf(a) + BlueOf(b)) >> 1));
}

static void PutColor(Instance * surface, int x, int y, ColorAlpha color) {
  Surface_SetForeground(surface, color);
  Surface_PutPixel(surface, x, y);
}

void Bitmap_SmoothEdges(Instance * self, int size) {
  // A size below 1 does nothing, which also keeps the divisions below from dividing by zero.
  if (!self || size < 1) return;
  Instance * surface = Bitmap_GetSurface(self, 0, 0, nullptr);
  if (!surface) return;
  // Only whole cells count: a width of 100 with size 32 gives 3 columns, seams at x 32 and 64, and
  // the last 4 columns untouched.
  const int rows = Bitmap::Of(self)->height / size, columns = Bitmap::Of(self)->width / size;
  for (int i = 0; i < rows; i++)
    for (int j = 0; j < columns; j++) {
      const bool left = j > 0, top = i > 0;
      // Cell (0, 0) has no seam to its left or above; every other cell has at least one, so n
      // below is 2 or 4 and never 0.
      if (!left && !top) continue;
      const int x = j * size, y = i * size;
      /* The corner: the average of the pixels on both sides of each seam. */
      uint r = 0, g = 0, b = 0, n = 0;
      auto add = [&](int px, int py) {
        const ColorAlpha c = Surface_GetPixel(surface, px, py);
        r += RedOf(c), g += GreenOf(c), b += BlueOf(c), n++;
      };
      // With both seams, pixel (x, y) is added twice and so weighs double in the corner's average.
      if (left) add(x - 1, y), add(x, y);
      if (top) add(x, y - 1), add(x, y);
      const ColorAlpha corner = OpaqueColor(MakeColor(r / n, g / n, b / n));
      PutColor(surface, x, y, corner);
      if (left) PutColor(surface, x - 1, y, corner);
      if (top) PutColor(surface, x, y - 1, corner);
      if (left && top) PutColor(surface, x - 1, y - 1, corner);
      // Along each seam the two facing pixels get their mean, for k from 1 to size - 1; cells go
      // left to right, so the next cell's corner can overwrite a pixel this loop set.
      for (int k = 1; k < size; k++) {
        if (left) {
          const ColorAlpha c = Average(Surface_GetPixel(surface, x - 1, y + k), Surface_GetPixel(surface, x, y + k));
          PutColor(surface, x - 1, y + k, c);
          PutColor(surface, x, y + k, c);
        }
        if (top) {
          const ColorAlpha c = Average(Surface_GetPixel(surface, x + k, y - 1), Surface_GetPixel(surface, x + k, y));
          PutColor(surface, x + k, y - 1, c);
          PutColor(surface, x + k, y, c);
        }
      }
    }
  // The surface from Bitmap_GetSurface is the caller's to release, so it is dropped here once the
  // seams are done.
  zovra::com::eInstance_DecRef(surface);
}

}  // namespace zovra::gfx
