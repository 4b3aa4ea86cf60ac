/* The frame-buffer driver's bitmap operations: allocation with its size limits, release, and
 * format conversion through the conversion kernels.
 */
#include "graphics/lfbDriver.h"

#include <cstring>

#include "graphics/convertKernels.h"
#include "graphics/displaySystem.h"
#include "graphics/gdiDriver.h"
#include "graphics/lfbRecords.h"
#include "graphics/pixelStore.h"
#include "object/memory/memory.h"
#include "object/registry/registry.h"

namespace zovra::gfx {

static const char lfbName[] = "LFB";

Class * GetLFBDriver() { return GetDisplayDriver(lfbName); }

/* A new palette holding a copy of `from` (the default palette for null); null when memory
   cannot be had. */
static ColorAlpha * NewPalette(const ColorAlpha * from) {
  ColorAlpha * palette = static_cast<ColorAlpha *>(eSystem_New(paletteBytes));
  if (palette) memcpy(palette, from ? from : GetDefaultPalette(), paletteBytes);
  return palette;
}

void LFB_FreePicture(BitmapData * b) {
  DeletePixels(b->picture);
  b->picture = nullptr;
  if (b->allocatePalette) {
    eSystem_Delete(b->palette);
    b->palette = nullptr;
  }
}

static bool AllocatePicture(BitmapData * b, int width, int height, int stride, PixelFormat format, bool allocatePalette,
                            bool zeroed) {
  if (width < 1 || height < 1 || (int)format < 0 || (int)format >= pixelFormatCount) return false;
  const byte shift = GetColorDepthShifts(format);
  if (stride == 0) {
    /* Rows of 1- and 2-byte pixels start on 4-byte boundaries. */
    if (shift == 0)
      stride = (int)(((int64)width + 3) & ~(int64)3);
    else if (shift == 1)
      stride = (int)(((int64)width + 1) & ~(int64)1);
    else
      stride = width;
  }
  if (stride < width) return false;
  const uint64 size = (uint64)height * (uint)stride;
  const uint64 sizeBytes = size << shift;
  if (sizeBytes > maxPictureBytes || sizeBytes > 0xFFFFFFFFull) return false;
  b->width = width;
  b->stride = (uint)stride;
  b->height = height;
  b->size = (uint)size;
  b->sizeBytes = (uint)sizeBytes;
  b->pixelFormat = format;
  b->transparent = false;
  b->picture = NewPixels(sizeBytes, zeroed);
  b->allocatePalette = allocatePalette;
  b->palette = allocatePalette ? NewPalette(nullptr) : GetDefaultPalette();
  if (!b->picture || !b->palette) {
    LFB_FreePicture(b);
    return false;
  }
  return true;
}

bool LFB_AllocatePicture(BitmapData * b, int width, int height, int stride, PixelFormat format, bool allocatePalette) {
  return AllocatePicture(b, width, height, stride, format, allocatePalette, true);
}

bool LFB_AllocateBitmapToOverwrite(Instance * bitmap, int width, int height, PixelFormat format) {
  if (!bitmap) return false;
  Bitmap_Free(bitmap);
  BitmapData * b = Bitmap::Of(bitmap);
  b->driver = GetLFBDriver();
  if (b->driver && AllocatePicture(b, width, height, 0, format, false, false)) return true;
  Bitmap_Free(bitmap);
  return false;
}

static bool LFB_AllocateBitmap(Instance *, Instance * bitmap, int width, int height, int stride, PixelFormat format,
                               bool allocatePalette) {
  if (!bitmap) return false;
  return LFB_AllocatePicture(Bitmap::Of(bitmap), width, height, stride, format, allocatePalette);
}

static void LFB_FreeBitmap(Instance *, Instance * bitmap) {
  if (bitmap) LFB_FreePicture(Bitmap::Of(bitmap));
}

const LFBSystem * LFB_SystemRecord(Instance * displaySystem) {
  if (!displaySystem || !LFBDisplayDriver::_class) return nullptr;
  const DisplaySystemData * s = DisplaySystem::Of(displaySystem);
  /* The GDI driver's system records extend this driver's. */
  const bool lfbRecord = s->driver && (zovra::com::eClass_IsDerived(s->driver, LFBDisplayDriver::_class) ||
                                       (GDIDisplayDriver::_class && s->driver == GDIDisplayDriver::_class));
  if (!lfbRecord) return nullptr;
  return static_cast<const LFBSystem *>(s->driverData);
}

bool LFB_ConvertBitmap(Instance * displaySystem, Instance * bitmap, PixelFormat format, ColorAlpha * palette) {
  if (!bitmap) return false;
  BitmapData * b = Bitmap::Of(bitmap);
  if (format == b->pixelFormat && (!palette || format != PixelFormat::pixelFormat8)) return true;
  if ((int)b->pixelFormat < 0 || (int)b->pixelFormat >= pixelFormatCount || (int)format < 0 ||
      (int)format >= pixelFormatCount || !b->picture)
    return false;
  const ConvertKernel kernel = convertFunctions[(int)b->pixelFormat * pixelFormatCount + (int)format];
  if (!kernel) return false;

  const LFBSystem * record = LFB_SystemRecord(displaySystem);
  BitmapData target = {};
  if (!LFB_AllocatePicture(&target, b->width, b->height, 0, format, false)) return false;
  if (format == PixelFormat::pixelFormat8) {
    /* A palette given by the caller is copied: the caller may release it while the bitmap lives.
       Without one the bitmap takes its system's palette (shared, as the lookup serves it), or
       keeps its own. */
    if (palette) {
      target.palette = NewPalette(palette);
      target.allocatePalette = true;
      if (!target.palette) {
        LFB_FreePicture(&target);
        return false;
      }
    } else if (record && record->palette) {
      target.palette = record->palette;
    } else {
      target.palette = b->palette;
    }
  }
  /* With the system's record, 8-bit targets drawn with its palette match through its lookup. */
  kernel(record, b, &target);

  DeletePixels(b->picture);
  if (b->palette != target.palette) {
    if (b->allocatePalette) eSystem_Delete(b->palette);
    b->allocatePalette = target.allocatePalette;
  }
  b->picture = target.picture;
  b->palette = target.palette;
  b->stride = target.stride;
  b->size = target.size;
  b->sizeBytes = target.sizeBytes;
  b->pixelFormat = target.pixelFormat;
  return true;
}

/* The frame-buffer driver has no fonts of its own: every face fails to load. */
static Font LFB_LoadFont(Instance *, const char *, float, FontFlags) { return nullptr; }
static void LFB_UnloadFont(Instance *, Font) {}

void LFBDisplayDriver::Describe(ClassBuilder<LFBDisplayDriver> & c) {
  c.ClassLevelValue(DisplayDriver::name, lfbName);
  c.Override(DisplayDriver::AllocateBitmap, LFB_AllocateBitmap);
  c.Override(DisplayDriver::FreeBitmap, LFB_FreeBitmap);
  c.Override(DisplayDriver::ConvertBitmap, LFB_ConvertBitmap);
  c.Override(DisplayDriver::LoadFont, LFB_LoadFont);
  c.Override(DisplayDriver::UnloadFont, LFB_UnloadFont);
  DescribeLFBDisplaySlots(c);
  DescribeLFBBlitSlots(c);
}

bool RegisterLFBDisplayDriverModule(Module * module) {
  const bool ok = RegisterLFBRecords(module);
  return zovra::com::RegisterRuntimeClass<LFBDisplayDriver>(module) != nullptr && ok;
}

}  // namespace zovra::gfx
