/* The frame-buffer driver's system, display, palette, surface and font slots.
 */
#include <cstring>
#include <mutex>

#include "graphics/bitmap.h"
#include "graphics/display.h"
#include "graphics/lfbDriver.h"
#include "graphics/lfbRecords.h"
#include "object/memory/memory.h"
#include "object/registry/registry.h"

namespace zovra::gfx {

namespace {

/* Built once, on first use: a display may need it before any system was made. */
byte defaultRgbLookup[rgbLookupSize];

// Fills the 555 lookup for the default palette: each colour-cube entry from 16 to 231 claims every
// 555 cell from 2 below to 4 above its own red, green and blue, clamped to 0..31, and the exact
// greys are then written over that. Cells that no entry reaches keep 0 from the static array's
// zero start.
void BuildDefaultRgbLookup() {
  const ColorAlpha * palette = GetDefaultPalette();
  for (int i = 16; i <= 231; i++) { /* the colour cube; a later entry overwrites */
    const Color555 c = To555(ColorOf(palette[i]));
    const int r = (c >> 10) & 31, g = (c >> 5) & 31, b = c & 31;
    // The window is lopsided, so r = 30 covers 28..31 and r = 0 covers 0..4; since later entries
    // overwrite, each cell ends with the highest cube index whose window reaches it.
    for (int rr = std::max(r - 2, 0); rr <= std::min(r + 4, 31); rr++)
      for (int gg = std::max(g - 2, 0); gg <= std::min(g + 4, 31); gg++)
        for (int bb = std::max(b - 2, 0); bb <= std::min(b + 4, 31); bb++)
          defaultRgbLookup[(rr << 10) | (gg << 5) | bb] = (byte)i;
  }
  // The greys run after the cube and set only their exact 555 cell, so they win there but leave
  // nearby cells to the cube.
  for (int i = 232; i <= 245; i++) defaultRgbLookup[To555(ColorOf(palette[i]))] = (byte)i; /* the greys */
}

// Null for a null display, and also while the display has no record yet.
LFBDisplay * RecordOf(Instance * display) {
  return display ? static_cast<LFBDisplay *>(Display::Of(display)->driverData) : nullptr;
}
// Returns the record with no test of its own; it is null until PrepareSurface runs and again after
// LFB_ReleaseSurface.
LFBSurface * SurfaceRecord(Instance * surface) { return static_cast<LFBSurface *>(Surface::Of(surface)->driverData); }

/* An 8-bit display's record, for the palette lookups. */
BitmapData * BackBuffer(LFBDisplay * d) { return d && d->bitmap ? Bitmap::Of(d->bitmap) : nullptr; }

// False for a null bitmap, so a surface with no bitmap keeps pixel coordinates.
bool IsTextTarget(Instance * bitmap) {
  return bitmap && Bitmap::Of(bitmap)->pixelFormat == PixelFormat::pixelFormatText;
}

}  // namespace

// std::call_once builds the table exactly once, even when two threads ask at the same time; later
// calls only return it.
const byte * DefaultRgbLookup() {
  static std::once_flag built;
  std::call_once(built, BuildDefaultRgbLookup);
  return defaultRgbLookup;
}

// Builds the default lookup here as well, so that LFB_SetPalette can copy it later without a
// first-time build. Always succeeds.
static bool LFB_CreateDisplaySystem(Instance * system) {
  DefaultRgbLookup();
  DisplaySystemData * s = DisplaySystem::Of(system);
  s->flags |= displayMemBackBuffer;
  /* Loaders convert to the system's format: 888 keeps colour and alpha. */
  s->pixelFormat = PixelFormat::pixelFormat888;
  return true;
}
static void LFB_DestroyDisplaySystem(Instance *) {}

/* A new palette holding a copy of the default one; null when memory cannot be had. */
static ColorAlpha * NewDefaultPalette() {
  auto * palette = static_cast<ColorAlpha *>(eSystem_New(paletteBytes));
  if (palette) memcpy(palette, GetDefaultPalette(), paletteBytes);
  return palette;
}

// Frees the back buffer's pixels, drops the reference LFB_CreateDisplay took on its bitmap, then
// frees the record; only self-managed records come here.
static void FreeSelfManaged(LFBDisplay * d) {
  if (d->bitmap) {
    BitmapData * b = Bitmap::Of(d->bitmap);
    eSystem_Delete(b->picture);
    b->picture = nullptr;
    zovra::com::eInstance_DecRef(d->bitmap);
  }
  eSystem_Delete(d);
}

// A record already in driverData is used as it is; otherwise a zeroed record is made with its own
// 888 back-buffer bitmap and marked selfManaged. Either way the back buffer gets a new copy of the
// default palette, and false means that copy could not be had.
static bool LFB_CreateDisplay(Instance * display) {
  DisplayData * dd = Display::Of(display);
  LFBDisplay * d = static_cast<LFBDisplay *>(dd->driverData);
  if (!d) {
    d = static_cast<LFBDisplay *>(eSystem_New0(sizeof(LFBDisplay)));
    Instance * bitmap = d ? Bitmap::New() : nullptr;
    // If either the record or the bitmap cannot be made, the record is freed and driverData stays
    // empty.
    if (!bitmap) {
      eSystem_Delete(d);
      return false;
    }
    // This reference keeps the bitmap alive for the record until FreeSelfManaged drops it.
    zovra::com::eInstance_IncRef(bitmap);
    d->bitmap = bitmap;
    d->selfManaged = true;
    Bitmap::Of(bitmap)->pixelFormat = PixelFormat::pixelFormat888; /* the system's format */
    dd->driverData = d;
  }
  BitmapData * b = BackBuffer(d);
  b->palette = NewDefaultPalette();
  return b->palette != nullptr;
}

// Frees the back buffer's palette; the record and its bitmap are freed only when this driver made
// them, and driverData is then cleared, so a second call returns at once.
static void LFB_DestroyDisplay(Instance * display) {
  LFBDisplay * d = RecordOf(display);
  if (!d) return;
  if (BitmapData * b = BackBuffer(d)) {
    eSystem_Delete(b->palette);
    b->palette = nullptr;
  }
  if (d->selfManaged) {
    FreeSelfManaged(d);
    Display::Of(display)->driverData = nullptr;
  }
}

// A self-managed back buffer is resized to 4 bytes a pixel with a stride of one row, and negative
// sizes count as 0: 640 x 480 gives 1,228,800 bytes, stride 640 and size 307,200. For a record
// made elsewhere only width, height and size change, using its existing stride.
static bool LFB_DisplaySize(Instance * display, int width, int height) {
  LFBDisplay * d = RecordOf(display);
  BitmapData * b = BackBuffer(d);
  if (!b) return false;
  if (d->selfManaged) {
    const uint64 bytes = (uint64)(width > 0 ? width : 0) * (uint64)(height > 0 ? height : 0) * 4;
    // The limit is tested on the 64-bit product, before it is narrowed to uint for the allocator.
    if (bytes > maxPictureBytes) return false;
    byte * picture = static_cast<byte *>(eSystem_Renew(b->picture, (uint)bytes));
    // A request for 0 bytes is accepted even when it yields null, which leaves the back buffer
    // with no picture.
    if (!picture && bytes) return false; /* the back buffer stays as it was */
    b->picture = picture;
    b->stride = (uint)(width > 0 ? width : 0);
    b->sizeBytes = (uint)bytes;
  }
  b->width = width;
  b->height = height;
  b->size = (uint)((uint64)(height > 0 ? height : 0) * b->stride);
  return true;
}

static void LFB_DisplayPosition(Instance * display, int x, int y) {
  if (LFBDisplay * d = RecordOf(display)) {
    d->x = x;
    d->y = y;
  }
}

// Does nothing without a callback. With no box given it passes a box from (0, 0) to the display's
// width and height.
static void LFB_Update(Instance * display, Box * box) {
  LFBDisplay * d = RecordOf(display);
  if (!d || !d->displayCallback) return;
  Box whole{0, 0, Display::Of(display)->width, Display::Of(display)->height};
  d->displayCallback(display, box ? box : &whole);
}

// With colorMatch and a palette, the 555 lookup is rebuilt by BestColorMatch against that palette;
// with colorMatch and no palette, the system record's palette (or the default) is used with the
// default lookup. Without colorMatch the lookup and light table are left alone, and only the back
// buffer's palette is replaced (by the default when palette is null).
static void LFB_SetPalette(Instance * display, ColorAlpha * palette, bool colorMatch) {
  LFBDisplay * d = RecordOf(display);
  if (!d) return;
  const ColorAlpha * used = palette;
  if (colorMatch && palette) {
    // Every 555 index is turned back into a colour and matched once.
    for (uint i = 0; i < rgbLookupSize; i++)
      d->rgbLookup[i] = (byte)BestColorMatch(palette, 1, 255, From555((Color555)i));
  } else if (colorMatch) {
    Instance * system = Display::Of(display)->displaySystem;
    const auto * record = system ? static_cast<const LFBSystem *>(DisplaySystem::Of(system)->driverData) : nullptr;
    used = record && record->palette ? record->palette : GetDefaultPalette();
    memcpy(d->rgbLookup, DefaultRgbLookup(), rgbLookupSize);
  }
  if (!used) used = GetDefaultPalette();
  // Entry j at step k is its colour scaled by k / 2^lightShift, then mapped through rgbLookup, so
  // k = 0 gives the lookup's cell for black.
  if (colorMatch)
    for (int j = 0; j < 256; j++)
      for (int k = 0; k < lightSteps; k++) {
        const Color c = used[j];
        d->lightTable[j][k] = d->rgbLookup[To555(
            MakeColor((RedOf(c) * k) >> lightShift, (GreenOf(c) * k) >> lightShift, (BlueOf(c) * k) >> lightShift))];
      }
  BitmapData * b = BackBuffer(d);
  if (b && b->palette) memcpy(b->palette, used, paletteBytes);
}

// Alpha bitmaps are kept as they are for blending; any other bitmap is converted to the system's
// format, and on failure its picture is freed.
static bool LFB_MakeDDBitmap(Instance * system, Instance * bitmap, bool) {
  if (!system || !bitmap) return false;
  if (Bitmap::Of(bitmap)->pixelFormat == PixelFormat::pixelFormatAlpha) return true;
  if (LFB_ConvertBitmap(system, bitmap, DisplaySystem::Of(system)->pixelFormat, nullptr)) return true;
  LFB_FreePicture(Bitmap::Of(bitmap));
  return false;
}

/* Gives the surface its record on `bitmap`, with its origin and box (in cells on a text target). */
static bool PrepareSurface(Instance * surface, Instance * bitmap, int x, int y, const Box * clip) {
  SurfaceData * s = Surface::Of(surface);
  // The zeroed record is kept and reused when the surface is prepared again, so stipple and font
  // start at zero or null only on the first preparation.
  if (!s->driverData) s->driverData = eSystem_New0(sizeof(LFBSurface));
  if (!s->driverData) return false;
  LFBSurface * r = SurfaceRecord(surface);
  r->bitmap = bitmap;
  s->offset = {x, y};
  // With no clip the box covers the whole surface, with right and bottom inclusive.
  s->box = clip ? *clip : Box{0, 0, s->width - 1, s->height - 1};
  // Text targets work in 8 x 16 cells: an offset of (20, 35) becomes (2, 2), and a right edge of
  // 639 becomes 79.
  if (IsTextTarget(bitmap)) {
    s->offset = {x / 8, y / 16};
    s->box = {s->box.left / 8, s->box.top / 16, s->box.right / 8, s->box.bottom / 16};
  }
  // LFB_Clip restores this box, or intersects with it, so a later clip can never widen past it.
  s->unclippedBox = s->box;
  r->drawingChar = cellDrawingChar;
  return true;
}

// Draws on the display's back buffer; with no record the surface is prepared with a null bitmap.
static bool LFB_GetSurface(Instance * display, Instance * surface, int x, int y, Box * clip) {
  LFBDisplay * d = RecordOf(display);
  return PrepareSurface(surface, d ? d->bitmap : nullptr, x, y, clip);
}
static bool LFB_GetBitmapSurface(Instance *, Instance * surface, Instance * bitmap, int x, int y, Box * clip) {
  return PrepareSurface(surface, bitmap, x, y, clip);
}
// Clearing driverData makes the next PrepareSurface allocate a fresh record.
static void LFB_ReleaseSurface(Instance *, Instance * surface) {
  eSystem_Delete(Surface::Of(surface)->driverData);
  Surface::Of(surface)->driverData = nullptr;
}

// A null box restores the prepared box. Any other box is turned into cells on a text target and
// cut to the prepared box before it is used.
static void LFB_Clip(Instance *, Instance * surface, Box * box) {
  SurfaceData * s = Surface::Of(surface);
  if (!box) {
    s->box = s->unclippedBox;
    return;
  }
  Box copy = *box;
  LFBSurface * r = SurfaceRecord(surface);
  if (r && IsTextTarget(r->bitmap)) copy = {copy.left / 8, copy.top / 16, copy.right / 8, copy.bottom / 16};
  copy.Clip(&s->unclippedBox);
  s->box = copy;
}

static void LFB_LineStipple(Instance *, Instance * surface, uint pattern) {
  // Only the low 16 bits of the pattern are kept.
  if (LFBSurface * r = SurfaceRecord(surface)) r->stipple = (uint16)pattern;
}
static void LFB_DrawingChar(Instance *, Instance * surface, char c) {
  if (LFBSurface * r = SurfaceRecord(surface)) r->drawingChar = (byte)c;
}
static void LFB_TextFont(Instance *, Instance * surface, Font font) {
  if (LFBSurface * r = SurfaceRecord(surface)) r->font = font;
}
static void LFB_TextOpacity(Instance *, Instance *, bool) {}

/* The driver makes no fonts and reads no other driver's: any font measures as none. */
static void LFB_FontExtent(Instance * system, Font, const char *, int len, int * width, int * height) {
  // On a text system every character is one 8 x 16 cell, so len 10 measures 80 x 16; on any other
  // system, or for len of 0 or less, both results are 0.
  const bool cells = system && (DisplaySystem::Of(system)->flags & displayText);
  if (width) *width = cells && len > 0 ? (int)((int64)len * 8) : 0;
  if (height) *height = cells && len > 0 ? 16 : 0;
}
static void LFB_TextExtent(Instance *, Instance * surface, const char * text, int len, int * width, int * height) {
  // A surface with no record measures with a null font.
  LFBSurface * r = SurfaceRecord(surface);
  LFB_FontExtent(Surface::Of(surface)->displaySystem, r ? r->font : nullptr, text, len, width, height);
}

void DescribeLFBDisplaySlots(ClassBuilder<LFBDisplayDriver> & c) {
  c.Override(DisplayDriver::CreateDisplaySystem, LFB_CreateDisplaySystem);
  c.Override(DisplayDriver::DestroyDisplaySystem, LFB_DestroyDisplaySystem);
  c.Override(DisplayDriver::CreateDisplay, LFB_CreateDisplay);
  c.Override(DisplayDriver::DestroyDisplay, LFB_DestroyDisplay);
  c.Override(DisplayDriver::DisplaySize, LFB_DisplaySize);
  c.Override(DisplayDriver::DisplayPosition, LFB_DisplayPosition);
  c.Override(DisplayDriver::SetPalette, LFB_SetPalette);
  c.Override(DisplayDriver::Update, LFB_Update);
  c.Override(DisplayDriver::MakeDDBitmap, LFB_MakeDDBitmap);
  c.Override(DisplayDriver::GetSurface, LFB_GetSurface);
  c.Override(DisplayDriver::GetBitmapSurface, LFB_GetBitmapSurface);
  c.Override(DisplayDriver::ReleaseSurface, LFB_ReleaseSurface);
  c.Override(DisplayDriver::Clip, LFB_Clip);
  c.Override(DisplayDriver::SetForeground, LFB_SetForeground);
  c.Override(DisplayDriver::SetBackground, LFB_SetBackground);
  c.Override(DisplayDriver::LineStipple, LFB_LineStipple);
  c.Override(DisplayDriver::GetPixel, LFB_GetPixel);
  c.Override(DisplayDriver::PutPixel, LFB_PutPixel);
  c.Override(DisplayDriver::DrawLine, LFB_DrawLine);
  c.Override(DisplayDriver::Rectangle, LFB_Rectangle);
  c.Override(DisplayDriver::Area, LFB_Area);
  c.Override(DisplayDriver::Clear, LFB_Clear);
  c.Override(DisplayDriver::TextFont, LFB_TextFont);
  c.Override(DisplayDriver::TextOpacity, LFB_TextOpacity);
  c.Override(DisplayDriver::WriteText, LFB_WriteText);
  c.Override(DisplayDriver::TextExtent, LFB_TextExtent);
  c.Override(DisplayDriver::FontExtent, LFB_FontExtent);
  c.Override(DisplayDriver::DrawingChar, LFB_DrawingChar);
}

/* ---- The records' registration ---- */

namespace {
struct LFBDisplayRecordClass : RuntimeClass<LFBDisplayRecordClass> {
  static constexpr ClassDeclaration declaration{"zovra::gfx::drivers::LFBDisplay", "", noHeadClass, publicAccess};
  using Data = LFBDisplay;
};
struct LFBSurfaceRecordClass : RuntimeClass<LFBSurfaceRecordClass> {
  static constexpr ClassDeclaration declaration{"zovra::gfx::drivers::LFBSurface", "", noHeadClass, publicAccess};
  using Data = LFBSurface;
};
struct LFBSystemRecordClass : RuntimeClass<LFBSystemRecordClass> {
  static constexpr ClassDeclaration declaration{"zovra::gfx::drivers::LFBSystem", "", noHeadClass, publicAccess};
  using Data = LFBSystem;
};
/* The driver's font; it never makes one. */
struct FontRecordClass : RuntimeClass<FontRecordClass> {
  static constexpr ClassDeclaration declaration{"zovra::gfx::drivers::Font", "", noHeadClass, publicAccess};
  struct Data {};
};
struct GlyphInfo {
  int ax, ay, x, y, w, h, left, top, bx, by, glyphNo;
  float scale;
};
struct GlyphInfoClass : RuntimeClass<GlyphInfoClass> {
  static constexpr ClassDeclaration declaration{"zovra::gfx::drivers::GlyphInfo", "", structClass, publicAccess};
  using Data = GlyphInfo;
  static void Describe(ClassBuilder<GlyphInfoClass> & c) {
    c.Member("ax", "int", &GlyphInfo::ax);
    c.Member("ay", "int", &GlyphInfo::ay);
    c.Member("x", "int", &GlyphInfo::x);
    c.Member("y", "int", &GlyphInfo::y);
    c.Member("w", "int", &GlyphInfo::w);
    c.Member("h", "int", &GlyphInfo::h);
    c.Member("left", "int", &GlyphInfo::left);
    c.Member("top", "int", &GlyphInfo::top);
    c.Member("bx", "int", &GlyphInfo::bx);
    c.Member("by", "int", &GlyphInfo::by);
    c.Member("glyphNo", "int", &GlyphInfo::glyphNo);
    c.Member("scale", "float", &GlyphInfo::scale);
  }
};
}  // namespace

// Every registration is attempted even after one fails, because ok sits on the right of each &&;
// the result is false if any one failed.
bool RegisterLFBRecords(Module * module) {
  using zovra::com::RegisterRuntimeClass;
  bool ok = RegisterRuntimeClass<LFBSystemRecordClass>(module) != nullptr;
  ok = RegisterRuntimeClass<LFBDisplayRecordClass>(module) != nullptr && ok;
  ok = RegisterRuntimeClass<LFBSurfaceRecordClass>(module) != nullptr && ok;
  ok = RegisterRuntimeClass<FontRecordClass>(module) != nullptr && ok;
  ok = RegisterRuntimeClass<GlyphInfoClass>(module) != nullptr && ok;
  ok = zovra::com::PublishDefine("LIGHTSHIFT", "5", module, publicAccess) && ok;
  // Published as an expression on LIGHTSHIFT, so it reads 1 << 5 = 32 where the define is
  // expanded.
  ok = zovra::com::PublishDefine("LIGHTSTEPS", "1 << LIGHTSHIFT", module, publicAccess) && ok;
  return ok;
}

}  // namespace zovra::gfx
