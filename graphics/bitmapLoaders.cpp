/* The special loaders: LoadT (transparent), LoadMonochrome (the white shadow of a black shape)
 * and LoadGrayed (the disabled look of an image: grey with a white shadow one pixel down and to
 * the right). Each loads the file without a display system first, then binds the bitmap to the
 * display system it was given; a refused binding frees the bitmap and fails the load.
 */
#include "graphics/bitmap.h"
#include "graphics/bitmapFormat.h"
#include "graphics/lfbDriver.h"

namespace zovra::gfx {

static constexpr ColorAlpha white = 0xFFFFFFFF;
static constexpr Color darkGrey = 0x808080;
static constexpr Color lightGrey = 0xD4D0C8;

/* R + G + B below half of 765. */
static bool IsDark(Color c) { return RedOf(c) + GreenOf(c) + BlueOf(c) < 384; }

/* Frees the bitmap and gives it `fresh`, a picture of the frame-buffer driver. */
static void InstallFresh(Instance * self, BitmapData & fresh) {
  Bitmap_Free(self);
  BitmapData * b = Bitmap::Of(self);
  b->picture = nullptr;
  Bitmap_InstallPicture(self, fresh.picture, fresh.pixelFormat, fresh.stride, fresh.size, fresh.sizeBytes);
  b->palette = GetDefaultPalette();
  b->allocatePalette = false;
  b->driver = GetLFBDriver();
}

bool Bitmap_LoadT(Instance * self, const char * fileName, const char * type, Instance * displaySystem) {
  if (!Bitmap_Load(self, fileName, type, nullptr)) return false;
  Bitmap::Of(self)->transparent = true;
  return BindToDisplaySystem(self, displaySystem);
}

/* The bitmap as 8 bits, or freed. */
static bool MakeEightBit(Instance * self, bool quantize) {
  BitmapData * b = Bitmap::Of(self);
  if (b->pixelFormat != PixelFormat::pixelFormat8) {
    if (quantize) {
      b->transparent = true;
      Bitmap_Quantize(self, 1, 255);
    } else {
      Bitmap_Convert(self, nullptr, PixelFormat::pixelFormat8, nullptr);
    }
  }
  if (b->pixelFormat == PixelFormat::pixelFormat8) return true;
  Bitmap_Free(self);
  return false;
}

/* For every pixel but those of the last row and column whose index is not 0 and whose colour
   passes `test`, the pixel one down and to the right in `out` becomes white. */
template <typename Test>
static void Shadow(const BitmapData * b, BitmapData & out, Test test) {
  for (int y = 0; y + 1 < b->height; y++)
    for (int x = 0; x + 1 < b->width; x++) {
      const byte index = b->picture[(size_t)y * b->stride + x];
      if (index && test(ColorOf(b->palette[index])))
        reinterpret_cast<uint *>(out.picture)[(size_t)(y + 1) * out.stride + x + 1] = white;
    }
}

bool Bitmap_LoadMonochrome(Instance * self, const char * fileName, const char * type, Instance * displaySystem) {
  if (!Bitmap_Load(self, fileName, type, nullptr)) return false;
  if (!MakeEightBit(self, false)) return false;
  BitmapData * b = Bitmap::Of(self);
  BitmapData fresh = {};
  if (!LFB_AllocatePicture(&fresh, b->width, b->height, 0, PixelFormat::pixelFormat888, false)) {
    Bitmap_Free(self);
    return false;
  }
  Shadow(b, fresh, [](Color c) { return c == 0; });
  InstallFresh(self, fresh);
  b->transparent = true;
  return BindToDisplaySystem(self, displaySystem);
}

bool Bitmap_LoadGrayed(Instance * self, const char * fileName, const char * type, Instance * displaySystem) {
  if (!Bitmap_Load(self, fileName, type, nullptr)) return false;
  BitmapData * b = Bitmap::Of(self);
  const bool rgba = b->pixelFormat == PixelFormat::pixelFormatRGBA;
  if (!rgba && !MakeEightBit(self, true)) return false;
  BitmapData fresh = {};
  if (!LFB_AllocatePicture(&fresh, b->width, b->height, 0, PixelFormat::pixelFormat888, false)) {
    Bitmap_Free(self);
    return false;
  }
  uint * out = reinterpret_cast<uint *>(fresh.picture);
  if (rgba) {
    /* Every pixel is repainted, so no shadow would survive: none is drawn. */
    const uint * in = reinterpret_cast<const uint *>(b->picture);
    for (int y = 0; y < b->height; y++)
      for (int x = 0; x < b->width; x++) {
        const ColorRGBA p = in[(size_t)y * b->stride + x];
        out[(size_t)y * fresh.stride + x] = ((uint)AlphaOf(p) << 24) + (IsDark(ColorOf(p)) ? darkGrey : lightGrey);
      }
    b->alphaBlend = true;
  } else {
    Shadow(b, fresh, IsDark);
    for (int y = 0; y < b->height; y++)
      for (int x = 0; x < b->width; x++) {
        const byte index = b->picture[(size_t)y * b->stride + x];
        if (index)
          out[(size_t)y * fresh.stride + x] = OpaqueColor(IsDark(ColorOf(b->palette[index])) ? darkGrey : lightGrey);
      }
  }
  InstallFresh(self, fresh);
  b->transparent = true;
  return BindToDisplaySystem(self, displaySystem);
}

}  // namespace zovra::gfx
