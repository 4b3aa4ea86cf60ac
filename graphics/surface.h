/* Surface: the drawing context on a display or a bitmap.
 *
 * A surface holds the origin of its coordinates in the target, its clipping box, its colours,
 * font and blending options, and the driver that draws for it. Displays and bitmaps make them
 * (Display::GetSurface) and fill the size, origin, boxes, driver and targets; deleting a surface
 * releases the driver's record (ReleaseSurface). So far the record and its life; the drawing
 * operations forward to the driver's slots and join with the frame-buffer driver's primitives.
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

/* Registers AlphaWriteMode and Surface. */
bool RegisterSurfaceModule(Module * module);

}  // namespace zovra::gfx
