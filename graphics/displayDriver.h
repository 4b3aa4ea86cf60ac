/* DisplayDriver: the operations every display driver provides, and finding a driver by name.
 *
 * A driver is a class derived from zovra::gfx::DisplayDriver; it has no instances. Its class
 * data holds its name ("LFB" for the frame-buffer driver), whether it draws character cells or
 * prints, and the display system made with it. The 50 operations are virtual slots called on the
 * class (ClassVirtual): a driver fills those it implements, and an empty slot does nothing and
 * answers true. Display systems, displays, surfaces and fonts are handled as opaque handles here;
 * their records come with the display system.
 */
#pragma once

#include "graphics/pixelFormat.h"
#include "object/types/geometry.h"
#include "object/form/runtime.h"

namespace zovra::gfx {

using zovra::sys::Box;
typedef void * Font; /* the loading driver's font object; null: none */
typedef uint FontFlags;
enum class ClearType : int32_t { colorBuffer = 0, depthBuffer = 1, colorAndDepth = 2 };

struct DisplayDriver : RuntimeClass<DisplayDriver> {
  static constexpr ClassDeclaration declaration{"zovra::gfx::DisplayDriver", "", normalClass, publicAccess};
  struct Data {};
  struct ClassData {
    const char * name;        /* the driver's name, found by GetDisplayDriver; null: not findable */
    bool32 textMode;          /* draws into character cells */
    bool32 printer;           /* a printer driver */
    Instance * displaySystem; /* the display system made with this driver, while it lives */
  };
  static inline ClassPropertyRef<const char *> name{"name", "char *"};
  static inline ClassPropertyRef<bool32> printer{"printer", "bool"};
  static inline ClassPropertyRef<Instance *> displaySystem{"displaySystem", "zovra::gfx::DisplaySystem"};

  using DS = Instance *; /* a DisplaySystem */
  using D = Instance *;  /* a Display */
  using S = Instance *;  /* a Surface */
  using B = Instance *;  /* a Bitmap */

