/* The GDI driver's displays: the back buffer in a DIB section, and presenting and scrolling it.
 *
 * The back buffer is a Bitmap whose picture is the section's bits; the frame-buffer driver draws
 * into it unaware of GDI. A repaint runs StartUpdate (the window's context), the drawing, Scroll
 * (ScrollDC on the window and on the back buffer, the uncovered rectangles reported as dirty),
 * Update for each dirty box (one BitBlt, or one UpdateLayeredWindow of the whole window for
 * alpha-blended displays) and EndUpdate.
 */
#include <cstring>

#include "graphics/bitmap.h"
#include "graphics/display.h"
#include "graphics/gdiDriver.h"
#include "graphics/extent.h"
#include "object/memory/memory.h"
#include "system/errorLog.h"

namespace zovra::gfx {

namespace {

BitmapData * BackBuffer(GDIDisplay * d) { return d && d->bitmap ? Bitmap::Of(d->bitmap) : nullptr; }

/* A BITMAPINFO with room for 256 colour entries, zero-filled; null when memory cannot be had. */
BITMAPINFO * NewBitmapInfo() {
  return static_cast<BITMAPINFO *>(eSystem_New0(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD)));
}

/* The back buffer loses its picture and the section holding it: drawing then does nothing. */
void DropPicture(GDIDisplay * d, BitmapData * b) {
  if (d->memoryDC) DeleteDC(d->memoryDC);
  if (d->dibSection) DeleteObject(d->dibSection);
  d->memoryDC = nullptr;
  d->dibSection = nullptr;
  b->picture = nullptr;
  b->width = b->height = 0;
  b->size = b->sizeBytes = 0;
}

}  // namespace

int GDI_BitsPerPixel(PixelFormat format) {
  switch (format) {
  case PixelFormat::pixelFormat8: return 8;
  case PixelFormat::pixelFormat555: return 16;
  default: return 32;
  }
}

void GDI_FillBitmapInfo(BITMAPINFO * info, int width, int height, PixelFormat format, const ColorAlpha * palette) {
  info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info->bmiHeader.biWidth = width;
  info->bmiHeader.biHeight = -height; /* rows top-down, as the pictures are */
  info->bmiHeader.biPlanes = 1;
  info->bmiHeader.biBitCount = (WORD)GDI_BitsPerPixel(format);
  info->bmiHeader.biCompression = BI_RGB;
  if (palette)
    for (int i = 0; i < 256; i++) {
      info->bmiColors[i].rgbBlue = (BYTE)(palette[i] & 0xFF);
      info->bmiColors[i].rgbGreen = (BYTE)((palette[i] >> 8) & 0xFF);
      info->bmiColors[i].rgbRed = (BYTE)((palette[i] >> 16) & 0xFF);
    }
}

int GDI_Stride(int width, PixelFormat format) {
  const int bits = GDI_BitsPerPixel(format);
  if (bits == 8) return (int)(((int64)width + 3) & ~(int64)3);
  if (bits == 16) return (int)(((int64)width + 1) & ~(int64)1);
  return width;
}

static bool GDI_CreateDisplay(Instance * display) {
  if (!display) return false;
  DisplayData * dd = Display::Of(display);
  auto * d = static_cast<GDIDisplay *>(eSystem_New0(sizeof(GDIDisplay)));
  if (!d) return false;
  dd->driverData = d;
  d->logPalette = static_cast<LOGPALETTE *>(eSystem_New0(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY)));
  d->bitmap = Bitmap::New();
  if (d->bitmap) zovra::com::eInstance_IncRef(d->bitmap);
  if (!d->logPalette || !d->bitmap) return false; /* DestroyDisplay releases what was made */
  if (!DisplayDriver::CreateDisplay(GDI_Lfb(), display)) return false;
  Bitmap::Of(d->bitmap)->pixelFormat = DisplaySystem::Of(dd->displaySystem)->pixelFormat;
  return true;
}

