/* The GDI driver's surfaces: a context to draw text on, clipped to the surface, and the
 * frame-buffer driver for every pixel.
 *
 * A surface on a display draws through the display's memory context (the screen's when the
 * display has no section), one on a bitmap through the bitmap's. The clip region always matches
 * the frame-buffer box, except that Clip to a box one pixel wide or high gives GDI an empty region.
 */
#include <climits>

#include "graphics/bitmap.h"
#include "graphics/display.h"
#include "graphics/gdiDriver.h"
#include "object/memory/memory.h"

namespace zovra::gfx {

namespace {

// Saturates a 64-bit coordinate to the int range, so a box near the limits placed at an offset
// reaches GDI as the limit instead of a wrapped value; for example INT_MAX + 1 stays INT_MAX.
int Clamped(int64 v) { return (int)std::max<int64>(INT_MIN, std::min<int64>(INT_MAX, v)); }

/* The region of `box` (inclusive) placed at `offset`. */
HRGN BoxRegion(const Box & box, Point offset) {
  // Boxes are inclusive but GDI rectangles exclude their right and bottom edges, hence the + 1.
  // For example, box (0,0)-(9,4) at offset (5,5) gives the rectangle (5,5,15,10), ten by five
  // pixels; the sums are taken in 64 bits before clamping.
  return CreateRectRgn(Clamped((int64)box.left + offset.x), Clamped((int64)box.top + offset.y),
                       Clamped((int64)box.right + offset.x + 1), Clamped((int64)box.bottom + offset.y + 1));
}

/* The record and the clip region common to display and bitmap surfaces, once the frame-buffer
   driver has given the surface its box. */
void ClipToSurface(Instance * surface, HDC hdc, int x, int y) {
  SurfaceData * s = Surface::Of(surface);
  GDISurface * r = GDI_SurfaceRecord(surface);
  r->hdc = hdc;
  // The offset set here is what BoxRegion, Clip and WriteText add to surface coordinates to reach
  // the context's coordinates.
  s->offset = {x, y};
  // The region covers the box the frame-buffer driver chose; Clip reselects it when a user clip is
  // dropped, and ReleaseSurface deletes it.
  r->clipRegion = BoxRegion(s->box, s->offset);
  // Without a context (a bitmap this driver did not allocate, or a system without a screen
  // context), the region is kept but selected nowhere.
  if (r->clipRegion && hdc) SelectClipRgn(hdc, r->clipRegion);
}

bool NewRecord(Instance * surface) {
  SurfaceData * s = Surface::Of(surface);
  // The record is zero-filled, so the context, both regions and the text colour start null or
  // zero; an existing record is reused. A failed allocation makes the slot refuse the surface.
  if (!s->driverData) s->driverData = eSystem_New0(sizeof(GDISurface));
  return s->driverData != nullptr;
}

}  // namespace

static bool GDI_GetSurface(Instance * display, Instance * surface, int x, int y, Box * clip) {
  // The record must exist before the frame-buffer slot runs: GDISurface extends LFBSurface, so
  // that slot fills its own fields at the front of this same block.
  if (!surface || !NewRecord(surface)) return false;
  if (!DisplayDriver::GetSurface(GDI_Lfb(), display, surface, x, y, clip)) return false;
  GDIDisplay * d = GDI_DisplayRecord(display);
  GDISystem * system = GDI_SystemRecord(Surface::Of(surface)->displaySystem);
  // The display's memory context comes first. A display without a section falls back to the screen
  // context, on which WriteText measures but never draws; with neither, hdc is null and GDI calls
  // are skipped.
  HDC hdc = d && d->memoryDC ? d->memoryDC : system ? system->hdc : nullptr;
  ClipToSurface(surface, hdc, x, y);
  if (hdc) {
    // The DC brush starts black and the DC pen white until SetBackground gives both the background
    // colour.
    SetDCBrushColor(hdc, 0);
    SetDCPenColor(hdc, 0xFFFFFF);
  }
  return true;
}

static bool GDI_GetBitmapSurface(Instance * system, Instance * surface, Instance * bitmap, int x, int y, Box * clip) {
  if (!surface || !bitmap || !NewRecord(surface)) return false;
  if (!DisplayDriver::GetBitmapSurface(GDI_Lfb(), system, surface, bitmap, x, y, clip)) return false;
  // driverData is read as a GDIBitmap, and a null one leaves the surface without a context:
  // frame-buffer drawing still works, but GDI text does nothing.
  const auto * b = static_cast<const GDIBitmap *>(Bitmap::Of(bitmap)->driverData);
  ClipToSurface(surface, b ? b->memoryDC : nullptr, x, y);
  return true;
}

static void GDI_ReleaseSurface(Instance * display, Instance * surface) {
  if (GDISurface * r = GDI_SurfaceRecord(surface)) {
    // Each region is unselected before deletion, which leaves the display's memory or screen
    // context, shared by later surfaces, without a clip.
    for (HRGN * region : {&r->clipRegion, &r->userClipRegion})
      if (*region) {
        if (r->hdc) SelectClipRgn(r->hdc, nullptr);
        DeleteObject(*region);
        *region = nullptr;
      }
  }
  DisplayDriver::ReleaseSurface(GDI_Lfb(), display, surface);
  // Cleared after the frame-buffer release, so the next GetSurface on this instance allocates a
  // fresh zero-filled record through NewRecord.
  Surface::Of(surface)->driverData = nullptr;
}

static void GDI_Clip(Instance *, Instance * surface, Box * box) {
  GDISurface * r = GDI_SurfaceRecord(surface);
  if (!r) return;
  SurfaceData * s = Surface::Of(surface);
  HRGN region = nullptr;
  if (box) {
    Box clipped = *box;
    // The request is cut to the unclipped box, so a user clip only narrows the surface; s->box
    // follows it, so frame-buffer drawing clips the same way.
    clipped.Clip(&s->unclippedBox);
    s->box = clipped;
    /* A box one pixel wide or high counts as empty for GDI. */
    if (clipped.right > clipped.left && clipped.bottom > clipped.top)
      region = BoxRegion(clipped, s->offset);
    else
      region = CreateRectRgn(0, 0, 0, 0);
    // Even the empty region is selected, so GDI text draws nothing when the box has no interior.
    if (region && r->hdc) SelectClipRgn(r->hdc, region);
  } else if (r->userClipRegion) {
    // With no box, a user clip is dropped: the full box and the surface's own region return.
    // Without a user clip this call changes nothing.
    s->box = s->unclippedBox;
    if (r->hdc) SelectClipRgn(r->hdc, r->clipRegion);
  }
  // The previous user region is deleted and replaced by the new one, or by null when the box is
  // null; GDI keeps its own copy of whatever region is selected.
  if (r->userClipRegion) DeleteObject(r->userClipRegion);
  r->userClipRegion = region;
}

static void GDI_SetForeground(Instance * display, Instance * surface, ColorAlpha color) {
  DisplayDriver::SetForeground(GDI_Lfb(), display, surface, color);
  if (GDISurface * r = GDI_SurfaceRecord(surface)) {
    // Kept with red and blue exchanged and alpha dropped; for example 0xFF112233 becomes
    // 0x00332211.
    r->textColor = ToColorRef(color);
    if (r->hdc) SetTextColor(r->hdc, r->textColor);
  }
}

/* On an 8-bit target GDI's background is the palette entry the frame-buffer driver draws, so that
   opaque text and areas show the same colour. */
static void GDI_SetBackground(Instance * display, Instance * surface, ColorAlpha color) {
  DisplayDriver::SetBackground(GDI_Lfb(), display, surface, color);
  GDISurface * r = GDI_SurfaceRecord(surface);
  // Alpha-blended displays take no GDI text, so GDI's colours are left alone there; the
  // frame-buffer driver records the colour in every case.
  if (!r || !r->hdc || GDI_IsAlphaBlended(display)) return;
  const BitmapData * target = r->bitmap ? Bitmap::Of(r->bitmap) : nullptr;
  if (target && target->pixelFormat == PixelFormat::pixelFormat8 && target->palette) {
    const GDIDisplay * d = GDI_DisplayRecord(display);
    const byte * lookup = d ? d->rgbLookup : DefaultRgbLookup();
    // The colour is reduced to 555 and mapped through the display's lookup (the default lookup
    // when there is no display record) to an index. GDI then gets that palette entry, the exact
    // colour the frame-buffer driver's pixels show.
    color = target->palette[lookup[To555(ColorOf(color))]];
  }
  const COLORREF ref = ToColorRef(color);
  // Background, DC brush and DC pen all take the same colour, so opaque text backgrounds match the
  // areas the frame-buffer driver fills.
  SetBkColor(r->hdc, ref);
  SetDCBrushColor(r->hdc, ref);
  SetDCPenColor(r->hdc, ref);
}

static void GDI_TextOpacity(Instance * display, Instance * surface, bool opaque) {
  DisplayDriver::TextOpacity(GDI_Lfb(), display, surface, opaque);
  GDISurface * r = GDI_SurfaceRecord(surface);
  // GDI's background mode follows the opacity except on alpha-blended displays, whose text is
  // drawn the frame-buffer way.
  if (r && r->hdc && !GDI_IsAlphaBlended(display)) SetBkMode(r->hdc, opaque ? OPAQUE : TRANSPARENT);
}

/* Pixels are not read back through GDI surfaces. */
static ColorAlpha GDI_GetPixel(Instance *, Instance *, int, int) { return 0; }
static void GDI_DrawingChar(Instance *, Instance *, char) {}

// This slot and those below hand the work straight to the frame-buffer driver, which writes into
// the bitmap's picture in memory.
static void GDI_LineStipple(Instance * display, Instance * surface, uint pattern) {
  DisplayDriver::LineStipple(GDI_Lfb(), display, surface, pattern);
}
static void GDI_PutPixel(Instance * display, Instance * surface, int x, int y) {
  DisplayDriver::PutPixel(GDI_Lfb(), display, surface, x, y);
}
static void GDI_DrawLine(Instance * display, Instance * surface, int x1, int y1, int x2, int y2) {
  DisplayDriver::DrawLine(GDI_Lfb(), display, surface, x1, y1, x2, y2);
}
static void GDI_Rectangle(Instance * display, Instance * surface, int x1, int y1, int x2, int y2) {
  DisplayDriver::Rectangle(GDI_Lfb(), display, surface, x1, y1, x2, y2);
}
static void GDI_Area(Instance * display, Instance * surface, int x1, int y1, int x2, int y2) {
  DisplayDriver::Area(GDI_Lfb(), display, surface, x1, y1, x2, y2);
}
static void GDI_Clear(Instance * display, Instance * surface, ClearType type) {
  DisplayDriver::Clear(GDI_Lfb(), display, surface, type);
}
static void GDI_Blit(Instance * display, Instance * surface, Instance * src, int dx, int dy, int sx, int sy, int w,
                     int h) {
  DisplayDriver::Blit(GDI_Lfb(), display, surface, src, dx, dy, sx, sy, w, h);
}
static void GDI_Stretch(Instance * display, Instance * surface, Instance * src, int dx, int dy, int sx, int sy, int w,
                        int h, int sw, int sh) {
  DisplayDriver::Stretch(GDI_Lfb(), display, surface, src, dx, dy, sx, sy, w, h, sw, sh);
}
static void GDI_Filter(Instance * display, Instance * surface, Instance * src, int dx, int dy, int sx, int sy, int w,
                       int h, int sw, int sh) {
  DisplayDriver::Filter(GDI_Lfb(), display, surface, src, dx, dy, sx, sy, w, h, sw, sh);
}

void DescribeGDISurfaceSlots(ClassBuilder<GDIDisplayDriver> & c) {
  c.Override(DisplayDriver::GetSurface, GDI_GetSurface);
  c.Override(DisplayDriver::GetBitmapSurface, GDI_GetBitmapSurface);
  c.Override(DisplayDriver::ReleaseSurface, GDI_ReleaseSurface);
  c.Override(DisplayDriver::Clip, GDI_Clip);
  c.Override(DisplayDriver::SetForeground, GDI_SetForeground);
  c.Override(DisplayDriver::SetBackground, GDI_SetBackground);
  c.Override(DisplayDriver::TextOpacity, GDI_TextOpacity);
  c.Override(DisplayDriver::GetPixel, GDI_GetPixel);
  c.Override(DisplayDriver::DrawingChar, GDI_DrawingChar);
  c.Override(DisplayDriver::LineStipple, GDI_LineStipple);
  c.Override(DisplayDriver::PutPixel, GDI_PutPixel);
  c.Override(DisplayDriver::DrawLine, GDI_DrawLine);
  c.Override(DisplayDriver::Rectangle, GDI_Rectangle);
  c.Override(DisplayDriver::Area, GDI_Area);
  c.Override(DisplayDriver::Clear, GDI_Clear);
  c.Override(DisplayDriver::Blit, GDI_Blit);
  c.Override(DisplayDriver::Stretch, GDI_Stretch);
  c.Override(DisplayDriver::Filter, GDI_Filter);
  // The DI variants share the same pass-through functions as Blit, Stretch and Filter.
  c.Override(DisplayDriver::BlitDI, GDI_Blit);
  c.Override(DisplayDriver::StretchDI, GDI_Stretch);
  c.Override(DisplayDriver::FilterDI, GDI_Filter);
}

}  // namespace zovra::gfx