  /* ORDER DisplayDriver slots: the 50 operations in their registered order, after the ten of the
     root class. */
  static inline ClassVirtual<bool(DS)> CreateDisplaySystem{"bool ::CreateDisplaySystem(zovra::gfx::DisplaySystem)"};
  static inline ClassVirtual<void(DS)> DestroyDisplaySystem{"void ::DestroyDisplaySystem(zovra::gfx::DisplaySystem)"};
  static inline ClassVirtual<bool(D)> CreateDisplay{"bool ::CreateDisplay(zovra::gfx::Display)"};
  static inline ClassVirtual<void(D)> DestroyDisplay{"void ::DestroyDisplay(zovra::gfx::Display)"};
  static inline ClassVirtual<bool(D, int, int)> DisplaySize{
      "bool ::DisplaySize(zovra::gfx::Display, int width, int height)"};
  static inline ClassVirtual<void(D, int, int)> DisplayPosition{
      "void ::DisplayPosition(zovra::gfx::Display, int x, int y)"};
  static inline ClassVirtual<void(D, ColorAlpha *, bool)> SetPalette{
      "void ::SetPalette(zovra::gfx::Display, zovra::gfx::ColorAlpha * palette, bool colorMatch)"};
  static inline ClassVirtual<void(D)> RestorePalette{"void ::RestorePalette(zovra::gfx::Display)"};
  static inline ClassVirtual<void(D)> StartUpdate{"void ::StartUpdate(zovra::gfx::Display)"};
  static inline ClassVirtual<void(D, Box *, int, int, Instance *)> Scroll{
      "void ::Scroll(zovra::gfx::Display, zovra::sys::Box scroll, int x, int y, zovra::gui::Extent dirty)"};
  static inline ClassVirtual<void(D, Box *)> Update{"void ::Update(zovra::gfx::Display, zovra::sys::Box updateBox)"};
  static inline ClassVirtual<void(D)> EndUpdate{"void ::EndUpdate(zovra::gfx::Display)"};
  static inline ClassVirtual<bool(DS, B, int, int, int, PixelFormat, bool)> AllocateBitmap{
      "bool ::AllocateBitmap(zovra::gfx::DisplaySystem, zovra::gfx::Bitmap, int width, int height, int stride, "
      "zovra::gfx::PixelFormat format, bool allocatePalette)"};
  static inline ClassVirtual<void(DS, B)> FreeBitmap{
      "void ::FreeBitmap(zovra::gfx::DisplaySystem, zovra::gfx::Bitmap)"};
  static inline ClassVirtual<bool(DS)> LockSystem{"bool ::LockSystem(zovra::gfx::DisplaySystem displaySystem)"};
  static inline ClassVirtual<void(DS)> UnlockSystem{"void ::UnlockSystem(zovra::gfx::DisplaySystem displaySystem)"};
  static inline ClassVirtual<bool(D)> Lock{"bool ::Lock(zovra::gfx::Display display)"};
  static inline ClassVirtual<void(D)> Unlock{"void ::Unlock(zovra::gfx::Display display)"};
  static inline ClassVirtual<bool(D, S, int, int, Box *)> GetSurface{
      "bool ::GetSurface(zovra::gfx::Display, zovra::gfx::Surface surface, int x, int y, zovra::sys::Box clip)"};
  static inline ClassVirtual<bool(DS, S, B, int, int, Box *)> GetBitmapSurface{
      "bool ::GetBitmapSurface(zovra::gfx::DisplaySystem displaySystem, zovra::gfx::Surface surface, "
      "zovra::gfx::Bitmap bitmap, int x, int y, zovra::sys::Box clip)"};
  static inline ClassVirtual<void(D, S)> ReleaseSurface{
      "void ::ReleaseSurface(zovra::gfx::Display this, zovra::gfx::Surface surface)"};
  static inline ClassVirtual<void(D, S, Box *)> Clip{
      "void ::Clip(zovra::gfx::Display display, zovra::gfx::Surface surface, zovra::sys::Box clip)"};
  static inline ClassVirtual<bool(D, B, int, int, uint, uint)> GrabScreen{
      "bool ::GrabScreen(zovra::gfx::Display display, zovra::gfx::Bitmap bitmap, int x, int y, unsigned int w, "
      "unsigned int h)"};
  static inline ClassVirtual<bool(DS, B, PixelFormat, ColorAlpha *)> ConvertBitmap{
      "bool ::ConvertBitmap(zovra::gfx::DisplaySystem displaySystem, zovra::gfx::Bitmap src, "
      "zovra::gfx::PixelFormat format, zovra::gfx::ColorAlpha * palette)"};
  static inline ClassVirtual<bool(DS, B, bool)> MakeDDBitmap{
      "bool ::MakeDDBitmap(zovra::gfx::DisplaySystem displaySystem, zovra::gfx::Bitmap bitmap, bool mipMaps)"};
  static inline ClassVirtual<Font(DS, const char *, float, FontFlags)> LoadFont{
      "zovra::gfx::drivers::Font ::LoadFont(zovra::gfx::DisplaySystem displaySystem, char * faceName, float size, "
      "zovra::gfx::FontFlags flags)"};
  static inline ClassVirtual<void(DS, Font)> UnloadFont{
      "void ::UnloadFont(zovra::gfx::DisplaySystem displaySystem, zovra::gfx::drivers::Font font)"};
  static inline ClassVirtual<void(D, S, ColorAlpha)> SetForeground{
      "void ::SetForeground(zovra::gfx::Display display, zovra::gfx::Surface surface, zovra::gfx::ColorAlpha color)"};
  static inline ClassVirtual<void(D, S, ColorAlpha)> SetBackground{
      "void ::SetBackground(zovra::gfx::Display display, zovra::gfx::Surface surface, zovra::gfx::ColorAlpha color)"};
  static inline ClassVirtual<void(D, S, uint)> LineStipple{
      "void ::LineStipple(zovra::gfx::Display display, zovra::gfx::Surface surface, unsigned int pattern)"};
  static inline ClassVirtual<ColorAlpha(D, S, int, int)> GetPixel{
      "zovra::gfx::ColorAlpha ::GetPixel(zovra::gfx::Display display, zovra::gfx::Surface surface, int x, int y)"};
  static inline ClassVirtual<void(D, S, int, int)> PutPixel{
      "void ::PutPixel(zovra::gfx::Display display, zovra::gfx::Surface surface, int x, int y)"};
  static inline ClassVirtual<void(D, S, int, int, int, int)> DrawLine{
      "void ::DrawLine(zovra::gfx::Display display, zovra::gfx::Surface surface, int x1, int y1, int x2, int y2)"};
  static inline ClassVirtual<void(D, S, int, int, int, int)> Rectangle{
      "void ::Rectangle(zovra::gfx::Display display, zovra::gfx::Surface surface, int x1, int y1, int x2, int y2)"};
  static inline ClassVirtual<void(D, S, int, int, int, int)> Area{
      "void ::Area(zovra::gfx::Display display, zovra::gfx::Surface surface, int x1, int y1, int x2, int y2)"};
  static inline ClassVirtual<void(D, S, ClearType)> Clear{
      "void ::Clear(zovra::gfx::Display display, zovra::gfx::Surface surface, zovra::gfx::ClearType type)"};
  static inline ClassVirtual<void(D, S, B, int, int, int, int, int, int)> Blit{
      "void ::Blit(zovra::gfx::Display display, zovra::gfx::Surface surface, zovra::gfx::Bitmap src, int dx, int dy, "
      "int sx, int sy, int w, int h)"};
  static inline ClassVirtual<void(D, S, B, int, int, int, int, int, int, int, int)> Stretch{
      "void ::Stretch(zovra::gfx::Display display, zovra::gfx::Surface surface, zovra::gfx::Bitmap src, int dx, "
      "int dy, int sx, int sy, int w, int h, int sw, int sh)"};
  static inline ClassVirtual<void(D, S, B, int, int, int, int, int, int, int, int)> Filter{
      "void ::Filter(zovra::gfx::Display display, zovra::gfx::Surface surface, zovra::gfx::Bitmap src, int dx, "
      "int dy, int sx, int sy, int w, int h, int sw, int sh)"};
  static inline ClassVirtual<void(D, S, B, int, int, int, int, int, int)> BlitDI{
      "void ::BlitDI(zovra::gfx::Display display, zovra::gfx::Surface surface, zovra::gfx::Bitmap src, int dx, "
      "int dy, int sx, int sy, int w, int h)"};
  static inline ClassVirtual<void(D, S, B, int, int, int, int, int, int, int, int)> StretchDI{
      "void ::StretchDI(zovra::gfx::Display display, zovra::gfx::Surface surface, zovra::gfx::Bitmap src, int dx, "
      "int dy, int sx, int sy, int w, int h, int sw, int sh)"};
  static inline ClassVirtual<void(D, S, B, int, int, int, int, int, int, int, int)> FilterDI{
      "void ::FilterDI(zovra::gfx::Display display, zovra::gfx::Surface surface, zovra::gfx::Bitmap src, int dx, "
      "int dy, int sx, int sy, int w, int h, int sw, int sh)"};
  static inline ClassVirtual<void(D, S, Font)> TextFont{
      "void ::TextFont(zovra::gfx::Display display, zovra::gfx::Surface surface, zovra::gfx::drivers::Font font)"};
  static inline ClassVirtual<void(D, S, bool)> TextOpacity{
      "void ::TextOpacity(zovra::gfx::Display display, zovra::gfx::Surface surface, bool opaque)"};
  static inline ClassVirtual<void(D, S, int, int, const char *, int)> WriteText{
      "void ::WriteText(zovra::gfx::Display display, zovra::gfx::Surface surface, int x, int y, char * text, "
      "int len)"};
  static inline ClassVirtual<void(D, S, const char *, int, int *, int *)> TextExtent{
      "void ::TextExtent(zovra::gfx::Display display, zovra::gfx::Surface surface, char * text, int len, "
      "int * tw, int * th)"};
  static inline ClassVirtual<void(DS, Font, const char *, int, int *, int *)> FontExtent{
      "void ::FontExtent(zovra::gfx::DisplaySystem displaySystem, zovra::gfx::drivers::Font font, char * text, "
      "int len, int * tw, int * th)"};
  static inline ClassVirtual<void(D, S, char)> DrawingChar{
      "void ::DrawingChar(zovra::gfx::Display display, zovra::gfx::Surface surface, char ch)"};
  static inline ClassVirtual<void(D)> NextPage{"void ::NextPage(zovra::gfx::Display display)"};
  static inline ClassVirtual<void(D, S, ColorAlpha)> SetBlitTint{
      "void ::SetBlitTint(zovra::gfx::Display display, zovra::gfx::Surface surface, zovra::gfx::ColorAlpha color)"};

  static void Describe(ClassBuilder<DisplayDriver> & c);
};

/* The driver class whose `name` is `driverName` (case-sensitive), among the classes derived
   directly from DisplayDriver in their derivation order; null for a null name or none. */
Class * GetDisplayDriver(const char * driverName);

/* A driver's name, or null (a null class too). */
const char * DisplayDriverName(Class * driver);

/* Registers PixelFormat, Resolution, DisplayDriver, GetDisplayDriver and the functions of
   graphics/pixelFormat.h into `module`, and Display with its flag and option types
   (graphics/display.h). */
bool RegisterDisplayModule(Module * module);

}  // namespace zovra::gfx
