/* Surface: the drawing context on a display or a bitmap.
 *
 * A surface holds the origin of its coordinates in the target, its clipping box, its colours,
 * font and blending options, and the driver that draws for it. Displays and bitmaps make them
 * (Display::GetSurface, Bitmap_GetSurface) and fill the size, origin, boxes, driver and targets;
 * deleting a surface releases the driver's record (ReleaseSurface). Drawing goes to the driver's
 * slots; a few operations (fitted text, gradients, bevels, tiling) are built from them.
 */
#pragma once

#include "graphics/displayDriver.h"

namespace zovra::gfx {

using zovra::sys::Point;

enum class AlphaWriteMode : int32_t { dontWrite = 0, write = 1, blend = 2 };

struct Surface : RuntimeClass<Surface> {
  static constexpr ClassDeclaration declaration{"zovra::gfx::Surface", "", normalClass, publicAccess};
  struct Data {
    int width, height; /* size in pixels */
    Point offset;      /* the origin's position in the target; the driver adds it */
    Box box;           /* clipping box in surface coordinates, inclusive */
    Box unclippedBox;  /* the box the surface was made with; Clip stays inside it */
    void * driverData; /* the driver's per-surface record */
    /* private */
    Class * driver;           /* draws for the surface */
    Instance * displaySystem; /* the target's system */
    Instance * display;       /* the display drawn on; null on a bitmap */
    Font font;                /* the selected driver font; null: none */
    ColorAlpha foreground;    /* lines, pixels, frames, text */
    ColorAlpha background;    /* Area, Clear, opaque text backgrounds */
    bool32 textOpacity;       /* text over a filled background */
    AlphaWriteMode alphaWrite;
    bool32 blend;        /* bitmaps with alphaBlend are blended */
    ColorAlpha blitTint; /* applied to pixelFormatAlpha blits */
  };
  /* blend on, alphaWrite blend, blitTint opaque white, the rest zero. */
  static bool Construct(Instance * self);
  /* The driver's ReleaseSurface(display, surface) when there is a driver. */
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<Surface> & c);
};
using SurfaceData = Surface::Data;

/* A key of a gradient: its colour at `percent` (0 to 1) of the way. */
struct ColorKey {
  ColorAlpha color;
  float percent;
};
enum class GradientDirection : int32_t { vertical = 0, horizontal = 1 };
enum class Alignment : int32_t { left = 0, right = 1, center = 2 };

/* ---- Forwarded to the surface's driver, with its display (null on a bitmap) ---- */
void Surface_PutPixel(Instance * self, int x, int y);
ColorAlpha Surface_GetPixel(Instance * self, int x, int y);
void Surface_DrawLine(Instance * self, int x1, int y1, int x2, int y2);
void Surface_HLine(Instance * self, int x1, int x2, int y);
void Surface_VLine(Instance * self, int y1, int y2, int x);
void Surface_Rectangle(Instance * self, int x1, int y1, int x2, int y2);
void Surface_Area(Instance * self, int x1, int y1, int x2, int y2);
void Surface_Clear(Instance * self, ClearType type);
/* The source's own driver when it is the surface's, else the DI slot for memory bitmaps; a
   bitmap another driver made device-dependent is not drawn. */
void Surface_Blit(Instance * self, Instance * src, int dx, int dy, int sx, int sy, int w, int h);
void Surface_Stretch(Instance * self, Instance * src, int dx, int dy, int sx, int sy, int w, int h, int sw, int sh);
void Surface_Filter(Instance * self, Instance * src, int dx, int dy, int sx, int sy, int w, int h, int sw, int sh);
void Surface_WriteText(Instance * self, int x, int y, const char * text, int len); /* nothing for null */
void Surface_TextExtent(Instance * self, const char * text, int len, int * width, int * height);
void Surface_TextFont(Instance * self, Font font); /* nothing for null or the current font */
void Surface_TextOpacity(Instance * self, bool opaque);
void Surface_DrawingChar(Instance * self, unsigned char value);
void Surface_LineStipple(Instance * self, uint pattern);
void Surface_SetForeground(Instance * self, ColorAlpha color);
void Surface_SetBackground(Instance * self, ColorAlpha color);
void Surface_SetBlitTint(Instance * self, ColorAlpha color);
void Surface_Clip(Instance * self, const Box * box); /* null: back to the box it was made with */
Color Surface_GetForeground(Instance * self);
Color Surface_GetBackground(Instance * self);
void Surface_GetSize(Instance * self, int * width, int * height);
/* The clipping box, in pixels also on a display of character cells. */
void Surface_GetBox(Instance * self, Box * value);

/* ---- Built from the above ---- */
/* Formatted into 1024 bytes at most; the length given on is what the buffer holds. */
void Surface_WriteTextf(Instance * self, int x, int y, const char * format, ...) __attribute__((format(printf, 4, 5)));
void Surface_CenterTextf(Instance * self, int x, int y, const char * format, ...) __attribute__((format(printf, 4, 5)));
void Surface_WriteTextDotsf(Instance * self, Alignment alignment, int x, int y, int width, const char * format, ...)
    __attribute__((format(printf, 6, 7)));
/* `len` bytes of `text` (fewer at a NUL) aligned in a field `width` wide; a text that does not fit
   is cut at a character and ended with "...". */
void Surface_WriteTextDots(Instance * self, Alignment alignment, int x, int y, int width, const char * text, int len);
/* Bands of equal colour along y (along x for horizontal); no keys: colour 0. */
void Surface_Gradient(Instance * self, const ColorKey * keys, int numKeys, float smoothness,
                      GradientDirection direction, int x1, int y1, int x2, int y2);
void Surface_ThinBevel(Instance * self, bool inner, int x, int y, int w, int h);
void Surface_Bevel(Instance * self, bool inner, int x, int y, int w, int h);
void Surface_Tile(Instance * self, Instance * src, int dx, int dy, int w, int h);
void Surface_HTile(Instance * self, Instance * src, int dx, int dy, int w, int h);
void Surface_VTile(Instance * self, Instance * src, int dx, int dy, int w, int h);
void Surface_FilterHTile(Instance * self, Instance * src, int dx, int dy, int w, int h);
void Surface_FilterVTile(Instance * self, Instance * src, int dx, int dy, int w, int h);
void PaletteGradient(ColorAlpha * palette, int numColors, const ColorKey * keys, int numKeys, float smoothness);
/* Accelerates over the first a, runs straight, decelerates over the last b. */
float ease(float t, float a, float b);

/* Registers AlphaWriteMode and Surface. */
bool RegisterSurfaceModule(Module * module);

}  // namespace zovra::gfx
