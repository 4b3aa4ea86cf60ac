/* The GDI display driver "GDI": back buffers in DIB sections, presented and scrolled by GDI.
 *
 * Every root window's back buffer and every bitmap this driver allocates lives in a Win32 DIB
 * section whose bits are the `picture` of a Bitmap, so all pixel drawing is the frame-buffer
 * driver's, done in memory; GDI only puts the back buffer on the window (one BitBlt per dirty
 * box), scrolls it, realises palettes on 8-bit screens and draws text with GDI fonts. The records
 * extend the frame-buffer driver's (graphics/lfbRecords.h), so the frame-buffer slots this driver
 * passes on find their own fields at the front.
 *
 * A section's bits per pixel follow the back buffer's format (32 for 888, 16 for 555, 8 for 8),
 * never the screen's depth: a 24-bit section under a 4-byte back buffer would let the drawing
 * code write past the section. Texts and face names cross to GDI as UTF-16.
 */
#pragma once

#include "graphics/lfbRecords.h"
#include "system/win32.h"

namespace zovra::gfx {

/* A display system's driverData. */
struct GDISystem : LFBSystem {
  HDC hdc;   /* the screen's context (GetDC(null)), held for the life of the system; may be null */
  int depth; /* the screen's bits per pixel; chooses the system's pixel format at creation only */
};

/* A display's driverData. */
struct GDIDisplay : LFBDisplay {
  HBITMAP dibSection;      /* holds the back buffer's pixels; null without a picture */
  HDC memoryDC;            /* compatible with the window's, `dibSection` selected */
  HPALETTE hPalette;       /* the logical palette of an 8-bit display, or null */
  LOGPALETTE * logPalette; /* room for 256 entries, built by SetPalette */
  int windowX, windowY;    /* the window's screen position (DisplayPosition) */
  HDC windowDC;            /* the window's context, between StartUpdate and EndUpdate only */
  HRGN updateRegion;       /* what Scroll uncovers, between StartUpdate and EndUpdate only */
  void * regionData;       /* Scroll's RGNDATA buffer while it runs */
};

/* A surface's driverData. */
struct GDISurface : LFBSurface {
  HDC hdc;             /* drawn on: the display's memoryDC, a bitmap's, or the screen's */
  HRGN clipRegion;     /* the surface's area, selected as the clip region */
  HRGN userClipRegion; /* selected by Clip, or null */
  COLORREF textColor;  /* the foreground as GDI takes it */
};

/* A bitmap's driverData when this driver allocated it. */
struct GDIBitmap {
  HBITMAP dibSection; /* holds the picture */
  HDC memoryDC;       /* `dibSection` selected, background mode TRANSPARENT */
};

constexpr int gdiFaceNameBytes = 512; /* a face of at most 511 bytes and its NUL */

/* The driver's font (the Font handle it answers); an instance of a private reference-counted
   class, so that a handle can be told from another driver's. */
struct GDIFontData {
  char faceName[gdiFaceNameBytes]; /* UTF-8, cut on a character boundary */
  FontFlags flags;
  float size;   /* in points */
  HFONT hfont;  /* null when CreateFontW refused: GDI's default font draws */
  Font lfbFont; /* the frame-buffer font of alpha-blended displays; stays null */
};

struct GDIDisplayDriver : RuntimeClass<GDIDisplayDriver> {
  static constexpr ClassDeclaration declaration{"zovra::gfx::drivers::GDIDisplayDriver", "zovra::gfx::DisplayDriver",
                                                normalClass, publicAccess};
  struct Data {};
  static void Describe(ClassBuilder<GDIDisplayDriver> & c);
};

/* FontFlags bits the driver reads. */
enum : FontFlags { fontBold = 1u << 0, fontItalic = 1u << 1, fontUnderline = 1u << 2 };

/* Colours cross to GDI with red and blue exchanged and without alpha (0x00BBGGRR). */
inline COLORREF ToColorRef(ColorAlpha c) { return RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }

/* The first display system made with this driver while it lives (GrabScreen without a display
   reads its format); null when there is none. */
Instance * FirstGDISystem();

/* The records of a GDI display, surface or system; null when there is none. */
GDIDisplay * GDI_DisplayRecord(Instance * display);
GDISurface * GDI_SurfaceRecord(Instance * surface);
GDISystem * GDI_SystemRecord(Instance * system);
/* The font record behind a handle this driver answered; null for null or another driver's. */
GDIFontData * GDI_FontRecord(Font font);
/* A display presented with per-pixel alpha: alphaBlend set on an 888 system. */
bool GDI_IsAlphaBlended(Instance * display);
/* The frame-buffer driver, whose slots this one passes work on to. */
Class * GDI_Lfb();

/* Each file's slots (gdiDisplay.cpp, gdiPalette.cpp, gdiBitmaps.cpp, gdiSurface.cpp, gdiText.cpp). */
void DescribeGDIDisplaySlots(ClassBuilder<GDIDisplayDriver> & c);
void DescribeGDIPaletteSlots(ClassBuilder<GDIDisplayDriver> & c);
void DescribeGDIBitmapSlots(ClassBuilder<GDIDisplayDriver> & c);
void DescribeGDISurfaceSlots(ClassBuilder<GDIDisplayDriver> & c);
void DescribeGDITextSlots(ClassBuilder<GDIDisplayDriver> & c);
/* A section's bits per pixel for a picture of `format`: 8, 16 (555) or 32 (every other). */
int GDI_BitsPerPixel(PixelFormat format);
/* A picture's stride in pixels, rows starting on 4-byte boundaries as DIB rows do. */
int GDI_Stride(int width, PixelFormat format);
/* Fills a zero-filled BITMAPINFO of 256 colour entries: top-down rows, `palette`'s colours. */
void GDI_FillBitmapInfo(BITMAPINFO * info, int width, int height, PixelFormat format, const ColorAlpha * palette);
/* The screen's 256 system palette entries as ColorAlpha (red and blue exchanged), alpha as given. */
void GDI_ReadSystemPalette(HDC dc, ColorAlpha * entries, byte alpha);
/* Registers the private font class (gdiText.cpp). */
bool RegisterGDIFontClass(Module * module);

bool RegisterGDIDisplayDriverModule(Module * module);

}  // namespace zovra::gfx
