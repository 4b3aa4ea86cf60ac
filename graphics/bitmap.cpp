/* Bitmap: allocation through a driver, release, copy and conversion, and the class's
 * registration. Loading and saving are in graphics/bitmapFormat.cpp, the special loaders in
 * graphics/bitmapLoaders.cpp and palette quantisation in graphics/quantize.cpp.
 */
#include "graphics/bitmap.h"

#include <cstring>

#include "graphics/bitmapFormat.h"
#include "graphics/lfbDriver.h"
#include "graphics/pixelStore.h"
#include "object/memory/memory.h"
#include "object/registry/registry.h"

namespace zovra::gfx {

void Bitmap_Free(Instance * self) {
  // A null bitmap is ignored, so Allocate, Copy and the others can free unconditionally before
  // building a new picture.
  if (!self) return;
  BitmapData * b = Bitmap::Of(self);
  // The driver that allocated the storage releases it first, given the bitmap's display system; a
  // bitmap with no driver skips this step.
  if (b->driver) DisplayDriver::FreeBitmap(b->driver, b->displaySystem, self);
  // With keepData set the picture is released here after the driver, and the pointer cleared so a
  // second Free does not release it again.
  if (b->keepData) {
    DeletePixels(b->picture);
    b->picture = nullptr;
  }
  /* Nothing reads the released picture by the sizes it had. */
  b->width = b->height = 0;
  b->stride = b->size = b->sizeBytes = 0;
}

// Destroying the instance releases its storage the same way an explicit Free does.
void Bitmap::Destruct(Instance * self) { Bitmap_Free(self); }

bool Bitmap_Allocate(Instance * self, const char * driverName, int width, int height, int stride, PixelFormat format,
                     bool allocatePalette) {
  if (!self) return false;
  BitmapData * b = Bitmap::Of(self);
  // Any earlier picture is released first; Free does not clear `driver`, so it is replaced just
  // below.
  Bitmap_Free(self);
  // A null name picks the frame-buffer driver; a named driver that is not found fails with the
  // bitmap already freed.
  Class * driver = driverName ? GetDisplayDriver(driverName) : GetLFBDriver();
  if (!driver) return false;
  // The driver is recorded before allocating so that a failed allocation can be undone through
  // Free, which releases through `driver`.
  b->driver = driver;
  // Storage is allocated with no display system, so `displaySystem` keeps whatever value it had.
  if (DisplayDriver::AllocateBitmap(driver, nullptr, self, width, height, stride, format, allocatePalette)) return true;
  Bitmap_Free(self);
  return false;
}

bool Bitmap_Copy(Instance * self, Instance * source) {
  // Both instances must exist; a null source fails without touching this bitmap.
  if (!self || !source) return false;
  BitmapData * b = Bitmap::Of(self);
  const BitmapData * s = Bitmap::Of(source);
  // Freed before the fields are overwritten, so the old picture is released by the driver that
  // made it.
  Bitmap_Free(self);
  b->width = s->width;
  b->height = s->height;
  b->pixelFormat = s->pixelFormat;
  b->stride = s->stride;
  b->size = s->size;
  b->sizeBytes = s->sizeBytes;
  b->transparent = s->transparent;
  b->shadeShift = s->shadeShift;
  b->paletteShades = s->paletteShades;
  b->displaySystem = s->displaySystem;
  /* The copy's picture is a block of the allocator, whoever made the source's: it belongs to the
     frame-buffer driver, and never shares the source driver's per-bitmap record (a GDI bitmap's
     section and context would be released twice). */
  b->driver = GetLFBDriver();
  b->driverData = nullptr;
  /* The default palette is shared; a palette the source owns is copied, because the source
     releases it when it is freed while this copy may live on. */
  b->allocatePalette = false;
  b->palette = s->palette;
  // A source with no bytes still gets a one-byte block, so a null result means the allocation
  // failed: for sizeBytes 0 the copy has a 1-byte picture and nothing is copied into it.
  b->picture = NewPixels(s->sizeBytes ? s->sizeBytes : 1, false);
  bool ok = b->picture != nullptr;
  // Pixels are copied only when the source has a picture and bytes to copy.
  if (ok && s->picture && s->sizeBytes) memcpy(b->picture, s->picture, s->sizeBytes);
  if (ok && s->allocatePalette && s->palette) {
    b->palette = static_cast<ColorAlpha *>(eSystem_New(paletteBytes));
    ok = b->palette != nullptr;
    if (ok) {
      memcpy(b->palette, s->palette, paletteBytes);
      b->allocatePalette = true;
    }
  }
  // On any failure the partial copy is released, leaving the bitmap freed rather than half-copied.
  if (!ok) Bitmap_Free(self);
  return ok;
}

bool Bitmap_Convert(Instance * self, Instance * displaySystem, PixelFormat format, ColorAlpha * palette) {
  if (!self) return false;
  BitmapData * b = Bitmap::Of(self);
  // Conversion is the driver's job, so a bitmap with no driver cannot be converted.
  if (!b->driver) return false;
  return DisplayDriver::ConvertBitmap(b->driver, displaySystem, self, format, palette);
}

void Bitmap_InstallPicture(Instance * self, byte * picture, PixelFormat format, uint stride, uint size,
                           uint sizeBytes) {
  BitmapData * b = Bitmap::Of(self);
  // The previous picture is deleted before the new one is taken; the layout fields are stored as
  // the caller computed them, unchecked.
  DeletePixels(b->picture);
  b->picture = picture;
  b->pixelFormat = format;
  b->stride = stride;
  b->size = size;
  b->sizeBytes = sizeBytes;
}

static Instance * Bitmap_GetSurfaceEntry(Instance * self, int x, int y, Box * clip) {
  // Gives the registry an entry taking a non-const Box pointer, forwarding to Bitmap_GetSurface,
  // which takes a const one.
  return Bitmap_GetSurface(self, x, y, clip);
}

void Bitmap::Describe(ClassBuilder<Bitmap> & c) {
  // Each Member binds a published name and type string to a field of Data, and each Method below
  // pairs a declared signature with the function implementing it, so the two argument lists must
  // agree.
  c.Member("width", "int", &Data::width);
  c.Member("height", "int", &Data::height);
  c.Member("pixelFormat", "zovra::gfx::PixelFormat", &Data::pixelFormat);
  c.Member("picture", "byte *", &Data::picture);
  c.Member("stride", "uint", &Data::stride);
  c.Member("size", "uint", &Data::size);
  c.Member("sizeBytes", "uint", &Data::sizeBytes);
  c.Member("palette", "zovra::gfx::ColorAlpha *", &Data::palette);
  c.Member("allocatePalette", "bool", &Data::allocatePalette);
  c.Member("transparent", "bool", &Data::transparent);
  c.Member("shadeShift", "int", &Data::shadeShift);
  c.Member("paletteShades", "byte *", &Data::paletteShades);
  c.Member("alphaBlend", "bool", &Data::alphaBlend);
  c.Member("displaySystem", "zovra::gfx::DisplaySystem", &Data::displaySystem);
  c.Member("driver", "subclass(zovra::gfx::DisplayDriver)", &Data::driver);
  c.Member("driverData", "void *", &Data::driverData);
  c.Member("keepData", "bool", &Data::keepData);
  c.Method(
      "bool Allocate(char * driverName, int width, int height, int stride, zovra::gfx::PixelFormat format, "
      "bool allocatePalette)",
      Bitmap_Allocate);
  c.Method("void Free(void)", Bitmap_Free);
  c.Method("zovra::gfx::Surface GetSurface(int x, int y, zovra::sys::Box clip)", Bitmap_GetSurfaceEntry);
  c.Method("void Grab(zovra::gfx::Bitmap src, int x, int y)", Bitmap_Grab);
  c.Method("bool AllocateDD(zovra::gfx::DisplaySystem displaySystem, int width, int height)", Bitmap_AllocateDD);
  c.Method("bool MakeDD(zovra::gfx::DisplaySystem displaySystem)", Bitmap_MakeDD);
  c.Method("bool MakeMipMaps(zovra::gfx::DisplaySystem displaySystem)", Bitmap_MakeMipMaps);
  c.Method("void SmoothEdges(int size)", Bitmap_SmoothEdges);
  c.Method("bool Copy(zovra::gfx::Bitmap source)", Bitmap_Copy);
  c.Method(
      "bool Convert(zovra::gfx::DisplaySystem displaySystem, zovra::gfx::PixelFormat format, "
      "zovra::gfx::ColorAlpha * palette)",
      Bitmap_Convert);
  c.Method("bool Load(char * fileName, char * type, zovra::gfx::DisplaySystem displaySystem)", Bitmap_Load);
  c.Method("bool LoadFromFile(zovra::sys::File file, char * type, zovra::gfx::DisplaySystem displaySystem)",
           Bitmap_LoadFromFile);
  c.Method("bool Save(char * fileName, char * type, void * options)", Bitmap_Save);
  c.Method("bool LoadT(char * fileName, char * type, zovra::gfx::DisplaySystem displaySystem)", Bitmap_LoadT);
  c.Method("bool LoadGrayed(char * fileName, char * type, zovra::gfx::DisplaySystem displaySystem)", Bitmap_LoadGrayed);
  c.Method("bool LoadMonochrome(char * fileName, char * type, zovra::gfx::DisplaySystem displaySystem)",
           Bitmap_LoadMonochrome);
  c.Method("zovra::gfx::ColorAlpha * Quantize(uint start, uint end)", Bitmap_Quantize);
}

bool RegisterBitmapModule(Module * module) {
  // Every registration runs even after an earlier one fails, since each call comes before `&& ok`;
  // the result is true only when all three succeed.
  bool ok = RegisterBitmapFormatClass(module);
  ok = RegisterQuantNodeClass(module) && ok;
  ok = zovra::com::RegisterRuntimeClass<Bitmap>(module) != nullptr && ok;
  return ok;
}

void UnregisterBitmapModule() { ReleaseSparePixels(); }

}  // namespace zovra::gfx
