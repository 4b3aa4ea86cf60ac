/* The GDI driver's bitmaps: pictures in DIB sections, and grabs of the screen.
 *
 * A bitmap this driver allocates keeps its pixels in a section selected into a memory context of
 * its own, so GDI can draw text on it while the frame-buffer driver draws everything else; such a
 * picture is already in a format the screen takes, so converting it does nothing. Other bitmaps
 * are the frame-buffer driver's.
 */
#include <cstring>

#include "graphics/bitmap.h"
#include "graphics/display.h"
#include "graphics/gdiDriver.h"
#include "object/memory/memory.h"

namespace zovra::gfx {

static GDIBitmap * BitmapRecord(Instance * bitmap) {
  return bitmap ? static_cast<GDIBitmap *>(Bitmap::Of(bitmap)->driverData) : nullptr;
}

static void GDI_FreeBitmap(Instance * system, Instance * bitmap) {
  GDIBitmap * r = BitmapRecord(bitmap);
  if (!r) {
    DisplayDriver::FreeBitmap(GDI_Lfb(), system, bitmap);
    return;
  }
  BitmapData * b = Bitmap::Of(bitmap);
  if (r->memoryDC) DeleteDC(r->memoryDC);
  if (r->dibSection) DeleteObject(r->dibSection);
  eSystem_Delete(r);
  b->driverData = nullptr;
  b->picture = nullptr; /* the section's bits */
  if (b->allocatePalette) eSystem_Delete(b->palette);
  b->palette = nullptr;
}

/* Sets the bitmap's layout as the frame-buffer driver would, without a picture; false for a size
   or stride no picture may have. */
static bool SetLayout(BitmapData * b, int width, int height, int stride, PixelFormat format, bool allocatePalette) {
  if (width < 1 || height < 1) return false;
  if (stride == 0) stride = GDI_Stride(width, format);
  if (stride < width) return false;
  const uint64 size = (uint64)height * (uint)stride;
  const uint64 sizeBytes = size << GetColorDepthShifts(format);
  if (sizeBytes > maxPictureBytes) return false;
  b->width = width;
  b->height = height;
  b->stride = (uint)stride;
  b->size = (uint)size;
  b->sizeBytes = (uint)sizeBytes;
  b->pixelFormat = format;
  b->transparent = false;
  b->allocatePalette = allocatePalette;
  if (allocatePalette) {
    b->palette = static_cast<ColorAlpha *>(eSystem_New(paletteBytes));
    if (!b->palette) return false;
    memcpy(b->palette, GetDefaultPalette(), paletteBytes);
  } else {
    b->palette = GetDefaultPalette();
  }
  return true;
}

static bool MakeSection(HDC context, Instance * bitmap, GDIBitmap * r) {
  BitmapData * b = Bitmap::Of(bitmap);
  auto * info = static_cast<BITMAPINFO *>(eSystem_New0(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD)));
  if (!info) return false;
  GDI_FillBitmapInfo(info, (int)b->stride, b->height, b->pixelFormat, b->palette);
  void * bits = nullptr;
  r->memoryDC = CreateCompatibleDC(context);
  if (r->memoryDC) r->dibSection = CreateDIBSection(context, info, DIB_RGB_COLORS, &bits, nullptr, 0);
  eSystem_Delete(info);
  if (!r->dibSection || !bits) return false;
  SelectObject(r->memoryDC, r->dibSection);
  SetBkMode(r->memoryDC, TRANSPARENT);
  b->picture = static_cast<byte *>(bits);
  return true;
}

static bool GDI_AllocateBitmap(Instance * system, Instance * bitmap, int width, int height, int stride,
                               PixelFormat format, bool allocatePalette) {
  if (!bitmap) return false;
  HWND window = system ? static_cast<HWND>(DisplaySystem::Of(system)->window) : GetDesktopWindow();
  HDC context = GetDC(window);
  if (!context) return false;
  BitmapData * b = Bitmap::Of(bitmap);
  if (format != PixelFormat::pixelFormat8 && format != PixelFormat::pixelFormat555)
    format = PixelFormat::pixelFormat888;
  auto * r = static_cast<GDIBitmap *>(eSystem_New0(sizeof(GDIBitmap)));
  b->driverData = r;
  const bool made =
      r && SetLayout(b, width, height, stride, format, allocatePalette) && MakeSection(context, bitmap, r);
  if (!made) GDI_FreeBitmap(system, bitmap);
  ReleaseDC(window, context);
  return made;
}

static bool GDI_ConvertBitmap(Instance * system, Instance * bitmap, PixelFormat format, ColorAlpha * palette) {
  if (BitmapRecord(bitmap)) return true;
  return DisplayDriver::ConvertBitmap(GDI_Lfb(), system, bitmap, format, palette);
}

static bool GDI_MakeDDBitmap(Instance * system, Instance * bitmap, bool mipMaps) {
  return DisplayDriver::MakeDDBitmap(GDI_Lfb(), system, bitmap, mipMaps);
}

/* With a display, its back buffer's block. Without one, the screen itself, in the format of the
   first GDI system; false when there is none yet. */
static bool GDI_GrabScreen(Instance * display, Instance * bitmap, int x, int y, uint w, uint h) {
  if (display) return DisplayDriver::GrabScreen(GDI_Lfb(), display, bitmap, x, y, w, h);
  Instance * first = FirstGDISystem();
  if (!first || !bitmap || w < 1 || h < 1 || w > INT_MAX || h > INT_MAX) return false;
  const PixelFormat format = DisplaySystem::Of(first)->pixelFormat;
  if (!Bitmap_Allocate(bitmap, nullptr, (int)w, (int)h, 0, format, false)) return false;
  BitmapData * b = Bitmap::Of(bitmap);
  auto * info = static_cast<BITMAPINFO *>(eSystem_New0(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD)));
  HDC screen = GetDC(nullptr);
  HDC memory = screen ? CreateCompatibleDC(screen) : nullptr;
  /* The grabbed area's size: GetDIBits then reads no row or column the copy did not fill. */
  HBITMAP area = memory ? CreateCompatibleBitmap(screen, (int)w, (int)h) : nullptr;
  bool grabbed = false;
  if (info && area) {
    HGDIOBJ old = SelectObject(memory, area);
    BitBlt(memory, 0, 0, (int)w, (int)h, screen, x, y, SRCCOPY);
    SelectObject(memory, old); /* GetDIBits reads a bitmap no context holds */
    GDI_FillBitmapInfo(info, b->width, b->height, format, nullptr);
    grabbed = GetDIBits(memory, area, 0, (UINT)b->height, b->picture, info, DIB_RGB_COLORS) > 0;
  }
  if (area) DeleteObject(area);
  if (memory) DeleteDC(memory);
  if (screen) ReleaseDC(nullptr, screen);
  eSystem_Delete(info);
  if (format == PixelFormat::pixelFormat8) b->palette = GetDefaultPalette();
  return grabbed;
}

void DescribeGDIBitmapSlots(ClassBuilder<GDIDisplayDriver> & c) {
  c.Override(DisplayDriver::AllocateBitmap, GDI_AllocateBitmap);
  c.Override(DisplayDriver::FreeBitmap, GDI_FreeBitmap);
  c.Override(DisplayDriver::ConvertBitmap, GDI_ConvertBitmap);
  c.Override(DisplayDriver::MakeDDBitmap, GDI_MakeDDBitmap);
  c.Override(DisplayDriver::GrabScreen, GDI_GrabScreen);
}

}  // namespace zovra::gfx
