/* The frame-buffer driver's records: a display's back buffer with its colour tables, and a
 * surface's target with its colours as pixel values.
 *
 * Colours are turned into pixel values of the target's format once, when they are set, so the
 * primitives loop without format tests. On 8-bit displays colours are matched through a table
 * of 32768 entries, one per 15-bit colour (Color555 layout), instead of a palette search.
 */
#pragma once

#include "graphics/convertKernels.h"
#include "graphics/displayDriver.h"
#include "object/containers/oldList.h"

namespace zovra::gfx {

constexpr int lightShift = 5;               /* LIGHTSHIFT */
constexpr int lightSteps = 1 << lightShift; /* LIGHTSTEPS: shades of a palette colour */
constexpr byte cellDrawingChar = 219;       /* written into character cells by the primitives */

/* A display's driverData. */
struct LFBDisplay {
  Instance * bitmap;                /* the back buffer; a reference held */
  byte rgbLookup[rgbLookupSize];    /* palette index of each 15-bit colour (8-bit back buffers) */
  byte lightTable[256][lightSteps]; /* each palette colour at 32 levels of brightness */
  zovra::sys::OldList updateBoxes;  /* not used by the drivers */
  int x, y;                         /* the window position given to DisplayPosition */
  bool32 selfManaged;               /* made by CreateDisplay, which then owns record and pixels */
  void (*displayCallback)(Instance * display, Box * updateBox); /* called by Update when set */
};

/* A surface's driverData. */
struct LFBSurface {
  Font font;                /* given to TextFont */
  bool32 opaqueText;        /* not used: the surface's textOpacity counts */
  int xOffset;              /* not used */
  bool32 writingText;       /* cleared by WriteText outside character cells */
  Instance * bitmap;        /* the target: the display's back buffer or the surface's bitmap */
  uint foreground;          /* the foreground as a pixel value of the target's format */
  uint background;          /* the background as a pixel value */
  ColorAlpha foregroundRgb; /* the last foreground colour given */
  uint16 stipple;           /* the line pattern; 0: solid */
  byte drawingChar;         /* written into character cells by the primitives */
  byte * paletteShades;     /* a row of the display's lightTable */
  bool32 clearing;          /* Clear is filling: Area overwrites instead of blending */
};

/* The palette index of each 15-bit colour in the default palette; built on first use. */
const byte * DefaultRgbLookup();

/* The primitives (lfbPrimitives.cpp), installed by the driver's description. */
void LFB_SetForeground(Instance * display, Instance * surface, ColorAlpha color);
void LFB_SetBackground(Instance * display, Instance * surface, ColorAlpha color);
ColorAlpha LFB_GetPixel(Instance * display, Instance * surface, int x, int y);
void LFB_PutPixel(Instance * display, Instance * surface, int x, int y);
void LFB_DrawLine(Instance * display, Instance * surface, int x1, int y1, int x2, int y2);
void LFB_Rectangle(Instance * display, Instance * surface, int x1, int y1, int x2, int y2);
void LFB_Area(Instance * display, Instance * surface, int x1, int y1, int x2, int y2);
void LFB_Clear(Instance * display, Instance * surface, ClearType type);
void LFB_WriteText(Instance * display, Instance * surface, int x, int y, const char * text, int len);

/* Registers the records (LFBDisplay, LFBSurface, Font, GlyphPack, GlyphInfo) and the defines. */
bool RegisterLFBRecords(Module * module);

}  // namespace zovra::gfx
