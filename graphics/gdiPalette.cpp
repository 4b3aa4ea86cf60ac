/* The GDI driver's palettes on 8-bit screens.
 *
 * The system palette keeps the screen's entries 0 to 9 and 246 to 255 and takes the display's
 * (or the default palette's) 10 to 245. The back buffer's palette is what the frame-buffer driver
 * draws with; the section's colour table and the window's logical palette follow it, so that the
 * pixel values written into the section show as the colours meant.
 */
#include <cstring>

#include "graphics/bitmap.h"
#include "graphics/color.h"
#include "graphics/display.h"
#include "graphics/gdiDriver.h"

namespace zovra::gfx {

static void UseDefaultPalette(GDIDisplay * d, BitmapData * b, ColorAlpha * entries) {
  memcpy(entries + 10, GetDefaultPalette() + 10, 236 * sizeof(ColorAlpha));
  memcpy(d->rgbLookup, DefaultRgbLookup(), rgbLookupSize);
  for (int j = 0; j < 256; j++)
    for (int k = 0; k < lightSteps; k++) {
      const Color c = entries[j];
      d->lightTable[j][k] = d->rgbLookup[To555(
          MakeColor((RedOf(c) * k) >> lightShift, (GreenOf(c) * k) >> lightShift, (BlueOf(c) * k) >> lightShift))];
    }
  if (b->palette) memcpy(b->palette, entries, paletteBytes);
}

/* The logical palette and the section's colour table from the back buffer's palette, the logical
   palette realised on `context`. */
static void FollowBackBuffer(GDIDisplay * d, const BitmapData * b, HDC context) {
  if (!b->palette || !d->logPalette) return;
  RGBQUAD table[256];
  d->logPalette->palVersion = 0x300;
  d->logPalette->palNumEntries = 256;
  for (int i = 0; i < 256; i++) {
    const ColorAlpha c = b->palette[i];
    d->logPalette->palPalEntry[i] = {(BYTE)((c >> 16) & 0xFF), (BYTE)((c >> 8) & 0xFF), (BYTE)(c & 0xFF),
                                     PC_NOCOLLAPSE};
    table[i] = {(BYTE)(c & 0xFF), (BYTE)((c >> 8) & 0xFF), (BYTE)((c >> 16) & 0xFF), 0};
  }
  if (d->hPalette)
    SetPaletteEntries(d->hPalette, 0, 256, d->logPalette->palPalEntry);
  else
    d->hPalette = CreatePalette(d->logPalette);
  if (d->hPalette) {
    SelectPalette(context, d->hPalette, FALSE);
    RealizePalette(context);
  }
  if (d->memoryDC) SetDIBColorTable(d->memoryDC, 0, 256, table);
}

static void GDI_SetPalette(Instance * display, ColorAlpha * palette, bool colorMatch) {
  GDIDisplay * d = GDI_DisplayRecord(display);
  BitmapData * b = d && d->bitmap ? Bitmap::Of(d->bitmap) : nullptr;
  if (!b || b->pixelFormat != PixelFormat::pixelFormat8) return;
  DisplayData * dd = Display::Of(display);
  HWND window = static_cast<HWND>(dd->window);
  HDC context = GetDC(window);
  if (!context) return;
  if (DisplaySystem::Of(dd->displaySystem)->flags & displayFullScreen) {
    DisplayDriver::SetPalette(GDI_Lfb(), display, palette, colorMatch);
  } else {
    ColorAlpha entries[256];
    GDI_ReadSystemPalette(context, entries, 0);
    if (palette) {
      memcpy(entries + 10, palette + 10, 236 * sizeof(ColorAlpha));
      DisplayDriver::SetPalette(GDI_Lfb(), display, entries, colorMatch);
    } else {
      UseDefaultPalette(d, b, entries);
    }
  }
  FollowBackBuffer(d, b, context);
  ReleaseDC(window, context);
}

static void GDI_RestorePalette(Instance * display) {
  GDIDisplay * d = GDI_DisplayRecord(display);
  if (!d) return;
  HWND window = static_cast<HWND>(Display::Of(display)->window);
  HDC context = GetDC(window);
  if (!context) return;
  if (d->hPalette) {
    SelectPalette(context, d->hPalette, FALSE);
    RealizePalette(context);
  }
  ReleaseDC(window, context);
}

void DescribeGDIPaletteSlots(ClassBuilder<GDIDisplayDriver> & c) {
  c.Override(DisplayDriver::SetPalette, GDI_SetPalette);
  c.Override(DisplayDriver::RestorePalette, GDI_RestorePalette);
}

}  // namespace zovra::gfx