static void GDI_DestroyDisplay(Instance * display) {
  GDIDisplay * d = GDI_DisplayRecord(display);
  if (!d) return;
  if (d->bitmap) DisplayDriver::DestroyDisplay(GDI_Lfb(), display);
  if (d->memoryDC) DeleteDC(d->memoryDC);
  if (d->dibSection) DeleteObject(d->dibSection);
  if (d->hPalette) DeleteObject(d->hPalette);
  if (d->updateRegion) DeleteObject(d->updateRegion);
  eSystem_Delete(d->logPalette);
  if (d->bitmap) {
    Bitmap::Of(d->bitmap)->picture = nullptr; /* the section's bits, gone with it */
    zovra::com::eInstance_DecRef(d->bitmap);
  }
  eSystem_Delete(d);
  Display::Of(display)->driverData = nullptr;
}

/* (Re)creates the section at every resize. A size the section cannot have leaves the back buffer
   without a picture, never the old pixels under the new size. */
static bool GDI_DisplaySize(Instance * display, int width, int height) {
  GDIDisplay * d = GDI_DisplayRecord(display);
  BitmapData * b = BackBuffer(d);
  if (!b) return false;
  DisplayData * dd = Display::Of(display);
  HWND window = static_cast<HWND>(dd->window);
  HDC windowDC = GetDC(window);
  dd->width = width;
  dd->height = height;
  if (width == 0 || height == 0) {
    if (windowDC) ReleaseDC(window, windowDC);
    return true;
  }
  if (!windowDC) return false;

  const PixelFormat format = DisplaySystem::Of(dd->displaySystem)->pixelFormat;
  const int stride = GDI_Stride(width, format);
  /* Checked in 64 bits before anything is asked of GDI. */
  const uint64 bytes = width > 0 && height > 0 ? ((uint64)stride * (uint64)height) << GetColorDepthShifts(format) : 0;
  BITMAPINFO * info = bytes && bytes <= maxPictureBytes ? NewBitmapInfo() : nullptr;
  bool result = false;
  if (info) {
    HDC memoryDC = CreateCompatibleDC(windowDC);
    if (memoryDC) SetMapMode(memoryDC, MM_TEXT);
    b->pixelFormat = format;
    GDI_FillBitmapInfo(info, stride, height, format, b->palette);
    void * bits = nullptr;
    HBITMAP section = memoryDC ? CreateDIBSection(windowDC, info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    if (section && bits) {
      SelectObject(memoryDC, section);
      if (d->memoryDC) DeleteDC(d->memoryDC);
      if (d->dibSection) DeleteObject(d->dibSection);
      d->memoryDC = memoryDC;
      d->dibSection = section;
      b->picture = static_cast<byte *>(bits);
      b->stride = (uint)stride;
      b->sizeBytes = (uint)bytes;
      result = DisplayDriver::DisplaySize(GDI_Lfb(), display, width, height);
    } else {
      zovra::sys::Log("Error creating DIB Section\n");
      if (section) DeleteObject(section);
      if (memoryDC) DeleteDC(memoryDC);
    }
    eSystem_Delete(info);
  }
  if (!result) DropPicture(d, b);
  ReleaseDC(window, windowDC);
  return result;
}

static void GDI_DisplayPosition(Instance * display, int x, int y) {
  if (GDIDisplay * d = GDI_DisplayRecord(display)) {
    d->windowX = x;
    d->windowY = y;
  }
}

static void GDI_StartUpdate(Instance * display) {
  GDIDisplay * d = GDI_DisplayRecord(display);
  if (!d) return;
  if (!GDI_IsAlphaBlended(display)) {
    GdiSetBatchLimit(1000);
    if (!d->windowDC) d->windowDC = GetDC(static_cast<HWND>(Display::Of(display)->window));
  }
  if (!d->updateRegion) d->updateRegion = CreateRectRgn(0, 0, 0, 0);
  if (d->hPalette && d->windowDC) SelectPalette(d->windowDC, d->hPalette, FALSE);
}

static void GDI_Update(Instance * display, Box * box) {
  GDIDisplay * d = GDI_DisplayRecord(display);
  if (!d || !box || !d->memoryDC) return;
  DisplayData * dd = Display::Of(display);
  if (GDI_IsAlphaBlended(display)) {
    HDC screen = GetDC(nullptr);
    POINT position{d->windowX, d->windowY}, origin{0, 0};
    SIZE size{dd->width, dd->height};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    UpdateLayeredWindow(static_cast<HWND>(dd->window), screen, &position, &size, d->memoryDC, &origin, 0, &blend,
                        ULW_ALPHA);
    if (screen) ReleaseDC(nullptr, screen);
    return;
  }
  if (!d->windowDC) return;
  BitBlt(d->windowDC, box->left, box->top, box->right - box->left + 1, box->bottom - box->top + 1, d->memoryDC,
         box->left, box->top, SRCCOPY);
}

/* The uncovered rectangles go into `dirty` unchanged: a RECT's right and bottom edges are taken as
   inclusive, so each dirty box reaches one pixel beyond what was uncovered. */
static void GDI_Scroll(Instance * display, Box * box, int x, int y, Instance * dirty) {
  GDIDisplay * d = GDI_DisplayRecord(display);
  if (!d || !box) return;
  RECT rect{box->left, box->top, box->right + 1, box->bottom + 1};
  if (!GDI_IsAlphaBlended(display) && d->windowDC)
    ScrollDC(d->windowDC, -x, -y, &rect, &rect, d->updateRegion, nullptr);
  if (d->memoryDC) ScrollDC(d->memoryDC, -x, -y, &rect, &rect, nullptr, nullptr);
  if (!d->updateRegion || !dirty) return;
  const DWORD bytes = GetRegionData(d->updateRegion, 0, nullptr);
  if (bytes < sizeof(RGNDATAHEADER)) return;
  d->regionData = eSystem_New0(bytes);
  auto * data = static_cast<RGNDATA *>(d->regionData);
  if (data && GetRegionData(d->updateRegion, bytes, data) == bytes) {
    const DWORD count = data->rdh.nCount;
    const RECT * rects = reinterpret_cast<const RECT *>(data->Buffer);
    /* The count is GDI's own, but its rectangles must lie in the buffer it filled. */
    if ((uint64)count * sizeof(RECT) <= bytes - sizeof(RGNDATAHEADER)) {
      auto * extent = reinterpret_cast<zovra::gui::Extent *>(dirty);
      zovra::gui::Extent temp{};
      for (DWORD i = 0; i < count; i++)
        extent->UnionBox(Box{rects[i].left, rects[i].top, rects[i].right, rects[i].bottom}, temp);
      temp.Empty();
    }
  }
  eSystem_Delete(d->regionData);
  d->regionData = nullptr;
}

static void GDI_EndUpdate(Instance * display) {
  GDIDisplay * d = GDI_DisplayRecord(display);
  if (!d) return;
  if (d->updateRegion) DeleteObject(d->updateRegion);
  d->updateRegion = nullptr;
  if (!GDI_IsAlphaBlended(display) && d->windowDC)
    ReleaseDC(static_cast<HWND>(Display::Of(display)->window), d->windowDC);
  d->windowDC = nullptr;
}

static bool GDI_Lock(Instance *) { return true; }
static void GDI_Unlock(Instance *) {}

void DescribeGDIDisplaySlots(ClassBuilder<GDIDisplayDriver> & c) {
  c.Override(DisplayDriver::CreateDisplay, GDI_CreateDisplay);
  c.Override(DisplayDriver::DestroyDisplay, GDI_DestroyDisplay);
  c.Override(DisplayDriver::DisplaySize, GDI_DisplaySize);
  c.Override(DisplayDriver::DisplayPosition, GDI_DisplayPosition);
  c.Override(DisplayDriver::StartUpdate, GDI_StartUpdate);
  c.Override(DisplayDriver::Scroll, GDI_Scroll);
  c.Override(DisplayDriver::Update, GDI_Update);
  c.Override(DisplayDriver::EndUpdate, GDI_EndUpdate);
  c.Override(DisplayDriver::Lock, GDI_Lock);
  c.Override(DisplayDriver::Unlock, GDI_Unlock);
}

}  // namespace zovra::gfx
