/* The GDI driver's class, its records' registration and its display systems.
 *
 * A system holds the screen's context for its whole life and takes its pixel format from the
 * screen's depth: 8 bits give pixelFormat8 (with the system palette's ends kept and the default
 * palette's colours between), 16 give pixelFormat555, any other depth pixelFormat888.
 */
#include "graphics/gdiDriver.h"

#include <cstring>

#include "graphics/display.h"
#include "graphics/displaySystem.h"
#include "graphics/lfbDriver.h"
#include "object/memory/memory.h"
#include "object/registry/registry.h"

namespace zovra::gfx {

static const char gdiName[] = "GDI";

/* Written only when systems are created or destroyed, on the GUI thread. */
static Instance * firstGDISystem;

// Holds the first system created while none was held. Destroying that system clears it, and the
// next system created takes its place. A screen grab without a display reads its pixel format from
// here.
Instance * FirstGDISystem() { return firstGDISystem; }

Class * GDI_Lfb() { return GetLFBDriver(); }

// Each record accessor returns null for a null instance. Otherwise it returns the driverData
// pointer as it stands, which is null before the driver fills it and after destruction clears it.
GDIDisplay * GDI_DisplayRecord(Instance * display) {
  return display ? static_cast<GDIDisplay *>(Display::Of(display)->driverData) : nullptr;
}
GDISurface * GDI_SurfaceRecord(Instance * surface) {
  return surface ? static_cast<GDISurface *>(Surface::Of(surface)->driverData) : nullptr;
}
GDISystem * GDI_SystemRecord(Instance * system) {
  return system ? static_cast<GDISystem *>(DisplaySystem::Of(system)->driverData) : nullptr;
}

// Only a display that asks for alpha blending on an 888 system counts. On an 8-bit or 555 screen,
// Update therefore copies boxes with BitBlt rather than calling UpdateLayeredWindow.
bool GDI_IsAlphaBlended(Instance * display) {
  if (!display) return false;
  const DisplayData * d = Display::Of(display);
  return d->alphaBlend && d->displaySystem &&
         DisplaySystem::Of(d->displaySystem)->pixelFormat == PixelFormat::pixelFormat888;
}

// `entries` needs room for 256 colours. The read buffer starts zeroed, so any entry GDI does not
// fill comes out black with the given alpha. Packing puts alpha high, then red, green and blue.
// For example, alpha 255 with red 0x12, green 0x34 and blue 0x56 gives 0xFF123456.
void GDI_ReadSystemPalette(HDC dc, ColorAlpha * entries, byte alpha) {
  PALETTEENTRY read[256] = {};
  GetSystemPaletteEntries(dc, 0, 256, read);
  for (int i = 0; i < 256; i++)
    entries[i] = ((ColorAlpha)alpha << 24) | ((ColorAlpha)read[i].peRed << 16) | ((ColorAlpha)read[i].peGreen << 8) |
                 read[i].peBlue;
}

// The format starts at pixelFormat888, so a desktop context that cannot be had still leaves a
// usable 888 system.
static bool GDI_CreateDisplaySystem(Instance * system) {
  DisplaySystemData * s = DisplaySystem::Of(system);
  auto * record = static_cast<GDISystem *>(eSystem_New0(sizeof(GDISystem)));
  if (!record) return false;
  s->driverData = record;
  s->pixelFormat = PixelFormat::pixelFormat888;
  if (HDC desktop = GetDC(GetDesktopWindow())) {
    // This screen context stays held for the system's whole life and is released only in
    // GDI_DestroyDisplaySystem.
    record->hdc = GetDC(nullptr);
    record->depth = GetDeviceCaps(desktop, BITSPIXEL);
    if (record->depth == 8) {
      s->pixelFormat = PixelFormat::pixelFormat8;
      record->palette = static_cast<ColorAlpha *>(eSystem_New(paletteBytes));
      record->rgbLookup = static_cast<byte *>(eSystem_New(rgbLookupSize));
      if (record->palette) {
        GDI_ReadSystemPalette(desktop, record->palette, 255);
        // The copy keeps system entries 0 to 9 and 246 to 255 and takes the default palette's
        // entries 10 to 245 (10 + 236 = 246).
        memcpy(record->palette + 10, GetDefaultPalette() + 10, 236 * sizeof(ColorAlpha));
      }
      if (record->rgbLookup) memcpy(record->rgbLookup, DefaultRgbLookup(), rgbLookupSize);
    } else if (record->depth == 16) {
      s->pixelFormat = PixelFormat::pixelFormat555;
    }
    ReleaseDC(GetDesktopWindow(), desktop);
  }
  // Later systems leave the recorded one unchanged.
  if (!firstGDISystem) firstGDISystem = system;
  // These capability flags are set whatever depth was found, including when no desktop context was
  // obtained.
  s->flags |= displayAlpha | displayMemBackBuffer | displayScrolling;
  return true;
}

static void GDI_DestroyDisplaySystem(Instance * system) {
  DisplaySystemData * s = DisplaySystem::Of(system);
  if (auto * record = static_cast<GDISystem *>(s->driverData)) {
    eSystem_Delete(record->palette);
    eSystem_Delete(record->rgbLookup);
    if (record->hdc) ReleaseDC(nullptr, record->hdc);
    eSystem_Delete(record);
  }
  s->driverData = nullptr;
  // After this, a screen grab without a display fails until another system is created.
  if (firstGDISystem == system) firstGDISystem = nullptr;
}

// The class-level name and the two system slots are set here. The display, palette, bitmap,
// surface and text slots come from their own Describe functions.
void GDIDisplayDriver::Describe(ClassBuilder<GDIDisplayDriver> & c) {
  c.ClassLevelValue(DisplayDriver::name, gdiName);
  c.Override(DisplayDriver::CreateDisplaySystem, GDI_CreateDisplaySystem);
  c.Override(DisplayDriver::DestroyDisplaySystem, GDI_DestroyDisplaySystem);
  DescribeGDIDisplaySlots(c);
  DescribeGDIPaletteSlots(c);
  DescribeGDIBitmapSlots(c);
  DescribeGDISurfaceSlots(c);
  DescribeGDITextSlots(c);
}

/* ---- The records' registration ---- */

namespace {
// Each record class names the matching frame-buffer record as its base, and its Data lists only
// the GDI fields added to it.
struct GDISystemRecordClass : RuntimeClass<GDISystemRecordClass> {
  static constexpr ClassDeclaration declaration{"zovra::gfx::drivers::GDISystem", "zovra::gfx::drivers::LFBSystem",
                                                noHeadClass, publicAccess};
  struct Data {
    HDC hdc;
    int depth;
  };
};
struct GDIDisplayRecordClass : RuntimeClass<GDIDisplayRecordClass> {
  static constexpr ClassDeclaration declaration{"zovra::gfx::drivers::GDIDisplay", "zovra::gfx::drivers::LFBDisplay",
                                                noHeadClass, publicAccess};
  struct Data {
    HBITMAP dibSection;
    HDC memoryDC;
    HPALETTE hPalette;
    LOGPALETTE * logPalette;
    int windowX, windowY;
    HDC windowDC;
    HRGN updateRegion;
    void * regionData;
  };
};
struct GDISurfaceRecordClass : RuntimeClass<GDISurfaceRecordClass> {
  static constexpr ClassDeclaration declaration{"zovra::gfx::drivers::GDISurface", "zovra::gfx::drivers::LFBSurface",
                                                noHeadClass, publicAccess};
  struct Data {
    HDC hdc;
    HRGN clipRegion;
    HRGN userClipRegion;
    COLORREF textColor;
  };
};
struct GDIBitmapRecordClass : RuntimeClass<GDIBitmapRecordClass> {
  // Unlike the other records, this one has no base class.
  static constexpr ClassDeclaration declaration{"zovra::gfx::drivers::GDIBitmap", "", noHeadClass, publicAccess};
  using Data = GDIBitmap;
};
}  // namespace

bool RegisterGDIDisplayDriverModule(Module * module) {
  using zovra::com::RegisterRuntimeClass;
  // Every registration is attempted even after one fails, because each call comes before `&& ok`.
  // The result is true only when all of them succeed, and the driver class registers last, after
  // its records and font class.
  bool ok = RegisterRuntimeClass<GDISystemRecordClass>(module) != nullptr;
  ok = RegisterRuntimeClass<GDIDisplayRecordClass>(module) != nullptr && ok;
  ok = RegisterRuntimeClass<GDISurfaceRecordClass>(module) != nullptr && ok;
  ok = RegisterRuntimeClass<GDIBitmapRecordClass>(module) != nullptr && ok;
  ok = RegisterGDIFontClass(module) && ok;
  return RegisterRuntimeClass<GDIDisplayDriver>(module) != nullptr && ok;
}

}  // namespace zovra::gfx
