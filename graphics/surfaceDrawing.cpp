/* The surface operations that go to the driver: each calls the driver's slot of the same role
 * with the surface's display (null on a bitmap) and the surface.
 */
#include "graphics/bitmap.h"
#include "graphics/display.h"
#include "graphics/lfbDriver.h"
#include "graphics/surface.h"

namespace zovra::gfx {

// Short access to the surface record of `self`.
static SurfaceData * S(Instance * self) { return Surface::Of(self); }

void Surface_PutPixel(Instance * self, int x, int y) {
  // Each forwarder does nothing when the surface has no driver. GetPixel then returns 0.
  if (S(self)->driver) DisplayDriver::PutPixel(S(self)->driver, S(self)->display, self, x, y);
}
ColorAlpha Surface_GetPixel(Instance * self, int x, int y) {
  return S(self)->driver ? DisplayDriver::GetPixel(S(self)->driver, S(self)->display, self, x, y) : 0;
}
void Surface_DrawLine(Instance * self, int x1, int y1, int x2, int y2) {
  if (S(self)->driver) DisplayDriver::DrawLine(S(self)->driver, S(self)->display, self, x1, y1, x2, y2);
}
// Horizontal and vertical lines have no slot of their own and are drawn as lines with equal ends.
void Surface_HLine(Instance * self, int x1, int x2, int y) { Surface_DrawLine(self, x1, y, x2, y); }
void Surface_VLine(Instance * self, int y1, int y2, int x) { Surface_DrawLine(self, x, y1, x, y2); }
void Surface_Rectangle(Instance * self, int x1, int y1, int x2, int y2) {
  if (S(self)->driver) DisplayDriver::Rectangle(S(self)->driver, S(self)->display, self, x1, y1, x2, y2);
}
void Surface_Area(Instance * self, int x1, int y1, int x2, int y2) {
  if (S(self)->driver) DisplayDriver::Area(S(self)->driver, S(self)->display, self, x1, y1, x2, y2);
}
void Surface_Clear(Instance * self, ClearType type) {
  if (S(self)->driver) DisplayDriver::Clear(S(self)->driver, S(self)->display, self, type);
}

enum class Route { own, deviceIndependent, none };

/* Which slot draws `src`: its driver's own when that is the surface's, the DI one for a memory
   bitmap, none for a bitmap made device-dependent by another driver. */
static Route RouteOf(Instance * self, Instance * src) {
  // A null source, or a surface with no driver, draws nothing.
  if (!src || !S(self)->driver) return Route::none;
  Class * driver = Bitmap::Of(src)->driver;
  if (driver == S(self)->driver) return Route::own;
  // A bitmap with no driver, or one owned by the frame-buffer driver, is drawn through the
  // driver's DI slot. A bitmap owned by any other driver is not drawn.
  if (!driver || driver == GetLFBDriver()) return Route::deviceIndependent;
  return Route::none;
}

void Surface_Blit(Instance * self, Instance * src, int dx, int dy, int sx, int sy, int w, int h) {
  const Route route = RouteOf(self, src);
  if (route == Route::none) return;
  // Both slots have the same signature, so a reference to the chosen one is called the same way.
  auto & slot = route == Route::own ? DisplayDriver::Blit : DisplayDriver::BlitDI;
  slot(S(self)->driver, S(self)->display, self, src, dx, dy, sx, sy, w, h);
}
void Surface_Stretch(Instance * self, Instance * src, int dx, int dy, int sx, int sy, int w, int h, int sw, int sh) {
  const Route route = RouteOf(self, src);
  if (route == Route::none) return;
  auto & slot = route == Route::own ? DisplayDriver::Stretch : DisplayDriver::StretchDI;
  slot(S(self)->driver, S(self)->display, self, src, dx, dy, sx, sy, w, h, sw, sh);
}
void Surface_Filter(Instance * self, Instance * src, int dx, int dy, int sx, int sy, int w, int h, int sw, int sh) {
  const Route route = RouteOf(self, src);
  if (route == Route::none) return;
  auto & slot = route == Route::own ? DisplayDriver::Filter : DisplayDriver::FilterDI;
  slot(S(self)->driver, S(self)->display, self, src, dx, dy, sx, sy, w, h, sw, sh);
}

void Surface_WriteText(Instance * self, int x, int y, const char * text, int len) {
  if (text && S(self)->driver) DisplayDriver::WriteText(S(self)->driver, S(self)->display, self, x, y, text, len);
}
void Surface_TextExtent(Instance * self, const char * text, int len, int * width, int * height) {
  if (S(self)->driver) DisplayDriver::TextExtent(S(self)->driver, S(self)->display, self, text, len, width, height);
}
void Surface_TextFont(Instance * self, Font font) {
  // Null and the current font are ignored. The font is stored even when there is no driver to
  // tell.
  if (!font || font == S(self)->font) return;
  if (S(self)->driver) DisplayDriver::TextFont(S(self)->driver, S(self)->display, self, font);
  S(self)->font = font;
}
void Surface_TextOpacity(Instance * self, bool opaque) {
  // Stored first, so the getters reflect the value even without a driver. Unlike TextFont, an
  // unchanged value still reaches the driver.
  S(self)->textOpacity = opaque;
  if (S(self)->driver) DisplayDriver::TextOpacity(S(self)->driver, S(self)->display, self, opaque);
}
void Surface_DrawingChar(Instance * self, unsigned char value) {
  // The drawing character and stipple are not kept on the surface record, only passed to the
  // driver, which is why their properties have no getter.
  if (S(self)->driver) DisplayDriver::DrawingChar(S(self)->driver, S(self)->display, self, (char)value);
}
void Surface_LineStipple(Instance * self, uint pattern) {
  if (S(self)->driver) DisplayDriver::LineStipple(S(self)->driver, S(self)->display, self, pattern);
}
void Surface_SetForeground(Instance * self, ColorAlpha color) {
  // The value is stored before the driver is told, and the getters read it from the record.
  S(self)->foreground = color;
  if (S(self)->driver) DisplayDriver::SetForeground(S(self)->driver, S(self)->display, self, color);
}
void Surface_SetBackground(Instance * self, ColorAlpha color) {
  S(self)->background = color;
  if (S(self)->driver) DisplayDriver::SetBackground(S(self)->driver, S(self)->display, self, color);
}
void Surface_SetBlitTint(Instance * self, ColorAlpha color) {
  S(self)->blitTint = color;
  if (S(self)->driver) DisplayDriver::SetBlitTint(S(self)->driver, S(self)->display, self, color);
}
void Surface_Clip(Instance * self, const Box * box) {
  // The driver receives a pointer to a local copy, not the caller's box. A null box is passed on
  // as null.
  Box copy = box ? *box : Box{};
  if (S(self)->driver) DisplayDriver::Clip(S(self)->driver, S(self)->display, self, box ? &copy : nullptr);
}
// These convert the stored colour with ColorOf and do not ask the driver.
Color Surface_GetForeground(Instance * self) { return ColorOf(S(self)->foreground); }
Color Surface_GetBackground(Instance * self) { return ColorOf(S(self)->background); }
void Surface_GetSize(Instance * self, int * width, int * height) {
  // A null output pointer is skipped.
  if (width) *width = S(self)->width;
  if (height) *height = S(self)->height;
}
void Surface_GetBox(Instance * self, Box * value) {
  *value = S(self)->box;
  Instance * display = S(self)->display;
  Instance * system = display ? Display::Of(display)->displaySystem : nullptr;
  // On a display of character cells, the box is turned into pixels. Columns 0 to 79 become 0 to
  // 632, and rows are multiplied by 16. The products are taken in int64 before being cut back to
  // int.
  if (system && (DisplaySystem::Of(system)->flags & displayText)) {
    /* Cells of 8 x 16 pixels. */
    value->left = (int)((int64)value->left * 8);
    value->right = (int)((int64)value->right * 8);
    value->top = (int)((int64)value->top * 16);
    value->bottom = (int)((int64)value->bottom * 16);
  }
}

}  // namespace zovra::gfx
