/* Display: one drawing target of a display system (in the GUI, a root window's back buffer).
 *
 * Every operation goes to the driver of the display's system. The rendering lock (Lock with
 * render true) is a recursive mutex per display, taken after the system lock; every Unlock gives
 * back one system level and one rendering level when any is held. Also the flag and option types
 * the drivers and surfaces share.
 */
#pragma once

#include "graphics/displaySystem.h"
#include "graphics/surface.h"

namespace zovra::gfx {

struct Display : RuntimeClass<Display> {
  static constexpr ClassDeclaration declaration{"zovra::gfx::Display", "", normalClass, publicAccess};
  struct Data {
    int width, height;
    void * driverData; /* the driver's per-display record */
    /* private */
    Instance * displaySystem; /* the owning system */
    void * window;            /* the system window */
    Instance * mutex;         /* the rendering lock */
    int lockCount;            /* nesting of rendering locks; changed under `mutex` */
    bool32 alphaBlend;        /* presented with per-pixel alpha */
    bool32 useSharedMemory;   /* stored only */
  };
  static inline PropertyRef<Instance *> displaySystem{"displaySystem", "zovra::gfx::DisplaySystem"};
  static inline PropertyRef<void *> systemWindow{"systemWindow", "void *"};
  static inline PropertyRef<bool> alphaBlend{"alphaBlend", "bool"};
  static inline PropertyRef<bool> useSharedMemory{"useSharedMemory", "bool"};
  static inline PropertyRef<uint> flags{"flags", "zovra::gfx::DisplayFlags"};
  static inline PropertyRef<PixelFormat> pixelFormat{"pixelFormat", "zovra::gfx::PixelFormat"};

  static bool Construct(Instance * self);
  /* With a system: one display less on it, and the driver's DestroyDisplay. */
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<Display> & c);
};
using DisplayData = Display::Data;

/* False for a null system; otherwise the driver's CreateDisplay (the display keeps its system
   and count either way: the destructor undoes both). */
bool Display_Create(Instance * self, Instance * displaySystem, void * window);
bool Display_Resize(Instance * self, int width, int height);
void Display_Position(Instance * self, int x, int y);
void Display_StartUpdate(Instance * self);
void Display_EndUpdate(Instance * self);
void Display_NextPage(Instance * self);
void Display_RestorePalette(Instance * self);
void Display_Scroll(Instance * self, const Box * scroll, int x, int y, Instance * dirty);
void Display_Update(Instance * self, const Box * updateBox);
void Display_SetPalette(Instance * self, ColorAlpha * palette, bool colorMatch);
/* False without a system (nothing taken). The system lock, then with `render` the rendering
   lock, whose driver Lock runs at the outermost level only. */
bool Display_Lock(Instance * self, bool render);
void Display_Unlock(Instance * self);
void Display_FontExtent(Instance * self, Font font, const char * text, int len, int * width, int * height);
/* The driver's GrabScreen for w, h > 0 and a bitmap; otherwise, and when it fails, the bitmap's
   storage is freed and the answer is false. */
bool Display_Grab(Instance * self, Instance * bitmap, int x, int y, int w, int h);
/* A surface whose origin is the display point (x, y), clipped to `clip` and to the display; null
   when the driver refuses it. The caller releases it. */
Instance * Display_GetSurface(Instance * self, int x, int y, const Box * clip);

/* The name of the document a printer driver prints next (not copied: the caller keeps it alive
   until the printed display is made); null for none. */
void SetPrintingDocumentName(const char * name);
const char * GetPrintingDocumentName();

/* Registers Display with the flag and option types and SetPrintingDocumentName. */
bool RegisterDisplayClasses(Module * module);

}  // namespace zovra::gfx
